// One file's check and repair where POSIX file kinds and permissions come in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "cas_bytes.h"
#include "case_name.h"
#include "errors.h"
#include "journal.h"
#include "json.h"
#include "one_file.h"
#include "unprivileged_user.h"

namespace vorlind {
namespace {

using test::Bytes;
using test::FakeWindow;
using test::FaultyFileSystem;
using test::OneFile;
using test::readFile;
using test::writeFile;
using Op = FaultyFileSystem::Op;

// A sound tape needs one read of its header and no write; the counts pin each file-system call.
// Both file times are first set back to a fixed second, so the stat at the end shows that the
// modification time was left as it was.
TEST_F(OneFile, SoundFileCostsOneOpenStatusReadAndCloseAndKeepsItsTime) {
    writeFile("x.cas", test::soundCas(2000));
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "x.cas", old, 0), 0);
    FaultyFileSystem fs;
    checkOnly(fs);
    EXPECT_EQ(fs.calls(Op::OpenRead), 1);
    EXPECT_EQ(fs.calls(Op::Status), 1);
    EXPECT_EQ(fs.calls(Op::Read), 1);
    EXPECT_EQ(fs.calls(Op::Close), 1);
    EXPECT_EQ(fs.calls(Op::OpenWrite), 0);
    EXPECT_EQ(fs.calls(Op::Write), 0);
    struct stat st;
    ASSERT_EQ(::stat("x.cas", &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(repaints, 1);
}

// 2^32 + 1000 is 4294968296 bytes. Cut to 32 bits, that length would read as 1000, which the sound
// 1000-byte header matches. So the check must take the whole 64-bit length and report kOverflow,
// leaving the length and the first 1000 bytes as they were.
TEST_F(OneFile, SparseFileOfFourGibibytesPlus1000IsNotTakenForA1000ByteFile) {
    const std::int64_t length = (std::int64_t{1} << 32) + 1000;
    writeFile("x.cas", test::soundCas(1000));
    // truncate grows the file without writing the added bytes, so no 4 GiB of data is written.
    ASSERT_EQ(::truncate("x.cas", length), 0);
    checkOnly();
    EXPECT_EQ(reported, std::vector<int>{kOverflow});
    EXPECT_EQ(std::filesystem::file_size("x.cas"), static_cast<std::uintmax_t>(length));
    EXPECT_EQ(test::readFile("x.cas", 1000), test::soundCas(1000));
}

TEST_F(OneFile, FifoOrDirectoryUnderAListedNameIs75) {
    writeFile("f.cas", test::brokenCas(1000));
    writeFile("g.cas", test::brokenCas(1000));
    // The window is built while both names are regular files. A listing taken after the swap would
    // leave out the FIFO and the directory, so indices 0 and 1 must come from this one.
    FakeWindow w;
    std::filesystem::remove("f.cas");
    ASSERT_EQ(::mkfifo("f.cas", 0644), 0);
    std::filesystem::remove("g.cas");
    std::filesystem::create_directory("g.cas");
    w.check(0);
    w.check(1);
    EXPECT_EQ(w.program.reported, (std::vector<int>{kPathFileAccess, kPathFileAccess}));
    EXPECT_TRUE(w.log.lines.empty());
}

// The name's bytes are not valid UTF-8. The file is repaired under those exact bytes, while the
// log gets the readable form.
TEST_F(OneFile, NameThatIsNotUtf8IsRepairedAndLoggedReadably) {
    const std::string latin2 = "J\xe1t\xe9k.cas";
    writeFile(latin2, test::brokenCas(500));
    checkOnly();
    EXPECT_EQ(lines, std::vector<std::string>{"Játék.cas"});
    EXPECT_EQ(readFile(latin2), test::soundCas(500));
}

// A link put in place of the checked file, to a file elsewhere: that file is not written.
TEST_F(OneFile, LinkSwappedInAfterTheCheckIs75AndItsTargetIsUntouched) {
    const auto elsewhere = test::makeTempDir() / "sound.cas";
    writeFile(elsewhere.string(), test::soundCas(2000));
    writeFile("x.cas", test::brokenCas(1000));
    FaultyFileSystem fs;
    // The hook runs before every call. At the open for writing, after the read check, it moves the
    // broken file aside and puts a link to the sound tape under the checked name, so the run must
    // notice the swap.
    fs.beforeCall = [&](Op op) {
        if (op != Op::OpenWrite) return;
        std::filesystem::rename("x.cas", "away.cas");
        std::filesystem::create_symlink(elsewhere, "x.cas");
    };
    checkOnly(fs);
    EXPECT_EQ(reported, std::vector<int>{kPathFileAccess});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readFile(elsewhere.string()), test::soundCas(2000));
    EXPECT_EQ(readFile("away.cas"), test::brokenCas(1000));
    std::filesystem::remove_all(elsewhere.parent_path());
}

// Another program that truncates the file while its bytes are written: the file is not logged
// as repaired.
TEST_F(OneFile, LengthChangedDuringTheWritesIs57AndNotLogged) {
    writeFile("x.cas", test::brokenCas(1000));
    FaultyFileSystem fs;
    // Fires at the first Write, while no write has been counted yet. It cuts the file to 900
    // bytes, so its length no longer matches the length that was checked.
    fs.beforeCall = [&](Op op) {
        if (op == Op::Write && fs.calls(Op::Write) == 0) {
            EXPECT_EQ(::truncate("x.cas", 900), 0);
        }
    };
    checkOnly(fs);
    EXPECT_EQ(reported, std::vector<int>{kDeviceIo});
    EXPECT_TRUE(lines.empty());
}

// A link is followed to what it points to; text behind it is no tape and keeps every byte.
TEST_F(OneFile, LinkToATextFileIsLeftAlone) {
    // 600 bytes of text, reached through a link named like a tape.
    const std::string text(600, 'a');
    writeFile("notes.txt", Bytes(text.begin(), text.end()));
    std::filesystem::create_symlink("notes.txt", "x.cas");
    checkOnly();
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readFile("notes.txt"), Bytes(text.begin(), text.end()));
}

