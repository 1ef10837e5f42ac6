#include "command3_click.h"

#include "errors.h"
#include "file1_click.h"

namespace vorlind {

std::string summaryLine(std::size_t repaired) {
    std::string line(1, ' ');
    line.append(std::to_string(repaired)).append("  Hiba javítva.");
    return line;
}

RunOutcome Command3_Click(FileSystem& fs, Journal& journal, FolderHandle folder,
                          const Listing& listing, RunSink& sink) {
    RunOutcome outcome;
    // A folder read only in part must not end in a count that speaks for all of it.
    if (listing.error) {
        outcome.error = *listing.error;
        return outcome;
    }
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        sink.fileStarted(i);
        try {
            if (File1_Click(fs, journal, folder, listing.entries[i])) {
                ++outcome.repaired;
                sink.fileRepaired(i);
            }
        } catch (const RunError& e) {
            // The records of the files written so far go onto the disk before the program
            // ends; a failure to do so cannot be told over the error being told.
            try {
                journal.flush();
            } catch (const RunError&) {
            }
            outcome.error = e.number();
            return outcome;
        }
        if (!sink.afterFile()) {
            outcome.stopped = true;
            return outcome;
        }
    }
    // Once a run, not once a file: the records reached the system before each write, and only
    // a power cut could still lose them.
    try {
        journal.flush();
    } catch (const RunError& e) {
        outcome.error = e.number();
    }
    return outcome;
}

}  // namespace vorlind
