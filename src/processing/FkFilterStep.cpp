/*
 * Moves a window of a profile into the frequency-wavenumber domain, filters it there and writes it
 * back as a new profile. FkSpectrum leaves the complex transform in the shared FkWork.FkWorkArray,
 * and a later FkFilter run depends on finding it there. The filter weights the array, rewrites the
 * spectrum file, returns the header globals to the original input, inverts the array in place and
 * commits the result from a scratch file. The header globals describe the spectrum before that
 * return and the time-domain data after it, so the order of the steps decides which profile the
 * helpers act on.
 */
#include "processing/FkFilterStep.h"

#include "processing/CancelledRunOutput.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/OutputNaming.h"
#include "processing/PolygonMask.h"
#include "processing/TraceEditDispatcher.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// Serves both as the step of the progress bar and as the number of written traces between two
// message pumps when progress display is off.
constexpr std::int32_t kProgressStep = 50;
constexpr std::int32_t kMaskPassValue = 255;
constexpr std::int32_t kRandomNoiseSuppression = 5;
constexpr std::int32_t kMaxOutputTraces = 1048576;
constexpr const char* kNoSpectrumMessage =
    "no fk spectrum in memory - please calculate the fk spectrum first";

// The error_code overload does not throw, so this can run on failure paths; a file that does not
// exist is no error here.
void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

void StartProgressBar(std::int32_t max) {
  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(max);
  bar.SetPosition(0);
  bar.SetStep(kProgressStep);
}

// ------------------------------------------------------- spectrum profile

std::string SpectrumFrequencyUnit(const std::string& timeUnit) {
  // Only the first two characters count. The result is a thousandth of the reciprocal unit: 1/ms
  // is a kilohertz and gives HZ. Nanoseconds, unknown text and an empty string fall through to
  // MHZ.
  const std::string two = timeUnit.substr(0, 2);
  if (two == "MS" || two == "ms") return "HZ";
  // Microseconds: "µs" (byte 181) or "us" in either case.
  if (two == "\xB5s" || two == "\xB5S" || two == "us" || two == "US") return "KHZ";
  if (two == "ps") return "GHZ";
  return "MHZ";
}

} // namespace

void SetSpectrumHeader(std::int32_t nx, std::int32_t nt, float df, float dk) {
  const std::string& unit = Header.DistanceDimension;
  const std::string kxUnit = (unit == "INCH" || unit == "FOOT") ? "1/FOOT" : "1/METER";
  // The new unit is derived from the old time unit, so this line works once per header: a second
  // call would find a frequency unit there and return MHZ. The distance unit was likewise read
  // into kxUnit before it is overwritten below.
  Header.TimeDimension = SpectrumFrequencyUnit(Header.TimeDimension);
  Header.DistanceDimension = kxUnit;
  Header.XAxisName = "KX [" + kxUnit + "]";
  Header.TraceCount = nx;
  Header.SamplesPerTrace = nt / 2;
  Header.TimeIncrement = df;
  Header.TraceIncrement = dk;
  Header.StartTime = 0;
  // Puts zero wavenumber at trace nx/2 + 1. With nx = 8 and dk = 0.5 the axis starts at -2, trace
  // 5 is 0 and trace 8 ends at 1.5.
  const double start = -static_cast<double>(dk) * (nx / 2);
  SetProfileCoordinateRange(start, start + (nx - 1) * static_cast<double>(dk));
  UpdateProfileRangeFromCoordinates(false);
  SetFrequencyAxisName(false);
}

