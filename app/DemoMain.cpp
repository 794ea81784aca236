// The demo program: the same window on a virtual bus, with one virtual module of each type that now and then
// turns an encoder, flips a switch or moves an analog input, and a window that shows the simulated display. With
// --bus-monitor the bus window shows the same bus beside them: every frame the configuration window's link takes
// off the demo adapter; what the bus window sends goes out through that window's adapter. With --cockpit the bus
// is the demo cockpit instead (several modules of each type), shown in the bus window's Cockpit view with its file.
#include <wx/timer.h>

#include <memory>

#include "app/DemoCockpit.h"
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
        bool cockpit = false, bus_monitor = false;
        for (int i = 1; i < argc; ++i) {
            cockpit = cockpit || argv[i] == "--cockpit";
            bus_monitor = bus_monitor || argv[i] == "--bus-monitor";
        }
        demo_ =
            std::make_unique<sim::WindowDemoBus>(cockpit ? sim::DemoModules::Cockpit : sim::DemoModules::OneOfEachType);
        activity_.Bind(wxEVT_TIMER, &DemoApp::OnActivity, this);
        activity_.Start(kActivityMillis);
        if (!MireloApp::OnInit()) return false;
        if (!cockpit) ShowDisplayWindow();  // the display of the bus of one module of each type
        if (cockpit) {
            OpenDemoCockpit(*ShowBusWindow(), demo_->bus());
        } else if (bus_monitor) {
            ShowBusWindow();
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

    wxString BusName() const override { return "the demo bus"; }

    void OnActivity(wxTimerEvent&) { demo_->Step(); }

    std::unique_ptr<sim::WindowDemoBus> demo_;
    wxTimer activity_;
};

wxIMPLEMENT_APP(DemoApp);
