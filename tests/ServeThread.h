// tavrin-cli serve on a thread of its own in the test's process, in front of the virtual adapter: started at a free
// port of 127.0.0.1, ended as Ctrl-C ends it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "tests/SharedText.h"
#include "tests/Waiting.h"

class ServeThread {
public:
    ~ServeThread() {
        if (thread_.joinable()) Stop();
    }

    /// Starts serve with --listen 127.0.0.1:0 (or the address given, or none) and these arguments, its wall clock at
    /// wall_clock_micros, and waits for the line that says where it listens.
    ::testing::AssertionResult Start(const std::vector<std::string>& more, int64_t wall_clock_micros,
                                     const std::optional<std::string>& listen = "127.0.0.1:0") {
        // The flag that Ctrl-C sets is set on the server's own thread, as a signal handler sets it in the program.
        const auto idle = [this] {
            if (stop_asked_) stop_ = 1;
        };
        io_ = std::make_unique<cli::Io>(
            cli::Io{out_stream_, err_stream_, [wall_clock_micros] { return wall_clock_micros; }, idle, &stop_});
        std::vector<std::string> args{"serve"};
        if (listen) args.insert(args.end(), {"--listen", *listen});
        args.insert(args.end(), more.begin(), more.end());
        thread_ = std::thread([this, args] { status_ = cli::Run(args, *io_); });
        auto started = waiting::Until("the line that says where the server listens",
                                      [&] { return out_.Text().find('\n') != std::string::npos || status_ >= 0; });
        if (!started) return started;
        if (status_ >= 0) return ::testing::AssertionFailure() << "serve ended with " << status_ << ": " << err_.Text();
        std::smatch match;
        const std::string first = out_.Text();
        if (!std::regex_search(first, match, std::regex("^serving mirelo0 at \\S+:(\\d+) "))) {
            return ::testing::AssertionFailure() << "the server's first line: " << first;
        }
        port_ = static_cast<uint16_t>(std::stoi(match[1]));
        return ::testing::AssertionSuccess();
    }
    /// Ends the server as Ctrl-C does; its exit status.
    int Stop() {
        stop_asked_ = true;
        thread_.join();
        return status_;
    }
    /// Waits for the server's thread to end by itself; its exit status.
    int Ended() {
        const bool ended = waiting::Until("the server to end", [&] { return status_ >= 0; });
        thread_.join();
        return ended ? status_.load() : -1;
    }
    bool running() const { return thread_.joinable(); }
    uint16_t port() const { return port_; }
    std::string Out() { return out_.Text(); }
    std::string Err() { return err_.Text(); }

private:
    SharedText out_, err_;
    std::ostream out_stream_{&out_}, err_stream_{&err_};
    volatile std::sig_atomic_t stop_ = 0;
    std::atomic<bool> stop_asked_{false};
    std::unique_ptr<cli::Io> io_;
    std::thread thread_;
    std::atomic<int> status_{-1};
    uint16_t port_ = 0;
};
