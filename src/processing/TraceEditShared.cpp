/*
 * Gives the step branches of a trace-editing run their common operations on one TraceEditRunState:
 * filling output trace headers, opening and checking a second profile, reading a time curve at the
 * current trace, and ending the run. The lookups of the edit curve and the pick curve share one
 * forward-moving cursor, state.EditIndex. Output data normally collects in a scratch file.
 * CloseTraceEditFiles sets Header.TraceCount to the traces written and only then lets
 * FinishTraceEditOutput commit the data together with its parameter file, because that file is
 * written from the header globals. DiscardTraceEditFiles is the other ending and deletes the
 * scratch file.
 */
#include "processing/TraceEditShared.h"

#include "processing/CancelledRunOutput.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/PickSets.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/OutputNaming.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

// The merged time axis of two profiles can be longer than either profile, so OpenSecondProfile
// checks it against this limit separately.
constexpr std::int32_t kMaxMixSamples = 65000;

std::string MaxTracesMessage() {
  return "max. traces of " + std::to_string(kMaxTraceEditOutputTraces) + " reached";
}

// The curve of a table of n entries (trace number and value of entry k,
// 1-based, through two accessors) at CurrentTrace; the lookup of the edit
// curve and of the pick curve.
template <typename TraceOf, typename ValueOf>
float CurveValueAtTrace(TraceEditRunState& state, std::int32_t n, TraceOf traceOf, ValueOf valueOf) {
  n = std::max<std::int32_t>(n, 0);
  // An empty table still reads its first slot, as the lookup always did.
  std::int32_t k = std::clamp<std::int32_t>(state.EditIndex, 1, std::max<std::int32_t>(n, 1));
  const std::int32_t t = state.CurrentTrace;
  float value = 0;
  // For a table of no or one entry k >= n holds at once, so entry k + 1 is read only where it
  // exists. The cursor never moves back: a trace before entry k gets the value of entry k without
  // interpolation, which is why the traces must come in increasing order.
  if (traceOf(k) >= t || k >= n) {
    // Before the first entry the first value holds, after the last the last.
    value = valueOf(k);
  } else {
    // Stops at the last entry before t, so that t lies after entry k and at or before entry k + 1.
    while (k < n && traceOf(k + 1) < t)
      ++k;
    if (k >= n) {
      value = valueOf(n);
    } else {
      // With entries (trace 10, value 20) and (trace 20, value 40), trace 15 gives 20 + 20 * 5 /
      // 10 = 30.
      const std::int32_t t1 = traceOf(k);
      const std::int32_t t2 = traceOf(k + 1);
      const double v1 = valueOf(k);
      const double v2 = valueOf(k + 1);
      if (t2 == t1)
        value = static_cast<float>(v1);
      else
        value = static_cast<float>(v1 + (v2 - v1) * (static_cast<double>(t) - t1) /
                                            (static_cast<double>(t2) - t1));
    }
  }
  // The next lookup resumes here. A new pass over the traces, or a change to the other curve,
  // needs EditIndex back at 1 first.
  state.EditIndex = k;
  return value;
}

// Turns a time into a sample offset counted from 0 at StartTime. With StartTime 10 and increment
// 0.5, time 12 gives 4, and time 8 gives -4, which becomes 0 unless allowNegative is set. Without
// a positive increment the caller's sample keeps its old value.
void SampleOfTime(float value, std::int32_t& sample, bool allowNegative) {
  if (!(Header.TimeIncrement > 0)) return;
  sample = platform::Round32((static_cast<double>(value) - Header.StartTime) / Header.TimeIncrement);
  if (sample < 0 && !allowNegative) sample = 0;
}

bool IsTwoProfileInsertStep(const std::string& name) {
  return name == "mix profile" || name == "insert profile";
}

// The start of the current profile along its profile direction.
double StartCoordinateOfDirection() {
  const std::string& d = Header.ProfileDirection;
  // Only the first letter counts, in either case; an empty direction, like any letter other than X
  // or Y, ends at ZStart. The cast to unsigned char is needed because toupper is undefined for
  // negative char values.
  const char letter = d.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
  if (letter == 'X') return Header.XStart;
  if (letter == 'Y') return Header.YStart;
  return Header.ZStart;
}

