#include "block_parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>

#include "band_signal.h"
#include "tape_format.h"

namespace vorlind::reader {

namespace {

constexpr std::size_t kBlockHeaderBits = 48;
// Bits past a block's stated end that are read too: a dropout that took cycles leaves the rest
// of the block that much later.
constexpr std::size_t kSpare = 128;
// How far (in bits) the next sector is looked for after a sector that stays wrong, for each
// wrong sector since the last right one: a 20 ms dropout loses about 50 cycles.
constexpr std::ptrdiff_t kSlip = 96;
constexpr int kMostSlips = 3;
// How far the bits cut out of a long dropout may be from as many as the tape held there, as a
// part of them: cycles of a 1 bit's or a 0 bit's length, 20 % either side of their mean.
constexpr double kDrift = 0.25;
// The retries of a wrong sector: each of its least certain bits turned alone, then each pair of
// the most doubtful few. Every try is a 1 in 65536 chance for a wrong sector to pass its CRC,
// so they are few, and only bits clearly less certain than the block's usual are turned.
constexpr std::size_t kSingles = 12;
constexpr std::size_t kPairs = 9;
constexpr float kDoubtful = 0.35f;

int byteAt(const BlockBits& b, std::size_t bit) {
    int v = 0;
    for (int i = 0; i < 8; ++i) v |= (b.bits[bit + static_cast<std::size_t>(i)] & 1) << i;
    return v;
}

int sectorSize(int sizeByte) {
    return sizeByte == 0 ? static_cast<int>(kSectorBytes) : sizeByte;
}

std::size_t sectorBits(int size) {
    return static_cast<std::size_t>(size + 5) * 8;
}

struct Layout {
    int type = -1;
    int sectors = 0;
};

Layout layout(const BlockBits& bits, const std::optional<Expected>& expected) {
    Layout l;
    if (bits.bits.size() < kBlockHeaderBits) return l;
    const int type = byteAt(bits, 16);
    const int ones = std::popcount(static_cast<unsigned>(type));
    l.type = ones >= 7 ? kHeaderBlockType : ones <= 1 ? kDataBlockType : -1;
    if (l.type == kHeaderBlockType) {
        l.sectors = 1;
    } else if (expected) {
        l.sectors = expected->sectors;
    } else {
        l.sectors = byteAt(bits, 40);
    }
    return l;
}

class Parser {
public:
    Parser(const BlockBits& bits, const std::optional<Expected>& expected)
        : b_(bits), expected_(expected), layout_(layout(bits, expected)) {
        for (std::size_t i = 0; i < 6; ++i)
            header_[i] = static_cast<std::uint8_t>(byteAt(b_, i * 8));
        std::vector<float> c(b_.confidence);
        if (!c.empty()) {
            std::nth_element(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(c.size() / 2),
                             c.end());
            usual_ = c[c.size() / 2];
        }
    }

