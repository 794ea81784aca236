#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "modules/BusReading.h"
#include "ui/bus/Views.h"

StatisticsView::StatisticsView(wxWindow* parent) : wxPanel(parent) {
    // Sized from the start: GTK complains of a scrolled text first given less room than its scroll bars take, before
    // the notebook gives its page the room it has.
    text_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(400, 300),
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    text_->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text_, 1, wxEXPAND);
    SetSizer(sizer);
}

void StatisticsView::Show(const modules::BusCapture& capture, std::size_t dropped) {
    if (!IsShownOnScreen() && !text_->IsEmpty()) return;  // the text is made only when it is looked at
    // Requests still waiting count as unanswered once a second has passed, as on the status bar.
    const wxString text = wxString::FromUTF8(modules::StatsTable(capture.reader().stats(), dropped));
    if (text != text_->GetValue()) text_->ChangeValue(text);
}

wxString StatisticsView::Text() const { return text_->GetValue(); }
