#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "case_name.h"
#include "degrade.h"
#include "header.h"
#include "recording_format.h"
#include "tape_format.h"
#include "tape_reader.h"
#include "tape_recording.h"
#include "temp_dir.h"

namespace vorlind::reader {
namespace {

using test::Bytes;
using test::Degradation;
using test::WavLayout;

// Real tapes (see tests/data/README.md): one short, one of 21 sectors.
constexpr const char* kShort = "sound-odd-length-RASZTER.CAS";  // 1087 bytes, 5 sectors
constexpr const char* kLonger = "padded-to-blocks-3DIM.CAS";    // 5178 bytes, 21 sectors

TapeProgram programOf(const std::string& fixture) {
    return std::get<TapeProgram>(
        tapeProgram(test::readFile(std::string(VORLIND_TEST_DATA) + "/" + fixture)));
}

// The recording the writer makes, as numbers, at its rate (44.1 kHz).
std::vector<double> cleanOf(const TapeProgram& p) {
    return test::wavSamples(tapeRecording(p, false));
}

Recording readBack(const Bytes& wav) {
    MemorySource source(wav);
    const auto format = readWavFormat(source);
    if (const auto* why = std::get_if<std::string>(&format)) {
        ADD_FAILURE() << *why;
        return {};
    }
    return readRecording(source, std::get<WavFormat>(format));
}

void expectExact(const Recording& r, const TapeProgram& p) {
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_TRUE(r.files[0].whole()) << r.files[0].wrongSectors().size() << " sectors wrong";
    EXPECT_EQ(casFile(r.files[0]), test::casOf(p));
}

TEST(WavFormat, ReadsEveryPcmLayout) {
    using E = WavLayout::Encoding;
    using R = WavFormat::Encoding;
    const std::vector<std::tuple<WavLayout, int, R>> layouts{
        {{E::Unsigned8, 8000, false}, 1, R::Unsigned8},
        {{E::Signed16, 44100, false}, 2, R::Signed16},
        {{E::Signed24, 96000, true}, 1, R::Signed24},
        {{E::Signed32, 48000, false}, 2, R::Signed32},
        {{E::Float32, 192000, true}, 2, R::Float32},
    };
    for (const auto& [layout, channels, encoding] : layouts) {
        const Bytes wav =
            test::wavFile(std::vector<std::vector<double>>(static_cast<std::size_t>(channels),
                                                           std::vector<double>(10, 0.5)),
                          layout);
        MemorySource source(wav);
        const auto f = readWavFormat(source);
        ASSERT_TRUE(std::holds_alternative<WavFormat>(f)) << std::get<std::string>(f);
        const WavFormat& w = std::get<WavFormat>(f);
        EXPECT_EQ(w.encoding, encoding);
        EXPECT_EQ(w.rate, layout.rate);
        EXPECT_EQ(w.channels, channels);
        EXPECT_EQ(w.frames, 10);
        FrameReader frames(source, w, Mix::Left, {0, w.frames});
        std::vector<float> out(20);
        ASSERT_EQ(frames.read(out), 10u);
        EXPECT_NEAR(out[9], 0.5, 0.01);
    }
}

TEST(WavFormat, SaysWhyItCannotRead) {
    const Bytes good = test::wavFile({std::vector<double>(10, 0.0)}, WavLayout{});
    const auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const std::vector<std::pair<Bytes, std::string>> cases{
        {Bytes{}, "not a WAV recording"},
        {Bytes(good.begin(), good.begin() + 11), "not a WAV recording"},
        {Bytes(good.begin(), good.begin() + 30), "not a WAV recording"},  // its format cut off
        {with(0, {'R', 'I', 'F', 'X'}), "not a WAV recording"},
        {with(8, {'A', 'V', 'I', ' '}), "not a WAV recording"},
        {with(20, {0x02, 0x00}), "unsupported WAV format (compressed, format 2)"},  // ADPCM
        {with(24, {0xA0, 0x0F, 0, 0}), "unsupported WAV format (4000 Hz)"},
        {with(34, {40, 0}), "unsupported WAV format (40-bit)"},
        {with(12, {'d', 'a', 't', 'a'}), "not a WAV recording"},  // data before its format
    };
    for (const auto& [bytes, why] : cases) {
        MemorySource source(bytes);
        const auto f = readWavFormat(source);
        ASSERT_TRUE(std::holds_alternative<std::string>(f)) << why;
        EXPECT_EQ(std::get<std::string>(f), why);
    }
}

// Every tape in `folder` that the writer records reads back to its CAS file exactly; how many.
int roundTrips(const std::string& folder) {
    int read = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() == ".md") continue;
        const auto program = tapeProgram(test::readFile(e.path().string()));
        if (!std::holds_alternative<TapeProgram>(program)) continue;
        SCOPED_TRACE(e.path().filename().string());
        const TapeProgram& p = std::get<TapeProgram>(program);
        expectExact(readBack(tapeRecording(p, false)), p);
        ++read;
    }
    return read;
}

