/*
 * Turns the traces of one input file into three rotated component traces. The geometry read finds
 * the file's line and stores its angles and the chosen component numbers in the shared
 * MultiComponents state. The collect step then copies matching traces into the buffers, and the
 * write step rotates them and appends them to the output. That order has to be kept for each input
 * file, because the rotation indexes the angles by the chosen numbers and changes the buffers in
 * place.
 */
#include "exchange/MultiComponentImport.h"

#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kAngleTolerance = 0.00001;

// One-sided test: -90 and anything below it count as vertical, while -89 does not.
bool IsVerticalAngle(double angle) { return angle + 90 <= kAngleTolerance; }

// The distance of an azimuth from the x direction: |round(a) mod 180| with
// the remainder taking the sign of the dividend.
double AzimuthRemainder(double angle) { return std::fabs(std::fmod(std::round(angle), 180.0)); }

// One element more than samples, because samples are indexed from 1 and element 0 stays unused.
void ClearBuffers(std::int32_t samples) {
  for (std::vector<float>& b : MultiComponents.Buffers)
    b.assign(static_cast<std::size_t>(samples) + 1, 0.0f);
}

} // namespace

bool PickComponents(const std::vector<double>& angles, double angleOffset) {
  TMultiComponentState& m = MultiComponents;
  m.ComponentX = m.ComponentY = m.ComponentVertical = 0;
  double smallest = 0;
  const auto n = static_cast<std::int32_t>(angles.size());
  for (std::int32_t i = 1; i <= n; ++i) {
    const double angle = angles[static_cast<std::size_t>(i - 1)];
    // Tested on the angle as listed, before the offset is added; if several angles qualify, the
    // last one is kept.
    if (IsVerticalAngle(angle)) {
      m.ComponentVertical = i;
      continue;
    }
    const double v = AzimuthRemainder(angle + angleOffset);
    // The strict comparison keeps the first of equal candidates. With angles 0, 90, -90 and offset
    // 10 the remainders are 10 and 100, so component 1 becomes x.
    if (m.ComponentX == 0 || v < smallest) {
      m.ComponentX = i;
      smallest = v;
    }
  }
  if (m.ComponentX == 0 || m.ComponentVertical == 0) return false;
  const double xAngle = angles[static_cast<std::size_t>(m.ComponentX - 1)];
  for (std::int32_t i = 1; i <= n; ++i) {
    // With x at 0 the vertical code -90 would itself differ by 90 and could be taken for y.
    if (i == m.ComponentVertical) continue;
    // The offset applies to both angles and cancels out, so the listed angles are compared
    // directly.
    const double d = angles[static_cast<std::size_t>(i - 1)] - xAngle;
    if (std::fabs(d - 90) < kAngleTolerance || std::fabs(d + 90) < kAngleTolerance) {
      m.ComponentY = i;
      break;
    }
  }
  return m.ComponentY != 0;
}

void ReadMultiComponentGeometry(const std::string& componentFileName, const std::string& listEntry,
                                std::int32_t samples, bool& failed) {
  TMultiComponentState& m = MultiComponents;
  ClearBuffers(samples);
  // Number 0 matches no 1-based trace, so after an early return no trace is collected under the
  // previous file's numbers.
  m.ComponentX = m.ComponentY = m.ComponentVertical = 0;
  failed = false;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(componentFileName, lines)) {
    platform::ShowError("error during assigning multicomponent file " + componentFileName);
    failed = true;
    return;
  }
  for (const std::string& line : lines) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    TMultiComponentLine entry;
    bool bad = false;
    ParseMultiComponentLine(line, entry, bad);
    if (bad) {
      platform::ShowError("error during reading multicomponent file " + componentFileName);
      failed = true;
      return;
    }
    // The first line with this name is used and later lines are not parsed, but a bad line ahead
    // of it fails the whole read.
    if (entry.FileName != listEntry) continue;
    m.ComponentAngleOffset = entry.Azimuth;
    m.ComponentTiltAngle = entry.Tilt;
    m.ComponentAngles = entry.Angles;
    failed = !PickComponents(entry.Angles, entry.Azimuth);
    break;
  }
  // Without a line of its own, or without all three components, the file
  // cannot give its ensemble: say so rather than stop silently.
  if (failed || MultiComponents.ComponentY == 0) {
    platform::ShowError("no x-, y- and vertical component found for " + listEntry +
                        " in multicomponent file " + componentFileName);
    failed = true;
  }
}

