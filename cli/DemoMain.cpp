// tavrin-cli on the demo bus: the virtual adapter with N virtual modules of each type, whose settings are kept
// between runs in the user's state folder (one bus for each N), so that one command sees what the one before did.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/Cli.h"
#include "cli/Platform.h"
#include "sim/DemoBus.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"

namespace platform = cli::platform;

namespace {

constexpr auto kActivityInterval = std::chrono::milliseconds(500);

volatile std::sig_atomic_t interrupted = 0;

std::filesystem::path StatePath(int modules_per_type) {
    const std::filesystem::path folder = platform::StateFolder();
    if (folder.empty()) return {};
    return folder / "tavrin-cli" / ("demo-bus-" + std::to_string(modules_per_type) + ".json");
}

bool Load(sim::VirtualBus& bus, const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    return sim::LoadBus(bus, text.str());
}

void Save(sim::VirtualBus& bus, const std::filesystem::path& path) {
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << sim::SaveBus(bus);
        if (!out) return;
    }
    std::filesystem::rename(temporary, path, error);  // whole or not at all, also when two runs end together
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> command_line = platform::Arguments(argc, argv);
    const std::vector<std::string> args(command_line.begin() + 1, command_line.end());
    std::string why;
    const auto options = cli::ParseArguments(args, why);
    const int per_type = options && options->demo_modules > 0 ? options->demo_modules : 1;

    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    sim::PrepareDemoAdapter(adapter);
    sim::VirtualBus bus(adapter);
    const std::filesystem::path state = StatePath(per_type);
    if (!Load(bus, state)) {
        bus.AddOfEachType(per_type);
        sim::GiveDemoStartingState(bus);
    }
    sim::DemoActivity activity(bus);
    auto last_step = std::chrono::steady_clock::now();
    const auto idle = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_step < kActivityInterval) return;
        activity.Step();
        last_step = now;
    };
    if (options && options->RunsUntilInterrupted()) platform::SetOnInterrupt(&interrupted);
    cli::Io io{std::cout, std::cerr, cli::SystemClockMicros, idle, &interrupted, platform::OutputIsTerminal()};
    const int status = cli::Run(args, io);
    Save(bus, state);
    return status;
}
