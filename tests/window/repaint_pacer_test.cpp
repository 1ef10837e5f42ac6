// How often the pacer lets a run repaint and answer, on a clock the test moves by hand.
#include "repaint_pacer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vorlind {
namespace {

using namespace std::chrono_literals;
using Clock = RepaintPacer::Clock;

Clock::time_point now;
Clock::time_point fakeNow() {
    return now;
}

// A window whose repaint takes a set time on the fake clock.
struct TimedWindow final : WindowServices {
    Clock::duration repaintTakes{};
    int repaints = 0, answers = 0;
    void hideDescription() override {}
    void repaintNow() override {
        ++repaints;
        now += repaintTakes;
    }
    bool answerAfterFile() override {
        ++answers;
        return !closed;
    }
    bool closed = false;
};

struct PaceCase {
    const char* name;
    Clock::duration perFile, repaintTakes;
    int files, repaints, answers;
};

class Pace : public testing::TestWithParam<PaceCase> {};

TEST_P(Pace, RepaintsAndAnswersAsOftenAsTheRuleSays) {
    const PaceCase& c = GetParam();
    now = Clock::time_point{} + 1h;
    TimedWindow window;
    window.repaintTakes = c.repaintTakes;
    RepaintPacer pacer(window, fakeNow);
    for (int i = 0; i < c.files; ++i) {
        now += c.perFile;
        pacer.repaintAfterFile();
    }
    EXPECT_EQ(window.repaints, c.repaints);
    EXPECT_EQ(window.answers, c.answers);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Pace,
    testing::Values(
        // A frame from the start of one repaint to the start of the next: files 3 ms apart
        // after a 1 ms repaint, so the one 16 ms after its start repaints (counted from the
        // repaint's end, it would wait for the next: 4 repaints).
        PaceCase{"FrameCountsFromTheStart", 3ms, 1ms, 24, 5, 0},
        // Files slower than a frame: each is repainted.
        PaceCase{"SlowFilesEachRepainted", 20ms, 1ms, 5, 5, 0},
        // A 10 ms repaint is followed by at least 90 ms of work, so 3 repaints in 40 files of
        // 5 ms; in between, the window answers once a frame.
        PaceCase{"SlowRepaintATenthOfTheRun", 5ms, 10ms, 40, 3, 8},
        // Fast files and a free repaint: one a frame.
        PaceCase{"FastFilesOneAFrame", 1ms, 0ms, 64, 4, 0}),
    [](const testing::TestParamInfo<PaceCase>& p) { return std::string(p.param.name); });

// Whatever the pace, a repaint outside a run's files (the last, before an error box) is never
// skipped.
TEST(Pace, RepaintNowAlwaysGoesThrough) {
    now = Clock::time_point{} + 1h;
    TimedWindow window;
    RepaintPacer pacer(window, fakeNow);
    pacer.repaintNow();
    pacer.repaintNow();
    EXPECT_EQ(window.repaints, 2);
}

// A window closed while the pacer skips its repaint is still told to the run: what the window
// answered says whether the run goes on, repainted or not.
TEST(Pace, PassesOnAClose) {
    now = Clock::time_point{} + 1h;
    TimedWindow window;
    window.repaintTakes = 10ms;  // the next repaint 90 ms on
    RepaintPacer pacer(window, fakeNow);
    EXPECT_TRUE(pacer.repaintAfterFile());
    window.closed = true;
    now += 20ms;  // past a frame since it answered: it answers, and is closed
    EXPECT_FALSE(pacer.repaintAfterFile());
    EXPECT_EQ(window.answers, 1);
}

}  // namespace
}  // namespace vorlind
