#pragma once

#include <string>

#include "ports.h"

namespace vorlind {

inline constexpr const char* kSeparatorLine = "*************************";

// " <count>  Hiba javítva." — that many faults were repaired.
std::string summaryLine(std::size_t repaired);

// The one user action: checks and repairs every listed file in list order, then closes the log
// with the separator and the count of repaired files.
void Command3_Click(Ports& ports);

}  // namespace vorlind
