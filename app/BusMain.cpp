// tavrin-bus: the bus window on the real adapter through hidapi, or with --demo on a simulated bus of one module
// of each type whose encoder, switches and analog inputs move now and then (tavrin-bus-demo).
#include <wx/app.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "link/Adapter.h"
#include "ui/MireloFrame.h"
#include "ui/bus/BusWindow.h"

#ifdef TAVRIN_BUS_DEMO
#include "sim/DemoBus.h"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: tavrin-bus [--server HOST[:PORT]] [--bus NAME]\n"
    "Shows the CAN bus of the Mirelo adapter, or with --server the bus NAME (default mirelo0) of a socketcand server\n"
    "such as tavrin-cli serve (port 29536 unless given).\n";

}  // namespace

class BusApp : public wxApp {
public:
    bool OnInit() override {
        std::optional<ServerAddress> server;
        std::string bus = "mirelo0";
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i].utf8_string();
            const bool has_value = i + 1 < argc;
            if (arg == "--server" && has_value) {
                server = ReadServerAddress(argv[++i].utf8_string());
                if (!server) return Refuse("--server takes HOST or HOST:PORT, 192.168.1.20:29536 or [::1]:29536");
            } else if (arg == "--bus" && has_value) {
                bus = argv[++i].utf8_string();
            } else if (arg == "--help" || arg == "-h") {
                std::fputs(kUsage, stdout);
                std::exit(0);
            } else {
                return Refuse("unknown argument '" + arg + "'");
            }
        }
        if (server) server->bus = bus;
        usb::SetBackgroundReading(true);
        SendIdleEventsOnlyWhereAsked();
#ifdef TAVRIN_BUS_DEMO
        demo_ = std::make_unique<sim::WindowDemoBus>();
        activity_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { demo_->Step(); });
        activity_.Start(kActivityMillis);
        auto* window = new BusWindow("the demo bus");
#else
        auto* window = new BusWindow("the adapter", modules::kKeptFrames, server);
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
    // Before any window exists: the message goes to the terminal that started the program, if any.
    [[noreturn]] static bool Refuse(const std::string& why) {
        std::fprintf(stderr, "tavrin-bus: %s\n%s", why.c_str(), kUsage);
        std::exit(2);
    }
#ifdef TAVRIN_BUS_DEMO
    static constexpr int kActivityMillis = 250;
    std::unique_ptr<sim::WindowDemoBus> demo_;
    wxTimer activity_;
#endif
};

wxIMPLEMENT_APP(BusApp);
