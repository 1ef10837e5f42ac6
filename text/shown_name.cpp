#include "shown_name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace vorlind {

namespace {

// Windows-1250, bytes 0x80 to 0xFF; U+FFFD stands for the five bytes the code page leaves unused.
constexpr std::array<char16_t, 128> kCp1250High = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

}  // namespace

std::string terminalSafe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char escaped[8];
    for (std::size_t i = 0; i < text.size();) {
        char32_t c;
        const std::size_t len = decodeUtf8(text, i, c);
        const bool control = len == 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F);
        // The embeddings, overrides and isolates; the marks that turn neutral characters
        // (left-to-right, right-to-left, Arabic); the line and paragraph separators, which some
        // terminals and text boxes break a line at.
        const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                          c == 0x200E || c == 0x200F || c == 0x061C || c == 0x2028 ||
                          c == 0x2029;
        if (len != 0 && !control && !bidi) {
            out.append(text.substr(i, len));
        } else if (bidi && len != 0) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            // A control character, or a byte that is not UTF-8, byte by byte.
            for (std::size_t k = 0; k < std::max<std::size_t>(len, 1); ++k) {
                std::snprintf(escaped, sizeof escaped, "\\x%02X",
                              static_cast<unsigned>(static_cast<std::uint8_t>(text[i + k])));
                out += escaped;
            }
        }
        i += std::max<std::size_t>(len, 1);
    }
    return out;
}

std::string shownName(std::string_view native) {
    if (isValidUtf8(native)) return std::string(native);
    std::string out;
    out.reserve(native.size() * 2);
    for (const char ch : native) {
        const auto b = static_cast<std::uint8_t>(ch);
        appendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kCp1250High[b - 0x80]});
    }
    return out;
}

}  // namespace vorlind
