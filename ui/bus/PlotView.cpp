/*
 * Draws the chosen values as strips stacked over a shared time axis that ends at the capture's
 * present time. Show trims the series, renews the choice of values and the legend, and asks for a
 * repaint; the buttons and the span choice change the shared Plots object and do the same. OnPaint
 * then lays out the strips and has LineOf turn each series into pixels. Entries of the choice and
 * rows of the legend are matched to their keys and series by index alone, so each pair has to
 * change together.
 */
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <climits>

#include "ui/bus/Views.h"

namespace {

// In microseconds, indexed by the selection in span_, so the order must match the labels appended
// in the constructor.
constexpr int64_t kSpans[] = {10000000, 60000000, 300000000};
// Taken by a series' index modulo the table's size: the seventh series has the first colour again,
// and removing a series shifts the colours of those after it.
const wxColour kColours[] = {wxColour(31, 119, 180),  wxColour(214, 39, 40),  wxColour(44, 160, 44),
                             wxColour(148, 103, 189), wxColour(255, 127, 14), wxColour(23, 190, 207)};
const wxColour kGrid(225, 225, 225);
constexpr int kMarkRadius = 3;

/// A series' line in pixels: the points of one pixel column reduced to their first, least, greatest and last, so
/// that minutes of a busy value draw as fast as seconds; fast steps as marks.
struct Line {
    std::vector<wxPoint> points;
    std::vector<wxPoint> marks;
};

// Reduces a series to at most a few points per pixel column. The points are expected in time
// order, since only neighbours with the same x are merged.
Line LineOf(const modules::Series& s, int64_t now, double span, int width, int top, int bottom) {
    const auto [low, high] = s.Range();
    // The present falls on the last pixel and a point one span old on 0. With width 601 and a span
    // of 60 s, a point 15 s old lands at 0.75 * 600 = 450.
    const auto x_of = [&](int64_t micros) {
        return static_cast<int>((1.0 - double(now - micros) / span) * (width - 1));
    };
    // Pixels grow downwards, so low sits at bottom: for a range of 0 to 100 between top 20 and
    // bottom 120, 25 gives 120 - 25 = 95. A flat series has no range to divide by and runs through
    // the middle.
    const auto y_of = [&](double v) {
        return static_cast<int>(high > low ? bottom - (v - low) / (high - low) * (bottom - top) : (top + bottom) / 2.0);
    };
    Line line;
    // INT_MIN stands for no column begun yet, which lets end_column do nothing on its first call
    // and for an empty series.
    int column = INT_MIN, first = 0, y_min = 0, y_max = 0, last = 0;
    // Writes out the column gathered so far; it must run before column takes the new x. A stepped
    // series first gets a point at the old height, so that it runs level and then jumps instead of
    // sloping.
    const auto end_column = [&] {
        if (column == INT_MIN) return;
        if (s.Steps() && !line.points.empty()) line.points.emplace_back(column, line.points.back().y);
        // Heights 50, 20, 80, 40 in one column give four points, which draw the full vertical
        // extent and leave at 40, where the next column joins. Repeats are skipped, so a column
        // with one height adds one point.
        for (int y : {first, y_min, y_max, last}) {
            if (line.points.empty() || line.points.back() != wxPoint(column, y)) line.points.emplace_back(column, y);
        }
    };
    for (const modules::PlotPoint& p : s.points) {
        const int x = x_of(p.micros), y = y_of(p.value);
        if (x != column) {
            end_column();
            column = x;
            first = y_min = y_max = last = y;
        } else {
            y_min = std::min(y_min, y);
            y_max = std::max(y_max, y);
            last = y;
        }
        // One mark a column is enough: later ones at the same x are dropped, and the first keeps
        // its height.
        if (p.marked && (line.marks.empty() || line.marks.back().x != x)) line.marks.emplace_back(x, y);
    }
    // The loop writes a column only when the next begins, so the last one is still due.
    end_column();
    // A value that holds until it changes is drawn on to the right edge, the present, although no
    // newer point exists.
    if (s.Holds() && !line.points.empty() && line.points.back().x < width - 1) {
        line.points.emplace_back(width - 1, line.points.back().y);
    }
    return line;
}

}  // namespace

