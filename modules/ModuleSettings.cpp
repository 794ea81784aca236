/*
 * Turns the settings of one module into a colon-separated text and back. ModuleSettingsText writes
 * type, node-ID and CAN-ID, then the known parameters; ReadModuleSettings splits such a text with
 * Fields and checks it from left to right, stopping at the first field that does not fit.
 */
#include "modules/ModuleSettings.h"

#include <vector>

#include "bus/NumberText.h"
#include "modules/ModuleState.h"

namespace modules {

namespace {

// Starts with one empty field, so an empty text gives one field, and "a::b" gives three with an
// empty middle one.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == ':') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

std::string ModuleSettingsText(const ModuleSettings& module) {
    std::string text =
        CommandName(module.type) + ":" + bus::Decimal(module.found.node_id) + ":" + bus::Hex(module.found.can_id, 3);
    for (int p = 1; p <= kParameterCount; ++p) {
        // An unknown parameter is left out rather than written as 0, so reading the text back
        // leaves it unknown.
        if (module.parameters[p])
            text += std::string(":") + kParameterWords[p] + "=" + bus::Decimal(*module.parameters[p]);
    }
    return text;
}

std::optional<ModuleSettings> ReadModuleSettings(const std::string& text, std::string& why) {
    const std::vector<std::string> fields = Fields(text);
    if (fields.size() < 3) {
        why = "'" + text + "' is no module: TYPE:NODE:CAN-ID[:PARAMETER=VALUE...], such as encoder:3:708:offset=5";
        return std::nullopt;
    }
    ModuleSettings m;
    m.type = TypeOfCommandName(fields[0]);
    // Must come before the CAN-ID check, since Info takes only types 1-6.
    if (m.type == 0) {
        why = "'" + fields[0] + "' is no module type";
        return std::nullopt;
    }
    const auto node = bus::ReadDigits(fields[1], 10, 3);
    if (!node || *node < 1 || *node > 255) {
        why = "the node-ID '" + fields[1] + "' is no number from 1 to 255";
        return std::nullopt;
    }
    const auto can_id = bus::ReadDigits(fields[2], 16, 3);
    if (!can_id || !Info(m.type).Holds(static_cast<int32_t>(*can_id))) {
        why = "the CAN-ID '" + fields[2] + "' is not in the " + CommandName(m.type) + " block " + BlockText(m.type);
        return std::nullopt;
    }
    m.found = FoundModule{static_cast<uint8_t>(*node), static_cast<uint16_t>(*can_id)};
    for (size_t i = 3; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        const size_t equals = field.find('=');
        // Without an equals sign the parameter is 0, and the next line then never uses the
        // position, which would be npos. A trailing colon is refused this way.
        const int parameter = equals == std::string::npos ? 0 : ParameterOfWord(field.substr(0, equals));
        const auto value = parameter == 0 ? std::nullopt : bus::ReadDigits(field.substr(equals + 1), 10, 3);
        if (parameter == 0 || !value || *value > 255) {
            why = "'" + field + "' is no parameter: offset, threshold, slow-step or fast-step =0 to 255";
            return std::nullopt;
        }
        // A parameter given twice keeps its last value.
        m.parameters[static_cast<size_t>(parameter)] = static_cast<uint8_t>(*value);
    }
    return m;
}

}  // namespace modules