void FillSyntheticTraceHeader(std::int32_t h) {
  TTraceHeaderRecord& t = TraceIo.TraceHeader();
  t.TraceNumber = h;
  t.SampleCount = Header.SamplesPerTrace;
  t.FieldRecordNumber = 1;
  t.EnsembleNumber = h;
  t.CmpSortNumbers[0] = h;
  t.CmpSortNumbers[1] = 1;
  t.CmpSortNumbers[2] = h;
  t.Marker = 0;
  t.TimeOfDayCentiseconds = 0;
  t.TimeDelay = 0;
  // Needs the header globals and the profile range of the spectrum, so SetSpectrumHeader has to
  // run first. With a start of -2 and an increment of 0.5, trace 5 gets distance 0.
  t.Distance = ProfileRange.ProfileStart + (h - 1) * static_cast<double>(Header.TraceIncrement);
  t.ShotX = t.ShotY = t.ShotZ = 0;
  t.ReceiverX = t.ReceiverY = t.ReceiverZ = 0;
  t.CmpX = t.CmpY = 0;
  t.Gain = 0;
  t.TimeCollect = 0;
  t.FieldTraceNumber = 0;
  t.ScanDirection = 0;
}

namespace {

// Returns the caller's work trace if there is one, else a new array that own keeps alive; own must
// therefore outlive the returned pointer. Users fill the buffer from index 1.
float* OutputBuffer(TTwoDStepArgs& args, std::unique_ptr<TSampleArray>& own) {
  if (args.WorkTrace) return args.WorkTrace;
  own = std::make_unique<TSampleArray>();
  return own->data();
}

// ------------------------------------------------------------ fk filter

bool HoldsSpectrum(const TFkArray& a, std::int32_t nt, std::int32_t nx) {
  // A complex value takes two neighbouring columns, real then imaginary, hence 2 * nx columns. An
  // array that was released or sized for another spectrum does not match these bounds, and the
  // index arithmetic of the filter relies on them.
  return nt >= 2 && nx >= 2 && a.Low1() == 1 && a.High1() == nt && a.Low2() == 1 && a.High2() == 2 * nx;
}

// Moduli of the column pair of trace h to the power p (phases kept).
void SuppressRandomNoise(TFkArray& a, std::int32_t h, std::int32_t nx, std::int32_t nt, float p) {
  // Works on all nt rows of the column pair, so the conjugate half is changed along with the
  // displayed half. For p = 2 the value (3, 4) has modulus 5, which becomes 25, and the unchanged
  // angle gives (15, 20).
  const std::int32_t c = FkKxColumn(h, nx);
  for (std::int32_t r = 1; r <= nt; ++r) {
    double x = a(r, 2 * c - 1), y = a(r, 2 * c), modulus = 0, angle = 0;
    CartesianToPolar(x, y, modulus, angle);
    // Moduli this close to zero are set to 0 instead of being raised to the power, which keeps
    // empty cells empty for whatever exponent the user enters.
    modulus = modulus <= 1e-20 ? 0 : PowerSigned(modulus, p);
    a(r, 2 * c - 1) = static_cast<float>(modulus * std::cos(angle));
    a(r, 2 * c) = static_cast<float>(modulus * std::sin(angle));
  }
}

} // namespace

bool RewriteSpectrumTraces(std::int32_t traces, float* out, const TSpectrumTraceFill& fill, bool& stop) {
  const std::string file = Header.DataFileNames[1];
  const std::int32_t length = TraceRecordLength();
  platform::TBinaryFile in(file);
  if (!in.OpenRead(length)) {
    in.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + file, in));
    return false;
  }
  const std::string scratch = platform::UniqueScratchName(file);
  platform::TBinaryFile rewritten(scratch);
  if (!rewritten.Create(length)) {
    rewritten.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + file, rewritten));
    return false;
  }
  bool complete = true;
  for (std::int32_t h = 1; h <= traces && complete; ++h) {
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    // Leaves the loop with complete still true; the TraceReadShort test after the loop is what
    // marks such a pass as incomplete.
    if (TraceReadCutShort(file, h)) break;
    fill(h, out);
    WriteTraceRecord(rewritten, out, TraceIo.TraceHeaderRecord, Header.SamplesPerTrace, file, length, stop);
    if (stop) complete = false;
  }
  complete = complete && !TraceIo.TraceReadShort;
  // Both files are closed before the commit, because an open file cannot be replaced on every
  // platform. IOResult stands first in the condition below so that it is called even when the pass
  // has already failed.
  in.Close();
  in.IOResult();
  rewritten.Close();
  complete = rewritten.IOResult() == 0 && complete;
  if (complete && platform::CommitScratchFile(scratch, file)) return true;
  // Reached for a short read, a failed write or a failed commit: the partial copy is dropped and
  // the caller learns that the spectrum was not rewritten.
  RemoveQuietly(scratch);
  return false;
}

