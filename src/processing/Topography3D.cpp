#include "processing/Topography3D.h"

#include "base/NumericRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/MigrationVelocities.h"
#include "processing/SectionWork.h"
#include "processing/SurfaceElevationIndex.h"
#include "processing/TwoDStepFrame.h"
#include "processing/Volume3DLines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::size_t U(std::int64_t i) { return static_cast<std::size_t>(i); }

struct TPoint {
  double X = 0, Y = 0;
};

// Trace n of line m from the profile geometry of the parameter file: along
// the profile direction from its start, lines across it by the line
// increment; a line that runs obliquely in the plane follows its angle.
TPoint GeometryPoint(std::int32_t n, std::int32_t m) {
  const THeaderGlobals& h = Header;
  const bool alongY = !h.ProfileDirection.empty() && (h.ProfileDirection[0] == 'Y' || h.ProfileDirection[0] == 'y');
  const double ti = h.TraceIncrement, li = h.LineIncrement;
  const double alongStart = alongY ? h.YStart : h.XStart, alongEnd = alongY ? h.YEnd : h.XEnd;
  const double crossStart = alongY ? h.XStart : h.YStart, crossEnd = alongY ? h.XEnd : h.YEnd;
  double along = alongStart + (n - 1) * ti, cross = crossStart + (m - 1) * li;
  const double da = alongEnd - alongStart, dc = crossEnd - crossStart;
  if (Header.DataType != 3 && da != 0 && dc != 0) {
    const double u = VectorAngle(dc, da);
    along = alongStart + std::cos(u) * (n - 1) * ti;
    cross = crossStart + std::sin(u) * (n - 1) * ti;
  }
  return alongY ? TPoint{cross, along} : TPoint{along, cross};
}

struct TPlan {
  float V = 0;
  double Zd = 0, TMax = 0, TMin = 0;
  std::int32_t E = 0;
};

} // namespace

