#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"
#include "listing.h"

namespace vorlind::check {

// One file a walk finds: `name` in the folder `held`, which `native` names from the working
// folder; `shown`: how the path reads, where it differs from the native one.
struct FoundFile {
    FolderHandle held;
    NativeName name;
    NativeName native;
    std::optional<std::string> shown;
};

// The files PATHs name, in order: a file as it is, a folder's files named with `extensions` in
// the list's order, then (with `recursive`) its sub-folders'. Each folder is held open while its
// files and sub-folders are taken, each opened in it, never by a path that could lead elsewhere
// once the walk has begun. A folder that cannot be opened or read whole is told to `folderError`.
class PathWalk {
public:
    PathWalk(FileSystem& fs, bool recursive, Extensions extensions,
             std::function<void(FoundFile)> file,
             std::function<void(const NativeName& native, const std::string& shown, int error)>
                 folderError)
        : fs_(fs),
          recursive_(recursive),
          extensions_(extensions),
          file_(std::move(file)),
          folderError_(std::move(folderError)) {}

    void path(const NativeName& p);

private:
    void heldFolder(FolderHandle parent, const NativeName& name, const NativeName& native,
                    const std::string& shown);
    void folder(FolderHandle held, const NativeName& native, const std::string& shown);

    FileSystem& fs_;
    bool recursive_;
    Extensions extensions_;
    std::function<void(FoundFile)> file_;
    std::function<void(const NativeName&, const std::string&, int)> folderError_;
};

}  // namespace vorlind::check
