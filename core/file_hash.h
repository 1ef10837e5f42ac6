#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vorlind {

// A whole file's bytes as 32 hexadecimal digits (XXH3, 128 bits): what the journal keeps of a
// file as a repair leaves it, so that an undo writes only into those very bytes.
std::string fileHash(std::span<const std::uint8_t> bytes);

}  // namespace vorlind