struct ReadOnlyCase {
    const char* name;
    Bytes contents;
    std::optional<int> error;
};

class ReadOnlyFile : public OneFile, public testing::WithParamInterface<ReadOnlyCase> {};

// Checking needs only read access; only a repair needs write access.
TEST_P(ReadOnlyFile, PassesWhenSoundFailsWith70WhenItNeedsRepair) {
    // Mode 0444 only binds a user without privileges, hence the scope below; the file must come
    // back byte for byte either way.
    const auto& c = GetParam();
    writeFile("x.cas", c.contents);
    ::chmod("x.cas", 0444);
    {
        test::AsUnprivilegedUser user;
        checkOnly();
    }
    // A sound file reports nothing; a broken one fails at the repair with kPermissionDenied.
    EXPECT_EQ(reported, c.error ? std::vector<int>{*c.error} : std::vector<int>{});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readFile("x.cas"), c.contents);
}

INSTANTIATE_TEST_SUITE_P(Permissions, ReadOnlyFile,
                         testing::Values(ReadOnlyCase{"Sound", test::soundCas(800), std::nullopt},
                                         ReadOnlyCase{"Broken", test::brokenCas(800),
                                                      kPermissionDenied}),
                         test::CaseName());

TEST_F(OneFile, UnreadableFileIs70) {
    // Mode 0200 lets the owner write but not read, so even the check fails; the mode goes back to
    // 0644 before the test reads the file.
    writeFile("x.cas", test::brokenCas(800));
    ::chmod("x.cas", 0200);
    {
        test::AsUnprivilegedUser user;
        checkOnly();
    }
    EXPECT_EQ(reported, std::vector<int>{kPermissionDenied});
    ::chmod("x.cas", 0644);
    EXPECT_EQ(readFile("x.cas"), test::brokenCas(800));
}

// A name that is not text is shown readable and kept exactly beside, and read back from there.
TEST(JournalRecordLine, KeepsANameThatIsNotTextExactly) {
    JournalRecord r =
        JournalRecord::of(JournalRecord::Action::Repair, "/tapes/J\xe1t\xe9k.cas", 1000,
                          FileId{2049, 131}, canonicalFields(1000), canonicalFields(1000));
    // Sets before apart from after, which are otherwise the same canonical fields.
    r.before.programLow = 1;
    // The line keeps the readable path and, under path_base64, the exact bytes; parsing it gives
    // back an equal record.
    const std::string line = recordLine(r);
    EXPECT_NE(line.find("\"path\": \"/tapes/Játék.cas\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"path_base64\": \"" + toBase64(r.path) + "\""), std::string::npos);
    std::string why;
    EXPECT_EQ(parseRecordLine(line, why), r) << why;
}

}  // namespace
}  // namespace vorlind
