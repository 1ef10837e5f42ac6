#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wav_input.h"

namespace vorlind::reader {

// How the names of recordings end, in small letters: what --cas takes from a folder.
inline constexpr std::array<std::string_view, 4> kRecordingExtensions{".wav", ".flac", ".mp3",
                                                                      ".ogg"};

// Where a compressed recording is decoded to once, to be read back as often as the passes
// need, like a WAV file's samples: a file on disk, not memory, so that a side of an hour takes
// the same few MB as a WAV.
class Scratch : public ByteSource {
public:
    virtual void append(std::span<const std::uint8_t> bytes) = 0;
};

class MemoryScratch final : public Scratch {
public:
    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override {
        return MemorySource(bytes_).readAt(offset, out);
    }
    void append(std::span<const std::uint8_t> bytes) override {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// A recording's samples as the reader takes them: a WAV file's where they lie in it, or a
// compressed one's (FLAC, MP3, Ogg Vorbis) decoded into the scratch, as 16-bit PCM of its first
// two channels.
struct RecordingSamples {
    ByteSource* source = nullptr;
    WavFormat format;
    std::string decodedFrom;  // "FLAC", "MP3", "Ogg Vorbis"; empty for a WAV
};

// Why a recording cannot be read: "not a WAV recording", "unsupported WAV format (...)",
// "damaged FLAC recording (...)", "not a recording Vorlind reads (AIFF): convert it to WAV or
// FLAC".
// A compressed recording decodes to at most `mostSeconds` (a few bytes of FLAC can say minutes
// of silence): "... recording (longer than 6 hours)" beyond.
using Opening = std::variant<RecordingSamples, std::string>;
inline constexpr double kMostSeconds = 6 * 3600;
Opening openRecording(ByteSource& source, Scratch& scratch,
                      const std::function<void(double)>& progress = {},
                      double mostSeconds = kMostSeconds);

}  // namespace vorlind::reader
