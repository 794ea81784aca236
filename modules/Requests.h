// Request bookkeeping shared by every node-service sender, and the rules the polling loop applies to answers.
#pragma once

#include <cstdint>
#include <functional>

#include "bus/CanMsg.h"
#include "bus/Reports.h"

/// The last frame the polling loop accepted.
extern _msg can_msg;

extern unsigned char service;            ///< 1 while node-service answers are expected
extern unsigned char wait_for_response;  ///< 1 while the answer timeout is armed
extern int32_t FindModule;               ///< module type being searched for, 0 when no search is open
extern unsigned char GetParameter[16];   ///< flag n: the value of parameter n is awaited
extern unsigned char ParseKeycode;       ///< key assignments awaited
extern unsigned char GetOpenDrain;       ///< open-drain output states awaited
extern unsigned char GetOutputState;     ///< output states awaited
extern unsigned char GetSwitchStates;    ///< switch states awaited

namespace modules::requests {

/// An answer waits no longer than this many milliseconds.
constexpr long kAnswerTimeoutMillis = 500;

/// Puts the received frame and every request flag back to their start values.
void Reset();

/// The response stopwatch: the milliseconds since it was started, standing still once paused.
class Stopwatch {
public:
    Stopwatch() { Start(); }
    void Start();
    void Pause();
    long Time() const;

private:
    int64_t started_ = 0;
    int64_t paused_at_ = 0;
    bool paused_ = false;
};

/// The clock of every stopwatch, in milliseconds: the steady clock, unless a test puts one it steps itself (an
/// empty function puts the steady clock back).
void SetStopwatchClock(std::function<int64_t()> millis);

/// Where the polling loop hands a node-service answer; implemented by the main window.
class AnswerTargets {
public:
    virtual ~AnswerTargets() = default;
    virtual void PauseResponseStopwatch() = 0;
    virtual bool UpdateParameter() = 0;
    virtual void UpdateKeys() = 0;
    virtual void SeekModule(unsigned int type) = 0;
    virtual void UpdateOpenDrain(uint8_t b4, uint8_t b5, uint8_t b6) = 0;
    virtual void UpdateOutputState(uint8_t b4, uint8_t b5, uint8_t b6) = 0;
    virtual void UpdateSwitchStates(uint8_t b4, uint8_t b5, uint8_t b6) = 0;
    /// Shows the answer's monitor line once more.
    virtual void RepeatMonitorLine() = 0;
};

/// True when the frame is a node-service answer that waiting requests may take.
bool IsAnswer(const bus::Frame& frame);

/// True when a node-service answer comes from the node a request addressed (any node for node 0; the old or the
/// new node-ID for a node-ID setting), with the request's service code and, for the information and configuration
/// services, its message code and, for a key assignment, its key.
bool Answers(const bus::Frame& request, const bus::Frame& answer);

/// True when a node-service answer comes from the node a write addressed (the old or the new node-ID for a node-ID
/// setting) with the write's service code: what a module puts into its answer to a write is not fixed, so that is
/// all it tells. Whether the write took effect is for a read to show.
bool Acknowledges(const bus::Frame& write, const bus::Frame& answer);

/// Offers an answer to every pending request, in the fixed order, clearing the flags of those that take it.
void DispatchAnswer(const bus::Frame& answer, AnswerTargets& targets);

enum class TimeoutOutcome { None, SearchEnded, NoResponse };

/// The answer timeout: past the limit the wait and the service flag are cleared, and an open search ends quietly.
/// The caller pauses the stopwatch and, for NoResponse, tells the user.
TimeoutOutcome ApplyAnswerTimeout(long elapsed_millis);

}  // namespace modules::requests
