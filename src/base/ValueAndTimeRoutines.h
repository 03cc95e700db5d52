// Small routines of the whole-profile utilities: tests and tidying of value
// lists, and the time-of-day and date values of trace headers and reports.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// values[0..n]: element 0 is the predecessor of the first value. A trace is
// erratic when its sign changes (to a non-zero value) more than n div 5
// times, or more than n div 2 values repeat their predecessor.
bool IsErraticTrace(std::span<const float> values, int n);
// The largest |values[i]|, i = 1..n (0 for n = 0); element 0 is unused.
float MaxAbsoluteValue(std::span<const float> values, int n);
// The non-zero values of list in their order without repeated neighbours,
// followed by zeros (the list's entries 1..65000 at [0..64999]).
void CompactValueList(std::span<float> list);

// A time of day in hundredths of a second (a negative value is read as
// unsigned 32-bit) split into its parts, and joined again (the sum wraps
// to 32 bits as the trace-header field stores it).
void SplitCentiseconds(std::int32_t value, std::int32_t& days, std::int32_t& hours, std::int32_t& minutes,
                       std::int32_t& seconds, std::int32_t& hundredths);
void JoinCentiseconds(std::int32_t& result, std::int32_t days, std::int32_t hours, std::int32_t minutes,
                      std::int32_t seconds, std::int32_t hundredths);

// Days since 30 December 1899 with the time of day as the fraction.
using TDateTime = double;
// A file time (100-ns units since 1 January 1601, UTC) as local date and
// time; 0 for a zero file time, the current date and time when it cannot be
// converted.
TDateTime FileTimeToLocalDateTime(std::uint64_t fileTime);
// "05:03:12" from 5, 3, 12.
std::string FormatTimeOfDay(int hour, int minute, int second);
// "06.11.2020" from 2020, 11, 6.
std::string FormatDateText(int year, int month, int day);
