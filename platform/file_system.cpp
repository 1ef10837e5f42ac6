#include "file_system.h"

#include <string_view>

namespace vorlind {

OpenFile::~OpenFile() {
    if (!open_) return;
    try {
        fs_.close(handle_);
    } catch (...) {
        // Already on a failure path; the first error is the one reported.
    }
}

void OpenFile::close() {
    open_ = false;
    fs_.close(handle_);
}

}  // namespace vorlind

namespace vorlind {

bool isNormalPath(const NativeName& path) {
    const std::size_t root = rootLength(path);
    if (root == 0) return false;
    const std::string_view separators = kPathSeparators;
    // A root is in normal form when it is parted by the separator alone.
    for (std::size_t i = 0; i < root; ++i)
        if (path[i] != kPathSeparator && separators.find(path[i]) != std::string_view::npos)
            return false;
    if (root == path.size()) return true;
    std::size_t from = root;
    for (;;) {
        const std::size_t end = path.find_first_of(kPathSeparators, from);
        const std::string_view part =
            std::string_view(path).substr(from, end == NativeName::npos ? end : end - from);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == NativeName::npos) return true;
        if (path[end] != kPathSeparator) return false;
        from = end + 1;
    }
}

SplitPath splitPath(const NativeName& path) {
    const std::size_t cut = path.find_last_of(kPathSeparators);
    if (cut == NativeName::npos) return {NativeName(), path};
    const std::size_t folderEnd = cut + 1 <= rootLength(path) ? cut + 1 : cut;
    return {path.substr(0, folderEnd), path.substr(cut + 1)};
}

}  // namespace vorlind
