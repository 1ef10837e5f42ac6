#pragma once

#include <cstdlib>
#include <functional>
#include <utility>

#include "ports.h"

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

    void endAfterError() override { end(1); }
    bool ended() const override { return ended_; }
    // Closing the window: the program ends at once, asking nothing.
    void endNormally() { end(0); }

private:
    void end(int status) {
        ended_ = true;
        terminate_(status);
    }

    Terminate terminate_;
    bool ended_ = false;
};

}  // namespace vorlind
