/*
 * Tests the checker's verdicts on CAS tape files and how it reports them. rowsOf calls checkPaths
 * directly and collects the rows it yields. run goes through the whole command line and returns
 * the status and the printed output. Parameterised suites cover each state with its reason, and
 * the exit status for sets of files. Other tests hold the table's layout, errors by number and in
 * words, that a check without --repair changes nothing, that a repair matches the window's, and
 * the recursive order.
 */
#include "check.h"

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
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using test::Bytes;
using test::over;
using test::readFile;
using test::writeFile;
using Files = std::vector<std::pair<std::string, Bytes>>;

// A 1000-byte tape padded after a program of 784 bytes: its header agrees with itself.
Bytes padded() {
    return test::casBytes(1000, 7, 0, 32, 0x10, 0x03);  // 7 x 128 + 32 = 928 = 784 + 144
}

using test::Output;

// Defaults to the real file system. Tests pass a FaultyFileSystem to make chosen operations fail.
Output run(const std::vector<std::string>& args, FileSystem& fs = platformFileSystem()) {
    return test::runChecker(args, fs);
}

// The journal is local and thrown away. Only the rows handed to the callback are kept, in the
// order checkPaths gives them.
std::vector<Row> rowsOf(const CheckOptions& options, FileSystem& fs = platformFileSystem()) {
    std::vector<Row> rows;
    test::RecordingJournal journal;
    checkPaths(fs, journal, options, [&](Row r) { rows.push_back(std::move(r)); });
    return rows;
}

// Holds a TempDir for the files each test writes.
class Checker : public testing::Test {
protected:
    test::TempDir dir;
};

// One file's contents, with the state name and reason the check should give it.
struct StateCase {
    const char* name;
    Bytes contents;
    const char* state;
    Reason reason;
};

class States : public Checker, public testing::WithParamInterface<StateCase> {};

