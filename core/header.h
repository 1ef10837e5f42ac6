#pragma once

#include <array>
#include <cstdint>

namespace vorlind {

// The five header bytes that state a CAS file's size; nothing else in the file is ever touched.
struct SizeFields {
    std::uint8_t blockLow = 0;
    std::uint8_t blockHigh = 0;
    std::uint8_t lastBlockBytes = 0;
    std::uint8_t programLow = 0;
    std::uint8_t programHigh = 0;

    friend bool operator==(const SizeFields&, const SizeFields&) = default;
};

inline constexpr std::int64_t kHeaderSize = 144;
inline constexpr std::int64_t kBlockSize = 128;

// Offsets from the start of the file.
inline constexpr std::int64_t kBlockGroupOffset = 2;      // block low, block high, last-block bytes
inline constexpr std::int64_t kProgramGroupOffset = 130;  // program length low, high

// The smallest and largest lengths whose program length fits its 16-bit word.
inline constexpr std::int64_t kMinRepairableLength = kHeaderSize;
inline constexpr std::int64_t kMaxRepairableLength = 65535 + kHeaderSize;

// The fields' words as numbers.
inline int blockCount(const SizeFields& f) {
    return f.blockHigh * 256 + f.blockLow;
}
inline int programLength(const SizeFields& f) {
    return f.programHigh * 256 + f.programLow;
}

// The file's length as each group of fields states it: the program length and the header; the
// whole blocks and the bytes of the last one, counted with its full value even at 128 and above.
inline std::int64_t lengthBySize(const SizeFields& f) {
    return programLength(f) + kHeaderSize;
}
inline std::int64_t lengthByBlocks(const SizeFields& f) {
    return blockCount(f) * kBlockSize + f.lastBlockBytes;
}

bool sizeRuleHolds(const SizeFields& fields, std::int64_t length);
bool blockRuleHolds(const SizeFields& fields, std::int64_t length);
bool isSound(const SizeFields& fields, std::int64_t length);

// A value stored into a byte: RunError(6) unless it lies in 0..255.
std::uint8_t toByte(std::int64_t value);

// The values a repair writes for a file of this length; RunError(6) outside 144..65679.
SizeFields canonicalFields(std::int64_t length);

// The header as the check reads it, in one go: offsets 0 to 143.
using Header = std::array<std::uint8_t, kHeaderSize>;

SizeFields sizeFields(const Header& header);

// Whether the file begins with a tape header, so that the five positions hold its size fields.
// A file named *.cas may be a picture, raw data or text, where they are bytes of its own.
bool isTapeFile(const Header& header, std::int64_t length);

}  // namespace vorlind
