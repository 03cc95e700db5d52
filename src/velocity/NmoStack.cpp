/*
 * Corrects the traces of ensembles (common midpoint, shot, receiver or offset groups) for moveout
 * and, depending on the mode, stacks them into one trace per ensemble. NmoCorrectAndStack drives a
 * run: it selects an ensemble's traces, finds the velocity function at its position, passes each
 * trace through NmoCorrectTrace, writes to a scratch file and commits it with its parameter file.
 * Header, HeaderState, TraceIo and NmoStack are shared globals which reading a trace or a raster
 * overwrites, so values are taken from them, saved and restored in a strict order. Some modes go
 * through a batch pipeline on workers, the others through a plain loop.
 */
#include "velocity/NmoStack.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "geometry/TraceHeaderOperations.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/EquidistantTraces.h"
#include "processing/TraceLoopWorkers.h"
#include "velocity/TraceRecordHead.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

using platform::Round;

namespace {

// The modes as the code treats them: 0 stacks with the model, 1 is the slant stack over a range of
// velocities, 2 only corrects, 3 shifts traces by random residuals, 4 and 5 stack and correct with
// residual shifts found by correlation, 6 stacks with one constant velocity, 7 inverts the
// correction. The four listed here write one trace per ensemble; the others write one per trace
// read.
bool IsStackMode(std::int32_t m) { return m == 0 || m == 1 || m == 4 || m == 6; }
// Modes 1 and 6 take their velocities from the request, and mode 3 needs none, so these three run
// without any 1D model.
bool UsesModel(std::int32_t m) { return m == 0 || m == 2 || m == 4 || m == 5 || m == 7; }

// The dimensions of a velocity raster, read from its parameter file.
struct TRaster {
  std::string File;
  std::int32_t Traces = 0, Samples = 0, FormatCode = 3, RecordLength = 0;
  double ProfileStart = 0, StartTime = 0;
  float TraceIncrement = 0, TimeIncrement = 0;
  std::string TimeDimension;
  platform::TBinaryFile Data;
};

// Reads the raster's parameter file through the shared header, because the header reader fills
// only globals. Everything needed, including the record length that TraceRecordLength derives from
// that header, must be copied into r before Header and the profile range are put back; afterwards
// they describe the seismic line again. False also for a raster without traces or samples, so
// callers may index sample 1 and clamp to 1..Traces.
bool OpenRaster(TRaster& r) {
  const THeaderGlobals kept = Header;
  const double keptStart = ProfileRange.ProfileStart, keptEnd = ProfileRange.ProfileEnd;
  Header.ParameterFileName = ParameterFileNameOf(r.File);
  ReadFileHeaderRecord(1, 1, 0);
  const bool ok = !Header.HeaderReadFailed;
  r.Traces = Header.TraceCount;
  r.Samples = Header.SamplesPerTrace;
  r.ProfileStart = ProfileRange.ProfileStart;
  r.StartTime = Header.StartTime;
  r.TraceIncrement = Header.TraceIncrement;
  r.TimeIncrement = Header.TimeIncrement;
  r.FormatCode = Header.DataFormatCode;
  r.TimeDimension = Header.TimeDimension;
  r.RecordLength = TraceRecordLength();
  Header = kept;
  ProfileRange.ProfileStart = keptStart;
  ProfileRange.ProfileEnd = keptEnd;
  r.Data.Assign(r.File);
  return ok && r.Traces > 0 && r.Samples > 0 && r.Data.OpenRead(r.RecordLength);
}

bool IsMilliseconds(const std::string& t) { return t == "MSEK" || t == "MSEC" || t == "ms"; }
bool IsMicroseconds(const std::string& t) { return t == "\xB5s"; }

// The mean velocity of every data sample from the raster trace at the
// ensemble position, in distance per data time unit.
void RasterVelocities(TRaster& r, std::int32_t kind, double position, float f, std::vector<float>& vel,
                      std::int32_t ns) {
  std::fill(vel.begin(), vel.end(), 0.0f);
  // The nearest raster trace, counted from 1; positions outside the raster take its first or last
  // trace. With a start of 100 and an increment of 0.5, position 103 gives 6 + 1 = trace 7. An
  // increment of zero means trace 1.
  const std::int64_t k =
      r.TraceIncrement != 0 ? std::clamp<std::int64_t>(Round((position - r.ProfileStart) / r.TraceIncrement) + 1, 1, r.Traces) : 1;
  // The trace reader works by the format and sample count in the shared header, so the raster's
  // own are set for this one read. If the seek fails the raster stays zero, which ends as zero
  // velocities, and NmoCorrectTrace applies no moveout for those.
  const THeaderGlobals kept = Header;
  Header.DataFormatCode = r.FormatCode;
  Header.SamplesPerTrace = r.Samples;
  std::vector<float> raster(static_cast<std::size_t>(r.Samples) + 1, 0.0f);
  if (r.Data.SeekBytes((k - 1) * r.RecordLength)) {
    ReadTraceRecord(r.Data, TraceIo.TraceSamples.data(), r.Samples);
    std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + r.Samples, raster.begin() + 1);
  }
  // From here Header.TimeDimension is again the unit of the seismic data, while r.TimeDimension is
  // that of the raster; the tests below depend on this difference. A permittivity of 9 becomes 0.3
  // / 3 = 0.1.
  Header = kept;
  // A radar raster may hold relative permittivities.
  if (raster[1] >= 1 && (Header.TimeDimension == "ns" || Header.TimeDimension == "ps"))
    for (std::int32_t i = 1; i <= r.Samples; ++i)
      if (raster[static_cast<std::size_t>(i)] > 0) raster[static_cast<std::size_t>(i)] = 0.3f / std::sqrt(raster[static_cast<std::size_t>(i)]);
  const bool depth = r.TimeDimension == "METER";
  // For kind 2 the samples are accumulated from the top down, each replaced by the running
  // velocity, so the loop order matters. Other kinds are used as they are stored. In a depth
  // raster the value goes in multiplied by f and comes out divided by it, which leaves the raster
  // in its own unit.
  if (kind == 2) {
    double t = 0, dt = 0, v = 0, s = 0;
    for (std::int32_t i = 1; i <= r.Samples; ++i) {
      const double value = raster[static_cast<std::size_t>(i)];
      if (depth) {
        AccumulateVelocity(t, dt, v, value * f, r.TimeIncrement, s, 1);
        raster[static_cast<std::size_t>(i)] = static_cast<float>(v / f);
      } else {
        AccumulateVelocityForTimeStep(t, r.TimeIncrement, v, value, s, 1);
        raster[static_cast<std::size_t>(i)] = static_cast<float>(v);
      }
    }
  }
  // A depth raster is turned into time: each depth sample is placed at the two-way time its
  // velocity gives. With an increment of 0.1 and a velocity of 0.1, sample 11 lies at 2 * 10 * 0.1
  // / 0.1 = 20 time units. Samples without a positive velocity have no time and are passed over.
  if (depth) {
    for (std::int32_t k2 = 1; k2 <= r.Samples; ++k2) {
      const double v = raster[static_cast<std::size_t>(k2)] * f;
      if (!(v > 0)) continue;
      const double time = 2 * (k2 - 1) * static_cast<double>(r.TimeIncrement) / v;
      const std::int64_t j = Round((time - HeaderState.SavedStartTime) / HeaderState.SavedTimeIncrement);
      if (j >= 1 && j <= ns) vel[static_cast<std::size_t>(j)] = raster[static_cast<std::size_t>(k2)];
    }
    // Several time samples may fall between two depth samples; these gaps take the velocity above
    // them. Zeros ahead of the first placed value stay zero. Going upwards in j is what carries a
    // value across a gap of any length.
    for (std::int32_t j = 2; j <= ns; ++j)
      if (vel[static_cast<std::size_t>(j)] == 0) vel[static_cast<std::size_t>(j)] = vel[static_cast<std::size_t>(j - 1)];
  } else {
    for (std::int32_t j = 1; j <= std::min(ns, r.Samples); ++j)
      vel[static_cast<std::size_t>(j)] = raster[static_cast<std::size_t>(j)];
  }
  // Velocities per second become velocities per data time unit, since the moveout formula divides
  // the offset by them and adds the result to times in that unit: 2000 per second is 2 per
  // millisecond.
  const float unit = IsMilliseconds(Header.TimeDimension) ? 0.001f : IsMicroseconds(Header.TimeDimension) ? 0.000001f : 1.0f;
  if (unit != 1.0f)
    for (std::int32_t j = 1; j <= ns; ++j)
      if (vel[static_cast<std::size_t>(j)] > 0) vel[static_cast<std::size_t>(j)] *= unit;
}

