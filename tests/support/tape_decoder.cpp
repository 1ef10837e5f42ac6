/*
 * Decodes a 16-bit mono WAV of a tape back into blocks and sectors so tests can inspect what a
 * writer produced. Samples are grouped into runs of one sign; zero runs are silences that split
 * the signal into stretches, and each positive run with the negative run after it forms a cycle,
 * classified by its length. Each stretch must be lead tone, a sync cycle, whole bytes of bits and
 * trailing tone; its bytes are then parsed as a block header and sectors, each checked against its
 * CRC. Any violation returns at once with error set, keeping the blocks decoded so far.
 */
#include "tape_decoder.h"

#include <cstdlib>
#include <string_view>

namespace vorlind::test {

namespace {

// Little-endian value of n bytes at `at`; b.at throws when the field runs past the end.
std::uint32_t le(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// What one cycle, a positive half and then a negative one, stands for by its length in samples
// at 44.1 kHz: a one (2577 Hz, 17.1 samples), the lead tone (2128 Hz, 20.7), a zero (1812 Hz,
// 24.3), the sync (1359 Hz, 32.4); the bounds lie halfway.
enum class Cycle { One, Lead, Zero, Sync };

Cycle classify(std::size_t samples) {
    // A 17-sample cycle is a one and a 24-sample cycle a zero. The bounds are fixed sample counts,
    // so they hold only at 44.1 kHz; the rate read from the header is not used here.
    if (samples < 19) return Cycle::One;
    if (samples < 22) return Cycle::Lead;
    if (samples < 28) return Cycle::Zero;
    return Cycle::Sync;
}

// The CRC as the TVC's ROM computes it: for each bit, least significant first, its exclusive or
// with the top bit of the sum decides whether 0x0810 goes in before the shift and 1 after it.
std::uint16_t crc(const Bytes& bytes, std::size_t from, std::size_t to) {
    std::uint16_t c = 0;
    for (std::size_t i = from; i < to; ++i) {
        for (int b = 0; b < 8; ++b) {
            const bool top = ((bytes[i] >> b) & 1) != ((c >> 15) & 1);
            if (top) c ^= 0x0810;
            c = static_cast<std::uint16_t>(c << 1);
            if (top) c = static_cast<std::uint16_t>(c + 1);
        }
    }
    return c;
}

struct Run {
    int sign;  // +1, -1, 0
    std::size_t length;
};

}  // namespace

DecodedTape decodeTape(const Bytes& wav) {
    DecodedTape tape;
    const auto fail = [&](std::string why) {
        tape.error = std::move(why);
        return tape;
    };
    // The fixed 44-byte header must be present, with "RIFF" at byte 0 and "WAVEfmt " at byte 8.
    if (wav.size() < 44 ||
        std::string_view(reinterpret_cast<const char*>(wav.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(wav.data()) + 8, 8) != "WAVEfmt ")
        return fail("no RIFF WAVE header");
    // Format 1 (PCM), one channel and 16 bits per sample; anything else is refused.
    if (le(wav, 20, 2) != 1 || le(wav, 22, 2) != 1 || le(wav, 34, 2) != 16)
        return fail("not 16-bit mono PCM");
    tape.sampleRate = static_cast<int>(le(wav, 24, 4));
    // Both sizes must match the file exactly: the data chunk is the file less its 44-byte header,
    // and the RIFF size is the file less 8.
    if (std::string_view(reinterpret_cast<const char*>(wav.data()) + 36, 4) != "data" ||
        le(wav, 40, 4) != wav.size() - 44 || le(wav, 4, 4) != wav.size() - 8)
        return fail("chunk sizes that do not fit the file");

    std::vector<Run> runs;
    // The bound at + 1 < size skips an odd trailing byte; peak keeps the largest absolute sample.
    for (std::size_t at = 44; at + 1 < wav.size(); at += 2) {
        const auto s = static_cast<std::int16_t>(le(wav, at, 2));
        tape.peak = std::max(tape.peak, std::abs(static_cast<int>(s)));
        const int sign = s > 0 ? 1 : s < 0 ? -1 : 0;
        // A new run starts at each change of sign, so the samples 0, 0, 5, 7, -3 give runs of sign
        // 0, +1 and -1 with lengths 2, 2 and 1.
        if (runs.empty() || runs.back().sign != sign) runs.push_back({sign, 0});
        ++runs.back().length;
    }

    // The signal as cycles between silences.
    std::vector<std::vector<Cycle>> stretches;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].sign == 0) {
            // Each silence closes the current stretch by opening a new, empty one; back-to-back
            // silences leave empty stretches, which are skipped below.
            tape.silences.push_back(static_cast<double>(runs[i].length) / tape.sampleRate);
            stretches.emplace_back();
            continue;
        }
        // A cycle must be a positive run followed by a negative one; a negative run first, a lone
        // positive run at the end, or a positive run followed by silence all fail.
        if (runs[i].sign < 0 || i + 1 == runs.size() || runs[i + 1].sign >= 0)
            return fail("a cycle that does not start with its positive half");
        if (stretches.empty()) stretches.emplace_back();
        // A cycle's length is its two halves' sum, so 9 + 9 = 18 samples is a One; the ++i below
        // steps past the negative half.
        stretches.back().push_back(classify(runs[i].length + runs[i + 1].length));
        ++i;
    }

