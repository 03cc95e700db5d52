/*
 * Handles the files of a tomography run: it derives their names, loads class tables, start model
 * and picks, and writes report, rasters and a velocity profile. The class tables are read first,
 * because both the start model and the pick reader look up their classes in them. Model cells lie
 * column by column with nz values each and are held as slowness, converted on reading and back
 * only on writing. Sorting the data file gives the shot table, whose line numbers hold for the
 * rewritten order. The profile writer works through the global header, step and trace records, so
 * it replaces what they held.
 */
#include "traveltimes/TomographyFiles.h"

#include "base/TextRoutines.h"
#include "base/Tokenizers.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "modelling/FDRasterFiles.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>

namespace {

std::string ModelPath(const std::string& name) {
  return platform::JoinPath(Settings.ProjectDirectory, "MODEL/" + platform::SafeFileNameComponent(name));
}

// Only a dot at the fourth place from the end counts as an extension: "model" becomes "model.FDP",
// "a.FDI" stays. The result thus has at least four characters, which BaseOf can cut off.
std::string WithExtension(const std::string& name) {
  if (name.size() >= 4 && name[name.size() - 4] == '.') return name;
  return name + ".FDP";
}

std::string BaseOf(const std::string& name) { return name.size() >= 4 ? name.substr(0, name.size() - 4) : ""; }

// A whole number text (a leading "+" allowed).
bool ParseReal(std::string text, double& v) {
  RemoveBlanks(text);
  if (text.empty()) return false;
  // from_chars accepts no leading plus, so it is stepped over; a lone "+" is not and fails.
  const char* b = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, text.data() + text.size(), v);
  // The whole text must be used up, so "12x" fails although v already holds 12. Callers have to go
  // by the result, not by v.
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && std::isfinite(v);
}

// One class table: a line per entry; entries that fail keep gets the default.
std::vector<float> ReadClassTable(const std::string& path, float fallback, bool (*valid)(double)) {
  std::vector<std::string> lines;
  // A missing file gives 100 default entries, so classes 1 to 100 all stay usable; an empty file
  // gives a single entry below.
  if (!platform::ReadTextLines(path, lines)) return std::vector<float>(100, fallback);
  if (lines.size() > 100) lines.resize(100);
  std::vector<float> table;
  for (const std::string& line : lines) {
    double v = 0;
    // A bad line still takes up an entry, so that entry k - 1 remains the class of line k.
    table.push_back(ParseReal(line, v) && valid(v) ? static_cast<float>(v) : fallback);
  }
  if (table.empty()) table.push_back(fallback);
  return table;
}

std::int32_t Nearest(double v) { return platform::Round32(v); }

// Up to eight numbers separated by blanks or tabs; false when fewer.
bool ReadEightNumbers(const std::string& line, double (&v)[8]) {
  std::size_t at = 0;
  for (int k = 0; k < 8; ++k) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return false;
    // At the last number find_first_of returns npos, which the minimum turns into the line's
    // length. Text after the eighth number is ignored.
    const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
    if (!ParseReal(line.substr(at, end - at), v[k])) return false;
    at = end;
  }
  return true;
}

std::string FormatGeneral7(double v) {
  std::string s = platform::FormatGeneral(v, 7);
  return s;
}

std::string Cut20(const std::string& s) { return s.substr(0, std::min<std::size_t>(s.size(), 20)); }

std::string FixedReal(double v, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

} // namespace

TTomographyFileNames TomographyFileNames(const std::string& startName, const std::string& finalName) {
  TTomographyFileNames n;
  const std::string start = WithExtension(platform::SafeFileNameComponent(startName));
  const std::string fin = WithExtension(platform::SafeFileNameComponent(finalName));
  const std::string base = BaseOf(fin);
  n.StartRaster = ModelPath(start);
  n.FinalRaster = ModelPath(fin);
  // The class raster follows the final name, not the start name. For start "a" and final "b" the
  // start model is read from a.FDP and its classes from b.FDI.
  n.ClassRaster = ModelPath(base + ".FDI");
  n.Coverage = ModelPath(base + ".CON");
  n.Report = ModelPath(base + ".INF");
  n.ModelClassTable = ModelPath("F1.MCL");
  n.DataClassTable = ModelPath("F1.DCL");
  return n;
}

