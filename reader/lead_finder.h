#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "crossings.h"
#include "sample_window.h"

namespace vorlind::reader {

// Where a lead tone ended, and the speed it was heard at.
struct LeadTone {
    std::int64_t end = 0;  // about where its last cycle ends
    double speed = 1;
    double seconds = 0;  // how long it lasted
};

// Listens for the lead tone before each block: a steady tone near 2128 Hz (at any speed read)
// lasting several tenths of a second, told by the times between its zero crossings. A run of 00
// or FF bytes inside a block is a steady tone too, but the blocks are read whole, so the finder
// only listens between them.
class LeadFinder {
public:
    // `heard` is called with each second of signal listened to.
    LeadFinder(SampleWindow& window, std::function<void()> heard)
        : window_(window), heard_(std::move(heard)) {}
    // Listens from `from` on (forgetting what it heard before) until a lead tone ends; none
    // where the signal ends first.
    std::optional<LeadTone> next(std::int64_t from);
    // Listens on from where it stopped.
    std::optional<LeadTone> next();

private:
    void reset(std::int64_t from);
    std::optional<LeadTone> frame();

    SampleWindow& window_;
    std::function<void()> heard_;
    std::int64_t at_ = 0;
    UpwardCrossings crossings_;
    double lastCrossing_ = -1;
    std::vector<double> periods_;  // of the frame being heard
    double frameEnd_ = 0;
    // The run of steady frames heard: their first, their medians (the latest last).
    bool running_ = false;
    double runStart_ = 0, runEnd_ = 0;
    std::deque<double> medians_;
    double runMedian_ = 0;
    int misses_ = 0;
};

// Where a block begins (its first bit's cycle), found by a matched filter over the lead tone's
// last cycles, the sync cycle and the first two bytes every block begins with (00 6A), near a
// lead tone's end; the filter's sign tells which way up the recording is.
struct BlockStart {
    std::int64_t at = 0;
    bool inverted = false;
    double speed = 1;
    double match = 0;  // the normalised correlation, up to 1
};
std::optional<BlockStart> findBlockStart(SampleWindow& window, const LeadTone& lead);

}  // namespace vorlind::reader