// Header globals of the output: the window of the input the spectrum was
// computed from.
void SetFilteredWindowHeader(std::int32_t firstTrace, std::int32_t lastTrace, std::int32_t firstSample,
                             std::int32_t lastSample) {
  Header.SamplesPerTrace = std::clamp(lastSample - firstSample + 1, 1, kMaxSamples);
  Header.TraceCount = std::clamp(lastTrace - firstTrace + 1, 1, kMaxOutputTraces);
  // Moves the start relative to its present value, so the function must run once, on the header of
  // the input. With start 0, increment 0.5 and samples 101..300 the start becomes 50, the count
  // 200 and TimeRange 50 + 199 * 0.5 = 149.5, which is why count and start are set before the
  // range.
  Header.StartTime += (firstSample - 1) * static_cast<double>(Header.TimeIncrement);
  Header.TimeRange = static_cast<float>(Header.StartTime + (Header.SamplesPerTrace - 1) *
                                                               static_cast<double>(Header.TimeIncrement));
  const char letter = Header.ProfileDirection.empty() ? '\0' : Header.ProfileDirection[0];
  // Any direction other than X or Y, an empty one included, moves the Z start. For firstTrace 11
  // and a trace increment of 0.02 the shift is 0.2.
  double& start = letter == 'X' ? Header.XStart : letter == 'Y' ? Header.YStart : Header.ZStart;
  start += (firstTrace - 1) * static_cast<double>(Header.TraceIncrement);
}