// Returns the x coordinate as the ensemble's position along the line and hands back the y
// coordinate in cross. Offset ensembles have no point of their own and fall under the default, the
// shot position.
double EnsemblePosition(TEnsembleKind kind, const TTraceHeaderRecord& h, double& cross) {
  switch (kind) {
  case TEnsembleKind::Cmp: cross = h.CmpY; return h.CmpX;
  case TEnsembleKind::Receiver: cross = h.ReceiverY; return h.ReceiverX;
  default: cross = h.ShotY; return h.ShotX;
  }
}

// The name of the output: asked until it is new or Yes replaces it.
std::optional<std::string> AskOutputName(std::string& typed) {
  // Only the answer No leads to another round; an empty name, one with nothing left after
  // cleaning, or Cancel ends the run before any file is touched. typed receives the bare name
  // without folder and extension, and is set only together with a returned file.
  while (true) {
    const auto answer = platform::Dialogs::InputQuery("stack", "enter filename of the stack/NMO-correct data file", "");
    if (!answer || answer->empty()) return std::nullopt;
    std::string name = platform::SafeFileNameComponent(*answer);
    RemoveFileExtension(name);
    if (name.empty()) return std::nullopt;
    const std::string file = Settings.ProjectDirectory + "/PROCDATA/" + name + ".00t";
    if (!std::filesystem::exists(platform::ResolveExisting(file))) {
      typed = name;
      return file;
    }
    const int r = platform::MessageDlg("file already exists - overwrite", platform::TMsgDlgType::Confirmation,
                                       platform::mbYesNoCancel);
    if (r == platform::mrYes) {
      typed = name;
      return platform::ResolveExisting(file);
    }
    if (r != platform::mrNo) return std::nullopt;
  }
}

// Trace `trace` of the line into samples[1..ns] (the shared trace buffer
// unless given) and its header into the shared header.
bool ReadTrace(platform::TBinaryFile& in, std::int32_t trace, std::int32_t length, std::int32_t ns,
               float* samples = nullptr) {
  // Records have one fixed length and traces count from 1, so trace 3 of 2000-byte records starts
  // at byte 4000. The product is formed in 64 bits because large lines exceed 2 GB. After a failed
  // seek the buffers keep the previous trace; after a short read they may hold part of the new
  // one, so the result must be checked before the samples are used.
  if (!in.SeekBytes(static_cast<std::int64_t>(trace - 1) * length)) return false;
  ReadTraceRecord(in, samples ? samples : TraceIo.TraceSamples.data(), ns);
  return !TraceIo.TraceReadShort;
}

// Draws a whole-number shift in samples for each shot and receiver, for mode 3 to apply. The
// tables are indexed by shot or receiver number, so element 0 is unused, and they replace those of
// an earlier run. The same numbers go into residuals.txt, in index order, so that shifts recovered
// later can be compared with those put in.
void WriteResidualTables(std::int32_t shots, std::int32_t receivers) {
  RandomizeFromClock();
  NmoStack.ShotResiduals.assign(kMaxResidualNumbers + 1, 0.0f);
  NmoStack.ReceiverResiduals.assign(kMaxResidualNumbers + 1, 0.0f);
  std::string text = "ShotResiduals for shots: " + std::to_string(shots) + "\r\n";
  for (std::int32_t s = 1; s <= std::min(shots, kMaxResidualNumbers); ++s) {
    const std::int32_t r = 2 - RandomInteger(4);
    NmoStack.ShotResiduals[static_cast<std::size_t>(s)] = static_cast<float>(r);
    text += std::to_string(r) + "\r\n";
  }
  text += "geophone residuals for receivers: " + std::to_string(receivers) + "\r\n";
  for (std::int32_t s = 1; s <= std::min(receivers, kMaxResidualNumbers); ++s) {
    const std::int32_t r = 2 - RandomInteger(4);
    NmoStack.ReceiverResiduals[static_cast<std::size_t>(s)] = static_cast<float>(r);
    text += std::to_string(r) + "\r\n";
  }
  platform::WriteFileSafely(Settings.ProjectDirectory + "/residuals.txt", text);
}

// The comparison with the table's size also covers a table that has not been filled yet, which
// gives 0 as well.
float ResidualOf(const std::vector<float>& table, std::int32_t number) {
  // Numbers beyond the table have no residual.
  if (number < 1 || number > kMaxResidualNumbers || static_cast<std::size_t>(number) >= table.size()) return 0;
  return table[static_cast<std::size_t>(number)];
}

