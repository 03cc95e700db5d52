#include "exchange/ImportConversion.h"

#include "base/NumericRoutines.h"
#include "base/TextRoutines.h"
#include "geometry/ProfileCoordinates.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportHeaderCompletion.h"
#include "exchange/ImportHeaderPrep.h"
#include "exchange/ImportReport.h"
#include "exchange/ImportSequences.h"
#include "exchange/ImportTraceDecoding.h"
#include "exchange/ImportTraceBatches.h"
#include "exchange/ImportTraceHeaderUpdate.h"
#include "exchange/MultiComponentImport.h"
#include "exchange/SpecialImportReaders.h"
#include "graphics/PlotComposition.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr const char* kMeanderingMessage =
    "startcoordinate = endcoordinate, no meandering will be done - for performing meandering the "
    "profiledirection for the 1.profile must be given (enter an approximate endcoordinate which is not equal "
    "startcoordinate)";

const std::string& Sequence() { return StartupState.ConversionSequence; }

bool CombinedSequence() { return Sequence() == kSequenceCombine || Sequence() == kSequenceMultiComponents; }

bool LineNamePerFile() { return OneProfilePerFile(Sequence()); }

bool MultiComponentSequence() { return Sequence() == kSequenceMultiComponents; }

std::int32_t ListedFileCount() {
  return std::min(ImportSettings.MultiFileCount,
                  static_cast<std::int32_t>(ImportSettings.MultiFileList.size()));
}

void CopyRunFlags() {
  TConversionRun& run = ConversionRun;
  run.SwapBytesFlag = ImportSettings.SwapDataBytes;
  run.SwapHeaderFlag = ImportSettings.SwapHeaderBytes;
  run.ControlFormatFlag = ImportSettings.ControlFormat;
  run.ReadTraceIncFlag = ImportSettings.ReadTraceIncrement;
  run.ReadStartTimeFlag = ImportSettings.ReadStartTime;
  run.TraceIncrementMissing = true;
  run.SampleIntervalFromFile = false;
  run.TraceIndex = run.TraceCounter = 0;
  run.ChannelCount = 1;
  run.ImportFileIndex = 0;
  run.ImportTraceOffset = 0;
  run.ContinuationFile = false;
  run.InputTruncated = false;
  run.ImportFileFlipped = run.ImportFlowApplied = false;
  run.FixedImportStepFailed = false;
  run.SequenceLineNumber = Header.LineNumber;
  run.ImportTraceIncrement = ImportSettings.TraceIncrementPer2DLine;
  for (auto& list : run.TraceWorkBuffer)
    list.assign(kImportMarkerListSize, 0.0f);
  run.MarkerListIndex = run.CommentMarkerIndex = 1;
  if (!run.LookupMarkerCommentCode) ConnectMarkerCommentLookup();
}

void SaveDialogRanges() {
  TImportEngineState& e = ImportEngine;
  GetProfileCoordinateRange(e.SavedProfileStart, e.SavedProfileEnd);
  GetConstantCoordinateRange(e.SavedConstantStart, e.SavedConstantEnd);
}

void RestoreDialogRanges() {
  const TImportEngineState& e = ImportEngine;
  SetProfileCoordinateRange(e.SavedProfileStart, e.SavedProfileEnd);
  SetConstantCoordinateRange(e.SavedConstantStart, e.SavedConstantEnd);
}

