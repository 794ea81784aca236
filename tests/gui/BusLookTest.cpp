// How the bus window looks under GTK3's default theme: a screenshot of each view on a virtual bus of one module of
// each type, after a scan and some seconds of traffic.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "Capture.h"
#include "FrameFixture.h"
#include "Toolkit.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/DemoBus.h"
#include "sim/VirtualModules.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/CockpitView.h"
#include "ui/bus/Views.h"

namespace {

// Hands the event straight to the button's handlers, so the click has taken effect when this
// returns and needs no pointer or focus.
void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Layout and drawing happen in the event loop, so a capture taken at once could show an unfinished
// window. Five rounds give it at least 100 ms.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(20);
    }
}

TEST(BusLook, EachViewOnAVirtualBus) {
    usb::ResetState();
    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    adapter.Reset();
    sim::VirtualBus bus(adapter);
    bus.AddOneOfEachType();
    GtkWarnings().clear();
    auto* window = new BusWindow("the demo bus");
    window->timer().Stop();
    window->SetHostClock([] { return int64_t{1734352645123456}; });
    window->SetSize(1200, 560);
    std::chrono::steady_clock::time_point now{};
    window->SetSteadyClock([&now] { return now; });
    window->Show();
    Click(window->modules_view()->scan());
    window->OnTick();
    now += std::chrono::milliseconds(500);  // the scan's wait for answers
    window->OnTick();
    window->OnTick();

    // Four seconds of a cockpit: an analog lever swept, an encoder knob turned right (fast for half a second) and
    // back, a switch flicked, airspeed and altitude, a late answer.
    PlotView* plot = window->plot_view();
    uint32_t t = 0x00200000;
    const auto at = [&](uint32_t millis) { return t + millis * 1000; };
    for (uint32_t ms = 0; ms <= 4000; ms += 20) {
        // 12 % to 88 % and back, left-aligned in bytes 4-5.
        const uint32_t lever = 500 + 3100 * ((ms / 20) % 100 < 50 ? (ms / 20) % 50 : 50 - (ms / 20) % 50) / 50;
        adapter.ReceiveAt({0x718, {0x03, 0x07, 0x00, uint8_t(ms / 20), uint8_t(lever >> 4), uint8_t(lever << 4), 0, 0}},
                          at(ms));
        if (ms % 100 == 0) {
            adapter.ReceiveAt({0x13B, {0x0A, 0x02, 0x00, uint8_t(ms / 100), 0x42, 0xF6, uint8_t(ms), 0x79}}, at(ms));
            adapter.ReceiveAt({0x140, {0x0A, 0x02, 0x00, uint8_t(ms / 100), 0x45, 0x1C, uint8_t(ms / 4), 0x00}},
                              at(ms) + 300);
        }
        if (ms % 700 == 0) {
            const uint8_t on = ms / 700 % 2 == 0 ? 0x01 : 0x02;
            adapter.ReceiveAt({0x710, {0x02, 0x0B, 0x0B, uint8_t(ms / 700), on, 0, 0, 0}}, at(ms) + 400);
        }
        if (ms % 200 == 0) {
            const uint8_t step = ms < 2400 ? (ms >= 1000 && ms < 1500 ? 0x81 : 0x01) : 0x02;
            adapter.ReceiveAt({0x708, {0x01, 0x0B, 0x03, uint8_t(ms / 200), step, 0, 0, 0}}, at(ms) + 600);
        }
        if (ms == 3000) adapter.ReceiveAt({0x7D0, {0x05, 0x00, 0x0C, 0x01, 0x11, 0x22, 0x33, 0x44}}, at(ms) + 700);
        if (ms == 3140) adapter.ReceiveAt({0x7D1, {0x05, 0x00, 0x0C, 0x01, 0x2A, 0x00, 0x00, 0x00}}, at(ms) + 700);
        if (ms == 3500) adapter.ReceiveAt({0x7D0, {0x09, 0x00, 0x0D, 0x02, 0x11, 0x22, 0x33, 0x44}}, at(ms) + 700);
        if (ms % 100 == 0) window->OnTick();  // the adapter keeps only 63 reports waiting
    }
    window->OnTick();
    // Chosen once the frames came, over the last 10 s: each series shows its past at once.
    plot->span()->SetSelection(0);
    wxCommandEvent chosen(wxEVT_CHOICE, plot->span()->GetId());
    chosen.SetInt(0);
    chosen.SetEventObject(plot->span());
    plot->span()->ProcessWindowEvent(chosen);
    for (const char* name : {"analog node 3 lever 1", "encoder node 1 knob 4", "switch node 2 switch 12",
                             "13B node 10 indicated airspeed, m/s"}) {
        ASSERT_TRUE(plot->values()->SetStringSelection(name)) << name;
        Click(plot->add());
    }

    const std::pair<wxWindow*, const char*> views[] = {
        {window->identifiers(), "bus-identifiers.png"}, {window->log_view(), "bus-log.png"},
        {window->modules_view(), "bus-modules.png"},    {plot, "bus-plot.png"},
        {window->statistics(), "bus-statistics.png"},
    };
    for (const auto& [view, name] : views) {
        window->ShowView(view);
        window->OnTick();
        Settle();
        const wxImage shot = CaptureWindow(window);
        ASSERT_TRUE(shot.IsOk());
        SaveScreenshot(shot, name);
    }
    // The plot draws each series in its colour.
    window->ShowView(plot);
    window->OnTick();
    Settle();
    const wxImage shot = CaptureWindow(window);
    const wxColour colours[] = {wxColour(31, 119, 180), wxColour(214, 39, 40), wxColour(44, 160, 44),
                                wxColour(148, 103, 189)};
    for (const wxColour& colour : colours) {
        int pixels = 0;
        for (int y = 0; y < shot.GetHeight(); ++y) {
            for (int x = 0; x < shot.GetWidth(); ++x) {
                pixels += shot.GetRed(x, y) == colour.Red() && shot.GetGreen(x, y) == colour.Green() &&
                          shot.GetBlue(x, y) == colour.Blue();
            }
        }
        EXPECT_GT(pixels, 300) << colour.GetAsString(wxC2S_HTML_SYNTAX);
    }
    EXPECT_EQ(GtkWarnings(), std::vector<std::string>{}) << "shown, and every view";
    window->Destroy();
    wxYield();
    usb::CloseAdapter();
    adapter.Reset();
}

