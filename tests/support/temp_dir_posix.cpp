/*
 * mkdtemp fills the XXXXXX of the pattern in place, so the same string, now the created folder's
 * name, is returned.
 */
#include <unistd.h>

#include <stdexcept>

#include "temp_dir.h"

namespace vorlind::test {

std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlind-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace vorlind::test
