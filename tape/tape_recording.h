#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "tape_format.h"
#include "tape_program.h"
#include "whole_file.h"

namespace vorlind {

// The bytes of the two blocks as the TVC writes them, each sector with its CRC.
std::vector<std::uint8_t> headerBlock(const TapeProgram& program);
std::vector<std::uint8_t> dataBlock(const TapeProgram& program);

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