// Writes the filtered window trace by trace; the headers come from the
// input traces. The output is written under a scratch name and takes its
// name only when complete. False when nothing (whole) was made.
bool WriteFilteredTraces(TTwoDStepArgs& args, TFilterOutput& o, std::int32_t firstTrace,
                         std::int32_t inputFormat, std::int32_t inputSamples, const TFilteredSample& sample) {
  bool& stop = args.Cancel;
  const std::string& input = Header.DataFileNames[1];
  // TraceRecordLength takes no arguments and works from the header globals, which already describe
  // the output here. The input's format and sample count are put in for the call and then
  // restored.
  const auto inputLength = [&] {
    const auto format = Header.DataFormatCode;
    const auto samples = Header.SamplesPerTrace;
    Header.DataFormatCode = inputFormat;
    Header.SamplesPerTrace = inputSamples;
    const int length = TraceRecordLength();
    Header.DataFormatCode = format;
    Header.SamplesPerTrace = samples;
    return length;
  };
  const std::int32_t inLength = inputLength();
  platform::TBinaryFile in(input);
  if (!in.OpenRead(inLength)) {
    in.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + input, in));
    stop = true;
    return false;
  }
  // Records count from 0, so trace 1 is at position 0. Later reads follow on from here without
  // another seek.
  Seek64(in, firstTrace - 1);
  const std::int32_t outLength = TraceRecordLength();
  const std::string scratch = platform::UniqueScratchName(o.Target);
  platform::TBinaryFile out(scratch);
  if (!out.Create(outLength)) {
    out.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + o.Target, out));
    stop = true;
    return false;
  }
  std::unique_ptr<TSampleArray> own;
  float* trace = OutputBuffer(args, own);
  const std::int32_t samples = Header.SamplesPerTrace;
  const std::int32_t traces = Header.TraceCount;
  const std::int32_t inputFormatKept = Header.DataFormatCode;
  for (std::int32_t k = 1; k <= traces; ++k) {
    for (std::int32_t r = 1; r <= samples; ++r)
      trace[r] = sample(k, r);
    // The read needs the input's format in the header globals and the write further down needs the
    // output's, so the code is switched around this one call.
    Header.DataFormatCode = inputFormat;
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), inputSamples);
    Header.DataFormatCode = inputFormatKept;
    if (TraceReadCutShort(input, firstTrace + k - 1)) {
      stop = true;
      break;
    }
    if (o.Rescale) {
      for (std::int32_t i = 1; i <= inputSamples; ++i)
        o.SumInput += std::abs(TraceIo.TraceSamples[static_cast<std::size_t>(i)]);
      for (std::int32_t i = 1; i <= samples; ++i)
        o.SumOutput += std::abs(trace[i]);
    }
    // Numbers the output from 1 whatever the window: with firstTrace 101, input trace 101 is
    // written as trace 1. The other header fields are passed on as read.
    TraceIo.TraceHeader().TraceNumber = k;
    bool failed = false;
    WriteTraceRecord(out, trace, TraceIo.TraceHeaderRecord, samples, o.Target, outLength, failed);
    if (failed)
      stop = true;
    else
      ++o.Written;
    if (o.ShowProgress)
      ReportTraceProgress(o.Written, stop, args.Memo, args.InputImage, args.OutputImage, inputSamples,
                          samples, trace);
    else if (o.Written % kProgressStep == 0 || stop)
      ProcessingStatus.ProcessMessages();
    if (stop) break;
  }
  in.Close();
  in.IOResult();
  // After a stop this is less than the window's trace count; the header globals have to match the
  // file before the parameter file is written from them.
  Header.TraceCount = o.Written;
  out.Close();
  if (out.IOResult() == 0) {
    o.Scratch = scratch;
    return true;
  }
  RemoveQuietly(scratch);
  platform::ShowErrorOk("error during writing data");
  return false;
}

bool CommitFilteredOutput(TFilterOutput& o) {
  // A cancelled run leaves a complete earlier output of its label in place.
  if (KeepEarlierOutputOfCancelledRun(o.Scratch, o.Target, Header.OutputParameterFileName)) {
    // Scratch is cleared on both paths, since after this call the name no longer belongs to the
    // caller. Keeping the earlier output counts as success.
    o.Scratch.clear();
    return true;
  }
  const TPairCommit result = CommitDataWithParameterFile(o.Scratch, o.Target, Header.OutputParameterFileName);
  o.Scratch.clear();
  if (result == TPairCommit::DataFailed) platform::ShowErrorOk("error during writing data");
  return result == TPairCommit::Done;
}

namespace {

// The rescaled copy of the random noise suppression: the output gets the
// mean absolute amplitude of the input window. False when the copy failed
// (no scratch file is left then).
bool RescaleOutput(TFilterOutput& o, std::int32_t inputSamples) {
  if (o.Written <= 0) return true;
  const double meanIn = o.SumInput / o.Written / inputSamples;
  const double meanOut = o.SumOutput / o.Written / inputSamples;
  const std::string scaled = CopyProfileToScratch(o.Scratch, o.Target, true, static_cast<float>(meanIn),
                                                  static_cast<float>(meanOut));
  RemoveQuietly(o.Scratch);
  o.Scratch = scaled;
  return !scaled.empty();
}

} // namespace

// The transform stores zero and positive wavenumbers first and the negative ones behind them; this
// swaps the halves for display. With nx = 8, traces 1..4 map to columns 5..8 and traces 5..8 to
// columns 1..4.
std::int32_t FkKxColumn(std::int32_t h, std::int32_t nx) { return h > nx / 2 ? h - nx / 2 : h + nx / 2; }

