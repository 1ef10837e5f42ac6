// The output folder on POSIX systems, where a held folder can be renamed and a file has more
// than one name.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "temp_dir.h"
#include "whole_file.h"

namespace vorlind {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::readFile;
using test::writeFile;

class PosixOutput : public testing::Test {
protected:
    test::TempDir dir;
    FileSystem& files = platformFileSystem();
};

// The folder is held from the start: swapped for a link mid-run, the files still go into the
// folder the run began with.
TEST_F(PosixOutput, WritesIntoTheFolderItBeganWith) {
    OutputFolder out(files, "out");
    fs::create_directory("elsewhere");
    fs::rename("out", "moved");
    fs::create_directory_symlink("elsewhere", "out");
    out.write("x.cas", Bytes{7}, false);
    EXPECT_EQ(readFile("moved/x.cas"), Bytes{7});
    EXPECT_FALSE(fs::exists("elsewhere/x.cas"));
}

// A name that reaches a file this run wrote, as a case-blind file system gives another case, is
// that file: never replaced.
TEST_F(PosixOutput, TakesAnotherNameOfAFileItWroteForThatFile) {
    OutputFolder out(files, "out");
    out.write("game.wav", Bytes{1}, false);
    fs::create_hard_link("out/game.wav", "out/GAME.wav");
    EXPECT_THROW(out.write("GAME.wav", Bytes{2}, true), WrittenThisRun);
    EXPECT_EQ(readFile("out/game.wav"), Bytes{1});
}

// A temporary file whose writer still holds it stays, however old.
TEST_F(PosixOutput, KeepsATemporaryFileItsWriterHolds) {
    fs::create_directory("out");
    FolderHandle held = files.openFolder(FileSystem::kWorkingFolder, "out");
    OpenFile writing(files, files.create(held, ".vorlind-fedcba98.part", false));
    fs::last_write_time("out/.vorlind-fedcba98.part",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    { OutputFolder out(files, "out"); }
    EXPECT_TRUE(fs::exists("out/.vorlind-fedcba98.part"));
    writing.close();
    { OutputFolder out(files, "out"); }
    EXPECT_FALSE(fs::exists("out/.vorlind-fedcba98.part"));
    files.closeFolder(held);
}

}  // namespace
}  // namespace vorlind
