#include "file1_click.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>

#include "cas_bytes.h"
#include "case_name.h"
#include "errors.h"
#include "fakes.h"
#include "header.h"
#include "one_file.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

using test::Bytes;
using test::FakeWindow;
using test::FaultyFileSystem;
using test::OneFile;
using test::over;
using test::readFile;
using test::withFields;
using test::writeFile;
using Op = FaultyFileSystem::Op;

struct FileCase {
    const char* name;
    Bytes contents;
    bool repaired;
    std::optional<int> error;  // the number reported; the run then ends
};

Bytes zeros(std::size_t n) {
    return Bytes(n, 0);
}

class OneFileCases : public OneFile, public testing::WithParamInterface<FileCase> {};

// A file is either left exactly as it was (sound, or its repair failed) or it ends up sound with
// only the five fields changed, and its name is logged exactly when it was rewritten.
TEST_P(OneFileCases, EndsSoundOrUntouched) {
    const auto& c = GetParam();
    writeFile("x.cas", c.contents);
    checkOnly();
    const Bytes after = readFile("x.cas");
    ASSERT_EQ(after.size(), c.contents.size());
    EXPECT_EQ(reported, c.error ? std::vector<int>{*c.error} : std::vector<int>{});
    EXPECT_EQ(ended, c.error.has_value());
    EXPECT_EQ(lines, c.repaired ? std::vector<std::string>{"x.cas"} : std::vector<std::string>{});
    if (c.repaired) {
        EXPECT_EQ(after, withFields(c.contents, canonicalFields(std::ssize(after))));
    } else {
        EXPECT_EQ(after, c.contents);
    }
    if (!c.error) {
        EXPECT_EQ(repaints, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, OneFileCases,
    testing::Values(
        FileCase{"Sound", test::soundCas(1000), false, std::nullopt},
        FileCase{"BothGroupsWrong", test::brokenCas(1000), true, std::nullopt},
        FileCase{"OnlyBlockRuleFails", test::casBytes(1000, 7, 0, 103, 88, 3), true, std::nullopt},
        FileCase{"OnlySizeRuleFails", test::casBytes(1000, 7, 0, 104, 89, 3), true, std::nullopt},
        FileCase{"HeaderOnlyAllZero", zeros(144), true, std::nullopt},
        // Sound though not canonical: 128 + 200 = 328.
        FileCase{"LastBlockByte200", test::casBytes(328, 1, 0, 200, 184, 0), false, std::nullopt},
        FileCase{"Largest", test::brokenCas(65679), true, std::nullopt},
        FileCase{"Empty", {}, false, kOverflow}, FileCase{"OneByte", zeros(1), false, kOverflow},
        FileCase{"OneTooShort", test::brokenCas(143), false, kOverflow},
        FileCase{"OneTooLong", test::brokenCas(65680), false, kOverflow},
        // Only a file that begins with a tape header has size fields at the five positions.
        FileCase{"TapeOfType01", over(test::brokenCas(1000), 0, "\x01"), true, std::nullopt},
        FileCase{"ZeroHeaderBeforeData", over(zeros(1000), 144, "program"), true, std::nullopt},
        FileCase{"PictureFile", over(test::brokenCas(1000), 0, "PIC\x01"), false, std::nullopt},
        FileCase{"DataAtByte128", over(test::brokenCas(1000), 128, "\xf3\x21\x3e"), false,
                 std::nullopt},
        FileCase{"TextAtByte0", over(test::brokenCas(1000), 0, "\r\n*** BASIC"), false,
                 std::nullopt},
        FileCase{"ZeroHeaderButByte143", over(zeros(1000), 143, "\x01"), false, std::nullopt},
        // Lengths no header can state stay error 6, tape or not.
        FileCase{"TextTooShort", Bytes(100, 'x'), false, kOverflow},
        FileCase{"TextTooLong", Bytes(65680, 'x'), false, kOverflow}),
    test::CaseName());

TEST_F(OneFile, RepairWritesOnlyTheTwoGroups) {
    writeFile("x.cas", test::brokenCas(1000));
    FaultyFileSystem fs;
    checkOnly(fs);
    EXPECT_EQ(fs.calls(Op::OpenWrite), 1);
    EXPECT_EQ(fs.calls(Op::Write), 2);
    EXPECT_EQ(lines, std::vector<std::string>{"x.cas"});
}

TEST_F(OneFile, FileDeletedAfterListingIs53AndNotCreated) {
    writeFile("x.cas", test::brokenCas(1000));
    FakeWindow w;
    std::filesystem::remove("x.cas");
    w.check(0);
    EXPECT_EQ(w.program.reported, std::vector<int>{kFileNotFound});
    EXPECT_TRUE(w.program.endedAfterError);
    EXPECT_FALSE(std::filesystem::exists("x.cas"));
}

class JournalFailure : public OneFile, public testing::WithParamInterface<int> {};

// A journal that cannot take the record stops the run before the file is written: its number is
// reported and the program ends.
TEST_P(JournalFailure, StopsTheRunBeforeTheWrite) {
    const Bytes before = test::brokenCas(1000);
    writeFile("x.cas", before);
    FakeWindow w;
    w.recorded.failWith = GetParam();
    w.check(0);
    EXPECT_EQ(w.program.reported, std::vector<int>{GetParam()});
    EXPECT_TRUE(w.program.endedAfterError);
    EXPECT_TRUE(w.log.lines.empty());
    EXPECT_EQ(readFile("x.cas"), before);
}

INSTANTIATE_TEST_SUITE_P(Numbers, JournalFailure,
                         testing::Values(kPermissionDenied, kDiskFull, kPathFileAccess));

// The record is in the journal's file, whole, before the first byte of the tape is written: a
// program killed at the write leaves the record of it.
TEST_F(OneFile, RecordIsInTheJournalBeforeTheFirstWrite) {
    writeFile("x.cas", test::brokenCas(1000));
    const NativeName journalFile = joinPath(test::makeTempDir().string(), "repairs.jsonl");
    FaultyFileSystem fs;
    std::optional<FileJournal> journal(std::in_place, fs, journalFile);
    std::vector<JournalRecord> atFirstWrite;
    fs.beforeCall = [&](Op op) {
        if (op != Op::Write || !atFirstWrite.empty()) return;
        atFirstWrite = readJournal(platformFileSystem(), journalFile,
                                   [](std::size_t, const std::string&) { ADD_FAILURE(); });
        EXPECT_EQ(readFile("x.cas"), test::brokenCas(1000));
    };
    FakeWindow w(fs, &*journal);
    w.check(0);
    journal.reset();  // closed, so that Windows lets its folder go
    EXPECT_TRUE(w.program.reported.empty());
    ASSERT_EQ(atFirstWrite.size(), 1u);
    const JournalRecord& r = atFirstWrite[0];
    EXPECT_EQ(r.action, JournalRecord::Action::Repair);
    EXPECT_EQ(r.path, absolutePath("x.cas"));
    EXPECT_EQ(r.length, 1000);
    const Bytes b = test::brokenCas(1000);
    EXPECT_EQ(r.before, (SizeFields{b[2], b[3], b[4], b[130], b[131]}));
    EXPECT_EQ(r.after, canonicalFields(1000));
    // Flushed once, as the run (of this one file) ends; not before its write.
    EXPECT_EQ(fs.calls(Op::Sync), 1);
    std::filesystem::remove_all(nativePath(journalFile).parent_path());
}

// What can happen to the checked file's name before the repair opens it for writing.
struct Change {
    const char* name;
    void (*apply)();
};

// Every file in the working directory, by name.
std::map<std::string, Bytes> folderContents() {
    std::map<std::string, Bytes> files;
    for (const auto& e : std::filesystem::directory_iterator("."))
        files[e.path().filename().string()] = readFile(e.path().filename().string());
    return files;
}

class ChangedAfterTheCheck : public OneFile, public testing::WithParamInterface<Change> {};

// The repair writes only into the very file it checked, at the length it had then: otherwise it
// reports 75 and writes nothing, into either file.
TEST_P(ChangedAfterTheCheck, Is75AndNoByteIsWritten) {
    writeFile("x.cas", test::brokenCas(1000));
    FaultyFileSystem fs;
    std::map<std::string, Bytes> changed;
    fs.beforeCall = [&](Op op) {
        if (op != Op::OpenWrite || !changed.empty()) return;
        GetParam().apply();
        changed = folderContents();
    };
    checkOnly(fs);
    EXPECT_EQ(reported, std::vector<int>{kPathFileAccess});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(fs.calls(Op::Write), 0);
    EXPECT_EQ(folderContents(), changed);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedAfterTheCheck,
    testing::Values(Change{"AnotherFileInItsPlace",
                           [] {
                               std::filesystem::rename("x.cas", "away.cas");
                               writeFile("x.cas", over(test::brokenCas(1000), 200, "other"));
                           }},
                    Change{"Grown", [] { std::filesystem::resize_file("x.cas", 1001); }},
                    Change{"Truncated", [] { std::filesystem::resize_file("x.cas", 900); }},
                    // The same file at the same length, rewritten in place.
                    Change{"TextSavedOverIt", [] { writeFile("x.cas", Bytes(1000, 't')); }},
                    Change{"TypeByteRewritten",
                           [] { writeFile("x.cas", over(readFile("x.cas"), 0, "\x01")); }},
                    Change{"FieldsRewritten",
                           [] { writeFile("x.cas", over(readFile("x.cas"), 130, "\x58\x03")); }}),
    test::CaseName());

// One call of a repair, in the order the calls come.
struct FaultyCall {
    const char* name;
    Op op;
    int nth;
    int groupsWritten;  // how many groups went out before the call
};

struct FailureKind {
    const char* name;
    int number;
};

const auto kFailureKinds = testing::Values(
    FailureKind{"Missing", kFileNotFound}, FailureKind{"Permission", kPermissionDenied},
    FailureKind{"DeviceIo", kDeviceIo}, FailureKind{"DiskFull", kDiskFull},
    FailureKind{"NotRegular", kPathFileAccess});

// The contents after a repair wrote its first `groups` groups: the program length goes first.
Bytes afterGroups(const Bytes& before, int groups) {
    const SizeFields f = canonicalFields(std::ssize(before));
    Bytes b = before;
    if (groups >= 1) {
        b[130] = f.programLow;
        b[131] = f.programHigh;
    }
    return groups == 2 ? withFields(b, f) : b;
}

class InjectedFault : public OneFile,
                      public testing::WithParamInterface<std::tuple<FaultyCall, FailureKind>> {};

// Whichever call fails, with whatever failure: its number is reported, nothing is logged, the
// program ends, and no byte changes beyond a group that was already written.
TEST_P(InjectedFault, IsReportedWithItsNumberAndNothingIsLogged) {
    const auto& [call, kind] = GetParam();
    const Bytes before = test::brokenCas(1000);
    writeFile("x.cas", before);
    FaultyFileSystem fs;
    fs.failOn(call.op, call.nth, kind.number);
    checkOnly(fs);
    EXPECT_EQ(reported, std::vector<int>{kind.number});
    EXPECT_TRUE(ended);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readFile("x.cas"), afterGroups(before, call.groupsWritten));
}

INSTANTIATE_TEST_SUITE_P(
    CallsAndKinds, InjectedFault,
    testing::Combine(testing::Values(FaultyCall{"Open", Op::OpenRead, 1, 0},
                                     FaultyCall{"Status", Op::Status, 1, 0},
                                     FaultyCall{"Read", Op::Read, 1, 0},
                                     FaultyCall{"CloseAfterRead", Op::Close, 1, 0},
                                     FaultyCall{"OpenForWriting", Op::OpenWrite, 1, 0},
                                     FaultyCall{"StatusForWriting", Op::Status, 2, 0},
                                     FaultyCall{"ProgramLengthWrite", Op::Write, 1, 0},
                                     FaultyCall{"BlockGroupWrite", Op::Write, 2, 1},
                                     FaultyCall{"StatusAfterWrites", Op::Status, 3, 2},
                                     FaultyCall{"CloseAfterWriting", Op::Close, 2, 2}),
                     kFailureKinds),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) + std::get<1>(row.param).name;
    });