/// Pixels of the shot in exactly this colour.
int PixelsOf(const wxImage& shot, const wxColour& colour) {
    int pixels = 0;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        for (int x = 0; x < shot.GetWidth(); ++x) {
            pixels += shot.GetRed(x, y) == colour.Red() && shot.GetGreen(x, y) == colour.Green() &&
                      shot.GetBlue(x, y) == colour.Blue();
        }
    }
    return pixels;
}

TEST(BusLook, TheCockpitViewOnTheDemoCockpit) {
    usb::ResetState();
    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    adapter.Reset();
    sim::WindowDemoBus demo(sim::DemoModules::Cockpit);
    GtkWarnings().clear();
    auto* window = new BusWindow("the demo cockpit");
    // As both programs give it.
    window->cockpit_view()->SetConfigure([](const modules::ModuleSettings&) { return wxString(); });
    window->timer().Stop();
    window->SetSize(1200, 640);
    std::chrono::steady_clock::time_point now{};
    window->SetSteadyClock([&now] { return now; });
    // The demo adapter hands its reports over one a millisecond: of the window's clock, however fast the ticks run.
    adapter.UseTime([&now] { return now; });
    window->Show();
    const std::string path = ::testing::TempDir() + "tavrin-look-cockpit.json";
    std::ofstream(path) << sim::DemoCockpitFile(demo.bus());
    CockpitView* view = window->cockpit_view();
    ASSERT_TRUE(view->OpenFile(wxString::FromUTF8(path)));
    std::remove(path.c_str());
    window->ShowView(view);
    Click(view->read_button());
    for (int tick = 0; tick < 1000 && view->working(); ++tick) {
        now += std::chrono::milliseconds(20);
        window->OnTick();
    }
    ASSERT_FALSE(view->working()) << "reading everything, 20 s on the window's clock";
    demo.bus().module(0).Step(2, true, false);  // the captain's heading knob: its row lights up
    now += std::chrono::milliseconds(300);
    window->OnTick();
    Settle();
    const wxImage shot = CaptureWindow(window);
    ASSERT_TRUE(shot.IsOk());
    SaveScreenshot(shot, "cockpit-view.png");
    EXPECT_GT(PixelsOf(shot, wxColour(255, 240, 150)), 1000) << "the lit row's background";
    EXPECT_GT(PixelsOf(shot, wxColour(0, 125, 0)), 50) << "the green of the rows the same as the file";
    EXPECT_GT(PixelsOf(shot, wxColour(190, 0, 0)), 20) << "the red of the conflict";
    EXPECT_EQ(GtkWarnings(), std::vector<std::string>{});
    window->Destroy();
    wxYield();
    usb::CloseAdapter();
    adapter.Reset();
}

