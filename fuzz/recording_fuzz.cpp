// The reader fed any bytes as a recording (WAV, or FLAC, whose decoder is our own): it never
// crashes, and a file it calls whole is one the checker calls sound, its program as long as its
// program header says. MP3 and Ogg go to their libraries, fuzzed where they are made.
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "decoded_recording.h"
#include "header.h"
#include "recording_format.h"
#include "tape_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlind;
    reader::MemorySource source(std::span(data, size));
    const auto kind = reader::recordingFormat(std::span(data, size));
    if (kind == "MP3" || kind == "Ogg Vorbis") return 0;
    reader::MemoryScratch scratch;
    // A minute at most: a few bytes of FLAC can say hours of silence.
    const auto opened = reader::openRecording(source, scratch, {}, 60);
    const auto* samples = std::get_if<reader::RecordingSamples>(&opened);
    if (!samples) return 0;
    const reader::Recording r = reader::readRecording(*samples->source, samples->format);
    for (const reader::TapeFileRead& file : r.files) {
        const std::vector<std::uint8_t> cas = reader::casFile(file);
        if (cas.size() < static_cast<std::size_t>(kHeaderSize)) std::abort();
        if (!file.whole()) continue;
        Header h{};
        std::copy_n(cas.begin(), h.size(), h.begin());
        const auto length = static_cast<std::int64_t>(cas.size());
        if (!isSound(sizeFields(h), length) || !isTapeFile(h, length)) std::abort();
        if (static_cast<std::int64_t>(file.header->programLength()) + kHeaderSize != length)
            std::abort();
    }
    return 0;
}
