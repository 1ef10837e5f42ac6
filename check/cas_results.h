#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"

namespace vorlind::check {

// What --cas finds, as values: what the printers show, and what a window would show.

// A recording as the results name it: with --merge, the first of the takes merged.
struct RecordingName {
    NativeName native;
    std::string shown;
    std::size_t takes = 1;
};

// One file a recording held, as read and written.
struct TapeRead {
    enum class State { Read, Damaged, Error };
    RecordingName recording;
    State state = State::Read;
    std::size_t place = 1;  // among the recording's files, from 1
    std::size_t files = 1;  // the recording's files
    NativeName cas;         // where it is written (or would be)
    bool written = false;
    std::size_t bytes = 0;
    // The tape's own name (printable ASCII, other bytes as \xNN) and program length, where the
    // header block was read.
    std::optional<std::string> tapeName;
    std::optional<int> programLength;
    int sectors = -1;  // the data block's, where known
    std::vector<int> unreadable;
    bool headerBlock = false;  // read right, not on an unconfirmed retry's word
    std::optional<int> endsInSector;
    std::string damage;   // what is wrong, in words, where it is not whole
    int error = 0;        // the write's error, where it failed
    std::string failure;  // that failure in words
};

// A recording that gave no file: why ("no tape signal", "not a WAV recording", takes not of one
// tape).
struct RecordingNotRead {
    RecordingName recording;
    std::string reason;
};

// A folder of recordings that could not be read whole.
struct RecordingFolderError {
    NativeName native;
    std::string shown;
    int error = 0;
};

struct CasSummary {
    std::size_t recordings = 0, read = 0, damaged = 0, notRead = 0, failed = 0;
    bool keepDamaged = false;  // the next step need not suggest it
};

// Where --cas pushes its results as it goes.
class CasSink {
public:
    virtual ~CasSink() = default;
    virtual void read(const TapeRead& r) = 0;
    virtual void notRead(const RecordingNotRead& r) = 0;
    virtual void folderError(const RecordingFolderError& e) = 0;
    virtual void summary(const CasSummary& s) = 0;
};

}  // namespace vorlind::check
