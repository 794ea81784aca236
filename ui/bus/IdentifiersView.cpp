#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "bus/Decoding.h"
#include "bus/NumberText.h"
#include "modules/BusReading.h"
#include "ui/Accessible.h"
#include "ui/bus/Views.h"

VirtualList::VirtualList(wxWindow* parent, const std::vector<std::pair<wxString, int>>& columns, Text text, long style)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | style),
      text_(std::move(text)) {
    for (const auto& [title, width] : columns) AppendColumn(title, wxLIST_FORMAT_LEFT, width);
    Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent& event) {
        TellScreenReaders();
        event.Skip();
    });
}

void VirtualList::RefreshRows(long first, long last) {
    if (first <= last) RefreshItems(first, last);
    TellScreenReaders();
}

wxString VirtualList::SpokenText() const {
    const long rows = GetItemCount();
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (focused < 0 || focused >= rows) {
        return GetName() + (rows == 0 ? wxString(": no rows") : wxString::Format(": %ld rows", rows));
    }
    wxString text = GetName() + wxString::Format(", row %ld of %ld:", focused + 1, rows);
    const char* separator = " ";
    for (int c = 0; c < GetColumnCount(); ++c) {
        const wxString cell = text_(focused, c);
        if (cell.empty()) continue;
        wxListItem title;
        title.SetMask(wxLIST_MASK_TEXT);
        GetColumn(c, title);
        text += separator + (title.GetText().empty() ? cell : title.GetText() + " " + cell);
        separator = ", ";
    }
    return text;
}

void VirtualList::TellScreenReaders() {
    const wxString text = SpokenText();
    ui::SetAccessibleText(this, ui::AccessibleRole::List, text);
#if defined(__WXGTK__)
    // wx's own list: the window inside it where the rows are drawn, beside the titles, is the one that takes the
    // focus.
    for (wxWindow* part : GetChildren()) {
        if (part->AcceptsFocus()) ui::SetAccessibleText(part, ui::AccessibleRole::List, text);
    }
#endif
}

wxString VirtualList::OnGetItemText(long row, long column) const { return text_(row, column); }

wxItemAttr* VirtualList::OnGetItemAttr(long row) const {
    // wxListCtrl asks for a mutable look but only reads it.
    return look_ ? const_cast<wxItemAttr*>(look_(row)) : nullptr;
}

int VirtualList::WidthOf(const wxString& text) {
    // Measuring a text is what fitting costs: most texts in sight are the same from one tick to the next.
    constexpr size_t kMostKept = 4096;
    if (widths_.size() >= kMostKept || !widths_font_.IsSameAs(GetFont())) {
        widths_.clear();
        widths_font_ = GetFont();
    }
    const auto known = widths_.find(text);
    if (known != widths_.end()) return known->second;
    const int width = GetTextExtent(text).x;
    widths_.emplace(text, width);
    return width;
}

void VirtualList::FitColumnsToShownRows() {
    constexpr int kPadding = 16;  // the cell's margins on both sides
    const long first = std::max(0L, GetTopItem());
    const long last = std::min<long>(GetItemCount() - 1, first + GetCountPerPage());
    for (int c = 0; c < GetColumnCount(); ++c) {
        wxListItem title;
        title.SetMask(wxLIST_MASK_TEXT);
        GetColumn(c, title);
        int widest = WidthOf(title.GetText());
        for (long row = first; row <= last; ++row) widest = std::max(widest, WidthOf(text_(row, c)));
        if (widest + kPadding > GetColumnWidth(c)) SetColumnWidth(c, widest + kPadding);
    }
}

namespace {

/// The data bytes, those that changed since the frame before in brackets: "01 0B 05 [81] F0 3C A5 5A".
wxString DataWithChanges(const bus::IdStats& s) {
    wxString text;
    for (int i = 0; i < s.last_frame.length; ++i) {
        const bool changed = (s.changed >> i & 1) != 0;
        const std::string byte = bus::HexBytes(&s.last_frame.frame.data[static_cast<size_t>(i)], 1);
        text += changed ? "[" + byte + "]" : byte;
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
    list_->SetName("Identifiers");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_->SetMinSize(wxSize(-1, 120));  // the legend below it keeps its lines in a small window
    sizer->Add(list_, 1, wxEXPAND);
    for (const char* legend :
         {"Hz: frames in the last second. Cycle ms: the mean time between two frames, over all. Seen s ago: the time "
          "since the last frame, running on while the bus is quiet.",
          "Class: EED emergency events, NSH/NSL node services, UDH/UDL user data, NOD normal operation, DSD debug "
          "service. Data: [bytes] changed since the frame before.",
          "Click a title to sort by it; double-click a row to see its frames in the Log."}) {
        sizer->Add(new wxStaticText(this, wxID_ANY, legend), 0, wxLEFT | wxRIGHT | wxTOP, 4);
    }
    sizer->AddSpacer(4);
    SetSizer(sizer);
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        if (activated_ && e.GetIndex() >= 0 && e.GetIndex() < rows()) activated_(rows_[size_t(e.GetIndex())].id);
    });
}

