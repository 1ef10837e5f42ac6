/*
 * Checks the tape-header arithmetic. canonicalFields turns a file length into the five size bytes,
 * or throws RunError with kOverflow for a length outside the repairable range. sizeRuleHolds and
 * blockRuleHolds each judge one group against a length, and isSound must be true exactly when both
 * hold. A final loop runs canonicalFields over every repairable length and checks that each result
 * is sound.
 */
#include "header.h"

#include <gtest/gtest.h>

#include <optional>

#include "case_name.h"
#include "errors.h"

namespace vorlind {
namespace {

struct CanonicalCase {
    const char* name;
    std::int64_t length;
    // An empty expected value marks a length outside the range: the test then expects a RunError
    // with kOverflow.
    std::optional<SizeFields> expected;  // nothing: the conversion fails with error 6
};

class CanonicalFields : public testing::TestWithParam<CanonicalCase> {};

// The rows fit length = 128 × block count + last-block bytes and program length = length − 144.
// For 1000: 7 × 128 + 104 = 1000, and 1000 − 144 = 856, which is 3 × 256 + 88.
TEST_P(CanonicalFields, GivesTheBytesOrOverflow) {
    const auto& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(canonicalFields(c.length), *c.expected);
    } else {
        try {
            canonicalFields(c.length);
            // Reached only if no exception was thrown. Any exception other than RunError escapes
            // the catch, and gtest counts that as a failure.
            FAIL() << "no error for length " << c.length;
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), kOverflow);
        }
    }
}

// SizeFields order: block low, block high, last-block bytes, program low, program high.
INSTANTIATE_TEST_SUITE_P(
    Lengths, CanonicalFields,
    testing::Values(CanonicalCase{"HeaderOnly", 144, SizeFields{1, 0, 16, 0, 0}},
                    CanonicalCase{"WholeBlocks", 256, SizeFields{2, 0, 0, 112, 0}},
                    CanonicalCase{"Thousand", 1000, SizeFields{7, 0, 104, 88, 3}},
                    CanonicalCase{"Largest", 65679, SizeFields{1, 2, 15, 255, 255}},
                    CanonicalCase{"OneTooLong", 65680, std::nullopt},
                    CanonicalCase{"OneTooShort", 143, std::nullopt},
                    CanonicalCase{"Empty", 0, std::nullopt},
                    // 4 GiB + 1000 must not wrap round to a 1000-byte file.
                    CanonicalCase{"FourGibibytesPlus1000", (std::int64_t{1} << 32) + 1000,
                                  std::nullopt}),
    test::CaseName());

struct RuleCase {
    const char* name;
    SizeFields fields;
    std::int64_t length;
    bool sizeHolds;
    bool blockHolds;
};

class Rules : public testing::TestWithParam<RuleCase> {};

TEST_P(Rules, JudgeEachGroupAgainstTheLength) {
    const auto& c = GetParam();
    EXPECT_EQ(sizeRuleHolds(c.fields, c.length), c.sizeHolds);
    EXPECT_EQ(blockRuleHolds(c.fields, c.length), c.blockHolds);
    EXPECT_EQ(isSound(c.fields, c.length), c.sizeHolds && c.blockHolds);
}

// The two rules are separate: in AllZeroHeaderOnly the program length 0 equals 144 − 144, but 0
// blocks do not make 144. In LongerThanAnyProgramLength, 1024 × 128 + 15 = 131087, yet 65535
// cannot equal 131087 − 144.
INSTANTIATE_TEST_SUITE_P(
    Headers, Rules,
    testing::Values(RuleCase{"Canonical1000", {7, 0, 104, 88, 3}, 1000, true, true},
                    // A last-block byte of 128 or more is not wrong in itself: 128 + 200 = 328.
                    RuleCase{"LastBlockByteOver127", {1, 0, 200, 184, 0}, 328, true, true},
                    RuleCase{"LastBlock128OneBlockFewer", {1, 0, 128, 112, 0}, 256, true, true},
                    RuleCase{"AllZeroHeaderOnly", {0, 0, 0, 0, 0}, 144, true, false},
                    RuleCase{"PaddedToBlocks", {41, 0, 74, 0x3A, 0x14}, 5376, false, false},
                    RuleCase{"ShortFileZeroFields", {0, 0, 0, 0, 0}, 100, false, false},
                    RuleCase{
                        "LongerThanAnyProgramLength", {0, 4, 15, 255, 255}, 131087, false, true},
                    RuleCase{"BlockHighByteCounts", {1, 2, 15, 255, 255}, 65679, true, true},
                    RuleCase{"ProgramHighByteCounts", {1, 2, 15, 255, 254}, 65679, false, true}),
    test::CaseName());

TEST(CanonicalFieldsAll, AreSoundForEveryRepairableLength) {
    // Every length is tried, and ASSERT stops at the first bad one, so one error does not flood
    // the output.
    for (std::int64_t length = kMinRepairableLength; length <= kMaxRepairableLength; ++length) {
        const SizeFields f = canonicalFields(length);
        ASSERT_TRUE(isSound(f, length)) << "length " << length;
        // The 256 row shows that 128 is also sound as a last-block byte. canonicalFields must
        // still choose the form whose last-block byte is below 128.
        ASSERT_LT(f.lastBlockBytes, 128) << "length " << length;
    }
}

}  // namespace
}  // namespace vorlind
