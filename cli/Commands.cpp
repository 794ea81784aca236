#include "cli/Commands.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "bus/CanLog.h"
#include "bus/NumberText.h"
#include "bus/Requests.h"
#include "bus/Utf8.h"
#include "cli/Help.h"
#include "cli/Platform.h"
#include "keyfile/Backup.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/DisplayFrames.h"
#include "modules/FrameReading.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace cli {

namespace {

constexpr int kKeyFetchPauseMillis = 5;
constexpr int kKeyStorePauseMillis = 10;
constexpr int kScreenLinePauseMillis = 20;
constexpr const char* kTypeList = "encoder, switch, analog, keyboard, digital or display";
constexpr const char* kUdevRule = "/lib/udev/rules.d/70-tavrin-mirelo.rules";

std::string Utf8(const std::wstring& text) { return text::EncodeUtf8(std::u32string(text.begin(), text.end())); }

std::string ListOf(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

std::string KeyText(const keyfile::Entry& e) {
    char text[40];
    std::snprintf(text, sizeof text, "keycode 0x%02X modifier 0x%02X", e.keycode & 0xFF, e.modifier & 0xFF);
    return text;
}

report::Frame PayloadFrame() { return report::FrameOf(USB_Report); }

}  // namespace

std::string TakeJsonLine(cJSON* object) {
    char* printed = cJSON_PrintUnformatted(object);
    std::string line = printed != nullptr ? printed : "{}";
    cJSON_free(printed);
    cJSON_Delete(object);
    return line;
}

Commands::Commands(Io& io, const Options& options) : io_(io), options_(options), link_(io, options.timeout_millis) {}

int Commands::Run() {
    const std::string& command = options_.words[0];
    if (command == "adapters") return Adapters();
    if (command == "scan") return Scan();
    if (command == "get") return Get();
    if (command == "set") return Set();
    if (command == "set-node") return SetNode();
    if (command == "set-can") return SetCan();
    if (command == "keys") return Keys();
    if (command == "display") return Display();
    if (command == "backup") return Backup();
    if (command == "restore") return Restore();
    if (command == "send") return Send();
    if (command == "monitor") return Monitor();
    return Usage("unknown command '" + command + "': see tavrin-cli --help");
}

// --- shared ---

int Commands::Fail(int status, const std::string& message) {
    io_.err << "tavrin-cli: " << message << '\n';
    return status;
}

int Commands::Usage(const std::string& message) { return Fail(kUsage, message); }

int Commands::NoAnswer(const std::string& message) {
    if (link_.lost()) return Fail(kNoAdapter, "the adapter stopped working (unplugged?): plug it in and try again");
    return Fail(kNoAnswer, message);
}

bool Commands::Words(size_t count, int& status) {
    if (options_.words.size() == count) return true;
    status = Usage("wrong number of arguments: see tavrin-cli " + options_.words[0] + " --help");
    return false;
}

int Commands::TypedCommand(size_t words, std::optional<uint8_t>& node, int& status) {
    if (!Words(words, status) || !NodeOption(node, status)) return 0;
    const int type = modules::TypeOfCommandName(options_.words[1]);
    if (type == 0) status = Usage("unknown module type '" + options_.words[1] + "': use " + kTypeList);
    return type;
}

std::optional<long> Commands::NumberOption(const char* name, long fallback, long min, long max) const {
    const auto it = options_.values.find(name);
    if (it == options_.values.end()) return fallback;
    const auto value = WholeNumber(it->second);
    if (!value || *value < min || *value > max) return std::nullopt;
    return value;
}

bool Commands::NodeOption(std::optional<uint8_t>& node, int& status) {
    const auto n = NumberOption("--node", 0, 1, 255);
    if (!n) status = Usage("--node takes a node-ID of 1 to 255");
    if (n && *n != 0) node = static_cast<uint8_t>(*n);
    return n.has_value();
}

int Commands::WaitOption(int& status) {
    const auto millis = NumberOption("--wait", requests::kAnswerTimeoutMillis, 1, 60000);
    if (!millis) status = Usage("--wait takes milliseconds, 1 to 60000");
    return static_cast<int>(millis.value_or(0));
}

int Commands::OpenLink() { return link_.Open(); }

bool Commands::Resolve(int type, const std::optional<uint8_t>& node, Target& target, int& status) {
    if (node) {
        target = {type, *node, std::nullopt};
        return true;
    }
    discovered_ = link_.Discover(link_.timeout_millis());
    std::vector<modules::IdentifiedModule> of_type;
    for (const auto& m : discovered_) {
        if (m.type == type) of_type.push_back(m);
    }
    const std::string name = modules::CommandName(type);
    if (of_type.empty()) {
        status = NoAnswer("no " + name + " module answered within " + std::to_string(link_.timeout_millis()) +
                          " ms: check the bus and its power, or name the module with --node");
        return false;
    }
    if (of_type.size() > 1) {
        std::vector<int> nodes;
        for (const auto& m : of_type) nodes.push_back(m.module.node_id);
        status = Usage("several " + name + " modules answered (nodes " + ListOf(nodes) +
                       "): name one with --node; nothing sent");
        return false;
    }
    target = {type, of_type[0].module.node_id, of_type[0].module.can_id};
    return true;
}

int Commands::Silent(const Target& t, const std::string& advice) {
    return NoAnswer("no answer from " + Name(t) + " within " + std::to_string(link_.timeout_millis()) +
                    " ms: " + advice);
}

std::string Commands::Name(const Target& t) const {
    return modules::CommandName(t.type) + " node " + std::to_string(t.node);
}

std::optional<uint8_t> Commands::AskForValue() {
    const auto answer = link_.Ask(PayloadFrame());
    if (!answer) return std::nullopt;
    return answer->data[0];
}

std::optional<uint8_t> Commands::ReadParameter(uint8_t node, int parameter) {
    usb::PresetRequestPayload();
    modules::FillParameterRead(USB_Report, node, static_cast<uint8_t>(parameter));
    return AskForValue();
}

Commands::Written Commands::WriteParameter(uint8_t node, int parameter, uint8_t value, std::optional<uint8_t>& reads) {
    usb::PresetRequestPayload();
    modules::FillParameterWrite(USB_Report, node, static_cast<uint8_t>(parameter), value);
    if (!link_.Write(PayloadFrame())) return Written::Unanswered;
    reads = ReadParameter(node, parameter);
    return reads == value ? Written::Taken : Written::NotTaken;
}

Commands::Written Commands::WriteCanId(uint8_t node, uint16_t id, std::optional<uint16_t>& reads) {
    usb::PresetRequestPayload();
    modules::FillCanIdSetting(USB_Report, node, id);
    if (!link_.Write(PayloadFrame())) return Written::Unanswered;
    if (const auto now = link_.Identify(node)) reads = now->module.can_id;
    return reads == id ? Written::Taken : Written::NotTaken;
}

std::string Commands::WhyNotWritten(Written written, const std::optional<std::string>& reads) {
    if (written == Written::Unanswered) return "no answer";
    return reads ? "it reads " + *reads + " afterwards" : "no answer when read back";
}

std::optional<std::vector<keyfile::Entry>> Commands::FetchKeys(uint8_t node, std::vector<int>& missing) {
    namespace keyboard = modules::keyboard;
    keyboard::Reset();
    for (int k = 1; k <= keyboard::kKeys; ++k) {
        if (!link_.Send(keyboard::FetchRequest(node, static_cast<uint8_t>(k)))) return std::nullopt;
        link_.Pause(kKeyFetchPauseMillis);
    }
    std::set<int> answered;
    link_.Pump(link_.AnswerDeadline(), [&](const uint8_t* in) {
        const _msg msg = report::MessageOf(in);
        if (!requests::Answers(keyboard::FetchRequest(node, msg.data[2]), msg)) return false;
        const keyboard::KeyAnswer answer = keyboard::TakeKeyAnswer(in);
        if (answer.stored) answered.insert(answer.key);
        return answered.size() == keyboard::kKeys;
    });
    missing.clear();
    std::vector<keyfile::Entry> keys;
    for (int k = 1; k <= keyboard::kKeys; ++k) {
        if (!answered.count(k)) missing.push_back(k);
        keys.push_back({Keycodes[k], Modifiers[k]});
    }
    if (!missing.empty()) return std::nullopt;
    return keys;
}

Commands::StoredKeys Commands::StoreKeys(uint8_t node, const std::vector<std::pair<int, keyfile::Entry>>& keys) {
    std::vector<report::Frame> sent;
    for (const auto& [k, entry] : keys) {
        usb::PresetRequestPayload();
        modules::keyboard::FillKeyAssignment(USB_Report, node, static_cast<uint8_t>(entry.modifier),
                                             static_cast<uint8_t>(entry.keycode), static_cast<uint8_t>(k));
        sent.push_back(PayloadFrame());
        if (!link_.Send(sent.back())) break;
        link_.Pause(kKeyStorePauseMillis);
    }
    StoredKeys stored;
    if (link_.lost()) return stored;
    // An answer to a store need not name its key: count them, then read the keys back.
    size_t answers = 0;
    link_.Pump(link_.AnswerDeadline(), [&](const uint8_t* in) {
        if (requests::Acknowledges(sent.front(), report::MessageOf(in))) ++answers;
        return answers == sent.size();
    });
    stored.answered = answers > 0;
    if (!stored.answered) return stored;
    std::vector<int> missing;
    FetchKeys(node, missing);
    for (const auto& [k, entry] : keys) {
        if (std::find(missing.begin(), missing.end(), k) != missing.end()) {
            stored.unread.push_back(k);
        } else if (Keycodes[k] != (entry.keycode & 0xFF) || Modifiers[k] != (entry.modifier & 0xFF)) {
            stored.not_kept.push_back(k);
        }
    }
    return stored;
}

// --- adapters ---

int Commands::Adapters() {
    int status = kDone;
    if (!Words(1, status)) return status;
    const auto entries = usb::ListAdapters();
    if (!entries) {
        return Fail(kNoAdapter, std::string("the HID library cannot be started: ") + platform::HidLibraryAdvice());
    }
    if (entries->empty()) return Fail(kNoAdapter, "no Mirelo adapter found (USB 04D8:EC86): plug it in");
    bool any_opens = false;
    for (const usb::AdapterEntry& e : *entries) {
        io_.out << e.path << "\n  interface:    " << e.interface_number << "\n  manufacturer: " << Utf8(e.manufacturer)
                << "\n  product:      " << Utf8(e.product) << "\n  serial:       " << Utf8(e.serial) << '\n';
        if (e.opens) {
            io_.out << "  opens:        yes" << (e.interface_number == 0 ? "" : " (the program uses interface 0)")
                    << '\n';
            any_opens = true;
        } else if (e.open_error == EACCES || e.open_error == EPERM) {
            io_.out << "  opens:        no: permission denied. The udev rule " << kUdevRule
                    << " (installed with the package,\n                udev/70-tavrin-mirelo.rules in the sources)"
                       " gives the logged-in user access; after\n                copying it there run 'sudo udevadm "
                       "control --reload && sudo udevadm trigger' and plug the adapter in again\n";
        } else {
            io_.out << "  opens:        no: " << (e.open_error != 0 ? std::strerror(e.open_error) : "unknown error")
                    << '\n';
        }
    }
    return any_opens ? kDone : kNoAdapter;
}

// --- scan ---

int Commands::Scan() {
    int status = kDone;
    const int wait = WaitOption(status);
    if (status != kDone || !Words(1, status)) return status;
    if ((status = OpenLink()) != kDone) return status;
    const auto found = link_.Discover(wait);
    if (found.empty())
        return NoAnswer("no module answered within " + std::to_string(wait) + " ms: check the bus and its power");
    if (!options_.json) io_.out << "type      node  can-id  offset\n";
    for (const auto& m : found) {
        std::optional<uint8_t> offset;
        if (modules::PageHasParameter(m.type, modules::kOffset)) {
            offset = ReadParameter(m.module.node_id, modules::kOffset);
            if (!offset) {
                io_.err << "tavrin-cli: " << modules::CommandName(m.type) << " node " << int{m.module.node_id}
                        << " did not answer the offset request\n";
            }
        }
        const std::string type = modules::CommandName(m.type), can_id = numbers::Hex(m.module.can_id, 3);
        if (options_.json) {
            cJSON* o = cJSON_CreateObject();
            cJSON_AddStringToObject(o, "type", type.c_str());
            cJSON_AddNumberToObject(o, "node", m.module.node_id);
            cJSON_AddStringToObject(o, "can_id", can_id.c_str());
            if (offset)
                cJSON_AddNumberToObject(o, "offset", *offset);
            else
                cJSON_AddNullToObject(o, "offset");
            io_.out << TakeJsonLine(o) << '\n';
        } else {
            char line[64];
            std::snprintf(line, sizeof line, "%-8s %5d  %-6s  %6s\n", type.c_str(), m.module.node_id, can_id.c_str(),
                          offset ? std::to_string(*offset).c_str() : "-");
            io_.out << line;
        }
    }
    return link_.lost() ? NoAnswer("") : kDone;
}

// --- get, set ---

namespace {

int ParameterWord(const std::string& word, int type, std::string& why) {
    const int p = keyfile::ParameterOfName(word);
    const std::string name = modules::CommandName(type);
    if (p == 0) {
        why = "unknown parameter '" + word + "': use offset, threshold, slow-step or fast-step";
    } else if (!modules::PageHasParameter(type, p)) {
        std::string has;
        for (int q = 1; q <= keyfile::kParameterCount; ++q) {
            if (modules::PageHasParameter(type, q))
                has += std::string(has.empty() ? "" : ", ") + keyfile::kParameterNames[q];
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
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status)) return status;
    const auto value = ReadParameter(t.node, p);
    if (!value) return Silent(t, "check the node-ID with 'tavrin-cli scan'");
    if (options_.json) {
        cJSON* o = cJSON_CreateObject();
        cJSON_AddStringToObject(o, "type", modules::CommandName(type).c_str());
        cJSON_AddNumberToObject(o, "node", t.node);
        cJSON_AddStringToObject(o, "parameter", keyfile::kParameterNames[p]);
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
        return Usage(std::string(keyfile::kParameterNames[p]) + " takes a value of 0 to 255, not '" +
                     options_.words[3] + "'; nothing sent");
    }
    Target t{};
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status)) return status;
    std::optional<uint8_t> reads;
    const Written written = WriteParameter(t.node, p, static_cast<uint8_t>(*value), reads);
    if (written == Written::Unanswered) {
        return Silent(t, "the value may not have been taken; check with 'tavrin-cli get'");
    }
    if (written == Written::NotTaken && reads) {
        return Fail(kNoAnswer, Name(t) + " reads " + keyfile::kParameterNames[p] + " " + std::to_string(*reads) +
                                   " after the write of " + std::to_string(*value));
    }
    if (written == Written::NotTaken) {
        return NoAnswer(Name(t) + " answered the write but not the read of its " + keyfile::kParameterNames[p] +
                        ": check with 'tavrin-cli get'");
    }
    io_.out << Name(t) << ": " << keyfile::kParameterNames[p] << " " << *value << '\n';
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
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status)) return status;
    for (const auto& m : discovered_) {
        if (m.module.node_id == *new_node && !(m.type == type && m.module.node_id == t.node)) {
            return Usage("node " + std::to_string(*new_node) + " is taken by a " + modules::CommandName(m.type) +
                         " module: choose another; nothing sent");
        }
    }
    usb::PresetRequestPayload();
    modules::FillNodeIdSetting(USB_Report, t.node, static_cast<uint8_t>(*new_node));
    if (!link_.Write(PayloadFrame())) return Silent(t, "see with 'tavrin-cli scan' which node-ID it has");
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
    const std::string block = numbers::Hex(info.first_id, 3) + "-" + numbers::Hex(info.last_id, 3);
    if (info.first_id == info.last_id) {
        return Usage(modules::CommandName(type) + " modules keep CAN-ID " + numbers::Hex(info.first_id, 3) +
                     "; nothing sent");
    }
    const auto id = WholeNumber(options_.words[2], 16);
    if (!id || *id < info.first_id || *id > info.last_id) {
        return Usage("CAN-ID '" + options_.words[2] + "' is not inside the " + modules::CommandName(type) + " block " +
                     block + " (hexadecimal); nothing sent");
    }
    Target t{};
    if ((status = OpenLink()) != kDone || !Resolve(type, node, t, status)) return status;
    std::optional<uint16_t> reads;
    const Written written = WriteCanId(t.node, static_cast<uint16_t>(*id), reads);
    if (written == Written::Unanswered) return Silent(t, "see with 'tavrin-cli scan' which CAN-ID it has");
    if (written == Written::NotTaken && reads)
        return Fail(kNoAnswer, Name(t) + " kept CAN-ID " + numbers::Hex(*reads, 3));
    if (written == Written::NotTaken) {
        return NoAnswer(Name(t) +
                        " answered the setting but not the identification request: see with "
                        "'tavrin-cli scan' which CAN-ID it has");
    }
    io_.out << Name(t) << ": CAN-ID " << numbers::Hex(static_cast<int32_t>(*id), 3) << '\n';
    return kDone;
}

