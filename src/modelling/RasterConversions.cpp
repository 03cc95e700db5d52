/*
 * Converts sections between FD rasters (one text file per quantity beside a .FDR parameter file),
 * trace data files with a parameter file, and ASCII lists with one row per cell. Functions that
 * write a data file first fill the global Header, because the shared writer takes the trace count,
 * the samples and the parameter file name from it, and then supply one column at a time through a
 * callback. Output goes to scratch files that are put in place only after the last column, so a
 * function can return early on bad input. The last two functions use a coverage profile to zero
 * the uncovered cells of a tomography result.
 */
#include "modelling/RasterConversions.h"

#include "datafile/FileHeader.h"
#include "datafile/KeptHeaderGlobals.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

constexpr std::int32_t kMaxRasterSamples = 65000;
// The order is also that of the value columns in the ASCII list: after x, y and z, column 4
// belongs to .FDP and column 8 to .FDI. Export and import both index by it, so a change here
// changes the file format.
const char* const kFive[5] = {".FDP", ".FDS", ".FDD", ".FDQ", ".FDI"};

// Cuts the last four characters without looking at them, so the name must end in a dot and three
// letters; "dummy.fdp" gives "dummy". A shorter name comes back whole.
std::string BaseOf(const std::string& rasterName) {
  return rasterName.size() >= 4 ? rasterName.substr(0, rasterName.size() - 4) : rasterName;
}

// from_chars does not accept a leading plus, so one is skipped here. The whole token must be used
// up: "+2.5" is read as 2.5, while "2.5m" and a lone "+" are refused. The decimal sign is a point
// whatever the locale.
bool ParseNumber(const std::string& token, double& v) {
  const char* b = token.data() + (token.size() > 1 && token[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, token.data() + token.size(), v);
  return r.ec == std::errc{} && r.ptr == token.data() + token.size();
}

// Splits at white space, so runs of blanks and a trailing carriage return do no harm. A blank line
// gives an empty vector, which callers refuse by its size.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> t;
  std::istringstream in(line);
  for (std::string s; in >> s;) t.push_back(s);
  return t;
}

std::string Field(double v) { return RasterField(v, Settings.PickPlaces, Settings.PickDecimalPlaces); }

// Writes the data file through a scratch name with the header globals as
// its parameter file, columns from next(). False when a write failed.
template <typename Next> bool WriteProfile(const std::string& dataFile, Next next) {
  const std::string scratch = platform::UniqueScratchName(dataFile);
  platform::TBinaryFile out(scratch);
  const int length = TraceRecordLength();
  if (!out.Create(length)) {
    platform::ShowError("error during assigning outputfile " + dataFile);
    return false;
  }
  // Samples count from 1 in this buffer, so it has one extra element in front and next() gets the
  // address of sample 1. The buffer is reused, so next() has to fill all samples of each column.
  std::vector<float> trace(static_cast<std::size_t>(Header.SamplesPerTrace) + 1, 0.0f);
  bool failed = false;
  for (std::int32_t t = 1; t <= Header.TraceCount && !failed; ++t) {
    next(t, trace.data() + 1);
    WriteTraceRecord(out, trace.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace, dataFile, length, failed);
  }
  // The file is closed before its result is asked for, so that errors on the final flush count
  // too, and before the commit moves it.
  out.Close();
  if (failed || out.IOResult() != 0 ||
      CommitDataWithParameterFile(scratch, dataFile, Header.OutputParameterFileName) != TPairCommit::Done) {
    platform::DeleteFile(scratch);
    return false;
  }
  return true;
}

} // namespace

