#pragma once

#include <QPointer>
#include <QWidget>

#include "program_end.h"

namespace vorlind {

// The error report as a modal message box over the window.
class QtProgram final : public EndingProgram {
public:
    using EndingProgram::EndingProgram;

    void setWindow(QWidget* window) { window_ = window; }
    void reportError(int number) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace vorlind
