// One module as the configuration window's page of its type takes it from elsewhere (the cockpit view): its type,
// node-ID, CAN-ID and the parameters known of it. As text, for the configuration program's command line:
// "encoder:3:708:offset=5:threshold=9" (the CAN-ID in hex, the parameters by their command words).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "modules/Discovery.h"
#include "modules/NodeServices.h"

namespace modules {

struct ModuleSettings {
    int type = 0;
    FoundModule found{};
    /// By parameter code (kOffset to kFastStep); none where nothing is known.
    std::array<std::optional<uint8_t>, kParameterCount + 1> parameters{};

    bool operator==(const ModuleSettings& o) const {
        return type == o.type && found.node_id == o.found.node_id && found.can_id == o.found.can_id &&
               parameters == o.parameters;
    }
};

std::string ModuleSettingsText(const ModuleSettings& module);
/// The settings the text gives; none, with why, when it is no such text (an unknown type or parameter, a node-ID
/// outside 1-255, a CAN-ID outside the type's block, a value outside 0-255).
std::optional<ModuleSettings> ReadModuleSettings(const std::string& text, std::string& why);

}  // namespace modules
