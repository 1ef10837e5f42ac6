#pragma once

namespace vorlind::reader {

// The speeds read, as a factor of the tape's own: a recorder off by 15 % either way.
inline constexpr double kSlowest = 0.85;
inline constexpr double kFastest = 1.15;

}  // namespace vorlind::reader
