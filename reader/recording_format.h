#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorlind::reader {

// The sound format a file's first bytes say it is in ("WAV", "FLAC", "MP3", "Ogg Vorbis",
// "AIFF"...), for a file given as a tape or a recording that is something else; none where the
// bytes are of no sound format known here. Only WAV is read.
std::optional<std::string> recordingFormat(std::span<const std::uint8_t> first);

}  // namespace vorlind::reader
