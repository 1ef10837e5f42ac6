/*
 * Passes a repaint on only once the time set by paced has come; between repaints, the window still
 * answers at most once a frame.
 */
#include "repaint_pacer.h"

#include <algorithm>

namespace vorlind {

bool RepaintPacer::repaintAfterFile() {
    const auto start = now_();
    bool open = true;
    if (start >= next_) {
        open = window_.repaintAfterFile();
        paced(start);
    } else if (start - answered_ >= kFrame) {
        open = window_.answerAfterFile();
        answered_ = start;
    }
    return open;
}

void RepaintPacer::repaintNow() {
    const auto start = now_();
    window_.repaintNow();
    paced(start);
}

void RepaintPacer::paced(Clock::time_point start) {
    const auto end = now_();
    // A 1 ms repaint begun at t allows the next at t+16 ms; a 10 ms one, at t+100 ms.
    next_ = std::max(start + kFrame, end + 9 * (end - start));
    answered_ = end;
}

}  // namespace vorlind
