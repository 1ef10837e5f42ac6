/*
 * Reads PCM samples from a WAV recording held by a ByteSource. readWavFormat walks the RIFF chunks
 * from offset 12, decodes the fmt chunk into a WavFormat and stops at the first data chunk that
 * follows it, returning either the format or a message. FrameReader takes that format and pulls
 * whole frames from dataOffset on. It turns one channel, or the mean of the first two, into floats
 * scaled so that full scale is 1, and advances by the frames actually read. The WavFormat must
 * come from readWavFormat on the same source before a FrameReader is built on it.
 */
#include "wav_input.h"

#include <algorithm>
#include <cstring>

namespace vorlind::reader {

namespace {

// Assembles `bytes` bytes stored least significant first: {0x34, 0x12} with bytes 2 gives 0x1234.
std::uint32_t little(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

constexpr const char* kNotWav = "not a WAV recording";

std::string unsupported(const std::string& what) {
    return "unsupported WAV format (" + what + ")";
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

}  // namespace

// Copies only what lies between offset and the end of the span; a negative offset, or one at or
// past the end, yields 0.
std::size_t MemorySource::readAt(std::int64_t offset, std::span<std::uint8_t> out) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= bytes_.size()) return 0;
    const std::size_t n = std::min(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

// The 12-byte RIFF header must read fully and carry both tags, or the source is reported as not a
// WAV.
std::variant<WavFormat, std::string> readWavFormat(ByteSource& source) {
    std::uint8_t riff[12];
    if (source.readAt(0, riff) < sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::string(kNotWav);
    const std::int64_t fileSize = source.size();
    std::int64_t at = 12;
    bool haveFormat = false;
    WavFormat f;
    std::uint16_t code = 0;
    int bits = 0;
    // The chunks in order: a data chunk before its format is not read.
    while (at + 8 <= fileSize) {
        std::uint8_t head[8];
        if (source.readAt(at, head) < sizeof head) break;
        // The size is an unsigned 32-bit field, so it is never negative here.
        const std::int64_t size = little(head + 4, 4);
        const std::int64_t body = at + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            std::uint8_t fmt[40] = {};
            // At most 40 bytes are read: the 16 of a plain format plus the extensible part, whose
            // subformat code sits at 24; unread bytes stay 0.
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size, 40));
            // A format cut off by the file's end is no format.
            if (size < 16 || source.readAt(body, std::span(fmt, wanted)) < wanted)
                return std::string(kNotWav);
            code = static_cast<std::uint16_t>(little(fmt, 2));
            f.channels = static_cast<int>(little(fmt + 2, 2));
            const std::uint32_t rate = little(fmt + 4, 4);
            f.frameBytes = static_cast<int>(little(fmt + 12, 2));
            bits = static_cast<int>(little(fmt + 14, 2));
            // An extensible format names its real code in the subformat, so it needs all 40 bytes.
            if (code == kExtensible) {
                if (size < 40) return std::string(kNotWav);
                code = static_cast<std::uint16_t>(little(fmt + 24, 2));
            }
            if (code != kPcm && code != kFloat)
                return unsupported("compressed, format " + std::to_string(code));
            if (f.channels < 1) return std::string(kNotWav);
            if (rate < kLowestRate || rate > kHighestRate)
                return unsupported(std::to_string(rate) + " Hz");
            f.rate = static_cast<int>(rate);
            using E = WavFormat::Encoding;
            // The bytes one sample occupies: 24-bit stereo in 4-byte containers has frameBytes 8,
            // giving 4.
            const int container = f.channels > 0 ? f.frameBytes / f.channels : 0;
            if (code == kFloat && bits == 32) {
                f.encoding = E::Float32;
            } else if (code == kFloat && bits == 64) {
                f.encoding = E::Float64;
            } else if (code == kPcm && bits <= 8 && bits > 0) {
                f.encoding = E::Unsigned8;
            } else if (code == kPcm && bits <= 16 && bits > 8) {
                f.encoding = E::Signed16;
            } else if (code == kPcm && bits <= 24 && bits > 16) {
                f.encoding = E::Signed24;
            } else if (code == kPcm && bits <= 32 && bits > 24) {
                f.encoding = E::Signed32;
            } else {
                return unsupported(std::to_string(bits) + "-bit");
            }
            // Samples whose container is not the size their bits need (24 bits in 4 bytes) are
            // read by the container: the valid bits stand at its top.
            if (container * 8 < bits || container < 1 || container > 8)
                return unsupported(std::to_string(bits) + "-bit in " + std::to_string(container) +
                                   " bytes");
            // Integer encodings are picked again by container, so 24 bits in 4 bytes read as
            // Signed32 and 12 bits in 2 bytes as Signed16; a float must fill exactly 4 or 8 bytes.
            if (f.encoding != E::Float32 && f.encoding != E::Float64) {
                f.encoding = container == 1   ? E::Unsigned8
                             : container == 2 ? E::Signed16
                             : container == 3 ? E::Signed24
                                              : E::Signed32;
                if (container > 4) return unsupported(std::to_string(container * 8) + "-bit");
            } else if ((f.encoding == E::Float32 && container != 4) ||
                       (f.encoding == E::Float64 && container != 8)) {
                return unsupported("float in " + std::to_string(container) + " bytes");
            }
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return std::string(kNotWav);
            f.dataOffset = body;
            // A recorder stopped before it wrote the sizes leaves 0 or all ones: the data runs
            // to the end of the file.
            std::int64_t bytes = size;
            // A stated size that reaches past the end is also cut to what the file holds.
            if (bytes == 0 || bytes == 0xFFFFFFFF || body + bytes > fileSize)
                bytes = fileSize - body;
            // Only whole frames count: 1001 bytes of 4-byte frames give 250, and the trailing byte
            // is ignored.
            f.frames = bytes / f.frameBytes;
            return f;
        }
        // Chunks are padded to even length: a 5-byte chunk whose header is at 12 has its body at
        // 20 and the next header at 26.
        at = body + size + (size & 1);
    }
    // Running out of chunks before a data chunk that follows a format means there is no readable
    // recording.
    return std::string(kNotWav);
}

// A mono file reads its one channel whatever mix is asked, and the stretch is clamped into [0,
// frames].
FrameReader::FrameReader(ByteSource& source, const WavFormat& format, Mix mix, Stretch stretch)
    : source_(source),
      format_(format),
      mix_(format.channels == 1 ? Mix::Left : mix),
      stretch_{std::clamp<std::int64_t>(stretch.first, 0, format.frames),
               std::clamp<std::int64_t>(stretch.end, 0, format.frames)},
      next_(stretch_.first) {}

// The fraction of the stretch's frames already delivered; an empty stretch counts as fully read.
double FrameReader::progress() const {
    const std::int64_t length = stretch_.end - stretch_.first;
    return length > 0 ? static_cast<double>(next_ - stretch_.first) / static_cast<double>(length)
                      : 1.0;
}

// Fills out with at most the frames left in the stretch, reusing the byte buffer across calls.
std::size_t FrameReader::read(std::span<float> out) {
    const std::int64_t left = stretch_.end - next_;
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(out.size())));
    if (n == 0) return 0;
    const auto frame = static_cast<std::size_t>(format_.frameBytes);
    bytes_.resize(n * frame);
    const std::size_t got =
        source_.readAt(format_.dataOffset + next_ * format_.frameBytes, bytes_) / frame;
    // Bytes per sample; Right reads the second channel, which starts width bytes into the frame.
    const std::size_t width = frame / static_cast<std::size_t>(format_.channels);
    using E = WavFormat::Encoding;
    const auto sample = [&](const std::uint8_t* p) -> float {
        switch (format_.encoding) {
            case E::Unsigned8:
                // Unsigned 8-bit centres on 128: 0 gives -1 and 255 gives about 0.992.
                return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
            case E::Signed16:
                return static_cast<float>(static_cast<std::int16_t>(little(p, 2))) / 32768.0f;
            case E::Signed24:
                // The 24 bits are shifted to the top of 32 so that the sign bit lands right: bytes
                // 00 00 80 give 0x80000000, which is -1.
                return static_cast<float>(static_cast<std::int32_t>(little(p, 3) << 8)) /
                       2147483648.0f;
            case E::Signed32:
                return static_cast<float>(static_cast<std::int32_t>(little(p, 4))) / 2147483648.0f;
            case E::Float32: {
                float v;
                std::memcpy(&v, p, 4);
                return v;
            }
            case E::Float64: {
                double v;
                std::memcpy(&v, p, 8);
                return static_cast<float>(v);
            }
        }
        return 0;
    };
    for (std::size_t i = 0; i < got; ++i) {
        const std::uint8_t* p = bytes_.data() + i * frame;
        float v;
        switch (mix_) {
            case Mix::Left:
                v = sample(p);
                break;
            case Mix::Right:
                v = sample(p + width);
                break;
            case Mix::Sum:
            default:
                // Sum averages the first two channels only; any further channels are not read.
                v = 0.5f * (sample(p) + sample(p + width));
                break;
        }
        // A float file's NaN or infinity is no signal; past full scale is kept, it is level.
        out[i] = v == v && v < 1e6f && v > -1e6f ? v : 0.0f;
    }
    // next_ moves by the frames actually decoded, which both progress() and the next read rely on.
    next_ += static_cast<std::int64_t>(got);
    return got;
}

}  // namespace vorlind::reader
