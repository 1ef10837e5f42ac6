// The command line read into one command and the options it takes, or refused in its words.
#include "options.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace vorlind::check {
namespace {

// Each result is read with std::get, which throws std::bad_variant_access if the parse chose
// another command or refused, so a wrong choice fails the test instead of reading the wrong
// options.
TEST(Options, EachCommandTakesItsOwn) {
    // --cas takes the next word as its folder, --merge is a flag, and "a.wav" is left as a path;
    // keepDamaged, not given, stays false.
    const auto cas = std::get<CasOptions>(parseArguments({"--cas", "out", "--merge", "a.wav"}));
    EXPECT_EQ(cas.folder, "out");
    EXPECT_TRUE(cas.merge);
    EXPECT_FALSE(cas.keepDamaged);
    EXPECT_EQ(cas.paths, std::vector<NativeName>{"a.wav"});

    // With none of --cas, --undo or --history, the words give CheckOptions; --repair may sit
    // beside --wav, unlike --undo below.
    const auto check =
        std::get<CheckOptions>(parseArguments({"--repair", "--wav", "w", "--loud", "tapes"}));
    EXPECT_TRUE(check.repair);
    EXPECT_EQ(check.wavFolder, NativeName("w"));
    EXPECT_TRUE(check.loud);
    EXPECT_FALSE(check.force);
    EXPECT_EQ(check.paths, std::vector<NativeName>{"tapes"});

    const auto undo = std::get<UndoOptions>(parseArguments({"--undo", "--recursive", "d"}));
    EXPECT_TRUE(undo.recursive);
    EXPECT_EQ(undo.paths, std::vector<NativeName>{"d"});
    // --json mixes with a mode, so --json --history is still HistoryOptions.
    EXPECT_TRUE(std::holds_alternative<HistoryOptions>(parseArguments({"--json", "--history"})));

    // After --, and a lone -, names are paths.
    const auto paths = std::get<CheckOptions>(parseArguments({"-", "--", "--wav"}));
    // A lone "-" and every word after "--" stay paths, and "--" itself is dropped, so "--wav" here
    // asks for no OUTDIR.
    EXPECT_EQ(paths.paths, (std::vector<NativeName>{"-", "--wav"}));
    // -h after a path still yields ShowHelp, not a check of "x".
    EXPECT_TRUE(std::holds_alternative<ShowHelp>(parseArguments({"x", "-h"})));
}

// name labels the instance through CaseName, args are parsed, and words is the exact UsageError
// message expected.
struct Refused {
    std::string name;
    std::vector<std::string> args;
    std::string words;
};

class OptionsRefused : public testing::TestWithParam<Refused> {};

TEST_P(OptionsRefused, InTheirWords) {
    const auto got = parseArguments(GetParam().args);
    // ASSERT stops before std::get, so a result that is no error fails cleanly instead of
    // throwing.
    ASSERT_TRUE(std::holds_alternative<UsageError>(got));
    EXPECT_EQ(std::get<UsageError>(got).message, GetParam().words);
}

// An empty OUTDIR is refused just like a missing one, and --repair, --undo and --history clash in
// either order.
INSTANTIATE_TEST_SUITE_P(
    Rules, OptionsRefused,
    testing::Values(Refused{"unknown", {"-x"}, "unknown option '-x'"},
                    Refused{"wav_without_outdir", {"--wav"}, "--wav needs an OUTDIR"},
                    Refused{"wav_with_empty_outdir", {"--wav", "", "."}, "--wav needs an OUTDIR"},
                    Refused{"two_modes",
                            {"--repair", "x", "--history"},
                            "--repair, --undo and --history go one at a time"},
                    Refused{"undo_and_history",
                            {"--history", "--undo"},
                            "--repair, --undo and --history go one at a time"},
                    Refused{"loud_alone", {"--loud"}, "--loud goes with --wav"},
                    Refused{"force_alone", {"--force", "."}, "--force goes with --wav or --cas"},
                    Refused{"wav_with_undo",
                            {"--undo", "--wav", "out", "."},
                            "--wav goes with the check or --repair"}),
    test::CaseName{});

}  // namespace
}  // namespace vorlind::check
