#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "whole_file.h"

namespace vorlind {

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

// The bytes of the two blocks as the TVC writes them, each sector with its CRC.
std::vector<std::uint8_t> headerBlock(const TapeProgram& program);
std::vector<std::uint8_t> dataBlock(const TapeProgram& program);

// The TVC's tape checksum over bytes, bit by bit, least significant bit first.
std::uint16_t tapeCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

// The whole recording as a WAV file: 44.1 kHz, 16-bit mono PCM, at half of full scale, or at
// full scale when `loud`.
std::vector<std::uint8_t> tapeRecording(const TapeProgram& program, bool loud);

// What went on tape: the program bytes, and beside them what the file holds after its header
// and what its header's program length says, which differ where the header is wrong.
struct Recorded {
    std::size_t programBytes = 0;
    std::size_t bytesAfterHeader = 0;
    std::size_t statedLength = 0;
};

// Records the tape file `name` (in `folder`) as the WAV file `wav` of `out`, whole or not at all
// (OutputFolder::write). Returns what went on tape, or why nothing did; failures to read or write
// are RunErrors as that write's.
std::variant<Recorded, NotRecordable> recordTape(FileSystem& fs, const NativeName& name,
                                                 OutputFolder& out, const NativeName& wav,
                                                 bool replace, bool loud,
                                                 FolderHandle folder = FileSystem::kWorkingFolder);

// The recording's name for a tape file's: its bare name with the ".cas" suffix, in any letter
// case, replaced by ".wav" (added, where there is no such suffix).
NativeName wavName(const NativeName& name);

}  // namespace vorlind
