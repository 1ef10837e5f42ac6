#include "tape_format.h"

namespace vorlind {

std::uint16_t tapeCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc) {
    // CRC-16 with the polynomial x^16 + x^12 + x^5 + 1, fed one bit at a time, least
    // significant first. MAME writes the same as an exclusive or with 0x0810 before the shift
    // and the feedback bit added after it.
    for (const std::uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool feedback = (((byte >> bit) ^ (crc >> 15)) & 1) != 0;
            crc = static_cast<std::uint16_t>(crc << 1);
            if (feedback) crc ^= 0x1021;
        }
    }
    return crc;
}

}  // namespace vorlind
