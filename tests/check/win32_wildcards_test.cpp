// vorlind-check.exe expands `*` and `?` as Windows programs do.
#include "win32_wildcards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using Args = std::vector<std::string>;

// One row of the table: name becomes the test's name through test::CaseName, args is what
// expandWildcards is given, and expanded is the exact list expected back, order included.
struct WildcardCase {
    const char* name;
    Args args;
    Args expanded;
};

// The fixture builds the same small tapes folder before each case, so every row is checked against
// one fixed set of names.
class Wildcards : public testing::TestWithParam<WildcardCase> {
protected:
    void SetUp() override {
        std::filesystem::create_directory("tapes");
        // sub.cas is a folder, yet AnyCase expects it among the matches, so a folder whose name
        // fits the pattern is expanded like a file.
        std::filesystem::create_directory("tapes\\sub.cas");
        // Each file gets one byte. long.cass is here so that NotByTheShortName can show l*.cas
        // fitting it by no other name.
        for (const char* name : {"tapes\\DISCMOND.CAS", "tapes\\a.cas", "tapes\\rr.cas",
                                 "tapes\\notes.txt", "tapes\\long.cass"})
            test::writeFile(name, {1});
    }
    test::TempDir dir;
};

TEST_P(Wildcards, AreExpandedInNameOrder) {
    // The whole vector is compared, so order counts: AnyCase puts DISCMOND.CAS between a.cas and
    // rr.cas, which means case is ignored when sorting.
    EXPECT_EQ(expandWildcards(GetParam().args), GetParam().expanded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wildcards,
    testing::Values(
        WildcardCase{"AnyCase",
                     {"tapes\\*.cas"},
                     {"tapes\\a.cas", "tapes\\DISCMOND.CAS", "tapes\\rr.cas", "tapes\\sub.cas"}},
        WildcardCase{"Inside", {"tapes\\*r*.CAS"}, {"tapes\\rr.cas"}},
        WildcardCase{"TwoStars", {"tapes\\*s*o*"}, {"tapes\\DISCMOND.CAS"}},
        WildcardCase{"OneCharacter", {"tapes\\?.cas"}, {"tapes\\a.cas"}},
        // The long name alone: "long.cass" does not slip in by its short name LONG~1.CAS.
        WildcardCase{"NotByTheShortName", {"tapes\\l*.cas"}, {"tapes\\l*.cas"}},
        WildcardCase{"NoMatchStaysForItsError", {"tapes\\*.zip"}, {"tapes\\*.zip"}},
        WildcardCase{"OptionsAndOutdirLeftAlone",
                     {"--wav", "out*", "--json", "tapes\\a*"},
                     {"--wav", "out*", "--json", "tapes\\a.cas"}},
        WildcardCase{"NoPattern", {"tapes"}, {"tapes"}},
        WildcardCase{"PatternInAFolderPart", {"tap*\\a.cas"}, {"tap*\\a.cas"}}),
    test::CaseName());

}  // namespace
}  // namespace vorlind::check
