#include "header.h"

#include "errors.h"

namespace vorlind {

namespace {

// A tape starts with its file type (0x01 or 0x11) and holds its program header from offset 128,
// whose first byte is 0.
constexpr std::size_t kFileTypeOffset = 0;
constexpr std::size_t kProgramHeaderOffset = 128;

constexpr auto kBlocks = static_cast<std::size_t>(kBlockGroupOffset);
constexpr auto kProgram = static_cast<std::size_t>(kProgramGroupOffset);

constexpr bool isField(std::size_t offset) {
    return (offset >= kBlocks && offset < kBlocks + 3) ||
           (offset >= kProgram && offset < kProgram + 2);
}

}  // namespace

bool sizeRuleHolds(const SizeFields& f, std::int64_t length) {
    return lengthBySize(f) == length;
}

bool blockRuleHolds(const SizeFields& f, std::int64_t length) {
    return lengthByBlocks(f) == length;
}

bool isSound(const SizeFields& f, std::int64_t length) {
    return sizeRuleHolds(f, length) && blockRuleHolds(f, length);
}

std::uint8_t toByte(std::int64_t value) {
    if (value < 0 || value > 255) throw RunError(kOverflow);
    return static_cast<std::uint8_t>(value);
}

SizeFields canonicalFields(std::int64_t length) {
    // C++ division truncates toward zero and the remainder keeps the dividend's sign, so a
    // length below 144 gives a negative low byte and one above 65679 a high byte of 256 or more;
    // both fail the byte conversion before anything is written.
    const std::int64_t program = length - kHeaderSize;
    const std::int64_t blocks = length / kBlockSize;
    SizeFields f;
    f.programLow = toByte(program % 256);
    f.programHigh = toByte(program / 256);
    f.blockLow = toByte(blocks % 256);
    f.blockHigh = toByte(blocks / 256);
    f.lastBlockBytes = toByte(length % kBlockSize);
    return f;
}

SizeFields sizeFields(const Header& h) {
    return SizeFields{h[kBlocks], h[kBlocks + 1], h[kBlocks + 2], h[kProgram], h[kProgram + 1]};
}

bool isTapeFile(const Header& h, std::int64_t length) {
    if (length < kHeaderSize) return false;
    const std::uint8_t type = h[kFileTypeOffset];
    if ((type == 0x01 || type == 0x11) && h[kProgramHeaderOffset] == 0x00) return true;
    // A header of nothing but zeros holds no data to lose: a tape whose fields were never
    // written.
    for (std::size_t i = 0; i < h.size(); ++i)
        if (!isField(i) && h[i] != 0) return false;
    return true;
}

}  // namespace vorlind
