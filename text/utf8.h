#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlind {

// The one place that reads and writes UTF-8, and its generalized form WTF-8.

bool isValidUtf8(std::string_view bytes);
// The character that starts at `at`, and how many bytes it takes; 0 where the bytes there are
// not UTF-8.
std::size_t decodeUtf8(std::string_view bytes, std::size_t at, char32_t& c);
void appendUtf8(std::string& out, char32_t c);

// A name Windows keeps may hold a surrogate without its pair, which no UTF-8 can carry. Such a
// name is kept in the generalized UTF-8 that encodes each unit as it stands (WTF-8), so that it
// comes back to the very same name; every other name is plain UTF-8.
std::string wtf8FromUtf16(std::u16string_view utf16);
std::u16string utf16FromWtf8(std::string_view wtf8);

}  // namespace vorlind
