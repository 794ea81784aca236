/*
 * Builds the requests that read and change a module's parameters and its two identities, and tells
 * the pages which parameters they offer. Parameter numbers serve as message codes and as indexes
 * into the word and label tables, so the three must stay in step.
 */
#include "modules/NodeServices.h"

#include "bus/CanAerospace.h"
#include "bus/NumberText.h"
#include "modules/ModuleState.h"

namespace modules {

const char* const kParameterWords[kParameterCount + 1] = {"", "offset", "threshold", "slow-step", "fast-step"};
const char* const kParameterLabels[kParameterCount + 1] = {"", "Offset", "Threshold", "Slow Step", "Fast Step"};

int ParameterOfWord(std::string_view word) {
    // Starts at 1, which leaves 0 free to mean no match.
    for (int p = 1; p <= kParameterCount; ++p) {
        if (word == kParameterWords[p]) return p;
    }
    return 0;
}

bus::Frame ParameterRead(uint8_t node, uint8_t parameter) {
    return {bus::kNodeServiceRequestId, {node, bus::NODATA, bus::MIS, parameter, 0, 0, 0, 0}};
}

bus::Frame ParameterWrite(uint8_t node, uint8_t parameter, uint8_t value, const bus::Frame& before) {
    return {bus::kNodeServiceRequestId,
            {node, bus::UCHAR, bus::MCS, parameter, value, before.data[5], before.data[6], before.data[7]}};
}

// The new node-ID travels in the message code byte, hence NODATA; the first byte still addresses
// the old one.
bus::Frame NodeIdSetting(uint8_t node, uint8_t new_node) {
    return {bus::kNodeServiceRequestId, {node, bus::NODATA, bus::NIS, new_node, 0, 0, 0, 0}};
}

bus::Frame CanIdSetting(uint8_t node, uint16_t new_id) {
    return {bus::kNodeServiceRequestId,
            {node, bus::SHORT2, bus::CSS, 0, 0, 0, static_cast<uint8_t>(new_id >> 8), static_cast<uint8_t>(new_id)}};
}

std::optional<std::string> SpinLabel(int type, int position) {
    if (!IsModuleType(type) || position < 1 || position > 8) return std::nullopt;
    // Position 1 is the block's first identifier: encoder position 3 is 0x708 + 3 - 1 = 0x70A.
    return bus::Hex(Info(type).first_id + position - 1, 3);
}

bool PageHasParameter(int page, int parameter) {
    switch (page) {
        case kEncoder: return parameter == kOffset || parameter == kThreshold;
        case kAnalog: return parameter >= kOffset && parameter <= kFastStep;
        case kSwitch:
        case kKeyboard:
        case kDigital: return parameter == kOffset;
        default: return false;
    }
}

}  // namespace modules
