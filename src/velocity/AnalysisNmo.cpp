#include "velocity/AnalysisNmo.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/InnerFlows.h"
#include "velocity/AnalysisModel.h"

#include <algorithm>
#include <cmath>

namespace {

TAnalysisModelGlobals& M() { return AnalysisModel; }

std::string ProjectFile(const char* name) { return platform::JoinPath(Settings.ProjectDirectory, name); }

// The velocities of the correction for every sample: v_rms^2 and v_mean^2
// at two-way time q x dt from the walk down the model, the same for every
// trace of an ensemble; false with the sample where a layer had no positive
// velocity.
struct TSampleVelocities {
  std::vector<double> Rms2, Mean2;
  std::int32_t StoppedAt = 0;
};

double LayerVelocity(std::int32_t k, const TModelUnits& u) {
  ComputeLayerQuantities(k, u);
  return M().ModelLayerVelocity[static_cast<std::size_t>(k)];
}

bool WalkNmoVelocities(std::int32_t steps, double dt, const TModelUnits& u, TSampleVelocities& out) {
  const std::int32_t N = M().ModelNodeCount;
  out.Rms2.assign(static_cast<std::size_t>(steps) + 1, 0.0);
  out.Mean2.assign(static_cast<std::size_t>(steps) + 1, 0.0);
  std::int32_t k = 1;
  double z = 0, s1 = 0, s2 = 0;
  for (std::int32_t n = 1; n <= steps; ++n) {
    const double t0 = n * dt;
    const double v = LayerVelocity(k, u);
    if (!(v > 0)) {
      out.StoppedAt = n;
      return false;
    }
    // The step that reaches a layer bottom still lies in that layer: its
    // velocity joins the sums before the walk enters the next one, so that
    // the RMS velocity at a reflector's t0 is that of the layers above it.
    z += dt * 0.5 * v;
    s2 += v * v * dt;
    s1 += v * dt;
    if (NodeDepth(2 * k) / u.fd <= z && k < N / 2) ++k;
    out.Rms2[static_cast<std::size_t>(n)] = s2 / t0;
    out.Mean2[static_cast<std::size_t>(n)] = (s1 / t0) * (s1 / t0);
  }
  return true;
}

// The direct arrival at straight distance h of a VSP trace: its sample, or
// 0 when the walk does not get there within the trace; -1 after a layer
// without positive velocity.
std::int32_t DirectArrivalSample(double h, std::int32_t ns, double dt, const TModelUnits& u) {
  const std::int32_t N = M().ModelNodeCount;
  std::int32_t k = 1;
  double z = 0;
  for (std::int32_t q = 1; q <= ns; ++q) {
    const double v = LayerVelocity(k, u);
    if (!(v > 0)) return -1;
    z += dt * v;
    if (NodeDepth(2 * k) / u.fd <= z && k < (N + 1) / 2) ++k;
    if (z >= h) return q;
  }
  return 0;
}

// Sample index of a time on the trace's sample grid, 0 outside 1..ns.
inline std::int32_t SampleIndex(double t, double dt, std::int32_t ns) {
  const double s = t / dt;
  if (!(std::fabs(s) < 1e6)) return 0;
  // Halves to the even neighbour, as Round does.
  const auto i = static_cast<std::int32_t>(std::nearbyint(s));
  return i >= 1 && i <= ns ? i : 0;
}

// The corrected trace converted to depth (dz = ModelMaxDepth / (ns - 1),
// mean velocity of the model down to each depth).
void ConvertToDepth(std::vector<float>& trace, std::int32_t ns, double dt, const TModelUnits& u) {
  if (ns < 2) return;
  const double dz = M().ModelMaxDepth / (ns - 1.0);
  std::vector<float> v(static_cast<std::size_t>(ns) + 1, 0.0f), depth(static_cast<std::size_t>(ns) + 1, 0.0f);
  std::int32_t count = M().ModelNodeCount;
  VelocityFunctionFromModel1D(VelocityFunctions.ModelNodeVelocity, M().ModelNodeDepth, count, 1, ns, 0, dz, false,
                              false, v, 1);
  for (std::int32_t i = 1; i <= ns; ++i) {
    const double half = u.fv * v[static_cast<std::size_t>(i)] / 2;
    if (!(half > 0)) continue;
    const double time = (i - 1) * dz / half;
    const double s = (time - Header.StartTime) / dt;
    if (!(std::fabs(s) < 1e9)) continue;
    const auto k = static_cast<std::int64_t>(platform::Trunc(s)) + 1;
    if (k >= 1 && k <= ns) depth[static_cast<std::size_t>(i)] = trace[static_cast<std::size_t>(k)];
  }
  trace.swap(depth);
}

void RemoveProfile(const std::string& dataFile) {
  platform::DeleteFile(dataFile);
  platform::DeleteFile(ParameterFileNameOf(dataFile));
}

} // namespace