// Besides state and reason: length is the file's size, after is set only in the repair state, and
// the file is unchanged because no repair was asked.
TEST_P(States, AreTheWindowsVerdictWithItsReason) {
    const auto& c = GetParam();
    writeFile("x.cas", c.contents);
    const auto rows = rowsOf(CheckOptions{.paths = {"x.cas"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::string(stateName(rows[0])), c.state);
    EXPECT_EQ(rows[0].reason, c.reason);
    EXPECT_EQ(rows[0].length, std::ssize(c.contents));
    EXPECT_EQ(rows[0].after.has_value(), std::string(c.state) == "repair");
    EXPECT_EQ(readFile("x.cas"), c.contents);
}

// These cases mark the size limits: 143 bytes is too short and 65680 too long, while 144 and 65679
// are still repaired in RepairWritesWhatTheWindowWrites.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, States,
    testing::Values(
        StateCase{"Sound", test::soundCas(1000), "sound", Reason::None},
        StateCase{"Padded", padded(), "repair", Reason::Padded},
        // The size rule alone fails: blocks 7 x 128 + 104 = 1000.
        StateCase{"ProgramLength", test::casBytes(1000, 7, 0, 104, 0, 0), "repair",
                  Reason::ProgramLength},
        StateCase{"Blocks", test::casBytes(1000, 1, 0, 0, 88, 3), "repair", Reason::Blocks},
        StateCase{"Both", test::brokenCas(1000), "repair", Reason::Both},
        // Agrees with itself but states more than there is: truncated, not padded.
        StateCase{"TruncatedIsBoth", test::casBytes(900, 7, 0, 32, 0x10, 0x03), "repair",
                  Reason::Both},
        StateCase{"NotATape", over(test::brokenCas(1000), 0, "PIC"), "not-a-tape", Reason::None},
        StateCase{"TooShort", test::brokenCas(143), "too-short", Reason::None},
        StateCase{"TooLong", test::brokenCas(65680), "too-long", Reason::None}),
    test::CaseName());

// A recording given where a tape is asked for is said to be one, with how it is read: not a
// tape too long to repair, and never recorded as one.
TEST_F(Checker, ARecordingIsSaidToBeOneAndHowItIsRead) {
    // Only the RIFF and WAVE marks, padded with 0x55 to 70000 bytes. That is past the 65680 that
    // is too long for a tape, so a recording that was not recognised would come out as too-long.
    Bytes wav{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    wav.resize(70000, 0x55);
    writeFile("side.wav", wav);
    Output o = run({"side.wav"});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("side.wav                not-a-tape recording           70000"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("\n                        a WAV recording: its tapes are read with --cas "
                         "OUTDIR\n"),
              std::string::npos)
        << o.out;
    o = run({"--json", "side.wav"});
    EXPECT_NE(o.out.find(R"("state":"not-a-tape","reason":"recording","recording":"WAV")"),
              std::string::npos)
        << o.out;
    // --wav refuses it as a recording rather than trying to record it.
    o = run({"--wav", "out", "side.wav"});
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
              "not recorded  side.wav: a WAV recording, not a tape");
}

TEST_F(Checker, FileThatCannotBeOpenedIsAnErrorWithItsNumber) {
    const auto rows = rowsOf(CheckOptions{.paths = {"gone.cas"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(stateName(rows[0]), "error");
    EXPECT_EQ(rows[0].error, kFileNotFound);
}

// An error is said with its number and its meaning, in the table and in JSON alike.
TEST_F(Checker, ErrorsAreSaidInWords) {
    // In the table the path is padded to 24 columns, then comes the state, here an error with its
    // number and meaning.
    const Output table = run({"gone.cas"});
    EXPECT_NE(table.out.find("\ngone.cas                error 53: file not found\n"),
              std::string::npos)
        << table.out;
    const Output json = run({"--json", "gone.cas"});
    EXPECT_NE(json.out.find(R"("error":53,"message":"file not found"})"), std::string::npos)
        << json.out;
}

// No line of the table is wider than 80 columns: not a long path, nor a long summary.
TEST_F(Checker, TableStaysWithin80Columns) {
    // A 70-character name does not fit the path column. Its path gets a line of its own and the
    // state starts at column 25 on the next line, which is why lines holding the name are exempt
    // from the 80-column check.
    const std::string longName(70, 'n');
    writeFile(longName + ".cas", test::brokenCas(500));
    writeFile("b.cas", over(test::brokenCas(600), 0, "PIC"));
    writeFile("c.cas", test::soundCas(700));
    writeFile("d.cas", padded());
    writeFile("e.cas", test::casBytes(1000, 7, 0, 104, 0, 0));
    writeFile("f.cas", {1, 2});
    const Output out = run({"."});
    const std::string sep(1, kPathSeparator);
    EXPECT_NE(out.out.find("\n." + sep + longName + ".cas\n" + std::string(24, ' ') + "repair"),
              std::string::npos)
        << out.out;
    // The summary breaks before "1 too-short" and goes on indented by two spaces, so it stays
    // within 80 columns.
    EXPECT_NE(out.out.find("6 files: 1 sound, 3 repair (1 padded, 1 program-length, 1 both), "
                           "1 not-a-tape,\n  1 too-short\n"),
              std::string::npos)
        << out.out;
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(longName) == std::string::npos) {
            EXPECT_LE(line.size(), 80u) << line;
        }
    }
}

struct StatusCase {
    const char* name;
    Files files;
    std::vector<std::string> args;
    int status;
};

class ExitStatus : public Checker, public testing::WithParamInterface<StatusCase> {};

// Each case's files go into folder f. The status is 0 when nothing is left to do, 1 when a repair
// is due, and 2 for a missing file, a too-short file or a usage error.
TEST_P(ExitStatus, SaysWhetherAnythingIsLeftToDo) {
    const auto& c = GetParam();
    std::filesystem::create_directory("f");
    for (const auto& [name, bytes] : c.files) writeFile("f/" + name, bytes);
    EXPECT_EQ(run(c.args).status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    testing::Values(
        StatusCase{"AllSound", {{"a.cas", test::soundCas(500)}}, {"f"}, 0},
        StatusCase{"EmptyFolder", {}, {"f"}, 0},
        StatusCase{"SoundAndNotATape",
                   {{"a.cas", test::soundCas(500)}, {"b.cas", over(test::brokenCas(500), 0, "x")}},
                   {"f"},
                   0},
        StatusCase{"NeedsRepair", {{"a.cas", test::brokenCas(500)}}, {"f"}, 1},
        StatusCase{"RepairedAll", {{"a.cas", test::brokenCas(500)}}, {"--repair", "f"}, 0},
        StatusCase{"TooShort", {{"a.cas", test::brokenCas(500)}, {"b.cas", {1, 2}}}, {"f"}, 2},
        StatusCase{"TooShortAfterRepair", {{"b.cas", {1, 2}}}, {"--repair", "f"}, 2},
        StatusCase{"Missing", {}, {"f/gone.cas"}, 2},
        StatusCase{"UnknownOption", {}, {"--fast", "f"}, 2}, StatusCase{"Help", {}, {"--help"}, 0},
        StatusCase{"ShortHelp", {}, {"-h"}, 0}, StatusCase{"Version", {}, {"--version"}, 0}),
    test::CaseName());

TEST_F(Checker, UsageErrorsGoToStandardErrorAndHelpToStandardOutput) {
    const Output bad = run({"--fast", "x"});
    EXPECT_TRUE(bad.out.empty());
    // The hint line points to --help after the named option.
    EXPECT_EQ(bad.err, "vorlind-check: unknown option '--fast'\nTry 'vorlind-check --help'.\n");
    const Output help = run({"--help"});
    EXPECT_EQ(
        help.out.rfind(
            "Usage: vorlind-check [--recursive] [--json] [--problems] [--repair] [PATH...]\n", 0),
        0u);
    EXPECT_TRUE(help.err.empty());
    EXPECT_EQ(run({"-h"}).out, help.out);
    EXPECT_EQ(run({"--version"}).out, "vorlind-check 1.0\n");
}

// With no PATH the checker checks the folder it is run in, as the window opens on the folder it
// is started in.
TEST_F(Checker, NoPathIsTheCurrentFolder) {
    writeFile("a.cas", test::brokenCas(500));
    const Output out = run({});
    EXPECT_EQ(out.status, 1) << out.err;
    // With no path, rows are named by joining "." with the file's name.
    EXPECT_NE(out.out.find(joinPath(".", "a.cas") + " "), std::string::npos) << out.out;
}

// A file named where a folder is asked for ("AS.CAS/") is said to be no folder, not missing.
TEST_F(Checker, AFileGivenAsAFolderIsNotAFolder) {
    writeFile("a.cas", test::soundCas(500));
    // A separator after a file's name gives error 76. After a name that does not exist, that error
    // is not given.
    const Output out = run({"a.cas" + std::string(1, kPathSeparator)});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.out.find("error 76: not a folder"), std::string::npos) << out.out;
    EXPECT_EQ(run({"gone.cas" + std::string(1, kPathSeparator)}).out.find("error 76"),
              std::string::npos);
}

// A check opens every file for reading only: no byte and no modification time changes.
// A standard output that cannot take what is written (a full disk, a closed stream) ends the
// program with 2, said on standard error, whatever the run found.
TEST_F(Checker, OutputThatFailsIsAFailure) {
    // A stream buffer whose overflow always fails, so the first write to out puts the stream in a
    // failed state.
    struct Full : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
    } full;
    std::ostream out(&full);
    std::ostringstream err;
    writeFile("a.cas", test::soundCas(300));
    // finishOutput turns a failed output into status 2 with its message. A stream that took
    // everything keeps the run's status, 1 here.
    EXPECT_EQ(finishOutput(runCommand({"."}, out, err), out, err), 2);
    EXPECT_EQ(err.str(), "vorlind-check: cannot write the output\n");
    std::ostringstream fine;
    EXPECT_EQ(finishOutput(1, fine, err), 1);
}

// Only what needs doing is listed; the summary still counts every file.
TEST_F(Checker, ProblemsLeaveOutSoundFilesAndNonTapes) {
    writeFile("a.cas", test::brokenCas(500));
    writeFile("b.cas", test::soundCas(600));
    writeFile("c.cas", over(test::brokenCas(700), 0, "PIC"));
    writeFile("d.cas", {1, 2, 3});
    // The status is 2 because of d.cas, which is too short and so is listed. The sound file and
    // the not-a-tape file are left out of the list but still counted in the summary.
    const Output out = run({"--problems", "."});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.out.find("a.cas"), std::string::npos);
    EXPECT_EQ(out.out.find("b.cas"), std::string::npos);
    EXPECT_EQ(out.out.find("c.cas"), std::string::npos);
    EXPECT_NE(out.out.find("d.cas"), std::string::npos);
    EXPECT_NE(out.out.find("4 files: 1 sound, 1 repair (1 both), 1 not-a-tape, 1 too-short\n"),
              std::string::npos)
        << out.out;
}

