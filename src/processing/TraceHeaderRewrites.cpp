/*
 * Writes a whole profile anew with its traces in another order, or with traces and samples
 * exchanged. RewriteWithTraceHeaders recognises the step, opens a TTraceSource, gathers what the
 * new order needs, writes a scratch file and commits it with the parameter file. The reordering
 * steps share one loop and differ in the function that names the input trace of output trace k;
 * the exchange has a loop of its own. The work runs through the globals Header, ProfileRange and
 * TraceIo, so copies are kept wherever a stage overwrites values needed later. TraceIo holds a
 * single current trace, which each Fetch replaces.
 */
#include "processing/TraceHeaderRewrites.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRamLoaders.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/OutputNaming.h"
#include "processing/ProfileResort.h"
#include "processing/RoutineTable.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kProgressInterval = 50;
constexpr std::int32_t kFieldRecordOfMirroredLines = 32000;

// Where the traces of the input come from: the blocks in memory, or (for
// profiles too long for memory) the input file itself. The output is written
// under a scratch name, so reading the input directly is safe even when the
// output is to replace it.
class TTraceSource {
public:
  // allowFile false: only the copy in memory will do (the transpose).
  bool Open(const std::string& dataFile, TStatusMemo& memo, bool allowFile = true) {
    if (Header.TraceCount <= kMaxTracesInRam) {
      // The loader reads the parameter file of the data file; the header
      // globals of the caller stay as they were.
      const THeaderGlobals keep = Header;
      const TProfileRangeGlobals keepRange = ProfileRange;
      bool loaded = false;
      std::int32_t blockLength = 0;
      ReadProfileIntoRam(dataFile, loaded, int16Blocks_, floatBlocks_, blockLength, &memo,
                         ProcessingStatus.StatusMemoLine, true);
      // Put back whether or not the load succeeded, since the record length used for opening the
      // file below depends on the header globals.
      Header = keep;
      ProfileRange = keepRange;
      inMemory_ = loaded;
      if (loaded) return true;
      if (Header.HeaderReadFailed || TraceIo.TraceReadShort) return false;
    }
    file_.Assign(dataFile);
    if (file_.OpenRead(TraceRecordLength())) return true;
    file_.IOResult();
    platform::ShowErrorOk(platform::WithSystemReason("error during assigning inputfile " + dataFile, file_));
    return false;
  }
  // Trace t (from 1) into TraceSamples and TraceHeader; false when missing.
  bool Fetch(std::int32_t t) {
    if (inMemory_) {
      // Trace 0 turns into a very large unsigned index, so the one comparison below refuses
      // numbers beyond either end.
      const std::size_t i = static_cast<std::size_t>(t - 1);
      const bool useFloat = !floatBlocks_.empty();
      if (i >= (useFloat ? floatBlocks_ : int16Blocks_).size()) return false;
      CopyTraceFromRam(useFloat ? nullptr : int16Blocks_[i].get(), useFloat ? floatBlocks_[i].get() : nullptr,
                       TraceIo.TraceHeader(), TraceIo.TraceSamples.data());
      return true;
    }
    // Records are counted from 0 in the file and traces from 1.
    Seek64(file_, static_cast<std::int64_t>(t) - 1);
    ReadTraceRecord(file_, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    return !TraceIo.TraceReadShort;
  }
  // The ensemble number of trace t without disturbing the current trace.
  bool EnsembleOf(std::int32_t t, std::int32_t& ensemble) {
    if (inMemory_) {
      const auto& blocks = floatBlocks_.empty() ? int16Blocks_ : floatBlocks_;
      if (static_cast<std::size_t>(t - 1) >= blocks.size()) return false;
      ensemble = TraceBlockHeader(blocks[static_cast<std::size_t>(t - 1)].get()).EnsembleNumber;
      return true;
    }
    // Reading from the file replaces TraceSamples as well, and only the header is put back.
    // Callers therefore fetch the trace they want to write after asking for ensembles.
    const TTraceHeaderRecord current = TraceIo.TraceHeader();
    const bool ok = Fetch(t);
    ensemble = TraceIo.TraceHeader().EnsembleNumber;
    TraceIo.TraceHeader() = current;
    return ok;
  }
  bool InMemory() const { return inMemory_; }
  // Frees the blocks too. inMemory_ is not reset, so a later Fetch on a profile held in memory
  // finds empty tables and returns false.
  void Close() {
    if (file_.IsOpen()) file_.Close();
    file_.IOResult();
    int16Blocks_.clear();
    floatBlocks_.clear();
  }

private:
  bool inMemory_ = false;
  TTraceBlockTable int16Blocks_, floatBlocks_;
  platform::TBinaryFile file_;
};

bool MirrorsEnsemble(std::int32_t mode, std::int32_t ensemble, std::int32_t fieldRecord) {
  switch (mode) {
  case kFlipEvenEnsembles:
    return ensemble % 2 == 0;
  case kFlipOddEnsembles:
    return ensemble % 2 == 1;
  case kFlipFieldRecord32000:
    return fieldRecord == kFieldRecordOfMirroredLines;
  default:
    // Any other mode mirrors every ensemble.
    return true;
  }
}

// The source trace of every output trace of "XFlip-3DFile".
class TEnsembleFlip {
public:
  explicit TEnsembleFlip(std::int32_t mode) : mode_(mode) {}
  bool SourceOf(std::int32_t k, TTraceSource& source, std::int32_t& trace) {
    // The bounds of an ensemble are worked out once, at its first trace, and reused until k passes
    // last_. This needs k to rise one by one from 1, as WriteReordered calls it.
    if (k == 1 || k > last_) {
      if (!source.Fetch(k)) return false;
      const TTraceHeaderRecord& h = TraceIo.TraceHeader();
      const std::int32_t ensemble = h.EnsembleNumber;
      // The first trace decides for the whole ensemble, including the test on the field record
      // number.
      mirrored_ = MirrorsEnsemble(mode_, ensemble, h.FieldRecordNumber);
      first_ = last_ = k;
      std::int32_t next = 0;
      // An ensemble is an unbroken run of equal numbers; the same number further on starts another
      // one. A failed read also ends the run here.
      while (last_ < Header.TraceCount && source.EnsembleOf(last_ + 1, next) && next == ensemble)
        ++last_;
    }
    // In an ensemble of traces 11 to 15, output trace 11 takes input 15, trace 12 takes 14, and
    // trace 13 keeps its place.
    trace = mirrored_ ? last_ + first_ - k : k;
    return true;
  }

private:
  std::int32_t mode_;
  std::int32_t first_ = 0, last_ = 0;
  bool mirrored_ = false;
};

// Adds three lines even when the names are hidden, which agrees with the status line number 3 set
// by RewriteWithTraceHeaders.
void WriteRewriteHeading(const std::string& stepName, bool showNames, TStatusMemo& memo) {
  memo.Add("file will be processed by " + stepName.substr(0, kMaxStepNameLength) + " - please wait");
  memo.Add(showNames ? "input file: " + Header.DataFileNames[1] : "");
  memo.Add(showNames ? "output file: " + TraceIo.OutputDataFileName : "");
}

// A profile recorded backwards runs forwards once its traces are reversed.
void SwapReversedCoordinates() {
  // Leaves profiles recorded forwards alone. Otherwise start and end change places in both
  // coordinate ranges, the one along the profile and the constant one.
  if (!(ProfileRange.ProfileStart > ProfileRange.ProfileEnd)) return;
  double start = 0, end = 0;
  GetProfileCoordinateRange(start, end);
  SetProfileCoordinateRange(end, start);
  GetConstantCoordinateRange(start, end);
  SetConstantCoordinateRange(end, start);
}

// State of one rewrite. Written counts the traces that reached the scratch file, and Complete
// becomes true only after the last of them, so a stopped run can be told from a finished one.
struct TRewriteRun {
  TTraceSource Source;
  platform::TBinaryFile Output;
  std::string ScratchName;
  std::int32_t Written = 0;
  bool Complete = false;
};

bool OpenOutput(TRewriteRun& run, bool& stop) {
  run.ScratchName = platform::UniqueScratchName(TraceIo.OutputDataFileName);
  run.Output.Assign(run.ScratchName);
  if (run.Output.Create(TraceRecordLength())) return true;
  run.Output.IOResult();
  // Removes whatever a failed creation may have left under the scratch name.
  platform::DeleteFile(run.ScratchName);
  platform::ShowErrorOk(platform::WithSystemReason("error during assigning outputfile " + TraceIo.OutputDataFileName, run.Output));
  stop = true;
  return false;
}

// The loop of output traces; sourceOf(k, trace) names the input trace of
// output trace k.
// With ensemble given, each output trace gets the ensemble number that
// sourceOf left there.
template <typename SourceOf>
void WriteReordered(TRewriteRun& run, bool& stop, TStatusMemo& memo, SourceOf sourceOf,
                    const std::int32_t* ensemble = nullptr) {
  const std::int32_t traces = Header.TraceCount;
  const std::int32_t recordLength = TraceRecordLength();
  for (std::int32_t k = 1; k <= traces; ++k) {
    std::int32_t trace = 0;
    // sourceOf may itself fetch traces to find its answer, so the trace to be written is loaded
    // after it.
    if (!sourceOf(k, trace) || !run.Source.Fetch(trace)) {
      TraceReadCutShort(Header.DataFileNames[1], trace);
      stop = true;
      return;
    }
    // Has to follow the Fetch, which brings the input's own ensemble number back into the header.
    if (ensemble) TraceIo.TraceHeader().EnsembleNumber = *ensemble;
    WriteTraceRecord(run.Output, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord,
                     Header.SamplesPerTrace, TraceIo.OutputDataFileName, recordLength, stop);
    if (stop) return;
    ++run.Written;
    if (k % kProgressInterval == 0) {
      memo.ReplaceLastLine("processing trace no: " + std::to_string(k) + " of " + std::to_string(traces) +
                           " traces");
      ProcessingStatus.ProgressBar1.StepIt();
      ProcessingStatus.ProcessMessages();
      // The caller's stop flag can change while messages are handled, so it is tested again.
      // Complete then stays false, and the traces written so far are counted in Written.
      if (stop) return;
    }
  }
  run.Complete = true;
}

// The output is closed and kept for its commit; an incomplete run that was
// to replace its own input is dropped, so the input stays whole.
bool FinishOutput(TRewriteRun& run, bool& stop) {
  run.Output.Close();
  // Read after the close, so that an error appearing only when the file is closed counts as well.
  const bool closed = run.Output.IOResult() == 0;
  const bool inPlace = OutputNameEqualsInput(Header.DataFileNames[1], TraceIo.OutputDataFileName);
  // A stopped run may still leave a shorter output under another name, but must not replace its
  // own input with part of it.
  if (!closed || (inPlace && !run.Complete)) {
    platform::DeleteFile(run.ScratchName);
    if (!closed) platform::ShowErrorOk("error during writing data");
    stop = true;
    return false;
  }
  // The parameter file must describe the traces really written: a run stopped after 300 of 1000
  // records 300.
  Header.TraceCount = run.Written;
  return true;
}

enum class TRewriteKind { FlipAll, FlipEnsembles, ResortHeader, ResortGroup, Exchange, Unknown };

TRewriteKind RewriteKindOf(const std::string& stepName) {
  if (stepName == "XFlipProfile") return TRewriteKind::FlipAll;
  if (stepName == "XFlip-3DFile") return TRewriteKind::FlipEnsembles;
  if (stepName == "resort-traceheader") return TRewriteKind::ResortHeader;
  if (stepName == "resort-group") return TRewriteKind::ResortGroup;
  if (stepName == "XY-Exchange") return TRewriteKind::Exchange;
  return TRewriteKind::Unknown;
}

double ResortKeyOf(const TTraceHeaderRecord& h, std::int32_t key) {
  if (key == kResortByEnsemble) return h.EnsembleNumber;
  if (key == kResortByTimeCollect) return h.TimeCollect;
  // Any key other than ensemble and collect time sorts by distance.
  return h.Distance;
}

// The input order of "resort-traceheader" from the keys of all traces.
bool ResortOrder(TTraceSource& source, std::int32_t key, std::vector<std::int32_t>& order) {
  // Reads the whole input once for the keys alone; the traces are fetched a second time when they
  // are written. The resulting order holds, for each output trace, the number of its input trace
  // counted from 1.
  std::vector<double> keys(static_cast<std::size_t>(std::max(Header.TraceCount, 0)));
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    if (!source.Fetch(t)) {
      TraceReadCutShort(Header.DataFileNames[1], t);
      return false;
    }
    keys[static_cast<std::size_t>(t - 1)] = ResortKeyOf(TraceIo.TraceHeader(), key);
  }
  order = ResortTraceOrder(keys);
  return true;
}

