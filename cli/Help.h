// The texts of --help.
#pragma once

#include <string>

namespace cli {

/// The help of one command, or of the program for an empty or unknown name.
std::string HelpText(const std::string& command);

}  // namespace cli
