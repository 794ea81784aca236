// The reading of our modules' operating frames, on the decoders of modules/PanelFrames.
#include "modules/OperatingFrames.h"

#include "modules/ModuleState.h"

namespace modules {

namespace {

/// Data bytes a frame needs: the header and the action byte, or the two bytes of an analog value.
constexpr int kActionLength = 5;
constexpr int kValueLength = 6;

std::string Text(const encoder::Event& event) {
    const std::string knob = "knob " + std::to_string(event.encoder);
    switch (event.action) {
        case encoder::kStepUp: return knob + " turned right" + (event.fast ? " fast" : "");
        case encoder::kStepDown: return knob + " turned left" + (event.fast ? " fast" : "");
        case encoder::kPressed: return knob + " pressed";
        default: return knob + " released";  // the decoder lets no other action through
    }
}

std::string Text(const switches::Change& change) {
    return "switch " + std::to_string(change.number) + (change.on ? " on" : " off");
}

std::string Text(const analog::Value& value) {
    // Whole percent, rounded: v * 100 / 4095 never ends in exactly one half, 4095 being odd.
    const int percent = (value.value * 200 + analog::kMaxValue) / (2 * analog::kMaxValue);
    return "lever " + std::to_string(value.number) + " at " + std::to_string(percent) + " %";
}

}  // namespace

std::optional<Operation> OperationOf(const bus::Frame& frame, int length, std::optional<uint8_t> offset) {
    const uint8_t off = offset.value_or(kFactoryOffset);
    if (Info(kEncoder).Holds(frame.id)) {
        if (length < kActionLength) return std::nullopt;
        if (const auto event = encoder::Decode(frame, off)) return *event;
    } else if (Info(kSwitch).Holds(frame.id)) {
        if (length < kActionLength) return std::nullopt;
        const switches::Change change = switches::Decode(frame, off);
        if (change.number >= 1 && change.number <= switches::kCount) return change;
    } else if (Info(kAnalog).Holds(frame.id)) {
        if (length < kValueLength) return std::nullopt;
        if (const auto value = analog::Decode(frame, off)) return *value;
    }
    return std::nullopt;
}

double LeverPercent(uint16_t value) { return value * 100.0 / analog::kMaxValue; }

std::string OperatingReading(const bus::Frame& frame, int length, std::optional<uint8_t> offset) {
    const auto operation = OperationOf(frame, length, offset);
    if (!operation) return "";
    return OperatingReading(*operation);
}

std::string OperatingReading(const Operation& operation) {
    return std::visit([](const auto& o) { return Text(o); }, operation);
}

}  // namespace modules