// The run start: false when nothing is to be converted.
bool StartRun(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  THeaderGlobals& h = Header;
  h.ChannelNumber = 1.0f;
  h.TraceIncrement = 1.0f;
  h.ImportFormatCode = e.FormatCode;
  if (!KeepsDialogTimeIncrement(e.FormatCode)) h.TimeIncrement = 0;
  CopyRunFlags();
  if (ListedFileCount() < 1 || ImportSettings.MultiFileList[0].empty()) {
    importFailed = true;
    return false;
  }
  ClearCurrentTraceHeaderAndSamples();
  h.GainPointTimes.fill(0.0f);
  h.GainPointValues.fill(0.0f);
  e.SavedLineNumber = h.LineNumber;
  e.SavedLineIncrement = h.LineIncrement;
  e.SavedTraceIncrementPer2DLine = ImportSettings.TraceIncrementPer2DLine;
  e.MeanderSign = ImportSettings.TraceIncrementPer2DLine < 0 ? -1 : 1;
  SaveDialogRanges();
  const std::string& s = Sequence();
  e.MeanderingActive = ImportSettings.Meandering && (s == kSequenceParallel || s == kSequenceMultichannel);
  if (e.MeanderingActive && e.SavedProfileStart == e.SavedProfileEnd) {
    if (platform::MessageDlg(kMeanderingMessage, platform::TMsgDlgType::Warning, platform::mbOKCancel) !=
        platform::mrOk) {
      importFailed = true;
      return false;
    }
    e.MeanderingActive = false;
  }
  e.DialogSamples = h.SamplesPerTrace;
  if (IsFreeBinaryFormat(e.FormatCode))
    h.SamplesPerTrace = std::min(h.SamplesPerTrace, kFreeBinaryMaxSamples);
  if (HasSeparateHeaderFile(e.FormatCode))
    ReduceToBaseNames(ImportSettings.MultiFileList, ImportSettings.MultiFileCount);
  OpenImportReport(Settings.ProjectDirectory);
  ProcessingStatus.ProgressBar1.SetMax(ImportSettings.MultiFileCount);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  ProcessingStatus.CancelRequested = false;
  if (s == kSequence3DEquidistant)
    ImportSettings.TracesPer2DLine = std::max(ImportSettings.TracesPer2DLine, 1);
  if (s == kSequenceGeometryFileList && !e.GeometryList.Open(ImportSettings.ImportGeometryFileName)) {
    platform::ShowError("error during opening geometry file" + ImportSettings.ImportGeometryFileName);
    importFailed = true;
    return false;
  }
  if (ImportSettings.CorrectForOffset && ImportSettings.UpdateTraceHeaders == "IDS-GEOX" &&
      e.FormatCode == 19 &&
      platform::MessageDlg("offset correction for geox geometry not useful - deactivate correct for offset?",
                           platform::TMsgDlgType::Warning, platform::mbOKCancel) == platform::mrOk)
    ImportSettings.CorrectForOffset = false;
  return true;
}

void CloseInputs() { CloseImportFilesOnError(); }

bool OpensOutputsFor(std::int32_t fileIndex) { return fileIndex == 1 || LineNamePerFile(); }

bool ChannelOutputs() {
  const TImportEngineState& e = ImportEngine;
  return IsMultichannelFormat(e.FormatCode) && e.Channels >= 2;
}

// RADAN files of several channels: the channel the user wants to see.
// False: the chooser was closed without a channel; the file is not taken.
bool ChooseShownChannel() {
  TImportEngineState& e = ImportEngine;
  e.ChosenChannel = 0;
  if (e.FormatCode != 1 || e.Channels < 2) return true;
  if (ImportEngineHooks.ChooseRadanChannel) {
    const int chosen = ImportEngineHooks.ChooseRadanChannel(e.Channels);
    if (chosen < 0 || chosen >= e.Channels) return false;
    e.ChosenChannel = chosen;
  }
  ProjectNameInputs.ActualLineName += "_ch" + std::to_string(e.ChosenChannel + 1);
  return true;
}

// Places file i and opens its outputs. False: the run stops.
bool OpenOutputsOfFile(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  const std::string& s = Sequence();
  const bool place = e.FileIndex >= 2 || s == kSequenceGeometryFile || s == kSequenceGeometryFileList;
  if (place && LineNamePerFile()) {
    std::string line = s == kSequenceGeometryFileList ? e.GeometryList.ReadLine() : std::string();
    bool failed = false;
    const float distance = s == kSequenceInline ? e.SavedLineIncrement : Header.LineIncrement;
    ReadImportGeometryFile(s, ImportSettings.ImportGeometryFileName,
                           ImportSettings.MultiFileList[static_cast<std::size_t>(e.FileIndex - 1)], line,
                           failed, distance);
    if (failed) {
      importFailed = true;
      return false;
    }
    SaveDialogRanges();
  }
  if ((CombinedSequence()) && e.FileIndex >= 2) return true;
  if (ChannelOutputs()) return OpenChannelOutputs(importFailed);
  BuildImportFileNames(false, Header.FileNameFactor);
  return OpenSingleOutput(importFailed);
}

