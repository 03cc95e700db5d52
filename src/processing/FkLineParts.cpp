/*
 * Filters a profile in consecutive parts of equal trace count and joins the results in one output.
 * FkFilterLineParts sets up sizes and files in a TPartRun; FilterParts then takes a part through
 * forward transform, mask or power, and inverse transform, and WritePart appends its traces with
 * their input headers. FkWork.FkWorkArray is reused from part to part, so a part must be written
 * before the next is read. The polygon in EditValueTable is prepared on part 1 and applied
 * unchanged to the later ones. Scratch file and commit follow the same path as the plain fk
 * filter.
 */
#include "processing/FkLineParts.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/FkFilterStep.h"
#include "processing/FkWorkArray.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr std::int32_t kProgressStep = 50;
// Values of StepOption5, which selects where the mask comes from. With a value outside this list
// no polygon is built and the one already in the edit-value table is used.
constexpr std::int32_t kVelocityRange = 1;
constexpr std::int32_t kNegativeKx = 2;
constexpr std::int32_t kPositiveKx = 3;
constexpr std::int32_t kSingleVelocity = 4;
constexpr std::int32_t kRandomNoise = 5;

// The grid every part shares (all parts are read over the same samples and
// the same number of traces).
struct TPartGrid {
  std::int32_t Nt = 0, Nx = 0;
  float Df = 0, Dk = 0;
  // Distance from zero to the edge of the wavenumber axis: 8 traces with Dk 0.5 give 2.
  double HalfK() const { return Nx * static_cast<double>(Dk) / 2; }
  double TopFrequency() const { return Nt * static_cast<double>(Df) / 2; }
};

std::int32_t ColumnOf(double k, const TPartGrid& g) {
  if (!(g.Dk > 0)) return 1;
  // The clamp absorbs both ends: with Nx = 8 and Dk = 0.5, k = -2 computes 0 and becomes 1, and k
  // = 2 gives 8. Without a positive Dk there is no axis to divide by, and column 1 is returned.
  return std::clamp(platform::Round32((g.HalfK() + k) / g.Dk), 1, g.Nx);
}

// A vertex keeps its wavenumber, so that later parts (and a grid of other
// size) find their column again.
void AppendVertex(std::int32_t column, double frequency, const TPartGrid& g) {
  AppendEditValue(column, static_cast<float>(frequency),
                  static_cast<float>((column - 1) * static_cast<double>(g.Dk) - g.HalfK()));
}

void BuildHalfPlanePolygon(std::int32_t source, const TPartGrid& g) {
  // Lays a rectangle between zero wavenumber and one edge over the full frequency range.
  // ApplyFkPolygonMask adds the closing vertex, so four are enough. The top frequency lands on its
  // last row: Nt = 512 with Df = 1 gives 256, which is Nt / 2.
  EditValueTable.EditValueCount = 0;
  const double side = source == kNegativeKx ? -g.HalfK() : g.HalfK();
  const std::int32_t c0 = ColumnOf(0, g), cs = ColumnOf(side, g);
  const double top = g.TopFrequency();
  AppendVertex(c0, 0, g);
  AppendVertex(c0, top, g);
  AppendVertex(cs, top, g);
  AppendVertex(cs, 0, g);
}

// Apparent velocities are entered in the velocity unit; f / k of the
// spectrum is in MHz·m for nanosecond data and kHz·m for microseconds.
double VelocityInSpectrumUnits(double v) {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // An entered 0.1 becomes 100 for a MHZ axis, and 3000 becomes 3 for a KHZ axis. Without the
  // scaling the quotient of frequency and velocity would not be in the units of the wavenumber
  // axis.
  if (Header.FrequencyDimension == "MHZ") return v * 1000;
  if (Header.FrequencyDimension == "KHZ") return v * 0.001;
  return v;
}