/// What a screen reader is told of the control that has the focus in the window, and of the status bar.
struct Spoken {
    std::string role;
    std::string name;
};
Spoken SpokenOf(GtkWidget* widget) {
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    const char* name = atk_object_get_name(accessible);
    return {atk_role_get_name(atk_object_get_role(accessible)), name != nullptr ? name : ""};
}
Spoken SpokenFocus(wxWindow* top) { return SpokenOf(gtk_window_get_focus(GTK_WINDOW(top->GetHandle()))); }

// The lists and the status bar draw their own text: a screen reader is told the focused row, cell by cell with the
// columns' titles, as it changes, and the status bar's fields.
TEST(BusLook, ScreenReadersAreToldTheFocusedRowAndTheStatusBar) {
    usb::ResetState();
    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    adapter.Reset();
    auto* window = new BusWindow("the demo bus");
    window->timer().Stop();
    std::chrono::steady_clock::time_point now{};
    window->SetSteadyClock([&now] { return now; });
    window->Show();
    Settle();
    wxListCtrl* ids = window->identifiers()->list();
    ids->SetFocus();
    Settle();
    EXPECT_EQ(SpokenFocus(window).role, "list");
    EXPECT_EQ(SpokenFocus(window).name, "Identifiers: no rows");

    adapter.ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}}, 0x00100000);
    adapter.ReceiveAt({0x13B, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}}, 0x00100800);
    window->OnTick();
    EXPECT_EQ(SpokenFocus(window).name, "Identifiers: 2 rows");
    ids->SetItemState(1, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    EXPECT_EQ(SpokenFocus(window).name,
              "Identifiers, row 2 of 2: ID 708, Node 1, Class UDL, Meaning encoder node 1, Count 1, Hz 1, Cycle ms -, "
              "Data 01 0B 05 80 F0 3C A5 5A, Value 0b11110000, Gaps 0, Seen s ago 0.0");
    // The next frame of the focused row: its new figures are told, though no row came.
    adapter.ReceiveAt({0x708, {0x01, 0x0B, 0x06, 0x81, 0x0F, 0x3C, 0xA5, 0x5A}}, 0x00100A00);
    window->OnTick();
    EXPECT_EQ(SpokenFocus(window).name,
              "Identifiers, row 2 of 2: ID 708, Node 1, Class UDL, Meaning encoder node 1, Count 2, Hz 2, "
              "Cycle ms 2.560, Data 01 0B [06] [81] [0F] 3C A5 5A, Value 0b00001111, Gaps 0, Seen s ago 0.0");

    const Spoken bar = SpokenOf(static_cast<GtkWidget*>(window->GetStatusBar()->GetHandle()));
    EXPECT_EQ(bar.role, "statusbar");
    EXPECT_EQ(bar.name,
              "Reading the demo bus. 3 frames/s now (781 in all), load 0.0 % now (13.0 % in all), 0 dropped, 0 gaps, "
              "0 late, 0 unanswered");
    window->Destroy();
    wxYield();
}

}  // namespace
