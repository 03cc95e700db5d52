/*
 * Runs a short processing flow from within a running step, through the same global flow table and
 * executor that the outer flow uses. A caller first creates a TOuterFlowGuard, then fills the
 * table with LoadInnerFlow and executes it with RunInnerFlow, which leaves a pair of result files;
 * the guard's destructor puts the outer flow back. ReadWholeProfile loads a data file and its
 * trace headers into memory and restores the header globals it changes.
 */
#include "processing/InnerFlows.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/FlowList.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "processing/SectionWork.h"
#include "processing/SequenceExecutor.h"
#include "datafile/ProfileUtilities.h"
#include "model/HeaderGlobals.h"

#include <algorithm>

#include <filesystem>

// Copies what the globals hold at this moment, so the guard must exist before LoadInnerFlow
// overwrites them.
TOuterFlowGuard::TOuterFlowGuard()
    : flow_(StepGlobals.SequenceProcessingFlow), count_(StepGlobals.ProcessingFlowStepCount),
      files_(StepGlobals.SequenceStepFiles) {}

TOuterFlowGuard::~TOuterFlowGuard() {
  StepGlobals.SequenceProcessingFlow = flow_;
  StepGlobals.ProcessingFlowStepCount = count_;
  StepGlobals.SequenceStepFiles = files_;
}

void LoadInnerFlow(const std::vector<TInnerFlowStep>& steps) {
  TStepGlobals& g = StepGlobals;
  ClearProcessingFlow(g.SequenceProcessingFlow);
  for (std::string& f : g.SequenceStepFiles)
    f.clear();
  std::size_t i = 0;
  for (const TInnerFlowStep& s : steps) {
    // Steps beyond the table's capacity are dropped, and the count set below covers only those
    // stored.
    if (i >= g.SequenceProcessingFlow.size()) break;
    TProcessingStepRecord& r = g.SequenceProcessingFlow[i++];
    SetStepRecordName(r, s.Name);
    r.DialogCode = static_cast<std::int16_t>(s.DialogCode);
    for (int k = 0; k < 8; ++k)
      r.Options[k] = StoredStepOption(s.Options[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 4; ++k)
      r.FilterValues[k] = s.FilterValues[static_cast<std::size_t>(k)];
  }
  g.ProcessingFlowStepCount = static_cast<std::int32_t>(i);
}

namespace {

// What an inner run changes and the calling step still needs.
struct TCallerState {
  // The initialisers take the snapshot on construction, so the object must be created before any
  // of these globals is changed.
  TStepGlobals Step = StepGlobals;
  std::string Output = TraceIo.OutputDataFileName;
  std::string OutputParameter = Header.OutputParameterFileName;
  THeaderState Saved = HeaderState;
  bool Single = SequenceExecutor.SingleProcessing;
  bool Plot = SequenceExecutor.PlotProcData;

  void Restore() const {
    // The flow stays: the caller clears it when it is done with it.
    TProcessingFlow flow = StepGlobals.SequenceProcessingFlow;
    // Set aside because the assignment of the whole StepGlobals would overwrite it.
    const std::int32_t count = StepGlobals.ProcessingFlowStepCount;
    StepGlobals = Step;
    StepGlobals.SequenceProcessingFlow = flow;
    StepGlobals.ProcessingFlowStepCount = count;
    TraceIo.OutputDataFileName = Output;
    // Of Header, only this name is put back; other fields keep whatever the inner run left in
    // them.
    Header.OutputParameterFileName = OutputParameter;
    HeaderState = Saved;
    SequenceExecutor.SingleProcessing = Single;
    SequenceExecutor.PlotProcData = Plot;
  }
};

} // namespace

bool RunInnerFlow(const std::string& resultData, const std::string& resultParameter, bool& stop) {
  const TCallerState caller;
  // Old results must go first, otherwise the existence check after the run could accept files from
  // an earlier one.
  platform::DeleteFile(resultData);
  platform::DeleteFile(resultParameter);
  SequenceExecutor.SingleProcessing = false;
  SequenceExecutor.PlotProcData = false;
  TraceIo.OutputDataFileName = resultData;
  Header.OutputParameterFileName = resultParameter;
  bool firstStep = false, unused = false, failed = false;
  platform::TBinaryFile report;
  std::int32_t lineWidth = kSequenceReportLineWidth;
  RunProcessingSequence(firstStep, unused, failed, ProcessingStatus.CancelRequested, false, 1, 1, report,
                        false, lineWidth);
  const bool cancelled = ProcessingStatus.CancelRequested;
  caller.Restore();
  const bool whole = std::filesystem::exists(resultData) && std::filesystem::exists(resultParameter);
  // An incomplete pair is removed, so the caller finds either both files or neither. stop is only
  // ever set here, never cleared.
  if (failed || cancelled || !whole) {
    platform::DeleteFile(resultData);
    platform::DeleteFile(resultParameter);
    stop = true;
    return false;
  }
  return true;
}

bool ReadWholeProfile(const std::string& dataFile, TSection& section,
                      std::vector<TTraceHeaderRecord>& headers) {
  const THeaderGlobals header = Header;
  const THeaderState saved = HeaderState;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  ReadFileHeaderRecord(1, 0, 0);
  bool whole = !Header.HeaderReadFailed;
  platform::TBinaryFile file(dataFile);
  // The record length depends on the file header, which therefore has to be read before the data
  // file is opened.
  if (whole) whole = file.OpenRead(TraceRecordLength());
  if (whole) {
    section.Traces = std::max(Header.TraceCount, 0);
    section.Samples = std::max(Header.SamplesPerTrace, 0);
    bool stop = false;
    // The factors are widened before multiplying, so the product is not formed in 32 bits; 200
    // traces of 1000 samples need 200000 values.
    whole = AllocateWork(section.Values,
                         static_cast<std::size_t>(section.Traces) * static_cast<std::size_t>(section.Samples),
                         stop);
    headers.assign(whole ? static_cast<std::size_t>(section.Traces) : 0u, TTraceHeaderRecord{});
    for (std::int32_t k = 1; whole && k <= section.Traces; ++k) {
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), section.Samples);
      // A short read ends the loop after this trace, and the function returns false with the
      // section only partly filled.
      if (TraceReadCutShort(dataFile, k)) whole = false;
      std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + section.Samples,
                section.Trace(k) + 1);
      headers[static_cast<std::size_t>(k - 1)] = TraceIo.TraceHeader();
    }
    file.Close();
    file.IOResult();
  } else {
    // Shown only when the header or the open failed; a failed allocation or a short read returns
    // false without this message.
    platform::ShowErrorOk("error during assigning inputfile " + dataFile);
  }
  // Reached on success and failure alike. TraceIo is not restored and still holds the last trace
  // read.
  Header = header;
  HeaderState = saved;
  return whole;
}

// Builds only the path, so steps that pass the same name share one file in the project directory.
std::string ProjectScratchFile(const std::string& name) {
  return platform::JoinPath(Settings.ProjectDirectory, name);
}