    BlockRead parse() {
        BlockRead r;
        r.type = layout_.type;
        if (r.type < 0) return r;
        const bool header = r.type == kHeaderBlockType;
        const int n = layout_.sectors;
        r.sectors.resize(static_cast<std::size_t>(std::max(n, 0)));
        std::size_t at = kBlockHeaderBits;
        int wrongSince = 0;         // wrong sectors since the last right one
        bool nothingLater = false;  // no later sector stands anywhere in the bits read
        for (int k = 0; k < n; ++k) {
            const int number = header ? 0 : k + 1;
            const bool last = k + 1 == n;
            std::optional<SectorRead> s;
            std::size_t length = 0;
            if (wrongSince == 0) {
                s = sector(at, number, last, true, length);
            } else if (!nothingLater) {
                // Where it would begin had nothing been lost, retried too where its number and
                // size say it does begin there (a wrong sector is often only noise, and the one
                // after it is as likely to need a retry); then nearer first further out, as far
                // as a few short dropouts would have moved it.
                if (placed(at, number, last)) s = sector(at, number, last, true, length);
                const std::ptrdiff_t reach = kSlip * std::min(wrongSince, kMostSlips);
                for (std::ptrdiff_t d = 0; d <= reach && !s; d = d > 0 ? -d : 1 - d) {
                    const auto from = static_cast<std::ptrdiff_t>(at) + d;
                    if (from < static_cast<std::ptrdiff_t>(kBlockHeaderBits)) continue;
                    s = sector(static_cast<std::size_t>(from), number, last, false, length);
                    if (s) at = static_cast<std::size_t>(from);
                }
                // A long dropout (a crinkled tape, seconds of it) leaves the decoder cutting
                // cycles out of silence or noise, as many as it likes: the next sector that
                // survived is looked for on from there, by its number, size, end byte and CRC,
                // whichever sector it is.
                if (!s && !header) {
                    const auto from = static_cast<std::size_t>(
                        std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(kBlockHeaderBits),
                                                 static_cast<std::ptrdiff_t>(at) - reach));
                    if (const auto found = nextSector(from, at, k, n)) {
                        const auto [place, j] = *found;
                        // The sectors the dropout took, where they would have been.
                        for (const int taken = k; k < j; ++k) {
                            r.sectors[static_cast<std::size_t>(k)].seconds =
                                secondsAt(at + static_cast<std::size_t>(k - taken) *
                                                   sectorBits(static_cast<int>(kSectorBytes)));
                            ++wrongSince;
                        }
                        at = place;
                        s = sector(at, k + 1, k + 1 == n, false, length);
                    } else {
                        nothingLater = true;
                    }
                }
            }
            const bool isLast = k + 1 == n;
            SectorRead& into = r.sectors[static_cast<std::size_t>(k)];
            const double seconds = secondsAt(at);
            if (!r.cutAt && at + sectorBits(size(at, isLast)) > b_.bits.size()) r.cutAt = k + 1;
            if (s) {
                into = std::move(*s);
                wrongSince = 0;
                at += length;
            } else {
                // Its place is known where the sector before it was read, or its own number and
                // size stand there.
                const int own = header ? 0 : k + 1;
                if (wrongSince == 0 || placed(at, own, isLast)) into = unread(at, own, isLast);
                ++wrongSince;
                at += sectorBits(size(at, isLast));
            }
            into.seconds = seconds;
        }
        if (!header && !r.sectors.empty() && r.sectors[0].right) r.declared = header_[5];
        return r;
    }

private:
    // Where the bit `at` begins, in seconds from the stretch read: past the bits read, as far on
    // as that many bits at the block's pace would take.
    double secondsAt(std::size_t at) const {
        const auto& ends = b_.ends;
        if (ends.empty()) return 0;
        if (at == 0) return static_cast<double>(ends[0]) / kRate;
        if (at <= ends.size()) return static_cast<double>(ends[at - 1]) / kRate;
        const double pace = static_cast<double>(ends.back() - ends.front()) /
                            static_cast<double>(std::max<std::size_t>(ends.size() - 1, 1));
        return (static_cast<double>(ends.back()) + pace * static_cast<double>(at - ends.size())) /
               kRate;
    }

    // The first place from `from` on where a data sector after the `k`th (from 0) stands right,
    // and which it is (from 0), where the `k`th would begin at `nominal`. A sector is looked for
    // only about where it would stand: the cycles cut out of a dropout are as many as its time
    // holds, give or take a quarter. Each place is passed over unless its number is that of a
    // sector that could stand there and its size byte fits (one in 65,536 of noise does, or a
    // few times that far out), then its end byte and CRC must (one in 16 million of what is
    // left): a search over every place of a long block finds a wrong sector about once in half a
    // million blocks that need it.
    std::optional<std::pair<std::size_t, int>> nextSector(std::size_t from, std::size_t nominal,
                                                          int k, int n) const {
        const auto step = static_cast<double>(sectorBits(static_cast<int>(kSectorBytes)));
        std::size_t length = 0;
        for (std::size_t at = from; at + 16 <= b_.bits.size(); ++at) {
            const int number = byteAt(b_, at);
            if (number <= k || number > n) continue;
            const double expected = static_cast<double>(nominal) + (number - 1 - k) * step;
            const double away = static_cast<double>(at) - static_cast<double>(nominal);
            if (std::abs(static_cast<double>(at) - expected) >
                kDrift * std::abs(away) + static_cast<double>(kSlip * kMostSlips))
                continue;
            if (sector(at, number, number == n, false, length)) return std::pair{at, number - 1};
        }
        return std::nullopt;
    }

    // Whether a sector's number and size bytes stand at `at` as they should.
    bool placed(std::size_t at, int number, bool last) const {
        const int sz = size(at, last);
        return at + 16 <= b_.bits.size() && byteAt(b_, at) == number &&
               byteAt(b_, at + 8) == sz % static_cast<int>(kSectorBytes);
    }

    // The sector's size where it is known ahead, else as its size byte says.
    int size(std::size_t at, bool last) const {
        if (layout_.type == kDataBlockType && !last) return static_cast<int>(kSectorBytes);
        if (layout_.type == kDataBlockType && expected_) return expected_->lastSize;
        if (at + 16 > b_.bits.size()) return static_cast<int>(kSectorBytes);
        return sectorSize(byteAt(b_, at + 8));
    }

