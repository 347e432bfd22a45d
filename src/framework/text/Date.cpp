// Date: calendar arithmetic on local wall-clock seconds, and the locale's date and time texts.
#include "framework/text/Date.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string>
#include <utility>

namespace fw {

namespace {

// Every day counts 86400 seconds, since TotalSeconds is wall-clock time with no DST gaps.
constexpr std::int64_t secondsPerDay = 86400;
// Beyond this TotalSeconds are clamped, so that fields stay within int (about 31 million years).
constexpr double totalSecondsLimit = 1e15;

// Rounds toward minus infinity where C++ truncates toward zero. FloorDiv(-1, 86400) is -1, not 0,
// so the second before 1904-01-01 falls on the day before.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm), month 1..12.
constexpr std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    // Years are counted from March so that the leap day comes last, and January and February
    // belong to the year before.
    year -= month <= 2;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    // Each five months from March hold 153 days. For March 1 this gives 0, and for January 1 it
    // gives (153*10+2)/5 = 306.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The offset makes 1970-01-01 give 0.
    return era * 146097 + dayOfEra - 719468;
}

struct Civil {
    std::int64_t year, month, day;
};

// The inverse of DaysFromCivil: it moves day 0 to a March start, finds the 400-year era, then the
// year, month and day within it.
Civil CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // The subtractions take out the leap days before dayOfEra, so dividing by 365 gives the year.
    // The era's last day, 146096, stays in year 399 instead of 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February of a March-based year fall in the next calendar year.
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

constexpr std::int64_t originDays = DaysFromCivil(1904, 1, 1);
static_assert(originDays == -24107);

// Reached through a function so that Dates made during static initialisation find it ready.
struct NowSource {
    std::mutex mutex;
    std::function<double()> source;
};

NowSource& Now() {
    static NowSource now;
    return now;
}

// Whole seconds only: tv_nsec is dropped, so new Dates carry no fraction.
double SystemNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Date::TotalSecondsFromUnixTime(now.tv_sec);
}

// The LC_TIME locale of the environment, made again when the environment names another one.
class TimeLocale {
public:
    std::mutex mutex;

    // Keyed on the values of LC_ALL, LC_TIME and LANG joined by newlines, with an unset variable
    // counted as empty. The locale_t is rebuilt only when that key changes, falling back to "C"
    // when the environment's locale cannot be made. Callers must hold mutex.
    locale_t Get() {
        std::string key;
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(name);
            key.append(value ? value : "").push_back('\n');
        }
        if (locale_ == nullptr || key != key_) {
            locale_t fresh = newlocale(LC_TIME_MASK, "", nullptr);
            if (fresh == nullptr) fresh = newlocale(LC_TIME_MASK, "C", nullptr);
            if (locale_ != nullptr) freelocale(locale_);
            locale_ = fresh;
            key_ = key;
        }
        return locale_;
    }

private:
    locale_t locale_ = nullptr;
    std::string key_;
};

TimeLocale& CurrentTimeLocale() {
    static TimeLocale* const locale = new TimeLocale;  // never destroyed: Dates may format at exit
    return *locale;
}

// The conversion letters of a strftime pattern, in order, with "%D" standing for "%m/%d/%y".
std::string Conversions(const char* pattern) {
    // For example, "%d.%m.%Y" gives "dmY" and "%-d %B" gives "dB", because flags and E/O modifiers
    // are skipped.
    std::string letters;
    for (const char* p = pattern; p && *p; ++p) {
        if (*p != '%') continue;
        ++p;
        while (*p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#' || *p == 'E' || *p == 'O') ++p;
        if (*p == '\0') break;
        letters += *p == 'D' ? std::string("mdy") : std::string(1, *p);
    }
    return letters;
}

// True when the locale's D_FMT names a month before any day, as "%m/%d/%y" does. A format with no
// month gives false.
bool MonthBeforeDay(locale_t locale) {
    const std::string letters = Conversions(nl_langinfo_l(D_FMT, locale));
    const std::size_t month = letters.find_first_of("mbBh");
    const std::size_t day = letters.find_first_of("de");
    return month != std::string::npos && (day == std::string::npos || month < day);
}

// A 12-hour clock is assumed when T_FMT uses %I, %l, %r or %p.
bool TwelveHourClock(locale_t locale) {
    return Conversions(nl_langinfo_l(T_FMT, locale)).find_first_of("Ilrp") != std::string::npos;
}

}  // namespace

Date::Date() {
    std::function<double()> source;
    {
        std::lock_guard lock(Now().mutex);
        // The source is copied under the lock and called after the lock is released. A source that
        // itself makes a Date therefore cannot deadlock, and a concurrent replacement cannot
        // destroy it mid-call.
        source = Now().source;
    }
    SetTotalSeconds(source ? source() : SystemNow());
}

Date::Date(double totalSeconds) { SetTotalSeconds(totalSeconds); }

void Date::SetNowSourceForTests(std::function<double()> source) {
    std::lock_guard lock(Now().mutex);
    Now().source = std::move(source);
}

double Date::TotalSecondsFromUnixTime(std::int64_t unixSeconds) {
    tzset();  // a changed TZ or zone file takes effect
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        // Outside the C library's range: UTC is the best there is.
        return static_cast<double>(unixSeconds - originDays * secondsPerDay);
    }
    // The local fields are read as if every day had 86400 seconds, so a DST change appears as a
    // jump in TotalSeconds, not in the fields.
    const std::int64_t days = DaysFromCivil(std::int64_t(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday);
    return static_cast<double>((days - originDays) * secondsPerDay + local.tm_hour * 3600 + local.tm_min * 60 +
                               local.tm_sec);
}

