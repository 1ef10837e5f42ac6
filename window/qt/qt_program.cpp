#include "qt_program.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>

#include "form1_facts.h"

namespace vorlind {

void QtProgram::reportError(int number) {
    QMessageBox box(QMessageBox::Critical,
                    QString::fromUtf8(form::kErrorTitle.data(),
                                      static_cast<qsizetype>(form::kErrorTitle.size())),
                    QString::number(number), QMessageBox::Ok, window_);
    box.setObjectName("ErrorReport");
    // A box sized to the number alone is too narrow for its title "Vorlind" to show in the title
    // bar beside the window manager's buttons.
    const int title = box.fontMetrics().horizontalAdvance(box.windowTitle());
    box.setStyleSheet(QString("QLabel#qt_msgbox_label { min-width: %1px; }").arg(title + 120));
    box.exec();
}

void QtProgram::startAnother(const NativeName& folder) {
    // "--": a folder whose name begins with '-' is no option.
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            {"--", QFile::decodeName(QByteArray::fromStdString(folder))});
}

}  // namespace vorlind
