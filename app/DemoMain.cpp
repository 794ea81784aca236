// The demo program: the same window on a virtual bus, with one virtual module of each type.
#include <chrono>
#include <memory>

#include "app/MireloApp.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"

class DemoApp : public MireloApp {
public:
    bool OnInit() override {
        sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
        adapter.SetIdentity({L"Korvane (simulated adapter)", L"Mirelo CAN-USB (simulated)", L"DEMO-0001"});
        const auto start = std::chrono::steady_clock::now();
        adapter.UseClockSource([start] {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
        });
        bus_ = std::make_unique<sim::VirtualBus>(adapter);
        bus_->AddOneOfEachType();
        return MireloApp::OnInit();
    }

private:
    std::unique_ptr<sim::VirtualBus> bus_;
};

wxIMPLEMENT_APP(DemoApp);
