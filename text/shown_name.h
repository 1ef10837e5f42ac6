#pragma once

#include <string>
#include <string_view>

#include "utf8.h"

namespace vorlind {

// How a file name reads in the window: the name itself when it is UTF-8, otherwise the bytes
// taken as Windows-1250, the code page TVC owners named their files in.
std::string shownName(std::string_view native);

// Text as a terminal may be given it: a control character (below 0x20, 0x7F and the C1
// controls) or a byte that is not UTF-8 as \xNN, a bidirectional control or mark, or a line or
// paragraph separator, as \u202E, so that no name can break, add or disguise a line.
std::string terminalSafe(std::string_view text);

}  // namespace vorlind
