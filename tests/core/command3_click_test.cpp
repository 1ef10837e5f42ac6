#include "command3_click.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cas_bytes.h"
#include "case_name.h"
#include "errors.h"
#include "fakes.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using test::FakeWindow;
using test::FaultyFileSystem;
using test::readFile;
using test::TempDir;
using test::writeFile;
using Lines = std::vector<std::string>;

class DirectoryRun : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(DirectoryRun, NoFilesGivesSeparatorAndZeroSelected) {
    FakeWindow w;
    w.run();
    EXPECT_EQ(w.log.lines, (Lines{"*************************", " 0  Hiba javítva."}));
    EXPECT_EQ(w.log.selected, 1u);
    EXPECT_TRUE(w.window.descriptionHidden);
}

TEST_F(DirectoryRun, LogsRepairedFilesInListOrderThenTheirCount) {
    writeFile("c.cas", test::brokenCas(700));
    writeFile("B.cas", test::soundCas(600));
    writeFile("a.CAS", test::brokenCas(500));
    FakeWindow w;
    w.run();
    EXPECT_EQ(w.log.lines,
              (Lines{"a.CAS", "c.cas", "*************************", " 2  Hiba javítva."}));
    EXPECT_EQ(w.log.selected, 3u);
    // However many repaints were skipped during the run, one came after the last file.
    EXPECT_EQ(w.window.linesAtRepaint.back(), 2u);
    EXPECT_EQ(readFile("c.cas"), test::soundCas(700));
    EXPECT_EQ(readFile("a.CAS"), test::soundCas(500));
}

TEST_F(DirectoryRun, SecondRunStartsFromAClearedLogAndFindsNothingLeft) {
    writeFile("a.cas", test::brokenCas(500));
    FakeWindow w;
    w.run();
    w.run();
    EXPECT_EQ(w.log.lines, (Lines{"*************************", " 0  Hiba javítva."}));
    EXPECT_EQ(w.log.checks, 2);
}

TEST_F(DirectoryRun, FailureStopsTheRunWithNoSummary) {
    writeFile("a.cas", test::brokenCas(500));
    writeFile("b.cas", test::brokenCas(100));
    writeFile("c.cas", test::brokenCas(700));
    FakeWindow w;
    w.run();
    EXPECT_EQ(w.log.lines, Lines{"a.cas"});
    EXPECT_EQ(w.program.reported, std::vector<int>{kOverflow});
    EXPECT_TRUE(w.program.endedAfterError);
    EXPECT_EQ(w.log.checks, 2);
    // The box stands over a window that shows the log as it is.
    ASSERT_GE(w.program.repaintsBeforeReport, 1u);
    EXPECT_EQ(w.window.linesAtRepaint[w.program.repaintsBeforeReport - 1], 1u);
    EXPECT_EQ(readFile("b.cas"), test::brokenCas(100));
    EXPECT_EQ(readFile("c.cas"), test::brokenCas(700));
}

TEST_F(DirectoryRun, UsesTheNamesListedWhenTheWindowOpened) {
    writeFile("a.cas", test::brokenCas(500));
    writeFile("b.cas", test::brokenCas(500));
    FakeWindow w;
    writeFile("new.cas", test::brokenCas(500));
    std::filesystem::remove("b.cas");
    w.run();
    EXPECT_EQ(w.log.lines, Lines{"a.cas"});
    EXPECT_EQ(w.program.reported, std::vector<int>{kFileNotFound});
    EXPECT_EQ(readFile("new.cas"), test::brokenCas(500));
    EXPECT_FALSE(std::filesystem::exists("b.cas"));
}

struct ListingFault {
    const char* name;
    FaultyFileSystem::Op op;
    int number;
};

class FolderReadInPart : public DirectoryRun, public testing::WithParamInterface<ListingFault> {};

// Wherever reading the folder fails, from its open to its last entry, the press reports the
// failure before any file is touched, and no count is written. The Nth call fails, for N = 1, 2,
// ... until the listing goes through with no fault fired.
TEST_P(FolderReadInPart, IsReportedAtThePressBeforeAnyFileIsTouched) {
    const auto& c = GetParam();
    const Lines names{"a.cas", "b.cas", "c.cas"};
    for (const auto& name : names) writeFile(name, test::brokenCas(500));
    int nth = 1;
    for (;; ++nth) {
        FaultyFileSystem fs;
        fs.failOn(c.op, nth, c.number);
        FakeWindow w(fs);
        if (fs.calls(c.op) < nth) break;
        w.run();
        EXPECT_EQ(w.program.reported, std::vector<int>{c.number}) << "call " << nth;
        EXPECT_TRUE(w.program.endedAfterError);
        EXPECT_TRUE(w.log.lines.empty()) << "call " << nth;
        EXPECT_EQ(w.log.checks, 0) << "call " << nth;
        for (const auto& name : names) EXPECT_EQ(readFile(name), test::brokenCas(500)) << name;
    }
    EXPECT_GT(nth, 1) << "no call of the listing failed";
    // With no fault the same folder is listed whole and repaired.
    FakeWindow w;
    w.run();
    EXPECT_EQ(w.log.lines.back(), " 3  Hiba javítva.");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FolderReadInPart,
    testing::Values(
        ListingFault{"OpenNotPermitted", FaultyFileSystem::Op::OpenDirectory, kPermissionDenied},
        ListingFault{"ReadIoError", FaultyFileSystem::Op::NextEntry, kDeviceIo},
        ListingFault{"ReadOtherError", FaultyFileSystem::Op::NextEntry, kPathFileAccess}),
    test::CaseName());

// The journal goes onto the disk once a run, at its end; a failure to do so is reported in place
// of the summary.
TEST_F(DirectoryRun, FlushesTheJournalOnceAtTheEnd) {
    writeFile("a.cas", test::brokenCas(500));
    writeFile("b.cas", test::brokenCas(600));
    FakeWindow w;
    w.run();
    EXPECT_EQ(w.recorded.records.size(), 2u);
    EXPECT_EQ(w.recorded.flushes, 1);
    EXPECT_EQ(w.log.lines.size(), 4u);

    FakeWindow again;
    writeFile("a.cas", test::brokenCas(500));
    again.recorded.failFlushWith = kDeviceIo;
    again.run();
    EXPECT_EQ(again.program.reported, std::vector<int>{kDeviceIo});
    EXPECT_EQ(again.log.lines, Lines{"a.cas"});
}

TEST(SummaryLine, IsSpaceCountTwoSpacesText) {
    EXPECT_EQ(summaryLine(0), " 0  Hiba javítva.");
    EXPECT_EQ(summaryLine(100000), " 100000  Hiba javítva.");
}

}  // namespace
}  // namespace vorlind
