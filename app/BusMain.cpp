// tavrin-bus: the bus window on the real adapter through hidapi, or with --demo on a simulated bus of one module
// of each type whose encoder, switches and analog inputs move now and then (tavrin-bus-demo).
#include <wx/app.h>
#include <wx/timer.h>

#include <memory>

#include "link/Adapter.h"
#include "ui/MireloFrame.h"
#include "ui/bus/BusWindow.h"

#ifdef TAVRIN_BUS_DEMO
#include "sim/DemoBus.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#endif

class BusApp : public wxApp {
public:
    bool OnInit() override {
        usb::SetBackgroundReading(true);
        SendIdleEventsOnlyWhereAsked();
#ifdef TAVRIN_BUS_DEMO
        sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
        sim::PrepareDemoAdapter(adapter);
        bus_ = std::make_unique<sim::VirtualBus>(adapter);
        bus_->AddOneOfEachType();
        sim::GiveDemoStartingState(*bus_);
        activity_steps_ = std::make_unique<sim::DemoActivity>(*bus_);
        activity_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { activity_steps_->Step(); });
        activity_.Start(kActivityMillis);
        auto* window = new BusWindow("the demo bus");
#else
        auto* window = new BusWindow("the adapter");
#endif
        window->Show();
        SetTopWindow(window);
        return true;
    }

    int OnExit() override {
#ifdef TAVRIN_BUS_DEMO
        activity_.Stop();
#endif
        usb::CloseAdapter();
        return wxApp::OnExit();
    }

private:
#ifdef TAVRIN_BUS_DEMO
    static constexpr int kActivityMillis = 250;
    std::unique_ptr<sim::VirtualBus> bus_;
    std::unique_ptr<sim::DemoActivity> activity_steps_;
    wxTimer activity_;
#endif
};

wxIMPLEMENT_APP(BusApp);
