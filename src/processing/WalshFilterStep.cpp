/*
 * Turns a window of a profile into its 2D-Walsh coefficients and, as a second step, multiplies
 * them by a polygon mask and transforms them back into a filtered profile. The two steps share
 * FkWork.FkWorkArray, so the spectrum has to be computed before the filter can run. Between them
 * the coefficients also exist as an ordinary profile, described by Header, on which the polygon in
 * EditValueTable is placed. In slice mode the filter computes the spectrum itself and works on
 * copies of the global header state, which it puts back before writing.
 */
#include "processing/WalshFilterStep.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/FkFilterStep.h"
#include "processing/OutputNaming.h"
#include "processing/PolygonMask.h"
#include "processing/TraceEditDispatcher.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::int32_t kProgressStep = 50;
constexpr std::int32_t kMaskPassValue = 255;
constexpr const char* kNoCoefficientsMessage =
    "no 2D-Walsh spectrum in memory - please calculate the 2D-Walsh spectrum first";

// The bounds must match exactly, 0..nx-1 by 0..ny-1. An array left at another size would pair the
// polygon's columns and rows with the wrong coefficients.
bool HoldsCoefficients(const TFkArray& a, std::int32_t nx, std::int32_t ny) {
  return nx >= 2 && ny >= 2 && a.Low1() == 0 && a.High1() == nx - 1 && a.Low2() == 0 && a.High2() == ny - 1;
}

// With start time 0 and increment 1 an edit value's time is directly a coefficient row, so a
// vertex at time 12 lands on row 12 in ApplyWalshPolygonMask.
void SetCoefficientHeader(std::int32_t nx, std::int32_t ny) {
  Header.TraceCount = nx;
  Header.SamplesPerTrace = ny;
  Header.TimeIncrement = 1;
  Header.TraceIncrement = 1;
  Header.StartTime = 0;
  SetProfileCoordinateRange(0, nx - 1);
  UpdateProfileRangeFromCoordinates(false);
  Header.DistanceDimension = " ";
  Header.TimeDimension = " ";
  Header.XAxisName = "X_Coeff.";
  Header.YAxisName = "Y_Coeff.";
}

// Prefers the work trace of the caller. Otherwise own holds the allocated buffer, so it must
// outlive every use of the returned pointer.
float* Buffer(TTwoDStepArgs& args, std::unique_ptr<TSampleArray>& own) {
  if (args.WorkTrace) return args.WorkTrace;
  own = std::make_unique<TSampleArray>();
  return own->data();
}

// Runs the messages at each 50th written trace, or at once when stop is set. Stop is a reference,
// so a flag raised while messages run is seen by the test after them, and the header count is then
// cut to the traces really written.
void QuietTick(std::int32_t written, bool& stop) {
  if (written % kProgressStep != 0 && !stop) return;
  ProcessingStatus.ProcessMessages();
  if (stop) Header.TraceCount = written;
}

} // namespace

void WalshSpectrum2D(TTwoDStepArgs& args, bool showProgress) {
  // Written as a negated comparison so that a NaN increment is refused as well as zero and
  // negative ones.
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  // The rounded window goes back into args because RecordAppliedStep receives them; WalshFilter2D
  // later takes its window from the applied step's options.
  args.Option1 = std::max(platform::Round32(args.FilterValue1), 1);
  args.Option2 = std::min(platform::Round32(args.FilterValue2), Header.TraceCount);
  args.Option3 = platform::Round32(args.FilterValue3);
  args.Option4 = platform::Round32(args.FilterValue4);
  float spare = 0, df = 0, dk = 0, dt = 0;
  std::int32_t nx = 0, ny = 0;
  TFkArray& a = FkWork.FkWorkArray;
  ReadSectionIntoWalshArray(args.Option1, args.Option2, args.Option3, args.Option4, 0, spare, df, dk, dt, nx,
                            ny, a, stop, args.Memo, FkFilterStep.FkSectionTaper, kFkReadPlain, showProgress);
  if (stop) return;
  // Must follow the read, which still needs the header of the input profile. From here on Header
  // describes nx traces of ny samples, the padded counts and not the window typed by the user.
  SetCoefficientHeader(nx, ny);
  if (showProgress) {
    ProcessingStatus.ProgressBar1.SetMax(nx);
    ProcessingStatus.ProgressBar1.SetPosition(0);
    ProcessingStatus.ProgressBar1.SetStep(kProgressStep);
  }
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  std::unique_ptr<TSampleArray> own;
  float* out = Buffer(args, own);
  // Traces and samples count from 1 while the array counts from 0, so coefficient (0, 0) becomes
  // sample 1 of trace 1.
  for (std::int32_t p = 1; p <= nx; ++p) {
    for (std::int32_t q = 1; q <= ny; ++q)
      out[q] = a(p - 1, q - 1);
    FillSyntheticTraceHeader(p);
    WriteStepOutputTrace(files, out, stop);
    if (showProgress)
      ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage,
                          files.InputSamples, ny, out);
    else
      QuietTick(files.Written, stop);
    if (stop) break;
  }
  RecordAppliedStep(args);
  CommitStepOutput(files);
}

