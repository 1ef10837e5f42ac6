#include "undo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "cas_bytes.h"
#include "case_name.h"
#include "errors.h"
#include "fakes.h"
#include "one_file.h"
#include "tape_file.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using test::Bytes;
using test::readFile;
using test::RecordingJournal;
using test::writeFile;
using Action = JournalRecord::Action;

// The standing repairs of one path, copied out of the index made of the records now.
std::vector<JournalRecord> repairsStanding(const std::vector<JournalRecord>& records,
                                           const NativeName& path) {
    const JournalIndex index(records);
    std::vector<JournalRecord> out;
    for (const JournalRecord* r : index.standing(path)) out.push_back(*r);
    return out;
}

// Repairs x.cas as a run does, its record kept in the journal given.
void repair(Journal& journal) {
    FileSystem& fs = platformFileSystem();
    writeCanonical(fs, journal, "x.cas", readHeader(fs, "x.cas"));
}

struct UndoCase {
    const char* name;
    std::function<void()> afterRepair;  // what happens to the file between repair and undo
    Undone expected;
};

class UndoCases : public testing::TestWithParam<UndoCase> {
protected:
    test::TempDir dir;
};

// The repair is taken back only where the file is the one repaired, as the repair left it;
// otherwise it stays exactly as it is, and the reason is said.
TEST_P(UndoCases, RestoreOnlyWhatTheRepairWrote) {
    const Bytes original = test::brokenCas(1000);
    writeFile("x.cas", original);
    RecordingJournal journal;
    repair(journal);
    ASSERT_EQ(journal.records.size(), 1u);
    GetParam().afterRepair();
    const bool exists = std::filesystem::is_regular_file("x.cas");
    const Bytes before = exists ? readFile("x.cas") : Bytes();

    const JournalRecord repaired = journal.records[0];
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, repaired), GetParam().expected);
    if (GetParam().expected == Undone::Restored) {
        EXPECT_EQ(readFile("x.cas"), original);
        ASSERT_EQ(journal.records.size(), 2u);
        const JournalRecord& undo = journal.records[1];
        EXPECT_EQ(undo.action, Action::Undo);
        EXPECT_EQ(undo.before, repaired.after);
        EXPECT_EQ(undo.after, repaired.before);
        EXPECT_EQ(undo.identity, repaired.identity);
    } else {
        EXPECT_EQ(journal.records.size(), 1u);
        if (exists) {
            EXPECT_EQ(readFile("x.cas"), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoCases,
    testing::Values(UndoCase{"SameFile", [] {}, Undone::Restored},
                    UndoCase{"LengthChanged", [] { std::filesystem::resize_file("x.cas", 1001); },
                             Undone::LengthChanged},
                    UndoCase{"FiveBytesChanged",
                             [] { writeFile("x.cas", test::over(readFile("x.cas"), 130, "\x59")); },
                             Undone::ChangedSince},
                    UndoCase{"AnotherFileAtThePath",
                             [] {
                                 const Bytes repaired = readFile("x.cas");
                                 std::filesystem::rename("x.cas", "away.cas");
                                 writeFile("x.cas", repaired);
                             },
                             Undone::Replaced},
                    UndoCase{"AFolderAtThePath",
                             [] {
                                 std::filesystem::remove("x.cas");
                                 std::filesystem::create_directory("x.cas");
                             },
                             Undone::Replaced},
                    UndoCase{"Gone", [] { std::filesystem::remove("x.cas"); }, Undone::Gone},
                    // The same file, its length and its five fields as the repair left them, but
                    // a program byte edited since: the edit is the owner's, and stays.
                    UndoCase{"ProgramBytesEdited",
                             [] { writeFile("x.cas", test::over(readFile("x.cas"), 500, "\x42")); },
                             Undone::ChangedSince}),
    test::CaseName());

// The file's modification time comes back with its bytes.
class TimeBack : public testing::TestWithParam<std::chrono::hours> {};

// Four hundred days ago, and a time before 1970 (an old tape's date, nanoseconds and all).
TEST_P(TimeBack, WithTheBytes) {
    test::TempDir dir;
    writeFile("x.cas", test::brokenCas(1000));
    const auto wanted = std::filesystem::file_time_type::clock::now() - GetParam() -
                        std::chrono::nanoseconds(123456700);
    std::filesystem::last_write_time("x.cas", wanted);
    const auto then = std::filesystem::last_write_time("x.cas");  // as finely as kept
    if (then - wanted > std::chrono::hours(24) || wanted - then > std::chrono::hours(24))
        GTEST_SKIP() << "the file system here keeps no such date";
    RecordingJournal journal;
    repair(journal);
    ASSERT_NE(std::filesystem::last_write_time("x.cas"), then);
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, journal.records[0]), Undone::Restored);
    EXPECT_EQ(std::filesystem::last_write_time("x.cas"), then);
}

INSTANTIATE_TEST_SUITE_P(Ages, TimeBack,
                         testing::Values(std::chrono::hours(24 * 400),
                                         std::chrono::hours(24 * 365 * 60)));

