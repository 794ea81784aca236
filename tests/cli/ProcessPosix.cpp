/*
 * Hands each command line to the shell through popen and collects its output until the pipe ends;
 * pclose then waits for the command.
 */
#include <sys/wait.h>

#include <cstdio>

#include "Process.h"

std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

Outcome RunCli(const std::string& arguments, const std::string& state_folder) {
    const std::string command = "XDG_STATE_HOME='" + state_folder + "' " TAVRIN_CLI_PATH " " + arguments + " 2>&1";
    // Stays like this, with no output, when popen fails.
    Outcome o{-1, {}};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, n);
        const int raw = ::pclose(pipe);
        // pclose gives a wait status, not the exit code: exit(3) has to be unpacked to 3.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return o;
}
