/*
 * Runs the two journal commands: undoing repairs and listing the journal's records. Both read the
 * journal into a JournalIndex, with each unreadable line reported on `err` and skipped, and
 * resolve the named paths through it, each once. runUndo holds the journal exclusively, takes back
 * the newest standing repair of each path and returns 0, 1 or 2 by the worst result; runHistory
 * prints the matching records, grouped where one path's records follow each other. A journal that
 * cannot be read, or written during an undo, gives status 2.
 */
#include "journal_commands.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "errors.h"
#include "printers.h"
#include "report.h"
#include "shown_name.h"
#include "undo.h"

namespace vorlind::check {

namespace {

std::vector<JournalRecord> readRecords(FileSystem& fs, const NativeName& journalFile,
                                       std::ostream& err) {
    // A bad line is said on `err` with its line number and skipped rather than ending the read; a
    // failure to read the file is left to the caller.
    return readJournal(fs, journalFile, [&](std::size_t line, const std::string& why) {
        err << "vorlind-check: " << printable(journalFile) << ", line " << line
            << ": skipped: " << why << '\n';
    });
}

// The paths the command line names, in the order given, each once.
std::vector<NativeName> namedPaths(FileSystem& fs, const JournalOptions& options,
                                   const JournalIndex& index) {
    std::vector<NativeName> paths;
    std::unordered_set<NativeName> seen;
    for (const NativeName& p : options.paths)
        for (NativeName& named : index.pathsNamed(fs, p, options.recursive))
            if (seen.insert(pathKey(named)).second) paths.push_back(std::move(named));
    return paths;
}

}  // namespace

int journalFailure(std::ostream& err, const char* what, const NativeName& journalFile,
                   const RunError& e) {
    err << "vorlind-check: cannot " << what << " the journal " << printable(journalFile) << ": "
        << errorText(e.number()) << '\n';
    return 2;
}

int runUndo(const JournalOptions& options, std::ostream& out, std::ostream& err, FileSystem& fs,
            FileJournal& journal) {
    TextPrinter text(out);
    JsonPrinter json(out);
    UndoSink& sink = options.json ? static_cast<UndoSink&>(json) : text;
    int status = 0;
    try {
        // Nothing else decides from the journal or appends to it until this undo has appended
        // its own records: two undos at once would both take back the same repair.
        journal.holdExclusively();
        // Read only once the hold is taken, so the index holds every record written before it.
        const JournalIndex index(readRecords(fs, journal.path(), err));
        const std::vector<NativeName> paths = namedPaths(fs, options, index);
        if (paths.empty()) sink.nothingToUndo();
        FolderWalk folders(fs);
        for (const NativeName& path : paths) {
            const std::vector<const JournalRecord*> standing = index.standing(path);
            UndoResult r;
            r.path = path;
            if (!standing.empty()) {
                // The fields the file held, and those an undo writes back.
                r.held = standing.back()->after;
                r.restored = standing.back()->before;
                try {
                    const Undone undone = undoRepair(fs, journal, *standing.back(), folders);
                    r.done = undone == Undone::Restored ? UndoResult::Done::Restored
                                                        : UndoResult::Done::Kept;
                    if (undone != Undone::Restored) r.reason = undoneName(undone);
                } catch (const JournalError&) {
                    throw;
                } catch (const RunError& e) {
                    r.done = UndoResult::Done::Error;
                    r.error = e.number();
                }
            }
            // std::max keeps a 2 from an earlier path from being lowered to 1.
            if (r.done == UndoResult::Done::Kept) status = std::max(status, 1);
            if (r.done == UndoResult::Done::Error) status = 2;
            sink.undone(r);
        }
        journal.flush();
    } catch (const JournalError& e) {
        out.flush();
        return journalFailure(err, "write", journal.path(), e);
    } catch (const RunError& e) {
        out.flush();
        return journalFailure(err, "read", journal.path(), e);
    }
    out.flush();
    return status;
}

int runHistory(const JournalOptions& options, std::ostream& out, std::ostream& err, FileSystem& fs,
               const NativeName& journalFile) {
    std::optional<JournalIndex> index;
    try {
        index.emplace(readRecords(fs, journalFile, err));
    } catch (const RunError& e) {
        return journalFailure(err, "read", journalFile, e);
    }
    // The records of the paths named (all when none), as they stand in the index.
    std::vector<const JournalRecord*> records;
    std::unordered_set<NativeName> named;
    for (const NativeName& p : namedPaths(fs, options, *index)) named.insert(pathKey(p));
    for (const JournalRecord& r : index->records())
        if (options.paths.empty() || named.contains(pathKey(r.path))) records.push_back(&r);
    TextPrinter text(out);
    JsonPrinter json(out);
    HistorySink& sink = options.json ? static_cast<HistorySink&>(json) : text;
    if (records.empty()) sink.noRecord(!options.paths.empty(), journalFile);
    const NativeName* previous = nullptr;
    for (const JournalRecord* r : records) {
        // True where the path differs from the previous record's, so a path begins anew each time
        // another's record came between: paths A, A, B, A give true, false, true, true.
        sink.record(*r, !previous || *previous != r->path);
        previous = &r->path;
    }
    out.flush();
    return 0;
}

}  // namespace vorlind::check
