// The operating frames of the encoder, switch and analog modules: what they send and what this program sends
// when it acts as one of them.
#pragma once

#include <cstdint>
#include <optional>

#include "bus/Reports.h"

namespace modules {

/// Where a simulated frame comes from: the page's CAN-ID label, Node-ID box and Offset box, low 8 bits each.
struct Sender {
    uint8_t can_id_low;
    uint8_t node_id;
    uint8_t offset;
};

/// The item number (1-based button, switch or channel) that a frame's service code names: (code - offset + 1)
/// modulo 256.
uint8_t ItemOf(uint8_t service_code, uint8_t offset);

namespace encoder {

enum Action : uint8_t { kStepUp = 1, kStepDown = 2, kPressed = 4, kReleased = 8 };
constexpr uint8_t kFastBit = 0x80;

/// The frame an encoder module sends for an action of encoder n (1-8).
bus::Frame EventFrame(const Sender& from, int encoder, uint8_t counter, uint8_t action);

struct Event {
    int encoder;     ///< 1-8
    uint8_t action;  ///< without the fast bit
    bool fast;       ///< the fast bit, counted for steps only
};

/// The event of a received frame; none for an encoder outside 1-8 or an unknown action.
std::optional<Event> Decode(const bus::Frame& frame, uint8_t offset);

}  // namespace encoder

namespace switches {

constexpr int kCount = 24;
/// The message code of the request for the states of all 24 switches, and of its answer.
constexpr uint8_t kStatesCode = 7;

/// The frame a switch module sends when switch n (1-24) changes.
bus::Frame SwitchFrame(const Sender& from, int number, uint8_t counter, bool on);

struct Change {
    int number;  ///< (code - offset + 1) modulo 256; a switch only when 1-24
    bool on;
};
Change Decode(const bus::Frame& frame, uint8_t offset);

/// The request for the states of all 24 switches.
bus::Frame StatesRequest(uint8_t node_id);

}  // namespace switches

namespace analog {

constexpr int kCount = 16;
constexpr int kMaxValue = 4095;

/// The frame an analog module sends for channel index 0-15 with a 12-bit value, carried left-aligned.
bus::Frame ValueFrame(const Sender& from, int index, uint8_t counter, uint16_t value);

struct Value {
    int number;  ///< 1-16
    uint16_t value;
};
std::optional<Value> Decode(const bus::Frame& frame, uint8_t offset);

/// The state transmission request.
bus::Frame StateRequest(uint8_t node_id);

}  // namespace analog

/// Bit of output or switch n (1-24) in the 24-bit field of three bytes: b6 holds 1-8, b5 9-16, b4 17-24.
bool BitOf(uint8_t b4, uint8_t b5, uint8_t b6, int n);

}  // namespace modules