void BuildVelocityFanPolygon(std::int32_t source, const float (&fv)[4], const TPartGrid& g) {
  struct TTurn {
    double V;
    std::int32_t Side;
    bool Closing;
  };
  const double single = std::fabs(fv[3]);
  // Two turns per side, one opening and one closing a fan that starts at the origin. A single
  // velocity becomes -v, -1e20, 1e20, v: the huge values put an edge practically on the frequency
  // axis, so the fans cover apparent velocities above v on both sides.
  const TTurn turns[4] = {
      {source == kVelocityRange ? fv[0] : -single, -1, false},
      {source == kVelocityRange ? fv[1] : -1e20, -1, true},
      {source == kVelocityRange ? fv[2] : 1e20, +1, false},
      {source == kVelocityRange ? fv[3] : single, +1, true},
  };
  EditValueTable.EditValueCount = 0;
  const double kN = g.HalfK(), top = g.TopFrequency();
  const std::int32_t c0 = ColumnOf(0, g);
  double previous = 0;
  for (const TTurn& t : turns) {
    const double v = VelocityInSpectrumUnits(t.V);
    double d = kN * t.Side, f = 0;
    if (v != 0) {
      // Follows the line f = v * k to the top edge, or to the side edge if it gets there first.
      // With top 100 and half width 2, v = 100 ends at k = 1, f = 100; v = 20 would need k = 5 and
      // is cut to k = 2, f = 40. A velocity of 0 runs along the wavenumber axis to the side edge.
      d = top / v;
      f = top;
      if (std::fabs(d) > kN) {
        d = v > 0 ? kN : -kN;
        f = std::fabs(d) * std::fabs(v);
      }
    }
    const std::int32_t cd = ColumnOf(d, g);
    if (!t.Closing) {
      AppendVertex(c0, 0, g);
      AppendVertex(cd, f, g);
    } else {
      // When one edge of the fan ends at the top and the other at the side, the corner of the grid
      // is inserted; otherwise the polygon would cut it off. Comparing exactly works because f is
      // assigned top itself in the first case.
      if ((previous == top) != (f == top)) AppendVertex(t.Side < 0 ? 1 : g.Nx, top, g);
      AppendVertex(cd, f, g);
      AppendVertex(c0, 0, g);
    }
    previous = f;
  }
}

void PowerFkMagnitudes(TFkArray& a, const TPartGrid& g, float power) {
  // Covers every cell in one pass, conjugate half included, so the phases and the symmetry of the
  // two halves are kept. A modulus of 16 with power 0.5 becomes 4.
  for (std::int32_t r = 1; r <= g.Nt; ++r)
    for (std::int32_t c = 1; c <= g.Nx; ++c) {
      double x = a(r, 2 * c - 1), y = a(r, 2 * c), modulus = 0, angle = 0;
      CartesianToPolar(x, y, modulus, angle);
      modulus = modulus <= 1e-20 ? 0 : PowerSigned(modulus, power);
      a(r, 2 * c - 1) = static_cast<float>(modulus * std::cos(angle));
      a(r, 2 * c) = static_cast<float>(modulus * std::sin(angle));
    }
}

// Spectrum columns of the polygon from the wavenumbers of its vertices.
void PlaceVerticesOnGrid(const TPartGrid& g) {
  TEditValueTable& t = EditValueTable;
  for (std::int32_t i = 0; i < t.EditValueCount; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // Reverses the formula of AppendVertex: with Nx = 8 and Dk = 0.5, wavenumber 1.5 gives 3.5 /
    // 0.5 = 7, one short of column 8, hence the second argument. The 0 used without a positive Dk
    // is raised to 1 when the mask is built.
    t.EditValueTraceNumbers[k] =
        g.Dk > 0 ? platform::Round32Plus((t.EditValuePositions[k] + g.HalfK()) / g.Dk, 1) : 0;
  }
}

void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

// State of one run, handed to the part functions. In and Out point to files that are local to
// FkFilterLineParts and are not owned here. NextInput is the zero-based record of the next input
// trace and runs on across parts.
struct TPartRun {
  explicit TPartRun(TTwoDStepArgs& args) : Args(args) {}
  TTwoDStepArgs& Args;
  std::int32_t InputTraces = 0, PerPart = 1, Parts = 0;
  std::int32_t InputFormat = 0, InputSamples = 0, InputLength = 0;
  std::int32_t OutputFormat = 0, OutputLength = 0;
  platform::TBinaryFile* In = nullptr;
  platform::TBinaryFile* Out = nullptr;
  TFilterOutput Output;
  std::int32_t NextInput = 0;
  std::int64_t OutputSampleCount = 0;
};

