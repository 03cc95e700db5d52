/*
 * Reads and writes the text files around a tomography run and hands the results back as plain
 * values. Data and batch lines pass through one reader that splits a line into numbers and stops
 * at the first field that is not one; the raster is cut at fixed widths instead, but shares the
 * strict number check. No state is kept between calls. The batch table must be read before a run's
 * column is copied from it into the parameter record, and the shot lines are only returned as
 * text, not written.
 */
#include "traveltimes/TomographyStart.h"

#include "base/TextRoutines.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

// The whole text has to be one finite number. from_chars takes no leading plus, so it is stepped
// over, and it does accept "inf" and "nan", which isfinite then turns away.
bool ParseNumber(const std::string& text, double& v) {
  const char* b = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, text.data() + text.size(), v);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && std::isfinite(v);
}

// The numbers at the head of a line (blanks and tabs between), at most max.
std::vector<double> LeadingNumbers(const std::string& line, std::size_t max, const char* separators = " \t") {
  std::vector<double> v;
  std::size_t at = 0;
  while (v.size() < max) {
    at = line.find_first_not_of(separators, at);
    if (at == std::string::npos) break;
    // The last field has no separator behind it; the npos found there is cut to the line's length.
    const std::size_t end = std::min(line.find_first_of(separators, at), line.size());
    double x = 0;
    // A field that is no number ends the list without an error: "1 2 abc 3" gives two values.
    if (!ParseNumber(line.substr(at, end - at), x)) break;
    v.push_back(x);
    at = end;
  }
  return v;
}

// The width is a minimum: a longer number is written in full and shifts what follows.
std::string Field(double v, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

} // namespace

bool MergeTomographyDataFiles(const std::vector<std::string>& files, const std::string& target) {
  std::string text;
  for (const std::string& f : files) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(f, lines)) {
      platform::ShowError("error during assigning ASCII-file " + f);
      return false;
    }
    for (const std::string& l : lines)
      if (!l.empty()) text += l + "\r\n";
  }
  // Written only after every input has been read, so a file that fails to open leaves the target
  // as it was.
  if (!platform::WriteFileSafely(target, text)) {
    platform::ShowError("error during assigning help ASCII-file " + target);
    return false;
  }
  return true;
}

TTomographyDataRange MeanTomographyDataVelocity(const std::string& file, bool threeD, bool depthFromY,
                                                std::int32_t waveCode) {
  TTomographyDataRange r;
  std::vector<std::string> lines;
  platform::ReadTextLines(file, lines);
  double sum = 0;
  bool first = true;
  for (const std::string& line : lines) {
    const std::vector<double> v = LeadingNumbers(line, 8);
    // Headings and short lines drop out here and count neither in the mean nor in the ranges.
    if (v.size() < 8) continue;
    // By their use the columns are time (0), source x, y, z (2 to 4) and receiver x, y, z (5 to
    // 7); column 1 is not used.
    double sy = v[3], sz = v[4], ry = v[6], rz = v[7];
    if (!threeD) {
      // The depth has to be taken from y before the next line sets y to 0.
      if (depthFromY) sz = sy, rz = ry;
      sy = ry = 0;
    }
    const double d = std::sqrt((v[5] - v[2]) * (v[5] - v[2]) + (ry - sy) * (ry - sy) + (rz - sz) * (rz - sz));
    // A time of 0 or less adds velocity 0 but still counts as a line.
    double velocity = v[0] > 0 ? d / v[0] : 0.0;
    if (waveCode >= 10) velocity *= 1000;
    sum += velocity;
    ++r.Lines;
    for (const auto& [x, y, z] : {std::tuple{v[2], sy, sz}, std::tuple{v[5], ry, rz}}) {
      // The first point seeds the ranges; starting from the zeros of the record would pull 0 into
      // them.
      if (first) r.XMin = r.XMax = x, r.YMin = r.YMax = y, r.ZMin = r.ZMax = z, first = false;
      r.XMin = std::min(r.XMin, x), r.XMax = std::max(r.XMax, x);
      r.YMin = std::min(r.YMin, y), r.YMax = std::max(r.YMax, y);
      r.ZMin = std::min(r.ZMin, z), r.ZMax = std::max(r.ZMax, z);
    }
  }
  r.MeanVelocity = r.Lines > 0 ? sum / r.Lines : 0.0;
  return r;
}

std::vector<std::pair<double, double>> TomographyTopographyPoints(const std::string& file, bool depthFromY) {
  std::vector<std::pair<double, double>> p;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) return p;
  for (const std::string& line : lines) {
    if (p.size() >= 1048576) break;
    const std::vector<double> v = LeadingNumbers(line, 8);
    if (v.size() < 8) continue;
    p.emplace_back(v[5], depthFromY ? v[6] : v[7]);
  }
  // unique drops only neighbours, so equal x must be brought together first. The stable sort keeps
  // file order among them, so the depth of the earliest line survives.
  std::stable_sort(p.begin(), p.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  p.erase(std::unique(p.begin(), p.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), p.end());
  if (p.size() > 250) {
    // Rounding the step up keeps the result at 250 or fewer: 500 points give k = 2 and 250 kept,
    // 501 give k = 3 and 167.
    const std::size_t k = (p.size() - 1) / 250 + 1;
    std::vector<std::pair<double, double>> kept;
    for (std::size_t i = 0; i < p.size(); i += k) kept.push_back(p[i]);
    p = std::move(kept);
  }
  return p;
}

