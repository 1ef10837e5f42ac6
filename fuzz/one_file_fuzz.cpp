// One file's check and repair over any contents of any length up to 70,000 bytes: afterwards the
// length is the same and every byte but the five fields is the same, and the file is sound; or
// else it is byte for byte as it was and error 6 was reported.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes stretch the file past the input with a repeating tail, so that every
    // length up to 70,000 is reachable from a short input.
    const std::size_t extra = (std::size_t{data[0]} | std::size_t{data[1]} << 8) % 70001;
    vorlind::test::Bytes before(data + 2, data + size);
    if (before.size() < extra) before.resize(extra, 0xC3);
    if (before.size() > 70000) before.resize(70000);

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
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!isField(i) && after[i] != before[i]) std::abort();
    vorlind::FieldSpan span{};
    for (std::size_t i = 0; i < span.size() && i + 2 < after.size(); ++i) span[i] = after[i + 2];
    if (!vorlind::isSound(vorlind::fieldsFromSpan(span), static_cast<std::int64_t>(after.size())))
        std::abort();
    if (window.log.lines.empty() != (after == before)) std::abort();
    return 0;
}