TTomographyClassTables ReadTomographyClassTables(const TTomographyFileNames& names, float defaultModelChange,
                                                 float defaultDataDeviation) {
  TTomographyClassTables t;
  // A model change may be 0 but must stay below 100, while a deviation must be above 0. The checks
  // cover only the file's entries, not the defaults passed in.
  t.ModelChange = ReadClassTable(names.ModelClassTable, defaultModelChange, [](double v) { return v >= 0 && v < 100; });
  t.DataDeviation = ReadClassTable(names.DataClassTable, defaultDataDeviation, [](double v) { return v > 0; });
  return t;
}

// Converts by wave code: from 10 on, 2000 gives 1 / (0.001 * 2000) = 0.5; code 5 takes the plain
// reciprocal, 0.1 giving 10; for the other codes 9 gives 3 / 0.3 = 10. The reciprocals need a
// value other than 0, which ReadTomographyStartModel ensures before it calls.
double TomographySlownessOfValue(double value, std::int32_t waveCode) {
  if (waveCode >= 10) return 1.0 / (0.001 * value);
  if (waveCode == 5) return 1.0 / value;
  return value > 0 ? std::sqrt(value) / 0.3 : -std::sqrt(-value) / 0.3;
}

double TomographyValueOfSlowness(double s, std::int32_t waveCode) {
  // A slowness of 0 has no velocity and gives 0 instead of a division by zero; 0.5 gives back
  // 2000.
  if (waveCode >= 10) return s != 0 ? 1000.0 / s : 0.0;
  if (waveCode == 5) return s != 0 ? 1.0 / s : 0.0;
  // For positive slowness this undoes the root: 10 gives 3 * 3 = 9.
  return s <= 0 ? s : (0.3 * s) * (0.3 * s);
}

bool TTomographyRasterReader::Open(const std::string& path) {
  // Lines and position are reset, so one reader can open several files in turn.
  lines_.clear();
  next_ = 0;
  return platform::ReadTextLines(path, lines_);
}

// Cuts the next n values out of fields 12 characters wide. A column starts on a new line, since
// the last line taken is used up even when fields are left on it. The result is false only when
// the lines run out; a bad or absent field merely clears its ok entry, which callers need to tell
// it from a real 0.
bool TTomographyRasterReader::ReadColumn(std::vector<double>& values, std::int32_t n, std::vector<bool>& ok) {
  values.assign(static_cast<std::size_t>(n), 0.0);
  ok.assign(static_cast<std::size_t>(n), false);
  std::int32_t i = 0;
  while (i < n) {
    if (next_ >= lines_.size()) return false;
    const std::string& line = lines_[next_++];
    for (std::int32_t k = 0; k < kRasterValuesPerLine && i < n; ++k, ++i) {
      const std::size_t at = static_cast<std::size_t>(k) * 12;
      const std::string field = at < line.size() ? line.substr(at, 12) : std::string();
      double v = 0;
      ok[static_cast<std::size_t>(i)] = ParseReal(field, v);
      values[static_cast<std::size_t>(i)] = v;
    }
  }
  return true;
}

