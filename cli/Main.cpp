// tavrin-cli on the real adapter. --demo hands the whole command line to tavrin-cli-demo, the same program on the
// virtual bus, which lies beside it in the build and in the installed libexec folder.
#include <unistd.h>

#include <climits>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/'));
}

int RunOnDemoBus(char** argv) {
    const std::string folder = OwnFolder();
    for (const std::string& candidate :
         {folder + "/tavrin-cli-demo", folder + "/" TAVRIN_DEMO_FROM_BIN "/tavrin-cli-demo"}) {
        if (access(candidate.c_str(), X_OK) == 0) {
            execv(candidate.c_str(), argv);
            break;
        }
    }
    std::cerr << "tavrin-cli: the demo bus (tavrin-cli-demo) is missing beside this program: reinstall it\n";
    return cli::kNoAdapter;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string why;
    const auto options = cli::ParseArguments(args, why);
    if (options && options->demo_modules > 0 && !options->help && !options->version) return RunOnDemoBus(argv);
    if (options && !options->words.empty() && options->words[0] == "monitor") {
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
    }
    cli::Io io{std::cout, std::cerr, cli::SystemClockMicros, {}, &interrupted};
    return cli::Run(args, io);
}