TEST_F(Checker, NeverWritesWithoutRepair) {
    const Files files{{"a.cas", test::brokenCas(500)},
                      {"b.cas", padded()},
                      {"c.cas", over(test::brokenCas(500), 0, "x")},
                      {"d.cas", {1, 2, 3}}};
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& [name, bytes] : files) {
        writeFile(name, bytes);
        // Each file's time is set a day back, so a write during the runs would show as a changed
        // time.
        std::filesystem::last_write_time(
            name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        times[name] = std::filesystem::last_write_time(name);  // as the file system keeps it
    }
    run({"."});
    // Both forms are checked: the plain table, and JSON with --recursive.
    run({"--json", "--recursive", "."});
    for (const auto& [name, bytes] : files) {
        EXPECT_EQ(readFile(name), bytes) << name;
        EXPECT_EQ(std::filesystem::last_write_time(name), times[name]) << name;
    }
}

// The same folder, repaired by the window's run and by the checker: the same bytes.
TEST_F(Checker, RepairWritesWhatTheWindowWrites) {
    // Among the cases are sizes at both limits, 144 and 65679, and a padded file with "x" written
    // over it at offset 128.
    const Files files{{"a.cas", test::brokenCas(500)},     {"b.cas", padded()},
                      {"c.cas", test::soundCas(700)},      {"d.cas", test::brokenCas(144)},
                      {"e.cas", over(padded(), 128, "x")}, {"f.cas", test::brokenCas(65679)}};
    for (const char* folder : {"window", "checker"}) {
        std::filesystem::create_directory(folder);
        for (const auto& [name, bytes] : files) writeFile(std::string(folder) + "/" + name, bytes);
    }
    {
        // FakeWindow works on the current folder, so the test enters the folder for it and leaves
        // afterwards. The window must report nothing.
        std::filesystem::current_path("window");
        test::FakeWindow w;
        w.run();
        EXPECT_TRUE(w.program.reported.empty());
        std::filesystem::current_path("..");
    }
    const Output out = run({"--repair", "checker"});
    EXPECT_EQ(out.status, 0) << out.out;
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(readFile("checker/" + name), readFile("window/" + name)) << name;
}

