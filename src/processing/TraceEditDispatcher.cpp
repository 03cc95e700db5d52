/*
 * Runs the processing step named in StepGlobals.StepName, either through a routine that handles
 * the whole profile or through a step object called for one trace after another. RunTraceEditStep
 * picks the way, refuses what cannot run before any output is named, and then hands over to
 * RunWholeFileStep or RunLoopStep. The Header globals describe the input at first and are changed
 * step by step into the output's header, so they are saved beforehand and restored at the end. A
 * loop step writes to a scratch file that takes the output's name only when the run is finished.
 * The order of the step's hooks in RunLoopStep is part of their contract.
 */
#include "processing/TraceEditDispatcher.h"
#include "processing/CancelledRunOutput.h"
#include "processing/StepValueChecks.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/GainEditSteps.h"
#include "processing/MutingSteps.h"
#include "processing/NamedTraceFilter.h"
#include "processing/OutputNaming.h"
#include "processing/OutputTraceHeader.h"
#include "processing/RoutineTable.h"
#include "processing/SecondProfileSteps.h"
#include "processing/TraceEditCorrections.h"
#include "processing/TraceResamplingSteps.h"
#include "processing/TraceSelectionSteps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

// --------------------------------------------------------------- step tables

// Every family of loop steps adds its rows here.
void BuildTraceEditStepTable(TTraceEditStepTable& table) {
  // The table is passed along because TraceEditStepTable() is still building its static object at
  // this point; a family that called that function from here would enter the initialisation again.
  AddTraceSelectionSteps(table);
  AddGainEditSteps(table);
  AddMutingSteps(table);
  AddSecondProfileSteps(table);
  AddTraceResamplingSteps(table);
  AddTraceEditCorrectionSteps(table);
}

// What a whole-profile step needs before its routine is called.
enum class TWholeFilePreparation {
  None,
  SaveHeader,
  CombineChoice,   // filter value 1 := the dialog's combine choice
  TopographyCheck, // a topography file is needed unless option 2 is 1
  AntennaChoice,   // options 1 and 2 from the antenna controls
  SpeckleChoice,   // option 1 from the speckle choice
};

// One row for a group of step names that share a routine. Names and routines are string literals,
// so pointers to them stay valid for the whole run of the program.
struct TWholeFileEntry {
  std::vector<const char*> Names;
  // The routine; the second one (when given) is chosen by Alternative().
  const char* Routine;
  // Null when there is nothing to choose; UsesAlternativeRoutine is asked only when this is set.
  const char* AlternativeRoutine;
  TStatusMemoStart Memo;
  // When false, the routine gets neither the images nor the work trace.
  bool Images;
  TWholeFilePreparation Preparation;
};

// "dispersion curve" by option 5, the two Walsh/speckle steps by the
// dialog's time-slice box.
bool UsesAlternativeRoutine(const std::string& name) {
  // Reads the current options and dialog state, so the same step name can lead to another routine
  // on the next call.
  if (name == "dispersion curve") return StepGlobals.StepOption5 != 0;
  return TraceEditDialogControls.TimeSliceCheckBox;
}

const std::vector<TWholeFileEntry>& WholeFileEntries() {
  using M = TStatusMemoStart;
  using P = TWholeFilePreparation;
  // Built once and not changed afterwards, which lets FindWholeFileEntry hand out pointers into
  // it. Names are compared whole and with case, and the first row that has the name wins.
  static const std::vector<TWholeFileEntry> entries = {
      {{"XFlipProfile", "XFlip-3DFile", "resort-traceheader", "resort-group"},
       "RewriteWithTraceHeaders",
       nullptr,
       M::Cleared,
       false,
       P::None},
      {{"split file"}, "SplitDataFile", nullptr, M::Cleared, false, P::None},
      {{"Yo-Yo section"}, "YoYoSection", nullptr, M::Heading, true, P::SaveHeader},
      {{"VSP corridor stack"}, "VspCorridorStack", nullptr, M::Heading, true, P::SaveHeader},
      {{"XY-Exchange"}, "RewriteWithTraceHeaders", nullptr, M::Heading, false, P::SaveHeader},
      {{"suppress multiples"}, "SuppressMultiples", nullptr, M::Heading, true, P::SaveHeader},
      {{"combine files f.CMP"}, "CombineFilesForCmp", nullptr, M::Heading, true, P::CombineChoice},
      {{"correct 3Dtopography"}, "Correct3DTopography", nullptr, M::Heading, true, P::TopographyCheck},
      {{"merge files"}, "MergeFiles", nullptr, M::Heading, true, P::CombineChoice},
      {{"merge in timedir."}, "MergeFilesInTimeDirection", nullptr, M::Heading, true, P::CombineChoice},
      {{"make equidist.traces"}, "MakeEquidistantTraces", nullptr, M::Heading, true, P::None},
      {{"fk filter"}, "FkFilter", nullptr, M::Heading, true, P::None},
      {{"fk filter-lineparts", "fk filter-sequence"},
       "FkFilterLineParts",
       nullptr,
       M::Heading,
       true,
       P::None},
      {{"fk spectrum"}, "FkSpectrum", nullptr, M::Heading, true, P::SaveHeader},
      {{"dispersion curve"},
       "DispersionCurveFk",
       "DispersionCurvePhaseShift",
       M::Heading,
       true,
       P::SaveHeader},
      {{"data fusion"}, "DataFusion", nullptr, M::Heading, true, P::SaveHeader},
      {{"2D-Walsh spectrum"}, "WalshSpectrum2D", nullptr, M::Heading, true, P::SaveHeader},
      {{"fk-antenna char."}, "FkAntennaCharacteristic", nullptr, M::Heading, true, P::AntennaChoice},
      {{"3D-project/reconstr."}, "Project3DReconstruct", nullptr, M::Heading, true, P::SaveHeader},
      {{"2D-Walsh filter"}, "WalshFilter2D", "FilterTimeSlices3D", M::Heading, true, P::None},
      {{"speckle filter"}, "SpeckleFilter", "FilterTimeSlices3D", M::Heading, true, P::SpeckleChoice},
  };
  return entries;
}