// x.cas, a broken tape, repaired as a run repairs it, its record kept in `journal`.
class RepairedFile : public testing::Test {
protected:
    void SetUp() override {
        writeFile("x.cas", original);
        repair(journal);
    }
    test::TempDir dir;
    const Bytes original = test::brokenCas(1000);
    RecordingJournal journal;
};

// A record as the journal wrote it before it kept the file's hashes and time.
JournalRecord madeBeforeHashes(JournalRecord r) {
    r.hashBefore.clear();
    r.hashAfter.clear();
    r.modified.reset();
    return r;
}

// A record from before the journal kept hashes is undone by its five fields, as it always was;
// one whose hashes do not lead back from the file to what it says was there writes nothing.
TEST_F(RepairedFile, ByTheRecordsHashesWhereItHasThem) {
    const Bytes repaired = readFile("x.cas");

    JournalRecord amiss = journal.records[0];
    amiss.hashBefore[0] = amiss.hashBefore[0] == '0' ? '1' : '0';
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, amiss), Undone::RecordAmiss);
    EXPECT_EQ(readFile("x.cas"), repaired);

    const JournalRecord old = madeBeforeHashes(journal.records[0]);
    writeFile("x.cas", test::over(repaired, 500, "\x42"));
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, old), Undone::Restored);
    EXPECT_EQ(readFile("x.cas"), test::over(original, 500, "\x42"));
}

// Only a tape is written: a file whose five fields are as the repair left them but whose start
// is no tape's now (an old record, without hashes, to get that far) is left alone.
TEST_F(RepairedFile, WritesOnlyATape) {
    const JournalRecord old = madeBeforeHashes(journal.records[0]);
    const Bytes text = test::over(readFile("x.cas"), 0, "T");
    writeFile("x.cas", text);
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, old), Undone::NotATape);
    EXPECT_EQ(readFile("x.cas"), text);
}

TEST_F(RepairedFile, TakesEachRepairBackOnceAndNeverInCircles) {
    auto standing = repairsStanding(journal.records, absolutePath("x.cas"));
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::Restored);
    EXPECT_TRUE(repairsStanding(journal.records, absolutePath("x.cas")).empty());
    EXPECT_TRUE(repairsStanding(journal.records, absolutePath("y.cas")).empty());
}

// A file repaired, grown and repaired again is taken back one repair at a time, newest first.
TEST_F(RepairedFile, TwoRepairsOfOneFileComeBackInTwoSteps) {
    const Bytes firstRepair = readFile("x.cas");
    std::filesystem::resize_file("x.cas", 1100);
    const Bytes grown = readFile("x.cas");
    repair(journal);

    auto standing = repairsStanding(journal.records, absolutePath("x.cas"));
    ASSERT_EQ(standing.size(), 2u);
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::Restored);
    EXPECT_EQ(readFile("x.cas"), grown);

    standing = repairsStanding(journal.records, absolutePath("x.cas"));
    ASSERT_EQ(standing.size(), 1u);
    // Still grown: the first repair was of a 1000-byte file.
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::LengthChanged);
    std::filesystem::resize_file("x.cas", 1000);
    EXPECT_EQ(readFile("x.cas"), firstRepair);
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::Restored);
    EXPECT_EQ(readFile("x.cas"), original);
    EXPECT_TRUE(repairsStanding(journal.records, absolutePath("x.cas")).empty());
}

TEST_F(RepairedFile, WhoseJournalFailsWritesNothing) {
    const Bytes repaired = readFile("x.cas");
    journal.failWith = kDiskFull;
    EXPECT_THROW(undoRepair(platformFileSystem(), journal, journal.records[0]), JournalError);
    EXPECT_EQ(readFile("x.cas"), repaired);
}

// Which journalled paths a folder names: those in it, and with `below` those under it too.
TEST(Undo, AFolderNamesTheRecordsInIt) {
    test::TempDir dir;
    std::filesystem::create_directories("tapes/sub");
    std::filesystem::create_directories("tapes2");
    std::vector<JournalRecord> records;
    for (const char* name : {"tapes/a.cas", "tapes/sub/b.cas", "tapes2/c.cas", "tapes/gone.cas"}) {
        JournalRecord r;
        r.path = absolutePath(nativePath(name).make_preferred().string());
        records.push_back(r);
    }
    FileSystem& fs = platformFileSystem();
    const JournalIndex index(records);
    EXPECT_EQ(index.pathsNamed(fs, "tapes", false),
              (std::vector<NativeName>{records[0].path, records[3].path}));
    EXPECT_EQ(index.pathsNamed(fs, "tapes", true),
              (std::vector<NativeName>{records[0].path, records[1].path, records[3].path}));
    EXPECT_EQ(index.pathsNamed(fs, nativePath("tapes/gone.cas").make_preferred().string(), false),
              std::vector<NativeName>{records[3].path});
    EXPECT_TRUE(index.pathsNamed(fs, "elsewhere", true).empty());
}

}  // namespace
}  // namespace vorlind
