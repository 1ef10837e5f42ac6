#include "win32_wildcards.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "file_system.h"
#include "win32_names.h"

namespace vorlind::check {

namespace {

// Whether a name matches a pattern of `*` (any run of characters) and `?` (any one), both in
// capitals. The long name alone is matched: FindFirstFileW's own matching would let "*.cas"
// through to "long.cass" by its 8.3 short name.
bool matches(std::wstring_view name, std::wstring_view pattern) {
    std::size_t n = 0, p = 0, starAt = std::wstring_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starAt = p++;
            resume = n;
        } else if (starAt != std::wstring_view::npos) {
            p = starAt + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::wstring capitals(std::wstring s) {
    if (!s.empty()) ::CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// The names in `folder` (as typed, "" for the working folder) that match `pattern`.
std::vector<std::string> matching(const std::string& folder, const std::string& pattern) {
    const std::wstring wanted = capitals(widen(pattern));
    std::vector<std::pair<std::wstring, std::string>> found;  // by capitals, for the order
    WIN32_FIND_DATAW entry{};
    HANDLE find =
        ::FindFirstFileExW(systemPath(joinPath(folder.empty() ? "." : folder, "*")).c_str(),
                           FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return {};
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        std::wstring key = capitals(std::wstring(name));
        if (!matches(key, wanted)) continue;
        const std::string utf8 = narrow(name);
        found.emplace_back(std::move(key), folder.empty() ? utf8 : folder + utf8);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(std::move(f.second));
    return paths;
}

}  // namespace

std::vector<std::string> expandWildcards(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    bool optionsEnd = false;
    bool valueNext = false;  // the OUTDIR of --wav is a folder to make, not a pattern
    for (const std::string& a : args) {
        const bool option = !optionsEnd && a.size() > 1 && a[0] == '-';
        if (option || valueNext) {
            out.push_back(a);
            if (a == "--") optionsEnd = true;
            valueNext = option && a == "--wav";
            continue;
        }
        const std::size_t cut = a.find_last_of("\\/:");
        const std::size_t base = cut == std::string::npos ? 0 : cut + 1;
        const std::string_view name = std::string_view(a).substr(base);
        if (name.find_first_of("*?") == std::string_view::npos ||
            a.substr(0, base).find_first_of("*?") != std::string::npos) {
            out.push_back(a);
            continue;
        }
        std::vector<std::string> found = matching(a.substr(0, base), std::string(name));
        if (found.empty()) {
            out.push_back(a);
        } else {
            out.insert(out.end(), found.begin(), found.end());
        }
    }
    return out;
}

}  // namespace vorlind::check