// The steps of the trace-editing dialog's groups that run here. A flow entry
// of one of them whose routine is missing says so; only a name that is no
// step at all is "not found", which lets a flow try the other dispatcher.
bool IsTraceEditDialogStep(const std::string& name) {
  // The list decides only about the message. A loop step missing here still runs when it is
  // registered, but if it is not, it is reported as not found instead of not available. Whole-file
  // steps get the message without being listed.
  static const char* const names[] = {"traceincr-resampling",
                                      "YFlipProfile",
                                      "XFlipProfile",
                                      "resort-traceheader",
                                      "resort-group",
                                      "make equidist.traces",
                                      "Traceinterpol-3DFile",
                                      "XFlip-3DFile",
                                      "markerinterpol",
                                      "create 3D-ensembles",
                                      "Shift-3DFile",
                                      "Yo-Yo section",
                                      "fix profile length",
                                      "split file",
                                      "XY-Exchange",
                                      "VSP corridor stack",
                                      "interpolate",
                                      "replace",
                                      "duplicate",
                                      "move",
                                      "insert profile",
                                      "extract",
                                      "combine files f.CMP",
                                      "remove",
                                      "reverse polarity",
                                      "merge files",
                                      "insert zero traces",
                                      "set to zero",
                                      "remove range",
                                      "merge in timedir.",
                                      "remove zero traces",
                                      "swap 2 timeblocks",
                                      "remove idle traces",
                                      "static correction",
                                      "dynamic correction",
                                      "muting",
                                      "time cut",
                                      "move starttime",
                                      "correct max. phase",
                                      "correct for 2 layers",
                                      "correct picked phase",
                                      "correct 3Dtopography",
                                      "suppress multiples",
                                      "corr.max.phase/wrap",
                                      "surgical muting",
                                      "fk filter",
                                      "fk filter-lineparts",
                                      "fk spectrum",
                                      "fk-antenna char.",
                                      "3D-project/reconstr.",
                                      "2D-Walsh spectrum",
                                      "2D-Walsh filter",
                                      "speckle filter",
                                      "dispersion curve",
                                      "data fusion",
                                      "mix profile"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

const TWholeFileEntry* FindWholeFileEntry(const std::string& name) {
  for (const TWholeFileEntry& e : WholeFileEntries())
    for (const char* n : e.Names)
      if (name == n) return &e;
  return nullptr;
}

// ------------------------------------------------------- stage 1 and stage 3

// Values the fk and Walsh routines take from before the run.
void RememberInputGrid(const std::string& name) {
  // Has to run before the routine is called, because that changes the header globals.
  TTraceEditDispatcherGlobals& g = TraceEditDispatcher;
  if (name == "fk filter" || name == "2D-Walsh filter") {
    g.RememberedTimeIncrement = Header.TimeIncrement;
    g.RememberedStartTime = Header.StartTime;
    g.RememberedTraceCount = Header.TraceCount;
    // The fk filter stores twice the sample count, so 500 samples are remembered as 1000; the
    // Walsh filter stores the count itself.
    g.RememberedSampleCount = name == "fk filter" ? 2 * Header.SamplesPerTrace : Header.SamplesPerTrace;
  } else if (name == "fk filter-lineparts" || name == "fk filter-sequence") {
    g.RememberedTimeIncrement = Header.TimeIncrement;
    g.RememberedStartTime = Header.StartTime;
    RestoreOriginalInputFile();
  }
}

// False when the step cannot run (the message has been shown).
bool PrepareWholeFileCall(TWholeFilePreparation preparation) {
  // Brings the dialog's choices into the step globals the routine reads. It must come before
  // CurrentStepArgs is called in RunWholeFileStep, so that the arguments are formed from the
  // values set here.
  TStepGlobals& g = StepGlobals;
  const TTraceEditDialogControls& c = TraceEditDialogControls;
  switch (preparation) {
  case TWholeFilePreparation::None:
    break;
  case TWholeFilePreparation::SaveHeader:
    SaveHeaderState();
    break;
  case TWholeFilePreparation::CombineChoice:
    g.StepFilterValue1 = static_cast<float>(c.CMPCombineButtonBox);
    break;
  case TWholeFilePreparation::TopographyCheck:
    // With option 2 the elevations come from the trace headers and no file is needed. Otherwise a
    // missing name means the routine is not called and no trace counts as written.
    if (ProjectNameInputs.TopographyFileName.empty() && g.StepOption2 != 1) {
      platform::ShowError("no topography file loaded");
      return false;
    }
    break;
  case TWholeFilePreparation::AntennaChoice:
    SaveHeaderState();
    g.StepOption1 = c.FKAntennaCharactGroupBox;
    g.StepOption2 = c.FKAntennaCheckBox1 ? 1 : 0;
    break;
  case TWholeFilePreparation::SpeckleChoice:
    SaveHeaderState();
    g.StepOption1 = c.SpeckleRadioGroup;
    break;
  }
  return true;
}

void StartStatusMemo(TStatusMemoStart start, bool clearStatus) {
  // The memo and its line counter are reset together, so the next line is counted from the top of
  // the empty memo.
  if (start == TStatusMemoStart::Cleared) {
    ProcessingStatus.Memo1.Clear();
    ProcessingStatus.StatusMemoLine = 0;
  } else {
    WriteStatusHeaderLines(clearStatus);
  }
}

// Returns the traces the routine wrote (its output's trace count).
std::int32_t RunWholeFileStep(const TWholeFileEntry& entry, const TTwoDRoutine& routine, bool& Cancel,
                              TTraceImage* Image1, TTraceImage* Image2, bool ClearStatus) {
  // Stays 0 when the preparation refuses, which tells the caller that nothing was written.
  std::int32_t written = 0;
  if (PrepareWholeFileCall(entry.Preparation)) {
    StartStatusMemo(entry.Memo, ClearStatus);
    // The routines take a work trace of 65000 values (from index 1).
    std::vector<float> work(kMaxSamples + 1, 0.0f);
    TTwoDStepArgs args = CurrentStepArgs(Cancel);
    if (entry.Images) {
      args.WorkTrace = work.data();
      args.InputImage = Image1;
      args.OutputImage = Image2;
    }
    routine(args);
    // Read before RestoreHeaderState: until then the header holds the routine's output, afterwards
    // the input again. The restore also runs after a refused preparation.
    written = Header.TraceCount;
  }
  RestoreHeaderState();
  return written;
}

// ------------------------------------------------------ the range table

struct TRangeRow {
  // Column 0 is the first trace of a range and column 2 the last. Columns 1 and 3 are not
  // interpreted here, but they travel with their row through sorting and merging.
  std::int32_t Columns[4];
};

// The edit values as trace ranges: sorted by first trace, swapped where
// given backwards, overlapping and nested ranges merged.
void BuildEditRangeTable(const std::string& name) {
  // The count is clamped to the table's capacity, because it comes from a global that other code
  // sets.
  TEditValueTable& t = EditValueTable;
  const std::int32_t n = std::clamp(t.EditValueCount, 0, kEditValueCapacity);
  auto& rows = t.EditCurveTraceIndex;
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    // For this step an entry is a single trace, so the range ends where it begins: trace 7 becomes
    // 7 to 7.
    if (name == "create 3D-ensembles") t.EditValueTimes[k] = static_cast<float>(t.EditValueTraceNumbers[k]);
    rows[0][k] = t.EditValueTraceNumbers[k];
    rows[2][k] = platform::Round32(t.EditValueTimes[k]);
    // A range entered as 30 to 10 becomes 10 to 30; the sort and the merge below rely on first <=
    // last.
    if (rows[2][k] < rows[0][k]) std::swap(rows[0][k], rows[2][k]);
  }
  // The edit values of this step are picked times, not last traces of ranges, so it gets an empty
  // range table.
  std::int32_t count = name == "correct picked phase" ? 0 : n;

  std::vector<TRangeRow> sorted(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < sorted.size(); ++k)
    for (std::size_t c = 0; c < 4; ++c)
      sorted[k].Columns[c] = rows[c][k];
  // The merge compares a row only with the last one kept, which is enough only when the rows are
  // in order of their first trace. Rows with the same first trace keep their entered order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TRangeRow& a, const TRangeRow& b) { return a.Columns[0] < b.Columns[0]; });

  std::vector<TRangeRow> merged;
  for (const TRangeRow& row : sorted) {
    // 10 to 20 and 15 to 30 become 10 to 30, and a nested 12 to 14 disappears because the larger
    // end is kept. Ranges that merely adjoin, such as 10 to 20 and 21 to 30, stay apart. A row
    // whose last trace is not above 0 is never merged.
    if (!merged.empty() && row.Columns[0] <= merged.back().Columns[2] && row.Columns[2] > 0) {
      merged.back().Columns[2] = std::max(merged.back().Columns[2], row.Columns[2]);
      continue;
    }
    merged.push_back(row);
  }
  // Writes back over all the original rows, so those freed by merging hold zeros and not remains
  // of old ranges.
  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k)
    for (std::size_t c = 0; c < 4; ++c)
      rows[c][k] = k < merged.size() ? merged[k].Columns[c] : 0;
  t.EditRangeCount = static_cast<std::int32_t>(merged.size());
}

