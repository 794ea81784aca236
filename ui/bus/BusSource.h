// Where the bus window's frames come from, whatever the kind of source: the adapter, the copy of its reports beside
// another window, or a socketcand server. No wx here.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "bus/Reports.h"
#include "bus/TimedFrame.h"

class BusSource {
public:
    using Clock = std::chrono::steady_clock;
    using Take = std::function<void(const bus::TimedFrame&)>;

    virtual ~BusSource() = default;
    /// The source in the window's texts: "the adapter", "the socketcand server at 192.168.1.20:29536".
    virtual const std::string& name() const = 0;
    /// Opens it (again); false, with the status line that says why, when it cannot.
    virtual bool Open(std::string& why) = 0;
    /// Lets go of what Open opened, and of nothing else.
    virtual void Close() = 0;
    /// Open opened it and nothing has closed it since (a server's connection closes when it is lost, the adapter
    /// does not).
    virtual bool open() const = 0;
    /// Hands every frame that has come since to take, timed; false, with why ("the adapter stopped (unplugged?)"),
    /// once the source is lost. now is the window's clock.
    virtual bool Read(Clock::time_point now, const Take& take, std::string& why) = 0;
    /// The frames read since Open are the source's bus: the adapter's at once, a server's once it has opened its
    /// bus (and still after it is lost).
    virtual bool begun() const = 0;
    virtual bool Send(const bus::Frame& frame) = 0;
    /// The frames that arrived but were dropped before they were read.
    virtual std::size_t Dropped() const = 0;
    /// What has come to be said about the reading since the last call, for the status line ("3 lines from the server
    /// refused: ..."); empty when nothing new.
    virtual std::string TakeNotice() { return {}; }
};
