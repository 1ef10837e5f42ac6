#include "file_hash.h"

// XXH3 rather than a hash of our own or a platform's: a tape is at most 64 KiB, hashed twice a
// repair, and XXH3-128 does that in microseconds with the same bits on every platform, where
// SHA-256 would need a library per system. Against a file that someone makes to collide it
// guards nothing; it is there to tell an owner's edit or another file from the repaired one,
// where 128 bits leave no room for chance. Header-only, so the Windows build has it too.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace vorlind {

std::string fileHash(std::span<const std::uint8_t> bytes) {
    const XXH128_hash_t h = XXH3_128bits(bytes.data(), bytes.size());
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, h);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * sizeof canonical.digest);
    for (const unsigned char b : canonical.digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

}  // namespace vorlind
