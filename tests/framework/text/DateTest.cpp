// Date: calendar arithmetic around the 1904 origin, field normalisation, the replaceable clock,
// time zones across DST and before 1970, and the locale's texts.
#include "framework/text/Date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "framework/core/Ref.h"

namespace fw {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is kept only when the variable exists, so an unset variable can be restored as
    // unset. tzset makes the C library's local-time conversions reread TZ. Without it they could
    // keep the zone read earlier.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
        tzset();
    }
    // An unset variable is removed again rather than left as an empty value, since an empty TZ or
    // LC_ALL does not mean the same as none.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
        tzset();
    }

private:
    // Holds the caller's pointer, not a copy, so the name must outlive the guard. Every caller
    // here passes a string literal.
    const char* name_;
    std::optional<std::string> old_;
};

struct Moment {
    int year, month, day, hour, minute, second;
};

void ExpectFields(const Date& d, const Moment& m) {
    EXPECT_EQ(d.Year(), m.year);
    EXPECT_EQ(d.Month(), m.month);
    EXPECT_EQ(d.Day(), m.day);
    EXPECT_EQ(d.Hour(), m.hour);
    EXPECT_EQ(d.Minute(), m.minute);
    EXPECT_EQ(d.Second(), m.second);
}

// TotalSeconds counts from 1904-01-01 00:00, and DayOfWeek numbers Sunday as 1, so the origin, a
// Friday, is 6. 5,097,600 s is 59 × 86,400, which reaches 29 February 1904. -126,144,000 s is
// 1,460 days, four 365-day years back, landing on 1900-01-01 only because 1900 has no 29 February.
// Fractions go to the second below: 59.999 stays 59, and -0.5 becomes 23:59:59 of the day before.
TEST(DateSeconds, ConvertByTheCalendarAroundThe1904Origin) {
    struct Case {
        const char* name;
        double totalSeconds;
        Moment moment;
        int dayOfWeek;
    };
    const Case cases[] = {
        {"the origin", 0, {1904, 1, 1, 0, 0, 0}, 6},
        {"one second before the origin", -1, {1903, 12, 31, 23, 59, 59}, 5},
        {"largest value of the preferences file", 2147483647.0, {1972, 1, 19, 3, 14, 7}, 4},
        {"smallest value of the preferences file", -2147483648.0, {1835, 12, 12, 20, 45, 52}, 7},
        {"1900 is no leap year", -126144000.0, {1900, 1, 1, 0, 0, 0}, 2},
        {"1904 is a leap year", 5097600.0, {1904, 2, 29, 0, 0, 0}, 2},
        {"2000 is a leap year", 3034627200.0, {2000, 2, 29, 0, 0, 0}, 3},
        {"the POSIX epoch", 2082844800.0, {1970, 1, 1, 0, 0, 0}, 5},
        {"past 2038", 4354905600.0, {2041, 12, 31, 0, 0, 0}, 3},
        {"fractions are not rounded up", 59.999, {1904, 1, 1, 0, 0, 59}, 6},
        {"negative fractions round down", -0.5, {1903, 12, 31, 23, 59, 59}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Date d(c.totalSeconds);
        EXPECT_EQ(d.TotalSeconds(), c.totalSeconds);
        ExpectFields(d, c.moment);
        EXPECT_EQ(d.DayOfWeek(), c.dayOfWeek);
    }
}

// Each iteration's guard restores TZ when it ends. 2:30 on 2024-03-31 does not exist in Berlin,
// yet the fields keep it. The largest preferences value also reads hour 3 in every zone.
TEST(DateSeconds, IndependentOfTheTimeZone) {
    // Wall-clock seconds: the fields never move with TZ, even on a DST change day.
    for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
        SCOPED_TRACE(zone);
        ScopedEnv tz("TZ", zone);
        Date d(0);
        d.SetYear(2024);
        d.SetMonth(3);
        d.SetDay(31);
        d.SetHour(2);
        d.SetMinute(30);  // a local time that Berlin skips
        ExpectFields(d, {2024, 3, 31, 2, 30, 0});
        EXPECT_EQ(Date(2147483647.0).Hour(), 3);
    }
}

