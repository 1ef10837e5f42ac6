#include <QApplication>

#include "form1.h"
#include "qt_program.h"

int main(int argc, char** argv) {
    // Only the toolkit's own options are taken; the program has none.
    QApplication app(argc, argv);
    vorlind::QtProgram program;
    vorlind::Form1 form(program);
    form.show();
    return QApplication::exec();
}
