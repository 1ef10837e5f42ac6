#include "journal_commands.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "errors.h"
#include "report.h"
#include "shown_name.h"
#include "undo.h"

namespace vorlind::check {

namespace {

std::vector<JournalRecord> readRecords(FileSystem& fs, const NativeName& journalFile,
                                       std::ostream& err) {
    return readJournal(fs, journalFile, [&](std::size_t line, const std::string& why) {
        err << "vorlind-check: " << printable(journalFile) << ", line " << line
            << ": skipped: " << why << '\n';
    });
}

// What an undo did of one file, as its line and its JSON name it.
enum class Result { Restored, Kept, Nothing, Error };

const char* resultName(Result r) {
    switch (r) {
        case Result::Restored:
            return "restored";
        case Result::Kept:
            return "kept";
        case Result::Nothing:
            return "nothing";
        case Result::Error:
            break;
    }
    return "error";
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
    int status = 0;
    try {
        // Nothing else decides from the journal or appends to it until this undo has appended
        // its own records: two undos at once would both take back the same repair.
        journal.holdExclusively();
        const JournalIndex index(readRecords(fs, journal.path(), err));
        const std::vector<NativeName> paths = namedPaths(fs, options, index);
        if (paths.empty() && !options.json)
            out << "nothing to undo: no repair of these paths is in the journal\n";
        FolderWalk folders(fs);
        for (const NativeName& path : paths) {
            const std::vector<const JournalRecord*> standing = index.standing(path);
            Result result = Result::Nothing;
            std::string reason;
            int error = 0;
            if (!standing.empty()) {
                try {
                    const Undone undone = undoRepair(fs, journal, *standing.back(), folders);
                    result = undone == Undone::Restored ? Result::Restored : Result::Kept;
                    if (undone != Undone::Restored) reason = undoneName(undone);
                } catch (const JournalError&) {
                    throw;
                } catch (const RunError& e) {
                    result = Result::Error;
                    error = e.number();
                }
            }
            if (result == Result::Kept) status = std::max(status, 1);
            if (result == Result::Error) status = 2;
            if (options.json) {
                std::string s;
                JsonObjectWriter json(s, JsonObjectWriter::Spacing::Spaced);
                writePath(json, path);
                json.string("result", resultName(result));
                if (reason.empty()) {
                    json.null("reason");
                } else {
                    json.string("reason", reason);
                }
                if (error) json.number("error", error).string("message", errorMeaning(error));
                // The fields the file held, and those an undo writes back.
                if (!standing.empty()) {
                    json.raw("before", fieldsJson(standing.back()->after))
                        .raw("after", fieldsJson(standing.back()->before));
                }
                json.close();
                out << s << "\n";
                continue;
            }
            std::string line = result == Result::Nothing ? "nothing to undo" : resultName(result);
            line.resize(std::max<std::size_t>(line.size() + 2, 10), ' ');
            line.append(printable(path));
            if (!reason.empty()) line.append(": ").append(reason);
            if (error) line.append(": ").append(errorText(error));
            out << line << '\n';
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
    if (options.json) {
        for (const JournalRecord* r : records) out << recordLine(*r) << '\n';
        out.flush();
        return 0;
    }
    if (records.empty()) {
        out << (options.paths.empty() ? "no record in the journal "
                                      : "no record of these paths in the journal ")
            << printable(journalFile) << '\n';
        out.flush();
        return 0;
    }
    out << historyHeading();
    const NativeName* previous = nullptr;
    for (const JournalRecord* r : records) {
        out << historyRow(*r, !previous || *previous != r->path);
        previous = &r->path;
    }
    out.flush();
    return 0;
}

}  // namespace vorlind::check