std::int32_t ScanDirectionOfLine() {
  const std::string dir = UpperCaseAnsi(Header.ProfileDirection);
  return dir == "X" ? 1 : dir == "Y" ? 2 : 0;
}

bool InputAtEnd() {
  const TImportEngineState& e = ImportEngine;
  if (e.Reader->AtEnd) return e.Reader->AtEnd();
  if (IsTextImportFormat(e.FormatCode)) return ConversionRun.TextInput.Eof();
  platform::TBinaryFile& file = ConversionRun.InputFile;
  return !file.IsOpen() || file.PositionBytes() >= file.SizeBytes();
}

bool EnoughSpaceForTrace() {
  if (!Settings.CheckDiskSpace) return true;
  const auto free = platform::FreeSpaceBytes(ProjectTree.ImportDataFileName);
  return free && static_cast<std::uint64_t>(ImportEngine.RecordLength) * ImportEngine.Channels < *free;
}

// Writes the current trace. False: the run stops (message shown).
bool WriteCurrentTrace() {
  TImportEngineState& e = ImportEngine;
  if (!EnoughSpaceForTrace()) {
    platform::ShowErrorOk("not enough space on disk");
    return false;
  }
  if (ImportSettings.CheckDataForNANValues)
    ReplaceNanByZero(TraceIo.TraceSamples, Header.SamplesPerTrace);
  FillSequenceTraceHeader();
  TImportChannelOutput& out = OutputOfTrace(e.Traces);
  bool failed = false;
  WriteTraceRecord(out.File, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                   out.DataFileName, e.RecordLength, failed);
  TraceIo.TraceWriteFailed = failed;
  if (failed) return false;
  ++e.WrittenCount;
  return true;
}

