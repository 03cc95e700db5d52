#include "fixedarray/FixedArraySlices.h"

#include "base/TextRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "fixedarray/FixedArrayLines.h"
#include "fixedarray/FixedArrayState.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <memory>
#include <vector>

namespace {

std::size_t At(int n) { return static_cast<std::size_t>(n); }

// Pads to at least four digits: 7 becomes "0007", while 12345 keeps its five digits.
std::string Padded(std::int32_t number) {
  std::string s = std::to_string(number);
  while (s.size() < 4) s.insert(s.begin(), '0');
  return s;
}

std::string ProcdataFile(const std::string& name) {
  return platform::JoinPath(platform::JoinPath(Settings.ProjectDirectory, "PROCDATA"), name);
}

// The fields of a derived trace that no line trace carries over.
void ClearDerivedFields(TTraceHeaderRecord& h) {
  h.CmpSortNumbers[0] = h.CmpSortNumbers[1] = h.CmpSortNumbers[2] = 0;
  h.Marker = 0;
  h.TimeOfDayCentiseconds = 0;
  h.ShotZ = 0;
  h.ReceiverZ = 0;
  h.Gain = 0;
  h.TimeCollect = 0;
  h.FieldTraceNumber = 0;
  h.ScanDirection = 0;
}

// Commits the finished scratch file with the header globals as its
// parameter file; false (reported) when it could not be put in place.
bool CommitDerivedFile(const std::string& scratch, const std::string& target) {
  // Header must still describe the derived file at this call, so callers restore the saved header
  // only afterwards. Any result but Done counts as failure, though only DataFailed brings up a
  // message here.
  const TPairCommit r = CommitDataWithParameterFile(scratch, target, Header.OutputParameterFileName);
  if (r == TPairCommit::DataFailed) platform::ShowError("error during assigning timeslice file " + target);
  return r == TPairCommit::Done;
}

// A real of the report: the runtime's text of reals (a point, whatever the
// decimal separator of the settings), blanks around it allowed.
bool ParseReportReal(const std::string& line, double& value) {
  const std::size_t b = line.find_first_not_of(' ');
  const std::size_t e = line.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  // std::from_chars does not accept a leading plus sign, so it is stepped over.
  const char* first = line.data() + b + (line[b] == '+' ? 1 : 0);
  const char* end = line.data() + e + 1;
  const auto r = std::from_chars(first, end, value);
  // The whole text must be used up: " 12.5 " is read as 12.5, "12.5x" is refused.
  return r.ec == std::errc{} && r.ptr == end;
}

} // namespace

std::string TimeSliceDataFileName(std::int32_t number) { return ProcdataFile("timeslice" + Padded(number) + ".00t"); }
std::string TimeSliceParameterFileName(std::int32_t number) {
  return ProcdataFile("timeslice" + Padded(number) + ".00r");
}
std::string TransverseDataFileName() { return ProcdataFile("transverse.00t"); }
std::string TimeSliceReportFileName() {
  return platform::JoinPath(Settings.ProjectDirectory, "FIXED_ARRAY_TIMESLIC.REP");
}

// The range divided by the slice length, rounded: 0 to 100 with smoothing 4 and dt 0.5 has steps
// of 2 and gives 50 slices. A rest below half a step is dropped, a larger one adds a slice that
// reaches past the end: 0 to 101.5 gives 51, the last covering 100 to 102. A step that is not
// positive gives 0.
std::int32_t TimeSliceCount(double start, double end, std::int32_t smoothing, double timeIncrement) {
  const double step = smoothing * timeIncrement;
  if (!(step > 0)) return 0;
  return static_cast<std::int32_t>(platform::Round((end - start) / step));
}

// Turns a time window into 1-based sample numbers, both included. With t0 = 0 and dt = 0.5, times
// 4 to 6 give samples 8 to 12. dt must be positive, which callers check beforehand. For ns of at
// least 1 the result satisfies 1 <= first <= last <= ns, so a window off the data falls on the
// nearest end sample.
void TimeSliceSampleWindow(double t1, double t2, double t0, double dt, std::int32_t ns, std::int32_t& first,
                           std::int32_t& last) {
  first = static_cast<std::int32_t>(platform::Round((t1 - t0) / dt));
  last = static_cast<std::int32_t>(platform::Round((t2 - t0) / dt));
  if (first < 1) first = 1;
  if (last >= ns) last = ns;
  if (last < 1) last = 1;
  if (first >= ns) first = ns;
  if (last < first) first = last;
}

