#pragma once

namespace vorlind::reader {

// The speeds read, as a factor of the tape's own: a deck off by a quarter either way.
inline constexpr double kSlowest = 0.75;
inline constexpr double kFastest = 1.25;

}  // namespace vorlind::reader
