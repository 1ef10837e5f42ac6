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

// The number a call reported; 0 when it did not fail.
template <class Call>
int numberOf(Call call) {
    try {
        call();
    } catch (const RunError& e) {
        return e.number();
    }
    return 0;
}

struct SystemError {
    enum Where { Open, Io, Directory };
    const char* name;
    Where where;
    SystemCode code;
    int number;
    // Makes the system fail so and returns what the real file system reported; nothing when this
    // machine cannot be made to. No producer: the system cannot be made to fail so in a test.
    std::optional<int> (*produce)();
};

class ErrorNumbers : public testing::TestWithParam<SystemError> {
protected:
    TempDir dir;
};

TEST_P(ErrorNumbers, FollowTheTable) {
    const auto& c = GetParam();
    const int mapped = c.where == SystemError::Open ? openErrorNumber(c.code)
                       : c.where == SystemError::Io ? ioErrorNumber(c.code)
                                                    : directoryErrorNumber(c.code);
    EXPECT_EQ(mapped, c.number);
    if (!c.produce) return;
    const std::optional<int> got = c.produce();
    if (!got) GTEST_SKIP() << "this machine cannot be made to fail so";
    EXPECT_EQ(*got, c.number);
}

}  // namespace vorlind::test