    // What the sector numbered `number` must hold.
    SectorCheck checkOf(int number, int size, bool last) const {
        SectorCheck c;
        c.number = number;
        c.size = size;
        c.last = last;
        c.headerBlock = layout_.type == kHeaderBlockType;
        if (number > 1) return c;
        // The first sector's CRC covers the block's header too: as read, or as it must be where
        // the noise turned a bit of it.
        c.starts = {tapeCrc(header_)};
        std::array<std::uint8_t, 6> must = header_;
        must[0] = 0x00;
        must[1] = 0x6A;
        must[2] = static_cast<std::uint8_t>(layout_.type);
        must[3] = kProgramFileType;
        if (layout_.type == kHeaderBlockType)
            must[5] = 1;
        else if (expected_)
            must[5] = static_cast<std::uint8_t>(expected_->sectors);
        if (must != header_) c.starts.push_back(tapeCrc(must));
        return c;
    }

    // The sector's bits at `at` as soft readings, each against the block's usual doubt.
    std::vector<float> softAt(std::size_t at, std::size_t bits) const {
        std::vector<float> soft(bits);
        const float usual = usual_ > 0 ? usual_ : 1.0f;
        for (std::size_t i = 0; i < bits; ++i)
            soft[i] = (b_.bits[at + i] ? 1.0f : -1.0f) * b_.confidence[at + i] / usual;
        return soft;
    }

    std::optional<SectorRead> sector(std::size_t at, int number, bool last, bool retry,
                                     std::size_t& length) const {
        const int sz = size(at, last);
        length = sectorBits(sz);
        if (at + length > b_.bits.size()) return std::nullopt;
        // A place whose number and size bytes are wrong is passed over before any checksum, as
        // the search for a sector after a dropout tries hundreds of places.
        if (!retry && !placed(at, number, last)) return std::nullopt;
        std::vector<std::uint8_t> s(static_cast<std::size_t>(sz) + 5);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<std::uint8_t>(byteAt(b_, at + i * 8));
        const SectorCheck check = checkOf(number, sz, last);
        const auto right = [&] { return check.right(s); };
        SectorRead r;
        if (right()) {
            r.right = true;
        } else if (!retry || !retried(s, at, right, r.turned)) {
            return std::nullopt;
        } else {
            r.right = r.retried = true;
            r.soft = softAt(at, length);
            r.check = check;
        }
        r.bytes.assign(s.begin() + 2, s.end() - 3);
        return r;
    }

    // A sector not read right, at a place that is its own: its soft bits, for passes to sum.
    SectorRead unread(std::size_t at, int number, bool last) const {
        SectorRead r;
        const int sz = size(at, last);
        if (at + sectorBits(sz) > b_.bits.size()) return r;
        r.soft = softAt(at, sectorBits(sz));
        r.check = checkOf(number, sz, last);
        return r;
    }

    // Turns the sector's least certain bits over, a few at a time, until its checks pass. Bits
    // next to each other in the same doubt are one: a cycle cut at the wrong place swaps two bits
    // at once, and the other way of reading them both is the same near miss.
    template <typename Right>
    bool retried(std::vector<std::uint8_t>& s, std::size_t at, const Right& right,
                 std::vector<std::uint16_t>& turned) const {
        const std::size_t count = s.size() * 8;
        const auto doubtful = [&](std::size_t i) {
            return b_.confidence[at + i] < kDoubtful * usual_;
        };
        std::vector<std::pair<std::size_t, std::size_t>> units;  // first bit, bits
        for (std::size_t i = 0; i < count; ++i) {
            if (!doubtful(i)) continue;
            std::size_t n = 1;
            const float c = b_.confidence[at + i];
            while (i + n < count && n < 4 && doubtful(i + n) &&
                   std::abs(b_.confidence[at + i + n] - c) <= 0.2f * c + 1e-3f)
                ++n;
            units.emplace_back(i, n);
            i += n - 1;
        }
        const auto least = [&](const std::pair<std::size_t, std::size_t>& u) {
            float c = b_.confidence[at + u.first];
            for (std::size_t k = 1; k < u.second; ++k)
                c = std::min(c, b_.confidence[at + u.first + k]);
            return c;
        };
        std::sort(units.begin(), units.end(),
                  [&](const auto& a, const auto& b) { return least(a) < least(b); });
        units.resize(std::min(units.size(), kSingles));
        const auto turn = [&](std::size_t unit) {
            for (std::size_t k = 0; k < units[unit].second; ++k) {
                const std::size_t i = units[unit].first + k;
                s[i / 8] = static_cast<std::uint8_t>(s[i / 8] ^ (1u << (i % 8)));
            }
        };
        const auto say = [&](std::initializer_list<std::size_t> which) {
            for (const std::size_t unit : which)
                for (std::size_t k = 0; k < units[unit].second; ++k)
                    turned.push_back(static_cast<std::uint16_t>(units[unit].first + k));
            std::sort(turned.begin(), turned.end());
            return true;
        };
        for (std::size_t u = 0; u < units.size(); ++u) {
            turn(u);
            if (right()) return say({u});
            turn(u);
        }
        const std::size_t few = std::min(units.size(), kPairs);
        for (std::size_t u = 0; u < few; ++u)
            for (std::size_t v = u + 1; v < few; ++v) {
                turn(u);
                turn(v);
                if (right()) return say({u, v});
                turn(u);
                turn(v);
            }
        return false;
    }

