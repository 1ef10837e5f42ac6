// A FLAC decoder of our own: Debian packages no FLAC decoder that builds into the static Windows
// program, and the format is small (fixed and linear predictors over Rice-coded residuals, a
// CRC on every frame), so one decoder serves both platforms and is checked against the flac
// tool's own files in the tests.

#include <algorithm>
#include <array>
#include <cstring>

#include "sound_decoder.h"

namespace vorlind::reader {

namespace {

constexpr const char* kDamaged = "damaged FLAC recording";

// Bytes held ahead of the frame being decoded: more than the largest frame a stream can have
// (65,535 samples of 8 channels of 32 bits, stored verbatim), so that a frame is always whole.
constexpr std::size_t kAhead = std::size_t{65535} * 8 * 4 + 4096;
constexpr std::size_t kRefill = 2 * kAhead;

// Frames are never longer than 65,535 samples, and a stream's rate is at most 20 bits.
constexpr int kMaxChannels = 8;

struct BrokenFrame {};

// Sums that wrap as the stream's own 64-bit arithmetic would: a hostile stream can make a
// predictor run away, which must give wrong samples (and a failed CRC), not undefined behaviour.
std::int64_t wrapAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrapMul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Bits from a run of bytes, the highest first; reading past the run is a broken frame.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t read(int n) {  // n <= 32
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | bit();
        return static_cast<std::uint32_t>(v);
    }
    std::uint32_t bit() {
        if (at_ >= size_ * 8) throw BrokenFrame{};
        const std::uint32_t byte = data_[at_ >> 3];
        const std::uint32_t b = (byte >> (7 - (at_ & 7))) & 1u;
        ++at_;
        return b;
    }
    // Faster for the many small reads of a residual: whole bytes where it can.
    std::uint64_t wide(int n) {  // n <= 33
        if (n == 0) return 0;
        if (at_ + static_cast<std::size_t>(n) > size_ * 8) throw BrokenFrame{};
        std::uint64_t v = 0;
        int left = n;
        while (left > 0) {
            const int in = 8 - static_cast<int>(at_ & 7);
            const int take = std::min(in, left);
            const std::uint32_t byte = data_[at_ >> 3];
            v = (v << take) | ((byte >> (in - take)) & ((1u << take) - 1));
            at_ += static_cast<std::size_t>(take);
            left -= take;
        }
        return v;
    }
    std::int64_t signedBits(int n) {
        if (n == 0) return 0;
        const std::uint64_t v = wide(n);
        const std::uint64_t sign = std::uint64_t{1} << (n - 1);
        return static_cast<std::int64_t>(v ^ sign) - static_cast<std::int64_t>(sign);
    }
    std::uint32_t unary() {  // zeros before a one
        std::uint32_t zeros = 0;
        while (true) {
            if (at_ >= size_ * 8) throw BrokenFrame{};
            if ((at_ & 7) == 0 && data_[at_ >> 3] == 0) {
                zeros += 8;
                at_ += 8;
                continue;
            }
            if (bit()) return zeros;
            ++zeros;
        }
    }
    // A residual fits 32 bits in any stream an encoder writes.
    std::int64_t rice(int k) {
        const std::uint64_t high = unary();
        if (k < 32 && (high >> (32 - k)) != 0) throw BrokenFrame{};
        const std::uint64_t u = (high << k) | wide(k);
        return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
    }
    void toByte() { at_ = (at_ + 7) & ~std::size_t{7}; }
    std::size_t byte() const { return at_ >> 3; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::uint8_t crc8(const std::uint8_t* p, std::size_t n) {
    std::uint8_t c = 0;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int b = 0; b < 8; ++b)
            c = static_cast<std::uint8_t>((c & 0x80) ? (c << 1) ^ 0x07 : c << 1);
    }
    return c;
}

const std::array<std::uint16_t, 256>& crc16Table() {
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i << 8;
            for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? (c << 1) ^ 0x8005 : c << 1;
            t[i] = static_cast<std::uint16_t>(c);
        }
        return t;
    }();
    return table;
}

std::uint16_t crc16(const std::uint8_t* p, std::size_t n) {
    const auto& t = crc16Table();
    std::uint16_t c = 0;
    for (std::size_t i = 0; i < n; ++i)
        c = static_cast<std::uint16_t>((c << 8) ^ t[((c >> 8) ^ p[i]) & 0xFF]);
    return c;
}

struct StreamInfo {
    int maxBlock = 0;
    int rate = 0;
    int channels = 0;
    int bits = 0;
};

