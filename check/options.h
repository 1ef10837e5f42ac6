#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "file_system.h"

namespace vorlind::check {

// What the check takes, and --repair and --wav with it.
struct CheckOptions {
    bool repair = false;  // rewrite the size fields of each file that needs it
    bool recursive = false;
    bool json = false;
    bool problems = false;  // list only the files that need repair or are in error
    std::vector<NativeName> paths;
    // --wav: each tape recorded as a WAV file in this folder, after the check (and repair).
    std::optional<NativeName> wavFolder = std::nullopt;
    bool force = false;  // replace a WAV that is there
    bool loud = false;   // at full scale
};

// What --cas takes: the tape files on the recordings PATHs name, written into `folder`.
struct CasOptions {
    NativeName folder;
    bool recursive = false;
    bool json = false;
    bool force = false;        // replace a CAS file that is there
    bool merge = false;        // the recordings are takes of one tape
    bool keepDamaged = false;  // write a damaged file too, its unreadable sectors as zeros
    bool progress = false;     // the output is a terminal: show how far a long recording is read
    std::vector<NativeName> paths;
};

// What --undo and --history take.
struct JournalOptions {
    bool recursive = false;
    bool json = false;
    std::vector<NativeName> paths;
};
struct UndoOptions : JournalOptions {};
struct HistoryOptions : JournalOptions {};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    std::string message;  // "--loud goes with --wav", ...
};

// A command line read: the command it asks for with its options, or why it cannot be run.
using Invocation = std::variant<ShowHelp, ShowVersion, UsageError, CheckOptions, CasOptions,
                                UndoOptions, HistoryOptions>;
Invocation parseArguments(const std::vector<std::string>& args);

}  // namespace vorlind::check
