/*
 * Fills a working directory with made-up entries and checks which ones the listing takes and in
 * what order. It takes regular files, and links to them, whose names end in .cas in any case,
 * sorted ignoring case. Folders, FIFOs, dangling links, dot files and other endings are left out.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "listing.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

class DirectoryListing : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(DirectoryListing, TakesRegularCasFilesAndLinksToThemSortedIgnoringCase) {
    for (const char* name : {"b.cas", "A.CAS", "c.Cas", "notes.txt", ".hidden.cas", "long.cass",
                             "J\xe1t\xe9k.cas", "target.bin"})
        test::writeFile(name, {1, 2, 3});
    std::filesystem::create_directory("dir.cas");
    ASSERT_EQ(::mkfifo("pipe.cas", 0644), 0);
    std::filesystem::create_symlink("target.bin", "link.cas");
    std::filesystem::create_symlink("missing.bin", "dangling.cas");

    const auto entries = listWorkingDirectory().entries;
    std::vector<std::string> native, shown;
    for (const auto& e : entries) {
        native.push_back(e.native);
        shown.push_back(e.shown);
    }
    EXPECT_EQ(native,
              (std::vector<std::string>{"A.CAS", "b.cas", "c.Cas", "J\xe1t\xe9k.cas", "link.cas"}));
    // The native name keeps its raw non-UTF-8 bytes; the shown name gives them as readable text.
    EXPECT_EQ(shown[3], "Játék.cas");
}

}  // namespace
}  // namespace vorlind
