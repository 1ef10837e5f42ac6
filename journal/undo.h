#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "file_system.h"
#include "journal.h"

namespace vorlind {

// The journal's records, read once and indexed by the file each names (its pathKey), so that an
// undo or a history of many files costs one pass, not one a file.
class JournalIndex {
public:
    explicit JournalIndex(std::vector<JournalRecord> records);

    const std::vector<JournalRecord>& records() const { return records_; }

    // The repairs of a path not yet taken back, oldest first: each undo in the journal takes
    // back the newest repair before it, so undoing again goes one step further back, never in
    // circles.
    std::vector<const JournalRecord*> standing(const NativeName& path) const;

    // Which journalled paths a PATH of the command line names: the file's, or those in a folder
    // (and below it, when `below`), compared by where the folder really is (its links and, on
    // Windows, its letter case resolved through a handle). A path that is gone is taken as a
    // file's. Paths come out as last recorded, in the order of their first record.
    std::vector<NativeName> pathsNamed(FileSystem& fs, const NativeName& path, bool below) const;

private:
    struct File {
        std::size_t first;                  // its first record
        std::size_t last;                   // its newest record, whose path is given out
        std::vector<std::size_t> standing;  // its repairs not taken back
    };
    std::vector<JournalRecord> records_;
    std::unordered_map<NativeName, File> files_;  // by pathKey
    std::vector<const NativeName*> order_;        // the keys, in the order of their first record
};

// What became of one undo.
enum class Undone {
    Restored,       // the bytes the repair found are back, and the file's time
    Gone,           // no file at the path
    Replaced,       // another file at the path, or no longer a regular file
    LengthChanged,  // the same file, of another length
    ChangedSince,   // the file no longer holds what the repair left
    NotATape,       // the fields are as the repair left them, but the file is no tape now
    RecordAmiss,    // the record's fields do not lead back to the file it says was there
};

// Folders held open from the root down, for undos to open their files in as the walk of a run
// does: every repair can be undone at any depth, and no link met on the way is followed. The
// chain is kept from one undo to the next, since one folder's records come together.
class FolderWalk {
public:
    explicit FolderWalk(FileSystem& fs) : fs_(fs) {}
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;
    ~FolderWalk() { keep(0); }

    // The folder of a full path in normal form, held; failures as FileSystem::openFolder's.
    FolderHandle open(const NativeName& folder);

private:
    void keep(std::size_t n);
    FileSystem& fs_;
    std::vector<std::pair<NativeName, FolderHandle>> chain_;  // the root first
};

// Takes back one repair: the fields it found are written back, once journalled, only where the
// file at its path is the same file, of the same length, as the repair left it (its five fields,
// and where the record keeps it, the hash of all its bytes), read through the handle that
// writes; the file's modification time is then set back to what it was before the repair.
// Otherwise the file is left exactly as it is. Other failures (not permitted, the journal) are
// RunErrors.
Undone undoRepair(FileSystem& fs, Journal& journal, const JournalRecord& repair,
                  FolderWalk& folders);
Undone undoRepair(FileSystem& fs, Journal& journal, const JournalRecord& repair);

// "restored", "gone", "replaced", "length changed", "changed since the repair", ...
const char* undoneName(Undone undone);

}  // namespace vorlind
