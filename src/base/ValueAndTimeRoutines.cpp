/*
 * Scans and tidies value lists, and converts between packed times, file times and printable text.
 * The two trace scans count from element 1 and first limit n to the span's last index, so they
 * stop at its end. Date conversion runs one way: a count of seconds becomes local calendar fields,
 * these become a day number, and the time of day is added as the fraction. No state is kept
 * between calls.
 */
#include "base/ValueAndTimeRoutines.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

namespace {

// Zero counts as positive, so a step from 0 to a negative value changes the sign and one from 0 to
// a positive value does not.
int SignOfValue(float x) { return x >= 0 ? 1 : -1; }

std::string TwoDigits(int v) {
  std::string text = std::to_string(v);
  return text.size() == 1 ? "0" + text : text;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count to the year before, which puts the leap day at the end of the
  // counted year. For 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and
  // the result is 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 1899-12-30, the day 0 of TDateTime, counted from 1970-01-01.
constexpr std::int64_t kDateTimeEpochDays = -25569;

std::optional<TDateTime> LocalDateTimeOf(std::time_t seconds, double fraction) {
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  const std::int64_t days =
      DaysFromCivil(static_cast<std::int64_t>(local.tm_year) + 1900, static_cast<unsigned>(local.tm_mon + 1),
                    static_cast<unsigned>(local.tm_mday)) -
      kDateTimeEpochDays;
  const double dayPart = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction) / 86400.0;
  return static_cast<double>(days) + dayPart;
}

TDateTime CurrentLocalDateTime() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
  return LocalDateTimeOf(seconds, static_cast<double>(micros % 1000000) / 1e6).value_or(0.0);
}

// Keeps the entries for which keep(index, kept so far) holds, moved up in
// their order; the freed tail becomes 0.
template <typename Keep> void RemoveWhere(std::span<float> list, Keep keep) {
  // out never passes i, so a write cannot destroy an entry that is still to be read.
  std::size_t out = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (keep(i, out)) list[out++] = list[i];
  std::fill(list.begin() + static_cast<std::ptrdiff_t>(out), list.end(), 0.0f);
}

} // namespace

bool IsErraticTrace(std::span<const float> values, int n) {
  n = std::min<int>(n, static_cast<int>(values.size()) - 1);
  int equal = 0, changes = 0;
  for (int i = 2; i <= n; ++i) {
    const float prev = values[static_cast<std::size_t>(i - 1)];
    const float x = values[static_cast<std::size_t>(i)];
    if (x == prev) ++equal;
    if (SignOfValue(x) != SignOfValue(prev) && x != 0) ++changes;
  }
  return changes > n / 5 || equal > n / 2;
}

float MaxAbsoluteValue(std::span<const float> values, int n) {
  n = std::min<int>(n, static_cast<int>(values.size()) - 1);
  float maximum = 0;
  for (int i = 1; i <= n; ++i)
    maximum = std::max(maximum, std::fabs(values[static_cast<std::size_t>(i)]));
  return maximum;
}

void CompactValueList(std::span<float> list) {
  // First the zeros go (later entries move up), then every non-zero entry
  // equal to the one now before it.
  RemoveWhere(list, [&](std::size_t i, std::size_t) { return list[i] != 0; });
  // Values parted only by zeros are neighbours by now: 5 0 5 7 has become 5 5 7 0 and ends as 5 7
  // 0 0. The zeros of the tail pass the test, and out == 0 guards the look at list[out - 1].
  RemoveWhere(list, [&](std::size_t i, std::size_t out) {
    return list[i] == 0 || out == 0 || list[i] != list[out - 1];
  });
}

void SplitCentiseconds(std::int32_t value, std::int32_t& days, std::int32_t& hours, std::int32_t& minutes,
                       std::int32_t& seconds, std::int32_t& hundredths) {
  // A value of -1 is taken as 4294967295 and gives 497 days, 2 hours, 27 minutes, 52 seconds and
  // 95 hundredths.
  const std::int64_t v = static_cast<std::uint32_t>(value);
  days = static_cast<std::int32_t>(v / 8640000);
  const std::int64_t r = v - static_cast<std::int64_t>(days) * 8640000;
  hours = static_cast<std::int32_t>(r / 360000);
  minutes = static_cast<std::int32_t>((r % 360000) / 6000);
  seconds = static_cast<std::int32_t>((r % 6000) / 100);
  hundredths = static_cast<std::int32_t>(r % 100);
}

void JoinCentiseconds(std::int32_t& result, std::int32_t days, std::int32_t hours, std::int32_t minutes,
                      std::int32_t seconds, std::int32_t hundredths) {
  // Added up in 64 bits, so the products do not overflow before the sum is cut to 32 bits.
  const std::int64_t sum = static_cast<std::int64_t>(hundredths) + 100LL * seconds + 6000LL * minutes +
                           360000LL * hours + 8640000LL * days;
  result = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum));
}

TDateTime FileTimeToLocalDateTime(std::uint64_t fileTime) {
  if (fileTime == 0) return 0;
  constexpr std::int64_t kUnitsPerSecond = 10000000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;
  // Seconds and fraction are parted before the shift to 1970, so the fraction stays non-negative
  // for earlier dates too.
  const auto wholeSeconds = static_cast<std::int64_t>(fileTime / kUnitsPerSecond) - kSecondsFrom1601To1970;
  const double fraction = static_cast<double>(fileTime % kUnitsPerSecond) / kUnitsPerSecond;
  const auto local = LocalDateTimeOf(static_cast<std::time_t>(wholeSeconds), fraction);
  return local ? *local : CurrentLocalDateTime();
}

std::string FormatTimeOfDay(int hour, int minute, int second) {
  return TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second);
}

std::string FormatDateText(int year, int month, int day) {
  return TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year);
}
