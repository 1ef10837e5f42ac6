#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlind::test {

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

}  // namespace vorlind::test