TEST(RoundTrip, EveryRecordedFixtureReadsBackExactly) {
    EXPECT_GE(roundTrips(VORLIND_TEST_DATA), 7);
}

#ifdef VORLIND_SAMPLES
// The project's real tapes, where they lie beside the checkout.
TEST(RoundTrip, EveryRecordedSampleReadsBackExactly) {
    EXPECT_GE(roundTrips(VORLIND_SAMPLES), 20);
}
#endif

#ifdef VORLIND_CASTOOL
// MAME's converter records the header's program length, and a sector too many after a program
// of whole sectors: what it recorded reads back as the tape it put on.
TEST(RoundTrip, TheConvertersRecordingsReadBackExactly) {
    test::TempDir dir;
    int read = 0;
    for (const auto& e : std::filesystem::directory_iterator(VORLIND_TEST_DATA)) {
        if (e.path().extension() == ".md") continue;
        Bytes file = test::readFile(e.path().string());
        const auto program = tapeProgram(file);
        if (!std::holds_alternative<TapeProgram>(program)) continue;
        TapeProgram p = std::get<TapeProgram>(program);
        const std::size_t stated = file[130] + 256u * file[131];
        if (stated == 0 || stated > file.size() - 144) continue;
        p.bytes.resize(stated);
        SCOPED_TRACE(e.path().filename().string());
        test::writeFile("t.cas", file);
        const std::string command =
            std::string(VORLIND_CASTOOL) + " convert tvc64 t.cas theirs.wav > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        expectExact(readBack(test::readFile("theirs.wav")), p);
        ++read;
    }
    EXPECT_GE(read, 5);
}
#endif

// A recording made worse one way (or a few at once), and how it is stored: read back exactly.
struct Worse {
    std::string name;
    Degradation how;
    WavLayout layout = {};
    // A second channel, made worse its own way.
    std::optional<Degradation> right = std::nullopt;
    const char* fixture = kShort;
    bool castool = false;  // recorded by MAME's converter rather than by Vorlind
};

Degradation noise(double snr, bool pink, unsigned seed = 1) {
    Degradation d;
    d.snr = snr;
    d.pink = pink;
    d.seed = seed;
    return d;
}

