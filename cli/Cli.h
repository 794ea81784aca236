// tavrin-cli: the modules on the bus from the command line, on the same core and adapter link as the window.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "modules/Requests.h"

namespace cli {

enum Exit : int { kDone = 0, kNoAnswer = 1, kUsage = 2, kNoAdapter = 3 };

/// Where the program writes, and what it takes from the world around it.
struct Io {
    std::ostream& out;
    std::ostream& err;
    /// The host's wall clock in microseconds since 1970.
    std::function<int64_t()> wall_clock_micros;
    /// Called while the program waits for the bus (the demo bus makes its traffic here).
    std::function<void()> idle;
    /// Set by a signal handler: monitor ends as after its last frame.
    const volatile std::sig_atomic_t* interrupted = nullptr;
    /// Standard output is a terminal: stats draws its table anew every second.
    bool out_is_terminal = false;
};

/// A whole argument read as a number (in base 16 an optional 0x); none when anything else is in it.
std::optional<long> WholeNumber(std::string text, int base = 10);

/// Microseconds since 1970 by the system clock.
int64_t SystemClockMicros();

struct Options {
    int demo_modules = 0;  ///< --demo: 1, --demo=N: N; 0 without
    int timeout_millis = static_cast<int>(modules::requests::kAnswerTimeoutMillis);  ///< the window's answer wait
    bool json = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> words;             ///< the command and its arguments
    std::map<std::string, std::string> values;  ///< --node, --wait, --seconds, --log, --filter, ...
    std::vector<std::string> flags;             ///< --decode, --dry-run, --beacon, --loop
    bool Has(const std::string& flag) const;
    /// Commands the table marks (monitor, bridge, serve, stats, play): Ctrl-C or SIGTERM ends them as after their
    /// last frame.
    bool RunsUntilInterrupted() const;
};

/// The options and words of a command line (without the program's name); none, with the reason, on a usage error.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& why);

/// Runs one command line and returns the exit status. The adapter comes through the hid_* calls linked in.
int Run(const std::vector<std::string>& args, Io& io);

}  // namespace cli
