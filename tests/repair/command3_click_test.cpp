/*
 * Runs the directory repair through FakeWindow in a fresh temporary directory for each test, and
 * checks what the run leaves: the log's lines and selected line, the window's repaints, the errors
 * reported and each file's bytes. Tests write their tape files before constructing the window,
 * except where a change after construction is the point; one window may be run twice.
 */
#include "command3_click.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "errors.h"
#include "fakes.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using test::FakeWindow;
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
    // An empty folder still gets the separator and a zero count, and the last of its two lines is
    // selected.
    EXPECT_EQ(w.log.lines, (Lines{"*************************", " 0  Hiba javítva."}));
    EXPECT_EQ(w.log.selected, 1u);
    EXPECT_TRUE(w.window.descriptionHidden);
}

TEST_F(DirectoryRun, LogsRepairedFilesInListOrderThenTheirCount) {
    writeFile("c.cas", test::brokenCas(700));
    writeFile("B.cas", test::soundCas(600));
    // Listed as a.CAS, B.cas, c.cas, ignoring case; B.cas is already sound, so only the other two
    // are logged and counted.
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
    EXPECT_EQ(w.files.selections, 2);
}

TEST_F(DirectoryRun, FailureStopsTheRunWithNoSummary) {
    writeFile("a.cas", test::brokenCas(500));
    // At 100 bytes this file ends before offsets 128 to 131, and its kOverflow stops the run: only
    // a.cas is logged, and b.cas and c.cas keep their bytes.
    writeFile("b.cas", test::brokenCas(100));
    writeFile("c.cas", test::brokenCas(700));
    FakeWindow w;
    w.run();
    EXPECT_EQ(w.log.lines, Lines{"a.cas"});
    EXPECT_EQ(w.program.reported, std::vector<int>{kOverflow});
    EXPECT_TRUE(w.program.endedAfterError);
    EXPECT_EQ(w.files.selections, 2);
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
    // Made after the window exists, so it is not in the list the run works from and stays broken;
    // b.cas is listed but gone, so it reports kFileNotFound and stops the run.
    writeFile("new.cas", test::brokenCas(500));
    std::filesystem::remove("b.cas");
    w.run();
    EXPECT_EQ(w.log.lines, Lines{"a.cas"});
    EXPECT_EQ(w.program.reported, std::vector<int>{kFileNotFound});
    EXPECT_EQ(readFile("new.cas"), test::brokenCas(500));
    EXPECT_FALSE(std::filesystem::exists("b.cas"));
}

TEST(SummaryLine, IsSpaceCountTwoSpacesText) {
    EXPECT_EQ(summaryLine(0), " 0  Hiba javítva.");
    // The digits are not grouped, however large the count.
    EXPECT_EQ(summaryLine(100000), " 100000  Hiba javítva.");
}

}  // namespace
}  // namespace vorlind