// The samples of all input traces, trace after trace, for the transpose.
bool ReadSection(TTraceSource& source, std::vector<float>& section) {
  const std::size_t ns = static_cast<std::size_t>(Header.SamplesPerTrace);
  section.assign(static_cast<std::size_t>(Header.TraceCount) * ns, 0.0f);
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    if (!source.Fetch(t)) {
      TraceReadCutShort(Header.DataFileNames[1], t);
      return false;
    }
    // TraceSamples starts at index 1 and section at 0. With 512 samples per trace, trace 3 begins
    // at element 1024.
    std::copy_n(TraceIo.TraceSamples.data() + 1, ns,
                section.begin() + static_cast<std::ptrdiff_t>((t - 1) * ns));
  }
  return true;
}

// Samples become traces and traces samples; the header of the last input
// trace read is the header of every output trace.
void ExchangeHeaderAxes() {
  // An input of 200 traces 0.5 apart and 512 samples 0.25 apart becomes 512 traces 0.25 apart with
  // 200 samples 0.5 apart. The swaps must come before the profile end is computed: with an input
  // StartTime of 0, the new end is 511 * 0.25 = 127.75.
  std::swap(Header.TraceIncrement, Header.TimeIncrement);
  std::swap(Header.TraceCount, Header.SamplesPerTrace);
  std::swap(Header.StartTime, ProfileRange.ProfileStart);
  ProfileRange.ProfileEnd =
      (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement) + ProfileRange.ProfileStart;
  SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
}

