#include "link/Tick.h"

#include "bus/MonitorLine.h"
#include "bus/Reports.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "modules/Discovery.h"

namespace usb::poll {

TickEnd ReadWaitingReports(TickTargets& targets) {
    if (CAN_FD_Device == nullptr) return TickEnd::NoAdapter;  // closing the adapter dropped what it held
    // Reports held during a paced send come first; they are no reason to leave the adapter's own queue waiting.
    const size_t limit = kMaxReportsPerTick + usb::held_reports.Count();
    for (size_t i = 0; i < limit; ++i) {
        const usb::FrameRead read = usb::ReadFrame();
        if (read.kind == usb::FrameRead::Kind::Failed) return TickEnd::ReadFailed;
        if (read.kind == usb::FrameRead::Kind::Nothing) return TickEnd::Emptied;
        if (read.kind == usb::FrameRead::Kind::Frame) HandleFrame(read.received, targets);
    }
    return TickEnd::LimitReached;
}

void HandleFrame(const bus::Received& received, TickTargets& targets) {
    const uint32_t distance = AcceptTimestamp(received.adapter_micros);
    can_msg = bus::MessageOf(received.frame);
    last_monitor_line = bus::FormatMonitorLine(can_msg, distance);
    targets.ShowMonitorLine(last_monitor_line);
    if (modules::requests::IsAnswer(can_msg)) modules::requests::DispatchAnswer(can_msg, targets);
    const int type = modules::RouteOperatingFrame(can_msg);
    if (type != 0) targets.ShowOperatingFrame(type);
}

}  // namespace usb::poll
