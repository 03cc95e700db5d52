/*
 * Writes three kinds of velocity profile: one on the traces of the current input, one resampled
 * from another velocity raster, and one computed from a list of 1D models. All three writers share
 * a pattern: Header is made to describe the output, the record length is taken from it, traces go
 * one by one from a 1-based buffer into a scratch file, and a commit puts data and parameter file
 * in place. Header, TraceIo and CancelRequested are program-wide, so the order of header changes
 * around reads, writes and the commit matters. GenerateVelocityFile2D puts the input's display
 * settings back; the other two leave Header describing the new file.
 */
#include "processing/VelocityFile2D.h"

#include "datafile/ProfileRange.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/FlowList.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"
#include "processing/MigrationVelocities.h"
#include "processing/OutputNaming.h"
#include "processing/TwoDStepFrame.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <vector>

namespace {

// Must be in Header.DataFormatCode both when the output's record length is computed and when its
// traces are written, or the two would disagree.
inline constexpr std::int32_t kVelocityFormat = 1;

// The display settings of the input, which the velocity file must not take
// along: it has its own scale and format.
struct TKeptDisplay {
  // The member initializers copy Header at the moment of construction, so an object has to be made
  // before the first header change.
  decltype(Header.DataFormatCode) Format = Header.DataFormatCode;
  float PlotScale = Header.PlotScale;
  float ZeroLevel = Header.AmplitudeZeroLevel;
  std::string PlotMode = Header.PlotMode;
  bool Wiggle = Header.ShowWiggleInPointMode;
  // Has to be called by hand, as there is no destructor doing it; fields not listed here, such as
  // TraceCount and ProcessingFlow, stay as they are.
  void Restore() const {
    Header.DataFormatCode = Format;
    Header.PlotScale = PlotScale;
    Header.AmplitudeZeroLevel = ZeroLevel;
    Header.PlotMode = PlotMode;
    Header.ShowWiggleInPointMode = Wiggle;
  }
};

// A layer whose bottom velocity differs from its top by more than 1 %.
bool HasGradient(const TVelocityNodes& v, std::int32_t n) {
  // Nodes count from 1 and pair up as 1-2, 3-4 and so on. The test k < n keeps k + 1 within the n
  // nodes, so an unpaired last node is ignored and n = 0 or 1 gives false.
  for (std::int32_t k = 1; k < n; k += 2) {
    const float a = v[static_cast<std::size_t>(k)], b = v[static_cast<std::size_t>(k + 1)];
    // The limit is relative to the top velocity: from 0.100 to 0.1005 is within the 0.001 allowed,
    // while 0.100 to 0.102 counts as a gradient.
    if (std::fabs(b - a) > 0.01f * a) return true;
  }
  return false;
}

// State that lasts through one run of GenerateVelocityFile2D. Gradient is set by VelocityTrace and
// not cleared again, so one warning at the end stands for the whole run.
struct TVelocityRun {
  std::int32_t Source = 0;
  bool ReadInput = false, TimeAxis = true, Mean = true;
  TModelCutBracket Bracket;
  bool Gradient = false;
  float VMin = 1e30f, VMax = -1e30f;
};

// Samples 1..SamplesPerTrace of the velocity trace at position x.
void VelocityTrace(TVelocityRun& run, float x, std::vector<float>& out) {
  const std::int32_t ns = Header.SamplesPerTrace;
  std::fill(out.begin(), out.end(), 0.0f);
  if (run.Source == 0) {
    auto& f = VelocityFunctions;
    TModelCutBracket& b = run.Bracket;
    LoadBracketingModelCuts(f.TwoDModelFileNames, f.TwoDModelFileCount, x, b, true);
    if (HasGradient(b.LeftVelocities, b.LeftCount) || HasGradient(b.RightVelocities, b.RightCount))
      run.Gradient = true;
    // The cuts are read with their velocities per data time unit already:
    // the display unit factor would apply a second time on seismic data.
    const float initial = b.LeftWeight * b.LeftVelocities[1] + b.RightWeight * b.RightVelocities[1];
    // The start velocity blends the first nodes of the two neighbouring cuts by their weights:
    // 0.08 with weight 0.25 and 0.12 with weight 0.75 give 0.11.
    if (run.Mean)
      VelocityFromModelCuts(b, initial, 1, ns, Header.StartTime, Header.TimeIncrement, run.TimeAxis, false,
                            out, 1);
    else
      IntervalVelocityFromModelCuts(b, initial, 1, ns, Header.StartTime, Header.TimeIncrement, run.TimeAxis,
                                    false, out, 1);
    run.VMin = 1e30f;
    run.VMax = -1e30f;
  } else {
    // Here each sample is looked up by itself at its own time: with a start of 0 and an increment
    // of 0.5, sample 3 is asked for at 1.0. The product is formed in double so that rounding stays
    // small on long traces.
    for (std::int32_t k = 1; k <= ns; ++k) {
      // Starts from 0 for each sample, so that no value is carried down from the sample above.
      float v = 0;
      const float t =
          static_cast<float>(Header.StartTime + (k - 1) * static_cast<double>(Header.TimeIncrement));
      VelocityFromAdaptationItems(x, t, v, Header.TimeIncrement, Header.TraceIncrement, "ALLE");
      out[static_cast<std::size_t>(k)] = v;
    }
  }
  // Samples count from 1. Index 0 and the tail beyond ns hold the zeros of the fill above, and
  // taking them in would pull the minimum down to 0.
  for (std::int32_t k = 1; k <= ns; ++k) {
    run.VMin = std::min(run.VMin, out[static_cast<std::size_t>(k)]);
    run.VMax = std::max(run.VMax, out[static_cast<std::size_t>(k)]);
  }
}

// Widens the range by 10 % of each limit and centres the display on it. Velocities from 0.05 to
// 0.15 give lo = 0.045 and hi = 0.165, so the zero level becomes 0.105 and the scale 4096 / 0.12,
// about 34133.
void SetVelocityDisplayScale(float vmin, float vmax) {
  const float hi = 1.1f * vmax, lo = 0.9f * vmin;
  // With no trace computed, vmax is still the large negative start value; the scale is then left
  // alone. The negated test also catches a NaN.
  if (!(hi > 0)) return;
  Header.PlotScale = 2048.0f / hi;
  if (hi > lo) {
    Header.AmplitudeZeroLevel = (hi + lo) / 2;
    Header.PlotScale = 4096.0f / (hi - lo);
  }
}

// The error_code overload reports a failed removal without throwing, and a file that does not
// exist is no error, so this can run in the middle of error handling.
void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

} // namespace

