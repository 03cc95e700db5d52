/*
 * Builds time slices from a set of 2D lines. RunTimeSliceGeneration() checks the parameters,
 * allocates the raster and derives the time windows; GenerateTimeSlices() then goes through the
 * line files once per window and averages one value per trace into the nearest raster node.
 * StoreSlice() fills gaps by weighted interpolation and writes the raster as a profile with its
 * parameter file. The steps share the global Header, which holds a line's header while traces are
 * read and is turned into the slice's header afterwards, so their order matters. A raster value of
 * 0 stands for an empty node throughout.
 */
#include "volume3d/TimeSliceGeneration.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/TimeSliceParameters.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"
#include "volume3d/Generate3DFromLines.h"
#include "volume3d/Read3DData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

std::string G7(double x) { return platform::FormatGeneral(x, 7); }

char Upper(const std::string& s) {
  return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

// The letter of "X", "Y", "Z" that is neither a nor b.
std::string ThirdAxisLetter(const std::string& a, const std::string& b) {
  for (char c : {'X', 'Y', 'Z'})
    if (c != Upper(a) && c != Upper(b)) return std::string(1, c);
  return "Z";
}

void SetAxis(char letter, double start, double end) {
  if (letter == 'Y')
    Header.YStart = start, Header.YEnd = end;
  else if (letter == 'Z')
    Header.ZStart = start, Header.ZEnd = end;
  else
    Header.XStart = start, Header.XEnd = end;
}

// Rows lie one after another with an unused element in front, so y counts from 1 without an
// offset: with Ny = 100, At(2, 1) is element 101 + 1 = 102. At(x, 0) is valid as the start of a
// row, which StoreSlice() uses.
struct TSliceRaster {
  std::int32_t Nx = 0, Ny = 0;
  std::vector<float> Nodes; // Nx rows of Ny + 1 values, used from [1][1]
  float& At(std::int32_t x, std::int32_t y) {
    return Nodes[static_cast<std::size_t>(x - 1) * (static_cast<std::size_t>(Ny) + 1) + static_cast<std::size_t>(y)];
  }
};

struct TSliceContext {
  const TTimeSliceRun& Run;
  std::int32_t Count = 0;
  TSliceRaster Raster;
  std::int32_t Hx = 0, Hy = 0;
  const TInterpolationWeights* Weights = nullptr;
  std::string TimeUnit;
  std::vector<float> Samples = std::vector<float>(kMaxSamples + 2, 0.0f);
  explicit TSliceContext(const TTimeSliceRun& run) : Run(run) {}
};

bool ReadLineHeader(const std::string& dataFile) {
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  ReadFileHeaderRecord(0, 2, 0);
  return !Header.HeaderReadFailed;
}

// The slice is described as a profile: raster rows become traces and the nodes along y become
// samples, so the time fields carry the y range and its distance unit. Fields not set here keep
// what the last line read left in Header.
void SetSliceHeader(const TSliceContext& c, double t1, double t2) {
  const TTimeSliceParameters& p = TimeSliceParameters;
  Header.TraceCount = c.Raster.Nx;
  Header.SamplesPerTrace = c.Raster.Ny;
  Header.TraceIncrement = p.XRaster;
  Header.StartTime = p.YStart;
  Header.TimeIncrement = p.YRaster;
  Header.TimeRange = static_cast<float>(p.YEnd - p.YStart);
  Header.TimeDimension = Header.DistanceDimension;
  Header.DataTypeName = "timeslice";
  Header.DataType = 4;
  Header.ProfileDirection = c.Run.XLetter;
  const std::string third = ThirdAxisLetter(c.Run.XLetter, c.Run.YLetter);
  Header.ProfileConstantDirection = third;
  // SetAxis() fills two of the three axes, the x range and the time window on the third letter;
  // clearing first keeps the last line's coordinates out of the remaining one.
  Header.XStart = Header.XEnd = Header.YStart = Header.YEnd = Header.ZStart = Header.ZEnd = 0;
  SetAxis(Upper(c.Run.XLetter), p.XStart, p.XEnd);
  SetAxis(third[0], t1, t2);
  Header.LineNumber = p.FileNumber;
  Header.UserXAxisName = Header.UserYAxisName = false;
  SetDefaultXAxisName();
  SetDefaultYAxisName();
  const auto classes = TimesliceClassesFor(p.Summing);
  for (std::size_t i = 0; i < classes.size(); ++i)
    Header.TimesliceClassTable[i] = TTimesliceClass{classes[i].first, classes[i].second};
}

// Interpolates the raster and writes the slice; false when it stopped.
bool StoreSlice(TSliceContext& c, double t1, double t2, double lineLength, bool& failed) {
  auto& status = ProcessingStatus;
  const TTimeSliceParameters& p = TimeSliceParameters;
  SetSliceHeader(c, t1, t2);
  // Short names are padded in the shared input itself, so "ab" becomes "ab__" and keeps the
  // padding after the slice is stored.
  if (Header.FileNameSpecification == "NEIN")
    while (ProjectNameInputs.OutputNameInput.size() < 4) ProjectNameInputs.OutputNameInput += "_";
  const float factor = TimeSliceNameFactor(lineLength);
  Header.FileNameFactor = factor;
  BuildProcdataFileNames(false, factor);
  Header.FileNameFactor = 1;
  const std::string target = ProjectTree.GeneratedDataFileName;
  const std::string parameterTarget = ProjectTree.GeneratedParameterFileName;
  status.Memo1.Add("storing timeslice under " + target);
  status.StatusMemoLine += 1;
  TraceIo.OutputDataFileName = target;
  Header.OutputParameterFileName = parameterTarget;
  // Written under a scratch name: a cancelled or failed slice leaves nothing.
  const std::string scratch = platform::UniqueScratchName(target);
  const std::int32_t recordLength = TraceRecordLength();
  platform::TBinaryFile out(scratch);
  if (!out.Create(recordLength)) {
    out.IOResult();
    platform::ShowError("error during assigning output file " + target);
    failed = true;
    return false;
  }
  out.UseBlockBuffer(1 << 20);
  status.Memo1.Add("interpolate datavalues");
  status.StatusMemoLine += 1;
  const std::int32_t nx = c.Raster.Nx, ny = c.Raster.Ny;
  std::vector<double> sums(static_cast<std::size_t>(ny) + 1), weights(sums.size());
  std::vector<float> column(static_cast<std::size_t>(ny) + 2, 0.0f);
  // Copied from the shared trace header; fields not assigned in the loop go unchanged into the
  // records of the slice.
  TTraceRecord16 record = TraceIo.TraceHeaderRecord;
  bool writeFailed = false;
  for (std::int32_t X = 1; X <= nx; ++X) {
    if (X % 10 == 0) {
      status.WriteCounterLine("interpolation of line " + std::to_string(X) + " of " +
                                                         std::to_string(nx) + " lines");
      status.ProcessMessages();
      if (status.CancelRequested) {
        failed = true;
        out.Close();
        out.IOResult();
        std::remove(scratch.c_str());
        return false;
      }
    }
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(weights.begin(), weights.end(), 0.0);
    // The window is cut off at the raster edge, and dividing by the weights actually used makes up
    // for the missing neighbours. Empty nodes are left out the same way: 100 at weight 0.5 and 200
    // at weight 0.25 give (50 + 50) / 0.75 = 133.3.
    for (std::int32_t dx = -c.Hx; dx <= c.Hx; ++dx) {
      if (X + dx < 1 || X + dx > nx) continue;
      const float* row = &c.Raster.At(X + dx, 0);
      for (std::int32_t Y = 1; Y <= ny; ++Y)
        for (std::int32_t dy = -c.Hy; dy <= c.Hy; ++dy) {
          if (Y + dy < 1 || Y + dy > ny) continue;
          const float node = row[Y + dy];
          if (node == 0) continue;
          const float w = (*c.Weights)(dx, dy);
          sums[static_cast<std::size_t>(Y)] += static_cast<double>(node) * w;
          weights[static_cast<std::size_t>(Y)] += w;
        }
    }
    for (std::int32_t Y = 1; Y <= ny; ++Y) {
      const auto y = static_cast<std::size_t>(Y);
      column[y] = weights[y] > 0 ? static_cast<float>(sums[y] / weights[y]) : 0.0f;
    }
    TTraceHeaderRecord& h = record.Header;
    h.TraceNumber = X;
    h.SampleCount = ny;
    h.FieldRecordNumber = 1;
    h.EnsembleNumber = X;
    std::memset(h.CmpSortNumbers, 0, sizeof h.CmpSortNumbers);
    h.Marker = 0;
    std::memset(h.Spare, 0, sizeof h.Spare);
    h.TimeDelay = static_cast<float>(p.YStart);
    h.Distance = p.XStart + static_cast<double>(X - 1) * p.XRaster;
    h.ShotX = h.ShotY = h.ShotZ = h.ReceiverX = h.ReceiverY = h.ReceiverZ = 0;
    h.Gain = 0;
    h.TimeCollect = 0;
    h.FieldTraceNumber = 0;
    h.ScanDirection = 0;
    WriteTraceRecord(out, column.data(), record, ny, scratch, recordLength, writeFailed);
    if (writeFailed) {
      status.CancelRequested = true;
      failed = true;
      out.Close();
      out.IOResult();
      std::remove(scratch.c_str());
      return false;
    }
  }
  // Closing comes before the error query so that a failure while the buffer is emptied is still
  // seen; the target is replaced after that, together with its parameter file.
  out.Close();
  if (out.IOResult() != 0 ||
      CommitDataWithParameterFile(scratch, target, parameterTarget) != TPairCommit::Done) {
    std::remove(scratch.c_str());
    platform::ShowError("error during assigning output file " + target);
    status.CancelRequested = true;
    failed = true;
    return false;
  }
  if (c.Run.ShowSlice) c.Run.ShowSlice(target);
  return true;
}

// One slice: reads and bins all lines, reports the tracks, and when storing
// interpolates and stores the slice.
void GenerateTimeSlices(TSliceContext& c, double t1, double t2, bool& failed) {
  auto& status = ProcessingStatus;
  const TTimeSliceParameters& p = TimeSliceParameters;
  const double sx = c.Run.PlanWidth / (p.XEnd - p.XStart), sy = c.Run.PlanHeight / (p.YEnd - p.YStart);
  status.Memo1.Add("reading datavalues from 2D-lines");
  status.StatusMemoLine = 2;
  std::vector<TTimeSliceTrack> tracks;
  double lineLength = 0;
  for (std::int32_t l = 0; l < c.Count; ++l) {
    const std::string data = platform::JoinPath(c.Run.LineDirectory, c.Run.Lines[static_cast<std::size_t>(l)]);
    if (!ReadLineHeader(data)) {
      failed = true;
      return;
    }
    const double dt = Header.TimeIncrement;
    if (!(dt > 0)) {
      platform::ShowError("timeincrement <= 0 for file " + data);
      failed = true;
      return;
    }
    // Kept for the report now, because SetSliceHeader() replaces TimeDimension with the distance
    // unit.
    c.TimeUnit = Header.TimeDimension;
    const std::int32_t ns = Header.SamplesPerTrace;
    // Sample i is taken to lie at StartTime + i * dt, counted from 1: with start 0 and dt 0.5, a
    // window of 10 to 12 gives samples 20 to 24, both included. The clamps below keep at least one
    // sample inside the trace, so a window past the end of 512 samples reads sample 512 alone.
    std::int64_t i1 = platform::Round((t1 - Header.StartTime) / dt), i2 = platform::Round((t2 - Header.StartTime) / dt);
    if (i1 < 1) i1 = 1;
    if (i2 >= ns) i2 = ns;
    if (i2 < 1) i2 = 1;
    if (i1 >= ns) i1 = ns;
    if (i2 < i1) i1 = i2;
    platform::TBinaryFile in(data);
    if (!in.OpenRead(TraceRecordLength())) {
      in.IOResult();
      platform::ShowError("error during reading file " + data);
      failed = true;
      return;
    }
    TTimeSliceTrack track;
    for (std::int32_t k = 1; k <= Header.TraceCount; ++k) {
      ReadTraceRecord(in, c.Samples.data(), ns);
      // A line file that ends early isn't an error: its traces read so far stay in the raster.
      if (TraceIo.TraceReadShort) break;
      double x = 0, y = 0;
      ComputeTraceXYPosition(k - 1, c.Run.XLetter, c.Run.YLetter, y, x);
      // Nearest node, counted from 1: x = 10.6 with XStart 10 and raster 0.25 gives Round(2.4) + 1
      // = 3. Traces outside the raster add neither a value nor a track point.
      const std::int64_t X = platform::Round((x - p.XStart) / p.XRaster) + 1;
      const std::int64_t Y = platform::Round((y - p.YStart) / p.YRaster) + 1;
      if (X < 1 || X > c.Raster.Nx || Y < 1 || Y > c.Raster.Ny) continue;
      const float v = TimeSliceTraceValue(c.Samples.data(), static_cast<std::int32_t>(i1),
                                          static_cast<std::int32_t>(i2), p.Summing);
      float& node = c.Raster.At(static_cast<std::int32_t>(X), static_cast<std::int32_t>(Y));
      // Averages the stored value with the new one, so a later trace weighs more: 100, 200 and 300
      // in one node give 150 and then 225. The order of the lines therefore affects the result.
      node = node == 0 ? v : (node + v) / 2;
      track.push_back({platform::Round32((x - p.XStart) * sx), platform::Round32((y - p.YStart) * sy)});
    }
    in.Close();
    in.IOResult();
    tracks.push_back(std::move(track));
    lineLength = static_cast<double>(ns) * dt;
  }
  if (c.Run.ShowTracks) c.Run.ShowTracks(tracks);
  if (!c.Run.Store) return;
  StoreSlice(c, t1, t2, lineLength, failed);
}

} // namespace

