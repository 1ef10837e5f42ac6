#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "journal.h"
#include "listing.h"
#include "press.h"
#include "repaint_pacer.h"
#include "window_ports.h"

namespace vorlind::test {

// The real file system with a count of every call and, on request, one call that fails.
class FaultyFileSystem final : public FileSystem {
public:
    enum class Op {
        OpenRead,
        OpenWrite,
        Status,
        Read,
        Write,
        Close,
        OpenDirectory,
        OpenFolder,
        NextEntry,
        Resolve,
        OpenForAppend,
        Append,
        Sync,
        Create,
        MakeFolder,
        FolderPath,
        SetModified,
        Lock,
        Rename,
        Remove,
        Scratch,
    };

    // The nth call (from 1) of op throws RunError(number) instead of reaching the file system.
    void failOn(Op op, int nth, int number) { fault_ = Fault{op, nth, number}; }
    // The nth call of any kind from now on (from 1) throws RunError(number).
    void failOnCall(int nth, int number) { fault_ = Fault{std::nullopt, total_ + nth, number}; }
    // Every call from the nth on (from 1) fails with RunError(number): a medium that is gone,
    // where failOnCall is a fault that passes (SQLite's persistent and transient I/O errors).
    void failFromCall(int nth, int number) {
        fault_ = Fault{std::nullopt, total_ + nth, number, true};
    }
    // The kind of call the fault asked for struck, once it has.
    std::optional<Op> faultFired() const { return fired_; }
    // Called before every call reaches the file system, to look at the world or change it
    // between two steps.
    std::function<void(Op)> beforeCall;
    int calls(Op op) const;

    FileHandle openIn(FolderHandle folder, const NativeName& name, Access access) override;
    FolderHandle openFolder(FolderHandle parent, const NativeName& name) override;
    void closeFolder(FolderHandle folder) override { real_.closeFolder(folder); }
    NativeName folderPath(FolderHandle folder) override;
    void setModified(FileHandle file, std::int64_t modified) override;
    FileStatus status(FileHandle file) override;
    std::size_t readAt(FileHandle file, std::int64_t offset, std::span<std::uint8_t> out) override;
    void writeAt(FileHandle file, std::int64_t offset,
                 std::span<const std::uint8_t> bytes) override;
    void close(FileHandle file) override;
    bool isFolder(const NativeName& path) override { return real_.isFolder(path); }
    ListingHandle openDirectoryIn(FolderHandle folder, const NativeName& name) override;
    std::optional<DirectoryEntry> nextEntry(ListingHandle directory) override;
    DirectoryEntry::Kind resolve(ListingHandle directory, const NativeName& name) override;
    void closeDirectory(ListingHandle directory) override { real_.closeDirectory(directory); }
    FileHandle openForAppend(const NativeName& path) override;
    void append(FileHandle file, std::span<const std::uint8_t> bytes) override;
    void sync(FileHandle file) override;
    void lock(FileHandle file, bool exclusive) override;
    void unlock(FileHandle file) override { real_.unlock(file); }
    FileHandle create(FolderHandle folder, const NativeName& name, bool replace) override;
    void makeFolder(const NativeName& path) override;
    void rename(FolderHandle folder, const NativeName& from, const NativeName& to,
                bool replace) override;
    void remove(FolderHandle folder, const NativeName& name) override;
    bool removeUnused(FolderHandle folder, const NativeName& name) override;
    FileHandle scratch() override;

private:
    struct Fault {
        std::optional<Op> op;  // none: any call, counted over all of them
        int nth;
        int number;
        bool persistent = false;  // every call from the nth on
    };
    void count(Op op);

    FileSystem& real_ = platformFileSystem();
    std::map<Op, int> calls_;
    int total_ = 0;
    std::optional<Fault> fault_;
    std::optional<Op> fired_;
};

// The run log and the file list's highlight, as a run leaves them.
class FakeRunLog final : public RunView {
public:
    void showChecking(std::size_t index) override {
        checking = index;
        ++checks;
    }
    void clearLog() override { lines.clear(); }
    void appendToLog(const std::string& line) override { lines.push_back(line); }
    void selectLogLine(std::size_t index) override { selected = index; }

    std::vector<std::string> lines;
    std::optional<std::size_t> selected;
    std::size_t checking = 0;
    int checks = 0;  // how many times a file was highlighted to be checked
};

class FakeWindowServices final : public WindowServices {
public:
    explicit FakeWindowServices(const FakeRunLog& log) : log_(log) {}
    void hideDescription() override { descriptionHidden = true; }
    void repaintNow() override { linesAtRepaint.push_back(log_.lines.size()); }

    bool descriptionHidden = false;
    // How many log lines each repaint showed.
    std::vector<std::size_t> linesAtRepaint;

private:
    const FakeRunLog& log_;
};

class FakeProgram final : public Program {
public:
    explicit FakeProgram(const FakeWindowServices& window) : window_(window) {}
    void reportError(int number) override {
        reported.push_back(number);
        repaintsBeforeReport = window_.linesAtRepaint.size();
    }
    void endAfterError() override { endedAfterError = true; }

    std::vector<int> reported;
    std::size_t repaintsBeforeReport = 0;
    bool endedAfterError = false;

private:
    const FakeWindowServices& window_;
};

// A journal that keeps its records in memory and, on request, fails.
class RecordingJournal final : public Journal {
public:
    void record(JournalRecord r) override {
        if (failWith) throw JournalError(RunError(*failWith));
        records.push_back(std::move(r));
    }
    void flush() override {
        ++flushes;
        if (failFlushWith) throw JournalError(RunError(*failFlushWith));
    }

    std::vector<JournalRecord> records;
    int flushes = 0;
    std::optional<int> failWith;
    std::optional<int> failFlushWith;
};

// The window's side of a run, recorded instead of shown.
struct FakeWindow {
    // Lists the working directory now, as the window does when it opens.
    // With no journal given, its records are kept in `recorded`.
    explicit FakeWindow(FileSystem& fs = platformFileSystem(), Journal* journal = nullptr);
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    // One file's step as a press takes it: the press over that entry alone, what closes the run
    // (the repaint, the separator and the count) left out.
    void check(std::size_t index);
    void run();

    FileSystem& fileSystem;
    Journal& journal;
    Listing listing;
    FakeRunLog log;
    FakeWindowServices window{log};
    // Paced as the real windows are.
    RepaintPacer pacedWindow{window};
    FakeProgram program{window};
    RecordingJournal recorded;

private:
    WindowPorts ports() { return WindowPorts{log, pacedWindow, program}; }
};

}  // namespace vorlind::test
