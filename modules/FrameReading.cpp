/*
 * Translates a received message into readable fields and then into one line of text, and maps
 * between module types and their command names. ReadFrame does the lookups; FormatReading only
 * joins their results.
 */
#include "modules/FrameReading.h"

#include <cctype>
#include <cstdio>

#include "bus/CanAerospace.h"
#include "modules/ModuleState.h"

namespace modules {

namespace {

// Service names are looked up only for these two identifiers; on others the service code is shown
// as a number.
bool OnNodeServiceChannel(uint16_t id) { return id == can::kNodeServiceRequestId || id == can::kNodeServiceAnswerId; }

std::string ModuleOf(uint16_t id) {
    for (int type = kFirstType; type <= kLastType; ++type) {
        if (Info(type).Holds(id)) return CommandName(type);
    }
    return {};
}

}  // namespace

FrameReading ReadFrame(const _msg& msg) {
    FrameReading r;
    r.node = msg.node_id;
    // The bound check keeps a type number from the bus from indexing past the name table.
    r.data_type =
        msg.data_type < can::kDataTypeCount ? can::kDataTypeNames[msg.data_type] : std::to_string(msg.data_type);
    r.service = OnNodeServiceChannel(msg.identifier) && msg.service_code < can::kServiceCodeCount
                    ? can::kServiceCodeNames[msg.service_code]
                    : std::to_string(msg.service_code);
    r.message_code = msg.message_code;
    char data[16];
    // Four hex pairs and three dots take 11 characters plus the terminator, so 16 bytes suffice.
    std::snprintf(data, sizeof data, "%02X.%02X.%02X.%02X", msg.data[0], msg.data[1], msg.data[2], msg.data[3]);
    r.data = data;
    r.module = ModuleOf(msg.identifier);
    return r;
}

std::string FormatReading(const FrameReading& r) {
    std::string text = "node=" + std::to_string(r.node) + " type=" + r.data_type + " service=" + r.service +
                       " code=" + std::to_string(r.message_code) + " data=" + r.data;
    if (!r.module.empty()) text += " module=" + r.module;
    return text;
}

std::string CommandName(int type) {
    std::string name = Info(type).name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

int TypeOfCommandName(const std::string& name) {
    for (int type = kFirstType; type <= kLastType; ++type) {
        // The comparison is case-sensitive: "switch" gives 2, "Switch" gives 0.
        if (CommandName(type) == name) return type;
    }
    return 0;
}

}  // namespace modules
