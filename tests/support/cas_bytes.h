#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "temp_dir.h"

// Contents of tape files for tests.
namespace vorlind::test {

// A tape file of the given length whose five size fields hold the given values; every other
// byte but the tape's marks (file type 0x11 at 0, 0 at 128) carries a pattern, so a stray write
// shows.
Bytes casBytes(std::int64_t length, std::uint8_t blockLow, std::uint8_t blockHigh,
               std::uint8_t lastBlockBytes, std::uint8_t programLow, std::uint8_t programHigh);
// The contents with some bytes put over them from an offset on: a tape's marks overwritten, say.
Bytes over(Bytes b, std::size_t offset, std::string_view bytes);
// Contents of the given length with a sound header.
Bytes soundCas(std::int64_t length);
// Contents of the given length whose block group and program length are both wrong.
Bytes brokenCas(std::int64_t length);

}  // namespace vorlind::test
