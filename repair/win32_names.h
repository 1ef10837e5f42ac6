#pragma once

#include <string>
#include <string_view>

namespace vorlind {

// Windows names are UTF-16; the core keeps them as UTF-8.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace vorlind
