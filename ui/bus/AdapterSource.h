// The bus window's frames off the adapter: the adapter the window opens itself, or the copy of the reports that
// another window of the program takes off the adapter it opened. No wx here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bus/CanLog.h"
#include "link/Adapter.h"
#include "ui/bus/BusSource.h"

/// What the two have alike: every report a frame timed by the host's clock, a failed read the adapter gone, a frame
/// sent an output report.
class ReportSource : public BusSource {
public:
    /// host_clock: microseconds since 1970, which time the first frame read after Open.
    ReportSource(std::string name, std::function<int64_t()> host_clock);
    const std::string& name() const override { return name_; }
    bool Read(Clock::time_point now, const Take& take, std::string& why) override;
    bool begun() const override { return true; }
    bool Send(const bus::Frame& frame) override;

protected:
    /// The next report to read.
    virtual usb::FrameRead Next() = 0;
    /// The frames read from now on are timed afresh.
    void StartClock() { clock_ = bus::LogClock(); }

private:
    std::string name_;
    std::function<int64_t()> host_clock_;
    bus::LogClock clock_;
};

/// The adapter this source opens itself; it closes the adapter only when it opened it.
class AdapterSource final : public ReportSource {
public:
    using ReportSource::ReportSource;
    bool Open(std::string& why) override;
    void Close() override;
    bool open() const override { return opened_; }
    std::size_t Dropped() const override;

private:
    usb::FrameRead Next() override;
    bool opened_ = false;
};

/// A copy of every report another window's link takes off the adapter it opened and closes: reading turns tapping
/// on, closing turns it off again, and the adapter stays as it is. Sends go through that window's adapter.
class TappedSource final : public ReportSource {
public:
    using ReportSource::ReportSource;
    bool Open(std::string& why) override;
    void Close() override;
    bool open() const override { return tapping_; }
    std::size_t Dropped() const override;

private:
    usb::FrameRead Next() override;
    bool tapping_ = false;
};