// Checks the raster and its parameter file first, then overwrites the global Header for the new
// data file; it does not put the old values back itself. With threeD the lines in y follow one
// another as blocks of Nx + 1 traces.
bool ConvertRasterFileToDataFile(const std::string& rasterFile, const std::string& dataFile, std::int32_t kind,
                                 bool threeD, const TRasterValueNaming& naming) {
  const std::string fdr = BaseOf(rasterFile) + ".FDR";
  TFDParameterRecord rec;
  if (!platform::FileExists(rasterFile)) {
    platform::ShowError("rasterfile " + rasterFile + " not found");
    return false;
  }
  // The comparison on DeltaX is negated so that NaN fails as well. The trace count is formed in 64
  // bits because it has to fit the 32-bit TraceCount set below.
  if (!ReadFDParameterFile(rec, fdr) || rec.Nx < 0 || rec.Nz < 0 || rec.Ny < 0 || rec.Nz + 1 > kMaxRasterSamples ||
      !(rec.DeltaX > 0) ||
      (static_cast<std::int64_t>(rec.Nx) + 1) * (threeD ? static_cast<std::int64_t>(rec.Ny) + 1 : 1) > INT32_MAX) {
    platform::ShowError("FD-parameterfile " + fdr + " not found or not valid");
    return false;
  }
  // Nx, Ny and Nz count intervals, so the points are one more: Nx = 100 and Ny = 2 make 101
  // columns, or 303 traces in the 3D case.
  const std::int32_t columns = rec.Nx + 1;
  Header.TraceCount = threeD ? (rec.Ny + 1) * columns : columns;
  Header.SamplesPerTrace = rec.Nz + 1;
  Header.TimeIncrement = Header.TraceIncrement = Header.LineIncrement = rec.DeltaX;
  Header.XStart = rec.XMin, Header.XEnd = rec.XMax;
  Header.StartTime = rec.ZMin;
  if (kind != 1) {
    Header.ValueDimension = "values";
  } else {
    static const char* const em[3] = {"epsilon", "mue", "sigma (S/m)"};
    const std::string& u = naming.ModelDistanceUnit;
    const std::string seis[3] = {"vp (" + u + "/s)", "vs (" + u + "/s)", "density (g/cm\xB3)"};
    const int i = naming.RasterParameterIndex;
    // An index outside 0 to 2 leaves the ValueDimension that Header already had.
    if (i >= 0 && i <= 2) Header.ValueDimension = naming.WaveCode < 5 ? em[i] : seis[i];
  }
  Header.DataFormatCode = 1;
  Header.ProfileDirection = "X";
  Header.DistanceDimension = Header.TimeDimension = kDefaultDistanceDimensionItems[Settings.Dialog.ModDefDistDim == 1 ? 1 : 0];
  Header.XAxisName = "distance [" + Header.DistanceDimension + "]";
  Header.YAxisName = "depth [" + Header.DistanceDimension + "]";
  Header.PlotMode = "Pointmode";
  Header.InputScaling = 1;
  Header.HeaderSpareInt2 = 0;
  // Replaces the three letters after the dot, so "line.dat" gets "line.PAR". WriteProfile commits
  // the parameter file under this name.
  Header.OutputParameterFileName = Header.ParameterFileName = Header.SecondParameterFileName =
      dataFile.substr(0, dataFile.size() >= 3 ? dataFile.size() - 3 : 0) + "PAR";
  // This one trace header serves all the traces written below, so it is cleared of whatever an
  // earlier file left in it. EnsembleNumber therefore starts from 0.
  std::memset(&TraceIo.TraceHeader(), 0, sizeof(TTraceHeaderRecord));
  TraceIo.TraceHeader().Gain = 1.0f;
  TRasterColumnReader reader;
  reader.Open(rasterFile, RasterWidthOfFile(rasterFile));
  float minimum = 0, maximum = 0;
  bool first = true;
  const int n = Header.SamplesPerTrace;
  // The whole raster is read before anything is written, so the scaling is
  // known; a short raster file gives zeros for what it lacks.
  std::vector<float> all(static_cast<std::size_t>(Header.TraceCount) * static_cast<std::size_t>(n));
  for (std::int32_t t = 0; t < Header.TraceCount; ++t) {
    float* col = all.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(n);
    reader.ReadColumn(col, n);
    for (int s = 0; s < n; ++s) {
      if (first) minimum = maximum = col[s], first = false;
      if (col[s] != 0 && col[s] < minimum) minimum = col[s];
      maximum = std::max(maximum, col[s]);
    }
  }
  Header.AmplitudeZeroLevel = 0, Header.PlotScale = 1;
  // Centres the plot on the middle of the value range and spreads the range over 4096: values from
  // 2 to 10 give a zero level of 6 and a scale of 512. A constant raster keeps the defaults above,
  // which avoids a division by zero.
  if (maximum > minimum) Header.AmplitudeZeroLevel = (maximum + minimum) * 0.5f, Header.PlotScale = 4096 / (maximum - minimum);
  return WriteProfile(dataFile, [&](std::int32_t t, float* samples) {
    // Counts up at the first trace of each y line: with 5 columns at t = 1, 6 and 11, giving 1, 2
    // and 3. Taking 1 % columns on the right keeps this working for a single column, where every
    // trace starts a line.
    if (threeD && t % columns == 1 % columns) TraceIo.TraceHeader().EnsembleNumber += 1;
    std::copy_n(all.data() + static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(n), n, samples);
  });
}

