#pragma once

#include <cstdint>

namespace vorlind {

// A failure as the system names it: an errno value on POSIX, a GetLastError value on Windows.
using SystemCode = std::int64_t;

// The number each system failure is reported as, by where it happened.
int openErrorNumber(SystemCode code);       // opening a file
int ioErrorNumber(SystemCode code);         // taking the status of, reading, writing, closing
int directoryErrorNumber(SystemCode code);  // opening or reading the working directory

}  // namespace vorlind