void IdentifiersView::SortBy(int column) {
    if (column < 0 || column >= kColumns) return;
    ascending_ = column == sort_column_ ? !ascending_ : true;
    sort_column_ = column;
    list_->ShowSortIndicator(sort_column_, ascending_);
    Sort();
    list_->RefreshRows(0, rows() - 1);
}

void IdentifiersView::Sort() {
    // Figures by their value, texts as shown; equal rows stay by identifier and node.
    const auto number = [&](const bus::IdStats& s) -> double {
        switch (sort_column_) {
            case kId: return s.id * 256.0 + s.node;
            case kNode: return s.node;
            case kCount: return double(s.count);
            case kHz: return double(s.recent);
            case kCycle: return s.count > 1 ? s.CycleMillis() : -1;
            case kGaps: return double(s.gaps);
            case kSeen: return -double(s.last);
            default: return 0;
        }
    };
    const bool by_text = sort_column_ == kClass || sort_column_ == kMeaning || sort_column_ == kData ||
                         sort_column_ == kValue || sort_column_ == kReading;
    std::vector<std::pair<wxString, size_t>> texts;
    if (by_text) {
        for (size_t i = 0; i < rows_.size(); ++i) texts.push_back({Cell(long(i), sort_column_), i});
        std::stable_sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
            return ascending_ ? a.first < b.first : b.first < a.first;
        });
        std::vector<bus::IdStats> sorted;
        for (const auto& [text, i] : texts) sorted.push_back(rows_[i]);
        rows_ = std::move(sorted);
        return;
    }
    std::stable_sort(rows_.begin(), rows_.end(), [&](const bus::IdStats& a, const bus::IdStats& b) {
        return ascending_ ? number(a) < number(b) : number(b) < number(a);
    });
}

void IdentifiersView::Show(const modules::BusCapture& capture) {
    rows_ = capture.reader().stats().Ids();
    if (texts_.size() > rows_.size()) texts_.clear();  // the capture was cleared or replaced
    modules_ = capture.modules();
    now_ = capture.now();
    if (sort_column_ != kId || !ascending_) Sort();
    if (list_->GetItemCount() != rows()) list_->SetItemCount(rows());
    list_->RefreshRows(0, rows() - 1);
    if (IsShownOnScreen()) list_->FitColumnsToShownRows();
}

wxString IdentifiersView::Cell(long row, long column) const {
    if (row < 0 || row >= rows()) return "";
    const bus::IdStats& s = rows_[static_cast<size_t>(row)];
    switch (column) {
        case kId: return bus::Hex(s.id, 3);
        case kNode: return wxString::Format("%u", s.node);
        case kClass: return bus::ClassName(bus::ClassOf(s.id));
        case kMeaning: return modules::MeaningOf(s.id, s.node);
        case kCount: return wxString::Format("%llu", static_cast<unsigned long long>(s.count));
        case kHz: return wxString::Format("%llu", static_cast<unsigned long long>(s.recent));
        case kCycle: return s.count > 1 ? wxString::Format("%.3f", s.CycleMillis()) : wxString("-");
        case kData: return DataWithChanges(s);
        case kValue: return TextsOf(s).value;
        case kReading: return TextsOf(s).reading;
        case kGaps: return wxString::Format("%llu", static_cast<unsigned long long>(s.gaps));
        case kSeen: return wxString::Format("%.1f", double(now_ - s.last) / 1e6);
        default: return "";
    }
}

const IdentifiersView::LastTexts& IdentifiersView::TextsOf(const bus::IdStats& s) const {
    const std::optional<uint8_t> offset = modules_.OffsetOf(s.id, s.node);
    const auto [at, fresh] = texts_.try_emplace(uint32_t{s.id} << 8 | s.node);
    LastTexts& t = at->second;
    const bus::TimedFrame& f = s.last_frame;
    if (fresh || t.data != f.frame.data || t.length != f.length || t.offset != offset) {
        const modules::BusReading r = modules::ReadingOf(f, offset);
        t = {f.frame.data, f.length, offset, wxString(bus::ValueText(r.decoded.value)), wxString(r.reading)};
    }
    return t;
}