// The name entered in the processing flow. That of mode 7 is cut to 20 characters, "inverse
// NMO-correcti". An unknown mode gives an empty name.
std::string StepNameOf(std::int32_t mode) {
  switch (mode) {
  case 0:
  case 6: return "NMO-STACK";
  case 1: return "SLANT-STACK";
  case 2: return "NMO-correction";
  case 3: return "synthetic residuals";
  case 4: return "NMO-STACK residuals";
  case 5: return "NMO-corr. residuals";
  case 7: return std::string("inverse NMO-correction").substr(0, 20);
  }
  return "";
}

// The lag (from -h to +h, clipped to the trace) at which the corrected
// trace matches the pilot best: the correlation of each lag normalised by
// the square root of its number of terms; the first maximum wins, the
// search starting at lag 0.
std::int32_t BestLag(const std::vector<float>& corrected, const std::vector<float>& pilot, std::int32_t ns,
                     std::int32_t h) {
  // Index m0 stands for lag 0, so index i means the lag i - m0. With ns = 100 and h = 5 the search
  // runs over 45 to 55, lags -5 to +5. A lag L pairs corrected[k] with pilot[k + L]; a positive
  // result thus means that the trace has to move down by L samples, and the caller shifts it that
  // way.
  const std::int32_t m0 = ns / 2;
  const auto value = [&](std::int32_t i) {
    double sum = 0;
    std::int32_t terms = 0;
    for (std::int32_t k = 1; k <= ns; ++k) {
      const std::int32_t p = i + k - m0;
      if (p < 1 || p > ns) continue;
      sum += static_cast<double>(corrected[static_cast<std::size_t>(k)]) * pilot[static_cast<std::size_t>(p)];
      ++terms;
    }
    // Fewer samples overlap at large lags; dividing by the root of their number keeps a long
    // overlap from winning by its length alone. No overlap counts as 0, not as a division by zero.
    return terms > 0 ? sum / std::sqrt(static_cast<double>(terms)) : 0.0;
  };
  std::int32_t b = m0;
  double best = value(m0);
  // Starting from the value at lag 0 and replacing it only by a strictly larger one makes a dead
  // trace, whose correlations are all 0, keep the shift 0.
  for (std::int32_t i = std::max(1, m0 - h); i <= std::min(ns, m0 + h); ++i) {
    const double c = value(i);
    if (c > best) {
      best = c;
      b = i;
    }
  }
  return b - m0;
}

// The stack section (the header globals describe it) resampled by "make
// equidist.traces" between its lowest and highest position at the increment
// asked for, through DUMMYDAT.DAT, and put in place of the section with its
// parameter file. The offered increment is the nominal one unless the mean
// spacing differs from it by more than a tenth. A cancelled question or a
// failed step leaves the section as it was.
void MakeStackEquidistant(const std::string& stack, double lowest, double highest, float nominal,
                          std::int32_t written) {
  // Eleven traces from 0 to 10 have a mean spacing of 1: a nominal 1.05 is within a tenth and is
  // offered, for a nominal of 1.2 the mean is offered instead. Fewer than two traces have no
  // spacing, so the nominal one stands in.
  const double mean = written >= 2 ? (highest - lowest) / (written - 1) : nominal;
  const double offered = std::fabs(nominal - mean) > 0.1 * std::fabs(mean) ? mean : nominal;
  const auto answer = platform::Dialogs::InputQuery("trace increment", "enter the traceincrement of the equidistant stack section",
                                                    platform::FormatGeneral(offered));
  long double increment = 0;
  if (!answer || answer->empty() || !platform::ParseFloat(*answer, increment, true) || !(increment > 0)) return;
  // The step works through the same globals as this run, so both records are kept first.
  // HeaderState is put back in either case. Header is put back only on failure; after success it
  // has to go on describing the resampled section, with just the file names pointed away from
  // DUMMYDAT.DAT.
  const THeaderGlobals section = Header;
  const THeaderState kept = HeaderState;
  const std::string dummy = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  Header.DataFileNames[1] = stack;
  TraceIo.OutputDataFileName = dummy;
  Header.OutputParameterFileName = ParameterFileNameOf(dummy);
  SaveHeaderState();
  bool cancel = false;
  TTwoDStepArgs args{cancel, "make equidist.traces", 0, 0, 0, 0, static_cast<float>(increment),
                     static_cast<float>(lowest), static_cast<float>(highest), 0, ProcessingStatus.Memo1};
  MakeEquidistantTraces(args);
  const bool done = !cancel && std::filesystem::exists(dummy) &&
                    CopyProfileWithHeader(dummy, stack, ParameterFileNameOf(stack));
  HeaderState = kept;
  if (!done) {
    Header = section;
    return;
  }
  Header.DataFileNames[1] = section.DataFileNames[1];
  TraceIo.OutputDataFileName = stack;
  Header.OutputParameterFileName = ParameterFileNameOf(stack);
}

// Round of a sample quotient (|s| <= 32000, a double already): adding and
// taking away 1.5 x 2^52 leaves the nearest whole number, halves to the even
// one, in the rounding Round uses, without a library call per sample.
double NearestWhole(double s) {
  constexpr double shift = 6755399441055744.0;
  // Halves show the rounding: 2.5 gives 2 and 3.5 gives 4. The brackets and strict floating-point
  // rules are essential; a build that may reorder such sums could reduce this to s itself and
  // leave the fraction in.
  return (s + shift) - shift;
}

// The modes whose ensembles need nothing from one another: each is read,
// corrected (and stacked) and written on its own, so a batch of them is
// corrected on the worker pool while the reads and writes stay in order on
// the run's thread.
bool CorrectsEnsemblesApart(std::int32_t m) { return m == 0 || m == 2 || m == 6 || m == 7; }

// One ensemble of a batch as read: its velocity function, the traces that
// pass the offset range (samples at stride ns + 1 from element 1), the
// header the last read left, and what the workers make of it: the
// corrected traces (modes 2, 7) or the stack trace, empty for none.
struct TReadEnsemble {
  std::int64_t Number = 0;
  // False for an ensemble without traces. It still takes a place in the batch so that its number
  // is reported when its turn to be written comes, but nothing is corrected or written for it.
  bool Listed = false;
  double Position = 0;
  // A copy, as the reader refills its one velocity array for the next ensemble while the workers
  // still use this one.
  std::vector<float> Velocity;
  // Offsets, X and Heads run parallel: element t of each belongs to the t-th stretch of Samples.
  std::vector<std::int32_t> Offsets;
  std::vector<double> X;
  std::vector<float> Samples;
  std::vector<TRecordHead> Heads;
  TRecordHead Last;
  std::vector<float> Output;
};

// A batch is read up to this many samples (or ensembles), so that a few
// batches stay small beside the line.
constexpr std::size_t kBatchSamples = std::size_t{1} << 22;
// Limits batches of ensembles with few or no traces, which hardly add to the sample count.
constexpr std::size_t kBatchEnsembles = 256;
std::size_t BatchSamples = kBatchSamples;

} // namespace

