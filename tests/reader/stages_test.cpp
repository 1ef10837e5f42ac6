// The reader's stages each alone, fed samples or bits made for the test: no WAV file.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "band_signal.h"
#include "block_parser.h"
#include "case_name.h"
#include "cycle_decoder.h"
#include "lead_finder.h"
#include "sample_window.h"
#include "tape_format.h"
#include "tape_recording.h"

namespace vorlind::reader {
namespace {

// Whole turns of a sine wave at `hz`, at kRate, from where `phase` (in turns) leaves off.
void appendTone(std::vector<float>& out, double hz, double seconds, double& phase) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * phase)));
        phase += hz / kRate;
    }
}

// The resampler gives a tone at kRate as it was at the recording's rate, fed in pieces of any
// size; its end covers the input to the last sample.
TEST(Resampler, KeepsATonesShapeAcrossRates) {
    for (const int rate : {8000, 44100, 48000, 96000}) {
        std::vector<float> in;
        for (int i = 0; i < rate / 2; ++i)
            in.push_back(
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 2000.0 * i / rate)));
        Resampler resampler(rate);
        std::vector<float> out;
        for (std::size_t at = 0; at < in.size(); at += 777)
            resampler.process(std::span(in).subspan(at, std::min<std::size_t>(777, in.size() - at)),
                              out);
        resampler.finish(out);
        EXPECT_EQ(out.size(), static_cast<std::size_t>(kRate / 2)) << rate;
        double worst = 0;
        for (std::size_t i = 100; i + 100 < out.size(); ++i)
            worst =
                std::max(worst, std::abs(out[i] - 0.5 * std::sin(2 * std::numbers::pi * 2000.0 *
                                                                 static_cast<double>(i) / kRate)));
        EXPECT_LT(worst, 0.025) << rate;  // the kernel's ripple in the band: under 5 %
    }
}

// The band-pass takes a DC offset and mains hum away, and leaves the tape's tone as it leaves
// it alone.
TEST(BandPass, TakesHumAndOffsetAway) {
    for (const Band band : {Band::Wide, Band::Narrow}) {
        std::vector<float> tone, spoilt;
        for (int i = 0; i < kRate; ++i) {
            const double t = static_cast<double>(i) / kRate;
            tone.push_back(static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * kOneHz * t)));
            spoilt.push_back(static_cast<float>(tone.back() + 0.3 +
                                                0.3 * std::sin(2 * std::numbers::pi * 50 * t)));
        }
        std::vector<float> alone(tone.size()), out(tone.size());
        BandPass(band).process(tone, alone);
        BandPass(band).process(spoilt, out);
        double worst = 0, peak = 0;
        for (std::size_t i = kRate / 2; i < out.size(); ++i) {
            worst = std::max(worst, std::abs(static_cast<double>(out[i] - alone[i])));
            peak = std::max(peak, static_cast<double>(alone[i]));
        }
        EXPECT_GT(peak, 0.2);
        EXPECT_LT(worst, 0.01);
    }
}

struct Speed {
    const char* name;
    double speed;
};

class LeadTones : public ::testing::TestWithParam<Speed> {};

// A lead tone of a known pitch gives its speed, across all the speeds read; it ends where the
// tones of the bits begin (here 0 bits, shorter than any lead).
TEST_P(LeadTones, GiveTheirSpeed) {
    const double speed = GetParam().speed;
    std::vector<float> samples(kRate / 5, 0.0f);
    double phase = 0;
    appendTone(samples, kLeadHz * speed, 1.5, phase);
    appendTone(samples, kZeroHz * speed, 0.2, phase);
    samples.resize(samples.size() + kRate / 2, 0.0f);
    SampleArray source(samples);
    SampleWindow window(source);
    LeadFinder finder(window, [] {});
    const auto lead = finder.next(0);
    ASSERT_TRUE(lead);
    EXPECT_NEAR(lead->speed, speed, 0.005);
    EXPECT_NEAR(static_cast<double>(lead->end) / kRate, 1.7, 0.05);
    EXPECT_FALSE(finder.next());
}

