#include "win32_program.h"

#include <string>

#include "form1_facts.h"
#include "win32_names.h"

namespace vorlind {

void Win32Program::reportError(int number) {
    ::MessageBoxW(window_, std::to_wstring(number).c_str(), widen(form::kErrorTitle).c_str(),
                  MB_OK | MB_ICONSTOP);
}

}  // namespace vorlind