// --- keys ---

int Commands::Keys() {
    int status = kDone;
    std::optional<uint8_t> node;
    if (!Words(3, status) || !NodeOption(node, status)) return status;
    const std::string& action = options_.words[1];
    const std::string& path = options_.words[2];
    if (action != "fetch" && action != "store") return Usage("keys takes fetch or store, not '" + action + "'");
    Target t{};
    if (action == "fetch") {
        if ((status = OpenLink()) != kDone || !Resolve(modules::kKeyboard, node, t, status)) return status;
        std::vector<int> missing;
        const auto keys = FetchKeys(t.node, missing);
        if (!keys) return NoAnswer("no answer from " + Name(t) + " for keys " + ListOf(missing) + ": nothing written");
        if (!keyfile::WriteFile(path, keyfile::Compose(Keycodes, Modifiers))) {
            return Usage("cannot write " + path + ": check the folder and its access rights");
        }
        io_.out << Name(t) << ": 24 key assignments written to " << path << '\n';
        return kDone;
    }
    const auto bytes = keyfile::ReadFile(path);
    if (!bytes) return Usage("cannot read " + path + ": check the name and its access rights");
    const auto contents = keyfile::Parse(*bytes);
    if (!contents) return Usage(path + " is not a <" + std::string(keyfile::kMarker) + "> file; nothing sent");
    if (contents->keys.empty()) return Usage(path + " holds no keys; nothing sent");
    std::vector<std::pair<int, keyfile::Entry>> keys;
    for (size_t i = 0; i < contents->keys.size(); ++i) {
        const keyfile::Entry& e = contents->keys[i];
        keys.push_back({static_cast<int>(i) + 1, {e.keycode & 0xFF, e.modifier & 0xFF}});
    }
    if ((status = OpenLink()) != kDone || !Resolve(modules::kKeyboard, node, t, status)) return status;
    const StoredKeys stored = StoreKeys(t.node, keys);
    if (!stored.answered) {
        return Silent(t, "the keys may not have been stored; check with 'tavrin-cli keys fetch'");
    }
    if (!stored.not_kept.empty()) {
        return Fail(kNoAnswer,
                    Name(t) + " read back keys " + ListOf(stored.not_kept) + " otherwise than " + path + " holds them");
    }
    if (!stored.unread.empty()) {
        return NoAnswer(Name(t) + " did not answer the read-back of keys " + ListOf(stored.unread) +
                        ": check with 'tavrin-cli keys fetch'");
    }
    io_.out << Name(t) << ": " << keys.size() << " key assignments stored from " << path << '\n';
    return kDone;
}

