#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "version.h"

// What Form1 is, independent of any toolkit, so that every front end builds the same window.
namespace vorlind::form {

struct Rgb {
    std::uint8_t red, green, blue;
    // The 0x00BBGGRR value Windows paints with.
    constexpr std::uint32_t colorref() const {
        return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16;
    }
};

// Places in twips: 1440 to the inch, so 15 to a pixel at 96 dots per inch.
struct Place {
    int left, top, width, height;
};

inline constexpr int kTwipsPerInch = 1440;

// Twips to pixels at the given resolution, rounded to nearest.
constexpr int toPixels(int twips, int dotsPerInch) {
    return (twips * dotsPerInch + kTwipsPerInch / 2) / kTwipsPerInch;
}

struct Font {
    std::string_view family;
    double points;
    bool bold;
    int charset;  // 238: Central European
};

inline constexpr int kCentralEuropeanCharset = 238;

struct Control {
    std::string_view name;
    Place place;
};

// "Vorlind 1.0": the name and the version.
inline const std::string kCaption = std::string("Vorlind ") + kVersion;
inline constexpr std::string_view kErrorTitle = "Vorlind";
inline constexpr int kClientWidth = 5715;
inline constexpr int kClientHeight = 3930;

inline constexpr Control kCommand3{"Command3", {120, 240, 3015, 1095}};
inline constexpr Control kFile1{"File1", {3240, 240, 2295, 3600}};
inline constexpr Control kList1{"List1", {120, 1440, 3015, 2220}};
inline constexpr Control kText1{"Text1", {120, 1440, 3015, 2295}};
// The order Tab moves the focus in; a control that is disabled or hidden is passed over.
inline constexpr std::array<Control, 4> kTabOrder{kCommand3, kFile1, kList1, kText1};

inline constexpr Rgb kButtonBackground{217, 96, 96};
inline constexpr Rgb kLogBackground{0, 0, 0};
inline constexpr Rgb kLogText{61, 235, 160};
// The disabled file list's names: a grey that keeps 5.1:1 against its white, where the system's
// grey for disabled text stood at 1.6:1 and could hardly be read.
inline constexpr Rgb kFileListText{0x6D, 0x6D, 0x6D};
inline constexpr Rgb kFileListBackground{255, 255, 255};
// The log's context menu: its one entry copies the whole log.
inline constexpr std::string_view kCopyCaption = "Másolás";
// The title of the folder chooser the window may ask with before it opens.
inline constexpr std::string_view kFolderChooserTitle = "Vorlind – a CAS fájlok mappája";
// The names screen readers tell the lists and the description apart by.
inline constexpr std::string_view kFile1Name = "CAS fájlok";
inline constexpr std::string_view kList1Name = "Javított fájlok";
inline constexpr std::string_view kText1Name = "Leírás";

inline constexpr Font kButtonFont{"MS Sans Serif", 8.25, true, kCentralEuropeanCharset};
inline constexpr Font kText1Font{"MS Sans Serif", 8.25, true, kCentralEuropeanCharset};
inline constexpr Font kList1Font{"System", 9.75, true, kCentralEuropeanCharset};
// The file list keeps the system's usual face, but in the Central European set like the rest, so
// that the accents of Ő and Ű are not cut.
inline constexpr Font kFile1Font{"MS Sans Serif", 8.25, false, kCentralEuropeanCharset};

// "Repair all CAS files (in this directory)"; the button wraps it over lines.
inline constexpr std::string_view kCommand3Caption =
    "     ÖSSZES CAS JAVÍTÁSA     (ebben a könyvtárban)";

// What the program does, and why: such files load as CAS in an emulator but stop with
// system error 231 once converted to WAV.
inline constexpr std::string_view kText1Contents =
    "Kijavítja a CAS fájlok fejlécében a hibás méret és blokk adatokat. \r\n"
    "Emuban cas-ként betöltve ez nem okoz gondot, de wav-ba konvertálva , betöltés közben system "
    "error 231-et okoz!\r\n";

}  // namespace vorlind::form
