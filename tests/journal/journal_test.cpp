/*
 * Checks the repair journal, from one record up to the file that holds the records. recordLine
 * writes a JournalRecord as one JSON line, with a readable path, the file's identity, its size
 * fields before and after, and optional hashes and time. parseRecordLine must give back an equal
 * record, or refuse the line with a reason. FileJournal appends one line per record to a file it
 * makes, with its folders, at the first record; readJournal reads the records back and names each
 * line it skips. The UTC time text, Base64, and the error numbers of a journal that cannot be made
 * or written are covered too.
 */
#include "journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cas_bytes.h"
#include "case_name.h"
#include "errors.h"
#include "fakes.h"
#include "json.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using test::Bytes;
using test::FaultyFileSystem;
using Op = FaultyFileSystem::Op;

std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// A full path as the platform writes it ("/tapes/AS.CAS", "C:\\tapes\\AS.CAS"), and as JSON
// holds it, from its Linux spelling.
NativeName fullPath(const std::string& posix) {
    // Where the separator is not '/', /tapes/AS.CAS becomes C:\tapes\AS.CAS, so each case holds an
    // absolute path on either system.
    if (kPathSeparator == '/') return posix;
    std::string out = "C:" + posix;
    std::replace(out.begin(), out.end(), '/', kPathSeparator);
    return out;
}
std::string pathJson(const std::string& posix) {
    std::string out;
    // appendJsonString gives the quoted, escaped text as it stands in a record line, so expected
    // lines can be built on either system.
    appendJsonString(out, fullPath(posix));
    return out;
}

// AS.CAS of the samples as its repair found it, and what the repair wrote.
JournalRecord aRepair(NativeName path = fullPath("/tapes/AS.CAS")) {
    SizeFields found = canonicalFields(11919);  // 93 15 11775
    // 0x2E * 256 + 0x0F = 11791, 16 more than the canonical 11775: this is the program length the
    // repair found and changed.
    found.programLow = 0x0F;                    // 11791
    found.programHigh = 0x2E;
    JournalRecord r = JournalRecord::of(JournalRecord::Action::Repair, std::move(path), 11919,
                                        FileId{0, 4242}, found, canonicalFields(11919));
    // Time and program are fixed, so recordLine gives the same text on every run.
    r.time = "2026-12-13T10:42:07Z";
    r.program = "vorlind 1.0";
    return r;
}

