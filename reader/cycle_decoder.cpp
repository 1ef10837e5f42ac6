#include "cycle_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "speeds.h"
#include "tape_format.h"

namespace vorlind::reader {

namespace {

// How far a cycle may be from its bit's length at the speed followed: enough for the wow between
// two decisions; for leaps, wide enough to catch a step of 6 % within a decision or two, where a
// narrower window would cut every cycle wrong and never find the new speed (cut to whole samples,
// the 0 bit's window reaches a sample less far down than the margin says).
constexpr double kWidth = 0.08, kLeapWidth = 0.14;
// How long the decision waits behind the scoring: paths that still differ this far back are
// practically unheard of, while the memory it takes stays fixed.
constexpr std::int64_t kDelay = 1024;
// Following in leaps: every so many samples the cut not yet decided is read for the speed it
// says over its last stretch, and where that is this far from the speed followed, the stretch is
// cut again at the new speed (a reel that sticks moves 12 % in a few hundredths of a second,
// further than cycles are allowed from the speed). The decision waits longer, so that the cycles
// after a step are cut again before they are decided.
constexpr std::int64_t kLeapEvery = 512, kLeapStretch = 1024, kLeapDelay = 3072;
constexpr double kLeap = 0.03;
constexpr int kLeastLeapCycles = 40;
constexpr std::int64_t kDecideEvery = 4096, kDecideQuickly = 1024;
constexpr double kFollowOver = 400, kFollowQuicklyOver = 60;
// The speed followed may stray this far past the speeds read: a tape at a limit, with wow.
constexpr double kSpeedMargin = 0.05;
// A move of the speed smaller than this only changes the number; the cycle lengths allowed are
// laid out again only for one that can move them.
constexpr double kSpeedStep = 0.004;
// The sliding sums of the sine scores are made again from the samples every so many, before the
// rounding of the turns they take builds up.
constexpr int kRestartEvery = 8192;
// Cycles that match their templates less than this part as well as the tape's usually do are
// not the tape's.
constexpr double kDropout = 0.25;
constexpr double kNegative = -std::numeric_limits<double>::infinity();
constexpr std::uint8_t kOneFlag = 0x80;
constexpr float kNoCycle = -1e30f;

double period(double hz, double speed) {
    return kRate / (hz * speed);
}

}  // namespace

CycleDecoder::CycleDecoder(const SampleWindow& window, std::int64_t start, bool inverted,
                           double speed, Shape shape, Follow follow)
    : window_(window),
      start_(start),
      sign_(inverted ? -1.0f : 1.0f),
      shape_(shape),
      follow_(follow),
      decideEvery_(follow == Follow::Steady ? kDecideEvery : kDecideQuickly),
      followOver_(follow == Follow::Steady ? kFollowOver : kFollowQuicklyOver),
      width_(follow == Follow::Leaps ? kLeapWidth : kWidth),
      t_(start + 1),
      decided_(start),
      lastDecision_(start),
      lastLeap_(start) {
    templates_.resize(kLongest + 1);
    for (int n = 2; n <= kLongest; ++n) {
        auto& t = templates_[static_cast<std::size_t>(n)];
        t.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            const double s = std::sin(2 * std::numbers::pi * (k + 0.5) / n);
            // Both shapes have the same energy a sample, so that a cut's score does not favour
            // long or short cycles.
            t[static_cast<std::size_t>(k)] = static_cast<float>(
                shape_ == Shape::Sine ? s : (s >= 0 ? 1.0 : -1.0) / std::sqrt(2.0));
        }
    }
    for (int n = 2; n <= kLongest; ++n) {
        const double a = 2 * std::numbers::pi / n;
        turn_[static_cast<std::size_t>(n)] = std::polar(1.0f, static_cast<float>(-a));
        half_[static_cast<std::size_t>(n)] = std::polar(1.0f, static_cast<float>(a / 2));
    }
    usedOneLow_ = usedZeroLow_ = kLongest;
    score_.fill(kNegative);
    correlation_.assign(kHistory * (kLongest + 1), kNoCycle);
    backward_.resize(kHistory);
    score_[static_cast<std::size_t>(start) % kHistory] = 0;
    setSpeed(speed);
    restartSums();
}

void CycleDecoder::restartSums() {
    // Worked out afresh now and then, so that rounding never builds up.
    for (int n = oneLow_; n <= zeroHigh_; ++n) {
        std::complex<double> sum = 0;
        for (int k = 0; k < n; ++k)
            sum += static_cast<double>(sample(t_ - n + k)) *
                   std::polar(1.0, 2 * std::numbers::pi * k / n);
        sums_[static_cast<std::size_t>(n)] = std::complex<float>(sum);
    }
    sinceRestart_ = 0;
}

