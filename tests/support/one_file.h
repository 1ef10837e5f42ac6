/*
 * Helpers for tests on a single CAS file: withFields overwrites the size fields of a CAS image,
 * and OneFile checks the one file of a fresh temporary working directory, keeping what was logged
 * and reported.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes.h"
#include "header.h"
#include "temp_dir.h"

namespace vorlind::test {

// Bytes 2-4 and 130-131 are the positions casOf fills with block count, last block's bytes and
// program length.
inline Bytes withFields(Bytes b, const SizeFields& f) {
    b[2] = f.blockLow;
    b[3] = f.blockHigh;
    b[4] = f.lastBlockBytes;
    b[130] = f.programLow;
    b[131] = f.programHigh;
    return b;
}

// Checks one file named "x.cas" in a fresh working directory.
class OneFile : public testing::Test {
protected:
    // The test stops unless the directory holds exactly one entry; the results are copied out
    // because the FakeWindow ends with this call.
    void checkOnly(FileSystem& fs = platformFileSystem()) {
        FakeWindow w(fs);
        ASSERT_EQ(w.listing.entries.size(), 1u);
        w.check(0);
        lines = w.log.lines;
        reported = w.program.reported;
        ended = w.program.endedAfterError;
        repaints = static_cast<int>(w.window.linesAtRepaint.size());
    }

    TempDir dir;
    std::vector<std::string> lines;
    std::vector<int> reported;
    bool ended = false;
    int repaints = 0;
};

}  // namespace vorlind::test
