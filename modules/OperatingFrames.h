// What the operating frames of our encoder, switch and analog modules mean to a person: "knob 3 turned right",
// "switch 12 on", "lever 5 at 37 %".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "bus/Reports.h"
#include "modules/PanelFrames.h"

namespace modules {

/// The offset (parameter 1) a module leaves the factory with; counted where a module's offset is not known.
constexpr uint8_t kFactoryOffset = 0;

/// What one of our encoder, switch or analog modules did, as its decoder reads it.
using Operation = std::variant<encoder::Event, switches::Change, analog::Value>;

/// The operation a frame in the block of the encoder, switch or analog module carries. The item is (service code -
/// offset + 1) modulo 256, offset being the module's offset where known, else kFactoryOffset. None for every other
/// frame, for one too short to carry its action or value, for an item outside the module's range (knob 1-8, switch
/// 1-24, lever 1-16) and for an encoder action that is none of step up, step down, press and release.
std::optional<Operation> OperationOf(const bus::Frame& frame, int length, std::optional<uint8_t> offset = std::nullopt);

/// A lever's 12-bit value in percent of 4095, unrounded.
double LeverPercent(uint16_t value);

/// The operation as a person reads it: "knob 3 turned right", "knob 3 turned left fast", "knob 3 pressed", "knob 3
/// released", "switch 12 on", "switch 12 off", "lever 5 at 37 %" (in whole percent, rounded); empty where
/// OperationOf finds none.
std::string OperatingReading(const bus::Frame& frame, int length, std::optional<uint8_t> offset = std::nullopt);
/// The same of an operation found already.
std::string OperatingReading(const Operation& operation);

}  // namespace modules
