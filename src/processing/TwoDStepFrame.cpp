/*
 * Carries a processing step from an input profile to a finished output profile, one trace at a
 * time. RunTraceByTraceStep shows the order the pieces depend on: refuse, open, then read,
 * compute, write and report per trace, then record the step and commit. Data passes through the
 * shared TraceIo buffers, while the Header globals describe the output, except inside
 * WithInputLayout, which swaps in the input's layout for a moment. Output goes to a scratch file,
 * and CommitStepOutput decides whether it replaces the earlier profile.
 */
#include "processing/TwoDStepFrame.h"

#include "processing/CancelledRunOutput.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileUtilities.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"
#include "processing/OutputNaming.h"
#include "processing/OutputTraceHeader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

inline constexpr int kProgressSlot = 1;

// The input's format and sample count as SaveHeaderState kept them; the
// current globals when nothing was saved.
struct TInputLayout {
  std::int32_t Format;
  std::int32_t Samples;
};

// Format and sample count come from the same source, never one saved and one current. A
// SavedSamples of 0 or less counts as nothing saved.
TInputLayout InputLayout() {
  if (HeaderState.SavedSamples <= 0) return {Header.DataFormatCode, Header.SamplesPerTrace};
  return {HeaderState.SavedDataFormatCode, HeaderState.SavedSamples};
}

// Runs body with the header globals describing the input's records: a
// routine may already have set the output's format and sample count.
template <typename Body> void WithInputLayout(Body body) {
  // The layout is taken before the globals are overwritten, because InputLayout may itself fall
  // back on them. Changes that body makes to these two fields are lost when the old values are put
  // back.
  const TInputLayout layout = InputLayout();
  const auto format = Header.DataFormatCode;
  const auto samples = Header.SamplesPerTrace;
  Header.DataFormatCode = static_cast<decltype(Header.DataFormatCode)>(layout.Format);
  Header.SamplesPerTrace = static_cast<decltype(Header.SamplesPerTrace)>(layout.Samples);
  body();
  Header.DataFormatCode = format;
  Header.SamplesPerTrace = samples;
}

// The error_code overload keeps a failed removal from throwing, and its result is dropped:
// clearing up a scratch file must not hide the error being reported.
void RemoveQuietly(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

} // namespace

// Identical names are refused at once; OutputNameEqualsInput is asked only about names that differ
// as text.
bool RefuseOutputOverInput(bool& stop, const char* message) {
  const std::string& input = Header.DataFileNames[1];
  const std::string& output = TraceIo.OutputDataFileName;
  if (input != output && !OutputNameEqualsInput(input, output)) return false;
  platform::ShowErrorOk(message ? message : kInputEqualsOutputMessage);
  stop = true;
  return true;
}

void SetOutputDriveNumber() { SetProjectDriveOf(TraceIo.OutputDataFileName); }

bool OpenStepFiles(TTwoDStepFiles& files, bool& stop) {
  stop = false;
  files.Written = 0;
  files.InputSamples = InputLayout().Samples;
  // TraceRecordLength takes no arguments and works from the header globals, so the same call gives
  // the input length inside WithInputLayout and the output length outside it. The routine must
  // therefore have set its output format and sample count before the files are opened.
  WithInputLayout([&] { files.InputRecordLength = TraceRecordLength(); });
  files.OutputRecordLength = TraceRecordLength();
  const std::string& input = Header.DataFileNames[1];
  files.Input.Assign(input);
  if (!files.Input.OpenRead(files.InputRecordLength)) {
    files.Input.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + input, files.Input));
    stop = true;
    return false;
  }
  files.OutputScratchName = platform::UniqueScratchName(TraceIo.OutputDataFileName);
  files.Output.Assign(files.OutputScratchName);
  if (!files.Output.Create(files.OutputRecordLength)) {
    files.Output.IOResult();
    // The input is already open here, so it is closed and the scratch file removed before the
    // message box waits for the user.
    files.Input.Close();
    files.Input.IOResult();
    RemoveQuietly(files.OutputScratchName);
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + TraceIo.OutputDataFileName, files.Output));
    stop = true;
    return false;
  }
  // The traces go out in blocks, as the trace loops write them, not one
  // system call each; a failed write shows when the output is closed.
  files.Output.UseBlockBuffer(1 << 20);
  return true;
}

bool ReadStepInputTrace(TTwoDStepFiles& files, std::int32_t trace) {
  // Traces count from 1 and file records from 0, so trace 1 is read at record 0.
  Seek64(files.Input, static_cast<std::int64_t>(trace) - 1);
  WithInputLayout([&] { ReadTraceRecord(files.Input, TraceIo.TraceSamples.data(), files.InputSamples); });
  return !TraceIo.TraceReadShort;
}

void WriteStepOutputTrace(TTwoDStepFiles& files, const float* samples, bool& stop) {
  // The writer clears its flag on a good write: a flag of its own, so that a
  // Cancel recorded since the last check (stop is CancelRequested) stays.
  bool failed = false;
  WriteTraceRecord(files.Output, samples, TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                   TraceIo.OutputDataFileName, files.OutputRecordLength, failed);
  if (failed)
    stop = true;
  else
    ++files.Written;
}

