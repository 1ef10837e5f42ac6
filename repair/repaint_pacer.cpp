#include "repaint_pacer.h"

#include "ports.h"

namespace vorlind {

void RepaintPacer::repaintIfDue(WindowServices& window) {
    if (Clock::now() - last_ >= kFrame) repaintNow(window);
}

void RepaintPacer::repaintNow(WindowServices& window) {
    window.repaintNow();
    last_ = Clock::now();
}

}  // namespace vorlind
