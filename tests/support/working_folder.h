#pragma once

#include "file_system.h"
#include "listing.h"

namespace vorlind::test {

// Ways in from the working folder that only tests take: the programs open everything in a
// folder they hold.
inline FileHandle open(FileSystem& fs, const NativeName& name, FileSystem::Access access) {
    return fs.openIn(FileSystem::kWorkingFolder, name, access);
}
inline ListingHandle openDirectory(FileSystem& fs, const NativeName& path) {
    return fs.openDirectoryIn(FileSystem::kWorkingFolder, path);
}
inline Listing listWorkingDirectory(FileSystem& fs = platformFileSystem()) {
    return listDirectory(fs, ".", false);
}

}  // namespace vorlind::test
