#include "modules/NodeServices.h"

#include <algorithm>

#include "bus/CanAerospace.h"
#include "bus/NumberText.h"
#include "modules/ModuleState.h"

namespace modules {

namespace {
void FillHeader(uint8_t* usb_report, uint8_t node, uint8_t data_type, uint8_t service, uint8_t message_code) {
    usb_report[1] = can::kNodeServiceRequestId >> 8;
    usb_report[2] = can::kNodeServiceRequestId & 0xFF;
    usb_report[3] = node;
    usb_report[4] = data_type;
    usb_report[5] = service;
    usb_report[6] = message_code;
}
}  // namespace

void FillParameterRead(uint8_t* usb_report, uint8_t node, uint8_t parameter) {
    FillHeader(usb_report, node, can::NODATA, can::MIS, parameter);
    std::fill(usb_report + 7, usb_report + 11, 0);
}

void FillParameterWrite(uint8_t* usb_report, uint8_t node, uint8_t parameter, uint8_t value) {
    FillHeader(usb_report, node, can::UCHAR, can::MCS, parameter);
    usb_report[7] = value;
}

void FillNodeIdSetting(uint8_t* usb_report, uint8_t node, uint8_t new_node) {
    FillHeader(usb_report, node, can::NODATA, can::NIS, new_node);
    std::fill(usb_report + 7, usb_report + 11, 0);
}

void FillCanIdSetting(uint8_t* usb_report, uint8_t node, uint16_t new_id) {
    FillHeader(usb_report, node, can::SHORT2, can::CSS, 0);
    usb_report[7] = 0;
    usb_report[8] = 0;
    usb_report[9] = static_cast<uint8_t>(new_id >> 8);
    usb_report[10] = static_cast<uint8_t>(new_id & 0xFF);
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
