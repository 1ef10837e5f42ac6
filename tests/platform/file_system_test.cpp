// Paths as the journal keeps them: full, and in a normal form no record can climb out of.
#include "file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "case_name.h"

namespace vorlind {
namespace {

// A path of this platform from its Linux spelling: "C:" before it and '\' between its folders
// on Windows.
NativeName here(std::string posix) {
    if (kPathSeparator == '/') return posix;
    std::replace(posix.begin(), posix.end(), '/', kPathSeparator);
    return posix.starts_with(kPathSeparator) ? "C:" + posix : posix;
}

struct PathCase {
    const char* name;
    std::string path;  // as Linux spells it
    bool normal;
};

class NormalPaths : public testing::TestWithParam<PathCase> {};

TEST_P(NormalPaths, AreFullAndPlain) {
    EXPECT_EQ(isNormalPath(here(GetParam().path)), GetParam().normal) << here(GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NormalPaths,
    testing::Values(PathCase{"Root", "/", true}, PathCase{"File", "/tapes/AS.CAS", true},
                    PathCase{"DotsInAName", "/tapes/..x/a..cas", true},
                    PathCase{"Relative", "tapes/AS.CAS", false}, PathCase{"Empty", "", false},
                    PathCase{"Parent", "/tapes/../outside/x.cas", false},
                    PathCase{"ParentAtTheEnd", "/tapes/..", false},
                    PathCase{"Here", "/tapes/./x.cas", false},
                    PathCase{"Doubled", "/tapes//x.cas", false},
                    PathCase{"SeparatorAtTheEnd", "/tapes/", false}),
    test::CaseName());

// Only the platform's own separator parts a normal path: on Windows a '/' makes it another
// spelling of a path, never the one the journal writes.
TEST(NormalPaths, ArePartedByTheSeparatorAlone) {
    if (kPathSeparator == '/') GTEST_SKIP() << "'/' is the only separator here";
    EXPECT_FALSE(isNormalPath("C:\\tapes/x.cas"));
    EXPECT_FALSE(isNormalPath("C:/tapes\\x.cas"));
    EXPECT_TRUE(isNormalPath("\\\\server\\share\\tapes\\x.cas"));
    EXPECT_FALSE(isNormalPath("\\\\server\\\\x.cas"));
}

}  // namespace
}  // namespace vorlind
