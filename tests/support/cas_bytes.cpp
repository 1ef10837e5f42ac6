/*
 * Builds tape-file contents for tests: a byte pattern of the given length with the tape's marks
 * and the five size fields written over it. Sound contents take their fields from canonicalFields
 * of the length, and broken contents take fixed values whatever the length.
 */
#include "cas_bytes.h"

#include "header.h"

namespace vorlind::test {

Bytes casBytes(std::int64_t length, std::uint8_t blockLow, std::uint8_t blockHigh,
               std::uint8_t lastBlockBytes, std::uint8_t programLow, std::uint8_t programHigh) {
    Bytes b(static_cast<std::size_t>(length));
    // A pattern rather than zeros, so a byte written where it should not be is likely to show.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
    const auto put = [&](std::int64_t offset, std::uint8_t v) {
        // Offsets past the end are skipped: a 100-byte file gets the file type and the fields at 2
        // to 4, but nothing at 128 to 131.
        if (offset < length) b[static_cast<std::size_t>(offset)] = v;
    };
    put(0, 0x11);  // a tape's file type
    put(128, 0);   // the first byte of its program header
    put(2, blockLow);
    put(3, blockHigh);
    put(4, lastBlockBytes);
    put(130, programLow);
    put(131, programHigh);
    return b;
}

Bytes over(Bytes b, std::size_t offset, std::string_view bytes) {
    // There is no bounds check; the offset plus the string's length must lie within b.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        b[offset + i] = static_cast<std::uint8_t>(bytes[i]);
    return b;
}

Bytes soundCas(std::int64_t length) {
    const SizeFields f = canonicalFields(length);
    return casBytes(length, f.blockLow, f.blockHigh, f.lastBlockBytes, f.programLow, f.programHigh);
}

Bytes brokenCas(std::int64_t length) {
    // Fixed field values that take no account of the length.
    return casBytes(length, 1, 0, 1, 1, 0);
}

}  // namespace vorlind::test
