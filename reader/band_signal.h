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

class BandSignal {
public:
    BandSignal(ByteSource& source, const WavFormat& format, Mix mix, Band band, Stretch stretch);
    // Up to out's size samples; 0 at the end.
    std::size_t read(std::span<float> out);
    // How far the recording has been read, from 0 to 1.
    double progress() const;

private:
    bool fill();
    float kernel(double distance) const;

    FrameReader frames_;
    int inRate_;
    int halfWidth_;             // input samples either side of an output sample
    std::vector<float> table_;  // the interpolation kernel, kSteps points a sample
    // The kernel laid out for each place an output sample can fall between two input samples,
    // where there are few such places (every common rate): one multiply-add a tap.
    std::vector<float> phases_;
    std::int64_t places_ = 1;                     // places between two input samples
    std::int64_t wholeStep_ = 0, placeStep_ = 0;  // an output sample's step in input samples
    std::int64_t whole_ = 0, place_ = 0;          // where the next output sample falls
    std::int64_t inEnd_ = -1;                     // the input's length, once its end is read
    std::vector<float> in_;                       // input from the sample at inBase_
    std::int64_t inBase_ = 0;
    bool inEnded_ = false;
    // Two biquads in a row: a high-pass and a low-pass.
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

}  // namespace vorlind::reader