std::string DefaultVelocityFile2DName() { return Settings.ProjectDirectory + "/ROHDATA/VELOC0001.DAT"; }

void GenerateVelocityFile2D(const std::string& velocityFile, std::int32_t source, TStatusMemo& memo,
                            bool show, std::int32_t showMode, bool readInput, bool timeAxis,
                            bool meanVelocity) {
  // A reference to the global flag, so a cancel request that arrives while messages are processed
  // is seen by the loop directly.
  bool& cancel = ProcessingStatus.CancelRequested;
  const TKeptDisplay kept;
  if (readInput && !(Header.TimeIncrement > 0)) return;
  if (readInput && Header.DataFileNames[1] == velocityFile) {
    platform::ShowErrorOk(kInputEqualsOutputMessage);
    cancel = true;
    return;
  }
  // A request left over from an earlier step would otherwise end the loop at trace 1 with nothing
  // counted as written.
  cancel = false;
  {
    float factor = 1, perBase = 1;
    GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  }
  platform::TBinaryFile input;
  // Input and output records can differ in length, so this one is taken while Header still holds
  // the input's format, and the output's below with the velocity format set for just that call.
  std::int32_t inputLength = TraceRecordLength();
  if (readInput) {
    input.Assign(Header.DataFileNames[1]);
    if (!input.OpenRead(inputLength)) {
      input.IOResult();
      platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + Header.DataFileNames[1], input));
      cancel = true;
      return;
    }
  }
  Header.DataFormatCode = kVelocityFormat;
  const std::int32_t outputLength = TraceRecordLength();
  Header.DataFormatCode = kept.Format;
  // The traces go to a scratch name first; velocityFile itself is not touched before the commit at
  // the end, so a failed write does not cost an existing one.
  const std::string scratch = platform::UniqueScratchName(velocityFile);
  platform::TBinaryFile output(scratch);
  if (!output.Create(outputLength)) {
    output.IOResult();
    input.Close();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + velocityFile, output));
    cancel = true;
    return;
  }
  ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  TVelocityRun run;
  run.Source = source;
  run.ReadInput = readInput;
  run.TimeAxis = timeAxis;
  run.Mean = meanVelocity;
  // One element more than kMaxSamples because samples are addressed from 1.
  std::vector<float> velocities(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  const std::int32_t traces = Header.TraceCount;
  std::int32_t written = 0;
  for (std::int32_t i = 1; i <= traces; ++i) {
    if (readInput) {
      // The samples read are not used for the velocities. The read is there for the trace header,
      // which gives the position and is passed on to the output trace.
      ReadTraceRecord(input, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
      // A short input ends the loop but not the method: the traces finished so far are still
      // committed, with CancelRequested telling the caller.
      if (TraceIo.TraceReadShort) {
        platform::ShowErrorOk("error during reading trace " + std::to_string(i) + " of " +
                              Header.DataFileNames[1]);
        cancel = true;
        break;
      }
    }
    // Without header distances the position follows from the trace number: start 10, increment 0.5
    // and trace 5 give 12.
    const float x = PlotSettings.UseTraceHeaderDistances && readInput
                        ? static_cast<float>(+TraceIo.TraceHeader().Distance)
                        : static_cast<float>(ProfileRange.ProfileStart +
                                             (i - 1) * static_cast<double>(Header.TraceIncrement));
    VelocityTrace(run, x, velocities);
    // The velocity format is set for the write alone, because Header has to describe the input
    // again when the next trace is read.
    Header.DataFormatCode = kVelocityFormat;
    WriteTraceRecord(output, velocities.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     velocityFile, outputLength, cancel);
    Header.DataFormatCode = kept.Format;
    // A trace whose write raised cancel is not counted, so the trace count stored later covers
    // completed writes.
    if (!cancel) written = i;
    if (i % 50 == 0 || cancel) {
      memo.ReplaceLastLine("processing trace no: " + std::to_string(i) + " of " + std::to_string(traces) +
                           " traces");
      ProcessingStatus.ProgressBar1.StepIt();
      // Lets the user interface run, which is why cancel is tested after it and not before.
      ProcessingStatus.ProcessMessages();
      if (cancel) break;
    }
  }
  if (readInput) {
    input.Close();
    input.IOResult();
  }
  output.Close();
  const bool dataOk = output.IOResult() == 0;
  memo.Add("velocity file created");
  // Keeps the input's flow. It is put back after RecordAppliedStep, so the step is appended from
  // that state, with options 4 to 7 zeroed first, whatever the call did to the flow.
  const auto flow = Header.ProcessingFlow;
  TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
  RecordAppliedStep(StepGlobals.StepName, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int k = 4; k < 8; ++k)
    applied.Options[k] = 0;
  Header.ProcessingFlow = flow;
  AppendProcessingFlowStep(applied, Header.ProcessingFlow);
  // Set ahead of the commit so that the parameter file states the traces really present after a
  // cancelled or shortened run.
  Header.TraceCount = written;
  const std::string keptParameter = Header.ParameterFileName, keptOutput = Header.OutputParameterFileName;
  Header.ParameterFileName = Header.OutputParameterFileName = ParameterFileNameOf(velocityFile);
  Header.PlotMode = "Pointmode";
  Header.ShowWiggleInPointMode = false;
  Header.DataFormatCode = kVelocityFormat;
  SetVelocityDisplayScale(run.VMin, run.VMax);
  if (!dataOk) {
    RemoveQuietly(scratch);
    platform::ShowErrorOk("error during writing data");
    cancel = true;
  } else if (CommitDataWithParameterFile(scratch, velocityFile, Header.OutputParameterFileName) !=
             TPairCommit::Done) {
    cancel = true;
  }
  Header.ParameterFileName = keptParameter;
  Header.OutputParameterFileName = keptOutput;
  // The appended step belongs to the velocity file, so the input's flow returns once the commit is
  // over.
  Header.ProcessingFlow = flow;
  kept.Restore();
  if (show && dataOk) ShowVelocityFile2D(showMode, velocityFile);
  if (run.Gradient)
    platform::ShowWarning("a vertical gradient found within any vel-file - gradient will be ignored");
}

void ShowVelocityFile2D(std::int32_t showMode, const std::string& fileName) {
  // Calling an empty std::function would throw, so without an image window the request is dropped.
  if (VelocityFile2DHooks.ShowInImageWindow) VelocityFile2DHooks.ShowInImageWindow(showMode, fileName);
}

namespace {

// The velocity function of one input trace: every step-th sample as a node
// at its own depth (time) value, permittivities turned into velocities.
void NodesOfTrace(const float* trace, const TVelocityRaster& r, bool radar, float factor,
                  TModelCutBracket& b) {
  // Thins the trace until its nodes fit the table. If the table held 100 nodes, 250 samples would
  // give step 3 and 83 nodes, the last one from sample 249; count * step never exceeds Samples.
  const std::int32_t step = r.Samples / kMaxVelocityNodes + 1;
  const std::int32_t count = std::min(r.Samples / step, kMaxVelocityNodes - 1);
  // The same bracket serves trace after trace, so nodes left from a longer function have to go
  // first.
  ClearVelocityFunction1D(b.LeftVelocities, b.LeftDepths);
  for (std::int32_t k = 1; k <= count; ++k) {
    float value = trace[k * step];
    // Relative permittivity becomes a velocity in m/ns through 0.3 / sqrt(value): 9 gives 0.1 and
    // 4 gives 0.15. Values below 1 are taken as velocities already.
    if (value >= 1 && radar) value = 0.3f / std::sqrt(value);
    b.LeftVelocities[static_cast<std::size_t>(k)] = value * factor;
    // The first node lies at StartValue and the following ones step increments apart.
    b.LeftDepths[static_cast<std::size_t>(k)] =
        static_cast<float>((k * step - step) * static_cast<double>(r.VerticalIncrement) + r.StartValue);
  }
  b.LeftCount = count;
  // The interpolation expects two cuts. Both sides get the same function, and the weights 1 and 0
  // make the result that of the left one.
  b.RightVelocities = b.LeftVelocities;
  b.RightDepths = b.LeftDepths;
  b.RightCount = count;
  b.LeftIndex = b.RightIndex = 1;
  b.LeftWeight = 1;
  b.RightWeight = 0;
}

} // namespace

bool ConvertVelocityModel2DToDataGrid(const std::string& inputFile, const std::string& outputFile,
                                      std::int32_t traces, double profileStart, double startTime,
                                      float traceIncrement, float timeIncrement, std::int32_t samples,
                                      const std::string& timeDimension) {
  bool& cancel = ProcessingStatus.CancelRequested;
  if (inputFile == outputFile) return true;
  TVelocityRaster r;
  if (!ReadVelocityRasterHeader(inputFile, r) || traces < 1 || samples < 1 || samples > kMaxSamples) {
    platform::ShowErrorOk("error during reading velocity file " + inputFile);
    cancel = true;
    return false;
  }
  std::vector<float> values;
  std::vector<TTraceRecord16> headers;
  try {
    // Each trace takes Samples + 1 floats, with index 0 unused: 500 samples put the second trace
    // at offset 501. The product is formed in size_t so that large rasters do not overflow 32
    // bits.
    values.assign(static_cast<std::size_t>(r.Traces) * (static_cast<std::size_t>(r.Samples) + 1), 0.0f);
    headers.resize(static_cast<std::size_t>(r.Traces));
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("not enough RAM");
    cancel = true;
    return false;
  }
  platform::TBinaryFile input(inputFile);
  if (!input.OpenRead(r.RecordLength)) {
    input.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + inputFile, input));
    cancel = true;
    return false;
  }
  // The read loop needs Header to describe the velocity raster, so the caller's whole header is
  // set aside and returns right after the loop, before the grid values go in.
  const THeaderGlobals kept = Header;
  Header.DataFormatCode = static_cast<decltype(Header.DataFormatCode)>(r.FormatCode);
  Header.SamplesPerTrace = static_cast<decltype(Header.SamplesPerTrace)>(r.Samples);
  bool readOk = true;
  for (std::int32_t k = 0; k < r.Traces && readOk; ++k) {
    float* trace = values.data() + static_cast<std::size_t>(k) * (static_cast<std::size_t>(r.Samples) + 1);
    ReadTraceRecord(input, trace, r.Samples);
    readOk = !TraceIo.TraceReadShort;
    // The next read overwrites the shared trace header, so each one is copied out.
    headers[static_cast<std::size_t>(k)] = TraceIo.TraceHeaderRecord;
  }
  input.Close();
  Header = kept;
  if (!readOk) {
    platform::ShowErrorOk("error during reading velocity file " + inputFile);
    cancel = true;
    return false;
  }
  Header.TraceCount = traces;
  Header.SamplesPerTrace = static_cast<decltype(Header.SamplesPerTrace)>(samples);
  Header.TimeIncrement = timeIncrement;
  Header.TraceIncrement = traceIncrement;
  Header.StartTime = startTime;
  Header.TimeDimension = timeDimension;
  Header.DataFormatCode = kVelocityFormat;
  float factor = 1, perBase = 1;
  GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  const bool radar = timeDimension == "ns" || timeDimension == "ps";
  const std::string scratch = platform::UniqueScratchName(outputFile);
  // Depends on the sample count and format set above, so it cannot move ahead of them.
  const std::int32_t length = TraceRecordLength();
  platform::TBinaryFile output(scratch);
  if (!output.Create(length)) {
    output.IOResult();
    Header = kept;
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + outputFile, output));
    cancel = true;
    return false;
  }
  std::vector<float> out(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  TModelCutBracket b;
  std::int32_t written = 0;
  bool failed = false;
  for (std::int32_t j = 1; j <= traces; ++j) {
    // Position in input traces, counted from 0. An input starting at 0 with increment 0.5 and a
    // grid starting at 2 with increment 0.25 give 5.5 for j = 4; the fraction is cut off and trace
    // 6 is taken. A zero increment selects the first trace.
    const double position = r.TraceIncrement != 0
                                ? (profileStart - r.ProfileStart) / r.TraceIncrement +
                                      (j - 1) * static_cast<double>(traceIncrement) / r.TraceIncrement
                                : 0;
    // Grid positions before or beyond the input take its first or last trace.
    const std::int64_t k =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(position)) + 1, 1, r.Traces);
    const float* trace =
        values.data() + static_cast<std::size_t>(k - 1) * (static_cast<std::size_t>(r.Samples) + 1);
    NodesOfTrace(trace, r, radar, factor, b);
    // A time-sampled profile's nodes lie at times: each grid sample takes
    // the node at its own time; a depth-sampled one's at the depth of the
    // grid sample's two-way time.
    IntervalVelocityFromModelCuts(b, b.LeftVelocities[1], 1, samples, startTime, timeIncrement,
                                  r.DepthSampled(), false, out, 1);
    TraceIo.TraceHeaderRecord = headers[static_cast<std::size_t>(k - 1)];
    WriteTraceRecord(output, out.data(), TraceIo.TraceHeaderRecord, samples, outputFile, length, failed);
    if (failed) break;
    written = j;
  }
  output.Close();
  const bool dataOk = output.IOResult() == 0;
  Header.TraceCount = written;
  ProfileRange.ProfileStart = profileStart;
  // Uses the traces written, not those asked for: start 2, increment 0.25 and 5 traces end at 3.
  ProfileRange.ProfileEnd = profileStart + (written - 1) * static_cast<double>(traceIncrement);
  Header.OutputParameterFileName = ParameterFileNameOf(outputFile);
  bool ok = dataOk;
  if (!dataOk) {
    RemoveQuietly(scratch);
    platform::ShowErrorOk("error during writing data");
  } else {
    ok =
        CommitDataWithParameterFile(scratch, outputFile, Header.OutputParameterFileName) == TPairCommit::Done;
  }
  Header.ParameterFileName = kept.ParameterFileName;
  Header.OutputParameterFileName = kept.OutputParameterFileName;
  // A write failure keeps what was written, and the run stops there.
  if (!ok || failed) cancel = true;
  return ok && !failed;
}