// "multi components": the trace is kept when it is one of the file's three
// components; they are written rotated at the end of the file.
void CollectComponent() {
  if (ImportSettings.CheckDataForNANValues)
    ReplaceNanByZero(TraceIo.TraceSamples, Header.SamplesPerTrace);
  CollectComponentTrace(ImportEngine.FileTracesTotal, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
}

// "multi components" at the end of an input file: its x, y and vertical
// component, rotated, become three traces of the profile.
bool WriteComponents() {
  TImportEngineState& e = ImportEngine;
  if (!e.WriteOutput) {
    e.WrittenCount += 3;
    return true;
  }
  if (!EnoughSpaceForTrace()) {
    platform::ShowErrorOk("not enough space on disk");
    return false;
  }
  TImportChannelOutput& out = e.Outputs[0];
  bool failed = false;
  RotateAndWriteComponents(out.File, out.DataFileName, e.RecordLength, Header.SamplesPerTrace, e.WrittenCount,
                           failed);
  TraceIo.TraceWriteFailed = failed;
  return !failed;
}

void KeepSegyDistance() {
  TImportEngineState& e = ImportEngine;
  if (e.FormatCode != 20 && e.FormatCode != 47) return;
  if (e.FileTracesTotal == 1) e.FirstDistance = TraceIo.TraceHeader().Distance;
  e.LastDistance = TraceIo.TraceHeader().Distance;
}

// SEG-Y without an interval in its text header: the increment from the
// distances of the first and the last trace.
void SegyIncrementFromDistances() {
  TImportEngineState& e = ImportEngine;
  const TConversionRun& run = ConversionRun;
  if (e.FormatCode != 20 && e.FormatCode != 47) return;
  const bool asked = e.FormatCode == 20 ? run.ReadTraceIncFlag : run.Dialog.ReadMarkerEvent;
  if (!asked || run.TextHeaderTraceInterval || e.FileTracesTotal < 2) return;
  const double increment = (e.LastDistance - e.FirstDistance) / (e.FileTracesTotal - 1);
  Header.TraceIncrement = static_cast<float>(increment);
  if (increment > 0 && increment < 100000) ConversionRun.TraceIncrementMissing = false;
}

void ReportCounter() {
  const TImportEngineState& e = ImportEngine;
  if (e.Traces % 10 == 0) ProcessingStatus.WriteCounterLine("import trace no: " + std::to_string(e.Traces));
  ProcessingStatus.ProcessMessages();
}

void AdvanceCounters() {
  TImportEngineState& e = ImportEngine;
  TConversionRun& run = ConversionRun;
  ++e.Traces;
  ++e.FileTraces;
  ++e.FileTracesTotal;
  run.TraceIndex = e.Traces;
  run.TraceCounter = e.FileTracesTotal;
  const std::int32_t ch = e.Channels;
  run.ImportTraceOffset = run.ContinuationFile ? (ch > 1 ? (e.FileTracesTotal - 1) / ch - (e.Traces - 1) / ch
                                                         : e.FileTracesTotal - e.Traces)
                                               : 0;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.Marker = 0;
  th.ReceiverX = th.ReceiverY = th.ReceiverZ = 0;
  th.TimeCollect = 0;
}

void UndoCounters() {
  TImportEngineState& e = ImportEngine;
  --e.Traces;
  --e.FileTraces;
  --e.FileTracesTotal;
}

enum class TTraceStep { Next, End, Stop };

// One trace up to its writing: counters, progress, the reader (read), the
// checks of the engine. End: the loop ends before this trace; Stop: the run
// stops (importFailed set).
template <class TRead>
TTraceStep ReadNextTrace(bool& importFailed, TRead read) {
  TImportEngineState& e = ImportEngine;
  AdvanceCounters();
  ReportCounter();
  const TImportTraceResult result = read();
  if (result == TImportTraceResult::Failed) {
    UndoCounters();
    importFailed = true;
    return TTraceStep::Stop;
  }
  if (result != TImportTraceResult::Read) {
    UndoCounters();
    ConversionRun.InputTruncated = result == TImportTraceResult::Truncated;
    return TTraceStep::End;
  }
  KeepSegyDistance();
  if (e.Traces / e.Channels > e.MaxTraces) {
    UndoCounters();
    platform::ShowErrorOk("max. number " + std::to_string(e.MaxTraces) + " of traces reached");
    importFailed = true;
    return TTraceStep::Stop;
  }
  if (Sequence() == kSequence3DEquidistant && e.FormatCode != 33)
    TraceIo.TraceHeader().EnsembleNumber =
        (e.Traces - 1) / (std::max(ImportSettings.TracesPer2DLine, 1) * e.Channels) + 1;
  TraceIo.TraceHeader().ScanDirection = e.ScanDirection;
  return TTraceStep::Next;
}

// The trace just written ends an output: the file goes on in a continuation profile.
bool SplitDue() {
  const TImportEngineState& e = ImportEngine;
  return IsSplittableFormat(e.FormatCode) && e.Traces / e.Channels == ImportSettings.MaxTracesPerFile &&
         e.Traces % e.Channels == 0;
}

// The readers that leave their samples raw take the traces after the first
// on worker threads, when there are several and the decoding is worth them.
bool TracesOnWorkers() {
  const TImportEngineState& e = ImportEngine;
  // The worker count (which asks the system for the process's cores) last:
  // for samples decoded at copy speed this is asked at every trace.
  return e.WriteOutput && !MultiComponentSequence() && e.FileTracesTotal >= 1 && e.Reader->ReadTraceRaw &&
         e.Reader->DecodeRawSamples && !(e.Reader->DecodesAtCopySpeed && e.Reader->DecodesAtCopySpeed()) &&
         TraceLoopWorkerCount() > 1;
}

// The kept traces of a batch, in order. False: the run stops (message shown).
bool WriteBatch(TImportTraceBatch& batch) {
  TImportEngineState& e = ImportEngine;
  for (std::int32_t k = 0; k < batch.Count(); ++k) {
    if (!EnoughSpaceForTrace()) {
      platform::ShowErrorOk("not enough space on disk");
      return false;
    }
    bool failed = false;
    batch.WriteTrace(k, e.RecordLength, failed);
    TraceIo.TraceWriteFailed = failed;
    if (failed) return false;
    ++e.WrittenCount;
  }
  batch.Finish();
  return true;
}

// The rest of the trace loop on worker threads: each batch read in order
// here, converted on the workers, written in order here. While the workers
// convert a batch, this thread writes the batch before it. Progress, Cancel
// and the splits happen where the one-thread loop has them: a batch that
// ends the input, the run or an output is written before anything further
// is read.
bool ConvertTracesOnWorkers(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  TTraceLoopWorkers workers(TraceLoopWorkerCount());
  TImportTraceBatch batches[2] = {{e.RecordLength, workers.Count()}, {e.RecordLength, workers.Count()}};
  TImportTraceBatch* converted = nullptr; // converted, its writing still due
  for (int next = 0;; next ^= 1) {
    TImportTraceBatch& batch = batches[next];
    TTraceStep step = TTraceStep::Next;
    bool split = false;
    while (!batch.Full() && !split && !InputAtEnd() && !ProcessingStatus.CancelRequested) {
      TRawTraceSamples& raw = batch.NextRaw();
      step = ReadNextTrace(importFailed, [&] { return e.Reader->ReadTraceRaw(raw); });
      if (step != TTraceStep::Next) break;
      FillSequenceTraceHeader();
      batch.KeepTrace(OutputOfTrace(e.Traces));
      split = SplitDue();
    }
    bool written = true;
    {
      batch.StartConverting(workers, *e.Reader, ImportSettings.CheckDataForNANValues);
      // The workers are done with the batch however this block is left.
      const struct TFinish {
        TImportTraceBatch& Batch;
        TTraceLoopWorkers& Workers;
        ~TFinish() { Batch.FinishConverting(Workers); }
      } finish{batch, workers};
      written = !converted || WriteBatch(*converted);
    }
    converted = nullptr;
    if (!written) {
      importFailed = true;
      return false;
    }
    const bool more = step == TTraceStep::Next && !split && !InputAtEnd() && !ProcessingStatus.CancelRequested;
    if (more) {
      converted = &batch;
      continue;
    }
    if (!WriteBatch(batch)) {
      importFailed = true;
      return false;
    }
    if (step != TTraceStep::Next) return step == TTraceStep::End;
    if (split && !InputAtEnd() && !SplitOutputs(importFailed)) return false;
    if (!split && (InputAtEnd() || ProcessingStatus.CancelRequested)) return true;
  }
}

// The trace loop of one input file. False: the run stops.
bool ConvertTraces(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  while (!InputAtEnd() && !ProcessingStatus.CancelRequested) {
    // The first trace runs here: what it sets for the run is in place
    // before the workers share it.
    if (TracesOnWorkers()) return ConvertTracesOnWorkers(importFailed);
    const TTraceStep step = ReadNextTrace(importFailed, [&] { return e.Reader->ReadTrace(); });
    if (step == TTraceStep::Stop) return false;
    if (step == TTraceStep::End) break;
    if (MultiComponentSequence()) {
      CollectComponent();
      continue;
    }
    if (e.WriteOutput && !WriteCurrentTrace()) {
      importFailed = true;
      return false;
    }
    if (SplitDue() && !InputAtEnd() && !SplitOutputs(importFailed)) return false;
  }
  return true;
}

// Cancel ends the current file, which is then the last one.
bool LastFile() { return ImportEngine.FileIndex >= ListedFileCount() || ProcessingStatus.CancelRequested; }

void ShowProfile() {
  TImportEngineState& e = ImportEngine;
  if (!e.LastProfileShowable) return;
  ProcessingStatus.Memo1.Add("plotting data");
  if (StartupState.ImportCaller != 0) return;
  if (ImportEngineHooks.ShowImportedProfile)
    ImportEngineHooks.ShowImportedProfile(ImportSettings.ImportedFileSlot);
}

// The end of input file i. False: the run stops.
bool EndOfInputFile(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  CloseInputs();
  if (MultiComponentSequence() && !WriteComponents()) {
    importFailed = true;
    return false;
  }
  SegyIncrementFromDistances();
  const bool written = e.FormatCode == 36 || Sequence() == kSequenceMultiComponents;
  // Each channel's profile holds one trace of every record read.
  Header.TraceCount =
      written ? e.WrittenCount / (MultiComponentSequence() ? 1 : e.Channels) : e.Traces / e.Channels;
  const bool last = LastFile();
  if (!e.WriteOutput || !(LineNamePerFile() || last)) return true;
  // A profile without a trace is no result: the earlier profile of that
  // name stays, and the run says why.
  if (Header.TraceCount <= 0) {
    platform::ShowError("no complete trace in " + e.InputFileName);
    importFailed = true;
    return false;
  }
  if (!FinishOutputs(e.FileIndex)) {
    importFailed = true;
    return false;
  }
  ClearCurrentTraceHeaderAndSamples();
  e.Traces = e.WrittenCount = 0;
  if (Sequence() == kSequenceNo || last) ShowProfile();
  return true;
}

// "multi components": the component numbers and angles of the file. A
// failure stops the run with nothing to show.
bool ReadComponentsOfFile(const std::string& entry) {
  bool failed = false;
  ReadMultiComponentGeometry(ImportSettings.ImportGeometryFileName, entry, Header.SamplesPerTrace, failed);
  if (failed) ProjectTree.ImportDataFileName.clear();
  return !failed;
}

// The sample count of every file of the run (0: each file its own).
std::int32_t CommonSamples = 0;

// "check tracelength" over a combined profile: the longest trace of all
// files sets the sample count of every file, shorter traces are filled with
// zeros. False when a file's header could not be read (message shown).
bool FindCommonTraceLength() {
  TImportEngineState& e = ImportEngine;
  CommonSamples = 0;
  if (!ImportSettings.CheckTraceLength || !CombinedSequence() || (e.FormatCode != 13 && e.FormatCode != 21))
    return true;
  for (std::int32_t i = 1; i <= ListedFileCount(); ++i) {
    bool failed = false;
    const std::string& entry = ImportSettings.MultiFileList[static_cast<std::size_t>(i - 1)];
    PrepareInputFile(*e.Reader, e.FormatCode, platform::JoinPath(Settings.ImportDirectory, entry), failed);
    CloseInputs();
    if (failed) return false;
    CommonSamples = std::max(CommonSamples, Header.SamplesPerTrace);
  }
  return true;
}

// Input file i: preparation, outputs, traces, end. False: the run stops.
bool ConvertInputFile(bool& importFailed) {
  TImportEngineState& e = ImportEngine;
  TConversionRun& run = ConversionRun;
  const std::string& entry = ImportSettings.MultiFileList[static_cast<std::size_t>(e.FileIndex - 1)];
  run.ImportTraceOffset = 0;
  run.ImportFileIndex = e.FileIndex;
  run.ContinuationFile = false;
  run.InputTruncated = false;
  run.MarkerListIndex = run.CommentMarkerIndex = 1;
  Header.LineNumber = e.SavedLineNumber;
  AdjustForMeandering(e.FileIndex);
  ClearProcessingFlow(Header.ProcessingFlow);
  RestoreDialogRanges();
  Header.StartTime = 0;
  e.InputFileName = platform::JoinPath(Settings.ImportDirectory, entry);
  if (e.FileIndex == 1 || LineNamePerFile()) ProjectNameInputs.ActualLineName = entry;
  ChannelNumberFromLineName(ProjectNameInputs.ActualLineName, e.FormatCode);
  if (e.FileIndex == 1) BuildImportFileNames(false, Header.FileNameFactor);
  if (IsFreeBinaryFormat(e.FormatCode)) run.SampleCount = e.DialogSamples;
  bool failed = false;
  PrepareInputFile(*e.Reader, e.FormatCode, e.InputFileName, failed);
  if (failed) {
    importFailed = true;
    return false;
  }
  if (CommonSamples > 0) Header.SamplesPerTrace = CommonSamples;
  // Traces of a later file are appended to the open profile: they must fit
  // its record length, or the profile would be corrupted.
  if (e.FileIndex >= 2 && !LineNamePerFile() && Header.SamplesPerTrace != run.SavedSamples) {
    platform::ShowError("number of samples must be equal for all original files");
    importFailed = true;
    return false;
  }
  run.SavedSamples = Header.SamplesPerTrace;
  if (MultiComponentSequence() && !ReadComponentsOfFile(entry)) {
    importFailed = true;
    return false;
  }
  e.PreviousChannels = e.Channels;
  e.Channels = std::max(run.ChannelCount, 1);
  if (!IsMultichannelFormat(e.FormatCode) || e.FormatCode == 33) e.Channels = 1;
  e.FileTraces = e.FileTracesTotal = 0;
  if (OpensOutputsFor(e.FileIndex) && !ChooseShownChannel()) {
    importFailed = true;
    return false;
  }
  if (e.WriteOutput && OpensOutputsFor(e.FileIndex) && !OpenOutputsOfFile(importFailed)) return false;
  e.ScanDirection = ScanDirectionOfLine();
  if (!ConvertTraces(importFailed)) return false;
  return EndOfInputFile(importFailed);
}

bool AfterInputFile() {
  TImportEngineState& e = ImportEngine;
  ProcessingStatus.ProgressBar1.StepIt();
  if (e.FileIndex == 1) CheckProfileCoordinateRanges();
  if (CombinedSequence() && Header.DataType == 3 && !LastFile())
    WriteConversionReport(e.FileIndex, kImportReportLineLength);
  return true;
}

void CommonEnd() {
  TImportEngineState& e = ImportEngine;
  THeaderGlobals& h = Header;
  CloseInputs();
  AbandonOutputs();
  e.GeometryList.Close();
  h.LineNumber = e.SavedLineNumber;
  if (e.FormatCode != 33) h.LineIncrement = e.SavedLineIncrement;
  ImportSettings.TraceIncrementPer2DLine = e.SavedTraceIncrementPer2DLine;
  // The report of a run that converted nothing does not replace the last one.
  CloseImportReport(!e.WriteOutput || e.DataWritten);
  if (e.WriteOutput && e.DataWritten) {
    const int slot = ImportSettings.ImportedFileSlot;
    h.DataFileNames[static_cast<std::size_t>(std::clamp(slot, 1, 12))] = ProjectTree.ImportDataFileName;
    if (slot == 1) {
      std::int32_t recordLength = 0;
      LoadPrimaryTraceDistances(recordLength);
    } else if (slot == 2) {
      PlotSettings.ShowSecondLine = true;
      if (!DisplayWindows.HorizontalSplit && !DisplayWindows.VerticalSplit)
        DisplayWindows.VerticalSplit = true;
    }
  } else if (e.WriteOutput) {
    // No profile was completed: nothing is to be shown as the import's result.
    ProjectTree.ImportDataFileName.clear();
  }
  if (IsFreeBinaryFormat(e.FormatCode)) h.SamplesPerTrace = e.DialogSamples;
}

} // namespace