void CycleDecoder::setSpeed(double speed) {
    speed_ = std::clamp(speed, kSlowest * (1 - kSpeedMargin), kFastest * (1 + kSpeedMargin));
    // Never less than a sample and a quarter either side: a 1 bit of 10.7 samples at speed x1.16
    // must be cut 10 or 11 as the rounding needs, or the cut drifts until a bit gives way.
    const auto margin = [&](double p) { return std::max(p * width_, 1.25); };
    const double one = period(kOneHz, speed_), zero = period(kZeroHz, speed_);
    oneLow_ = std::max(2, static_cast<int>(std::ceil(one - margin(one))));
    oneHigh_ = static_cast<int>(std::floor(one + margin(one)));
    zeroLow_ = std::max(oneHigh_ + 1, static_cast<int>(std::ceil(zero - margin(zero))));
    zeroHigh_ = std::min(kLongest, static_cast<int>(std::floor(zero + margin(zero))));
    usedOneLow_ = std::min(usedOneLow_, oneLow_);
    usedOneHigh_ = std::max(usedOneHigh_, oneHigh_);
    usedZeroLow_ = std::min(usedZeroLow_, zeroLow_);
    usedZeroHigh_ = std::max(usedZeroHigh_, zeroHigh_);
    if (shape_ == Shape::Sine && !templates_.empty()) restartSums();
}

void CycleDecoder::leap() {
    double nominal = 0, heard = 0;
    int cycles = 0;
    for (std::int64_t at = t_ - 1; at > std::max(decided_, t_ - kLeapStretch);) {
        const auto i = static_cast<std::size_t>(at) % kHistory;
        if (score_[i] == kNegative || back_[i] == 0) {
            --at;
            continue;
        }
        const int n = back_[i] & ~kOneFlag;
        nominal += (back_[i] & kOneFlag) ? period(kOneHz, 1) : period(kZeroHz, 1);
        heard += n;
        ++cycles;
        at -= n;
    }
    if (cycles < kLeastLeapCycles || heard <= 0) return;
    const double speed = nominal / heard;
    if (std::abs(speed / speed_ - 1) <= kLeap) return;
    setSpeed(speed);
    // Every position after the stretch's start scored again, with the lengths allowed now.
    const std::int64_t from = std::max(decided_, t_ - kLeapStretch), until = t_;
    for (std::int64_t p = from + 1; p < until; ++p) {
        score_[static_cast<std::size_t>(p) % kHistory] = kNegative;
        back_[static_cast<std::size_t>(p) % kHistory] = 0;
    }
    t_ = from + 1;
    restartSums();
    rescoring_ = true;
    advance(until);
    rescoring_ = false;
}

void CycleDecoder::advance(std::int64_t until) {
    for (; t_ < until; ++t_) {
        if (follow_ == Follow::Leaps && !rescoring_ && t_ - lastLeap_ >= kLeapEvery) {
            lastLeap_ = t_;
            leap();
        }
        std::fill_n(&correlation(t_, 0), kLongest + 1, kNoCycle);
        double best[2] = {kNegative, kNegative};
        int length[2] = {0, 0};
        for (int bit = 0; bit < 2; ++bit) {
            const int low = bit ? oneLow_ : zeroLow_, high = bit ? oneHigh_ : zeroHigh_;
            for (int n = low; n <= high; ++n) {
                const std::int64_t from = t_ - n;
                if (from < start_) break;
                const double before = score_[static_cast<std::size_t>(from) % kHistory];
                if (before == kNegative) continue;
                float c = 0;
                if (shape_ == Shape::Sine) {
                    const auto u = static_cast<std::size_t>(n);
                    c = (half_[u] * sums_[u]).imag();
                } else {
                    const float* x = window_.at(from);
                    const float* tp = templates_[static_cast<std::size_t>(n)].data();
                    for (int k = 0; k < n; ++k) c += x[k] * tp[k];
                }
                correlation(t_, n) = sign_ * c;
                const double s = before + static_cast<double>(sign_ * c);
                if (s > best[bit]) {
                    best[bit] = s;
                    length[bit] = n;
                }
            }
        }
        const auto i = static_cast<std::size_t>(t_) % kHistory;
        const int bit = best[1] > best[0] ? 1 : 0;
        score_[i] = best[bit];
        back_[i] = static_cast<std::uint8_t>(length[bit] | (bit ? kOneFlag : 0));
        // Decided before the sums slide on: a new speed starts them afresh at this position.
        if (!rescoring_ && t_ - lastDecision_ >= decideEvery_) {
            decide(t_ - (follow_ == Follow::Leaps ? kLeapDelay : kDelay));
            lastDecision_ = t_;
        }
        if (shape_ == Shape::Sine) {
            const float newest = sample(t_);
            const auto slide = [&](int low, int high) {
                for (int n = low; n <= high; ++n) {
                    const auto u = static_cast<std::size_t>(n);
                    sums_[u] = (sums_[u] - sample(t_ - n) + newest) * turn_[u];
                }
            };
            slide(oneLow_, oneHigh_);
            slide(zeroLow_, zeroHigh_);
        }
        if (shape_ == Shape::Sine && ++sinceRestart_ == kRestartEvery) {
            ++t_;
            restartSums();
            --t_;
        }
    }
}

