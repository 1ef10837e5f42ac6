#include "qt_program.h"

#include <QMessageBox>
#include <cstdlib>

#include "form1_facts.h"

namespace vorlind {

QtProgram::QtProgram()
    // Any file still open is closed by the system as the process goes; no window event is
    // raised on the way out, and nothing is asked or saved.
    : QtProgram([](int status) { std::_Exit(status); }) {}

QtProgram::QtProgram(Terminate terminate) : terminate_(std::move(terminate)) {}

void QtProgram::reportError(int number) {
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(form::kErrorTitle.data(), form::kErrorTitle.size()),
                    QString::number(number), QMessageBox::Ok, window_);
    box.setObjectName("ErrorReport");
    box.exec();
}

void QtProgram::end(int status) {
    ended_ = true;
    terminate_(status);
}

}  // namespace vorlind