// Runs after the range table is built, since sorting and removing entries would change the pairs
// it reads. The extremes are taken before duplicates go. For muting, entries on the same trace are
// separated first, so that the removal does not drop them.
void PrepareEditValues(const std::string& name) {
  SortEditValues();
  GetEditValueRange(TraceEditDispatcher.EditValueMinimum, TraceEditDispatcher.EditValueMaximum);
  if (name == "muting") SeparateDuplicateEditTraces();
  RemoveDuplicateEditValues();
}

// ------------------------------------------------------------ the loop

// The edit values and ranges of the first ensemble move along to the
// ensemble that begins at the current trace.
void FollowEnsemble(TraceEditRunState& state) {
  // Compares the current trace's ensemble number with the last one seen; the first trace only sets
  // the reference. If the first ensemble starts at read 1 and the next at read 25, the shift is 24
  // and a range 3 to 5 becomes 27 to 29. As the start is moved along too, later shifts add to the
  // earlier ones.
  const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
  if (!state.EnsembleSeen) {
    state.EnsembleSeen = true;
    state.PreviousEnsemble = ensemble;
    state.EnsembleStartRead = state.TracesRead;
    return;
  }
  if (ensemble == state.PreviousEnsemble) return;
  const std::int32_t shift = state.TracesRead - state.EnsembleStartRead;
  TEditValueTable& t = EditValueTable;
  const std::size_t n = static_cast<std::size_t>(std::clamp(t.EditValueCount, 0, kEditValueCapacity));
  for (std::size_t k = 0; k < n; ++k) {
    t.EditValueTraceNumbers[k] += shift;
    // The times are moved as well because, for ranges, they hold the last trace number.
    t.EditValueTimes[k] += static_cast<float>(shift);
  }
  const std::size_t ranges = static_cast<std::size_t>(std::clamp(t.EditRangeCount, 0, kEditValueCapacity));
  for (std::size_t k = 0; k < ranges; ++k) {
    t.EditCurveTraceIndex[0][k] += shift;
    t.EditCurveTraceIndex[2][k] += shift;
  }
  state.PreviousEnsemble = ensemble;
  state.EnsembleStartRead = state.TracesRead;
  // The ranges now lie ahead of the current trace again, so the search through them starts over.
  state.RangeCursor = 1;
}

