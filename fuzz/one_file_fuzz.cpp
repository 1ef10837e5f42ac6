// One file's check and repair over any contents of any length up to 70,000 bytes: afterwards the
// length is the same and every byte but the five fields is the same, and the file is sound; or
// else it is byte for byte as it was, and either error 6 was reported or the file is no tape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "errors.h"
#include "fakes.h"
#include "header.h"
#include "temp_dir.h"

namespace {

bool isField(std::size_t offset) {
    return offset == 2 || offset == 3 || offset == 4 || offset == 130 || offset == 131;
}

// Written here from the definition alone: 144 bytes or more, and either the file type 0x01 or
// 0x11 at 0 with 0 at 128, or nothing but zeros in the first 144 bytes besides the fields.
bool isTape(const vorlind::test::Bytes& b) {
    if (b.size() < 144) return false;
    if ((b[0] == 0x01 || b[0] == 0x11) && b[128] == 0) return true;
    for (std::size_t i = 0; i < 144; ++i)
        if (!isField(i) && b[i] != 0) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // The first two bytes stretch the file past the input with a repeating tail, so that every
    // length up to 70,000 is reachable from a short input. The third makes random contents a
    // tape often enough: 0 keeps them, 1 puts a tape's marks in, 2 zeros the header around the
    // fields.
    const std::size_t extra = (std::size_t{data[0]} | std::size_t{data[1]} << 8) % 70001;
    const unsigned shape = data[2] % 3;
    vorlind::test::Bytes before(data + 3, data + size);
    if (before.size() < extra) before.resize(extra, 0xC3);
    if (before.size() > 70000) before.resize(70000);
    if (shape == 1) {
        if (before.size() > 0) before[0] = 0x11;
        if (before.size() > 128) before[128] = 0;
    }
    if (shape == 2)
        for (std::size_t i = 0; i < 144 && i < before.size(); ++i)
            if (!isField(i)) before[i] = 0;

    static vorlind::test::TempDir dir;
    vorlind::test::writeFile("f.cas", before);
    vorlind::test::FakeWindow window;
    window.check(0);
    const vorlind::test::Bytes after = vorlind::test::readFile("f.cas");

    if (after.size() != before.size()) std::abort();
    if (!window.program.reported.empty()) {
        if (window.program.reported != std::vector<int>{vorlind::kOverflow}) std::abort();
        if (after != before || !window.log.lines.empty()) std::abort();
        return 0;
    }
    if (!isTape(before)) {
        if (after != before || !window.log.lines.empty()) std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!isField(i) && after[i] != before[i]) std::abort();
    vorlind::Header header{};
    for (std::size_t i = 0; i < header.size() && i < after.size(); ++i) header[i] = after[i];
    if (!vorlind::isSound(vorlind::sizeFields(header), static_cast<std::int64_t>(after.size())))
        std::abort();
    if (window.log.lines.empty() != (after == before)) std::abort();
    return 0;
}
