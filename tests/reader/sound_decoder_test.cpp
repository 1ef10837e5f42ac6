// The decoders of compressed recordings, against files the encoders Debian packages make (flac,
// lame, oggenc): each test is skipped where its encoder is not installed.
#include "sound_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>

#include "case_name.h"
#include "decoded_recording.h"
#include "degrade.h"
#include "tape_reader.h"
#include "tape_recording.h"
#include "temp_dir.h"

namespace vorlind::reader {
namespace {

using test::Bytes;
using test::WavLayout;

bool have(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// `command` run in the working folder, with `in.wav` written from `wav`; the bytes of `out`.
Bytes encoded(const Bytes& wav, const std::string& command, const std::string& out) {
    test::writeFile("in.wav", wav);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return test::readFile(out);
}

// Every frame the decoder gives, interleaved.
std::vector<float> decodeAll(SoundDecoder& d) {
    std::vector<float> all, some;
    while (d.next(some)) all.insert(all.end(), some.begin(), some.end());
    return all;
}

// Silence (constant subframes), a tone in noise (the predictors and their residuals), loud noise
// (escape partitions), and samples of even values alone (wasted bits); the right channel unlike
// the left, so that a side channel holds something.
std::vector<std::vector<double>> testSignal(int channels) {
    constexpr int kRate = 44100;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<std::vector<double>> out(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        auto& s = out[static_cast<std::size_t>(c)];
        s.assign(kRate / 2, 0.0);
        for (int i = 0; i < kRate; ++i)
            s.push_back(0.6 * std::sin(2 * std::numbers::pi * (1800 + 700 * c) * i / kRate) +
                        noise(random));
        std::uniform_real_distribution<double> loud(-0.99, 0.99);
        for (int i = 0; i < kRate / 4; ++i) s.push_back(loud(random));
        for (int i = 0; i < kRate / 4; ++i) s.push_back(std::round(loud(random) * 64) / 64);
    }
    return out;
}

// The samples of a WAV file the test support wrote (a 44-byte header), as the decoder gives them.
std::vector<float> wavData(const Bytes& wav, WavLayout::Encoding e) {
    std::vector<float> out;
    using E = WavLayout::Encoding;
    const std::size_t width = e == E::Unsigned8 ? 1 : e == E::Signed16 ? 2 : 3;
    for (std::size_t at = 44; at + width <= wav.size(); at += width) {
        if (e == E::Unsigned8) {
            out.push_back(static_cast<float>(wav[at] - 128) / 128.0f);
        } else {
            std::int32_t v = 0;
            for (std::size_t b = 0; b < width; ++b)
                v |= static_cast<std::int32_t>(wav[at + b]) << (8 * b);
            const int bits = static_cast<int>(width * 8);
            v = (v << (32 - bits)) >> (32 - bits);
            out.push_back(static_cast<float>(v) / static_cast<float>(1 << (bits - 1)));
        }
    }
    return out;
}

struct FlacCase {
    const char* name;
    WavLayout::Encoding encoding;
    int channels;
    const char* options;
};

class FlacDecoding : public ::testing::TestWithParam<FlacCase> {};

// Lossless: every sample as the WAV had it, whatever the encoder chose.
TEST_P(FlacDecoding, GivesEverySampleExactly) {
    if (!have("flac")) GTEST_SKIP() << "flac is not installed";
    const FlacCase& c = GetParam();
    test::TempDir dir;
    const Bytes wav = test::wavFile(testSignal(c.channels), WavLayout{c.encoding, 44100, false});
    const Bytes flac =
        encoded(wav, std::string("flac -s -f ") + c.options + " -o out.flac in.wav", "out.flac");
    MemorySource source(flac);
    Opened opened = openFlac(source);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SoundDecoder>>(opened))
        << std::get<std::string>(opened);
    auto& d = *std::get<std::unique_ptr<SoundDecoder>>(opened);
    EXPECT_EQ(d.rate(), 44100);
    EXPECT_EQ(d.channels(), c.channels);
    const std::vector<float> got = decodeAll(d);
    const std::vector<float> want = wavData(wav, c.encoding);
    ASSERT_EQ(got.size(), want.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0u);
}

using E = WavLayout::Encoding;
INSTANTIATE_TEST_SUITE_P(
    Encodings, FlacDecoding,
    ::testing::Values(FlacCase{"fixed_predictors", E::Signed16, 1, "-0"},
                      FlacCase{"linear_predictors", E::Signed16, 1, "-8"},
                      FlacCase{"order_32_and_finest_partitions", E::Signed16, 1,
                               "-8 --lax -l 32 -p -r 0,15"},
                      FlacCase{"smallest_blocks", E::Signed16, 1, "--lax -b 192"},
                      FlacCase{"largest_blocks", E::Signed16, 1, "--lax -b 65535"},
                      FlacCase{"stereo_decorrelated", E::Signed16, 2, "-8 -M"},
                      FlacCase{"stereo_mid_side", E::Signed16, 2, "-5 -m"},
                      FlacCase{"stereo_apart", E::Signed16, 2, "-8 --no-mid-side"},
                      FlacCase{"24_bit", E::Signed24, 2, "-8"},
                      FlacCase{"8_bit", E::Unsigned8, 1, "-5"}),
    test::CaseName());

// A damaged frame is lost alone, as silence of its length: what follows keeps its time. A file
// cut short gives what it holds.
TEST(FlacDamage, LosesOnlyTheFramesHit) {
    if (!have("flac")) GTEST_SKIP() << "flac is not installed";
    test::TempDir dir;
    const Bytes wav = test::wavFile(testSignal(1), WavLayout{});
    Bytes flac = encoded(wav, "flac -s -f -5 -b 1152 -o out.flac in.wav", "out.flac");
    const std::vector<float> want = wavData(wav, E::Signed16);
    const std::size_t middle = flac.size() / 2;
    for (std::size_t i = middle; i < middle + 300; ++i) flac[i] ^= 0x5A;

    MemorySource source(flac);
    auto d = std::get<std::unique_ptr<SoundDecoder>>(openFlac(source));
    const std::vector<float> got = decodeAll(*d);
    ASSERT_EQ(got.size(), want.size());
    std::size_t wrong = 0, zeros = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        wrong += got[i] != want[i];
        zeros += got[i] != want[i] && got[i] == 0.0f;
    }
    EXPECT_GT(wrong, 0u);
    EXPECT_EQ(zeros, wrong) << "a sample lost is silence, never a wrong one";
    EXPECT_LE(wrong, 3u * 1152u) << "no more than the frames the damage touched";

