/*
 * Lists a folder's tape files, and its sub-folders when asked, each sorted by name ignoring case.
 * A read failure partway is kept in the listing's error instead of thrown, and whatever was read
 * before it is still listed. openAndList first holds the folder open, then lists "." inside that
 * held handle.
 */
#include "listing.h"

#include <algorithm>
#include <cstdint>

#include "ascii.h"
#include "errors.h"
#include "name_order.h"
#include "shown_name.h"

namespace vorlind {

bool isListedName(std::string_view name, Extensions extensions) {
    if (name.empty() || name.front() == '.') return false;
    return std::any_of(extensions.begin(), extensions.end(), [&](std::string_view extension) {
        // The name must be longer than the extension, so "A.CAS" (5 > 4) is taken.
        return name.size() > extension.size() && endsWithAnyCase(name, extension);
    });
}

std::vector<FileEntry> makeFileList(std::vector<NativeName> names) {
    sortByName(names);
    std::vector<FileEntry> entries;
    entries.reserve(names.size());
    for (auto& name : names) {
        auto shown = shownName(name);
        entries.push_back(FileEntry{std::move(name), std::move(shown)});
    }
    return entries;
}

Listing listDirectory(FileSystem& fs, const NativeName& name, bool withFolders, FolderHandle folder,
                      Extensions extensions) {
    using Kind = DirectoryEntry::Kind;
    std::vector<NativeName> names;
    Listing listing;
    ListingHandle directory;
    // Lets the directory be closed only if openDirectoryIn succeeded, even when a later nextEntry
    // throws.
    bool open = false;
    try {
        directory = fs.openDirectoryIn(folder, name);
        open = true;
        while (auto entry = fs.nextEntry(directory)) {
            const bool listed = isListedName(entry->name, extensions);
            // Only what may be taken is looked at further: a link is followed, or a kind the
            // directory does not tell is asked for, only then.
            if (entry->kind == Kind::Follow && (listed || withFolders))
                entry->kind = fs.resolve(directory, entry->name);
            if (entry->kind == Kind::File && listed) names.push_back(std::move(entry->name));
            if (entry->kind == Kind::Folder && withFolders && entry->name.front() != '.')
                listing.folders.push_back(std::move(entry->name));
        }
    } catch (const RunError& e) {
        // Names gathered before the failure still become entries below; the error marks them as
        // only part of the folder.
        listing.error = e.number();
    }
    if (open) fs.closeDirectory(directory);
    listing.entries = makeFileList(std::move(names));
    sortByName(listing.folders);
    return listing;
}

Listing openAndList(FileSystem& fs, const NativeName& path, RunFolder& folder) {
    try {
        folder.hold(fs, path);
    } catch (const RunError& e) {
        Listing failed;
        failed.error = e.number();
        return failed;
    }
    // Only tape files are listed here; sub-folders are not asked for.
    return listDirectory(fs, ".", false, folder.handle);
}

}  // namespace vorlind
