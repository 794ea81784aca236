/*
 * Encodes and decodes the operating frames of encoder, switch and analog modules, and builds the
 * requests for switch and analog states. The builders number an item through the module's offset,
 * and the decoders undo that with ItemOf, so both sides must use the same offset.
 */
#include "modules/PanelFrames.h"

#include "bus/CanAerospace.h"

namespace modules {

namespace {
uint16_t IdOf(const Sender& from) { return static_cast<uint16_t>(0x700 + from.can_id_low); }
// Inverse of ItemOf, modulo 256: knob 3 at offset 5 has code 7, and item 10 at offset 250 wraps
// round to code 3.
uint8_t CodeOf(int item, uint8_t offset) { return static_cast<uint8_t>(item + offset - 1); }
}  // namespace

// The cast makes the wrap work: code 3 at offset 250 gives -246, which becomes 10.
uint8_t ItemOf(uint8_t service_code, uint8_t offset) { return static_cast<uint8_t>(service_code - offset + 1); }

namespace encoder {

bus::Frame EventFrame(const Sender& from, int encoder, uint8_t counter, uint8_t action) {
    return {IdOf(from), {from.node_id, bus::BCHAR, CodeOf(encoder, from.offset), counter, action, 0, 0, 0}};
}

std::optional<Event> Decode(const bus::Frame& frame, uint8_t offset) {
    const int n = ItemOf(frame.data[2], offset);
    // Removes the fast bit before the comparison: 0x81 is a step up (1) made fast.
    const uint8_t action = frame.data[4] & 0x7F;
    if (n < 1 || n > 8) return std::nullopt;
    if (action != kStepUp && action != kStepDown && action != kPressed && action != kReleased) return std::nullopt;
    return Event{n, action, (frame.data[4] & kFastBit) != 0};
}

}  // namespace encoder

namespace switches {

bus::Frame SwitchFrame(const Sender& from, int number, uint8_t counter, bool on) {
    return {
        IdOf(from),
        {from.node_id, bus::BCHAR, CodeOf(number, from.offset), counter, static_cast<uint8_t>(on ? 1 : 2), 0, 0, 0}};
}

// Does no range check, so the caller must test the number; any action byte other than 1 reads as
// off.
Change Decode(const bus::Frame& frame, uint8_t offset) { return {ItemOf(frame.data[2], offset), frame.data[4] == 1}; }

bus::Frame StatesRequest(uint8_t node_id) {
    return {bus::kNodeServiceRequestId, {node_id, bus::NODATA, bus::MIS, kStatesCode, 0, 0, 0, 0}};
}

}  // namespace switches

namespace analog {

bus::Frame ValueFrame(const Sender& from, int index, uint8_t counter, uint16_t value) {
    // Moves the 12 bits to the top of the 16-bit field: 0x123 becomes 0x1230, sent as 12 30, and
    // Decode shifts it back.
    const uint16_t field = static_cast<uint16_t>(value * 16);
    // The index counts from 0, so it is added to the offset without the minus 1 of CodeOf.
    return {IdOf(from),
            {from.node_id, bus::USHORT, static_cast<uint8_t>(index + from.offset), counter,
             static_cast<uint8_t>(field >> 8), static_cast<uint8_t>(field & 0xFF), 0, 0}};
}

std::optional<Value> Decode(const bus::Frame& frame, uint8_t offset) {
    const int n = ItemOf(frame.data[2], offset);
    if (n < 1 || n > kCount) return std::nullopt;
    return Value{n, static_cast<uint16_t>((frame.data[4] << 8 | frame.data[5]) >> 4)};
}

bus::Frame StateRequest(uint8_t node_id) {
    return {bus::kNodeServiceRequestId, {node_id, bus::NODATA, bus::STS, 0, 0, 0, 0, 0}};
}

}  // namespace analog

bool BitOf(uint8_t b4, uint8_t b5, uint8_t b6, int n) {
    // Joined with b4 highest, switch 1 is bit 0 of b6, switch 9 bit 0 of b5 and switch 24 bit 7 of
    // b4.
    const uint32_t field = uint32_t{b4} << 16 | uint32_t{b5} << 8 | b6;
    return (field >> (n - 1)) & 1;
}

}  // namespace modules
