#include "ui/bus/AdapterSource.h"

#include <cctype>
#include <utility>

#include "link/LinkState.h"

ReportSource::ReportSource(std::string name, std::function<int64_t()> host_clock)
    : name_(std::move(name)), host_clock_(std::move(host_clock)) {}

bool ReportSource::Read(Clock::time_point, const Take& take, std::string& why) {
    using Kind = usb::FrameRead::Kind;
    if (!open()) return true;
    while (true) {
        const usb::FrameRead read = Next();
        if (read.kind == Kind::Nothing) return true;
        if (read.kind == Kind::Frame) take(bus::ReceivedFrame(clock_, read.received, host_clock_()));
        if (read.kind == Kind::Failed) {
            why = name_ + " stopped (unplugged?)";
            if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
            return false;
        }
    }
}

bool ReportSource::Send(const bus::Frame& frame) { return usb::SendFrame(frame); }

bool AdapterSource::Open(std::string& why) {
    const usb::OpenOutcome outcome = usb::OpenAdapter();
    opened_ = outcome == usb::OpenOutcome::Opened;
    if (!opened_) why = usb::OpenAdvice(outcome);
    StartClock();
    return opened_;
}

void AdapterSource::Close() {
    // Only the adapter this source opened: another part of the program may be using one it did not.
    if (opened_) usb::CloseAdapter();
    opened_ = false;
}

std::size_t AdapterSource::Dropped() const { return usb::held_reports.Dropped(); }

usb::FrameRead AdapterSource::Next() { return usb::ReadFrame(); }

bool TappedSource::Open(std::string&) {
    usb::SetTapping(true);
    tapping_ = true;
    StartClock();
    return true;
}

void TappedSource::Close() {
    if (tapping_) usb::SetTapping(false);
    tapping_ = false;
}

std::size_t TappedSource::Dropped() const { return usb::tapped_reports.Dropped(); }

usb::FrameRead TappedSource::Next() { return usb::TakeTappedFrame(); }