// Sets the sample limit of a batch; 0 brings back the default. The limit decides how much is read
// ahead, not what is written. It is a plain variable which the reader consults before each
// ensemble, so set it between runs.
void SetNmoStackBatchSamples(std::size_t samples) { BatchSamples = samples > 0 ? samples : kBatchSamples; }

// Moves samples along the hyperbola t = sqrt(t0^2 + x^2 / v^2), without interpolation. Arrays
// count from 1. With dt = 1, x = 3 and v = 1, sample 5 (t0 = 4) has t = 5, which is sample 6:
// forward sets out[5] = in[6], inverse puts in[5] into out[6]. Where several samples meet in the
// inverse, the one with the largest amplitude stays. in and out must be different arrays, as the
// inverse clears out first.
void NmoCorrectTrace(const float* in, float* out, const float* vel, std::int32_t ns, double dt, double x,
                     bool inverse) {
  if (inverse) std::fill(out + 1, out + ns + 1, 0.0f);
  const double xx = x * x;
  for (std::int32_t j = 1; j <= ns; ++j) {
    const double t0 = (j - 1) * dt, v = vel[j];
    const double t = v > 0 ? std::sqrt(t0 * t0 + xx / (v * v)) : t0;
    const double s = t / dt;
    // Written as a negated comparison so that a NaN is skipped too. A skipped sample leaves out[j]
    // untouched in the forward direction, which is why the callers clear the result before each
    // call.
    if (!(std::fabs(s) <= 32000)) continue;
    const auto k = static_cast<std::int64_t>(NearestWhole(s)) + 1;
    if (k < 1 || k > ns) {
      if (!inverse) out[j] = 0;
      continue;
    }
    if (inverse) {
      if (std::fabs(in[j]) > std::fabs(out[k])) out[k] = in[j];
    } else {
      out[j] = in[k];
    }
  }
}