struct FrameHeader {
    int block = 0;
    int channels = 0;
    int assignment = 0;  // 0-7 independent, 8 left/side, 9 side/right, 10 mid/side
    int bits = 0;
    std::uint64_t number = 0;  // the frame's number (fixed blocks) or its first sample's
    bool variable = false;
};

class FlacDecoder final : public SoundDecoder {
public:
    FlacDecoder(ByteSource& source, const StreamInfo& info, std::int64_t framesAt)
        : stream_(source, framesAt), info_(info) {
        rate_ = info.rate;
        channels_ = info.channels;
    }

    bool next(std::vector<float>& out) override {
        out.clear();
        // Silence for frames lost, a stretch at a time, then the frame found after them.
        if (silence_ > 0) {
            const std::uint64_t n = std::min<std::uint64_t>(silence_, kSilenceStep);
            out.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(channels_), 0.0f);
            silence_ -= n;
            return true;
        }
        if (!after_.empty()) {
            out.swap(after_);
            after_.clear();
            return true;
        }
        while (true) {
            fill();
            if (held() < 2) return false;
            const std::size_t at = findSync();
            consume(at);
            skippedBytes_ += at;
            if (held() < 2) return false;
            try {
                decodeFrame(out);
                if (silence_ > 0) {
                    out.swap(after_);
                    return next(out);
                }
                return true;
            } catch (const BrokenFrame&) {
                consume(1);  // look for the next frame after this sync
                skippedBytes_ += 1;
            }
        }
    }

    double progress() const override { return stream_.progress(); }