std::vector<Worse> worseRecordings() {
    using E = WavLayout::Encoding;
    std::vector<Worse> w;
    const auto add = [&](std::string name, Degradation d) { w.push_back({std::move(name), d}); };
    Degradation d;
    add("clean", d);
    w.push_back({"u8_at_22050", {}, {E::Unsigned8, 22050, false}});
    w.push_back({"s24_at_48000", {}, {E::Signed24, 48000, false}});
    w.push_back({"s32_at_96000_extensible", {}, {E::Signed32, 96000, true}});
    w.push_back({"float_at_192000", {}, {E::Float32, 192000, false}});
    w.push_back({"at_8000", {}, {E::Signed16, 8000, false}});
    w.push_back({"at_11025", {}, {E::Signed16, 11025, false}});
    d = {};
    d.speed = 0.85;
    add("slow_0_85", d);
    d.speed = 1.15;
    add("fast_1_15", d);
    d = {};
    d.wow = 0.01;
    d.flutter = 0.003;
    add("wow_and_flutter", d);
    d.speed = 1.1;
    add("wow_and_flutter_fast", d);
    d = {};
    d.speed = 0.9;
    d.wow = 0.06;
    d.wowHz = 0.02;  // drifting: 6 % over the recording
    add("drifting", d);
    d = {};
    d.level = 0.5;
    d.dc = 0.5;
    add("dc_half_scale", d);
    d.dc = -0.5;
    add("dc_minus_half_scale", d);
    d = {};
    d.invert = true;
    add("inverted", d);
    d = {};
    d.level = 2.0;
    d.clip = 0.2;
    add("clipped", d);
    d = {};
    d.clip = 0.05;
    d.clipOneSide = true;
    add("clipped_one_side", d);
    d.invert = true;
    add("clipped_one_side_inverted", d);
    d = {};
    d.level = 0.0032;  // -50 dBFS
    add("minus_50_dbfs", d);
    d = {};
    d.tapeBand = true;
    add("tape_band", d);
    d.invert = true;
    d.speed = 0.9;
    add("tape_band_slow_inverted", d);
    // What real cassettes and decks add.
    d = {};
    d.speed = 0.78;
    add("slow_0_78", d);
    d.speed = 1.22;
    add("fast_1_22", d);
    d = {};
    d.speedChanges = {{7.0, 1.04, std::nullopt}};  // in the data block
    w.push_back({"speed_steps_to_1_04", d, {}, std::nullopt, kLonger});
    d = {};
    d.wow = 0.04;
    d.wowHz = 0.05;  // 8 % over 20 s
    w.push_back({"speed_swings_8_percent_over_20_s", d, {}, std::nullopt, kLonger});
    d = {};
    d.speedChanges = {{12.0, 1.12, 2.0}};
    w.push_back({"sticking_reel_12_percent_for_2_s", d, {}, std::nullopt, kLonger});
    d.speedChanges = {{7.0, 1.08, std::nullopt}};
    w.push_back({"speed_steps_to_1_08", d, {}, std::nullopt, kLonger});
    d.speedChanges = {{11.0, 1.06, 3.0}};
    w.push_back({"sticking_reel_6_percent_for_3_s", d, {}, std::nullopt, kLonger});
    d = {};
    d.wow = 0.04;
    d.wowHz = 0.5;
    w.push_back({"wow_4_percent_at_0_5_hz", d, {}, std::nullopt, kLonger});
    d = {};
    d.wow = 0.03;
    d.wowHz = 2;
    add("wow_3_percent_at_2_hz", d);
    d.wowHz = 8;
    add("wow_3_percent_at_8_hz", d);
    d = {};
    d.clicksPerSecond = 50;
    d.clickLevel = 8;
    w.push_back({"clicks_50_a_second_at_8_times", d, {}, std::nullopt, kLonger});
    d = {};
    d.azimuthMs = 0.4;
    add("azimuth_0_4_ms", d);
    d.azimuthMs = 0.5;
    add("azimuth_0_5_ms", d);
    add("white_noise_15_db", noise(15, false));
    add("pink_noise_15_db", noise(15, true));
    d = noise(15, false, 2);
    d.speed = 1.15;
    d.wow = 0.01;
    add("fast_wow_and_white_noise_15_db", d);
    d = noise(15, true, 3);
    d.tapeBand = true;
    d.level = 0.01;
    add("tape_band_low_and_pink_noise_15_db", d);
    w.push_back({"white_noise_15_db_longer", noise(15, false, 4), {}, std::nullopt, kLonger});
    w.push_back({"pink_noise_15_db_longer", noise(15, true, 5), {}, std::nullopt, kLonger});
    // Stereo: the mean of the channels first, then each alone.
    w.push_back({"stereo_clean", {}, {}, Degradation{}});
    w.push_back({"stereo_one_channel_noisy", {}, {}, noise(0, false)});
    Degradation late;
    late.delay = 0.0002;
    w.push_back({"stereo_one_channel_0_2_ms_late", {}, {}, late});
    Degradation silent;
    silent.level = 0;
    w.push_back({"stereo_one_channel_silent", {}, {}, silent});
    Degradation inverted;
    inverted.invert = true;
    w.push_back({"stereo_one_channel_inverted", {}, {}, inverted});
    // MAME's converter's recordings: louder, 2 s of silence first.
    w.push_back({"castool_at_48000", {}, {E::Signed16, 48000, false}, std::nullopt, kShort, true});
    w.push_back({"castool_pink_noise_15_db", noise(15, true, 6), {}, std::nullopt, kLonger, true});
    d = noise(15, false, 7);
    d.speed = 0.85;
    d.wow = 0.01;
    d.flutter = 0.003;
    w.push_back({"castool_slow_wow_and_white_noise_15_db", d, {}, std::nullopt, kShort, true});
    return w;
}

