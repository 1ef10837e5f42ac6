#include "name_order.h"

#include "ascii.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "shown_name.h"

namespace vorlind {

namespace {

struct LetterFold {
    char32_t letter, bare;
};

// Every letter beyond ASCII with a case or marks, and the small letter it sorts as, made from
// the Unicode data by scripts/make-letter-table. The order has to be the same on every platform
// and in every locale, and neither the C library's nor Windows' case mapping is.
constexpr LetterFold kLetters[] = {
#include "letter_table.inc"
};

char32_t bareLetter(char32_t c) {
    const auto* end = std::end(kLetters);
    const auto* at = std::lower_bound(std::begin(kLetters), end, c,
                                      [](const LetterFold& f, char32_t x) { return f.letter < x; });
    return at != end && at->letter == c ? at->bare : c;
}

// The name as it sorts: as shown (always UTF-8), each letter small and without its marks, so
// that "Árvíztűrő" sorts with the a's. UTF-8 keeps code-point order byte for byte.
std::string sortKey(std::string_view name) {
    const std::string shown = shownName(name);
    std::string key;
    key.reserve(shown.size());
    char32_t c;
    for (std::size_t i = 0; i < shown.size();) {
        const std::size_t n = decodeUtf8(shown, i, c);  // a shown name is always UTF-8
        appendUtf8(key, c < 0x80 ? static_cast<char32_t>(lowerAscii(static_cast<char>(c)))
                                 : bareLetter(c));
        i += n == 0 ? 1 : n;
    }
    return key;
}

bool isAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Folded bytes `from` to `from + 7` of a name or key as one number, big-endian, zeros past its
// end: two such numbers order names as their first 16 folded bytes do (names hold no zero byte).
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

// Ascending by name, ignoring case and marks; names that differ only in those still in one fixed
// order, by their bytes. The sort compares numbers made once from each name's first 16 folded
// bytes, and looks at the names themselves only where those agree: folding letter by letter in
// every comparison made sorting 100,000 names cost a fifth of checking them. Names in plain
// ASCII, nearly all of them, are folded where they lie; only the others get a key of their own.
}  // namespace

std::string foldedName(std::string_view name) {
    return sortKey(name);
}

void sortByName(std::vector<std::string>& names) {
    struct Key {
        std::uint64_t first, second;
        std::size_t index;
    };
    std::vector<std::string> keys;
    std::vector<std::size_t> keyed;  // which names have one
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (isAscii(names[i])) continue;
        keys.push_back(sortKey(names[i]));
        keyed.push_back(i);
    }
    // What each name sorts by: a name in plain ASCII folds where it lies, the others by their key.
    std::vector<std::string_view> folded(names.begin(), names.end());
    for (std::size_t k = 0; k < keyed.size(); ++k) folded[keyed[k]] = keys[k];
    std::vector<Key> order;
    order.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        order.push_back(Key{foldedWord(folded[i], 0), foldedWord(folded[i], 8), i});
    std::sort(order.begin(), order.end(), [&](const Key& a, const Key& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        if (const int o = compareFolded(folded[a.index], folded[b.index], 16); o != 0) return o < 0;
        return names[a.index] < names[b.index];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Key& k : order) sorted.push_back(std::move(names[k.index]));
    names = std::move(sorted);
}

}  // namespace vorlind
