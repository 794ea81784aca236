#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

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
    times_ = new wxChoice(this, wxID_ANY);
    times_->Append("Time since the first frame");
    times_->Append("Time of day (candump's)");
    times_->SetSelection(0);
    times_->SetToolTip("What the Time column counts from; \u0394 ms is the distance to the row before");
    note_ = new wxStaticText(this, wxID_ANY, "");
    list_ = new VirtualList(
        this, {{"Time", 150}, {wxString::FromUTF8("\u0394 ms"), 80}, {"ID", 50}, {"Data", 170}, {"Reading", 1000}},
        [this](long row, long column) { return Cell(row, column); });
    list_->SetName("Log");

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(new wxStaticText(this, wxID_ANY, "Filter"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(filter_, 0, wxRIGHT, 12);
    bar->Add(new wxStaticText(this, wxID_ANY, "Search"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(search_, 0, wxRIGHT, 12);
    bar->Add(pause_, 0, wxRIGHT, 12);
    bar->Add(times_, 0, wxRIGHT, 12);
    bar->Add(note_, 1, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND | wxALL, 4);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);

    filter_->Bind(wxEVT_TEXT, &LogView::OnConditions, this);
    search_->Bind(wxEVT_TEXT, &LogView::OnConditions, this);
    pause_->Bind(wxEVT_TOGGLEBUTTON, &LogView::OnPause, this);
    times_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { list_->Refresh(); });
}

// For a capture whose log starts afresh: the conditions in the boxes are applied again from the
// start, even while paused. The pointer is kept for later edits and cells, so the capture has to
// outlive its use here.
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
    const bool follow_newest = ShowsNewest();
    selection_.Follow(capture);
    ShowRows(follow_newest);
    note_->SetLabel(note());
}

long LogView::top_row() const { return list_->GetTopItem(); }

bool LogView::ShowsNewest() const {
    const long shown = list_->GetItemCount();
    // The page counts the rows shown whole; the newest may be the one shown in part below them.
    return shown == 0 || list_->GetTopItem() + list_->GetCountPerPage() + 1 >= shown;
}

void LogView::ShowRows(bool follow_newest) {
    // Setting the count redraws the whole list (blank for a moment): only when it changed. Only the rows in sight
    // are drawn again; older rows can read differently once a scan has read their module's offset.
    const long before = list_->GetItemCount();
    if (rows() != before) list_->SetItemCount(rows());
    const long top = std::max(0L, list_->GetTopItem());
    const long last = std::min(rows() - 1, top + list_->GetCountPerPage());
    list_->RefreshRows(top, last);
    if (rows() == 0) return;
    if (follow_newest && rows() != before) list_->EnsureVisible(rows() - 1);
    if (IsShownOnScreen()) list_->FitColumnsToShownRows();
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
    ShowRows(true);
    note_->SetLabel(note());
}

wxString LogView::note() const {
    if (filter_refused_) {
        std::string why;
        // Apply keeps only the flag, so the text is parsed again for its reason. Each edit runs
        // Apply, which keeps flag and box in step.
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
        case kTime:
            if (times_->GetSelection() == 1) return bus::FormatTime(f.micros);
            return wxString::Format("%.6f", double(f.micros - capture_->started()) / 1e6);
        case kDelta: {
            if (row == 0) return "";
            const uint64_t before = selection_.at(static_cast<size_t>(row - 1));
            if (before < capture_->log().first()) return "";
            return wxString::Format("%.3f", double(f.micros - capture_->log().at(before).micros) / 1e3);
        }
        case kId: return bus::FormatId(f.frame);
        case kData: return modules::SpacedData(f);
        case kReading: return modules::ReadingText(capture_->ReadingAt(n));
        default: return "";
    }
}

void LogView::OnConditions(wxCommandEvent&) { Apply(); }

void LogView::OnPause(wxCommandEvent&) {
    // The button already has its new state when the event arrives, so Follow does not stop at its
    // pause check and catches up at once with what came in meanwhile.
    if (!pause_->GetValue() && capture_ != nullptr) Follow(*capture_);
    note_->SetLabel(note());
}
