#pragma once

#include "ports.h"

namespace vorlind {

// Checks the selected file's header against its length and repairs it when either rule fails.
// A failure is reported and ends the program.
void File1_Click(Ports& ports);

// The error trap: shows the number over the window as it stands, then ends the program.
void stopWithError(Ports& ports, int number);

}  // namespace vorlind