void CollectComponentTrace(std::int32_t traceNumber, const float* traceSamples, std::int32_t samples) {
  TMultiComponentState& m = MultiComponents;
  // Same order as Buffers: x, y, vertical.
  const std::int32_t numbers[3] = {m.ComponentX, m.ComponentY, m.ComponentVertical};
  for (std::size_t c = 0; c < 3; ++c) {
    if (numbers[c] != traceNumber) continue;
    std::vector<float>& b = m.Buffers[c];
    if (b.size() < static_cast<std::size_t>(samples) + 1)
      b.resize(static_cast<std::size_t>(samples) + 1, 0.0f);
    for (std::int32_t s = 1; s <= samples; ++s)
      b[static_cast<std::size_t>(s)] = traceSamples[s];
  }
}

// Needs nonzero x and y numbers from a successful geometry read, since each is used as index
// number - 1. A second call on the same buffers would rotate them again.
void RotateComponents(std::int32_t samples) {
  TMultiComponentState& m = MultiComponents;
  constexpr double kRad = std::numbers::pi / 180.0;
  const double a =
      (m.ComponentAngles[static_cast<std::size_t>(m.ComponentX - 1)] + m.ComponentAngleOffset) * kRad;
  const double b =
      (m.ComponentAngles[static_cast<std::size_t>(m.ComponentY - 1)] + m.ComponentAngleOffset) * kRad;
  const double t = m.ComponentTiltAngle * kRad;
  for (std::vector<float>& buffer : m.Buffers)
    if (buffer.size() < static_cast<std::size_t>(samples) + 1)
      buffer.resize(static_cast<std::size_t>(samples) + 1, 0.0f);
  for (std::size_t s = 1; s <= static_cast<std::size_t>(samples); ++s) {
    // All three inputs are copied first because the lines below overwrite them. With angles 0 and
    // 90, no offset and no tilt, each component keeps its value apart from rounding.
    const double x = m.Buffers[0][s], y = m.Buffers[1][s], v = m.Buffers[2][s];
    m.Buffers[0][s] = static_cast<float>(x * std::cos(a) + y * std::sin(a) + v * std::sin(t));
    m.Buffers[1][s] = static_cast<float>(x * std::cos(b) + y * std::sin(b) + v * std::sin(t));
    m.Buffers[2][s] = static_cast<float>(v * std::cos(t) + (y + v) * std::sin(t));
  }
}

void RotateAndWriteComponents(platform::TBinaryFile& output, const std::string& outputName,
                              std::int32_t recordLength, std::int32_t samples, std::int32_t& writtenCount,
                              bool& failed) {
  failed = false;
  RotateComponents(samples);
  for (std::int32_t c = 0; c < 3; ++c) {
    std::vector<float>& buffer = MultiComponents.Buffers[static_cast<std::size_t>(c)];
    // Counted before the write so that the ensemble number can be derived from it: traces 1 to 3
    // give ensemble 1, trace 4 gives (4 - 1) / 3 + 1 = 2.
    ++writtenCount;
    TTraceHeaderRecord& th = TraceIo.TraceHeader();
    th.EnsembleNumber = (writtenCount - 1) / 3 + 1;
    th.FieldRecordNumber = c + 1;
    WriteTraceRecord(output, buffer.data(), TraceIo.TraceHeaderRecord, samples, outputName, recordLength,
                     failed);
    if (failed) {
      // Takes the failed trace back out, so the count covers successful writes only.
      --writtenCount;
      return;
    }
  }
}
