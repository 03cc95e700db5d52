/*
 * Shifts each trace in time so that the profile refers to one common elevation, the datum.
 * Correct3DTopography takes elevations from a topography table or from the trace headers, finds
 * the datum and the lowest level, lengthens the traces by the time between them and moves each
 * trace by its own share. Before that, ProjectOntoAxis can put a temporary copy of the input, with
 * new positions, in place of the input; after the output is committed, FinishProjection fits its
 * trace increment and can resample it. The steps share the header, trace and step globals, so
 * their order matters.
 */
#include "processing/Topography3D.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/KeptHeaderGlobals.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/EquidistantTraces.h"
#include "processing/MigrationVelocities.h"
#include "processing/SectionWork.h"
#include "processing/SurfaceElevationIndex.h"
#include "processing/TwoDStepFrame.h"
#include "processing/Volume3DLines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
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
  // A line whose start and end differ in both directions is followed along its slope instead, and
  // the line number m no longer counts. Files of data type 3 keep the grid above, with m choosing
  // the line.
  if (Header.DataType != 3 && da != 0 && dc != 0) {
    const double u = VectorAngle(dc, da);
    along = alongStart + std::cos(u) * (n - 1) * ti;
    cross = crossStart + std::sin(u) * (n - 1) * ti;
  }
  return alongY ? TPoint{cross, along} : TPoint{along, cross};
}

// The figures one run works with. V is the velocity after unit conversion and Zd the datum
// elevation; TMax and TMin are the two-way times of the datum and of the lowest level, and E is
// the number of samples by which the traces grow.
struct TPlan {
  float V = 0;
  double Zd = 0, TMax = 0, TMin = 0;
  std::int32_t E = 0;
};

struct TTracePoints {
  TPoint Shot, Receiver;
};

// The shot and receiver points of input trace k (inLine its place in its
// line of a 3D file) as the correction takes them.
TTracePoints TracePointsOf(const TTraceHeaderRecord& h, std::int32_t k, std::int32_t inLine, bool headerXY) {
  if (headerXY) return {{h.ShotX, h.ShotY}, {h.ReceiverX, h.ReceiverY}};
  // In a data type 3 file the ensemble number serves as the line number; otherwise the file is
  // taken as one line and k counts along it.
  const TPoint at = Header.DataType == 3 ? GeometryPoint(inLine, h.EnsembleNumber) : GeometryPoint(k, 1);
  // Data type 1 has one shot point for the whole file, taken from the header; otherwise shot and
  // receiver share the geometry point.
  return {Header.DataType == 1 ? TPoint{Header.ShotPosition, Header.ShotLateralOffset} : at, at};
}

std::string ProjectFile(const std::string& name) { return Settings.ProjectDirectory + "/" + name; }

// Clears the step option itself, so the correction goes on without a projection and later tests of
// the option see it off.
void DropProjection() {
  platform::ShowError("error during opening dummy topography file - no x-axis project will be done");
  StepGlobals.StepOption5 = 0;
}

