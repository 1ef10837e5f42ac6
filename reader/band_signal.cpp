#include "band_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace vorlind::reader {

namespace {

constexpr int kSteps = 256;  // the kernel's table points between two input samples
constexpr double kPi = std::numbers::pi;

// The edges of the band kept. The sync cycle at the slowest speed read (1359 Hz x 0.85) stays
// well inside; the third harmonic of a 0 bit's square wave does not.
constexpr double kHighPassHz = 900;
constexpr double kLowPassHz = 4500;
constexpr double kNarrowHighHz = 1100;
constexpr double kNarrowLowHz = 3600;

// RBJ's cookbook biquads, Q 1/sqrt(2).
template <typename B>
B biquad(double hz, bool high) {
    const double w = 2 * kPi * hz / kRate;
    const double alpha = std::sin(w) / std::sqrt(2.0);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const double b1 = high ? -(1 + c) : 1 - c;
    const double b0 = high ? (1 + c) / 2 : (1 - c) / 2;
    B q{};
    q.b0 = static_cast<float>(b0 / a0);
    q.b1 = static_cast<float>(b1 / a0);
    q.b2 = static_cast<float>(b0 / a0);
    q.a1 = static_cast<float>(-2 * c / a0);
    q.a2 = static_cast<float>((1 - alpha) / a0);
    return q;
}

}  // namespace

float Resampler::kernel(double d) const {
    const double at = std::abs(d) * kSteps;
    const auto i = static_cast<std::size_t>(at);
    if (i + 1 >= table_.size()) return 0;
    const auto f = static_cast<float>(at - static_cast<double>(i));
    return table_[i] + f * (table_[i + 1] - table_[i]);
}

Resampler::Resampler(int inRate) : inRate_(inRate) {
    // A windowed sinc that passes the band and stops what would fold into it at kRate; at least
    // eight input samples either side, and a quarter of a millisecond at high rates.
    const double cutoff = std::min(5200.0, 0.45 * inRate_) / inRate_;  // in cycles a sample
    halfWidth_ = std::max(8, static_cast<int>(std::ceil(inRate_ * 0.00025)));
    table_.resize(static_cast<std::size_t>(halfWidth_ * kSteps + 1));
    for (std::size_t i = 0; i < table_.size(); ++i) {
        const double d = static_cast<double>(i) / kSteps;
        const double x = 2 * cutoff * d;
        const double sinc = d == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double window = 0.42 + 0.5 * std::cos(kPi * d / halfWidth_) +
                              0.08 * std::cos(2 * kPi * d / halfWidth_);  // Blackman
        table_[i] = static_cast<float>(2 * cutoff * sinc * window);
    }
    // The places an output sample can fall between two input samples: kRate / gcd of the rates.
    const std::int64_t g = std::gcd<std::int64_t>(kRate, inRate_);
    places_ = kRate / g;
    wholeStep_ = inRate_ / kRate;
    placeStep_ = (inRate_ % kRate) / g;
    const std::int64_t phases = places_;
    if (phases <= 4096) {
        const auto taps = static_cast<std::size_t>(2 * halfWidth_);
        phases_.resize(static_cast<std::size_t>(phases) * taps);
        for (std::int64_t p = 0; p < phases; ++p)
            for (std::size_t t = 0; t < taps; ++t)
                phases_[static_cast<std::size_t>(p) * taps + t] =
                    kernel(static_cast<double>(t) - (halfWidth_ - 1) -
                           static_cast<double>(p) / static_cast<double>(phases));
    }
}

void Resampler::take(std::span<const float> in) {
    // Keep what the next samples still need, then take the new input on.
    const auto w = static_cast<std::int64_t>(halfWidth_);
    const std::int64_t keep = std::max<std::int64_t>(0, whole_ - w + 1 - inBase_);
    const auto drop = static_cast<std::size_t>(
        std::min<std::int64_t>(keep, static_cast<std::int64_t>(in_.size())));
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(drop));
    inBase_ += static_cast<std::int64_t>(drop);
    in_.insert(in_.end(), in.begin(), in.end());
}

