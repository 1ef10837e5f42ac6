#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "sample_window.h"

namespace vorlind::reader {

// The bits of a block as read, each with how sure the reader is of it.
struct BlockBits {
    std::vector<std::uint8_t> bits;
    std::vector<float> confidence;   // the score's lead of the bit taken over the other
    std::vector<std::int64_t> ends;  // the sample each bit's cycle ends at
};

// The shape a cycle is scored against: a sine, or a square wave for a recording whose cycles
// stayed square.
enum class Shape { Sine, Square };

// How closely the speed is followed: over a few hundred cycles, decided every eighth of a second
// (a drifting recorder, slow wow); over a few dozen, every thirty-second of a second (fast wow),
// where a burst of noise moves it more; or as quickly, with cycles allowed further from the speed
// followed (a reel that sticks, a motor that steps), where noise makes more mistakes.
enum class Follow { Steady, Quick, Leaps };

// Cuts a signal into whole cycles, from a block's first bit on, by maximum likelihood: of all the
// ways to cut it into cycles of a 0 bit's or a 1 bit's length (at the speed heard, give or take
// 14 %), the one whose cycles correlate best with one cycle of the tone each is as long as. A
// cycle is never judged by its zero crossings alone, so noise that moves a crossing, a DC offset,
// clipping and a tape's band-pass move no boundary far. The cut is decided a few thousand samples
// behind the newest (where every way still open agrees on it), and the speed is followed from the
// cycles decided.
class CycleDecoder {
public:
    CycleDecoder(const SampleWindow& window, std::int64_t start, bool inverted, double speed,
                 Shape shape, Follow follow = Follow::Steady);

    // Scores the samples up to (not including) `until`, which the window must hold.
    void advance(std::int64_t until);
    // Decides every cycle up to where the scoring has come.
    void finish();
    const BlockBits& read() const { return out_; }

private:
    void setSpeed(double speed);
    // Following in leaps: where the cut not yet decided says the speed has moved far, cuts it
    // again at the new speed.
    void leap();
    void decide(std::int64_t upTo);
    float& correlation(std::int64_t end, int length) {
        return correlation_[(static_cast<std::size_t>(end) % kHistory) * (kLongest + 1) +
                            static_cast<std::size_t>(length)];
    }

    void restartSums();
    float sample(std::int64_t index) const {
        return index >= window_.begin() ? *window_.at(index) : 0.0f;
    }

    static constexpr std::size_t kHistory = 8192;  // positions remembered, a power of two
    static constexpr int kLongest = 40;            // a cycle's most samples

    const SampleWindow& window_;
    std::int64_t start_;
    float sign_;
    Shape shape_;
    Follow follow_;
    std::int64_t decideEvery_;  // samples between two decisions
    double followOver_;         // cycles the speed is averaged over
    double width_;              // how far a cycle may be from its bit's length, as a part of it
    double level_ = 0;          // how well the tape's cycles usually match their templates
    double speed_;
    int oneLow_ = 0, oneHigh_ = 0, zeroLow_ = 0, zeroHigh_ = 0;
    // The lengths allowed at any time since the cut was last decided: what the backward pass
    // and the doubts look at.
    int usedOneLow_ = 0, usedOneHigh_ = 0, usedZeroLow_ = 0, usedZeroHigh_ = 0;
    std::int64_t t_;             // the next position scored
    std::int64_t decided_;       // where the last decided cycle ends
    std::int64_t lastDecision_;  // the position scored when the cut was last decided
    std::int64_t lastLeap_;      // likewise, when the speed was last looked at for a leap
    bool rescoring_ = false;     // scoring a stretch again after a leap
    std::array<double, kHistory> score_{};
    std::array<std::uint8_t, kHistory> back_{};  // the cycle's length, its top bit set for a 1
    // Each cycle's correlation, by the position it ends at and its length: what the backward
    // pass and the doubt of each bit are worked out from.
    std::vector<float> correlation_;
    std::vector<double> backward_;
    std::vector<std::vector<float>> templates_;
    // For sine cycles: for each length n, the signal's last n samples against one turn of
    // e^(2 pi i k / n), kept as it slides by one sample (two additions and a turn), so that a
    // cycle's score costs the same whatever its length.
    std::array<std::complex<float>, kLongest + 1> sums_{};
    std::array<std::complex<float>, kLongest + 1> turn_{}, half_{};
    std::int64_t sinceRestart_ = 0;
    BlockBits out_;
};

}  // namespace vorlind::reader
