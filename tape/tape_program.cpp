/*
 * Converts between CAS files and tape programs. tapeProgram checks a file's length, tape header
 * and file type, then takes the program bytes after the 144-byte header, along with type and
 * autorun bytes from fixed header offsets. casFileOf goes the other way: it places a program
 * header read from tape and the program after a zeroed header, then sets the size fields from the
 * total length.
 */
#include "tape_program.h"

#include <algorithm>

#include "header.h"
#include "tape_file.h"
#include "tape_format.h"

namespace vorlind {

namespace {

// Offsets in the CAS file's 144-byte header (MAME: header[0x81], [0x82], [0x83], [0x84]).
constexpr std::size_t kCasTypeOffset = 0;        // 0x11 a program file, 0x01 a buffered one
constexpr std::size_t kProgramTypeOffset = 129;  // the program's type
constexpr std::size_t kAutorunOffset = 132;

}  // namespace

const char* notRecordableReason(NotRecordable why) {
    switch (why) {
        case NotRecordable::NotATape:
            return "not a tape";
        case NotRecordable::TooShort:
            return "too short for a tape header";
        case NotRecordable::TooLong:
            return "too long for a tape";
        case NotRecordable::NoProgram:
            return "no program after the header";
        case NotRecordable::NotProgramFile:
            return "not a program file (type 0x11): its form on tape is not supported";
        case NotRecordable::TooManySectors:
            return "program longer than 65280 bytes: more than 255 sectors";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::variant<TapeProgram, NotRecordable> tapeProgram(std::span<const std::uint8_t> file) {
    const auto length = static_cast<std::int64_t>(file.size());
    // Both length checks come before the header is copied out of the file.
    if (length < kMinRepairableLength) return NotRecordable::TooShort;
    if (length > kMaxRepairableLength) return NotRecordable::TooLong;
    Header header{};
    std::copy_n(file.begin(), header.size(), header.begin());
    if (!isTapeFile(header, length)) return NotRecordable::NotATape;
    if (header[kCasTypeOffset] != kProgramFileType) return NotRecordable::NotProgramFile;
    const std::size_t after = file.size() - static_cast<std::size_t>(kHeaderSize);
    if (after == 0) return NotRecordable::NoProgram;
    const auto stated = static_cast<std::size_t>(programLength(sizeFields(header)));
    // Example: with 300 bytes after the header, a stated length of 200 takes 200 bytes. A stated
    // length of 0 or 500 takes all 300.
    const std::size_t n = stated >= 1 && stated <= after ? stated : after;
    // 255 sectors of 256 bytes is 65280. A program of 65281 bytes is refused.
    if (n > kMostSectors * kSectorBytes) return NotRecordable::TooManySectors;
    TapeProgram p;
    p.type = header[kProgramTypeOffset];
    p.autorun = header[kAutorunOffset];
    const auto from = file.begin() + kHeaderSize;
    p.bytes.assign(from, from + static_cast<std::ptrdiff_t>(n));
    return p;
}

std::vector<std::uint8_t> casFileOf(std::span<const std::uint8_t> programHeader,
                                    std::span<const std::uint8_t> program) {
    const auto header = static_cast<std::size_t>(kHeaderSize);
    // The buffer is zero-filled, so any header byte not written below stays 0.
    std::vector<std::uint8_t> cas(header + program.size(), 0);
    cas[0] = kProgramFileType;
    // The program header is right-aligned to end at offset 144, so it must be no longer than the
    // header. A 16-byte one fills 128 to 143, which puts its type at 129 and its autorun byte at
    // 132, the offsets tapeProgram reads.
    std::copy(programHeader.begin(), programHeader.end(),
              cas.begin() + static_cast<std::ptrdiff_t>(header - programHeader.size()));
    std::copy(program.begin(), program.end(), cas.begin() + static_cast<std::ptrdiff_t>(header));
    // The fields are set last, from the whole file's size. Example: a 300-byte program gives a
    // 444-byte file.
    putFields(cas, canonicalFields(static_cast<std::int64_t>(cas.size())));
    return cas;
}

}  // namespace vorlind