std::int32_t LineTraceShift(double firstStart, double lineStart, double traceIncrement) {
  if (!(traceIncrement > 0)) return 0;
  return static_cast<std::int32_t>(platform::Round((firstStart - lineStart) / traceIncrement));
}

// Writes one slice in which trace k holds, for every line, the mean absolute amplitude between t1
// and t2 at scan k. The caller must have put the data name in TraceIo.OutputDataFileName and the
// parameter name in Header.OutputParameterFileName. error is true from the start and turns false
// only after the commit, so each early return reports failure.
void GenerateOneTimeSlice(bool& error, std::int32_t sliceNumber, double t1, double t2, std::int32_t sliceCount) {
  auto& f = FixedArray;
  error = true;
  const int lines = f.FixedArrayLineCount;
  if (lines < 2) return;
  ReadHeaderOfFixedArrayLine(1);
  if (Header.HeaderReadFailed) return;
  if (!(Header.TimeIncrement > 0)) {
    platform::ShowError("timeincrement <= 0 for file " + f.FixedArrayLineFiles[1]);
    return;
  }
  const std::int32_t ns = Header.SamplesPerTrace, traces = Header.TraceCount;
  std::int32_t first = 1, last = 1;
  TimeSliceSampleWindow(t1, t2, Header.StartTime, Header.TimeIncrement, ns, first, last);
  SaveHeaderState();
  const int lineLength = TraceRecordLength();
  // TraceRecordLength takes its size from the header globals: the length of the line records has
  // to be asked for before this change, the length of the slice records after it.
  Header.SamplesPerTrace = lines;
  const int sliceLength = TraceRecordLength();
  const std::string target = TraceIo.OutputDataFileName;
  // Writing goes to a scratch file, so an earlier slice under the target name stays whole if this
  // run is cancelled or fails.
  const std::string scratch = platform::UniqueScratchName(target);
  const double traceIncrement = Header.TraceIncrement;
  const double lineStart = ProfileRange.ProfileStart;
  platform::TBinaryFile out(scratch);
  const auto finish = [&] { RestoreHeaderState(); };
  if (!out.Create(sliceLength)) {
    platform::ShowError("error during assigning timeslice file " + target);
    finish();
    return;
  }
  out.UseBlockBuffer(1 << 20);
  std::vector<std::unique_ptr<platform::TBinaryFile>> in;
  // Element 0 is unused, so the indices match the 1-based line numbers; samples and slice are laid
  // out the same way.
  std::vector<std::int32_t> shift(At(lines) + 1, 0);
  for (int i = 1; i <= lines; ++i) {
    auto file = std::make_unique<platform::TBinaryFile>(f.FixedArrayLineFiles[At(i)]);
    if (!file->OpenRead(lineLength)) {
      platform::ShowError("error during reading file " + f.FixedArrayLineFiles[At(i)]);
      out.Close();
      platform::DeleteFile(scratch);
      finish();
      return;
    }
    shift[At(i)] = LineTraceShift(f.FixedArrayLineStartPositions[1], f.FixedArrayLineStartPositions[At(i)],
                                  traceIncrement);
    // Lines without a shift are read straight through in order; shifted ones seek before each read
    // and go without this buffer.
    if (shift[At(i)] == 0) file->UseBlockBuffer(1 << 18);
    in.push_back(std::move(file));
  }
  std::vector<float> samples(At(ns) + 1, 0.0f), slice(At(lines) + 1, 0.0f);
  const double width = last - first + 1;
  bool stopped = false;
  for (std::int32_t k = 1; k <= traces && !stopped; ++k) {
    // The status window stays painted and its Cancel acts between the
    // reports every thousand scans.
    if (ProcessingStatus.Poll()) {
      stopped = true;
      break;
    }
    // The header's sample count switches with the record at hand: ns while lines are read, the
    // line count while the slice trace is written.
    Header.SamplesPerTrace = ns;
    for (int i = 1; i <= lines; ++i) {
      platform::TBinaryFile& file = *in[At(i - 1)];
      const std::int32_t kShift = shift[At(i)];
      if (kShift == 0) {
        ReadTraceRecord(file, samples.data(), ns);
      } else {
        // Records count from 0 and scans from 1: scan 1 with a shift of 4 reads record 4.
        const std::int64_t record = static_cast<std::int64_t>(k) + kShift - 1;
        if (record >= 0 && record < traces) {
          Seek64(file, record);
          ReadTraceRecord(file, samples.data(), ns);
        }
      }
      double sum = 0;
      for (std::int32_t s = first; s <= last; ++s) sum += std::fabs(static_cast<double>(samples[At(s)]));
      slice[At(i)] = static_cast<float>(sum / width);
    }
    Header.SamplesPerTrace = lines;
    // The header still holds what the last trace read left in it, so fields not set below are
    // carried over from that trace.
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h.TraceNumber = k;
    h.SampleCount = lines;
    h.FieldRecordNumber = 1;
    h.EnsembleNumber = k;
    ClearDerivedFields(h);
    // Down a slice trace runs the lines' cross position in place of time, so its delay is the
    // first line's position, matching Header.StartTime set after the loop.
    h.TimeDelay = static_cast<float>(f.FirstLineCrossPosition);
    h.Distance = lineStart + (k - 1) * traceIncrement;
    bool failed = false;
    WriteTraceRecord(out, slice.data(), TraceIo.TraceHeaderRecord, lines, target, sliceLength, failed);
    if (failed) {
      // A failed write is treated like a cancel: the loop ends and the scratch file is deleted.
      ProcessingStatus.CancelRequested = true;
      stopped = true;
      break;
    }
    if (k % 1000 == 0) {
      auto& memo = ProcessingStatus.Memo1;
      memo.Clear();
      memo.Add("generate timeslice " + target);
      memo.Add("file " + std::to_string(sliceNumber) + " of " + std::to_string(sliceCount));
      memo.Add("scan " + std::to_string(k) + " of " + std::to_string(traces));
      ProcessingStatus.ProcessMessages();
      if (ProcessingStatus.CancelRequested) stopped = true;
    }
  }
  for (auto& file : in) file->Close();
  out.Close();
  // The output's state is asked after Close, so that an error while finishing the file also
  // discards it.
  if (stopped || out.IOResult() != 0) {
    platform::DeleteFile(scratch);
    finish();
    return;
  }
  // The time axis now describes the lines: six lines from 0 to 10 with spacing 2 give start 0,
  // increment 2 and range 10, in the distance unit. The slice's own start time t1 is kept as the
  // constant coordinate.
  Header.StartTime = f.FirstLineCrossPosition;
  Header.TimeIncrement = static_cast<float>(f.LineSpacing);
  Header.TimeRange = static_cast<float>(f.LastLineCrossPosition - f.FirstLineCrossPosition);
  Header.TimeDimension = Header.DistanceDimension;
  Header.DataType = 4;
  Header.DataTypeName = "timeslice";
  Header.ProfileConstantDirection = "Z";
  SetConstantCoordinateRange(t1, t1);
  Header.XAxisName = "x";
  Header.YAxisName = "y";
  if (CommitDerivedFile(scratch, target)) error = false;
  finish();
}

