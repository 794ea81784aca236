// The node-service requests of module management, written into the request payload USB_Report
// (bytes 1-2 identifier, 3-10 the eight data bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace modules {

/// Parameter numbers, used as message codes of the information and configuration services.
enum Parameter : int { kOffset = 1, kThreshold = 2, kSlowStep = 3, kFastStep = 4 };

/// Read parameter p of node n (information service): identifier and all eight data bytes.
void FillParameterRead(uint8_t* usb_report, uint8_t node, uint8_t parameter);
/// Write parameter p of node n (configuration service, one UCHAR). Bytes 8-10 keep what the payload held.
void FillParameterWrite(uint8_t* usb_report, uint8_t node, uint8_t parameter, uint8_t value);
/// Give node n a new node-ID (node-ID setting service).
void FillNodeIdSetting(uint8_t* usb_report, uint8_t node, uint8_t new_node);
/// Give node n a new CAN identifier (CAN-ID setting service, SHORT2: 0, then the identifier).
void FillCanIdSetting(uint8_t* usb_report, uint8_t node, uint16_t new_id);

/// The CAN-ID label for spin position 1-8 of a type with a block of eight ("70A"); none outside 1-8.
std::optional<std::string> SpinLabel(int type, int position);

/// Whether the page shown (notebook index) has a box for this parameter.
bool PageHasParameter(int page, int parameter);

}  // namespace modules