bool ReadTomographyStartModel(const TTomographyFileNames& names, std::int32_t nColumns, std::int32_t nz,
                              std::int32_t waveCode, bool fixFirstLayer, const TTomographyClassTables& tables,
                              TTomographyStartModel& model) {
  TTomographyRasterReader start, classes;
  if (!start.Open(names.StartRaster)) {
    platform::ShowError("error during assigning modelfile " + names.StartRaster);
    return false;
  }
  if (!classes.Open(names.ClassRaster)) {
    platform::ShowError("error during assigning modelclass file " + names.ClassRaster);
    return false;
  }
  const std::size_t cells = static_cast<std::size_t>(nColumns) * static_cast<std::size_t>(nz);
  model.Slowness.assign(cells, 0.0f);
  model.ChangeLimit.assign(cells, 0.0f);
  std::vector<double> v, c;
  std::vector<bool> okV, okC;
  const std::int32_t classCount = static_cast<std::int32_t>(tables.ModelChange.size());
  for (std::int32_t col = 0; col < nColumns; ++col) {
    const bool whole = start.ReadColumn(v, nz, okV);
    // The result is not tested because a missing class is no error: the unread entries have ok
    // cleared and fall to class 1 below.
    classes.ReadColumn(c, nz, okC);
    for (std::int32_t k = 0; k < nz; ++k) {
      // Column first, then depth: with nz 100, column 2 and k 5 give cell 205. The raster writers
      // and the profile rely on the same layout.
      const std::size_t i = static_cast<std::size_t>(col) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(k);
      // Zero is refused with the unreadable values, as the reciprocal codes would turn it into an
      // infinite slowness. On this return the model is only partly filled.
      if (!whole || !okV[static_cast<std::size_t>(k)] || v[static_cast<std::size_t>(k)] == 0) {
        platform::ShowError("wrong velocity value found in rasterfile - please check model");
        return false;
      }
      model.Slowness[i] = static_cast<float>(TomographySlownessOfValue(v[static_cast<std::size_t>(k)], waveCode));
      std::int32_t cls = okC[static_cast<std::size_t>(k)] ? Nearest(c[static_cast<std::size_t>(k)]) : 1;
      if (cls < 1 || cls > classCount) cls = 1;
      // With the first layer fixed, class 1 gets -1, which no table entry read from file can have.
      // Cells whose class was unreadable or out of range count as class 1 here and are fixed as
      // well.
      model.ChangeLimit[i] =
          cls == 1 && fixFirstLayer ? -1.0f : tables.ModelChange[static_cast<std::size_t>(cls - 1)];
    }
  }
  return true;
}

bool TTomographyDataReader::Open(const std::string& path) {
  lines_.clear();
  next_ = 0;
  return platform::ReadTextLines(path, lines_);
}

// Takes one line per call, also when it fails, so the next call goes on with the following line.
// The record is cleared first, and on failure it may be partly filled. A 3-D line without eight
// numbers fails with an empty error text, so the result has to be tested, not the text.
bool TTomographyDataReader::Read(const TTomographyGeometry& g, const TTomographyClassTables& tables,
                                 TTomographyDataLine& d, std::string& error) {
  error.clear();
  d = TTomographyDataLine{};
  if (next_ >= lines_.size()) {
    error = "End of File";
    return false;
  }
  const std::string& line = lines_[next_++];
  if (line.empty()) {
    error = "blank line found";
    return false;
  }
  double v[8];
  if (!ReadEightNumbers(line, v)) {
    error = g.ThreeD ? "" : "blank line found";
    return false;
  }
  if (g.ThreeD) {
    if (std::all_of(v, v + 8, [](double x) { return x == 0; })) {
      error = "blank line found";
      return false;
    }
    if (v[0] < 0) {
      error = "traveltime <= 0";
      return false;
    }
  }
  // Only 2-D lines are scaled and shifted by the model's x origin; 3-D coordinates are used as
  // they stand. The same scale applies to the time.
  const double scale = g.ThreeD ? 1.0 : TomographyCoordinateScale;
  const double origin = g.ThreeD ? 0.0 : g.ModelXOrigin;
  const double cls = v[1];
  double sx = (v[2] - origin) * scale, sy = v[3] * scale, sz = v[4] * scale;
  double rx = (v[5] - origin) * scale, ry = v[6] * scale, rz = v[7] * scale;
  // In this mode the fourth number of the line holds the depth of the source and the seventh that
  // of the receiver.
  if (!g.ThreeD && g.DepthFromY) sz = sy, rz = ry;
  // A negative 2-D time is raised to 0 here; in 3-D such a line has already been refused.
  d.Time = std::max(0.0, v[0] * scale);
  std::int32_t c = Nearest(cls);
  const std::int32_t count = static_cast<std::int32_t>(tables.DataDeviation.size());
  if (c < 1 || c > count) c = 1;
  const double sigma = count > 0 ? tables.DataDeviation[static_cast<std::size_t>(c - 1)] : 0.0;
  // The table holds deviations, so an entry of 0.5 gives a variance of 0.25.
  d.Variance = sigma * sigma;
  // Turns a coordinate into a 1-based raster position and keeps its fraction: with XMin 0 and Dx
  // 0.5, x = 2 gives 5. The range test uses the rounded position, so a point up to about half a
  // cell outside still passes. The outputs are set even when the test fails.
  const auto place = [&](double x, double y, double z, double& X, double& Y, double& Z) {
    X = (x - g.XMin + g.Dx) / g.Dx;
    Z = (z - g.ZMin + g.Dx) / g.Dx;
    Y = g.ThreeD ? (y - g.YMin + g.Dx) / g.Dx : 1.0;
    const std::int32_t ix = Nearest(X);
    if (ix < 1 || ix > g.Nx) return false;
    // A point above the topography is lowered to it. The surface row is 0-based, so row 3 makes Z
    // at least 4. This has to come before the depth test, so that a point above the raster's top
    // can still be brought inside.
    if (!g.ThreeD && g.Topography && g.SurfaceRows && X > 0 && X <= g.Nx &&
        ix < static_cast<std::int32_t>(g.SurfaceRows->size()))
      Z = std::max(Z, static_cast<double>((*g.SurfaceRows)[static_cast<std::size_t>(ix)] + 1));
    const std::int32_t iz = Nearest(Z), iy = Nearest(Y);
    return iz >= 1 && iz <= g.Nz && (!g.ThreeD || (iy >= 1 && iy <= g.Ny));
  };
  // The source is placed first, so a line with both ends outside is reported as a source error.
  if (!place(sx, sy, sz, d.SourceX, d.SourceY, d.SourceZ)) {
    error = "source outside model";
    return false;
  }
  if (!place(rx, ry, rz, d.ReceiverX, d.ReceiverY, d.ReceiverZ)) {
    error = "receiver outside model";
    return false;
  }
  return true;
}

