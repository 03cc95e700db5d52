/*
 * Joins 2D line files into one 3D data file, either by writing the lines' traces one line after
 * the other (BuildEquidistant3DFile) or by binning their samples onto a raster and interpolating
 * between the filled nodes (BuildInterpolated3DFile). Both work through shared globals: reading a
 * line's header replaces Header and ProfileRange, and reading a trace replaces the one in TraceIo,
 * so values needed later must be copied first. Traces go to a scratch file, which is committed
 * together with its parameter file at the end. The interpolated result also stays in
 * Volume3DState.Volume3D. Two further functions sort a line list and find its extent.
 */
#include "volume3d/Generate3DFromLines.h"

#include "base/NumberText.h"
#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/TimeSliceParameters.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/TraceLoopWorkers.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DArray.h"
#include "volume3d/Volume3DState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Half widths up to 39 are served from a table of offsets -40 to 40; from 40 on each weight is
// computed when asked for.
constexpr std::int32_t kWeightTableHalf = 40;

void AxisRange(const std::string& letter, double& start, double& end) {
  const char c = letter.empty() ? 'X' : static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  if (c == 'Y') {
    start = Header.YStart, end = Header.YEnd;
  } else if (c == 'Z') {
    start = Header.ZStart, end = Header.ZEnd;
  } else {
    start = Header.XStart, end = Header.XEnd;
  }
}

std::string LineFile(const TGenerate3DRun& run, std::size_t i) {
  return platform::JoinPath(run.LineDirectory, run.Lines[i]);
}

// The header of a line's data file into the globals; false when it could
// not be read.
bool ReadLineHeader(const std::string& dataFile, int decodeMode) {
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  ReadFileHeaderRecord(0, decodeMode, 0);
  return !Header.HeaderReadFailed;
}

std::string G7(double x) { return platform::FormatGeneral(x, 7); }

// A clean trace header for the traces the builds make themselves.
TTraceRecord16& BlankTraceHeader() {
  // One record serves every call, and each call wipes its header again: whoever still holds the
  // reference from an earlier call loses the fields set there.
  static TTraceRecord16 record{};
  std::memset(&record.Header, 0, sizeof record.Header);
  return record;
}

// Set while the traces of a pass are read and shown together by ShowPassWarnings afterwards, so
// that many deviating lines give one message of a kind and not one each.
struct TMarks {
  bool Clip = false, TimeIncrement = false, StartTime = false;
};

void ShowPassWarnings(const TMarks& m) {
  if (m.Clip)
    platform::ShowWarning("warning - datavalues > 32767 found - clipping has been done - please decrase data scaling");
  if (m.TimeIncrement) platform::ShowWarning("warning - timeincrement not equal for all lines");
  if (m.StartTime)
    platform::ShowWarning("warning - starttime not equal for all lines (correct 2D-lines e.g. using move starttime)");
}

// The progress memo of a pass over the lines: what is done, which file.
void ShowLineMemo(const char* what, std::size_t i, std::size_t n, const std::string& data) {
  auto& memo = ProcessingStatus.Memo1;
  memo.Clear();
  memo.Add(what);
  memo.Add("file " + std::to_string(i + 1) + " of " + std::to_string(n) + " files");
  memo.Add("actual file: " + data);
}

// The limits are symmetric, leaving out -32768, so a clipped value and its magnitude both fit 16
// bits.
float SignedClip(double s) { return static_cast<float>(s < 0 ? -32767 : 32767); }

} // namespace

// Needs the line's header in Header and, for sorting 1 to 3, the trace just read in TraceIo.
// traceIndex counts from 0, the start point. A line from (0, 0) to profile end 3 and cross end 4
// with increment 0.5 puts index 4 two units along it, at x = 1.2 and y = 1.6. Note that y comes
// before x in the arguments.
void ComputeTraceXYPosition(std::int32_t traceIndex, const std::string& profileLetter,
                            const std::string& crossLetter, double& y, double& x) {
  double s1 = 0, e1 = 0, s2 = 0, e2 = 0;
  AxisRange(profileLetter, s1, e1);
  AxisRange(crossLetter, s2, e2);
  // The direction of the line from its start to its end point.
  const double a = VectorAngle(e2 - s2, e1 - s1);
  const double d = static_cast<double>(traceIndex) * Header.TraceIncrement;
  x = s1 + std::cos(a) * d;
  y = s2 + std::sin(a) * d;
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  // These sortings discard the computed place in favour of the trace header's own coordinates:
  // receiver, midpoint between receiver and shot, or CMP. Any other value keeps the place along
  // the line.
  switch (TimeSliceParameters.Sorting) {
  case 1:
    x = h.ReceiverX, y = h.ReceiverY;
    break;
  case 2:
    x = h.ReceiverX + (h.ShotX - h.ReceiverX) * 0.5;
    y = h.ReceiverY + (h.ShotY - h.ReceiverY) * 0.5;
    break;
  case 3:
    x = h.CmpX, y = h.CmpY;
    break;
  default:
    break;
  }
}

