// What tavrin-cli needs of the operating system: where it lies, how it hands over to the demo program, where the
// demo bus keeps its state and how an interrupt reaches it. PlatformLinux.cpp and PlatformWindows.cpp.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace cli::platform {

/// The command line as UTF-8, the program's name first (never empty). From now on the console also takes UTF-8,
/// and standard output and error end their lines in "\n" alone, as on Linux.
std::vector<std::string> Arguments(int argc, char** argv);

/// The folder of the running program.
std::filesystem::path OwnFolder();

/// Runs the program at PATH with these arguments (the program's name first) in place of this one; returns only
/// on failure, or, where the system cannot replace a process, with the other program's exit status.
/// False when it could not be started.
bool RunInstead(const std::filesystem::path& path, const std::vector<std::string>& args, int& status);

/// The file name of a program as this system names it ("tavrin-cli-demo", "tavrin-cli-demo.exe").
std::string ProgramFile(const std::string& name);

/// The user's folder for state that programs keep between runs; empty when the environment names none.
std::filesystem::path StateFolder();

/// What to do when the HID library cannot start, for "the HID library cannot be started: ...".
const char* HidLibraryAdvice();

/// True when standard output is a terminal, where a table may be drawn anew in place.
bool OutputIsTerminal();

/// Ctrl-C, and SIGTERM or closing the console, set FLAG.
void SetOnInterrupt(volatile std::sig_atomic_t* flag);

}  // namespace cli::platform
