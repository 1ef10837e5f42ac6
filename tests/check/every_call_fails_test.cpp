// Every call a run makes fails in turn, once (a fault that passes) or from then on (a medium that
// is gone), as SQLite's I/O error tests do, until a run goes through with no fault fired: the
// window's run, vorlind-check --repair and --undo, each through the file journal on the same
// failing file system. Whatever fails, each file is as it was or repaired, or, where the write of
// its block group failed after that of its program length, holds that group alone; and no file is
// ever written without its record (a record may stand for a write that then failed: the record
// goes first).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "cas_bytes.h"
#include "case_name.h"
#include "command.h"
#include "errors.h"
#include "fakes.h"
#include "journal.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using test::Bytes;
using test::FaultyFileSystem;
using test::readFile;
using test::writeFile;

enum class Run { Window, Repair, Undo };
enum class Fault { Transient, Persistent };

struct SweepCase {
    const char* name;
    Run run;
    Fault fault;
};

// The tapes of the folder: two to repair between a sound one.
const std::map<std::string, Bytes>& originals() {
    static const std::map<std::string, Bytes> files{{"a.cas", test::brokenCas(500)},
                                                    {"b.cas", test::soundCas(600)},
                                                    {"c.cas", test::brokenCas(700)}};
    return files;
}

// The file `b` with the program-length group of `from`: what a write of the five fields leaves
// when its second write, of the block group, fails.
Bytes programGroupOf(Bytes b, const Bytes& from) {
    b[130] = from[130];
    b[131] = from[131];
    return b;
}

class EveryCallFails : public testing::TestWithParam<SweepCase> {
protected:
    // The folder as it starts: the tapes as they are, or for an undo, repaired with their
    // records in the journal.
    void lay() {
        std::filesystem::remove_all("tapes");
        std::filesystem::remove_all("state");
        std::filesystem::create_directory("tapes");
        for (const auto& [name, bytes] : originals()) writeFile("tapes/" + name, bytes);
        if (GetParam().run == Run::Undo) {
            std::ostringstream out, err;
            ASSERT_EQ(runCommand({"--repair", "tapes"}, out, err, platformFileSystem(), journal),
                      0);
        }
    }

    void runWith(FaultyFileSystem& fs) {
        std::ostringstream out, err;
        switch (GetParam().run) {
            case Run::Window: {
                FileJournal file(fs, journal);
                std::filesystem::current_path("tapes");
                {
                    test::FakeWindow w(fs, &file);
                    w.run();
                }
                std::filesystem::current_path(dir.path());
                break;
            }
            case Run::Repair:
                runCommand({"--repair", "tapes"}, out, err, fs, journal);
                break;
            case Run::Undo:
                runCommand({"--undo", "tapes"}, out, err, fs, journal);
                break;
        }
    }

    // What the journal says was done to each file, by its name: repairs less undos.
    std::map<std::string, int> recorded() {
        std::map<std::string, int> net;
        for (const JournalRecord& r :
             readJournal(platformFileSystem(), journal, [](std::size_t, const std::string&) {})) {
            const std::string name = std::filesystem::path(r.path).filename().string();
            net[name] += r.action == JournalRecord::Action::Repair ? 1 : -1;
        }
        return net;
    }

    test::TempDir dir;
    NativeName journal = absolutePath("state/repairs.jsonl");
};

TEST_P(EveryCallFails, InAWholeRunLeavesEveryFileWholeAndRecorded) {
    const bool undo = GetParam().run == Run::Undo;
    int nth = 1;
    for (;; ++nth) {
        lay();
        FaultyFileSystem fs;
        if (GetParam().fault == Fault::Transient) {
            fs.failOnCall(nth, kDeviceIo);
        } else {
            fs.failFromCall(nth, kDeviceIo);
        }
        runWith(fs);
        const auto net = recorded();
        SCOPED_TRACE("call " + std::to_string(nth));
        for (const auto& [name, original] : originals()) {
            SCOPED_TRACE(name);
            const Bytes now = readFile("tapes/" + name);
            const Bytes repaired = test::soundCas(static_cast<std::int64_t>(original.size()));
            const int records = net.count(name) ? net.at(name) : 0;
            if (original == repaired) {  // sound: never written, never recorded
                EXPECT_EQ(now, original);
                EXPECT_EQ(records, 0);
            } else if (now == original) {
                // Taken back, or never touched; an undo is recorded before it writes.
                EXPECT_LE(records, 1);
            } else if (now == repaired) {
                // Its repair recorded; or, where an undo's record went out but its write did
                // not, that undo's too.
                EXPECT_TRUE(records == 1 || (undo && records == 0))
                    << "repaired without its record";
            } else {
                // A repair whose block write failed, or an undo whose did: one group written.
                EXPECT_EQ(now, undo ? programGroupOf(repaired, original)
                                    : programGroupOf(original, repaired));
                EXPECT_EQ(records, undo ? 0 : 1);
            }
        }
        if (!fs.faultFired()) break;
    }
    EXPECT_GT(nth, 5) << "too few calls were made to fail";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EveryCallFails,
    testing::Values(SweepCase{"WindowTransient", Run::Window, Fault::Transient},
                    SweepCase{"WindowPersistent", Run::Window, Fault::Persistent},
                    SweepCase{"RepairTransient", Run::Repair, Fault::Transient},
                    SweepCase{"RepairPersistent", Run::Repair, Fault::Persistent},
                    SweepCase{"UndoTransient", Run::Undo, Fault::Transient},
                    SweepCase{"UndoPersistent", Run::Undo, Fault::Persistent}),
    test::CaseName());

}  // namespace
}  // namespace vorlind::check
