#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "listing.h"

namespace vorlind {

namespace {

bool isRegularEntry(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_REG) return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    // A link counts by what it points to; a dangling one is not listed.
    struct stat st;
    return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<FileEntry> listWorkingDirectory() {
    std::vector<NativeName> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), ::closedir);
    if (!dir) return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        if (isListedName(entry->d_name) && isRegularEntry(dir.get(), *entry))
            names.emplace_back(entry->d_name);
    }
    return makeFileList(std::move(names));
}

}  // namespace vorlind