// An offset of 3 and 4 nodes has distance 5 and weighs 0.2, or 0.04 with type 1, which squares the
// distance. Distances below 1 count as 1: this keeps the node itself, at distance 0, from dividing
// by zero and gives it the weight of a direct neighbour. The distance is in nodes, whatever the
// raster increments are.
void InterpolationWeight(float& w, std::int32_t dx, std::int32_t dy) {
  double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  if (TimeSliceParameters.InterpolationType == 1) r = r * r;
  if (r < 1) r = 1;
  w = static_cast<float>(1.0 / r);
}

// Fills the whole 81 by 81 table, whatever the half widths are, with dx choosing the row: offset
// (-1, 2) lies at 39 * 81 + 42 = 3201. The interpolation type is read here, so a later change of
// it does not reach a tabulated object.
TInterpolationWeights::TInterpolationWeights(std::int32_t hx, std::int32_t hy) {
  tabulated_ = hx < kWeightTableHalf && hy < kWeightTableHalf;
  if (!tabulated_) return;
  const std::int32_t n = 2 * kWeightTableHalf + 1;
  table_.resize(static_cast<std::size_t>(n) * n);
  for (std::int32_t dx = -kWeightTableHalf; dx <= kWeightTableHalf; ++dx)
    for (std::int32_t dy = -kWeightTableHalf; dy <= kWeightTableHalf; ++dy)
      InterpolationWeight(table_[static_cast<std::size_t>((dx + kWeightTableHalf) * n + dy + kWeightTableHalf)], dx,
                          dy);
}

// The index is not checked; with a table both offsets must stay within -40 to 40, which loops
// bounded by the constructor's half widths do.
float TInterpolationWeights::operator()(std::int32_t dx, std::int32_t dy) const {
  if (tabulated_)
    return table_[static_cast<std::size_t>((dx + kWeightTableHalf) * (2 * kWeightTableHalf + 1) + dy +
                                           kWeightTableHalf)];
  float w = 0;
  InterpolationWeight(w, dx, dy);
  return w;
}

std::int32_t InterpolationHalfWidth(float range, float increment) {
  if (!(increment > 0)) return 0;
  // Rounded to whole nodes first, then halved downwards: a range of 2.5 at increment 0.5 is 5
  // nodes and gives 2, so the window runs from -2 to 2.
  return platform::Round32(static_cast<long double>(range) / increment) / 2;
}

void SortLineFileList(std::vector<std::string>& entries, const std::string& directory, bool byCoordinates) {
  if (!byCoordinates) {
    // Names are compared character by character without regard to case, so "line10" comes before
    // "line2"; names differing only in case keep their order.
    std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
      });
    });
    return;
  }
  std::vector<float> keys;
  for (const std::string& e : entries) {
    ReadLineHeader(platform::JoinPath(directory, e), 1);
    keys.push_back(static_cast<float>(ProfileRange.ProfileCrossStart));
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    for (std::size_t k = i + 1; k < entries.size(); ++k)
      if (keys[k] < keys[i]) {
        // Key and entry move together, or the comparisons that follow would judge the wrong file.
        // Lines with equal keys may change places: keys 3, 3, 1 end with the first two files
        // reversed.
        std::swap(keys[k], keys[i]);
        std::swap(entries[k], entries[i]);
      }
}

bool LinesXYExtent(const std::vector<std::string>& entries, const std::string& directory, TLinesExtent& extent) {
  // Every trace is visited and not just the line ends, since positions may come from the trace
  // headers. Found stays false when no trace was read, also for an empty list, although the return
  // is true. On a false return extent covers the lines before the failure.
  extent = TLinesExtent{};
  std::vector<float> samples(kMaxSamples + 2, 0.0f);
  for (const std::string& entry : entries) {
    const std::string data = platform::JoinPath(directory, entry);
    Header.FourthParameterFileName = ParameterFileNameOf(data);
    if (!ReadLineHeader(data, 2)) return false;
    platform::TBinaryFile in(data);
    if (!in.OpenRead(TraceRecordLength())) {
      in.IOResult();
      platform::ShowError("error during reading file " + data);
      return false;
    }
    for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
      ReadTraceRecord(in, samples.data(), Header.SamplesPerTrace);
      if (TraceIo.TraceReadShort) break;
      double x = 0, y = 0;
      ComputeTraceXYPosition(k - 1, "X", "Y", y, x);
      // The first trace sets all four bounds; starting from the zeros would draw the point (0, 0)
      // into the range.
      if (!extent.Found) {
        extent.XMin = extent.XMax = x, extent.YMin = extent.YMax = y, extent.Found = true;
      }
      extent.XMin = std::min(extent.XMin, x), extent.XMax = std::max(extent.XMax, x);
      extent.YMin = std::min(extent.YMin, y), extent.YMax = std::max(extent.YMax, y);
    }
    in.Close();
    in.IOResult();
  }
  return true;
}

