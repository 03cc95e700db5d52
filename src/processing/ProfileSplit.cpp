/*
 * Cuts the input profile at the edit-value split points into numbered data files, each committed
 * together with its own parameter file. SplitDataFile prepares the points, keeps a copy of the
 * input's header and range in a TSplitRun, and then calls CreatePart, CopyTraces and FinishPart
 * for one part after the other. These steps also share the globals Header, ProfileRange and
 * TraceIo. FinishPart therefore restores the input's values before it derives the geometry of a
 * part. Traces are first written to a scratch file, and cancelling or failing sets the Cancel flag
 * in the step arguments.
 */
#include "processing/ProfileSplit.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "graphics/WindowRoutines.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/OutputNaming.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kMaxBaseNameLength = 72;
constexpr std::int32_t kProgressInterval = 50;
constexpr std::int32_t kSeveralShots = 2, kSingleShot = 1, k3DConstantOffset = 3, kConstantOffset = 0;

// The geometry the parts are derived from: the input's header and range.
struct TSplitInput {
  THeaderGlobals Header;
  TProfileRangeGlobals Range;
  double ProfileStart = 0, ConstantStart = 0;
  std::int32_t Traces = 0;
};

// What the written traces of one part say about its spread.
struct TPartSpread {
  // Counts the traces that really reached the part and later becomes its TraceCount, so a part
  // that ended early still has a matching header.
  std::int32_t Written = 0;
  double ShotX = 0, ShotY = 0, ReceiverY = 0;
  double MinReceiverX = 0, MaxReceiverX = 0;
  // The first trace fixes the shot position and ReceiverY; later ones only widen the receiver X
  // range. Receivers at 12, 10 and 14 give 10 to 14.
  void Track(const TTraceHeaderRecord& h) {
    const double rx = h.ReceiverX;
    if (Written == 0) {
      ShotX = h.ShotX;
      ShotY = h.ShotY;
      ReceiverY = h.ReceiverY;
      MinReceiverX = MaxReceiverX = rx;
    } else {
      MinReceiverX = std::min(MinReceiverX, rx);
      MaxReceiverX = std::max(MaxReceiverX, rx);
    }
    ++Written;
  }
};

// Returns false only when the question is cancelled. An empty name returns true and is caught by
// SplitDataFile. The length is checked after the reduction to one name component, so the limit
// applies to the name really used.
bool AskBaseName(std::string& base) {
  std::string typed;
  if (!InputQueryAnsi("file name", "enter the filename for the file splitting", typed)) return false;
  // The name becomes part of a file name inside PROCDATA, never a path.
  base = platform::SafeFileNameComponent(typed);
  if (base.size() > kMaxBaseNameLength) {
    base.resize(kMaxBaseNameLength);
    platform::ShowInformation("entered filename too long - filename has been shortened to " + base);
  }
  return true;
}

// The split points by filter value 3, sorted and without repeats.
void PrepareSplitPoints(float endsChoice, std::int32_t traces) {
  // With value 3, picks 40 and 25 and 100 traces, the table becomes 1, 25, 40, 100. The ascending
  // order is needed because a part ends just before the next point, and a pick that equals a
  // profile end would otherwise appear twice.
  const std::int32_t ends = platform::Round32(endsChoice);
  if (ends == 3 || ends == 2) AppendEditValue(1, 0);
  if (ends == 3 || ends == 1) AppendEditValue(traces, 0);
  SortEditValues();
  RemoveDuplicateEditValues();
}

// Split points count from 1 while the table counts from 0. There is no range check, so n has to
// lie in 1..EditValueCount.
std::int32_t SplitPoint(std::int32_t n) {
  return EditValueTable.EditValueTraceNumbers[static_cast<std::size_t>(n - 1)];
}