// Both trace buffers are cleared over the part any trace of this run uses.
void ClearTraceBuffers(TraceEditRunState& state) {
  // Takes the larger of the input and output counts, plus the unused index 0. Without the
  // clearing, samples that a step or a short read leaves unset would repeat the previous trace.
  const std::size_t used = static_cast<std::size_t>(std::clamp(
                               std::max(state.InputSamples, Header.SamplesPerTrace), 0, kMaxSamples)) +
                           1;
  std::fill(TraceIo.TraceSamples.begin(), TraceIo.TraceSamples.begin() + used, 0.0f);
  std::fill(state.OutputSamples->begin(), state.OutputSamples->begin() + used, 0.0f);
}

void ReportLoopProgress(TraceEditRunState& state) {
  // Shows the trace just processed. RunTraceLoop calls it at each progress interval and once more
  // on cancelling, and ProcessMessages lets the user interface react in between.
  ProcessingStatus.WriteCounterLine("process trace no: " + std::to_string(state.TraceIndex) + " of " +
                                    std::to_string(state.InputTraceCount));
  if (state.Image1) {
    DrawProcessingTrace(TraceIo.TraceSamples.data(), *state.Image1, state.InputSamples, state.DisplayScale,
                        true, false, 1, true, Header.TimeIncrement, Header.StartTime);
    state.Image1->Changed();
  }
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
}

// RunEnded means that the step has already closed its files and nothing may follow; InputFailed
// means that the output is discarded.
enum class TLoopEnd { Normal, RunEnded, InputFailed };

TLoopEnd RunTraceLoop(TraceEditRunState& state, TTraceEditStep& step) {
  while (state.TraceIndex < state.InputTraceCount) {
    ClearTraceBuffers(state);
    if (!ReadNextInputTrace(state)) return TLoopEnd::InputFailed;
    // Markers stand only on single traces; the last nonzero one stays in force for the traces
    // after it.
    if (TraceIo.TraceHeader().Marker != 0) state.CurrentMarker = TraceIo.TraceHeader().Marker;
    // The edit values have to be moved to the new ensemble before the step looks them up for this
    // trace.
    if (step.UsesEnsembleMode()) FollowEnsemble(state);
    const TTraceStepResult result = step.ProcessTrace(state);
    if (result == TTraceStepResult::RunEnded) return TLoopEnd::RunEnded;
    if (result == TTraceStepResult::InputFailed) return TLoopEnd::InputFailed;
    if (result == TTraceStepResult::EndLoop) break;
    if (ProcessingStatus.Poll()) state.Cancel = true;
    if (state.TraceIndex % kTraceEditProgressInterval == 0 || state.Cancel) ReportLoopProgress(state);
    // A cancelled loop ends normally, so the traces written up to here are still finished as an
    // output. A failed write also sets the flag and leaves the loop here.
    if (state.Cancel) break;
  }
  return TLoopEnd::Normal;
}

