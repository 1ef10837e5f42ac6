#pragma once

#include "errors.h"

namespace vorlind {

// The number each system failure is reported as, by where it happened; one file a platform.
int openErrorNumber(SystemCode code);       // opening a file
int ioErrorNumber(SystemCode code);         // taking the status of, reading, writing, closing
int directoryErrorNumber(SystemCode code);  // opening or reading a directory

// The error to raise for a system failure: its number, with the system's code beside it.
inline RunError openError(SystemCode code) {
    return RunError(openErrorNumber(code), code);
}
inline RunError ioError(SystemCode code) {
    return RunError(ioErrorNumber(code), code);
}
inline RunError directoryError(SystemCode code) {
    return RunError(directoryErrorNumber(code), code);
}
// Creating the journal or a folder of its path: as an open, except that a name not found there
// is a file standing where a folder should (or a folder gone from under it), and a full disk is
// said as such.
inline RunError createError(SystemCode code) {
    if (ioErrorNumber(code) == kDiskFull) return RunError(kDiskFull, code);
    const int n = openErrorNumber(code);
    return RunError(n == kFileNotFound ? kPathFileAccess : n, code);
}

}  // namespace vorlind
