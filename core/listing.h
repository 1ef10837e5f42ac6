#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "shown_name.h"

namespace vorlind {

// One entry of the file list: the name to open, and the name as text.
struct FileEntry {
    NativeName native;
    std::string shown;
    // The row the window lists and logs, and copies: control characters and bidirectional
    // controls escaped as vorlind-check escapes them (\x0A, \u202E), so that no name adds a line
    // or turns a row around, on screen or pasted into a shell.
    std::string row() const { return terminalSafe(shown); }
};

inline constexpr std::string_view kTapeExtension = ".cas";
// The names a file list takes, by how they end (in small letters): tapes, or recordings.
using Extensions = std::span<const std::string_view>;
inline constexpr std::array<std::string_view, 1> kTapeExtensions{kTapeExtension};

// Whether a directory entry's name is one the file list takes: it ends in one of `extensions`
// in any letter case and is not hidden.
bool isListedName(std::string_view name, Extensions extensions = kTapeExtensions);

// Builds the entries for the names taken, in the list's order: ascending by name, ignoring case.
std::vector<FileEntry> makeFileList(std::vector<NativeName> names);

// What the file list read when the window opened.
struct Listing {
    std::vector<FileEntry> entries;
    // The directory's sub-folders (not links to folders, not hidden ones), in the list's order,
    // when they were asked for.
    std::vector<NativeName> folders;
    // Set when the directory could not be read to its end: the entries are then only part of
    // it, and a run must not report the folder as done.
    std::optional<int> error;
};

// The regular files (or links to them) in a directory (`name` in `folder`) that the file list
// takes (those named with `extensions`), by their bare names; its sub-folders too when asked for.
Listing listDirectory(FileSystem& fs, const NativeName& name, bool withFolders,
                      FolderHandle folder = FileSystem::kWorkingFolder,
                      Extensions extensions = kTapeExtensions);

// The folder a window works in: held open from its start until the window goes, so that its
// runs keep to that folder whatever it is renamed to; or, until held, the working folder itself.
struct RunFolder {
    RunFolder() = default;
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder() {
        if (fs_) fs_->closeFolder(handle);
    }

    // Holds the folder `given` open; a failure is the RunError of FileSystem::openFolder.
    void hold(FileSystem& fs, const NativeName& given) {
        handle = fs.openFolder(FileSystem::kWorkingFolder, given);
        fs_ = &fs;
    }

    FolderHandle handle = FileSystem::kWorkingFolder;

private:
    FileSystem* fs_ = nullptr;  // the file system the folder is held in, once it is
};

// What a window does when it opens: holds the folder `path` open in `folder` and lists it. A
// folder that cannot be opened is a listing that failed, with the error; `folder` is then the
// working one, never used.
Listing openAndList(FileSystem& fs, const NativeName& path, RunFolder& folder);

}  // namespace vorlind
