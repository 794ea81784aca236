// The node-service requests of module management: parameter reads and writes, node-ID and CAN-ID settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bus/Reports.h"

namespace modules {

/// Parameter numbers, used as message codes of the information and configuration services.
enum Parameter : int { kOffset = 1, kThreshold = 2, kSlowStep = 3, kFastStep = 4 };
constexpr int kParameterCount = 4;
/// Entry p: parameter p's word in commands and backup files ("slow-step").
extern const char* const kParameterWords[kParameterCount + 1];
/// Entry p: parameter p's label on the module pages ("Slow Step").
extern const char* const kParameterLabels[kParameterCount + 1];
/// The number of a parameter word, 0 for none.
int ParameterOfWord(std::string_view word);

/// Read parameter p of node n (information service).
bus::Frame ParameterRead(uint8_t node, uint8_t parameter);
/// Write parameter p of node n (configuration service, one UCHAR). The UCHAR is data byte 4; data bytes 5-7 are
/// not the write's: they keep those of the request before it (zeros when there is none).
bus::Frame ParameterWrite(uint8_t node, uint8_t parameter, uint8_t value, const bus::Frame& before = {});
/// Give node n a new node-ID (node-ID setting service).
bus::Frame NodeIdSetting(uint8_t node, uint8_t new_node);
/// Give node n a new CAN identifier (CAN-ID setting service, SHORT2: 0, then the identifier).
bus::Frame CanIdSetting(uint8_t node, uint16_t new_id);

/// The CAN-ID label for spin position 1-8 of a type with a block of eight ("70A"); none outside 1-8.
std::optional<std::string> SpinLabel(int type, int position);

/// Whether the page shown (notebook index) has a box for this parameter.
bool PageHasParameter(int page, int parameter);

}  // namespace modules
