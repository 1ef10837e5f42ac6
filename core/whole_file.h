#pragma once

#include <cstdint>
#include <span>

#include "errors.h"
#include "file_system.h"

namespace vorlind {

// A write that failed once its temporary file was made: that file is removed (or, where even
// that failed, left under its temporary name, ".NAME.*.part" beside the file, which `removed`
// says).
class UnfinishedFile : public RunError {
public:
    UnfinishedFile(const RunError& cause, bool removed) : RunError(cause), removed_(removed) {}
    bool removed() const { return removed_; }

private:
    bool removed_;
};

// Writes `bytes` as the file `path`, whole or not at all: under a temporary name beside it,
// flushed and closed, and only then renamed into place; with `replace` that rename replaces the
// file there (a link itself, never its target). Failures are RunErrors (58: the file exists
// and `replace` was not given), UnfinishedFile once the temporary file was made.
void writeWholeFile(FileSystem& fs, const NativeName& path, std::span<const std::uint8_t> bytes,
                    bool replace);

}  // namespace vorlind
