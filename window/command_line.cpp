#include "command_line.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "version.h"

namespace vorlind {

namespace {

// The toolkit's options that take a value as the next argument.
constexpr std::array<std::string_view, 14> kToolkitValueOptions{
    "-platform",      "-platformpluginpath",
    "-platformtheme", "-plugin",
    "-qmljsdebugger", "-qwindowgeometry",
    "-qwindowicon",   "-qwindowtitle",
    "-session",       "-display",
    "-geometry",      "-style",
    "-stylesheet",    "-name"};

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
        const bool option = !optionsEnd && a.size() > 1 && a[0] == '-';
        if (!option) {
            if (request.folder) return refuse("one folder at most, not also '" + a + "'");
            request.folder = a;
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            request.action = StartRequest::Action::ShowHelp;
            return request;
        } else if (a == "--version") {
            request.action = StartRequest::Action::ShowVersion;
            return request;
        } else if (a == "--choose-folder") {
            request.chooseFolder = true;
        } else if (a.rfind("--", 0) == 0) {
            return refuse("unknown option '" + a + "'");
        } else if (std::find(kToolkitValueOptions.begin(), kToolkitValueOptions.end(), a) !=
                   kToolkitValueOptions.end()) {
            ++i;  // the toolkit's option and its value
        }
    }
    if (request.folder) request.chooseFolder = false;  // "Open with" passed the folder itself
    return request;
}

std::optional<std::string> enterFolder(const NativeName& folder) {
    std::error_code ec;
    std::filesystem::current_path(nativePath(folder), ec);
    if (!ec) return std::nullopt;
    return "cannot enter the folder '" + folder + "': " + ec.message();
}

std::string helpText() {
    return "Usage: vorlind [FOLDER]\n"
           "Opens the Vorlind window on FOLDER (by default the current folder). Its button\n"
           "repairs the size fields in the header of every TVC tape file (.cas) there.\n"
           "\n"
           "  --choose-folder  with no FOLDER, ask for one with the folder chooser first\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "The window toolkit's own options (such as -platform or -style) are taken too.\n"
           "To see what a repair would do first, use vorlind-check.\n";
}

std::string versionText() {
    return std::string("vorlind ") + kVersion + "\n";
}

}  // namespace vorlind
