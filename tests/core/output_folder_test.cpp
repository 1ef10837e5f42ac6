// The folder a run writes new files into: whole files only, never two of the run's own under one
// name, and no leftovers of a run that was killed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "temp_dir.h"
#include "whole_file.h"

namespace vorlind {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::readFile;
using test::writeFile;

class Output : public testing::Test {
protected:
    test::TempDir dir;
    FileSystem& files = platformFileSystem();
};

// Only the temporary files of a run that has ended are removed: one a writer still holds stays,
// and so does everything that is not this program's.
TEST_F(Output, RemovesTheTemporaryFilesAKilledRunLeft) {
    fs::create_directory("out");
    const std::vector<std::string> leftovers{".vorlind-0123abcd.part", ".GAME.wav.89abcdef.part",
                                             ".side A.cas.00000000.part"};
    const std::vector<std::string> others{".vorlind-xyz.part", "notes.part", ".x.txt.0123abcd.part",
                                          "GAME.wav"};
    for (const auto& n : leftovers) writeFile("out/" + n, Bytes{1});
    for (const auto& n : others) writeFile("out/" + n, Bytes{1});
    // Old enough that no writer is still between making them and locking them.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const auto& e : fs::directory_iterator("out")) fs::last_write_time(e.path(), old);
    FolderHandle held = files.openFolder(FileSystem::kWorkingFolder, "out");
    OpenFile writing(files, files.create(held, ".vorlind-fedcba98.part", false));
    { OutputFolder out(files, "out"); }
    for (const auto& n : leftovers) EXPECT_FALSE(fs::exists("out/" + n)) << n;
    for (const auto& n : others) EXPECT_TRUE(fs::exists("out/" + n)) << n;
    EXPECT_TRUE(fs::exists("out/.vorlind-fedcba98.part"));
    writing.close();
    files.closeFolder(held);
}

// A name as long as file systems allow is written: the temporary name is short whatever it is.
TEST_F(Output, WritesANameAsLongAsTheFileSystemAllows) {
    OutputFolder out(files, "out");
    const std::string name = std::string(251, 'n') + ".wav";
    out.write(name, Bytes{1, 2, 3}, false);
    EXPECT_EQ(readFile("out/" + name), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), {}), 1);
}

// What the run wrote is never replaced by the run, --force or not; what was there before is
// replaced only when asked.
TEST_F(Output, NeverReplacesWhatTheRunWrote) {
    fs::create_directory("out");
    writeFile("out/before.cas", Bytes{9});
    OutputFolder out(files, "out");
    EXPECT_THROW(out.write("before.cas", Bytes{1}, false), RunError);
    EXPECT_EQ(readFile("out/before.cas"), Bytes{9});
    out.write("before.cas", Bytes{1}, true);
    EXPECT_EQ(readFile("out/before.cas"), Bytes{1});
    EXPECT_THROW(out.write("before.cas", Bytes{2}, true), WrittenThisRun);
    EXPECT_EQ(readFile("out/before.cas"), Bytes{1});
}

}  // namespace
}  // namespace vorlind
