/*
 * Brings two 3D files onto one common raster and extent so that both can be held in RAM together.
 * The panel fields are filled from the extents of the two files; the start click then resamples
 * each file, pads it with zero traces to the panel's extent, transposes the second if its sorting
 * differs, and loads both. The steps communicate through globals: reading a file's header replaces
 * the contents of Header, and the name passed by reference moves on to the latest result. A set
 * failed flag ends the chain.
 */
#include "volume3d/Adjust3DFiles.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "geometry/TraceHeaderOperations.h"
#include "model/HeaderGlobals.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/RoutineTable.h"
#include "processing/SequenceExecutor.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DOperations.h"
#include "volume3d/Volume3DState.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kExpandStep = "expand 3D-file";

std::string General(double x) { return platform::FormatGeneral(x, 10); }

// Replaces the global Header with that of dataFile; callers that still need values of another file
// must take them before this call.
bool ReadHeaderOf(const std::string& dataFile) {
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
  return !Header.HeaderReadFailed;
}

// Text that cannot be converted counts as 0; as a raster increment, that 0 is refused by
// ResampleAndExpand3DFile.
double EditValue(const std::string& text) {
  double v = 0;
  try {
    TextToDouble(text, v);
  } catch (const EConvertError&) {
    v = 0;
  }
  return v;
}

void FileInfo(std::vector<std::string>& memo, const std::string& name, const T3DFileExtent& e) {
  memo = {name, "xmin: " + General(e.XFrom) + " / xmax: " + General(e.XTo),
          "ymin: " + General(e.YFrom) + " / ymax: " + General(e.YTo),
          "xincr: " + General(e.XIncrement) + " / yincr: " + General(e.YIncrement)};
}

// The step name must be in the dispatch table and the routine it names must exist as well; either
// one missing means the step cannot run.
bool ExpandStepAvailable() {
  const std::optional<TFilterDispatchRow> row = FindFilterDispatchRow(kExpandStep);
  return row && FindTwoDRoutine(row->Routine) != nullptr;
}

void Changed() {
  if (AdjustHooks.PanelChanged) AdjustHooks.PanelChanged();
}

} // namespace

// Besides filling e, this leaves Header and ProfileRange describing dataFile and stores the line
// counts in Volume3DState, so callers can go on reading Header afterwards.
bool Read3DFileExtent(const std::string& dataFile, T3DFileExtent& e) {
  e = T3DFileExtent{};
  if (!ReadHeaderOf(dataFile)) return false;
  // A file without a line increment is taken to have square cells.
  if (Header.LineIncrement == 0) Header.LineIncrement = Header.TraceIncrement;
  platform::TBinaryFile file(dataFile);
  const std::int64_t recordLength = TraceRecordLength();
  if (!file.OpenRead(recordLength)) {
    file.IOResult();
    platform::ShowError("error during reading file");
    return false;
  }
  const T3DLineCount lines = Count3DFileLines(file, recordLength, Header.TraceCount);
  file.Close();
  file.IOResult();
  auto& s = Volume3DState;
  s.Volume3DSizeX = lines.SizeX;
  s.Volume3DSizeY = lines.SizeY;
  if (!lines.EqualLines) s.Volume3DInRam[1] = false;
  const double along0 = ProfileRange.ProfileStart, across0 = ProfileRange.ProfileCrossStart;
  // The start is itself a position, so 101 traces at increment 2 end 200 beyond it.
  const double alongEnd = along0 + (lines.SizeX - 1.0) * Header.TraceIncrement;
  const double acrossEnd = across0 + (lines.SizeY - 1.0) * Header.LineIncrement;
  // SizeX counts along the traces' running direction, not along x. Sorting 0 means that direction
  // is x; with sorting 1 ranges, counts and increments all swap axes together.
  if (TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection)) {
    e.XFrom = along0, e.XTo = alongEnd, e.YFrom = across0, e.YTo = acrossEnd;
    e.Nx = lines.SizeX, e.Ny = lines.SizeY;
    e.XIncrement = Header.TraceIncrement, e.YIncrement = Header.LineIncrement;
    e.Sorting = 0;
  } else {
    e.YFrom = along0, e.YTo = alongEnd, e.XFrom = across0, e.XTo = acrossEnd;
    e.Ny = lines.SizeX, e.Nx = lines.SizeY;
    e.YIncrement = Header.TraceIncrement, e.XIncrement = Header.LineIncrement;
    e.Sorting = 1;
  }
  e.ZFrom = Header.StartTime;
  e.ZTo = Header.StartTime + (Header.SamplesPerTrace - 1.0) * Header.TimeIncrement;
  e.Nz = Header.SamplesPerTrace;
  e.ZIncrement = Header.TimeIncrement;
  return true;
}

