#include "processing/SuppressMultiples.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickReading.h"
#include "model/HeaderState.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/InnerFlows.h"
#include "processing/SequenceExecutor.h"
#include "processing/TwoDStepFrame.h"

namespace {

constexpr const char* kWorkName = "Suppress_multiples";

struct TWorkFiles {
  std::string Data, Parameter, ResultData, ResultParameter, Picks;
  void RemoveAll() const {
    for (const std::string* f : {&Data, &Parameter, &ResultData, &ResultParameter, &Picks})
      platform::DeleteFile(*f);
  }
};

TWorkFiles WorkFiles() {
  TWorkFiles w;
  const std::string raw = platform::JoinPath(Settings.ProjectDirectory, "ROHDATA");
  w.Data = platform::JoinPath(raw, std::string(kWorkName) + ".DAT");
  w.Parameter = platform::JoinPath(raw, std::string(kWorkName) + ".PAR");
  w.ResultData = ProjectScratchFile(std::string(kWorkName) + "_RESULT.DAT");
  w.ResultParameter = ProjectScratchFile(std::string(kWorkName) + "_RESULT.PAR");
  w.Picks = platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"),
                               std::string(kWorkName) + ".PCK");
  return w;
}

// The line's picks with every time multiplied by factor, written as the
// pick file of the working copy, which the inner flow's phase corrections
// read.
bool WriteOrderPicks(const std::string& linePicks, double factor) {
  TPickSetGlobals& p = PickSets;
  bool error = false;
  ReadPickFile(p.ActualPickCount, p.ActualPicks, error, linePicks, true, false, false, kPickKindBinary,
               false);
  if (error) return false;
  for (std::int32_t i = 1; i <= p.ActualPickCount; ++i) {
    TPickRecord& pick = PickAt(p.ActualPicks, i);
    pick.Time = pick.Time * factor;
  }
  WritePickFile(p.ActualPickCount, p.ActualPicks, error, kWorkName);
  return !error;
}

std::vector<TInnerFlowStep> OrderFlow(const TStepGlobals& s, std::int32_t samples, float dt) {
  return {
      {.Name = "correct picked phase", .Options = {0}, .FilterValues = {0}},
      {.Name = "subtracting average",
       .DialogCode = 0,
       .Options = {0},
       .FilterValues = {s.StepFilterValue4, -s.StepFilterValue2, s.StepFilterValue1 - s.StepFilterValue2}},
      {.Name = "correct picked phase", .Options = {4}},
      {.Name = "time cut", .FilterValues = {static_cast<float>(samples - 1) * dt}}};
}

// The flow result as the profile at data/parameter: its header read, the
// copy written with it; false (message shown) when it is not whole.
bool TakeResult(const TWorkFiles& w, const std::string& data, const std::string& parameter,
                const TProcessingFlow* history, const TTwoDStepArgs* args) {
  Header.ParameterFileName = w.ResultParameter;
  ReadFileHeaderRecord(1, 0, 0);
  if (Header.HeaderReadFailed) return false;
  if (history) {
    Header.ProcessingFlow = *history;
    RecordAppliedStep(*args);
  }
  return CopyProfileWithHeader(w.ResultData, data, parameter);
}

} // namespace

std::string LinePickFile() {
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "LINEDATA");
  const std::string& line = SequenceExecutor.SequenceRunActive && !SequenceExecutor.InputDataFileName.empty()
                                ? SequenceExecutor.InputDataFileName
                                : Header.DataFileNames[1];
  const std::string name = ExtractFileNameUpper(platform::ChangeFileExt(line, ""));
  const std::string pck = platform::JoinPath(folder, name + ".PCK");
  return platform::FileExists(pck) ? pck : platform::JoinPath(folder, name + ".TRV");
}

void SuppressMultiples(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  stop = false;
  if (RefuseOutputOverInput(stop)) return;
  const std::int32_t firstOrder = StepGlobals.StepOption1 == 1 ? 0 : 1;
  const std::int32_t lastOrder = platform::Round32(StepGlobals.StepFilterValue3);
  if (lastOrder < firstOrder) {
    // No order to run would leave no output at all.
    platform::ShowError("nr. of multiples must be at least 1");
    stop = true;
    return;
  }
  SetOutputDriveNumber();
  const TStepGlobals entry = StepGlobals;
  const std::string input = Header.DataFileNames[1];
  const std::string finalData = TraceIo.OutputDataFileName;
  const std::string finalParameter = Header.OutputParameterFileName.empty() ? ParameterFileNameOf(finalData)
                                                                            : Header.OutputParameterFileName;
  const TProcessingFlow history = Header.ProcessingFlow;
  const std::int32_t samples =
      HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
  const float dt = Header.TimeIncrement;
  const std::string linePicks = LinePickFile();
  const TWorkFiles w = WorkFiles();
  // The orders read and rewrite the current picks; the window's own come back
  // afterwards, so picks not yet saved are not lost.
  const TPickSetGlobals picks = PickSets;

  // The working copy is the line the orders work on, one after the other.
  if (!CopyProfileWithHeader(input, w.Data, w.Parameter)) {
    stop = true;
    return;
  }
  Header.DataFileNames[1] = w.Data;
  bool done = false;
  {
    TOuterFlowGuard flows;
    for (std::int32_t j = firstOrder; j <= lastOrder; ++j) {
      if (!WriteOrderPicks(linePicks, j + 1.0)) break;
      LoadInnerFlow(OrderFlow(entry, samples, dt));
      if (!RunInnerFlow(w.ResultData, w.ResultParameter, stop)) break;
      const bool last = j == lastOrder;
      StepGlobals = entry;
      if (!(last ? TakeResult(w, finalData, finalParameter, &history, &args)
                 : TakeResult(w, w.Data, w.Parameter, nullptr, nullptr)))
        break;
      Header.DataFileNames[1] = w.Data;
      done = last;
    }
    LoadInnerFlow({});
  }
  w.RemoveAll();
  PickSets = picks;
  Header.DataFileNames[1] = input;
  StepGlobals = entry;
  // An order that failed ends the step: its message was shown, and the
  // final output stays as it was.
  if (!done) stop = true;
}

void AddSuppressMultiplesRoutines(TTwoDRoutineTable& table) {
  table.Routines["SuppressMultiples"] = SuppressMultiples;
}
