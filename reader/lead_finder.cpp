#include "lead_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "speeds.h"
#include "tape_format.h"

namespace vorlind::reader {

namespace {

constexpr double kSteadyShare = 0.7;     // of a frame's periods near its median
constexpr double kNear = 0.12;           // how near
constexpr double kSameRun = 0.05;        // a frame's median against the run's
constexpr double kShortestLead = 0.35;   // seconds: the data block's is 2.4, the header's 4.8
constexpr std::size_t kSpeedFrames = 8;  // the last frames, whose speed the block begins at
// A lead tone is heard this far past the speeds read, so that one at a limit with wow is found.
constexpr double kLeadMargin = 0.04;

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

}  // namespace

void LeadFinder::reset(std::int64_t from) {
    at_ = std::max(from, window_.begin());
    crossings_.reset();
    lastCrossing_ = -1;
    periods_.clear();
    running_ = false;
    medians_.clear();
    misses_ = 0;
}

std::optional<LeadTone> LeadFinder::next(std::int64_t from) {
    reset(from);
    return next();
}

std::optional<LeadTone> LeadFinder::next() {
    while (window_.reach(at_)) {
        if (at_ % kRate == 0 && heard_) heard_();
        if (crossings_.step(at_, *window_.at(at_))) {
            const double crossing = crossings_.at();
            if (lastCrossing_ >= 0) periods_.push_back(crossing - lastCrossing_);
            lastCrossing_ = crossing;
            frameEnd_ = crossing;
            if (periods_.size() == kCrossingFrame) {
                auto found = frame();
                periods_.clear();
                if (found) {
                    ++at_;
                    return found;
                }
            }
        }
        ++at_;
    }
    return std::nullopt;
}

std::optional<LeadTone> LeadFinder::frame() {
    const double m = median(periods_);
    const std::size_t near = static_cast<std::size_t>(std::count_if(
        periods_.begin(), periods_.end(), [&](double p) { return std::abs(p / m - 1) <= kNear; }));
    const double lead = kRate / kLeadHz;
    const bool steady =
        static_cast<double>(near) >= kSteadyShare * static_cast<double>(kCrossingFrame) &&
        m >= lead / (kFastest * (1 + kLeadMargin)) && m <= lead / (kSlowest * (1 - kLeadMargin));
    const double frameStart = frameEnd_ - std::accumulate(periods_.begin(), periods_.end(), 0.0);
    if (steady && running_ && std::abs(m / runMedian_ - 1) <= kSameRun) {
        runEnd_ = frameEnd_;
        medians_.push_back(m);
        if (medians_.size() > kSpeedFrames) medians_.pop_front();
        runMedian_ = m;
        misses_ = 0;
        return std::nullopt;
    }
    // One frame spoilt by a click or a dropout does not end a lead tone.
    if (!steady && running_ && ++misses_ < 2) return std::nullopt;
    std::optional<LeadTone> ended;
    if (running_ && (runEnd_ - runStart_) / kRate >= kShortestLead) {
        LeadTone t;
        t.end = static_cast<std::int64_t>(runEnd_);
        double sum = 0;
        for (const double v : medians_) sum += v;
        t.speed = lead / (sum / static_cast<double>(medians_.size()));
        t.seconds = (runEnd_ - runStart_) / kRate;
        ended = t;
    }
    running_ = steady;
    misses_ = 0;
    medians_.clear();
    if (steady) {
        runStart_ = frameStart;
        runEnd_ = frameEnd_;
        runMedian_ = m;
        medians_.push_back(m);
    }
    return ended;
}

namespace {

// Lays whole cycles of the tones down in a row, sampled at kRate, the first beginning at 0.
class Template {
public:
    void cycles(double hz, int count) {
        const double n = kRate / hz;
        for (int c = 0; c < count; ++c) {
            const double from = time_;
            time_ += n;
            for (auto k = static_cast<std::int64_t>(std::ceil(from));
                 static_cast<double>(k) < time_; ++k) {
                if (k < 0) continue;
                const double phase = (static_cast<double>(k) - from) / n;
                samples_.push_back(static_cast<float>(std::sin(2 * std::numbers::pi * phase)));
            }
        }
    }
    void bits(int byte, double speed) {
        for (int b = 0; b < 8; ++b) cycles(((byte >> b) & 1 ? kOneHz : kZeroHz) * speed, 1);
    }
    double time() const { return time_; }
    const std::vector<float>& samples() const { return samples_; }

private:
    double time_ = 0;
    std::vector<float> samples_;
};

constexpr int kLeadCyclesMatched = 6;
constexpr double kSearchBefore = 0.05, kSearchAfter = 0.06;  // seconds around the lead's end
constexpr double kLeastMatch = 0.45;

}  // namespace

std::optional<BlockStart> findBlockStart(SampleWindow& window, const LeadTone& lead) {
    std::optional<BlockStart> best;
    // The lead tone's speed, and a little either side of it: wow moves it between the tone's
    // last frames and the block, and fast wow (3 % at 8 Hz) averages out over those frames while
    // the block begins 3 % away from it.
    static constexpr std::array<double, 7> kFactors{1.0, 0.99, 1.01, 0.98, 1.02, 0.97, 1.03};
    for (const double factor : kFactors) {
        const double speed = lead.speed * factor;
        Template t;
        t.cycles(kLeadHz * speed, kLeadCyclesMatched);
        t.cycles(kSyncHz * speed, 1);
        const double syncEnd = t.time();
        t.bits(0x00, speed);
        t.bits(0x6A, speed);
        const std::vector<float>& s = t.samples();
        double energy = 0;
        for (const float v : s) energy += static_cast<double>(v) * v;
        const auto size = static_cast<std::int64_t>(s.size());
        const auto from =
            std::max(window.begin(), lead.end - static_cast<std::int64_t>(kSearchBefore * kRate) -
                                         static_cast<std::int64_t>(syncEnd));
        const std::int64_t to = lead.end + static_cast<std::int64_t>(kSearchAfter * kRate);
        if (!window.reach(to + size)) {
            if (window.end() - size <= from) continue;
        }
        const std::int64_t last = std::min(to, window.end() - size);
        // The signal's energy under the template, kept as it slides.
        double under = 0;
        for (std::int64_t k = 0; k < size; ++k)
            under += static_cast<double>(*window.at(from + k)) * *window.at(from + k);
        for (std::int64_t o = from; o <= last; ++o) {
            if (o > from) {
                const double out = *window.at(o - 1), in = *window.at(o + size - 1);
                under += in * in - out * out;
            }
            const float* x = window.at(o);
            float c = 0;
            for (std::int64_t k = 0; k < size; ++k) c += x[k] * s[static_cast<std::size_t>(k)];
            if (under <= 0) continue;
            const double match = c / std::sqrt(energy * std::max(under, 1e-30));
            if (!best || std::abs(match) > best->match) {
                BlockStart b;
                b.at = o + static_cast<std::int64_t>(std::lround(syncEnd));
                b.inverted = match < 0;
                b.speed = speed;
                b.match = std::abs(match);
                best = b;
            }
        }
    }
    if (!best || best->match < kLeastMatch) return std::nullopt;
    return best;
}

}  // namespace vorlind::reader
