// The cockpit of 240 modules (40 of each type) on the virtual adapter, which hands its reports over one a
// millisecond as a real adapter does and drops what finds its queue of 63 full: how long tavrin-cli scan takes to
// find every module, and backup to read everything of every module (parameters and a keyboard's 24 keys).
// Run it beside scripts/busy.sh for the figures with the cores busy.
//   bench_cockpit [--runs N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "cli/Cli.h"
#include "link/LinkState.h"
#include "sim/DemoBus.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"

namespace {

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

void Figures(const char* what, std::vector<double> seconds, const std::string& found) {
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-40s min %.2f s, median %.2f s, max %.2f s over %zu runs; %s\n", what, seconds.front(),
                seconds[seconds.size() / 2], seconds.back(), seconds.size(), found.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    adapter.Reset();
    usb::ResetState();
    sim::PrepareDemoAdapter(adapter);
    sim::VirtualBus bus(adapter);
    bus.AddOfEachType(40);
    sim::GiveDemoStartingState(bus);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("bench-cockpit-" + std::to_string(::getpid()) + ".json")).string();

    std::vector<double> scans, backups;
    size_t fewest_listed = 240, fewest_written = 240, dropped = 0;
    for (int run = 0; run < runs; ++run) {
        const size_t dropped_before = adapter.DroppedReports();
        const Timed scan = RunCommand({"scan"});
        dropped += adapter.DroppedReports() - dropped_before;
        scans.push_back(scan.seconds);
        fewest_listed = std::min(fewest_listed, scan.status == 0 ? Lines(scan.out) - 1 : 0);
        std::remove(path.c_str());
        const Timed backup = RunCommand({"backup", path});
        backups.push_back(backup.seconds);
        size_t written = 0;
        std::sscanf(backup.out.c_str(), "%zu modules written", &written);
        fewest_written = std::min(fewest_written, backup.status == 0 ? written : 0);
    }
    std::remove(path.c_str());
    Figures(
        "scan of 240 modules:", scans,
        "fewest listed " + std::to_string(fewest_listed) + ", answers the adapter dropped " + std::to_string(dropped));
    Figures("backup of 240 modules (keys included):", backups, "fewest written " + std::to_string(fewest_written));
    return fewest_listed == 240 && fewest_written == 240 ? 0 : 1;
}