// Builds the closed polygon in grid positions if asked, fills the mask grid from it and scales
// each coefficient. Note that ny comes before nx in the parameters. With Build set, EditValueCount
// is one higher on return because of the closing vertex.
void ApplyWalshPolygonMask(TFkArray& FkWorkArray, std::int32_t& ny, std::int32_t& nx, bool Build,
                           std::int32_t HalfWidthTraces, std::int32_t HalfWidthRows, std::int32_t TaperType,
                           bool RejectInside, float Increment, double Origin) {
  TEditValueTable& t = EditValueTable;
  auto& columns = t.EditCurveTraceIndex[0];
  auto& rows = t.EditCurveTraceIndex[1];
  if (Build) {
    std::fill(columns.begin(), columns.end(), 0);
    std::fill(rows.begin(), rows.end(), 0);
    // Keeps one table entry free for the closing vertex written at index EditValueCount.
    t.EditValueCount = std::clamp(t.EditValueCount, 0, kEditValueCapacity - 1);
    for (std::int32_t i = 0; i < t.EditValueCount; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      columns[k] = std::clamp(t.EditValueTraceNumbers[k], 1, nx);
      // With origin 100, increment 2 and time 120 the row is (120 - 100) / 2 = 10. An increment of
      // 0 would divide by zero, so it gives row 1.
      const double row = Increment != 0 ? (t.EditValueTimes[k] - Origin) / Increment : 1.0;
      rows[k] = std::clamp(platform::Round32(row), 1, ny);
    }
    // The copy of vertex 1 closes the outline. With an empty table the cleared entries are 0,
    // outside the valid positions, and become the single vertex (1, 1).
    const std::size_t last = static_cast<std::size_t>(t.EditValueCount);
    columns[last] = columns[0] == 0 ? 1 : columns[0];
    rows[last] = rows[0] == 0 ? 1 : rows[0];
    t.EditValueTraceNumbers[last] = t.EditValueTraceNumbers[0];
    t.EditValueTimes[last] = t.EditValueTimes[0];
    ++t.EditValueCount;
  }
  TPolygonMaskGlobals& m = PolygonMask;
  if (m.FkMaskGrid.Create(0, nx + 1, 0, ny + 1) && m.FkTaperGrid.Create(0, nx + 1, 0, ny + 1)) {
    std::int32_t vertices = t.EditValueCount;
    FillPolygonMaskGrid(nx, ny, TaperType, HalfWidthRows, HalfWidthTraces, !RejectInside,
                        static_cast<std::int16_t>(kMaskPassValue), vertices);
    // The mask is scaled to 255: a grid value of 255 keeps a coefficient, 0 clears it and 51
    // leaves a fifth of it.
    for (std::int32_t x = 1; x <= nx; ++x)
      for (std::int32_t y = 1; y <= ny; ++y)
        FkWorkArray(x - 1, y - 1) *= m.FkMaskGrid(x, y) / 255.0f;
  }
  m.FkMaskGrid.Release();
  m.FkTaperGrid.Release();
}

