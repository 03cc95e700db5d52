#include "processing/VelocityFile2D.h"

#include "datafile/ProfileRange.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"
#include "processing/OutputNaming.h"
#include "processing/TwoDStepFrame.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

inline constexpr std::int32_t kVelocityFormat = 1;

// The display settings of the input, which the velocity file must not take
// along: it has its own scale and format.
struct TKeptDisplay {
  decltype(Header.DataFormatCode) Format = Header.DataFormatCode;
  float PlotScale = Header.PlotScale;
  float ZeroLevel = Header.AmplitudeZeroLevel;
  std::string PlotMode = Header.PlotMode;
  bool Wiggle = Header.ShowWiggleInPointMode;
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
  for (std::int32_t k = 1; k < n; k += 2) {
    const float a = v[static_cast<std::size_t>(k)], b = v[static_cast<std::size_t>(k + 1)];
    if (std::fabs(b - a) > 0.01f * a) return true;
  }
  return false;
}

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
    if (run.Mean)
      VelocityFromModelCuts(b, initial, 1, ns, Header.StartTime, Header.TimeIncrement, run.TimeAxis, false,
                            out, 1);
    else
      IntervalVelocityFromModelCuts(b, initial, 1, ns, Header.StartTime, Header.TimeIncrement, run.TimeAxis,
                                    false, out, 1);
    run.VMin = 1e30f;
    run.VMax = -1e30f;
  } else {
    for (std::int32_t k = 1; k <= ns; ++k) {
      float v = 0;
      const float t =
          static_cast<float>(Header.StartTime + (k - 1) * static_cast<double>(Header.TimeIncrement));
      VelocityFromAdaptationItems(x, t, v, Header.TimeIncrement, Header.TraceIncrement, "ALLE");
      out[static_cast<std::size_t>(k)] = v;
    }
  }
  for (std::int32_t k = 1; k <= ns; ++k) {
    run.VMin = std::min(run.VMin, out[static_cast<std::size_t>(k)]);
    run.VMax = std::max(run.VMax, out[static_cast<std::size_t>(k)]);
  }
}

void SetVelocityDisplayScale(float vmin, float vmax) {
  const float hi = 1.1f * vmax, lo = 0.9f * vmin;
  if (!(hi > 0)) return;
  Header.PlotScale = 2048.0f / hi;
  if (hi > lo) {
    Header.AmplitudeZeroLevel = (hi + lo) / 2;
    Header.PlotScale = 4096.0f / (hi - lo);
  }
}

void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

} // namespace

std::string DefaultVelocityFile2DName() { return Settings.ProjectDirectory + "/ROHDATA/VELOC0001.DAT"; }

void GenerateVelocityFile2D(const std::string& velocityFile, std::int32_t source, TStatusMemo& memo,
                            bool show, std::int32_t showMode, bool readInput, bool timeAxis,
                            bool meanVelocity) {
  bool& cancel = ProcessingStatus.CancelRequested;
  const TKeptDisplay kept;
  if (readInput && !(Header.TimeIncrement > 0)) return;
  if (readInput && Header.DataFileNames[1] == velocityFile) {
    platform::ShowErrorOk(kInputEqualsOutputMessage);
    cancel = true;
    return;
  }
  cancel = false;
  {
    float factor = 1, perBase = 1;
    GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
  }
  platform::TBinaryFile input;
  std::int32_t inputLength = TraceRecordLength();
  if (readInput) {
    input.Assign(Header.DataFileNames[1]);
    if (!input.OpenRead(inputLength)) {
      input.IOResult();
      platform::ShowErrorOk("error during assigning inputfile " + Header.DataFileNames[1]);
      cancel = true;
      return;
    }
  }
  Header.DataFormatCode = kVelocityFormat;
  const std::int32_t outputLength = TraceRecordLength();
  Header.DataFormatCode = kept.Format;
  const std::string scratch = platform::UniqueScratchName(velocityFile);
  platform::TBinaryFile output(scratch);
  if (!output.Create(outputLength)) {
    output.IOResult();
    input.Close();
    platform::ShowErrorOk("error during assigning outputfile " + velocityFile);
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
  std::vector<float> velocities(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  const std::int32_t traces = Header.TraceCount;
  std::int32_t written = 0;
  for (std::int32_t i = 1; i <= traces; ++i) {
    if (readInput) {
      ReadTraceRecord(input, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
      if (TraceIo.TraceReadShort) {
        platform::ShowErrorOk("error during reading trace " + std::to_string(i) + " of " +
                              Header.DataFileNames[1]);
        cancel = true;
        break;
      }
    }
    const float x = PlotSettings.UseTraceHeaderDistances && readInput
                        ? static_cast<float>(+TraceIo.TraceHeader().Distance)
                        : static_cast<float>(ProfileRange.ProfileStart +
                                             (i - 1) * static_cast<double>(Header.TraceIncrement));
    VelocityTrace(run, x, velocities);
    Header.DataFormatCode = kVelocityFormat;
    WriteTraceRecord(output, velocities.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     velocityFile, outputLength, cancel);
    Header.DataFormatCode = kept.Format;
    if (!cancel) written = i;
    if (i % 50 == 0 || cancel) {
      memo.ReplaceLastLine("processing trace no: " + std::to_string(i) + " of " + std::to_string(traces) +
                           " traces");
      ProcessingStatus.ProgressBar1.StepIt();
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
  const auto flow = Header.ProcessingFlow;
  TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
  RecordAppliedStep(StepGlobals.StepName, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int k = 4; k < 8; ++k)
    applied.Options[k] = 0;
  Header.ProcessingFlow = flow;
  AppendProcessingFlowStep(applied, Header.ProcessingFlow);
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
  Header.ProcessingFlow = flow;
  kept.Restore();
  if (show && dataOk) ShowVelocityFile2D(showMode, velocityFile);
  if (run.Gradient)
    platform::ShowWarning("a vertical gradient found within any vel-file - gradient will be ignored");
}

void ShowVelocityFile2D(std::int32_t showMode, const std::string& fileName) {
  if (VelocityFile2DHooks.ShowInImageWindow) VelocityFile2DHooks.ShowInImageWindow(showMode, fileName);
}
