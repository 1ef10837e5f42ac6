/*
 * Checks how the POSIX listing picks tapes out of the working folder, and what happens when that
 * folder cannot be read. Each test runs in its own TempDir. Each listed entry keeps a native name
 * for file calls and a shown name for display. A folder that cannot be listed must fail the run
 * with kPermissionDenied before any file is changed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cas_bytes.h"
#include "errors.h"
#include "fakes.h"
#include "listing.h"
#include "temp_dir.h"
#include "unprivileged_user.h"
#include "working_folder.h"

namespace vorlind {
namespace {

class DirectoryListing : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(DirectoryListing, TakesRegularCasFilesAndLinksToThemSortedIgnoringCase) {
    // Taken are regular files whose names end in .cas in any case and do not start with a dot, and
    // links to regular files; long.cass, the directory, the FIFO and the dangling link are not.
    // A.CAS sorts before b.cas.
    for (const char* name : {"b.cas", "A.CAS", "c.Cas", "notes.txt", ".hidden.cas", "long.cass",
                             "J\xe1t\xe9k.cas", "target.bin"})
        test::writeFile(name, {1, 2, 3});
    std::filesystem::create_directory("dir.cas");
    ASSERT_EQ(::mkfifo("pipe.cas", 0644), 0);
    std::filesystem::create_symlink("target.bin", "link.cas");
    std::filesystem::create_symlink("missing.bin", "dangling.cas");

    const auto entries = test::listWorkingDirectory().entries;
    std::vector<std::string> native, shown;
    for (const auto& e : entries) {
        native.push_back(e.native);
        shown.push_back(e.shown);
    }
    EXPECT_EQ(native,
              (std::vector<std::string>{"A.CAS", "b.cas", "c.Cas", "J\xe1t\xe9k.cas", "link.cas"}));
    EXPECT_EQ(shown[3], "Játék.cas");
}

// A folder this user may enter but not read: the press reports 70 and touches nothing.
TEST_F(DirectoryListing, UnreadableFolderIs70AtThePress) {
    test::writeFile("a.cas", test::brokenCas(500));
    ::chmod(".", 0333);
    std::vector<int> reported;
    std::vector<std::string> lines;
    {
        test::AsUnprivilegedUser user;
        test::FakeWindow w;
        w.run();
        reported = w.program.reported;
        lines = w.log.lines;
    }
    ::chmod(".", 0755);
    EXPECT_EQ(reported, std::vector<int>{kPermissionDenied});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(test::readFile("a.cas"), test::brokenCas(500));
}

}  // namespace
}  // namespace vorlind
