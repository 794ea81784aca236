#include <wx/sizer.h>
#include <wx/stattext.h>

#include "bus/Decoding.h"
#include "modules/OperatingFrames.h"
#include "ui/bus/Views.h"

VirtualList::VirtualList(wxWindow* parent, const std::vector<std::pair<wxString, int>>& columns, Text text)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES),
      text_(std::move(text)) {
    for (const auto& [title, width] : columns) AppendColumn(title, wxLIST_FORMAT_LEFT, width);
}

wxString VirtualList::OnGetItemText(long row, long column) const { return text_(row, column); }

namespace {

/// The data bytes, those that changed since the frame before in brackets: "01 0B 05 [81] F0 3C A5 5A".
wxString DataWithChanges(const bus::IdStats& s) {
    wxString text;
    for (int i = 0; i < s.last_frame.length; ++i) {
        const bool changed = (s.changed >> i & 1) != 0;
        text += wxString::Format(changed ? "[%02X]" : "%02X", s.last_frame.frame.data[static_cast<size_t>(i)]);
        if (i + 1 < s.last_frame.length) text += ' ';
    }
    return text;
}

}  // namespace

IdentifiersView::IdentifiersView(wxWindow* parent) : wxPanel(parent) {
    list_ = new VirtualList(this,
                            {{"ID", 50},
                             {"Node", 45},
                             {"Class", 50},
                             {"Meaning", 190},
                             {"Count", 60},
                             {"Hz", 60},
                             {"Cycle ms", 75},
                             {"Data", 230},
                             {"Value", 120},
                             {"Reading", 165},
                             {"Gaps", 50},
                             {"Seen s ago", 80}},
                            [this](long row, long column) { return Cell(row, column); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                "Hz: frames in the last second. Cycle ms: the mean time between two frames, over "
                                "all. Seen s ago: the time since the last frame, running on while the bus is quiet."),
               0, wxALL, 4);
    SetSizer(sizer);
}

void IdentifiersView::Show(const modules::BusCapture& capture) {
    rows_ = capture.reader().stats().Ids();
    modules_ = capture.modules();
    now_ = capture.now();
    if (list_->GetItemCount() != rows()) list_->SetItemCount(rows());
    if (rows() > 0) list_->RefreshItems(0, rows() - 1);
}

wxString IdentifiersView::Cell(long row, long column) const {
    if (row < 0 || row >= rows()) return "";
    const bus::IdStats& s = rows_[static_cast<size_t>(row)];
    switch (column) {
        case kId: return wxString::Format("%03X", s.id);
        case kNode: return wxString::Format("%u", s.node);
        case kClass: return bus::ClassName(bus::ClassOf(s.id));
        case kMeaning: return modules::MeaningOf(s.id, s.node);
        case kCount: return wxString::Format("%llu", static_cast<unsigned long long>(s.count));
        case kHz: return wxString::Format("%llu", static_cast<unsigned long long>(s.recent));
        case kCycle: return s.count > 1 ? wxString::Format("%.3f", s.CycleMillis()) : wxString("-");
        case kData: return DataWithChanges(s);
        case kValue: return bus::ValueText(bus::Decode(s.last_frame.frame, s.last_frame.length).value);
        case kReading:
            return modules::OperatingReading(s.last_frame.frame, s.last_frame.length, modules_.OffsetOf(s.id, s.node));
        case kGaps: return wxString::Format("%llu", static_cast<unsigned long long>(s.gaps));
        case kSeen: return wxString::Format("%.1f", double(now_ - s.last) / 1e6);
        default: return "";
    }
}
