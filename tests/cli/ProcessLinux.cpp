/*
 * Runs shell commands through popen and gathers what they print. RunCli and CommandOutput share
 * one helper, which reads the pipe to its end before pclose waits for the exit status.
 */
#include <sys/wait.h>

#include <cstdio>

#include "Process.h"

namespace {

/// What the shell command printed, and its exit status (-1 when it did not exit by itself).
std::string Output(const std::string& command, int& status) {
    std::string output;
    status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        const int raw = ::pclose(pipe);
        if (WIFEXITED(raw)) status = WEXITSTATUS(raw);
    }
    return output;
}

}  // namespace

std::string CommandOutput(const std::string& command) {
    int status = 0;
    return Output(command, status);
}

std::string ShellWord(const std::string& path) {
    std::string word = "'";
    // A quote inside closes the word, adds an escaped quote and opens the word again: a'b becomes
    // 'a'\''b'.
    for (const char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

Outcome RunCli(const std::string& arguments, const std::string& state_folder) {
    Outcome o{-1, {}};
    // The assignment before the program holds for that one run and leaves this process's
    // environment alone.
    o.out = Output(
        "XDG_STATE_HOME=" + ShellWord(state_folder) + " " + ShellWord(TAVRIN_CLI_PATH) + " " + arguments + " 2>&1",
        o.status);
    return o;
}
