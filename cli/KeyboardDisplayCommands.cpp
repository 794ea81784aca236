// keys and display: a keyboard's key assignments and a display's screen.

#include "cli/CommandParts.h"
#include "cli/Commands.h"
#include "modules/DisplayFrames.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"

namespace cli {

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
        if ((status = OpenLink()) != kDone || !Resolve(modules::kKeyboard, node, t, status, Use::Read)) return status;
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
    if ((status = OpenLink()) != kDone || !Resolve(modules::kKeyboard, node, t, status, Use::Write)) return status;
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
        const auto characters = bus::DecodeUtf8(options_.words[2]);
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
    if ((status = OpenLink()) != kDone || !Resolve(modules::kDisplay, node, t, status, Use::Write)) return status;
    std::vector<std::vector<bus::Frame>> sends;  // one entry per line, 20 ms apart when there are several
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
        for (const bus::Frame& frame : frames) {
            if (!link_.Send(frame)) return NoAnswer("");
        }
        if (sends.size() > 1) link_.Pause(modules::display::kLinePauseMillis);
    }
    const char* done = action == "write" ? "text written" : action == "clear" ? "screen cleared" : "screen stored";
    io_.out << Name(t) << ": " << done << '\n';
    return kDone;
}

}  // namespace cli