void ReportTraceProgress(std::int32_t written, bool& stop, TStatusMemo& memo, TTraceImage* inputImage,
                         TTraceImage* outputImage, std::int32_t inputSamples, std::int32_t outputSamples,
                         const float* outputTrace, std::int32_t interval) {
  // Between the counted reports the window still gets its turn, so that a
  // slow trace neither leaves it unpainted nor its Cancel unread.
  if (ProcessingStatus.Poll()) stop = true;
  // With an interval of 50, trace 49 returns here and trace 50 is reported. A stop at trace 73 is
  // reported at once and sets TraceCount to 73. Testing interval <= 0 first also avoids a division
  // by zero.
  if ((interval <= 0 || written % interval != 0) && !stop) return;
  memo.ReplaceLastLine("processing trace no: " + std::to_string(written) + " of " +
                       std::to_string(Header.TraceCount) + " traces");
  // Both drawing calls share this value, and the flag after it is true for whichever trace is
  // drawn first: the input, or the output when there is no input image.
  float maxAbs = 0;
  if (inputImage) {
    // The input is drawn with its saved time increment, since the step may have put a new one in
    // the header for the output.
    const double dt =
        HeaderState.SavedTimeIncrement > 0 ? HeaderState.SavedTimeIncrement : Header.TimeIncrement;
    DrawProcessingTrace(TraceIo.TraceSamples.data(), *inputImage, inputSamples, maxAbs, true, false,
                        kProgressSlot, false, dt, Header.StartTime);
    inputImage->Changed();
  }
  if (outputImage && outputTrace) {
    DrawProcessingTrace(outputTrace, *outputImage, outputSamples, maxAbs, !inputImage, false, kProgressSlot,
                        false, Header.TimeIncrement, Header.StartTime);
    outputImage->Changed();
  }
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  if (stop) Header.TraceCount = written;
}

void RecordAppliedStep(const std::string& stepName, std::int32_t option1, std::int32_t option2,
                       std::int32_t option3, std::int32_t option4, float filterValue1, float filterValue2,
                       float filterValue3, float filterValue4) {
  TProcessingStepRecord& r = StepGlobals.AppliedProcessingStep;
  // The record is global and still holds the previous step, so it is cleared before being filled.
  ClearProcessingFlowEntry(r);
  SetStepRecordName(r, stepName.substr(0, kMaxStepNameLength));
  const std::int32_t options[8] = {option1,
                                   option2,
                                   option3,
                                   option4,
                                   StepGlobals.StepOption5,
                                   StepGlobals.StepOption6,
                                   StepGlobals.StepOption7,
                                   StepGlobals.StepOption8};
  for (int k = 0; k < 8; ++k)
    r.Options[k] = StoredStepOption(options[k]);
  // Options 1 to 8 sit at indexes 0 to 7, so index 8 is option 9.
  r.Options[8] = 0;
  r.DialogCode = StoredStepOption(StepGlobals.StepDialogCode);
  const float values[4] = {filterValue1, filterValue2, filterValue3, filterValue4};
  for (int k = 0; k < 4; ++k) {
    r.FilterValues[k] = values[k];
    r.FilterValueShown[k] = StepGlobals.StepFilterValueShown[static_cast<std::size_t>(k)] ? 1 : 0;
  }
  AppendProcessingFlowStep(r, Header.ProcessingFlow);
}

void RecordAppliedStep(const TTwoDStepArgs& a) {
  RecordAppliedStep(a.StepName, a.Option1, a.Option2, a.Option3, a.Option4, a.FilterValue1, a.FilterValue2,
                    a.FilterValue3, a.FilterValue4);
}

bool WriteStepParameterFile() { return WriteFileHeaderRecord(false); }

bool CommitStepOutput(TTwoDStepFiles& files) {
  files.Input.Close();
  files.Input.IOResult();
  // TraceCount must be set before the commit below, which stores the header globals in the
  // parameter file. After a cancel it is the number of traces really written.
  Header.TraceCount = std::max<std::int32_t>(files.Written, 0);
  files.Output.Close();
  // Output is buffered, so a write error may appear only at this close; the scratch file is then
  // dropped and the earlier profile stays untouched.
  if (files.Output.IOResult() != 0) {
    RemoveQuietly(files.OutputScratchName);
    platform::ShowErrorOk("error during writing data");
    return false;
  }
  // A cancelled run leaves a complete earlier output of its label in place.
  if (KeepEarlierOutputOfCancelledRun(files.OutputScratchName, TraceIo.OutputDataFileName,
                                      Header.OutputParameterFileName))
    return true;
  const TPairCommit result = CommitDataWithParameterFile(files.OutputScratchName, TraceIo.OutputDataFileName,
                                                         Header.OutputParameterFileName);
  if (result == TPairCommit::DataFailed) platform::ShowErrorOk("error during writing data");
  return result == TPairCommit::Done;
}

void CopyTraceHeaderFields(TTraceHeaderRecord& destination, const TTraceHeaderRecord& source) {
  // Copies the bytes that lie before Spare, so a new field is carried over only if it is declared
  // ahead of Spare.
  std::memcpy(&destination, &source, offsetof(TTraceHeaderRecord, Spare));
}

bool RunTraceByTraceStep(TTwoDStepArgs& args, const TTraceComputation& computeTrace) {
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return false;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return false;
  // Declared outside the block because output points into this buffer until the function ends.
  std::unique_ptr<TSampleArray> own;
  float* output = args.WorkTrace;
  if (!output) {
    own = std::make_unique<TSampleArray>();
    output = own->data();
  }
  // A WorkTrace from the caller must hold kMaxSamples + 1 values, as samples start at index 1. The
  // buffer is cleared once, not per trace, so elements computeTrace leaves unwritten keep the
  // previous trace's values.
  std::fill(output, output + kMaxSamples + 1, 0.0f);
  const std::int32_t traces = Header.TraceCount;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      break;
    }
    computeTrace(k, TraceIo.TraceSamples.data(), output);
    WriteStepOutputTrace(files, output, stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, files.InputSamples,
                        Header.SamplesPerTrace, output);
    if (stop) break;
  }
  // Recorded before the commit, so that the ProcessingFlow written to the parameter file already
  // includes this step. A cancelled run passes through here too.
  RecordAppliedStep(args);
  CommitStepOutput(files);
  return true;
}
