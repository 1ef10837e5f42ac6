#pragma once

#include <chrono>

namespace vorlind {

class WindowServices;

// Repainting the whole window costs about a millisecond, some fifty times the work on one file,
// while no screen shows more than one frame in about 16 ms. So during a run a repaint is skipped
// while the previous one is younger than a frame; the window is still always repainted after the
// last file and before an error report, so the person watching sees the log grow and end right.
class RepaintPacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFrame = std::chrono::milliseconds(16);

    void repaintIfDue(WindowServices& window);
    void repaintNow(WindowServices& window);

private:
    Clock::time_point last_{};
};

}  // namespace vorlind
