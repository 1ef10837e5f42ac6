// --repair journals, --undo takes back, --history shows: the checker over a journal of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cas_bytes.h"
#include "checker_run.h"
#include "command.h"
#include "errors.h"
#include "fakes.h"
#include "json.h"
#include "report.h"
#include "temp_dir.h"

namespace vorlind::check {
namespace {

using test::Bytes;
using test::readFile;
using test::writeFile;

using test::Output;

class JournalCommands : public test::CheckerWithJournal {
protected:
    // Every file under "tapes", by name.
    static std::map<std::string, Bytes> tapes() {
        std::map<std::string, Bytes> files;
        for (const auto& e : std::filesystem::directory_iterator("tapes"))
            files[e.path().filename().string()] = readFile(e.path().string());
        return files;
    }

    void writeTapes() {
        std::filesystem::create_directory("tapes");
        writeFile(tape("a.cas"), test::brokenCas(500));
        writeFile(tape("b.cas"), test::brokenCas(600));
        writeFile(tape("c.cas"), test::soundCas(700));
        writeFile(tape("d.cas"), test::brokenCas(800));
    }

    static std::string tape(const std::string& name) { return joinPath("tapes", name); }
};

// What a user does: repairs a folder, changes one file, and takes the repairs back. Every other
// file is byte for byte as before; the changed one is named and left as it is.
TEST_F(JournalCommands, UndoTakesBackEveryRepairButOfAFileChangedSince) {
    writeTapes();
    const auto original = tapes();
    EXPECT_EQ(run({"--repair", "tapes"}).status, 0);
    writeFile(tape("b.cas"), test::over(readFile(tape("b.cas")), 2, "\x01"));
    const Bytes changed = readFile(tape("b.cas"));

    const Output undo = run({"--undo", "tapes"});
    EXPECT_EQ(undo.status, 1) << undo.out << undo.err;
    const std::string b = absolutePath(tape("b.cas"));
    EXPECT_NE(undo.out.find("kept      " + b + ": changed since the repair\n"), std::string::npos)
        << undo.out;
    EXPECT_NE(undo.out.find("restored  " + absolutePath(tape("a.cas")) + "\n"), std::string::npos);
    EXPECT_TRUE(undo.err.empty()) << undo.err;
    auto now = tapes();
    EXPECT_EQ(now["b.cas"], changed);
    now["b.cas"] = original.at("b.cas");
    EXPECT_EQ(now, original);

    // Nothing is left to take back but the changed file's repair.
    const Output again = run({"--undo", "tapes"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("nothing to undo  " + absolutePath(tape("a.cas"))), std::string::npos)
        << again.out;
}

TEST_F(JournalCommands, UndoOfWhatWasNeverRepairedIsNothingToDo) {
    writeTapes();
    const Output undo = run({"--undo", "tapes", tape("a.cas")});
    EXPECT_EQ(undo.status, 0);
    EXPECT_EQ(undo.out, "nothing to undo: no repair of these paths is in the journal\n");
}

// One file named alone is taken back alone.
TEST_F(JournalCommands, UndoOfOneFile) {
    writeTapes();
    run({"--repair", "tapes"});
    const Output undo = run({"--undo", tape("d.cas")});
    EXPECT_EQ(undo.status, 0);
    EXPECT_EQ(undo.out, "restored  " + absolutePath(tape("d.cas")) + "\n");
    EXPECT_EQ(readFile(tape("d.cas")), test::brokenCas(800));
    EXPECT_NE(readFile(tape("a.cas")), test::brokenCas(500));
}

TEST_F(JournalCommands, UndoInJsonIsAnObjectAFile) {
    writeTapes();
    run({"--repair", tape("a.cas")});
    const Output undo = run({"--undo", "--json", "tapes"});
    EXPECT_EQ(undo.status, 0);
    EXPECT_EQ(undo.out, "{\"path\": " + jsonString(absolutePath(tape("a.cas"))) +
                            ", \"result\": \"restored\", \"reason\": null, \"before\": "
                            "{\"blocks\":3,\"last\":116,\"program\":356}, \"after\": "
                            "{\"blocks\":1,\"last\":1,\"program\":1}}\n");
}

// A journal that cannot be written stops the checker before it writes anything.
TEST_F(JournalCommands, UnwritableJournalLeavesEveryTapeAsItWas) {
    writeTapes();
    const auto original = tapes();
    writeFile(joinPath(journalFolder.string(), "state"), Bytes{'x'});  // a file, not a folder
    const Output out = run({"--repair", "tapes"});
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.err, "vorlind-check: cannot write the journal " + journal +
                           ": error 75: path/file access error\n");
    EXPECT_EQ(tapes(), original);
    EXPECT_NE(out.out.find("tapes" + std::string(1, kPathSeparator) + "a.cas"), std::string::npos);
    EXPECT_EQ(out.out.find("b.cas"), std::string::npos) << "the walk went on: " << out.out;
}

TEST_F(JournalCommands, DiskFullForTheJournalIs61) {
    writeTapes();
    const auto original = tapes();
    test::FaultyFileSystem fs;
    fs.failOn(test::FaultyFileSystem::Op::Append, 1, kDiskFull);
    const Output out = run({"--repair", "tapes"}, fs);
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("error 61: disk full"), std::string::npos) << out.err;
    EXPECT_EQ(tapes(), original);
}

TEST_F(JournalCommands, HistoryShowsTheRecordsOldestFirst) {
    writeTapes();
    run({"--repair", tape("a.cas")});
    run({"--undo", tape("a.cas")});
    run({"--repair", tape("d.cas")});
    const Output all = run({"--history"});
    EXPECT_EQ(all.status, 0);
    std::istringstream lines(all.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 6u) << all.out;
    // 80 columns whatever the path: each file's path stands on a line of its own.
    EXPECT_EQ(rows[0],
              "time                     action   blocks last program  ->  blocks last program");
    EXPECT_EQ(rows[1], absolutePath(tape("a.cas")));
    EXPECT_EQ(rows[2].substr(23), "  repair        1    1       1  ->       3  116     356");
    EXPECT_EQ(rows[3].substr(23), "  undo          3  116     356  ->       1    1       1");
    EXPECT_EQ(rows[4], absolutePath(tape("d.cas")));
    for (const std::string& row : rows) EXPECT_LE(width(row), 80u) << row;

    const Output one = run({"--history", "--json", tape("d.cas")});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 1);
    EXPECT_NE(one.out.find("\"action\": \"repair\""), std::string::npos);
}

