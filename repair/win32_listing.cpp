#include <windows.h>

#include "listing.h"
#include "win32_names.h"

namespace vorlind {

std::vector<FileEntry> listWorkingDirectory() {
    std::vector<NativeName> names;
    WIN32_FIND_DATAW found;
    // Every name, matched here by its long form: a "*.cas" pattern would also match names such
    // as "long.cass" through their 8.3 short names.
    HANDLE search = ::FindFirstFileExW(L"*", FindExInfoBasic, &found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return {};
    constexpr DWORD kSkipped =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if (found.dwFileAttributes & kSkipped) continue;
        std::string name = narrow(found.cFileName);
        if (isListedName(name)) names.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return makeFileList(std::move(names));
}

}  // namespace vorlind
