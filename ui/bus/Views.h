// The bus window's views, each in a file of its own: one row per identifier and node, every frame in order, and
// the statistics.
#pragma once

#include <wx/font.h>
#include <wx/hashmap.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "bus/BusStatistics.h"
#include "modules/BusCapture.h"
#include "modules/Plots.h"

class wxButton;
class wxChoice;
class wxListBox;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;

/// A report list that asks its owner for the text of the rows it shows.
class VirtualList : public wxListCtrl {
public:
    using Text = std::function<wxString(long row, long column)>;
    VirtualList(wxWindow* parent, const std::vector<std::pair<wxString, int>>& columns, Text text, long style = 0);
    /// Widens each column that is narrower than a text it shows now (the rows in sight and its title), so that
    /// nothing is cut; columns never narrow by themselves, so the list does not jitter.
    void FitColumnsToShownRows();
    /// The look of each row (its text colour, its background); none for the list's own.
    using Look = std::function<const wxItemAttr*(long row)>;
    void SetLook(Look look) { look_ = std::move(look); }
    /// Draws rows first to last anew (none when last < first), and tells a screen reader what the list shows now.
    void RefreshRows(long first, long last);
    /// What a screen reader is told of the list: its name (SetName), then the focused row's cells with their
    /// titles ("Identifiers, row 2 of 4: ID 708, Node 1, ..."), else how many rows it has.
    wxString SpokenText() const;

private:
    void TellScreenReaders();
    /// The width of a text in the list's font, measured once.
    int WidthOf(const wxString& text);
    wxString OnGetItemText(long row, long column) const override;
    wxItemAttr* OnGetItemAttr(long row) const override;
    Text text_;
    Look look_;
    std::unordered_map<wxString, int, wxStringHash, wxStringEqual> widths_;
    wxFont widths_font_;  ///< the font widths_ were measured in
};

/// One row per identifier and node, by identifier: class and meaning, count, the frames of the last second, the
/// mean cycle, the last data with the bytes that changed since the frame before in brackets, the decoded value, what
/// the last frame of one of our modules said it did ("knob 3 pressed", with its offset once a scan read it), gaps and
/// time since last seen, by the capture's time (BusCapture::now), which runs on while the bus is quiet.
class IdentifiersView : public wxPanel {
public:
    enum Column { kId, kNode, kClass, kMeaning, kCount, kHz, kCycle, kData, kValue, kReading, kGaps, kSeen, kColumns };
    explicit IdentifiersView(wxWindow* parent);
    void Show(const modules::BusCapture& capture);
    /// The text of a cell, as the list shows it.
    wxString Cell(long row, long column) const;
    long rows() const { return static_cast<long>(rows_.size()); }
    /// Rows by this column, from the least; again by the same column, from the most (what a header click does).
    void SortBy(int column);
    /// Called with a row's identifier when the user activates the row (double-click or Enter).
    void OnRowActivated(std::function<void(uint16_t id)> action) { activated_ = std::move(action); }
    wxListCtrl* list() const { return list_; }

private:
    /// What the Value and Reading columns show of an identifier and node's last frame, read with its module's offset.
    struct LastTexts {
        std::array<uint8_t, 8> data{};
        uint8_t length = 0;
        std::optional<uint8_t> offset;
        wxString value, reading;
    };
    void Sort();
    /// The row's texts, the frame read again only when its data or its module's offset changed since.
    const LastTexts& TextsOf(const bus::IdStats& s) const;
    VirtualList* list_;
    std::vector<bus::IdStats> rows_;
    int sort_column_ = kId;
    bool ascending_ = true;
    std::function<void(uint16_t)> activated_;
    modules::SeenModules modules_;  ///< as the capture knew them when shown: their offsets
    int64_t now_ = 0;
    mutable std::unordered_map<uint32_t, LastTexts> texts_;  ///< by identifier << 8 | node
};

/// Every frame kept, in order, decoded; a filter in candump's syntax, a search, and a pause that keeps capturing.
class LogView : public wxPanel {
public:
    enum Column { kTime, kDelta, kId, kData, kReading, kColumns };
    explicit LogView(wxWindow* parent);
    /// Shows the frames kept since the last call, unless paused.
    void Follow(const modules::BusCapture& capture);
    /// Starts anew with the capture's frames (after Open or Connect).
    void Restart(const modules::BusCapture& capture);
    wxString Cell(long row, long column) const;
    long rows() const { return static_cast<long>(selection_.size()); }
    const modules::LogSelection& selection() const { return selection_; }

