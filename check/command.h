#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "file_system.h"
#include "journal.h"

namespace vorlind::check {

// The whole command: its arguments (without the program's name) in, its output out; returns the
// exit status. Usage errors go to `err` with status 2. Repairs and undos are journalled in
// `journalFile`. With `progress` (the output is a terminal) a long recording's reading shows
// how far it has come.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FileSystem& fs = platformFileSystem(), const NativeName& journalFile = journalPath(),
               bool progress = false);

// What the program ends with once its output is written: a standard output that could not take
// it (a full disk, a closed stream) turns any status into 2, said on standard error.
int finishOutput(int status, std::ostream& out, std::ostream& err);

// The program from its arguments to its exit status: the command, its output finished, and
// memory that runs out said in words (status 2) rather than an abort.
int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool terminal = false);

}  // namespace vorlind::check