double ProposedRasterIncrement(double lineIncrement, double traceIncrement) {
  if (traceIncrement == 0) return lineIncrement;
  std::int64_t n = platform::Round(lineIncrement / traceIncrement);
  if (n > 10) n = (n / 10) * 10;
  if (n < 1) n = 1;
  return lineIncrement / static_cast<double>(n);
}

// Zero cells to put before and after n data cells so that the sum meets target. Both gaps are
// rounded separately and may miss it by one: with n = 4, target = 5 and gaps of 0.6 cells at each
// end, 1 + 4 + 1 is 6, so Lead falls to 0. If n alone exceeds target, both end at 0 and the caller
// drops the surplus.
TZeroCells ZeroCells(std::int32_t n, std::int32_t target, double from, double to, double start, double end,
                     double inc) {
  TZeroCells z;
  if (inc == 0) return z;
  z.Lead = platform::Round32((from - start) / inc);
  z.Trail = platform::Round32((end - to) / inc);
  z.Lead = std::max(z.Lead, 0);
  z.Trail = std::max(z.Trail, 0);
  if (n + z.Lead + z.Trail > target && z.Lead >= 1) --z.Lead;
  while (n + z.Lead + z.Trail > target && z.Trail >= 1) --z.Trail;
  // A shortfall is filled alternately, Lead first: gaps of 0.4 cells at both ends round to 0, and
  // with n = 4 and target = 5 Lead becomes 1.
  while (n + z.Lead + z.Trail < target) {
    ++z.Lead;
    if (n + z.Lead + z.Trail < target) ++z.Trail;
  }
  return z;
}

void ShowAdjustSelect3DFilesInformations() {
  auto& p = AdjustPanel;
  for (int k = 1; k <= 2; ++k) {
    const std::string& name = Volume3DState.Volume3DFileName[static_cast<std::size_t>(k)];
    T3DFileExtent e;
    auto& memo = k == 1 ? p.PrimaryFileInfo : p.SecondaryFileInfo;
    memo.clear();
    if (!Read3DFileExtent(name, e)) continue;
    FileInfo(memo, name, e);
    if (k == 1) {
      p.XStart = General(e.XFrom);
      p.XEnd = General(e.XTo);
      p.YStart = General(e.YFrom);
      p.YEnd = General(e.YTo);
      // Relies on Header still being that of the first file, just read by Read3DFileExtent; the
      // second file does not change the proposed raster.
      p.RasterIncrement = General(ProposedRasterIncrement(Header.LineIncrement, Header.TraceIncrement));
    } else {
      // The second file can only widen the range, so the fields end as the union: x 0 to 100 and
      // -20 to 80 give -20 to 100.
      if (e.XFrom < EditValue(p.XStart)) p.XStart = General(e.XFrom);
      if (e.YFrom < EditValue(p.YStart)) p.YStart = General(e.YFrom);
      if (e.XTo > EditValue(p.XEnd)) p.XEnd = General(e.XTo);
      if (e.YTo > EditValue(p.YEnd)) p.YEnd = General(e.YTo);
    }
  }
  Changed();
}

