/*
 * Converts between UTF-8 file names and the TVC's tape names, in both directions. tapeNameOf maps
 * a name onto at most kTapeNameLength TVC codes. fileNameOf maps tape codes back to a UTF-8 name a
 * file system can hold, and returns none where nothing usable is left. Both directions share the
 * two accented-letter arrays, where a letter's index is its offset from code 0x00 or from
 * kSmallFrom.
 */
#include "tvc_text.h"

#include <algorithm>
#include <array>

#include "utf8.h"

namespace vorlind {

namespace {

// The accented letters by their TVC code: capitals from 0x00, small letters from 0x10.
constexpr std::array<char32_t, 9> kCapitals{U'Á', U'É', U'Í', U'Ó', U'Ö', U'Ő', U'Ú', U'Ü', U'Ű'};
constexpr std::array<char32_t, 9> kSmall{U'á', U'é', U'í', U'ó', U'ö', U'ő', U'ú', U'ü', U'ű'};
constexpr std::uint8_t kSmallFrom = 0x10;
constexpr std::string_view kNotInFileNames = "/\\:*?\"<>|";

// The name is taken by value so it can be upper-cased and cut in place. Only the part before the
// first dot is compared, with trailing spaces dropped, so "Com3 .cas" becomes "COM3" and counts as
// reserved.
bool reservedOnWindows(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (const char* r : {"CON", "PRN", "AUX", "NUL"})
        if (name == r) return true;
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
           name[3] >= '1' && name[3] <= '9';
}

}  // namespace

std::vector<std::uint8_t> tapeNameOf(std::string_view utf8) {
    std::vector<std::uint8_t> name;
    // The loop stops once ten codes are out, so the rest of a longer name is never decoded.
    for (std::size_t at = 0; at < utf8.size() && name.size() < kTapeNameLength;) {
        char32_t c = 0;
        const std::size_t used = decodeUtf8(utf8, at, c);
        // A byte that is not UTF-8 is a character of its own, with no TVC form.
        at += used == 0 ? 1 : used;
        // This code point is in neither array and lies outside the printable range, so the
        // undecodable byte goes to the '_' branch.
        if (used == 0) c = 0xFFFD;
        const auto capital = std::find(kCapitals.begin(), kCapitals.end(), c);
        const auto small = std::find(kSmall.begin(), kSmall.end(), c);
        if (capital != kCapitals.end()) {
            name.push_back(static_cast<std::uint8_t>(capital - kCapitals.begin()));
        } else if (small != kSmall.end()) {
            // For example, 'ő' is index 5 of kSmall and gives code 0x15, and 'ö' at index 4 gives
            // 0x14, as in "B\x15r\x14nd" for "Bőrönd".
            name.push_back(static_cast<std::uint8_t>(kSmallFrom + (small - kSmall.begin())));
        } else if (c >= 0x20 && c < 0x7F) {
            name.push_back(static_cast<std::uint8_t>(c));
        } else {
            name.push_back('_');
        }
    }
    if (name.empty()) name.push_back(' ');
    return name;
}

std::optional<std::string> fileNameOf(std::span<const std::uint8_t> tapeName) {
    std::string name;
    for (const std::uint8_t b : tapeName) {
        // A byte below 9 indexes kCapitals. Bytes 0x09 to 0x0F are control codes and fall through
        // to the '_' branch.
        if (b < kCapitals.size()) {
            appendUtf8(name, kCapitals[b]);
        } else if (b >= kSmallFrom && b < kSmallFrom + kSmall.size()) {
            appendUtf8(name, kSmall[b - kSmallFrom]);
        } else if (b < 0x20 || b >= 0x7F ||
                   kNotInFileNames.find(static_cast<char>(b)) != std::string_view::npos) {
            name += '_';
        } else {
            name += static_cast<char>(b);
        }
    }
    // Trimming comes after mapping, so a '_' made from a control code at either end stays. Only
    // spaces and dots are dropped.
    const auto edge = [](char c) { return c == ' ' || c == '.'; };
    while (!name.empty() && edge(name.back())) name.pop_back();
    const auto first = std::find_if_not(name.begin(), name.end(), edge);
    name.erase(name.begin(), first);
    // A name made only of underscores says nothing of the tape's name and is refused too. "日本"
    // becomes the tape name "__", which gives no file name here.
    if (name.empty() || name.find_first_not_of('_') == std::string::npos || reservedOnWindows(name))
        return std::nullopt;
    return name;
}

}  // namespace vorlind