// --- display ---

int Commands::Display() {
    namespace display = modules::display;
    int status = kDone;
    std::optional<uint8_t> node;
    if (!NodeOption(node, status)) return status;
    const std::string action = options_.words.size() > 1 ? options_.words[1] : "";
    if (action != "write" && action != "clear" && action != "store") {
        return Usage("display takes write, clear or store: see tavrin-cli display --help");
    }
    if (!Words(action == "write" ? 3 : 2, status)) return status;
    std::u32string text;
    const bool at_place = options_.values.count("--line") || options_.values.count("--column");
    int line = 1, column = 1;
    if (action == "write") {
        const auto characters = text::DecodeUtf8(options_.words[2]);
        if (!characters) return Usage("the text is not UTF-8; nothing sent");
        text = *characters;
        const auto l = NumberOption("--line", 1, 1, display::kLines);
        const auto c = NumberOption("--column", 1, 1, display::kColumns);
        if (!l || !c) {
            return Usage("--line takes 1 to 8 and --column 1 to 18; nothing sent");
        }
        line = static_cast<int>(*l), column = static_cast<int>(*c);
        if (at_place && text.size() > display::kLineFieldLimit) {
            return Usage("a line holds up to 18 characters; nothing sent");
        }
        if (text.size() > display::kScreenTextLimit) return Usage("a screen holds up to 160 characters; nothing sent");
    }
    Target t{};
    if ((status = OpenLink()) != kDone || !Resolve(modules::kDisplay, node, t, status)) return status;
    std::vector<std::vector<report::Frame>> sends;  // one entry per line, 20 ms apart when there are several
    if (action == "clear") {
        sends.push_back({display::ClearFrame(t.node)});
    } else if (action == "store") {
        sends.push_back({display::StoreRequest(t.node)});
    } else if (at_place) {
        sends.push_back(display::LineFrames(t.node, line - 1, column - 1, text));
    } else {
        const auto lines = display::LayOutScreen(text);
        for (int i = 0; i < display::kLines; ++i) sends.push_back(display::LineFrames(t.node, i, 0, lines[i].text));
    }
    for (const auto& frames : sends) {
        for (const report::Frame& frame : frames) {
            if (!link_.Send(frame)) return NoAnswer("");
        }
        if (sends.size() > 1) link_.Pause(kScreenLinePauseMillis);
    }
    const char* done = action == "write" ? "text written" : action == "clear" ? "screen cleared" : "screen stored";
    io_.out << Name(t) << ": " << done << '\n';
    return kDone;
}

