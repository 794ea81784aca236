// tavrin-cli serve on a thread of its own in the benchmark's process, in front of the virtual adapter, listening at
// a free port of 127.0.0.1; ended as Ctrl-C ends it.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "cli/Cli.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"

/// The server on a thread of its own.
class Server {
public:
    Server() {
        sim::VirtualAdapter::Instance().Reset();
        usb::ResetState();
        // Once it waits for the bus, its first line is written and no other until a client connects.
        io_ = std::make_unique<cli::Io>(cli::Io{out_, err_, cli::SystemClockMicros, [this] { Idle(); }, &stop_});
        thread_ = std::thread([this] { cli::Run({"serve", "--listen", "127.0.0.1:0"}, *io_); });
        while (port_ == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!started_) continue;
            const std::string first = out_.str();
            const size_t at = first.find("127.0.0.1:");
            if (at != std::string::npos) port_ = static_cast<uint16_t>(std::atoi(first.c_str() + at + 10));
        }
    }
    ~Server() {
        stop_asked_ = true;
        thread_.join();
        sim::VirtualAdapter::Instance().Reset();
    }
    uint16_t port() const { return port_; }

private:
    std::ostringstream out_, err_;
    /// On the server's thread, as a signal handler sets the flag in the program.
    void Idle() {
        started_ = true;
        if (stop_asked_) stop_ = 1;
    }

    volatile std::sig_atomic_t stop_ = 0;
    std::atomic<bool> stop_asked_{false};
    std::unique_ptr<cli::Io> io_;
    std::thread thread_;
    std::atomic<bool> started_{false};
    uint16_t port_ = 0;
};
