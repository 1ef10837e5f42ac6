#include "take_reader.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "band_signal.h"
#include "crossings.h"
#include "lead_finder.h"
#include "sample_window.h"

namespace vorlind::reader {

namespace {

// Enough bits to know which way up a block is: its header's six bytes and a little.
constexpr std::size_t kTellingBits = 64;
constexpr std::int64_t kStep = 1024;
// A block is never longer than 255 sectors of 0 bits at the slowest speed: about 5 minutes.
constexpr std::int64_t kLongestBlock = static_cast<std::int64_t>(kRate) * 340;

// Where a block's signal has ended before its bits are all in (a recording cut short, a block
// whose count was misread): silence, its energy 15 dB below the block's first tenth of a second
// for three seconds (a crinkled tape's dropout of a second or two, or a worn stretch 10 dB down,
// is no end); or the next block's lead tone, told by its zero crossings at the block's speed,
// where a run of 00 or FF bytes would be 17 % slower or faster, for 0.4 s.
class BlockEnd {
public:
    BlockEnd(std::int64_t start, double speed) : start_(start), lead_(kRate / (kLeadHz * speed)) {}

    // Takes the sample `x` at `i`; true once the block has ended.
    bool ended(std::int64_t i, float x) {
        const double e = static_cast<double>(x) * x;
        if (i - start_ < kReference) {
            reference_ += e / kReference;
        } else if (e < kQuiet * reference_) {
            ++silent_;
            if (++quiet_ > kQuietSamples) return true;
        } else {
            // A dropout that is over: the cycles cut out of it are read past. The moments near
            // each zero crossing are quiet too, but far shorter.
            if (silent_ >= kDropoutSamples) dropped_ += silent_;
            silent_ = 0;
            quiet_ = std::max<std::int64_t>(0, quiet_ - 4);
        }
        if (crossings_.step(i, x)) {
            const double crossing = crossings_.at();
            if (crossing_ >= 0) {
                if (std::abs((crossing - crossing_) / lead_ - 1) <= kNearLead) ++near_;
                if (++periods_ == kCrossingFrame) {
                    if (near_ * 4 >= kCrossingFrame * 3) {
                        if (leadFrom_ < 0) leadFrom_ = frameFrom_;
                        if (crossing - leadFrom_ >= kLeadSeconds * kRate) return true;
                    } else {
                        leadFrom_ = -1;
                    }
                    periods_ = near_ = 0;
                    frameFrom_ = crossing;
                }
            } else {
                frameFrom_ = crossing;
            }
            crossing_ = crossing;
        }
        return false;
    }
    // How many more bits than the tape holds the decoder may have cut out of the dropouts so
    // far: as many as 1 bits would fill them.
    std::size_t quietBits(double speed) const {
        return static_cast<std::size_t>(static_cast<double>(dropped_) / kRate * kOneHz * speed);
    }
    // Where the next block's lead tone began, where that ended this one.
    std::optional<std::int64_t> leadStart() const {
        if (leadFrom_ < 0) return std::nullopt;
        return static_cast<std::int64_t>(leadFrom_);
    }

private:
    static constexpr double kQuiet = 0.03;
    static constexpr std::int64_t kQuietSamples = kRate * 3;
    static constexpr std::int64_t kReference = kRate / 10;
    static constexpr std::int64_t kDropoutSamples = kRate / 200;  // 5 ms
    static constexpr double kNearLead = 0.07;
    static constexpr double kLeadSeconds = 0.4;

    std::int64_t start_;
    double lead_;  // the lead tone's period at the block's speed, in samples
    double reference_ = 0;
    std::int64_t quiet_ = 0;
    std::int64_t silent_ = 0;   // the quiet samples in a row, up to the newest
    std::int64_t dropped_ = 0;  // the samples of the dropouts that are over
    UpwardCrossings crossings_;
    double crossing_ = -1, frameFrom_ = 0, leadFrom_ = -1;
    std::size_t periods_ = 0, near_ = 0;
};
// Reads the block from `start` until its bits are all in, the signal falls quiet or ends.
BlockBits readBlock(SampleWindow& window, const BlockStart& start, const Pass& pass,
                    const std::optional<Expected>& expected, std::int64_t& end) {
    // Which way up: both, over the block's first bytes; the way whose bytes look like a block's
    // header, else the way the sync's filter said.
    std::optional<CycleDecoder> decoder;
    for (const bool inverted : {start.inverted, !start.inverted}) {
        CycleDecoder d(window, start.at, inverted, start.speed, pass.shape, pass.follow);
        const auto until = start.at + static_cast<std::int64_t>(kTellingBits * 20);
        window.reach(until);
        d.advance(std::min(until, window.end()));
        d.finish();
        if (looksLikeBlock(d.read())) {
            decoder.emplace(window, start.at, inverted, start.speed, pass.shape, pass.follow);
            break;
        }
    }
    if (!decoder) {
        end = start.at + 1;
        return {};
    }
    BlockEnd watch(start.at, start.speed);
    std::int64_t t = start.at + 1;
    for (;;) {
        const std::int64_t until = t + kStep;
        const bool more = window.reach(until);
        std::int64_t to = std::min(until, window.end());
        bool ended = false;
        for (std::int64_t i = t; i < to && !ended; ++i)
            if (watch.ended(i, *window.at(i))) {
                ended = true;
                to = i + 1;
            }
        decoder->advance(to);
        t = to;
        const BlockBits& bits = decoder->read();
        if (!more || ended || t - start.at > kLongestBlock ||
            bits.bits.size() >= bitsNeeded(bits, expected) + watch.quietBits(start.speed))
            break;
    }
    decoder->finish();
    BlockBits bits = decoder->read();
    const std::size_t needed = bitsNeeded(bits, expected) + watch.quietBits(start.speed);
    if (bits.bits.size() > needed) {
        bits.bits.resize(needed);
        bits.confidence.resize(needed);
        bits.ends.resize(needed);
    }
    end = bits.ends.empty() ? t : bits.ends.back();
    // The next block is listened for from where its lead tone began.
    if (const auto lead = watch.leadStart()) end = std::min(end, *lead);
    return bits;
}

}  // namespace

std::vector<BlockRead> readTake(ByteSource& source, const WavFormat& format, const Pass& pass,
                                Stretch stretch, const Progress& progress) {
    BandSignal signal(source, format, pass.mix, pass.band, stretch);
    const double offset = static_cast<double>(stretch.first) / format.rate;
    BandSource band(signal);
    SampleWindow window(band);
    LeadFinder finder(window, [&] {
        if (progress) progress(window.progress());
    });
    std::vector<BlockRead> blocks;
    std::optional<Expected> expected;  // from the header block just read
    std::optional<LeadTone> lead = finder.next(0);
    while (lead) {
        const auto start = findBlockStart(window, *lead);
        if (!start) {
            lead = finder.next();
            continue;
        }
        std::int64_t end = 0;
        const BlockBits bits = readBlock(window, *start, pass, expected, end);
        if (!looksLikeBlock(bits)) {
            lead = finder.next(start->at + 1);
            continue;
        }
        BlockRead block = parseBlock(bits, expected);
        block.seconds = offset + static_cast<double>(start->at) / kRate;
        block.endSeconds = offset + static_cast<double>(end) / kRate;
        for (SectorRead& s : block.sectors) s.seconds += offset;
        expected.reset();
        if (const auto header = headerOf(block); header && header->programLength() > 0)
            expected = sectorsFor(header->programLength());
        blocks.push_back(std::move(block));
        lead = finder.next(end);
    }
    if (progress) progress(1.0);
    return blocks;
}

}  // namespace vorlind::reader
