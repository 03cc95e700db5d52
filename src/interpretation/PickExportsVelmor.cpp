/*
 * Writes a pick set as fixed-width text lines, one per usable pick. ExportPicksVmp checks name and
 * disk space, sorts the caller's picks, converts the velocity and loads the trace coordinates
 * before it touches the output. For each pick PickAntennas then finds the antenna positions and
 * VmpLine formats them with the reflector distance and amplitude class. The offset is handed from
 * one pick to the next.
 */
#include "interpretation/PickExportsVelmor.h"

#include "datafile/TraceHeaderArrays.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickOperations.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/DiskSpace.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The antenna offset divided by this is the trigger delay taken off the
// travel time with the air trigger.
constexpr double kAirSpeed = 0.221239;

// Cuts as well as pads, so an overlong text cannot shift the columns after it.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Unlike Padded it never cuts: a number too long for its field widens the line.
std::string IntField(std::int64_t value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

struct TAntennas {
  double Source = 0, Receiver = 0, Offset = 0, Along = 0;
};

struct TTraceColumns {
  std::vector<double> sx, sy, sz, rx, ry, rz;
};

// The antenna positions of pick p; a trace outside the profile puts both
// at 0 and keeps the offset of the pick before.
TAntennas PickAntennas(const TPickRecord& p, const TTraceColumns& c, bool fromHeaders, double srDistance,
                       double offsetBefore) {
  const std::int64_t k = static_cast<std::int64_t>(p.TraceNo) - 1;
  if (k < 0 || k >= static_cast<std::int64_t>(c.sx.size())) return {0, 0, offsetBefore, 0};
  const auto i = static_cast<std::size_t>(k);
  if (fromHeaders) return {c.sx[i], c.rx[i], std::abs(c.rx[i] - c.sx[i]), p.Distance};
  // Without header coordinates the antennas lie evenly about the pick: distance 10 and spacing 2
  // give 9 and 11.
  return {p.Distance - srDistance / 2, p.Distance + srDistance / 2, srDistance, p.Distance};
}

std::string VmpLine(const TPickRecord& p, const TAntennas& at, double v, const TVelmorOptions& o) {
  // Cut to 20 characters before the split. Without a comma the whole text is the direction and the
  // position stays blank.
  const std::string texts = o.DirectionPosition.substr(0, 20);
  const std::size_t comma = texts.find(',');
  const std::string direction = texts.substr(0, comma);
  const std::string position = comma == std::string::npos ? "" : texts.substr(comma + 1);
  const std::string antennas = std::to_string(platform::Round(at.Source / 10)) + "/" +
                               std::to_string(platform::Round(at.Receiver / 10));
  return Padded(o.ObjectNumber, 8) + FixedField(0.1 * at.Along, 8, 2) + Padded(antennas, 32) +
         std::string(8, ' ') + Padded(direction, 6) + Padded(position, 12) + FixedField(at.Offset, 8, 2) +
         FixedField(0.001 * p.Time, 8, 2) +
         FixedField(VelmorReflectorDistance(p.Time, v, at.Offset, o.AirTrigger), 10, 3) +
         IntField(VelmorAmplitudeClass(p.Amplitude, o.AmplitudeClassCount, o.ReferenceAmplitude), 2) +
         IntField(p.Code, 5);
}

// Unknown free space counts as enough. A negative count is taken as 0, since as an unsigned number
// it would demand a huge amount.
bool EnoughSpace(std::int32_t count) {
  if (!Settings.CheckDiskSpace) return true;
  const auto free = platform::FreeSpaceBytes(platform::JoinPath(Settings.ProjectDirectory, "ASCII"));
  return !free || *free >= 102ull * static_cast<std::uint64_t>(std::max(count, 0));
}

} // namespace

// Class 1 is the strongest, classCount the weakest. With 10 classes and reference 100, amplitude
// 50 gives 5 + 1 = 6 and, reversed, class 5; amplitude 100 gives 11, is limited to 10 and becomes
// class 1. A reference of 0 or less puts every pick in the weakest class.
std::int32_t VelmorAmplitudeClass(float amplitude, std::int32_t classCount, float reference) {
  std::int64_t c = 0;
  if (reference > 0)
    c = platform::Trunc(std::abs(static_cast<long double>(amplitude)) * classCount /
                        std::abs(static_cast<long double>(reference))) +
        1;
  if (c <= 0) c = 1;
  if (c > classCount) c = classCount;
  return static_cast<std::int32_t>(classCount - c + 1);
}

// The path is taken as t * v + a, and half of the square root of path² - a² is the distance; q is
// that difference multiplied out. With t * v = 2 and a = 3, q is 16 and the result 2. The trigger
// delay can make t and q negative, which gives 0.
double VelmorReflectorDistance(double t, double v, double a, bool airTrigger) {
  if (airTrigger) t -= a / kAirSpeed;
  const double q = (t * v) * (t * v) + 2 * a * t * v;
  return q >= 0 ? 0.5 * std::sqrt(q) : 0.0;
}

void ExportPicksVmp(std::int32_t count, TotalLineGraphRecord& picks, const std::string& name,
                    const std::string& dataFile, bool& error, float& velocity,
                    const TVelmorOptions& options) {
  error = true;
  const std::string base = platform::SafeFileNameComponent(name);
  if (base.empty()) {
    platform::ShowError("file name not specified");
    return;
  }
  const std::string path =
      platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "ASCII"), base + ".VMP");
  if (!EnoughSpace(count)) {
    platform::ShowError("not enough space on disk for saving");
    return;
  }
  // Taken before the unit factors, which reload the header of the display.
  const double srDistance = Header.SRDistance;
  // velocity is the caller's variable: the default and the unit factor are written back to it,
  // even if a later step fails. The default is set first, so the factor applies to it too.
  if (velocity == 0) velocity = 0.13f;
  // Reorders the caller's picks. The lines depend on this order, as a trace outside the profile
  // takes over the offset of the pick before it.
  SortPicksByTraceNumber(false, count, picks);
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  velocity *= factor;
  // The data file is read before the output is touched, so that a missing
  // profile leaves an older export in place.
  TTraceColumns c;
  bool failed = false;
  ReadTraceHeaderCoordinateArrays(dataFile, c.sx, c.sy, c.sz, c.rx, c.ry, c.rz, failed);
  if (failed) {
    platform::ShowError("error during opening file " + dataFile);
    return;
  }
  const std::int32_t n = UsablePickCount(picks, count);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(n));
  double offset = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    const TAntennas at = PickAntennas(p, c, options.UseTraceHeaderDistances, srDistance, offset);
    offset = at.Offset;
    lines.push_back(VmpLine(p, at, velocity, options));
  }
  if (!platform::WriteTextLines(path, lines)) {
    platform::ShowError("error during opening outputfile " + path);
    return;
  }
  error = false;
}