TEST(JournalTime, IsUtcToTheSecond) {
    // Whole seconds since the epoch, shown in UTC with a trailing Z; the third case is the leap
    // day of a century year.
    EXPECT_EQ(utcTime(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(utcTime(1797158527), "2026-12-13T10:42:07Z");
    EXPECT_EQ(utcTime(951782400), "2000-02-29T00:00:00Z");
}

TEST(Base64, RoundTripsEveryLengthAndRefusesWhatIsNot) {
    const std::string bytes = "\xe1\x00\xff\x80 x";
    // Prefixes of 0 to 6 bytes cover each remainder of the length modulo 3 at least twice, with a
    // NUL and high bytes among them.
    for (std::size_t n = 0; n <= bytes.size(); ++n)
        EXPECT_EQ(fromBase64(toBase64(bytes.substr(0, n))), bytes.substr(0, n));
    EXPECT_EQ(toBase64("x\xe1.cas"), "eOEuY2Fz");
    // Refused: a length that is not a multiple of 4, padding before the end, a character outside
    // the alphabet, and padding that leaves too little data.
    for (const char* bad : {"eOEuY2F", "eO=uY2Fz", "eOEuY2F*", "e===", "eOE=Y2Fz"})
        EXPECT_EQ(fromBase64(bad), std::nullopt) << bad;
}

std::string identity(const FileId& id) {
    // Built by appendIdentity, so the expected line does not depend on how a FileId is written.
    std::string s;
    appendIdentity(s, id);
    return s;
}

TEST(JournalRecordLine, RoundTrips) {
    const JournalRecord r = aRepair();
    const std::string line = recordLine(r);
    // Top-level keys are separated by ", " and ": ", while the field objects are written with no
    // spaces; before holds 11791 where after holds 11775.
    EXPECT_EQ(line,
              "{\"time\": \"2026-12-13T10:42:07Z\", \"program\": \"vorlind 1.0\", \"action\": "
              "\"repair\", \"path\": " +
                  pathJson("/tapes/AS.CAS") +
                  ", \"length\": 11919, \"identity\": " + identity(r.identity) +
                  ", \"before\": {\"blocks\":93,\"last\":15,\"program\":11791}, \"after\": "
                  "{\"blocks\":93,\"last\":15,\"program\":11775}}");
    std::string why;
    EXPECT_EQ(parseRecordLine(line, why), r) << why;
}

// What the journal keeps of the whole file, and of its time, comes back as it was written.
TEST(JournalRecordLine, KeepsTheHashesAndTheTime) {
    JournalRecord r = aRepair();
    r.hashBefore = "0123456789abcdef0123456789abcdef";
    r.hashAfter = "fedcba9876543210fedcba9876543210";
    r.modified = -1'500'000'000;  // a file dated before 1970 keeps its date too
    const std::string line = recordLine(r);
    EXPECT_NE(line.find(", \"hash_before\": \"0123456789abcdef0123456789abcdef\", "
                        "\"hash_after\": \"fedcba9876543210fedcba9876543210\", "
                        "\"modified\": -1500000000}"),
              std::string::npos)
        << line;
    std::string why;
    EXPECT_EQ(parseRecordLine(line, why), r) << why;
    // A 19-digit value, still inside int64, round-trips as well.
    r.modified = 1'797'158'527'123'456'789;
    EXPECT_EQ(parseRecordLine(recordLine(r), why), r) << why;
}

struct BadLine {
    const char* name;
    std::string line;
};

class RefusedLines : public testing::TestWithParam<BadLine> {};

// Nothing read from the journal is trusted: each of these is refused, with a reason.
TEST_P(RefusedLines, AreNoRecords) {
    std::string why;
    EXPECT_EQ(parseRecordLine(GetParam().line, why), std::nullopt);
    EXPECT_FALSE(why.empty());
}

std::string replaced(std::string line, const std::string& from, const std::string& to) {
    const auto at = line.find(from);
    // Throws when the text to replace is missing, so a case whose pattern no longer appears in
    // kGood fails, instead of quietly testing the good line.
    if (at == std::string::npos) throw std::logic_error("no " + from + " in " + line);
    return line.replace(at, from.size(), to);
}

// One good line, built from aRepair, which each case below changes in one place.
const std::string kGood = recordLine(aRepair());

// Lengths 143 and 65680 are refused while 11919 passes, and 256 does not fit the last-block byte.
// The path must be absolute, with no dot, no dot-dot, and no doubled or trailing separator. A
// 2-digit hash, one hash alone, or a hash in capitals is refused. Nesting 100000 or 10000 levels
// deep must be refused like any other bad line.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedLines,
    testing::Values(
        BadLine{"Empty", ""}, BadLine{"Torn", kGood.substr(0, kGood.size() / 2)},
        BadLine{"NotJson", "repaired AS.CAS"}, BadLine{"AnArray", "[1, 2]"},
        BadLine{"TextAfter", kGood + "x"},
        BadLine{"NoPath", replaced(kGood, "\"path\": " + pathJson("/tapes/AS.CAS") + ", ", "")},
        BadLine{"EmptyPath", replaced(kGood, pathJson("/tapes/AS.CAS"), "\"\"")},
        // A path could lead an undo out of the folder it was given, or to another file.
        BadLine{"RelativePath", replaced(kGood, pathJson("/tapes/AS.CAS"), "\"AS.CAS\"")},
        BadLine{"DotDotInPath",
                replaced(kGood, pathJson("/tapes/AS.CAS"), pathJson("/tapes/../elsewhere/AS.CAS"))},
        BadLine{"DotInPath",
                replaced(kGood, pathJson("/tapes/AS.CAS"), pathJson("/tapes/./AS.CAS"))},
        BadLine{"DoubledSeparator",
                replaced(kGood, pathJson("/tapes/AS.CAS"), pathJson("/tapes//AS.CAS"))},
        BadLine{"SeparatorAtTheEnd",
                replaced(kGood, pathJson("/tapes/AS.CAS"), pathJson("/tapes/AS.CAS/"))},
        BadLine{"HashTooShort",
                replaced(kGood, "}}", "}, \"hash_before\": \"00\", \"hash_after\": \"00\"}")},
        BadLine{"HashAlone",
                replaced(kGood, "}}", "}, \"hash_before\": \"0123456789abcdef0123456789abcdef\"}")},
        BadLine{"HashInCapitals",
                replaced(kGood, "}}",
                         "}, \"hash_before\": \"0123456789ABCDEF0123456789ABCDEF\", "
                         "\"hash_after\": \"0123456789abcdef0123456789abcdef\"}")},
        BadLine{"ModifiedAsText", replaced(kGood, "}}", "}, \"modified\": \"yesterday\"}")},
        BadLine{"BadBase64", replaced(kGood, "\"length\"", "\"path_base64\": \"!!\", \"length\"")},
        BadLine{"UnknownAction", replaced(kGood, "\"repair\"", "\"rewrite\"")},
        BadLine{"LengthAsText", replaced(kGood, "11919", "\"11919\"")},
        BadLine{"LengthTooShort", replaced(kGood, "11919", "143")},
        BadLine{"LengthTooLong", replaced(kGood, "11919", "65680")},
        BadLine{"LengthAFraction", replaced(kGood, "11919", "11919.0")},
        BadLine{"HugeNumber", replaced(kGood, "11919", "99999999999999999999999")},
        BadLine{"NoIdentity", replaced(kGood, "\"identity\"", "\"identify\"")},
        BadLine{"LastOutOfRange", replaced(kGood, "\"last\":15,", "\"last\":256,")},
        BadLine{"BlocksNegative", replaced(kGood, "\"blocks\":93,", "\"blocks\":-1,")},
        BadLine{"NoAfter", replaced(kGood, "\"after\"", "\"later\"")},
        // A repair always wrote the fields of its length; anything else was not written by one.
        BadLine{"AfterNotOfItsLength", replaced(kGood, "\"program\":11775", "\"program\":11776")},
        BadLine{"KeyTwice", replaced(kGood, "\"length\"", "\"length\": 11919, \"length\"")},
        BadLine{"ControlInString", replaced(kGood, "AS.CAS", "A\tS.CAS")},
        BadLine{"NotUtf8", replaced(kGood, "AS.CAS", "A\xe1S.CAS")},
        BadLine{"LoneSurrogate", replaced(kGood, "AS.CAS", "A\\ud800S.CAS")},
        BadLine{"DeeplyNested", std::string(100000, '[') + std::string(100000, ']')},
        BadLine{
            "DeeplyNestedField",
            replaced(kGood, "\"length\"", "\"x\": " + std::string(10000, '{') + "}, \"length\"")}),
    test::CaseName());

// Each record is one line appended to the journal's file, which is made on the first record,
// in folders made for it, for its owner alone.
class JournalFile : public testing::Test {
protected:
    test::TempDir dir;
    // state/vorlind/repairs.jsonl inside the temp folder; none of these folders exists until
    // something makes them.
    NativeName path =
        joinPath(joinPath(joinPath(dir.path().string(), "state"), "vorlind"), "repairs.jsonl");

    std::vector<JournalRecord> readBack(std::vector<std::size_t>* skipped = nullptr) {
        // Collects the number of each line readJournal skips, counted from 1, when the caller asks
        // for them.
        return readJournal(platformFileSystem(), path, [&](std::size_t line, const std::string&) {
            if (skipped) skipped->push_back(line);
        });
    }
};

TEST_F(JournalFile, IsMadeAtTheFirstRecordAndHoldsOneLineEach) {
    // The clock always returns the same second, so each record's time is the text utcTime gives
    // for that second.
    FileJournal journal(platformFileSystem(), path, [] { return std::int64_t{1797158527}; });
    // A flush with nothing recorded makes no file.
    journal.flush();
    EXPECT_FALSE(std::filesystem::exists(nativePath(path)));
    JournalRecord r = aRepair(absolutePath("AS.CAS"));
    journal.record(r);
    // The second record is an undo of the same file, with before and after swapped, so its before
    // must read back as the repair's after.
    r.action = JournalRecord::Action::Undo;
    std::swap(r.before, r.after);
    journal.record(r);
    journal.flush();

    const auto records = readBack();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, absolutePath("AS.CAS"));
    EXPECT_EQ(records[0].time, "2026-12-13T10:42:07Z");
    EXPECT_EQ(records[0].program, "vorlind 1.0");
    EXPECT_EQ(records[0].action, JournalRecord::Action::Repair);
    EXPECT_EQ(records[1].action, JournalRecord::Action::Undo);
    EXPECT_EQ(records[1].before, records[0].after);
    const std::string written = text(test::readFile(path));
    // Two records give two line ends, and the file ends on one.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
    EXPECT_EQ(written.back(), '\n');
}