// Returns a pointer into Header, so the caller can also write the coordinate. Only the first
// letter counts, in either case; an empty or other direction gives null. The cast to unsigned char
// is needed because toupper is undefined for negative values.
double* CoordinateOf(const std::string& direction, bool end) {
  const char letter =
      direction.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(direction[0])));
  if (letter == 'X') return end ? &Header.XEnd : &Header.XStart;
  if (letter == 'Y') return end ? &Header.YEnd : &Header.YStart;
  if (letter == 'Z') return end ? &Header.ZEnd : &Header.ZStart;
  return nullptr;
}

// The end coordinate of the output's profile direction follows the traces
// written: the straight distance from the start, together with the span
// across the line, becomes (traces - 1) x increment. (The geometry unit's
// FitProfileEndToLength(false) does this for the header editor; this is its
// form for the end of a processing run.)
void FitOutputProfileEnd() {
  UpdateProfileRangeFromCoordinates(true);
  // Keeps the direction of a profile that runs towards smaller coordinates. The lower bound of 0
  // below covers an output without traces.
  const double sign = ProfileRange.ProfileStart > ProfileRange.ProfileEnd ? -1.0 : 1.0;
  const double length = std::max(static_cast<double>(Header.TraceCount) - 1, 0.0) * Header.TraceIncrement;
  double across = 0;
  if (const double* start = CoordinateOf(Header.ProfileConstantDirection, false))
    across = *CoordinateOf(Header.ProfileConstantDirection, true) - *start;
  // Data types 1 and 2 run along x, and 5 and 6 along y, whatever direction the header names;
  // their length is used without the span across the line. Type 3 keeps its coordinates.
  switch (Header.DataType) {
  case 1:
  case 2:
    Header.XEnd = Header.XStart + sign * length;
    return;
  case 5:
  case 6:
    Header.YEnd = Header.YStart + sign * length;
    return;
  case 3:
    return;
  default:
    break;
  }
  double* start = CoordinateOf(Header.ProfileDirection, false);
  // A direction that is not x, y or z is treated as z.
  if (start == nullptr) start = &Header.ZStart;
  double* end = start == &Header.XStart   ? &Header.XEnd
                : start == &Header.YStart ? &Header.YEnd
                                          : &Header.ZEnd;
  // 101 traces at 0.5 give a length of 50; with a span across of 30 the end lies sqrt(2500 - 900)
  // = 40 from the start. A span larger than the length would make the root negative, so the end is
  // then left as it was.
  if (length * length < across * across) {
    platform::ShowError("profileconstant coordinates not correct");
    return;
  }
  *end = *start + sign * std::sqrt(length * length - across * across);
}

void RecordAppliedStep(bool stepFound) {
  TStepGlobals& g = StepGlobals;
  TProcessingStepRecord& r = g.AppliedProcessingStep;
  // Starts from an empty record so that nothing of the previous step remains in it. The globals
  // count options and filter values from 1, the record's arrays from 0.
  r = EmptyStepRecord();
  SetStepRecordName(r, g.StepName);
  for (std::size_t k = 0; k < 4; ++k)
    r.FilterValueShown[k] = g.StepFilterValueShown[k] ? 1 : 0;
  r.DialogCode = StoredStepOption(g.StepDialogCode);
  for (int k = 1; k <= 8; ++k)
    r.Options[k - 1] = StoredStepOption(g.StepOption(k));
  for (int k = 1; k <= 4; ++k)
    r.FilterValues[k - 1] = g.StepFilterValue(k);
  // Goes into the flow of the current header, which at this point is the output's. It therefore
  // has to happen before FinishTraceEditOutput, and restoring the header later gives the input its
  // own flow back.
  if (stepFound) AppendProcessingFlowStep(r, Header.ProcessingFlow);
}

// The end of the prologue or loop without output: nothing of the run is
// kept, the header globals describe the input again.
void EndWithoutOutput(TraceEditRunState& state) {
  DiscardTraceEditFiles(state);
  RestoreHeaderState();
}

constexpr std::int64_t kTraceEditBlockBytes = 1 << 20;