private:
    std::size_t held() const { return buffer_.size() - start_; }
    const std::uint8_t* here() const { return buffer_.data() + start_; }
    void consume(std::size_t n) { start_ += n; }

    void fill() {
        if (held() >= kAhead || ended_) return;
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(kRefill);
        std::size_t got = 0;
        while (had + got < kRefill) {
            const std::size_t n = stream_.read(std::span(buffer_).subspan(had + got));
            if (n == 0) {
                ended_ = true;
                break;
            }
            got += n;
        }
        buffer_.resize(had + got);
    }

    // Where the next frame's sync code stands among the bytes held (their end where none).
    std::size_t findSync() const {
        const std::uint8_t* p = here();
        const std::size_t n = held();
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (p[i] == 0xFF && (p[i + 1] & 0xFE) == 0xF8) return i;
        return n > 0 ? n - 1 : 0;
    }

    FrameHeader readHeader(Bits& bits) const {
        FrameHeader h;
        bits.read(15);  // the sync code, found already
        h.variable = bits.bit() != 0;
        const int blockCode = static_cast<int>(bits.read(4));
        const int rateCode = static_cast<int>(bits.read(4));
        h.assignment = static_cast<int>(bits.read(4));
        const int bitsCode = static_cast<int>(bits.read(3));
        if (bits.bit() != 0) throw BrokenFrame{};
        // The frame's or sample's number, coded as UTF-8 codes a character (up to 36 bits).
        std::uint32_t first = bits.read(8);
        int more = 0;
        if ((first & 0x80) == 0) {
            h.number = first;
        } else {
            if ((first & 0xC0) == 0x80 || first == 0xFF) throw BrokenFrame{};
            while (first & (0x80u >> (more + 1))) ++more;
            h.number = first & (0x3Fu >> more);
            for (int i = 0; i < more; ++i) {
                const std::uint32_t c = bits.read(8);
                if ((c & 0xC0) != 0x80) throw BrokenFrame{};
                h.number = (h.number << 6) | (c & 0x3F);
            }
        }
        if (blockCode == 0) throw BrokenFrame{};
        if (blockCode == 1)
            h.block = 192;
        else if (blockCode <= 5)
            h.block = 576 << (blockCode - 2);
        else if (blockCode == 6)
            h.block = static_cast<int>(bits.read(8)) + 1;
        else if (blockCode == 7)
            h.block = static_cast<int>(bits.read(16)) + 1;
        else
            h.block = 256 << (blockCode - 8);
        if (rateCode == 12)
            bits.read(8);
        else if (rateCode == 13 || rateCode == 14)
            bits.read(16);
        else if (rateCode == 15)
            throw BrokenFrame{};
        if (h.assignment <= 7)
            h.channels = h.assignment + 1;
        else if (h.assignment <= 10)
            h.channels = 2;
        else
            throw BrokenFrame{};
        static constexpr std::array<int, 8> kBits{0, 8, 12, 0, 16, 20, 24, 32};
        if (bitsCode == 3) throw BrokenFrame{};
        h.bits = bitsCode == 0 ? info_.bits : kBits[static_cast<std::size_t>(bitsCode)];
        const std::size_t headerBytes = bits.byte();
        if (bits.read(8) != crc8(here(), headerBytes)) throw BrokenFrame{};
        return h;
    }

    void decodeFrame(std::vector<float>& out) {
        Bits bits(here(), held());
        const FrameHeader h = readHeader(bits);
        // A frame of another shape than the stream's is no frame of it.
        if (h.channels != info_.channels || h.bits != info_.bits) throw BrokenFrame{};
        const auto block = static_cast<std::size_t>(h.block);
        for (int c = 0; c < h.channels; ++c) {
            int size = h.bits;
            if ((h.assignment == 8 && c == 1) || (h.assignment == 9 && c == 0) ||
                (h.assignment == 10 && c == 1))
                ++size;  // the side channel holds one bit more
            channel_[static_cast<std::size_t>(c)].resize(block);
            subframe(bits, size, channel_[static_cast<std::size_t>(c)]);
        }
        bits.toByte();
        const std::size_t length = bits.byte();
        if (bits.read(16) != crc16(here(), length)) throw BrokenFrame{};
        consume(length + 2);

        auto& a = channel_[0];
        auto& b = channel_[1];
        for (std::size_t i = 0; h.assignment >= 8 && i < block; ++i) {
            if (h.assignment == 8) {
                b[i] = wrapAdd(a[i], -b[i]);
            } else if (h.assignment == 9) {
                a[i] = wrapAdd(a[i], b[i]);
            } else {
                const std::int64_t mid = wrapMul(a[i], 2) | (b[i] & 1);
                const std::int64_t side = b[i];
                a[i] = wrapAdd(mid, side) >> 1;
                b[i] = wrapAdd(mid, -side) >> 1;
            }
        }
        silence_ = silenceBefore(h);
        const float scale = 1.0f / static_cast<float>(std::int64_t{1} << (h.bits - 1));
        const std::size_t had = out.size();
        out.resize(had + block * static_cast<std::size_t>(h.channels));
        float* o = out.data() + had;
        for (std::size_t i = 0; i < block; ++i)
            for (int c = 0; c < h.channels; ++c)
                *o++ = static_cast<float>(channel_[static_cast<std::size_t>(c)][i]) * scale;
        nextSample_ = firstSample(h) + block;
        skippedBytes_ = 0;
    }

    std::uint64_t firstSample(const FrameHeader& h) const {
        return h.variable ? h.number : h.number * static_cast<std::uint64_t>(info_.maxBlock);
    }

    // The frames lost before this one come back as silence, so that what follows keeps its
    // time: no more of it than the bytes skipped could have held, nor than a minute (a hostile
    // frame number cannot fill a disk with zeros).
    std::uint64_t silenceBefore(const FrameHeader& h) const {
        const std::uint64_t first = firstSample(h);
        if (first <= nextSample_) return 0;
        const std::uint64_t held =
            (skippedBytes_ / 8 + 1) * static_cast<std::uint64_t>(info_.maxBlock);
        const std::uint64_t minute = 60 * static_cast<std::uint64_t>(info_.rate);
        return std::min({first - nextSample_, held, minute});
    }

    static void subframe(Bits& bits, int size, std::vector<std::int64_t>& s) {
        if (bits.bit() != 0) throw BrokenFrame{};
        const int type = static_cast<int>(bits.read(6));
        int wasted = 0;
        if (bits.bit()) wasted = static_cast<int>(bits.unary()) + 1;
        if (wasted >= size) throw BrokenFrame{};
        size -= wasted;
        const std::size_t n = s.size();
        if (type == 0) {
            std::fill(s.begin(), s.end(), bits.signedBits(size));
        } else if (type == 1) {
            for (auto& v : s) v = bits.signedBits(size);
        } else if (type >= 8 && type <= 12) {
            const auto order = static_cast<std::size_t>(type - 8);
            if (order > n) throw BrokenFrame{};
            for (std::size_t i = 0; i < order; ++i) s[i] = bits.signedBits(size);
            residual(bits, order, s);
            for (std::size_t i = order; i < n; ++i) {
                static constexpr std::array<std::array<std::int64_t, 4>, 5> kFixed{
                    {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, -1, 0, 0}, {3, -3, 1, 0}, {4, -6, 4, -1}}};
                std::int64_t p = 0;
                for (std::size_t j = 0; j < order; ++j)
                    p = wrapAdd(p, wrapMul(kFixed[order][j], s[i - 1 - j]));
                s[i] = wrapAdd(s[i], p);
            }
        } else if (type >= 32) {
            const auto order = static_cast<std::size_t>(type - 31);
            if (order > n) throw BrokenFrame{};
            for (std::size_t i = 0; i < order; ++i) s[i] = bits.signedBits(size);
            const int precision = static_cast<int>(bits.read(4)) + 1;
            if (precision == 16) throw BrokenFrame{};
            const std::int64_t shift = bits.signedBits(5);
            if (shift < 0) throw BrokenFrame{};
            std::array<std::int64_t, 32> q{};
            for (std::size_t i = 0; i < order; ++i) q[i] = bits.signedBits(precision);
            residual(bits, order, s);
            for (std::size_t i = order; i < n; ++i) {
                std::int64_t p = 0;
                for (std::size_t j = 0; j < order; ++j) p = wrapAdd(p, wrapMul(q[j], s[i - 1 - j]));
                s[i] = wrapAdd(s[i], p >> shift);
            }
        } else {
            throw BrokenFrame{};
        }
        if (wasted > 0)
            for (auto& v : s)
                v = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << wasted);
    }

    static void residual(Bits& bits, std::size_t order, std::vector<std::int64_t>& s) {
        const std::uint32_t method = bits.read(2);
        if (method > 1) throw BrokenFrame{};
        const int paramBits = method == 0 ? 4 : 5;
        const std::uint32_t escape = method == 0 ? 15 : 31;
        const int partitionOrder = static_cast<int>(bits.read(4));
        const std::size_t partitions = std::size_t{1} << partitionOrder;
        const std::size_t n = s.size();
        if (n % partitions != 0 || (n >> partitionOrder) < order) throw BrokenFrame{};
        std::size_t i = order;
        for (std::size_t p = 0; p < partitions; ++p) {
            const std::size_t end = (p + 1) * (n >> partitionOrder);
            const std::uint32_t k = bits.read(paramBits);
            if (k == escape) {
                const int raw = static_cast<int>(bits.read(5));
                for (; i < end; ++i) s[i] = bits.signedBits(raw);
            } else {
                for (; i < end; ++i) s[i] = bits.rice(static_cast<int>(k));
            }
        }
    }

    SourceStream stream_;
    StreamInfo info_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
    bool ended_ = false;
    std::array<std::vector<std::int64_t>, kMaxChannels> channel_;
    std::uint64_t nextSample_ = 0;
    std::uint64_t skippedBytes_ = 0;
    std::uint64_t silence_ = 0;  // frames of silence still to give
    std::vector<float> after_;   // the frame that follows them
    static constexpr std::uint64_t kSilenceStep = 65536;
};

}  // namespace

