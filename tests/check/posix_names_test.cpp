// Names no terminal should be handed as they are, through the checker's table and messages.
#include <gtest/gtest.h>

#include <string>

#include "cas_bytes.h"
#include "case_name.h"
#include "checker_run.h"
#include "json.h"
#include "temp_dir.h"
#include "unprivileged_user.h"

namespace vorlind::check {
namespace {

struct HostileName {
    const char* name;
    std::string file;   // the name on disk
    std::string shown;  // as the table prints it
};

class HostileNames : public testing::TestWithParam<HostileName> {
protected:
    vorlind::test::TempDir dir;
};

// Nothing of a name can clear the screen, ring, retitle the window, start a line of its own or
// turn the text around: each such character is shown escaped, and the row stays one line.
TEST_P(HostileNames, AreEscapedInTheTable) {
    vorlind::test::writeFile(GetParam().file, vorlind::test::soundCas(300));
    const auto out = vorlind::test::runChecker({GetParam().file});
    EXPECT_EQ(out.status, 0);
    std::string row = GetParam().shown;
    row.append(24 - row.size(), ' ')
        .append("sound                            300      2   44     156\n");
    EXPECT_NE(out.out.find("\n" + row), std::string::npos) << out.out;
    EXPECT_EQ(std::count(out.out.begin(), out.out.end(), '\n'), 3) << out.out;
    const auto bad = vorlind::test::runChecker({"--" + GetParam().file});
    EXPECT_EQ(bad.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 2) << bad.err;
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNames,
                         testing::Values(HostileName{"Escape", "a\x1b[2Jb.cas", "a\\x1B[2Jb.cas"},
                                         HostileName{"Bell", "a\ab.cas", "a\\x07b.cas"},
                                         HostileName{"Newline", "a\nb.cas", "a\\x0Ab.cas"},
                                         HostileName{"Tab", "a\tb.cas", "a\\x09b.cas"},
                                         HostileName{"Delete",
                                                     "a\x7f"
                                                     "b.cas",
                                                     "a\\x7Fb.cas"},
                                         HostileName{"NextLine",
                                                     "a\xc2\x85"
                                                     "b.cas",
                                                     "a\\xC2\\x85b.cas"},
                                         HostileName{"RightToLeft",
                                                     "a\xe2\x80\xae"
                                                     "sac.cas",
                                                     "a\\u202Esac.cas"},
                                         HostileName{"Isolate",
                                                     "a\xe2\x81\xa6"
                                                     "b.cas",
                                                     "a\\u2066b.cas"},
                                         HostileName{"RightToLeftMark",
                                                     "a\xe2\x80\x8f"
                                                     "b.cas",
                                                     "a\\u200Fb.cas"},
                                         HostileName{"LeftToRightMark",
                                                     "a\xe2\x80\x8e"
                                                     "b.cas",
                                                     "a\\u200Eb.cas"},
                                         HostileName{"ArabicLetterMark",
                                                     "a\xd8\x9c"
                                                     "b.cas",
                                                     "a\\u061Cb.cas"},
                                         HostileName{"LineSeparator",
                                                     "a\xe2\x80\xa8"
                                                     "b.cas",
                                                     "a\\u2028b.cas"},
                                         HostileName{"ParagraphSeparator",
                                                     "a\xe2\x80\xa9"
                                                     "b.cas",
                                                     "a\\u2029b.cas"}),
                         vorlind::test::CaseName());

// A WAV whose name is not UTF-8 is named exactly in JSON, as base64 of its bytes, beside the
// readable text.
TEST(WavNames, ThatAreNotTextAreGivenExactly) {
    vorlind::test::TempDir dir;
    vorlind::test::writeFile("J\xe1t\xe9k.cas", vorlind::test::soundCas(300));
    const auto out = vorlind::test::runChecker({"--json", "--wav", "out", "J\xe1t\xe9k.cas"});
    EXPECT_EQ(out.status, 0) << out.out;
    EXPECT_NE(out.out.find("\"wav\":\"out/J\xc3\xa1t\xc3\xa9k.wav\",\"wav_base64\":\"" +
                           toBase64("out/J\xe1t\xe9k.wav") + "\""),
              std::string::npos)
        << out.out;
}

// A folder that cannot be read, whose name is not UTF-8, is named exactly in JSON too, in the
// check's rows and in --cas's lines alike.
TEST(FolderNames, ThatAreNotTextAreGivenExactlyWhereTheFolderFails) {
    vorlind::test::TempDir dir;
    std::filesystem::create_directory("J\xe1t\xe9k");
    std::filesystem::permissions("J\xe1t\xe9k", std::filesystem::perms::none);
    std::filesystem::create_directory("out");
    std::filesystem::permissions("out", std::filesystem::perms::all);
    vorlind::test::Output check, cas;
    {
        vorlind::test::AsUnprivilegedUser user;
        check = vorlind::test::runChecker({"--json", "J\xe1t\xe9k"});
        cas = vorlind::test::runChecker({"--json", "--cas", "out", "J\xe1t\xe9k"});
    }
    std::filesystem::permissions("J\xe1t\xe9k", std::filesystem::perms::owner_all);
    EXPECT_NE(check.out.find("\"path_base64\":\"" + toBase64("J\xe1t\xe9k") + "\""),
              std::string::npos)
        << check.out;
    EXPECT_NE(cas.out.find("\"recording_base64\":\"" + toBase64("J\xe1t\xe9k") + "\""),
              std::string::npos)
        << cas.out;
}

}  // namespace
}  // namespace vorlind::check
