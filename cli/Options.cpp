// The command line, read with CLI11: each command with the options it takes; anything else is a usage error.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>

#include "cli/Cli.h"
#include "cli/CommandTable.h"

namespace cli {

namespace {

// Leaves the parsing to WholeNumber and adds the range, 1 to max inclusive: "0" and "4x" both give
// nullopt. The range is checked while the value is still a long, so the cast to int cuts nothing
// off.
std::optional<int> PositiveNumber(const std::string& text, int max) {
    const auto value = WholeNumber(text);
    if (!value || *value < 1 || *value > max) return std::nullopt;
    return static_cast<int>(*value);
}

/// The usage error for an option this command does not take.
std::string NotTaken(const std::string& option, const std::string& command) {
    // Cuts "--listen=x" down to "--listen"; without a '=' find gives npos and substr keeps the
    // whole text.
    const std::string name = option.substr(0, option.find('='));
    // An option that some command in the table takes is misplaced rather than unknown, and the
    // message says so.
    for (const CommandEntry& c : CommandTable()) {
        const auto has = [&](const std::vector<const char*>& list) {
            return std::any_of(list.begin(), list.end(), [&](const char* o) { return name == o; });
        };
        if (has(c.values) || has(c.flags) || (c.json && name == "--json")) {
            if (command.empty()) return name + " goes with a command";
            // Run finds ": see " in this message and then adds no hint of its own.
            return command + " takes no " + name + ": see tavrin-cli " + command + " --help";
        }
    }
    return "unknown option " + name;
}

}  // namespace

// The whole text must be one number that fits a long: from_chars stops at the first foreign
// character, so "4x" fails on end, and an overflow fails on ec. A minus sign passes, so callers
// check the range themselves. In base 16 "0x1F" loses its prefix and gives 31, while a bare "0x"
// keeps it and fails at the x.
std::optional<long> WholeNumber(std::string text, int base) {
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool Options::Has(const std::string& flag) const { return std::find(flags.begin(), flags.end(), flag) != flags.end(); }

bool Options::RunsUntilInterrupted() const {
    const CommandEntry* command = words.empty() ? nullptr : FindCommand(words[0]);
    return command != nullptr && command->until_interrupted;
}

int64_t SystemClockMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& why) {
    Options o;
    CLI::App app("tavrin-cli", "tavrin-cli");
    app.set_help_flag();           // the help texts are the program's own (Help.cpp)
    app.allow_extras();            // an unknown command or option is named below, in the program's words
    app.require_subcommand(0, 1);  // a command's words may be other commands' names: "get display offset"
    std::string demo, timeout;
    app.add_option("--demo", demo)->expected(0, 1)->default_str("1");
    app.add_option("--timeout", timeout);
    app.add_flag("--json", o.json);
    app.add_flag("-h,--help", o.help);
    app.add_flag("--version", o.version);
    app.add_option("words", o.words);  // no command: what stands there is not one

    // CLI11 holds references to these strings and writes them during parse; a map's entries stay
    // in place as more are added. Commands with an option of the same name share one entry.
    std::map<std::string, std::string> values;
    std::vector<std::string> words;
    const auto add_command = [&](const char* name) {
        CLI::App* command = app.add_subcommand(name);
        command->fallthrough();  // the options of every command may stand after its words
        command->set_help_flag();
        command->allow_extras();
        command->add_option("words", words);
        return command;
    };
    add_command("help");  // "help COMMAND": the command's help
    for (const CommandEntry& c : CommandTable()) {
        CLI::App* command = add_command(c.name);
        for (const char* name : c.values) command->add_option(name, values[name]);
        for (const char* name : c.flags) command->add_flag(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        if (c.json) command->add_flag("--json", o.json);
    }

    // After "--" every argument is a word, also one that starts with '-' (a display text).
    const auto options_end = std::find(args.begin(), args.end(), "--");
    // CLI11 takes this vector from its back, so the arguments before "--" go in last first: {"a",
    // "b", "--", "-c"} gives {"b", "a"}. The program's name must not be among them.
    std::vector<std::string> reversed(std::make_reverse_iterator(options_end), args.rend());
    // ArgumentMismatch derives from ParseError, so its handler has to stand first.
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string what = e.what();
        why = what.substr(0, what.find(':')) + " needs a value";
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        why = e.what();
        return std::nullopt;
    }

    const auto chosen = app.get_subcommands();
    const std::string command = chosen.empty() ? "" : chosen.front()->get_name();
    for (const std::string& extra : app.remaining(true)) {
        // A lone "-" stays a word.
        if (extra.size() > 1 && extra[0] == '-') {
            why = NotTaken(extra, command);
            return std::nullopt;
        }
    }
    if (!command.empty()) {
        // The command's name goes to the front, where Run looks it up; its own words follow, and
        // last what stood after "--".
        o.words.insert(o.words.begin(), command);
        o.words.insert(o.words.end(), words.begin(), words.end());
        for (const std::string& extra : chosen.front()->remaining()) o.words.push_back(extra);
        if (const CommandEntry* c = FindCommand(command)) {
            // The app itself accepts --json whatever the command, so a command without it is
            // refused here.
            if (app.count("--json") > 0 && !c->json) {
                why = NotTaken("--json", command);
                return std::nullopt;
            }
            for (const char* name : c->values) {
                // By now values has an entry for every option name, given or not; copying just
                // those given lets a lookup in o.values tell that an option is absent, as Serve
                // does for --listen.
                if (chosen.front()->count(name) > 0) o.values[name] = values[name];
            }
            for (const char* name : c->flags) {
                if (chosen.front()->count(name) > 0) o.flags.push_back(name);
            }
        }
    }
    if (options_end != args.end()) o.words.insert(o.words.end(), options_end + 1, args.end());
    if (app.count("--demo") > 0) {
        // An empty text counts as 1, so --demo alone asks for one module of each type.
        const auto n = PositiveNumber(demo.empty() ? "1" : demo, 40);
        if (!n) {
            why = "--demo=N takes 1 to 40 modules of each type";
            return std::nullopt;
        }
        o.demo_modules = *n;
    }
    if (app.count("--timeout") > 0) {
        const auto millis = PositiveNumber(timeout, 60000);
        if (!millis) {
            why = "--timeout takes milliseconds, 1 to 60000";
            return std::nullopt;
        }
        o.timeout_millis = *millis;
    }
    return o;
}

}  // namespace cli
