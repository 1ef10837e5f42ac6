#pragma once

#include <functional>
#include <vector>

#include "band_signal.h"
#include "block_parser.h"
#include "wav_input.h"

namespace vorlind::reader {

// How one pass reads a recording: which of its signals, against which shape of cycle.
struct Pass {
    Mix mix = Mix::Left;
    Shape shape = Shape::Sine;
    Band band = Band::Wide;
    Follow follow = Follow::Steady;
};

// Called now and then with how far the pass has come, from 0 to 1.
using Progress = std::function<void(double)>;

// Every block one pass finds on a stretch of a recording, in order.
std::vector<BlockRead> readTake(ByteSource& source, const WavFormat& format, const Pass& pass,
                                Stretch stretch, const Progress& progress = {});

}  // namespace vorlind::reader
