/*
 * Names a sound file's format from magic bytes at fixed offsets in its first bytes, trying each
 * test in turn and returning the first that fits. Ogg is told apart by the codec header within its
 * first 80 bytes, and MP3 by an ID3 tag or a plausible frame header.
 */
#include "recording_format.h"

#include <algorithm>
#include <string_view>

namespace vorlind::reader {

namespace {

// False where b is too short to hold magic at offset, so short input never reads past its end.
bool at(std::span<const std::uint8_t> b, std::size_t offset, std::string_view magic) {
    return b.size() >= offset + magic.size() &&
           std::equal(magic.begin(), magic.end(), b.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char m, std::uint8_t c) { return static_cast<std::uint8_t>(m) == c; });
}

// Where `magic` stands within the first `within` bytes.
bool within(std::span<const std::uint8_t> b, std::size_t count, std::string_view magic) {
    const auto end = b.begin() + static_cast<std::ptrdiff_t>(std::min(count, b.size()));
    return std::search(b.begin(), end, magic.begin(), magic.end(), [](std::uint8_t c, char m) {
               return c == static_cast<std::uint8_t>(m);
           }) != end;
}

// An MPEG audio frame's first bytes: eleven bits of sync, a version and a layer that exist.
bool mpegFrame(std::span<const std::uint8_t> b) {
    // Refused: the reserved version code, the reserved layer code and bitrate index 15.
    return b.size() >= 3 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x18) != 0x08 &&
           (b[1] & 0x06) != 0 && (b[2] & 0xF0) != 0xF0;
}

}  // namespace

std::optional<std::string> recordingFormat(std::span<const std::uint8_t> b) {
    // RIFX is the big-endian form of RIFF.
    if ((at(b, 0, "RIFF") || at(b, 0, "RIFX")) && at(b, 8, "WAVE")) return "WAV";
    if (at(b, 0, "RF64") || at(b, 0, "BW64")) return "RF64 WAV";
    if (at(b, 0, "fLaC")) return "FLAC";
    if (at(b, 0, "OggS")) {
        if (within(b, 80, "OpusHead")) return "Ogg Opus";
        if (within(b, 80, "\x01vorbis")) return "Ogg Vorbis";
        if (within(b, 80,
                   "\x7F"
                   "FLAC"))
            return "Ogg FLAC";
        return "Ogg";
    }
    if (at(b, 0, "ID3") || mpegFrame(b)) return "MP3";
    if (at(b, 0, "FORM") && (at(b, 8, "AIFF") || at(b, 8, "AIFC"))) return "AIFF";
    // MP4 boxes begin with a four-byte size, so the type stands at offset 4.
    if (at(b, 4, "ftyp")) return "MP4/M4A";
    if (at(b, 0, "caff")) return "CAF";
    if (at(b, 0, "wvpk")) return "WavPack";
    if (at(b, 0, "MAC ")) return "Monkey's Audio";
    if (at(b, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11")) return "WMA";
    if (at(b, 0, ".snd")) return "AU";
    if (at(b, 0, "#!AMR")) return "AMR";
    return std::nullopt;
}

}  // namespace vorlind::reader