void Date::SetTotalSeconds(double seconds) {
    // Clamping keeps Split's year within int, and whole seconds exact in the double.
    if (std::isnan(seconds)) seconds = 0;
    if (seconds > totalSecondsLimit) seconds = totalSecondsLimit;
    if (seconds < -totalSecondsLimit) seconds = -totalSecondsLimit;
    totalSeconds_ = seconds;
}

Date::Fields Date::Split() const {
    // floor, not truncation: -0.5 is day -1 with inDay 86399, which is 23:59:59 on 1903-12-31.
    const auto whole = static_cast<std::int64_t>(std::floor(totalSeconds_));
    const std::int64_t days = FloorDiv(whole, secondsPerDay);
    const std::int64_t inDay = whole - days * secondsPerDay;
    const Civil civil = CivilFromDays(days + originDays);
    return {civil.year, civil.month, civil.day, inDay / 3600, inDay / 60 % 60, inDay % 60};
}

void Date::Join(const Fields& f) {
    // Counting months from year 0 normalises any month. Year 2024, month 0 gives 24287 months,
    // which is December 2023. Overflow in day and time is absorbed by plain addition of days and
    // seconds.
    const std::int64_t months = f.year * 12 + (f.month - 1);
    const std::int64_t year = FloorDiv(months, 12);
    const std::int64_t month = months - year * 12 + 1;
    // Day 0 adds -1 to the first of the month, giving the last day of the month before.
    const std::int64_t days = DaysFromCivil(year, month, 1) + (f.day - 1) - originDays;
    // The fraction of a second survives a field change.
    const double fraction = totalSeconds_ - std::floor(totalSeconds_);
    SetTotalSeconds(static_cast<double>(days * secondsPerDay + f.hour * 3600 + f.minute * 60 + f.second) + fraction);
}

int Date::Year() const { return static_cast<int>(Split().year); }
int Date::Month() const { return static_cast<int>(Split().month); }
int Date::Day() const { return static_cast<int>(Split().day); }
int Date::Hour() const { return static_cast<int>(Split().hour); }
int Date::Minute() const { return static_cast<int>(Split().minute); }
int Date::Second() const { return static_cast<int>(Split().second); }

int Date::DayOfWeek() const {
    // Floored like Split, so -1 second is day -1 and gives 5, Thursday.
    const std::int64_t days = FloorDiv(static_cast<std::int64_t>(std::floor(totalSeconds_)), secondsPerDay);
    // 1904-01-01 was a Friday (6).
    return static_cast<int>(((days + 5) % 7 + 7) % 7) + 1;
}

void Date::SetYear(int year) {
    // Each setter splits, replaces one field and joins, so out-of-range values are normalised by
    // Join.
    Fields f = Split();
    f.year = year;
    Join(f);
}

void Date::SetMonth(int month) {
    Fields f = Split();
    f.month = month;
    Join(f);
}

void Date::SetDay(int day) {
    Fields f = Split();
    f.day = day;
    Join(f);
}

void Date::SetHour(int hour) {
    Fields f = Split();
    f.hour = hour;
    Join(f);
}

void Date::SetMinute(int minute) {
    Fields f = Split();
    f.minute = minute;
    Join(f);
}

void Date::SetSecond(int second) {
    Fields f = Split();
    f.second = second;
    Join(f);
}

String Date::Formatted(Form form) const {
    const Fields f = Split();
    std::tm parts{};
    // struct tm counts years from 1900 and months from 0. The weekday and day of the year are
    // filled in because strftime reads them for patterns such as %A and %j.
    parts.tm_year = static_cast<int>(f.year - 1900);
    parts.tm_mon = static_cast<int>(f.month - 1);
    parts.tm_mday = static_cast<int>(f.day);
    parts.tm_hour = static_cast<int>(f.hour);
    parts.tm_min = static_cast<int>(f.minute);
    parts.tm_sec = static_cast<int>(f.second);
    parts.tm_wday = DayOfWeek() - 1;
    parts.tm_yday = static_cast<int>(DaysFromCivil(f.year, f.month, f.day) - DaysFromCivil(f.year, 1, 1));
    parts.tm_isdst = -1;

    TimeLocale& timeLocale = CurrentTimeLocale();
    // The lock is held through formatting because Get may free the locale_t that strftime_l is
    // using.
    std::lock_guard lock(timeLocale.mutex);
    const locale_t locale = timeLocale.Get();
    const char* pattern = "%x";
    switch (form) {
    case Form::ShortDate: pattern = "%x"; break;
    case Form::LongDate: pattern = MonthBeforeDay(locale) ? "%A, %B %-d, %Y" : "%A %-d %B %Y"; break;
    case Form::ShortTime: pattern = TwelveHourClock(locale) ? "%-I:%M %p" : "%H:%M"; break;
    case Form::LongTime: pattern = "%X"; break;
    }
    // strftime_l returns 0 when the text does not fit, which gives an empty String.
    char buffer[256];
    const std::size_t length = strftime_l(buffer, sizeof buffer, pattern, &parts, locale);
    return String(buffer, length);
}

String Date::ShortDate() const { return Formatted(Form::ShortDate); }
String Date::LongDate() const { return Formatted(Form::LongDate); }
String Date::ShortTime() const { return Formatted(Form::ShortTime); }
String Date::LongTime() const { return Formatted(Form::LongTime); }

}  // namespace fw
