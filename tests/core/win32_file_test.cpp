// One file's check and repair, and the listing, where Windows file attributes and sharing come in.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>

#include "cas_bytes.h"
#include "case_name.h"
#include "error_numbers.h"
#include "errors.h"
#include "journal.h"
#include "listing.h"
#include "one_file.h"
#include "tape_file.h"
#include "win32_names.h"
#include "working_folder.h"

namespace vorlind {
namespace {

using test::Bytes;
using test::OneFile;
using test::readFile;
using test::writeFile;

struct ReadOnlyCase {
    const char* name;
    Bytes contents;
    std::optional<int> error;
};

class ReadOnlyAttribute : public OneFile, public testing::WithParamInterface<ReadOnlyCase> {};

// Checking needs only read access; only a repair needs write access.
TEST_P(ReadOnlyAttribute, PassesWhenSoundFailsWith70WhenItNeedsRepair) {
    const auto& c = GetParam();
    writeFile("x.cas", c.contents);
    // The read-only attribute only stops users who lack the right to override it. If a write open
    // succeeds, this user has that right, so the case is skipped after the attribute is cleared.
    ASSERT_TRUE(::SetFileAttributesW(L"x.cas", FILE_ATTRIBUTE_READONLY));
    HANDLE probe = ::CreateFileW(L"x.cas", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        ::SetFileAttributesW(L"x.cas", FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this user may write read-only files (Wine run as root)";
    }
    checkOnly();
    ::SetFileAttributesW(L"x.cas", FILE_ATTRIBUTE_NORMAL);
    // The attribute was cleared straight after the check, so the file is writable again whatever
    // these expectations find.
    EXPECT_EQ(reported, c.error ? std::vector<int>{*c.error} : std::vector<int>{});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readFile("x.cas"), c.contents);
}

INSTANTIATE_TEST_SUITE_P(Attributes, ReadOnlyAttribute,
                         testing::Values(ReadOnlyCase{"Sound", test::soundCas(800), std::nullopt},
                                         ReadOnlyCase{"Broken", test::brokenCas(800),
                                                      kPermissionDenied}),
                         test::CaseName());

TEST_F(OneFile, FileLockedByAnotherProgramIs70) {
    writeFile("x.cas", test::brokenCas(800));
    // Share mode 0 lets no other handle open the file while this one is held, so the check's open
    // fails with a sharing violation, reported as kPermissionDenied.
    HANDLE other = ::CreateFileW(L"x.cas", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    checkOnly();
    ::CloseHandle(other);
    EXPECT_EQ(reported, std::vector<int>{kPermissionDenied});
    EXPECT_EQ(readFile("x.cas"), test::brokenCas(800));
}

TEST_F(OneFile, DirectoryUnderAListedNameIs75) {
    writeFile("x.cas", test::brokenCas(800));
    // Built before the swap; a listing taken afterwards would skip the directory and leave no
    // index 0 to check.
    test::FakeWindow w;
    std::filesystem::remove("x.cas");
    std::filesystem::create_directory("x.cas");
    w.check(0);
    EXPECT_EQ(w.program.reported, std::vector<int>{kPathFileAccess});
}

TEST_F(OneFile, UnicodeNameIsRepairedAndLogged) {
    // The name is written as UTF-8, and the log line must be the same UTF-8 text.
    writeFile("Őrülő.cas", test::brokenCas(500));
    checkOnly();
    EXPECT_EQ(lines, std::vector<std::string>{"Őrülő.cas"});
}

struct PathCase {
    const char* name;
    std::wstring full, taken;
};

class LongPath : public testing::TestWithParam<PathCase> {};

TEST_P(LongPath, TakesTheLongFormOnlyPastMaxPath) {
    EXPECT_EQ(longPathForm(GetParam().full), GetParam().taken);
}

// 300 characters alone exceed MAX_PATH (260), so every case but the first is long.
const std::wstring kLongTail(300, L'x');

INSTANTIATE_TEST_SUITE_P(
    Paths, LongPath,
    testing::Values(PathCase{"Short", L"C:\\tapes\\a.cas", L"C:\\tapes\\a.cas"},
                    PathCase{"Long", L"C:\\" + kLongTail, L"\\\\?\\C:\\" + kLongTail},
                    PathCase{"LongShare", L"\\\\server\\tapes\\" + kLongTail,
                             L"\\\\?\\UNC\\server\\tapes\\" + kLongTail},
                    PathCase{"AlreadyLong", L"\\\\?\\C:\\" + kLongTail,
                             L"\\\\?\\C:\\" + kLongTail}),
    [](const testing::TestParamInfo<PathCase>& p) { return std::string(p.param.name); });

// A tape deeper than MAX_PATH is listed, checked and repaired like any other.
// A name with a surrogate that has no pair is kept whole, and its journal record carries its
// exact UTF-16LE units beside the readable path.
TEST(UnpairedSurrogate, NameComesBackWholeAndTheJournalKeepsItsUnits) {
    // 0xD800 is a high surrogate with no low one after it, so the name is not valid UTF-16; narrow
    // and widen must still round-trip it.
    const std::wstring name = L"x\xD800y.cas";
    const NativeName kept = narrow(name);
    EXPECT_EQ(widen(kept), name);
    JournalRecord r = JournalRecord::of(JournalRecord::Action::Repair, "C:\\t\\" + kept, 1000,
                                        FileId{0, 7}, canonicalFields(1000), canonicalFields(1000));
    r.before.programLow = 1;
    const std::string line = recordLine(r);
    EXPECT_NE(line.find("\"path_base64\": \"QwA6AFwAdABcAHgAANh5AC4AYwBhAHMA\""), std::string::npos)
        << line;
    std::string why;
    // The widened path must carry the lone surrogate again, which a readable UTF-8 path alone
    // cannot hold.
    const auto back = parseRecordLine(line, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(widen(back->path), L"C:\\t\\" + name);
}

TEST_F(OneFile, TapeBeyondMaxPathIsRepaired) {
    // Six folders of 60 characters plus their separators add 366 characters to the working folder,
    // past MAX_PATH whatever that folder is; each is made through systemPath.
    std::string deep = std::filesystem::current_path().string();
    for (int i = 0; i < 6; ++i) {
        deep += "\\" + std::string(60, static_cast<char>('a' + i));
        ASSERT_TRUE(::CreateDirectoryW(systemPath(deep).c_str(), nullptr)) << ::GetLastError();
    }
    ASSERT_GT(deep.size(), std::size_t{MAX_PATH});
    const std::string file = deep + "\\x.cas";
    HANDLE h = ::CreateFileW(systemPath(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const Bytes broken = test::brokenCas(800);
    DWORD written = 0;
    ::WriteFile(h, broken.data(), static_cast<DWORD>(broken.size()), &written, nullptr);
    ::CloseHandle(h);
    FileSystem& fs = platformFileSystem();
    // The deep folder goes through the same listing, header read, judgement and repair as any
    // other. The repair writes one journal record, and the header then judges Sound at 800 bytes.
    const Listing listing = listDirectory(fs, deep, false);
    ASSERT_EQ(listing.entries.size(), 1u);
    const Checked checked = readHeader(fs, file);
    EXPECT_EQ(judge(checked.header, checked.status.length).state, State::NeedsRepair);
    test::RecordingJournal journal;
    writeCanonical(fs, journal, file, checked);
    EXPECT_EQ(journal.records.size(), 1u);
    EXPECT_EQ(judge(readHeader(fs, file).header, 800).state, State::Sound);
}

// What an open reported; nothing set when it did not fail.
std::optional<test::Reported> opening(const char* name) {
    FileSystem& fs = platformFileSystem();
    return test::reportedBy([&] { fs.close(test::open(fs, name, FileSystem::Access::Read)); });
}

using test::ErrorNumbers;
using test::SystemError;
using enum test::SystemError::Where;

// Each case pairs a Windows error code, raised at an open, at a read or write, or at a folder
// listing, with the error number the program must give. Where a lambda is given, it makes the
// error happen for real. One code can map differently by place: ERROR_PATH_NOT_FOUND is
// kFileNotFound at an open but kPathFileAccess at a folder.
INSTANTIATE_TEST_SUITE_P(
    LastError, ErrorNumbers,
    testing::Values(
        SystemError{"FileNotFound", Open, ERROR_FILE_NOT_FOUND, kFileNotFound,
                    [] { return opening("gone.cas"); }},
        SystemError{"PathNotFound", Open, ERROR_PATH_NOT_FOUND, kFileNotFound,
                    [] { return opening("nowhere\\x.cas"); }},
        SystemError{"AccessDenied", Open, ERROR_ACCESS_DENIED, kPermissionDenied, nullptr},
        SystemError{"HeldWithoutSharing", Open, ERROR_SHARING_VIOLATION, kPermissionDenied,
                    []() -> std::optional<test::Reported> {
                        // The file is held with no sharing, so opening it gets
                        // ERROR_SHARING_VIOLATION; the handle is closed before returning so the
                        // file can be removed.
                        writeFile("x.cas", {1});
                        HANDLE other = ::CreateFileW(L"x.cas", GENERIC_READ | GENERIC_WRITE, 0,
                                                     nullptr, OPEN_EXISTING, 0, nullptr);
                        const auto n = opening("x.cas");
                        ::CloseHandle(other);
                        return n;
                    }},
        SystemError{"Locked", Open, ERROR_LOCK_VIOLATION, kPermissionDenied, nullptr},
        SystemError{"WriteProtected", Open, ERROR_WRITE_PROTECT, kPermissionDenied, nullptr},
        // A name no file can have (a wildcard that matched nothing): there is no such file.
        SystemError{"BadName", Open, ERROR_INVALID_NAME, kFileNotFound,
                    [] { return opening("a?b.cas"); }},
        SystemError{"NotAFolder", Open, ERROR_DIRECTORY, kNotAFolder, nullptr},
        SystemError{"DiskFull", Io, ERROR_DISK_FULL, kDiskFull, nullptr},
        SystemError{"HandleDiskFull", Io, ERROR_HANDLE_DISK_FULL, kDiskFull, nullptr},
        SystemError{"WriteDenied", Io, ERROR_ACCESS_DENIED, kPermissionDenied, nullptr},
        SystemError{"WriteOnProtectedMedium", Io, ERROR_WRITE_PROTECT, kPermissionDenied, nullptr},
        SystemError{"BadSector", Io, ERROR_CRC, kDeviceIo, nullptr},
        SystemError{"FolderNotReadable", Directory, ERROR_ACCESS_DENIED, kPermissionDenied,
                    nullptr},
        SystemError{"FolderBadSector", Directory, ERROR_CRC, kDeviceIo, nullptr},
        SystemError{"FolderNetworkGone", Directory, ERROR_NETNAME_DELETED, kDeviceIo, nullptr},
        SystemError{"FolderGone", Directory, ERROR_PATH_NOT_FOUND, kPathFileAccess, nullptr}),
    test::CaseName());

class Win32Listing : public testing::Test {
protected:
    test::TempDir dir;
};

// Files with the hidden or system attribute and the directory are skipped. So is long.cass, which
// a *.cas pattern on Windows can match through its 8.3 short name ending in .CAS.
TEST_F(Win32Listing, SkipsHiddenSystemDirectoriesAndShortNameMatches) {
    for (const char* name : {"b.cas", "A.CAS", "hidden.cas", "system.cas", "long.cass", "c.Cas"})
        writeFile(name, {1, 2, 3});
    ::SetFileAttributesW(L"hidden.cas", FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW(L"system.cas", FILE_ATTRIBUTE_SYSTEM);
    std::filesystem::create_directory("dir.cas");
    std::vector<std::string> names;
    for (const auto& e : test::listWorkingDirectory().entries) names.push_back(e.native);
    EXPECT_EQ(names, (std::vector<std::string>{"A.CAS", "b.cas", "c.Cas"}));
}

}  // namespace
}  // namespace vorlind
