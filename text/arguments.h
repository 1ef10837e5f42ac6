#pragma once

#include <string>
#include <vector>

namespace vorlind {

// The arguments as a Windows program takes them: "/?" asks for the help, as with every Windows
// command.
std::vector<std::string> windowsArguments(std::vector<std::string> args);

}  // namespace vorlind
