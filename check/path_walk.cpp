/*
 * Walks the paths depth first. A path that is not a folder goes straight to the file callback. A
 * folder is opened, its listed files are reported, then each sub-folder is opened through its
 * parent's held handle, never by a path.
 */
#include "path_walk.h"

#include "errors.h"
#include "listing.h"
#include "shown_name.h"

namespace vorlind::check {

void PathWalk::path(const NativeName& p) {
    if (!fs_.isFolder(p)) {
        file_(FoundFile{FileSystem::kWorkingFolder, p, p, std::nullopt});
        return;
    }
    heldFolder(FileSystem::kWorkingFolder, p, p, shownName(p));
}

void PathWalk::heldFolder(FolderHandle parent, const NativeName& name, const NativeName& native,
                          const std::string& shown) {
    std::optional<HeldFolder> held;
    try {
        // A folder that cannot be opened is told to folderError and skipped along with everything
        // under it. The walk continues with the next folder.
        held.emplace(fs_, parent, name);
    } catch (const RunError& e) {
        folderError_(native, shown, e.number());
        return;
    }
    folder(held->handle(), native, shown);
}

void PathWalk::folder(FolderHandle held, const NativeName& native, const std::string& shown) {
    Listing listing = listDirectory(fs_, ".", recursive_, held, extensions_);
    // When the folder's path and a file's name both read as they are shown, the shown path is left
    // empty and built later only if asked for.
    const bool sameNames = native == shown;
    for (FileEntry& e : listing.entries) {
        // A name in UTF-8 shows as it is: its path is built once.
        if (sameNames && e.native == e.shown) {
            file_(FoundFile{held, e.native, joinPath(native, e.native), std::nullopt});
        } else {
            file_(FoundFile{held, e.native, joinPath(native, e.native), joinPath(shown, e.shown)});
        }
    }
    // A folder read only in part is never passed as clean.
    if (listing.error) folderError_(native, shown, *listing.error);
    for (const NativeName& sub : listing.folders)
        heldFolder(held, sub, joinPath(native, sub), joinPath(shown, shownName(sub)));
}

}  // namespace vorlind::check