// The traces of part p: the input's own traces only, so the output holds
// exactly the input's N traces.
bool WritePart(TPartRun& run, std::int32_t p, const TFkArray& a, const TPartGrid& g, float* trace) {
  bool& stop = run.Args.Cancel;
  // The last part may be shorter: 250 traces in parts of 100 leave min(100, 250 - 200) = 50 for
  // part 3.
  const std::int32_t count = std::min(run.PerPart, run.InputTraces - (p - 1) * run.PerPart);
  const std::int32_t samples = run.InputSamples;
  for (std::int32_t j = 1; j <= count; ++j) {
    Seek64(*run.In, run.NextInput);
    ++run.NextInput;
    ReadTraceRecord(*run.In, TraceIo.TraceSamples.data(), samples);
    // NextInput has already been advanced, so it equals the one-based number of the trace just
    // read.
    if (TraceReadCutShort(Header.DataFileNames[1], run.NextInput)) {
      stop = true;
      return false;
    }
    for (std::int32_t r = 1; r <= samples; ++r)
      trace[r] = (r <= g.Nt && j <= g.Nx) ? a(r, 2 * j - 1) : 0.0f;
    if (run.Output.Rescale) {
      for (std::int32_t r = 1; r <= samples; ++r) {
        run.Output.SumInput += std::abs(TraceIo.TraceSamples[static_cast<std::size_t>(r)]);
        run.Output.SumOutput += std::abs(trace[r]);
      }
      run.OutputSampleCount += samples;
    }
    // The globals hold the input format except during this write, because both the next trace and
    // the next section are read with it.
    Header.DataFormatCode = run.OutputFormat;
    bool failed = false;
    WriteTraceRecord(*run.Out, trace, TraceIo.TraceHeaderRecord, samples, run.Output.Target, run.OutputLength,
                     failed);
    Header.DataFormatCode = run.InputFormat;
    if (failed)
      stop = true;
    else
      ++run.Output.Written;
    ReportTraceProgress(run.Output.Written, stop, run.Args.Memo, run.Args.InputImage, run.Args.OutputImage,
                        samples, samples, trace);
    if (run.Output.Written % kProgressStep == 0 || stop)
      run.Args.Memo.RewriteCounterLine(ProcessingStatus.StatusMemoLine,
                                       "processing trace no: " + std::to_string(run.Output.Written) + " of " +
                                           std::to_string(run.InputTraces) + " traces - line part " +
                                           std::to_string(p) + " of " + std::to_string(run.Parts));
    if (stop) return false;
  }
  return true;
}

// Reads, masks and writes every part; false when a part failed or the run
// was stopped.
bool FilterParts(TPartRun& run, float* trace) {
  TTwoDStepArgs& args = run.Args;
  bool& stop = args.Cancel;
  const TStepGlobals& s = StepGlobals;
  TFkArray& a = FkWork.FkWorkArray;
  const float fv[4] = {args.FilterValue1, args.FilterValue2, args.FilterValue3, args.FilterValue4};
  for (std::int32_t p = 1; p <= run.Parts; ++p) {
    TPartGrid g;
    float maxAmplitude = 0, dt = 0;
    // The last part asks for a full part too, 201..300 in a profile of 250 traces. That keeps the
    // grid the same size, so the polygon indexes made on part 1 still fit.
    ReadSectionIntoFkArray((p - 1) * run.PerPart + 1, p * run.PerPart, 1, run.InputSamples, 0, maxAmplitude,
                           g.Df, g.Dk, dt, g.Nx, g.Nt, a, stop, args.Memo, FkFilterStep.FkSectionTaper,
                           kFkReadPlain);
    if (stop) return false;
    const std::int32_t source = s.StepOption5;
    if (p == 1) {
      if (source == kNegativeKx || source == kPositiveKx) BuildHalfPlanePolygon(source, g);
      if (source == kVelocityRange || source == kSingleVelocity) BuildVelocityFanPolygon(source, fv, g);
      if (source != kRandomNoise) PlaceVerticesOnGrid(g);
    }
    if (source == kRandomNoise)
      PowerFkMagnitudes(a, g, args.FilterValue4);
    else
      ApplyFkPolygonMask(a, g.Nt, g.Nx, 0, g.Df, args.Option3 != 0, args.Option4, s.StepOption7,
                         s.StepOption8, p == 1);
    TransformFkArrayInverse(maxAmplitude, g.Nx, g.Nt, a, args.Memo, stop);
    if (stop || !WritePart(run, p, a, g, trace)) return false;
  }
  return true;
}