// Runs the resampling as a processing sequence of one or two steps. dataFile becomes the output's
// name only on success; sorting reports the direction of the input's traces for the later flip
// decision.
void ResampleAndExpand3DFile(std::string& dataFile, std::int32_t label, std::int32_t& sorting, bool& failed,
                             double d) {
  failed = false;
  Header.DataFileNames[1] = dataFile;
  if (!ReadHeaderOf(dataFile)) {
    failed = true;
    return;
  }
  if (Header.LineIncrement == 0) Header.LineIncrement = Header.TraceIncrement;
  const double ratio = d != 0 ? Header.LineIncrement / d : 0;
  // The tolerance absorbs the rounding of an increment that passed through the panel as text:
  // 3.333333333 times 3 misses 10 by only 1e-9. A raster far wider than the line increment fails
  // too, since its ratio rounds to 0.
  if (d <= 0 || std::fabs(d * platform::Round(ratio) - Header.LineIncrement) >= 0.000001) {
    platform::ShowError(kIncrementNotMultipleMessage);
    failed = true;
    return;
  }
  const std::int64_t expand = platform::Round(ratio);
  // Without the expansion step a file whose lines lie further apart than
  // the raster is refused before anything is written.
  if (expand > 1 && !ExpandStepAvailable()) {
    platform::ShowError(std::string("the processing step \"") + kExpandStep +
                        "\" is not available - the line increment must equal the new traceincrement");
    failed = true;
    return;
  }
  StepGlobals.ProcessingLabel = label;
  AdjustPanel.Status.Clear();
  AdjustPanel.Status.Add("trace resampling and expand 3D-file for");
  AdjustPanel.Status.Add(dataFile);
  Changed();
  sorting = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection) ? 0 : 1;
  auto& g = StepGlobals;
  // The flow is shared with other processing, so leftover steps are emptied before this run's are
  // set.
  for (auto& step : g.SequenceProcessingFlow) step = EmptyStepRecord();
  SetStepRecordName(g.SequenceProcessingFlow[0], "traceincr-resampling");
  g.SequenceProcessingFlow[0].DialogCode = 10;
  g.SequenceProcessingFlow[0].FilterValues[0] = static_cast<float>(d);
  g.ProcessingFlowStepCount = 1;
  if (expand > 1) {
    SetStepRecordName(g.SequenceProcessingFlow[1], kExpandStep);
    g.SequenceProcessingFlow[1].DialogCode = 0;
    g.SequenceProcessingFlow[1].FilterValues[0] = 1.0f;
    g.SequenceProcessingFlow[1].FilterValues[1] = static_cast<float>(expand);
    g.ProcessingFlowStepCount = 2;
  }
  Header.DataType = 3;
  bool firstStep = true, unused = false, cancel = false;
  std::int32_t width = kSequenceReportLineWidth;
  platform::TBinaryFile report;
  RunProcessingSequence(firstStep, unused, failed, cancel, true, 1, 1, report, false, width);
  // A cancelled run counts as failed, so its output name is not taken over and the caller stops.
  if (cancel) failed = true;
  if (!failed) dataFile = TraceIo.OutputDataFileName;
}

