#include "tape_recording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "cas_bytes.h"
#include "case_name.h"
#include "errors.h"
#include "tape_decoder.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using test::Bytes;
using test::DecodedTape;
using test::readFile;
using test::writeFile;

// A tape of `length` bytes whose header states `stated` program bytes, of program type 0x01 and
// autorun byte 0xFF.
Bytes tapeOf(std::int64_t length, std::int64_t stated) {
    Bytes b = test::casBytes(length, 1, 0, 1, static_cast<std::uint8_t>(stated & 0xFF),
                             static_cast<std::uint8_t>(stated >> 8));
    b[129] = 0x01;
    b[132] = 0xFF;
    return b;
}

// A recording as a TVC reads it: a header block of one sector whose program header states the
// length of the bytes that follow in the data block, every checksum right, the tones of the
// right lengths between.
void expectLoads(const DecodedTape& tape, const Bytes& program, std::uint8_t type,
                 std::uint8_t autorun, const Bytes& name = {' '}) {
    ASSERT_EQ(tape.error, "");
    EXPECT_EQ(tape.sampleRate, 44100);
    ASSERT_EQ(tape.blocks.size(), 2u);
    ASSERT_EQ(tape.silences.size(), 3u);
    EXPECT_NEAR(tape.silences[0], 0.5, 0.001);
    EXPECT_NEAR(tape.silences[1], 1.0, 0.001);
    EXPECT_NEAR(tape.silences[2], 1.0, 0.001);

    const test::DecodedBlock& header = tape.blocks[0];
    EXPECT_EQ(header.leadCycles, 10240);
    EXPECT_EQ(header.trailCycles, 5);
    EXPECT_EQ(header.type, 0xFF);
    EXPECT_EQ(header.declaredSectors, 1);
    ASSERT_EQ(header.sectors.size(), 1u);
    EXPECT_EQ(header.sectors[0].number, 0);
    EXPECT_EQ(header.sectors[0].end, 0x00);
    EXPECT_TRUE(header.sectors[0].crcRight);
    Bytes expected{static_cast<std::uint8_t>(name.size())};
    expected.insert(expected.end(), name.begin(), name.end());
    for (const std::uint8_t b : {std::uint8_t{0}, type,
                                 static_cast<std::uint8_t>(program.size() & 0xFF),
                                 static_cast<std::uint8_t>(program.size() >> 8), autorun})
        expected.push_back(b);
    expected.resize(1 + name.size() + 16, 0);
    EXPECT_EQ(header.sectors[0].bytes, expected);

    const test::DecodedBlock& data = tape.blocks[1];
    EXPECT_EQ(data.leadCycles, 5120);
    EXPECT_EQ(data.trailCycles, 5);
    EXPECT_EQ(data.type, 0x00);
    const std::size_t sectors = (program.size() + 255) / 256;
    EXPECT_EQ(data.declaredSectors, static_cast<int>(sectors));
    ASSERT_EQ(data.sectors.size(), sectors);
    Bytes carried;
    for (std::size_t i = 0; i < sectors; ++i) {
        EXPECT_EQ(data.sectors[i].number, static_cast<int>(i + 1));
        EXPECT_EQ(data.sectors[i].end, i + 1 == sectors ? 0xFF : 0x00);
        EXPECT_TRUE(data.sectors[i].crcRight) << "sector " << i + 1;
        carried.insert(carried.end(), data.sectors[i].bytes.begin(), data.sectors[i].bytes.end());
    }
    EXPECT_EQ(carried, program);
}

struct Edge {
    const char* name;
    Bytes file;
    std::optional<std::size_t> recorded;  // program bytes on tape; none: refused
    std::optional<NotRecordable> why;
};

Edge within(const char* name, std::int64_t n) {
    return {name, tapeOf(144 + n, n), static_cast<std::size_t>(n), std::nullopt};
}

Edge refused(const char* name, Bytes file, NotRecordable why) {
    return {name, std::move(file), std::nullopt, why};
}

class Edges : public testing::TestWithParam<Edge> {};

// What goes on tape: the header's program length of the bytes after the header where that is
// at least 1 and fits, otherwise all of them; or nothing, for a reason.
TEST_P(Edges, RecordWhatTheTvcSaved) {
    const Edge& e = GetParam();
    const auto program = tapeProgram(e.file);
    if (e.why) {
        ASSERT_TRUE(std::holds_alternative<NotRecordable>(program));
        EXPECT_EQ(std::get<NotRecordable>(program), *e.why);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<TapeProgram>(program));
    const Bytes bytes(e.file.begin() + 144,
                      e.file.begin() + 144 + static_cast<std::ptrdiff_t>(*e.recorded));
    EXPECT_EQ(std::get<TapeProgram>(program).bytes, bytes);
    expectLoads(test::decodeTape(tapeRecording(std::get<TapeProgram>(program), false)), bytes, 0x01,
                0xFF);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, Edges,
    testing::Values(
        within("One", 1), within("OneSectorLessOne", 255), within("OneSector", 256),
        within("OneSectorAndOne", 257), within("TwoSectors", 512), within("MostSectors", 65280),
        refused("OneByteTooMany", tapeOf(144 + 65281, 65281), NotRecordable::TooManySectors),
        Edge{"HeaderClaimsMore", tapeOf(1144, 1500), 1000, std::nullopt},
        Edge{"HeaderClaimsNothing", tapeOf(1144, 0), 1000, std::nullopt},
        Edge{"Padded", tapeOf(1152, 1000), 1000, std::nullopt},
        refused("HeaderOnly", tapeOf(144, 0), NotRecordable::NoProgram),
        refused("TooShort", Bytes(143, 0), NotRecordable::TooShort),
        refused("TooLong", tapeOf(65680, 1000), NotRecordable::TooLong),
        refused("TypeOne", test::over(tapeOf(1144, 1000), 0, "\x01"), NotRecordable::NotProgramFile),
        refused("ZeroHeader", Bytes(1144, 0), NotRecordable::NotProgramFile),
        refused("NotATape", test::over(tapeOf(1144, 1000), 0, "PIC"), NotRecordable::NotATape)),
    test::CaseName());

