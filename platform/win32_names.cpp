/*
 * Converts names between the core's UTF-8 and the UTF-16 Windows uses, and shapes paths for the
 * Windows file functions. widen and narrow try a strict conversion first and fall back to the
 * generalized form, so an unpaired surrogate survives a round trip. systemPath makes a name full
 * and prefixed only when it may reach MAX_PATH.
 */
#include "win32_names.h"

#include <windows.h>

#include <array>
#include <optional>

#include "file_system.h"
#include "utf8.h"

namespace vorlind {

namespace {

std::wstring fromGeneralizedUtf8(std::string_view s) {
    const std::u16string units = utf16FromWtf8(s);
    return std::wstring(units.begin(), units.end());
}

std::string generalizedUtf8(std::wstring_view utf16) {
    return wtf8FromUtf16(std::u16string(utf16.begin(), utf16.end()));
}

}  // namespace

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, 0);
    // The strict pass returns 0 on malformed input, such as an unpaired surrogate, and the
    // generalized decoder takes that case. The input has already passed the strict check, so the
    // second call below needs no flag.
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
    // Mirrors widen: unpaired surrogates fail the strict pass and are written as generalized
    // UTF-8.
    if (n == 0) return generalizedUtf8(utf16);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                          nullptr, nullptr);
    return out;
}

std::wstring longPathForm(const std::wstring& full) {
    // A path under MAX_PATH (260) units, or one already prefixed, comes back unchanged. A long
    // share path "\\srv\s\..." becomes "\\?\UNC\srv\s\...".
    if (full.size() < MAX_PATH || full.starts_with(L"\\\\?\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring fullPath(const std::wstring& wide) {
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    // The sizing call counts the terminator but the filling call does not, so this resize drops
    // it.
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

std::span<const IdentityField> identityFields() {
    static constexpr std::array<IdentityField, 1> kFields{{{"index", &FileId::index}}};
    return kFields;
}

std::string exactNameBytes(const NativeName& name) {
    std::string bytes;
    for (const wchar_t unit : widen(name)) {
        // Each unit goes low byte first: L'A' (0x0041) gives 0x41, 0x00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

std::optional<NativeName> nameFromExactBytes(std::string_view bytes) {
    // An odd byte count cannot be whole units, so it yields no name.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::wstring units;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        units += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return narrow(units);
}

}  // namespace vorlind
