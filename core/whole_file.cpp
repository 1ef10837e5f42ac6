#include "whole_file.h"

#include <cstdio>
#include <random>

namespace vorlind {

namespace {

// A name beside `path` that no one else picks: hidden, and with a random part, since two runs
// may write into one folder at once.
NativeName temporaryName(const NativeName& path) {
    const std::size_t cut = path.find_last_of(kPathSeparators);
    const std::size_t base = cut == NativeName::npos ? 0 : cut + 1;
    static std::random_device random;
    char part[16];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    return path.substr(0, base) + "." + path.substr(base) + "." + part + ".part";
}

}  // namespace

void writeWholeFile(FileSystem& fs, const NativeName& path, std::span<const std::uint8_t> bytes,
                    bool replace) {
    NativeName temporary;
    FileHandle created{};
    for (int tries = 0;; ++tries) {
        temporary = temporaryName(path);
        try {
            created = fs.create(temporary, false);
            break;
        } catch (const RunError& e) {
            if (e.number() != kFileExists || tries == 8) throw;
        }
    }
    try {
        OpenFile out(fs, created);
        out.writeAt(0, bytes);
        fs.sync(created);
        out.close();
        fs.rename(temporary, path, replace);
    } catch (const RunError& e) {
        bool removed = true;
        try {
            fs.remove(temporary);
        } catch (const RunError&) {
            removed = false;
        }
        // A file of that name, there before the rename: nothing unfinished is left to speak of.
        if (removed && e.number() == kFileExists) throw;
        throw UnfinishedFile(e, removed);
    }
}

}  // namespace vorlind
