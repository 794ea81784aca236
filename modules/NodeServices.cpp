#include "modules/NodeServices.h"

#include "bus/CanAerospace.h"
#include "bus/NumberText.h"
#include "modules/ModuleState.h"

namespace modules {

const char* const kParameterWords[kParameterCount + 1] = {"", "offset", "threshold", "slow-step", "fast-step"};
const char* const kParameterLabels[kParameterCount + 1] = {"", "Offset", "Threshold", "Slow Step", "Fast Step"};

int ParameterOfWord(std::string_view word) {
    for (int p = 1; p <= kParameterCount; ++p) {
        if (word == kParameterWords[p]) return p;
    }
    return 0;
}

report::Frame ParameterRead(uint8_t node, uint8_t parameter) {
    return {can::kNodeServiceRequestId, {node, can::NODATA, can::MIS, parameter, 0, 0, 0, 0}};
}

report::Frame ParameterWrite(uint8_t node, uint8_t parameter, uint8_t value, const report::Frame& before) {
    return {can::kNodeServiceRequestId,
            {node, can::UCHAR, can::MCS, parameter, value, before.data[5], before.data[6], before.data[7]}};
}

report::Frame NodeIdSetting(uint8_t node, uint8_t new_node) {
    return {can::kNodeServiceRequestId, {node, can::NODATA, can::NIS, new_node, 0, 0, 0, 0}};
}

report::Frame CanIdSetting(uint8_t node, uint16_t new_id) {
    return {can::kNodeServiceRequestId,
            {node, can::SHORT2, can::CSS, 0, 0, 0, static_cast<uint8_t>(new_id >> 8), static_cast<uint8_t>(new_id)}};
}

std::optional<std::string> SpinLabel(int type, int position) {
    if (!IsModuleType(type) || position < 1 || position > 8) return std::nullopt;
    return numbers::Hex(Info(type).first_id + position - 1, 3);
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
