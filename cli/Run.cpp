/*
 * Turns the arguments into an exit status: it parses them, answers version and help, refuses an
 * unknown command, and only then builds Commands and runs it. Usage errors go to io.err with
 * kUsage, answers to io.out.
 */
#include "Version.h"
#include "cli/Cli.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Help.h"

namespace cli {

int Run(const std::vector<std::string>& args, Io& io) {
    std::string why;
    const auto options = ParseArguments(args, why);
    if (!options) {
        io.err << "tavrin-cli: " << why << (why.find(": see ") == std::string::npos ? ": see tavrin-cli --help" : "")
               << '\n';
        return kUsage;
    }
    if (options->version) {
        io.out << "tavrin-cli " << TAVRIN_VERSION << '\n';
        return kDone;
    }
    const std::vector<std::string>& words = options->words;
    // "help serve" gives the text for serve; "help" or --help alone passes an empty name.
    if (words.empty() || words[0] == "help") {
        if (!options->help && words.empty()) {
            io.err << "tavrin-cli: no command given: see tavrin-cli --help\n";
            return kUsage;
        }
        io.out << HelpText(words.size() > 1 ? words[1] : "");
        return kDone;
    }
    if (FindCommand(words[0]) == nullptr) {
        io.err << "tavrin-cli: unknown command '" << words[0] << "': see tavrin-cli --help\n";
        return kUsage;
    }
    // Comes after the lookup, so --help with an unknown command is still an error.
    if (options->help) {
        io.out << HelpText(words[0]);
        return kDone;
    }
    Commands commands(io, *options);
    return commands.Run();
}

}  // namespace cli
