#pragma once

#include <cstdlib>
#include <functional>
#include <utility>

#include "errors.h"
#include "journal_port.h"
#include "window_ports.h"

namespace vorlind {

// The end of the program, shared by every front end; each adds its own error box.
class EndingProgram : public Program {
public:
    // Ends the process with the given status; the real one never returns. Tests inject one that
    // records the status instead.
    using Terminate = std::function<void(int status)>;

    // Any file still open is closed by the system as the process goes; no window event is raised
    // on the way out, and nothing is asked or saved.
    EndingProgram() : EndingProgram([](int status) { std::_Exit(status); }) {}
    explicit EndingProgram(Terminate terminate) : terminate_(std::move(terminate)) {}

    void endAfterError() override { terminate_(1); }
    // Closing the window: the program ends at once, asking nothing.
    void endNormally() { terminate_(0); }

private:
    Terminate terminate_;
};

// Closing the window, in either toolkit: the run's records onto the disk, where a close came
// between two files (nothing is asked, so a failure to do so cannot be told either), then the
// program's end.
inline void closeWindow(Journal& journal, EndingProgram& program) {
    try {
        journal.flush();
    } catch (const RunError&) {
    }
    program.endNormally();
}

}  // namespace vorlind
