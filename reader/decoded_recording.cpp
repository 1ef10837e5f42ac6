/*
 * Opens a recording for the reader from its first 80 bytes: FLAC, MP3 and Ogg Vorbis are handed to
 * their decoders, and decodeInto drains a decoder into the scratch as interleaved little-endian
 * 16-bit PCM of at most the first two channels, then describes that scratch as a WAV-like format.
 * Anything else is tried as a WAV, whose samples are read where they lie in the source. Every
 * failure comes back as the message string of the Opening.
 */
#include "decoded_recording.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "recording_format.h"
#include "sound_decoder.h"

namespace vorlind::reader {

namespace {

// Decoded to 16 bits: 96 dB is far more than a tape holds.
constexpr int kSampleBytes = 2;
// Only the first two channels are read (their mean, or each apart).
constexpr int kChannelsKept = 2;

// Full scale maps to ±32767, so -32768 is never written.
std::int16_t pcm16(float v) {
    const float clipped = std::clamp(v, -1.0f, 1.0f);
    return static_cast<std::int16_t>(std::lround(clipped * 32767.0f));
}

Opening decodeInto(SoundDecoder& decoder, Scratch& scratch, const std::string& format,
                   const std::function<void(double)>& progress, double mostSeconds) {
    const int rate = decoder.rate();
    if (rate < static_cast<int>(kLowestRate) || rate > static_cast<int>(kHighestRate))
        return "unsupported " + format + " recording (" + std::to_string(rate) + " Hz)";
    const int channels = decoder.channels();
    const int kept = std::min(channels, kChannelsKept);
    std::vector<float> frames;
    std::vector<std::uint8_t> bytes;
    std::int64_t count = 0;
    // The limit is counted in frames: six hours at 44,100 Hz is 952,560,000.
    const auto most = static_cast<std::int64_t>(mostSeconds * rate);
    while (decoder.next(frames)) {
        // Checked before each chunk is added, so up to one chunk past the limit is kept before the
        // recording is refused.
        if (count > most) {
            // A limit under half an hour rounds to zero hours, so the message gives seconds
            // instead.
            const auto hours = static_cast<long>(std::lround(mostSeconds / 3600));
            return "damaged " + format + " recording (longer than " +
                   (hours >= 1 ? std::to_string(hours) + " hours)"
                               : std::to_string(std::lround(mostSeconds)) + " seconds)");
        }
        // Channels past the first two in each frame are skipped.
        const std::size_t n = frames.size() / static_cast<std::size_t>(channels);
        bytes.resize(n * static_cast<std::size_t>(kept * kSampleBytes));
        std::uint8_t* out = bytes.data();
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < kept; ++c) {
                // The cast to unsigned keeps the two's complement bits, written low byte first.
                const auto v = static_cast<std::uint16_t>(pcm16(
                    frames[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]));
                *out++ = static_cast<std::uint8_t>(v & 0xFF);
                *out++ = static_cast<std::uint8_t>(v >> 8);
            }
        scratch.append(bytes);
        count += static_cast<std::int64_t>(n);
        if (progress) progress(decoder.progress());
    }
    if (count == 0) return "damaged " + format + " recording (no sound in it)";
    WavFormat f;
    f.encoding = WavFormat::Encoding::Signed16;
    f.channels = kept;
    f.rate = rate;
    f.frameBytes = kept * kSampleBytes;
    // The samples are read from the scratch's first byte on, with no header before them.
    f.dataOffset = 0;
    f.frames = count;
    return RecordingSamples{&scratch, f, format};
}

}  // namespace

Opening openRecording(ByteSource& source, Scratch& scratch,
                      const std::function<void(double)>& progress, double mostSeconds) {
    std::array<std::uint8_t, 80> first{};
    const std::size_t got = source.readAt(0, first);
    // A file shorter than 80 bytes is judged on the bytes it has.
    const auto format = recordingFormat(std::span(first).first(got));
    Opened opened;
    if (format == "FLAC") {
        opened = openFlac(source);
    } else if (format == "MP3") {
        opened = openMp3(source);
    } else if (format == "Ogg Vorbis") {
        opened = openVorbis(source);
    } else {
        auto wav = readWavFormat(source);
        if (auto* f = std::get_if<WavFormat>(&wav)) return RecordingSamples{&source, *f, {}};
        // A recording in a sound format of its own is told as one.
        if (format && *format != "WAV")
            return "not a recording Vorlind reads (" + *format + "): convert it to WAV or FLAC";
        return std::get<std::string>(wav);
    }
    if (auto* why = std::get_if<std::string>(&opened)) return *why;
    // Only the three named formats reach here, so format holds a value.
    return decodeInto(*std::get<std::unique_ptr<SoundDecoder>>(opened), scratch, *format, progress,
                      mostSeconds);
}

}  // namespace vorlind::reader