// ------------------------------------------------------------- type 0

TEquidistantResult BuildEquidistant3DFile(const TGenerate3DRun& run) {
  TEquidistantResult result;
  auto& status = ProcessingStatus;
  const std::size_t n = run.Lines.size();
  if (n == 0) {
    platform::ShowError("no 2D-lines choosen");
    return result;
  }
  const float lineIncrement = run.LineIncrement;
  double pmin = 0, pmax = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!ReadLineHeader(LineFile(run, i), 1)) return result;
    if (i == 0 || ProfileRange.ProfileStart < pmin) pmin = ProfileRange.ProfileStart;
    if (i == 0 || ProfileRange.ProfileEnd > pmax) pmax = ProfileRange.ProfileEnd;
  }
  const std::string target = run.OutputDataFile;
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile out(scratch);
  std::int32_t ns1 = 0, format1 = 0, recordLength1 = 0, written = 0;
  float dt1 = 0, dx1 = 0;
  double start1 = 0;
  bool differSamples = false, differTime = false, differTrace = false, differStart = false, failed = false;
  std::vector<float> samples(kMaxSamples + 2, 0.0f);
  // Header describes the line being read, so the two fields are lent to the output and put back,
  // or the rest of the line would be handled with the first line's values. With zero set, samples
  // 0 to ns1 are blanked beforehand.
  const auto writeTrace = [&](std::int32_t ensemble, bool zero, TTraceRecord16& header) {
    // Every trace takes the first line's sample count and format.
    const std::int32_t savedSamples = Header.SamplesPerTrace, savedFormat = Header.DataFormatCode;
    Header.SamplesPerTrace = ns1;
    Header.DataFormatCode = format1;
    if (zero) std::fill(samples.begin(), samples.begin() + ns1 + 1, 0.0f);
    header.Header.EnsembleNumber = ensemble;
    header.Header.SampleCount = ns1;
    WriteTraceRecord(out, samples.data(), header, ns1, scratch, recordLength1, failed);
    Header.SamplesPerTrace = savedSamples;
    Header.DataFormatCode = savedFormat;
    ++written;
  };
  const auto padding = [&](std::int32_t ensemble, std::int32_t count) {
    for (std::int32_t k = 0; k < count && !failed; ++k) {
      TTraceRecord16& blank = BlankTraceHeader();
      blank.Header.TraceNumber = written + 1;
      writeTrace(ensemble, true, blank);
    }
  };
  for (std::size_t i = 0; i < n && !failed; ++i) {
    const auto line = static_cast<std::int32_t>(i + 1);
    status.Memo1.RewriteCounterLine(1, "load file no: " + std::to_string(line) + " of " + std::to_string(n));
    status.ProgressBar1.StepIt();
    status.ProcessMessages();
    const std::string data = LineFile(run, i);
    if (!ReadLineHeader(data, 1)) {
      failed = true;
      break;
    }
    // With a common range of 0 to 10 and increment 0.5, a line from 1 to 9 gets 2 zero traces
    // before and 2 after it. Without a positive increment there is no padding.
    std::int32_t before = 0, after = 0;
    if (Header.TraceIncrement > 0) {
      before = platform::Round32((ProfileRange.ProfileStart - pmin) / Header.TraceIncrement);
      after = platform::Round32((pmax - ProfileRange.ProfileEnd) / Header.TraceIncrement);
    }
    const std::int32_t recordLength = TraceRecordLength();
    platform::TBinaryFile in(data);
    const bool opened = in.OpenRead(recordLength);
    if (i == 0) {
      if (!opened) {
        in.IOResult();
        platform::ShowError("error during reading file " + data);
        failed = true;
        break;
      }
      ns1 = Header.SamplesPerTrace, format1 = Header.DataFormatCode, recordLength1 = recordLength;
      dt1 = Header.TimeIncrement, dx1 = Header.TraceIncrement, start1 = Header.StartTime;
      if (target.empty() || !out.Create(recordLength1)) {
        out.IOResult();
        platform::ShowError("error during assigning output file " + target);
        failed = true;
        break;
      }
      out.UseBlockBuffer(1 << 20);
    } else {
      differSamples |= Header.SamplesPerTrace != ns1;
      differTime |= Header.TimeIncrement != dt1;
      differTrace |= Header.TraceIncrement != dx1;
      differStart |= Header.StartTime != start1;
    }
    padding(line, before);
    if (!opened) {
      // The line keeps its place: zero traces of its length, so that the
      // later lines stay one line increment apart.
      in.IOResult();
      padding(line, Header.TraceCount);
      platform::ShowWarning("warning - file " + data + " could not be read - its line is filled with zero traces");
    } else {
      const std::int32_t ns = Header.SamplesPerTrace;
      for (std::int32_t t = 1; t <= Header.TraceCount && !failed; ++t) {
        std::fill(samples.begin(), samples.end(), 0.0f);
        ReadTraceRecord(in, samples.data(), ns);
        if (TraceIo.TraceReadShort) break;
        // A line with fewer samples than the first is filled up with zeros; of a longer one
        // writeTrace takes just the first ns1.
        for (std::int32_t k = ns + 1; k <= ns1; ++k) samples[static_cast<std::size_t>(k)] = 0;
        writeTrace(line, false, TraceIo.TraceHeaderRecord);
      }
      in.Close();
      in.IOResult();
    }
    padding(line, after);
  }
  out.Close();
  // With block buffering a full disk may show up only when the buffer is emptied on closing, so
  // the result is asked for after Close.
  if (out.IOResult() != 0) failed = true;
  if (failed) {
    std::remove(scratch.c_str());
    return result;
  }
  // Header now holds the last line; the first line's header is read again as the pattern for the
  // output.
  if (!ReadLineHeader(LineFile(run, 0), 1)) {
    std::remove(scratch.c_str());
    return result;
  }
  // Kept aside before the range globals are set anew below. The lines then span cross to cross +
  // (n - 1) increments: 5 lines from 2 at 0.5 reach 4.
  const double cross = ProfileRange.ProfileCrossStart;
  Header.TraceCount = written;
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  Header.ParameterFileName = Header.OutputParameterFileName;
  Header.LineIncrement = lineIncrement;
  UpdateProfileRangeFromCoordinates(true);
  ProfileRange.ProfileStart = pmin;
  ProfileRange.ProfileEnd = pmax;
  Header.DataType = 3;
  SetProfileCoordinateRange(pmin, pmax);
  SetConstantCoordinateRange(cross, cross + static_cast<double>(n - 1) * lineIncrement);
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  TraceIo.OutputDataFileName = target;
  if (CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName) != TPairCommit::Done) {
    platform::ShowError("error during assigning output file " + target);
    return result;
  }
  if (differSamples && differTime)
    platform::ShowWarning("warning - timeincrement and samples not equal for all lines");
  else if (differTime)
    platform::ShowWarning("warning - timeincrement not equal for all lines");
  else if (differSamples)
    platform::ShowWarning("warning - number of samples not equal for all lines");
  if (differTrace) platform::ShowWarning("warning - traceincrement not equal for all lines");
  if (differStart)
    platform::ShowWarning(
        "warning - starttime not equal for all lines -  (correct 2D-lines e.g. using move starttime)");
  // The constants listed are the places the lines take in the 3D file, evenly spaced from the
  // first line, not the cross coordinates in their own headers.
  for (std::size_t i = 0; i < n; ++i)
    result.ListLines.push_back(run.Lines[i] + " / profiledir.-start:" + G7(pmin) +
                               " / profile-const.:" + G7(cross + static_cast<double>(i) * lineIncrement));
  Volume3DState.Volume3DFileName[1] = target;
  result.Done = true;
  return result;
}