// Runs the whole job: checks the request, asks for the output name, processes the ensembles,
// commits the scratch file and then, for stacks, examines the geometry of the new section. False
// after a refusal, a cancelled name question or a failure. Pressing Cancel during processing only
// ends the loops early; the traces written so far are then finished and saved as a normal result.
bool NmoCorrectAndStack(const TNmoStackRequest& q, TCmpGeometry& g) {
  // Comes before anything alters the header: RasterVelocities uses the saved start time and time
  // increment, and the equidistant question at the end uses the saved trace increment.
  SaveHeaderState();
  const std::int32_t mode = q.Mode;
  if (q.Kind == TEnsembleKind::Offset && mode != 2 && mode != 5 && mode != 7) {
    platform::ShowError("stacking cannot be done on offset sorted data");
    return false;
  }
  const std::int32_t modelCount = VelocityFunctions.TwoDModelFileCount;
  if (UsesModel(mode) && modelCount < 1 && NmoStack.NmoModelKind == 0) {
    platform::ShowError("no 1D model cuts found");
    return false;
  }
  if (q.LastEnsemble < 1) {
    platform::ShowError("no ensembles choosen");
    return false;
  }
  const bool raster = (NmoStack.NmoModelKind == 2 || NmoStack.NmoModelKind == 3) && mode != 1 && mode != 6;
  TRaster r;
  if (raster) {
    r.File = NmoStack.NmoModelFileName;
    if (!OpenRaster(r)) {
      platform::ShowError("error during opening velocity file " + r.File);
      return false;
    }
  }
  float f = 1, perBase = 1;
  GetVelocityUnitFactor(f, perBase, Settings.VelocityDimension, true);
  if (mode == 3) WriteResidualTables(g.ShotRange.Highest, g.ReceiverRange.Highest);
  std::int32_t nv = 1;
  // Both ends of the velocity range count: 1000 to 2000 in steps of 250 gives 4 + 1 = 5
  // velocities. Without a positive step only MinVelocity is used.
  if (mode == 1 && q.VelocityStep > 0) nv = static_cast<std::int32_t>(std::trunc((q.MaxVelocity - q.MinVelocity) / q.VelocityStep)) + 1;
  std::string typed;
  const auto output = AskOutputName(typed);
  if (!output) return false;
  const std::string input = Header.DataFileNames[1];
  const std::int32_t ns = Header.SamplesPerTrace, length = TraceRecordLength();
  const double dt = Header.TimeIncrement;
  platform::TBinaryFile in(input);
  if (!in.OpenRead(length)) {
    in.IOResult();
    platform::ShowError("error during opening inputfile");
    return false;
  }
  // Written beside the target and renamed over it when done, so that an
  // output named like the input never truncates what is still being read.
  const std::string scratch = platform::UniqueScratchName(*output);
  platform::TBinaryFile out(scratch);
  if (!out.Create(length)) {
    out.IOResult();
    platform::ShowError("error during opening stack outputfile");
    return false;
  }
  const char* kindText = q.Kind == TEnsembleKind::Cmp ? "CMP-data" : q.Kind == TEnsembleKind::Shot ? "shot-data" : q.Kind == TEnsembleKind::Receiver ? "receiver-data" : "";
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add(std::string("Stacking will be done for ") + kindText);
  ProcessingStatus.Memo1.Add("from nr. " + std::to_string(q.FirstEnsemble) + " to " + std::to_string(q.LastEnsemble) + " - please wait");
  ProcessingStatus.Memo1.Add("");
  ProcessingStatus.Memo1.Add("");
  ProcessingStatus.StatusMemoLine = 4;
  ProcessingStatus.ProgressBar1.SetMax(std::max(q.LastEnsemble - q.FirstEnsemble + 1, 1));
  ProcessingStatus.ProgressBar1.SetStep(10);
  ProcessingStatus.Show();
  Header.ManualFileName = typed.substr(0, 20);

  // Samples are numbered 1 to ns, so element 0 stays unused in these arrays.
  const std::size_t size = static_cast<std::size_t>(ns) + 2;
  std::vector<float> vel(size), sum(size), result(size), fold(size), pilot(size), corrected(size), trace(size);
  std::int32_t sMax = ns;
  if (q.LinearDecrease && !q.DecreaseMaxTime.empty()) {
    long double tmax = 0;
    if (platform::ParseFloat(q.DecreaseMaxTime, tmax, true) && dt > 0)
      sMax = static_cast<std::int32_t>(std::clamp<std::int64_t>(Round(tmax / dt), 1, ns));
  }
  const std::int32_t factor = std::max(q.DecreaseFactor, 1);
  // The linear decrease lets fewer offsets contribute at early times, where moveout stretches
  // most. With MaxOffsetNumber 40 and factor 4, base is 10; for sMax = 100, sample 50 admits
  // offsets up to 30 * 0.5 + 10 = 25, and sample 100 all 40. Later samples admit more than 40,
  // which changes nothing because the offset range has been applied already.
  const auto admits = [&](std::int32_t offsetNumber, std::int32_t j) {
    if (!q.LinearDecrease) return true;
    const std::int32_t base = q.MaxOffsetNumber / factor;
    return offsetNumber <= Round(static_cast<double>(q.MaxOffsetNumber - base) * j / sMax + base);
  };
  TModelCutBracket bracket;
  bool failed = false, cancelled = false;
  std::int32_t written = 0;
  double lowest = 1e30, highest = -1e30, sumDx = 0, sumDy = 0;
  double firstRx = 0, firstRy = 0, lastRx = 0, lastRy = 0;
  std::int32_t stackTraces = 0;
  const std::int32_t step = q.EnsembleStep <= 0 ? 1 : q.EnsembleStep;
  // ResidualRange spans both directions, so half of it, in samples, is the largest lag: 20 with dt
  // = 2 gives 5.
  const std::int32_t h = dt > 0 ? static_cast<std::int32_t>(Round(q.ResidualRange * 0.5 / dt)) : 0;
  // Writes under whatever trace header is current, so callers set that first. Only traces that
  // were written count, as the count becomes the TraceCount of the output.
  const auto write = [&](const float* samples) {
    WriteTraceRecord(out, samples, TraceIo.TraceHeaderRecord, ns, *output, length, failed);
    if (!failed) ++written;
    return !failed;
  };
  // The velocity function at an ensemble's position into vel.
  const auto EnsembleVelocities = [&](double position) {
    std::fill(vel.begin(), vel.end(), 0.0f);
    if (mode == 6) {
      std::fill(vel.begin() + 1, vel.begin() + 1 + ns, q.MinVelocity * f);
    } else if (raster) {
      RasterVelocities(r, NmoStack.NmoModelKind, position, f, vel, ns);
    } else {
      LoadBracketingModelCuts(VelocityFunctions.TwoDModelFileNames, modelCount, static_cast<float>(position),
                              bracket, true);
      const float initial = bracket.RightCount > 0 && bracket.RightIndex > 0 ? bracket.RightVelocities[1] : bracket.LeftVelocities[1];
      VelocityFromModelCuts(bracket, initial, 1, ns, Header.StartTime, dt, true, false, vel, 0);
    }
  };
  // A stack trace under the current header (that of the last trace read),
  // placed at the ensemble's position.
  const auto WriteStackTrace = [&](const float* samples, double position) {
    // A stack trace stands for zero offset, so shot, receiver and midpoint all move to the
    // ensemble's own point. The distance is at first just the x coordinate; lines that also run in
    // y are measured again after the commit. The sums of absolute steps in x and y collected here
    // decide whether that is needed.
    TTraceHeaderRecord& head = TraceIo.TraceHeader();
    head.Distance = position;
    head.EnsembleNumber = 1;
    head.FieldRecordNumber = 1;
    if (q.Kind == TEnsembleKind::Cmp) {
      head.ReceiverX = head.ShotX = head.CmpX;
      head.ReceiverY = head.ShotY = head.CmpY;
    } else if (q.Kind == TEnsembleKind::Shot) {
      head.ReceiverX = head.CmpX = head.ShotX;
      head.ReceiverY = head.CmpY = head.ShotY;
    } else {
      head.ShotX = head.CmpX = head.ReceiverX;
      head.ShotY = head.CmpY = head.ReceiverY;
    }
    lowest = std::min(lowest, position);
    highest = std::max(highest, position);
    if (stackTraces == 0) {
      firstRx = head.ReceiverX;
      firstRy = head.ReceiverY;
    } else {
      sumDx += std::fabs(head.ReceiverX - lastRx);
      sumDy += std::fabs(head.ReceiverY - lastRy);
    }
    lastRx = head.ReceiverX;
    lastRy = head.ReceiverY;
    ++stackTraces;
    write(samples);
  };
  const auto Progress = [&](std::int64_t e) {
    if (e % 10 == 0 && ProcessingStatus.ReportProgress("processing trace no: " + std::to_string(e) + " of " +
                                                       std::to_string(q.LastEnsemble) + " ensembles"))
      cancelled = true;
  };
  // The modes that correct each ensemble on its own: a batch of ensembles
  // is read in order, corrected on the workers and written in order; while
  // the workers correct one batch, this thread writes the one before and
  // reads the one after. Each ensemble is corrected by one worker in the
  // order of its traces, so the bytes are those of one thread.
  if (CorrectsEnsemblesApart(mode)) {
    TTraceLoopWorkers workers(TraceLoopWorkerCount());
    const std::size_t stride = static_cast<std::size_t>(ns) + 1;
    struct TScratch {
      std::vector<float> Result, Sum, Fold;
    };
    // One set of work arrays per worker, chosen by worker index. Together with each ensemble being
    // handled by one worker, this lets Correct run without locks; it only reads the request and
    // the velocity function.
    std::vector<TScratch> scratch(static_cast<std::size_t>(workers.Count()),
                                  TScratch{std::vector<float>(size), std::vector<float>(size), std::vector<float>(size)});
    std::int64_t next = q.FirstEnsemble;
    const auto ReadBatch = [&](std::vector<TReadEnsemble>& batch) {
      batch.clear();
      std::size_t samples = 0;
      while (next <= q.LastEnsemble && batch.size() < kBatchEnsembles && samples < BatchSamples) {
        // next moves on before the checks below, so an ensemble that is not ticked cannot be met
        // again. It is 64 bits wide, so adding the step cannot overflow near the largest ensemble
        // number.
        const std::int64_t e = next;
        next += step;
        if (q.FromList && !(e >= 1 && e <= static_cast<std::int64_t>(q.Checked.size()) &&
                            q.Checked[static_cast<std::size_t>(e - 1)]))
          continue;
        TReadEnsemble& en = batch.emplace_back();
        en.Number = e;
        std::vector<TEnsembleEntry>& list = g.EnsembleList;
        SelectEnsembleTraces(static_cast<std::int32_t>(e), q.Kind, g, list);
        SortEnsembleTraces(q.Kind, list);
        if (list.empty()) continue;
        en.Listed = true;
        // The position comes from the first listed trace even if its offset lies outside the
        // chosen range. It has to be taken before EnsembleVelocities, which may read a raster
        // trace through the same shared buffers.
        ReadTrace(in, list.front().Trace, length, ns);
        double cross = 0;
        en.Position = EnsemblePosition(q.Kind, TraceIo.TraceHeader(), cross);
        EnsembleVelocities(en.Position);
        en.Velocity = vel;
        // The traces straight into their places; one that cannot be read
        // whole is left out.
        en.Samples.resize(list.size() * stride);
        en.Offsets.reserve(list.size());
        en.X.reserve(list.size());
        en.Heads.reserve(list.size());
        std::size_t count = 0;
        for (const TEnsembleEntry& entry : list) {
          if (entry.Offset < q.MinOffsetNumber || entry.Offset > q.MaxOffsetNumber) continue;
          // count only advances after a whole read, so the next trace overwrites the stretch of a
          // failed one and the lists stay parallel. The surplus at the end is cut off below.
          if (!ReadTrace(in, entry.Trace, length, ns, &en.Samples[count * stride])) continue;
          ++count;
          en.Offsets.push_back(entry.Offset);
          en.X.push_back(SignedEnsembleOffset(q.Kind, TraceIo.TraceHeader(), TOffsetSign::XAxis));
          en.Heads.push_back(TRecordHead::Current());
        }
        en.Samples.resize(count * stride);
        en.Last = TRecordHead::Current();
        samples += en.Samples.size();
      }
    };
    // Runs on a worker and touches only its own ensemble and work arrays, never the shared trace
    // buffers, which the run's thread is using for reading and writing at the same time.
    const auto Correct = [&](TReadEnsemble& en, TScratch& w) {
      en.Output.clear();
      if (!en.Listed) return;
      const std::size_t traces = en.Offsets.size();
      float* result = w.Result.data();
      if (mode == 2 || mode == 7) {
        en.Output.assign(traces * stride, 0.0f);
        for (std::size_t t = 0; t < traces; ++t) {
          std::fill(w.Result.begin(), w.Result.end(), 0.0f);
          NmoCorrectTrace(&en.Samples[t * stride], result, en.Velocity.data(), ns, dt, en.X[t], mode == 7);
          float* o = &en.Output[t * stride];
          // Adding 0.0f turns a negative zero into a positive one, just as summing into a cleared
          // array does; without it the bytes written could differ. The inverse correction ignores
          // the offset decrease and passes its result on as it is.
          for (std::int32_t j = 1; j <= ns; ++j)
            o[j] = mode == 7 ? result[j] : admits(en.Offsets[t], j) ? 0.0f + result[j] : 0.0f;
        }
        return;
      }
      // Output stays empty, so no stack trace is written, and the division by the trace count
      // below never meets zero.
      if (traces == 0) return;
      std::fill(w.Sum.begin(), w.Sum.end(), 0.0f);
      std::fill(w.Fold.begin(), w.Fold.end(), 0.0f);
      for (std::size_t t = 0; t < traces; ++t) {
        std::fill(w.Result.begin(), w.Result.end(), 0.0f);
        NmoCorrectTrace(&en.Samples[t * stride], result, en.Velocity.data(), ns, dt, en.X[t], false);
        for (std::int32_t j = 1; j <= ns; ++j) {
          if (!admits(en.Offsets[t], j)) continue;
          w.Sum[static_cast<std::size_t>(j)] += result[j];
          w.Fold[static_cast<std::size_t>(j)] += 1;
        }
      }
      en.Output.assign(stride, 0.0f);
      const auto c = static_cast<float>(static_cast<std::int32_t>(traces));
      // With the decrease, a sample is divided by the number of traces admitted there: if 2 of 4
      // traces add up to 6, the result is 3, not 1.5. Without it every trace is admitted at every
      // sample and the trace count will do.
      for (std::size_t j = 1; j < stride; ++j)
        en.Output[j] = q.LinearDecrease ? (w.Fold[j] >= 1 ? w.Sum[j] / w.Fold[j] : 0) : w.Sum[j] / c;
    };
    // False once a write failed or Cancel was pressed.
    const auto WriteBatch = [&](std::vector<TReadEnsemble>& batch) {
      for (const TReadEnsemble& en : batch) {
        if (mode == 2 || mode == 7) {
          for (std::size_t t = 0; t < en.Heads.size() && !failed; ++t) {
            // By now the shared header belongs to a trace read for a later batch, so the trace's
            // own header is restored before writing.
            en.Heads[t].MakeCurrent();
            if (mode == 2) {
              TraceIo.TraceHeader().EnsembleNumber = 1;
              TraceIo.TraceHeader().FieldRecordNumber = 1;
            }
            write(&en.Output[t * stride]);
          }
        } else if (!en.Output.empty()) {
          en.Last.MakeCurrent();
          WriteStackTrace(en.Output.data(), en.Position);
        }
        Progress(en.Number);
        if (failed || cancelled) return false;
      }
      return true;
    };
    // Three batches change roles each turn. First A is corrected while B is read; then A is
    // written, B corrected and C read; then B is written, C corrected and A read again. Batches
    // are written in the order in which they were read.
    std::vector<TReadEnsemble> batches[3];
    std::vector<TReadEnsemble>* correcting = &batches[0];
    std::vector<TReadEnsemble>* writing = nullptr;
    std::vector<TReadEnsemble>* reading = &batches[1];
    std::vector<TReadEnsemble>* spare = &batches[2];
    ReadBatch(*correcting);
    for (;;) {
      std::vector<TReadEnsemble>& current = *correcting;
      const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t w) {
        Correct(current[static_cast<std::size_t>(index)], scratch[static_cast<std::size_t>(w)]);
      };
      bool going = true, more = false;
      {
        // The batches may change roles only when the workers are done with current; the rotation
        // below relies on that being so once running leaves this block. Reading and writing both
        // stay on this thread because they share TraceIo and Header.
        const TTraceLoopWorkers::TStarted running(workers, static_cast<std::int32_t>(current.size()), item);
        if (writing) going = WriteBatch(*writing);
        more = going && next <= q.LastEnsemble;
        if (more) ReadBatch(*reading);
      }
      // After a failed write or Cancel the batch just corrected is dropped. Otherwise, when
      // nothing is left to read, it is the last one and is written here, which also covers a run
      // that fits into a single batch.
      if (!going) break;
      if (!more) {
        WriteBatch(current);
        break;
      }
      std::vector<TReadEnsemble>* done = writing ? writing : spare;
      writing = correcting;
      correcting = reading;
      reading = done;
    }
  }
  // The modes that are not batched: the slant stack, the synthetic residuals and the two with
  // residual shifts. They work trace by trace in the shared buffers.
  for (std::int64_t e = q.FirstEnsemble; !CorrectsEnsemblesApart(mode) &&
                                         e <= q.LastEnsemble && !failed && !cancelled;
       e += step) {
    if (q.FromList && !(e >= 1 && e <= static_cast<std::int64_t>(q.Checked.size()) &&
                        q.Checked[static_cast<std::size_t>(e - 1)]))
      continue;
    std::vector<TEnsembleEntry>& list = g.EnsembleList;
    SelectEnsembleTraces(static_cast<std::int32_t>(e), q.Kind, g, list);
    SortEnsembleTraces(q.Kind, list);
    // The residual modes read each ensemble twice: the first pass averages the corrected traces
    // into a pilot, the second shifts each trace to fit that pilot best.
    const int passes = (mode == 4 || mode == 5) ? 2 : 1;
    if (!list.empty()) {
      std::fill(pilot.begin(), pilot.end(), 0.0f);
      // The ensemble position: of its first listed trace.
      ReadTrace(in, list.front().Trace, length, ns);
      double cross = 0;
      const double position = EnsemblePosition(q.Kind, TraceIo.TraceHeader(), cross);
      if (mode != 1 && mode != 3) EnsembleVelocities(position);
      for (int pass = 1; pass <= passes && !failed; ++pass) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        std::fill(fold.begin(), fold.end(), 0.0f);
        std::int32_t c = 0;
        for (const TEnsembleEntry& entry : list) {
          if (entry.Offset < q.MinOffsetNumber || entry.Offset > q.MaxOffsetNumber) continue;
          if (!ReadTrace(in, entry.Trace, length, ns)) continue;
          ++c;
          const double x = SignedEnsembleOffset(q.Kind, TraceIo.TraceHeader(), TOffsetSign::XAxis);
          const float* input = TraceIo.TraceSamples.data();
          if (mode == 3) {
            // The shifts of shot and receiver add up: 2 and -1 give s = 1, so sample 10 takes
            // input 11. Where the shifted index leaves the trace, the unshifted sample is kept, so
            // that the ends are not blanked.
            const std::int64_t s = Round(ResidualOf(NmoStack.ShotResiduals, entry.Shot) +
                                         ResidualOf(NmoStack.ReceiverResiduals, entry.Receiver));
            for (std::int32_t j = 1; j <= ns; ++j)
              result[static_cast<std::size_t>(j)] = (j + s >= 1 && j + s <= ns) ? input[j + s] : input[j];
            if (!write(result.data())) break;
            continue;
          }
          if (mode == 1) {
            // The slant stack uses a linear delay, |x| / v + t0, and adds the samples found for
            // all nv velocities into the same output trace. With dt = 1, x = 10 and v = 2, output
            // sample 1 takes input sample 6.
            std::copy(input, input + ns + 1, trace.begin());
            for (std::int32_t p = 1; p <= nv; ++p) {
              const double v = (q.MinVelocity + (p - 1) * q.VelocityStep) * f;
              for (std::int32_t j = 1; j <= ns; ++j) {
                const double t0 = (j - 1) * dt;
                const double t = v > 0 ? std::fabs(x) / v + t0 : t0;
                const std::int64_t k = Round(t / dt) + 1;
                if (k >= 1 && k <= ns) sum[static_cast<std::size_t>(j)] += trace[static_cast<std::size_t>(k)];
              }
              // Together with the count made on reading, c grows by nv per trace, so the later
              // division gives the mean over traces and velocities: 3 traces with 5 velocities are
              // 15 terms.
              if (p > 1) ++c;
            }
            continue;
          }
          std::fill(result.begin(), result.end(), 0.0f);
          NmoCorrectTrace(input, result.data(), vel.data(), ns, dt, x, mode == 7);
          if (mode == 7) {
            if (!write(result.data())) break;
            continue;
          }
          if ((mode == 4 || mode == 5) && pass == 1) {
            for (std::int32_t j = 1; j <= ns; ++j)
              if (admits(entry.Offset, j)) pilot[static_cast<std::size_t>(j)] += result[static_cast<std::size_t>(j)];
            continue;
          }
          std::int32_t shift = 0;
          if (mode == 4 || mode == 5) shift = BestLag(result, pilot, ns, h);
          for (std::int32_t j = 1; j <= ns; ++j) {
            if (!admits(entry.Offset, j)) continue;
            // Moves the trace down by shift samples: with shift 2, sample 10 takes corrected
            // sample 8. Samples pushed in from outside add nothing and are not counted in fold.
            const std::int32_t k = j - shift;
            if (k < 1 || k > ns) continue;
            sum[static_cast<std::size_t>(j)] += result[static_cast<std::size_t>(k)];
            fold[static_cast<std::size_t>(j)] += 1;
          }
          if (mode == 2 || mode == 5) {
            TraceIo.TraceHeader().EnsembleNumber = 1;
            TraceIo.TraceHeader().FieldRecordNumber = 1;
            // In mode 5 sum is cleared after each trace, so here it holds this one shifted trace
            // rather than a stack.
            if (!write(sum.data())) break;
            std::fill(sum.begin(), sum.end(), 0.0f);
          }
        }
        if (failed) break;
        if ((mode == 4 || mode == 5) && pass == 1) {
          if (c > 0)
            for (float& v : pilot)
              v /= static_cast<float>(c);
          continue;
        }
        if (IsStackMode(mode) && c > 0) {
          for (std::int32_t j = 1; j <= ns; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            if (q.LinearDecrease && mode != 1)
              result[jj] = fold[jj] >= 1 ? sum[jj] / fold[jj] : 0;
            else
              result[jj] = sum[jj] / static_cast<float>(c);
          }
          WriteStackTrace(result.data(), position);
        }
      }
    }
    Progress(e);
  }
  in.Close();
  out.Close();
  // A failed trace write is let through here on purpose, so that the traces already written are
  // committed with their count; the function still returns false after that. Only an error found
  // on closing throws the scratch file away.
  const bool dataOk = out.IOResult() == 0 || failed;
  ProcessingStatus.Close();
  Header.TraceCount = written;
  Header.FileNameSpecification = "NEIN";
  Header.XAxisName = "distance [" + Header.DistanceDimension + "]";
  Header.DataTypeName = "zero offset";
  Header.DataType = 0;
  bool equidistant = true;
  if (IsStackMode(mode)) {
    // Midpoints lie half a trace spacing apart, so this is the increment for a CMP stack of fewer
    // than two traces. Otherwise the mean spacing replaces it: 5 traces from 0 to 8 give 2.
    if (q.Kind == TEnsembleKind::Cmp) Header.TraceIncrement /= 2;
    if (written >= 2 && highest > lowest) Header.TraceIncrement = static_cast<float>((highest - lowest) / (written - 1));
    ProfileRange.ProfileStart = lowest < 1e30 ? lowest : 0;
    ProfileRange.ProfileEnd = ProfileRange.ProfileStart + (written - 1) * static_cast<double>(Header.TraceIncrement);
    SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  }
  TProcessingStepRecord stepRecord{};
  ClearProcessingFlowEntry(stepRecord);
  const std::string stepName = StepNameOf(mode);
  SetStepRecordName(stepRecord, stepName);
  AppendProcessingFlowStep(stepRecord, Header.ProcessingFlow);
  AppendProcessingFlowStep(stepRecord, StepGlobals.SequenceProcessingFlow);
  TraceIo.OutputDataFileName = *output;
  Header.OutputParameterFileName = ParameterFileNameOf(*output);
  NmoStack.OutputFileName = *output;
  if (!dataOk || CommitDataWithParameterFile(scratch, *output, Header.OutputParameterFileName) != TPairCommit::Done) {
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    if (!dataOk) platform::ShowError("error during writing data");
    return false;
  }
  // A failed write keeps the traces written and their count; it is no
  // finished stack.
  if (failed) return false;
  ProcessingStatus.CancelRequested = false;
  if (IsStackMode(mode) && written >= 2) {
    // Mean steps in x and y. If the smaller one is above 1% of the larger, the line runs obliquely
    // and x alone is no distance along it: steps of 1 and 0.5 are measured again, 1 and 0.005 are
    // not. Afterwards lowest and highest are distances along the line.
    const double sx = sumDx / (written - 1), sy = sumDy / (written - 1);
    const bool oblique = sx != 0 && sy != 0 && std::min(sx, sy) > 0.01 * std::max(sx, sy);
    if (oblique) {
      Header.FourthParameterFileName = Header.OutputParameterFileName;
      TraceHeaderOptions.DistanceOffset = 0;
      TraceHeaderOptions.CalculateDistanciesUseZCoordinate = false;
      bool opFailed = false;
      ApplyTraceHeaderOperation(*output, "calculate distancies", opFailed);
      if (!opFailed) {
        Header.TraceIncrement = static_cast<float>((TraceHeaderOptions.LastCalculatedDistance - TraceHeaderOptions.DistanceOffset) / (written - 1));
        lowest = TraceHeaderOptions.DistanceOffset;
        highest = TraceHeaderOptions.LastCalculatedDistance;
        WriteFileHeaderRecord(false);
      }
    }
    // A line whose distances add up to clearly more than the straight
    // distance between its ends zigzags: its receivers may be smoothed,
    // and more strongly when that was not enough. Each smoothing measures
    // the distances again from the section's start, and the ends again.
    double total = std::hypot(lastRx - firstRx, lastRy - firstRy);
    // After a smoothing the ends of the line are its smoothed receivers.
    const auto SmoothedEnds = [&] {
      // Reads the first and last trace back from the committed file, since the smoothing changed
      // the coordinates there and not in the values kept during stacking. If the file cannot be
      // opened, the earlier distance is kept.
      platform::TBinaryFile back(*output);
      if (!back.OpenRead(length)) return total;
      ReadTraceRecord(back, TraceIo.TraceSamples.data(), ns);
      const double x0 = TraceIo.TraceHeader().ReceiverX, y0 = TraceIo.TraceHeader().ReceiverY;
      back.SeekBytes(static_cast<std::int64_t>(written - 1) * length);
      ReadTraceRecord(back, TraceIo.TraceSamples.data(), ns);
      const double ends = std::hypot(TraceIo.TraceHeader().ReceiverX - x0, TraceIo.TraceHeader().ReceiverY - y0);
      back.Close();
      back.IOResult();
      return ends;
    };
    const char* const smoothings[] = {
        ") signifcantly (> 0.5%) deviates from the linear distance (",
        ") still signifcantly (> 0.5%) deviates from the linear distance ("};
    const char* const endings[] = {") - do you wish to make a smoothing", ") - do you wish to make a stronger smoothing"};
    const float strengths[] = {2.0f, 10.0f};
    // A measured length of 101 against a straight distance of 100 gives 100.495 > 100 and brings
    // the question; 100.4 gives 99.898 and does not. The second, stronger round is offered only if
    // the line is still too long after the first. Declining or a failed operation ends the
    // smoothing.
    for (int s = 0; s < 2 && 0.995 * (highest - lowest) > total; ++s) {
      const std::string text = "resulting total distance (" + std::to_string(Round(total)) + smoothings[s] +
                               std::to_string(Round(highest - lowest)) + endings[s];
      if (platform::MessageDlg(text, platform::TMsgDlgType::Warning, platform::mbOKCancel) != platform::mrOk) break;
      bool opFailed = false;
      Header.FourthParameterFileName = Header.OutputParameterFileName;
      ApplyTraceHeaderOperation(*output, "smooth xy-receiver coordinates", opFailed, strengths[s]);
      if (opFailed) break;
      TraceHeaderOptions.DistanceOffset = static_cast<float>(lowest);
      TraceHeaderOptions.CalculateDistanciesUseZCoordinate = false;
      ApplyTraceHeaderOperation(*output, "calculate distancies", opFailed);
      if (opFailed) break;
      lowest = TraceHeaderOptions.DistanceOffset;
      highest = TraceHeaderOptions.LastCalculatedDistance;
      Header.TraceIncrement = static_cast<float>((highest - lowest) / (written - 1));
      WriteFileHeaderRecord(false);
      total = SmoothedEnds();
    }
    // The written distances against the increment.
    {
      platform::TBinaryFile back(*output);
      if (back.OpenRead(length)) {
        double previous = 0;
        // The traces are read one after another from the start, and the first step that is off by
        // more than 0.1% of the increment settles it: with an increment of 0.5 the tolerance is
        // 0.0005.
        for (std::int32_t t = 1; t <= written && equidistant; ++t) {
          ReadTraceRecord(back, TraceIo.TraceSamples.data(), ns);
          const double d = TraceIo.TraceHeader().Distance;
          if (t > 1 && std::fabs(d - previous - Header.TraceIncrement) > 0.001 * std::fabs(Header.TraceIncrement)) equidistant = false;
          previous = d;
        }
        back.Close();
        back.IOResult();
      }
    }
    if (!equidistant) {
      if (platform::MessageDlg("resulting stack traces are not equidistant - do you wish to make an equidistant stack section",
                               platform::TMsgDlgType::Warning, platform::mbOKCancel) == platform::mrOk) {
        // Header.TraceIncrement holds the measured mean by now, so the nominal spacing comes from
        // the saved increment, halved for midpoints.
        const float nominal = q.Kind == TEnsembleKind::Cmp ? HeaderState.SavedTraceIncrement / 2 : HeaderState.SavedTraceIncrement;
        MakeStackEquidistant(*output, lowest, highest, nominal, written);
      } else {
        platform::ShowInformation("stack section not equidistant - you must activate the plotoption "
                                  "TraceHeaderDistancies or you must make the stack section equidistant");
      }
    }
  }
  const std::string message = mode == 2 ? "NMO-correction finished for file " : mode == 7 ? "inverse NMO-correction finished for file " : "stack finished for file ";
  platform::ShowInformation(message + *output);
  return true;
}
