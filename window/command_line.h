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

// The program's arguments, after its name: all of them are its own, none the toolkit's.
StartRequest readCommandLine(const std::vector<std::string>& args);

// Whether the window can open the folder; otherwise why not, in words, the name shown as a
// terminal can take it. The program's working directory stays as it is.
std::optional<std::string> folderProblem(const NativeName& folder,
                                         FileSystem& fs = platformFileSystem());

// Whether the window first asks for its folder: asked to (--choose-folder), or started with no
// folder in one that holds no CAS file at all, as when it is double-clicked where it was
// unpacked or started from a menu. A folder with tapes opens at once.
bool startsWithChooser(const StartRequest& request, FileSystem& fs = platformFileSystem());

// The help for a terminal: columns in 80 characters.
std::string helpText();
// The help for a box (Windows, which gives a windowed program no terminal): paragraphs the box
// wraps itself, no columns.
std::string helpBoxText();
std::string versionText();

}  // namespace vorlind