// With nothing to show, the history says so and names the journal it read.
TEST_F(JournalCommands, HistoryWithNoRecordSaysWhichJournal) {
    writeTapes();
    EXPECT_EQ(run({"--history"}).out, "no record in the journal " + journal + "\n");
    run({"--repair", tape("a.cas")});
    EXPECT_EQ(run({"--history", tape("b.cas")}).out,
              "no record of these paths in the journal " + journal + "\n");
}

// A damaged journal is read past, each bad line named on standard error.
TEST_F(JournalCommands, DamagedLinesAreSkippedWithAWarning) {
    writeTapes();
    run({"--repair", tape("a.cas")});
    std::string text;
    for (const std::uint8_t c : readFile(journal)) text += static_cast<char>(c);
    text = "garbage\n" + text + text.substr(0, 30);
    writeFile(journal, Bytes(text.begin(), text.end()));
    const Output undo = run({"--undo", "tapes"});
    EXPECT_EQ(undo.status, 0);
    EXPECT_EQ(undo.err, "vorlind-check: " + journal + ", line 1: skipped: no object at column 1\n" +
                            "vorlind-check: " + journal +
                            ", line 3: skipped: a string that does "
                            "not end at column 31\n");
    EXPECT_EQ(readFile(tape("a.cas")), test::brokenCas(500));
}

// The journal's lines as text, and written back.
std::string journalText(const std::string& path) {
    const Bytes b = readFile(path);
    return std::string(b.begin(), b.end());
}

// A record that climbs out of the folder named ("tapes/../outside/victim.cas") is damaged: undo
// never follows it, however the folder is named.
TEST_F(JournalCommands, UndoNeverLeavesTheFolderNamed) {
    writeTapes();
    std::filesystem::create_directory("outside");
    writeFile(joinPath("outside", "victim.cas"), test::brokenCas(500));
    run({"--repair", joinPath("outside", "victim.cas")});
    const Bytes repaired = readFile(joinPath("outside", "victim.cas"));
    std::string text = journalText(journal);
    // The paths as JSON writes them, without their quotes.
    const auto inJson = [](const NativeName& p) {
        const std::string s = jsonString(p);
        return s.substr(1, s.size() - 2);
    };
    const std::string outside = inJson(absolutePath("outside"));
    text.replace(text.find(outside), outside.size(),
                 inJson(joinPath(joinPath(absolutePath("tapes"), ".."), "outside")));
    writeFile(journal, Bytes(text.begin(), text.end()));

    const Output undo = run({"--undo", "--recursive", "tapes"});
    EXPECT_EQ(undo.out, "nothing to undo: no repair of these paths is in the journal\n");
    EXPECT_NE(undo.err.find("skipped: a path that is not full and plain"), std::string::npos)
        << undo.err;
    EXPECT_EQ(readFile(joinPath("outside", "victim.cas")), repaired);
}

// Whatever the journal holds reaches the terminal escaped: a time edited to clear the screen
// shows as text.
TEST_F(JournalCommands, HistoryPrintsNothingRaw) {
    writeTapes();
    run({"--repair", tape("a.cas")});
    std::string text = journalText(journal);
    const std::size_t time = text.find("\"time\": \"") + 9;
    text.replace(time, 20, "\\u001b[2J\\u001b]0;x\\u0007");
    writeFile(journal, Bytes(text.begin(), text.end()));
    const Output history = run({"--history"});
    EXPECT_EQ(history.out.find('\x1b'), std::string::npos) << history.out;
    EXPECT_NE(history.out.find("\\x1B[2J\\x1B]0;x\\x07"), std::string::npos) << history.out;
}