// Merges two profiles column by column. Samples whose index equals that of the deepest sample come
// from modelData, the others from rasterData. The Header read from rasterData sets the record
// length and sample count for both inputs, and the output inherits it.
bool MixRasterFileWithLayerBoundaries(const std::string& rasterData, const std::string& modelData,
                                      const std::string& indexRaster, const std::string& output) {
  if (!ReadParameterFileOf(rasterData)) return false;
  const int n = Header.SamplesPerTrace;
  const int length = TraceRecordLength();
  platform::TBinaryFile a(rasterData), b(modelData);
  if (!a.OpenRead(length) || !b.OpenRead(length)) {
    // The second open is tried only after the first succeeded, so an open first file means that
    // modelData is the one to report.
    platform::ShowError("error during reading file " + (a.IsOpen() ? modelData : rasterData));
    return false;
  }
  TRasterColumnReader index;
  index.Open(indexRaster, 12);
  Header.OutputParameterFileName = Header.ParameterFileName = Header.SecondParameterFileName =
      output.substr(0, output.size() >= 3 ? output.size() - 3 : 0) + "PAR";
  std::vector<float> ia(static_cast<std::size_t>(n) + 1), ib(static_cast<std::size_t>(n) + 1),
      idx(static_cast<std::size_t>(n));
  bool shortRead = false;
  const bool ok = WriteProfile(output, [&](std::int32_t, float* samples) {
    // The three inputs advance together, one column per call, so each must be read exactly once
    // here.
    index.ReadColumn(idx.data(), n);
    ReadTraceRecord(a, ia.data(), n);
    ReadTraceRecord(b, ib.data(), n);
    if (a.LastReadWasShort() || b.LastReadWasShort()) shortRead = true;
    // The indices arrive as floats and are rounded before they are compared. With 1, 1, 2, 3, 3
    // down a column the bottom index is 3, so samples 4 and 5 come from modelData and the first
    // three from rasterData.
    const long bottom = std::lround(idx[static_cast<std::size_t>(n) - 1]);
    for (int s = n; s >= 1; --s)
      samples[s - 1] = (s == n || std::lround(idx[static_cast<std::size_t>(s) - 1]) == bottom)
                           ? ib[static_cast<std::size_t>(s)]
                           : ia[static_cast<std::size_t>(s)];
  });
  if (shortRead) platform::ShowError("error during reading file " + rasterData);
  return ok;
}

