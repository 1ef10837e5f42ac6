/*
 * Copies each sample tape file from the test data folder into a temporary directory, runs the
 * repair on it, and compares its bytes after the run with those before. Only the five size fields
 * may differ, and they must equal canonicalFields of the file's length. A sound file must come out
 * unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "case_name.h"
#include "fakes.h"
#include "header.h"
#include "temp_dir.h"

namespace vorlind {
namespace {

// One sample: its file name, and whether its header already agrees with its length.
struct RealFile {
    const char* name;
    bool sound;
};

class RealFiles : public testing::TestWithParam<RealFile> {
protected:
    test::TempDir dir;
};

// Real tape files: a sound one stays byte for byte; any other differs from the original in the
// five size fields alone, which then agree with its length.
TEST_P(RealFiles, AreRepairedInTheFiveFieldsOnly) {
    const auto& c = GetParam();
    std::filesystem::copy_file(std::filesystem::path(VORLIND_TEST_DATA) / c.name, c.name);
    const test::Bytes before = test::readFile(c.name);
    test::FakeWindow w;
    w.run();
    const test::Bytes after = test::readFile(c.name);
    ASSERT_EQ(after.size(), before.size());
    // A sound file logs only the separator and the summary; a repaired one logs its own name
    // first.
    ASSERT_EQ(w.log.lines.size(), c.sound ? 2u : 3u);
    if (!c.sound) {
        EXPECT_EQ(w.log.lines[0], c.name);
    }
    const SizeFields f = canonicalFields(static_cast<std::int64_t>(after.size()));
    // The offsets of the five fields: 2, 3 and 4 near the start, and 130 and 131 in the program
    // header that begins at 128.
    const std::map<std::size_t, std::uint8_t> fields{{2, f.blockLow},
                                                     {3, f.blockHigh},
                                                     {4, f.lastBlockBytes},
                                                     {130, f.programLow},
                                                     {131, f.programHigh}};
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto field = fields.find(i);
        ASSERT_EQ(after[i], field == fields.end() ? before[i] : field->second) << "offset " << i;
    }
    if (c.sound) {
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, RealFiles,
                         testing::Values(RealFile{"sound-domino.cas", true},
                                         RealFile{"sound-odd-length-RASZTER.CAS", true},
                                         RealFile{"padded-to-blocks-3DIM.CAS", false},
                                         RealFile{"last-block-180-TENBRICK.CAS", false},
                                         RealFile{"zero-program-length-LABDAKEP.CAS", false},
                                         RealFile{"program-length-only-AS.CAS", false}),
                         test::CaseName());

}  // namespace
}  // namespace vorlind