// ------------------------------------------------------------- types 1, 2

namespace {

// One interpolated build. BuildInterpolated3DFile sets the fields; then for each pass ReadPass
// collects the traces in Binned and Interpolate spreads them into Volume3DState.Volume3D, and
// MeanFilter and Write work on that volume alone. Run is held by reference and must outlive the
// object.
struct TInterpolatedBuild {
  const TGenerate3DRun& Run;
  std::int32_t Nx = 0, Ny = 0, Nz = 0, F = 1;
  float Scaling = 1;
  double Xs = 0, Ys = 0;
  float Ix = 0, Iy = 0;
  float ReferenceDt = 0;
  double ReferenceStart = 0;
  bool ScanMode = false;
  TMarks Marks;
  T3DSmallIntArray Binned;
  std::vector<float> Samples = std::vector<float>(kMaxSamples + 2, 0.0f);

  explicit TInterpolatedBuild(const TGenerate3DRun& run) : Run(run) {}

  void Bin(std::int32_t traceIndex) {
    double x = 0, y = 0;
    ComputeTraceXYPosition(traceIndex, "X", "Y", y, x);
    // With Xs = 10 and Ix = 0.5 a trace at 11.2 lies 2.4 steps in and goes to node 3. The range is
    // checked in 64 bits, before the narrowing, so that a far-off position is dropped and not
    // wrapped into the raster.
    const std::int64_t X = platform::Round((x - Xs) / Ix) + 1, Y = platform::Round((y - Ys) / Iy) + 1;
    if (X < 1 || X > Nx || Y < 1 || Y > Ny) return;
    std::int16_t* node = Binned.Trace(static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y));
    for (std::int32_t z = 1; z <= Nz; ++z) {
      // Node z takes the single sample F * z: with F = 4 node 3 is sample 12, and the samples
      // between are left out.
      const std::int64_t k = static_cast<std::int64_t>(F) * z;
      double v = k <= kMaxSamples ? Samples[static_cast<std::size_t>(k)] : 0.0;
      const std::int16_t e = node[z];
      // A stored 0 counts as empty. Otherwise the new value is averaged with the stored one unless
      // AddByMaxAbs is set, and the result is kept only when larger in magnitude: on a stored 100,
      // a 60 gives 80 and is dropped, a 200 gives 150 and replaces it.
      if (e != 0 && !Run.AddByMaxAbs) v = (v + e) / 2;
      std::int32_t value;
      if (std::fabs(v) > 32767) {
        value = static_cast<std::int32_t>(SignedClip(v));
        Marks.Clip = true;
      } else {
        value = platform::Round32(v);
      }
      if (std::abs(value) > std::abs(static_cast<std::int32_t>(e))) node[z] = static_cast<std::int16_t>(value);
    }
  }

