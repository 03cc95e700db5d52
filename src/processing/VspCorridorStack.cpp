/*
 * Corrects the traces of a VSP profile for their first arrivals and writes them singly or as one
 * corridor stack. VspCorridorStack gathers what is needed: coordinates, a 1D velocity function,
 * optionally a filtered copy of the input, and the whole section in memory. CorrectTraces then
 * takes trace after trace: a walk down the layers finds the arrival, Mute cuts out the corridor
 * behind it, and the rest is shifted by the arrival time. The inner filter run works on the same
 * globals as this step, so the step name and data format are set again after it.
 */
#include "processing/VspCorridorStack.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/InnerFlows.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct TVelocityFunction {
  TVelocityNodes Vel{}, Dep{};
  std::int32_t Count = 0;
};

// The walk down the velocity function, one time increment per call; it
// continues from the first arrival into the shift of the same trace.
struct TArrivalWalk {
  const TVelocityFunction& F;
  float TimeToSeconds;
  float DistancePerBase;
  std::int32_t Layer = 1;
  double Walked = 0;

  // False when the layer velocity is not positive.
  bool Step() {
    // Layer 1 uses nodes 1 and 2, layer 3 nodes 5 and 6; the clamp keeps the index inside the
    // table.
    const std::size_t a = static_cast<std::size_t>(std::clamp(2 * Layer - 1, 0, kMaxVelocityNodes));
    const std::size_t b = static_cast<std::size_t>(std::clamp(2 * Layer, 0, kMaxVelocityNodes));
    const double v = (F.Vel[a] + F.Vel[b]) / 2.0 / TimeToSeconds;
    if (v <= 0) return false;
    Walked += Header.TimeIncrement * v;
    // Moves down at most one layer per call and stays in the last one when the function ends: 5
    // nodes make (5 + 1) / 2 = 3 layers.
    if (F.Dep[b] / DistancePerBase <= Walked && Layer < (F.Count + 1) / 2) ++Layer;
    return true;
  }
};

double SourceReceiverDistance(const TTraceHeaderRecord& h) {
  const double dx = h.ShotX - h.ReceiverX, dy = h.ShotY - h.ReceiverY, dz = h.ShotZ - h.ReceiverZ;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Zeroes samples up to p, raises the next tw samples along a cosine and zeroes all from p + cw.
// With p = 100, tw = 4 and cw = 50, sample 102 is halved, 104 is unchanged and 150 onward is 0.
// The rear cut applies without muting too.
void Mute(float* s, std::int32_t n, std::int32_t p, std::int32_t cw, std::int32_t tw, bool muting) {
  // A taper under one sample would divide by zero; its weight is then not used, as no sample falls
  // in the taper.
  const double w = tw < 1 ? 0 : kPi / tw;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (muting) {
      if (i <= p)
        s[i] = 0;
      else if (i <= p + tw)
        s[i] = static_cast<float>(s[i] * (0.5 - 0.5 * std::cos((i - p) * w)));
    }
    if (i >= p + cw) s[i] = 0;
  }
}

struct TCorridor {
  std::int32_t Cw = 0, Tw = 0;
  bool Stack = true, Muting = true;
  float TimeToSeconds = 1, DistancePerBase = 1;
  // First arrival of the previous trace.
  double T = 0;
  std::int32_t P = 0;
};

// One trace into out; false (after the box) when a layer velocity is not positive.
bool CorrectTrace(const TVelocityFunction& f, TCorridor& c, float* in, std::vector<float>& out) {
  const std::int32_t n = HeaderState.SavedSamples;
  const double d = SourceReceiverDistance(TraceIo.TraceHeader());
  TArrivalWalk walk{f, c.TimeToSeconds, c.DistancePerBase};
  // If the distance is not reached within n samples, T and P keep the values of the trace before.
  for (std::int32_t t = 1; t <= n; ++t) {
    if (!walk.Step()) return false;
    if (walk.Walked >= d) {
      c.T = t * static_cast<double>(Header.TimeIncrement);
      c.P = t;
      break;
    }
  }
  // Works on the unshifted trace, where P is the arrival's sample number, so it has to come before
  // the shift.
  Mute(in, n, c.P, c.Cw, c.Tw, c.Muting);
  for (std::int32_t t = 1; t <= Header.SamplesPerTrace; ++t) {
    if (!c.Stack) out[static_cast<std::size_t>(t)] = 0;
    if (!walk.Step()) return false;
    // Sample q moves later by the first arrival: with increment 0.5 and T = 20, output sample 100
    // takes input sample 60. Sources outside 1..n are skipped.
    const double quotient = (t * static_cast<double>(Header.TimeIncrement) - c.T) / Header.TimeIncrement;
    const std::int32_t q = std::fabs(quotient) >= 1e6 ? 0 : platform::Round32(quotient);
    if (q < 1 || q > n) continue;
    if (c.Stack)
      out[static_cast<std::size_t>(t)] += in[q];
    else
      out[static_cast<std::size_t>(t)] = in[q];
  }
  return true;
}

bool ReadVelocities(TVelocityFunction& f) {
  std::string model, label;
  float position = 0, second = 0;
  bool failed = false;
  ReadVelocityFile1D(VelocityFunctions.ModelFileName, model, f.Vel, f.Dep, label, f.Count, position, second,
                     failed, false);
  return !failed;
}

// The upgoing waves of the whole profile into DUMMYUP.DAT; "" when the
// inner run failed.
std::string FilterUpgoingWaves(bool& stop) {
  LoadInnerFlow({{.Name = "fk filter-lineparts", .Options = {1, Header.TraceCount, 0, 0, 2}}});
  const std::string data = ProjectScratchFile("DUMMYUP.DAT");
  if (!RunInnerFlow(data, ProjectScratchFile("DUMMYUP.PAR"), stop)) return "";
  return data;
}

