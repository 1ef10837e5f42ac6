#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorlind::reader {

// Where a recording's bytes come from: a file, or memory in the tests.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::int64_t size() = 0;
    // As many bytes as there are from `offset`, up to out's size.
    virtual std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> out) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// The lowest and highest rates read: below 6 kHz the 2577 Hz tone of a 1 bit is gone.
inline constexpr std::uint32_t kLowestRate = 6000;
inline constexpr std::uint32_t kHighestRate = 384000;

// The PCM a WAV file holds, as far as reading it needs.
struct WavFormat {
    enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32, Float64 };
    Encoding encoding = Encoding::Signed16;
    int channels = 1;
    int rate = 44100;
    int frameBytes = 2;
    std::int64_t dataOffset = 44;
    std::int64_t frames = 0;  // whole frames in the data chunk, as far as the file holds them
};

// The format of a WAV recording, or why it cannot be read: "not a WAV recording", "unsupported
// WAV format (...)".
std::variant<WavFormat, std::string> readWavFormat(ByteSource& source);

// Which signal of a recording is read: one channel, or the mean of the first two.
enum class Mix { Left, Right, Sum };

// A stretch of a recording, in frames from its start: [first, end).
struct Stretch {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

// The samples of one signal of a recording (or of a stretch of it), in order, as numbers
// between -1 and 1.
class FrameReader {
public:
    FrameReader(ByteSource& source, const WavFormat& format, Mix mix, Stretch stretch);
    // Up to out's size samples from where the last read ended; 0 at the end.
    std::size_t read(std::span<float> out);
    // How far the stretch has been read, from 0 to 1.
    double progress() const;

private:
    ByteSource& source_;
    WavFormat format_;
    Mix mix_;
    Stretch stretch_;
    std::int64_t next_;  // the frame read next
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vorlind::reader
