#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "temp_dir.h"

namespace vorlind::test {

// One whole run of the checker, with what it wrote to each stream.
struct Output {
    int status;
    std::string out, err;
};

inline Output runChecker(const std::vector<std::string>& args,
                         FileSystem& fs = platformFileSystem(),
                         const NativeName& journalFile = journalPath()) {
    std::ostringstream out, err;
    const int status = check::runCommand(args, out, err, fs, journalFile);
    return {status, out.str(), err.str()};
}

// A fresh working folder, and a journal of the test's own in a folder ("state") not yet made.
class CheckerWithJournal : public testing::Test {
protected:
    Output run(const std::vector<std::string>& args, FileSystem& fs = platformFileSystem()) {
        return runChecker(args, fs, journal);
    }
    ~CheckerWithJournal() override { std::filesystem::remove_all(journalFolder); }

    TempDir dir;
    std::filesystem::path journalFolder = makeTempDir();
    NativeName journal = joinPath(joinPath(journalFolder.string(), "state"), "repairs.jsonl");
};

}  // namespace vorlind::test