void Correct3DTopography(TTwoDStepArgs& a) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = a.Cancel;
  const TStepGlobals& g = StepGlobals;
  const bool headerXY = a.Option1 == 1, headerZ = a.Option2 == 1, squared = a.Option3 == 1, depths = a.Option4 == 1;
  const bool noShift = g.StepOption7 == 1, manualZ = g.StepOption8 == 1;
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  TPlan p;
  p.V = a.FilterValue4 * factor;
  if (!(p.V > 0)) {
    platform::ShowErrorOk("velocity <= 0");
    stop = true;
    return;
  }
  if (RefuseOutputOverInput(stop)) return;
  SaveHeaderState();
  if (g.StepOption5 == 1 &&
      std::fabs(ProfileRange.ProfileCrossEnd - ProfileRange.ProfileCrossStart) >
          0.01 * std::fabs(ProfileRange.ProfileStart - ProfileRange.ProfileEnd)) {
    platform::ShowWarning("projection only possible for lines strictly orientated into x- or y-direction");
    StepGlobals.StepOption5 = 0;
  }
  TTopographyTable table;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  const std::string& topography = ProjectNameInputs.TopographyFileName;
  if (!headerZ) {
    if (!ReadTopographyTable(topography, false, table, stop)) return;
    for (float& x : table.X) x -= a.FilterValue1;
    for (float& y : table.Y) y -= a.FilterValue2;
    const auto [lo, hi] = std::minmax_element(table.Z.begin(), table.Z.end());
    double zMax = *hi;
    if (manualZ) zMax = a.FilterValue3;
    p.Zd = zMax;
    p.TMax = 2 * zMax / p.V;
    p.TMin = 2 * static_cast<double>(*lo) / p.V;
  }
  if (!OpenStepFiles(files, stop)) return;
  // The passes read in order and the output is written in order.
  files.Input.UseBlockBuffer(1 << 20);
  const std::int32_t traces = std::max(Header.TraceCount, 0), saved = files.InputSamples;
  if (headerZ) {
    double shotMax = -1e30, shotMin = 1e30, recMax = -1e30, recMin = 1e30;
    for (std::int32_t k = 1; k <= traces; ++k) {
      if (!ReadTraceOrDiscard(files, k, stop)) return;
      const TTraceHeaderRecord& h = TraceIo.TraceHeader();
      shotMax = std::max<double>(shotMax, h.ShotZ), shotMin = std::min<double>(shotMin, h.ShotZ);
      recMax = std::max<double>(recMax, h.ReceiverZ), recMin = std::min<double>(recMin, h.ReceiverZ);
    }
    p.Zd = manualZ ? a.FilterValue3 : (shotMax + recMax) / 2;
    p.TMax = 2 * p.Zd / p.V;
    p.TMin = (shotMin + recMin) / p.V;
  }
  if (p.TMax - p.TMin > 0) {
    p.E = static_cast<std::int32_t>(std::clamp<std::int64_t>(platform::Round((p.TMax - p.TMin) / Header.TimeIncrement), 0, kMaxSamples));
  } else if (!headerZ) {
    platform::ShowErrorOk("topography values not correct -please check topography file " + topography);
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  if (noShift) p.E = 0;
  std::int32_t samples = saved + p.E;
  if (samples > kMaxSamples) {
    platform::ShowWarning("max. number of samples " + std::to_string(kMaxSamples) + " reached");
    samples = kMaxSamples;
  }
  if (static_cast<std::int32_t>(table.X.size()) == kMaxTopographyPoints)
    platform::ShowWarning("max. number of topography values " + std::to_string(kMaxTopographyPoints) + " reached");
  // The output's records have the new length.
  files.Output.Close();
  files.Output.IOResult();
  Header.SamplesPerTrace = samples;
  files.OutputRecordLength = TraceRecordLength();
  files.Output.Assign(files.OutputScratchName);
  if (!files.Output.Create(files.OutputRecordLength)) {
    files.Output.IOResult();
    platform::ShowErrorOk("error during opening outputdatafile " + TraceIo.OutputDataFileName);
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  files.Output.UseBlockBuffer(1 << 20);
  ProcessingStatus.ProgressBar1.SetMax(traces);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  std::vector<float> in(U(kMaxSamples) + 1, 0.0f), out(U(kMaxSamples) + 1, 0.0f);
  const TSurfaceElevationIndex surface(table);
  std::int32_t inLine = 0, lastEnsemble = 0;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      break;
    }
    std::copy_n(TraceIo.TraceSamples.begin(), U(saved) + 1, in.begin());
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    inLine = k == 1 || h.EnsembleNumber != lastEnsemble ? 1 : inLine + 1;
    lastEnsemble = h.EnsembleNumber;
    TPoint shot, receiver;
    if (headerXY) {
      shot = {h.ShotX, h.ShotY};
      receiver = {h.ReceiverX, h.ReceiverY};
    } else {
      const TPoint at = Header.DataType == 3 ? GeometryPoint(inLine, h.EnsembleNumber) : GeometryPoint(k, 1);
      receiver = at;
      shot = Header.DataType == 1 ? TPoint{Header.ShotPosition, Header.ShotLateralOffset} : at;
    }
    double z = static_cast<double>(h.ReceiverZ) + h.ShotZ;
    if (!headerZ) {
      const float atReceiver = surface.Elevation(receiver.X, receiver.Y, squared);
      const bool same = shot.X == receiver.X && shot.Y == receiver.Y;
      z = static_cast<double>(atReceiver) + (same ? atReceiver : surface.Elevation(shot.X, shot.Y, squared));
    }
    const double t = z / p.V;
    std::int32_t s = 0;
    if (!noShift) {
      s = static_cast<std::int32_t>(
          platform::Round((depths ? p.TMax - t : t - p.TMin) / Header.TimeIncrement));
      h.ReceiverZ = h.ShotZ = p.Zd;
    }
    for (std::int32_t i = 1; i <= samples; ++i) {
      const std::int64_t j = static_cast<std::int64_t>(i) + s - p.E;
      out[U(i)] = j >= 1 && j <= saved ? in[U(j)] : 0.0f;
    }
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, a.Memo, a.InputImage, a.OutputImage, saved, samples, out.data());
    if (stop) break;
  }
  RecordAppliedStep(a.StepName, a.Option1, a.Option2, a.Option3, a.Option4, a.FilterValue1, a.FilterValue2,
                    static_cast<float>(p.Zd), a.FilterValue4);
  if (!CommitStepOutput(files)) stop = true;
}

void AddTopography3DRoutines(TTwoDRoutineTable& table) { table.Routines["Correct3DTopography"] = Correct3DTopography; }
