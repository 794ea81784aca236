/*
 * Converts module records to JSON text and back, using the JSON helpers shared with the key file.
 * Composing writes what the records hold without checking it; the checks are on the reading side,
 * where ReadModule tests one array element and ParseBackup collects the results. Reading is all or
 * nothing: the first module refused discards those read before it, and its reason goes to the
 * caller.
 */
#include "keyfile/Backup.h"

#include "bus/NumberText.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace keyfile {

using modules::kParameterCount;
using modules::kParameterWords;

std::string ComposeBackup(const std::vector<ModuleRecord>& modules) {
    Json root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(root.get(), "name", kBackupMarker);
    cJSON* list = cJSON_AddArrayToObject(root.get(), "modules");
    for (const ModuleRecord& m : modules) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "type", modules::CommandName(m.type).c_str());
        cJSON_AddNumberToObject(item, "node", m.node);
        // Text, because ReadModule takes this member as a string in base 16: "100" means 256.
        cJSON_AddStringToObject(item, "can_id", bus::Hex(m.can_id, 3).c_str());
        for (int p = 1; p <= kParameterCount; ++p) {
            // A parameter without a value is left out rather than written as 0, so reading gives
            // it back empty.
            if (m.parameters[p]) cJSON_AddNumberToObject(item, kParameterWords[p], *m.parameters[p]);
        }
        if (!m.keys.empty()) {
            // KeysArray reads slots 1 to 24, hence the extra slot and the shift by one. A shorter
            // key list leaves zeros in the last slots, and these are written too.
            uint8_t keycodes[kKeys + 1] = {}, modifiers[kKeys + 1] = {};
            for (size_t i = 0; i < m.keys.size() && i < kKeys; ++i) {
                keycodes[i + 1] = static_cast<uint8_t>(m.keys[i].keycode);
                modifiers[i + 1] = static_cast<uint8_t>(m.keys[i].modifier);
            }
            cJSON_AddItemToObject(item, "keys", KeysArray(keycodes, modifiers));
        }
        cJSON_AddItemToArray(list, item);
    }
    return Print(root.get());
}

namespace {

bool IsByte(int value) { return value >= 0 && value <= 255; }

// The type is settled first: the name used in the messages, the CAN-ID block and the parameters
// allowed depend on it. On success why is left untouched.
std::optional<ModuleRecord> ReadModule(const cJSON* item, std::string& why) {
    ModuleRecord m;
    const char* type = cJSON_GetStringValue(cJSON_GetObjectItem(item, "type"));
    m.type = type != nullptr ? modules::TypeOfCommandName(type) : 0;
    if (m.type == 0) {
        why = "a module without a known \"type\"";
        return std::nullopt;
    }
    const std::string name = modules::CommandName(m.type);
    const int node = NumberMember(item, "node");
    // Tested as an int before narrowing, since 256 would become 0 in a uint8_t. A missing node
    // arrives as -1 and fails here too.
    if (node < 1 || node > 255) {
        why = name + " module without a \"node\" of 1 to 255";
        return std::nullopt;
    }
    m.node = static_cast<uint8_t>(node);
    const std::string where = name + " node " + std::to_string(node);
    const char* can_id = cJSON_GetStringValue(cJSON_GetObjectItem(item, "can_id"));
    std::optional<int32_t> id;
    if (can_id != nullptr) id = bus::ReadNumber(can_id, 16);
    const modules::TypeInfo& info = modules::Info(m.type);
    if (!id || !info.Holds(*id)) {
        why = where + ": \"can_id\" is not in the " + name + " block " + modules::BlockText(m.type);
        return std::nullopt;
    }
    m.can_id = static_cast<uint16_t>(*id);
    for (int p = 1; p <= kParameterCount; ++p) {
        // A parameter may be absent, but one that is present without being a number, such as null,
        // reads as -1 and is refused.
        if (!cJSON_GetObjectItem(item, kParameterWords[p])) continue;
        const int value = NumberMember(item, kParameterWords[p]);
        if (!modules::PageHasParameter(m.type, p) || !IsByte(value)) {
            why = where + ": \"" + kParameterWords[p] + "\" is not a value this module takes (0 to 255)";
            return std::nullopt;
        }
        m.parameters[p] = static_cast<uint8_t>(value);
    }
    if (const cJSON* keys = cJSON_GetObjectItem(item, "keys")) {
        if (m.type != modules::kKeyboard || !cJSON_IsArray(keys)) {
            why = where + ": \"keys\" belong to keyboards only, as an array";
            return std::nullopt;
        }
        m.keys = ReadKeys(keys, nullptr);
        for (const Entry& e : m.keys) {
            if (m.keys.size() != kKeys || !IsByte(e.keycode) || !IsByte(e.modifier)) {
                why = where + ": \"keys\" must hold 24 keys with keycode and modifier 0 to 255";
                return std::nullopt;
            }
        }
    }
    return m;
}

}  // namespace

std::optional<std::vector<ModuleRecord>> ParseBackup(std::string_view bytes, std::string* why) {
    // Stands for failures before any module is read; ReadModule replaces it with its own reason.
    std::string reason = "it is not a \"" + std::string(kBackupMarker) + "\" file";
    std::optional<std::vector<ModuleRecord>> result;
    const Json root = ParseJson(bytes);
    const char* name = root ? cJSON_GetStringValue(cJSON_GetObjectItem(root.get(), "name")) : nullptr;
    const cJSON* list = root ? cJSON_GetObjectItem(root.get(), "modules") : nullptr;
    if (name != nullptr && std::string_view(name) == kBackupMarker && cJSON_IsArray(list)) {
        // Set before the loop, so that an empty "modules" array gives an empty list, not a
        // refusal.
        result.emplace();
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list) {
            auto m = ReadModule(item, reason);
            if (!m) {
                result.reset();
                break;
            }
            result->push_back(*m);
        }
    }
    if (!result && why != nullptr) *why = reason;
    return result;
}

}  // namespace keyfile
