#include "qt_program.h"

#include <QMessageBox>

#include "form1_facts.h"

namespace vorlind {

void QtProgram::reportError(int number) {
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(form::kErrorTitle.data(),
                                      static_cast<qsizetype>(form::kErrorTitle.size())),
                    QString::number(number), QMessageBox::Ok, window_);
    box.setObjectName("ErrorReport");
    box.exec();
}

}  // namespace vorlind
