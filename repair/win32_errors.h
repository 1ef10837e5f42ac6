#pragma once

namespace vorlind {

// The number each Windows failure (a GetLastError value) is reported as, by where it happened.
int openErrorNumber(unsigned long err);       // opening a file
int ioErrorNumber(unsigned long err);         // taking the status of, reading, writing, closing
int directoryErrorNumber(unsigned long err);  // opening or reading the working directory

}  // namespace vorlind