TEST_F(JournalFile, SkipsWhatIsNoRecordAndNamesItsLine) {
    const std::string good = recordLine(aRepair());
    std::filesystem::create_directories(nativePath(path).parent_path());
    const std::string contents = good + "\nnot json\n\n" + good + "\n" + good.substr(0, 40);
    test::writeFile(path, Bytes(contents.begin(), contents.end()));
    std::vector<std::size_t> skipped;
    EXPECT_EQ(readBack(&skipped).size(), 2u);
    // The empty line is no record, but no damage either.
    EXPECT_EQ(skipped, (std::vector<std::size_t>{2, 5}));
}

// The longest path a system allows still makes one record that reads back.
TEST_F(JournalFile, KeepsARecordOfTheLongestPath) {
    std::filesystem::create_directories(nativePath(path).parent_path());
    // A path of one separator and 32766 letters, with C: in front where paths take a drive.
    JournalRecord r = aRepair(fullPath("/" + std::string(32766, 'x')));
    const std::string line = recordLine(r) + "\n";
    test::writeFile(path, Bytes(line.begin(), line.end()));
    std::vector<std::size_t> skipped;
    const auto records = readBack(&skipped);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], r);
}

TEST_F(JournalFile, ThatDoesNotExistHoldsNoRecords) {
    std::vector<std::size_t> skipped;
    EXPECT_TRUE(readBack(&skipped).empty());
    EXPECT_TRUE(skipped.empty());
}

