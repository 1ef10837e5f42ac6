#pragma once

#include "file_system.h"
#include "journal_port.h"
#include "listing.h"

namespace vorlind {

// One file's step of the run: checks the header of `entry` in the held `folder` against its
// length and repairs it, journalled first, when either rule fails. Returns whether it was
// repaired; a failure (a length no header can state: 6) is a RunError.
bool File1_Click(FileSystem& fs, Journal& journal, FolderHandle folder, const FileEntry& entry);

}  // namespace vorlind
