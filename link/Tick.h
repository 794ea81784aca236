// What one polling tick does with the reports waiting at the adapter, without any window: read each, take its
// timestamp and frame, format its monitor line, hand node-service answers to the waiting requests and operating
// frames of the current modules to their page. The window and the report fuzzer both run this.
#pragma once

#include <string>

#include "bus/CanMsg.h"
#include "bus/Reports.h"
#include "modules/Requests.h"

namespace usb::poll {

/// Where a tick hands what it read; the answer targets take the node-service answers.
class TickTargets : public modules::requests::AnswerTargets {
public:
    /// The monitor line of a frame just read, line break included.
    virtual void ShowMonitorLine(const std::string& line) = 0;
    /// An operating frame of the current module of a type (encoder, switch or analog): its page shows it.
    virtual void ShowOperatingFrame(int type) = 0;
};

enum class TickEnd { Emptied, LimitReached, ReadFailed, NoAdapter };

/// Reads the waiting reports, at most kMaxReportsPerTick plus those held during a paced send, and handles every
/// 15-byte one; reports of another length are passed over. Stops at the first empty read or read failure.
TickEnd ReadWaitingReports(TickTargets& targets);

/// Handles a frame read: its time, can_msg, monitor line, answer dispatch, operating frame.
void HandleFrame(const bus::Received& received, TickTargets& targets);

}  // namespace usb::poll