// The header of part n about to be written (the globals start as the input's).
void SetSplitPartGeometry(const TSplitInput& input, const TPartSpread& spread, std::int32_t n) {
  Header.TraceCount = spread.Written;
  const std::int32_t type = input.Header.DataType;
  // A shot part takes its extent from its own trace headers, not from the split points. The early
  // return leaves ProfileRange as it was restored from the input.
  if (type == kSeveralShots) {
    Header.XStart = spread.MinReceiverX;
    Header.XEnd = spread.MaxReceiverX;
    Header.YStart = spread.ReceiverY;
    Header.ZStart = spread.ShotX;
    Header.ZEnd = spread.ShotY;
    Header.ShotPosition = static_cast<float>(spread.ShotX);
    Header.ShotLateralOffset = static_cast<float>(spread.ShotY);
    Header.DataType = kSingleShot;
    return;
  }
  const double dx = Header.TraceIncrement;
  if (type == k3DConstantOffset) {
    ProfileRange.ProfileStart = input.ProfileStart;
    // The line position follows from the part number, which presumes that the parts are successive
    // lines. With a start of 10 and a line increment of 0.5, part 3 lies at 11.
    ProfileRange.ProfileCrossStart =
        input.ConstantStart + (n - 1) * static_cast<double>(Header.LineIncrement);
    ProfileRange.ProfileCrossEnd = ProfileRange.ProfileCrossStart;
    SetConstantCoordinateRange(ProfileRange.ProfileCrossStart, ProfileRange.ProfileCrossEnd);
    Header.DataType = kConstantOffset;
  } else {
    // Split point 41 with a profile start of 5 and an increment of 0.25 starts the part at 15.
    ProfileRange.ProfileStart = input.ProfileStart + (SplitPoint(n) - 1) * dx;
  }
  // N traces span N - 1 increments: 20 traces from 15 at 0.25 end at 19.75.
  ProfileRange.ProfileEnd = ProfileRange.ProfileStart + (Header.TraceCount - 1) * dx;
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
}

// State carried through the steps of one split. SplitDataFile fills it by position, so the order
// of the members matters. Args is a reference, which makes Args.Cancel the same flag that
// SplitDataFile tests as stop.
struct TSplitRun {
  TTwoDStepArgs& Args;
  TSplitInput Input;
  std::string Base;
  platform::TBinaryFile InputFile;
  platform::TBinaryFile Part;
  std::string Scratch;
  std::int32_t RecordLength = 0;
  TPartSpread Spread;
};

// Leaves the final names in the globals, where CopyTraces and FinishPart pick them up, while the
// data itself goes to the scratch name. The spread is reset here so that nothing of the previous
// part remains.
bool CreatePart(TSplitRun& run, std::int32_t n) {
  TraceIo.OutputDataFileName = SplitPartFileName(run.Base, n);
  Header.OutputParameterFileName = ParameterFileNameOf(TraceIo.OutputDataFileName);
  run.Scratch = platform::UniqueScratchName(TraceIo.OutputDataFileName);
  run.Part.Assign(run.Scratch);
  run.Spread = TPartSpread{};
  if (run.Part.Create(run.RecordLength)) return true;
  run.Part.IOResult();
  platform::DeleteFile(run.Scratch);
  platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + TraceIo.OutputDataFileName, run.Part));
  return false;
}

// Closes part n and puts it in place with its parameter file: the input's
// header and history with the step once, and the part's own geometry.
bool FinishPart(TSplitRun& run, std::int32_t n) {
  run.Part.Close();
  // Checked after Close so that an error raised while closing counts as well.
  if (run.Part.IOResult() != 0) {
    platform::DeleteFile(run.Scratch);
    platform::ShowErrorOk("error during writing data");
    return false;
  }
  // The names are saved first because the next assignment replaces the whole Header, including
  // OutputParameterFileName. Starting from the input's header also undoes the DataType that the
  // previous part has set.
  const std::string data = TraceIo.OutputDataFileName, parameter = Header.OutputParameterFileName;
  Header = run.Input.Header;
  ProfileRange = run.Input.Range;
  RecordAppliedStep(run.Args);
  SetSplitPartGeometry(run.Input, run.Spread, n);
  Header.OutputParameterFileName = parameter;
  const TPairCommit result = CommitDataWithParameterFile(run.Scratch, data, parameter);
  if (result == TPairCommit::DataFailed) platform::ShowErrorOk("error during writing data");
  return result == TPairCommit::Done;
}