// Runs after ExchangeHeaderAxes, so Header already has the output's counts and the record length
// fits the output's traces.
void WriteTransposed(TRewriteRun& run, bool& stop, TStatusMemo& memo, const std::vector<float>& section) {
  const std::int32_t traces = Header.TraceCount;       // the input's samples
  const std::int32_t samples = Header.SamplesPerTrace; // the input's traces
  const std::int32_t recordLength = TraceRecordLength();
  // Relies on the caller having fetched the last input trace just before.
  const TTraceHeaderRecord common = TraceIo.TraceHeader();
  for (std::int32_t k = 1; k <= traces; ++k) {
    // Walks down one column of the section: with 512 output traces, sample 2 of trace 3 is element
    // 1 * 512 + 2 = 514.
    for (std::int32_t j = 1; j <= samples; ++j)
      TraceIo.TraceSamples[static_cast<std::size_t>(j)] =
          section[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(traces) +
                  static_cast<std::size_t>(k - 1)];
    // Each output trace starts from the common header and gets its own number and the new sample
    // count. The marker is cleared, since it belonged to one input trace.
    TTraceHeaderRecord h = common;
    h.TraceNumber = k;
    h.SampleCount = samples;
    h.Marker = 0;
    TraceIo.TraceHeader() = h;
    WriteTraceRecord(run.Output, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, samples,
                     TraceIo.OutputDataFileName, recordLength, stop);
    if (stop) return;
    ++run.Written;
    if (k % kProgressInterval == 0) {
      memo.ReplaceLastLine("processing trace no: " + std::to_string(k) + " of " + std::to_string(traces) +
                           " traces");
      ProcessingStatus.ProgressBar1.StepIt();
      ProcessingStatus.ProcessMessages();
      if (stop) return;
    }
  }
  run.Complete = true;
}

