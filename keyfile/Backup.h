// The module backup file: every module on a bus with its identifiers, its parameters and, for keyboards, its 24 key
// assignments, as one JSON object {"name", "modules"}.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyfile/KeyFile.h"
#include "modules/NodeServices.h"

namespace keyfile {

constexpr const char* kBackupMarker = "Tavrin module backup";

struct ModuleRecord {
    int type = 0;
    uint8_t node = 0;
    uint16_t can_id = 0;
    std::array<std::optional<uint8_t>, modules::kParameterCount + 1>
        parameters{};         ///< entry p: parameter p, where kept
    std::vector<Entry> keys;  ///< keyboards: keys 1-24
    std::string label;
};

std::string ComposeBackup(const std::vector<ModuleRecord>& modules);

/// The modules of a backup file. None, with the reason in *why, when it is not such a file or holds a value that
/// cannot be written back (a type, node-ID, CAN-ID, parameter or key outside what the module takes).
std::optional<std::vector<ModuleRecord>> ParseBackup(std::string_view bytes, std::string* why);

}  // namespace keyfile
