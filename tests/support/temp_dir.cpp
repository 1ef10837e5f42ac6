#include "temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "header.h"

namespace vorlind::test {

namespace fs = std::filesystem;

TempDir::TempDir() : previous_(fs::current_path()), path_(makeTempDir()) {
    // Others may enter, so that tests that drop root privileges still reach their files.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(fsPath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

Bytes readFile(const std::string& name, std::size_t limit) {
    std::ifstream in(fsPath(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    Bytes b;
    for (std::istreambuf_iterator<char> it(in), end; it != end && b.size() < limit; ++it)
        b.push_back(static_cast<std::uint8_t>(*it));
    return b;
}

Bytes casBytes(std::int64_t length, std::uint8_t blockLow, std::uint8_t blockHigh,
               std::uint8_t lastBlockBytes, std::uint8_t programLow, std::uint8_t programHigh) {
    Bytes b(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
    const auto put = [&](std::int64_t offset, std::uint8_t v) {
        if (offset < length) b[static_cast<std::size_t>(offset)] = v;
    };
    put(0, 0x11);  // a tape's file type
    put(128, 0);   // the first byte of its program header
    put(2, blockLow);
    put(3, blockHigh);
    put(4, lastBlockBytes);
    put(130, programLow);
    put(131, programHigh);
    return b;
}

Bytes soundCas(std::int64_t length) {
    const SizeFields f = canonicalFields(length);
    return casBytes(length, f.blockLow, f.blockHigh, f.lastBlockBytes, f.programLow, f.programHigh);
}

Bytes brokenCas(std::int64_t length) {
    return casBytes(length, 1, 0, 1, 1, 0);
}

}  // namespace vorlind::test
