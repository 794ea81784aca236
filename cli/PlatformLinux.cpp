/*
 * Answers the program's questions to the system from the environment, /proc and POSIX calls. An
 * interrupt travels through one shared pointer: SetOnInterrupt stores it, and the signal handler
 * does no more than write 1 through it.
 */
#include <unistd.h>

#include <cstdlib>

#include "cli/Platform.h"

namespace cli::platform {

namespace {
volatile std::sig_atomic_t* interrupt_flag = nullptr;
void OnSignal(int) { *interrupt_flag = 1; }
}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    if (argc < 1) return {"tavrin-cli"};
    return {argv, argv + argc};
}

std::filesystem::path OwnFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(".") : self.parent_path();
}

// execv replaces this process and comes back only on failure, so the last line is reached just
// then; status is never set.
bool RunInstead(const std::filesystem::path& path, const std::vector<std::string>& args, int&) {
    if (access(path.c_str(), X_OK) != 0) return false;
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    return false;
}

std::string ProgramFile(const std::string& name) { return name; }

std::filesystem::path StateFolder() {
    // A relative or empty value fails the '/' test and is passed over, here and for HOME.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') return state;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".local" / "state";
    }
    return {};
}

const char* HidLibraryAdvice() { return "check that hidapi is installed"; }

void SetOnInterrupt(volatile std::sig_atomic_t* flag) {
    // Stored before the handlers are installed, since OnSignal writes through it from the first
    // signal on.
    interrupt_flag = flag;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
}

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace cli::platform
