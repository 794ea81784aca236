// The built tavrin-cli started as a process, its output and exit status: ProcessLinux.cpp, ProcessWindows.cpp.
#pragma once

#include <string>

struct Outcome {
    int status;
    std::string out;  ///< standard output and standard error together
};

/// Runs the program with these arguments (as a shell reads them), its state folder set to STATE_FOLDER.
Outcome RunCli(const std::string& arguments, const std::string& state_folder);

/// What a command printed to standard output (the shell's own on each system).
std::string CommandOutput(const std::string& command);

/// A path as one word of the system's shell, whatever blanks or quotes it holds.
std::string ShellWord(const std::string& path);