// The projection onto the axis before the correction: every input trace is
// copied into the temporary profile DUMMYDAT.DAT and its position along the
// axis and elevation go to ASCII/dummy_topography.txt (with the point 0 of
// the trace nearest it when no trace lies there); the temporary profile's
// traces then get the positions of the file header, the elevations along
// the axis and the distances along their path, and the correction reads it
// instead of the input. False when the step stops; projected tells whether
// the correction reads the temporary profile.
bool ProjectOntoAxis(TTwoDStepFiles& files, std::int32_t traces, bool& headerXY, bool headerZ, bool squared,
                     const TSurfaceElevationIndex& surface, bool& stop, bool& projected) {
  projected = false;
  const auto& hooks = TopographyProjectionHooks;
  const std::string text = ProjectFile("ASCII/dummy_topography.txt");
  std::ofstream points(text, std::ios::trunc);
  if (!points || !hooks.HeaderOperation || !hooks.ImportElevations) {
    DropProjection();
    return true;
  }
  const bool yLine = !Header.ProfileDirection.empty() && std::toupper(static_cast<unsigned char>(Header.ProfileDirection[0])) == 'Y';
  const std::string dummy = ProjectFile("DUMMYDAT.DAT"), dummyParameters = ProjectFile("DUMMYDAT.PAR");
  if (!headerXY && Header.DataType == 0) Header.SRDistance = 0;
  platform::TBinaryFile copy(dummy);
  if (!copy.Create(files.InputRecordLength)) {
    copy.IOResult();
    platform::ShowErrorOk("error during opening outputdatafile " + dummy);
    stop = true;
    return false;
  }
  copy.UseBlockBuffer(1 << 20);
  double nearest = 1e300, nearestZ = 0;
  std::int32_t inLine = 0, lastEnsemble = 0;
  bool failed = false;
  for (std::int32_t k = 1; k <= traces && !failed; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      failed = true;
      break;
    }
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    inLine = k == 1 || h.EnsembleNumber != lastEnsemble ? 1 : inLine + 1;
    lastEnsemble = h.EnsembleNumber;
    const TPoint r = TracePointsOf(h, k, inLine, headerXY).Receiver;
    const double along = yLine ? r.Y : r.X;
    const double z = headerZ ? static_cast<double>(h.ReceiverZ) : surface.Elevation(r.X, r.Y, squared);
    points << along << ' ' << z << '\n';
    if (std::fabs(along) < nearest) nearest = std::fabs(along), nearestZ = z;
    WriteTraceRecord(copy, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, files.InputSamples, dummy,
                     files.InputRecordLength, failed);
  }
  copy.Close();
  if (copy.IOResult() != 0) failed = true;
  // Adds the point 0 if no trace lies exactly there: with traces at 2, 3 and 4 it gets the
  // elevation of the one at 2. The 1e300 test skips this when there was no trace.
  if (nearest != 0 && nearest < 1e300) points << 0.0 << ' ' << nearestZ << '\n';
  points.close();
  if (failed || !points) {
    stop = true;
    return false;
  }
  {
    // The temporary profile is described by the input's header; the header
    // operations load it and leave the globals as they were.
    const std::string output = Header.OutputParameterFileName;
    Header.OutputParameterFileName = dummyParameters;
    WriteFileHeaderRecord(false);
    Header.OutputParameterFileName = output;
    const TKeptHeaderGlobals kept;
    Header.ParameterFileName = Header.FourthParameterFileName = dummyParameters;
    const auto run = [&](const std::string& operation, double offset) {
      if (!failed) hooks.HeaderOperation(dummy, operation, offset, failed);
    };
    if (!headerXY) run("fileheader", 0);
    // A line along y has its coordinates exchanged for the import and the distances and exchanged
    // back afterwards; the two calls belong together.
    if (yLine) run("exchange xy-coordinates", 0);
    if (!failed) hooks.ImportElevations(dummy, text, failed);
    run("calculate distancies", ProfileRange.ProfileStart);
    if (yLine) run("exchange xy-coordinates", 0);
  }
  if (failed) {
    stop = true;
    return false;
  }
  // The copy's trace headers now hold the positions, so the correction must take them from there;
  // the caller's flag changes with this one.
  headerXY = true;
  files.Input.Close();
  files.Input.IOResult();
  files.Input.Assign(dummy);
  if (!files.Input.OpenRead(files.InputRecordLength)) {
    files.Input.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + dummy, files.Input));
    stop = true;
    return false;
  }
  files.Input.UseBlockBuffer(1 << 20);
  projected = true;
  return true;
}

