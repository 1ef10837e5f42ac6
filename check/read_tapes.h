#pragma once

#include <ostream>

#include "check.h"

namespace vorlind::check {

// --cas: reads the tape files on the recordings the paths name (WAV files, or the WAV files of
// folders) into CAS files in `into` (options.folder, held), one line (or JSON object) a file
// and a count; returns the exit status: 0 when every recording gave its files whole, else 2.
int readTapes(const CasOptions& options, std::ostream& out, FileSystem& fs, OutputFolder& into);

}  // namespace vorlind::check