// Writes a head line with the point counts in x, z and y and the spacing, then one row per cell:
// x, y, z and the five values. Depth runs fastest, then x, then y. ImportFDRasterFromAscii checks
// the same head and expects the same row order.
bool ExportFDRasterToAscii(const std::string& rasterName) {
  const std::string base = BaseOf(rasterName);
  TFDParameterRecord rec;
  if (!ReadFDParameterFile(rec, base + ".FDR") || rec.Nx < 0 || rec.Nz < 0 || rec.Ny < 0 ||
      rec.Nz + 1 > kMaxRasterSamples) {
    platform::ShowError("FD-parameterfile " + base + ".FDR not found or not valid");
    return false;
  }
  std::string name = platform::ExtractFileName(base);
  // The cast to unsigned char matters, since toupper is undefined for negative values, which
  // letters outside ASCII have where char is signed.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  const std::string out = platform::JoinPath(Settings.ProjectDirectory, "ASCII/" + name + ".ras");
  TRasterColumnReader in[5];
  for (int k = 0; k < 5; ++k) in[k].Open(base + kFive[k], RasterWidthOfFile(base + kFive[k]));
  TRasterFileWriter w;
  if (!w.Create(out)) {
    platform::ShowError("error during assigning output file " + out);
    return false;
  }
  const int places = Settings.PickPlaces;
  char head[256];
  // The width is a minimum: a longer number is written in full, and the blank after each field
  // still separates it from the next.
  std::snprintf(head, sizeof head, "%*d %*d %*d ", places, rec.Nx + 1, places, rec.Nz + 1, places, rec.Ny + 1);
  w.Write(head + Field(rec.DeltaX) + "\r\n");
  const int n = rec.Nz + 1;
  std::vector<float> v[5];
  for (auto& c : v) c.assign(static_cast<std::size_t>(n), 0.0f);
  std::string text;
  for (int k = 1; k <= rec.Ny + 1; ++k) {
    const double y = rec.Ny == 0 ? 0.0 : rec.YMin + (k - 1) * double(rec.DeltaX);
    for (int j = 1; j <= rec.Nx + 1; ++j) {
      // Each open raster moves on by one column per pass, so the y and x loops must keep the order
      // of the columns in the files. A raster that did not open contributes zeros, which keeps
      // eight fields in each row.
      for (int f = 0; f < 5; ++f) {
        if (in[f].IsOpen())
          in[f].ReadColumn(v[f].data(), n);
        else
          std::fill(v[f].begin(), v[f].end(), 0.0f);
      }
      // The position is computed from the index in double rather than by adding DeltaX repeatedly,
      // so rounding errors do not build up along the line.
      const double x = rec.XMin + (j - 1) * double(rec.DeltaX);
      text.clear();
      for (int r = 1; r <= n; ++r) {
        const double z = rec.ZMin + (r - 1) * double(rec.DeltaX);
        text += Field(x) + " " + Field(y) + " " + Field(z);
        for (int f = 0; f < 5; ++f) text += " " + Field(v[f][static_cast<std::size_t>(r) - 1]);
        text += "\r\n";
      }
      w.Write(text);
    }
  }
  if (!w.Commit()) {
    platform::ShowError("error during writing file " + out);
    return false;
  }
  return true;
}