bool SortTomographyDataFile(const std::string& path, const TTomographyGeometry& g, std::int32_t lineCount,
                            TTomographyShotTable& shots,
                            const std::function<bool(const TTomographyShotTable&)>& beforeRewrite) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(path, lines)) {
    platform::ShowError("error during reading tomography datafile - please check");
    return false;
  }
  if (static_cast<std::int32_t>(lines.size()) < lineCount) {
    platform::ShowErrorOk("error during reading tomography data");
    return false;
  }
  // Only the first lineCount lines take part, and the rewritten file holds just these.
  lines.resize(static_cast<std::size_t>(lineCount));
  struct Key {
    std::int32_t sx, sz, rx;
  };
  std::vector<Key> keys(lines.size());
  const double scale = TomographyCoordinateScale;
  // Keys are cell numbers, so positions that round to the same cell compare as equal: with a
  // minimum of 0 and Dx 0.5, scaled coordinates 2.1 and 1.9 both give 5. A field that is no number
  // leaves v at 0 and is sorted as coordinate 0.
  const auto key = [&](const std::string& f, double min) {
    double v = 0;
    ParseReal(f, v);
    return Nearest((v * scale - min) / g.Dx) + 1;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string field[8];
    std::int32_t pos = 1;
    for (int k = 0; k < 8; ++k) ExtractNextCommaField(lines[i], field[k], pos);
    // Picks the same depth field as TTomographyDataReader::Read, so the grouping agrees with the
    // depths read later.
    const int depthS = g.DepthFromY ? 3 : 4;
    keys[i] = {key(field[2], g.XMin), key(field[depthS], g.ZMin), key(field[5], g.XMin)};
  }
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  // Orders by source column, source depth and receiver column. Indices are sorted, not lines, and
  // the stable sort leaves lines with equal keys in their file order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Key &p = keys[a], &q = keys[b];
    if (p.sx != q.sx) return p.sx < q.sx;
    if (p.sz != q.sz) return p.sz < q.sz;
    return p.rx < q.rx;
  });
  shots = TTomographyShotTable{};
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Key& p = keys[order[k]];
    // A shot begins where the source cell changes; the receiver plays no part. The table holds
    // 1-based line numbers of the sorted file.
    if (k == 0 || p.sx != keys[order[k - 1]].sx || p.sz != keys[order[k - 1]].sz)
      shots.FirstLine.push_back(static_cast<std::int32_t>(k + 1));
  }
  for (std::size_t s = 0; s < shots.FirstLine.size(); ++s) {
    const std::int32_t next =
        s + 1 < shots.FirstLine.size() ? shots.FirstLine[s + 1] : static_cast<std::int32_t>(order.size()) + 1;
    shots.LargestShot = std::max(shots.LargestShot, next - shots.FirstLine[s]);
  }
  // The callback sees the finished shot table while the file is still untouched, and returning
  // false leaves it so. The table stays filled in that case.
  if (beforeRewrite && !beforeRewrite(shots)) return false;
  std::vector<std::string> sorted;
  sorted.reserve(lines.size());
  for (std::size_t i : order) sorted.push_back(lines[i]);
  // A rename would replace a write-protected file as well; the user's
  // protection is kept.
  std::error_code ec;
  const auto perms = std::filesystem::status(path, ec).permissions();
  const bool protectedFile = !ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
  if (protectedFile || !platform::WriteTextLines(path, sorted)) {
    platform::ShowError("error during sorting tomography datafile - file must not be read only - please check");
    return false;
  }
  return true;
}

