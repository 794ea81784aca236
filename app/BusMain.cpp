// tavrin-bus: the bus window on the real adapter through hidapi, or with --demo on a simulated bus of one module
// of each type whose encoder, switches and analog inputs move now and then (tavrin-bus-demo); tavrin-bus-demo
// --cockpit shows a simulated cockpit in the Cockpit view, with its cockpit file open.
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Version.h"
#include "link/Adapter.h"
#include "modules/ModuleSettings.h"
#include "ui/Idle.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/CockpitView.h"

#ifdef TAVRIN_BUS_DEMO
#include "app/DemoCockpit.h"
#include "sim/DemoBus.h"
#endif

namespace {

#ifdef TAVRIN_BUS_DEMO
constexpr const char* kProgram = "tavrin-bus-demo";
constexpr const char* kConfigurationProgram = "tavrin-config-demo";
constexpr const char* kUsage =
    "Usage: tavrin-bus-demo [--cockpit] [--help] [--version]\n"
    "Shows the bus window on a simulated Mirelo adapter with one simulated module of each type on its bus.\n"
    "--cockpit: a simulated cockpit of several modules of each type instead, shown in the Cockpit view with its\n"
    "cockpit file open (written into the temporary folder as tavrin-demo-cockpit.json).\n"
    "It takes no other options: tavrin-bus reads the adapter, or with --server a socketcand server.\n";
#else
constexpr const char* kProgram = "tavrin-bus";
constexpr const char* kConfigurationProgram = "tavrin-config";
constexpr const char* kUsage =
    "Usage: tavrin-bus [--server HOST[:PORT]] [--bus NAME] [--help] [--version]\n"
    "Shows the CAN bus of the Mirelo adapter, or with --server the bus NAME (default mirelo0) of a socketcand server\n"
    "such as tavrin-cli serve (port 29536 unless given).\n";
#endif

/// What the command line asks for.
struct Arguments {
    bool help = false;
    bool version = false;
    bool cockpit = false;  ///< the demo's cockpit
    std::optional<ServerAddress> server;
    std::string refusal;   ///< why the arguments are refused, empty when they are not
    bool unknown = false;  ///< the refusal is of an argument this program does not know (the toolkit may)
};

Arguments ReadArguments(const std::vector<std::string>& args) {
    Arguments a;
    std::optional<std::string> bus;
    const auto refuse = [&](std::string why, bool unknown = false) {
        if (a.refusal.empty()) a.refusal = std::move(why);
        a.unknown = a.unknown || unknown;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        [[maybe_unused]] const bool has_value = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--version") {
            a.version = true;
#ifdef TAVRIN_BUS_DEMO
        } else if (arg == "--cockpit") {
            a.cockpit = true;
        } else if (arg == "--server" || arg == "--bus") {
            refuse(arg + " is tavrin-bus's: the demo shows its own simulated bus");
#else
        } else if (arg == "--server") {
            a.server = has_value ? ReadServerAddress(args[++i]) : std::nullopt;
            if (!a.server) refuse("--server takes HOST or HOST:PORT, 192.168.1.20:29536 or [::1]:29536");
        } else if (arg == "--bus") {
            if (has_value) bus = args[++i];
            if (!bus || bus->empty()) refuse("--bus takes the name of the server's bus, such as mirelo0");
#endif
        } else {
            refuse("unknown argument '" + arg + "'", true);
        }
    }
    if (bus && !a.server) refuse("--bus goes with --server");
    if (bus && a.server) a.server->bus = *bus;
    return a;
}

/// The message goes to the terminal that started the program, if any: no window exists.
[[noreturn]] void Refuse(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, why.c_str(), kUsage);
    std::exit(2);
}

}  // namespace

class BusApp : public wxApp {
public:
    // The command line is read before the toolkit starts, so that --help, --version and a refusal need no display.
    // An argument this program does not know may be the toolkit's own (GTK's --display): it is refused only if it is
    // still there once the toolkit has taken its own.
    bool Initialize(int& argc_in, wxChar** argv_in) override {
        std::vector<std::string> args;
        for (int i = 1; i < argc_in; ++i) args.push_back(wxString(argv_in[i]).utf8_string());
        const Arguments before = ReadArguments(args);
        if (before.help) {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (before.version) {
            std::printf("%s %s\n", kProgram, TAVRIN_VERSION);
            std::exit(0);
        }
        if (!before.refusal.empty() && !before.unknown) Refuse(before.refusal);
        std::optional<wxLogNull> quiet;  // without a display the refusal says it all
        if (!before.refusal.empty()) quiet.emplace();
        if (!wxApp::Initialize(argc_in, argv_in)) {
            if (!before.refusal.empty()) Refuse(before.refusal);
            return false;
        }
        quiet.reset();
        args.clear();
        for (int i = 1; i < argc; ++i) args.push_back(argv[i].utf8_string());
        const Arguments after = ReadArguments(args);
        if (!after.refusal.empty()) Refuse(after.refusal);
        server_ = after.server;
        cockpit_ = after.cockpit;
        return true;
    }

    bool OnInit() override {
        usb::SetBackgroundReading(true);
        SendIdleEventsOnlyWhereAsked();
#ifdef TAVRIN_BUS_DEMO
        demo_ = std::make_unique<sim::WindowDemoBus>(cockpit_ ? sim::DemoModules::Cockpit
                                                              : sim::DemoModules::OneOfEachType);
        activity_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { demo_->Step(); });
        activity_.Start(kActivityMillis);
        auto* window = new BusWindow(cockpit_ ? "the demo cockpit" : "the demo bus");
        if (cockpit_) OpenDemoCockpit(*window, demo_->bus());
#else
        auto* window = new BusWindow("the adapter", modules::kKeptFrames, server_);
#endif
        window->cockpit_view()->SetConfigure(
            [this](const modules::ModuleSettings& m) { return StartConfiguration(m); });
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
    /// The configuration program (tavrin-config, the demo's tavrin-config-demo on the same demo bus), started
    /// beside this one on the module, from the folder this program runs from: this program holds no configuration
    /// window of its own. What became of it, for the Cockpit view's note.
    wxString StartConfiguration(const modules::ModuleSettings& module) {
        wxFileName program(wxStandardPaths::Get().GetExecutablePath());
        program.SetName(kConfigurationProgram);
        std::vector<std::string> args{program.GetFullPath().utf8_string()};
#ifdef TAVRIN_BUS_DEMO
        if (cockpit_) args.push_back("--cockpit");
#endif
        args.push_back("--module");
        args.push_back(modules::ModuleSettingsText(module));
        std::vector<wxString> wide;
        for (const std::string& a : args) wide.push_back(wxString::FromUTF8(a));
        std::vector<const wchar_t*> argv;
        for (const wxString& a : wide) argv.push_back(a.wc_str());
        argv.push_back(nullptr);
        // No shell: each argument goes to the program as it is.
        if (!program.FileExists() || wxExecute(argv.data(), wxEXEC_ASYNC) <= 0) {
            return "not opened: " + program.GetFullPath() + " cannot be started";
        }
        return "opened in " + program.GetName() + ", started beside this window";
    }

    std::optional<ServerAddress> server_;
    bool cockpit_ = false;
#ifdef TAVRIN_BUS_DEMO
    static constexpr int kActivityMillis = 250;
    std::unique_ptr<sim::WindowDemoBus> demo_;
    wxTimer activity_;
#endif
};

wxIMPLEMENT_APP(BusApp);