INSTANTIATE_TEST_SUITE_P(Speeds, LeadTones,
                         ::testing::Values(Speed{"slowest_0_75", 0.75}, Speed{"even", 1.0},
                                           Speed{"fastest_1_25", 1.25}),
                         test::CaseName());

class Cycles : public ::testing::TestWithParam<Speed> {};

// A cycle of each bit decodes as its bit at a speed off the tape's own, given that speed.
TEST_P(Cycles, OfEachBitDecodeAtTheSpeedGiven) {
    const double speed = GetParam().speed;
    std::mt19937 random(3);
    std::vector<std::uint8_t> bits(400);
    for (auto& b : bits) b = static_cast<std::uint8_t>(random() & 1);
    // Each bit one whole cycle of its tone.
    std::vector<float> samples;
    double t = 0;
    for (const std::uint8_t b : bits) {
        const double hz = (b ? kOneHz : kZeroHz) * speed;
        const double end = t + 1.0 / hz;
        while (static_cast<double>(samples.size()) / kRate < end) {
            const double at = static_cast<double>(samples.size()) / kRate;
            samples.push_back(
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * (at - t) * hz)));
        }
        t = end;
    }
    samples.resize(samples.size() + kRate / 10, 0.0f);
    SampleArray source(samples);
    SampleWindow window(source);
    window.reach(static_cast<std::int64_t>(samples.size()) - 1);
    CycleDecoder decoder(window, 0, false, speed, Shape::Sine);
    decoder.advance(window.end());
    decoder.finish();
    const BlockBits& read = decoder.read();
    ASSERT_GE(read.bits.size(), bits.size());
    EXPECT_EQ(std::vector<std::uint8_t>(read.bits.begin(), read.bits.begin() + 400), bits);
}

INSTANTIATE_TEST_SUITE_P(Speeds, Cycles,
                         ::testing::Values(Speed{"slow_0_85", 0.85}, Speed{"fast_1_15", 1.15}),
                         test::CaseName());

// The bits of bytes, as the decoder gives them: least significant first, each as sure as given.
BlockBits bitsOf(const std::vector<std::uint8_t>& bytes) {
    BlockBits b;
    for (const std::uint8_t byte : bytes)
        for (int i = 0; i < 8; ++i) {
            b.bits.push_back(static_cast<std::uint8_t>((byte >> i) & 1));
            b.confidence.push_back(1.0f);
            b.ends.push_back(static_cast<std::int64_t>(b.ends.size()) * 15);
        }
    return b;
}

// A header block whose one sector has a bit read wrong, the least sure of all, is retried right
// (and said to be retried, so that another reading must confirm it); read wrong and as sure as
// the rest, it stays wrong.
TEST(BlockParser, RetriesTheLeastSureBitOfAWrongSector) {
    TapeProgram program;
    program.bytes.assign(300, 0x5A);
    program.name = {'G', 'A', 'M', 'E'};
    const std::vector<std::uint8_t> block = headerBlock(program);
    const std::size_t flipped = 6 * 8 + 40;  // in the sector's name bytes

    BlockBits doubtful = bitsOf(block);
    doubtful.bits[flipped] ^= 1;
    doubtful.confidence[flipped] = 0.05f;
    const BlockRead retried = parseBlock(doubtful, std::nullopt);
    ASSERT_EQ(retried.sectors.size(), 1u);
    EXPECT_TRUE(retried.sectors[0].right);
    EXPECT_TRUE(retried.sectors[0].retried);
    EXPECT_FALSE(retried.sectors[0].trusted());
    EXPECT_EQ(retried.sectors[0].turned, std::vector<std::uint16_t>{40});

    BlockBits sure = bitsOf(block);
    sure.bits[flipped] ^= 1;
    EXPECT_FALSE(parseBlock(sure, std::nullopt).sectors[0].right);

    const BlockRead plain = parseBlock(bitsOf(block), std::nullopt);
    EXPECT_TRUE(plain.sectors[0].trusted());
}

}  // namespace
}  // namespace vorlind::reader