TEST(Recording, IsAtHalfScaleOrWithLoudAtFull) {
    const TapeProgram p = std::get<TapeProgram>(tapeProgram(tapeOf(1144, 1000)));
    EXPECT_EQ(test::decodeTape(tapeRecording(p, false)).peak, 16384);
    EXPECT_EQ(test::decodeTape(tapeRecording(p, true)).peak, 32768);
    expectLoads(test::decodeTape(tapeRecording(p, true)), p.bytes, 0x01, 0xFF);
}

TEST(Recording, CrcOfTheTvc) {
    // The CRC-16 of polynomial 0x1021 from 0, its bits fed least significant first: "123456789"
    // reversed bit by bit in each byte gives XMODEM's check value 0x31C3.
    Bytes reversed;
    for (const char c : std::string("123456789")) {
        std::uint8_t r = 0;
        for (int b = 0; b < 8; ++b) r = static_cast<std::uint8_t>(r | ((c >> b) & 1) << (7 - b));
        reversed.push_back(r);
    }
    EXPECT_EQ(tapeCrc(reversed), 0x31C3);
}

TEST(Recording, WavNameReplacesTheSuffixInAnyCase) {
    EXPECT_EQ(wavName("AS.CAS"), "AS.wav");
    EXPECT_EQ(wavName(joinPath("tapes", "x.Cas")), "x.wav");
    EXPECT_EQ(wavName("notes.txt"), "notes.txt.wav");
    EXPECT_EQ(wavName("x.cas.cas"), "x.cas.wav");
}

class RecordingFile : public testing::Test {
protected:
    test::TempDir dir;
};

// A WAV that is there is kept unless it is to be replaced.
TEST_F(RecordingFile, ReplacesAWavOnlyWhenAsked) {
    writeFile("x.cas", tapeOf(1144, 1000));
    writeFile("x.wav", Bytes{'o', 'l', 'd'});
    FileSystem& fs = platformFileSystem();
    OutputFolder here(fs, ".");
    try {
        recordTape(fs, "x.cas", here, "x.wav", false, false);
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), kFileExists);
    }
    EXPECT_EQ(readFile("x.wav"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(std::get<Recorded>(recordTape(fs, "x.cas", here, "x.wav", true, false)).programBytes,
              1000u);
    const Bytes tape = tapeOf(1144, 1000);
    // The tape carries the file's name.
    expectLoads(test::decodeTape(readFile("x.wav")), Bytes(tape.begin() + 144, tape.end()), 0x01,
                0xFF, Bytes{'x'});
    EXPECT_EQ(readFile("x.cas"), tape);
}

// Every real tape among the fixtures reads back as the program bytes chosen for it.
TEST_F(RecordingFile, EveryFixtureReadsBack) {
    int recorded = 0;
    for (const auto& e : std::filesystem::directory_iterator(VORLIND_TEST_DATA)) {
        if (e.path().extension() == ".md") continue;
        const Bytes file = readFile(e.path().string());
        const auto program = tapeProgram(file);
        if (!std::holds_alternative<TapeProgram>(program)) {
            EXPECT_TRUE(e.path().filename().string().starts_with("not-a-tape-")) << e.path();
            continue;
        }
        const TapeProgram& p = std::get<TapeProgram>(program);
        SCOPED_TRACE(e.path().string());
        expectLoads(test::decodeTape(tapeRecording(p, false)), p.bytes, file[129], file[132]);
        ++recorded;
    }
    EXPECT_GE(recorded, 7);
}

#ifdef VORLIND_CASTOOL
// Where MAME's converter is right (a program length of at least 1, within the file, not a whole
// number of sectors), the recording is its recording, byte for byte.
TEST_F(RecordingFile, IsTheConvertersWhereThatIsRight) {
    std::vector<std::pair<std::string, Bytes>> tapes{
        {"one", tapeOf(145, 1)}, {"odd", tapeOf(144 + 257, 257)}, {"padded", tapeOf(1152, 1000)}};
    for (const auto& e : std::filesystem::directory_iterator(VORLIND_TEST_DATA))
        if (e.path().extension() != ".md")
            tapes.emplace_back(e.path().filename().string(), readFile(e.path().string()));
    int compared = 0;
    for (const auto& [name, file] : tapes) {
        const auto program = tapeProgram(file);
        if (!std::holds_alternative<TapeProgram>(program)) continue;
        const std::size_t stated = file[130] + 256u * file[131];
        if (stated == 0 || stated > file.size() - 144 || stated % 256 == 0) continue;
        writeFile("t.cas", file);
        const std::string command =
            std::string(VORLIND_CASTOOL) + " convert tvc64 t.cas theirs.wav > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << name;
        EXPECT_EQ(tapeRecording(std::get<TapeProgram>(program), false), readFile("theirs.wav"))
            << name;
        ++compared;
    }
    EXPECT_GE(compared, 6);
}
#endif

}  // namespace
}  // namespace vorlind
