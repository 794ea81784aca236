/*
 * Keeps the flags that say which node-service answers are awaited, tells whether an answer fits a
 * request, and ends a wait that lasts too long. While service is 1, IsAnswer lets answers through;
 * DispatchAnswer offers one to the targets whose flags are set, and ApplyAnswerTimeout closes a
 * wait that got none. The stopwatch measures on a clock that can be replaced.
 */
#include "modules/Requests.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "bus/CanAerospace.h"
#include "modules/DigitalFrames.h"
#include "modules/KeyboardFrames.h"
#include "modules/PanelFrames.h"

_msg can_msg;
unsigned char service = 0;
unsigned char wait_for_response = 0;
int32_t FindModule = 0;
unsigned char GetParameter[16] = {};
unsigned char ParseKeycode = 0;
unsigned char GetOpenDrain = 0;
unsigned char GetOutputState = 0;
unsigned char GetSwitchStates = 0;

namespace modules::requests {

void Reset() {
    can_msg = _msg{};
    service = 0;
    wait_for_response = 0;
    FindModule = 0;
    std::fill(std::begin(GetParameter), std::end(GetParameter), 0);
    ParseKeycode = 0;
    GetOpenDrain = 0;
    GetOutputState = 0;
    GetSwitchStates = 0;
}

namespace {
std::function<int64_t()> stopwatch_clock;

int64_t NowMillis() {
    if (stopwatch_clock) return stopwatch_clock();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}
}  // namespace

void SetStopwatchClock(std::function<int64_t()> millis) { stopwatch_clock = std::move(millis); }

void Stopwatch::Start() {
    started_ = NowMillis();
    paused_ = false;
}

void Stopwatch::Pause() {
    // A second pause keeps the first moment: started at 1000, paused at 1200 and again at 1500,
    // the time stays 200.
    if (paused_) return;
    paused_at_ = NowMillis();
    paused_ = true;
}

long Stopwatch::Time() const { return static_cast<long>((paused_ ? paused_at_ : NowMillis()) - started_); }

bool IsAnswer(const bus::Frame& frame) { return service == 1 && frame.id == bus::kNodeServiceAnswerId; }

bool Acknowledges(const bus::Frame& write, const bus::Frame& answer) {
    const uint8_t node = write.data[0], service_code = write.data[2], code = write.data[3];
    const uint8_t answering = answer.data[0];
    if (answer.id != bus::kNodeServiceAnswerId || answer.data[2] != service_code) return false;
    // A node-ID setting carries the new node-ID as its message code, so a write to node 3 with
    // code 7 accepts an answer from 3 or from 7.
    return node == 0 || answering == node || (service_code == bus::NIS && answering == code);
}

bool Answers(const bus::Frame& request, const bus::Frame& answer) {
    const uint8_t service_code = request.data[2], code = request.data[3];
    if (!Acknowledges(request, answer)) return false;
    if (service_code != bus::MIS && service_code != bus::MCS) return true;
    if (answer.data[3] != code) return false;
    return code != modules::keyboard::kAssignmentCode || answer.data[6] == request.data[6];  // the key
}

void DispatchAnswer(const bus::Frame& answer, AnswerTargets& targets) {
    targets.PauseResponseStopwatch();
    for (auto& flag : GetParameter) {
        // UpdateParameter is called once for each set flag and is not told which one; a flag stays
        // set until its call returns true.
        if (flag && targets.UpdateParameter()) flag = 0;
    }
    if (ParseKeycode && answer.data[1] != 0) targets.UpdateKeys();  // its data type
    // The search stays open after an answer so that further modules can report; ApplyAnswerTimeout
    // closes it.
    if (FindModule != 0) targets.SeekModule(static_cast<unsigned>(FindModule));

    const uint8_t b4 = answer.data[4], b5 = answer.data[5], b6 = answer.data[6], code = answer.data[3];
    if (GetOpenDrain && code == modules::digital::kOcStatesCode) {
        targets.UpdateOpenDrain(b4, b5, b6);
        targets.RepeatMonitorLine();
        GetOpenDrain = 0;
    }
    if (GetOutputState && code == modules::digital::kOutputStatesCode) {
        targets.UpdateOutputState(b4, b5, b6);
        targets.RepeatMonitorLine();
        GetOutputState = 0;
    }
    if (GetSwitchStates && code == modules::switches::kStatesCode) {
        targets.UpdateSwitchStates(b4, b5, b6);
        targets.RepeatMonitorLine();
        GetSwitchStates = 0;
    }
}

TimeoutOutcome ApplyAnswerTimeout(long elapsed_millis) {
    // At exactly 500 ms the wait still goes on; 501 ends it.
    if (wait_for_response != 1 || elapsed_millis <= kAnswerTimeoutMillis) return TimeoutOutcome::None;
    wait_for_response = 0;
    // With service at 0, IsAnswer turns late answers away until the flag is set again.
    service = 0;
    if (FindModule != 0) {
        FindModule = 0;
        return TimeoutOutcome::SearchEnded;
    }
    return TimeoutOutcome::NoResponse;
}

}  // namespace modules::requests
