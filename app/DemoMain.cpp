// The demo program: the same window on a virtual bus, with one virtual module of each type that now and then
// turns an encoder, flips a switch or moves an analog input, and a window that shows the simulated display.
#include <chrono>
#include <memory>
#include <random>
#include <wx/timer.h>

#include "app/MireloApp.h"
#include "app/VirtualDisplayWindow.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"

namespace {
constexpr int kActivityMillis = 1500;
}  // namespace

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
        GiveModulesAStartingState();
        activity_.Bind(wxEVT_TIMER, &DemoApp::OnActivity, this);
        activity_.Start(kActivityMillis);
        if (!MireloApp::OnInit()) return false;
        ShowDisplayWindow();
        return true;
    }

    int OnExit() override {
        activity_.Stop();
        return MireloApp::OnExit();
    }

private:
    // Something for Fetch to find: function keys F1-F12 on keys 1-12, shifted letters on 13-24.
    void GiveModulesAStartingState() {
        sim::VirtualModule& keyboard = bus_->module(3);
        for (int k = 1; k <= 24; ++k) {
            keyboard.set_key(k, k <= 12 ? sim::VirtualModule::Keystroke{0x00, static_cast<uint8_t>(0x3A + k - 1)}
                                        : sim::VirtualModule::Keystroke{0x02, static_cast<uint8_t>(0x04 + k - 13)});
        }
    }

    void ShowDisplayWindow() {
        wxWindow* main = GetTopWindow();
        auto* window = new VirtualDisplayWindow(main, bus_->module(5));
        const wxRect r = main->GetScreenRect();
        window->Move(r.GetRight() + 8, r.GetTop());
        window->Show();
    }

    void OnActivity(wxTimerEvent&) {
        std::uniform_int_distribution<int> encoder(1, 8), switch_number(1, 24), channel(1, 16), value(0, 4095);
        sim::VirtualModule& encoders = bus_->module(0);
        switch (step_++ % 4) {
            case 0: encoders.Step(encoder(random_), random_() % 2 == 0, random_() % 4 == 0); break;
            case 1:
                pressed_ = encoder(random_);
                encoders.Press(pressed_);
                break;
            case 2: {
                encoders.Release(pressed_);
                const int n = switch_number(random_);
                bus_->module(1).SetSwitch(n, !bus_->module(1).switch_on(n));
                break;
            }
            default: bus_->module(2).SetChannel(channel(random_), static_cast<uint16_t>(value(random_))); break;
        }
    }

    std::unique_ptr<sim::VirtualBus> bus_;
    wxTimer activity_;
    std::mt19937 random_{2024};
    unsigned step_ = 0;
    int pressed_ = 1;
};

wxIMPLEMENT_APP(DemoApp);
