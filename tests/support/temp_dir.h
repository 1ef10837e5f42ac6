#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlind::test {

// A file name held as the core holds it (raw bytes on POSIX, UTF-8 on Windows) as a path.
std::filesystem::path fsPath(const std::string& name);

// A fresh, empty directory under the system's temporary folder.
std::filesystem::path makeTempDir();

// A fresh directory that is the working directory while the object lives.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

using Bytes = std::vector<std::uint8_t>;

void writeFile(const std::string& name, const Bytes& bytes);
// The whole file, or its first `limit` bytes.
Bytes readFile(const std::string& name, std::size_t limit = SIZE_MAX);

// A tape file of the given length whose five size fields hold the given values; every other
// byte but the tape's marks (file type 0x11 at 0, 0 at 128) carries a pattern, so a stray write
// shows.
Bytes casBytes(std::int64_t length, std::uint8_t blockLow, std::uint8_t blockHigh,
               std::uint8_t lastBlockBytes, std::uint8_t programLow, std::uint8_t programHigh);
// Contents of the given length with a sound header.
Bytes soundCas(std::int64_t length);
// Contents of the given length whose block group and program length are both wrong.
Bytes brokenCas(std::int64_t length);

// While it lives, file permission bits apply even when the tests run as root.
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser();
    ~AsUnprivilegedUser();
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool switched_ = false;
};

}  // namespace vorlind::test
