#include <wx/sizer.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "modules/BusReading.h"
#include "ui/bus/Views.h"

StatisticsView::StatisticsView(wxWindow* parent) : wxPanel(parent) {
    // A list of the table's lines rather than a text box: a text box set anew scrolls back to its top at every
    // refresh, a list keeps the row the reader scrolled to.
    list_ = new VirtualList(
        this, {{"", 600}}, [this](long row, long) { return lines_[static_cast<size_t>(row)]; }, wxLC_NO_HEADER);
    list_->SetName("Statistics");
    list_->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);
}

void StatisticsView::Show(const modules::BusCapture& capture, std::size_t dropped) {
    if (!IsShownOnScreen() && !lines_.empty()) return;  // the table is made only when it is looked at
    // Requests still waiting count as unanswered once a second has passed, as on the status bar.
    const wxArrayString lines =
        wxStringTokenize(wxString::FromUTF8(modules::StatsTable(capture.reader().stats(), dropped)), "\n");
    std::vector<wxString> now(lines.begin(), lines.end());
    if (now == lines_) return;
    const bool count_changed = now.size() != lines_.size();
    lines_ = std::move(now);
    if (count_changed) list_->SetItemCount(static_cast<long>(lines_.size()));
    // Only the rows in sight are drawn again, where the reader left the list.
    const long top = std::max(0L, list_->GetTopItem());
    const long last = std::min(static_cast<long>(lines_.size()) - 1, top + list_->GetCountPerPage());
    list_->RefreshRows(top, last);
    if (IsShownOnScreen()) list_->FitColumnsToShownRows();
}

wxString StatisticsView::Text() const {
    wxString text;
    for (const wxString& line : lines_) text += line + "\n";
    return text;
}

long StatisticsView::top_row() const { return list_->GetTopItem(); }
