/*
 * Starts the program: reads the command line, answers help, version or a refused request with a
 * message box, and otherwise opens the window on a folder. The folder is the given one or the
 * working folder, checked first, and is possibly replaced by one chosen in the dialog. The loop
 * then lets the window take its own keys before the usual translate and dispatch.
 */
#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "command_line.h"
#include "folder_chooser.h"
#include "form1.h"
#include "form1_facts.h"
#include "win32_names.h"
#include "win32_program.h"

namespace {

// A GUI program has no console: what the command line is told goes into a box.
int tell(const std::string& text, UINT icon, int status) {
    ::MessageBoxW(nullptr, vorlind::widen(text).c_str(),
                  vorlind::widen(vorlind::form::kErrorTitle).c_str(), MB_OK | icon);
    return status;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A folder dropped on the program in Explorer arrives as its one argument.
    std::vector<std::string> args;
    // __wargv holds the wide arguments as the C runtime split them; index 0, the program itself,
    // is skipped.
    for (int i = 1; i < __argc; ++i) args.push_back(vorlind::narrow(__wargv[i]));
    const vorlind::StartRequest request =
        vorlind::readCommandLine(vorlind::windowsArguments(std::move(args)));
    using Action = vorlind::StartRequest::Action;
    switch (request.action) {
        case Action::ShowHelp:
            return tell(vorlind::helpBoxText(), MB_ICONINFORMATION, 0);
        case Action::ShowVersion:
            return tell(vorlind::versionText(), MB_ICONINFORMATION, 0);
        case Action::Refuse:
            return tell(request.refusal, MB_ICONSTOP, 2);
        case Action::OpenWindow:
            break;
    }
    vorlind::NativeName folder = request.folder.value_or(".");
    // The folder from the command line is checked before any dialog is shown, so a bad one fails
    // with status 2 at once.
    if (const auto why = vorlind::folderProblem(folder)) return tell(*why, MB_ICONSTOP, 2);
    if (vorlind::startsWithChooser(request)) {
        const auto chosen = vorlind::chooseFolderWithDialog();
        // Cancelling ends the program quietly with status 0.
        if (!chosen) return 0;  // cancelled
        if (const auto why = vorlind::folderProblem(*chosen)) return tell(*why, MB_ICONSTOP, 2);
        folder = *chosen;
    }

    vorlind::Win32Program program;
    // The constructor shows the window and lists the folder before the loop starts.
    vorlind::Form1 form(program, vorlind::platformFileSystem(), vorlind::platformJournal(), folder);
    MSG message;
    // GetMessageW gives 0 on WM_QUIT and -1 on an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.takeKey(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
