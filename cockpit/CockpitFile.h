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

}  // namespace cockpit
