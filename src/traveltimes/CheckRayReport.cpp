/*
 * Turns lines of eight numbers into a fixed-width table with the distance and apparent velocity of
 * each ray, closed by the mean velocity. WriteCheckRayReport reads the data file, passes its lines
 * to BuildCheckRayReport, which touches no files, and joins the returned lines with CR LF for
 * writing.
 */
#include "traveltimes/CheckRayReport.h"

#include "base/TextRoutines.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <cmath>
#include <sstream>

namespace {

std::string Right(const std::string& s, std::size_t width) {
  // A value wider than its column is kept whole, so it pushes the rest of the row to the right
  // instead of losing digits.
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string Field(double v, int decimals, std::size_t width = 12) {
  return Right(platform::FormatFixed(v, 15, decimals), width);
}

std::string Padded(std::string line, std::int32_t width) {
  bool tooLong = false;
  PadLineWithCrLf(line, width, tooLong);
  return line.substr(0, line.size() - 2);
}

} // namespace

TCheckRayReport BuildCheckRayReport(const std::vector<std::string>& dataLines, const std::string& reportName,
                                    const TCheckRayOptions& o) {
  TCheckRayReport r;
  r.LineWidth = o.ThreeD ? 160 : 120;
  const std::string unitEnd = o.DistanceUnit + (o.WaveCode < 10 ? "/ns]" : "/s]");
  r.Lines.push_back(Padded("Report for actual rays on file " + reportName, o.ThreeD ? 140 : 120));
  r.Lines.push_back(Padded(o.ThreeD ? "   Time  SourceX SourceY SourceZ   RecX    RecY    RecZ  Dist.   v[" + unitEnd
                                    : "   Time   SourceX  SourceZ    RecX     RecZ   Dist.    v[" + unitEnd,
                           r.LineWidth));
  double sum = 0;
  for (const std::string& text : dataLines) {
    std::istringstream in(text);
    double v[8];
    int n = 0;
    for (std::string token; n < 8 && in >> token; ++n) {
      long double d = 0;
      // A token that is not a number leaves n below 8, so the whole line is dropped; tokens after
      // the eighth are not read.
      if (!platform::ParseFloat(token, d)) break;
      v[n] = static_cast<double>(d);
    }
    // Empty lines and lines without eight numbers give no ray.
    if (n < 8) continue;
    double time = v[0], sx = v[2], sy = v[3], sz = v[4], rx = v[5], ry = v[6], rz = v[7];
    if (!o.ThreeD) {
      // Depth must be taken from y before y is zeroed; the zeros then remove y from the distance
      // below.
      if (o.YAsDepth) sz = sy, rz = ry;
      sy = ry = 0;
    }
    const double d = std::sqrt((sx - rx) * (sx - rx) + (sz - rz) * (sz - rz) + (sy - ry) * (sy - ry));
    double velocity = time > 0 ? d / time : 0;
    // Seismic times are in ms: 50 m in 25 ms gives 2, reported as 2000 m/s.
    if (o.WaveCode >= 10) velocity *= 1000;
    ++r.Rays;
    sum += velocity;
    std::string row = Field(time, 4) + Field(sx, 4);
    if (o.ThreeD) row += Field(sy, 4);
    row += Field(sz, 4) + Field(rx, 4);
    if (o.ThreeD) row += Field(ry, 4);
    row += Field(rz, 4) + Field(d, 4) + Field(velocity, velocity >= 1 ? 2 : 6);
    r.Lines.push_back(Padded(row, r.LineWidth));
  }
  // Mean of the single ray velocities, not total distance over total time.
  r.MeanVelocity = r.Rays > 0 ? sum / r.Rays : 0;
  r.Lines.push_back(Padded("number of rays: " + std::to_string(r.Rays) + "    mean velocity: " +
                               Field(r.MeanVelocity, r.MeanVelocity >= 1 ? 1 : 4, 8) + "[" + unitEnd,
                           r.LineWidth));
  return r;
}

bool WriteCheckRayReport(const std::string& dataFile, const std::string& reportFile, const TCheckRayOptions& options,
                         TCheckRayReport& report) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(dataFile, lines)) return false;
  // Filled before the write, so the caller has the report even when writing fails.
  report = BuildCheckRayReport(lines, reportFile, options);
  std::string bytes;
  for (const std::string& l : report.Lines) bytes += l + "\r\n";
  if (!platform::WriteFileSafely(reportFile, bytes)) {
    platform::ShowError("error during writing file " + reportFile);
    return false;
  }
  return true;
}
