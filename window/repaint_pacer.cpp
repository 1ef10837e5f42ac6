#include "repaint_pacer.h"

#include <algorithm>

namespace vorlind {

void RepaintPacer::repaintAfterFile() {
    const auto start = now_();
    if (start >= next_) {
        window_.repaintAfterFile();
        paced(start);
    } else if (start - answered_ >= kFrame) {
        window_.answerAfterFile();
        answered_ = start;
    }
}

void RepaintPacer::repaintNow() {
    const auto start = now_();
    window_.repaintNow();
    paced(start);
}

void RepaintPacer::paced(Clock::time_point start) {
    const auto end = now_();
    next_ = std::max(start + kFrame, end + 9 * (end - start));
    answered_ = end;
}

}  // namespace vorlind
