#pragma once

#include <ostream>

#include "check.h"
#include "errors.h"
#include "file_system.h"
#include "journal.h"

namespace vorlind::check {

// Says on `err` that the journal could not be read or written ("read", "write"); returns 2.
int journalFailure(std::ostream& err, const char* what, const NativeName& journalFile,
                   const RunError& e);

// --undo: takes back the newest standing repair of each file the paths name, one line (or JSON
// object) a file. 0: all restored, or nothing to undo; 1: some file kept; 2: an error.
int runUndo(const JournalOptions& options, std::ostream& out, std::ostream& err, FileSystem& fs,
            FileJournal& journal);

// --history: the journal's records of the paths (all when none), oldest first.
int runHistory(const JournalOptions& options, std::ostream& out, std::ostream& err, FileSystem& fs,
               const NativeName& journalFile);

}  // namespace vorlind::check
