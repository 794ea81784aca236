// Module types and the current module of each type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace modules {

/// Type numbers equal the index of the type's notebook page.
enum Type : int { kEncoder = 1, kSwitch = 2, kAnalog = 3, kKeyboard = 4, kDigital = 5, kDisplay = 6 };
constexpr int kFirstType = kEncoder;
constexpr int kLastType = kDisplay;

struct TypeInfo {
    const char* name;   ///< "Encoder", also the monitor text without its line break
    uint16_t first_id;  ///< first identifier of the type's block
    uint16_t last_id;   ///< last identifier of the type's block

    /// Whether an identifier lies in the type's block.
    bool Holds(int32_t id) const { return id >= first_id && id <= last_id; }
};

/// The type's name and identifier block; type must be 1-6.
const TypeInfo& Info(int type);

bool IsModuleType(int type);

/// The type's block as the user reads it: "708-70F"; type must be 1-6.
std::string BlockText(int type);

/// The type's name in lower case, as commands take it ("encoder"); type must be 1-6.
std::string CommandName(int type);
/// The type a lower-case name stands for; 0 for none.
int TypeOfCommandName(const std::string& name);
/// The command name of the type whose block holds the identifier; empty for none.
const char* ModuleOfId(uint16_t id);

}  // namespace modules

extern unsigned char ModulesKnown[10];  ///< entry t: a module of type t has been found
extern uint8_t actual_nodeID_encoder, actual_nodeID_switch, actual_nodeID_analog, actual_nodeID_keyboard,
    actual_nodeID_digital, actual_nodeID_display;
extern uint8_t actual_CANID_encoder, actual_CANID_switch, actual_CANID_analog, actual_CANID_keyboard,
    actual_CANID_digital, actual_CANID_display;

extern uint8_t EncoderMessageCount;  ///< message code of the next frame the Encoder page sends
extern uint8_t FastFlag;             ///< 0x80 while the Fast toggle is pressed
extern uint8_t SwitchMessageCount;   ///< message code of the next frame the Switch page sends
extern uint8_t AnalogMessageCount;   ///< message code of the next frame the Analog page sends

namespace modules {

/// The node-ID variable of the current module of a type (1-6).
uint8_t& NodeIdOf(int type);
/// The CAN-ID variable (low byte of the identifier) of the current module of a type (1-6).
uint8_t& CanIdOf(int type);

/// Nothing found, node-IDs, CAN-IDs, counters and Fast 0.
void Reset();

}  // namespace modules
