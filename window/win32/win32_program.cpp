#include "win32_program.h"

#include <string>

#include "form1_facts.h"
#include "win32_names.h"

namespace vorlind {

void Win32Program::reportError(int number) {
    ::MessageBoxW(window_, std::to_wstring(number).c_str(), widen(form::kErrorTitle).c_str(),
                  MB_OK | MB_ICONSTOP);
}

namespace {

// One argument as the C runtime reads it back from a command line: in quotes, a quote escaped,
// and backslashes doubled where a quote follows them (a folder "C:\" ends in one).
std::wstring asArgument(const std::wstring& argument) {
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    return q.append(backslashes * 2, L'\\').append(L"\"");
}

}  // namespace

void Win32Program::startAnother(const NativeName& folder) {
    std::wstring program(32768, L'\0');
    program.resize(::GetModuleFileNameW(nullptr, program.data(), 32768));
    // "--": a folder whose name begins with '-' is no option.
    std::wstring line = asArgument(program) + L" -- " + asArgument(widen(folder));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &started)) {
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
    }
}

}  // namespace vorlind
