/*
 * Repairs a broken tape file into a RecordingJournal, may disturb the file, and then checks
 * undoRepair's verdict, the file's bytes and the records journalled. A repair writes one record
 * with before and after states and the file's identity. A successful undo appends a second record
 * with those states swapped, after which repairsStanding no longer lists the repair. Undo acts
 * only while length, contents and identity still match what the repair left.
 */
#include "undo.h"

#include <gtest/gtest.h>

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

// Repairs x.cas as a run does, its record kept in the journal given.
void repair(Journal& journal) {
    FileSystem& fs = platformFileSystem();
    // Reads the current header and writes the canonical one, the same pair of calls a run makes,
    // with the write journalled.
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
    // By now the path may hold nothing or a folder; in that case there are no bytes to compare
    // afterwards.
    const bool exists = std::filesystem::is_regular_file("x.cas");
    const Bytes before = exists ? readFile("x.cas") : Bytes();

    // A copy, not a reference, because a successful undo appends to the vector this record lives
    // in.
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
        // Every refusal leaves the journal, and any file at the path, untouched.
        EXPECT_EQ(journal.records.size(), 1u);
        if (exists) {
            EXPECT_EQ(readFile("x.cas"), before);
        }
    }
}

// FiveBytesChanged changes one byte at 130, in the program length, so the length and identity
// still match and only the contents differ.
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
                                 // The bytes are the same as the repair left them, but in a
                                 // different file, so matching contents alone does not pass the
                                 // check.
                                 const Bytes repaired = readFile("x.cas");
                                 std::filesystem::rename("x.cas", "away.cas");
                                 writeFile("x.cas", repaired);
                             },
                             Undone::Replaced},
                    UndoCase{"AFolderAtThePath",
                             [] {
                                 // A folder at the path counts as replaced, not as gone.
                                 std::filesystem::remove("x.cas");
                                 std::filesystem::create_directory("x.cas");
                             },
                             Undone::Replaced},
                    UndoCase{"Gone", [] { std::filesystem::remove("x.cas"); }, Undone::Gone}),
    test::CaseName());

TEST(Undo, TakesEachRepairBackOnceAndNeverInCircles) {
    test::TempDir dir;
    writeFile("x.cas", test::brokenCas(1000));
    RecordingJournal journal;
    repair(journal);
    auto standing = repairsStanding(journal.records, "x.cas");
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::Restored);
    // After the undo, neither the repair nor the undo record is standing, so an undo is never
    // itself undone; a path that was never repaired has no standing repairs.
    EXPECT_TRUE(repairsStanding(journal.records, "x.cas").empty());
    EXPECT_TRUE(repairsStanding(journal.records, "y.cas").empty());
}

// A file repaired, grown and repaired again is taken back one repair at a time, newest first.
TEST(Undo, TwoRepairsOfOneFileComeBackInTwoSteps) {
    test::TempDir dir;
    const Bytes original = test::brokenCas(1000);
    writeFile("x.cas", original);
    RecordingJournal journal;
    repair(journal);
    const Bytes firstRepair = readFile("x.cas");
    std::filesystem::resize_file("x.cas", 1100);
    const Bytes grown = readFile("x.cas");
    // This second repair is of an 1100-byte file.
    repair(journal);

    auto standing = repairsStanding(journal.records, "x.cas");
    ASSERT_EQ(standing.size(), 2u);
    // The newest repair is last in the list and comes back first, which returns the file to its
    // grown bytes.
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::Restored);
    EXPECT_EQ(readFile("x.cas"), grown);

    standing = repairsStanding(journal.records, "x.cas");
    ASSERT_EQ(standing.size(), 1u);
    // Still grown: the first repair was of a 1000-byte file.
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::LengthChanged);
    // Truncating back to 1000 bytes gives exactly what the first repair wrote, so that repair's
    // undo now matches.
    std::filesystem::resize_file("x.cas", 1000);
    EXPECT_EQ(readFile("x.cas"), firstRepair);
    EXPECT_EQ(undoRepair(platformFileSystem(), journal, standing.back()), Undone::Restored);
    EXPECT_EQ(readFile("x.cas"), original);
    EXPECT_TRUE(repairsStanding(journal.records, "x.cas").empty());
}

TEST(Undo, WhoseJournalFailsWritesNothing) {
    test::TempDir dir;
    writeFile("x.cas", test::brokenCas(1000));
    RecordingJournal journal;
    repair(journal);
    const Bytes repaired = readFile("x.cas");
    // With the journal failing, undo throws and the file keeps the repaired bytes, so no undo is
    // written unrecorded.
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
        // Records hold absolute, preferred-form paths; tapes/gone.cas is never created.
        r.path = absolutePath(nativePath(name).make_preferred().string());
        records.push_back(r);
    }
    FileSystem& fs = platformFileSystem();
    // Without below, only direct children of tapes match, the missing file included; tapes2 shares
    // the prefix but is another folder.
    EXPECT_EQ(pathsNamed(fs, records, "tapes", false),
              (std::vector<NativeName>{records[0].path, records[3].path}));
    EXPECT_EQ(pathsNamed(fs, records, "tapes", true),
              (std::vector<NativeName>{records[0].path, records[1].path, records[3].path}));
    // A file's own path names its record, even though the file does not exist.
    EXPECT_EQ(
        pathsNamed(fs, records, nativePath("tapes/gone.cas").make_preferred().string(), false),
        std::vector<NativeName>{records[3].path});
    // A folder with no journalled paths in it names nothing.
    EXPECT_TRUE(pathsNamed(fs, records, "elsewhere", true).empty());
}

}  // namespace
}  // namespace vorlind