// Pads the file to the panel's extent by copying it trace by trace into a scratch file with zeros
// around the data, then replaces it. With flip the result is also rewritten in the other sorting,
// and dataFile takes the name of that file.
void IncludeZeroTracesIn3DFile(std::string& dataFile, bool& failed, bool flip) {
  failed = false;
  auto& p = AdjustPanel;
  p.Status.Add("include zero traces for");
  p.Status.Add(dataFile);
  // Reserves the last status line, which the progress text in the loop overwrites.
  p.Status.Add("");
  Changed();
  const double x0 = EditValue(p.XStart), x1 = EditValue(p.XEnd), y0 = EditValue(p.YStart), y1 = EditValue(p.YEnd);
  T3DFileExtent e;
  if (!Read3DFileExtent(dataFile, e) || !ReadHeaderOf(dataFile)) {
    failed = true;
    return;
  }
  // One increment serves both axes, which holds because the file has already been resampled and
  // expanded to the common raster.
  const double inc = Header.TraceIncrement;
  if (inc <= 0) {
    failed = true;
    return;
  }
  // Both ends count as cells: 0 to 100 at 2.5 gives 41.
  const std::int32_t tx = platform::Round32Plus((x1 - x0) / inc, 1),
                     ty = platform::Round32Plus((y1 - y0) / inc, 1);
  const TZeroCells zx = ZeroCells(e.Nx, tx, e.XFrom, e.XTo, x0, x1, inc);
  const TZeroCells zy = ZeroCells(e.Ny, ty, e.YFrom, e.YTo, y0, y1, inc);
  const bool alongX = e.Sorting == 0;
  // From here on the work is in file order: along is within a line, across is from line to line.
  const TZeroCells along = alongX ? zx : zy, across = alongX ? zy : zx;
  const std::int32_t perLine = alongX ? tx : ty, lineCount = alongX ? ty : tx;
  const std::int32_t ns = Header.SamplesPerTrace;
  const std::int64_t recordLength = TraceRecordLength();

  platform::TBinaryFile in(dataFile);
  const std::string scratch = platform::UniqueScratchName(dataFile);
  platform::TBinaryFile out(scratch);
  if (!in.OpenRead(recordLength)) {
    in.IOResult();
    platform::ShowError("error during reading file");
    failed = true;
    return;
  }
  if (!out.Create(recordLength)) {
    out.IOResult();
    platform::ShowError("error during assigning output file " + scratch);
    failed = true;
    return;
  }
  in.UseBlockBuffer(1 << 20);
  out.UseBlockBuffer(1 << 20);
  std::vector<float> samples(static_cast<std::size_t>(ns) + 2, 0.0f), zeros(samples.size(), 0.0f);
  std::int32_t line = 0, written = 0;
  bool writeFailed = false;
  // Zero traces go out with the header record currently in TraceIo, usually that of the trace read
  // last; only the two numbers are set here. TraceNumber runs through the whole file and does not
  // restart per line.
  const auto put = [&](const std::vector<float>& v) {
    TraceIo.TraceHeader().EnsembleNumber = line;
    TraceIo.TraceHeader().TraceNumber = written + 1;
    WriteTraceRecord(out, v.data(), TraceIo.TraceHeaderRecord, ns, scratch, static_cast<int>(recordLength),
                     writeFailed);
    ++written;
  };
  const auto zeroTraces = [&](std::int32_t n) {
    for (std::int32_t i = 0; i < n && !writeFailed; ++i) put(zeros);
  };
  const auto zeroLines = [&](std::int32_t n) {
    for (std::int32_t l = 0; l < n; ++l) {
      ++line;
      zeroTraces(perLine);
    }
  };
  zeroLines(across.Lead);
  std::int32_t inputLine = 0, position = 0, remembered = 0;
  for (std::int32_t i = 1; i <= Header.TraceCount && !writeFailed; ++i) {
    if (i % 100 == 0) {
      p.Status.SetStrings(p.Status.Count() - 1, "act trace: " + std::to_string(i) + " from " +
                                                    std::to_string(Header.TraceCount) + " traces");
      Changed();
    }
    ReadTraceRecord(in, samples.data(), ns);
    if (TraceIo.TraceReadShort) break;
    // Must be taken before any put, which overwrites EnsembleNumber in the same header record.
    const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
    if (i == 1 || ensemble != remembered) {
      // The finished line gets its trailing zeros before line advances, so they still carry its
      // number. At the first trace inputLine is 0 and there is nothing to finish.
      if (inputLine >= 1 && inputLine <= lineCount) zeroTraces(along.Trail);
      ++inputLine;
      position = 0;
      if (inputLine <= lineCount) {
        ++line;
        zeroTraces(along.Lead);
      }
    }
    remembered = ensemble;
    ++position;
    // Traces beyond perLine and lines beyond lineCount are read but dropped, which keeps the
    // output a full rectangle.
    if (position <= perLine && inputLine <= lineCount) put(samples);
  }
  // No further ensemble change follows the last line, so its trailing zeros are written here.
  if (inputLine >= 1 && inputLine <= lineCount) zeroTraces(along.Trail);
  zeroLines(across.Trail);
  in.Close();
  in.IOResult();
  out.Close();
  // The status is asked after Close so that an error while closing also discards the scratch file
  // and leaves the source as it was.
  if (out.IOResult() != 0 || writeFailed) {
    std::remove(scratch.c_str());
    failed = true;
    return;
  }
  Header.TraceCount = Header.HeaderTraceCount = written;
  // The profile range belongs to the direction the traces run in, so it takes the y limits when
  // they run along y.
  if (alongX) {
    SetProfileCoordinateRange(x0, x1);
    SetConstantCoordinateRange(y0, y1);
  } else {
    SetProfileCoordinateRange(y0, y1);
    SetConstantCoordinateRange(x0, x1);
  }
  // The padded file replaces its source only when it is whole.
  p.Status.Add("save processing data into");
  p.Status.Add(dataFile);
  Changed();
  // It carries the titles of the window's volume axes, not those the file
  // had; a window that has read no volume yet has none to give.
  const auto& window = Volume3DState;
  if (!window.Volume3DYAxisName.empty()) Header.YAxisName = window.Volume3DYAxisName;
  if (!window.Volume3DXAxisName.empty()) Header.XAxisName = window.Volume3DXAxisName;
  if (CommitDataWithParameterFile(scratch, dataFile, ParameterFileNameOf(dataFile)) != TPairCommit::Done) {
    platform::ShowError("error during assigning output file " + dataFile);
    failed = true;
    return;
  }
  ReadHeaderOf(dataFile);
  if (flip) {
    p.Status.Add("flip xy sorting for");
    p.Status.Add(dataFile);
    Changed();
    auto& s = Volume3DState;
    s.Volume3DInRam[0] = true;
    s.Volume3DProcessingState[1] = 0;
    // The flip borrows slot 1 for its volume and file name, even for the second file;
    // AdjustStartClick sets both slot names again once padding has succeeded.
    s.Volume3DFileName[1] = dataFile;
    bool error = false;
    std::string name = dataFile;
    Read3DDataIntoRam(name, error, 1, s.Volume3D, 0, false);
    if (error) {
      failed = true;
      return;
    }
    // Written under the current label: the name of the padded file itself.
    if (!WriteFlipXYSorted3DFile(s.Volume3D, 1)) {
      failed = true;
      return;
    }
    dataFile = s.Volume3DFileName[1];
    ReadHeaderOf(dataFile);
  }
  if (AdjustPanel.UpdateTraceheaderCoordinates) ApplyTraceHeaderOperation(dataFile, "fileheader 3D", failed);
}