#ifdef VORLIND_CASTOOL
// The recording MAME's converter makes of a fixture.
std::vector<double> castoolRecording(const char* fixture) {
    test::TempDir dir;
    test::writeFile("t.cas", test::readFile(std::string(VORLIND_TEST_DATA) + "/" + fixture));
    const std::string command =
        std::string(VORLIND_CASTOOL) + " convert tvc64 t.cas theirs.wav > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
    return test::wavSamples(test::readFile("theirs.wav"));
}
#endif

class WorseRecording : public testing::TestWithParam<Worse> {};

TEST_P(WorseRecording, ReadsBackExactly) {
    const Worse& w = GetParam();
    const TapeProgram p = programOf(w.fixture);
    std::vector<double> clean;
    if (w.castool) {
#ifdef VORLIND_CASTOOL
        clean = castoolRecording(w.fixture);
#else
        GTEST_SKIP() << "castool is not installed";
#endif
    } else {
        clean = cleanOf(p);
    }
    std::vector<std::vector<double>> channels{test::degrade(clean, 44100, w.how, w.layout.rate)};
    if (w.right) {
        channels.push_back(test::degrade(clean, 44100, *w.right, w.layout.rate));
        channels[1].resize(channels[0].size(), 0.0);
    }
    expectExact(readBack(test::wavFile(channels, w.layout)), p);
}

INSTANTIATE_TEST_SUITE_P(Reader, WorseRecording, testing::ValuesIn(worseRecordings()),
                         test::CaseName{});

// What the reader does not yet read whole: damaged, never wrong.
class HardRecording : public testing::TestWithParam<Worse> {};

TEST_P(HardRecording, IsNeverCalledWholeWrong) {
    const Worse& w = GetParam();
    const TapeProgram p = programOf(w.fixture);
    const Recording r =
        readBack(test::wavFile({test::degrade(cleanOf(p), 44100, w.how, w.layout.rate)}, w.layout));
    for (const TapeFileRead& f : r.files) {
        if (f.whole()) {
            EXPECT_EQ(casFile(f), test::casOf(p));
        }
    }
}

std::vector<Worse> hardRecordings() {
    std::vector<Worse> w;
    Degradation d;
    d.speedChanges = {{12.0, 1.2, 1.0}};
    w.push_back({"sticking_reel_20_percent_for_1_s", d, {}, std::nullopt, kLonger});
    d = noise(9, false, 11);
    d.speed = 0.8;
    d.wow = 0.02;
    w.push_back({"slow_wow_and_white_noise_9_db", d, {}, std::nullopt, kLonger});
    return w;
}

INSTANTIATE_TEST_SUITE_P(Reader, HardRecording, testing::ValuesIn(hardRecordings()),
                         test::CaseName{});

