#pragma once

#include <cstdint>
#include <vector>

#include "band_signal.h"

namespace vorlind::reader {

// The last seconds of a signal, by the sample's number from the recording's start: the reader
// looks back a little (the sync behind a lead tone it has just heard the end of, a block begun
// again the other way up) but never far, so that a recording of any length takes the same memory.
class SampleWindow {
public:
    explicit SampleWindow(BandSignal& signal) : signal_(signal) {}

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
    BandSignal& signal_;
    std::vector<float> samples_;
    std::int64_t base_ = 0;
    bool ended_ = false;
};

}  // namespace vorlind::reader