void WalshFilter2D(TTwoDStepArgs& args, bool SliceMode, std::int32_t LastSample, std::int32_t FirstSample,
                   std::int32_t LastTrace, std::int32_t FirstTrace, std::int32_t nx, std::int32_t ny,
                   double& StartTime, float& TimeIncrement) {
  if (!(TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  TFkArray& a = FkWork.FkWorkArray;
  // A slice is filtered back into the names its filter loop gave, from the
  // slice profile itself: the profile the user loaded is no part of it.
  const THeaderGlobals sliceHeader = Header;
  const TProfileRangeGlobals sliceRange = ProfileRange;
  const std::string sliceOutput = TraceIo.OutputDataFileName;
  if (SliceMode) {
    // The window is set on a copy, so the taper half-widths in filter values 1 and 2 of args
    // survive for the mask below.
    TTwoDStepArgs whole = args;
    whole.FilterValue1 = 1;
    whole.FilterValue2 = static_cast<float>(nx);
    whole.FilterValue3 = 1;
    whole.FilterValue4 = static_cast<float>(ny);
    WalshSpectrum2D(whole, false);
    if (stop) return;
    // The slice's own counts are replaced by those of the coefficient profile, which match the
    // array just filled.
    nx = Header.TraceCount;
    ny = Header.SamplesPerTrace;
    // The polygon was drawn on the coefficient profile of the first slice:
    // its rows are read on the coefficient axis, not on the slice's.
    StartTime = Header.StartTime;
    TimeIncrement = Header.TimeIncrement;
  }
  if (!HoldsCoefficients(a, nx, ny)) {
    platform::ShowErrorOk(kNoCoefficientsMessage);
    stop = true;
    return;
  }
  ApplyWalshPolygonMask(a, ny, nx, true, platform::Round32(args.FilterValue2),
                        platform::Round32(args.FilterValue1), args.Option4, args.Option3 != 0, TimeIncrement,
                        StartTime);
  // Takes off the closing vertex again. Four drawn vertices become five inside the mask routine
  // and four here; without this the polygon would grow by one with every slice.
  EditValueTable.EditValueCount = std::max(EditValueTable.EditValueCount - 1, 0);
  Header.TraceCount = nx;
  Header.SamplesPerTrace = ny;
  std::unique_ptr<TSampleArray> own;
  float* out = Buffer(args, own);
  bool writeFailed = false;
  RewriteSpectrumTraces(
      nx, out,
      [&](std::int32_t p, float* trace) {
        for (std::int32_t q = 1; q <= ny; ++q)
          trace[q] = a(p - 1, q - 1);
      },
      writeFailed);
  // The polygon is dropped after a single profile but kept in slice mode, where the following
  // slices need it.
  if (!SliceMode) {
    if (FkFilterStep.ReplotDataAnalysis) FkFilterStep.ReplotDataAnalysis();
    EditValueTable.EditValueCount = 0;
  }
  if (SliceMode) {
    // The spectrum run has turned the globals into those of a coefficient profile; the window must
    // be written with the slice's header, range and output name.
    Header = sliceHeader;
    ProfileRange = sliceRange;
    TraceIo.OutputDataFileName = sliceOutput;
  } else {
    if (ProjectNameInputs.SavedInputDataFileName.empty()) {
      platform::ShowErrorOk(kNoCoefficientsMessage);
      stop = true;
      return;
    }
    RestoreOriginalInputFile();
    if (Header.HeaderReadFailed) {
      stop = true;
      return;
    }
    MakeProcessedFileName();
  }
  if (RefuseOutputOverInput(stop)) return;
  // The array holds filtered samples after this, no longer coefficients.
  TransformWalsh2D(a, nx, ny, true);
  if (stop) return;

  // Both describe the records of the input file, so they are taken before SetFilteredWindowHeader
  // adapts the header to the window.
  const std::int32_t inputFormat = Header.DataFormatCode;
  const std::int32_t inputSamples = Header.SamplesPerTrace;
  if (!SliceMode) {
    ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
    ProcessingStatus.ProgressBar1.SetPosition(0);
    ProcessingStatus.ProgressBar1.SetStep(kProgressStep);
  }
  SetOutputDriveNumber();
  SetFilteredWindowHeader(FirstTrace, LastTrace, FirstSample, LastSample);
  TFilterOutput o;
  o.Target = TraceIo.OutputDataFileName;
  o.ShowProgress = !SliceMode;
  // Position (1, 1) of the window is array element (0, 0). Positions beyond the transformed array
  // are answered with 0 instead of reading past its bounds.
  const bool written = WriteFilteredTraces(
      args, o, std::max<std::int32_t>(FirstTrace, 1), inputFormat, inputSamples,
      [&](std::int32_t k, std::int32_t r) { return (k <= nx && r <= ny) ? a(k - 1, r - 1) : 0.0f; });
  if (written) {
    // The slice filter records the step once, for the whole 3D file.
    if (!SliceMode) RecordAppliedStep(args);
    CommitFilteredOutput(o);
  }
  // A further filter run needs a newly computed spectrum, since the contents have been transformed
  // back.
  a.Release();
}

void AddWalshFilterRoutines(TTwoDRoutineTable& table) {
  table.Routines["WalshSpectrum2D"] = [](TTwoDStepArgs& a) { WalshSpectrum2D(a, true); };
  // Options[0..3] are the window recorded by the spectrum step, passed in reverse because the
  // parameters run from last sample to first trace. The remembered start time and increment go in
  // by reference.
  table.Routines["WalshFilter2D"] = [](TTwoDStepArgs& a) {
    TTraceEditDispatcherGlobals& d = TraceEditDispatcher;
    const TProcessingStepRecord& window = StepGlobals.AppliedProcessingStep;
    WalshFilter2D(a, false, window.Options[3], window.Options[2], window.Options[1], window.Options[0],
                  d.RememberedTraceCount, d.RememberedSampleCount, d.RememberedStartTime,
                  d.RememberedTimeIncrement);
  };
}
