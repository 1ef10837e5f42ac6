#pragma once

#include <windows.h>

#include <functional>

#include "file_system.h"
#include "program_end.h"

namespace vorlind {

// The error report as a modal message box: the number, title "Vorlind", stop icon, OK; and
// another window of the program, started on a folder dropped on this one.
class Win32Program final : public EndingProgram {
public:
    using EndingProgram::EndingProgram;
    // Starts the program again on a folder, as a process of its own; tests put a stand-in.
    using Launch = std::function<void(const NativeName& folder)>;

    void setWindow(HWND window) { window_ = window; }
    void reportError(int number) override;
    void openWindowOn(const NativeName& folder) { launch(folder); }

    Launch launch = startAnother;

private:
    static void startAnother(const NativeName& folder);

    HWND window_ = nullptr;
};

}  // namespace vorlind
