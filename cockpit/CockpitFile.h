// The cockpit file: every module of a cockpit with its identifiers, parameters, keys and the label its user gave it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyfile/KeyFile.h"
#include "modules/NodeServices.h"

namespace cockpit {

/// The file's "name". The module backup files written before labels came carry it too, and the versions that wrote
/// them read these files, passing over the members they do not know.
constexpr const char* kMarker = "Tavrin module backup";

/// One module as the file keeps it.
struct ModuleRecord {
    int type = 0;
    uint8_t node = 0;
    uint16_t can_id = 0;
    std::array<std::optional<uint8_t>, modules::kParameterCount + 1>
        parameters{};                  ///< entry p: parameter p, where kept
    std::vector<keyfile::Entry> keys;  ///< keyboards: keys 1-24
    std::string label;                 ///< the user's words for the module, UTF-8; empty for none
};

/// "encoder node 1", with the label when it has one: "encoder node 1 \"captain's heading\"".
std::string Name(const ModuleRecord& record);

/// Equal in every member, the label byte for byte.
bool operator==(const ModuleRecord& a, const ModuleRecord& b);
/// Not equal in some member.
inline bool operator!=(const ModuleRecord& a, const ModuleRecord& b) { return !(a == b); }

/// The file's text (cJSON's formatted print; members type, node, can_id, label, parameters, keys). An empty label
/// is left out; in a label, bytes that are not UTF-8 and NUL are written as U+FFFD, so the file always loads.
std::string Compose(const std::vector<ModuleRecord>& modules);

/// The modules of a cockpit file, in the file's order. None, with the reason in *why ("line 4: not JSON: expected
/// ',' or '}' after a member"), for bytes that are not UTF-8 JSON of at most keyfile::kMaxFileBytes, not a cockpit
/// file, a module with a value that cannot be written back, or two modules of one type and node-ID.
std::optional<std::vector<ModuleRecord>> Parse(std::string_view bytes, std::string* why);

/// What a backup into an existing file keeps. Indices are into records, in increasing order.
struct Merged {
    std::vector<ModuleRecord> records;  ///< what the file is to hold
    std::vector<size_t> found;          ///< the file's modules read again: the values read, the file's label
    std::vector<size_t> missing;        ///< the file's modules that were not read, kept as the file had them
    std::vector<size_t> added;          ///< modules new to the file, after the file's in the order read
    std::vector<ModuleRecord> doubled;  ///< modules read after one of the same type and node-ID, left out
};

/// The file's records (none for a new file) brought up to date with the records read from the bus.
Merged MergeBackup(const std::vector<ModuleRecord>& file, const std::vector<ModuleRecord>& bus);

/// One value in which a module differs from its record in the file.
struct Difference {
    enum class Kind { kParameter, kKey, kCanId };
    Kind kind = Kind::kParameter;
    int number = 0;                 ///< kParameter: the parameter (1-4); kKey: the key (1-24); kCanId: 0
    int file = 0;                   ///< kParameter, kCanId: the file's value
    int bus = 0;                    ///< kParameter, kCanId: the module's value
    keyfile::Entry file_key{0, 0};  ///< kKey: the file's assignment
    keyfile::Entry bus_key{0, 0};   ///< kKey: the module's assignment
    bool read = true;               ///< false: the module's value was not read (bus and bus_key are 0)
};
using Differences = std::vector<Difference>;

/// Where what was read from a module (bus) differs from the file's record of it: the parameters and keys the file
/// keeps, then the CAN-ID, the order in which restore writes them. The label and the node-ID are not compared.
Differences Compare(const ModuleRecord& file, const ModuleRecord& bus);

/// A difference as restore changes it, the module's value first: "threshold 7 -> 3", "CAN-ID 70A -> 708",
/// "key 5 keycode 0x3A modifier 0x00 -> keycode 0x10 modifier 0x02", "offset not read".
std::string Describe(const Difference& difference);

/// A key assignment in words: "keycode 0x3A modifier 0x02".
std::string KeyText(const keyfile::Entry& entry);

}  // namespace cockpit
