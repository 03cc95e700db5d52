/*
 * Turns the options of the scan tool into a 3D data file: it imports the scans, fits the trace
 * increment to the scan increment and runs a list of processing steps, either on each part before
 * the merge or on the merged file. Start3DScanClick drives the run, BuildScanPartFlow picks the
 * steps and RunScanFlow executes them. The stages hand data on through files and through the
 * shared globals Header, Scan3D and Kor3DScanControls, so the parameter file of a part has to be
 * read into Header before its steps are built. A stage that fails ends the run with false.
 */
#include "fixedarray/Scan3DRun.h"

#include "base/NumberText.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "fixedarray/Scan3DImport.h"
#include "fixedarray/Scan3DMerge.h"
#include "fixedarray/Scan3DSettings.h"
#include "fixedarray/ScanHeaderLoan.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "volume3d/Volume3DState.h"

#include <algorithm>
#include <cmath>

// First replaces ti by li / d, where d is the nearest whole ratio, then compares the scan lengths
// with the map extents. With li 0.5 and ti 0.06 the ratio 8.33 gives d = 8 and ti = 0.0625. A ti
// that is zero or negative leaves everything unchanged.
void CheckScanGridSize(double li, double& ti, TScanCounts& n) {
  if (!(ti > 0)) return;
  // The lower limit of 1 matters when ti is more than twice li: the ratio would round to 0 and li
  // / d would become infinite.
  const std::int32_t d = std::max(1, platform::Round32(li / ti));
  if (li != d * ti) ti = li / d;
  const double xMap = (n.NY - 1) * li, xScan = (n.TX - 1) * ti;
  const double yMap = (n.NX - 1) * li, yScan = (n.TY - 1) * ti;
  // The y-scans stand side by side along x, so NY gives the x extent of the map and TX the length
  // of an x-scan. A single scan in either direction ends the check here, because the modulo below
  // would divide by zero.
  if ((xMap == xScan && yMap == yScan) || n.NX <= 1 || n.NY <= 1) return;
  const std::int32_t m = platform::Round32((n.NY - 1) * li / ti);
  const std::int32_t k = platform::Round32((n.NX - 1) * li / ti);
  // Cutting m down to a multiple of NY - 1 leaves a whole number of trace steps between
  // neighbouring y-scans. With NY = 11, li 0.5 and ti 0.0625, m is 80 and tx becomes 81.
  const std::int32_t tx = m - m % (n.NY - 1) + 1;
  const std::int32_t ty = k - k % (n.NX - 1) + 1;
  if (tx == n.TX && ty == n.TY) return;
  if (platform::MessageDlg("traces per x and/or y-scan differ from the calculated 3D-map size derived from the "
                           "number of x- and y-scans and the scan increment - take over new values?",
                           platform::TMsgDlgType::Confirmation, platform::mbOKCancel) == platform::mrOk) {
    n.TX = tx;
    n.TY = ty;
  }
}

namespace {

// Filter values that a caller leaves out are zero, since a shorter initialiser list fills the rest
// of the array with zeros.
TInnerFlowStep Step(const char* name, std::int32_t dialogCode, std::array<float, 4> values = {}) {
  TInnerFlowStep s;
  s.Name = name;
  s.DialogCode = dialogCode;
  s.FilterValues = values;
  return s;
}

// Starts v at the fallback, cut to a whole number, so that a text without a number can leave it
// standing.
float EditInt(const TImportControl& edit, float fallback) {
  std::int32_t v = static_cast<std::int32_t>(fallback);
  TextToInteger(edit.Text, v);
  return static_cast<float>(v);
}

// Moves the step at index from to index to (to < from).
void MoveBefore(std::vector<TInnerFlowStep>& steps, std::size_t from, std::size_t to) {
  if (from <= to || from >= steps.size()) return;
  // A copy is needed because erase shifts the elements. As to lies before from, the erase does not
  // disturb the target index: moving 3 to 1 turns A B C D into A D B C.
  const TInnerFlowStep s = steps[from];
  steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(from));
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(to), s);
}

} // namespace

