#include "processing/SequenceExecutor.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "processing/CancelledRunOutput.h"
#include "platform/SafeRewrite.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/OutputNaming.h"
#include "processing/SequenceStepPreparation.h"
#include "processing/TraceEditDispatcher.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The state of one run; the executor may run inside a step of another run,
// so nothing of it lives in the globals.
struct TSequenceRun {
  bool Single = false;
  bool Plotting = false;
  std::int32_t SavedLabel = 0;
  std::string SavedInput, SavedInputParameter, SavedPrimaryParameter;
  std::string FinalData, FinalParameter;
  bool PreviousRunActive = false;
  std::string PreviousInputName;
  // The two intermediate profiles; step k writes the one step k - 1 did not.
  std::array<std::string, 2> IntermediateData, IntermediateParameter;
  std::int32_t StepsRun = 0;
  std::int32_t FileIndex = 0, FileCount = 0;
};

bool SameName(const std::string& a, const std::string& b) {
  return a == b || (!a.empty() && !b.empty() && platform::SamePath(a, b));
}

// Names of the run's own in the project directory ("DUMMYDAT-<pid>-<n>A.DAT"):
// the data names keep the ".DAT" form, so their parameter files follow the
// naming rule. Those a killed run left go first.
void NameIntermediates(TSequenceRun& run) {
  platform::RemoveStaleScratchFiles(Settings.ProjectDirectory);
  const std::string stem = platform::UniqueRunStem(Settings.ProjectDirectory);
  for (int k = 0; k < 2; ++k) {
    run.IntermediateData[k] = stem + (k == 0 ? "A.DAT" : "B.DAT");
    run.IntermediateParameter[k] = ParameterFileNameOf(run.IntermediateData[k]);
  }
}

void RemoveIntermediates(const TSequenceRun& run) {
  for (int k = 0; k < 2; ++k) {
    if (run.IntermediateData[k].empty()) continue;
    platform::DeleteFile(run.IntermediateData[k]);
    platform::DeleteFile(run.IntermediateParameter[k]);
  }
}

void PlotProfile(int slot, const std::string& dataFile, bool& stop) {
  if (SequenceExecutorHooks.PlotSequenceProfile)
    SequenceExecutorHooks.PlotSequenceProfile(slot, dataFile, stop);
}

bool StartRun(TSequenceRun& run, bool& stop, bool makeNames) {
  run.Single = SequenceExecutor.SingleProcessing;
  run.Plotting = SequenceExecutor.PlotProcData;
  run.SavedLabel = StepGlobals.ProcessingLabel;
  if (makeNames) MakeProcessedFileName();
  if (SameName(Header.DataFileNames[1], TraceIo.OutputDataFileName) &&
      platform::MessageDlg(kInputEqualsOutputQuestion, platform::TMsgDlgType::Warning, platform::mbYesNo) ==
          platform::mrYes) {
    stop = true;
    return false;
  }
  run.SavedInput = Header.DataFileNames[1];
  run.SavedInputParameter = Header.FourthParameterFileName;
  run.SavedPrimaryParameter = Header.ParameterFileName;
  if (run.Plotting) {
    ProcessingStatus.Memo1.Clear();
    ProcessingStatus.Memo1.Add("plotting original data");
    PlotProfile(1, run.SavedInput, stop);
  }
  run.FinalData = TraceIo.OutputDataFileName;
  run.FinalParameter = Header.OutputParameterFileName;
  run.PreviousRunActive = SequenceExecutor.SequenceRunActive;
  run.PreviousInputName = SequenceExecutor.InputDataFileName;
  SequenceExecutor.SequenceRunActive = true;
  SequenceExecutor.InputDataFileName = run.SavedInput;
  if (!run.Single) NameIntermediates(run);
  return true;
}

// Stage 6: where the step writes. False when no further step may run.
bool ChooseOutputNames(TSequenceRun& run, bool& firstStep, bool& stop) {
  if (run.Single) {
    if (firstStep) return true;
    if (StepGlobals.ProcessingLabel >= 99) {
      platform::ShowError(kMaxLabelReachedMessage);
      stop = true;
      return false;
    }
    ++StepGlobals.ProcessingLabel;
    MakeProcessedFileName();
    return true;
  }
  const std::size_t k = static_cast<std::size_t>(run.StepsRun % 2);
  TraceIo.OutputDataFileName = run.IntermediateData[k];
  Header.OutputParameterFileName = run.IntermediateParameter[k];
  return true;
}

void ReadInputHeaderAgain() { ReadFileHeaderRecord(1, 2, 3); }

void RunEditDispatcher(bool& stop, bool& cancel, bool& found) {
  RunTraceEditStep(stop, cancel, found, nullptr, nullptr, nullptr, nullptr, false, false);
}

void RunFilterDispatcher(bool& stop, bool& cancel, bool& found) {
  RunFilterStep(stop, cancel, found, false, false, FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr,
                nullptr);
}

// Stage 7: the step through the dispatcher of its dialog family first and
// the other one when that does not know the name.
void DispatchStep(const TSequenceRun& run, bool& stop, bool& cancel) {
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add("processing file " + std::to_string(run.FileIndex) + " of " +
                             std::to_string(run.FileCount) + " files");
  ProcessingStatus.StatusMemoLine = 1;
  const std::int32_t code = StepGlobals.StepDialogCode;
  if (code != 0 && code != 10) {
    stop = true;
    return;
  }
  bool found = true;
  if (code == 10)
    RunEditDispatcher(stop, cancel, found);
  else
    RunFilterDispatcher(stop, cancel, found);
  if (!found) {
    ReadInputHeaderAgain();
    found = true;
    if (code == 10)
      RunFilterDispatcher(stop, cancel, found);
    else
      RunEditDispatcher(stop, cancel, found);
  }
  // A name neither dispatcher knows wrote nothing: the run cannot go on
  // with a result that does not exist.
  if (!found) {
    platform::ShowError(std::string(kSequenceStepNotFoundMessage) + StepGlobals.StepName);
    stop = true;
  }
}

