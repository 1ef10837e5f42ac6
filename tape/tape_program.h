#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace vorlind {

// A CAS file and the program it holds, both ways: what goes on tape from a file, and the file of
// what came back from a tape.

// What a CAS file puts on tape: its program's bytes and the two bytes of its header that the
// tape's program header carries.
struct TapeProgram {
    std::uint8_t type = 0;     // the program's type, byte 129 of the file
    std::uint8_t autorun = 0;  // byte 132
    std::vector<std::uint8_t> bytes;
    // The name on tape, in TVC characters (tvc_text.h): a CAS file keeps none, so it is the
    // file's own name where one is recorded.
    std::vector<std::uint8_t> name{' '};
};

// Why a file gets no recording.
enum class NotRecordable {
    NotATape,        // does not begin with a tape header
    TooShort,        // below 144 bytes
    TooLong,         // above 65679 bytes
    NoProgram,       // nothing after the header
    NotProgramFile,  // a tape of type 0x01, or a header of zeros: not recorded here
    TooManySectors,  // more than 255 sectors of 256 bytes
};

// "not a tape", ...: a reason as the checker says it.
const char* notRecordableReason(NotRecordable why);

// The program a file puts on tape: the bytes after the 144-byte header, as many as the header's
// program length where that is at least 1 and fits in the file (a file padded after its program
// keeps the padding off the tape, as the TVC saved it), otherwise all of them.
std::variant<TapeProgram, NotRecordable> tapeProgram(std::span<const std::uint8_t> file);

// The other way: the CAS file of a program read from tape, its 16-byte program header as the tape
// carried it (empty where unknown: zeros), its size fields as the program's length says.
std::vector<std::uint8_t> casFileOf(std::span<const std::uint8_t> programHeader,
                                    std::span<const std::uint8_t> program);

}  // namespace vorlind
