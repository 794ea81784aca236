// tavrin-cli on the real adapter. --demo hands the whole command line to tavrin-cli-demo, the same program on the
// virtual bus, which lies beside it in the build and in the installed libexec folder.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "cli/Platform.h"

namespace platform = cli::platform;

namespace {

volatile std::sig_atomic_t interrupted = 0;

int RunOnDemoBus(std::vector<std::string> args) {
    const std::filesystem::path folder = platform::OwnFolder();
    const std::string demo = platform::ProgramFile("tavrin-cli-demo");
    for (const auto& candidate : {folder / demo, folder / TAVRIN_DEMO_FROM_BIN / demo}) {
        args[0] = candidate.string();
        int status = cli::kNoAdapter;
        if (platform::RunInstead(candidate, args, status)) return status;
    }
    std::cerr << "tavrin-cli: the demo bus (tavrin-cli-demo) is missing beside this program: reinstall it\n";
    return cli::kNoAdapter;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> command_line = platform::Arguments(argc, argv);
    const std::vector<std::string> args(command_line.begin() + 1, command_line.end());
    std::string why;
    const auto options = cli::ParseArguments(args, why);
    if (options && options->demo_modules > 0 && !options->help && !options->version) return RunOnDemoBus(command_line);
    if (options && options->RunsUntilInterrupted()) platform::SetOnInterrupt(&interrupted);
    cli::Io io{std::cout, std::cerr, cli::SystemClockMicros, {}, &interrupted, platform::OutputIsTerminal()};
    return cli::Run(args, io);
}
