#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "cycle_decoder.h"
#include "tape_format.h"

namespace vorlind::reader {

// What a sector's bytes must hold: its number, its size, its end byte (FF on a data block's
// last sector), and a CRC from one of the start values its block's header allows (0, or for a
// block's first sector the CRC of the block header as read or as it must be).
struct SectorCheck {
    int number = 0;
    int size = 0;
    bool last = false;
    bool headerBlock = false;
    std::vector<std::uint16_t> starts{0};
    bool right(const std::vector<std::uint8_t>& sector) const;
    bool sameSector(const SectorCheck& other) const {
        return number == other.number && size == other.size && last == other.last &&
               headerBlock == other.headerBlock;
    }
};

// One sector as read: right only when its CRC, its number, its size and its end byte all are.
struct SectorRead {
    bool right = false;
    // Right only once its least certain bits were turned over: a guess that passed its CRC, which
    // a wrong guess does once in 65,536 tries. Such a sector is trusted only where another
    // reading confirms it (see `confirms`).
    bool retried = false;
    std::vector<std::uint16_t> turned;  // the bits a retry turned over, from the sector's first
    double seconds = 0;                 // where it begins in the recording (or would have)
    std::vector<std::uint8_t> bytes;
    // Where it was not read right (or only by a retry) at a place known to be its own: each bit
    // as read, positive for a 1, its size how sure the reader was of it against the block's
    // usual; and what it must hold. Readings of several passes are summed and checked again.
    std::vector<float> soft;
    SectorCheck check;
    // Right, and not on a retry's word alone.
    bool trusted() const { return right && !retried; }
};

// Whether `other`, another reading of the sector `held` retried, confirms it: the same bytes read
// plainly, or by turning other bits over. A reading that turned the very same bits began from
// the same bits, and would pass the same wrong guess.
bool confirms(const SectorRead& other, const SectorRead& held);

// Adds `other`'s soft bits to `into`'s, both readings of one sector not trusted, and reads the
// sum: where its bits hold what the sector must, `into` is right, read plainly from the sum (one
// more check of the CRC, as a pass is). False where they cannot be summed or the sum is not right.
bool sumReadings(SectorRead& into, const SectorRead& other);

// What a data block should hold, as its header block says: the sector count, and the bytes in
// the last sector.
struct Expected {
    int sectors = 0;
    int lastSize = 0;
};
// What a program of `length` bytes (at least 1) fills: whole sectors, and what is left in the
// last.
Expected sectorsFor(int length);

// A block as read. `sectors` holds a data block's sectors 1 to n at 0 to n-1, or the header
// block's one sector.
struct BlockRead {
    double seconds = 0;  // where it begins in the recording
    int type = -1;       // kHeaderBlockType, kDataBlockType; -1 where the bits do not tell
    int declared = -1;   // the sector count its own header gives, where its first sector is right
    double endSeconds = 0;  // where its signal ends
    // The block's signal ended before its bits were all in (the recording's end, or the next
    // block's lead tone): the sectors from `cutAt` (from 1) on were never heard.
    std::optional<int> cutAt;
    std::vector<SectorRead> sectors;
};

// What a header block names: the tape's name for the file and its 16-byte program header
// (byte 1 the type, bytes 2-3 the program length, byte 4 autorun).
struct TapeHeader {
    std::vector<std::uint8_t> name;
    std::array<std::uint8_t, 16> program{};
    int programLength() const { return program[2] | program[3] << 8; }
    friend bool operator==(const TapeHeader&, const TapeHeader&) = default;
};
// The header of a header block read right (its one sector the name's length, the name and the
// program header); none for any other block.
std::optional<TapeHeader> headerOf(const BlockRead& block);

// Whether the bits begin as a TVC block does (00 6A, a block type, 11), give or take a few bits
// the noise turned: the sync's matched filter also answers to other sounds.
bool looksLikeBlock(const BlockBits& bits);

// How many bits the block takes, as far as the bits read so far tell (with some to spare, for
// cycles a dropout took): reading stops there.
std::size_t bitsNeeded(const BlockBits& bits, const std::optional<Expected>& expected);

// The block's sectors from its bits. A sector whose CRC fails is tried again with its least
// certain bits turned (a few at a time, a few dozen tries); after a sector that stays wrong, the
// next is looked for near where it should begin, since a dropout may have taken cycles.
BlockRead parseBlock(const BlockBits& bits, const std::optional<Expected>& expected);

}  // namespace vorlind::reader