namespace {

// Any layer (node pair 1-2, 3-4, ...) of any listed cut whose bottom
// velocity differs from its top by more than 1 %.
bool ModelListHasGradient(const std::vector<std::string>& names, std::int32_t count) {
  TVelocityNodes v{}, z{};
  // Names count from 1, so entry 0 is skipped, and the size test guards against a count larger
  // than the list.
  for (std::int32_t i = 1; i <= count && i < static_cast<std::int32_t>(names.size()); ++i) {
    std::string model, label;
    std::int32_t n = 0;
    float position = 0, second = 0;
    bool failed = false;
    ReadVelocityFile1D(ModelListFilePath(names[static_cast<std::size_t>(i)]), model, v, z, label, n, position,
                       second, failed, true);
    if (HasGradient(v, n)) return true;
  }
  return false;
}

} // namespace

bool BuildVelocityRaster2D(const std::vector<std::string>& Names, std::int32_t Count, float MinPosition,
                           float MaxPosition, float MinDepth, float MaxDepth, float& MinVelocity,
                           float& MaxVelocity, const std::string& RasterName, std::int32_t Traces,
                           std::int32_t Samples) {
  bool& cancel = ProcessingStatus.CancelRequested;
  // Start values outside the expected range, so that the first samples replace both.
  MinVelocity = 1e20f;
  MaxVelocity = -1e20f;
  // The increments below divide by Traces - 1 and Samples - 1, and the trace buffer holds
  // kMaxSamples samples.
  if (Traces < 2 || Samples < 2 || Samples > kMaxSamples) {
    platform::ShowErrorOk("number of raster points must be at least 2 in both directions");
    cancel = true;
    return false;
  }
  Header.TraceIncrement = (MaxPosition - MinPosition) / static_cast<float>(Traces - 1);
  Header.TimeIncrement = (MaxDepth - MinDepth) / static_cast<float>(Samples - 1);
  Header.TraceCount = Traces;
  Header.SamplesPerTrace = static_cast<decltype(Header.SamplesPerTrace)>(Samples);
  Header.DataFormatCode = kVelocityFormat;
  Header.ProfileDirection = "X";
  Header.XStart = MinPosition;
  Header.XEnd = MaxPosition;
  ProfileRange.ProfileStart = MinPosition;
  ProfileRange.ProfileEnd = MaxPosition;
  Header.StartTime = MinDepth;
  Header.XAxisName = "distance [" + Header.DistanceDimension + "]";
  Header.YAxisName = "depth [" + Header.DistanceDimension + "]";
  Header.TimeDimension = Header.DistanceDimension;
  Header.PlotMode = "Pointmode";
  Header.InputScaling = 1;
  Header.HeaderSpareInt2 = 0;
  if (ModelListHasGradient(Names, Count))
    platform::ShowWarning("a vertical gradient found within any vel-file - gradient will be ignored");
  const std::string data = RasterName.empty() ? Settings.ProjectDirectory + "/DUMMYDAT.DAT"
                                              : Settings.ProjectDirectory + "/ROHDATA/" + RasterName + ".DAT";
  TraceIo.OutputDataFileName = data;
  // Both forms of the name end in "DAT", so exchanging the last three characters gives the
  // parameter file beside it.
  Header.OutputParameterFileName = data.substr(0, data.size() - 3) + "PAR";
  const std::string scratch = platform::UniqueScratchName(data);
  const std::int32_t length = TraceRecordLength();
  platform::TBinaryFile output(scratch);
  if (!output.Create(length)) {
    output.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + data, output));
    cancel = true;
    return false;
  }
  std::vector<float> out(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  TModelCutBracket bracket;
  std::int32_t written = 0;
  bool failed = false;
  for (std::int32_t j = 1; j <= Traces; ++j) {
    const float x = MinPosition + static_cast<float>(j - 1) * Header.TraceIncrement;
    LoadBracketingModelCuts(Names, Count, x, bracket, true);
    std::fill(out.begin(), out.end(), 0.0f);
    // Depth axis: sample i lies at MinDepth + (i - 1) * TimeIncrement, as TimeIncrement was set to
    // the depth step above.
    VelocityFromModelCuts(bracket, 0, 1, Samples, MinDepth, Header.TimeIncrement, false, false, out, 0);
    for (std::int32_t i = 1; i <= Samples; ++i) {
      MinVelocity = std::min(MinVelocity, out[static_cast<std::size_t>(i)]);
      MaxVelocity = std::max(MaxVelocity, out[static_cast<std::size_t>(i)]);
    }
    WriteTraceRecord(output, out.data(), TraceIo.TraceHeaderRecord, Samples, data, length, failed);
    if (failed) break;
    written = j;
  }
  output.Close();
  const bool dataOk = output.IOResult() == 0;
  // A write failure keeps the traces written, and the parameter file says so.
  Header.TraceCount = written;
  if (MinVelocity <= 0) MinVelocity = 0;
  // A raster of one constant velocity keeps the scale it had, which avoids a division by zero. For
  // 0.06 to 0.14 the zero level is 0.10 and the scale 51200.
  if (MaxVelocity > MinVelocity) {
    Header.AmplitudeZeroLevel = (MaxVelocity + MinVelocity) / 2;
    Header.PlotScale = 4096 / (MaxVelocity - MinVelocity);
  }
  bool ok = dataOk;
  if (!dataOk) {
    RemoveQuietly(scratch);
    platform::ShowErrorOk("error during writing data");
  } else {
    ok = CommitDataWithParameterFile(scratch, data, Header.OutputParameterFileName) == TPairCommit::Done;
  }
  if (!ok || failed) cancel = true;
  return ok && !failed;
}
