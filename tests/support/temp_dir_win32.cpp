/*
 * Makes the scratch folder under the temporary path, naming it from the process id, a tick count
 * and an attempt number.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "temp_dir.h"

namespace vorlind::test {

std::filesystem::path makeTempDir() {
    const auto base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const auto dir =
            base / ("vorlind-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(::GetTickCount64()) + "-" + std::to_string(attempt));
        // create_directory returns false when the name is taken, so the next attempt number gives
        // a new name; after 1000 taken names it throws.
        if (std::filesystem::create_directory(dir)) return dir;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

}  // namespace vorlind::test