// NaN becomes the origin. Huge and infinite values are clamped, so the field getters still return
// years beyond 30 million in either direction.
TEST(DateSeconds, BadValuesAreTamed) {
    Date d(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(d.TotalSeconds(), 0) << "NaN counts as the origin";
    d.SetTotalSeconds(1e300);
    EXPECT_GT(d.Year(), 30'000'000) << "a huge value is clamped, not undefined";
    d.SetTotalSeconds(-std::numeric_limits<double>::infinity());
    EXPECT_LT(d.Year(), -30'000'000);
}

// Each start moment is built from the origin by six setters: year, then month, then day. The
// origin's day 1 fits every month, so nothing rolls before SetDay gives the real day. Worked
// example: day 400 of 2023. 2023 has 365 days, so day 366 is 2024-01-01, and day 400 is 34 days
// later, 2024-02-04.
TEST(DateFields, SettersNormaliseLikeTheFramework) {
    struct Case {
        const char* name;
        Moment start;
        void (Date::*setter)(int);
        int value;
        Moment expected;
    };
    const Case cases[] = {
        {"month 13 is January of the next year", {2023, 5, 10, 8, 0, 0}, &Date::SetMonth, 13, {2024, 1, 10, 8, 0, 0}},
        {"month 0 is December of the year before", {2023, 5, 10, 8, 0, 0}, &Date::SetMonth, 0, {2022, 12, 10, 8, 0, 0}},
        {"month -13", {2023, 5, 10, 8, 0, 0}, &Date::SetMonth, -13, {2021, 11, 10, 8, 0, 0}},
        {"31 February rolls into March", {2023, 2, 1, 0, 0, 0}, &Date::SetDay, 31, {2023, 3, 3, 0, 0, 0}},
        {"31 February in a leap year", {2024, 2, 1, 0, 0, 0}, &Date::SetDay, 31, {2024, 3, 2, 0, 0, 0}},
        {"day 0 is the last day of the month before", {2024, 3, 15, 0, 0, 0}, &Date::SetDay, 0, {2024, 2, 29, 0, 0, 0}},
        {"day 400", {2023, 1, 1, 0, 0, 0}, &Date::SetDay, 400, {2024, 2, 4, 0, 0, 0}},
        {"changing the month of the 31st rolls", {2023, 1, 31, 0, 0, 0}, &Date::SetMonth, 4, {2023, 5, 1, 0, 0, 0}},
        {"29 February to a common year", {2024, 2, 29, 0, 0, 0}, &Date::SetYear, 2023, {2023, 3, 1, 0, 0, 0}},
        {"year before 1904", {2024, 6, 1, 0, 0, 0}, &Date::SetYear, 1835, {1835, 6, 1, 0, 0, 0}},
        {"hour 24 is the next day", {2023, 12, 31, 5, 6, 7}, &Date::SetHour, 24, {2024, 1, 1, 0, 6, 7}},
        {"hour -1 is the day before", {1904, 1, 1, 5, 6, 7}, &Date::SetHour, -1, {1903, 12, 31, 23, 6, 7}},
        {"minute 60", {2023, 1, 1, 10, 0, 0}, &Date::SetMinute, 60, {2023, 1, 1, 11, 0, 0}},
        {"second -1", {2023, 1, 1, 0, 0, 30}, &Date::SetSecond, -1, {2022, 12, 31, 23, 59, 59}},
        {"second 86400", {2023, 1, 1, 0, 0, 0}, &Date::SetSecond, 86400, {2023, 1, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Date d(0);
        d.SetYear(c.start.year);
        d.SetMonth(c.start.month);
        d.SetDay(c.start.day);
        d.SetHour(c.start.hour);
        d.SetMinute(c.start.minute);
        d.SetSecond(c.start.second);
        ExpectFields(d, c.start);
        (d.*c.setter)(c.value);
        ExpectFields(d, c.expected);
    }
}

// 10.25 is 00:00:10.25. Setting minute 1 adds 60 seconds and keeps the quarter second, giving
// 70.25.
TEST(DateFields, SettingAFieldKeepsTheFraction) {
    Date d(10.25);
    d.SetMinute(1);
    EXPECT_EQ(d.TotalSeconds(), 70.25);
}

// The fixed source is removed before any check, so a failing expectation cannot leave the fixed
// clock in place for later tests.
TEST(DateNow, ComesFromTheReplaceableSource) {
    Date::SetNowSourceForTests([] { return 2147483647.0; });
    const Date fixed;
    Date::SetNowSourceForTests(nullptr);
    EXPECT_EQ(fixed.TotalSeconds(), 2147483647.0);
    ExpectFields(fixed, {1972, 1, 19, 3, 14, 7});
}

// expected is read before now is built, so the difference must lie between 0 and 2 seconds,
// allowing the clock to tick between the two reads. The first check requires a whole number of
// seconds.
TEST(DateNow, SystemClockGivesLocalWholeSeconds) {
    const double expected = Date::TotalSecondsFromUnixTime(std::time(nullptr));
    const Date now;
    EXPECT_EQ(now.TotalSeconds(), static_cast<double>(static_cast<std::int64_t>(now.TotalSeconds())));
    EXPECT_LE(now.TotalSeconds() - expected, 2.0);
    EXPECT_GE(now.TotalSeconds() - expected, 0.0);
}

// Judging by the table, Berlin moves its clock forward at 1711846800, so local time jumps from
// 01:59:59 to 03:00:00. At 1729990800 it moves back, so 02:00 to 02:59 occurs twice. -2082848400
// is one hour before the UTC origin, -2082844800, and lands on Berlin's local midnight of
// 1904-01-01.
TEST(DateNow, UnixTimeBecomesLocalTimeAcrossDstAndBefore1970) {
    struct Case {
        const char* name;
        const char* zone;
        std::int64_t unixSeconds;
        Moment local;
    };
    const Case cases[] = {
        {"UTC epoch", "UTC", 0, {1970, 1, 1, 0, 0, 0}},
        {"Berlin winter time", "Europe/Berlin", 0, {1970, 1, 1, 1, 0, 0}},
        {"New York is behind", "America/New_York", 0, {1969, 12, 31, 19, 0, 0}},
        {"last second before spring forward", "Europe/Berlin", 1711846799, {2024, 3, 31, 1, 59, 59}},
        {"first second after spring forward", "Europe/Berlin", 1711846800, {2024, 3, 31, 3, 0, 0}},
        {"last second of summer time", "Europe/Berlin", 1729990799, {2024, 10, 27, 2, 59, 59}},
        {"first second back on winter time", "Europe/Berlin", 1729990800, {2024, 10, 27, 2, 0, 0}},
        {"Berlin summer time", "Europe/Berlin", 1719835200, {2024, 7, 1, 14, 0, 0}},
        {"the 1904 origin in Berlin", "Europe/Berlin", -2082848400, {1904, 1, 1, 0, 0, 0}},
        {"before 1904", "UTC", -2147483648LL - 2082844800LL, {1835, 12, 12, 20, 45, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv tz("TZ", c.zone);
        const Date d(Date::TotalSecondsFromUnixTime(c.unixSeconds));
        ExpectFields(d, c.local);
    }
    // The loop's guards are gone by now, so the zone is set again for the reverse check that the
    // origin maps to exactly 0.
    ScopedEnv tz("TZ", "Europe/Berlin");
    EXPECT_EQ(Date::TotalSecondsFromUnixTime(-2082848400), 0) << "the origin is local midnight";
}

// The C locale gives month/day/two-digit year, so -2147483648.0, which is 1835-12-12, prints as
// "12/12/35".
TEST(DateTexts, FollowTheCLocale) {
    ScopedEnv all("LC_ALL", "C");
    const Date d(2147483647.0);  // Wednesday 1972-01-19 03:14:07
    EXPECT_EQ(d.ShortDate(), "01/19/72");
    EXPECT_EQ(d.LongDate(), "Wednesday, January 19, 1972");
    EXPECT_EQ(d.ShortTime(), "03:14");
    EXPECT_EQ(d.LongTime(), "03:14:07");
    Date afternoon(0);
    afternoon.SetHour(14);
    afternoon.SetMinute(5);
    EXPECT_EQ(afternoon.ShortTime(), "14:05") << "24-hour clock where the locale has one";
    EXPECT_EQ(Date(-2147483648.0).ShortDate(), "12/12/35") << "dates before 1900 still format";
}

TEST(DateTexts, FollowAGermanLocale) {
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    const Date d(2147483647.0);
    // When the locale is missing, setlocale fails and the texts stay in the C form. Seeing the C
    // short date is therefore the sign to skip.
    if (d.ShortDate() == "01/19/72") GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    EXPECT_EQ(d.ShortDate(), "19.01.1972");
    EXPECT_EQ(d.LongDate(), "Mittwoch 19 Januar 1972") << "day before month, as the locale's short date";
    EXPECT_EQ(d.ShortTime(), "03:14");
    EXPECT_EQ(d.LongTime(), "03:14:07");
}

TEST(DateTexts, LocaleFromLcTimeWhenLcAllIsUnset) {
    // LC_ALL is given an empty value so that LC_TIME decides. Date(0) is 1904-01-01, hence
    // "01/01/04".
    ScopedEnv all("LC_ALL", "");
    ScopedEnv time("LC_TIME", "C");
    EXPECT_EQ(Date(0).ShortDate(), "01/01/04");
}

// Copying a Ref shares the one Date: a change made through b is seen through a.
TEST(DateSharing, ARefSharesOneDate) {
    const Ref<Date> a = MakeRef<Date>(0.0);
    const Ref<Date> b = a;
    b->SetYear(2000);
    EXPECT_EQ(a->Year(), 2000);
}

}  // namespace
}  // namespace fw