struct Start {
    const char* name;
    Bytes contents;
    bool needsRepair;
};

class EveryCallFails : public OneFile,
                       public testing::WithParamInterface<std::tuple<Start, FailureKind>> {};

// Each call that one file's check and repair makes fails in turn, the Nth for N = 1, 2, ...
// until the check goes through with no fault fired, so a call added to the check one day gets
// its faults too. Whichever fails: its number is reported, nothing is logged, the program ends,
// and no byte changes beyond the groups whose writes went out before it.
TEST_P(EveryCallFails, IsReportedAndChangesNoMoreThanWentOut) {
    const auto& [start, kind] = GetParam();
    int nth = 1;
    for (;; ++nth) {
        writeFile("x.cas", start.contents);
        FaultyFileSystem fs;
        FakeWindow w(fs);
        fs.failOnCall(nth, kind.number);
        w.check(0);
        const auto struck = fs.faultFired();
        if (!struck) {
            EXPECT_TRUE(w.program.reported.empty());
            EXPECT_EQ(w.log.lines.size(), start.needsRepair ? 1u : 0u);
            EXPECT_EQ(readFile("x.cas"), afterGroups(start.contents, start.needsRepair ? 2 : 0));
            break;
        }
        SCOPED_TRACE("call " + std::to_string(nth));
        EXPECT_EQ(w.program.reported, std::vector<int>{kind.number});
        EXPECT_TRUE(w.program.endedAfterError);
        EXPECT_TRUE(w.log.lines.empty());
        const int written = fs.calls(Op::Write) - (*struck == Op::Write ? 1 : 0);
        EXPECT_EQ(readFile("x.cas"), afterGroups(start.contents, written));
    }
    EXPECT_GT(nth, 1) << "no call failed";
}

INSTANTIATE_TEST_SUITE_P(
    StartsAndKinds, EveryCallFails,
    testing::Combine(testing::Values(Start{"NeedsRepair", test::brokenCas(1000), true},
                                     Start{"Sound", test::soundCas(1000), false},
                                     Start{"NotATape", over(test::brokenCas(1000), 0, "text"),
                                           false}),
                     kFailureKinds),
    [](const auto& row) {
        return std::string(std::get<0>(row.param).name) + std::get<1>(row.param).name;
    });

}  // namespace
}  // namespace vorlind
