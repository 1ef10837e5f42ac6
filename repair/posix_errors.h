#pragma once

namespace vorlind {

// The number each POSIX failure (an errno value) is reported as, by where it happened.
int openErrorNumber(int err);       // opening a file
int ioErrorNumber(int err);         // taking the status of, reading, writing or closing a file
int directoryErrorNumber(int err);  // opening or reading the working directory

}  // namespace vorlind