// Both files are resampled before either is padded, so an unsuitable raster for the second stops
// the run before the first is padded.
void AdjustStartClick() {
  auto& s = Volume3DState;
  auto& p = AdjustPanel;
  ProcessingStatus.Show();
  s.Second3DFile = false;
  if (AdjustHooks.SecondFileChecked) AdjustHooks.SecondFileChecked(false);
  const double d = EditValue(p.RasterIncrement);
  s.Volume3DProcessingState[1] = s.Volume3DProcessingState[2] = 0;
  // The steps rename these local copies as they go; the slots receive the final names after both
  // files are finished.
  std::string first = s.Volume3DFileName[1], second = s.Volume3DFileName[2];
  std::int32_t sorting1 = 0, sorting2 = 0;
  bool failed = false;
  ResampleAndExpand3DFile(first, p.ProcessingLabel, sorting1, failed, d);
  if (!failed) ResampleAndExpand3DFile(second, p.ProcessingLabel, sorting2, failed, d);
  ProcessingStatus.Close();
  if (failed) return;
  IncludeZeroTracesIn3DFile(first, failed, false);
  if (failed) return;
  // Only the second file is ever flipped, to match the first. Equal extent, raster and sorting
  // then make the same cell index mean the same position in both volumes.
  IncludeZeroTracesIn3DFile(second, failed, sorting1 != sorting2);
  if (failed) return;
  s.Volume3DFileName[1] = first;
  s.Volume3DFileName[2] = second;
  p.Status.Add("data are loaded into RAM");
  Changed();
  bool error = false;
  s.OverlayLoadActive = false;
  std::string name1 = first, name2 = second;
  // The first volume has to be read here, after the padding, because a flip leaves the second
  // file's data in Volume3D.
  Read3DDataIntoRam(name1, error, 1, s.Volume3D, 0, false);
  if (!error) Read3DDataIntoRam(name2, error, 2, s.Volume3DWork, 0, false);
  if (!error) {
    // The second file is switched on again only when both loads succeeded; the panel is cleared
    // and hidden in either case.
    s.Second3DFile = true;
    if (AdjustHooks.SecondFileChecked) AdjustHooks.SecondFileChecked(true);
    if (AdjustHooks.Apply3DProcessing) AdjustHooks.Apply3DProcessing();
  }
  p.PrimaryFileInfo.clear();
  p.SecondaryFileInfo.clear();
  p.XStart.clear(), p.XEnd.clear(), p.YStart.clear(), p.YEnd.clear(), p.RasterIncrement.clear();
  p.Visible = false;
  Changed();
}
