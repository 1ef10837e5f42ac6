/*
 * Runs the whole program once over a copy of each sample tape from VORLIND_TEST_DATA, then
 * compares the file with the sample byte by byte. Each case names its file and the Outcome it must
 * reach. The length never changes, and sound files and files that are no tape stay as they were. A
 * repaired file may differ only at the five size-field offsets, which must then hold
 * canonicalFields of its length.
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

enum class Outcome { Sound, Repaired, NotATape };

struct RealFile {
    const char* name;
    Outcome outcome;
};

class RealFiles : public testing::TestWithParam<RealFile> {
protected:
    test::TempDir dir;
};

// Real files: a sound tape, and a file that is no tape at all, stay byte for byte; any other
// differs from the original in the five size fields alone, which then agree with its length.
TEST_P(RealFiles, AreRepairedInTheFiveFieldsOnlyWhenTheyAreTapes) {
    const auto& c = GetParam();
    std::filesystem::copy_file(std::filesystem::path(VORLIND_TEST_DATA) / c.name, c.name);
    const test::Bytes before = test::readFile(c.name);
    test::FakeWindow w;
    w.run();
    const test::Bytes after = test::readFile(c.name);
    ASSERT_EQ(after.size(), before.size());
    const bool repaired = c.outcome == Outcome::Repaired;
    // A repaired file logs one line more than the others, and in that run the first line is the
    // file's name.
    ASSERT_EQ(w.log.lines.size(), repaired ? 3u : 2u);
    if (!repaired) {
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_EQ(w.log.lines[0], c.name);
    // The fields the repair must have written follow from the file's length alone.
    const SizeFields f = canonicalFields(static_cast<std::int64_t>(after.size()));
    // Offsets of the five size fields; every other byte must match the original.
    const std::map<std::size_t, std::uint8_t> fields{{2, f.blockLow},
                                                     {3, f.blockHigh},
                                                     {4, f.lastBlockBytes},
                                                     {130, f.programLow},
                                                     {131, f.programHigh}};
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto field = fields.find(i);
        ASSERT_EQ(after[i], field == fields.end() ? before[i] : field->second) << "offset " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, RealFiles,
    testing::Values(RealFile{"sound-domino.cas", Outcome::Sound},
                    RealFile{"sound-odd-length-RASZTER.CAS", Outcome::Sound},
                    RealFile{"padded-to-blocks-3DIM.CAS", Outcome::Repaired},
                    RealFile{"last-block-180-TENBRICK.CAS", Outcome::Repaired},
                    RealFile{"zero-program-length-LABDAKEP.CAS", Outcome::Repaired},
                    RealFile{"program-length-only-AS.CAS", Outcome::Repaired},
                    RealFile{"not-a-tape-data-at-128-bigblock.cas", Outcome::NotATape},
                    RealFile{"not-a-tape-text-over-header-ten_brick.cas", Outcome::NotATape}),
    test::CaseName());

}  // namespace
}  // namespace vorlind
