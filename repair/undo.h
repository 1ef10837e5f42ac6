#pragma once

#include <optional>
#include <vector>

#include "file_system.h"
#include "journal.h"

namespace vorlind {

// The repairs of one file's path not yet taken back, oldest first: each undo in the journal
// takes back the newest repair before it, so undoing again goes one step further back, never in
// circles.
std::vector<JournalRecord> repairsStanding(const std::vector<JournalRecord>& records,
                                           const NativeName& path);

// Which journalled paths a PATH of the command line names: the path of a file, or those in a
// folder (and below it, when `below`). A path that is gone is taken as a file's. Paths come
// out in the order of their first record.
std::vector<NativeName> pathsNamed(FileSystem& fs, const std::vector<JournalRecord>& records,
                                   const NativeName& path, bool below);

// What became of one undo.
enum class Undone {
    Restored,       // the fields the repair found are back
    Gone,           // no file at the path
    Replaced,       // another file at the path, or no longer a regular file
    LengthChanged,  // the same file, of another length
    ChangedSince,   // the five fields no longer hold what the repair wrote
};

// Takes back one repair: the fields it found are written back, once journalled, only where the
// file at its path is the same file, of the same length, whose five fields still hold what the
// repair wrote, as read through the handle that writes. Otherwise the file is left exactly as it
// is. Other failures (not permitted, the journal) are RunErrors.
Undone undoRepair(FileSystem& fs, Journal& journal, const JournalRecord& repair);

// "restored", "gone", "replaced", "length changed", "changed since the repair".
const char* undoneName(Undone undone);

}  // namespace vorlind
