// The header rules against a reference written here from the definitions alone, in 64-bit
// arithmetic with floor division, over any five field bytes and any length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "errors.h"
#include "header.h"

namespace {

struct Reference {
    bool size, block;
    std::optional<vorlind::SizeFields> canonical;  // nothing: some byte falls outside 0..255
};

Reference reference(const std::uint8_t f[5], std::int64_t length) {
    Reference r;
    const std::int64_t blocks = std::int64_t{f[0]} + 256 * std::int64_t{f[1]};
    const std::int64_t program = std::int64_t{f[3]} + 256 * std::int64_t{f[4]};
    r.size = program + 144 == length;
    r.block = blocks * 128 + f[2] == length;
    // A program length fits its word only for 0..65535, that is lengths 144..65679; the block
    // group then always fits.
    if (length >= 144 && length - 144 <= 0xFFFF) {
        const std::int64_t p = length - 144;
        const std::int64_t b = length / 128;
        vorlind::SizeFields c;
        c.programLow = static_cast<std::uint8_t>(p & 0xFF);
        c.programHigh = static_cast<std::uint8_t>(p >> 8);
        c.blockLow = static_cast<std::uint8_t>(b & 0xFF);
        c.blockHigh = static_cast<std::uint8_t>(b >> 8);
        c.lastBlockBytes = static_cast<std::uint8_t>(length - b * 128);
        r.canonical = c;
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5 + 8) return 0;
    std::int64_t length;
    std::memcpy(&length, data + 5, sizeof length);
    if (length < 0) length = -(length + 1);          // a file length is never negative
    if (size > 13 && data[13] & 1) length %= 70000;  // mostly lengths near the interesting range
    const vorlind::SizeFields fields{data[0], data[1], data[2], data[3], data[4]};
    const Reference want = reference(data, length);

    if (vorlind::sizeRuleHolds(fields, length) != want.size) std::abort();
    if (vorlind::blockRuleHolds(fields, length) != want.block) std::abort();
    if (vorlind::isSound(fields, length) != (want.size && want.block)) std::abort();
    try {
        const vorlind::SizeFields got = vorlind::canonicalFields(length);
        if (!want.canonical || !(got == *want.canonical)) std::abort();
        if (!vorlind::isSound(got, length)) std::abort();
    } catch (const vorlind::RunError& e) {
        if (want.canonical || e.number() != vorlind::kOverflow) std::abort();
    }
    return 0;
}
