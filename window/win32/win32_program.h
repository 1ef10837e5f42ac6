#pragma once

#include <windows.h>

#include "program_end.h"

namespace vorlind {

// The error report as a modal message box: the number, title "Vorlind", stop icon, OK.
class Win32Program final : public EndingProgram {
public:
    using EndingProgram::EndingProgram;

    void setWindow(HWND window) { window_ = window; }
    void reportError(int number) override;

private:
    HWND window_ = nullptr;
};

}  // namespace vorlind
