#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace vorlind {

// One entry of the file list: the name to open, and the name to show and log.
struct FileEntry {
    NativeName native;
    std::string shown;
};

// Whether a directory entry's name is one the file list takes: it ends in ".cas" in any letter
// case and is not hidden.
bool isListedName(std::string_view name);

// Builds the entries for the names taken, in the list's order: ascending by name, ignoring case.
std::vector<FileEntry> makeFileList(std::vector<NativeName> names);

// What the file list read when the window opened.
struct Listing {
    std::vector<FileEntry> entries;
    // Set when the directory could not be read to its end: the entries are then only part of
    // it, and a run must not report the folder as done.
    std::optional<int> error;
};

// The regular files (or links to them) in the working directory that the file list takes.
Listing listWorkingDirectory(FileSystem& fs = platformFileSystem());

}  // namespace vorlind