  // Reads the lines of a pass into Binned; false when the run stops.
  bool ReadPass(std::int32_t pass) {
    auto& status = ProcessingStatus;
    const std::size_t n = Run.Lines.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string data = LineFile(Run, i);
      ShowLineMemo("reading datavalues from 2D-lines", i, n, data);
      if ((i + 1) % 2 == 0) {
        status.ProcessMessages();
        if (status.CancelRequested) return false;
      }
      if (!ReadLineHeader(data, 2)) return false;
      status.Memo1.Add("reading trace 0 of " + std::to_string(Header.TraceCount) + " traces");
      const char direction = static_cast<char>(
          std::toupper(static_cast<unsigned char>(Header.ProfileDirection.empty() ? ' ' : Header.ProfileDirection[0])));
      // Type 1 takes all lines in its one pass. Type 2 takes X lines in pass 1 and Y lines in pass
      // 2, or with ScanMode opens every line in both passes and picks the traces further down by
      // their scan direction.
      const bool takesPart = Run.ConstructionType == 1 || ScanMode || (pass == 1 && direction == 'X') ||
                             (pass == 2 && direction == 'Y');
      if (!takesPart) continue;
      if (Header.TimeIncrement != ReferenceDt) Marks.TimeIncrement = true;
      if (Header.StartTime != ReferenceStart) Marks.StartTime = true;
      platform::TBinaryFile in(data);
      if (!in.OpenRead(TraceRecordLength())) {
        in.IOResult();
        platform::ShowError("error during reading file " + data);
        return false;
      }
      const std::int32_t ns = Header.SamplesPerTrace;
      for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
        // Bin reads up to sample F * Nz, which may lie past the end of a short line; without the
        // clearing it would find the previous trace's values there.
        std::fill(Samples.begin(), Samples.begin() + std::min<std::int64_t>(kMaxSamples + 1, static_cast<std::int64_t>(F) * Nz + 1), 0.0f);
        ReadTraceRecord(in, Samples.data(), ns);
        if (TraceIo.TraceReadShort) break;
        if (Scaling != 1)
          for (std::int32_t s = 1; s <= ns; ++s) Samples[static_cast<std::size_t>(s)] *= Scaling;
        if (!ScanMode || TraceIo.TraceHeader().ScanDirection == pass) Bin(k - 1);
        if (k % 500 == 0)
          status.Memo1.ReplaceLastLine("reading trace " + std::to_string(k) + " of " +
                                       std::to_string(Header.TraceCount) + " traces");
      }
      in.Close();
      in.IOResult();
    }
    return true;
  }

  // One y-z plane of a pass's interpolation into Volume3D. The sums of a
  // node run over dx first and dy second, as the weights were defined; the
  // whole plane is summed at once so that the samples are visited in memory
  // order. A binned 0 adds nothing to the sum, only its weight is left out.
  void InterpolatePlane(std::int32_t X, std::int32_t hx, std::int32_t hy, const TInterpolationWeights& weights,
                        std::vector<double>& sums, std::vector<double>& total) {
    T3DSmallIntArray& volume = Volume3DState.Volume3D;
    const std::size_t stride = static_cast<std::size_t>(Nz) + 1;
    sums.assign(static_cast<std::size_t>(Ny + 1) * stride, 0.0);
    total.assign(sums.size(), 0.0);
    for (std::int32_t dx = -hx; dx <= hx; ++dx) {
      // Neighbours outside the raster are left out along with their weight, so nodes at the edge
      // are not drawn towards zero.
      if (X + dx < 1 || X + dx > Nx) continue;
      for (std::int32_t Y = 1; Y <= Ny; ++Y) {
        double* s = &sums[static_cast<std::size_t>(Y) * stride];
        double* w = &total[static_cast<std::size_t>(Y) * stride];
        for (std::int32_t dy = -hy; dy <= hy; ++dy) {
          if (Y + dy < 1 || Y + dy > Ny) continue;
          const std::int16_t* c = Binned.Trace(X + dx, Y + dy);
          const double weight = weights(dx, dy);
          for (std::int32_t z = 1; z <= Nz; ++z) {
            s[z] += c[z] * weight;
            w[z] += c[z] != 0 ? weight : 0.0;
          }
        }
      }
    }
    for (std::int32_t Y = 1; Y <= Ny; ++Y) {
      const double* s = &sums[static_cast<std::size_t>(Y) * stride];
      const double* w = &total[static_cast<std::size_t>(Y) * stride];
      std::int16_t* node = volume.Trace(X, Y);
      for (std::int32_t z = 1; z <= Nz; ++z) {
        if (!(w[z] > 0)) continue;
        // Values 100 at weight 1 and 50 at weight 0.5 give 125 / 1.5, stored as 83.
        const double m = s[z] / w[z];
        const std::int32_t v = std::fabs(m) > 32767 ? static_cast<std::int32_t>(SignedClip(m)) : platform::Round32(m);
        // The larger magnitude stays, which is how the second pass joins the first: 120 from pass
        // 1 yields to -150 but not to -90.
        if (std::abs(v) > std::abs(static_cast<std::int32_t>(node[z]))) node[z] = static_cast<std::int16_t>(v);
      }
    }
  }

  // A pass's interpolation: the planes run on the worker pool in batches
  // (each plane is written by one worker only, so the bytes do not depend on
  // the worker count); between batches the window's Cancel can act.
  bool Interpolate(std::int32_t hx, std::int32_t hy, const TInterpolationWeights& weights) {
    auto& status = ProcessingStatus;
    status.Memo1.Clear();
    status.Memo1.Add("interpolate datavalues");
    TTraceLoopWorkers workers(TraceLoopWorkerCount());
    // Each worker has its own buffers, reused from plane to plane, so no two threads add into the
    // same sums.
    std::vector<std::vector<double>> sums(static_cast<std::size_t>(workers.Count())), totals(sums.size());
    constexpr std::int32_t kBatch = 16;
    // The workers write into the volume: pending messages (which may free or
    // replace it, a window closed meanwhile among them) run only between the
    // batches, when no worker is in it, and a volume that is not the one the
    // run made any more ends the run.
    const T3DSmallIntArray& volume = Volume3DState.Volume3D;
    const std::int16_t* const made = volume.Data();
    const std::size_t madeSize = volume.Size();
    const THeldTraceLoopBatchPoll held;
    for (std::int32_t first = 1; first <= Nx; first += kBatch) {
      status.Memo1.RewriteCounterLine(1, "interpolation of line " + std::to_string(first) + " of " +
                                             std::to_string(Nx) + " lines");
      status.ProcessMessages();
      if (status.CancelRequested) {
        status.CancelRequested = false;
        return false;
      }
      if (volume.Data() != made || volume.Size() != madeSize) return false;
      const TTraceLoopWorkers::TItem item = [&](std::int32_t i, std::int32_t worker) {
        InterpolatePlane(first + i, hx, hy, weights, sums[static_cast<std::size_t>(worker)],
                         totals[static_cast<std::size_t>(worker)]);
      };
      // 40 planes run as batches of 16, 16 and 8. batch is declared after item and therefore
      // destroyed before it, at the end of every round.
      TTraceLoopWorkers::TStarted batch(workers, std::min(kBatch, Nx - first + 1), item);
    }
    return true;
  }

  void MeanFilter() {
    T3DSmallIntArray& volume = Volume3DState.Volume3D;
    const std::int32_t s = Run.MeanFilterSize;
    // Results are held back until the column is done, because filtering in place would feed
    // changed samples into the windows that follow.
    std::vector<double> filtered(static_cast<std::size_t>(Nz) + 1);
    for (std::int32_t X = 1; X <= Nx; ++X)
      for (std::int32_t Y = 1; Y <= Ny; ++Y) {
        std::int16_t* c = volume.Trace(X, Y);
        for (std::int32_t z = 1; z <= Nz; ++z) {
          double sum = 0;
          std::int32_t count = 0;
          for (std::int32_t k = -s; k <= s; ++k)
            if (z + k >= 1 && z + k <= Nz) sum += c[z + k], ++count;
          // The divisor is the root of the count, not the count: nine samples of 100 give 900 / 3
          // = 300. Near the ends the window and the count shrink.
          filtered[static_cast<std::size_t>(z)] = count > 0 ? sum / std::sqrt(static_cast<double>(count)) : 0;
        }
        for (std::int32_t z = 1; z <= Nz; ++z) {
          const double v = filtered[static_cast<std::size_t>(z)];
          c[z] = static_cast<std::int16_t>(std::fabs(v) > 32767 ? SignedClip(v) : platform::Round32(v));
        }
      }
  }

  bool CheckScanDirections() {
    auto& status = ProcessingStatus;
    std::int64_t all = 0, scanned = 0;
    const std::size_t n = Run.Lines.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::string data = LineFile(Run, i);
      ShowLineMemo("check traceheader scandirections", i, n, data);
      if (!ReadLineHeader(data, 2)) return false;
      platform::TBinaryFile in(data);
      if (!in.OpenRead(TraceRecordLength())) {
        in.IOResult();
        platform::ShowError("error during reading file " + data);
        return false;
      }
      for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
        ReadTraceRecord(in, Samples.data(), Header.SamplesPerTrace);
        if (TraceIo.TraceReadShort) break;
        ++all;
        const std::int32_t d = TraceIo.TraceHeader().ScanDirection;
        if (d == 1 || d == 2) ++scanned;
      }
      in.Close();
      in.IOResult();
    }
    // Nine tenths of the traces must carry direction 1 or 2, 900 of 1000 for instance. The
    // remaining traces then fall into neither pass.
    ScanMode = scanned >= platform::Round(0.9L * all);
    return true;
  }

  bool Write(const std::string& target) {
    T3DSmallIntArray& volume = Volume3DState.Volume3D;
    // Header still holds the line read last and is turned into the cube's header here; the sample
    // count must be set before TraceRecordLength is asked.
    Header.TraceCount = 0;
    Header.SamplesPerTrace = Nz;
    const std::string scratch = platform::UniqueScratchName(target);
    const std::int32_t recordLength = TraceRecordLength();
    platform::TBinaryFile out(scratch);
    if (target.empty() || !out.Create(recordLength)) {
      out.IOResult();
      platform::ShowError("error during assigning output file " + target);
      return false;
    }
    out.UseBlockBuffer(1 << 20);
    bool failed = false;
    std::vector<float> samples(static_cast<std::size_t>(Nz) + 2, 0.0f);
    TTraceRecord16& record = BlankTraceHeader();
    // X runs fastest: node (5, 3) with Nx = 100 becomes trace 2 * 100 + 5 = 205 of ensemble 3.
    for (std::int32_t Y = 1; Y <= Ny && !failed; ++Y)
      for (std::int32_t X = 1; X <= Nx && !failed; ++X) {
        ++Header.TraceCount;
        const std::int16_t* c = volume.Trace(X, Y);
        for (std::int32_t z = 1; z <= Nz; ++z) samples[static_cast<std::size_t>(z)] = c[z];
        record.Header.TraceNumber = Header.TraceCount;
        record.Header.EnsembleNumber = Y;
        record.Header.SampleCount = Nz;
        WriteTraceRecord(out, samples.data(), record, Nz, scratch, recordLength, failed);
      }
    out.Close();
    if (out.IOResult() != 0) failed = true;
    if (failed) {
      std::remove(scratch.c_str());
      return false;
    }
    const TTimeSliceParameters& p = TimeSliceParameters;
    TraceIo.OutputDataFileName = target;
    Header.OutputParameterFileName = ParameterFileNameOf(target);
    Header.ParameterFileName = Header.OutputParameterFileName;
    Header.StartTime = 0;
    // Must come before TimeRange, which uses the widened increment: 0.25 with F = 4 becomes 1, and
    // 500 nodes then span 500.
    Header.TimeIncrement = static_cast<float>(F * static_cast<double>(Header.TimeIncrement));
    Header.TimeRange = static_cast<float>(Nz * static_cast<double>(Header.TimeIncrement));
    Header.TraceIncrement = p.XRaster;
    Header.LineIncrement = p.YRaster;
    Header.DataType = 3;
    Header.XStart = p.XStart, Header.XEnd = p.XEnd;
    Header.ZStart = Header.ZEnd = 0;
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.LineNumber = 0;
    SetDefaultXAxisName();
    UpdateProfileRangeFromCoordinates(true);
    ProfileRange.ProfileStart = p.XStart;
    ProfileRange.ProfileEnd = p.XEnd;
    SetProfileCoordinateRange(p.XStart, p.XEnd);
    ProfileRange.ProfileCrossStart = p.YStart;
    SetConstantCoordinateRange(p.YStart, p.YStart + static_cast<double>(Ny - 1) * Header.LineIncrement);
    if (CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName) != TPairCommit::Done) {
      platform::ShowError("error during assigning output file " + target);
      return false;
    }
    return true;
  }
};

} // namespace

