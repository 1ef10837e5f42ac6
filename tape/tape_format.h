#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlind {

// The TVC's tape format, as the writer puts it down and the reader reads it back.

// The frequencies of one cycle: a 0 bit, a 1 bit, the lead tone before each block, and the sync
// cycle after it (MAME: TVC64_BIT0_FREQ, _BIT1_FREQ, _PRE_FREQ, _SYNC_FREQ; cas2wav: 552, 388,
// 470 and 736 microseconds a cycle).
inline constexpr int kZeroHz = 1812;
inline constexpr int kOneHz = 2577;
inline constexpr int kLeadHz = 2128;
inline constexpr int kSyncHz = 1359;

// The block header: 00 6A, the block's type (FF the header block, 00 the data block), 11, the
// write protection (00: none), the number of sectors.
inline constexpr std::uint8_t kHeaderBlockType = 0xFF;
inline constexpr std::uint8_t kDataBlockType = 0x00;
// The type of a program file (the TVC's non-buffered form, 0x01 being the buffered one, which no
// archive holds): byte 0 of its CAS file, byte 3 of each block header.
inline constexpr std::uint8_t kProgramFileType = 0x11;

// A sector holds 256 bytes at most, its size byte 0 meaning 256; a block's sector count is one
// byte, so a program fills 255 sectors at most.
inline constexpr std::size_t kSectorBytes = 256;
inline constexpr std::size_t kMostSectors = 255;

// The TVC's tape checksum over bytes, bit by bit, least significant bit first.
std::uint16_t tapeCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

}  // namespace vorlind