// Unlike the window, the checker goes on after a file that fails.
TEST_F(Checker, RepairGoesOnAfterAnError) {
    writeFile("a.cas", test::brokenCas(500));
    writeFile("b.cas", test::brokenCas(600));
    test::FaultyFileSystem fs;
    // The first open for writing fails with permission denied. a.cas gets an error row that keeps
    // its Both reason and stays as it was, and b.cas after it is still repaired.
    fs.failOn(test::FaultyFileSystem::Op::OpenWrite, 1, kPermissionDenied);
    const auto rows = rowsOf(CheckOptions{.repair = true, .paths = {"."}}, fs);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(stateName(rows[0]), "error");
    EXPECT_EQ(rows[0].error, kPermissionDenied);
    EXPECT_EQ(rows[0].reason, Reason::Both);
    EXPECT_STREQ(stateName(rows[1]), "repaired");
    EXPECT_EQ(readFile("a.cas"), test::brokenCas(500));
    EXPECT_EQ(readFile("b.cas"), test::soundCas(600));
}

// A folder read only in part is an error row of its own, after the files that were read.
TEST_F(Checker, FolderReadInPartIsAnError) {
    writeFile("a.cas", test::soundCas(500));
    // Each pass makes a fresh faulty file system: first for the rows, then for the status of the
    // whole run.
    for (const bool rowsOnly : {true, false}) {
        test::FaultyFileSystem fs;
        // Reading a folder entry fails with kDeviceIo, which must show as a last row flagged as a
        // folder.
        fs.failOn(test::FaultyFileSystem::Op::NextEntry, 2, kDeviceIo);
        if (!rowsOnly) {
            EXPECT_EQ(run({"."}, fs).status, 2);
            continue;
        }
        const auto rows = rowsOf(CheckOptions{.paths = {"."}}, fs);
        ASSERT_FALSE(rows.empty());
        EXPECT_TRUE(rows.back().folder);
        EXPECT_EQ(rows.back().error, kDeviceIo);
    }
}