PlotView::PlotView(wxWindow* parent, modules::Plots& plots) : wxPanel(parent), plots_(plots) {
    values_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(320, -1));
    add_ = new wxButton(this, wxID_ANY, "Plot");
    remove_ = new wxButton(this, wxID_ANY, "Remove");
    span_ = new wxChoice(this, wxID_ANY);
    span_->Append({"last 10 s", "last minute", "last 5 minutes"});
    // Selecting from code sends no event, so OnSpan does not run and plots_ keeps the span it came
    // with.
    span_->SetSelection(1);
    legend_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 90));
    canvas_ = new wxPanel(this, wxID_ANY);
    // wxAutoBufferedPaintDC needs this style: the system then leaves the background alone and
    // OnPaint has to clear it.
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(new wxStaticText(this, wxID_ANY, "Value"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    bar->Add(values_, 0, wxRIGHT, 4);
    bar->Add(add_, 0, wxRIGHT, 12);
    bar->Add(remove_, 0, wxRIGHT, 12);
    bar->Add(span_, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND | wxALL, 4);
    sizer->Add(legend_, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(canvas_, 1, wxEXPAND | wxALL, 4);
    SetSizer(sizer);

    add_->Bind(wxEVT_BUTTON, &PlotView::OnAdd, this);
    remove_->Bind(wxEVT_BUTTON, &PlotView::OnRemove, this);
    span_->Bind(wxEVT_CHOICE, &PlotView::OnSpan, this);
    canvas_->Bind(wxEVT_PAINT, &PlotView::OnPaint, this);
}

void PlotView::Show(const modules::BusCapture& capture) {
    now_ = capture.now();
    plots_.Trim(now_);  // the time runs on while the bus is quiet
    const std::vector<modules::PlotKey> keys = plots_.Offers();
    // The choice is rebuilt only when the offers differ, as clearing it on each refresh would
    // disturb a user who is picking from it.
    if (keys != offered_) {
        const int chosen = values_->GetSelection();
        // The key is read before offered_ is replaced, because the selection is an index into the
        // old list. It is then looked up in the new one, so the same value stays chosen when its
        // position moves; otherwise the first is chosen.
        const modules::PlotKey was = chosen >= 0 ? offered_[static_cast<std::size_t>(chosen)] : modules::PlotKey{};
        offered_ = keys;
        values_->Clear();
        for (const auto& k : offered_) values_->Append(wxString::FromUTF8(modules::NameOf(k)));
        const auto again = std::find(offered_.begin(), offered_.end(), was);
        values_->SetSelection(chosen >= 0 && again != offered_.end() ? static_cast<int>(again - offered_.begin()) : 0);
    }
    ShowLegend();
    if (IsShownOnScreen()) canvas_->Refresh();
}

void PlotView::ShowLegend() {
    while (legend_->GetCount() > plots_.series().size()) legend_->Delete(legend_->GetCount() - 1);
    for (std::size_t i = 0; i < plots_.series().size(); ++i) {
        if (i < legend_->GetCount()) {
            // Only texts that differ are set, which spares unchanged rows a redraw.
            if (legend_->GetString(static_cast<unsigned>(i)) != Legend(i))
                legend_->SetString(static_cast<unsigned>(i), Legend(i));
        } else {
            legend_->Append(Legend(i));
        }
    }
}

wxString PlotView::Legend(std::size_t i) const { return wxString::FromUTF8(plots_.series()[i].Legend()); }

void PlotView::OnAdd(wxCommandEvent&) {
    const int chosen = values_->GetSelection();
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= offered_.size()) return;
    // Its past at once, from the frames kept.
    if (plots_.Add(offered_[static_cast<std::size_t>(chosen)])) ShowLegend();
    canvas_->Refresh();
}

void PlotView::OnRemove(wxCommandEvent&) {
    const int chosen = legend_->GetSelection();
    if (chosen == wxNOT_FOUND || static_cast<std::size_t>(chosen) >= plots_.series().size()) return;
    plots_.Remove(plots_.series()[static_cast<std::size_t>(chosen)].key);
    // Removes the same row as the series removed, so the rows below move up in step with their
    // series.
    legend_->Delete(static_cast<unsigned>(chosen));
    canvas_->Refresh();
}

void PlotView::OnSpan(wxCommandEvent&) {
    // No selection is -1, which is raised to 0, the shortest span.
    plots_.set_span_micros(kSpans[std::max(0, span_->GetSelection())]);
    ShowLegend();
    canvas_->Refresh();
}

void PlotView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(canvas_);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxSize size = canvas_->GetClientSize();
    const int width = size.GetWidth(), text_height = dc.GetCharHeight();
    const int axis_top = size.GetHeight() - text_height - 6;
    const double span = double(plots_.span_micros());

    // The time axis under the strips, its marks drawn through them: seconds before now.
    dc.SetPen(wxPen(kGrid));
    dc.SetTextForeground(*wxBLACK);
    for (const modules::TimeTick& tick : modules::TimeAxis(plots_.span_micros())) {
        // The same mapping as x_of in LineOf, so a tick and a point of equal age share a pixel;
        // change both together.
        const int x = static_cast<int>((1.0 - double(tick.before_micros) / span) * (width - 1));
        dc.DrawLine(x, 0, x, axis_top + 3);
        const wxString label = wxString::FromUTF8(tick.label);
        const int label_width = dc.GetTextExtent(label).GetWidth();
        // Centred on the tick but pushed inwards at the ends: with width 600, a label 40 wide at x
        // 599 starts at 560, not 579.
        dc.DrawText(label, std::clamp(x - label_width / 2, 0, width - label_width), axis_top + 4);
    }
    dc.SetPen(*wxLIGHT_GREY_PEN);
    dc.DrawLine(0, axis_top, width, axis_top);

    const auto& all = plots_.series();
    // Leaves just the axis, and keeps the division by the number of series below from dividing by
    // zero.
    if (all.empty()) return;
    const int strip = axis_top / static_cast<int>(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const modules::Series& s = all[i];
        const wxColour colour = kColours[i % std::size(kColours)];
        // Four pixels are left free under each strip, and the separator runs through them. With
        // axis_top 400 and three series a strip is 133 high, so the second spans 133 to 262.
        const int top = static_cast<int>(i) * strip, bottom = top + strip - 4;
        if (i + 1 < all.size()) {
            dc.SetPen(*wxLIGHT_GREY_PEN);
            dc.DrawLine(0, bottom + 2, width, bottom + 2);
        }
        const auto [low, high] = s.Range();
        dc.SetTextForeground(colour);
        dc.DrawText(wxString::FromUTF8(s.Name() + "  " + s.ValueText(high)), 4, top);
        dc.DrawText(wxString::FromUTF8(s.ValueText(low)), 4, bottom - text_height);
        // The values below the name, so that a switch that is on or a lever at its end does not cross it.
        const Line line = LineOf(s, now_, span, width, top + text_height + 2, bottom - 2);
        dc.SetPen(wxPen(colour, 2));
        // A line needs two points, so a lone one is drawn as a dot.
        if (line.points.size() == 1) {
            dc.SetBrush(wxBrush(colour));
            dc.DrawCircle(line.points.front(), kMarkRadius);
        } else if (line.points.size() > 1) {
            dc.DrawLines(static_cast<int>(line.points.size()), line.points.data());
        }
        dc.SetBrush(wxBrush(colour));
        for (const wxPoint& mark : line.marks) dc.DrawCircle(mark, kMarkRadius);
    }
}
