#pragma once

#include <algorithm>
#include <string_view>

namespace vorlind {

// A letter A-Z as its small form, every other byte as it is: names are compared so in ASCII
// alone, whatever the locale, and the bytes of UTF-8 letters stay as they are.
constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `name` ends with `suffix` (in small letters) in any letter case.
constexpr bool endsWithAnyCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const auto tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char c, char s) { return lowerAscii(c) == s; });
}

}  // namespace vorlind
