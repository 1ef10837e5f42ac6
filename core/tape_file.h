#pragma once

#include <optional>
#include <vector>

#include "file_system.h"
#include "header.h"
#include "journal_port.h"

namespace vorlind {

// What one read of a file found: which file it was, its length, and its header.
struct Checked {
    FileStatus status;
    Header header{};  // bytes past the end of a short file read as 0
};

// Opens the file for reading only, takes its status and reads its header in one go, and closes
// it: a sound file is never opened for writing, so a read-only one passes and its time stays.
Checked readHeader(FileSystem& fs, const NativeName& name,
                   FolderHandle folder = FileSystem::kWorkingFolder);

// What a file's header says of it.
enum class State {
    Sound,        // both rules hold
    NeedsRepair,  // a tape whose fields do not state its length
    NotATape,     // fails a rule, but the five positions are the file's own data
    TooShort,     // below 144 bytes: no header can state the length (error 6)
    TooLong,      // above 65679 bytes: likewise
};

// Why a tape needs repair.
enum class Reason {
    None,
    Padded,         // the header agrees with itself, but the file is longer (record padding)
    ProgramLength,  // only the size rule fails
    Blocks,         // only the block rule fails
    Both,           // both fail, and not as padding
};

struct Verdict {
    State state;
    Reason reason = Reason::None;
};

Verdict judge(const Header& header, std::int64_t length);

// Writes the canonical fields for the checked length into the very file that was checked, once
// the journal holds its record. The name leading elsewhere, the length changed or the header
// rewritten since the check: RunError(75), nothing written. The journal failing: its error,
// nothing written. The length changed during the writes: RunError(57). The record names the
// file by where its folder is at that moment, whatever the run was given.
void writeCanonical(FileSystem& fs, Journal& journal, const NativeName& name,
                    const Checked& checked, FolderHandle folder = FileSystem::kWorkingFolder);

// A whole tape file, read through the handle that is to write it: at most 65,679 bytes.
struct WholeFile {
    FileStatus status;
    std::vector<std::uint8_t> bytes;
    Header header() const;
};
// RunError(75) when the length is not the status's (the file cut or grown meanwhile).
WholeFile readWhole(OpenFile& file);

// The bytes with `fields` in their five places.
void putFields(std::vector<std::uint8_t>& bytes, const SizeFields& fields);

// The last step of every write of the five fields, into a file open for writing whose header
// was just read through it and found as expected: the record into the journal, then the
// record's `after` fields in place, program length first; then, where `modified` is given, the
// file's modification time set to it; then the file closed. The length changed meanwhile
// (another program truncating or growing the file): RunError(57).
void writeRecorded(OpenFile& file, Journal& journal, const JournalRecord& record,
                   std::optional<std::int64_t> modified = std::nullopt);

}  // namespace vorlind
