/*
 * Gives tests a scratch working directory and byte-level file helpers: TempDir enters a fresh
 * folder on construction and leaves it on destruction, so the relative names given to writeFile
 * and readFile land inside that folder while the object lives.
 */
#include "temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "file_system.h"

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
    // The error_code overloads keep the destructor from throwing, and leaving the folder before
    // remove_all keeps the process out of a directory that no longer exists.
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(nativePath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

Bytes readFile(const std::string& name, std::size_t limit) {
    std::ifstream in(nativePath(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    Bytes b;
    // Reading stops once limit bytes are held, so a limit of 0 returns an empty vector.
    for (std::istreambuf_iterator<char> it(in), end; it != end && b.size() < limit; ++it)
        b.push_back(static_cast<std::uint8_t>(*it));
    return b;
}

}  // namespace vorlind::test