// At 12 dB in the band, at least half of the files read whole, and none is ever passed whole
// with a wrong byte.
TEST(Noise, AtTwelveDecibelsHalfTheFilesAreWholeAndNoneIsWrong) {
    int whole = 0, files = 0;
    for (const char* fixture : {kShort, kLonger, "sound-domino.cas"}) {
        const TapeProgram p = programOf(fixture);
        const std::vector<double> clean = cleanOf(p);
        for (const bool pink : {false, true}) {
            SCOPED_TRACE(std::string(fixture) + (pink ? " pink" : " white"));
            const Recording r = readBack(test::wavFile(
                {test::degrade(clean, 44100, noise(12, pink, static_cast<unsigned>(files) + 7),
                               44100)},
                WavLayout{}));
            ++files;
            ASSERT_EQ(r.files.size(), 1u);
            if (!r.files[0].whole()) continue;
            ++whole;
            EXPECT_EQ(casFile(r.files[0]), test::casOf(p));
        }
    }
    EXPECT_GE(whole * 2, files);
}

// A dropout takes the sector it falls in, and only that one: the next is found again where it
// begins. Two takes with dropouts in different sectors make the whole file.
TEST(Dropouts, LoseOnlyTheirSectorAndTwoTakesMakeTheWholeFile) {
    const TapeProgram p = programOf(kLonger);
    const std::vector<double> clean = cleanOf(p);
    const auto take = [&](std::vector<int> sectors, double length) {
        Degradation d;
        for (const int s : sectors) d.dropouts.emplace_back(test::sectorMiddle(p, s), length);
        return readBack(test::wavFile({test::degrade(clean, 44100, d, 44100)}, WavLayout{}));
    };
    Recording first = take({3, 15}, 0.02);
    ASSERT_EQ(first.files.size(), 1u);
    EXPECT_FALSE(first.files[0].whole());
    EXPECT_EQ(first.files[0].wrongSectors(), (std::vector<int>{3, 15}));
    const Recording second = take({4, 9}, 0.01);
    ASSERT_EQ(second.files.size(), 1u);
    EXPECT_EQ(second.files[0].wrongSectors(), (std::vector<int>{4, 9}));
    mergeTakes(first, second);
    expectExact(first, p);
}

// A crinkled tape drops out for seconds: a take loses the sectors under the dropout (at most one
// more either side) and reads on where the tape comes back, and two takes with their dropouts in
// different places make the whole file.
class LongDropout : public testing::TestWithParam<double> {};

TEST_P(LongDropout, LosesOnlyTheSectorsUnderIt) {
    const TapeProgram p = programOf(kLonger);
    const std::vector<double> clean = cleanOf(p);
    const double length = GetParam();
    const auto take = [&](int sector) {
        Degradation d;
        d.dropouts.emplace_back(test::sectorMiddle(p, sector), length);
        return readBack(test::wavFile({test::degrade(clean, 44100, d, 44100)}, WavLayout{}));
    };
    // The sector it begins in, and those whose middle sounds while the signal is gone.
    const auto under = [&](int sector) {
        std::vector<int> s{sector};
        while (s.back() < 21 &&
               test::sectorMiddle(p, s.back() + 1) < test::sectorMiddle(p, sector) + length)
            s.push_back(s.back() + 1);
        return s;
    };
    Recording first = take(6);
    ASSERT_EQ(first.files.size(), 1u);
    const std::vector<int> wrong = first.files[0].wrongSectors(), gone = under(6);
    ASSERT_FALSE(wrong.empty());
    EXPECT_GE(wrong.front(), gone.front() - 1);
    EXPECT_LE(wrong.back(), gone.back() + 1);
    EXPECT_TRUE(first.files[0].header);
    const Recording second = take(14);
    ASSERT_EQ(second.files.size(), 1u);
    EXPECT_LE(second.files[0].wrongSectors().back(), under(14).back() + 1);
    EXPECT_FALSE(mergeTakes(first, second));
    expectExact(first, p);
}

INSTANTIATE_TEST_SUITE_P(Reader, LongDropout, testing::Values(0.3, 0.5, 1.0, 2.0),
                         [](const testing::TestParamInfo<double>& i) {
                             return std::to_string(static_cast<int>(i.param * 1000)) + "_ms";
                         });

