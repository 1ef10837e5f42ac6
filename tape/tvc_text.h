#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlind {

// The TVC's characters, as its tapes carry names: ASCII, with the 18 Hungarian accented letters
// at 0x00-0x08 (Á É Í Ó Ö Ő Ú Ü Ű) and 0x10-0x18 (á é í ó ö ő ú ü ű).

// A tape name is 10 characters at most.
inline constexpr std::size_t kTapeNameLength = 10;

// The tape name for a file named `utf8` (its name without folder or extension): its first ten
// characters in TVC characters, a character with no TVC form as '_'; one space for an empty
// name, as the TVC's own nameless save.
std::vector<std::uint8_t> tapeNameOf(std::string_view utf8);

// A tape name as a file name (UTF-8): the accented letters as themselves, characters no file
// name may hold (control characters, / \ : * ? " < > |) as '_', spaces and dots at either end
// dropped; none where nothing is left or the name is one Windows keeps for a device (CON, NUL,
// COM1...).
std::optional<std::string> fileNameOf(std::span<const std::uint8_t> tapeName);

}  // namespace vorlind