// Entries 0 and 15 stay zero. For the signed results of summing 2 and 3 the bounds run from -1995
// to 1995 in steps of 285, with 0 as a border between two classes; otherwise they run from 0 to
// 1988 in steps of 142.
std::array<std::pair<std::int16_t, std::int16_t>, 16> TimesliceClassesFor(std::int32_t summing) {
  std::array<std::pair<std::int16_t, std::int16_t>, 16> classes{};
  const bool symmetric = summing == 2 || summing == 3;
  for (int i = 2; i <= 15; ++i)
    classes[static_cast<std::size_t>(i - 1)] =
        symmetric ? std::pair<std::int16_t, std::int16_t>(static_cast<std::int16_t>(285 * i - 2565),
                                                          static_cast<std::int16_t>(285 * i - 2280))
                  : std::pair<std::int16_t, std::int16_t>(static_cast<std::int16_t>(142 * (i - 2)),
                                                          static_cast<std::int16_t>(142 * (i - 2) + 142));
  return classes;
}

// From 0.01 up to 1000 the factor scales the length to four digits before the point: 51.2 times
// 100 is 5120. Shorter and longer values get the end factors.
float TimeSliceNameFactor(double length) {
  if (length < 0.01) return 1000000;
  if (length < 0.1) return 100000;
  if (length < 1) return 10000;
  if (length < 10) return 1000;
  if (length < 100) return 100;
  if (length < 1000) return 10;
  return 1;
}