// Reads the list back into five rasters for an existing model. The rows are taken purely by
// position: x, y and z must be numbers, but they are neither compared with the grid nor used.
bool ImportFDRasterFromAscii(const std::string& asciiFile, const std::string& rasterName,
                             const TFDParameterRecord& model) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(asciiFile, lines)) {
    platform::ShowErrorOk("ascii file " + asciiFile + " does not exist");
    return false;
  }
  const std::vector<std::string> head = lines.empty() ? std::vector<std::string>{} : Tokens(lines[0]);
  double h[4] = {0, 0, 0, 0};
  bool headOk = head.size() >= 4;
  for (int i = 0; i < 4 && headOk; ++i) headOk = ParseNumber(head[static_cast<std::size_t>(i)], h[i]);
  // The head holds point counts and the model intervals, hence the minus one: a count of 101
  // matches Nx = 100. The spacing test is negated so that a NaN is refused too.
  if (!headOk || h[0] - 1 != model.Nx || h[1] - 1 != model.Nz || h[2] - 1 != model.Ny ||
      !(std::fabs(h[3] - model.DeltaX) <= 1e-8)) {
    platform::ShowErrorOk("FD-parameters do not match");
    return false;
  }
  const std::string base = BaseOf(rasterName);
  TRasterFileWriter w[5];
  for (int f = 0; f < 5; ++f)
    if (!w[f].Create(base + kFive[f])) {
      platform::ShowErrorOk("error during assigning output file");
      return false; // the writers drop their scratch files
    }
  const int n = model.Nz + 1;
  const std::int64_t columns = (static_cast<std::int64_t>(model.Nx) + 1) * (static_cast<std::int64_t>(model.Ny) + 1);
  std::vector<float> v[5];
  for (auto& c : v) c.assign(static_cast<std::size_t>(n), 0.0f);
  std::size_t next = 1;
  std::string text;
  for (std::int64_t c = 0; c < columns; ++c) {
    for (int r = 0; r < n; ++r) {
      // Past the end of the list the row is empty and fails the size test below, so a short file
      // is an error. A blank line between rows fails in the same way, while surplus lines at the
      // end are not looked at.
      const std::vector<std::string> t = next < lines.size() ? Tokens(lines[next++]) : std::vector<std::string>{};
      double values[8];
      bool ok = t.size() >= 8;
      for (int i = 0; i < 8 && ok; ++i) ok = ParseNumber(t[static_cast<std::size_t>(i)], values[i]);
      if (!ok) {
        platform::ShowError("error during reading file " + asciiFile);
        return false; // nothing put in place: the earlier rasters stay whole
      }
      for (int f = 0; f < 5; ++f) v[f][static_cast<std::size_t>(r)] = static_cast<float>(values[3 + f]);
    }
    const int decimals[4] = {4, 4, 8, 5};
    for (int f = 0; f < 5; ++f) {
      text.clear();
      // The first four rasters have fixed decimals. The fifth has them only for source type 2;
      // otherwise it is written with an exponent, where a negative value such as -1.50000E+00
      // fills the 12 characters completely.
      if (f < 4 || model.SourceType == 2) {
        AppendRasterColumn(text, v[f].data(), n, 12, f < 4 ? decimals[f] : 5);
      } else {
        for (int r = 0; r < n; ++r) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%12.5E", double(v[f][static_cast<std::size_t>(r)]));
          text += buf;
          // Breaks the line when it is full and after the last value of the column. The single
          // condition prevents an empty line when n is a multiple of the line length.
          if ((r + 1) % kRasterValuesPerLine == 0 || r + 1 == n) text += "\r\n";
        }
      }
      w[f].Write(text);
    }
  }
  bool ok = true;
  // Commit stands before the && so that it runs for each writer, even after an earlier one failed.
  for (auto& f : w) ok = f.Commit() && ok;
  if (!ok) platform::ShowError("error during writing rasterfiles of " + base);
  return ok;
}

namespace {

// The header of a raster profile into the header globals: its traces and
// samples, false (with the message) when it cannot be read or has no raster
// size.
bool ReadRasterProfileHeader(const std::string& file, std::int32_t& traces, std::int32_t& samples) {
  if (!ReadParameterFileOf(file)) return false;
  traces = Header.TraceCount, samples = Header.SamplesPerTrace;
  if (traces >= 1 && samples >= 1 && samples <= kMaxRasterSamples) return true;
  platform::ShowError("error during reading file " + file);
  return false;
}

} // namespace