template <typename Then>
void Resampler::produce(std::vector<float>& out, bool ended, Then then) {
    const auto w = static_cast<std::int64_t>(halfWidth_);
    const auto taps = static_cast<std::size_t>(2 * w);
    const std::int64_t inEnd = inBase_ + static_cast<std::int64_t>(in_.size());
    // Room for every sample the input can give, written by index (a push a sample costs a few
    // per cent of the reader's time), cut to those given at the end.
    std::size_t n = out.size();
    out.resize(n +
               (in_.size() + taps) * static_cast<std::size_t>(kRate) /
                   static_cast<std::size_t>(inRate_) +
               2);
    for (;;) {
        const std::int64_t last = whole_ + w;  // the last input sample this output needs
        if (last - inBase_ >= static_cast<std::int64_t>(in_.size())) {
            if (!ended || whole_ >= inEnd) break;
            in_.resize(static_cast<std::size_t>(last - inBase_ + 1), 0.0f);
        }
        float acc = 0;
        const std::int64_t first = whole_ - w + 1;
        if (first >= inBase_ && !phases_.empty()) {
            const float* x = in_.data() + (first - inBase_);
            const float* h = phases_.data() + static_cast<std::size_t>(place_) * taps;
            // Four sums side by side: the compiler may not reorder one float sum, and one chain
            // of additions is a fifth of this program's time.
            float a[4] = {0, 0, 0, 0};
            std::size_t t = 0;
            for (; t + 4 <= taps; t += 4)
                for (std::size_t k = 0; k < 4; ++k) a[k] += h[t + k] * x[t + k];
            for (; t < taps; ++t) a[0] += h[t] * x[t];
            acc = (a[0] + a[1]) + (a[2] + a[3]);
        } else {
            const double frac = static_cast<double>(place_) / static_cast<double>(places_);
            for (std::int64_t k = std::max(first, inBase_); k <= last; ++k)
                acc += kernel(static_cast<double>(k - whole_) - frac) *
                       in_[static_cast<std::size_t>(k - inBase_)];
        }
        out[n++] = then(acc);
        // The next output sample's place among the input samples, kept exactly as a whole
        // sample and a number of places between two (no division a sample).
        whole_ += wholeStep_;
        place_ += placeStep_;
        if (place_ >= places_) {
            place_ -= places_;
            ++whole_;
        }
    }
    out.resize(n);
}

template <typename Then>
void Resampler::process(std::span<const float> in, std::vector<float>& out, Then then) {
    take(in);
    produce(out, false, then);
}

template <typename Then>
void Resampler::finish(std::vector<float>& out, Then then) {
    produce(out, true, then);
}

void Resampler::process(std::span<const float> in, std::vector<float>& out) {
    process(in, out, [](float x) { return x; });
}

void Resampler::finish(std::vector<float>& out) {
    finish(out, [](float x) { return x; });
}

BandPass::BandPass(Band band) {
    if (band == Band::Wide) {
        filters_ = {biquad<Biquad>(kHighPassHz, true), biquad<Biquad>(kLowPassHz, false)};
    } else {
        const Biquad high = biquad<Biquad>(kNarrowHighHz, true);
        const Biquad low = biquad<Biquad>(kNarrowLowHz, false);
        filters_ = {high, high, low, low};
    }
}

void BandPass::process(std::span<const float> in, std::span<float> out) {
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = step(in[i]);
}

BandSignal::BandSignal(ByteSource& source, const WavFormat& format, Mix mix, Band band,
                       Stretch stretch)
    : frames_(source, format, mix, stretch), resampler_(format.rate), band_(band) {}

double BandSignal::progress() const {
    return frames_.progress();
}

std::size_t BandSignal::read(std::span<float> out) {
    constexpr std::size_t kChunk = 16384;
    while (ready_.size() - readyFrom_ < out.size() && !ended_) {
        ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(readyFrom_));
        readyFrom_ = 0;
        in_.resize(kChunk);
        const std::size_t got = frames_.read(in_);
        const auto band = [this](float x) { return band_.step(x); };
        if (got == 0) {
            ended_ = true;
            resampler_.finish(ready_, band);
        } else {
            resampler_.process(std::span(in_).first(got), ready_, band);
        }
    }
    const std::size_t n = std::min(out.size(), ready_.size() - readyFrom_);
    std::copy_n(ready_.begin() + static_cast<std::ptrdiff_t>(readyFrom_), n, out.begin());
    readyFrom_ += n;
    return n;
}

}  // namespace vorlind::reader