// The options a rewrite takes from its filter values, as it records them.
void PrepareRewriteOptions(TRewriteKind kind, std::int32_t& option1, std::int32_t& option2,
                           float filterValue1, float filterValue2) {
  // The options are references, so the rounded mode is also what RecordAppliedStep receives later.
  if (kind == TRewriteKind::FlipEnsembles) option1 = platform::Round32(filterValue1);
  if (kind != TRewriteKind::ResortGroup) return;
  // The group sizes are adjusted to the trace count first, and the corrected sizes go into the
  // options. The filter values themselves stay as entered.
  const TResortGroups groups = CorrectResortGroups(platform::Round32(filterValue1),
                                                   platform::Round32(filterValue2), Header.TraceCount);
  option1 = groups.Blocks;
  option2 = groups.TracesPerBlock;
}

// The transpose needs the whole section in memory and at most 65000 traces
// (they become the samples of a trace).
bool RefuseExchange(TTraceSource& source, bool& stop) {
  if (Header.TraceCount > kMaxSamples) {
    platform::ShowErrorOk("max. number of samples " + std::to_string(kMaxSamples) + " reached");
  } else if (!source.InMemory()) {
    platform::ShowErrorOk("not enough disk space available");
  } else {
    return false;
  }
  source.Close();
  TraceIo.OutputDataFileName.clear();
  Header.OutputParameterFileName.clear();
  stop = true;
  return true;
}

} // namespace