void ConvertInputFiles(bool WriteOutput, std::int32_t MaxTraces, bool& ImportFailed,
                       std::int32_t FormatCode) {
  ImportFailed = false;
  ImportTraceHeaderUpdate = TImportTraceHeaderUpdateState{};
  ImportEngine = TImportEngineState{};
  TImportEngineState& e = ImportEngine;
  e.WriteOutput = WriteOutput;
  e.MaxTraces = MaxTraces;
  e.FormatCode = FormatCode;
  e.Reader = FindImportFormatReader(FormatCode);
  if (!e.Reader || !e.Reader->ReadTrace) {
    platform::ShowWarning("sorry format " + Settings.ImportFormatName + " is not implemented until now");
    ImportFailed = true;
    return;
  }
  if (!StartRun(ImportFailed)) {
    CommonEnd();
    return;
  }
  if (!FindCommonTraceLength()) {
    ImportFailed = true;
    CommonEnd();
    return;
  }
  for (e.FileIndex = 1; e.FileIndex <= ListedFileCount(); ++e.FileIndex) {
    if (!ConvertInputFile(ImportFailed)) break;
    if (!AfterInputFile() || ProcessingStatus.CancelRequested) break;
  }
  if (ConversionRun.FixedImportStepFailed) ImportFailed = true;
  CommonEnd();
  if (WriteOutput && ImportSettings.CorrectForOffset && ImportEngineHooks.ShowArrayGeometry)
    ImportEngineHooks.ShowArrayGeometry();
  // A profile whose trace headers could not be completed is kept as read,
  // but the run did not do what was asked.
  if (ImportTraceHeaderUpdate.Failed) ImportFailed = true;
}
