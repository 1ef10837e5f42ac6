#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "errors.h"
#include "file_system.h"

namespace vorlind {

// A write that failed once its temporary file was made: that file is removed (or, where even
// that failed, left under its temporary name, ".vorlind-*.part" in the folder, which `removed`
// says; the next run into the folder removes it).
class UnfinishedFile : public RunError {
public:
    UnfinishedFile(const RunError& cause, bool removed) : RunError(cause), removed_(removed) {}
    bool removed() const { return removed_; }

private:
    bool removed_;
};

// A name under which this run wrote a file already, as the folder sees names: the same name, or
// one a case-blind file system (FAT, exFAT, a USB stick, Windows) takes for it. 58, replaced
// never, --force or not.
class WrittenThisRun : public RunError {
public:
    WrittenThisRun() : RunError(kFileExists) {}
};

// The folder a run writes new files into: made where missing, and held from the start, so that
// every file goes into the folder the run began with, renamed or swapped for a link meanwhile or
// not. Temporary files a killed run left in it are removed when it is taken.
class OutputFolder {
public:
    OutputFolder(FileSystem& fs, const NativeName& path);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Writes `bytes` as the file `name`, whole or not at all: under a short temporary name in
    // the folder, flushed and closed, and only then renamed into place; with `replace` that
    // rename replaces the file there (a link itself, never its target), unless this run wrote
    // it. Failures are RunErrors (58: the file exists and `replace` was not given),
    // WrittenThisRun, and UnfinishedFile once the temporary file was made.
    void write(const NativeName& name, std::span<const std::uint8_t> bytes, bool replace);
    // The path of a file in it, to show.
    NativeName path(const NativeName& name) const { return joinPath(path_, name); }

private:
    bool wroteThere(const NativeName& name);
    void removeLeftovers();

    // The files this run wrote: which files, and what a case-blind file system that numbers its
    // files by name (FUSE ones do) still tells them by: the name folded, the length and the
    // bytes' hash (their time is no help there: cached and rounded by turns).
    struct Written {
        std::int64_t length = 0;
        std::string hash;  // fileHash of its bytes
    };
    FileSystem& fs_;
    NativeName path_;
    FolderHandle held_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> ids_;  // volume and index
    std::unordered_multimap<std::string, Written> byName_;   // by foldedName
};

}  // namespace vorlind
