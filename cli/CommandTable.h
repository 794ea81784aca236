// The commands of tavrin-cli, each described once.
#pragma once

#include <string>
#include <vector>

namespace cli {

class Commands;

struct CommandEntry {
    const char* name;
    int (Commands::*run)();
    std::vector<const char*> values;  ///< options that take a value
    std::vector<const char*> flags;   ///< options that take none
    bool json;                        ///< whether --json goes with it
    bool until_interrupted;           ///< it runs until Ctrl-C or SIGTERM (or its own end), which end it cleanly
    const char* synopsis;             ///< the command and its words in the program's help: "get TYPE PARAM"
    const char* summary;              ///< what it does, in the program's help
    const char* help;                 ///< its own --help
};

/// Every command, in the order the program's help lists them. --demo, --timeout, --help and --version go with
/// every one.
const std::vector<CommandEntry>& CommandTable();

/// The command of that name; none for any other word.
const CommandEntry* FindCommand(const std::string& name);

}  // namespace cli