// A dropout that takes one file's data block and the next file's header block: the next file's
// data block is not the first file's, however well its length fits.
TEST(Dropouts, ADataBlockFarAfterAHeaderBlockIsAnotherFiles) {
    const TapeProgram a = programOf(kLonger);
    TapeProgram b = a;
    b.autorun = 1;
    for (std::size_t i = 0; i < b.bytes.size(); i += 97) b.bytes[i] ^= 0x21;
    // Each cut in the pause before its data block's lead tone.
    const auto pause = [](const TapeProgram& p) {
        return static_cast<std::size_t>((test::sectorMiddle(p, 1) - 3.5) * 44100);
    };
    std::vector<double> joined = cleanOf(a);
    joined.resize(pause(a));
    joined.resize(joined.size() + 8 * 44100, 0.0);
    const std::vector<double> next = cleanOf(b);
    joined.insert(joined.end(), next.begin() + static_cast<std::ptrdiff_t>(pause(b)), next.end());
    const Recording r = readBack(test::wavFile({joined}, WavLayout{}));
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_FALSE(r.files[0].whole());
    EXPECT_TRUE(r.files[0].data.empty());
    EXPECT_FALSE(r.files[1].whole());
    EXPECT_FALSE(r.files[1].header);
    EXPECT_TRUE(r.files[1].programWhole());
    EXPECT_EQ(r.files[1].program(), b.bytes);
}

// The sound formats people keep tapes in, told by their first bytes; a tape is none of them.
// The format of the bytes of a literal, its zero bytes included.
template <std::size_t N>
std::string formatOf(const char (&first)[N]) {
    const std::vector<std::uint8_t> b(first, first + N - 1);
    return recordingFormat(b).value_or("none");
}

TEST(RecordingFormat, IsToldByTheFirstBytes) {
    EXPECT_EQ(formatOf("RIFF\0\0\0\0WAVEfmt "), "WAV");
    EXPECT_EQ(formatOf("fLaC"), "FLAC");
    EXPECT_EQ(formatOf("ID3\x03"), "MP3");
    EXPECT_EQ(formatOf("\xFF\xFB\x90\x64"), "MP3");
    EXPECT_EQ(formatOf("OggS\0\x02\0\0\0\0\0\0\0\0\x01vorbis"), "Ogg Vorbis");
    EXPECT_EQ(formatOf("OggS....OpusHead"), "Ogg Opus");
    EXPECT_EQ(formatOf("FORM\0\0\0\0AIFF"), "AIFF");
    EXPECT_EQ(formatOf("\0\0\0 ftypM4A "), "MP4/M4A");
    EXPECT_EQ(formatOf("\x11\0\x07\0\x20"), "none");
    EXPECT_EQ(formatOf("RIFF\0\0\0\0AVI "), "none");
}

// A file of one data sector and a header, each read as `how`.
struct Reading {
    bool right = true;
    bool retried = false;
    std::vector<std::uint16_t> turned;
    std::uint8_t fill = 0x42;
};
Reading plain(std::uint8_t fill = 0x42) {
    return {true, false, {}, fill};
}
Reading failed() {
    return {false, false, {}, 0x42};
}
Reading retried(std::vector<std::uint16_t> turned, std::uint8_t fill = 0x42) {
    return {true, true, std::move(turned), fill};
}
Recording oneSector(const Reading& how) {
    TapeFileRead f;
    f.header = TapeHeader{{' '}, {}};
    f.header->program[2] = 10;
    f.headerRead.right = true;
    f.sectors = 1;
    SectorRead s;
    s.right = how.right;
    s.retried = how.retried;
    s.turned = how.turned;
    s.bytes.assign(10, how.fill);
    f.data.push_back(s);
    Recording r;
    r.files.push_back(f);
    return r;
}

// A sector right only once a retry turned bits over is a guess that passes its CRC once in
// 65,536 tries when wrong: the file is whole only where another reading confirms it.
struct Confirmation {
    std::string name;
    Reading first;
    std::optional<Reading> second;
    bool whole;
};

class RetriedSector : public testing::TestWithParam<Confirmation> {};