std::vector<std::int32_t> ReadStartRasterTopIndices(const std::string& raster, std::int32_t nx, std::int32_t nz,
                                                    bool seismic) {
  // Sized from the raster: a wide model does not overrun a fixed table.
  std::vector<std::int32_t> tops(static_cast<std::size_t>(std::max(nx, 0)) + 2, 0);
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(raster, lines)) return tops;
  const double threshold = seismic ? 1.0 : 0.0;
  std::size_t next = 0;
  for (std::int32_t c = 0; c <= nx && next < lines.size(); ++c) {
    std::int32_t row = 0, top = 0;
    // Every column starts on a new line and holds ten fields of 12 characters a line; with nz = 24
    // its 25 values take three lines.
    while (row <= nz && next < lines.size()) {
      const std::string& line = lines[next++];
      for (std::size_t at = 0; at < 120 && row <= nz; at += 12, ++row) {
        // Fields beyond the end of a short line are empty: they use up a row but cannot become the
        // top.
        std::string f = at < line.size() ? line.substr(at, 12) : std::string();
        RemoveBlanks(f);
        double v = 0;
        // The search goes on after the first larger value, so the deepest match wins: 0, 0, 5, 0
        // with threshold 0 gives 4.
        if (ParseNumber(f, v) && v <= threshold) top = row + 1;
      }
    }
    tops[static_cast<std::size_t>(c + 1)] = top;
  }
  return tops;
}

bool ReadTomographyBatchFile(const std::string& file, TTomographyBatchTable& table) {
  table.Rows.clear();
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) return false;
  for (const std::string& line : lines) {
    if (line.empty() || table.Rows.size() >= 16) break;
    // The label is the first field; the values follow.
    const char* seps = " \t,;";
    const std::size_t label = line.find_first_not_of(seps);
    std::size_t after = label == std::string::npos ? line.size() : line.find_first_of(seps, label);
    if (after == std::string::npos) after = line.size();
    // A line with only a label still adds an empty row, so later lines keep their index.
    table.Rows.push_back(LeadingNumbers(line.substr(after), 1000, seps));
  }
  return true;
}

void ApplyTomographyBatchRun(const TTomographyBatchTable& table, std::int32_t run, TTomographyParameterRecord& p) {
  // Rows are fixed by position, not by label. A row or run outside the table yields 0, which sets
  // flags to false.
  const auto value = [&](std::size_t line) {
    if (line >= table.Rows.size() || run < 1 || static_cast<std::size_t>(run) > table.Rows[line].size()) return 0.0;
    return table.Rows[line][static_cast<std::size_t>(run - 1)];
  };
  const auto integer = [&](std::size_t line) { return platform::Round32(value(line)); };
  const auto flag = [&](std::size_t line) { return static_cast<std::uint8_t>(value(line) != 0); };
  p.MaxIterations = integer(0);
  p.Threshold = static_cast<float>(value(1));
  p.ModelChangeA = static_cast<float>(value(2));
  p.ModelChangeB = static_cast<float>(value(3));
  p.ConvergenceSearch = integer(4);
  p.DefaultModelChange = static_cast<float>(value(5));
  p.MaxChangeForNewBestModel = flag(6);
  p.DefaultDataVariance = static_cast<float>(value(7));
  p.MaxBeamWidth = integer(8);
  p.AverageX = integer(9);
  p.AverageZ = integer(10);
  p.StatCriterium = flag(11);
  p.CheckNoRayArea = flag(12);
  p.Beam = flag(13);
  p.BeamWeight = flag(14);
  p.ForceIteration = flag(15);
}

std::vector<std::string> SeveralLinesFileLines(const TSeveralLinesInput& in, bool& ok) {
  std::vector<std::string> lines;
  ok = false;
  // Written as a negation so that NaN is refused too.
  if (!(in.Increment > 0)) {
    platform::ShowError("shotincrement <= 0");
    return lines;
  }
  const double dx = in.ShotXEnd - in.ShotXStart, dz = in.ShotZEnd - in.ShotZStart;
  const double a = std::atan2(dz, dx);
  const std::int64_t n = platform::RoundPlus(std::sqrt(dx * dx + dz * dz) / in.Increment, 1);
  // An increment tiny against the line (a typed 1e-30) would list billions
  // of shots: refused before anything is written.
  if (n > kMaxSeveralLinesShots) {
    platform::ShowError("shotincrement too small - more than " + std::to_string(kMaxSeveralLinesShots) +
                        " shots");
    return lines;
  }
  ok = true;
  // clamp needs its lower bound first, so model limits given in reverse are put in order here.
  const auto limX = [&](double x) { return std::clamp(x, std::min(in.ModelXMin, in.ModelXMax), std::max(in.ModelXMin, in.ModelXMax)); };
  const auto limZ = [&](double z) { return std::clamp(z, std::min(in.ModelZMin, in.ModelZMax), std::max(in.ModelZMin, in.ModelZMax)); };
  for (std::int64_t k = 1; k <= n; ++k) {
    // Each position is computed from k, so rounding errors do not add up. From (0, 0) to (30, 40)
    // with increment 10, shot 3 has s = 20 and lies at (12, 16).
    const double s = (k - 1) * in.Increment, cx = s * std::cos(a), cz = s * std::sin(a);
    const double mx = in.MovingLine ? cx : 0, mz = in.MovingLine ? cz : 0;
    char number[32];
    std::snprintf(number, sizeof number, "%04lld", static_cast<long long>(k));
    const int w = in.Width, d = in.Decimals;
    // Each coordinate is limited by itself, so a moving receiver line gets shorter once one end
    // reaches the model edge.
    lines.push_back(Field(limX(in.ShotXStart + cx), w, d) + Field(limZ(in.ShotZStart + cz), w, d) +
                    Field(limX(in.RecXStart + mx), w, d) + Field(limX(in.RecXEnd + mx), w, d) +
                    Field(limZ(in.RecZStart + mz), w, d) + Field(limZ(in.RecZEnd + mz), w, d) + " " + in.Name + number);
  }
  return lines;
}
