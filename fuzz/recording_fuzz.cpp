// The reader fed any bytes as a recording: it never crashes, and a file it calls whole is one
// the checker calls sound, its program as long as its program header says.
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "header.h"
#include "tape_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlind;
    reader::MemorySource source(std::span(data, size));
    const auto format = reader::readWavFormat(source);
    const auto* f = std::get_if<reader::WavFormat>(&format);
    if (!f) return 0;
    const reader::Recording r = reader::readRecording(source, *f);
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
