/*
 * Works out which journalled repairs of a path still stand, which journalled paths a command-line
 * path names, and takes one repair back. repairsStanding replays one path's records as a stack:
 * each repair is pushed, and any other action pops the newest. undoRepair checks the file at a
 * repair's path against the repair's identity, length and after fields, then writes through
 * writeRecorded with an Undo record. undoneName turns each outcome into words.
 */
#include "undo.h"

#include <algorithm>
#include <set>

#include "errors.h"
#include "tape_file.h"

namespace vorlind {

std::vector<JournalRecord> repairsStanding(const std::vector<JournalRecord>& records,
                                           const NativeName& path) {
    std::vector<JournalRecord> standing;
    for (const JournalRecord& r : records) {
        if (r.path != path) continue;
        if (r.action == JournalRecord::Action::Repair) {
            standing.push_back(r);
        } else if (!standing.empty()) {
            standing.pop_back();
        }
    }
    return standing;
}

std::vector<NativeName> pathsNamed(FileSystem& fs, const std::vector<JournalRecord>& records,
                                   const NativeName& path, bool below) {
    std::vector<NativeName> named;
    std::set<NativeName> seen;
    const auto take = [&](const NativeName& p) {
        // The set keeps only the first occurrence of each path, so duplicates in the journal yield
        // one entry.
        if (seen.insert(p).second) named.push_back(p);
    };
    // Anything that is not a folder, including a path that no longer exists, matches only records
    // equal to its absolute form.
    if (!fs.isFolder(path)) {
        const NativeName full = absolutePath(path);
        for (const JournalRecord& r : records)
            if (r.path == full) take(r.path);
        return named;
    }
    // The folder resolved as the journal resolves the folder of each file it records.
    const NativeName inside = joinPath(absolutePath(joinPath(path, ".")), "");
    for (const JournalRecord& r : records) {
        // A record equal to the prefix itself is the folder, not something in it, so it is
        // skipped.
        if (!r.path.starts_with(inside) || r.path.size() == inside.size()) continue;
        const std::string_view rest = std::string_view(r.path).substr(inside.size());
        // Example: with inside "/a/b/", the record "/a/b/c/d" leaves rest "c/d", which is taken
        // only when below is set.
        if (below || rest.find(kPathSeparator) == std::string_view::npos) take(r.path);
    }
    return named;
}

Undone undoRepair(FileSystem& fs, Journal& journal, const JournalRecord& repair) {
    std::optional<OpenFile> file;
    FileStatus now;
    try {
        // Opening for writing means the status and header checks read through the same handle that
        // will write.
        file.emplace(fs, repair.path, FileSystem::Access::Write);
        now = file->status();
    } catch (const RunError& e) {
        if (e.number() == kFileNotFound) return Undone::Gone;
        // A folder, FIFO or device under the name.
        if (e.number() == kPathFileAccess) return Undone::Replaced;
        // Any other failure, such as permission denied, reaches the caller unchanged.
        throw;
    }
    if (now.id != repair.identity) return Undone::Replaced;
    if (now.length != repair.length) return Undone::LengthChanged;
    Header header{};
    file->readAt(0, header);
    if (sizeFields(header) != repair.after) return Undone::ChangedSince;
    // The Undo record is not a Repair, so repairsStanding pops this repair on the next replay.
    writeRecorded(*file, journal,
                  JournalRecord::of(JournalRecord::Action::Undo, repair.path, repair.length,
                                    repair.identity, repair.after, repair.before));
    return Undone::Restored;
}

const char* undoneName(Undone undone) {
    switch (undone) {
        case Undone::Restored:
            return "restored";
        case Undone::Gone:
            return "gone";
        case Undone::Replaced:
            return "replaced";
        case Undone::LengthChanged:
            return "length changed";
        case Undone::ChangedSince:
            return "changed since the repair";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

}  // namespace vorlind