bool RescaleOutput(TPartRun& run) {
  TFilterOutput& o = run.Output;
  // An output without samples or with nothing but zeros has no mean to scale by, so it is kept as
  // written and counts as success.
  if (run.OutputSampleCount <= 0 || o.SumOutput <= 0) return true;
  const double meanIn = o.SumInput / static_cast<double>(run.OutputSampleCount);
  const double meanOut = o.SumOutput / static_cast<double>(run.OutputSampleCount);
  const std::string scaled = CopyProfileToScratch(o.Scratch, o.Target, true, static_cast<float>(meanIn),
                                                  static_cast<float>(meanOut));
  // The unscaled file goes whether or not the copy worked; an empty name in Scratch then tells the
  // caller that nothing is left to commit.
  RemoveQuietly(o.Scratch);
  o.Scratch = scaled;
  return !scaled.empty();
}

} // namespace

void FkFilterLineParts(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  TPartRun run(args);
  run.InputTraces = Header.TraceCount;
  if (run.InputTraces <= 0) return;
  args.Option1 = std::max(args.Option1, 1);
  // The early return above guarantees an upper bound of at least 1, which std::clamp requires, and
  // the lower bound keeps the division below from being by zero. 250 traces in parts of 100 give 2
  // + 1 = 3 parts.
  args.Option2 = std::clamp(args.Option2, 1, run.InputTraces);
  run.PerPart = args.Option2;
  run.Parts = run.InputTraces / run.PerPart + (run.InputTraces % run.PerPart > 0 ? 1 : 0);
  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(run.Parts);
  bar.SetPosition(0);
  bar.SetStep(kProgressStep);
  SetOutputDriveNumber();

  run.InputFormat = Header.DataFormatCode;
  run.InputSamples = Header.SamplesPerTrace;
  run.InputLength = TraceRecordLength();
  run.Output.Rescale = StepGlobals.StepOption5 == kRandomNoise && args.FilterValue4 != 0;
  run.Output.Target = TraceIo.OutputDataFileName;
  run.OutputFormat = run.Output.Rescale ? 3 : run.InputFormat;
  // Set just long enough to measure the output record, then put back for reading.
  Header.DataFormatCode = run.OutputFormat;
  run.OutputLength = TraceRecordLength();
  Header.DataFormatCode = run.InputFormat;

  const std::string input = Header.DataFileNames[1];
  platform::TBinaryFile in(input);
  if (!in.OpenRead(run.InputLength)) {
    in.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + input, in));
    stop = true;
    return;
  }
  const std::string scratch = platform::UniqueScratchName(run.Output.Target);
  platform::TBinaryFile out(scratch);
  if (!out.Create(run.OutputLength)) {
    out.IOResult();
    in.Close();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + run.Output.Target, out));
    stop = true;
    return;
  }
  run.In = &in;
  run.Out = &out;
  // Adds the empty memo line that the counter text in WritePart overwrites.
  args.Memo.Add("");
  ++ProcessingStatus.StatusMemoLine;
  std::unique_ptr<TSampleArray> own;
  float* trace = args.WorkTrace;
  if (!trace) {
    own = std::make_unique<TSampleArray>();
    trace = own->data();
  }
  FilterParts(run, trace);
  in.Close();
  in.IOResult();
  out.Close();
  const bool closed = out.IOResult() == 0;
  // The array holds the last part in the time domain, not a spectrum, and the polygon belongs to
  // this run, so neither is left for a later filter.
  FkWork.FkWorkArray.Release();
  EditValueTable.EditValueCount = 0;
  // As every step of the library: a stopped run keeps the traces written
  // so far, and its parameter file says how many; nothing whole, nothing
  // kept.
  if (!closed || run.Output.Written == 0) {
    RemoveQuietly(scratch);
    if (!closed) platform::ShowErrorOk("error during writing data");
    stop = true;
    return;
  }
  run.Output.Scratch = scratch;
  if (run.Output.Rescale && !RescaleOutput(run)) {
    stop = true;
    return;
  }
  // From here the globals describe the output, which the parameter file written by the commit
  // needs; after a stop the count is the number of traces really written.
  Header.TraceCount = run.Output.Written;
  Header.DataFormatCode = run.OutputFormat;
  const std::string name = args.StepName == "fk filter-sequence" ? "fk filter" : args.StepName;
  RecordAppliedStep(name, args.Option1, args.Option2, args.Option3, args.Option4, args.FilterValue1,
                    args.FilterValue2, args.FilterValue3, args.FilterValue4);
  if (!CommitFilteredOutput(run.Output)) stop = true;
}

void AddFkLinePartsRoutines(TTwoDRoutineTable& table) {
  table.Routines["FkFilterLineParts"] = [](TTwoDStepArgs& a) { FkFilterLineParts(a); };
}
