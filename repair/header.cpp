#include "header.h"

#include "errors.h"

namespace vorlind {

namespace {

std::int64_t word(std::uint8_t low, std::uint8_t high) {
    return high * 256 + low;
}

}  // namespace

bool sizeRuleHolds(const SizeFields& f, std::int64_t length) {
    return word(f.programLow, f.programHigh) + kHeaderSize == length;
}

bool blockRuleHolds(const SizeFields& f, std::int64_t length) {
    // The last-block byte counts with its full value, even 128 and above: only the sum matters.
    return word(f.blockLow, f.blockHigh) * kBlockSize + f.lastBlockBytes == length;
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

SizeFields fieldsFromSpan(const FieldSpan& span) {
    constexpr std::size_t program = kProgramGroupOffset - kFieldSpanOffset;
    return SizeFields{span[0], span[1], span[2], span[program], span[program + 1]};
}

}  // namespace vorlind
