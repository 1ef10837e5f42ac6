#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "command.h"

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

}  // namespace vorlind::test
