#include "win32_names.h"

#include <windows.h>

#include "shown_name.h"

namespace vorlind {

namespace {

// A name Windows keeps may hold a surrogate without its pair, which no UTF-8 can carry. Such a
// name is kept in the generalized UTF-8 that encodes each unit as it stands (WTF-8), so that it
// comes back to the very same name; every other name is plain UTF-8.
std::string generalizedUtf8(std::wstring_view utf16) {
    std::string out;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        appendUtf8(out, c);
    }
    return out;
}

std::wstring fromGeneralizedUtf8(std::string_view s) {
    std::wstring out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

}  // namespace

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
    if (n == 0) return fromGeneralizedUtf8(utf8);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16.data(),
                              static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    if (n == 0) return generalizedUtf8(utf16);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::wstring longPathForm(const std::wstring& full) {
    if (full.size() < MAX_PATH || full.starts_with(L"\\\\?\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring fullPath(const std::wstring& wide) {
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
    return full;
}

std::wstring systemPath(std::string_view utf8) {
    std::wstring wide = widen(utf8);
    // A relative name is as long as the working directory makes it; that one is asked for only
    // when the name could be too long with it.
    if (wide.size() < MAX_PATH / 2 && wide.size() + ::GetCurrentDirectoryW(0, nullptr) < MAX_PATH)
        return wide;
    return longPathForm(fullPath(wide));
}

}  // namespace vorlind
