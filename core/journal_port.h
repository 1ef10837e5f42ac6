#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "file_system.h"
#include "header.h"

namespace vorlind {

// The journal as the core sees it: every write of the five fields is recorded through this
// before it is made. The file journal, its reader and undo are built on it in journal/.

// One write of a file's five size fields, as the journal keeps it: enough to take it back.
struct JournalRecord {
    enum class Action { Repair, Undo };

    std::string time;     // UTC, "2026-12-13T10:42:07Z"
    std::string program;  // "vorlind 1.0"
    Action action = Action::Repair;
    NativeName path;  // the file's full path (absolutePath), its bytes as the system keeps them
    std::int64_t length = 0;
    FileId identity;
    SizeFields before;  // what the file held, read through the handle that wrote
    SizeFields after;   // what was written
    // The whole file before and after the write (fileHash), read through the handle that
    // wrote; empty in records made before the journal kept them.
    std::string hashBefore;
    std::string hashAfter;
    // When the file was last written before this write (FileStatus::modified), which an undo
    // gives back; absent in records made before the journal kept it.
    std::optional<std::int64_t> modified;

    // A record of a write about to be made; the journal fills in the time and the program.
    static JournalRecord of(Action action, NativeName path, std::int64_t length, FileId identity,
                            SizeFields before, SizeFields after) {
        JournalRecord r;
        r.action = action;
        r.path = std::move(path);
        r.length = length;
        r.identity = identity;
        r.before = before;
        r.after = after;
        return r;
    }

    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// Where each write of five bytes is recorded before it is made. The window and the checker both
// write through this.
class Journal {
public:
    virtual ~Journal() = default;
    // Appends the record of a write about to be made. Returns once the record is in the
    // system's hands, so that a program killed after it still leaves it; a failure is a
    // RunError, and then the write must not be made.
    virtual void record(JournalRecord record) = 0;
    // Onto the disk: at the end of a run and when the program closes, not after every file.
    virtual void flush() = 0;
};

}  // namespace vorlind
