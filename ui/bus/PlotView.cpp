/*
 * Draws chosen values over time, each in its own strip with its own scale. Show offers every
 * number decoded from the latest frame of each identifier, renews the legend and asks for a
 * repaint; OnPaint draws from the series. The series live in a Plots object shared with the
 * caller, which the buttons and the span choice change. Offered values, legend rows and series are
 * matched by position, so each pair of lists has to stay in the same order.
 */
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "bus/Decoding.h"
#include "ui/bus/Views.h"

namespace {

// Microseconds, in the order of the entries of span_: 10 s, 60 s and 300 s.
constexpr int64_t kSpans[] = {10000000, 60000000, 300000000};
const wxColour kColours[] = {wxColour(31, 119, 180),  wxColour(214, 39, 40),  wxColour(44, 160, 44),
                             wxColour(148, 103, 189), wxColour(255, 127, 14), wxColour(23, 190, 207)};

// Whole numbers go without decimals, others with three: 3 gives "3" and 2.5 gives "2.500". The
// decimal sign is a point in every locale.
wxString Number(double v) { return wxString::FromCDouble(v, v == static_cast<long long>(v) ? 0 : 3); }

}  // namespace

PlotView::PlotView(wxWindow* parent, modules::Plots& plots) : wxPanel(parent), plots_(plots) {
    values_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1));
    add_ = new wxButton(this, wxID_ANY, "Plot");
    remove_ = new wxButton(this, wxID_ANY, "Remove");
    span_ = new wxChoice(this, wxID_ANY);
    span_->Append({"last 10 s", "last minute", "last 5 minutes"});
    // Selecting from code sends no event, so plots_ keeps the span it came with until the user
    // picks one.
    span_->SetSelection(1);
    legend_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 90));
    canvas_ = new wxPanel(this, wxID_ANY);
    // wxAutoBufferedPaintDC requires this style; it also stops the system from erasing the
    // background first, which would flicker.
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
    newest_ = capture.newest();
    std::vector<modules::PlotKey> keys;
    for (const bus::IdStats& s : capture.reader().stats().Ids()) {
        const bus::Value v = bus::Decode(s.last_frame.frame, s.last_frame.length).value;
        for (std::size_t i = 0; i < v.numbers.size(); ++i) keys.push_back({s.id, s.node, static_cast<int>(i)});
    }
    // The choice is rebuilt only when the offer differs. Doing it at each call would disturb a
    // user who is just picking a value.
    if (!(keys.size() == offered_.size() && std::equal(keys.begin(), keys.end(), offered_.begin()))) {
        const int chosen = values_->GetSelection();
        // Remembers the selected key, not its position, since a new identifier can shift the
        // positions. If the key is gone, the first entry is selected.
        const modules::PlotKey was = chosen >= 0 ? offered_[static_cast<std::size_t>(chosen)] : modules::PlotKey{};
        offered_ = keys;
        values_->Clear();
        for (const auto& k : offered_) values_->Append(modules::Series{k, {}}.Name());
        const auto again = std::find(offered_.begin(), offered_.end(), was);
        values_->SetSelection(chosen >= 0 && again != offered_.end() ? static_cast<int>(again - offered_.begin()) : 0);
    }
    while (legend_->GetCount() > plots_.series().size()) legend_->Delete(legend_->GetCount() - 1);
    for (std::size_t i = 0; i < plots_.series().size(); ++i) {
        if (i < legend_->GetCount()) {
            // Only a changed text is written, which spares the list box needless redrawing.
            if (legend_->GetString(static_cast<unsigned>(i)) != Legend(i))
                legend_->SetString(static_cast<unsigned>(i), Legend(i));
        } else {
            legend_->Append(Legend(i));
        }
    }
    // On a hidden page the drawing is skipped; the legend and the offer are still kept up to date.
    if (IsShownOnScreen()) canvas_->Refresh();
}

wxString PlotView::Legend(std::size_t i) const {
    const modules::Series& s = plots_.series()[i];
    if (s.points.empty()) return s.Name() + ": no value yet";
    return s.Name() + ": " + Number(s.Min()) + " to " + Number(s.Max()) + ", now " + Number(s.points.back().value);
}

void PlotView::OnAdd(wxCommandEvent&) {
    const int chosen = values_->GetSelection();
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= offered_.size()) return;
    plots_.Add(offered_[static_cast<std::size_t>(chosen)]);
}

void PlotView::OnRemove(wxCommandEvent&) {
    const int chosen = legend_->GetSelection();
    if (chosen == wxNOT_FOUND || static_cast<std::size_t>(chosen) >= plots_.series().size()) return;
    plots_.Remove(plots_.series()[static_cast<std::size_t>(chosen)].key);
    // The row goes at once. Show trims surplus rows only from the end, so waiting for it would
    // relabel the rows instead of removing this one.
    legend_->Delete(static_cast<unsigned>(chosen));
}

// With nothing selected the index is -1, which is raised to the first span.
void PlotView::OnSpan(wxCommandEvent&) { plots_.set_span_micros(kSpans[std::max(0, span_->GetSelection())]); }

void PlotView::OnPaint(wxPaintEvent&) {
    // Created before the early return, because a paint event must be answered with a paint DC even
    // when there is nothing to plot.
    wxAutoBufferedPaintDC dc(canvas_);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const auto& all = plots_.series();
    if (all.empty()) return;
    const wxSize size = canvas_->GetClientSize();
    const int strip = size.GetHeight() / static_cast<int>(all.size());
    const double span = double(plots_.span_micros());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const modules::Series& s = all[i];
        // With a height of 300 and three series, a strip is 100 high and the second runs from 100
        // to 196; the 4 pixels left over hold the dividing line.
        const int top = static_cast<int>(i) * strip, bottom = top + strip - 4;
        dc.SetPen(*wxLIGHT_GREY_PEN);
        dc.DrawLine(0, bottom + 2, size.GetWidth(), bottom + 2);
        dc.SetTextForeground(kColours[i % std::size(kColours)]);
        dc.DrawText(s.Name() + "  " + Number(s.Max()), 4, top);
        dc.DrawText(Number(s.Min()), 4, bottom - dc.GetCharHeight());
        // A line needs two points; with fewer, the strip shows only its labels.
        if (s.points.size() < 2) continue;
        const double low = s.Min(), high = s.Max();
        std::vector<wxPoint> line;
        line.reserve(s.points.size());
        for (const modules::PlotPoint& p : s.points) {
            // The newest time is at the right edge: at a span of 60 s and a width of 600, a point
            // 15 s old lands at 450. Points older than the span fall left of 0, out of sight.
            const double x = (1.0 - double(newest_ - p.micros) / span) * size.GetWidth();
            const double y =
                high > low ? bottom - (p.value - low) / (high - low) * (bottom - top - 2) : (top + bottom) / 2.0;
            line.emplace_back(static_cast<int>(x), static_cast<int>(y));
        }
        dc.SetPen(wxPen(kColours[i % std::size(kColours)], 2));
        dc.DrawLines(static_cast<int>(line.size()), line.data());
    }
}
