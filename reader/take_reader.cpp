#include "take_reader.h"

#include <algorithm>

#include "band_signal.h"
#include "lead_finder.h"
#include "sample_window.h"

namespace vorlind::reader {

namespace {

// Enough bits to know which way up a block is: its header's six bytes and a little.
constexpr std::size_t kTellingBits = 64;
constexpr std::int64_t kStep = 1024;
// The signal's end: its energy a tenth of the block's first 0.1 s (-10 dB, below noise at the
// worst ratio read) for a fifth of a second. A 20 ms dropout is not an end.
constexpr double kQuiet = 0.1;
constexpr std::int64_t kQuietSamples = kRate / 5;
constexpr std::int64_t kReference = kRate / 10;
// A block is never longer than 255 sectors of 0 bits at the slowest speed: about 5 minutes.
constexpr std::int64_t kLongestBlock = static_cast<std::int64_t>(kRate) * 340;

// Reads the block from `start` until its bits are all in, the signal falls quiet or ends.
BlockBits readBlock(SampleWindow& window, const BlockStart& start, Shape shape,
                    const std::optional<Expected>& expected, std::int64_t& end) {
    // Which way up: both, over the block's first bytes; the way whose bytes look like a block's
    // header, else the way the sync's filter said.
    std::optional<CycleDecoder> decoder;
    for (const bool inverted : {start.inverted, !start.inverted}) {
        CycleDecoder d(window, start.at, inverted, start.speed, shape);
        const auto until = start.at + static_cast<std::int64_t>(kTellingBits * 20);
        window.reach(until);
        d.advance(std::min(until, window.end()));
        d.finish();
        if (looksLikeBlock(d.read())) {
            decoder.emplace(window, start.at, inverted, start.speed, shape);
            break;
        }
    }
    if (!decoder) {
        end = start.at + 1;
        return {};
    }
    double reference = 0;
    std::int64_t quiet = 0;
    std::int64_t t = start.at + 1;
    for (;;) {
        const std::int64_t until = t + kStep;
        const bool more = window.reach(until);
        const std::int64_t to = std::min(until, window.end());
        // The energy, for the signal's end.
        for (std::int64_t i = t; i < to; ++i) {
            const double x = *window.at(i);
            if (i - start.at < kReference) {
                reference += x * x / kReference;
            } else if (x * x < kQuiet * reference) {
                ++quiet;
            } else {
                quiet = std::max<std::int64_t>(0, quiet - 4);
            }
        }
        decoder->advance(to);
        t = to;
        const BlockBits& bits = decoder->read();
        if (!more || quiet > kQuietSamples || t - start.at > kLongestBlock ||
            bits.bits.size() >= bitsNeeded(bits, expected))
            break;
    }
    decoder->finish();
    BlockBits bits = decoder->read();
    const std::size_t needed = bitsNeeded(bits, expected);
    if (bits.bits.size() > needed) {
        bits.bits.resize(needed);
        bits.confidence.resize(needed);
        bits.ends.resize(needed);
    }
    end = bits.ends.empty() ? t : bits.ends.back();
    return bits;
}

}  // namespace

std::vector<BlockRead> readTake(ByteSource& source, const WavFormat& format, const Pass& pass,
                                Stretch stretch, const Progress& progress) {
    BandSignal signal(source, format, pass.mix, pass.band, stretch);
    const double offset = static_cast<double>(stretch.first) / format.rate;
    SampleWindow window(signal);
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
        const BlockBits bits = readBlock(window, *start, pass.shape, expected, end);
        if (!looksLikeBlock(bits)) {
            lead = finder.next(start->at + 1);
            continue;
        }
        BlockRead block = parseBlock(bits, expected);
        block.seconds = offset + static_cast<double>(start->at) / kRate;
        expected.reset();
        if (block.type == kHeaderBlockType && block.sectors[0].right) {
            // Name length, name, then the program header: its bytes 2 and 3 the program length.
            const auto& s = block.sectors[0].bytes;
            const std::size_t name = s.empty() ? 0 : s[0];
            if (s.size() == name + 17) {
                const int length = s[name + 3] | s[name + 4] << 8;
                if (length > 0) expected = sectorsFor(length);
            }
        }
        blocks.push_back(std::move(block));
        lead = finder.next(end);
    }
    if (progress) progress(1.0);
    return blocks;
}

}  // namespace vorlind::reader
