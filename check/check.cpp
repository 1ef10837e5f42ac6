/*
 * Checks each tape file the given paths name and turns it into a Row, repairing and recording it
 * as the options ask, then counts the rows for the summary and the exit status. A Walk wraps a
 * PathWalk whose callbacks send each file found to file() and each unreadable folder to
 * folderError(). file() reads and judges the header, writes the repair through the journal, calls
 * record() for the WAV, and hands the row to the caller's callback. A JournalError ends the walk
 * only after its file's row has been handed on. rowState maps a Row to its printed state, and
 * Tally counts rows by that state and, for repair and repaired, by reason.
 */
#include "check.h"

#include <unordered_set>

#include "errors.h"
#include "journal.h"
#include "json.h"
#include "listing.h"
#include "path_walk.h"
#include "recording_format.h"
#include "shown_name.h"
#include "tape_recording.h"

namespace vorlind::check {

namespace {

// Holds the caller's journal, options and callback by reference, so these must outlive it;
// checkPaths keeps one for a single call.
class Walk {
public:
    Walk(FileSystem& fs, Journal& journal, const CheckOptions& o,
         const std::function<void(Row)>& found, OutputFolder* output)
        : fs_(fs),
          journal_(journal),
          options_(o),
          found_(found),
          output_(output),
          walk_(
              fs, o.recursive, kTapeExtensions,
              [this](FoundFile f) {
                  file(f.held, f.name, std::move(f.native), std::move(f.shown));
              },
              [this](const NativeName& native, const std::string& shown, int number) {
                  folderError(native, shown, number);
              }) {}

    void path(const NativeName& p) { walk_.path(p); }

private:
    using Handle = FolderHandle;

    void folderError(const NativeName& native, const std::string& shown, int number) {
        // A folder's row carries only its path, error and folder flag; with no state, rowState
        // counts it as an error.
        Row row;
        row.path = shown;
        // Only a name that is not valid UTF-8 gets its exact bytes in base64, so the row still
        // says what opens it.
        if (!isValidUtf8(native)) row.pathBase64 = toBase64(exactNameBytes(native));
        row.error = number;
        row.folder = true;
        found_(std::move(row));
    }

    // `name` in the folder `held`, which `native` names from the working folder; `shown`: how
    // the path reads, when it differs from the native one.
    void file(Handle held, const NativeName& name, NativeName native,
              std::optional<std::string> shown) {
        Row row;
        // Kept so the row, with its error, can be handed on before the journal failure is thrown
        // again to stop the walk.
        std::optional<JournalError> journalFailed;
        try {
            // A RunError from reading the header leaves the row with no state; one from the repair
            // keeps the judged state but sets the error; rowState counts both as error.
            const Checked checked = readHeader(fs_, name, held);
            const std::int64_t length = checked.status.length;
            row.length = length;
            row.before = sizeFields(checked.header);
            const Verdict v = judge(checked.header, length);
            row.state = v.state;
            row.reason = v.reason;
            // A recording given where a tape is asked for: said so, not taken for a long tape.
            if (v.state != State::Sound && v.state != State::NeedsRepair) {
                row.recording = reader::recordingFormat(checked.header);
                if (row.recording) row.state = State::NotATape;
            }
            if (v.state == State::NeedsRepair) {
                // The fields a repair would write are filled in with or without --repair, so the
                // output can show them.
                row.after = canonicalFields(length);
                if (options_.repair) {
                    // The very steps the window takes, checks included.
                    writeCanonical(fs_, journal_, name, checked, held);
                    // Set only once writeCanonical returns; a repair that throws leaves repaired
                    // false and sets the error.
                    row.repaired = true;
                }
            }
        } catch (const JournalError& e) {
            // Handled ahead of RunError so that the journal failure itself is kept for rethrowing.
            row.error = e.number();
            journalFailed = e;
        } catch (const RunError& e) {
            row.error = e.number();
        }
        if (output_) {
            if (journalFailed) {
                row.notRecorded = errorText(row.error) + ": the journal could not be written";
            } else {
                record(held, name, native, row);
            }
        }
        // Done before the path is set, as the next line may move `native` away.
        if (!isValidUtf8(native)) row.pathBase64 = toBase64(exactNameBytes(native));
        row.path = shown ? std::move(*shown) : std::move(native);
        found_(std::move(row));
        if (journalFailed) throw *journalFailed;
    }

    // After the check (and a repair), never instead of it: the CAS file is only read here.
    void record(Handle held, const NativeName& name, const NativeName& native, Row& row) {
        // A file that could not be read or repaired is not recorded; its error is given as the
        // reason.
        if (row.error != 0) {
            row.notRecorded = errorText(row.error);
            return;
        }
        if (row.recording) {
            row.notRecorded = "a " + *row.recording + " recording, not a tape";
            return;
        }
        // The WAV's name comes from the file's own path, and output_ places it in the output
        // folder; that placed name is what the row shows.
        const NativeName wavFile = wavName(native);
        const NativeName wav = output_->path(wavFile);
        try {
            const auto done =
                recordTape(fs_, name, *output_, wavFile, options_.force, options_.loud, held);
            if (const auto* why = std::get_if<NotRecordable>(&done)) {
                row.notRecorded = notRecordableReason(*why);
                return;
            }
            row.recorded = std::get<Recorded>(done);
            row.wav = shownName(wav);
            if (!isValidUtf8(wav)) row.wavBase64 = toBase64(exactNameBytes(wav));
        } catch (const WrittenThisRun&) {
            // Two files of one name in different folders (or in another letter case, on a file
            // system blind to it) map to one WAV: --force replaces what was there before the
            // run, never what the run recorded itself.
            row.recordError = kFileExists;
            row.notRecorded = errorText(kFileExists) + " (recorded in this run from another file)";
        } catch (const UnfinishedFile& e) {
            row.recordError = e.number();
            row.notRecorded = errorText(e.number()) +
                              (e.removed() ? " (the unfinished recording was removed)"
                                           : " (an unfinished recording is left beside it, named "
                                             ".vorlind-*.part)");
        } catch (const RunError& e) {
            row.recordError = e.number();
            row.notRecorded = errorText(e.number());
            // Only an existing file met here suggests --force; one written in this run was caught
            // above and gets no such hint.
            if (e.number() == kFileExists) row.notRecorded += " (--force replaces it)";
        }
    }