std::string NmoCorrectedEnsembleFile() { return ProjectFile("DUMMY.DAT"); }
std::string AdjacentStackFile() { return ProjectFile("DUMMYDA1.DAT"); }
std::string UpgoingEnsembleFile() { return ProjectFile("DUMMYUP.DAT"); }

bool FilterUpgoingWaves() {
  const std::string ensemble = Header.DataFileNames[8];
  if (ensemble.empty()) return false;
  Header.DataFileNames[1] = ensemble;
  Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(ensemble);
  ReadFileHeaderRecord(1, 0, 3);
  bool stop = false, done = false;
  {
    // The whole ensemble as one part, the negative wavenumbers kept.
    const TOuterFlowGuard flows;
    LoadInnerFlow({{.Name = "fk filter-lineparts", .Options = {1, Header.TraceCount, 0, 0, 2}}});
    done = RunInnerFlow(UpgoingEnsembleFile(), ProjectFile("DUMMYUP.PAR"), stop);
  }
  Header.DataFileNames[8] = ensemble;
  ReadHeaderOfDataFileKeepDisplay(8);
  return done;
}

bool ApplyNmoCorrection(const std::string& ensembleFile, bool write) {
  auto& m = M();
  auto& out = AnalysisNmo;
  const bool vsp = m.ReflectionType == TReflectionType::Vsp;
  const std::string input = vsp && m.UpgoingOnly ? UpgoingEnsembleFile() : ensembleFile;
  if (input.empty()) return false;
  Header.DataFileNames[8] = input;
  ReadHeaderOfDataFileKeepDisplay(8);
  const std::int32_t ns = Header.SamplesPerTrace;
  out.TraceSamples2.assign(static_cast<std::size_t>(std::max(ns, 0)) + 1, 0.0f);
  out.ProcessedTraces = 0;
  if (Header.HeaderReadFailed || ns < 1 || !(Header.TimeIncrement > 0)) return false;
  const double dt = Header.TimeIncrement;
  const std::int32_t length = TraceRecordLength();
  platform::TBinaryFile in(input);
  if (!in.OpenRead(length)) {
    in.IOResult();
    platform::ShowError("error during opening inputfile");
    return false;
  }
  const std::string target = NmoCorrectedEnsembleFile();
  const std::string scratch = write ? platform::UniqueScratchName(target) : std::string();
  platform::TBinaryFile dummy(scratch);
  if (write && !dummy.Create(length)) {
    dummy.IOResult();
    platform::ShowError("error during opening outputfile " + target);
    return false;
  }
  const TModelUnits u = CurrentModelUnits();
  const std::int32_t traces = Header.TraceCount;
  std::int32_t W = 0, T = 0;
  double taperStep = 0;
  if (vsp) {
    W = static_cast<std::int32_t>(platform::Round(m.CorridorWidth / dt));
    T = static_cast<std::int32_t>(platform::Round(m.CorridorTaper / dt));
    taperStep = T >= 1 ? M_PI / T : 0;
    m.AnalysisFirstTrace = 1;
    m.AnalysisLastTrace = traces;
  }
  TSampleVelocities velocities;
  const std::int32_t steps = ns + static_cast<std::int32_t>(std::max<std::int64_t>(0, platform::Round(Header.StartTime / dt)));
  bool stopped = !vsp && !WalkNmoVelocities(steps, dt, u, velocities);
  // Sample q lies at (q - 1) x dt after the start time: its moveout is that
  // of its own time, so that an event at t0 lands on t0's sample on every
  // trace (and the zero-offset trace stays as it is).
  const double start = Header.StartTime;
  std::vector<double> sampleT0(static_cast<std::size_t>(ns) + 1), sampleRms2(sampleT0.size()),
      sampleMean2(sampleT0.size()), sampleT0Squared(sampleT0.size()), sampleInverseRms2(sampleT0.size()),
      inputPosition(sampleT0.size());
  // Samples before time 0 stay empty.
  std::vector<unsigned char> beforeStart(sampleT0.size(), 0);
  const unsigned char* before = beforeStart.data();
  if (!vsp && !stopped)
    for (std::int32_t q = 1; q <= ns; ++q) {
      const auto k = static_cast<std::size_t>(q);
      const double t0 = (q - 1) * dt + start;
      const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(std::llrint(t0 / dt), 0, steps));
      sampleT0[k] = t0;
      sampleRms2[k] = velocities.Rms2[n];
      sampleMean2[k] = velocities.Mean2[n];
      // Time 0 keeps its sample.
      sampleT0Squared[k] = t0 < 0 ? 0 : t0 * t0;
      beforeStart[k] = t0 < 0 ? 1 : 0;
      sampleInverseRms2[k] = t0 > 0 && sampleRms2[k] > 0 ? 1 / sampleRms2[k] : 0;
    }
  std::vector<double> stack(static_cast<std::size_t>(ns) + 1, 0.0);
  std::vector<float> input1(static_cast<std::size_t>(ns) + 1), trace(static_cast<std::size_t>(ns) + 1);
  std::int32_t count = 0;
  bool failed = false;
  for (std::int32_t j = 1; j <= traces && !stopped && !failed; ++j) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), ns);
    if (TraceIo.TraceReadShort) break;
    if (j < m.AnalysisFirstTrace || j > m.AnalysisLastTrace) continue;
    std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + ns, input1.begin() + 1);
    std::fill(trace.begin(), trace.end(), 0.0f);
    const double x = ProfileRange.ProfileStart - m.AnalysisShotPosition + (j - 1) * static_cast<double>(Header.TraceIncrement);
    double h = (x >= 0 ? 1 : -1) * std::sqrt(x * x + static_cast<double>(Header.SRDistance) * Header.SRDistance);
    if (vsp) {
      const TTraceHeaderRecord& th = TraceIo.TraceHeader();
      const double sz = th.ShotZ, rz = th.ReceiverZ;
      h = std::sqrt((th.ShotX - th.ReceiverX) * (th.ShotX - th.ReceiverX) +
                    (th.ShotY - th.ReceiverY) * (th.ShotY - th.ReceiverY) + (sz - rz) * (sz - rz));
    }
    h /= u.fd;
    if (vsp) {
      const std::int32_t qd = DirectArrivalSample(h, ns, dt, u);
      if (qd < 0) {
        stopped = true;
        break;
      }
      // A receiver the walk never reaches has no direct arrival: it adds a
      // zero trace instead of the previous trace's corridor.
      if (qd > 0) {
        for (std::int32_t q = 1; q <= ns; ++q) {
          float& s = input1[static_cast<std::size_t>(q)];
          if (q <= qd)
            s = 0;
          else if (q <= qd + T)
            s *= static_cast<float>(0.5 - 0.5 * std::cos((q - qd) * taperStep));
          else if (W > 0 && q >= qd + W)
            s = 0;
          const std::int32_t from = SampleIndex((q - qd) * dt, dt, ns);
          if (from > 0) trace[static_cast<std::size_t>(q)] = input1[static_cast<std::size_t>(from)];
        }
      }
    } else {
      const double hh = h * h;
      const float* from = input1.data();
      float* to = trace.data();
      if (m.LongOffsetApproximation) {
        for (std::int32_t q = 1; q <= ns; ++q) {
          const double t0 = sampleT0[static_cast<std::size_t>(q)];
          if (t0 <= 0) {
            if (t0 == 0) to[q] = from[q];
            continue;
          }
          const double rms2 = sampleRms2[static_cast<std::size_t>(q)], mean2 = sampleMean2[static_cast<std::size_t>(q)];
          double t2;
          if (mean2 > 0) {
            const double G = rms2 / mean2 - 1;
            t2 = (t0 * t0 + hh / mean2) / (hh * G / ((G + 1) * t0 * t0 * mean2) + 1);
          } else {
            t2 = rms2 > 0 ? t0 * t0 + hh / rms2 : t0 * t0;
          }
          const std::int32_t k = SampleIndex((t2 > 0 ? std::sqrt(t2) : 0) - start + dt, dt, ns);
          if (k > 0) to[q] = from[k];
        }
      } else {
        // t^2 = t0^2 + h^2 / v_rms^2 with the squares and reciprocals of
        // every sample made once per ensemble; the input sample of every
        // output sample is found in one pass the compiler can vectorise,
        // then taken over in a second.
        const double* t0sq = sampleT0Squared.data();
        const double* inv = sampleInverseRms2.data();
        const double shift = 1 - start / dt, perSample = 1 / dt;
        double* at = inputPosition.data();
        for (std::int32_t q = 1; q <= ns; ++q) at[q] = std::sqrt(t0sq[q] + hh * inv[q]) * perSample + shift;
        // Adding and taking away 1.5 x 2^52 leaves the nearest whole number,
        // halves to the even one (as Round), without a call.
        constexpr double kShift = 6755399441055744.0;
        for (std::int32_t q = 1; q <= ns; ++q) {
          const double s = at[q];
          if (!(s < 1e6) || !(before[q] == 0)) continue;
          const auto k = static_cast<std::int32_t>((s + kShift) - kShift);
          if (k >= 1 && k <= ns) to[q] = from[k];
        }
      }
    }
    if (m.StackConvertToDepth) ConvertToDepth(trace, ns, dt, u);
    for (std::int32_t q = 1; q <= ns; ++q) stack[static_cast<std::size_t>(q)] += trace[static_cast<std::size_t>(q)];
    ++count;
    if (write) WriteTraceRecord(dummy, trace.data(), TraceIo.TraceHeaderRecord, ns, scratch, length, failed);
  }
  in.Close();
  if (stopped) {
    for (std::int32_t q = 1; q <= ns; ++q) out.TraceSamples2[static_cast<std::size_t>(q)] = static_cast<float>(stack[static_cast<std::size_t>(q)]);
    platform::ShowError("velocity <= 0");
    if (write) {
      dummy.Close();
      platform::DeleteFile(scratch);
      RemoveProfile(target);
      out.NmoCorrectedFileName.clear();
    }
    return false;
  }
  out.ProcessedTraces = count;
  for (std::int32_t q = 1; q <= ns; ++q) {
    const double s = stack[static_cast<std::size_t>(q)];
    out.TraceSamples2[static_cast<std::size_t>(q)] = static_cast<float>(count > 1 ? s / (count * 0.5) : s);
  }
  Header.TraceCount = count;
  if (!write) return count > 0;
  dummy.Close();
  if (failed || dummy.IOResult() != 0 || count == 0) {
    platform::DeleteFile(scratch);
    RemoveProfile(target);
    out.NmoCorrectedFileName.clear();
    return false;
  }
  if (m.StackConvertToDepth && ns > 1) {
    Header.TimeIncrement = m.ModelMaxDepth / (ns - 1.0f);
    Header.TimeDimension = Header.DistanceDimension;
    Header.YAxisName = (Settings.AxisLanguage == 1 ? "TIEFE [" : "depth [") + Header.DistanceDimension + "]";
  }
  Header.TraceIncrement = 1;
  SetProfileCoordinateRange(1, count);
  Header.XAxisName = vsp ? "corridor timeshifted" : "normal moveout";
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  const TPairCommit commit = CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName);
  if (commit != TPairCommit::Done) {
    if (commit == TPairCommit::DataFailed) platform::ShowError("error during writing " + target);
    out.NmoCorrectedFileName.clear();
    return false;
  }
  out.NmoCorrectedFileName = target;
  Header.DataFileNames[10] = target;
  return true;
}

