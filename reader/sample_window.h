#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "band_signal.h"

namespace vorlind::reader {

// Samples at kRate, in order, for the stages after the band: a recording's band signal, or in a
// test an array of samples made for it.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Up to out's size samples; 0 at the end.
    virtual std::size_t read(std::span<float> out) = 0;
    // How far the recording has been read, from 0 to 1.
    virtual double progress() const = 0;
};

// A recording's band signal as the stages take it.
class BandSource final : public SampleSource {
public:
    explicit BandSource(BandSignal& signal) : signal_(signal) {}
    std::size_t read(std::span<float> out) override { return signal_.read(out); }
    double progress() const override { return signal_.progress(); }

private:
    BandSignal& signal_;
};

// Samples held in memory.
class SampleArray final : public SampleSource {
public:
    explicit SampleArray(std::span<const float> samples) : samples_(samples) {}
    std::size_t read(std::span<float> out) override {
        const std::size_t n = std::min(out.size(), samples_.size() - at_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at_), n, out.begin());
        at_ += n;
        return n;
    }
    double progress() const override {
        return samples_.empty() ? 1.0
                                : static_cast<double>(at_) / static_cast<double>(samples_.size());
    }

private:
    std::span<const float> samples_;
    std::size_t at_ = 0;
};

// The last seconds of a signal, by the sample's number from the recording's start: the reader
// looks back a little (the sync behind a lead tone it has just heard the end of, a block begun
// again the other way up) but never far, so that a recording of any length takes the same memory.
class SampleWindow {
public:
    explicit SampleWindow(SampleSource& signal) : signal_(signal) {}

    // Reads on until the sample `index` is held; false where the signal ends first.
    bool reach(std::int64_t index) {
        while (index >= end()) {
            if (ended_) return false;
            // Moved down only once the buffer holds twice what is kept: once a sample at most.
            if (samples_.size() >= 2 * kKeep) {
                const std::size_t drop = samples_.size() - kKeep;
                samples_.erase(samples_.begin(),
                               samples_.begin() + static_cast<std::ptrdiff_t>(drop));
                base_ += static_cast<std::int64_t>(drop);
            }
            const std::size_t had = samples_.size();
            samples_.resize(had + kChunk);
            const std::size_t got = signal_.read(std::span(samples_).subspan(had));
            samples_.resize(had + got);
            if (got == 0) ended_ = true;
        }
        return true;
    }
    // A sample held: from the `kKeep` before the newest on.
    const float* at(std::int64_t index) const {
        return samples_.data() + static_cast<std::size_t>(index - base_);
    }
    std::int64_t begin() const { return base_; }
    std::int64_t end() const { return base_ + static_cast<std::int64_t>(samples_.size()); }
    double progress() const { return signal_.progress(); }

private:
    static constexpr std::size_t kKeep = 4 * kRate;
    static constexpr std::size_t kChunk = 8192;
    SampleSource& signal_;
    std::vector<float> samples_;
    std::int64_t base_ = 0;
    bool ended_ = false;
};

}  // namespace vorlind::reader