std::string TomographyReportText(const TTomographyReport& r) {
  std::string t;
  const auto line = [&](const std::string& s) { t += s + "\r\n"; };
  line(std::string("StopOfIteration       : ") + (r.Stopped ? "TRUE" : "FALSE"));
  line("Number Of Iterations  : " + std::to_string(r.Iterations));
  line("Duration Of Iterations: " + std::to_string(platform::Round32(r.Seconds)));
  line("Number of Rays        : " + std::to_string(r.Rays));
  line("Best Model in Step    : " + std::to_string(r.BestIteration));
  line("");
  line("Desired Statistical Range of Data Residuals: ");
  line("Minimum   : " + DefaultRealText(r.Minimum));
  line("Maximum   : " + DefaultRealText(r.Maximum));
  line("");
  // The loop is bounded by ChiSquare alone; the sums and counts are read at the same index and
  // must be at least as long.
  for (std::int32_t j = 1; j <= r.Iterations && j <= static_cast<std::int32_t>(r.ChiSquare.size()); ++j) {
    const std::size_t i = static_cast<std::size_t>(j - 1);
    char num[16];
    std::snprintf(num, sizeof num, "%4d", j);
    std::string s = std::string("Iteration : ") + num + " Data Residuals: " + DefaultRealText(r.ChiSquare[i]);
    // The means need a count other than 0 to divide by. An iteration whose absolute sum is 0 shows
    // its residual only.
    if (r.SumAbsR[i] != 0 && r.Count[i] != 0) {
      const double n = r.Count[i];
      // The sums become means per ray counted: a squared sum of 8 over 2 gives an rms of 2.
      s += " absolute diff.: " + FixedReal(r.SumAbsR[i] / n, 10, 5) + " total diff.: " + FixedReal(r.SumR[i] / n, 10, 5) +
           " rms diff.: " + FixedReal(std::sqrt(r.SumR2[i] / n), 10, 5);
    }
    line(s);
  }
  return t;
}

// Converts each column back from slowness and appends it as text. The vector must hold nColumns *
// nz cells, which is not checked. The 12 passed on equals the field width at which
// TTomographyRasterReader::ReadColumn cuts.
std::string TomographyModelRasterText(const std::vector<float>& slowness, std::int32_t nColumns, std::int32_t nz,
                                      std::int32_t waveCode) {
  std::string text;
  std::vector<float> col(static_cast<std::size_t>(nz));
  for (std::int32_t c = 0; c < nColumns; ++c) {
    for (std::int32_t k = 0; k < nz; ++k)
      col[static_cast<std::size_t>(k)] = static_cast<float>(TomographyValueOfSlowness(
          slowness[static_cast<std::size_t>(c) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(k)],
          waveCode));
    AppendRasterColumn(text, col.data(), nz, 12, 4);
  }
  return text;
}

