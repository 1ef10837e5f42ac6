#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_system.h"

namespace vorlind {

// What the command line asks of the program. With no argument it opens its window on the
// folder it was started in, as it always has.
struct StartRequest {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
    Action action = Action::OpenWindow;
    std::optional<NativeName> folder;  // the folder to work in; none: the current one
    bool chooseFolder = false;         // with no folder given, ask for one first
    std::string refusal;               // why the command line was refused
};

// The program's own arguments, after its name. Options of one dash (-platform offscreen,
// -style fusion) are the window toolkit's, and left to it.
StartRequest readCommandLine(const std::vector<std::string>& args);

// Makes the folder the working directory; otherwise says why it cannot.
std::optional<std::string> enterFolder(const NativeName& folder);

std::string helpText();
std::string versionText();

}  // namespace vorlind