float FkSpectrumAmplitude(const TFkArray& a, std::int32_t h, std::int32_t l, std::int32_t nx,
                          std::int32_t nt) {
  const std::int32_t c = FkKxColumn(h, nx);
  // Frequencies are read from the last row downwards: with nt = 512, sample 1 is row 512 and
  // sample 256 is row 257.
  const float re = a(nt - l + 1, 2 * c - 1);
  const float im = a(nt - l + 1, 2 * c);
  return std::sqrt(re * re + im * im);
}

void FkSpectrum(TTwoDStepArgs& args) {
  // Written as a negated comparison so that a NaN increment is turned away as well as zero and
  // negative ones.
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  // The rounded window is stored in the options, which is where the later filter run gets it from.
  // A first trace of 0 becomes 1, and a last trace of 5000 on a 1200 trace profile becomes 1200.
  args.Option1 = std::max(platform::Round32(args.FilterValue1), 1);
  args.Option2 = std::min(platform::Round32(args.FilterValue2), Header.TraceCount);
  args.Option3 = platform::Round32(args.FilterValue3);
  args.Option4 = platform::Round32(args.FilterValue4);
  float maxAmplitude = 0, df = 0, dk = 0, dt = 0;
  std::int32_t nx = 0, nt = 0;
  TFkArray& a = FkWork.FkWorkArray;
  ReadSectionIntoFkArray(args.Option1, args.Option2, args.Option3, args.Option4, 0, maxAmplitude, df, dk, dt,
                         nx, nt, a, stop, args.Memo, FkFilterStep.FkSectionTaper, kFkReadPlain);
  if (stop) return;
  // Has to wait until the section is read, because the reader needs the header of the input; from
  // here on the globals describe the spectrum that is written.
  SetSpectrumHeader(nx, nt, df, dk);
  StartProgressBar(nx);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  std::unique_ptr<TSampleArray> own;
  float* out = OutputBuffer(args, own);
  for (std::int32_t h = 1; h <= nx; ++h) {
    for (std::int32_t l = 1; l <= nt / 2; ++l)
      out[l] = FkSpectrumAmplitude(a, h, l, nx, nt);
    FillSyntheticTraceHeader(h);
    WriteStepOutputTrace(files, out, stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, files.InputSamples,
                        Header.SamplesPerTrace, out);
    if (stop) break;
  }
  // Also reached after a stop in the loop, so the traces written so far are still recorded and
  // handed to the commit. The transform is not released, since the filter works on it.
  RecordAppliedStep(args);
  CommitStepOutput(files);
}

