// get, set, set-node and set-can: one module's parameters and identifiers.

#include "bus/NumberText.h"
#include "cli/CommandParts.h"
#include "cli/Commands.h"
#include "cockpit/CockpitFile.h"
#include "link/Adapter.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace cli {

// --- get, set ---

namespace {

// Joins the words as in "a, b or c" for the usage message. The table is read from index 1, because
// 0 is what stands for an unknown word.
std::string ParameterWordList() {
    std::string list;
    for (int p = 1; p <= modules::kParameterCount; ++p) {
        list += std::string(p == 1 ? "" : p == modules::kParameterCount ? " or " : ", ") + modules::kParameterWords[p];
    }
    return list;
}

// Turns a word into its parameter number, or returns 0 with the reason in why. An unknown word
// reaches the last return with p already 0; a known word that this type lacks has a p other than 0
// and so needs the return of its own.
int ParameterWord(const std::string& word, int type, std::string& why) {
    const int p = modules::ParameterOfWord(word);
    const std::string name = modules::CommandName(type);
    if (p == 0) {
        why = "unknown parameter '" + word + "': use " + ParameterWordList();
    } else if (!modules::PageHasParameter(type, p)) {
        std::string has;
        for (int q = 1; q <= modules::kParameterCount; ++q) {
            if (modules::PageHasParameter(type, q))
                has += std::string(has.empty() ? "" : ", ") + modules::kParameterWords[q];
        }
        why = name + " modules have no " + word + (has.empty() ? ": they have no parameters" : "; they have " + has);
        return 0;
    }
    return p;
}

}  // namespace

int Commands::Get() {
    int status = kDone;
    std::optional<uint8_t> node;
    const int type = TypedCommand(3, node, status);
    if (type == 0) return status;
    std::string why;
    const int p = ParameterWord(options_.words[2], type, why);
    if (p == 0) return Usage(why);
    Target t{};
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status, Use::Read)) return status;
    const auto value = ReadParameter(t.node, p);
    if (!value) return Silent(t, "check the node-ID with 'tavrin-cli scan'");
    if (options_.json) {
        cJSON* o = cJSON_CreateObject();
        cJSON_AddStringToObject(o, "type", modules::CommandName(type).c_str());
        cJSON_AddNumberToObject(o, "node", t.node);
        cJSON_AddStringToObject(o, "parameter", modules::kParameterWords[p]);
        cJSON_AddNumberToObject(o, "value", *value);
        io_.out << TakeJsonLine(o) << '\n';
    } else {
        io_.out << int{*value} << '\n';
    }
    return kDone;
}

int Commands::Set() {
    int status = kDone;
    std::optional<uint8_t> node;
    const int type = TypedCommand(4, node, status);
    if (type == 0) return status;
    std::string why;
    const int p = ParameterWord(options_.words[2], type, why);
    if (p == 0) return Usage(why);
    const auto value = WholeNumber(options_.words[3]);
    if (!value || *value < 0 || *value > 255) {
        return Usage(std::string(modules::kParameterWords[p]) + " takes a value of 0 to 255, not '" +
                     options_.words[3] + "'; nothing sent");
    }
    Target t{};
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status, Use::Write)) return status;
    std::optional<uint8_t> reads;
    const Written written = WriteParameter(t.node, p, static_cast<uint8_t>(*value), reads);
    if (written == Written::Unanswered) {
        return Silent(t, "the value may not have been taken; check with 'tavrin-cli get'");
    }
    if (written == Written::NotTaken && reads) {
        return Fail(kNoAnswer, Name(t) + " reads " + modules::kParameterWords[p] + " " + std::to_string(*reads) +
                                   " after the write of " + std::to_string(*value));
    }
    if (written == Written::NotTaken) {
        return NoAnswer(Name(t) + " answered the write but not the read of its " + modules::kParameterWords[p] +
                        ": check with 'tavrin-cli get'");
    }
    io_.out << Name(t) << ": " << modules::kParameterWords[p] << " " << *value << '\n';
    return kDone;
}

// --- set-node, set-can ---

int Commands::SetNode() {
    int status = kDone;
    std::optional<uint8_t> node;
    const int type = TypedCommand(3, node, status);
    if (type == 0) return status;
    const auto new_node = WholeNumber(options_.words[2]);
    if (!new_node || *new_node < 1 || *new_node > 255) {
        return Usage("a node-ID is 1 to 255 (0 addresses every node), not '" + options_.words[2] + "'; nothing sent");
    }
    Target t{};
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status, Use::Write)) return status;
    for (const auto& m : scanned_ ? scanned_->modules : std::vector<cockpit::Module>{}) {
        if (m.node == *new_node && !(m.type == type && m.node == t.node)) {
            return Usage("node " + std::to_string(*new_node) + " is taken by a " + modules::CommandName(m.type) +
                         " module: choose another; nothing sent");
        }
    }
    if (!link_.Write(modules::NodeIdSetting(t.node, static_cast<uint8_t>(*new_node))))
        return Silent(t, "see with 'tavrin-cli scan' which node-ID it has");
    const auto now = link_.Identify(static_cast<uint8_t>(*new_node));
    if (!now || now->type != type) {
        return NoAnswer(Name(t) + " answered the setting, but no " + modules::CommandName(type) +
                        " module answers as node " + std::to_string(*new_node) +
                        ": see with 'tavrin-cli scan' which node-ID it has");
    }
    io_.out << Name(t) << " is now node " << *new_node << '\n';
    return kDone;
}

int Commands::SetCan() {
    int status = kDone;
    std::optional<uint8_t> node;
    const int type = TypedCommand(3, node, status);
    if (type == 0) return status;
    const modules::TypeInfo& info = modules::Info(type);
    if (info.first_id == info.last_id) {
        return Usage(modules::CommandName(type) + " modules keep CAN-ID " + bus::Hex(info.first_id, 3) +
                     "; nothing sent");
    }
    const auto id = WholeNumber(options_.words[2], 16);
    if (!id || !info.Holds(*id)) {
        return Usage("CAN-ID '" + options_.words[2] + "' is not inside the " + modules::CommandName(type) + " block " +
                     modules::BlockText(type) + " (hexadecimal); nothing sent");
    }
    Target t{};
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status, Use::Write)) return status;
    std::optional<uint16_t> reads;
    const Written written = WriteCanId(t.node, static_cast<uint16_t>(*id), reads);
    if (written == Written::Unanswered) return Silent(t, "see with 'tavrin-cli scan' which CAN-ID it has");
    if (written == Written::NotTaken && reads) return Fail(kNoAnswer, Name(t) + " kept CAN-ID " + bus::Hex(*reads, 3));
    if (written == Written::NotTaken) {
        return NoAnswer(Name(t) +
                        " answered the setting but not the identification request: see with "
                        "'tavrin-cli scan' which CAN-ID it has");
    }
    io_.out << Name(t) << ": CAN-ID " << bus::Hex(static_cast<int32_t>(*id), 3) << '\n';
    return kDone;
}

}  // namespace cli
