#pragma once

#include <chrono>

#include "ports.h"

namespace vorlind {

// Repainting the whole window costs about a millisecond, some fifty times the work on one file,
// while no screen shows more than one frame in about 16 ms. So this stands in front of a
// window's services and skips the repaint after a file while the previous repaint is younger
// than a frame; every other repaint, after the last file and before an error report, goes
// through, so the person watching sees the log grow and end right.
class RepaintPacer final : public WindowServices {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFrame = std::chrono::milliseconds(16);

    explicit RepaintPacer(WindowServices& window) : window_(window) {}

    void hideDescription() override { window_.hideDescription(); }
    void repaintNow() override;
    void repaintAfterFile() override;

private:
    WindowServices& window_;
    Clock::time_point last_{};
};

}  // namespace vorlind
