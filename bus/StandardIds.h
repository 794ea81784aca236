// The standard identifiers of normal operation data that CANaerospace's default distribution assigns: the name,
// data types and unit of each, for what the bus window says of a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bus {

struct StandardId {
    uint16_t id;
    const char* name;   ///< as published: "Indicated airspeed", "VHF COM 1 frequency"
    const char* types;  ///< the data types it may be sent in: "FLOAT,SHORT2"
    const char* unit;   ///< "m/s", "norm (-1..+1)"; empty where it has none
};

/// All of them, by identifier (bus/StandardIdTable.cpp, made by scripts/standard-ids.py).
extern const StandardId kStandardIds[];
extern const std::size_t kStandardIdCount;

/// The entry of a standard identifier; null for one the distribution does not assign.
const StandardId* StandardIdOf(uint16_t id);
/// The name as it reads within a line: its first letter lowered unless it begins an abbreviation ("indicated
/// airspeed", "VHF COM 1 frequency", "UTC").
std::string NameInText(const StandardId& s);

}  // namespace bus