void CycleDecoder::finish() {
    decide(t_ - 1);
}

void CycleDecoder::decide(std::int64_t upTo) {
    // Back from the newest position scored, to where the last decision ended.
    std::vector<std::int64_t> ends;
    std::int64_t at = t_ - 1;
    while (at > decided_) {
        const auto i = static_cast<std::size_t>(at) % kHistory;
        if (score_[i] == kNegative || back_[i] == 0) {
            --at;  // no cut ends here: the samples after the last cut are left over
            continue;
        }
        ends.push_back(at);
        at -= back_[i] & ~kOneFlag;
        if (t_ - at >= static_cast<std::int64_t>(kHistory) - kLongest) break;
    }
    const double threshold = std::sqrt(period(kOneHz, speed_) * period(kZeroHz, speed_));
    // The best score from each position to the newest, over every cut: with the forward score,
    // the best cut through any cycle. A bit's doubt is how much worse the best cut is that reads
    // it the other way: a swapped pair of bits, a cycle cut short, show as the near misses they
    // are, which a score at one position alone does not tell.
    const std::int64_t low = std::max(start_, decided_ - kLongest);
    const auto slot = [](std::int64_t p) { return static_cast<std::size_t>(p) % kHistory; };
    const std::int64_t newest = t_ - 1;
    const std::array<std::pair<int, int>, 2> lengths{std::pair{usedOneLow_, usedOneHigh_},
                                                     std::pair{usedZeroLow_, usedZeroHigh_}};
    backward_[slot(newest)] = 0;
    for (std::int64_t p = newest - 1; p >= low; --p) {
        double b = kNegative;
        for (const auto& [shortest, longest] : lengths)
            for (int n = shortest; n <= longest && p + n <= newest; ++n) {
                const float c = correlation(p + n, n);
                if (c == kNoCycle) continue;
                b = std::max(b, static_cast<double>(c) + backward_[slot(p + n)]);
            }
        backward_[slot(p)] = b;
    }
    const double total = score_[slot(newest)];
    const auto doubt = [&](std::int64_t from, std::int64_t to, bool one) {
        const std::int64_t middle = (from + to) / 2;
        double other = kNegative;
        const auto& [shortest, longest] = lengths[one ? 1 : 0];
        for (int n = shortest; n <= longest; ++n) {
            for (std::int64_t e = middle + 1; e <= middle + n && e <= newest; ++e) {
                const float c = correlation(e, n);
                if (c == kNoCycle || e - n < low) continue;
                const double before = score_[slot(e - n)], after = backward_[slot(e)];
                if (before == kNegative || after == kNegative) continue;
                other = std::max(other, before + static_cast<double>(c) + after);
            }
        }
        return other == kNegative ? 1e9f : static_cast<float>(total - other);
    };
    double nominal = 0, heardLength = 0, strength = 0;
    int counted = 0;
    for (auto e = ends.rbegin(); e != ends.rend(); ++e) {
        if (*e > upTo) break;
        const auto i = static_cast<std::size_t>(*e) % kHistory;
        const auto n = *e - decided_;
        // Where the path now taken does not pass through the last decided cut, the first cycle
        // is told by its length.
        const bool one = n == (back_[i] & ~kOneFlag) ? (back_[i] & kOneFlag) != 0
                                                     : static_cast<double>(n) < threshold;
        out_.bits.push_back(one ? 1 : 0);
        out_.confidence.push_back(doubt(decided_, *e, one));
        out_.ends.push_back(*e);
        nominal += one ? period(kOneHz, 1) : period(kZeroHz, 1);
        heardLength += static_cast<double>(n);
        if (const float c = correlation(*e, static_cast<int>(n)); c != kNoCycle) strength += c;
        ++counted;
        decided_ = *e;
    }
    usedOneLow_ = oneLow_;
    usedOneHigh_ = oneHigh_;
    usedZeroLow_ = zeroLow_;
    usedZeroHigh_ = zeroHigh_;
    // The speed follows the cycles slowly (over a few hundred), so that wow and a drifting
    // recorder are followed but no one cycle moves it.
    // Cycles cut out of a dropout's silence or noise match their templates far worse than the
    // tape's: they say nothing of its speed, and would carry it off to a limit by the time the
    // tape comes back.
    const double mean = counted > 0 ? strength / counted : 0;
    const bool heardTape = mean >= kDropout * level_;
    if (counted > 0 && heardTape) level_ = level_ > 0 ? level_ + 0.1 * (mean - level_) : mean;
    if (counted > 0 && heardTape) {
        // A ratio of sums: cycles cut to whole samples, 12 and 13 for 12.4, average out.
        const double heard = nominal / heardLength;
        const double weight = std::min(1.0, counted / followOver_);
        const double next = speed_ + weight * (heard - speed_);
        if (std::abs(next / speed_ - 1) > kSpeedStep)
            setSpeed(next);
        else
            speed_ = next;
    }
}

}  // namespace vorlind::reader
