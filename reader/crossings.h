#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vorlind::reader {

// The upward zero crossings of a signal, each counted only once the signal was clearly below
// zero (a quarter of its envelope, followed over about 5 ms), so that noise near zero makes no
// crossings of its own: what the lead finder times a lead tone by and a block's end listens for
// the next one by.
class UpwardCrossings {
public:
    // Takes the sample `x` at `i`; true where a crossing ends there (at(): its place between the
    // samples).
    bool step(std::int64_t i, float x) {
        envelope_ += kFollow * (std::abs(x) - envelope_);
        if (x < -kHysteresis * envelope_) armed_ = true;
        const bool crossed = armed_ && last_ < 0 && x >= 0;
        if (crossed) {
            armed_ = false;
            at_ = static_cast<double>(i - 1) + static_cast<double>(last_ / (last_ - x));
        }
        if (x != 0) last_ = x;
        return crossed;
    }
    double at() const { return at_; }
    void reset() { *this = UpwardCrossings(); }

private:
    static constexpr float kFollow = 1.0f / 160;  // the envelope over about 5 ms at kRate
    static constexpr float kHysteresis = 0.25f;
    float envelope_ = 0;
    float last_ = 0;
    bool armed_ = false;
    double at_ = 0;
};

// The periods between crossings judged together, as a frame: enough to take a median that one
// click cannot move, few enough (15 ms of a lead tone) to tell where a tone ends.
inline constexpr std::size_t kCrossingFrame = 32;

}  // namespace vorlind::reader
