// --wav: the checker records each tape as a WAV file, and never writes the CAS files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cas_bytes.h"
#include "case_name.h"
#include "checker_run.h"
#include "command.h"
#include "errors.h"
#include "fakes.h"
#include "json.h"
#include "tape_decoder.h"
#include "tape_recording.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using test::Bytes;
using test::readFile;
using test::writeFile;

using test::Output;

class Wav : public test::CheckerWithJournal {
protected:
    static std::string in(const std::string& folder, const std::string& name) {
        return joinPath(folder, name);
    }

    // The program bytes a recording carries, as read back from it.
    static Bytes carried(const std::string& wav) {
        const test::DecodedTape tape = test::decodeTape(readFile(wav));
        EXPECT_EQ(tape.error, "") << wav;
        Bytes bytes;
        if (tape.blocks.size() != 2) return bytes;
        for (const auto& sector : tape.blocks[1].sectors) {
            EXPECT_TRUE(sector.crcRight) << wav;
            bytes.insert(bytes.end(), sector.bytes.begin(), sector.bytes.end());
        }
        return bytes;
    }
};

TEST_F(Wav, RecordsEachTapeIntoAFolderItMakes) {
    std::filesystem::create_directory("tapes");
    const Bytes padded = test::casBytes(1152, 9, 0, 0, 0xE8, 0x03);  // 1000 program bytes
    writeFile(in("tapes", "A.CAS"), padded);
    writeFile(in("tapes", "b.cas"), test::over(test::brokenCas(500), 0, "PIC"));
    const Output out = run({"--wav", in("out", "wav"), "tapes"});
    EXPECT_EQ(out.status, 2);  // b.cas is no tape
    EXPECT_EQ(out.out,
              "recorded      " + in("tapes", "A.CAS") + " -> " + in(in("out", "wav"), "A.wav") +
                  " (1000 program bytes, as the header says; --repair would record all 1008 "
                  "after it)\n" +
                  "not recorded  " + in("tapes", "b.cas") + ": not a tape\n" +
                  "2 files: 1 recorded, 1 not recorded\n");
    EXPECT_EQ(carried(in(in("out", "wav"), "A.wav")),
              Bytes(padded.begin() + 144, padded.begin() + 1144));
    EXPECT_EQ(readFile(in("tapes", "A.CAS")), padded);  // the CAS file is only read
    EXPECT_FALSE(std::filesystem::exists(in(in("out", "wav"), "b.wav")));
}

TEST_F(Wav, KeepsAWavThereUnlessForced) {
    writeFile("x.cas", test::soundCas(1000));
    writeFile("x.wav", Bytes{'o', 'l', 'd'});
    Output out = run({"--wav", ".", "x.cas"});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.out.find("x.cas: error 58: file already exists (--force replaces it)"),
              std::string::npos)
        << out.out;
    EXPECT_EQ(readFile("x.wav"), (Bytes{'o', 'l', 'd'}));
    // In JSON the error is told as every command tells one, the reason kept beside it.
    out = run({"--json", "--wav", ".", "x.cas"});
    EXPECT_NE(out.out.find("\"error\":58,\"message\":\"file already exists\",\"wav\":null,"
                           "\"not_recorded\":\"error 58: file already exists (--force replaces "
                           "it)\""),
              std::string::npos)
        << out.out;
    out = run({"--wav", ".", "--force", "x.cas"});
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_EQ(carried("x.wav").size(), 856u);
}

// With --repair the repair comes first, as it would alone; the recording takes the program
// bytes as they are either way.
TEST_F(Wav, AfterARepair) {
    writeFile("x.cas", test::brokenCas(1000));
    const Output out = run({"--repair", "--json", "--wav", "out", "x.cas"});
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_NE(out.out.find("\"state\":\"repaired\""), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("\"wav\":" + jsonString(in("out", "x.wav")) + ",\"recorded\":856"),
              std::string::npos)
        << out.out;
    const Bytes tape = test::brokenCas(1000);
    EXPECT_EQ(carried(in("out", "x.wav")), Bytes(tape.begin() + 144, tape.begin() + 144 + 856));
}

// Two tapes of one name in different folders map to one WAV: the second is refused even with
// --force, so no recording this run made is lost.
TEST_F(Wav, NeverReplacesARecordingOfTheSameRun) {
    std::filesystem::create_directories("t/a");
    std::filesystem::create_directories("t/b");
    writeFile(in(in("t", "a"), "X.cas"), test::soundCas(1000));
    writeFile(in(in("t", "b"), "X.CAS"), test::soundCas(2000));
    const Output out = run({"--recursive", "--force", "--wav", "out", "t"});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.out.find(in(in("t", "b"), "X.CAS") +
                           ": error 58: file already exists (recorded in this run from another "
                           "file)"),
              std::string::npos)
        << out.out;
    EXPECT_NE(out.out.find("1 recorded, 1 not recorded"), std::string::npos) << out.out;
    EXPECT_EQ(carried(in("out", "X.wav")).size(), 856u);  // the first, whole
}

