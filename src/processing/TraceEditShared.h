// The run state of one trace-editing run and the small operations that its
// step branches share: filling the header of the next output trace (from
// one input trace or as the mean of two), ending a run early while keeping
// what was written, opening and checking the second profile of the
// two-profile steps, reading the edit curve or the pick curve at the
// current trace, smoothing the picks of the line, and carrying picks over to
// the traces of an output.
#pragma once
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/BinaryFile.h"
#include "processing/NamedTraceFilter.h"

#include <cstdint>
#include <memory>
#include <string>

struct TTraceImage;

// No trace-editing output holds more traces than this.
inline constexpr std::int32_t kMaxTraceEditOutputTraces = 1048576;

// The choices of the trace-editing dialog that a step reads while it runs
// (item indexes of its radio groups, states of its check boxes). The dialog
// keeps them up to date; the sequence replay runs with what they hold.
struct TTraceEditDialogControls {
  std::int32_t CMPCombineButtonBox = 0;
  // "show spect.", "multiply data", "divide data".
  std::int32_t FKAntennaCharactGroupBox = 0;
  bool FKAntennaCheckBox1 = false;
  std::int32_t SpeckleRadioGroup = 0;
  bool TimeSliceCheckBox = false;
  // "markerinterpol" carries the picks over to the new traces (read and cleared).
  bool MarkerInterpolUpdatePicks = false;
  // Where a second profile goes: "use coordinates" or "Attach at end".
  bool TrueDistanceSecondLine = false;
  bool AttachSecondProfile = false;
  // The program's "show warning messages" choice.
  bool ShowWarningMessages = true;
};

inline TTraceEditDialogControls TraceEditDialogControls;

// Everything one run of the trace-editing dispatcher works with. The
// dispatcher creates one per run (it is large: it holds whole trace
// buffers) and hands it to the step branches and the shared operations.
struct TraceEditRunState {
  TraceEditRunState(bool& abort, bool& cancel) : Abort(abort), Cancel(cancel) {}
  TraceEditRunState(const TraceEditRunState&) = delete;
  TraceEditRunState& operator=(const TraceEditRunState&) = delete;

  // Number of the output trace being written; increased before each write.
  std::int32_t OutputTraceCount = 0;
  // The header written with the next output trace (the record's sample
  // area is the writer's scratch space).
  std::unique_ptr<TTraceRecord16> OutputTraceHeader = std::make_unique<TTraceRecord16>();

  // The open input (DataFileNames[1]) and output data files. The output is
  // written under a scratch name beside OutputDataFileName and takes that
  // name when the run ends, so an earlier output of the same name stays
  // whole until then.
  platform::TBinaryFile InputFile;
  platform::TBinaryFile OutputFile;
  std::string OutputScratchName;
  std::int32_t InputRecordLength = 0;
  std::int32_t OutputRecordLength = 0;

  // The second profile of "mix profile", "insert profile" and "replace".
  platform::TBinaryFile SecondFile;
  bool SecondFileOpen = false;
  std::int32_t SecondRecordLength = 0;
  std::string SavedFile3Name;
  std::int32_t SecondTraceIndex = 1;
  std::int32_t SecondSamples = 0;
  std::int32_t SecondTraces = 0;
  std::int32_t SecondFormat = 0;
  float SecondTimeIncrement = 0;
  float SecondStartTime = 0;
  float SecondStartCoordinate = 0;
  // The common time axis of "mix profile".
  float MixStartTime = 0;
  std::int32_t MixSamples = 0;
  std::int32_t FirstOffset = 0;
  std::int32_t SecondOffset = 0;

  // Running 1-based index into the edit-value or pick table.
  std::int32_t EditIndex = 1;
  // Number of the current input trace.
  std::int32_t CurrentTrace = 0;

  bool& Abort;
  bool& Cancel;

