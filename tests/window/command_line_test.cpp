#include "command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "case_name.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using Action = StartRequest::Action;

struct LineCase {
    const char* name;
    std::vector<std::string> args;
    Action action;
    std::optional<std::string> folder;
    bool chooseFolder;
};

class CommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, SaysWhatToStart) {
    const auto& c = GetParam();
    const StartRequest r = readCommandLine(c.args);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.folder, c.folder);
    EXPECT_EQ(r.chooseFolder, c.chooseFolder);
    EXPECT_EQ(r.refusal.empty(), c.action != Action::Refuse);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    testing::Values(
        LineCase{"Nothing", {}, Action::OpenWindow, std::nullopt, false},
        LineCase{"Folder", {"tapes"}, Action::OpenWindow, "tapes", false},
        LineCase{"MissingFolderIsReadAsAFolder", {"no/such"}, Action::OpenWindow, "no/such", false},
        LineCase{"TwoFolders", {"a", "b"}, Action::Refuse, std::nullopt, false},
        LineCase{"Help", {"--help"}, Action::ShowHelp, std::nullopt, false},
        LineCase{"ShortHelp", {"-h"}, Action::ShowHelp, std::nullopt, false},
        LineCase{"Version", {"tapes", "--version"}, Action::ShowVersion, "tapes", false},
        LineCase{"UnknownOption", {"--fast"}, Action::Refuse, std::nullopt, false},
        // No argument is the toolkit's: an option of one dash is no option of the program's.
        LineCase{"ToolkitOption",
                 {"-platform", "offscreen", "tapes"},
                 Action::Refuse,
                 std::nullopt,
                 false},
        LineCase{"ToolkitOptionAlone", {"-reverse"}, Action::Refuse, std::nullopt, false},
        LineCase{"ChooseFromTheMenu", {"--choose-folder"}, Action::OpenWindow, std::nullopt, true},
        LineCase{
            "OpenWithAFolder", {"--choose-folder", "tapes"}, Action::OpenWindow, "tapes", false},
        LineCase{"FolderThatLooksLikeAnOption", {"--", "-odd"}, Action::OpenWindow, "-odd", false}),
    test::CaseName());

// The folder is only looked at: the working directory stays where it was.
TEST(FolderProblem, IsNoneForAFolderAndSaidInWordsOtherwise) {
    test::TempDir dir;
    std::filesystem::create_directory("tapes");
    EXPECT_FALSE(folderProblem("tapes").has_value());
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
    EXPECT_EQ(folderProblem("gone"), "cannot open the folder 'gone': error 53: file not found");
    test::writeFile("AS.CAS", {1});
    EXPECT_EQ(folderProblem("AS.CAS"), "cannot open the folder 'AS.CAS': error 76: not a folder");
    // A name no terminal should be handed as it is (on Windows no valid name at all: 75).
    const auto why = folderProblem("no such\x1b[2J folder");
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->rfind("cannot open the folder 'no such\\x1B[2J folder': error ", 0), 0u) << *why;
}

// Started with no folder where there is no tape file at all, the window asks for its folder; a
// folder with tapes, or one given, opens at once.
TEST(Chooser, IsAskedWhereThereIsNoTape) {
    test::TempDir dir;
    EXPECT_TRUE(startsWithChooser(readCommandLine({})));
    EXPECT_TRUE(startsWithChooser(readCommandLine({"--choose-folder"})));
    EXPECT_FALSE(startsWithChooser(readCommandLine({"."})));
    std::filesystem::create_directory("sub.cas");  // a folder is no tape file
    test::writeFile("notes.txt", {1});
    EXPECT_TRUE(startsWithChooser(readCommandLine({})));
    test::writeFile("a.CAS", {1});
    EXPECT_FALSE(startsWithChooser(readCommandLine({})));
    EXPECT_TRUE(startsWithChooser(readCommandLine({"--choose-folder"})));
}

// "/?" is the help on Windows; the help for a box has no terminal columns.
TEST(HelpAndVersion, ForWindows) {
    EXPECT_EQ(readCommandLine(windowsArguments({"/?"})).action, Action::ShowHelp);
    EXPECT_EQ(windowsArguments({"tapes", "/?"}), (std::vector<std::string>{"tapes", "--help"}));
    EXPECT_EQ(helpBoxText().find("  "), std::string::npos);
    EXPECT_NE(helpBoxText().find("--choose-folder"), std::string::npos);
}

TEST(HelpAndVersion, SayTheProgramAndItsVersion) {
    EXPECT_EQ(versionText(), "vorlind 1.0\n");
    EXPECT_EQ(helpText().rfind("Usage: vorlind [FOLDER]\n", 0), 0u);
}

}  // namespace
}  // namespace vorlind
