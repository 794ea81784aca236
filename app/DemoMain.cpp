// The demo program: the same window on a virtual bus, with one virtual module of each type that now and then
// turns an encoder, flips a switch or moves an analog input, and a window that shows the simulated display. With
// --bus-monitor the bus window shows the same bus beside them: every frame the configuration window's link takes
// off the demo adapter; what the bus window sends goes out through that window's adapter.
#include <wx/timer.h>

#include <memory>

#include "app/MireloApp.h"
#include "app/VirtualDisplayWindow.h"
#include "sim/DemoBus.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "ui/bus/BusWindow.h"

namespace {
constexpr int kActivityMillis = 1500;
}  // namespace

class DemoApp : public MireloApp {
public:
    bool OnInit() override {
        demo_ = std::make_unique<sim::WindowDemoBus>();
        activity_.Bind(wxEVT_TIMER, &DemoApp::OnActivity, this);
        activity_.Start(kActivityMillis);
        if (!MireloApp::OnInit()) return false;
        ShowDisplayWindow();
        for (int i = 1; i < argc; ++i) {
            if (argv[i] == "--bus-monitor") ShowBusWindow();
        }
        return true;
    }

    int OnExit() override {
        activity_.Stop();
        return MireloApp::OnExit();
    }

private:
    void ShowDisplayWindow() {
        wxWindow* main = GetTopWindow();
        auto* window = new VirtualDisplayWindow(main, demo_->bus().module(5));
        const wxRect r = main->GetScreenRect();
        window->Move(r.GetRight() + 8, r.GetTop());
        window->Show();
    }

    void ShowBusWindow() {
        wxWindow* main = GetTopWindow();
        BusWindow* window = BusWindow::Beside(main, "the demo bus");
        const wxRect r = main->GetScreenRect();
        window->Move(r.GetLeft(), r.GetBottom() + 8);
        window->Show();
    }

    void OnActivity(wxTimerEvent&) { demo_->Step(); }

    std::unique_ptr<sim::WindowDemoBus> demo_;
    wxTimer activity_;
};

wxIMPLEMENT_APP(DemoApp);
