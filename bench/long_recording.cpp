// A whole cassette side as a person records it: the tapes of a folder one after another, read
// off a tape at a slightly wrong, wandering speed, with hiss, on both channels of a 16-bit
// stereo WAV at 48 kHz, a few seconds of silence between them, repeated until the side is full.
// Written as it is made, so that even a 45-minute side takes little memory to make.
// Usage: long_recording OUT.wav FOLDER [MINUTES]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "degrade.h"
#include "tape_recording.h"
#include "temp_dir.h"

namespace {

void little(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vorlind;
    if (argc < 3) {
        std::fprintf(stderr, "usage: long_recording OUT.wav FOLDER [MINUTES]\n");
        return 2;
    }
    const double minutes = argc > 3 ? std::stod(argv[3]) : 45;
    constexpr int kRate = 48000;
    const auto frames = static_cast<std::uint32_t>(minutes * 60 * kRate);
    std::vector<TapeProgram> tapes;
    for (const auto& e : std::filesystem::directory_iterator(argv[2])) {
        const auto p = tapeProgram(test::readFile(e.path().string()));
        if (const auto* t = std::get_if<TapeProgram>(&p)) tapes.push_back(*t);
    }
    if (tapes.empty()) return 2;
    std::ofstream out(argv[1], std::ios::binary);
    out.write("RIFF", 4);
    little(out, 36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    little(out, 16, 4);
    little(out, 1, 2);
    little(out, 2, 2);
    little(out, kRate, 4);
    little(out, kRate * 4, 4);
    little(out, 4, 2);
    little(out, 16, 2);
    out.write("data", 4);
    little(out, frames * 4, 4);
    std::uint32_t written = 0;
    for (std::size_t i = 0; written < frames; ++i) {
        test::Degradation d;
        d.speed = 0.97 + 0.01 * static_cast<double>(i % 5);
        d.wow = 0.005;
        d.snr = 25;
        d.seed = static_cast<unsigned>(i) + 1;
        std::vector<double> x = test::degrade(
            test::wavSamples(tapeRecording(tapes[i % tapes.size()], false)), 44100, d, kRate);
        x.resize(x.size() + 2 * kRate, 0.0);
        for (const double v : x) {
            if (written == frames) break;
            const auto s = static_cast<std::uint32_t>(static_cast<std::int16_t>(v * 32767 * 0.7));
            little(out, s, 2);
            little(out, s, 2);
            ++written;
        }
    }
    return out ? 0 : 1;
}
