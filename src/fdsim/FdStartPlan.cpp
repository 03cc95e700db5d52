/*
 * Turns an FD parameter record into the geometry, sizes, file names and report text of one start,
 * without running a calculation itself. A shot file is parsed line by line, and each line's
 * numbers are then copied into the record. A series is planned once from the record, and each run
 * is computed from that plan. The plan has to be kept, because applying a run overwrites the
 * source fields it was read from. Only the profile header function writes global state.
 */
#include "fdsim/FdStartPlan.h"

#include "datafile/FileHeader.h"
#include "fdsim/FdSimulation.h"
#include "model/HeaderGlobals.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

std::string G(double v) { return platform::FormatGeneral(v, 6); }

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

// Fills line only after all six numbers have parsed, so a failed call leaves it untouched.
bool ParseFdShotLine(const std::string& text, TFdShotLine& line) {
  std::istringstream in(text);
  float v[6] = {};
  for (float& x : v) {
    std::string token;
    long double d = 0;
    if (!(in >> token) || !platform::ParseFloat(token, d)) return false;
    x = static_cast<float>(d);
  }
  // Takes everything after the sixth number, inner blanks included, so "my shot 1" becomes
  // "myshot1" and a seventh number becomes part of the name.
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  rest.erase(std::remove_if(rest.begin(), rest.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
             rest.end());
  line.SourceX = v[0], line.SourceZ = v[1], line.RecXStart = v[2], line.RecXEnd = v[3];
  line.RecZStart = v[4], line.RecZEnd = v[5];
  line.OutputName = platform::SafeFileNameComponent(rest);
  line.Text = text;
  while (!line.Text.empty() && (line.Text.back() == '\r' || line.Text.back() == '\n')) line.Text.pop_back();
  return true;
}

bool ReadFdShotFile(const std::string& path, std::vector<TFdShotLine>& lines) {
  lines.clear();
  std::vector<std::string> text;
  if (!platform::ReadTextLines(path, text)) return false;
  for (const std::string& t : text) {
    TFdShotLine line;
    // Ending the list here is not an error: the result stays true, even with no lines when the
    // first one is blank.
    if (Blank(t) || !ParseFdShotLine(t, line)) break;
    lines.push_back(line);
  }
  return true;
}

void ApplyFdShotLine(const TFdShotLine& line, TFDParameterRecord& rec) {
  rec.SourceX = line.SourceX, rec.SourceZ = line.SourceZ;
  rec.ReceiverStartX = line.RecXStart, rec.ReceiverEndX = line.RecXEnd;
  rec.ReceiverStartZ = line.RecZStart, rec.ReceiverEndZ = line.RecZEnd;
}

TFdSeries PlanFdSeries(const TFDParameterRecord& rec) {
  TFdSeries s;
  s.Cmp = rec.OutputType == 6;
  s.D = rec.SourceZ, s.F = rec.SourceX;
  // Signed differences, as the line's direction counts.
  s.Vertical = (rec.ReceiverEndZ - rec.ReceiverStartZ) > (rec.ReceiverEndX - rec.ReceiverStartX);
  s.S = s.Vertical ? rec.ReceiverStartZ : rec.ReceiverStartX;
  const float e = s.Vertical ? rec.ReceiverEndZ : rec.ReceiverEndX;
  // For CMP this is the smallest half offset, the distance from F to the nearer line end: F = 10
  // on a line from 4 to 18 gives min(6, 8) = 6.
  s.E = s.Cmp ? std::min(std::fabs(s.F - s.S), std::fabs(s.F - e)) : s.S;
  // Both line ends count, hence the + 1: 4 to 18 with D = 2 gives 7 + 1 = 8 runs. The D > 0 test
  // also keeps the division from zero.
  s.Runs = s.D > 0 ? std::abs(platform::Round32((e - s.S) / s.D)) + 1 : 0;
  return s;
}

void ApplyFdSeriesRun(const TFdSeries& s, std::int32_t k, TFDParameterRecord& rec, float& recEndAcross) {
  // Computed from k, not added up run by run, so rounding does not accumulate and the same record
  // can be reused for each run.
  const float m = static_cast<float>(k - 1) * s.D;
  float source = 0, receiver = 0;
  if (s.Cmp) {
    // Source and receiver move apart symmetrically about F: F = 10, E = 6, D = 2, k = 2 gives 18
    // and 2.
    source = s.F + s.E + m;
    receiver = s.F - s.E - m;
  } else {
    // E + m is the midpoint of the pair: E = 0, D = 2, F = 4, k = 3 puts the source at 2 and the
    // receiver at 6.
    source = s.E + m - s.F / 2;
    receiver = source + s.F;
  }
  if (s.Vertical) {
    rec.SourceZ = source;
    rec.ReceiverStartZ = rec.ReceiverEndZ = receiver;
    // The receiver start across the line is the one coordinate read here and is never changed, so
    // it fixes source and receiver for all runs.
    rec.SourceX = rec.ReceiverEndX = rec.ReceiverStartX;
    recEndAcross = rec.ReceiverEndX;
  } else {
    rec.SourceX = source;
    rec.ReceiverStartX = rec.ReceiverEndX = receiver;
    rec.SourceZ = rec.ReceiverEndZ = rec.ReceiverStartZ;
    recEndAcross = rec.ReceiverEndZ;
  }
}

std::string FdSeriesReportLine(const TFdSeries& s) {
  const double last = static_cast<double>(s.Runs - 1) * s.D + s.E;
  if (!s.Cmp) return std::to_string(s.Runs) + " calculations from " + G(s.E) + " to " + G(last);
  // E and last are half offsets, so both are doubled: E = 6, D = 2 and 8 runs report 12 to 40.
  return std::to_string(s.Runs) + " calculations for CMP at " + G(s.F) + " with offsets from " + G(2.0 * s.E) +
         " to " + G(2 * last);
}

std::string FdSeriesRunName(const std::string& model, std::int32_t k) {
  // Numbers above 9999 simply get longer; the buffer holds any 32-bit value.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(k));
  return model + digits;
}

TFdSizeCheck ApplyTotalWavefieldSizeRules(TFDParameterRecord& rec) {
  TFdSizeCheck c;
  const float t = rec.SourceType == 2 ? rec.TMax / 2 : rec.TMax;
  const std::int32_t nt = rec.DeltaT > 0 ? platform::Round32(t / rec.DeltaT) : 0;
  // Both scalings are divisors further down, so they must be at least 1.
  if (rec.XZScaling < 1) rec.XZScaling = 1, c.Changed = true;
  if (rec.TimeScaling < 1) rec.TimeScaling = 1, c.Changed = true;
  if (rec.Nx > 2048 || rec.Nz > 2048 || nt > 2048) {
    // Integer division plus one brings the larger axis below the limit: 5000 / 2048 + 1 = 3, and
    // 5000 / 3 = 1666. A higher scaling already in the record is kept.
    rec.XZScaling = std::max(rec.XZScaling, std::max(rec.Nx, rec.Nz) / 2048 + 1);
    if (nt > 2048) rec.TimeScaling = std::max(rec.TimeScaling, nt / 2048 + 1);
    c.Changed = true;
  }
  // Widened to 64 bits before multiplying. Nx = 5000 at scaling 3 and nt = 3000 at 2 give 1667 *
  // 1501 = 2502167, which is too many.
  c.Traces = (static_cast<std::int64_t>(rec.Nx / rec.XZScaling) + 1) * (nt / rec.TimeScaling + 1);
  c.TooMany = c.Traces > kFdMaxTotalTraces;
  return c;
}

std::string FdTooManyTracesMessage(std::int64_t traces) {
  return "total number of traces " + std::to_string(traces) + " exceeds " + std::to_string(kFdMaxTotalTraces) +
         " - enter a higher value for xzscaling and/or timescaling";
}

std::vector<std::string> FdOutputFiles(const std::string& project, const std::string& outputName,
                                       const TFDParameterRecord& rec) {
  std::vector<std::string> files;
  const bool profiles = rec.OutputType == 2 || rec.OutputType == 3;
  // The component is appended after the cut, so it survives a long name.
  for (const std::string& c : FdOutputComponents(rec))
    files.push_back(profiles ? platform::JoinPath(project, "ROHDATA/" + outputName.substr(0, 74) + c + ".DAT")
                             : platform::JoinPath(project, "ASCII/" + outputName + "." + c));
  return files;
}

std::vector<std::string> FdReportClosingLines(std::int32_t outputType) {
  std::vector<std::string> l{"after the fd-program has finished"};
  if (outputType == 2)
    l.push_back("you may enter the module 3D-datainterpretation in order to display the synthetic data");
  else if (outputType == 3)
    l.push_back("you may enter the module 2D-dataanalysis in order to display the synthetic data");
  else
    l.push_back("please use the option \"file/convert to Korvex\"");
  l.push_back("in order to convert the synthetic data into the KORVEX-format");
  if (outputType == 0) l.push_back("then you may enter the module 3D-datainterpretation in order to display the synthetic data");
  return l;
}

void SetFdSeriesProfileHeader(const TFdSeries& s) {
  const double last = static_cast<double>(s.Runs - 1);
  if (!s.Cmp) {
    Header.DataType = 0;
    Header.TraceIncrement = s.D;
    SetProfileCoordinateRange(s.E, last * s.D + s.E);
    Header.SRDistance = s.F;
  } else {
    Header.DataType = 1;
    // Source and receiver each move by D per run, so the offset grows by 2 D.
    Header.TraceIncrement = 2 * s.D;
    // The profile axis is the full offset shifted by the CMP position: E = 6, F = 10 starts at 22,
    // and 8 runs with D = 2 end at 50.
    const double start = 2.0 * s.E + s.F;
    SetProfileCoordinateRange(start, last * 2 * s.D + start);
    Header.SRDistance = 0;
    Header.ShotPosition = s.F;
  }
  SetConstantCoordinateRange(0, 0);
  Header.ShotLateralOffset = 0;
}
