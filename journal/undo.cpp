/*
 * Indexes journal records by file and takes back single repairs. JournalIndex groups records under
 * pathKey, keeping each file's newest record and a stack of its repairs not yet undone; pathsNamed
 * maps a command-line path onto journalled paths. undoRepair opens the file through a FolderWalk,
 * whose chain of held folders is reused between calls, checks that the file is still as the repair
 * left it, and writes the earlier fields back.
 */
#include "undo.h"

#include <string_view>

#include "errors.h"
#include "file_hash.h"
#include "system_errors.h"
#include "tape_file.h"

namespace vorlind {

namespace {

// Where the folder a person named is now, resolved through a handle; nothing when it cannot
// be held.
std::optional<NativeName> heldFolderPath(FileSystem& fs, const NativeName& path) {
    try {
        HeldFolder held(fs, FileSystem::kWorkingFolder, path);
        return fs.folderPath(held.handle());
    } catch (const RunError&) {
        return std::nullopt;
    }
}

// A failure to reach the file that says it is not there.
bool notThere(const RunError& e) {
    // Counts the coarse number and, where a system code is kept, that code read as an open error,
    // so a not-found raised under another number still counts.
    return e.number() == kFileNotFound ||
           (e.systemCode() != 0 && openErrorNumber(e.systemCode()) == kFileNotFound);
}

}  // namespace

JournalIndex::JournalIndex(std::vector<JournalRecord> records) : records_(std::move(records)) {
    files_.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const JournalRecord& r = records_[i];
        auto [it, added] = files_.try_emplace(pathKey(r.path), File{i, i, {}});
        // The pointer is to the map's own key, which stays valid through rehashing because
        // unordered_map never moves its nodes.
        if (added) order_.push_back(&it->first);
        File& f = it->second;
        f.last = i;
        if (r.action == JournalRecord::Action::Repair) {
            f.standing.push_back(i);
        } else if (!f.standing.empty()) {
            f.standing.pop_back();
        }
    }
}

std::vector<const JournalRecord*> JournalIndex::standing(const NativeName& path) const {
    std::vector<const JournalRecord*> out;
    const auto it = files_.find(pathKey(path));
    if (it == files_.end()) return out;
    for (const std::size_t i : it->second.standing) out.push_back(&records_[i]);
    return out;
}

std::vector<NativeName> JournalIndex::pathsNamed(FileSystem& fs, const NativeName& path,
                                                 bool below) const {
    std::vector<NativeName> named;
    if (const auto folder = fs.isFolder(path) ? heldFolderPath(fs, path) : std::nullopt) {
        // Every recorded path is in normal form, so one that begins with the folder's lies in it.
        const NativeName inside = pathKey(joinPath(*folder, ""));
        for (const NativeName* key : order_) {
            if (!key->starts_with(inside) || key->size() == inside.size()) continue;
            const std::string_view rest = std::string_view(*key).substr(inside.size());
            // Without below, only direct entries count: in /t, /t/a.cas is named but /t/s/b.cas is
            // not.
            if (below || rest.find(kPathSeparator) == std::string_view::npos)
                named.push_back(records_[files_.at(*key).last].path);
        }
        return named;
    }
    // A file, or a path that is gone: its folder resolved where it can be held.
    auto [folder, name] = splitPath(path);
    const auto held = heldFolderPath(fs, folder.empty() ? NativeName(".") : folder);
    // A folder that cannot be held, or a name that is empty, "." or "..", falls back to
    // absolutePath.
    const NativeName full = held && !name.empty() && name != "." && name != ".."
                                ? joinPath(*held, name)
                                : absolutePath(path);
    if (const auto it = files_.find(pathKey(full)); it != files_.end())
        named.push_back(records_[it->second.last].path);
    return named;
}

void FolderWalk::keep(std::size_t n) {
    // Closes from the deepest end, each child before the parent it was opened from.
    while (chain_.size() > n) {
        fs_.closeFolder(chain_.back().second);
        chain_.pop_back();
    }
}

FolderHandle FolderWalk::open(const NativeName& folder) {
    const std::size_t root = rootLength(folder);
    if (root == 0) throw RunError(kPathFileAccess);
    // "/a/b" splits into "/", "a" and "b".
    std::vector<NativeName> parts{folder.substr(0, root)};
    for (std::size_t from = root; from < folder.size();) {
        const std::size_t end = folder.find(kPathSeparator, from);
        parts.push_back(folder.substr(from, end == NativeName::npos ? end : end - from));
        from = end == NativeName::npos ? folder.size() : end + 1;
    }
    std::size_t same = 0;
    while (same < chain_.size() && same < parts.size() && chain_[same].first == parts[same]) ++same;
    keep(same);
    for (std::size_t i = chain_.size(); i < parts.size(); ++i) {
        const FolderHandle parent =
            chain_.empty() ? FileSystem::kWorkingFolder : chain_.back().second;
        chain_.emplace_back(parts[i], fs_.openFolder(parent, parts[i]));
    }
    return chain_.back().second;
}

Undone undoRepair(FileSystem& fs, Journal& journal, const JournalRecord& repair) {
    FolderWalk folders(fs);
    return undoRepair(fs, journal, repair, folders);
}

Undone undoRepair(FileSystem& fs, Journal& journal, const JournalRecord& repair,
                  FolderWalk& folders) {
    const auto [folderPath, name] = splitPath(repair.path);
    std::optional<OpenFile> file;
    FileStatus now;
    try {
        file.emplace(fs, name, FileSystem::Access::Write, folders.open(folderPath));
        now = file->status();
    } catch (const RunError& e) {
        if (notThere(e)) return Undone::Gone;
        // A folder, FIFO or device under the name, or a link in a folder's place on the way.
        if (e.number() == kPathFileAccess) return Undone::Replaced;
        throw;
    }
    if (now.id != repair.identity) return Undone::Replaced;
    if (now.length != repair.length) return Undone::LengthChanged;
    WholeFile whole = readWhole(*file);
    // The length is checked again on the bytes actually read, since the file may change between
    // status and the read.
    if (whole.status.length != repair.length) return Undone::LengthChanged;
    const Header header = whole.header();
    if (sizeFields(header) != repair.after) return Undone::ChangedSince;
    // Only a tape is ever written, as by a repair.
    if (!isTapeFile(header, repair.length)) return Undone::NotATape;
    // The undo record swaps the repair's fields: it goes from repair.after back to repair.before.
    JournalRecord undo = JournalRecord::of(JournalRecord::Action::Undo, repair.path, repair.length,
                                           repair.identity, repair.after, repair.before);
    undo.modified = now.modified;
    if (!repair.hashAfter.empty()) {
        // The very bytes the repair left, not only its five: no edit made since is undone.
        undo.hashBefore = fileHash(whole.bytes);
        if (undo.hashBefore != repair.hashAfter) return Undone::ChangedSince;
        putFields(whole.bytes, repair.before);
        undo.hashAfter = fileHash(whole.bytes);
        // The restored bytes must hash to what the repair found; otherwise the record's before
        // fields do not rebuild that file, and nothing is written.
        if (undo.hashAfter != repair.hashBefore) return Undone::RecordAmiss;
    }
    writeRecorded(*file, journal, undo, repair.modified);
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
        case Undone::NotATape:
            return "no longer a tape";
        case Undone::RecordAmiss:
            return "the record does not fit the file";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "";
}

}  // namespace vorlind
