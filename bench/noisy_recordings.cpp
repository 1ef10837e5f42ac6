// Never a wrong file called whole: the tapes of a folder recorded, buried in noise 8 to 11 dB
// below the signal in the 1-4 kHz band (white and pink, a new seed each time) and read back,
// counting the files read whole, those whole and wrong, and the rest. Far too long for the tests'
// time; the figure that must stay 0 is "wrong".
// Usage: noisy_recordings FOLDER RECORDINGS [FIRST_SEED]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "degrade.h"
#include "tape_reader.h"
#include "tape_recording.h"
#include "temp_dir.h"
#include "wav_input.h"

int main(int argc, char** argv) {
    using namespace vorlind;
    if (argc < 3) {
        std::fprintf(stderr, "usage: noisy_recordings FOLDER RECORDINGS [FIRST_SEED]\n");
        return 2;
    }
    std::vector<TapeProgram> tapes;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
        const auto p = tapeProgram(test::readFile(e.path().string()));
        if (const auto* t = std::get_if<TapeProgram>(&p)) {
            tapes.push_back(*t);
            names.push_back(e.path().filename().string());
        }
    }
    if (tapes.empty()) return 2;
    const int recordings = std::stoi(argv[2]);
    const unsigned first = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
    int whole = 0, wrong = 0, damaged = 0, none = 0;
    // Files whole and files in all, by noise (8 to 11 dB) and colour (white, pink).
    int wholeAt[4][2] = {}, filesAt[4][2] = {};
    for (int i = 0; i < recordings; ++i) {
        const auto k = static_cast<std::size_t>(i) % tapes.size();
        test::Degradation d;
        d.snr = 8 + (i / static_cast<int>(tapes.size())) % 4;
        d.pink = (i / static_cast<int>(tapes.size()) / 4) % 2 == 1;
        d.seed = first + static_cast<unsigned>(i);
        const auto clean = test::wavSamples(tapeRecording(tapes[k], false));
        const auto wav = test::wavFile({test::degrade(clean, 44100, d, 44100)}, {});
        reader::MemorySource source(wav);
        const auto format = std::get<reader::WavFormat>(reader::readWavFormat(source));
        const reader::Recording r = reader::readRecording(source, format);
        if (r.files.empty()) ++none;
        const auto band = static_cast<std::size_t>(*d.snr - 8);
        for (const auto& f : r.files) {
            ++filesAt[band][d.pink ? 1 : 0];
            if (f.whole()) ++wholeAt[band][d.pink ? 1 : 0];
            if (!f.whole()) {
                ++damaged;
            } else if (reader::casFile(f) == test::casOf(tapes[k])) {
                ++whole;
            } else {
                ++wrong;
                std::printf("WRONG: %s at %.0f dB %s, seed %u\n", names[k].c_str(), *d.snr,
                            d.pink ? "pink" : "white", d.seed);
            }
        }
        std::fflush(stdout);
    }
    for (int b = 0; b < 4; ++b)
        std::printf("%d dB: white %d of %d whole, pink %d of %d\n", 8 + b, wholeAt[b][0],
                    filesAt[b][0], wholeAt[b][1], filesAt[b][1]);
    std::printf("%d recordings: %d whole, %d wrong, %d damaged, %d without a file\n", recordings,
                whole, wrong, damaged, none);
    return wrong == 0 ? 0 : 1;
}