Opened openFlac(ByteSource& source) {
    std::array<std::uint8_t, 4> magic{};
    if (source.readAt(0, magic) < magic.size() || std::memcmp(magic.data(), "fLaC", 4) != 0)
        return std::string(kDamaged) + " (no stream marker)";
    // The metadata blocks: the first is the stream's facts; the rest are skipped.
    std::int64_t at = 4;
    StreamInfo info;
    bool haveInfo = false;
    while (true) {
        std::array<std::uint8_t, 4> head{};
        if (source.readAt(at, head) < head.size()) return std::string(kDamaged) + " (no frames)";
        const int type = head[0] & 0x7F;
        const std::int64_t length = (std::int64_t{head[1]} << 16) | (head[2] << 8) | head[3];
        if (type == 0 && length >= 34) {
            std::array<std::uint8_t, 18> s{};
            if (source.readAt(at + 4, s) < s.size()) return std::string(kDamaged) + " (cut short)";
            info.maxBlock = (s[2] << 8) | s[3];
            info.rate = (s[10] << 12) | (s[11] << 4) | (s[12] >> 4);
            info.channels = ((s[12] >> 1) & 7) + 1;
            info.bits = (((s[12] & 1) << 4) | (s[13] >> 4)) + 1;
            haveInfo = true;
        }
        at += 4 + length;
        if (head[0] & 0x80) break;
    }
    if (!haveInfo) return std::string(kDamaged) + " (no stream facts)";
    if (info.rate <= 0 || info.bits < 4 || info.maxBlock < 16)
        return std::string(kDamaged) + " (stream facts out of range)";
    return std::unique_ptr<SoundDecoder>(std::make_unique<FlacDecoder>(source, info, at));
}

}  // namespace vorlind::reader