    const BlockBits& b_;
    const std::optional<Expected>& expected_;
    Layout layout_;
    std::array<std::uint8_t, 6> header_{};
    float usual_ = 0;
};

}  // namespace

std::optional<TapeHeader> headerOf(const BlockRead& block) {
    if (block.type != kHeaderBlockType || block.sectors.empty() || !block.sectors[0].right)
        return std::nullopt;
    const auto& s = block.sectors[0].bytes;
    if (s.empty() || s.size() != static_cast<std::size_t>(s[0]) + 17) return std::nullopt;
    TapeHeader h;
    h.name.assign(s.begin() + 1, s.begin() + 1 + s[0]);
    std::copy(s.end() - 16, s.end(), h.program.begin());
    return h;
}

bool SectorCheck::right(const std::vector<std::uint8_t>& s) const {
    const int end = s[s.size() - 3];
    const bool endRight = headerBlock ? end == 0x00 || end == 0xFF : end == (last ? 0xFF : 0x00);
    if (s[0] != number || s[1] != size % static_cast<int>(kSectorBytes) || !endRight) return false;
    const std::span<const std::uint8_t> body(s.data(), s.size() - 2);
    const auto stated = static_cast<std::uint16_t>(s[s.size() - 2] | s[s.size() - 1] << 8);
    return std::any_of(starts.begin(), starts.end(),
                       [&](std::uint16_t start) { return tapeCrc(body, start) == stated; });
}

bool sumReadings(SectorRead& into, const SectorRead& other) {
    if (into.soft.empty() || into.soft.size() != other.soft.size() ||
        !into.check.sameSector(other.check))
        return false;
    for (std::size_t i = 0; i < into.soft.size(); ++i) into.soft[i] += other.soft[i];
    for (const std::uint16_t start : other.check.starts)
        if (std::find(into.check.starts.begin(), into.check.starts.end(), start) ==
            into.check.starts.end())
            into.check.starts.push_back(start);
    std::vector<std::uint8_t> s(into.soft.size() / 8, 0);
    for (std::size_t i = 0; i < into.soft.size(); ++i)
        if (into.soft[i] > 0) s[i / 8] = static_cast<std::uint8_t>(s[i / 8] | 1u << (i % 8));
    if (!into.check.right(s)) return false;
    into.right = true;
    into.retried = false;
    into.turned.clear();
    into.bytes.assign(s.begin() + 2, s.end() - 3);
    return true;
}

bool confirms(const SectorRead& other, const SectorRead& held) {
    return other.right && other.bytes == held.bytes &&
           (!other.retried || other.turned != held.turned);
}

Expected sectorsFor(int length) {
    const int full = static_cast<int>(kSectorBytes);
    return {(length + full - 1) / full, (length - 1) % full + 1};
}

bool looksLikeBlock(const BlockBits& bits) {
    if (bits.bits.size() < 32) return false;
    const int type = byteAt(bits, 16);
    const int typeWrong = std::min(std::popcount(static_cast<unsigned>(type)),
                                   8 - std::popcount(static_cast<unsigned>(type)));
    const int wrong = std::popcount(static_cast<unsigned>(byteAt(bits, 0) ^ 0x00)) +
                      std::popcount(static_cast<unsigned>(byteAt(bits, 8) ^ 0x6A)) + typeWrong +
                      std::popcount(static_cast<unsigned>(byteAt(bits, 24) ^ kProgramFileType));
    return wrong <= 3;
}

std::size_t bitsNeeded(const BlockBits& bits, const std::optional<Expected>& expected) {
    const Layout l = layout(bits, expected);
    if (l.type < 0) return kBlockHeaderBits;
    std::size_t at = kBlockHeaderBits;
    for (int k = 0; k + 1 < l.sectors; ++k) at += sectorBits(static_cast<int>(kSectorBytes));
    int last = static_cast<int>(kSectorBytes);
    if (l.type == kDataBlockType && expected) {
        last = expected->lastSize;
    } else if (at + 16 <= bits.bits.size()) {
        last = sectorSize(byteAt(bits, at + 8));
    } else {
        return at + 16;
    }
    return at + sectorBits(last) + kSpare;
}

BlockRead parseBlock(const BlockBits& bits, const std::optional<Expected>& expected) {
    return Parser(bits, expected).parse();
}

}  // namespace vorlind::reader