    FileSystem& fs_;
    Journal& journal_;
    const CheckOptions& options_;
    const std::function<void(Row)>& found_;
    OutputFolder* output_;  // where --wav records, held from the start
    PathWalk walk_;
};

// The states by number, in the order the summary gives them.
constexpr std::size_t kRepair = static_cast<std::size_t>(RowState::Repair);
constexpr std::size_t kRepaired = static_cast<std::size_t>(RowState::Repaired);
constexpr std::size_t kTooShort = static_cast<std::size_t>(RowState::TooShort);
constexpr std::size_t kTooLong = static_cast<std::size_t>(RowState::TooLong);
constexpr std::size_t kError = static_cast<std::size_t>(RowState::Error);

// Indexed by RowState's value, so it must keep the enum's order: Sound is 0, Error is 6.
constexpr const char* kStateNames[Tally::kStates] = {
    "sound", "repair", "repaired", "not-a-tape", "too-short", "too-long", "error"};

std::size_t stateIndex(const Row& row) {
    return static_cast<std::size_t>(rowState(row));
}

// The states whose rows count their reasons too, and where in Tally's table of reasons.
constexpr bool hasReasons(std::size_t state) {
    return state == kRepair || state == kRepaired;
}

constexpr std::size_t reasonRow(std::size_t state) {
    // Repair rows go in row 0, repaired ones in row 1; called only for those two states.
    return state == kRepair ? 0 : 1;
}

}  // namespace

RowState rowState(const Row& row) {
    // An error wins over everything, even a state already judged: a repair whose write failed is
    // error, not repair or repaired.
    if (row.error != 0 || !row.state) return RowState::Error;
    if (row.repaired) return RowState::Repaired;
    switch (*row.state) {
        case State::Sound:
            return RowState::Sound;
        case State::NeedsRepair:
            return RowState::Repair;
        case State::NotATape:
            return RowState::NotATape;
        case State::TooShort:
            return RowState::TooShort;
        case State::TooLong:
            return RowState::TooLong;
    }
    return RowState::Error;
}

const char* stateName(const Row& row) {
    return kStateNames[stateIndex(row)];
}

const char* reasonName(Reason reason) {
    switch (reason) {
        case Reason::Padded:
            return "padded";
        case Reason::ProgramLength:
            return "program-length";
        case Reason::Blocks:
            return "blocks";
        case Reason::Both:
            return "both";
        case Reason::None:
            break;
    }
    return nullptr;
}

void checkPaths(FileSystem& fs, Journal& journal, const CheckOptions& options,
                const std::function<void(Row)>& found, OutputFolder* recordings) {
    Walk walk(fs, journal, options, found, recordings);
    for (const NativeName& p : options.paths) walk.path(p);
}

void Tally::add(const Row& row) {
    const std::size_t state = stateIndex(row);
    ++counts_[state];
    // The reason is counted by its Reason value, so kReasons must cover every value.
    if (hasReasons(state)) ++reasons_[reasonRow(state)][static_cast<std::size_t>(row.reason)];
    // A folder that could not be read whole is a row but no file.
    if (!row.folder) ++files_;
    if (row.wav) ++recorded_;
}

std::string Tally::recordingSummary() const {
    // With 1 file and 1 recorded: "1 file: 1 recorded"; the not-recorded part appears only when
    // some file was not.
    std::string s = std::to_string(files_) + (files_ == 1 ? " file: " : " files: ");
    s.append(std::to_string(recorded_)).append(" recorded");
    if (recorded_ != files_)
        s.append(", ").append(std::to_string(files_ - recorded_)).append(" not recorded");
    return s;
}

std::string Tally::summary() const {
    // Folder rows are counted in their state but not in files_, so the number of files may be less
    // than the states' counts added up.
    std::string s = std::to_string(files_) + (files_ == 1 ? " file" : " files");
    const char* separator = ": ";
    for (std::size_t i = 0; i < kStates; ++i) {
        if (counts_[i] == 0) continue;
        s.append(separator).append(std::to_string(counts_[i])).append(" ").append(kStateNames[i]);
        separator = ", ";
        if (!hasReasons(i)) continue;
        // open is " (" until a reason is written, then ", "; a closing bracket follows only if one
        // was. With 17 repair rows, 9 padded and none else: "17 repair (9 padded)".
        const char* open = " (";
        for (std::size_t r = 0; r < kReasons; ++r) {
            const std::size_t n = reasons_[reasonRow(i)][r];
            const char* name = reasonName(static_cast<Reason>(r));
            if (n == 0 || !name) continue;
            s.append(open).append(std::to_string(n)).append(" ").append(name);
            open = ", ";
        }
        if (open[0] == ',') s += ')';
    }
    return s;
}

int Tally::exitStatus() const {
    // Too short, too long or in error gives 2 whatever else; repairs still to be done give 1;
    // repaired rows, like sound and not-a-tape, give 0.
    if (counts_[kTooShort] + counts_[kTooLong] + counts_[kError] > 0) return 2;
    return counts_[kRepair] > 0 ? 1 : 0;
}

}  // namespace vorlind::check
