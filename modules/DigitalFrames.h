// The frames of a digital output module: switching outputs, their OC (open-drain) mode, saving, reading back.
#pragma once

#include <cstdint>

#include "bus/Reports.h"

namespace modules::digital {

constexpr int kCount = 24;
constexpr uint8_t kOcStatesCode = 6;
constexpr uint8_t kOutputStatesCode = 7;

/// Output n (1-24) on or off, on the module's own identifier 0x700 + can_id_low: 2 switches on, 1 off.
bus::Frame OutputCommand(uint8_t can_id_low, uint8_t node, int output, bool on);
/// Sets (or clears) the OC mode of output n (configuration service, message code 6).
bus::Frame OcSetting(uint8_t node, bool set, int output);
/// Makes the module keep its settings (configuration service, message code 7, no data).
bus::Frame SaveRequest(uint8_t node);
/// Asks for the OC modes (code 6) or the output states (code 7) of all 24 outputs.
bus::Frame StatesRequest(uint8_t node, uint8_t code);

}  // namespace modules::digital