// --- backup, restore ---

int Commands::Backup() {
    int status = kDone;
    const int wait = WaitOption(status);
    if (status != kDone || !Words(2, status)) return status;
    const std::string& path = options_.words[1];
    if ((status = OpenLink()) != kDone) return status;
    const auto found = link_.Discover(wait);
    if (found.empty()) return NoAnswer("no module answered within " + std::to_string(wait) + " ms: nothing written");
    std::vector<keyfile::ModuleRecord> records;
    for (const auto& m : found) {
        const Target t{m.type, m.module.node_id, m.module.can_id};
        keyfile::ModuleRecord r;
        r.type = m.type;
        r.node = m.module.node_id;
        r.can_id = m.module.can_id;
        for (int p = 1; p <= keyfile::kParameterCount; ++p) {
            if (!modules::PageHasParameter(m.type, p)) continue;
            r.parameters[p] = ReadParameter(t.node, p);
            if (!r.parameters[p]) {
                return NoAnswer("no answer from " + Name(t) + " for its " + keyfile::kParameterNames[p] +
                                ": nothing written");
            }
        }
        if (m.type == modules::kKeyboard) {
            std::vector<int> missing;
            const auto keys = FetchKeys(t.node, missing);
            if (!keys)
                return NoAnswer("no answer from " + Name(t) + " for keys " + ListOf(missing) + ": nothing written");
            r.keys = *keys;
        }
        records.push_back(r);
    }
    if (!keyfile::WriteFile(path, keyfile::ComposeBackup(records))) {
        return Usage("cannot write " + path + ": check the folder and its access rights");
    }
    io_.out << records.size() << " modules written to " << path << '\n';
    return kDone;
}

