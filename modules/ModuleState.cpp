/*
 * Holds the current module of each type in plain global variables and gives access to them by type
 * number. The tables here follow the order of the Type values, so one number selects the name,
 * identifier block, node-ID and CAN-ID alike. Other code can read or change the variables directly
 * or through the references that NodeIdOf and CanIdOf return.
 */
#include "modules/ModuleState.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>

#include "bus/NumberText.h"

// Indexed by the type itself, not type - 1, so entry 0 belongs to no type.
unsigned char ModulesKnown[10] = {};
uint8_t actual_nodeID_encoder = 0, actual_nodeID_switch = 0, actual_nodeID_analog = 0, actual_nodeID_keyboard = 0,
        actual_nodeID_digital = 0, actual_nodeID_display = 0;
uint8_t actual_CANID_encoder = 0, actual_CANID_switch = 0, actual_CANID_analog = 0, actual_CANID_keyboard = 0,
        actual_CANID_digital = 0, actual_CANID_display = 0;

uint8_t EncoderMessageCount = 0;
uint8_t FastFlag = 0;
uint8_t SwitchMessageCount = 0;
uint8_t AnalogMessageCount = 0;

namespace modules {

namespace {
// The blocks do not overlap, so a search may stop at the first match. Identifiers 0x730 to 0x73F
// belong to no type.
const TypeInfo kTypes[] = {
    {"Encoder", 0x708, 0x70F},  {"Switch", 0x710, 0x717},  {"Analog", 0x718, 0x71F},
    {"Keyboard", 0x720, 0x727}, {"Digital", 0x728, 0x72F}, {"Display", 0x740, 0x740},
};
uint8_t* const kNodeIds[] = {&actual_nodeID_encoder,  &actual_nodeID_switch,  &actual_nodeID_analog,
                             &actual_nodeID_keyboard, &actual_nodeID_digital, &actual_nodeID_display};
uint8_t* const kCanIds[] = {&actual_CANID_encoder,  &actual_CANID_switch,  &actual_CANID_analog,
                            &actual_CANID_keyboard, &actual_CANID_digital, &actual_CANID_display};
}  // namespace

bool IsModuleType(int type) { return type >= kFirstType && type <= kLastType; }

// No range check: type 0 would read before the table. Test an outside number with IsModuleType
// first.
const TypeInfo& Info(int type) { return kTypes[type - 1]; }

std::string BlockText(int type) { return bus::Hex(Info(type).first_id, 3) + "-" + bus::Hex(Info(type).last_id, 3); }

std::string CommandName(int type) {
    std::string name = Info(type).name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

int TypeOfCommandName(const std::string& name) {
    for (int type = kFirstType; type <= kLastType; ++type) {
        if (CommandName(type) == name) return type;
    }
    return 0;
}

const char* ModuleOfId(uint16_t id) {
    // Built once, on the first call, and kept until the program ends, so the returned pointer
    // stays valid after the call.
    static const std::array<std::string, kLastType + 1> names = [] {
        std::array<std::string, kLastType + 1> n{};
        for (int type = kFirstType; type <= kLastType; ++type) n[static_cast<size_t>(type)] = CommandName(type);
        return n;
    }();
    for (int type = kFirstType; type <= kLastType; ++type) {
        if (Info(type).Holds(id)) return names[static_cast<size_t>(type)].c_str();
    }
    return "";
}

// Returns the variable itself, so assigning to the result changes the global.
uint8_t& NodeIdOf(int type) { return *kNodeIds[type - 1]; }

uint8_t& CanIdOf(int type) { return *kCanIds[type - 1]; }

void Reset() {
    std::fill(std::begin(ModulesKnown), std::end(ModulesKnown), 0);
    for (int t = kFirstType; t <= kLastType; ++t) NodeIdOf(t) = CanIdOf(t) = 0;
    EncoderMessageCount = FastFlag = SwitchMessageCount = AnalogMessageCount = 0;
}

}  // namespace modules
