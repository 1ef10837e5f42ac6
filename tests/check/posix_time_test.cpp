// --history shows the journal's UTC times on the reader's clock, with the zone's offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "case_name.h"
#include "report.h"

namespace vorlind::check {
namespace {

// utc is the journal's string; local is what localTime must return, and is empty where utc is no
// valid time.
struct ZoneCase {
    const char* name;
    // POSIX TZ offsets run west of UTC, so "CET-1" is one hour ahead and "EST5" five behind.
    const char* zone;  // as TZ spells it
    const char* utc;
    const char* local;
};

class LocalTimes : public testing::TestWithParam<ZoneCase> {
protected:
    // SetUp saves TZ before it overwrites it, and tzset makes the C library read the zone again;
    // TearDown puts the saved value back, or unsets TZ if it had none, so later tests see the
    // clock they started with.
    void SetUp() override {
        const char* before = std::getenv("TZ");
        previous_ = before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("TZ", GetParam().zone, 1);
        ::tzset();
    }
    void TearDown() override {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // nullopt stands for a TZ that was not set at all, which TearDown undoes by unsetting it.
    std::optional<std::string> previous_;
};

TEST_P(LocalTimes, CarryTheirOffset) {
    // BudapestSummer: in July CEST applies, so 10:42Z plus two hours shows as 12:42 +02:00;
    // NewYorkAcrossMidnight: 02:00Z on 1 January minus five hours falls on the previous day and
    // year.
    EXPECT_EQ(localTime(GetParam().utc), GetParam().local);
}

// NoSuchDay needs February 30 to be refused with an empty result rather than rolled over into
// March.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimes,
    testing::Values(ZoneCase{"Utc", "UTC0", "2026-12-13T10:42:07Z", "2026-12-13 10:42 +00:00"},
                    ZoneCase{"BudapestWinter", "CET-1CEST,M3.5.0,M10.5.0/3", "2026-12-13T10:42:07Z",
                             "2026-12-13 11:42 +01:00"},
                    ZoneCase{"BudapestSummer", "CET-1CEST,M3.5.0,M10.5.0/3", "2026-07-01T10:42:07Z",
                             "2026-07-01 12:42 +02:00"},
                    ZoneCase{"NewYorkAcrossMidnight", "EST5EDT,M3.2.0,M11.1.0",
                             "2027-01-01T02:00:00Z", "2026-12-31 21:00 -05:00"},
                    ZoneCase{"HalfHour", "IST-5:30", "2026-12-13T10:42:07Z",
                             "2026-12-13 16:12 +05:30"},
                    // Not a time: left for the caller to show as it is, escaped.
                    ZoneCase{"NotATime", "UTC0", "yesterday", ""},
                    ZoneCase{"NoSuchDay", "UTC0", "2026-02-30T10:42:07Z", ""}),
    test::CaseName());

}  // namespace
}  // namespace vorlind::check
