#include "link/Tick.h"

#include "bus/MonitorLine.h"
#include "bus/Reports.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "modules/Discovery.h"

namespace poll {

TickEnd ReadWaitingReports(TickTargets& targets) {
    if (CAN_FD_Device == nullptr) return TickEnd::NoAdapter;  // closing the adapter dropped what it held
    // Reports held during a paced send come first; they are no reason to leave the adapter's own queue waiting.
    const size_t limit = kMaxReportsPerTick + usb::held_reports.Count();
    for (size_t i = 0; i < limit; ++i) {
        const int length = usb::ReadInputReport();
        if (length == -1) return TickEnd::ReadFailed;
        if (length == 0) return TickEnd::Emptied;
        if (length == report::kSize) HandleInputReport(targets);
    }
    return TickEnd::LimitReached;
}

void HandleInputReport(TickTargets& targets) {
    const uint32_t distance = AcceptTimestamp(report::TimestampOf(InputReport));
    can_msg = report::MessageOf(InputReport);
    last_monitor_line = monitor::FormatLine(can_msg, distance);
    targets.ShowMonitorLine(last_monitor_line);
    if (requests::IsAnswer(can_msg)) requests::DispatchAnswer(can_msg, targets);
    const int type = modules::RouteOperatingFrame(can_msg);
    if (type != 0) targets.ShowOperatingFrame(type);
}

}  // namespace poll
