// The program's own start, up to its window's first paint; prints the moment of that paint
// (CLOCK_MONOTONIC, ns) and the process's peak memory (KiB) so far, then ends.
#include <sys/resource.h>

#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "form1.h"
#include "qt_program.h"

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Let the paint happen, then report from the next turn of the loop.
            QMetaObject::invokeMethod(
                this,
                [] {
                    timespec now;
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    rusage usage;
                    getrusage(RUSAGE_SELF, &usage);
                    std::printf("%lld %ld\n", now.tv_sec * 1000000000LL + now.tv_nsec,
                                usage.ru_maxrss);
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vorlind::QtProgram program;
    vorlind::Form1 form(program);
    FirstPaint probe;
    form.installEventFilter(&probe);
    form.show();
    return QApplication::exec();
}