  // The trace loop: input trace index i, traces read so far, the last
  // non-zero marker of the input, and where the current ensemble began.
  std::int32_t TraceIndex = 0;
  std::int32_t TracesRead = 0;
  std::int32_t CurrentMarker = 0;
  std::int32_t PreviousEnsemble = 0;
  std::int32_t EnsembleStartRead = 0;
  bool EnsembleSeen = false;
  // Index (from 1) of the current range or edit entry of the steps that
  // walk the edit-value or range table; back to 1 at every new ensemble in
  // ensemble mode.
  std::int32_t RangeCursor = 1;
  // The input's sample count and trace count (SavedSamples, SavedTraces).
  std::int32_t InputSamples = 0;
  std::int32_t InputTraceCount = 0;

  // The output trace (samples from index 1), cleared before every input
  // trace, and a work trace for the one-trace filters.
  std::unique_ptr<TFilterArray> OutputSamples = std::make_unique<TFilterArray>();
  std::unique_ptr<TFilterArray> AuxSamples = std::make_unique<TFilterArray>();

  // The dialog's images: the running input trace is drawn into Image1.
  TTraceImage* Image1 = nullptr;
  TTraceImage* Image2 = nullptr;
  float DisplayScale = 0;
  bool FirstDraw = true;
};

// OutputTraceHeader := TraceHeader with TraceNumber := OutputTraceCount and
// SampleCount := SamplesPerTrace; the spare bytes are not copied.
void CopyTraceHeaderToOutput(TraceEditRunState& state);

// OutputTraceHeader as the mean of two headers: positions, coordinates and
// time delay averaged, the other fields from a.
void AverageTraceHeadersToOutput(TraceEditRunState& state, const TTraceHeaderRecord& a,
                                 const TTraceHeaderRecord& b);

// Ends a run early and keeps what was written: brings a count beyond the
// trace limit back to it (with the message), closes the files, writes the
// output parameter file for the traces written, sets Abort and restores the
// header globals. The flow is not extended.
void CloseTraceEditFiles(TraceEditRunState& state);

// Checks and opens SecondDataFileName for the two-profile steps and fills
// the second-file fields; on refusal shows why and sets Cancel. The header
// globals describe the first profile again afterwards.
void OpenSecondProfile(TraceEditRunState& state);

// The edit curve (EditValueTraceNumbers, EditValueTimes) at CurrentTrace:
// linear between the entries, constant beyond the ends. The table must be
// sorted by trace number and the traces visited in increasing order
// (EditIndex keeps the place). With a positive TimeIncrement, sample :=
// the sample of the value (a negative one 0 unless allowNegative).
void EditTimeAtTrace(TraceEditRunState& state, float& value, std::int32_t& sample, bool allowNegative);

// The same on the picks of ActualPicks (trace of a pick from its distance);
// EditValueCount holds the number of picks to use.
void PickTimeAtTrace(TraceEditRunState& state, float& value, std::int32_t& sample, bool allowNegative);

// TemporaryPicks := the picks of ActualPicks with their times smoothed over
// a window of StepFilterValue2 distance units (option 1 = 1: the deviation
// of each pick from that smooth curve, measured from StartTime). Abort is
// set, and TemporaryPicks left as it was, when fewer than two picks exist
// or the picks have no spacing.
void SmoothPickedTimes(bool& Abort);

// Appends a copy of every pick of CurrentTrace to SecondaryPicks, moved to
// the output trace OutputTraceCount.
void CopyPicksOfTraceToSecondary(TraceEditRunState& state);

// Closes the output and puts it in place together with its parameter file
// (the header globals as they are now). DataFailed (with the message, or
// silently when no output was open) leaves the earlier files as they were.
// Used by the run's endings.
TPairCommit FinishTraceEditOutput(TraceEditRunState& state);
// Closes every file of the run that is still open; a scratch output is
// removed (nothing of it is kept).
void DiscardTraceEditFiles(TraceEditRunState& state);
