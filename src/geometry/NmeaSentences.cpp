/*
 * Reads positions from NMEA text lines. ClassifyNmeaSentence gives a sentence its kind, and
 * ParseNmeaFix uses that kind to find time, latitude, longitude and altitude among the fields that
 * NmeaFields splits off. The caller keeps ggaSeen from line to line, since it changes how later
 * sentences are classified.
 */
#include "geometry/NmeaSentences.h"

#include "platform/FloatText.h"

#include <cmath>

int ClassifyNmeaSentence(const std::string& line, bool& ggaSeen) {
  const std::string name = line.substr(0, 6);
  if (name == "$GPGGA" || name == "$GNGGA") {
    ggaSeen = true;
    return 1;
  }
  // Once a GGA sentence was met, the other kinds count as 0, so one position is not taken twice
  // from different sentences.
  if (ggaSeen) return 0;
  if (name == "$GPGLL") return 2;
  if (name == "$GPRMC") return 3;
  if (name == "$GPVTG" || name == "$GPGSA") return 4;
  return 0;
}

std::vector<std::string> NmeaFields(const std::string& sentence) {
  std::vector<std::string> fields;
  std::string field;
  auto flush = [&] {
    // Empty fields are dropped, so indices count filled fields only: "$GPGGA,a,,b" gives a and b.
    if (!field.empty()) fields.push_back(field);
    field.clear();
  };
  for (char c : sentence.size() > 6 ? sentence.substr(6) : std::string()) {
    if (c == ',' || c == ' ' || c == '\t')
      flush();
    else
      field += c;
  }
  flush();
  return fields;
}

bool ParseGpsNumber(const std::string& text, double& value) {
  long double v = 0;
  if (text.empty() || !platform::ParseFloat(text, v, true)) return false;
  value = static_cast<double>(v);
  return std::isfinite(value);
}

void ParseDegreesMinutesText(const std::string& text, double& value, bool plain, bool& error) {
  // Empty text is an error in both modes, whereas unreadable text in plain mode gives 0 without
  // one.
  if (text.empty()) {
    error = true;
    return;
  }
  double v = 0;
  const bool number = ParseGpsNumber(text, v);
  if (plain) {
    value = number ? v : 0;
    return;
  }
  if (!number) {
    error = true;
    return;
  }
  // The digits above the hundreds are degrees, the rest minutes: 4807.038 gives 48 + 7.038 / 60 =
  // 48.1173.
  const double d = std::trunc(v / 100);
  value = d + (v - 100 * d) / 60;
}

void ParseNmeaTimeOfDay(const std::string& text, double& seconds, bool& error) {
  double h = 0, m = 0, s = 0;
  seconds = 0;
  // "123519" gives 43200 + 2100 + 19 = 45319 seconds. Unreadable hours or minutes add nothing, but
  // missing seconds set the error.
  if (ParseGpsNumber(text.substr(0, 2), h)) seconds += h * 3600;
  if (text.size() > 2 && ParseGpsNumber(text.substr(2, 2), m)) seconds += m * 60;
  if (text.size() <= 4 || !ParseGpsNumber(text.substr(4), s)) {
    error = true;
    return;
  }
  seconds += s;
}

namespace {

// "N"/"S" (latitude) or "E"/"W": the sign; false for any other letter.
bool Hemisphere(const std::string& field, char positive, char negative, double& value) {
  if (field == std::string(1, negative)) {
    value = -value;
    return true;
  }
  return field == std::string(1, positive);
}

} // namespace

bool ParseNmeaFix(const std::string& sentence, int kind, bool plainDegrees, TNmeaFix& fix) {
  const std::vector<std::string> f = NmeaFields(sentence);
  // An index past the end gives empty text, which the parsers below report as an error.
  auto field = [&f](std::size_t k) { return k < f.size() ? f[k] : std::string(); };
  std::size_t lat = 0;
  fix = TNmeaFix{};
  bool error = false;
  if (kind == 1) {
    ParseNmeaTimeOfDay(field(0), fix.Time, error);
    fix.HasTime = true;
    lat = 1;
  } else if (kind == 3) {
    // Time and status precede the latitude in RMC, only the time in GGA, and nothing in GLL.
    lat = 2;
  } else if (kind != 2) {
    return false;
  }
  ParseDegreesMinutesText(field(lat), fix.Latitude, plainDegrees, error);
  error = error || !Hemisphere(field(lat + 1), 'N', 'S', fix.Latitude);
  ParseDegreesMinutesText(field(lat + 2), fix.Longitude, plainDegrees, error);
  error = error || !Hemisphere(field(lat + 3), 'E', 'W', fix.Longitude);
  if (error) return false;
  // A missing altitude does not spoil the fix; it only leaves HasAltitude false.
  if (kind == 1) fix.HasAltitude = ParseGpsNumber(field(8), fix.Altitude);
  return true;
}
