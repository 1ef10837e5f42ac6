/*
 * Table tests for the conversions between host file names and tape names: tapeNameOf turns a UTF-8
 * name into TVC character bytes, and fileNameOf turns tape bytes back into a host name or none;
 * each case's name field becomes its test name through CaseName.
 */
#include "tvc_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "case_name.h"

namespace vorlind {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ToTape {
    std::string name;
    std::string file;
    Bytes tape;
};

class TapeName : public testing::TestWithParam<ToTape> {};

TEST_P(TapeName, IsTheFilesNameInTvcCharacters) {
    EXPECT_EQ(tapeNameOf(GetParam().file), GetParam().tape);
}

// Accented capitals map to 0x00–0x08 and small letters to 0x10–0x18; the result is cut at ten
// bytes after mapping; each character without a TVC form, and each invalid UTF-8 byte, becomes one
// '_'; an empty name becomes one space.
INSTANTIATE_TEST_SUITE_P(
    Tape, TapeName,
    testing::Values(ToTape{"ascii", "TANK", {'T', 'A', 'N', 'K'}},
                    ToTape{"hungarian_capitals", "ÁÉÍÓÖŐÚÜŰ", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                    ToTape{"hungarian_small",
                           "áéíóöőúüű",
                           {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}},
                    ToTape{"cut_at_ten",
                           "Gyümölcsfa-kert",
                           {'G', 'y', 0x17, 'm', 0x14, 'l', 'c', 's', 'f', 'a'}},
                    ToTape{"no_tvc_form", "日本ñ", {'_', '_', '_'}},
                    ToTape{"not_utf8",
                           "A\xff"
                           "B",
                           {'A', '_', 'B'}},
                    ToTape{"empty", "", {' '}}),
    test::CaseName{});

struct ToFile {
    std::string name;
    Bytes tape;
    std::optional<std::string> file;
};

class FileName : public testing::TestWithParam<ToFile> {};

TEST_P(FileName, IsSafeOnEverySystem) {
    EXPECT_EQ(fileNameOf(GetParam().tape), GetParam().file);
}

// Separators, wildcards, control and high bytes become '_', and spaces and dots are trimmed from
// both ends; none comes back when nothing remains, only replaced bytes remain, or a Windows device
// name remains even with an extension, while COM0 passes.
INSTANTIATE_TEST_SUITE_P(
    Tape, FileName,
    testing::Values(
        ToFile{"ascii", {'B', 'O', 'X'}, "BOX"},
        ToFile{"hungarian", {'B', 0x15, 'r', 0x14, 'n', 'd'}, "Bőrönd"},
        ToFile{"separators_and_wildcards",
               {'a', '/', 'b', '\\', 'c', ':', '*', '?', '"', '<', '>', '|'},
               "a_b_c_______"},
        ToFile{"control_and_high_bytes", {'x', 0x0A, 0x1B, 0x7F, 0xC3}, "x____"},
        ToFile{"spaces_and_dots_at_the_ends", {' ', '.', 'G', 'A', 'M', 'E', '.', ' '}, "GAME"},
        ToFile{"one_space", {' '}, std::nullopt},
        ToFile{"only_replaced", {0x1B, '/'}, std::nullopt},
        ToFile{"dots", {'.', '.'}, std::nullopt},
        ToFile{"windows_device", {'c', 'o', 'n'}, std::nullopt},
        ToFile{"windows_device_with_extension", {'L', 'P', 'T', '1', '.', 'x'}, std::nullopt},
        ToFile{"not_a_device", {'C', 'O', 'M', '0'}, "COM0"}),
    test::CaseName{});

}  // namespace
}  // namespace vorlind
