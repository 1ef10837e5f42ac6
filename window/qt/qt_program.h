#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "ports.h"

namespace vorlind {

// The error report as a modal message box, and the end of the program.
class QtProgram final : public Program {
public:
    // Ends the process with the given status; the real one never returns. Tests inject one that
    // records the status instead.
    using Terminate = std::function<void(int status)>;

    QtProgram();
    explicit QtProgram(Terminate terminate);

    void setWindow(QWidget* window) { window_ = window; }

    void reportError(int number) override;
    void endAfterError() override { end(1); }
    bool ended() const override { return ended_; }
    // Closing the window: the program ends at once, asking nothing.
    void endNormally() { end(0); }

private:
    void end(int status);

    Terminate terminate_;
    QPointer<QWidget> window_;
    bool ended_ = false;
};

}  // namespace vorlind
