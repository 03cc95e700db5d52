/*
 * Reads a burst of NMEA sentences from a live receiver into a position, finds the trace nearest to
 * a position and works out the scroll offset that shows it. A burst is cut into sentences, and a
 * GGA sentence is checked and turned into degrees before the caller's state is touched. The state
 * is kept by the caller between bursts, so that the step from one fix to the next can be formed.
 */
#include "geometry/GpsSynchronization.h"

#include "geometry/NmeaSentences.h"

#include <cmath>
#include <cstdio>

namespace {

// The sentences of a burst, each without its "$" and line end.
std::vector<std::string> Sentences(const std::string& burst) {
  std::vector<std::string> out;
  // Text before the first "$" is dropped, so a burst received from the middle of a sentence starts
  // at the next whole one.
  std::size_t at = burst.find('$');
  while (at != std::string::npos) {
    const std::size_t next = burst.find('$', at + 1);
    std::string s = burst.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
      s.pop_back();
    out.push_back(s);
    at = next;
  }
  return out;
}

// A sentence with "*hh" must carry the XOR of its characters.
bool ChecksumHolds(const std::string& s) {
  const std::size_t star = s.find('*');
  if (star == std::string::npos) return true;
  // The sum runs over the characters before the star; the "$" is already gone, as the NMEA
  // checksum leaves it out.
  unsigned sum = 0;
  for (std::size_t i = 0; i < star; ++i)
    sum ^= static_cast<unsigned char>(s[i]);
  unsigned given = 0;
  return std::sscanf(s.c_str() + star + 1, "%2x", &given) == 1 && given == sum;
}

// Fields by position, empty ones kept; the checksum is cut off.
std::vector<std::string> Fields(const std::string& s) {
  const std::string body = s.substr(0, s.find('*'));
  std::vector<std::string> f;
  std::size_t from = 0;
  // "A,,B" gives "A", "" and "B". At least one field comes back even for empty text, so front() on
  // the result is valid.
  for (;;) {
    const std::size_t comma = body.find(',', from);
    f.push_back(body.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return f;
}

bool Degrees(const std::string& text, double& value) {
  double v = 0;
  if (!ParseGpsNumber(text, v)) return false;
  // 5230.5 gives d = 52 and 52 + 30.5 / 60 = 52.5083.
  const double d = std::trunc(v / 100);
  value = d + (v - 100 * d) / 60;
  return true;
}

bool IsGga(const std::string& id) { return id == "GPGGA" || id == "GNGGA"; }

// The position of a GGA sentence: fields time, lat, N/S, lon, E/W, quality.
bool GgaFix(const std::string& sentence, double& latitude, double& longitude) {
  if (!ChecksumHolds(sentence)) return false;
  const std::vector<std::string> f = Fields(sentence);
  // Field 0 is the sentence name, so the quality is field 6. The outputs are written only after
  // all checks have passed.
  if (f.size() < 7 || f[6].empty() || f[6] == "0") return false;
  double lat = 0, lon = 0;
  if (!Degrees(f[2], lat) || !Degrees(f[4], lon)) return false;
  latitude = f[3] == "S" ? -lat : lat;
  longitude = f[5] == "W" ? -lon : lon;
  return true;
}

} // namespace

TGpsBurst ParseGpsBurst(const std::string& burst, TGpsBurstState& state) {
  TGpsBurst out;
  const std::vector<std::string> s = Sentences(burst);
  if (s.empty()) return out;
  out.Identifier = "$" + Fields(s[0]).front();
  double lat = 0, lon = 0;
  if (IsGga(Fields(s[0]).front())) {
    // A rejected fix leaves the state as it was and Moves false; the identifier is still reported.
    if (!GgaFix(s[0], lat, lon)) return out;
    state.Latitude = lat, state.Longitude = lon;
    // A previous latitude of 0 stands for no earlier fix, so the first one forms no step.
    if (state.PreviousLatitude != 0) {
      state.StepLatitude = lat - state.PreviousLatitude;
      state.StepLongitude = lon - state.PreviousLongitude;
    }
    state.PreviousLatitude = lat, state.PreviousLongitude = lon;
    out.Moves = true;
    return out;
  }
  // When another sentence leads the burst, the first GGA after it decides, even if its fix is
  // rejected. This path sets the position but leaves the previous fix and the step alone.
  for (std::size_t k = 1; k < s.size(); ++k) {
    const std::string id = Fields(s[k]).front();
    if (!IsGga(id)) continue;
    out.Identifier = "$" + id;
    if (!GgaFix(s[k], lat, lon)) return out;
    state.Latitude = lat, state.Longitude = lon;
    out.Moves = true;
    return out;
  }
  return out;
}

std::int32_t FindNearestGpsTrace(const std::vector<double>& x, const std::vector<double>& y, double latitude,
                                 double longitude) {
  std::int32_t best = 1;
  double nearest = 0;
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double d = std::hypot(x[i] - latitude, y[i] - longitude);
    if (i == 0 || d < nearest) nearest = d, best = static_cast<std::int32_t>(i + 1);
  }
  return best;
}

double GpsScrollOffset(std::int32_t trace, double traceIncrement, std::int32_t placement, double range) {
  // Trace 101 at an increment of 0.5 starts at 50; with a range of 20 the offset is 50, 40 or 30
  // for placement 0, 1 or 2. The result is not clamped: trace 1 in the middle gives -10.
  const double start = (trace - 1) * traceIncrement;
  return placement == 1 ? start - range / 2 : placement == 2 ? start - range : start;
}