bool StackAdjacentEnsembles(const std::vector<std::string>& files) {
  auto& out = AnalysisNmo;
  const std::string target = AdjacentStackFile();
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile file(scratch);
  bool opened = false, failed = false;
  std::int32_t written = 0, ns = 0, length = 0;
  THeaderGlobals first;
  double start = 0;
  for (const std::string& name : files) {
    if (!ApplyNmoCorrection(name, false)) continue;
    if (!opened) {
      ns = Header.SamplesPerTrace;
      length = TraceRecordLength();
      first = Header;
      start = ProfileRange.ProfileStart;
      if (!file.Create(length)) {
        file.IOResult();
        platform::ShowError("error during opening outputfile " + target);
        return false;
      }
      opened = true;
    }
    if (Header.SamplesPerTrace != ns) continue;
    WriteTraceRecord(file, out.TraceSamples2.data(), TraceIo.TraceHeaderRecord, ns, scratch, length, failed);
    if (failed) break;
    ++written;
  }
  if (!opened) return false;
  file.Close();
  if (failed || written == 0) {
    platform::DeleteFile(scratch);
    return false;
  }
  Header = first;
  ProfileRange.ProfileStart = start;
  Header.TraceCount = written;
  Header.TraceIncrement = 1;
  SetProfileCoordinateRange(1, written);
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  if (CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName) != TPairCommit::Done) return false;
  out.AdjacentStackFileName = target;
  Header.DataFileNames[11] = target;
  return true;
}
