// The walk keeps to the folders it was given, however they are renamed or swapped meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cas_bytes.h"
#include "check.h"
#include "checker_run.h"
#include "errors.h"
#include "fakes.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using test::readFile;
using test::writeFile;

class HeldFolders : public testing::Test {
protected:
    std::vector<Row> rowsOf(const CheckOptions& options, FileSystem& fs) {
        std::vector<Row> rows;
        test::RecordingJournal journal;
        checkPaths(fs, journal, options, [&](Row r) { rows.push_back(std::move(r)); });
        return rows;
    }

    test::TempDir dir;
};

// A sub-folder swapped for a link to another folder between the listing and the walk into it
// is not entered: nothing outside the tree is read or written.
TEST_F(HeldFolders, RecursiveRepairNeverLeavesTheTree) {
    for (const char* folder : {"top", "top/a", "outside"})
        std::filesystem::create_directory(folder);
    writeFile("top/a/in.cas", test::brokenCas(500));
    writeFile("outside/out.cas", test::brokenCas(600));
    test::FaultyFileSystem fs;
    bool swapped = false;
    fs.beforeCall = [&](test::FaultyFileSystem::Op op) {
        // The walk opens the folder given, then its sub-folder: swap the latter first.
        if (op != test::FaultyFileSystem::Op::OpenFolder || fs.calls(op) != 1 || swapped) return;
        std::filesystem::rename("top/a", "a-moved");
        std::filesystem::create_directory_symlink("../outside", "top/a");
        swapped = true;
    };
    const auto rows =
        rowsOf(CheckOptions{.repair = true, .recursive = true, .paths = {"top"}}, fs);
    ASSERT_TRUE(swapped);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].folder);
    EXPECT_EQ(rows[0].error, kPathFileAccess);
    EXPECT_EQ(readFile("outside/out.cas"), test::brokenCas(600));
    EXPECT_EQ(readFile("a-moved/in.cas"), test::brokenCas(500));
}

// A folder renamed while it is checked is still the folder checked: its files are opened in it,
// not by a path that now leads elsewhere.
TEST_F(HeldFolders, FolderRenamedDuringTheRunIsStillTheOneRepaired) {
    for (const char* folder : {"tapes", "other"}) std::filesystem::create_directory(folder);
    writeFile("tapes/a.cas", test::brokenCas(500));
    writeFile("tapes/b.cas", test::brokenCas(600));
    writeFile("other/b.cas", test::brokenCas(700));
    test::FaultyFileSystem fs;
    fs.beforeCall = [&](test::FaultyFileSystem::Op op) {
        if (op != test::FaultyFileSystem::Op::OpenWrite || fs.calls(op) != 1) return;
        std::filesystem::rename("tapes", "tapes-renamed");
        std::filesystem::rename("other", "tapes");
    };
    const auto rows = rowsOf(CheckOptions{.repair = true, .paths = {"tapes"}}, fs);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(stateName(rows[1]), "repaired");
    EXPECT_EQ(readFile("tapes-renamed/a.cas"), test::soundCas(500));
    EXPECT_EQ(readFile("tapes-renamed/b.cas"), test::soundCas(600));
    EXPECT_EQ(readFile("tapes/b.cas"), test::brokenCas(700));
}

class HeldFoldersJournalled : public test::CheckerWithJournal {};

// The journal names each repaired file where its folder is at the time of the record, not where
// the run was told it was: a tree renamed mid-run, with another put in its place, is undone under
// its new name, and the one in its place is never touched.
TEST_F(HeldFoldersJournalled, RecordsNameTheFolderWhereItIs) {
    std::filesystem::create_directories("top/sub");
    writeFile("top/a.cas", test::brokenCas(500));
    writeFile("top/sub/b.cas", test::brokenCas(600));
    test::FaultyFileSystem fs;
    fs.beforeCall = [&](test::FaultyFileSystem::Op op) {
        if (op != test::FaultyFileSystem::Op::OpenWrite || fs.calls(op) != 0) return;
        std::filesystem::rename("top", "moved");
        std::filesystem::create_directories("top/sub");
        writeFile("top/a.cas", test::brokenCas(500));
        writeFile("top/sub/b.cas", test::brokenCas(600));
    };
    EXPECT_EQ(run({"--recursive", "--repair", "top"}, fs).status, 0);
    EXPECT_EQ(readFile("moved/sub/b.cas"), test::soundCas(600));

    const test::Output history = run({"--history", "--recursive", "top"});
    EXPECT_EQ(history.out.find("b.cas"), std::string::npos) << history.out;
    const test::Output undo = run({"--undo", "--recursive", "moved"});
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(readFile("moved/a.cas"), test::brokenCas(500));
    EXPECT_EQ(readFile("moved/sub/b.cas"), test::brokenCas(600));
    EXPECT_EQ(readFile("top/sub/b.cas"), test::brokenCas(600));
}

// A tree deeper than the longest path a system call takes: the walk repairs in it by held
// folders, and the undo takes the repair back the same way, never failing on the path's length.
TEST_F(HeldFoldersJournalled, UndoAtAnyDepth) {
    const std::string part(200, 'd');
    // Down into the tree one folder at a time, since no path reaches its bottom in one go.
    const auto enter = [&](bool make) {
        std::filesystem::current_path("deep");
        for (int i = 0; i < 25; ++i) {  // 5,000 characters, past PATH_MAX
            if (make) std::filesystem::create_directory(part);
            std::filesystem::current_path(part);
        }
    };
    std::filesystem::create_directory("deep");
    enter(true);
    writeFile("x.cas", test::brokenCas(500));
    std::filesystem::current_path(dir.path());

    EXPECT_EQ(run({"--recursive", "--repair", "deep"}).status, 0);
    const test::Output undo = run({"--undo", "--recursive", "deep"});
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(undo.out.rfind("restored  ", 0), 0u) << undo.out;
    enter(false);
    EXPECT_EQ(readFile("x.cas"), test::brokenCas(500));
    std::filesystem::current_path(dir.path());
    std::filesystem::remove_all("deep");
}

}  // namespace
}  // namespace vorlind::check
