#include <algorithm>
#include <charconv>
#include <chrono>

#include "cli/Cli.h"

namespace cli {

namespace {

const char* const kValueOptions[] = {"--timeout", "--node",    "--wait",  "--line",
                                     "--column",  "--seconds", "--count", "--log"};
const char* const kFlagOptions[] = {"--json", "--decode", "--dry-run", "--help", "--version"};

bool Listed(const std::string& name, const char* const* begin, const char* const* end) {
    return std::find_if(begin, end, [&](const char* o) { return name == o; }) != end;
}

std::optional<int> PositiveNumber(const std::string& text, int max) {
    const auto value = WholeNumber(text);
    if (!value || *value < 1 || *value > max) return std::nullopt;
    return static_cast<int>(*value);
}

bool TakeGlobal(Options& o, const std::string& name, const std::string& value, std::string& why) {
    if (name == "--timeout") {
        const auto millis = PositiveNumber(value, 60000);
        if (!millis) why = "--timeout takes milliseconds, 1 to 60000";
        o.timeout_millis = millis.value_or(0);
        return millis.has_value();
    }
    o.values[name] = value;
    return true;
}

}  // namespace

std::optional<long> WholeNumber(std::string text, int base) {
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool Options::Has(const std::string& flag) const { return std::find(flags.begin(), flags.end(), flag) != flags.end(); }

int64_t SystemClockMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& why) {
    Options o;
    bool options_end = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            o.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name == "-h" || name == "--help") {
            o.help = true;
        } else if (name == "--demo") {
            const auto n =
                equals == std::string::npos ? std::optional<int>(1) : PositiveNumber(arg.substr(equals + 1), 40);
            if (!n) {
                why = "--demo=N takes 1 to 40 modules of each type";
                return std::nullopt;
            }
            o.demo_modules = *n;
        } else if (Listed(name, std::begin(kFlagOptions), std::end(kFlagOptions)) && equals == std::string::npos) {
            if (name == "--json") o.json = true;
            if (name == "--version") o.version = true;
            if (name == "--decode" || name == "--dry-run") o.flags.push_back(name);
        } else if (Listed(name, std::begin(kValueOptions), std::end(kValueOptions))) {
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                why = name + " needs a value";
                return std::nullopt;
            }
            if (!TakeGlobal(o, name, value, why)) return std::nullopt;
        } else {
            why = "unknown option " + name;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace cli