void ApplyFkPolygonMask(TFkArray& FkWorkArray, std::int32_t& nt, std::int32_t& nx, double FrequencyOrigin,
                        float FrequencyIncrement, bool RejectInside, std::int32_t TaperType,
                        std::int32_t HalfWidthRows, std::int32_t HalfWidthTraces, bool Build) {
  TEditValueTable& t = EditValueTable;
  auto& columns = t.EditCurveTraceIndex[0];
  auto& rows = t.EditCurveTraceIndex[1];
  const std::int32_t half = nt / 2;
  if (Build) {
    std::fill(columns.begin(), columns.end(), 0);
    std::fill(rows.begin(), rows.end(), 0);
    // Room for the closing vertex.
    t.EditValueCount = std::clamp(t.EditValueCount, 0, kEditValueCapacity - 1);
    for (std::int32_t i = 0; i < t.EditValueCount; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      columns[k] = std::clamp(t.EditValueTraceNumbers[k], 1, nx);
      const double row = (t.EditValueTimes[k] - FrequencyOrigin) / FrequencyIncrement;
      // Keeps the vertex inside the displayed half: a vertex at the frequency origin gives 0 and
      // is raised to 1, one beyond the top edge is lowered to half.
      rows[k] = std::clamp(platform::Round32(row), 1, half);
    }
    const std::size_t last = static_cast<std::size_t>(t.EditValueCount);
    // Placed vertices are at least 1, so a 0 occurs here only when the table was empty; the
    // polygon is then the single cell (1, 1).
    columns[last] = columns[0] == 0 ? 1 : columns[0];
    rows[last] = rows[0] == 0 ? 1 : rows[0];
    t.EditValueTraceNumbers[last] = t.EditValueTraceNumbers[0];
    t.EditValueTimes[last] = t.EditValueTimes[0];
    ++t.EditValueCount;
  }
  TPolygonMaskGlobals& m = PolygonMask;
  if (!m.FkMaskGrid.Create(0, nx + 1, 0, half + 1) || !m.FkTaperGrid.Create(0, nx + 1, 0, half + 1)) {
    m.FkMaskGrid.Release();
    m.FkTaperGrid.Release();
    return;
  }
  // A copy goes to the fill routine, so the table keeps the count, closing vertex included, that a
  // later call without Build depends on.
  std::int32_t vertices = t.EditValueCount;
  FillPolygonMaskGrid(nx, half, TaperType, HalfWidthRows, HalfWidthTraces, !RejectInside,
                      static_cast<std::int16_t>(kMaskPassValue), vertices);
  for (std::int32_t h = 1; h <= nx; ++h) {
    const std::int32_t c = FkKxColumn(h, nx);
    for (std::int32_t j = 1; j <= half; ++j) {
      // Weight 255 leaves a cell as it is, 0 clears it and 51 scales it by 0.2. Real and imaginary
      // part get the same factor, which changes the modulus but not the phase. With nx = 8 and nt
      // = 16, h = 3 and j = 2 address columns 13 and 14: row 15 takes the weight of cell (3, 2),
      // row 2 that of the mirrored cell (6, 2).
      const float upper = m.FkMaskGrid(h, j) / 255.0f;
      const float lower = m.FkMaskGrid(nx - h + 1, j) / 255.0f;
      FkWorkArray(nt - j + 1, 2 * c - 1) *= upper;
      FkWorkArray(nt - j + 1, 2 * c) *= upper;
      FkWorkArray(j, 2 * c - 1) *= lower;
      FkWorkArray(j, 2 * c) *= lower;
    }
  }
}

