#include "command.h"

#include <algorithm>
#include <new>

#include "check.h"
#include "errors.h"
#include "journal_commands.h"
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

int usageError(std::ostream& err, const std::string& message) {
    err << "vorlind-check: " << message << "\nTry 'vorlind-check --help'.\n";
    return 2;
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileSystem& fs, const NativeName& journalFile, bool progress) {
    Options options;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
            options.paths.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--version") {
            out << "vorlind-check " << kVersion << '\n';
            return 0;
        } else if (a == "--recursive") {
            options.recursive = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--repair" || a == "--undo" || a == "--history") {
            const Options::Mode mode = a == "--repair" ? Options::Mode::Repair
                                       : a == "--undo" ? Options::Mode::Undo
                                                       : Options::Mode::History;
            if (options.mode != Options::Mode::Check && options.mode != mode)
                return usageError(err, "--repair, --undo and --history go one at a time");
            options.mode = mode;
        } else if (a == "--problems") {
            options.problems = true;
        } else if (a == "--wav") {
            if (i + 1 == args.size() || args[i + 1].empty())
                return usageError(err, "--wav needs an OUTDIR");
            options.wavFolder = args[++i];
        } else if (a == "--cas") {
            if (i + 1 == args.size() || args[i + 1].empty())
                return usageError(err, "--cas needs an OUTDIR");
            options.casFolder = args[++i];
        } else if (a == "--merge") {
            options.merge = true;
        } else if (a == "--keep-damaged") {
            options.keepDamaged = true;
        } else if (a == "--force") {
            options.force = true;
        } else if (a == "--loud") {
            options.loud = true;
        } else {
            return usageError(err, "unknown option '" + terminalSafe(a) + "'");
        }
    }
    if (options.loud && !options.wavFolder) return usageError(err, "--loud goes with --wav");
    if (options.force && !options.wavFolder && !options.casFolder)
        return usageError(err, "--force goes with --wav or --cas");
    if ((options.merge || options.keepDamaged) && !options.casFolder)
        return usageError(err, "--merge and --keep-damaged go with --cas");
    if (options.casFolder &&
        (options.wavFolder || options.problems || options.mode != Options::Mode::Check))
        return usageError(err,
                          "--cas goes alone, with --recursive, --json, --force, --merge "
                          "and --keep-damaged");
    const bool journalOnly =
        options.mode == Options::Mode::Undo || options.mode == Options::Mode::History;
    if (options.wavFolder && journalOnly)
        return usageError(err, "--wav goes with the check or --repair");
    FileJournal journal(fs, journalFile);
    if (options.mode == Options::Mode::History)
        return runHistory(options, out, err, fs, journal.path());
    // With no PATH, the folder it is run in, as the window works on the one it is started in.
    if (options.paths.empty()) options.paths.push_back(".");
    if (options.mode == Options::Mode::Undo) return runUndo(options, out, err, fs, journal);
    // The folder the recordings (or the tape files read back) go to, made before anything else.
    std::optional<OutputFolder> output;
    if (const auto& outdir = options.casFolder ? options.casFolder : options.wavFolder) {
        try {
            output.emplace(fs, *outdir);
        } catch (const RunError& e) {
            err << "vorlind-check: cannot make the folder " << printable(*outdir) << ": "
                << errorText(e.number()) << '\n';
            return 2;
        }
    }
    if (options.casFolder) {
        options.progress = progress;
        return readTapes(options, out, fs, *output);
    }

    Tally tally;
    if (!options.json && !options.wavFolder) out << tableHeading();
    const auto found = [&](Row row) {
        tally.add(row);
        // The summary counts every file; the rows may leave out those with nothing to do.
        const RowState state = rowState(row);
        if (options.problems && (state == RowState::Sound || state == RowState::NotATape)) return;
        if (options.json) {
            out << jsonLine(row) << '\n';
        } else if (options.wavFolder) {
            out << recordingLine(row) << '\n';
        } else {
            out << tableRow(row);
        }
    };
    int status = 0;
    try {
        checkPaths(fs, journal, options, found, output ? &*output : nullptr);
        journal.flush();
    } catch (const JournalError& e) {
        // No file is written without its record: the files after this one are left unchecked.
        status = journalFailure(err, "write", journal.path(), e);
    }
    if (options.wavFolder) {
        if (!options.json) out << tally.recordingSummary() << '\n';
        out.flush();
        return std::max(status, tally.recordingStatus());
    }
    if (!options.json) out << tableSummary(tally.summary());
    out.flush();
    return std::max(status, tally.exitStatus());
}

int finishOutput(int status, std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) return status;
    err << "vorlind-check: cannot write the output\n";
    err.flush();
    return 2;
}

int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool terminal) {
    int status;
    try {
        status = runCommand(args, out, err, platformFileSystem(), journalPath(), terminal);
    } catch (const std::bad_alloc&) {
        out.flush();
        err << "vorlind-check: out of memory\n";
        status = 2;
    }
    return finishOutput(status, out, err);
}

}  // namespace vorlind::check
