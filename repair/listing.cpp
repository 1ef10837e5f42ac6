#include "listing.h"

#include <algorithm>

#include "errors.h"
#include "shown_name.h"

namespace vorlind {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    const auto folded = [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x)) <
               static_cast<unsigned char>(lowerAscii(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
    return a < b;  // names that differ only in case still have one fixed order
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
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    std::vector<FileEntry> entries;
    entries.reserve(names.size());
    for (auto& name : names) {
        auto shown = shownName(name);
        entries.push_back(FileEntry{std::move(name), std::move(shown)});
    }
    return entries;
}

Listing listWorkingDirectory(FileSystem& fs) {
    std::vector<NativeName> names;
    Listing listing;
    FileSystem::Handle directory = 0;
    bool open = false;
    try {
        directory = fs.openDirectory();
        open = true;
        while (auto entry = fs.nextEntry(directory)) {
            if (!isListedName(entry->name)) continue;
            using Kind = DirectoryEntry::Kind;
            if (entry->kind == Kind::File ||
                (entry->kind == Kind::Follow && fs.pointsToFile(directory, entry->name)))
                names.push_back(std::move(entry->name));
        }
    } catch (const RunError& e) {
        listing.error = e.number();
    }
    if (open) fs.closeDirectory(directory);
    listing.entries = makeFileList(std::move(names));
    return listing;
}

}  // namespace vorlind
