#include "listing.h"

#include <algorithm>
#include <cstdint>

#include "errors.h"
#include "shown_name.h"

namespace vorlind {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folded bytes `from` to `from + 7` of a name as one number, big-endian, zeros past its end: two
// such numbers order names as their first 16 folded bytes do (names hold no zero byte).
std::uint64_t foldedWord(std::string_view name, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i)
        word = word << 8 | (i < name.size() ? static_cast<unsigned char>(lowerAscii(name[i])) : 0u);
    return word;
}

// Folded comparison from byte `from` on, then by length.
int compareFolded(std::string_view a, std::string_view b, std::size_t from) {
    for (std::size_t i = from; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Ascending by name, ignoring case; names that differ only in case still in one fixed order.
// The sort compares numbers made once from each name's first 16 folded bytes, and looks at the
// names themselves only where those agree: folding letter by letter in every comparison made
// sorting 100,000 names cost a fifth of checking them.
void sortIgnoringCase(std::vector<NativeName>& names) {
    struct Key {
        std::uint64_t first, second;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keys.push_back(Key{foldedWord(names[i], 0), foldedWord(names[i], 8), i});
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        const std::string& x = names[a.index];
        const std::string& y = names[b.index];
        if (const int order = compareFolded(x, y, 16); order != 0) return order < 0;
        return x < y;
    });
    std::vector<NativeName> sorted;
    sorted.reserve(names.size());
    for (const Key& k : keys) sorted.push_back(std::move(names[k.index]));
    names = std::move(sorted);
}

}  // namespace

bool isListedName(std::string_view name) {
    constexpr std::string_view kExtension = ".cas";
    if (name.empty() || name.front() == '.' || name.size() <= kExtension.size()) return false;
    const auto tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                      [](char c, char e) { return lowerAscii(c) == e; });
}

std::vector<FileEntry> makeFileList(std::vector<NativeName> names) {
    sortIgnoringCase(names);
    std::vector<FileEntry> entries;
    entries.reserve(names.size());
    for (auto& name : names) {
        auto shown = shownName(name);
        entries.push_back(FileEntry{std::move(name), std::move(shown)});
    }
    return entries;
}

Listing listDirectory(FileSystem& fs, const NativeName& path, bool withFolders) {
    using Kind = DirectoryEntry::Kind;
    std::vector<NativeName> names;
    Listing listing;
    FileSystem::Handle directory = 0;
    bool open = false;
    try {
        directory = fs.openDirectory(path);
        open = true;
        while (auto entry = fs.nextEntry(directory)) {
            const bool listed = isListedName(entry->name);
            // Only what may be taken is looked at further: a link is followed, or a kind the
            // directory does not tell is asked for, only then.
            if (entry->kind == Kind::Follow && (listed || withFolders))
                entry->kind = fs.resolve(directory, entry->name);
            if (entry->kind == Kind::File && listed) names.push_back(std::move(entry->name));
            if (entry->kind == Kind::Folder && withFolders && entry->name.front() != '.')
                listing.folders.push_back(std::move(entry->name));
        }
    } catch (const RunError& e) {
        listing.error = e.number();
    }
    if (open) fs.closeDirectory(directory);
    listing.entries = makeFileList(std::move(names));
    sortIgnoringCase(listing.folders);
    return listing;
}

}  // namespace vorlind