// Needs i1 <= i2, which the caller's clamps provide. For samples -4, 2 and 6, summing 1 gives the
// largest magnitude 6, summing 2 the signed mean 1.33, and summing 3 takes the sample at i1 alone;
// other values give the mean magnitude 4.
float TimeSliceTraceValue(const float* samples, std::int32_t i1, std::int32_t i2, std::int32_t summing) {
  if (summing == 3) return samples[i1];
  double sum = 0, most = 0;
  for (std::int32_t i = i1; i <= i2; ++i) {
    const double v = samples[i];
    sum += summing == 2 ? v : std::fabs(v);
    most = std::max(most, std::fabs(v));
  }
  if (summing == 1) return static_cast<float>(most);
  return static_cast<float>(sum / (i2 - i1 + 1));
}

std::string TimeSliceReportFile() { return platform::JoinPath(Settings.ProjectDirectory, "TIMESLIC.REP"); }

void RunTimeSliceGeneration(const TTimeSliceRun& run, std::int32_t& count, bool& failed) {
  auto& status = ProcessingStatus;
  TTimeSliceParameters& p = TimeSliceParameters;
  failed = false;
  TimeSliceRunFailed = false;
  count = std::min<std::int32_t>(count, static_cast<std::int32_t>(run.Lines.size()));
  if (count <= 0) {
    platform::ShowErrorOk("no files loaded");
    failed = true;
    TimeSliceRunFailed = true;
    return;
  }
  if (count > kMaxTimeSliceLines) {
    platform::ShowWarning("max. number of files is restricted to 5000");
    count = kMaxTimeSliceLines;
  }
  const auto error = [&](const char* text) {
    platform::ShowErrorOk(text);
    failed = true;
  };
  if (p.XStart >= p.XEnd || p.YStart >= p.YEnd) return error("error for defining the xy-range of the timeslices");
  if (p.TimeBegin > p.TimeEnd || p.SliceCount < 1) return error("error for defining the time-range of the timeslices");
  if (!(p.XRaster > 0) || !(p.YRaster > 0))
    return error("error for defining the rasterincrement in x- or y-direction");
  // Both ends of the range get a node: 0 to 10 at 0.5 gives 20 + 1 = 21. The count stays 64 bits
  // wide until the limit has been checked, and is narrowed after that.
  const std::int64_t nx = std::llabs(platform::Round((p.XEnd - p.XStart) / p.XRaster)) + 1;
  const std::int64_t ny = std::llabs(platform::Round((p.YEnd - p.YStart) / p.YRaster)) + 1;
  if (nx > kMaxTimeSliceNodes || ny > kMaxTimeSliceNodes)
    return error("max. size of the raster field reached (65000*65000)- please decrease xy-range or increase "
                 "xy-rasterincrements");
  TSliceContext c(run);
  c.Count = count;
  c.Raster.Nx = static_cast<std::int32_t>(nx), c.Raster.Ny = static_cast<std::int32_t>(ny);
  // The raster is refused before it is allocated when it does not fit.
  const std::uint64_t need = 4ull * static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(ny + 1);
  const auto refuse = [&] {
    platform::ShowErrorOk("needed memory of " + std::to_string(need / 1048576) + " Mbyte exceeds available memory");
    failed = true;
  };
  if (need > Available3DMemory()) return refuse();
  try {
    c.Raster.Nodes.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny + 1), 0.0f);
  } catch (const std::bad_alloc&) {
    return refuse();
  }
  // Slice windows.
  const std::int32_t enteredSliceCount = p.SliceCount;
  std::int32_t slices = p.SliceCount;
  double w = 0;
  // With summing 3, SliceCount is the distance between slices in samples, not their number: dt 0.5
  // and SliceCount 4 give w = 2, so 10 to 20 yields 5 + 1 = 6 slices. The rounding to multiples of
  // dt changes the shared time range. If the first header can't be read, w stays 0 and the
  // division is skipped.
  if (p.Summing == 3) {
    double dt = 0;
    if (ReadLineHeader(platform::JoinPath(run.LineDirectory, run.Lines[0]))) dt = Header.TimeIncrement;
    if (dt > 0) {
      p.TimeBegin = static_cast<float>(platform::Round(p.TimeBegin / dt) * dt);
      p.TimeEnd = static_cast<float>(platform::Round(p.TimeEnd / dt) * dt);
    }
    w = dt * p.SliceCount;
    if (w > 0) slices = static_cast<std::int32_t>(platform::Round((p.TimeEnd - p.TimeBegin) / w) + 1);
  } else {
    w = std::fabs(static_cast<double>(p.TimeBegin) - p.TimeEnd) / p.SliceCount;
  }
  c.Hx = InterpolationHalfWidth(p.XInterpolation, p.XRaster);
  c.Hy = InterpolationHalfWidth(p.YInterpolation, p.YRaster);
  const TInterpolationWeights weights(c.Hx, c.Hy);
  c.Weights = &weights;
  // SetSliceHeader() overwrites this table for a stored slice, so the earlier classes are put back
  // after the loop.
  const auto savedClasses = Header.TimesliceClassTable;
  // Trace positions don't depend on the time window, so one pass shows the tracks when nothing is
  // stored.
  if (!run.Store) slices = 1;
  status.ProgressBar1.SetMax(slices);
  status.ProgressBar1.SetPosition(1);
  status.ProgressBar1.SetStep(1);
  const std::string report = TimeSliceReportFile();
  std::vector<std::string> lines{"report output on " + report, "timeslice calculation based on the following files: "};
  for (std::int32_t l = 0; l < count; ++l) lines.push_back(run.Lines[static_cast<std::size_t>(l)]);
  for (std::int32_t s = 1; s <= slices; ++s) {
    status.Memo1.Clear();
    status.Memo1.Add("calculate timeslice nr. " + std::to_string(s) + " of " + std::to_string(slices));
    const double t1 = p.TimeBegin + (s - 1) * w;
    const double t2 = p.Summing == 3 ? t1 : t1 + w;
    // Old values would otherwise be averaged into this slice, as a nonzero node counts as filled.
    std::fill(c.Raster.Nodes.begin(), c.Raster.Nodes.end(), 0.0f);
    GenerateTimeSlices(c, t1, t2, failed);
    // Entered before the failure test, so a failed slice still appears in the report, without a
    // file name.
    lines.push_back(std::to_string(s) + ". timeslice: " + (run.Store && !failed ? ProjectTree.GeneratedDataFileName : ""));
    lines.push_back("time range: " + G7(t1) + " - " + G7(t2) + " [" + c.TimeUnit + "]");
    if (failed) break;
    status.ProgressBar1.StepIt();
    status.ProcessMessages();
    if (status.CancelRequested) break;
  }
  Header.TimesliceClassTable = savedClasses;
  p.SliceCount = enteredSliceCount;
  // Also reached after a cancel or a failed slice, so the report covers what was done up to then.
  if (!platform::WriteTextLines(report, lines)) platform::ShowError("error during writing file " + report);
}