// Stages 8 and 9: plot the result and make it the next step's input.
void AfterStep(TSequenceRun& run, bool& firstStep, bool& stop) {
  ++run.StepsRun;
  if (run.Plotting) {
    ProcessingStatus.Memo1.Add("plotting data");
    PlotProfile(2, TraceIo.OutputDataFileName, stop);
  }
  if (!run.Single) {
    Header.DataFileNames[1] = TraceIo.OutputDataFileName;
    Header.FourthParameterFileName = Header.OutputParameterFileName;
  }
  ReadInputHeaderAgain();
  if (Header.HeaderReadFailed) stop = true;
  firstStep = false;
}

// The step's result (the last intermediate, whose header is in the header
// globals) becomes the final output: data first, then its parameter file.
void WriteFinalOutput(TSequenceRun& run, bool& stop) {
  const std::string& last = Header.DataFileNames[1];
  TraceIo.OutputDataFileName = run.FinalData;
  Header.OutputParameterFileName = run.FinalParameter;
  // Moved under a scratch name beside the final output first, so that data
  // and parameter file go in together.
  const std::string scratch = platform::UniqueScratchName(platform::ResolveExisting(run.FinalData));
  if (platform::RenameFile(last, scratch)) {
    const TPairCommit result = CommitDataWithParameterFile(scratch, run.FinalData, run.FinalParameter);
    if (result == TPairCommit::DataFailed) platform::ShowError("error during writing data " + run.FinalData);
    if (result != TPairCommit::Done) stop = true;
    return;
  }
  if (!CopyProfileWithHeader(last, run.FinalData, run.FinalParameter)) stop = true;
}

// A cancelled step of a run through the intermediates leaves the final
// output as it was; the message says so.
void ReportCancelledRun(const TSequenceRun& run) {
  const TCancelledRunNote& note = LastCancelledRun;
  if (!note.Cancelled) return;
  const bool earlier = platform::FileExists(run.FinalData);
  const std::string message = TCancelledRunOutput::Message(note.Written, note.Total, run.FinalData, earlier,
                                                           " was not written");
  platform::ShowInformation(message);
  LastCancelledRun = {};
}

void EndRun(TSequenceRun& run, bool& stop, bool& cancel) {
  if (!run.Single && run.StepsRun > 0 && !stop && !cancel) WriteFinalOutput(run, stop);
  if (!run.Single && cancel) ReportCancelledRun(run);
  if (!run.Single) {
    TraceIo.OutputDataFileName = run.FinalData;
    Header.OutputParameterFileName = run.FinalParameter;
  }
  RemoveIntermediates(run);
  SequenceExecutor.SequenceRunActive = run.PreviousRunActive;
  SequenceExecutor.InputDataFileName = run.PreviousInputName;
  Header.DataFileNames[1] = run.SavedInput;
  Header.FourthParameterFileName = run.SavedInputParameter;
  Header.ParameterFileName = run.SavedPrimaryParameter;
  ReadInputHeaderAgain();
  StepGlobals.ProcessingLabel = run.SavedLabel;
}

// Stages 1 and 2: the entry into the current step.
void LoadStep(std::int32_t i) {
  TProcessingStepRecord& entry = StepGlobals.SequenceProcessingFlow[static_cast<std::size_t>(i - 1)];
  if (StepRecordName(entry) == "fk filter-sequence") SetStepRecordName(entry, "fk filter");
  CopyStepRecordToCurrentStep(entry);
}

} // namespace

void IsStepExcludedFromSequence(const std::string& name, bool& excluded, bool inSequence) {
  static const char* const kAlways[] = {"combine files f.CMP", "merge files", "attach 3D-files",
                                        "Yo-Yo section", "split file"};
  static const char* const kInSequence[] = {"replace", "duplicate", "insert profile", "mix profile",
                                            "suppress multiples"};
  excluded = false;
  for (const char* n : kAlways)
    if (name == n) excluded = true;
  if (inSequence)
    for (const char* n : kInSequence)
      if (name == n) excluded = true;
}

void RunProcessingSequence(bool& firstStep, bool& /*unused*/, bool& stop, bool& cancel, bool makeNames,
                           std::int32_t fileIndex, std::int32_t fileCount, platform::TBinaryFile& reportFile,
                           bool writeMarkerReport, std::int32_t& lineWidth) {
  TSequenceRun run;
  run.FileIndex = fileIndex;
  run.FileCount = fileCount;
  if (!StartRun(run, stop, makeNames)) return;
  TSequenceStepContext context{fileIndex, &reportFile, writeMarkerReport, lineWidth};
  const std::int32_t count = std::clamp(StepGlobals.ProcessingFlowStepCount, 0, kMaxFlowSteps);
  for (std::int32_t i = 1; i <= count; ++i) {
    if (!StepRecordUsed(StepGlobals.SequenceProcessingFlow[static_cast<std::size_t>(i - 1)])) continue;
    LoadStep(i);
    bool endRun = false;
    PrepareSequenceStep(i, context, stop, endRun);
    if (endRun) break;
    if (!ChooseOutputNames(run, firstStep, stop)) break;
    if (stop) continue;
    DispatchStep(run, stop, cancel);
    if (stop || cancel) break;
    AfterStep(run, firstStep, stop);
    if (stop) break;
  }
  EndRun(run, stop, cancel);
}
