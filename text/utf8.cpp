/*
 * Encodes and decodes UTF-8 one code point at a time and converts between UTF-16 and WTF-8.
 * decodeUtf8 is the strict reader, and isValidUtf8 loops over it. appendUtf8 encodes whatever
 * value it is given without checking it, which lets wtf8FromUtf16 write a lone surrogate.
 * utf16FromWtf8 reads such a surrogate back with a lenient decoder of its own.
 */
#include "utf8.h"

#include <cstdint>

namespace vorlind {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0080 to U+07FF take two bytes: 0xE9 gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// i must be below s.size(). The lead byte sets the length, and 0 is returned for a bad lead byte,
// a sequence cut off by the end, a byte that is not a continuation, an overlong form, a surrogate,
// or a value past U+10FFFF.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& c) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    std::size_t len;
    if (b < 0x80) {
        c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto cb = static_cast<std::uint8_t>(s[i + k]);
        if ((cb & 0xC0) != 0x80) return 0;
        c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, which is below the 0x80 minimum for two bytes, so it is refused.
    if (c < kMinForLength[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    return len;
}

// Empty text counts as valid UTF-8.
bool isValidUtf8(std::string_view s) {
    char32_t c;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = decodeUtf8(s, i, c);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string wtf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        // Only a high surrogate followed by a low one combines; an unpaired unit goes to
        // appendUtf8 as its own three-byte form.
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        appendUtf8(out, c);
    }
    return out;
}

std::u16string utf16FromWtf8(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        // Leniently: a surrogate encoded alone is what WTF-8 is for.
        const auto b = static_cast<unsigned char>(s[i]);
        // The length comes from the lead byte alone, and the mask 0x7F >> n keeps 5, 4 or 3 bits
        // for n = 2, 3 or 4.
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? char32_t{b} : static_cast<char32_t>(b & (0x7Fu >> n));
        // A sequence cut short by the end stops here, and i then passes s.size(), which ends the
        // outer loop.
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace vorlind