bool OpenLoopInput(TraceEditRunState& state) {
  const std::string& input = Header.DataFileNames[1];
  // The input's layout is recorded now, because BeforeOutputGrid may put another sample count into
  // the header while input records are still being read.
  state.InputSamples = Header.SamplesPerTrace;
  state.InputTraceCount = std::max(Header.TraceCount, 0);
  state.InputRecordLength = TraceRecordLength();
  state.InputFile.Assign(input);
  // A header with no readable trace layout is refused like an unreadable file.
  const bool layoutFits = Header.SamplesPerTrace > 0 && Header.SamplesPerTrace <= kMaxSamples;
  if (layoutFits && state.InputFile.OpenRead(state.InputRecordLength)) {
    // The loop reads on from trace to trace (the steps that go back go back
    // a few traces): in blocks, not a system call per record.
    state.InputFile.UseBlockBuffer(kTraceEditBlockBytes);
    return true;
  }
  state.InputFile.IOResult();
  platform::ShowError(platform::WithSystemReason("error during reading file " + input, state.InputFile));
  state.Abort = true;
  return false;
}

bool OpenLoopOutput(TraceEditRunState& state) {
  const std::string& output = TraceIo.OutputDataFileName;
  const bool layoutFits = Header.SamplesPerTrace > 0 && Header.SamplesPerTrace <= kMaxSamples;
  // The record length follows the header's sample count, so this may be called only after
  // BeforeOutputGrid has fixed it.
  state.OutputRecordLength = TraceRecordLength();
  // The traces go to a scratch name, so a file that already has the output's name stays as it is
  // until the run is finished.
  state.OutputScratchName = platform::UniqueScratchName(output);
  state.OutputFile.Assign(state.OutputScratchName);
  if (layoutFits && state.OutputFile.Create(state.OutputRecordLength)) {
    // A write the block could not complete fails at Close at the latest,
    // which leaves the output out of place.
    state.OutputFile.UseBlockBuffer(kTraceEditBlockBytes);
    return true;
  }
  state.OutputFile.IOResult();
  platform::ShowError(platform::WithSystemReason("error during opening output file " + output, state.OutputFile));
  state.Abort = true;
  return false;
}

// Stages 4 to 6: the prologue, the loop and the ending of a loop step.
void RunLoopStep(TraceEditRunState& state, TTraceEditStep& step, bool& StepFound, bool ClearStatus) {
  const std::string name = StepGlobals.StepName;
  // The second profile is opened before the input; a cancelled choice ends the run before any
  // output exists.
  if (step.UsesSecondProfile()) {
    OpenSecondProfile(state);
    if (state.Cancel) return EndWithoutOutput(state);
  }
  if (!OpenLoopInput(state)) return EndWithoutOutput(state);
  WriteStatusHeaderLines(ClearStatus);
  state.FirstDraw = true;
  // The hooks depend on this order. The range table is built from the values as entered, and only
  // then are they sorted and cleaned. BeforeOutputGrid sees the cleaned values and may change the
  // sample count, and the time range and the output's record length follow from that count. Any
  // hook that returns false ends the run without output.
  if (!step.BeforeRangeTable(state)) return EndWithoutOutput(state);
  BuildEditRangeTable(name);
  if (!step.AfterRangeTable(state)) return EndWithoutOutput(state);
  PrepareEditValues(name);
  if (!step.BeforeOutputGrid(state)) return EndWithoutOutput(state);
  // Intervals, not samples: 201 samples at 0.5 span 100.
  Header.TimeRange =
      static_cast<float>((Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement));
  state.OutputTraceCount = 0;
  state.TracesRead = 0;
  state.TraceIndex = 0;
  state.RangeCursor = 1;
  if (!step.BeforeOutput(state)) return EndWithoutOutput(state);
  if (!OpenLoopOutput(state)) return EndWithoutOutput(state);
  step.OutputOpened(state);

  const TLoopEnd end = RunTraceLoop(state, step);
  // The step has closed the files itself through AfterExtraWrite, so neither the header nor the
  // output is touched again here.
  if (end == TLoopEnd::RunEnded) return;
  if (end == TLoopEnd::InputFailed) {
    state.Abort = true;
    return EndWithoutOutput(state);
  }

  // Not earlier, because steps that read ahead use Header.TraceCount as the input's count during
  // the loop.
  Header.TraceCount = state.OutputTraceCount;
  state.InputFile.Close();
  state.InputFile.IOResult();
  state.SecondFile.Close();
  state.SecondFile.IOResult();
  state.SecondFileOpen = false;
  RecordAppliedStep(StepFound);
  // The step's own header changes come before the end coordinate is fitted and before the output
  // is finished, so that both go into the stored header.
  step.AdjustOutputHeader(state);
  FitOutputProfileEnd();
  const TPairCommit result = FinishTraceEditOutput(state);
  if (result == TPairCommit::DataFailed) {
    state.Abort = true;
    RestoreHeaderState();
    return;
  }
  // The trace data are in place in this case, so the result messages and the step's clean-up still
  // follow, but the caller is told to stop.
  if (result == TPairCommit::ParameterFailed) state.Abort = true;
  step.ShowResultMessages(state);
  RestoreHeaderState();
  step.AfterRun(state);
}