// Appends the steps in the default order and afterwards moves dewow or gain forward if its panel
// stands higher in the dialog. Header must already describe this part. Besides te and the counts,
// it writes the compress factors back to Scan3D when they are below 1.
std::vector<TInnerFlowStep> BuildScanPartFlow(const TScanFlowContext& x, double& te, TScanCounts& counts) {
  const TKor3DScanControls& c = Kor3DScanControls;
  TScan3DGlobals& g = Scan3D;
  const int a = c.DataAcquisitionType.ItemIndex;
  const int f = c.DataFormatRadioGroup.ItemIndex;
  const float start = static_cast<float>(Header.StartTime);
  const float dt = Header.TimeIncrement;
  // The time of the last sample, one increment short of SamplesPerTrace * dt: 512 samples at 0.1
  // from start 0 end at 51.1.
  const float tEnd = start + static_cast<float>(Header.SamplesPerTrace - 1) * dt;
  std::vector<TInnerFlowStep> s;
  te = x.TraceIncrement;
  if (c.CompressInTimeDirection.Checked) {
    g.ScanTimeCompressFactor = std::max(g.ScanTimeCompressFactor, 1);
    s.push_back(Step("compress", 0, {1, static_cast<float>(g.ScanTimeCompressFactor), 1, 1}));
  }
  if (c.CompressInScanDirection.Checked) {
    g.ScanCompressFactor = std::max(g.ScanCompressFactor, 1);
    s.push_back(Step("compress 3D-file", 0, {static_cast<float>(g.ScanCompressFactor), 1, 1, 1}));
    // Compression widens the spacing of the traces, and the expansion at the end has to work from
    // the widened value: ti 0.05 with factor 2 gives te 0.1.
    te *= g.ScanCompressFactor;
  }
  if (c.SubtractDCShift.Checked) s.push_back(Step("subtract-DC-shift", 0, {start, start + Header.TimeRange}));
  // Remembers where the static correction begins. It may consist of two steps, and inserting dewow
  // at this index puts it ahead of both.
  std::size_t staticAt = s.size();
  bool haveStatic = false;
  if (c.StaticCorrection.Checked) {
    haveStatic = true;
    if (c.StaticCorrectionGroup.ItemIndex == 1) {
      TInnerFlowStep phase =
          Step("correct max. phase", 10, {0.1f * g.Scan3DMaxValue, 1.5f * Header.NominalFrequency, dt, 0});
      phase.Options = {0, 2, c.StaticCorrectionUseMean.Checked ? 2 : 0, 1};
      s.push_back(phase);
    }
    s.push_back(Step("move starttime", 10));
  }
  if (c.Dewow.Checked && !(Header.NominalFrequency > 0)) {
    // The window comes from the nominal frequency; a window of no length
    // would take every sample for its own mean and leave zeros.
    platform::ShowWarning("subtract-mean(dewow) needs the nominal frequency of the data - the step is left out");
  } else if (c.Dewow.Checked) {
    // The frequency is in MHz, so 1500 / f is one and a half periods in ns: 1000 MHz gives a
    // window of 1.5.
    s.push_back(Step("subtract-mean(dewow)", 0, {1500 / Header.NominalFrequency}));
    // The smaller top is the upper panel, and the upper panel runs first.
    if (haveStatic && c.DewowTop < c.StaticCorrectionTop) MoveBefore(s, s.size() - 1, staticAt);
  }
  if (c.FlipEverySecondScan.Checked && !c.MalaReadBaseline.Checked)
    s.push_back(Step("XFlip-3DFile", 10, {EditInt(c.FlipEverySecondScanEdit, 1)}));
  else if (g.ScanAutoFlip)
    s.push_back(Step("XFlip-3DFile", 10, {3}));
  if (c.TimeCut.Checked) s.push_back(Step("time cut", 10, {g.ScanTimeCutRange}));
  if (c.BackgroundRemoval.Checked) {
    TInnerFlowStep b = Step("background removal", 0,
                            {start, tEnd, static_cast<float>(ProfileRange.ProfileStart),
                             static_cast<float>(ProfileRange.ProfileStart +
                                                (Header.TraceCount - 1) * static_cast<double>(x.TraceIncrement))});
    b.Options[0] = c.BackgroundGroup.ItemIndex;
    s.push_back(b);
  }
  if (c.Bandpassbutterworth.Checked) {
    TInnerFlowStep b = Step("bandpassfrequency", 0, {0, g.ScanBandpassLow, g.ScanBandpassHigh, 0});
    b.Options[0] = 2;
    b.Options[1] = 2;
    s.push_back(b);
  }
  if (c.SubAverage.Checked)
    s.push_back(Step("subtracting average", 0, {static_cast<float>(g.ScanAverageTraces), start, tEnd}));
  const std::size_t migrationAt = s.size();
  bool haveMigration = false;
  if (c.Migration.Checked) {
    haveMigration = true;
    const int kind = c.MigrationRadioGroup.ItemIndex;
    TInnerFlowStep m;
    // Index 1, and any index other than 0 and 2, ends in the 3D migration of the last branch.
    if (kind == 0) {
      m = Step("fk migration (Stolt)", 0, {1, Settings.PlotVelocity, 0, Header.TimeRange});
      m.Options[0] = 1;
    } else if (kind == 2) {
      m = Step("Kirchhoff migration", 0, {40, Settings.PlotVelocity, 0, Header.TimeRange});
      m.Options[0] = 1;
    } else {
      m = Step("3D-fk migration", 0, {1, Settings.PlotVelocity});
    }
    s.push_back(m);
  }
  if (c.Gain.Checked) {
    s.push_back(Step("gain function", 10, {g.ScanGainStartTime, g.ScanGainLinear, g.ScanGainDamping, g.ScanGainMax}));
    if (haveMigration && c.GainTop < c.MigrationTop) MoveBefore(s, s.size() - 1, migrationAt);
  }
  if (x.Part > x.FirstPart && Header.SamplesPerTrace != x.PreviousSamples) {
    // A later part is cut to the time range of the previous one so that both can be merged. The
    // range counts from zero after a static correction; otherwise the axis still begins at start,
    // which is added.
    float range = static_cast<float>(x.PreviousSamples - 1) * dt;
    if (!c.StaticCorrection.Checked) range += start;
    s.push_back(Step("time cut", 10, {range}));
  }
  if (x.LineIncrement != te && (c.DifferentLineIncrement.Checked || (a == 2 && f == kScanFormatRd6)) && te > 0) {
    // Fills the gaps between scans: li 0.5 and te 0.1 give k = 5, and 11 scans become 5 * 10 + 1 =
    // 51. The counts come from x.Start and not from counts, so a second part does not expand them
    // again.
    const float k = static_cast<float>(platform::Round32(x.LineIncrement / te));
    s.push_back(Step("expand 3D-file", 0, {1, k}));
    counts.NX = static_cast<std::int32_t>(k) * (x.Start.NX - 1) + 1;
    counts.NY = static_cast<std::int32_t>(k) * (x.Start.NY - 1) + 1;
  }
  return s;
}

