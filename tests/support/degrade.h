#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tape_recording.h"

namespace vorlind::test {

// A recording made worse the ways real ones are, written apart from the reader: what a test
// reads back. Every number is the test's own choice; nothing here knows how the reader works.
struct Degradation {
    double speed = 1.0;  // played this much faster (1.15) or slower (0.85)
    double wow = 0.0;    // speed swing, as a fraction, at wowHz
    double wowHz = 0.5;
    double flutter = 0.0;  // speed swing at flutterHz
    double flutterHz = 8.0;
    bool tapeBand = false;       // a tape's band-pass: 300 Hz to 3 kHz, two poles each side
    std::optional<double> snr;   // noise of this many dB below the signal in the 1-4 kHz band
    bool pink = false;           // pink noise instead of white
    double level = 1.0;          // gain on the signal (0.0032 is -50 dB)
    double dc = 0.0;             // offset, as a fraction of full scale
    std::optional<double> clip;  // hard clipping at this fraction of full scale
    bool clipOneSide = false;    // only the positive half clipped
    bool invert = false;
    // A change of speed (a reel that sticks, a motor that steps): from `at` seconds (of the
    // output) the speed is `factor` times what it was, for `length` seconds (for good where
    // none), reached over 50 ms as a motor gets there.
    struct SpeedChange {
        double at = 0;
        double factor = 1;
        std::optional<double> length;
    };
    std::vector<SpeedChange> speedChanges;
    double clicksPerSecond = 0;  // impulses of a scratched or dirty tape, at random times
    double clickLevel = 0;       // each as a spike this many times the signal's peak
    // A mono head out of line with the tape's track: the track's two halves arrive this many
    // milliseconds apart and are summed (a comb that takes the treble).
    double azimuthMs = 0;
    std::vector<std::pair<double, double>> dropouts;  // (second, length): signal gone
    double delay = 0.0;  // seconds of silence before it: one channel behind the other
    unsigned seed = 1;
};

// How the result is stored.
struct WavLayout {
    enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32 };
    Encoding encoding = Encoding::Signed16;
    int rate = 44100;
    bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE
};

// The samples of a mono 16-bit WAV (such as the recorder writes), as numbers between -1 and 1,
// and its rate.
std::vector<double> wavSamples(const std::vector<std::uint8_t>& wav, int* rate = nullptr);

// The signal through the degradation, at `rate`. Noise, where asked for, covers the whole
// recording, silences too.
std::vector<double> degrade(const std::vector<double>& clean, int cleanRate, const Degradation& how,
                            int rate);

// A WAV of one channel, or two (each its own vector, of one length).
std::vector<std::uint8_t> wavFile(const std::vector<std::vector<double>>& channels,
                                  const WavLayout& layout);

// The CAS file a whole read of the tape `p` gives, built here byte by byte: type 0x11, the block
// count and the last block's bytes, the program header as the tape carries it, the program.
std::vector<std::uint8_t> casOf(const TapeProgram& p);

// Where the middle of a data sector (from 1) sounds in the writer's recording of `p`, in
// seconds: where a dropout takes that sector.
double sectorMiddle(const TapeProgram& p, int sector);

}  // namespace vorlind::test