// Reads the second profile's header into the second-file fields, then the
// first profile's header again, so that the header globals never stay on
// the second profile, whatever happens next. False when the second header
// could not be read or describes no readable traces.
bool ReadSecondProfileHeader(TraceEditRunState& state, const std::string& parameterFile) {
  // The parameter file name in the header globals is lent to the second profile for one read and
  // put back before the first header is read again.
  state.SavedFile3Name = Header.FourthParameterFileName;
  Header.FourthParameterFileName = parameterFile;
  ReadFileHeaderRecord(1, 2, 3);
  // The verdict and the fields below must be taken now, since the reread at the end replaces the
  // globals they come from.
  const bool read =
      !Header.HeaderReadFailed && Header.SamplesPerTrace > 0 && Header.SamplesPerTrace <= kMaxSamples;
  state.SecondSamples = Header.SamplesPerTrace;
  state.SecondTraces = Header.TraceCount;
  state.SecondTimeIncrement = Header.TimeIncrement;
  state.SecondStartTime = static_cast<float>(Header.StartTime);
  state.SecondFormat = Header.DataFormatCode;
  state.SecondStartCoordinate = static_cast<float>(StartCoordinateOfDirection());
  // TraceRecordLength takes no argument, so it has to be called while the globals still describe
  // the second profile.
  state.SecondRecordLength = TraceRecordLength();
  Header.FourthParameterFileName = state.SavedFile3Name;
  ReadFileHeaderRecord(1, 2, 3);
  return read;
}

// Entry 1 of the edit table: where the second profile goes in.
void SetInsertPosition(const TraceEditRunState& state) {
  auto& numbers = EditValueTable.EditValueTraceNumbers;
  std::fill(numbers.begin() + 1, numbers.end(), 0);
  // Coordinates win over attaching when both are chosen. When neither is chosen, entry 1 keeps the
  // trace number it already had.
  if (TraceEditDialogControls.TrueDistanceSecondLine) {
    const double increment = Header.TraceIncrement;
    // A second profile starting at 25, on a line starting at 5 with increment 0.5, gets position
    // 40. A zero increment gives position 0 instead of a division by zero.
    numbers[0] =
        increment != 0
            ? platform::Round32((state.SecondStartCoordinate - ProfileRange.ProfileStart) / increment)
            : 0;
  } else if (TraceEditDialogControls.AttachSecondProfile) {
    numbers[0] = Header.TraceCount;
  }
}

// The common time axis of "mix profile": from the earlier start time to
// the end of the later-starting profile.
void SetMixTimeAxis(TraceEditRunState& state) {
  const double t1 = Header.StartTime;
  const double t2 = state.SecondStartTime;
  // Used as a divisor below; OpenSecondProfile calls this only with a positive increment.
  const double dt = Header.TimeIncrement;
  const std::int32_t ns1 = Header.SamplesPerTrace;
  const std::int32_t ns2 = state.SecondSamples;
  state.FirstOffset = 0;
  state.SecondOffset = 0;
  // Example with increment 0.5: the first profile starts at 10 with 100 samples, the second at 4.
  // The axis starts at 4 and has (50 + 10 - 4) / 0.5 = 112 samples, and the first profile is
  // shifted by 12 samples.
  if (t2 < t1) {
    state.MixStartTime = static_cast<float>(t2);
    state.MixSamples = platform::Round32((ns1 * dt + t1 - t2) / dt);
    state.FirstOffset = platform::Round32((t1 - t2) / dt);
  } else if (t2 > t1) {
    state.MixStartTime = static_cast<float>(t1);
    state.MixSamples = platform::Round32((ns2 * dt + t2 - t1) / dt);
    state.SecondOffset = platform::Round32((t2 - t1) / dt);
  } else {
    // With equal start times the first profile's sample count sets the length, whatever the second
    // one has.
    state.MixStartTime = static_cast<float>(t1);
    state.MixSamples = ns1;
  }
}

// The result of the close is dropped, which suits inputs and discarded outputs. An output that is
// to be kept goes through FinishTraceEditOutput, which tests that result.
void CloseIfOpen(platform::TBinaryFile& file) {
  if (file.IsOpen()) file.Close();
  file.IOResult();
}

} // namespace

void CopyTraceHeaderToOutput(TraceEditRunState& state) {
  TTraceHeaderRecord& out = state.OutputTraceHeader->Header;
  // The copy comes first, so that the input's own trace number and sample count do not replace the
  // two values set after it.
  std::memcpy(&out, &TraceIo.TraceHeader(), offsetof(TTraceHeaderRecord, Spare));
  out.TraceNumber = state.OutputTraceCount;
  out.SampleCount = Header.SamplesPerTrace;
}

