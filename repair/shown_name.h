#pragma once

#include <string>
#include <string_view>

namespace vorlind {

bool isValidUtf8(std::string_view bytes);
void appendUtf8(std::string& out, char32_t c);

// How a file name reads in the window: the name itself when it is UTF-8, otherwise the bytes
// taken as Windows-1250, the code page TVC owners named their files in.
std::string shownName(std::string_view native);

}  // namespace vorlind