    const Bytes cut(flac.begin(), flac.begin() + static_cast<std::ptrdiff_t>(middle));
    MemorySource cutSource(cut);
    auto c = std::get<std::unique_ptr<SoundDecoder>>(openFlac(cutSource));
    const std::vector<float> head = decodeAll(*c);
    ASSERT_GT(head.size(), want.size() / 4);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), want.begin()));
}

// A FLAC stream built by hand: STREAMINFO (44.1 kHz, mono, 16 bits, blocks of 4096), then
// frames of one constant sample each, numbered as given, `between` bytes of zeros before each.
Bytes handMadeFlac(const std::vector<std::pair<std::uint64_t, std::size_t>>& frames) {
    Bytes f{'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0};
    const std::uint32_t rate = 44100;
    f.push_back(static_cast<std::uint8_t>(rate >> 12));
    f.push_back(static_cast<std::uint8_t>(rate >> 4));
    f.push_back(static_cast<std::uint8_t>((rate & 0xF) << 4 | 0 << 1 | 0));  // mono, bits 16:
    f.push_back(0xF0);                                                       // 15 = 16 - 1
    f.insert(f.end(), 20, 0);  // the sample count and MD5, unknown
    const auto crc8 = [](const Bytes& b, std::size_t from) {
        std::uint8_t c = 0;
        for (std::size_t i = from; i < b.size(); ++i) {
            c ^= b[i];
            for (int k = 0; k < 8; ++k)
                c = static_cast<std::uint8_t>(c & 0x80 ? (c << 1) ^ 0x07 : c << 1);
        }
        return c;
    };
    const auto crc16 = [](const Bytes& b, std::size_t from) {
        std::uint16_t c = 0;
        for (std::size_t i = from; i < b.size(); ++i) {
            c ^= static_cast<std::uint16_t>(b[i] << 8);
            for (int k = 0; k < 8; ++k)
                c = static_cast<std::uint16_t>(c & 0x8000 ? (c << 1) ^ 0x8005 : c << 1);
        }
        return c;
    };
    for (const auto& [number, between] : frames) {
        f.insert(f.end(), between, 0);
        const std::size_t start = f.size();
        f.insert(f.end(), {0xFF, 0xF8, 0x70, 0x08});
        // The number in the seven-byte form that holds 36 bits.
        f.push_back(0xFE);
        for (int k = 5; k >= 0; --k)
            f.push_back(static_cast<std::uint8_t>(0x80 | ((number >> (6 * k)) & 0x3F)));
        f.insert(f.end(), {0x0F, 0xFF});  // 4096 samples
        f.push_back(crc8(f, start));
        f.insert(f.end(), {0x00, 0x40, 0x00});  // a constant subframe: 0x4000
        const std::uint16_t c = crc16(f, start);
        f.insert(f.end(), {static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    }
    return f;
}

// Frames lost come back as silence, so that what follows keeps its time, but never more than the
// bytes between could have held, nor than a minute: a hostile frame number fills no disk.
TEST(FlacDamage, SilenceForLostFramesIsBounded) {
    struct Case {
        std::size_t between;
        std::size_t silence;
    };
    for (const Case c : {Case{0, 4096}, Case{80, 11 * 4096}, Case{200000, 60 * 44100}}) {
        const Bytes flac = handMadeFlac({{0, 0}, {std::uint64_t{1} << 30, c.between}});
        MemorySource source(flac);
        auto d = std::get<std::unique_ptr<SoundDecoder>>(openFlac(source));
        const std::vector<float> got = decodeAll(*d);
        ASSERT_EQ(got.size(), 4096 + c.silence + 4096) << c.between;
        EXPECT_EQ(got.front(), 0.5f);
        EXPECT_EQ(got[4096], 0.0f);
        EXPECT_EQ(got.back(), 0.5f);
    }
}

// What the encoders make of a tape's recording reads back the tape, as the WAV does.
struct Encoder {
    const char* name;
    const char* tool;
    const char* command;  // from in.wav to the file named last
    const char* out;
};

class CompressedRecording : public ::testing::TestWithParam<Encoder> {};

TEST_P(CompressedRecording, ReadsBackTheTape) {
    const Encoder& e = GetParam();
    if (!have(e.tool)) GTEST_SKIP() << e.tool << " is not installed";
    test::TempDir dir;
    const Bytes tape =
        test::readFile(std::string(VORLIND_TEST_DATA) + "/sound-odd-length-RASZTER.CAS");
    const TapeProgram program = std::get<TapeProgram>(tapeProgram(tape));
    const Bytes compressed = encoded(tapeRecording(program, false), e.command, e.out);
    MemorySource source(compressed);
    MemoryScratch scratch;
    const Opening opened = openRecording(source, scratch);
    ASSERT_TRUE(std::holds_alternative<RecordingSamples>(opened)) << std::get<std::string>(opened);
    const auto& samples = std::get<RecordingSamples>(opened);
    const Recording r = readRecording(*samples.source, samples.format);
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_TRUE(r.files[0].whole()) << r.files[0].wrongSectors().size() << " sectors wrong";
    EXPECT_EQ(casFile(r.files[0]), test::casOf(program));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CompressedRecording,
    ::testing::Values(Encoder{"flac", "flac", "flac -s -f -8 -o out.flac in.wav", "out.flac"},
                      Encoder{"mp3_64_kbps", "lame", "lame --quiet -b 64 in.wav out.mp3",
                              "out.mp3"},
                      Encoder{"mp3_stereo_128_kbps", "lame",
                              "lame --quiet -m s -b 128 in.wav out.mp3", "out.mp3"},
                      Encoder{"ogg_q3", "oggenc", "oggenc -Q -q 3 -o out.ogg in.wav", "out.ogg"}),
    test::CaseName());

}  // namespace
}  // namespace vorlind::reader
