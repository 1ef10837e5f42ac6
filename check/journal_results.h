#pragma once

#include <optional>
#include <string>

#include "file_system.h"
#include "header.h"
#include "journal.h"

namespace vorlind::check {

// What --undo did of one file, and what --history found: values the printers show.

struct UndoResult {
    enum class Done { Restored, Kept, Nothing, Error };
    NativeName path;
    Done done = Done::Nothing;
    std::string reason;  // why a file was kept as it is
    int error = 0;
    // The fields the file held, and those the undo writes back, where a repair stands.
    std::optional<SizeFields> held, restored;
};

class UndoSink {
public:
    virtual ~UndoSink() = default;
    // No path named has a repair in the journal.
    virtual void nothingToUndo() = 0;
    virtual void undone(const UndoResult& r) = 0;
};

class HistorySink {
public:
    virtual ~HistorySink() = default;
    // Each record in order; `firstOfPath` where the one before was of another file.
    virtual void record(const JournalRecord& r, bool firstOfPath) = 0;
    // No record at all (`pathsNamed`: of the paths named) in the journal `journalFile`.
    virtual void noRecord(bool pathsNamed, const NativeName& journalFile) = 0;
};

}  // namespace vorlind::check
