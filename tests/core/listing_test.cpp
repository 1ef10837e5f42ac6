#include "listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "shown_name.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

struct NameCase {
    const char* name;
    bool listed;
};

class ListedName : public testing::TestWithParam<NameCase> {};

TEST_P(ListedName, EndsInCasInAnyCaseAndIsNotHidden) {
    EXPECT_EQ(isListedName(GetParam().name), GetParam().listed) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, ListedName,
                         testing::Values(NameCase{"game.cas", true}, NameCase{"GAME.CAS", true},
                                         NameCase{"Game.cAs", true}, NameCase{"a.b.cas", true},
                                         NameCase{"x.cas", true}, NameCase{".hidden.cas", false},
                                         NameCase{".cas", false}, NameCase{"game.cass", false},
                                         NameCase{"game.cas.bak", false},
                                         NameCase{"gamecas", false}, NameCase{"game.ca", false},
                                         NameCase{"", false}));

struct ShownCase {
    const char* native;
    const char* shown;
};

class ShownName : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownName, IsUtf8AsItIsElseWindows1250) {
    EXPECT_EQ(shownName(GetParam().native), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownName,
    testing::Values(ShownCase{"plain.cas", "plain.cas"}, ShownCase{"Játék.cas", "Játék.cas"},
                    ShownCase{"J\xe1t\xe9k.cas", "Játék.cas"},
                    ShownCase{"\xd5r\xfcl\xf5.cas", "Őrülő.cas"},  // ő and ű exist only in Latin-2
                    ShownCase{"\x8a\x9a\x80.cas", "Šš€.cas"},
                    ShownCase{"\xc0\xaf.cas", "ŔŻ.cas"},  // an overlong UTF-8 slash is not UTF-8
                    ShownCase{"\xed\xa0\x80.cas", "í\u00a0€.cas"},  // nor is a surrogate
                    ShownCase{"\x81.cas", "\xef\xbf\xbd.cas"}));

TEST(FileListOrder, IgnoresCaseAndKeepsNamesThatDifferOnlyInCase) {
    const auto entries = makeFileList({"b.cas", "B.cas", "a_1.cas", "A.cas", "a.cas", "ab.cas"});
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.native);
    EXPECT_EQ(names,
              (std::vector<std::string>{"A.cas", "a.cas", "a_1.cas", "ab.cas", "B.cas", "b.cas"}));
}

// Past their first 16 bytes names are told apart letter by letter, case still ignored first.
TEST(FileListOrder, HoldsForLongNamesThatShareTheirStart) {
    const auto entries = makeFileList({"Program_Collection_b.cas", "program_collection_A.cas",
                                       "PROGRAM_COLLECTION_a.cas", "program_collection.cas",
                                       "program_collection_a.cas", "Program_Collection_A2.cas"});
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.native);
    EXPECT_EQ(names,
              (std::vector<std::string>{"program_collection.cas", "PROGRAM_COLLECTION_a.cas",
                                        "program_collection_A.cas", "program_collection_a.cas",
                                        "Program_Collection_A2.cas", "Program_Collection_b.cas"}));
}

// Every letter sorts as its small form without marks, so the accented ones stand with their
// plain letters; names alike but for case and marks keep the order of their bytes. A name in
// Windows-1250 sorts as it is shown.
TEST(FileListOrder, FoldsEveryLetterNotOnlyAscii) {
    const std::vector<std::string> sorted{
        "A.cas",           "a.cas",         "Á.cas",     "á.cas",     "ab.cas",    "álom.cas",
        "\xc1rv\xedz.cas", "Árvíztűrő.cas", "Ébred.cas", "ÉLET.cas",  "élet2.cas", "Łódź.cas",
        "Ő.cas",           "Öböl.cas",      "oz.cas",    "plain.cas", "Zebra.cas", "Σ.cas",
        "σ2.cas",          "Ωmega.cas",     "жаба.cas",  "Жук.cas"};
    std::vector<std::string> given(sorted.rbegin(), sorted.rend());
    std::rotate(given.begin(), given.begin() + 7, given.end());
    std::vector<std::string> names;
    for (const auto& e : makeFileList(given)) names.push_back(e.native);
    EXPECT_EQ(names, sorted);
}

}  // namespace
}  // namespace vorlind
