// The TVC's tape format. Every number below was checked against two public converters of CAS
// files to WAV recordings: MAME's TVC cassette code (src/lib/formats/tvc_cas.cpp), and cas2wav
// by Varga Viktor (Pascal, after a converter of Laszlo Jozsef), whose checksum is a line-by-line
// translation of the TVC ROM's own routine. They agree on the frequencies, the lengths of the
// tones, the layout of blocks and sectors and the checksum. The silence before the first lead
// tone is 0.5 s in MAME and 2 s in cas2wav; the TVC waits for the lead tone, not for silence,
// and 0.5 s is taken, so that the recordings match MAME's to the byte. Both count a sector too
// many after a program of whole sectors; here each sector holds bytes.
#include "tape_recording.h"

#include <algorithm>
#include <array>

#include "ascii.h"
#include "errors.h"
#include "header.h"
#include "listing.h"
#include "tape_format.h"
#include "tvc_text.h"
#include "whole_file.h"

namespace vorlind {

namespace {

// The lead tone before each block, and the cycles after it (both: 10240, 5120 and 5). The
// silences: 0.5 s before the header block (MAME), 1 s before the data block and at the end
// (both).
constexpr int kHeaderLead = 10240;
constexpr int kDataLead = 5120;
constexpr int kTrail = 5;

constexpr int kSampleRate = 44100;

// Half of full scale, as MAME writes it (0x3fffffff of 32 bits, of which a WAV keeps the top
// 16), and full scale.
constexpr std::int16_t kHalfHigh = 0x3FFF, kHalfLow = -0x4000;
constexpr std::int16_t kFullHigh = 0x7FFF, kFullLow = -0x8000;

// The sectors of a block after its header: number, size, bytes, end byte (FF on the last, 00 on
// the others) and CRC. The first sector's CRC also covers the block header.
void appendBlock(std::vector<std::uint8_t>& out, std::uint8_t type,
                 const std::vector<std::span<const std::uint8_t>>& sectors, std::uint8_t first) {
    std::size_t crcFrom = out.size();
    const std::array<std::uint8_t, 6> header{
        0x00, 0x6A, type, kProgramFileType, 0x00, static_cast<std::uint8_t>(sectors.size())};
    out.insert(out.end(), header.begin(), header.end());
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(first + i));
        out.push_back(static_cast<std::uint8_t>(sectors[i].size() % kSectorBytes));
        out.insert(out.end(), sectors[i].begin(), sectors[i].end());
        // The header block's one sector ends 00: no program follows in it.
        out.push_back(type == kDataBlockType && i + 1 == sectors.size() ? 0xFF : 0x00);
        const std::uint16_t crc = tapeCrc(std::span(out).subspan(crcFrom, out.size() - crcFrom));
        out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        out.push_back(static_cast<std::uint8_t>(crc >> 8));
        crcFrom = out.size();
    }
}

// Lays cycles down as MAME's cassette image does, so that the samples match its recordings to
// the bit: each half cycle fills the samples from the rounded start of its time to the rounded
// start of the next, the time kept as a sum in seconds.
class Recorder {
public:
    explicit Recorder(bool loud)
        : high_(loud ? kFullHigh : kHalfHigh), low_(loud ? kFullLow : kHalfLow) {}

    void silence(double seconds) { put(seconds, 0); }
    void cycles(int hz, int count) {
        const double half = 1.0 / (hz * 2);
        for (int i = 0; i < count; ++i) {
            put(half, high_);  // the positive half first
            put(half, low_);
        }
    }
    void bytes(std::span<const std::uint8_t> data) {
        for (const std::uint8_t byte : data)
            for (int bit = 0; bit < 8; ++bit) cycles((byte >> bit) & 1 ? kOneHz : kZeroHz, 1);
    }
    std::vector<std::int16_t> take() { return std::move(samples_); }

private:
    static std::size_t rounded(double seconds) {
        return static_cast<std::size_t>(seconds * kSampleRate + 0.5);
    }
    void put(double period, std::int16_t level) {
        const std::size_t first = rounded(time_);
        std::size_t last = rounded(time_ + period);
        if (last > first) --last;
        if (samples_.size() < last + 1) samples_.resize(last + 1, 0);
        std::fill(samples_.begin() + static_cast<std::ptrdiff_t>(first),
                  samples_.begin() + static_cast<std::ptrdiff_t>(last) + 1, level);
        time_ += period;
    }

    std::int16_t high_, low_;
    double time_ = 0;
    std::vector<std::int16_t> samples_;
};

