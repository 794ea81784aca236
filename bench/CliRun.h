// A tavrin-cli command run in-process, as the benchmarks time it: its status, what it wrote, how long it took.
#pragma once

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

struct Timed {
    double seconds;
    int status;
    std::string out, err;
};

inline Timed RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    cli::Io io{out, err, [] { return int64_t{0}; }, {}, nullptr};
    const auto start = std::chrono::steady_clock::now();
    const int status = cli::Run(args, io);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), status, out.str(), err.str()};
}