// The trace loop over the stacked input; false when the step ended without
// a result.
bool CorrectTraces(TTwoDStepArgs& args, const TVelocityFunction& f, TCorridor& c, TSection& in,
                   const std::vector<TTraceHeaderRecord>& headers, TTwoDStepFiles& files) {
  bool& stop = args.Cancel;
  std::vector<float> out(static_cast<std::size_t>(kMaxSamples) + 2, 0.0f);
  std::vector<float> trace(static_cast<std::size_t>(kMaxSamples) + 2, 0.0f);
  // CorrectTrace reads this many samples, so it must not exceed what the section holds.
  HeaderState.SavedSamples = std::min(HeaderState.SavedSamples, in.Samples);
  for (std::int32_t k = 1; k <= in.Traces; ++k) {
    // Mute changes its input, so it is given a copy and the section stays as loaded.
    std::copy(in.Trace(k) + 1, in.Trace(k) + 1 + in.Samples, trace.begin() + 1);
    TraceIo.TraceHeader() = headers[static_cast<std::size_t>(k - 1)];
    if (!CorrectTrace(f, c, trace.data(), out)) {
      platform::ShowError(kVspVelocityNotPositiveMessage);
      return false;
    }
    // When stacking, out keeps adding up over the traces and nothing is written until the sum is
    // complete.
    if (c.Stack) continue;
    WriteStepOutputTrace(files, out.data(), stop);
    if (stop) return false;
  }
  if (!c.Stack || in.Traces < 1) return true;
  // Divides by the number of traces, including those that added nothing at this sample.
  for (std::int32_t t = 1; t <= Header.SamplesPerTrace; ++t)
    out[static_cast<std::size_t>(t)] /= static_cast<float>(in.Traces);
  Header.TraceIncrement = 1;
  // The one stacked trace is repeated Option3 times, side by side.
  for (std::int32_t k = 1; k <= args.Option3; ++k) {
    WriteStepOutputTrace(files, out.data(), stop);
    if (stop) return false;
  }
  return true;
}

} // namespace

bool FirstTraceWithoutCoordinates(const std::string& dataFile) {
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return true;
  }
  std::vector<float> samples(static_cast<std::size_t>(kMaxSamples) + 2, 0.0f);
  ReadTraceRecord(file, samples.data(),
                  HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace);
  const bool whole = !TraceIo.TraceReadShort;
  file.Close();
  const TTraceHeaderRecord h = TraceIo.TraceHeader();
  // One coordinate other than zero is enough for the answer false, provided the trace was read
  // whole; a short read gives true, as does a file that does not open.
  for (const double v : {+h.ShotX, +h.ShotY, +h.ShotZ, +h.ReceiverX, +h.ReceiverY, +h.ReceiverZ})
    if (v != 0) return !whole;
  return true;
}

void VspCorridorStack(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  stop = false;
  // The inner filter run can change StepGlobals, so the step's own name and option are taken from
  // this copy.
  const TStepGlobals entry = StepGlobals;
  const std::int32_t format = Header.DataFormatCode;
  if (RefuseOutputOverInput(stop)) return;
  if (VspCorridorStackHooks.CoordinatesFromFileHeader &&
      FirstTraceWithoutCoordinates(Header.DataFileNames[1])) {
    // The rewrite of the trace headers reads and writes the profile's
    // header on its own; the step goes on with the input's as it was.
    const THeaderGlobals header = Header;
    const std::string output = TraceIo.OutputDataFileName;
    bool failed = false;
    VspCorridorStackHooks.CoordinatesFromFileHeader(Header.DataFileNames[1], failed);
    Header = header;
    TraceIo.OutputDataFileName = output;
    if (failed) {
      stop = true;
      return;
    }
  }
  TVelocityFunction f;
  if (!ReadVelocities(f)) {
    stop = true;
    return;
  }
  const std::string input = Header.DataFileNames[1];
  std::string stacked = input;
  if (entry.StepOption5 == 1) {
    TOuterFlowGuard flows;
    stacked = FilterUpgoingWaves(stop);
    if (stacked.empty()) return;
  }
  StepGlobals.StepName = entry.StepName;
  Header.DataFormatCode = format;
  SetOutputDriveNumber();
  TSection section;
  std::vector<TTraceHeaderRecord> headers;
  const bool read = ReadWholeProfile(stacked, section, headers);
  // The name comparison keeps the user's input from being deleted; only the filtered scratch copy
  // goes, and not before it has been read.
  if (stacked != input) DeleteDataAndHeaderFile(stacked);
  if (!read) {
    stop = true;
    return;
  }
  // Set before the step files are opened, so that the output is laid out for the saved sample
  // count.
  Header.SamplesPerTrace = HeaderState.SavedSamples;
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TCorridor c;
  // Both widths turn from time into samples: 20 at an increment of 0.5 makes 40.
  c.Cw = platform::Round32(args.FilterValue1 / Header.TimeIncrement);
  c.Tw = platform::Round32(args.FilterValue2 / Header.TimeIncrement);
  c.Stack = args.Option1 == 0;
  c.Muting = args.Option2 == 0;
  c.DistancePerBase = GetDistanceUnitsPerBaseUnit();
  float factor = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, c.TimeToSeconds, unit, true);
  const bool done = CorrectTraces(args, f, c, section, headers, files);
  if (!done) {
    DiscardStepOutput(files);
    stop = true;
    return;
  }
  RecordAppliedStep(args);
  Header.DataType = 0;
  if (!CommitStepOutput(files)) stop = true;
}

void AddVspCorridorStackRoutines(TTwoDRoutineTable& table) {
  table.Routines["VspCorridorStack"] = VspCorridorStack;
}