TEST_P(RetriedSector, MakesAFileWholeOnlyConfirmed) {
    const Confirmation& c = GetParam();
    Recording r = oneSector(c.first);
    if (c.second) {
        EXPECT_FALSE(mergeTakes(r, oneSector(*c.second)));
    }
    EXPECT_EQ(r.files[0].whole(), c.whole);
    EXPECT_EQ(r.files[0].wrongSectors(), c.whole ? std::vector<int>{} : std::vector<int>{1});
    EXPECT_EQ(r.files[0].program(), std::vector<std::uint8_t>(10, c.whole ? 0x42 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Reader, RetriedSector,
    testing::Values(
        Confirmation{"plain", plain(), std::nullopt, true},
        Confirmation{"retried_alone", retried({7}), std::nullopt, false},
        Confirmation{"retried_then_read_plainly", retried({7}), plain(), true},
        Confirmation{"read_plainly_after_a_failed_take", failed(), plain(), true},
        Confirmation{"retried_after_a_failed_take", failed(), retried({7}), false},
        Confirmation{"retried_twice_the_same_way", retried({7}), retried({7}), false},
        Confirmation{"retried_twice_other_ways", retried({7}), retried({3, 4}), true},
        // Two guesses that disagree: neither is trusted, and no take is called another tape.
        Confirmation{"retried_twice_to_other_bytes", retried({7}), retried({3}, 0x43), false}),
    test::CaseName{});

// Two readings of a sector, each with a bit wrong in another place, make the sector where the
// other is surer of that bit: summed, as passes are.
TEST(Readings, SummedMakeASectorNeitherReadRight) {
    SectorCheck check;
    check.number = 2;
    check.size = 3;
    std::vector<std::uint8_t> sector{2, 3, 0x41, 0x42, 0x43, 0x00};
    const std::uint16_t crc = tapeCrc(sector);
    sector.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    sector.push_back(static_cast<std::uint8_t>(crc >> 8));
    ASSERT_TRUE(check.right(sector));
    const auto reading = [&](std::size_t wrongBit) {
        SectorRead r;
        r.check = check;
        for (std::size_t i = 0; i < sector.size() * 8; ++i) {
            const bool one = (sector[i / 8] >> (i % 8)) & 1;
            const float sure = i == wrongBit ? -0.2f : 1.0f;  // read the other way, unsure
            r.soft.push_back((one ? 1.0f : -1.0f) * sure);
        }
        return r;
    };
    SectorRead first = reading(20);
    const SectorRead second = reading(35);
    EXPECT_TRUE(sumReadings(first, second));
    EXPECT_TRUE(first.trusted());
    EXPECT_EQ(first.bytes, (std::vector<std::uint8_t>{0x41, 0x42, 0x43}));
    // The same bit wrong in both: still wrong.
    SectorRead third = reading(20);
    EXPECT_FALSE(sumReadings(third, reading(20)));
    EXPECT_FALSE(third.right);
}

// Two takes that both read a sector right and differ are not of one tape: nothing is merged.
TEST(Takes, OfTwoTapesAreNotMerged) {
    Recording r = oneSector(plain());
    const Recording held = r;
    const auto differ = mergeTakes(r, oneSector(plain(0x43)));
    ASSERT_TRUE(differ);
    EXPECT_EQ(differ->file, 0u);
    EXPECT_EQ(differ->sector, 1);
    EXPECT_EQ(casFile(r.files[0]), casFile(held.files[0]));
    EXPECT_TRUE(r.files[0].whole());
}

// Two files on one recording, one after the other: two files, in order.
TEST(Recording, HoldsItsFilesInOrder) {
    const TapeProgram a = programOf(kShort), b = programOf("sound-domino.cas");
    std::vector<double> both = cleanOf(a);
    const std::vector<double> second = cleanOf(b);
    both.insert(both.end(), second.begin(), second.end());
    const Recording r = readBack(test::wavFile({both}, WavLayout{}));
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(casFile(r.files[0]), test::casOf(a));
    EXPECT_EQ(casFile(r.files[1]), test::casOf(b));
}

// A recording cut off inside its data block: the sectors after the cut are unreadable, and the
// file is not whole.
TEST(Recording, CutShortIsDamagedFromTheCut) {
    const TapeProgram p = programOf(kLonger);
    std::vector<double> clean = cleanOf(p);
    clean.resize(static_cast<std::size_t>(test::sectorMiddle(p, 19) * 44100));
    const Recording r = readBack(test::wavFile({clean}, WavLayout{}));
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_FALSE(r.files[0].whole());
    EXPECT_EQ(r.files[0].wrongSectors(), (std::vector<int>{19, 20, 21}));
}

// A recording cut inside a data block and going straight on with the next tape's lead tone, no
// silence between: the block ends where that lead tone begins, and the next file is read whole.
TEST(Recording, CutShortAndFollowedAtOnceByTheNextTape) {
    const TapeProgram a = programOf(kLonger), b = programOf(kShort);
    std::vector<double> both = cleanOf(a);
    both.resize(static_cast<std::size_t>(test::sectorMiddle(a, 10) * 44100));
    const std::vector<double> next = cleanOf(b);
    both.insert(both.end(), next.begin() + 44100 / 2,
                next.end());  // after its half second of silence
    const Recording r = readBack(test::wavFile({both}, WavLayout{}));
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_FALSE(r.files[0].whole());
    EXPECT_EQ(r.files[0].wrongSectors().front(), 10);
    EXPECT_EQ(casFile(r.files[1]), test::casOf(b));
}

// Sounds that are no TVC tape give no file.
struct NotATape {
    std::string name;
    std::vector<double> (*make)();
};

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;

std::vector<double> silence() {
    return std::vector<double>(kRate * 5, 0.0);
}
std::vector<double> whiteNoise() {
    std::mt19937 random(3);
    std::normal_distribution<double> n(0, 0.2);
    std::vector<double> x(kRate * 5);
    for (double& v : x) v = n(random);
    return x;
}
// Chords that change every half second, with vibrato: music of a sort.
std::vector<double> music() {
    std::vector<double> x(kRate * 8);
    const double notes[] = {440, 523.25, 659.25, 2093, 1760, 2349, 392, 2637};
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const auto chord = static_cast<std::size_t>(t * 2) % 6;
        for (std::size_t k = 0; k < 3; ++k)
            x[i] +=
                0.2 * std::sin(2 * kPi * notes[chord + k] * t + 0.3 * std::sin(2 * kPi * 5 * t));
    }
    return x;
}
// A steady 2128 Hz tone, as long as a lead, with nothing after it.
std::vector<double> leadAlone() {
    std::vector<double> x(kRate * 6);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::sin(2 * kPi * 2128 * static_cast<double>(i) / kRate);
    return x;
}
// Another computer's tape: a Kansas City Standard stream of bytes (1200 Hz for 0, 2400 Hz for 1).
std::vector<double> otherComputer() {
    std::vector<double> x;
    double phase = 0;
    std::mt19937 random(5);
    const auto tone = [&](double hz, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kRate); ++i) {
            phase += 2 * kPi * hz / kRate;
            x.push_back(0.5 * std::sin(phase));
        }
    };
    tone(2400, 2);
    for (int byte = 0; byte < 600; ++byte) {
        const unsigned v = random() & 0xFF;
        tone(1200, 1.0 / 300);
        for (int b = 0; b < 8; ++b) tone((v >> b) & 1 ? 2400 : 1200, 1.0 / 300);
        tone(2400, 2.0 / 300);
    }
    return x;
}

class NoTape : public testing::TestWithParam<NotATape> {};

TEST_P(NoTape, GivesNoFile) {
    const Recording r = readBack(test::wavFile({GetParam().make()}, WavLayout{}));
    EXPECT_TRUE(r.files.empty());
}

INSTANTIATE_TEST_SUITE_P(Reader, NoTape,
                         testing::Values(NotATape{"silence", silence},
                                         NotATape{"white_noise", whiteNoise},
                                         NotATape{"music", music},
                                         NotATape{"lead_tone_alone", leadAlone},
                                         NotATape{"another_computers_tape", otherComputer}),
                         test::CaseName{});

}  // namespace
}  // namespace vorlind::reader