// Takes the same cell layout as the model raster, but the values go out without conversion.
std::string TomographyCoverageRasterText(const std::vector<float>& values, std::int32_t nColumns, std::int32_t nz) {
  std::string text;
  for (std::int32_t c = 0; c < nColumns; ++c)
    AppendRasterIntegerColumn(text, values.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(nz), nz, 12);
  return text;
}

bool WriteTomographyTextFile(const std::string& path, const std::string& text) {
  return platform::WriteFileSafely(path, text);
}

// Writes the model as a profile with one trace per raster column. The value range is found first
// because the plot scale depends on it; then the global header and processing flow are filled, and
// the traces go to a scratch file that is committed together with the parameter file. The header
// stays changed even when writing fails.
bool WriteTomographyVelocityProfile(const TTomographyProfileContext& c, const TTomographyParameterRecord& p,
                                    const std::vector<float>& slowness, std::int32_t nx, std::int32_t nz) {
  const std::int32_t ny = c.ThreeD ? std::max(c.Ny, 1) : 1;
  const std::int32_t columns = nx * ny;
  std::vector<float> values(static_cast<std::size_t>(columns) * static_cast<std::size_t>(nz));
  double vmax = -1, vmin = 1000000;
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<float>(TomographyValueOfSlowness(slowness[i], p.WaveCode));
    vmax = std::max(vmax, static_cast<double>(values[i]));
    vmin = std::min(vmin, static_cast<double>(values[i]));
  }
  // Starts from a fresh header so that nothing of a profile loaded before carries over; whatever
  // is set must come after this.
  Header = THeaderGlobals{};
  Header.TraceCount = columns;
  Header.SamplesPerTrace = nz;
  Header.TraceIncrement = Header.TimeIncrement = static_cast<float>(c.Dx);
  Header.StartTime = c.ZMin;
  // In 2-D the x origin that TTomographyDataReader::Read subtracts is added back.
  Header.XStart = c.XMin + (c.ThreeD ? 0.0 : c.ModelXOrigin);
  Header.XEnd = Header.XStart + (columns - 1) * static_cast<double>(Header.TraceIncrement);
  Header.YStart = Header.YEnd = c.ThreeD ? c.YMin : 0.0;
  Header.ZStart = Header.ZEnd = 0;
  Header.DataType = c.ThreeD ? 3 : 0;
  if (c.ThreeD) Header.DataTypeName = "xyz-data", Header.LineIncrement = static_cast<float>(c.Dx);
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.DistanceDimension = Header.TimeDimension = c.DistanceUnit;
  Header.ValueDimension = p.WaveCode < 5 ? "epsilon"
                          : p.WaveCode < 10 ? "v (" + c.ModelDistanceUnit + "/ns)"
                                            : "vp (" + c.ModelDistanceUnit + "/s)";
  Header.XAxisName = (c.ThreeD ? "distance [" : "x-distance [") + c.DistanceUnit + "]";
  Header.YAxisName = "z-distance [" + c.DistanceUnit + "]";
  Header.PlotMode = "Pointmode";
  Header.ShowWiggleInPointMode = false;
  Header.DataFormatCode = 1;
  if (!c.ThreeD) {
    const auto g = [](double v) { return FormatGeneral7(v); };
    std::array<std::string, 12>& h = Header.HeaderCommentLines;
    h[0] = TomographyStartModelName(p);
    h[1] = "def.change " + g(p.DefaultModelChange);
    h[2] = "conv.search " + std::to_string(p.ConvergenceSearch);
    h[3] = "changeA " + g(p.ModelChangeA);
    h[4] = "changeB " + g(p.ModelChangeB);
    if (p.Beam) h[5] = "beam";
    if (p.BeamWeight) h[6] = "weigthed beam";
    h[7] = "max.beam " + std::to_string(p.MaxBeamWidth);
    h[8] = "averagex " + std::to_string(p.AverageX);
    h[9] = "averagez " + std::to_string(p.AverageZ);
    h[10] = "min.velocty " + g(p.MinVelocity);
    h[11] = "max.velocty " + g(p.MaxVelocity);
    // The cut comes last, so it covers every comment line, including the model name of unknown
    // length.
    for (std::string& s : h) s = Cut20(s);
  }
  // The colour range is a little wider than the values. In 2-D, values from 1000 to 2000 give 950
  // to 2020; in 3-D they give 900 to 2200.
  double hi = c.ThreeD ? 1.1 * vmax : vmax + 0.02 * (vmax - vmin);
  double lo = c.ThreeD ? 0.9 * vmin : std::max(0.0, vmin - 0.05 * (vmax - vmin));
  Header.PlotScale = 1;
  if (hi > 0) Header.PlotScale = static_cast<float>(2048 / hi);
  // For the range 950 to 2020 the zero level is 1485 and the scale 4096 / 1070, about 3.83. The
  // test also keeps the division from a span of 0, which a constant 2-D model has.
  if (hi > lo) {
    Header.AmplitudeZeroLevel = static_cast<float>((lo + hi) / 2);
    Header.PlotScale = static_cast<float>(4096 / (hi - lo));
  } else if (hi > 0) {
    // A constant result: its one value is the middle of the colour scale,
    // which at the top end would read as an empty (white) picture.
    Header.AmplitudeZeroLevel = static_cast<float>(hi);
  }
  Header.ParameterFileName = Header.OutputParameterFileName = ParameterFileNameOf(c.DataFile);
  TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
  std::memset(&applied, 0, sizeof applied);
  const std::string name = Cut20(StepGlobals.StepName);
  // The name is stored with its length in byte 0 and the characters from byte 1 on, without a
  // terminator. Cutting it to 20 characters bounds the copy.
  applied.Name[0] = static_cast<unsigned char>(name.size());
  std::memcpy(applied.Name + 1, name.data(), name.size());
  applied.DialogCode = static_cast<std::int16_t>(StepGlobals.StepDialogCode);
  for (int k = 0; k < 4; ++k) applied.FilterValueShown[k] = StepGlobals.StepFilterValueShown[static_cast<std::size_t>(k)];
  AppendProcessingFlowStep(applied, Header.ProcessingFlow);

  // The traces go to a scratch file, so a failure while writing leaves an existing profile as it
  // was.
  const std::string scratch = platform::UniqueScratchName(c.DataFile);
  platform::TBinaryFile out(scratch);
  const int length = TraceRecordLength();
  if (!out.Create(length)) {
    platform::ShowError("error during assigning outputfile " + c.DataFile);
    return false;
  }
  // Samples start at entry 1, hence the extra element; entry 0 stays 0.
  std::vector<float> trace(static_cast<std::size_t>(nz) + 1, 0.0f);
  bool failed = false;
  std::memset(&TraceIo.TraceHeader(), 0, sizeof(TTraceHeaderRecord));
  for (std::int32_t t = 0; t < columns && !failed; ++t) {
    // Columns run through x first and then y: with nx 50, trace 120 is ix 20, iy 2.
    const std::int32_t ix = t % nx, iy = t / nx;
    TTraceHeaderRecord& th = TraceIo.TraceHeader();
    th.ReceiverX = ix * static_cast<double>(Header.TraceIncrement) + Header.XStart;
    // The surface table keeps column ix at entry ix + 1. Without a table, or past its end, the top
    // is row 0.
    const std::int32_t top = c.SurfaceRows && ix + 1 < static_cast<std::int32_t>(c.SurfaceRows->size())
                                 ? (*c.SurfaceRows)[static_cast<std::size_t>(ix + 1)]
                                 : 0;
    th.ReceiverZ = c.ThreeD ? 0.0 : top * static_cast<double>(Header.TraceIncrement);
    if (c.ThreeD) th.EnsembleNumber = iy + 1;
    std::copy_n(values.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(nz), nz, trace.data() + 1);
    WriteTraceRecord(out, trace.data(), TraceIo.TraceHeaderRecord, nz, c.DataFile, length, failed);
  }
  // Closing comes before the error check, so that a failure on closing counts too, and before the
  // commit, which needs the finished file.
  out.Close();
  if (failed || out.IOResult() != 0 ||
      CommitDataWithParameterFile(scratch, c.DataFile, Header.OutputParameterFileName) != TPairCommit::Done) {
    platform::DeleteFile(scratch);
    return false;
  }
  return true;
}