// Fields are set one by one, so a header field not named here keeps what OutputTraceHeader held
// from the trace before.
void AverageTraceHeadersToOutput(TraceEditRunState& state, const TTraceHeaderRecord& a,
                                 const TTraceHeaderRecord& b) {
  TTraceHeaderRecord& out = state.OutputTraceHeader->Header;
  out.TraceNumber = state.OutputTraceCount;
  out.SampleCount = Header.SamplesPerTrace;
  out.FieldRecordNumber = a.FieldRecordNumber;
  out.EnsembleNumber = a.EnsembleNumber;
  for (int k = 0; k < 3; ++k)
    out.CmpSortNumbers[k] = a.CmpSortNumbers[k];
  out.Marker = a.Marker;
  out.TimeOfDayCentiseconds = a.TimeOfDayCentiseconds;
  out.Gain = a.Gain;
  out.TimeCollect = a.TimeCollect;
  out.FieldTraceNumber = a.FieldTraceNumber;
  out.ScanDirection = a.ScanDirection;
  out.TimeDelay = (a.TimeDelay + b.TimeDelay) / 2;
  out.Distance = (a.Distance + b.Distance) / 2;
  out.ShotZ = (a.ShotZ + b.ShotZ) / 2;
  out.ReceiverZ = (a.ReceiverZ + b.ReceiverZ) / 2;
  out.ShotX = (a.ShotX + b.ShotX) / 2;
  out.ShotY = (a.ShotY + b.ShotY) / 2;
  out.ReceiverX = (a.ReceiverX + b.ReceiverX) / 2;
  out.ReceiverY = (a.ReceiverY + b.ReceiverY) / 2;
  out.CmpX = (a.CmpX + b.CmpX) / 2;
  out.CmpY = (a.CmpY + b.CmpY) / 2;
}

TPairCommit FinishTraceEditOutput(TraceEditRunState& state) {
  // Remembered before the close, because afterwards an output that was never open could not be
  // told from one just closed.
  const bool wasOpen = state.OutputFile.IsOpen();
  if (wasOpen) state.OutputFile.Close();
  // A write that failed on the way (a full disk) leaves a gap: such an
  // output never replaces the earlier one.
  const bool written = state.OutputFile.IOResult() == 0;
  if (!wasOpen) return TPairCommit::DataFailed;
  if (!written) {
    if (!state.OutputScratchName.empty()) platform::DeleteFile(state.OutputScratchName);
    state.OutputScratchName.clear();
    platform::ShowErrorOk("error during writing data");
    return TPairCommit::DataFailed;
  }
  // Without a scratch name there is no file to move into place, and only the parameter file
  // remains to be written.
  if (state.OutputScratchName.empty())
    return WriteFileHeaderRecord(false) ? TPairCommit::Done : TPairCommit::ParameterFailed;
  // The name is taken out of the state before the commit, so that a later DiscardTraceEditFiles
  // has nothing left to delete.
  const std::string scratch = state.OutputScratchName;
  state.OutputScratchName.clear();
  // A cancelled run leaves a complete earlier output of its label in place.
  if (KeepEarlierOutputOfCancelledRun(scratch, TraceIo.OutputDataFileName, Header.OutputParameterFileName))
    return TPairCommit::Done;
  // A DataFailed result is reported here; ParameterFailed goes back to the caller without a
  // message.
  const TPairCommit result =
      CommitDataWithParameterFile(scratch, TraceIo.OutputDataFileName, Header.OutputParameterFileName);
  if (result == TPairCommit::DataFailed) platform::ShowErrorOk("error during writing data");
  return result;
}

void DiscardTraceEditFiles(TraceEditRunState& state) {
  CloseIfOpen(state.OutputFile);
  if (!state.OutputScratchName.empty()) platform::DeleteFile(state.OutputScratchName);
  state.OutputScratchName.clear();
  CloseIfOpen(state.InputFile);
  CloseIfOpen(state.SecondFile);
  state.SecondFileOpen = false;
}

