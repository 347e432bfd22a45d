// A local date and time, shared by reference (Ref<Date>) as the framework's Date objects are.
//
// TotalSeconds counts local wall-clock seconds from 1904-01-01 00:00: the local date and time
// read as if every day had 86400 seconds. Fields and TotalSeconds therefore convert by calendar
// arithmetic alone, the same in every time zone, across DST changes and before 1970
// (1972-01-19 03:14:07 is 2^31 - 1 everywhere). The time zone enters only where a moment of the
// system clock becomes a Date (new Dates, TotalSecondsFromUnixTime).
//
// Setting a field keeps the others and normalises the result: month 13 is January of the next
// year, day 0 the last day of the month before, 31 February early March, hour 24 the next day.
//
// The texts follow the user's LC_TIME (LC_ALL, then LC_TIME, then LANG from the environment):
//   ShortDate  strftime "%x"                          e.g. 03/05/2024, 05.03.2024
//   LongDate   weekday, day, month name and year: "%A, %B %-d, %Y" when the locale's short date
//              puts the month before the day, else "%A %-d %B %Y"
//   ShortTime  hours and minutes: "%-I:%M %p" when the locale's time uses a 12-hour clock, else "%H:%M"
//   LongTime   strftime "%X"                          e.g. 02:07:09 PM, 14:07:09
#pragma once

#include <cstdint>
#include <functional>

#include "framework/text/Text.h"

namespace fw {

class Date {
public:
    Date();                                   // the present moment, whole seconds
    explicit Date(double totalSeconds);

    // Replaces the clock that new Dates read (it gives TotalSeconds); an empty function
    // restores the system clock.
    static void SetNowSourceForTests(std::function<double()> source);
    // The local TotalSeconds of a POSIX time, by the time zone in effect (TZ, after tzset).
    static double TotalSecondsFromUnixTime(std::int64_t unixSeconds);

    double TotalSeconds() const { return totalSeconds_; }
    void SetTotalSeconds(double seconds);     // NaN counts as 0; kept within about 30 million years

    int Year() const;
    int Month() const;                        // 1..12
    int Day() const;                          // 1..31
    int Hour() const;                         // 0..23
    int Minute() const;
    int Second() const;
    int DayOfWeek() const;                    // 1 Sunday .. 7 Saturday
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetSecond(int second);

    String ShortDate() const;
    String LongDate() const;
    String ShortTime() const;
    String LongTime() const;

private:
    struct Fields {
        std::int64_t year, month, day, hour, minute, second;
    };
    Fields Split() const;
    void Join(const Fields& fields);
    enum class Form { ShortDate, LongDate, ShortTime, LongTime };
    String Formatted(Form form) const;

    double totalSeconds_ = 0;
};

}  // namespace fw