void FkFilter(TTwoDStepArgs& args, float& FrequencyIncrement, double& FrequencyOrigin, std::int32_t& nt,
              std::int32_t& nx, std::int16_t FirstTrace, std::int16_t LastTrace, std::int16_t FirstSample,
              std::int16_t LastSample) {
  if (!(FrequencyIncrement > 0)) return;
  bool& stop = args.Cancel;
  TFkArray& a = FkWork.FkWorkArray;
  if (!HoldsSpectrum(a, nt, nx)) {
    platform::ShowErrorOk(kNoSpectrumMessage);
    stop = true;
    return;
  }
  const TStepGlobals& g = StepGlobals;
  const bool noiseMode = g.StepOption5 == kRandomNoiseSuppression;
  if (!noiseMode) {
    ApplyFkPolygonMask(a, nt, nx, FrequencyOrigin, FrequencyIncrement, args.Option3 != 0, args.Option4,
                       g.StepOption7, g.StepOption8, true);
    // Takes off the closing copy of vertex 1 again, so that the table holds the picked vertices
    // alone when the replot callback runs.
    EditValueTable.EditValueCount = std::max(EditValueTable.EditValueCount - 1, 0);
  }
  Header.TraceCount = nx;
  Header.SamplesPerTrace = nt / 2;
  std::unique_ptr<TSampleArray> own;
  float* out = OutputBuffer(args, own);
  const std::string spectrumFile = Header.DataFileNames[1];
  // A local flag instead of the run's stop flag: a write failure in the spectrum file does not
  // cancel the filter, which continues with the inverse transform.
  bool writeFailed = false;
  const float power = args.FilterValue4;
  const auto fill = [&](std::int32_t h, float* trace) {
    for (std::int32_t l = 1; l <= nt / 2; ++l)
      trace[l] = FkSpectrumAmplitude(a, h, l, nx, nt);
    if (noiseMode) SuppressRandomNoise(a, h, nx, nt, power);
  };
  const bool rewritten = RewriteSpectrumTraces(nx, out, fill, writeFailed);
  if (FkFilterStep.ReplotDataAnalysis) FkFilterStep.ReplotDataAnalysis();
  if (rewritten) {
    Header.DataFileNames[6] = spectrumFile;
    if (FkFilterStep.ShowFilteredFkSection) FkFilterStep.ShowFilteredFkSection(spectrumFile);
  }

  // The vertices are wavenumbers and frequencies and would mean nothing on the time-domain profile
  // that is restored next.
  EditValueTable.EditValueCount = 0;
  if (ProjectNameInputs.SavedInputDataFileName.empty()) {
    platform::ShowErrorOk(kNoSpectrumMessage);
    stop = true;
    return;
  }
  RestoreOriginalInputFile();
  if (Header.HeaderReadFailed) {
    stop = true;
    return;
  }
  // The name is made after the restore, when the globals name the original input instead of the
  // spectrum; the overwrite check then compares the files that are really read and written.
  MakeProcessedFileName();
  if (RefuseOutputOverInput(stop)) return;
  float maxAmplitude = 0;
  TransformFkArrayInverse(maxAmplitude, nx, nt, a, args.Memo, stop);
  if (stop) {
    // Half transformed, the array is of no use to a later filter run.
    a.Release();
    return;
  }

  // Saved now because the window header below replaces the sample count and rescaling replaces the
  // format, while the input records must still be read with the old values.
  const std::int32_t inputFormat = Header.DataFormatCode;
  const std::int32_t inputSamples = Header.SamplesPerTrace;
  StartProgressBar(Header.TraceCount);
  SetFilteredWindowHeader(FirstTrace, LastTrace, FirstSample, LastSample);
  SetOutputDriveNumber();
  TFilterOutput o;
  o.Rescale = noiseMode && args.FilterValue4 != 0;
  o.Target = TraceIo.OutputDataFileName;
  if (o.Rescale) Header.DataFormatCode = 3;
  bool written = WriteFilteredTraces(
      args, o, std::max<std::int32_t>(FirstTrace, 1), inputFormat, inputSamples,
      [&](std::int32_t k, std::int32_t r) { return (k <= nx && r <= nt) ? a(r, 2 * k - 1) : 0.0f; });
  if (written && o.Rescale) written = RescaleOutput(o, inputSamples);
  if (written) {
    const std::string name = args.StepName == "fk filter-sequence" ? "fk filter" : args.StepName;
    RecordAppliedStep(name, g.StepOption1, g.StepOption2, g.StepOption3, g.StepOption4, args.FilterValue1,
                      args.FilterValue2, args.FilterValue3, args.FilterValue4);
    CommitFilteredOutput(o);
  }
  // The array now holds time-domain samples. Releasing it makes HoldsSpectrum refuse another
  // filter run until a new spectrum is calculated.
  a.Release();
}

void AddFkFilterRoutines(TTwoDRoutineTable& table) {
  table.Routines["FkSpectrum"] = [](TTwoDStepArgs& a) { FkSpectrum(a); };
  table.Routines["FkFilter"] = [](TTwoDStepArgs& a) {
    TTraceEditDispatcherGlobals& d = TraceEditDispatcher;
    // The first four options of the applied step are the window that FkSpectrum rounded. They are
    // passed by value, whereas increment, origin and sizes are references to the dispatcher's
    // remembered values.
    const TProcessingStepRecord& window = StepGlobals.AppliedProcessingStep;
    FkFilter(a, d.RememberedTimeIncrement, d.RememberedStartTime, d.RememberedSampleCount,
             d.RememberedTraceCount, window.Options[0], window.Options[1], window.Options[2],
             window.Options[3]);
  };
}