int Commands::Restore() {
    int status = kDone;
    const int wait = WaitOption(status);
    if (status != kDone || !Words(2, status)) return status;
    const std::string& path = options_.words[1];
    const bool dry_run = options_.Has("--dry-run");
    const auto bytes = keyfile::ReadFile(path);
    if (!bytes) return Usage("cannot read " + path + ": check the name and its access rights");
    std::string why;
    const auto records = keyfile::ParseBackup(*bytes, &why);
    if (!records) return Usage(path + ": " + why + "; nothing written");
    if ((status = OpenLink()) != kDone) return status;
    const auto found = link_.Discover(wait);
    if (dry_run) io_.out << "dry run: nothing is written\n";
    int changes = 0;
    std::vector<std::string> failures;
    for (const keyfile::ModuleRecord& r : *records) {
        const Target t{r.type, r.node, r.can_id};
        const auto on_bus = std::find_if(found.begin(), found.end(),
                                         [&](const auto& m) { return m.type == r.type && m.module.node_id == r.node; });
        if (on_bus == found.end()) {
            io_.out << Name(t) << ": not on the bus, left alone\n";
            continue;
        }
        bool differs = false;
        // Each difference is written (unless a dry run), read back, and printed as what happened to it.
        const auto report = [&](const std::string& what, Written written, const std::optional<std::string>& reads) {
            differs = true;
            if (dry_run || written == Written::Taken) {
                io_.out << Name(t) << ": " << what << '\n';
                ++changes;
            } else {
                io_.out << Name(t) << ": " << what << " failed: " << WhyNotWritten(written, reads) << '\n';
                failures.push_back(Name(t) + " (" + what + ")");
            }
        };
        const auto unread = [&](const std::string& what) {
            differs = true;
            io_.out << Name(t) << ": " << what << " not read: no answer\n";
            failures.push_back(Name(t) + " (" + what + ")");
        };
        for (int p = 1; p <= keyfile::kParameterCount; ++p) {
            if (!r.parameters[p]) continue;
            const std::string name = keyfile::kParameterNames[p];
            const auto now = ReadParameter(r.node, p);
            if (!now) {
                unread(name);
                continue;
            }
            if (*now == *r.parameters[p]) continue;
            std::optional<uint8_t> reads;
            const Written written = dry_run ? Written::Taken : WriteParameter(r.node, p, *r.parameters[p], reads);
            report(name + " " + std::to_string(*now) + " -> " + std::to_string(*r.parameters[p]), written,
                   reads ? std::optional(std::to_string(*reads)) : std::nullopt);
        }
        if (!r.keys.empty()) {
            std::vector<int> missing;
            const auto now = FetchKeys(r.node, missing);
            if (!now) {
                unread("keys " + ListOf(missing));
            } else {
                std::vector<std::pair<int, keyfile::Entry>> differing;
                for (size_t i = 0; i < r.keys.size(); ++i) {
                    const keyfile::Entry& want = r.keys[i];
                    const keyfile::Entry& have = (*now)[i];
                    if (want.keycode != have.keycode || want.modifier != have.modifier) {
                        differing.push_back({static_cast<int>(i) + 1, want});
                    }
                }
                StoredKeys stored;
                if (!dry_run && !differing.empty()) stored = StoreKeys(r.node, differing);
                const auto in = [](const std::vector<int>& keys, int k) {
                    return std::find(keys.begin(), keys.end(), k) != keys.end();
                };
                for (const auto& [k, want] : differing) {
                    Written written = Written::Taken;
                    std::optional<std::string> reads;
                    if (!dry_run && !stored.answered) {
                        written = Written::Unanswered;
                    } else if (in(stored.not_kept, k)) {
                        written = Written::NotTaken;
                        reads = KeyText({Keycodes[k], Modifiers[k]});
                    } else if (in(stored.unread, k)) {
                        written = Written::NotTaken;
                    }
                    report("key " + std::to_string(k) + " " + KeyText((*now)[k - 1]) + " -> " + KeyText(want), written,
                           reads);
                }
            }
        }
        if (r.can_id != on_bus->module.can_id && r.type != modules::kDisplay) {
            std::optional<uint16_t> reads;
            const Written written = dry_run ? Written::Taken : WriteCanId(r.node, r.can_id, reads);
            report("CAN-ID " + numbers::Hex(on_bus->module.can_id, 3) + " -> " + numbers::Hex(r.can_id, 3), written,
                   reads ? std::optional(numbers::Hex(*reads, 3)) : std::nullopt);
        }
        if (!differs) io_.out << Name(t) << ": unchanged\n";
    }
    io_.out << changes << (dry_run ? " changes would be made\n" : " changes made\n");
    if (!failures.empty()) {
        std::string list;
        for (const auto& f : failures) list += (list.empty() ? "" : ", ") + f;
        return NoAnswer("not restored: " + list + ": check those modules and run restore again");
    }
    return kDone;
}

// --- send ---

int Commands::Send() {
    int status = kDone;
    if (!Words(2, status)) return status;
    const auto frame = canlog::ParseCansend(options_.words[1]);
    if (!frame) {
        return Usage(
            "write the frame as cansend does, an 11-bit identifier in three hexadecimal digits, '#' and up "
            "to 8 data bytes: 7D0#000C0000; nothing sent");
    }
    if ((status = OpenLink()) != kDone) return status;
    if (!link_.Send(*frame)) return NoAnswer("");
    return kDone;
}

}  // namespace cli