// A line of megabytes is skipped without being kept whole, and the lines after it still count.
TEST_F(JournalFile, ReadsPastALineOfMegabytes) {
    const std::string good = recordLine(aRepair());
    std::filesystem::create_directories(nativePath(path).parent_path());
    const std::string contents = std::string(3 << 20, 'x') + "\n" + good + "\n";
    // (3 MiB: past the longest line kept, 1 MiB.)
    test::writeFile(path, Bytes(contents.begin(), contents.end()));
    std::vector<std::size_t> skipped;
    EXPECT_EQ(readBack(&skipped).size(), 1u);
    EXPECT_EQ(skipped, std::vector<std::size_t>{1});
}

// A crash in the middle of an append leaves a line without its end: the next program to open
// the journal ends it, so that its own record stays a line of its own.
TEST_F(JournalFile, ATornLastLineIsEndedBeforeTheNextRecord) {
    const std::string good = recordLine(aRepair());
    std::filesystem::create_directories(nativePath(path).parent_path());
    const std::string torn = good.substr(0, 50);
    test::writeFile(path, Bytes(torn.begin(), torn.end()));
    FileJournal journal(platformFileSystem(), path);
    journal.record(aRepair(absolutePath("AS.CAS")));
    std::vector<std::size_t> skipped;
    EXPECT_EQ(readBack(&skipped).size(), 1u);
    EXPECT_EQ(skipped, std::vector<std::size_t>{1});
}

// Which call fails and with what number; name labels the case.
struct JournalFault {
    const char* name;
    Op op;
    int number;
};

class JournalFaults : public JournalFile, public testing::WithParamInterface<JournalFault> {};

// A journal that cannot be opened or written is a JournalError with the number of the failure.
TEST_P(JournalFaults, AreJournalErrors) {
    FaultyFileSystem fs;
    // Makes the chosen call fail with the given number.
    fs.failOn(GetParam().op, 1, GetParam().number);
    FileJournal journal(fs, path);
    try {
        journal.record(aRepair(absolutePath("AS.CAS")));
        // Both record and flush run, so a fault raised in either is caught.
        journal.flush();
        FAIL() << "no error";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.number(), GetParam().number);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, JournalFaults,
                         testing::Values(JournalFault{"OpenNotPermitted", Op::OpenForAppend,
                                                      kPermissionDenied},
                                         JournalFault{"DiskFull", Op::Append, kDiskFull},
                                         JournalFault{"SyncFails", Op::Sync, kDeviceIo}),
                         test::CaseName());

TEST_F(JournalFile, WhoseFolderIsAFileIs75) {
    // A file named state stands where the journal's first folder must be made, so no folder can be
    // made there.
    test::writeFile(joinPath(dir.path().string(), "state"), Bytes{'x'});
    FileJournal journal(platformFileSystem(), path);
    try {
        journal.record(aRepair(absolutePath("AS.CAS")));
        FAIL() << "no error";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.number(), kPathFileAccess);
    }
}

TEST(JournalWithoutAPlace, Is75) {
    // With an empty path, recording fails with kPathFileAccess, and holdExclusively throws a
    // JournalError as well.
    FileJournal journal(platformFileSystem(), "");
    try {
        journal.record(aRepair());
        FAIL() << "recorded with no place for the journal";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.number(), kPathFileAccess);
    }
    EXPECT_THROW(journal.holdExclusively(), JournalError);
}

}  // namespace
}  // namespace vorlind