// Where names match whatever their letter case (Windows), a path typed in another case finds
// its records, for --history and --undo alike.
TEST_F(JournalCommands, PathsInAnotherLetterCaseFindTheirRecords) {
    if (pathKey("a") != pathKey("A")) GTEST_SKIP() << "names here are told apart by case";
    writeTapes();
    run({"--repair", tape("a.cas")});
    const Output history = run({"--history", "TAPES"});
    EXPECT_NE(history.out.find("a.cas"), std::string::npos) << history.out;
    const Output undo = run({"--undo", joinPath("TAPES", "A.CAS")});
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(undo.out.rfind("restored  ", 0), 0u) << undo.out;
    EXPECT_EQ(readFile(tape("a.cas")), test::brokenCas(500));
}

// Two programs at once, each in a thread of its own with a file system of its own: `first` is
// held at its call of `pauseAt` after `calls` of them until `second` reaches `reached`, or a
// second has passed, which it does when the journal's lock keeps `second` waiting.
struct Race {
    test::FaultyFileSystem firstFs, secondFs;
    std::mutex m;
    std::condition_variable cv;
    bool secondReached = false;

    Race(test::FaultyFileSystem::Op pauseAt, int calls, test::FaultyFileSystem::Op reached) {
        firstFs.beforeCall = [this, pauseAt, calls](test::FaultyFileSystem::Op op) {
            if (op != pauseAt || firstFs.calls(op) != calls) return;
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::seconds(1), [this] { return secondReached; });
        };
        secondFs.beforeCall = [this, reached](test::FaultyFileSystem::Op op) {
            if (op != reached) return;
            std::lock_guard lock(m);
            secondReached = true;
            cv.notify_all();
        };
    }
};

// Two undos of one file at once: the second decides only once the first has journalled what it
// did, so the journal and the file never disagree about how far back the file is.
TEST_F(JournalCommands, TwoUndosAtOnceTakeOneStepEach) {
    writeTapes();
    run({"--repair", tape("a.cas")});
    // The owner breaks the fields again, and a second repair follows.
    writeFile(tape("a.cas"), test::over(readFile(tape("a.cas")), 130, "\x07"));
    const Bytes edited = readFile(tape("a.cas"));
    run({"--repair", tape("a.cas")});

    // The first is held after its decision, just before its record; the second reaches the
    // same point unless the lock holds it back.
    Race race(test::FaultyFileSystem::Op::Append, 0, test::FaultyFileSystem::Op::Append);
    Output first, second;
    std::thread a([&] { first = run({"--undo", tape("a.cas")}, race.firstFs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread b([&] { second = run({"--undo", tape("a.cas")}, race.secondFs); });
    a.join();
    b.join();
    EXPECT_EQ(first.out.rfind("restored  ", 0), 0u) << first.out;
    // The second saw the first's undo: the repair left is the first, of bytes no longer there.
    EXPECT_EQ(second.out.rfind("kept      ", 0), 0u) << second.out;
    EXPECT_EQ(readFile(tape("a.cas")), edited);
    // Two repairs and one undo: the journal says the file is one step back, as it is.
    const Output history = run({"--history", "--json", tape("a.cas")});
    EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 3) << history.out;
    EXPECT_NE(history.out.rfind("\"action\": \"undo\""), std::string::npos) << history.out;
    EXPECT_EQ(history.out.find("\"action\": \"undo\""), history.out.rfind("\"action\": \"undo\""));
}

// An undo that starts while a repair runs waits for the run to end, and so takes back every
// repair of it, not only those journalled when it began.
TEST_F(JournalCommands, AnUndoWaitsForTheRunItMeets) {
    writeTapes();
    const auto original = tapes();
    // The repair is held at its second file, after the first one's record, until the undo has
    // read the journal and goes to find the folder.
    Race race(test::FaultyFileSystem::Op::OpenWrite, 1, test::FaultyFileSystem::Op::OpenFolder);
    Output repair, undo;
    std::thread a([&] { repair = run({"--repair", "tapes"}, race.firstFs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread b([&] { undo = run({"--undo", "tapes"}, race.secondFs); });
    a.join();
    b.join();
    EXPECT_EQ(repair.status, 0) << repair.out;
    EXPECT_EQ(undo.status, 0) << undo.out;
    EXPECT_EQ(tapes(), original);
}

TEST_F(JournalCommands, ModesGoOneAtATime) {
    const Output out = run({"--repair", "--undo", "."});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("one at a time"), std::string::npos);
}

}  // namespace
}  // namespace vorlind::check
