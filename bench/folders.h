#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlind::bench {

// A folder of `count` CAS files of `length` bytes each, made once and kept for the whole run.
// Sound files have a header that agrees with their length; broken ones have both groups wrong.
struct Folder {
    std::filesystem::path path;
    std::vector<std::string> names;
};

const Folder& folder(const std::string& kind, std::size_t count, std::size_t length);

// Breaks both groups of every file again, so that the next run has them all to repair.
void breakAll(const Folder& folder);

}  // namespace vorlind::bench
