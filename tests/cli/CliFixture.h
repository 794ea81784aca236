// Runs tavrin-cli command lines in-process on the virtual adapter and a bus of virtual modules.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file of this test run's own in the test folder.
inline std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "tavrin-cli-" + std::to_string(::getpid()) + "-" + name;
}

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
public:
    static constexpr int64_t kWallClock = 1734352645123456;  // 2024-12-16 12:37:25.123456 UTC

protected:
    void SetUp() override {
        bus.reset();
        adapter().Reset();
        usb::ResetState();
        bus = std::make_unique<sim::VirtualBus>(adapter());
    }
    void TearDown() override {
        bus.reset();
        adapter().Reset();
    }

    static sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

    /// The command line after "tavrin-cli", with a short answer wait unless it names one.
    CliResult Run(std::vector<std::string> args) {
        bool has_timeout = false;
        for (const auto& a : args) has_timeout |= a.rfind("--timeout", 0) == 0;
        if (!has_timeout) args.insert(args.begin(), {"--timeout", "60"});
        return RunAsTyped(args);
    }
    /// The command line after "tavrin-cli" as a user types it: the defaults of every option it leaves out.
    CliResult RunAsTyped(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        cli::Io io{out, err, [] { return kWallClock; }, {}, nullptr};
        const int status = cli::Run(args, io);
        return {status, out.str(), err.str()};
    }

    /// The frames transmitted on the bus as "ID#DATA".
    std::vector<std::string> SentFrames() const {
        std::vector<std::string> frames;
        for (const auto& f : adapter().SentFrames()) {
            char text[32];
            std::snprintf(text, sizeof text, "%03X#%02X%02X%02X%02X%02X%02X%02X%02X", f.id, f.data[0], f.data[1],
                          f.data[2], f.data[3], f.data[4], f.data[5], f.data[6], f.data[7]);
            frames.push_back(text);
        }
        return frames;
    }

    std::unique_ptr<sim::VirtualBus> bus;
};