// The shared end of the three write functions. The trace has already been counted, so a failure
// takes the count back. AfterPlainWrite lets a failed write pass as Continue, and it is the cancel
// flag set here that ends the loop.
TTraceWrite WriteWithHeader(TraceEditRunState& state, const float* samples, const TTraceRecord16& header) {
  bool failed = false;
  WriteTraceRecord(state.OutputFile, samples, header, Header.SamplesPerTrace, TraceIo.OutputDataFileName,
                   state.OutputRecordLength, failed);
  if (!failed) return TTraceWrite::Written;
  // The trace is not in the file: it is not counted, and the run stops.
  --state.OutputTraceCount;
  TraceIo.TraceWriteFailed = true;
  state.Cancel = true;
  return TTraceWrite::Failed;
}

// Counts the next output trace; false when it would pass the limit.
bool CountOutputTrace(TraceEditRunState& state) {
  // The count is raised before the test, so at the limit it stands one too high; AfterPlainWrite
  // sets it back.
  ++state.OutputTraceCount;
  return state.OutputTraceCount <= kMaxTraceEditOutputTraces;
}

std::string MaxTracesMessage() {
  return "max. traces of " + std::to_string(kMaxTraceEditOutputTraces) + " reached";
}

// The reader takes the record length from the header globals: input records
// keep the input's sample count even when a step has set another one for
// the output.
void ReadInputRecord(TraceEditRunState& state) {
  const std::int32_t outputSamples = Header.SamplesPerTrace;
  Header.SamplesPerTrace = state.InputSamples;
  ReadTraceRecord(state.InputFile, TraceIo.TraceSamples.data(), state.InputSamples);
  Header.SamplesPerTrace = outputSamples;
}

} // namespace

// ------------------------------------------------------------------ tables

TTraceEditStepTable& TraceEditStepTable() {
  // Built at the first call, so other code can register steps without regard to start-up order. It
  // is never deleted and therefore remains usable while the program shuts down.
  static TTraceEditStepTable* table = [] {
    auto* t = new TTraceEditStepTable();
    BuildTraceEditStepTable(*t);
    return t;
  }();
  return *table;
}

void RegisterTraceEditStep(const std::string& name, TTraceEditStepFactory factory) {
  // A name that already exists gets the new factory in place of the old one.
  TraceEditStepTable().Steps[name] = std::move(factory);
}

std::unique_ptr<TTraceEditStep> CreateTraceEditStep(const std::string& name) {
  const auto& steps = TraceEditStepTable().Steps;
  const auto it = steps.find(name);
  // An entry with an empty factory counts as missing, because calling it would throw.
  if (it == steps.end() || !it->second) return nullptr;
  return it->second();
}

std::optional<TWholeFileStepRow> FindWholeFileStepRow(const std::string& stepName) {
  const TWholeFileEntry* e = FindWholeFileEntry(stepName);
  if (!e) return std::nullopt;
  // The choice is made anew on each call from the current options, so the row should be fetched
  // when the step is about to run, not kept.
  const bool alternative = e->AlternativeRoutine && UsesAlternativeRoutine(stepName);
  return TWholeFileStepRow{alternative ? e->AlternativeRoutine : e->Routine, e->Memo, e->Images};
}

bool IsTraceEditStepKnown(const std::string& stepName) {
  // A whole-file step is known only if its routine is registered under the name in the row; being
  // listed is not enough.
  if (const auto row = FindWholeFileStepRow(stepName)) return FindTwoDRoutine(row->Routine) != nullptr;
  const auto& steps = TraceEditStepTable().Steps;
  return steps.find(stepName) != steps.end();
}

// ------------------------------------------------------ services of the loop

TTraceWrite WriteOutputTrace(TraceEditRunState& state, const float* samples) {
  // Takes the current input trace's header over to the output, so a step must make its header
  // changes before this call.
  if (!CountOutputTrace(state)) return TTraceWrite::LimitReached;
  CopyTraceHeaderToOutput(state);
  return WriteWithHeader(state, samples, *state.OutputTraceHeader);
}

TTraceWrite WriteOutputTraceAsPrepared(TraceEditRunState& state, const float* samples) {
  if (!CountOutputTrace(state)) return TTraceWrite::LimitReached;
  // The step has filled the output header itself; only the trace number and the sample count are
  // set, so that they agree with the output file.
  state.OutputTraceHeader->Header.TraceNumber = state.OutputTraceCount;
  state.OutputTraceHeader->Header.SampleCount = Header.SamplesPerTrace;
  return WriteWithHeader(state, samples, *state.OutputTraceHeader);
}

TTraceWrite WriteOutputTraceWithInputHeader(TraceEditRunState& state, const float* samples) {
  if (!CountOutputTrace(state)) return TTraceWrite::LimitReached;
  // Passes on the header as it was read, without numbering it anew.
  return WriteWithHeader(state, samples, TraceIo.TraceHeaderRecord);
}

TTraceStepResult AfterPlainWrite(TraceEditRunState& state, TTraceWrite written) {
  if (written != TTraceWrite::LimitReached) return TTraceStepResult::Continue;
  // Brings the count back to the traces really in the file. The loop then ends normally and the
  // output is kept.
  state.OutputTraceCount = kMaxTraceEditOutputTraces;
  platform::ShowError(MaxTracesMessage());
  return TTraceStepResult::EndLoop;
}

