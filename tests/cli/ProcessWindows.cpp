#include <cstdio>
#include <cstdlib>

#include "Process.h"

namespace {

std::string Output(const std::string& command, int& status) {
    std::string output;
    status = -1;
    // cmd /c takes away the first and the last quote of a line that begins with one: a pair of its own keeps the
    // command's quotes as they are.
    if (FILE* pipe = ::_popen(("\"" + command + "\"").c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        status = ::_pclose(pipe);
    }
    return output;
}

}  // namespace

std::string CommandOutput(const std::string& command) {
    int status = 0;
    return Output(command, status);
}

// Windows' file names hold no double quote.
std::string ShellWord(const std::string& path) { return "\"" + path + "\""; }

// The demo bus keeps its state below %LOCALAPPDATA%, which the program inherits from this process.
Outcome RunCli(const std::string& arguments, const std::string& state_folder) {
    _putenv_s("LOCALAPPDATA", state_folder.c_str());
    Outcome o{-1, {}};
    o.out = Output(ShellWord(TAVRIN_CLI_PATH) + " " + arguments + " 2>&1", o.status);
    return o;
}
