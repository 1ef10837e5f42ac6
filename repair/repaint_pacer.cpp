/*
 * Forwards repaints to the wrapped window, noting each one's time for the next after-file check.
 */
#include "repaint_pacer.h"

namespace vorlind {

void RepaintPacer::repaintAfterFile() {
    if (Clock::now() - last_ < kFrame) return;
    window_.repaintAfterFile();
    last_ = Clock::now();
}

void RepaintPacer::repaintNow() {
    window_.repaintNow();
    last_ = Clock::now();
}

}  // namespace vorlind