// Unlike AfterPlainWrite, a failure, the limit or a pending cancel closes the files at once. The
// step must then return RunEnded unchanged, so that RunLoopStep does not finish the output a
// second time.
TTraceStepResult AfterExtraWrite(TraceEditRunState& state, TTraceWrite written) {
  if (written == TTraceWrite::Written && !state.Cancel) return TTraceStepResult::Continue;
  // The limit message comes from CloseTraceEditFiles, which brings the
  // count back to the limit.
  state.Cancel = true;
  CloseTraceEditFiles(state);
  return TTraceStepResult::RunEnded;
}

bool ReadNextInputTrace(TraceEditRunState& state) {
  // Both counters are raised before reading, so they count from 1 and name the trace now in
  // TraceIo.
  ++state.TraceIndex;
  ++state.TracesRead;
  state.CurrentTrace = state.TraceIndex;
  ReadInputRecord(state);
  return !TraceReadCutShort(Header.DataFileNames[1], state.TraceIndex);
}

bool ReadInputTraceAt(TraceEditRunState& state, std::int32_t trace) {
  // Records count from 0, so trace 1 is at position 0. The loop's counters are not moved, and the
  // next sequential read goes on after this record; a step that jumps has to seek back to its
  // current trace.
  Seek64(state.InputFile, static_cast<std::int64_t>(trace) - 1);
  state.InputFile.IOResult();
  ReadInputRecord(state);
  return !TraceReadCutShort(Header.DataFileNames[1], trace);
}

// ------------------------------------------------------------------- the run

void RunTraceEditStep(bool& Abort, bool& Cancel, bool& StepFound, TTraceImage* Image1, TTraceImage* Image2,
                      TTraceImage* Image3, TTraceImage* Image4, bool MakeOutputName, bool ClearStatus) {
  StepFound = true;
  const std::string name = StepGlobals.StepName;
  // A step that this dispatcher cannot run is left to the other one before
  // anything is named, opened or written.
  const TWholeFileEntry* whole = FindWholeFileEntry(name);
  const TTwoDRoutine* routine = nullptr;
  std::unique_ptr<TTraceEditStep> step;
  if (whole)
    routine = FindTwoDRoutine(FindWholeFileStepRow(name)->Routine);
  else
    step = CreateTraceEditStep(name);
  // Three outcomes: a step known here but without a routine is an error, a named trace filter of
  // the same name is left to the other dispatcher, and so is an unknown name. In the latter two
  // cases StepFound tells the caller to go on looking.
  if (!routine && !step) {
    // A named trace filter of the same name still runs in the other dispatcher.
    if ((whole || IsTraceEditDialogStep(name)) && !IsNamedTraceFilter(name)) {
      platform::ShowError("processing step " + name + " not available");
      Abort = true;
      return;
    }
    StepFound = false;
    return;
  }

  auto state = std::make_unique<TraceEditRunState>(Abort, Cancel);
  state->Image1 = Image1;
  state->Image2 = Image2;
  // Prepare and RememberInputGrid need the header as the input's, hence they run before the save
  // and the renaming below. When Prepare returns false the run ends without a further message.
  if (whole)
    RememberInputGrid(name);
  else if (!step->Prepare(*state))
    return;
  // Values the step cannot use: refused before anything is named or written.
  if (RefuseUnusableStepValues()) {
    Abort = true;
    return;
  }

  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(Header.TraceCount);
  bar.SetPosition(0);
  bar.SetStep(kTraceEditProgressInterval);
  // Saves the input's header before the parameter-file name, and later the sample count and start
  // time, are changed. RestoreHeaderState comes back to this state.
  SaveHeaderState();
  // Whole-section routines write the primary parameter-file name; this keeps
  // them away from the input's own parameter file.
  Header.ParameterFileName =
      platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), "PROCESS.PAR");
  if (MakeOutputName) MakeProcessedFileName();
  // Writing to the input's own name would destroy the data still being read, so the run is
  // cancelled. "split file" is left out of this comparison.
  if (name != "split file" && OutputNameEqualsInput(Header.DataFileNames[1], TraceIo.OutputDataFileName)) {
    platform::ShowErrorOk(kInputEqualsOutputMessage);
    Cancel = true;
    return;
  }
  // The flags are cleared only after all refusals, so from here on they report on the run itself.
  Abort = false;
  Cancel = false;

  // A cancelled rerun must not leave the label's complete earlier output cut
  // short (the loop steps and the routines commit what they wrote).
  TCancelledRunOutput earlier;
  // Follows SaveHeaderState, since it takes the trace count stored there. Both ways of running
  // must reach End with the cancel flag and the number of traces written.
  earlier.Begin(HeaderState.SavedTraces, IntermediateSequenceOutput());
  if (whole) {
    const std::int32_t written = RunWholeFileStep(*whole, *routine, Cancel, Image1, Image2, ClearStatus);
    earlier.End(Cancel, written);
    return;
  }
  RunLoopStep(*state, *step, StepFound, ClearStatus);
  earlier.End(state->Cancel, state->OutputTraceCount);
}