// After the projection the output's traces lie at the distances along
// their path: its increment follows from their range, and with option 6
// they are resampled to that increment.
void FinishProjection(TTwoDStepArgs& a, bool equidistant, bool& stop) {
  const std::string output = TraceIo.OutputDataFileName, outputParameters = Header.OutputParameterFileName;
  double lo = 0, hi = 0;
  bool failed = false;
  GetTraceDistanceRange(output, lo, hi, failed);
  const std::int32_t n = Header.TraceCount;
  // 100 traces from 0 to 49.5 give 49.5 / 99 = 0.5; a single trace has no spacing and gets 1.
  Header.TraceIncrement = n < 2 ? 1.0f : static_cast<float>((hi - lo) / (n - 1));
  SetProfileCoordinateRange(ProfileRange.ProfileStart,
                            (n - 1) * static_cast<double>(Header.TraceIncrement) + ProfileRange.ProfileStart);
  WriteFileHeaderRecord(false);
  if (!equidistant || failed) return;
  const std::string input = Header.DataFileNames[1], fourth = Header.FourthParameterFileName;
  const std::string dummy = ProjectFile("DUMMYDAT.DAT");
  // The committed output becomes the input of the resampling and DUMMYDAT.DAT its target, so the
  // projection's copy is overwritten; the correction has finished with it.
  Header.DataFileNames[1] = output;
  Header.ParameterFileName = Header.FourthParameterFileName = outputParameters;
  TraceIo.OutputDataFileName = dummy;
  Header.OutputParameterFileName = ProjectFile("DUMMYDAT.PAR");
  // The output's records are read as its header describes them.
  HeaderState.SavedSamples = 0;
  TTwoDStepArgs step{stop, "make equidist.traces", 0, 0, 0, 0, Header.TraceIncrement, static_cast<float>(lo),
                     static_cast<float>(hi), 0, a.Memo};
  MakeEquidistantTraces(step);
  // The names go back whether or not the resampling stopped; the output's header and data are
  // replaced only when it did not.
  TraceIo.OutputDataFileName = output;
  Header.OutputParameterFileName = outputParameters;
  if (!stop) {
    WriteFileHeaderRecord(false);
    if (!CopyProfileFile(dummy, output, false, 1, 0)) stop = true;
  }
  Header.DataFileNames[1] = input;
  Header.ParameterFileName = Header.FourthParameterFileName = fourth;
}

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
  // The crosswise extent may be at most one hundredth of the length: 0.5 on a line of 100 passes,
  // 2 does not.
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
    // Filter values 1 and 2 are the table's offsets from the profile's coordinates; they have to
    // be taken off before the surface index is built from the table.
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
    // Header elevations are known only after a full pass over the traces. Shot and receiver are
    // followed apart, because a trace's time uses the sum of the two elevations.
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
    // With V 0.5, a datum of 110 and a lowest level of 100, TMax is 440 and TMin 400; at an
    // increment of 0.5 the traces grow by 80 samples.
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
  const TSurfaceElevationIndex surface(table);
  bool useHeaderXY = headerXY, projected = false;
  if (StepGlobals.StepOption5 == 1 && !(headerXY && headerZ) &&
      !ProjectOntoAxis(files, traces, useHeaderXY, headerZ, squared, surface, stop, projected)) {
    DiscardStepOutput(files);
    return;
  }
  // The output's records have the new length.
  files.Output.Close();
  files.Output.IOResult();
  // Changed after the projection, whose temporary profile is described with the input's sample
  // count, and before TraceRecordLength, which depends on it.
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
    const auto [shot, receiver] = TracePointsOf(h, k, inLine, useHeaderXY);
    // The sum of both elevations over V is the two-way time, 2z / V when shot and receiver are at
    // the same height. It is read before the header elevations are replaced below.
    double z = static_cast<double>(h.ReceiverZ) + h.ShotZ;
    if (!headerZ) {
      const float atReceiver = surface.Elevation(receiver.X, receiver.Y, squared);
      const bool same = shot.X == receiver.X && shot.Y == receiver.Y;
      z = static_cast<double>(atReceiver) + (same ? atReceiver : surface.Elevation(shot.X, shot.Y, squared));
    }
    const double t = z / p.V;
    std::int32_t s = 0;
    if (!noShift) {
      // Samples from the lowest level up to this trace; with Option4 set, the difference is taken
      // from TMax instead.
      s = static_cast<std::int32_t>(
          platform::Round((depths ? p.TMax - t : t - p.TMin) / Header.TimeIncrement));
      // The output's headers state the datum, since the traces now refer to it; without a shift
      // they keep their elevations.
      h.ReceiverZ = h.ShotZ = p.Zd;
    }
    for (std::int32_t i = 1; i <= samples; ++i) {
      // Delays the trace by E - s samples. With V 0.5, increment 0.5, datum 110 and lowest level
      // 100, E is 80; a trace at 105 has t = 420 and s = 40, so output sample 41 takes input
      // sample 1. A trace at the datum is not delayed, one at the lowest level by 80. Places with
      // no input sample get 0, and a trace above a datum set by hand loses its first samples.
      const std::int64_t j = static_cast<std::int64_t>(i) + s - p.E;
      out[U(i)] = j >= 1 && j <= saved ? in[U(j)] : 0.0f;
    }
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, a.Memo, a.InputImage, a.OutputImage, saved, samples, out.data());
    if (stop) break;
  }
  // Records what was really used: whether positions came from trace headers, which the projection
  // turns on, and the datum instead of filter value 3.
  RecordAppliedStep(a.StepName, useHeaderXY ? 1 : 0, a.Option2, a.Option3, a.Option4, a.FilterValue1,
                    a.FilterValue2, static_cast<float>(p.Zd), a.FilterValue4);
  // FinishProjection reads and rewrites the committed output, so it must follow a commit that
  // succeeded.
  if (!CommitStepOutput(files)) {
    stop = true;
    return;
  }
  if (projected) FinishProjection(a, StepGlobals.StepOption6 == 1, stop);
}

void AddTopography3DRoutines(TTwoDRoutineTable& table) { table.Routines["Correct3DTopography"] = Correct3DTopography; }
