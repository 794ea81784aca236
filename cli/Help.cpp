#include "cli/Help.h"

#include "cli/CommandTable.h"

namespace cli {

namespace {

constexpr size_t kSummaryColumn = 36;

const char* const kProgramHelpFormat = R"(Usage: tavrin-cli [OPTIONS] COMMAND [ARGUMENTS]

Configures and tests the Tavrin CAN bus panel modules through a Mirelo USB adapter.

Commands:
%s
Options:
  --demo[=N]      work on a virtual bus with N modules of each type (default 1), kept between runs
  --timeout MS    how long to wait for an answer (default 500)
  --json          %j
  --node N        the module's node-ID, instead of finding the module of the type
  --help          this text; 'tavrin-cli COMMAND --help' explains a command
  --version       the program's version

Exit status: 0 done, 1 no answer, no such module or frames lost, 2 usage or a value that cannot be sent, 3 no
adapter or it cannot be opened.
)";

}  // namespace

std::string HelpText(const std::string& command) {
    if (const CommandEntry* entry = FindCommand(command)) return entry->help;
    std::string list;
    for (const CommandEntry& entry : CommandTable()) {
        std::string line = std::string("  ") + entry.synopsis;
        line.resize(kSummaryColumn, ' ');
        list += line + entry.summary + "\n";
    }
    // The commands that take --json, from the table that says so.
    std::string json;
    for (const CommandEntry& entry : CommandTable()) {
        if (entry.json) json += std::string(json.empty() ? "" : ", ") + entry.name;
    }
    std::string text = kProgramHelpFormat;
    text.replace(text.find("%j"), 2, "JSON objects instead of text (" + json + ")");
    text.replace(text.find("%s"), 2, list);
    return text;
}

}  // namespace cli
