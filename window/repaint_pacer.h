#pragma once

#include <chrono>

#include "window_ports.h"

namespace vorlind {

// Repainting the whole window costs about a millisecond, some fifty times the work on one file,
// while no screen shows more than one frame in about 16 ms. So this stands in front of a
// window's services and skips the repaint after a file until a frame after the previous repaint
// began; every other repaint, after the last file and before an error report, goes through, so
// the person watching sees the log grow and end right. A slow repaint (a loaded display, Wine,
// where repainting two lists' scroll bars alone takes milliseconds) is followed by at least nine
// times as long of work, so that painting never takes more than a tenth of a run.
class RepaintPacer final : public WindowServices {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFrame = std::chrono::milliseconds(16);

    using Now = Clock::time_point (*)();

    // `now` is the clock's, but for tests.
    explicit RepaintPacer(WindowServices& window, Now now = Clock::now)
        : window_(window), now_(now) {}

    void hideDescription() override { window_.hideDescription(); }
    void repaintNow() override;
    bool repaintAfterFile() override;

private:
    void paced(Clock::time_point start);

    WindowServices& window_;
    Now now_;
    Clock::time_point next_{};
    Clock::time_point answered_{};
};

}  // namespace vorlind
