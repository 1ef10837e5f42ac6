#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "wav_input.h"

namespace vorlind::reader {

// The rate everything after the recording's own is read at. A 1 bit's cycle is 12.4 samples
// here: enough to tell its length from a 0 bit's 17.7 to a sample, at any speed read.
inline constexpr int kRate = 32000;

// One signal of a recording as the reader sees it: at kRate whatever the file's rate, and only
// the band the tape's tones lie in (about 700 Hz to 4.5 kHz), so that a DC offset, hum, hiss
// above the tones and the file's rate leave no trace in what follows.
enum class Band {
    Wide,    // 700 Hz to 4.5 kHz, two poles each side: the cycles keep their shape
    Narrow,  // 1.1 kHz to 3.6 kHz, four poles each side: less noise, cycles rounder
};

// The recording's rate to kRate: a windowed sinc, laid out for each place an output sample can
// fall between two input samples where there are few such places (every common rate).
class Resampler {
public:
    explicit Resampler(int inRate);
    // Appends every output sample the input given so far covers, each through `then` where
    // given (a filter after it, in the same loop: a filter's chain of multiplications waits on
    // each sample, and the resampler's work fills those waits).
    void process(std::span<const float> in, std::vector<float>& out);
    template <typename Then>
    void process(std::span<const float> in, std::vector<float>& out, Then then);
    // The input's end: the output samples it still covers, made with silence after it.
    void finish(std::vector<float>& out);
    template <typename Then>
    void finish(std::vector<float>& out, Then then);

private:
    float kernel(double distance) const;
    void take(std::span<const float> in);
    // Output samples while the input holds what they need (or, at the end, while it covers them).
    template <typename Then>
    void produce(std::vector<float>& out, bool ended, Then then);

    int inRate_;
    int halfWidth_;             // input samples either side of an output sample
    std::vector<float> table_;  // the interpolation kernel, kSteps points a sample
    std::vector<float> phases_;
    std::int64_t places_ = 1;                     // places between two input samples
    std::int64_t wholeStep_ = 0, placeStep_ = 0;  // an output sample's step in input samples
    std::int64_t whole_ = 0, place_ = 0;          // where the next output sample falls
    std::vector<float> in_;                       // input from the sample at inBase_
    std::int64_t inBase_ = 0;
};

// The band the tape's tones lie in, kept: two biquads in a row (a high-pass and a low-pass), or
// four for the narrow band.
class BandPass {
public:
    explicit BandPass(Band band);
    // In place, or from `in` to `out` of the same length.
    void process(std::span<const float> in, std::span<float> out);
    float step(float x) {
        for (Biquad& f : filters_) x = f.step(x);
        return x;
    }

private:
    struct Biquad {
        float b0, b1, b2, a1, a2;
        float z1 = 0, z2 = 0;
        float step(float x) {
            const float y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    std::vector<Biquad> filters_;
};

class BandSignal {
public:
    BandSignal(ByteSource& source, const WavFormat& format, Mix mix, Band band, Stretch stretch);
    // Up to out's size samples; 0 at the end.
    std::size_t read(std::span<float> out);
    // How far the recording has been read, from 0 to 1.
    double progress() const;

private:
    FrameReader frames_;
    Resampler resampler_;
    BandPass band_;
    std::vector<float> in_;      // frames read, not yet resampled
    std::vector<float> ready_;   // resampled and filtered, not yet given
    std::size_t readyFrom_ = 0;  // the first of them not given
    bool ended_ = false;
};

}  // namespace vorlind::reader
