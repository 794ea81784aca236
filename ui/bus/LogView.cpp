#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "bus/CanLog.h"
#include "modules/BusReading.h"
#include "ui/bus/Views.h"

LogView::LogView(wxWindow* parent) : wxPanel(parent) {
    filter_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(180, -1), wxTE_PROCESS_ENTER);
    filter_->SetHint("708:7F8,7D0:7FE");
    filter_->SetToolTip("candump's filters: ID:MASK keeps, ID~MASK drops, in hexadecimal; several comma-separated");
    search_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(180, -1), wxTE_PROCESS_ENTER);
    search_->SetHint("search");
    pause_ = new wxToggleButton(this, wxID_ANY, "Pause");
    pause_->SetToolTip("Stop the view; frames are still captured and show when it goes on");
    note_ = new wxStaticText(this, wxID_ANY, "");
    list_ = new VirtualList(this, {{"Time", 150}, {"ID", 50}, {"Data", 170}, {"Reading", 1000}},
                            [this](long row, long column) { return Cell(row, column); });

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(new wxStaticText(this, wxID_ANY, "Filter"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(filter_, 0, wxRIGHT, 12);
    bar->Add(new wxStaticText(this, wxID_ANY, "Search"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(search_, 0, wxRIGHT, 12);
    bar->Add(pause_, 0, wxRIGHT, 12);
    bar->Add(note_, 1, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND | wxALL, 4);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);

    filter_->Bind(wxEVT_TEXT, &LogView::OnConditions, this);
    search_->Bind(wxEVT_TEXT, &LogView::OnConditions, this);
    pause_->Bind(wxEVT_TOGGLEBUTTON, &LogView::OnPause, this);
}

void LogView::Restart(const modules::BusCapture& capture) {
    capture_ = &capture;
    Apply();
}

void LogView::Follow(const modules::BusCapture& capture) {
    capture_ = &capture;
    if (pause_->GetValue()) {
        note_->SetLabel(note());
        return;
    }
    selection_.Follow(capture);
    list_->SetItemCount(rows());
    if (rows() > 0) {
        list_->RefreshItems(0, rows() - 1);
        list_->EnsureVisible(rows() - 1);
    }
    note_->SetLabel(note());
}

void LogView::Apply() {
    if (capture_ == nullptr) return;
    // The text, not IsEmpty(): where the system cannot show a hint itself, wx writes the hint into the box, and
    // IsEmpty() is then false while GetValue() is empty.
    const std::string text = filter_->GetValue().utf8_string();
    std::string why;
    const auto filter = bus::FilterSet::Parse(text, why);
    filter_refused_ = !text.empty() && !filter;
    selection_.Set(text.empty() || !filter ? bus::FilterSet() : *filter, search_->GetValue().utf8_string(), *capture_);
    list_->SetItemCount(rows());
    if (rows() > 0) list_->RefreshItems(0, rows() - 1);
    note_->SetLabel(note());
}

wxString LogView::note() const {
    if (filter_refused_) {
        std::string why;
        bus::FilterSet::Parse(filter_->GetValue().utf8_string(), why);
        return wxString::FromUTF8(why) + ": every frame is shown";
    }
    wxString text;
    if (capture_ != nullptr) {
        const bus::FrameLog& log = capture_->log();
        text.Printf("%zu of %llu frames kept shown", selection_.size(), static_cast<unsigned long long>(log.size()));
        if (log.let_go() > 0) {
            text += wxString::Format("; %llu older frames let go (%zu are kept)",
                                     static_cast<unsigned long long>(log.let_go()), log.capacity());
        }
    }
    if (pause_->GetValue()) text += "; paused, still capturing";
    return text;
}

wxString LogView::Cell(long row, long column) const {
    if (capture_ == nullptr || row < 0 || row >= rows()) return "";
    const uint64_t n = selection_.at(static_cast<size_t>(row));
    if (n < capture_->log().first()) return column == kTime ? "let go" : "";
    const bus::TimedFrame& f = capture_->log().at(n);
    switch (column) {
        case kTime: return bus::FormatTime(f.micros);
        case kId: return bus::FormatId(f.frame);
        case kData: {
            wxString data;
            for (int i = 0; i < f.length; ++i) {
                data += wxString::Format(i == 0 ? "%02X" : " %02X", f.frame.data[static_cast<size_t>(i)]);
            }
            return data;
        }
        case kReading: return modules::ReadingText(capture_->ReadingOf(f));
        default: return "";
    }
}

void LogView::OnConditions(wxCommandEvent&) { Apply(); }

void LogView::OnPause(wxCommandEvent&) {
    if (!pause_->GetValue() && capture_ != nullptr) Follow(*capture_);
    note_->SetLabel(note());
}
