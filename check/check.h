#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "header.h"
#include "options.h"
#include "tape_file.h"
#include "tape_recording.h"

namespace vorlind::check {

// What was found of one file, or of a folder that could not be read whole.
struct Row {
    std::string path;  // as given or found, each name shown as the window shows it
    // The exact bytes of a path that is not text (UTF-16LE on Windows), in base64: what opens it.
    std::optional<std::string> pathBase64;
    std::optional<State> state;
    Reason reason = Reason::None;
    std::optional<std::int64_t> length;
    std::optional<SizeFields> before;
    std::optional<SizeFields> after;  // what a repair writes, for a file that needs one
    bool repaired = false;
    int error = 0;        // the error number, where something failed
    bool folder = false;  // the row of a folder that could not be read whole
    // A file that is a recording in this sound format ("WAV"), not a tape.
    std::optional<std::string> recording;
    // With --wav: the recording written and what went on tape, or why none was.
    std::optional<std::string> wav;
    std::optional<std::string> wavBase64;  // as pathBase64, where the WAV's name is not text
    Recorded recorded;
    std::string notRecorded;
    int recordError = 0;  // the error number where the recording failed (the file's was fine)
};

// What the output says of a row, in the order the summary counts them.
enum class RowState : std::size_t { Sound, Repair, Repaired, NotATape, TooShort, TooLong, Error };
RowState rowState(const Row& row);

// The state as the output names it: sound, repair, repaired, not-a-tape, too-short, too-long,
// error.
const char* stateName(const Row& row);
// padded, program-length, blocks, both; nothing for no reason.
const char* reasonName(Reason reason);

// Checks (and with `repair`, repairs, each write recorded in the journal first) every file the
// paths name, in the listing's order, and hands each row on as it is found. A folder's files
// come first, then its sub-folders. A journal that fails stops the walk: the file's row is handed
// on with its error, then the JournalError is thrown. With `recordings`, each tape is recorded
// there too (--wav).
void checkPaths(FileSystem& fs, Journal& journal, const CheckOptions& options,
                const std::function<void(Row)>& found, OutputFolder* recordings = nullptr);

// How many rows were found in each state.
class Tally {
public:
    void add(const Row& row);
    // "25 files: 6 sound, 17 repair (9 padded, 3 program-length, 1 blocks, 4 both), 2 not-a-tape":
    // the states that occur, in a fixed order, and the reasons of those to be repaired.
    std::string summary() const;
    // 0: every file sound or no tape (or, with `repair`, every repair done); 1: some file needs
    // repair; 2: some file too short, too long, or in error.
    int exitStatus() const;
    // With --wav: "25 files: 23 recorded, 2 not recorded"; 0 when every file was recorded, else 2.
    std::string recordingSummary() const;
    int recordingStatus() const { return recorded_ == files_ ? 0 : 2; }

    static constexpr std::size_t kStates = 7;   // sound ... error, as stateName names them
    static constexpr std::size_t kReasons = 5;  // Reason's values

private:
    std::size_t files_ = 0;
    std::size_t recorded_ = 0;
    std::size_t counts_[kStates] = {};
    std::size_t reasons_[2][kReasons] = {};  // of repair and repaired, by reason
};

}  // namespace vorlind::check
