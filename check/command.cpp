/*
 * Runs vorlind-check from its argument list to its exit status. runCommand parses the arguments
 * into one Invocation and answers help, version and usage errors at once; otherwise it opens the
 * journal and hands the history, undo, --cas or check options to their own runner. runCheck checks
 * every path through checkPaths, feeding each row to a Tally and to the table or JSON printer, and
 * prints the summary even when the journal fails. runProgram wraps runCommand, turning memory that
 * runs out into status 2, and finishOutput makes a standard output that failed give 2 too.
 */
#include "command.h"

#include <algorithm>
#include <new>
#include <optional>
#include <variant>

#include "check.h"
#include "errors.h"
#include "journal_commands.h"
#include "options.h"
#include "printers.h"
#include "read_tapes.h"
#include "report.h"
#include "shown_name.h"
#include "version.h"

namespace vorlind::check {

namespace {

constexpr const char* kUsage =
    "Usage: vorlind-check [--recursive] [--json] [--problems] [--repair] [PATH...]\n"
    "       vorlind-check [--recursive] [--json] --undo PATH...\n"
    "       vorlind-check [--recursive] [--json] --history [PATH...]\n"
    "       vorlind-check [--recursive] [--json] [--repair] [--force] [--loud]\n"
    "                     --wav OUTDIR PATH...\n"
    "       vorlind-check [--recursive] [--json] [--force] [--merge] [--keep-damaged]\n"
    "                     --cas OUTDIR PATH...\n"
    "Checks the header of TVC tape files (.cas) against their length, and says of\n"
    "each file what a repair would do; writes nothing unless --repair is given.\n"
    "\n"
    "PATH is a folder (its .cas files, as the Vorlind window lists them) or a file;\n"
    "with none, the current folder.\n"
    "\n"
    "  --recursive  also check the sub-folders of each folder (links to folders are\n"
    "               not followed)\n"
    "  --json       one JSON object a file, one a line, instead of the table\n"
    "  --problems   list only the files that need repair or are in error (the\n"
    "               summary still counts every file)\n"
    "  --repair     rewrite the five size fields of each file that needs it, as the\n"
    "               window does, and go on after a file that fails; each repair is\n"
    "               journalled first\n"
    "  --undo       take back the newest repair not yet undone of each file PATH\n"
    "               names (a file, or the files of a folder), where the file still\n"
    "               holds what the repair wrote\n"
    "  --history    the journal's records of the files PATH names (all when none)\n"
    "  --wav OUTDIR record each tape as OUTDIR/NAME.wav, a recording a TVC loads\n"
    "               (after the check, and the repair with --repair); the CAS files\n"
    "               are only read\n"
    "  --force      with --wav or --cas: replace a file that is there\n"
    "  --loud       with --wav: record at full scale instead of half\n"
    "  --cas OUTDIR read the tape files on recordings (PATH: WAV, FLAC, MP3 or Ogg\n"
    "               files, or folders of them) into OUTDIR/NAME.cas, NAME-2.cas...;\n"
    "               a file is written only when every sector of it reads right\n"
    "  --merge      with --cas: the recordings are takes of one tape; each sector\n"
    "               is taken from any take it reads right in\n"
    "  --keep-damaged  with --cas: write a damaged file too, its unreadable sectors\n"
    "               as zeros\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "States: sound, repair (padded, program-length, blocks, both), repaired,\n"
    "not-a-tape, too-short, too-long, error (with the error number).\n"
    "Exit status: 0 every file sound or no tape (with --repair: every repair done);\n"
    "1 some file needs repair; 2 some file too short, too long or in error, or a\n"
    "usage error. With --undo: 0 every file restored, or nothing to undo; 1 some\n"
    "file kept as it is; 2 an error. With --wav: 0 every file recorded; 2 not.\n"
    "With --cas: 0 every recording gave its files whole; 2 not.\n"
    "\n"
    "The journal: VORLIND_JOURNAL when set, else\n"
    "$XDG_STATE_HOME/vorlind/repairs.jsonl (~/.local/state/vorlind/repairs.jsonl;\n"
    "%LOCALAPPDATA%\\Vorlind\\repairs.jsonl on Windows).\n";

// Every usage error ends with status 2, the same as a check with a file in error.
int usageError(std::ostream& err, const std::string& message) {
    err << "vorlind-check: " << message << "\nTry 'vorlind-check --help'.\n";
    return 2;
}

// The folder the recordings (or the tape files read back) go to, made before anything else;
// false, said on `err`, where it cannot be.
bool makeOutput(std::optional<OutputFolder>& output, FileSystem& fs, const NativeName& outdir,
                std::ostream& err) {
    try {
        // If the folder cannot be made, emplace throws and `output` is left empty.
        output.emplace(fs, outdir);
        return true;
    } catch (const RunError& e) {
        err << "vorlind-check: cannot make the folder " << printable(outdir) << ": "
            << errorText(e.number()) << '\n';
        return false;
    }
}

// The check (with --repair and --wav): a row a file, a table or JSON, the summary.
int runCheck(CheckOptions options, std::ostream& out, std::ostream& err, FileSystem& fs,
             FileJournal& journal) {
    // With no PATH, the folder it is run in, as the window works on the one it is started in.
    if (options.paths.empty()) options.paths.push_back(".");
    std::optional<OutputFolder> output;
    // The output folder is made before any file is checked, so a bad OUTDIR ends the run with 2
    // and nothing checked or repaired.
    if (options.wavFolder && !makeOutput(output, fs, *options.wavFolder, err)) return 2;
    TextPrinter text(out, options.wavFolder.has_value());
    JsonPrinter json(out);
    // Both printers are built, and only the chosen one is written to.
    CheckSink& sink = options.json ? static_cast<CheckSink&>(json) : text;
    Tally tally;
    const auto found = [&](Row row) {
        tally.add(row);
        // The summary counts every file; the rows may leave out those with nothing to do.
        const RowState state = rowState(row);
        if (options.problems && (state == RowState::Sound || state == RowState::NotATape)) return;
        sink.row(row);
    };
    int status = 0;
    try {
        checkPaths(fs, journal, options, found, output ? &*output : nullptr);
        // Flushed inside the try, so a JournalError from the flush is reported like one from a
        // repair.
        journal.flush();
    } catch (const JournalError& e) {
        // No file is written without its record: the files after this one are left unchecked.
        status = journalFailure(err, "write", journal.path(), e);
    }
    // The summary still comes after a journal failure, counting the rows handed on before it.
    sink.summary(tally);
    out.flush();
    // The higher status wins. With --wav the recording status takes the place of the check's, so a
    // file that only needs repair gives 0 when recorded; a journal failure gives 2 either way.
    return std::max(status, options.wavFolder ? tally.recordingStatus() : tally.exitStatus());
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileSystem& fs, const NativeName& journalFile, bool progress) {
    // Help, version and usage errors are answered before the FileJournal is made.
    Invocation invocation = parseArguments(args);
    if (std::holds_alternative<ShowHelp>(invocation)) {
        out << kUsage;
        return 0;
    }
    if (std::holds_alternative<ShowVersion>(invocation)) {
        out << "vorlind-check " << kVersion << '\n';
        return 0;
    }
    if (const auto* usage = std::get_if<UsageError>(&invocation))
        return usageError(err, usage->message);
    // Made for every remaining mode: history needs only its path, while undo and a repairing check
    // append to it.
    FileJournal journal(fs, journalFile);
    if (const auto* history = std::get_if<HistoryOptions>(&invocation))
        return runHistory(*history, out, err, fs, journal.path());
    if (auto* undo = std::get_if<UndoOptions>(&invocation)) {
        // With no PATH, undo and --cas take the current folder, as the check does.
        if (undo->paths.empty()) undo->paths.push_back(".");
        return runUndo(*undo, out, err, fs, journal);
    }
    if (auto* cas = std::get_if<CasOptions>(&invocation)) {
        if (cas->paths.empty()) cas->paths.push_back(".");
        // Only the --cas reading shows progress.
        cas->progress = progress;
        std::optional<OutputFolder> output;
        // As with --wav, the folder is made before any recording is read; failing that, status 2.
        if (!makeOutput(output, fs, cas->folder, err)) return 2;
        return readTapes(*cas, out, fs, *output);
    }
    // Whatever invocation is left is taken as the check's options, moved out of the variant.
    return runCheck(std::get<CheckOptions>(std::move(invocation)), out, err, fs, journal);
}

int finishOutput(int status, std::ostream& out, std::ostream& err) {
    // Flushed first, so output still buffered is tested too; a stream that failed at any earlier
    // write still tests false here.
    out.flush();
    if (out) return status;
    err << "vorlind-check: cannot write the output\n";
    err.flush();
    return 2;
}

int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool terminal) {
    int status;
    // Only std::bad_alloc is caught here; the output is flushed before the message so what was
    // printed stays ahead of it.
    try {
        status = runCommand(args, out, err, platformFileSystem(), journalPath(), terminal);
    } catch (const std::bad_alloc&) {
        out.flush();
        err << "vorlind-check: out of memory\n";
        status = 2;
    }
    // finishOutput can still turn the status into 2 if standard output failed.
    return finishOutput(status, out, err);
}

}  // namespace vorlind::check