void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> wavFile(const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> wav;
    wav.reserve(44 + dataBytes);
    const auto text = [&](const char* four) { wav.insert(wav.end(), four, four + 4); };
    text("RIFF");
    appendLittleEndian(wav, 36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    appendLittleEndian(wav, 16, 4);  // the format chunk's size
    appendLittleEndian(wav, 1, 2);   // PCM
    appendLittleEndian(wav, 1, 2);   // mono
    appendLittleEndian(wav, kSampleRate, 4);
    appendLittleEndian(wav, kSampleRate * 2, 4);  // bytes a second
    appendLittleEndian(wav, 2, 2);                // bytes a sample
    appendLittleEndian(wav, 16, 2);               // bits a sample
    text("data");
    appendLittleEndian(wav, dataBytes, 4);
    for (const std::int16_t s : samples) appendLittleEndian(wav, static_cast<std::uint16_t>(s), 2);
    return wav;
}

}  // namespace

std::vector<std::uint8_t> headerBlock(const TapeProgram& p) {
    // The name with its length, then the program header: 00, the type, the length, the autorun
    // byte, ten zeros, and 00 (the file's version).
    const std::size_t named = std::min(p.name.size(), kTapeNameLength);
    std::vector<std::uint8_t> sector(1 + named + 16, 0);
    sector[0] = static_cast<std::uint8_t>(named);
    std::copy_n(p.name.begin(), named, sector.begin() + 1);
    const auto program = sector.begin() + 1 + static_cast<std::ptrdiff_t>(named);
    program[1] = p.type;
    program[2] = static_cast<std::uint8_t>(p.bytes.size() & 0xFF);
    program[3] = static_cast<std::uint8_t>(p.bytes.size() >> 8);
    program[4] = p.autorun;
    std::vector<std::uint8_t> block;
    appendBlock(block, kHeaderBlockType, {sector}, 0);
    return block;
}

std::vector<std::uint8_t> dataBlock(const TapeProgram& p) {
    std::vector<std::span<const std::uint8_t>> sectors;
    for (std::size_t at = 0; at < p.bytes.size(); at += kSectorBytes)
        sectors.push_back(
            std::span(p.bytes).subspan(at, std::min(kSectorBytes, p.bytes.size() - at)));
    std::vector<std::uint8_t> block;
    block.reserve(p.bytes.size() + 6 + 5 * sectors.size());
    appendBlock(block, kDataBlockType, sectors, 1);
    return block;
}

std::vector<std::uint8_t> tapeRecording(const TapeProgram& program, bool loud) {
    Recorder r(loud);
    r.silence(0.5);
    r.cycles(kLeadHz, kHeaderLead);
    r.cycles(kSyncHz, 1);
    r.bytes(headerBlock(program));
    r.cycles(kLeadHz, kTrail);
    r.silence(1.0);
    r.cycles(kLeadHz, kDataLead);
    r.cycles(kSyncHz, 1);
    r.bytes(dataBlock(program));
    r.cycles(kLeadHz, kTrail);
    r.silence(1.0);
    return wavFile(r.take());
}

std::variant<Recorded, NotRecordable> recordTape(FileSystem& fs, const NativeName& name,
                                                 OutputFolder& out, const NativeName& wav,
                                                 bool replace, bool loud, FolderHandle folder) {
    std::vector<std::uint8_t> contents;
    {
        OpenFile file(fs, name, FileSystem::Access::Read, folder);
        const std::int64_t length = file.status().length;
        // A file longer than any tape is not read at all.
        if (length > kMaxRepairableLength) return NotRecordable::TooLong;
        contents.resize(static_cast<std::size_t>(length));
        contents.resize(file.readAt(0, contents));
        file.close();
    }
    const auto program = tapeProgram(contents);
    if (const auto* why = std::get_if<NotRecordable>(&program)) return *why;
    TapeProgram p = std::get<TapeProgram>(program);
    const NativeName shown = wavName(name);
    p.name = tapeNameOf(std::string_view(shown).substr(0, shown.size() - 4));
    const std::vector<std::uint8_t> sound = tapeRecording(p, loud);

    out.write(wav, sound, replace);
    Recorded done;
    done.programBytes = p.bytes.size();
    done.bytesAfterHeader = contents.size() - static_cast<std::size_t>(kHeaderSize);
    Header header{};
    std::copy_n(contents.begin(), header.size(), header.begin());
    done.statedLength = static_cast<std::size_t>(programLength(sizeFields(header)));
    return done;
}

NativeName wavName(const NativeName& name) {
    NativeName base = splitPath(name).name;
    if (base.size() > kTapeExtension.size() && endsWithAnyCase(base, kTapeExtension))
        base.resize(base.size() - kTapeExtension.size());
    return base + ".wav";
}

}  // namespace vorlind