// The files in a folder, with their contents: what a failed recording may have left behind.
std::map<std::string, Bytes> folderContents(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = readFile(e.path().string());
    return files;
}

struct WavFault {
    const char* name;
    test::FaultyFileSystem::Op op;
    int number;
    const char* said;
};

class WavFaults : public Wav, public testing::WithParamInterface<WavFault> {};

// A recording that fails (the disk full, the flush or the rename refused) leaves no WAV, no
// half of one and no temporary file; with --force the old WAV stays whole, and the row says so.
TEST_P(WavFaults, LeaveTheOldRecordingWholeAndNoPartOfTheNew) {
    writeFile("x.cas", test::soundCas(1000));
    std::filesystem::create_directory("out");
    writeFile(in("out", "x.wav"), Bytes{'o', 'l', 'd'});
    test::FaultyFileSystem fs;
    fs.failOn(GetParam().op, 1, GetParam().number);
    const Output out = run({"--force", "--wav", "out", "x.cas"}, fs);
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.out.find(std::string("x.cas: ") + GetParam().said), std::string::npos) << out.out;
    EXPECT_EQ(folderContents("out"), (std::map<std::string, Bytes>{{"x.wav", {'o', 'l', 'd'}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WavFaults,
    testing::Values(WavFault{"DiskFull", test::FaultyFileSystem::Op::Write, kDiskFull,
                             "error 61: disk full (the unfinished recording was removed)"},
                    WavFault{"FlushFails", test::FaultyFileSystem::Op::Sync, kDeviceIo,
                             "error 57: device I/O error (the unfinished recording was removed)"},
                    WavFault{"RenameRefused", test::FaultyFileSystem::Op::Rename, kPermissionDenied,
                             "error 70: permission denied (the unfinished recording was removed)"}),
    test::CaseName());

// --force puts a new file in the old one's place: another name linked to the old file keeps
// what it held.
TEST_F(Wav, ForceNeverWritesThroughALink) {
    writeFile("x.cas", test::soundCas(1000));
    writeFile("other.bin", Bytes{'k', 'e', 'e', 'p'});
    std::filesystem::create_hard_link("other.bin", "x.wav");
    const Output out = run({"--force", "--wav", ".", "x.cas"});
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_EQ(readFile("other.bin"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(carried("x.wav").size(), 856u);
}

// The line says what went on tape, and where the header disagrees with the file, which of the
// two was taken.
TEST_F(Wav, SaysWhatWentOnTape) {
    // 1000 bytes after the header, of which the header claims 1200: all 1000 go on tape.
    writeFile("short.cas", test::casBytes(1144, 8, 0, 120, 0xB0, 0x04));
    const Output out = run({"--wav", "out", "short.cas"});
    EXPECT_NE(out.out.find("(1000 program bytes, all the file holds; the header says 1200)"),
              std::string::npos)
        << out.out;
}

// A journal that cannot be written stops the run, and the row says why nothing was recorded.
TEST_F(Wav, AJournalThatFailsIsTheReasonGiven) {
    writeFile("x.cas", test::brokenCas(1000));
    test::FaultyFileSystem fs;
    fs.failOn(test::FaultyFileSystem::Op::OpenForAppend, 1, kPermissionDenied);
    const Output out = run({"--repair", "--wav", "out", "x.cas"}, fs);
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.out.find("x.cas: error 70: permission denied: the journal could not be "
                           "written"),
              std::string::npos)
        << out.out;
}

TEST_F(Wav, OptionsThatNeedIt) {
    EXPECT_EQ(run({"--force", "."}).status, 2);
    EXPECT_EQ(run({"--wav"}).status, 2);
    EXPECT_EQ(run({"--wav", "", "."}).status, 2);
    EXPECT_EQ(run({"--undo", "--wav", "out", "."}).status, 2);
}

#ifdef VORLIND_SAMPLES
// The project's real tapes: every program file is recorded and reads back as its program bytes.
TEST_F(Wav, EveryProgramFileOfTheSamples) {
    const Output out = run({"--wav", "out", VORLIND_SAMPLES});
    int recorded = 0;
    for (const auto& e : std::filesystem::directory_iterator(VORLIND_SAMPLES)) {
        const std::string name = e.path().filename().string();
        if (!wavName(name).ends_with(".wav") || e.path().extension() == ".md") continue;
        const Bytes file = readFile(e.path().string());
        const auto program = tapeProgram(file);
        const std::string wav = in("out", wavName(name));
        if (!std::holds_alternative<TapeProgram>(program)) {
            EXPECT_FALSE(std::filesystem::exists(wav)) << name;
            continue;
        }
        EXPECT_EQ(carried(wav), std::get<TapeProgram>(program).bytes) << name;
        ++recorded;
    }
    EXPECT_EQ(out.out.substr(out.out.rfind('\n', out.out.size() - 2) + 1),
              "25 files: 23 recorded, 2 not recorded\n");
    EXPECT_EQ(recorded, 23);
}
#endif

}  // namespace
}  // namespace vorlind::check