    for (const std::vector<Cycle>& cycles : stretches) {
        if (cycles.empty()) continue;
        DecodedBlock block;
        std::size_t i = 0;
        while (i < cycles.size() && cycles[i] == Cycle::Lead) ++i;
        block.leadCycles = static_cast<int>(i);
        if (i == cycles.size() || cycles[i] != Cycle::Sync) return fail("no sync after the lead");
        ++i;
        Bytes bytes;
        int bit = 0;
        std::uint8_t byte = 0;
        // Bits fill each byte from bit 0 upward, the least-significant-first order that crc and
        // sectorMiddle use too.
        for (; i < cycles.size() && (cycles[i] == Cycle::One || cycles[i] == Cycle::Zero); ++i) {
            if (cycles[i] == Cycle::One) byte = static_cast<std::uint8_t>(byte | 1 << bit);
            if (++bit == 8) {
                bytes.push_back(byte);
                byte = 0;
                bit = 0;
            }
        }
        if (bit != 0) return fail("bits that do not make whole bytes");
        // Every cycle after the bits must be lead tone, and all of them are counted as trail.
        block.trailCycles = static_cast<int>(cycles.size() - i);
        for (; i < cycles.size(); ++i)
            if (cycles[i] != Cycle::Lead) return fail("something other than tone after a block");

        // A block opens with 0x00, 0x6A, its type, 0x11, a byte not read here, and the declared
        // sector count at offset 5.
        if (bytes.size() < 6 || bytes[0] != 0x00 || bytes[1] != 0x6A || bytes[3] != 0x11)
            return fail("no block header");
        block.type = bytes[2];
        block.declaredSectors = bytes[5];
        std::size_t at = 6, crcFrom = 0;
        while (at < bytes.size()) {
            if (at + 2 > bytes.size()) return fail("a sector cut short");
            DecodedSector sector;
            sector.number = bytes[at];
            // A size byte of 0 means 256, so each sector holds 1 to 256 bytes.
            const std::size_t size = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
            // A sector needs its number, its size, the data, an end byte and a two-byte CRC: size
            // + 5 bytes from `at`.
            if (at + 2 + size + 3 > bytes.size()) return fail("a sector cut short");
            sector.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + size));
            sector.end = bytes[at + 2 + size];
            const std::size_t crcAt = at + 3 + size;
            // The CRC covers everything since the previous sector's CRC, which for the first
            // sector means from the block's start, header included. A mismatch is only recorded in
            // crcRight and does not stop decoding.
            sector.crcRight = crc(bytes, crcFrom, crcAt) == le(bytes, crcAt, 2);
            block.sectors.push_back(std::move(sector));
            at = crcFrom = crcAt + 2;
        }
        tape.blocks.push_back(std::move(block));
    }
    return tape;
}

}  // namespace vorlind::test