void RewriteWithTraceHeaders(bool& stop, const std::string& stepName, std::int32_t& option1,
                             std::int32_t& option2, std::int32_t& option3, std::int32_t& option4,
                             float& filterValue1, float& filterValue2, float& filterValue3,
                             float& filterValue4, bool showNames, TStatusMemo& memo) {
  const TRewriteKind kind = RewriteKindOf(stepName);
  // An unknown step is refused before the memo, the options or the header globals are touched.
  if (kind == TRewriteKind::Unknown) {
    platform::ShowError("processing step " + stepName + " not available");
    stop = true;
    return;
  }
  WriteRewriteHeading(stepName, showNames, memo);
  if (showNames && RefuseOutputOverInput(stop)) return;
  SetOutputDriveNumber();
  // From here on a true stop means that this rewrite failed or was stopped.
  stop = false;
  ProcessingStatus.StatusMemoLine = 3;
  PrepareRewriteOptions(kind, option1, option2, filterValue1, filterValue2);

  TRewriteRun run;
  const bool exchange = kind == TRewriteKind::Exchange;
  // Too many traces are refused before the source is opened, which spares loading a profile that
  // cannot be exchanged.
  if (exchange && Header.TraceCount > kMaxSamples) {
    RefuseExchange(run.Source, stop);
    return;
  }
  if (!run.Source.Open(Header.DataFileNames[1], memo, !exchange)) {
    // For the exchange, RefuseExchange adds its message and clears the output names, and sets stop
    // itself; the other steps set stop here.
    if (!exchange || !RefuseExchange(run.Source, stop)) stop = true;
    return;
  }
  if (exchange && RefuseExchange(run.Source, stop)) return;
  std::vector<std::int32_t> order;
  std::vector<float> section;
  const bool prepared = kind == TRewriteKind::ResortHeader ? ResortOrder(run.Source, option1, order)
                        : exchange                         ? ReadSection(run.Source, section)
                                                           : true;
  if (!prepared) {
    run.Source.Close();
    stop = true;
    return;
  }
  const float traceIncrement = Header.TraceIncrement;
  // Taken before the axes are exchanged, so that a failure to create the output can put the
  // input's description back.
  const THeaderGlobals input = Header;
  const TProfileRangeGlobals inputRange = ProfileRange;
  if (exchange) {
    // Loads the header that WriteTransposed gives to its traces. It must come before
    // ExchangeHeaderAxes, after which TraceCount no longer counts input traces.
    if (Header.TraceCount >= 1 && !run.Source.Fetch(Header.TraceCount)) {
      run.Source.Close();
      stop = true;
      return;
    }
    ExchangeHeaderAxes();
  }
  // The increment is positive while the traces are written. The reordering steps get their signed
  // value back afterwards, and the exchange keeps the positive one.
  Header.TraceIncrement = std::fabs(Header.TraceIncrement);
  if (!OpenOutput(run, stop)) {
    run.Source.Close();
    Header = input;
    ProfileRange = inputRange;
    return;
  }
  const std::int32_t traces = Header.TraceCount;
  TEnsembleFlip ensembles(option1);
  // Holds both sizes at 1 or more, so that ResortGroupSource never receives an empty group.
  const TResortGroups groups{std::max(option1, 1), std::max(option2, 1)};
  // ResortGroupSource fills this for each output trace, and WriteReordered copies it into that
  // trace's header through the pointer passed below.
  std::int32_t groupEnsemble = 0;
  if (exchange) {
    WriteTransposed(run, stop, memo, section);
  } else if (kind == TRewriteKind::ResortHeader) {
    Header.TraceCount = static_cast<std::int32_t>(order.size());
    WriteReordered(run, stop, memo, [&](std::int32_t k, std::int32_t& trace) {
      trace = order[static_cast<std::size_t>(k - 1)];
      return true;
    });
  } else {
    WriteReordered(
        run, stop, memo,
        [&](std::int32_t k, std::int32_t& trace) {
          switch (kind) {
          case TRewriteKind::FlipAll:
            // With 100 traces, output trace 1 takes input 100 and output trace 100 takes input 1.
            trace = traces - k + 1;
            return true;
          case TRewriteKind::ResortGroup:
            trace = ResortGroupSource(k, groups, traces, groupEnsemble);
            return true;
          default:
            return ensembles.SourceOf(k, run.Source, trace);
          }
        },
        kind == TRewriteKind::ResortGroup ? &groupEnsemble : nullptr);
  }
  // Closed before the commit, because the output may take the place of this very file.
  run.Source.Close();
  if (!exchange) Header.TraceIncrement = traceIncrement;
  // Kept before FinishOutput changes the trace count and before the step is recorded, so that a
  // failed commit can undo both.
  const THeaderGlobals before = Header;
  // On failure the scratch file is already deleted and stop is set.
  if (!FinishOutput(run, stop)) return;
  // Must come before the commit, so that the output's parameter file receives the swapped
  // coordinates.
  if (kind == TRewriteKind::FlipAll) SwapReversedCoordinates();
  RecordAppliedStep(stepName, option1, option2, option3, option4, filterValue1, filterValue2, filterValue3,
                    filterValue4);
  Header.ParameterFileName =
      platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), "PROCESS.PAR");
  // Data and parameter file go in together.
  const TPairCommit result = CommitDataWithParameterFile(run.ScratchName, TraceIo.OutputDataFileName,
                                                         Header.OutputParameterFileName);
  if (result == TPairCommit::DataFailed) {
    Header = before; // as though the step had not run
    platform::ShowErrorOk("error during writing data");
  }
  // A failed parameter file stops the caller too, but without a message from here and with the
  // changed header globals left in place.
  if (result != TPairCommit::Done) stop = true;
}

void AddTraceHeaderRewriteRoutines(TTwoDRoutineTable& table) {
  // The arguments are handed on by reference, so corrected options return to the step's arguments,
  // and Cancel serves as the stop flag throughout the run.
  table.Routines["RewriteWithTraceHeaders"] = [](TTwoDStepArgs& a) {
    RewriteWithTraceHeaders(a.Cancel, a.StepName, a.Option1, a.Option2, a.Option3, a.Option4, a.FilterValue1,
                            a.FilterValue2, a.FilterValue3, a.FilterValue4, true, a.Memo);
  };
}
