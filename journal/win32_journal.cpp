/*
 * Picks the journal's path on Windows: VORLIND_JOURNAL as given, else Vorlind\repairs.jsonl in
 * LOCALAPPDATA or the known local application data folder, else an empty name.
 */
#include <shlobj.h>
#include <windows.h>

#include "journal.h"
#include "win32_names.h"

namespace vorlind {

namespace {

std::wstring variable(const wchar_t* name) {
    const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    // The sizing call counts the terminating null; the filling call returns the length without it,
    // so resize trims that null.
    value.resize(::GetEnvironmentVariableW(name, value.data(), n));
    return value;
}

}  // namespace

NativeName journalPath() {
    if (const std::wstring path = variable(L"VORLIND_JOURNAL"); !path.empty()) return narrow(path);
    std::wstring local = variable(L"LOCALAPPDATA");
    if (local.empty()) {
        PWSTR known = nullptr;
        if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK)
            local = known;
        ::CoTaskMemFree(known);
    }
    if (local.empty()) return {};
    return joinPath(narrow(local), "Vorlind\\repairs.jsonl");
}

}  // namespace vorlind
