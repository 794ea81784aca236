// Which module on the bus is which: a digital module lights its outputs one at a time and ends as it was, a display
// shows its label and node-ID.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cockpit/Exchange.h"
#include "cockpit/Scan.h"

namespace cockpit {

/// How long each output of a digital module's walk stays on.
constexpr std::chrono::milliseconds kWalkPause{150};

/// Asked before a display's screen shows its label and node-ID.
constexpr const char* kScreenQuestion =
    "This replaces the text on the display's screen with the module's label and node-ID.";

/// A digital module's outputs lit one at a time: it reads the states of the 24 outputs, switches those that are on
/// off, then each output on for kWalkPause and off again, 1 to 24, and at the end the outputs that were on on again.
/// Each output command switches one output, so every other output keeps its state meanwhile. When the states do not
/// answer, nothing is switched.
class OutputWalk : public Work {
public:
    explicit OutputWalk(const Module& digital, const ExchangeSettings& settings = {});
    ~OutputWalk() override;

    std::vector<bus::Frame> Advance(Clock::time_point now) override;
    void Offer(const bus::Frame& frame) override;
    std::optional<Clock::time_point> NextDeadline() const override;
    bool Done() const override;
    /// Ends the walk early, as it found the outputs: the output lit goes off and those that were on go on.
    void Stop() override;
    /// Frames sent of the frames of the walk.
    Progress progress() const override;

    /// The module answered the request of its output states.
    bool states_read() const;

private:
    class Steps;

    Exchange exchange_;
    Steps* steps_;
};

/// What a display shows to be found: its label, then "node 12" on a line of its own.
std::u32string ScreenText(const std::string& label, uint8_t node);

/// The text frames of a whole screen of text, each line of LayOutScreen's at column 0: one list of frames a line.
std::vector<std::vector<bus::Frame>> ScreenFrames(uint8_t node, std::u32string_view text);

/// Puts a whole screen of text on a display: each line's frames, and the pause the display needs after each line.
std::unique_ptr<Work> ShowOnScreen(uint8_t node, std::u32string_view text);

}  // namespace cockpit
