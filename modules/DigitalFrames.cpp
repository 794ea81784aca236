/*
 * Builds the eight-byte frames that drive a digital output module; nothing is kept between calls.
 * Switching goes out on the module's own identifier, while settings, saving and state queries use
 * the node-service request channel.
 */
#include "modules/DigitalFrames.h"

#include "bus/CanAerospace.h"

namespace modules::digital {

namespace {
// Equals kOutputStatesCode; the service byte, MCS here and MIS there, tells a save from a state
// query.
constexpr uint8_t kSaveCode = 7;
constexpr uint8_t kOn = 2;
constexpr uint8_t kOff = 1;
}  // namespace

bus::Frame OutputCommand(uint8_t can_id_low, uint8_t node, int output, bool on) {
    return {static_cast<uint16_t>(0x700 + can_id_low),
            {node, bus::BCHAR, static_cast<uint8_t>(output), 0, on ? kOn : kOff, 0, 0, 0}};
}

bus::Frame OcSetting(uint8_t node, bool set, int output) {
    return {bus::kNodeServiceRequestId,
            {node, bus::UCHAR, bus::MCS, kOcStatesCode, static_cast<uint8_t>(set ? 1 : 0), static_cast<uint8_t>(output),
             0, 0}};
}

bus::Frame SaveRequest(uint8_t node) {
    return {bus::kNodeServiceRequestId, {node, bus::NODATA, bus::MCS, kSaveCode, 0, 0, 0, 0}};
}

bus::Frame StatesRequest(uint8_t node, uint8_t code) {
    return {bus::kNodeServiceRequestId, {node, bus::NODATA, bus::MIS, code, 0, 0, 0, 0}};
}

}  // namespace modules::digital