TEST_F(Checker, RecursiveTakesFilesFirstThenSubFoldersInOrder) {
    for (const char* folder : {"top", "top/B", "top/a", "top/a/deep", "top/.hidden"})
        std::filesystem::create_directory(folder);
    for (const char* file :
         {"top/z.cas", "top/B/b.cas", "top/a/a.cas", "top/a/deep/d.cas", "top/.hidden/h.cas"})
        writeFile(file, test::soundCas(300));
    std::vector<std::string> paths;
    // Expected order: the folder's own files first, then its subfolders. "a" comes before "B", so
    // this is not plain byte order, and a's files come before its deep folder. The .hidden folder
    // is left out.
    for (const Row& r : rowsOf(CheckOptions{.recursive = true, .paths = {"top"}}))
        paths.push_back(r.path);
    // The separator is taken from joinPath's output.
    const std::string sep(1, joinPath("x", "y")[1]);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"top" + sep + "z.cas", "top" + sep + "a" + sep + "a.cas",
                                        "top" + sep + "a" + sep + "deep" + sep + "d.cas",
                                        "top" + sep + "B" + sep + "b.cas"}));
    // Without --recursive, the folder's own files alone.
    EXPECT_EQ(rowsOf(CheckOptions{.paths = {"top"}}).size(), 1u);
}

// The fixtures of the tests, checked by hand against their table in tests/data/README.md.
TEST_F(Checker, TableOfTheTestFixtures) {
    std::filesystem::copy(VORLIND_TEST_DATA, "data");
    // README.md is removed so that only the fixtures are checked.
    std::filesystem::remove("data/README.md");
    const Output out = run({"data"});
    const char sep = joinPath("x", "y")[1];
    // 80 columns: a path longer than its column has a line of its own, and what a repair
    // writes stands under what the header holds.
    std::string expected =
        R"(path                    state      reason             length blocks last program
data/last-block-180-TENBRICK.CAS
                        repair     blocks              22196    173  180   22052
                                                          ->    173   52   22052
data/not-a-tape-data-at-128-bigblock.cas
                        not-a-tape                     37848    295   88    8254
data/not-a-tape-text-over-header-ten_brick.cas
                        not-a-tape                     22196  10794   42   22052
data/padded-to-blocks-3DIM.CAS
                        repair     padded               5376     41   74    5178
                                                          ->     42    0    5232
data/program-length-only-AS.CAS
                        repair     program-length      11919     93   15   11791
                                                          ->     93   15   11775
data/sound-domino.cas   sound                          18816    147    0   18672
data/sound-odd-length-RASZTER.CAS
                        sound                           1231      9   79    1087
data/whole-sectors-padded-attor1.cas
                        repair     padded              28928    225   16   28672
                                                          ->    226    0   28784
data/zero-program-length-LABDAKEP.CAS
                        repair     program-length      15488    120  128       0
                                                          ->    121    0   15344
9 files: 2 sound, 5 repair (2 padded, 2 program-length, 1 blocks), 2 not-a-tape
)";
    // The expected text is written with '/', so the character after each "data" is replaced by the
    // platform's separator.
    for (std::size_t at = 0; (at = expected.find("data/", at)) != std::string::npos; at += 5)
        expected[at + 4] = sep;
    EXPECT_EQ(out.out, expected);
    // Status 1: five files need repair and none is an error.
    EXPECT_EQ(out.status, 1);
}

}  // namespace
}  // namespace vorlind::check