    wxTextCtrl* filter() const { return filter_; }
    wxTextCtrl* search() const { return search_; }
    wxToggleButton* pause() const { return pause_; }
    wxChoice* times() const { return times_; }
    wxListCtrl* list() const { return list_; }
    /// The row shown at the top of the list.
    long top_row() const;
    /// Why the filter was refused, or what the log let go.
    wxString note() const;

private:
    void OnConditions(wxCommandEvent&);
    void OnPause(wxCommandEvent&);
    void Apply();
    /// Gives the list the selection's rows: the new ones drawn, the visible ones redrawn, the newest kept in view
    /// while the list was showing it.
    void ShowRows(bool follow_newest);
    bool ShowsNewest() const;

    const modules::BusCapture* capture_ = nullptr;
    modules::LogSelection selection_;
    VirtualList* list_;
    wxTextCtrl* filter_;
    wxTextCtrl* search_;
    wxToggleButton* pause_;
    wxChoice* times_;
    wxStaticText* note_;
    bool filter_refused_ = false;
};

/// Every module on the bus, found by Scan as tavrin-cli scan finds them, and the node-service requests with what
/// became of them.
class ModulesView : public wxPanel {
public:
    enum ModuleColumn { kType, kNode, kCanId, kOffset, kSeen, kModuleColumns };
    enum RequestColumn { kSent, kRequest, kRequestNode, kService, kAnswer, kRequestColumns };
    explicit ModulesView(wxWindow* parent);
    void Show(const modules::BusCapture& capture);
    wxString ModuleCell(long row, long column) const;
    wxString RequestCell(long row, long column) const;
    long module_rows() const { return static_cast<long>(modules_.size()); }
    long request_rows() const { return static_cast<long>(exchanges_.size()); }
    wxButton* scan() const { return scan_; }

private:
    wxButton* scan_;
    VirtualList* modules_list_;
    VirtualList* requests_list_;
    std::vector<modules::SeenModule> modules_;
    std::vector<bus::Exchange> exchanges_;  ///< newest first
    int64_t now_ = 0;
};

/// Values over the last seconds to minutes, several at once, each in a strip of its own over a time axis of the
/// seconds before now, the capture's time: a lever in percent, a switch on and off, a knob's position in steps, a
/// standard identifier by its name and unit. For calibrating levers and spotting a noisy encoder.
class PlotView : public wxPanel {
public:
    explicit PlotView(wxWindow* parent, modules::Plots& plots);
    /// Offers what the capture's frames give to plot, and draws the plots anew.
    void Show(const modules::BusCapture& capture);
    wxChoice* values() const { return values_; }
    wxButton* add() const { return add_; }
    wxButton* remove() const { return remove_; }
    wxChoice* span() const { return span_; }
    wxListBox* legend() const { return legend_; }
    /// The legend of series i: "analog node 3 lever 5: 12.5 to 75.0 %, now 50.0 %".
    wxString Legend(std::size_t i) const;

private:
    void ShowLegend();
    void OnAdd(wxCommandEvent&);
    void OnRemove(wxCommandEvent&);
    void OnSpan(wxCommandEvent&);
    void OnPaint(wxPaintEvent&);

    modules::Plots& plots_;
    std::vector<modules::PlotKey> offered_;
    int64_t now_ = 0;  ///< the capture's time when last shown
    wxChoice* values_;
    wxButton* add_;
    wxButton* remove_;
    wxChoice* span_;
    wxListBox* legend_;
    wxPanel* canvas_;
};

/// The statistics as tavrin-cli stats prints them, a row a line.
class StatisticsView : public wxPanel {
public:
    explicit StatisticsView(wxWindow* parent);
    void Show(const modules::BusCapture& capture, std::size_t dropped);
    /// The lines shown, each ended by a newline.
    wxString Text() const;
    wxListCtrl* list() const { return list_; }
    /// The row shown at the top of the list.
    long top_row() const;

private:
    VirtualList* list_;
    std::vector<wxString> lines_;
};
