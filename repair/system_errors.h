#pragma once

#include "errors.h"

namespace vorlind {

// The number each system failure is reported as, by where it happened; one file a platform.
int openErrorNumber(SystemCode code);       // opening a file
int ioErrorNumber(SystemCode code);         // taking the status of, reading, writing, closing
int directoryErrorNumber(SystemCode code);  // opening or reading the working directory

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

}  // namespace vorlind