// Copies input traces first..last into the open part; false when the run
// is to end (cancel, read or write failure).
bool CopyTraces(TSplitRun& run, std::int32_t first, std::int32_t last) {
  bool& stop = run.Args.Cancel;
  for (std::int32_t k = first; k <= last; ++k) {
    // Records count from 0, so trace k is record k - 1.
    Seek64(run.InputFile, static_cast<std::int64_t>(k) - 1);
    ReadTraceRecord(run.InputFile, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    WriteTraceRecord(run.Part, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                     TraceIo.OutputDataFileName, run.RecordLength, stop);
    if (stop) return false;
    // Reads the header of the trace just written from TraceIo, so it has to run before the next
    // read.
    run.Spread.Track(TraceIo.TraceHeader());
    // k is the input trace number, so the progress text runs on across the parts. The flag is
    // tested again after the messages are pumped.
    if (k % kProgressInterval == 0) {
      run.Args.Memo.ReplaceLastLine("processing trace no: " + std::to_string(k) + " of " +
                                    std::to_string(run.Input.Traces) + " traces");
      ProcessingStatus.ProgressBar1.StepIt();
      ProcessingStatus.ProcessMessages();
      if (stop) return false;
    }
  }
  return true;
}

// Adds three lines in either case; the blank ones keep the line count in step with the
// StatusMemoLine of 3 set by SplitDataFile.
void WriteSplitHeading(const std::string& base, bool showNames, TStatusMemo& memo) {
  memo.Add("file will be splitted - please wait");
  memo.Add(showNames ? "input file: " + Header.DataFileNames[1] : "");
  memo.Add(showNames ? "output file: " + base : "");
}

} // namespace

std::string SplitPartFileName(const std::string& base, std::int32_t part) {
  char number[16];
  // Base "line" and part 7 give line0007.00T; numbers above 9999 simply get longer.
  std::snprintf(number, sizeof number, "%04d", part);
  return platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"),
                            base + number + ".00T");
}

void SplitDataFile(TTwoDStepArgs& args, bool showNames) {
  std::string base;
  if (!AskBaseName(base)) return;
  PrepareSplitPoints(args.FilterValue3, Header.TraceCount);
  const std::int32_t points = EditValueTable.EditValueCount;
  // Ends before anything is opened and leaves the Cancel flag as it was.
  if (points < 2 || base.empty()) return;
  WriteSplitHeading(base, showNames, args.Memo);
  bool& stop = args.Cancel;
  if (showNames && OutputNameEqualsInput(Header.DataFileNames[1], SplitPartFileName(base, 1))) {
    platform::ShowErrorOk("inputfile name = output file name - please change filename for filesplitting");
    stop = true;
    return;
  }
  TSplitRun run{args, {}, base, {}, {}, {}, 0, {}};
  TraceIo.OutputDataFileName = SplitPartFileName(base, 1);
  SetOutputDriveNumber();
  stop = false;
  ProcessingStatus.StatusMemoLine = 3;
  run.Input.Traces = Header.TraceCount;
  // Only the starts are kept; end merely receives the second value of both calls.
  double end = 0;
  GetProfileCoordinateRange(run.Input.ProfileStart, end);
  GetConstantCoordinateRange(run.Input.ConstantStart, end);
  // Has to be copied before the first part, because FinishPart overwrites the globals.
  run.Input.Header = Header;
  run.Input.Range = ProfileRange;
  run.RecordLength = TraceRecordLength();
  run.InputFile.Assign(Header.DataFileNames[1]);
  if (!run.InputFile.OpenRead(run.RecordLength)) {
    run.InputFile.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + Header.DataFileNames[1], run.InputFile));
    stop = true;
    return;
  }
  const std::int32_t traces = run.Input.Traces;
  std::vector<std::int32_t>& p = EditValueTable.EditValueTraceNumbers;
  // A last point beyond the file is pulled back to the last trace: 1, 50, 120 becomes 1, 50, 100
  // for 100 traces.
  if (p[static_cast<std::size_t>(points - 1)] > traces) p[static_cast<std::size_t>(points - 1)] = traces;
  // Part n: split point n up to the trace before split point n + 1; the last
  // input trace joins the part that ends at it.
  for (std::int32_t n = 1; n < points; ++n) {
    const std::int32_t first = SplitPoint(n);
    if (first > traces) break;
    const std::int32_t next = SplitPoint(n + 1);
    // For 100 traces, points 1, 40, 100 give the parts 1..39 and 40..100. Points 20 and 60 give
    // the single part 20..59, and the traces outside are not copied.
    const std::int32_t last = next >= traces ? traces : next - 1;
    if (!CreatePart(run, n)) {
      stop = true;
      break;
    }
    const bool goOn = CopyTraces(run, first, last);
    // Also runs when copying ended early, so the open part is closed and the traces written so far
    // are put in place with their true count.
    if (!FinishPart(run, n)) stop = true;
    if (!goOn || stop || next >= traces) break;
  }
  run.InputFile.Close();
  run.InputFile.IOResult();
}

void AddProfileSplitRoutines(TTwoDRoutineTable& table) {
  table.Routines["SplitDataFile"] = [](TTwoDStepArgs& a) { SplitDataFile(a, true); };
}
