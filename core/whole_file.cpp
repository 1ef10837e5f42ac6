#include "whole_file.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string_view>

#include "file_hash.h"
#include "name_order.h"

namespace vorlind {

namespace {

// A temporary name that no one else picks: hidden, with a random part, since two runs may write
// into one folder at once, and short whatever the file's name, which may already be as long as
// the file system allows.
constexpr std::string_view kTemporaryPrefix = ".vorlind-";
constexpr std::string_view kTemporarySuffix = ".part";

NativeName temporaryName() {
    static std::random_device random;
    char part[16];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    return NativeName(kTemporaryPrefix) + part + NativeName(kTemporarySuffix);
}

bool isHex(std::string_view s) {
    return s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A temporary file of this program's: ".vorlind-XXXXXXXX.part", or ".NAME.wav.XXXXXXXX.part"
// and ".NAME.cas.XXXXXXXX.part" as earlier versions named them.
bool isTemporary(std::string_view name) {
    if (!name.ends_with(kTemporarySuffix) || name.size() < 1 + 8 + kTemporarySuffix.size())
        return false;
    const std::string_view hex = name.substr(name.size() - kTemporarySuffix.size() - 8, 8);
    if (!isHex(hex)) return false;
    const std::string_view before = name.substr(0, name.size() - kTemporarySuffix.size() - 8);
    if (before == kTemporaryPrefix) return true;
    return before.size() > 6 && before.starts_with('.') &&
           (before.ends_with(".wav.") || before.ends_with(".cas."));
}

}  // namespace

OutputFolder::OutputFolder(FileSystem& fs, const NativeName& path) : fs_(fs), path_(path) {
    fs_.makeFolder(path_);
    held_ = fs_.openFolder(FileSystem::kWorkingFolder, path_);
    try {
        removeLeftovers();
    } catch (const RunError&) {
        // A folder that cannot be listed may still be written to: its leftovers stay.
    }
}

OutputFolder::~OutputFolder() {
    fs_.closeFolder(held_);
}

void OutputFolder::removeLeftovers() {
    const ListingHandle listing = fs_.openDirectoryIn(held_, ".");
    std::vector<NativeName> leftovers;
    try {
        while (const auto e = fs_.nextEntry(listing))
            if (isTemporary(e->name)) leftovers.push_back(e->name);
    } catch (...) {
        fs_.closeDirectory(listing);
        throw;
    }
    fs_.closeDirectory(listing);
    for (const NativeName& name : leftovers) fs_.removeUnused(held_, name);
}

bool OutputFolder::wroteThere(const NativeName& name) {
    if (ids_.empty()) return false;
    try {
        OpenFile there(fs_, name, FileSystem::Access::Read, held_);
        const FileStatus st = there.status();
        if (ids_.contains({st.id.volume, st.id.index})) return true;
        const auto [first, last] = byName_.equal_range(foldedName(name));
        for (auto w = first; w != last; ++w) {
            if (w->second.length != st.length) continue;
            // Another name for a file of this run's, or a file of the very same bytes: either
            // way one not to write over.
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.length));
            if (there.readAt(0, bytes) == bytes.size() && fileHash(bytes) == w->second.hash)
                return true;
        }
        return false;
    } catch (const RunError&) {
        return false;  // nothing there, or nothing of this run's
    }
}

void OutputFolder::write(const NativeName& name, std::span<const std::uint8_t> bytes,
                         bool replace) {
    if (wroteThere(name)) throw WrittenThisRun();
    NativeName temporary;
    FileHandle created{};
    for (int tries = 0;; ++tries) {
        temporary = temporaryName();
        try {
            created = fs_.create(held_, temporary, false);
            break;
        } catch (const RunError& e) {
            if (e.number() != kFileExists || tries == 8) throw;
        }
    }
    try {
        OpenFile out(fs_, created);
        out.writeAt(0, bytes);
        fs_.sync(created);
        out.close();
        fs_.rename(held_, temporary, name, replace);
    } catch (const RunError& e) {
        bool removed = true;
        try {
            fs_.remove(held_, temporary);
        } catch (const RunError&) {
            removed = false;
        }
        // A file of that name, there before the rename: nothing unfinished is left to speak of.
        if (removed && e.number() == kFileExists) throw;
        throw UnfinishedFile(e, removed);
    }
    try {
        OpenFile written(fs_, name, FileSystem::Access::Read, held_);
        const FileId id = written.status().id;
        ids_.insert({id.volume, id.index});
        byName_.emplace(foldedName(name),
                        Written{static_cast<std::int64_t>(bytes.size()), fileHash(bytes)});
    } catch (const RunError&) {
        // Written, and gone or unreadable at once: nothing of it to guard.
    }
}

}  // namespace vorlind