void CloseTraceEditFiles(TraceEditRunState& state) {
  // The count is raised before its trace is written, so a run stopped at the limit arrives with
  // 1048577 and goes back to 1048576.
  if (state.OutputTraceCount > kMaxTraceEditOutputTraces) {
    --state.OutputTraceCount;
    platform::ShowError(MaxTracesMessage());
  }
  CloseIfOpen(state.InputFile);
  CloseIfOpen(state.SecondFile);
  state.SecondFileOpen = false;
  // Must precede FinishTraceEditOutput, which writes the parameter file from these globals;
  // RestoreHeaderState must follow it for the same reason.
  Header.TraceCount = std::max<std::int32_t>(state.OutputTraceCount, 0);
  // The output is a valid profile of the traces written so far.
  FinishTraceEditOutput(state);
  state.Abort = true;
  RestoreHeaderState();
}

// Every refusal sets Cancel and returns. Refusals after the file was opened leave it open with
// SecondFileOpen set, and the run's ending closes it.
void OpenSecondProfile(TraceEditRunState& state) {
  std::string& name = ProjectNameInputs.SecondDataFileName;
  name = UpperCaseFileNamePart(name);
  state.SecondTraceIndex = 1;
  if (name.empty()) {
    platform::ShowError("no second datafile choosen");
    state.Cancel = true;
    return;
  }
  if (name == TraceIo.OutputDataFileName || OutputNameEqualsInput(name, TraceIo.OutputDataFileName)) {
    platform::ShowError("error second datafile = output datafile");
    state.Cancel = true;
    return;
  }
  std::string parameterFile = ProjectNameInputs.SecondDataParameterFileName;
  // Without a parameter file of its own choice, the second profile uses the one that belongs to
  // its data file name.
  if (parameterFile.empty()) parameterFile = ParameterFileNameOf(name);
  const bool showErrors = Header.ShowHeaderReadErrors;
  if (!ReadSecondProfileHeader(state, parameterFile)) {
    // An unreadable or impossible header was reported by the reader when it
    // shows its errors; otherwise the file is refused here.
    if (!showErrors) platform::ShowError("error during opening second datafile " + name);
    state.Cancel = true;
    return;
  }
  state.SecondFile.Assign(name);
  if (!state.SecondFile.OpenRead(state.SecondRecordLength)) {
    CloseIfOpen(state.SecondFile);
    platform::ShowError("error during opening second datafile " + name);
    state.Cancel = true;
    return;
  }
  state.SecondFileOpen = true;

  // Relies on the globals describing the first profile again, as ReadSecondProfileHeader leaves
  // them.
  if (IsTwoProfileInsertStep(StepGlobals.StepName)) SetInsertPosition(state);
  const double dt = Header.TimeIncrement;
  // Differences up to 0.1 percent of the first increment pass: with 0.5, a second increment of
  // 0.5004 is accepted and 0.501 is refused.
  if (std::fabs(dt - state.SecondTimeIncrement) > 0.001 * dt) {
    platform::ShowError("timeincrements of the original and second profile are not identical - use "
                        "processingstep resampling");
    state.Cancel = true;
    return;
  }
  if (StepGlobals.StepName == "mix profile" && dt > 0) {
    SetMixTimeAxis(state);
    if (state.MixSamples > kMaxMixSamples) {
      platform::ShowError("resulting number of samples too big");
      state.Cancel = true;
    }
  }
}

void EditTimeAtTrace(TraceEditRunState& state, float& value, std::int32_t& sample, bool allowNegative) {
  const TEditValueTable& t = EditValueTable;
  // The count is held to the table's capacity, so that the 1-based accessors below stay inside the
  // arrays.
  const std::int32_t n = std::min<std::int32_t>(t.EditValueCount, kEditValueCapacity);
  value = CurveValueAtTrace(
      state, n, [&](std::int32_t k) { return t.EditValueTraceNumbers[static_cast<std::size_t>(k - 1)]; },
      [&](std::int32_t k) { return t.EditValueTimes[static_cast<std::size_t>(k - 1)]; });
  SampleOfTime(value, sample, allowNegative);
}

