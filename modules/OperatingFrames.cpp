// The reading of our modules' operating frames, on the decoders of modules/PanelFrames.
#include "modules/OperatingFrames.h"

#include "modules/ModuleState.h"
#include "modules/PanelFrames.h"

namespace modules {

namespace {

/// Data bytes a frame needs: the header and the action byte, or the two bytes of an analog value.
constexpr int kActionLength = 5;
constexpr int kValueLength = 6;

std::string EncoderReading(const _msg& msg, uint8_t offset) {
    const auto event = encoder::Decode(msg, offset);
    if (!event) return "";
    const std::string knob = "knob " + std::to_string(event->encoder);
    switch (event->action) {
        case encoder::kStepUp: return knob + " turned right" + (event->fast ? " fast" : "");
        case encoder::kStepDown: return knob + " turned left" + (event->fast ? " fast" : "");
        case encoder::kPressed: return knob + " pressed";
        default: return knob + " released";  // the decoder lets no other action through
    }
}

std::string SwitchReading(const _msg& msg, uint8_t offset) {
    const switches::Change change = switches::Decode(msg, offset);
    if (change.number < 1 || change.number > switches::kCount) return "";
    return "switch " + std::to_string(change.number) + (change.on ? " on" : " off");
}

std::string AnalogReading(const _msg& msg, uint8_t offset) {
    const auto value = analog::Decode(msg, offset);
    if (!value) return "";
    // Whole percent, rounded: v * 100 / 4095 never ends in exactly one half, 4095 being odd.
    const int percent = (value->value * 200 + analog::kMaxValue) / (2 * analog::kMaxValue);
    return "lever " + std::to_string(value->number) + " at " + std::to_string(percent) + " %";
}

}  // namespace

std::string OperatingReading(const bus::Frame& frame, int length, std::optional<uint8_t> offset) {
    const _msg msg = bus::MessageOf(frame);
    const uint8_t off = offset.value_or(kFactoryOffset);
    if (Info(kEncoder).Holds(frame.id)) return length >= kActionLength ? EncoderReading(msg, off) : "";
    if (Info(kSwitch).Holds(frame.id)) return length >= kActionLength ? SwitchReading(msg, off) : "";
    if (Info(kAnalog).Holds(frame.id)) return length >= kValueLength ? AnalogReading(msg, off) : "";
    return "";
}

}  // namespace modules
