// The walk keeps to the folders it was given, however they are renamed or swapped meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cas_bytes.h"
#include "check.h"
#include "errors.h"
#include "fakes.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using test::readFile;
using test::writeFile;

class HeldFolders : public testing::Test {
protected:
    std::vector<Row> rowsOf(const Options& options, FileSystem& fs) {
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
    const auto rows = rowsOf(Options{true, false, true, {"top"}}, fs);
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
    const auto rows = rowsOf(Options{false, false, true, {"tapes"}}, fs);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(stateName(rows[1]), "repaired");
    EXPECT_EQ(readFile("tapes-renamed/a.cas"), test::soundCas(500));
    EXPECT_EQ(readFile("tapes-renamed/b.cas"), test::soundCas(600));
    EXPECT_EQ(readFile("tapes/b.cas"), test::brokenCas(700));
}

}  // namespace
}  // namespace vorlind::check