void BuildInterpolated3DFile(const TGenerate3DRun& run, bool& failed) {
  auto& status = ProcessingStatus;
  auto& s = Volume3DState;
  const TTimeSliceParameters& p = TimeSliceParameters;
  // Set first so that every early return reports failure; only the last line clears it.
  failed = true;
  TInterpolatedBuild b(run);
  {
    float scaling = 1;
    try {
      TextToSingle(run.InputScalingText, scaling);
    } catch (const EConvertError&) {
      scaling = 1;
    }
    b.Scaling = scaling > 0 ? scaling : 1;
  }
  if (run.Lines.empty()) {
    platform::ShowError("no 2D-lines choosen");
    return;
  }
  if (p.XStart >= p.XEnd || p.YStart >= p.YEnd) {
    platform::ShowErrorOk("error for defining the xy-range of the 3D-cube");
    return;
  }
  if (!(p.XRaster > 0) || !(p.YRaster > 0)) {
    platform::ShowError("x- or y-raster increment <= 0");
    return;
  }
  if (!ReadLineHeader(LineFile(run, 0), 2)) return;
  Header.TraceIncrement = p.XRaster;
  Header.LineIncrement = p.YRaster;
  // A range of 0 to 10 at raster 0.5 gives 21 nodes, both ends included; a remainder smaller than
  // one step is cut off.
  const std::int64_t nx = platform::Trunc((p.XEnd - p.XStart) / p.XRaster) + 1;
  const std::int64_t ny = platform::Trunc((p.YEnd - p.YStart) / p.YRaster) + 1;
  b.F = std::max(1, run.TimeFactor);
  // Time 100 at increment 0.5 is 201 samples, and with F = 4 that makes 50 nodes, the last on
  // sample 200.
  const std::int64_t nz =
      Header.TimeIncrement > 0 ? (platform::Trunc(static_cast<long double>(p.TimeEnd) / Header.TimeIncrement) + 1) / b.F : 0;
  if (nx > kMax3DPointsPerAxis) {
    platform::ShowError("number of points in x-direction too big (max.:2048)- please decrease range or increase "
                        "rasterincrement");
    return;
  }
  if (ny > kMax3DPointsPerAxis) {
    platform::ShowError("number of points in y-direction too big (max.:2048)- please decrease range or increase "
                        "rasterincrement");
    return;
  }
  if (nz > kMax3DPointsPerAxis) {
    platform::ShowError("number of points in time-direction too big (max.:2048)- please reduce timeend or increase "
                        "timeincrement of 2D-lines");
    return;
  }
  if (nx < 1 || ny < 1) {
    platform::ShowErrorOk("raster points in x- or y-direction <= 0");
    return;
  }
  b.Nx = static_cast<std::int32_t>(nx), b.Ny = static_cast<std::int32_t>(ny);
  b.Nz = static_cast<std::int32_t>(std::max<std::int64_t>(nz, 1));
  s.Volume3DSizeX = b.Nx, s.Volume3DSizeY = b.Ny;
  // Both volumes are held at once: the result and the binned traces.
  const std::uint64_t need = 2 * Volume3DMemoryNeed(b.Nx, b.Ny, b.Nz);
  const std::string megabytes = std::to_string(need / 1048576);
  status.Memo1.Clear();
  status.Memo1.Add("needed memory: " + megabytes + " Mbyte");
  if (Available3DMemory() < need &&
      !platform::AskYesNo("needed memory of " + megabytes +
                          " Mbyte exceeds available virutual memory - do you want to proceed nevertheless?")) {
    status.CancelRequested = true;
    s.Volume3DFileName[1].clear();
    return;
  }
  // Used once memory has been asked for: a half-built volume is released and its name cleared.
  const auto fail = [&] {
    s.Volume3D.Release();
    b.Binned.Release();
    s.Volume3DFileName[1].clear();
  };
  if (!s.Volume3D.Allocate(b.Nx, b.Ny, b.Nz) || !b.Binned.Allocate(b.Nx, b.Ny, b.Nz)) {
    fail();
    platform::ShowError("needed memory of " + megabytes + " Mbyte exceeds available virutual memory");
    return;
  }
  const std::int32_t hx = InterpolationHalfWidth(p.XInterpolation, p.XRaster);
  const std::int32_t hy = InterpolationHalfWidth(p.YInterpolation, p.YRaster);
  const TInterpolationWeights weights(hx, hy);
  status.ProgressBar1.SetMax(static_cast<std::int32_t>(run.Lines.size()));
  status.ProgressBar1.SetPosition(0);
  b.Xs = p.XStart, b.Ys = p.YStart, b.Ix = p.XRaster, b.Iy = p.YRaster;
  // Taken now, while Header still describes the first line; the passes and CheckScanDirections
  // read other headers into it.
  b.ReferenceDt = Header.TimeIncrement;
  b.ReferenceStart = Header.StartTime;
  if (run.ConstructionType == 2 && run.TraceHeaderSorting && !b.CheckScanDirections()) return fail();
  struct TPass {
    std::int32_t Hx, Hy;
  };
  std::vector<TPass> passes;
  // Type 2 spreads the first pass along y only and the second along x only, that is, across the X
  // lines and then across the Y lines.
  if (run.ConstructionType == 2)
    passes = {{0, hy}, {hx, 0}};
  else
    passes = {{hx, hy}};
  for (std::size_t pass = 0; pass < passes.size(); ++pass) {
    // Only the bins are emptied; Volume3D keeps the first pass, with which Interpolate merges the
    // second.
    b.Binned.Clear();
    if (!b.ReadPass(static_cast<std::int32_t>(pass + 1))) return fail();
    ShowPassWarnings(b.Marks);
    if (!b.Interpolate(passes[pass].Hx, passes[pass].Hy, weights)) return fail();
  }
  b.Binned.Release();
  if (run.ConstructionType == 2 && run.MeanFilter) b.MeanFilter();
  if (!b.Write(run.OutputDataFile)) return fail();
  s.Volume3DFileName[1] = run.OutputDataFile;
  failed = false;
}