// Returns the number of slices written, or 0 when the range is refused, the run is cancelled or a
// slice fails. Slices finished before a stop stay on disk, but without a report.
std::int32_t GenerateTimeSlices(float start, float end, std::int32_t smoothing) {
  auto& f = FixedArray;
  ReadHeaderOfFixedArrayLine(1);
  if (Header.HeaderReadFailed) return 0;
  const double dt = Header.TimeIncrement;
  if (!(dt > 0)) {
    platform::ShowError("timeincrement <= 0 for file " + f.FixedArrayLineFiles[1]);
    return 0;
  }
  // Sample k of the lines is taken at t0 + k·dt (the window's rounding); a
  // slice outside that range would be clamped to the first or last sample
  // and still be labelled with its own time, so such a range is refused
  // before a file is touched. Half a sample either way rounds onto the data.
  const double t0 = Header.StartTime;
  const double tEnd = t0 + Header.SamplesPerTrace * dt;
  // With t0 = 0, dt = 0.5 and 200 samples the data end at 100, so an end of 100.2 is accepted and
  // 100.3 is refused.
  if (!(end > start) || start < t0 - 0.5 * dt || end > tEnd + 0.5 * dt) {
    platform::ShowError(std::string(kSliceRangeOutsideLinesMessage) + platform::FormatFixed(t0, 15, 2) + " to " +
                        platform::FormatFixed(tEnd, 15, 2) + " " + Header.TimeDimension);
    return 0;
  }
  const std::int32_t count = TimeSliceCount(start, end, smoothing, dt);
  if (count < 1) return 0;
  // The report describes the slices on disk: while they are being replaced
  // an earlier report would take up a mixed set.
  const std::string report = TimeSliceReportFileName();
  platform::DeleteFile(report);
  ProcessingStatus.CancelRequested = false;
  ProcessingStatus.Show();
  ProcessingStatus.ProgressBar1.SetMin(0);
  ProcessingStatus.ProgressBar1.SetMax(count);
  ProcessingStatus.ProgressBar1.SetStep(1);
  f.FixedArrayUpdatingControls = true;
  // The loop puts each slice's names into these globals, so the caller's names are kept here and
  // put back after it.
  const std::string savedOutput = TraceIo.OutputDataFileName, savedParameters = Header.OutputParameterFileName;
  bool error = false;
  for (std::int32_t i = 1; i <= count && !error; ++i) {
    // A Cancel between two slices ends the run as one within a slice does.
    if (ProcessingStatus.Poll()) {
      error = true;
      break;
    }
    TraceIo.OutputDataFileName = TimeSliceDataFileName(i);
    Header.OutputParameterFileName = TimeSliceParameterFileName(i);
    // Each start is computed from i and not by adding up steps, so rounding errors do not build
    // up. With start 10, smoothing 4 and dt 0.5, slice 3 covers 14 to 16.
    const double t1 = smoothing * ((i - 1) * dt) + start;
    const double t2 = smoothing * dt + t1;
    GenerateOneTimeSlice(error, i, t1, t2, count);
    ProcessingStatus.ProgressBar1.StepIt();
  }
  TraceIo.OutputDataFileName = savedOutput;
  Header.OutputParameterFileName = savedParameters;
  f.FixedArrayUpdatingControls = false;
  ProcessingStatus.Close();
  if (error) return 0;
  ProcessingStatus.CancelRequested = false;
  // The order of these lines is a format that CheckTimeSliceReport reads by position: a heading,
  // start, end, smoothing, slice count, line count, then one file name per line. Change both
  // together.
  std::string text = "report output on " + report + "\n" + DefaultRealText(start) + "\n" + DefaultRealText(end) +
                     "\n" + std::to_string(smoothing) + "\n" + std::to_string(count) + "\n" +
                     std::to_string(f.FixedArrayLineCount) + "\n";
  for (int j = 1; j <= f.FixedArrayLineCount; ++j) text += f.FixedArrayLineFiles[At(j)] + "\n";
  // A report that cannot be written leaves the slices without one; they
  // are shown all the same.
  platform::WriteFileSafely(report, text);
  return count;
}

