#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "file_system.h"
#include "journal_port.h"
#include "listing.h"

namespace vorlind {

inline constexpr const char* kSeparatorLine = "*************************";

// " <count>  Hiba javítva." — that many faults were repaired.
std::string summaryLine(std::size_t repaired);

// What a run tells whoever shows it, as it goes: the core drives the run and pushes each step.
class RunSink {
public:
    virtual ~RunSink() = default;
    // The file's check begins.
    virtual void fileStarted(std::size_t index) = 0;
    // Its bytes are written and the file closed without error.
    virtual void fileRepaired(std::size_t index) = 0;
    // After each file, between two: whether the run goes on (false: the window was closed).
    virtual bool afterFile() = 0;
};

// What became of a run.
struct RunOutcome {
    std::size_t repaired = 0;
    std::optional<int> error;  // the number the run stopped with
    bool stopped = false;      // the sink asked to stop between two files
};

// The one user action: checks and repairs every listed file of the held `folder` in list
// order, telling `sink` each step. A folder read only in part is never run; the first failure
// stops the run, the journal's records of the files written so far flushed; the journal goes
// onto the disk once, at the end of a run that went through.
RunOutcome Command3_Click(FileSystem& fs, Journal& journal, FolderHandle folder,
                          const Listing& listing, RunSink& sink);

}  // namespace vorlind
