/*
 * Builds folders of identical CAS files for the benchmarks under one temporary root that is
 * deleted when the process exits. Each folder is keyed by kind, count and length, filled on first
 * request and served from a cache afterwards, so a benchmark can ask for it on every run without
 * remaking it. breakAll zeroes fixed header bytes in place, so files repaired by one iteration
 * need repair again in the next.
 */
#include "folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "cas_bytes.h"
#include "temp_dir.h"

namespace vorlind::bench {

namespace fs = std::filesystem;

namespace {

// Made once, on first call; mkdtemp fills in the XXXXXX of the buffer in place, which is why the
// pattern is passed as writable data.
const fs::path& root() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "vorlind-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        // The atexit handler removes the root and every folder made under it.
        std::atexit([] { fs::remove_all(root()); });
        return fs::path(pattern);
    }();
    return dir;
}

std::vector<std::uint8_t> contents(const std::string& kind, std::size_t length) {
    const auto n = static_cast<std::int64_t>(length);
    // Any kind other than "sound" gets the broken bytes.
    return kind == "sound" ? test::soundCas(n) : test::brokenCas(n);
}

void writeAll(int fd, const void* data, std::size_t size, std::int64_t offset) {
    // A short write counts as a failure, the same as an error.
    if (::pwrite(fd, data, size, offset) != static_cast<ssize_t>(size))
        throw std::runtime_error("pwrite");
}

}  // namespace

const Folder& folder(const std::string& kind, std::size_t count, std::size_t length) {
    static std::map<std::string, Folder> made;
    // For example "broken-1000-1000"; the same three arguments always map to the same folder.
    const std::string key = kind + "-" + std::to_string(count) + "-" + std::to_string(length);
    auto [it, fresh] = made.try_emplace(key);
    Folder& f = it->second;
    // A std::map node never moves, so the reference returned stays valid for the whole run.
    if (!fresh) return f;
    f.path = root() / key;
    fs::create_directory(f.path);
    const auto bytes = contents(kind, length);
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        // Zero-padded names, tape000000.cas upward, so they sort in creation order.
        std::snprintf(name, sizeof name, "tape%06zu.cas", i);
        f.names.emplace_back(name);
        const int fd = ::open((f.path / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) throw std::runtime_error("create");
        writeAll(fd, bytes.data(), bytes.size(), 0);
        ::close(fd);
    }
    return f;
}

void breakAll(const Folder& folder) {
    const std::uint8_t zeros[3] = {0, 0, 0};
    for (const auto& name : folder.names) {
        const int fd = ::open((folder.path / name).c_str(), O_WRONLY);
        if (fd < 0) throw std::runtime_error("open");
        // Three zero bytes at offset 2 and two at offset 130.
        writeAll(fd, zeros, 3, 2);
        writeAll(fd, zeros, 2, 130);
        ::close(fd);
    }
}

}  // namespace vorlind::bench