// Fills report as it goes, so its values count only when the result is true. The slice files
// themselves are not opened here; only the report is compared with the current lines.
bool CheckTimeSliceReport(TTimeSliceReport& report) {
  auto& f = FixedArray;
  ReadHeaderOfFixedArrayLine(1);
  if (Header.HeaderReadFailed) return false;
  std::ifstream in(platform::ResolveExisting(TimeSliceReportFileName()));
  std::vector<std::string> lines;
  for (std::string line; in && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  double start = 0, end = 0;
  std::int32_t smoothing = 0, count = 0, n = 0;
  // A report that does not exist leaves lines empty and ends here too, with the same message as an
  // unreadable one.
  if (lines.size() < 6 || !ParseReportReal(lines[1], start) ||
      !ParseReportReal(lines[2], end) || !platform::ParseInteger(lines[3], smoothing, true) ||
      !platform::ParseInteger(lines[4], count, true) || !platform::ParseInteger(lines[5], n, true)) {
    platform::ShowError(kSliceReportMissingMessage);
    return false;
  }
  report.StartTime = static_cast<float>(start);
  report.EndTime = static_cast<float>(end);
  // The smoothing edit holds 1..100.
  report.Smoothing = std::clamp(smoothing, 1, 100);
  report.SliceCount = count;
  // The count is worked out again with the present time increment and the clamped smoothing. A
  // report of 0 to 1000 with smoothing 200, dt 1 and 5 slices is checked with smoothing 100,
  // expects 10 and is refused.
  const std::int32_t expected = TimeSliceCount(report.StartTime, report.EndTime, report.Smoothing, Header.TimeIncrement);
  if (count != expected) {
    platform::ShowError(kSliceCountMessage);
    return false;
  }
  if (n != f.FixedArrayLineCount) {
    platform::ShowError(kSliceLineCountMessage);
    return false;
  }
  for (int i = 1; i <= std::min(n, kMaxFixedArrayLines); ++i) {
    const std::size_t at = At(5 + i);
    if (at >= lines.size() || lines[at] != f.FixedArrayLineFiles[At(i)]) {
      platform::ShowError(kSliceLineNamesMessage);
      return false;
    }
  }
  return true;
}

// Writes a section across the array at distance, with one trace per line. Unlike the slices it
// accepts a single line. error stays true until the commit has succeeded.
void GenerateTransverseSection(double distance, bool& error) {
  auto& f = FixedArray;
  error = true;
  f.TransverseFileName = TransverseDataFileName();
  const std::string target = f.TransverseFileName;
  TraceIo.OutputDataFileName = target;
  // The parameter file differs in the last letter only: transverse.00t goes with transverse.00r.
  Header.OutputParameterFileName = target.substr(0, target.size() - 1) + "r";
  const int lines = f.FixedArrayLineCount;
  if (lines < 1) return;
  ReadHeaderOfFixedArrayLine(1);
  if (Header.HeaderReadFailed) return;
  const std::int32_t ns = Header.SamplesPerTrace, traces = Header.TraceCount;
  const double traceIncrement = Header.TraceIncrement;
  std::int32_t m = 1;
  // Picks the trace at or before distance: with a profile start of 0 and traces 0.5 apart, 3.2
  // gives 6 + 1 = trace 7, which lies at 3.0. The clamp below sends distances off the profile to
  // its first or last trace.
  if (traceIncrement > 0)
    m = static_cast<std::int32_t>(platform::Trunc((distance - ProfileRange.ProfileStart) / traceIncrement)) + 1;
  m = std::clamp(m, 1, std::max(traces, 1));
  SaveHeaderState();
  // Whole traces are copied, so one record length serves both the lines and the section; only the
  // trace count changes.
  const int length = TraceRecordLength();
  Header.TraceCount = lines;
  const std::string scratch = platform::UniqueScratchName(target);
  platform::TBinaryFile out(scratch);
  if (!out.Create(length)) {
    platform::ShowError("error during assigning timeslice file " + target);
    RestoreHeaderState();
    return;
  }
  std::vector<float> samples(At(ns) + 1, 0.0f);
  for (int i = 1; i <= lines; ++i) {
    platform::TBinaryFile line(f.FixedArrayLineFiles[At(i)]);
    if (!line.OpenRead(length)) {
      platform::ShowError("error during reading file " + f.FixedArrayLineFiles[At(i)]);
      out.Close();
      platform::DeleteFile(scratch);
      RestoreHeaderState();
      return;
    }
    const std::int32_t shift =
        LineTraceShift(f.FixedArrayLineStartPositions[1], f.FixedArrayLineStartPositions[At(i)], traceIncrement);
    std::int64_t record = static_cast<std::int64_t>(m) - 1 + shift;
    // Where the shifted record lies outside the line, trace m is taken unshifted, so every line
    // still gives a trace. With m = 7 and a shift of 4 the record is 10; in a line of 8 traces it
    // falls back to 6.
    if (record < 0 || record >= traces) record = m - 1;
    Seek64(line, record);
    ReadTraceRecord(line, samples.data(), ns);
    line.Close();
    TTraceHeaderRecord& h = TraceIo.TraceHeader();
    h.TraceNumber = i;
    h.SampleCount = ns;
    h.FieldRecordNumber = 1;
    h.EnsembleNumber = 1;
    ClearDerivedFields(h);
    // The positions read with the trace belong to its line, not to the section, so they are
    // cleared.
    h.ShotX = h.ShotY = h.ReceiverX = h.ReceiverY = 0;
    bool failed = false;
    WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, ns, target, length, failed);
    if (failed) {
      ProcessingStatus.CancelRequested = true;
      out.Close();
      platform::DeleteFile(scratch);
      RestoreHeaderState();
      return;
    }
  }
  out.Close();
  Header.TraceIncrement = static_cast<float>(f.LineSpacing);
  SetProfileCoordinateRange(f.FirstLineCrossPosition, f.FirstLineCrossPosition + (lines - 1) * f.LineSpacing);
  SetConstantCoordinateRange(distance, distance);
  Header.XAxisName = "transverse";
  Header.UserXAxisName = false;
  // The section follows the mouse: a work file, not flushed.
  const platform::TWorkFileCommits workFile;
  if (out.IOResult() == 0 && CommitDerivedFile(scratch, target)) error = false;
  else platform::DeleteFile(scratch);
  ProcessingStatus.CancelRequested = false;
  // Restoring comes last because the commit above still needs the header of the section.
  RestoreHeaderState();
}
