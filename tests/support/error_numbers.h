#pragma once

// Which number each system failure is reported as, against the README's table of error numbers;
// where the system can be made to fail so here, through the real file-system layer too. Each
// platform's test gives the rows.
#include <gtest/gtest.h>

#include <optional>

#include "errors.h"
#include "system_errors.h"
#include "temp_dir.h"

namespace vorlind::test {

// What a call reported: the number and the system's code beside it; both 0 when it did not fail.
struct Reported {
    int number = 0;
    SystemCode code = 0;
};

template <class Call>
Reported reportedBy(Call call) {
    try {
        call();
    } catch (const RunError& e) {
        return Reported{e.number(), e.systemCode()};
    }
    return {};
}

struct SystemError {
    enum Where { Open, Io, Directory };
    const char* name;
    Where where;
    SystemCode code;
    int number;
    // Makes the system fail so and returns what the real file system reported; nothing when this
    // machine cannot be made to. No producer: the system cannot be made to fail so in a test.
    std::optional<Reported> (*produce)();
};

class ErrorNumbers : public testing::TestWithParam<SystemError> {
protected:
    TempDir dir;
};

TEST_P(ErrorNumbers, FollowTheTable) {
    const auto& c = GetParam();
    const RunError mapped = c.where == SystemError::Open ? openError(c.code)
                            : c.where == SystemError::Io ? ioError(c.code)
                                                         : directoryError(c.code);
    EXPECT_EQ(mapped.number(), c.number);
    EXPECT_EQ(mapped.systemCode(), c.code);
    if (!c.produce) return;
    const std::optional<Reported> got = c.produce();
    if (!got) GTEST_SKIP() << "this machine cannot be made to fail so";
    // The real layer reports the very system failure of this row, and the row's number for it.
    EXPECT_EQ(got->code, c.code);
    EXPECT_EQ(got->number, c.number);
}

}  // namespace vorlind::test
