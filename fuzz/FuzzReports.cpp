// Random input reports of random length, taken through the polling tick the window runs: read from the adapter,
// decode, monitor line, answer dispatch to the module rules, module search, operating-frame decoding, the answer
// timeout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "link/Tick.h"
#include "modules/Discovery.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"
#include "modules/PanelFrames.h"
#include "modules/Requests.h"
#include "sim/VirtualAdapter.h"

namespace poll = usb::poll;

namespace {

// What the window's tick targets do, minus the controls.
class Targets : public poll::TickTargets {
public:
    void PauseResponseStopwatch() override {}
    bool UpdateParameter() override { return modules::PageHasParameter(page, can_msg.message_code); }
    void UpdateKeys() override { modules::keyboard::TakeKeyAnswer(can_msg); }
    void SeekModule(unsigned int type) override { (void)modules::TakeDiscoveryAnswer(static_cast<int>(type), can_msg); }
    void UpdateOpenDrain(uint8_t b4, uint8_t b5, uint8_t b6) override { Bits(b4, b5, b6); }
    void UpdateOutputState(uint8_t b4, uint8_t b5, uint8_t b6) override { Bits(b4, b5, b6); }
    void UpdateSwitchStates(uint8_t b4, uint8_t b5, uint8_t b6) override { Bits(b4, b5, b6); }
    void RepeatMonitorLine() override { monitor_bytes += poll::last_monitor_line.size(); }
    void ShowMonitorLine(const std::string& line) override { monitor_bytes += line.size(); }
    void ShowOperatingFrame(int type) override { Decode(type); }

    void Bits(uint8_t b4, uint8_t b5, uint8_t b6) {
        for (int n = 1; n <= 24; ++n) on += modules::BitOf(b4, b5, b6, n) ? 1 : 0;
    }

    void Decode(int type) const {
        switch (type) {
            case modules::kEncoder: (void)modules::encoder::Decode(can_msg, offset); break;
            case modules::kSwitch: (void)modules::switches::Decode(can_msg, offset); break;
            case modules::kAnalog: (void)modules::analog::Decode(can_msg, offset); break;
            default: break;
        }
    }

    int page = 0;
    uint8_t offset = 0;
    size_t monitor_bytes = 0;
    int on = 0;
};

bool started = false;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    if (!started) {
        adapter.Reset();
        usb::ResetState();
        if (usb::OpenAdapter() != usb::OpenOutcome::Opened) __builtin_trap();
        started = true;
    }
    modules::requests::Reset();
    modules::Reset();
    modules::keyboard::Reset();
    poll::Reset();
    if (size < 4) return 0;

    // Four bytes of state: the pending flags, the page shown, the search, the offset.
    Targets targets;
    service = data[0] & 1;
    ParseKeycode = (data[0] >> 1) & 1;
    GetOpenDrain = (data[0] >> 2) & 1;
    GetOutputState = (data[0] >> 3) & 1;
    GetSwitchStates = (data[0] >> 4) & 1;
    GetParameter[data[1] & 15] = 1;
    targets.page = data[1] >> 4;
    FindModule = data[2] % 8;
    targets.offset = data[3];
    data += 4;
    size -= 4;

    // The rest: reports, each a length byte (0-31) and that many bytes.
    while (size > 0) {
        const size_t length = std::min<size_t>(data[0] % 32, size - 1);
        adapter.ReceiveRaw(sim::Report(data + 1, data + 1 + length));
        data += 1 + length;
        size -= 1 + length;
        (void)poll::ReadWaitingReports(targets);
        (void)modules::requests::ApplyAnswerTimeout(static_cast<long>(Timestamp % 1000));
    }
    return 0;
}
