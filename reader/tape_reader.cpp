#include "tape_reader.h"

#include <algorithm>
#include <cmath>

#include "denormals.h"
#include "header.h"
#include "tape_file.h"
#include "tape_program.h"

namespace vorlind::reader {

namespace {

// The longest a data block's first bit may come after its header block's end, in seconds: the
// TVC leaves about a second between them and then sounds 5120 lead cycles (2.4 s); a deck up to
// 25 % slow, and a pause a few seconds longer than the machine's, still fit. The next file's
// data block can come no sooner than 9 s after: its header block's lead tone alone is 4.8 s.
constexpr double kHeaderToData = 7.0;

// A take's blocks as files: a header block and the data block after it.
Recording filesOf(const std::vector<BlockRead>& blocks) {
    Recording r;
    bool open = false;  // the last file has its header block but no data block yet
    double headerEnd = 0;
    for (const BlockRead& b : blocks) {
        if (b.type == kHeaderBlockType) {
            TapeFileRead f;
            f.headerAt = b.seconds;
            f.header = headerOf(b);
            if (f.header) f.headerRead = b.sectors[0];
            r.files.push_back(std::move(f));
            open = true;
            headerEnd = b.endSeconds;
            continue;
        }
        // A data block belongs to the header block before it only where it begins within the
        // pause and the lead tone that part them: a dropout that took one file's data block and
        // the next one's header block must not give the next file's program to the first.
        if (!open || b.seconds > headerEnd + kHeaderToData) r.files.emplace_back();
        open = false;
        TapeFileRead& f = r.files.back();
        f.dataAt = b.seconds;
        f.data = b.sectors;
        f.cutAt = b.cutAt;
        if (f.header) {
            f.sectors = sectorsFor(f.header->programLength()).sectors;
        } else if (b.declared >= 0) {
            f.sectors = b.declared;
        }
    }
    return r;
}

// Puts the reading `other` in the place of `held`, keeping where the sector sounds on the first
// reading and the soft bits summed so far.
void replaceReading(SectorRead& held, const SectorRead& other) {
    const double seconds = held.seconds;
    std::vector<float> soft = std::move(held.soft);
    SectorCheck check = std::move(held.check);
    held = other;
    if (seconds > 0) held.seconds = seconds;
    if (!soft.empty()) {
        held.soft = std::move(soft);
        held.check = std::move(check);
    }
}

// Takes `other`, another reading of the sector `held`, into it: a right reading over a wrong
// one, a trusted one over a retry's guess that differs, a retry confirmed by the other, and
// where neither is trusted, the sum of the two. True where both are trusted and differ: the
// readings are not of one sector.
bool mergeSector(SectorRead& held, const SectorRead& other) {
    if (!held.trusted() && !other.trusted()) {
        if (held.soft.empty() && !other.soft.empty()) {
            held.soft = other.soft;
            held.check = other.check;
        } else if (sumReadings(held, other)) {
            return false;
        }
    }
    if (!other.right) return false;
    if (!held.right) {
        replaceReading(held, other);
        return false;
    }
    if (held.bytes == other.bytes) {
        if (held.retried && confirms(other, held)) {
            held.retried = false;
            held.turned.clear();
        }
        return false;
    }
    if (held.trusted() && other.trusted()) return true;
    if (other.trusted()) replaceReading(held, other);
    return false;
}

// Whether two reads of one recording lie where one file's blocks would: the same block within a
// second, or a header block before a data block no further than the header block itself (a
// sector of 256 bytes at most: 1.5 s at the slowest) and the pause and lead between them.
bool together(const TapeFileRead& a, const TapeFileRead& b) {
    constexpr double kSame = 1.0, kLongestHeaderBlock = 1.5;
    if (a.headerAt && b.headerAt) return std::abs(*a.headerAt - *b.headerAt) < kSame;
    if (a.dataAt && b.dataAt) return std::abs(*a.dataAt - *b.dataAt) < kSame;
    const TapeFileRead& header = a.headerAt ? a : b;
    const TapeFileRead& data = a.headerAt ? b : a;
    if (!header.headerAt || !data.dataAt) return false;
    return *data.dataAt > *header.headerAt &&
           *data.dataAt < *header.headerAt + kLongestHeaderBlock + kHeaderToData;
}

// Whether two reads may be of one file: the same header where both have one, else the same
// sector count where both know it, and near in time on one recording.
bool sameFile(const TapeFileRead& a, const TapeFileRead& b, bool oneTimeline) {
    if (oneTimeline && !together(a, b)) return false;
    if (a.header && b.header) return *a.header == *b.header;
    return a.sectors < 0 || b.sectors < 0 || a.sectors == b.sectors;
}

// Merges the file `more` into `into`; the first sector (from 1) that both read right and
// differently, where there is one. Such a sector is then unreadable in `into`.
std::optional<int> mergeFile(TapeFileRead& into, const TapeFileRead& more) {
    if (!into.header) into.header = more.header;
    if (more.header) mergeSector(into.headerRead, more.headerRead);
    if (!into.headerAt) into.headerAt = more.headerAt;
    if (!into.dataAt) into.dataAt = more.dataAt;
    if (into.header) {
        into.sectors = sectorsFor(into.header->programLength()).sectors;
    } else if (into.sectors < 0) {
        into.sectors = more.sectors;
    }
    // Cut short only where no reading went further.
    if (!more.cutAt || (into.cutAt && *more.cutAt > *into.cutAt)) into.cutAt = more.cutAt;
    if (into.data.size() < more.data.size()) into.data.resize(more.data.size());
    std::optional<int> differ;
    for (std::size_t k = 0; k < more.data.size(); ++k)
        if (mergeSector(into.data[k], more.data[k])) {
            into.data[k].right = false;
            if (!differ) differ = static_cast<int>(k) + 1;
        }
    return differ;
}

// Merges the files of `more` into `into`; where two readings of a sector both right differ, the
// first such (its file in `into` and sector).
std::optional<TakesDiffer> merge(Recording& into, const Recording& more, bool oneTimeline) {
    std::optional<TakesDiffer> differ;
    std::size_t from = 0;  // files before this are matched already
    for (const TapeFileRead& f : more.files) {
        std::size_t i = from;
        while (i < into.files.size() && !sameFile(into.files[i], f, oneTimeline)) ++i;
        if (i < into.files.size()) {
            const auto sector = mergeFile(into.files[i], f);
            if (sector && !differ) differ = TakesDiffer{i, *sector};
            from = i + 1;
            continue;
        }
        // A file this take alone has: after the last matched, in time where times compare.
        std::size_t at = from;
        if (oneTimeline)
            while (at < into.files.size() && into.files[at].seconds() < f.seconds()) ++at;
        into.files.insert(into.files.begin() + static_cast<std::ptrdiff_t>(at), f);
        if (differ && differ->file >= at) ++differ->file;
        from = at + 1;
    }
    return differ;
}

}  // namespace

std::vector<int> TapeFileRead::wrongSectors() const {
    std::vector<int> wrong;
    const int n = sectors >= 0 ? sectors : static_cast<int>(data.size());
    for (int k = 0; k < n; ++k)
        if (static_cast<std::size_t>(k) >= data.size() ||
            !data[static_cast<std::size_t>(k)].trusted())
            wrong.push_back(k + 1);
    return wrong;
}

bool TapeFileRead::programWhole() const {
    if (sectors < 1 || static_cast<int>(data.size()) < sectors || !wrongSectors().empty())
        return false;
    for (int k = 0; k + 1 < sectors; ++k)
        if (data[static_cast<std::size_t>(k)].bytes.size() != kSectorBytes) return false;
    return true;
}

bool TapeFileRead::whole() const {
    if (!header || !headerRead.trusted() || !programWhole()) return false;
    const int length = header->programLength();
    if (length < 1 || sectors != sectorsFor(length).sectors) return false;
    std::size_t total = 0;
    for (int k = 0; k < sectors; ++k) total += data[static_cast<std::size_t>(k)].bytes.size();
    return total == static_cast<std::size_t>(length);
}

std::vector<std::uint8_t> TapeFileRead::program() const {
    std::vector<std::uint8_t> p;
    const int length = header ? header->programLength() : -1;
    const int n = sectors >= 0 ? sectors : static_cast<int>(data.size());
    for (int k = 0; k < n; ++k) {
        const bool last = k + 1 == n;
        const std::size_t size = last && length > 0
                                     ? static_cast<std::size_t>(sectorsFor(length).lastSize)
                                     : kSectorBytes;
        const SectorRead* s = static_cast<std::size_t>(k) < data.size()
                                  ? &data[static_cast<std::size_t>(k)]
                                  : nullptr;
        if (s && s->trusted()) {
            p.insert(p.end(), s->bytes.begin(), s->bytes.end());
        } else {
            p.insert(p.end(), size, 0);
        }
    }
    return p;
}

std::optional<TakesDiffer> mergeTakes(Recording& into, const Recording& more) {
    Recording merged = into;
    const auto differ = merge(merged, more, false);
    if (!differ) into = std::move(merged);
    return differ;
}

// The stretches of the recording that the files not yet whole lie in, from a little before each
// one's header block (its lead tone and the silence before it) to where the next file begins.
std::vector<Stretch> unfinished(const Recording& r, const WavFormat& format) {
    constexpr double kBefore = 6.0;  // seconds: the 4.8 s lead tone and some
    std::vector<Stretch> s;
    for (std::size_t i = 0; i < r.files.size(); ++i) {
        const TapeFileRead& f = r.files[i];
        if (f.whole()) continue;
        // A file whose only missing sectors were never on the recording (it ends, or the next
        // tape begins, inside them) reads no better again.
        const std::vector<int> wrong = f.wrongSectors();
        if (f.cutAt && f.header && f.headerRead.trusted() && !wrong.empty() &&
            wrong.front() >= *f.cutAt)
            continue;
        const double from = r.files[i].seconds() - kBefore;
        const double to = i + 1 < r.files.size() ? r.files[i + 1].seconds() : 1e18;
        const auto first = static_cast<std::int64_t>(std::max(0.0, from) * format.rate);
        const auto end = static_cast<std::int64_t>(
            std::min(to * format.rate, static_cast<double>(format.frames)));
        if (!s.empty() && first <= s.back().end) {
            s.back().end = std::max(s.back().end, end);
        } else {
            s.push_back({first, end});
        }
    }
    return s;
}

Recording readRecording(ByteSource& source, const WavFormat& format, const Progress& progress) {
    const FlushDenormals flush;
    // Cheapest and likeliest first; each later one reads the sectors the others could not in
    // another way: the channels apart, a narrower band against noise, square cycles, both.
    std::vector<Pass> passes;
    const bool stereo = format.channels >= 2;
    const std::vector<Mix> mixes =
        stereo ? std::vector<Mix>{Mix::Sum, Mix::Left, Mix::Right} : std::vector<Mix>{Mix::Left};
    for (const Follow follow : {Follow::Steady, Follow::Quick, Follow::Leaps})
        for (const auto& [shape, band] :
             {std::pair{Shape::Sine, Band::Wide}, std::pair{Shape::Sine, Band::Narrow},
              std::pair{Shape::Square, Band::Wide}, std::pair{Shape::Square, Band::Narrow}})
            for (const Mix mix : mixes) passes.push_back({mix, shape, band, follow});
    const Stretch all{0, format.frames};
    Recording r;
    merge(r, filesOf(readTake(source, format, passes[0], all, progress)), true);
    for (std::size_t i = 1; i < passes.size(); ++i) {
        // Later passes read again only where a file is not whole yet; where no tape was heard at
        // all, the other channels alone, which may carry what their mean lost.
        std::vector<Stretch> stretches = unfinished(r, format);
        if (r.files.empty()) {
            if (i >= mixes.size()) break;
            stretches = {all};
        }
        if (stretches.empty()) break;
        for (const Stretch& s : stretches)
            merge(r, filesOf(readTake(source, format, passes[i], s)), true);
    }
    return r;
}

std::vector<std::uint8_t> casFile(const TapeFileRead& file) {
    const std::vector<std::uint8_t> program = file.program();
    if (!file.header) return casFileOf({}, program);
    return casFileOf(file.header->program, program);
}

}  // namespace vorlind::reader