// Turns a data file into the raster pair dummy.fdp and dummy.fdi in the MODEL folder, with a
// parameter file to match. The result name is set only at the end, so on failure the caller's
// rasterName stays unchanged.
bool ConvertDataFileToDummyRaster(const std::string& dataFile, std::string& rasterName) {
  const TKeptHeaderGlobals kept;
  std::int32_t traces = 0, n = 0;
  if (!ReadRasterProfileHeader(dataFile, traces, n)) return false;
  platform::TBinaryFile in(dataFile);
  if (!in.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during reading file " + dataFile);
    return false;
  }
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "MODEL");
  const std::string fdp = platform::JoinPath(folder, "dummy.fdp");
  const std::string fdi = fdp.substr(0, fdp.size() - 1) + "i";
  TRasterFileWriter values, index;
  if (!values.Create(fdp) || !index.Create(fdi)) {
    platform::ShowError("error during assigning output file " + fdp);
    return false;
  }
  // The trace buffer has an unused element in front, as samples count from 1. The index raster is
  // 1 throughout, so its column text is built once and written again for each trace.
  std::vector<float> trace(static_cast<std::size_t>(n) + 1), ones(static_cast<std::size_t>(n), 1.0f);
  std::string indexColumn;
  AppendRasterIntegerColumn(indexColumn, ones.data(), n, 12);
  std::string text;
  for (std::int32_t t = 1; t <= traces; ++t) {
    ReadTraceRecord(in, trace.data(), n);
    if (in.LastReadWasShort()) {
      platform::ShowError("error during reading file " + dataFile);
      return false; // the writers drop their scratch files
    }
    text.clear();
    AppendRasterColumn(text, trace.data() + 1, n, 12, 4);
    values.Write(text);
    index.Write(indexColumn);
  }
  TFDParameterRecord rec{};
  rec.XMin = static_cast<float>(Header.XStart);
  // There is one interval fewer than traces: 101 traces at 0.5 from XStart 0 end at 50. The depth
  // range uses the same increment, because a raster has a single spacing for all directions.
  rec.XMax = static_cast<float>(Header.XStart + (traces - 1) * double(Header.TraceIncrement));
  rec.ZMin = Header.StartTime;
  rec.ZMax = static_cast<float>(Header.StartTime + (n - 1) * double(Header.TraceIncrement));
  rec.YMin = rec.YMax = 0;
  rec.DeltaX = Header.TraceIncrement;
  rec.Nx = traces - 1, rec.Nz = n - 1, rec.Ny = 0;
  rec.SourceType = -1;
  rec.WaveCode = 0;
  if (!values.Commit() || !index.Commit()) {
    platform::ShowError("error during writing file " + fdp);
    return false;
  }
  bool failed = false;
  WriteFDParameterFile(rec, "dummy", false, {}, failed);
  if (failed) return false;
  rasterName = fdp;
  return true;
}

// Builds a mask of 1 and 0 per cell in three passes: cells with non-zero coverage, then cells at
// the surface, then gaps enclosed by covered cells. The order matters, since the surface cells set
// by the second pass can close a gap for the third. Columns may differ in length, so neighbours
// are checked against their own size.
std::vector<std::vector<std::uint8_t>> TomographyCoverageMask(const std::vector<std::vector<float>>& coverage,
                                                              const std::vector<std::int32_t>& columnTop,
                                                              const std::vector<bool>& insideRays) {
  const std::size_t traces = coverage.size();
  std::vector<std::vector<std::uint8_t>> m(traces);
  for (std::size_t t = 0; t < traces; ++t) {
    m[t].resize(coverage[t].size());
    for (std::size_t s = 0; s < coverage[t].size(); ++s) m[t][s] = coverage[t][s] != 0;
  }
  // Columns beyond the end of columnTop count as having their top at 0.
  const auto top = [&](std::size_t t) { return t < columnTop.size() ? columnTop[t] : 0; };
  // The first cell below the topography counts as covered inside the rays.
  for (std::size_t t = 0; t < traces; ++t) {
    // A top of 3 makes sample 4 the first cell below it, stored at index 3. A top of 0 gives cell
    // 1 and is left to the next pass.
    const std::int64_t cell = std::int64_t{top(t)} + 1; // 1-based sample
    if (t < insideRays.size() && insideRays[t] && cell >= 2 && cell <= static_cast<std::int64_t>(m[t].size()))
      m[t][static_cast<std::size_t>(cell - 1)] = 1;
  }
  // A top cell between covered top cells on both sides.
  for (std::size_t t = 0; t < traces; ++t) {
    if (top(t) != 0 || m[t].empty() || m[t][0]) continue;
    bool left = false, right = false;
    for (std::size_t u = 0; u < t && !left; ++u) left = !m[u].empty() && m[u][0] == 1;
    for (std::size_t u = t + 1; u < traces && !right; ++u) right = !m[u].empty() && m[u][0] == 1;
    if (left && right) m[t][0] = 1;
  }
  // Enclosed cells, in order; cells set earlier in the pass count.
  for (std::size_t t = 1; t + 1 < traces; ++t)
    for (std::size_t s = 1; s + 1 < m[t].size(); ++s) {
      if (m[t][s]) continue;
      bool above = false, below = false, left = false, right = false;
      // The four searches run to the edge, not just to the adjacent cell, so a gap of any size is
      // filled if each of its cells meets coverage in all four directions.
      for (std::size_t r = 0; r < s && !above; ++r) above = m[t][r];
      for (std::size_t r = s + 1; r < m[t].size() && !below; ++r) below = m[t][r];
      for (std::size_t u = 0; u < t && !left; ++u) left = s < m[u].size() && m[u][s];
      for (std::size_t u = t + 1; u < traces && !right; ++u) right = s < m[u].size() && m[u][s];
      if (above && below && left && right) m[t][s] = 1;
    }
  return m;
}

