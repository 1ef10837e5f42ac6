/*
 * Turns the program's arguments into a StartRequest and provides the help, version and
 * folder-error texts. readCommandLine decides from the arguments alone. folderProblem and
 * startsWithChooser then ask the file system, to test a named folder or to decide whether to ask
 * for one. Names shown in messages pass through terminalSafe, so a name cannot break or disguise a
 * line.
 */
#include "command_line.h"

#include "errors.h"
#include "listing.h"
#include "shown_name.h"
#include "version.h"

namespace vorlind {

namespace {

StartRequest refuse(std::string why) {
    StartRequest r;
    r.action = StartRequest::Action::Refuse;
    r.refusal = std::move(why);
    return r;
}

}  // namespace

StartRequest readCommandLine(const std::vector<std::string>& args) {
    StartRequest request;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is a folder name, not an option, and after "--" every argument is a folder.
        const bool option = !optionsEnd && a.size() > 1 && a[0] == '-';
        if (!option) {
            // Arguments are read in order, so a second folder is refused even when --help comes
            // after it.
            if (request.folder)
                return refuse("one folder at most, not also '" + terminalSafe(a) + "'");
            request.folder = a;
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            // Returns at once, so later arguments, even unknown ones, are never checked.
            request.action = StartRequest::Action::ShowHelp;
            return request;
        } else if (a == "--version") {
            request.action = StartRequest::Action::ShowVersion;
            return request;
        } else if (a == "--choose-folder") {
            request.chooseFolder = true;
        } else {
            return refuse("unknown option '" + terminalSafe(a) + "'");
        }
    }
    if (request.folder) request.chooseFolder = false;  // "Open with" passed the folder itself
    return request;
}

std::optional<std::string> folderProblem(const NativeName& folder, FileSystem& fs) {
    try {
        // Opening and closing at once only tests the folder. A RunError becomes the message, with
        // the name converted as the window shows it and passed through terminalSafe.
        fs.closeFolder(fs.openFolder(FileSystem::kWorkingFolder, folder));
        return std::nullopt;
    } catch (const RunError& e) {
        return "cannot open the folder '" + terminalSafe(shownName(folder)) +
               "': " + errorText(e.number());
    }
}

bool startsWithChooser(const StartRequest& request, FileSystem& fs) {
    if (request.chooseFolder) return true;
    if (request.folder) return false;
    // A folder that cannot be read whole may hold tapes: it opens as it is, and its press
    // reports the failure.
    const Listing here = listDirectory(fs, ".", false);
    // The chooser opens only when the working folder lists no entries and the listing reports no
    // error.
    return here.entries.empty() && !here.error;
}

std::string helpBoxText() {
    return "Vorlind repairs the size fields in the header of TVC tape files (.cas): every "
           "tape file of one folder, with one press of its button.\n"
           "\n"
           "To choose the folder: drop it on vorlind.exe, give it as the argument "
           "(vorlind.exe FOLDER), or start vorlind.exe in it. Started where there is no "
           "tape file, or with --choose-folder, Vorlind asks for the folder.\n"
           "\n"
           "A folder whose name begins with - follows -- (vorlind.exe -- -odd).\n"
           "\n"
           "To see what a repair would do first, use vorlind-check.exe.";
}

std::string helpText() {
    return "Usage: vorlind [FOLDER]\n"
           "Opens the Vorlind window on FOLDER (by default the current folder). Its button\n"
           "repairs the size fields in the header of every TVC tape file (.cas) there.\n"
           "With no FOLDER, in a folder that holds no tape file, it asks for one first.\n"
           "\n"
           "  --choose-folder  with no FOLDER, ask for one with the folder chooser first\n"
           "  -h, --help       show this text\n"
           "  --version        show the version\n"
           "\n"
           "A FOLDER whose name begins with '-' follows '--'.\n"
           "To see what a repair would do first, use vorlind-check.\n";
}

// Ends with a newline, as helpText does.
std::string versionText() {
    return std::string("vorlind ") + kVersion + "\n";
}

}  // namespace vorlind