void PickTimeAtTrace(TraceEditRunState& state, float& value, std::int32_t& sample, bool allowNegative) {
  const TotalLineGraphRecord& picks = PickSets.ActualPicks;
  // The count comes from the edit table, but never beyond the picks held.
  const std::int32_t held = UsablePickCount(picks, PickSets.ActualPickCount);
  const std::int32_t n = std::min(EditValueTable.EditValueCount, held);
  // Value and sample are left untouched in this case. With picks held but a count below 1, the
  // first pick's time is still used.
  if (n < 1 && held < 1) return; // no pick to read at all
  const double start = ProfileRange.ProfileStart;
  const double increment = Header.TraceIncrement;
  auto traceOf = [&](std::int32_t k) {
    // The trace at ProfileStart is number 1: with start 10 and increment 0.5, a pick at distance
    // 12 belongs to trace 5. A zero increment puts each pick on trace 1.
    const double distance = PickAt(picks, k).Distance;
    return increment != 0 ? platform::Round32Plus((distance - start) / increment, 1) : 1;
  };
  auto timeOf = [&](std::int32_t k) { return static_cast<float>(PickAt(picks, k).Time); };
  value = CurveValueAtTrace(state, n, traceOf, timeOf);
  SampleOfTime(value, sample, allowNegative);
}

// Keeps a running sum over a centred window, so the cost does not grow with the window's width.
// Abort starts out true and is cleared once the picks have passed the checks.
void SmoothPickedTimes(bool& Abort) {
  Abort = true;
  const TotalLineGraphRecord& picks = PickSets.ActualPicks;
  const std::int32_t m = UsablePickCount(picks, PickSets.ActualPickCount);
  if (m < 2) return;
  double spacing = 0;
  // Absolute differences let a line picked in falling distance order work as well.
  for (std::int32_t j = 2; j <= m; ++j)
    spacing += std::fabs(PickAt(picks, j).Distance - PickAt(picks, j - 1).Distance);
  spacing /= (m - 1);
  if (!(spacing > 0)) return;
  // 64-bit window bounds: a window much wider than the line must not overflow.
  const std::int64_t h = platform::Round32(StepGlobals.StepFilterValue2 / spacing);
  // Half width in picks: a mean spacing of 2 and a window of 10 give h = 5 and w = 2, so up to
  // five picks are averaged.
  const std::int64_t w = std::max<std::int64_t>(h / 2, 0);

  TotalLineGraphRecord& smoothed = PickSets.TemporaryPicks;
  smoothed.LineGraphHeader = picks.LineGraphHeader;
  smoothed.LineGraphValues.assign(picks.LineGraphValues.begin(), picks.LineGraphValues.begin() + m);
  PickSets.TemporaryPickCount = m;
  Abort = false;

  auto timeOf = [&](std::int64_t j) { return PickAt(picks, static_cast<std::int32_t>(j)).Time; };
  double sum = 0;
  std::int64_t used = 0;
  for (std::int64_t j = 1; j <= std::min<std::int64_t>(1 + w, m); ++j, ++used)
    sum += timeOf(j);
  for (std::int64_t i = 1; i <= m; ++i) {
    if (i > 1) {
      // The window shrinks at the ends of the line, and used follows it. With w = 2 and ten picks,
      // pick 1 averages three times, pick 2 four, and picks 3 to 8 five.
      const std::int64_t leaving = i - w - 1;
      const std::int64_t entering = i + w;
      if (leaving >= 1) sum -= timeOf(leaving), --used;
      if (entering <= m) sum += timeOf(entering), ++used;
    }
    const double mean = used > 0 ? sum / static_cast<double>(used) : 0.0;
    TPickRecord& out = PickAt(smoothed, static_cast<std::int32_t>(i));
    // Times are read from ActualPicks and written to TemporaryPicks, so smoothed values never
    // enter a later mean.
    out.Time = StepGlobals.StepOption1 == 1 ? timeOf(i) - mean + Header.StartTime : mean;
  }
}

void CopyPicksOfTraceToSecondary(TraceEditRunState& state) {
  const TotalLineGraphRecord& picks = PickSets.ActualPicks;
  const std::int32_t m = UsablePickCount(picks, PickSets.ActualPickCount);
  for (std::int32_t j = 1; j <= m; ++j) {
    // The whole list is searched, because several picks may lie on one trace and no order is
    // assumed.
    if (PickAt(picks, j).TraceNo != state.CurrentTrace) continue;
    TPickRecord pick = PickAt(picks, j);
    // The distance must follow the new trace number: output trace 21 with increment 0.5 and start
    // 10 lies at 20.
    pick.TraceNo = state.OutputTraceCount;
    pick.Distance =
        (static_cast<double>(state.OutputTraceCount) - 1) * Header.TraceIncrement + ProfileRange.ProfileStart;
    AppendPick(PickSets.SecondaryPicks, PickSets.SecondaryPickCount, pick);
  }
}