namespace {

// Runs steps on DataFileNames[1] into result (data and parameter file);
// false when a step failed or the run was cancelled: nothing is left then.
bool RunScanFlow(const std::vector<TInnerFlowStep>& steps, const std::string& result) {
  const TOuterFlowGuard guard;
  LoadInnerFlow(steps);
  bool stop = false;
  const bool done = RunInnerFlow(result, ParameterFileNameOf(result), stop);
  // Runs after success and failure alike, so the steps of this run do not stay behind in the
  // sequence flow.
  ClearProcessingFlow(StepGlobals.SequenceProcessingFlow);
  return done;
}

// Independent parts use two fixed names that the next run overwrites; the merged file takes the
// manual file name, and part is ignored. The folder is created as a side effect.
std::string ProcessedPartName(int part, bool independent) {
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "PROCDATA");
  platform::CreateDirectories(folder);
  if (!independent) return platform::JoinPath(folder, Scan3D.ManualFileName + ".dat");
  return platform::JoinPath(folder, part == 1 ? "Scan3DFileX.dat" : "Scan3DFileY.dat");
}

// Closes the status window on each early return. After a complete run Close is called a second
// time from here.
struct TRunScope {
  ~TRunScope() { ProcessingStatus.Close(); }
};

} // namespace

bool Start3DScanClick() {
  TKor3DScanControls& c = Kor3DScanControls;
  TScan3DGlobals& g = Scan3D;
  // Types: 0 only x-scans, 1 only y-scans, 2 both, 3 x-scans and 4 y-scans with two polarizations.
  // Both indices are read once and hold for the whole run.
  const int a = c.DataAcquisitionType.ItemIndex;
  const int f = c.DataFormatRadioGroup.ItemIndex;
  TScanHeaderLoan loan;
  // Cleared so that the dx taken below cannot be a leftover from data opened earlier.
  Header.TraceIncrement = 0;
  Volume3DState.ScanToolVolumeLoaded = c.AddXYScansByEnvelope.Checked && c.AddXYScansByEnvelope.Enabled;
  bool error = false;
  ProcessingStatus.CancelRequested = false;
  g.ScanPartSamples = {};
  ImportSettings.ReadStartTime = c.StaticCorrection.Checked && c.StaticCorrectionGroup.ItemIndex == 0;
  const TRunScope scope;
  ProcessingStatus.Show();
  // The edits have to reach the globals before the import, which works with Header and
  // ImportSettings.
  ReadScanParameters();
  ImportScanFiles(error);
  // rfind with position 0 is a test for the first letter only, here for a Y in either case.
  if (!error && f == kScanFormatIdsFixedArray && (a == 0 || a == 3) &&
      UpperCaseAnsi(Header.ProfileDirection).rfind('Y', 0) == 0) {
    platform::ShowError("Y-profiledirection in dt-files found - please use y-scans as acquisition type");
    return false;
  }
  const double dx = Header.TraceIncrement;
  if (!error && Header.LineIncrement == 0) {
    if (a != 2) platform::ShowInformation("scan increment was 0 - has been set to traceincrement");
    Header.LineIncrement = static_cast<float>(dx);
  }
  if (error) return false;
  double li = Header.LineIncrement;
  double ti = dx;
  TScanCounts n = ScanCountsFromControls();
  if (li != dx && c.DifferentLineIncrement.Checked && a == 2) {
    CheckScanGridSize(li, ti, n);
    ShowScanCounts(n);
  }
  ProcessingStatus.Close();
  ProcessingStatus.Show();
  // The two polarizations share one geometry and only one pair of count fields is open for input,
  // so its values are copied to the other direction.
  if (a == 3) {
    n.NY = n.NX;
    n.TY = n.TX;
  } else if (a == 4) {
    n.NX = n.NY;
    n.TX = n.TY;
  }
  ShowScanCounts(n);
  const std::string raw = ScanRawFileName();
  // dx and ti differ here only if CheckScanGridSize has changed ti.
  if (dx != ti && c.DifferentLineIncrement.Checked && a == 2) {
    Header.DataFileNames[1] = raw;
    if (!ReadParameterFileOf(raw)) return false;
    const std::string resampled = ProcessedPartName(1, false);
    if (!RunScanFlow({Step("traceincr-resampling", 10, {static_cast<float>(ti)})}, resampled)) return false;
    // The resampled traces replace the raw file together with their
    // parameter file, so the pair never disagrees.
    const bool copied = ReadParameterFileOf(resampled) &&
                        CopyProfileWithHeader(resampled, raw, ParameterFileNameOf(raw));
    // Both temporary files go before the result is tested, so a failed copy leaves none behind.
    // The merged flow later uses the same name.
    platform::DeleteFile(resampled);
    platform::DeleteFile(ParameterFileNameOf(resampled));
    if (!copied) return false;
  }
  Analyse3DScanFiles(error);
  if (error) return false;
  n = ScanCountsFromControls();
  const bool independent = c.ProcessXYScansIndependently.Checked;
  int first = 1, last = 1;
  // Independent runs visit part 1 for type 0, part 2 for type 1 and both parts otherwise. A merged
  // run has one pass, over the raw file.
  if (independent) {
    first = a == 1 ? 2 : 1;
    last = a == 0 ? 1 : 2;
  } else {
    for (int part = 1; part <= 2; ++part) {
      const std::string name = ScanPartFileName(part);
      g.ScanPartFileNames[static_cast<std::size_t>(part)] = name;
      // A part without a readable parameter file counts as 0 samples.
      g.ScanPartSamples[static_cast<std::size_t>(part)] = ReadParameterFileOf(name) ? Header.SamplesPerTrace : 0;
    }
    Generate3DScanFile(error, false);
    if (error) return false;
  }
  // Kept unchanged as the base for both parts and for restoring the counts at the end.
  const TScanCounts n0 = n;
  if (li != dx && c.DifferentLineIncrement.Checked && f != kScanFormatRd6 && a == 2) {
    if (n.NX <= 1 || n.NY <= 1) {
      platform::ShowInformation("number of x- and y-scans must be greater than 1 - interpolate scan to increment "
                                "will be deactivated");
      c.DifferentLineIncrement.Checked = false;
    } else {
      // Example: 84 traces and 12 y-scans give 83 % 11 = 6, so TX drops to 78 and 77 is 7 * 11.
      // The check for a single scan above keeps the divisor from being zero.
      const std::int32_t r1 = (n.TX - 1) % (n.NY - 1), r2 = (n.TY - 1) % (n.NX - 1);
      if (r1 != 0 || r2 != 0) {
        if (platform::MessageDlg("traces per y-scan and traces per x-scan (-1) must be a multiple of  number of x- "
                                 "and y-scans (-1) - recalculate traces per x- or y-scan?",
                                 platform::TMsgDlgType::Confirmation, platform::mbOKCancel) == platform::mrOk) {
          n.TX -= r1;
          n.TY -= r2;
        } else {
          c.DifferentLineIncrement.Checked = false;
        }
      }
    }
    ShowScanCounts(n);
  }
  std::int32_t ns1 = 0;
  for (int part = first; part <= last; ++part) {
    const std::string name = independent ? ScanPartFileName(part) : ScanRawFileName();
    Header.DataFileNames[1] = name;
    g.ScanPartFileNames[static_cast<std::size_t>(part)] = name;
    if (!ReadParameterFileOf(name)) return false;
    StepGlobals.ProcessingLabel = 0;
    // Fills in a frequency that the parameter file lacks. The call also reads the other edits
    // again, among them line increment and input scaling.
    if (Header.NominalFrequency == 0) ReadScanParameters();
    TScanFlowContext context{part, first, ns1, li, ti, n0};
    double te = ti;
    TScanCounts expanded = n;
    const std::vector<TInnerFlowStep> steps = BuildScanPartFlow(context, te, expanded);
    if (expanded.NX != n.NX || expanded.NY != n.NY) {
      n.NX = expanded.NX;
      n.NY = expanded.NY;
      ShowScanCounts(n);
    }
    // Must be taken before the flow runs, because reading the processed file replaces the header.
    // The next part compares its own unprocessed count with it.
    ns1 = Header.SamplesPerTrace;
    if (!steps.empty()) {
      const std::string processed = ProcessedPartName(part, independent);
      if (!RunScanFlow(steps, processed)) return false;
      g.ScanPartFileNames[static_cast<std::size_t>(part)] = processed;
      if (!ReadParameterFileOf(processed)) return false;
      if (c.CompressInScanDirection.Checked) {
        const std::int32_t k = std::max(g.ScanCompressFactor, 1);
        // Rounds up, as a last incomplete group still gives a trace: 35 traces with factor 2
        // become 18. Starting from n0 keeps the second part from compressing the count twice.
        if (a == 0 || a == 2 || a == 3 || a == 4) n.TX = (n0.TX + k - 1) / k;
        if (a == 1 || a == 2 || a == 4) n.TY = (n0.TY + k - 1) / k;
        ShowScanCounts(n);
      }
    }
    g.ScanPartSamples[static_cast<std::size_t>(part)] = Header.SamplesPerTrace;
  }
  if (independent) {
    Generate3DScanFile(error, Volume3DState.ScanToolVolumeLoaded);
    if (error) return false;
    Header.DataFileNames[1] = Scan3DResultFileName();
    if (Volume3DState.ScanToolVolumeLoaded) Header.DataFileNames[2] = Scan3DEnvelopeFileName();
  } else {
    Header.DataFileNames[1] = g.ScanPartFileNames[1];
  }
  ProcessingStatus.Close();
  Volume3DState.Volume3DInRam[0] = false;
  // The expanded or compressed counts belong to the run only; the fields go back to the values
  // from before it. For rd6 the expanded scan counts stay.
  if ((a == 2 || c.DifferentLineIncrement.Checked) && f != kScanFormatRd6) {
    n.NX = n0.NX;
    n.NY = n0.NY;
  }
  if (c.CompressInScanDirection.Checked) {
    n.TX = n0.TX;
    n.TY = n0.TY;
  }
  ShowScanCounts(n);
  ClearProcessingFlow(StepGlobals.SequenceProcessingFlow);
  // Reached on success only; the early returns destroy the loan without this call.
  loan.Finished();
  return true;
}