// Zeroes the samples of resultFile outside the covered area and replaces the file. Both profiles
// go through the global Header in turn, so everything that needs the coverage header has to be
// done before the result's header is read.
bool RestrictTomographyModelToCoveredArea(const std::string& coverageFile, const std::string& resultFile,
                                          const std::vector<std::int32_t>& columnTop,
                                          const TTomographyParameterRecord& tor) {
  const TKeptHeaderGlobals kept;
  std::int32_t traces = 0, n = 0;
  if (!ReadRasterProfileHeader(coverageFile, traces, n)) return false;
  const auto readAll = [&](const std::string& file, std::vector<std::vector<float>>& columns) {
    platform::TBinaryFile f(file);
    if (!f.OpenRead(TraceRecordLength())) return false;
    std::vector<float> trace(static_cast<std::size_t>(n) + 1);
    columns.assign(static_cast<std::size_t>(traces), {});
    for (std::int32_t t = 0; t < traces; ++t) {
      ReadTraceRecord(f, trace.data(), n);
      if (f.LastReadWasShort()) return false;
      // Drops the unused element in front, so the columns count from 0 like the mask.
      columns[static_cast<std::size_t>(t)].assign(trace.begin() + 1, trace.end());
    }
    return true;
  };
  std::vector<std::vector<float>> coverage, result;
  if (!readAll(coverageFile, coverage)) {
    platform::ShowError("error during reading file " + coverageFile);
    return false;
  }
  std::vector<bool> inside(static_cast<std::size_t>(traces));
  for (std::int32_t t = 0; t < traces; ++t) {
    // Uses the trace increment of the coverage profile, which is still in Header at this point.
    // Both ends of the ray range count as inside.
    const double x = tor.XMin + t * double(Header.TraceIncrement);
    inside[static_cast<std::size_t>(t)] = x >= tor.RayXMin && x <= tor.RayXMax;
  }
  const auto mask = TomographyCoverageMask(coverage, columnTop, inside);
  // The result keeps its own header and trace headers; its samples are
  // masked and the file replaced when written whole.
  platform::TBinaryFile headers(resultFile);
  // The header is read first because the comparisons and the record length depend on it. Equal
  // sizes are required, as the mask is applied by trace and sample number alone.
  if (!ReadParameterFileOf(resultFile) || Header.TraceCount != traces || Header.SamplesPerTrace != n ||
      !readAll(resultFile, result) || !headers.OpenRead(TraceRecordLength())) {
    platform::ShowError("error during reading file " + resultFile);
    return false;
  }
  Header.OutputParameterFileName = Header.ParameterFileName;
  std::vector<float> scratch(static_cast<std::size_t>(n) + 1);
  return WriteProfile(resultFile, [&](std::int32_t t, float* samples) {
    // Moves on by one record per call to fetch the trace header that belongs to trace t. The
    // samples read with it are dropped, since result already holds them.
    ReadTraceRecord(headers, scratch.data(), n);
    const auto& col = result[static_cast<std::size_t>(t - 1)];
    const auto& mk = mask[static_cast<std::size_t>(t - 1)];
    for (std::int32_t s = 0; s < n; ++s) samples[s] = col[static_cast<std::size_t>(s)] * mk[static_cast<std::size_t>(s)];
  });
}
