/*
 * Combines the current input profile with further files into one output, either trace by trace
 * (appended, interleaved, line by line or averaged) or by joining the traces of several files end
 * to end in time. Both entry routines check and probe the files before opening the step's output,
 * then hand a TMergeRun to the routine for the mode. ReadOf fetches a trace and leaves its header
 * in TraceIo, from which the output header is built, so the order of reads and writes matters.
 * Header fields such as the increments are changed along the way, and FinishMerge records the step
 * and commits the output.
 */
#include "processing/ProfileMerge.h"

#include "base/TextRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "graphics/PlotComposition.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "processing/OutputTraceHeader.h"
#include "processing/SecondaryFiles.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// An absolute difference, applied alike to trace and time increments.
constexpr double kIncrementTolerance = 1e-5;
// At this count Full() ends the merge loops without a message, and the traces written so far still
// go on to FinishMerge.
constexpr std::int32_t kMaxMergedTraces = 1048576;
constexpr const char* kDifferentFilesMessage =
    "number of traces or data format of the single datafiles are different";

enum TMergeMode : std::int32_t { kAttach = 0, kMergeInline = 1, k3DFiles = 2, k3DMeander = 3, kStack = 4 };

// Refusals clear the output name, so that the caller loads no output.
void Refuse(bool& stop, const std::string& message) {
  platform::ShowError(message);
  stop = true;
  // MergeFiles tests for this empty name after the merge to tell a refusal from a plain cancel.
  TraceIo.OutputDataFileName.clear();
}

bool RefuseTheInputListed(bool& stop) {
  const std::string input = UpperCaseAnsi(Header.DataFileNames[1]);
  // Names are compared both as upper-case text and as resolved paths, so another spelling that
  // resolves to the input is caught too.
  for (const std::string& f : SecondaryFileList)
    if (UpperCaseAnsi(f) == input ||
        platform::ResolveExisting(f) == platform::ResolveExisting(Header.DataFileNames[1])) {
      Refuse(stop, "any secondary file = original file - not allowed");
      return true;
    }
  return false;
}

// File 0 the input, then the listed files, probed and test-opened; false
// (after the message) when one does not fit or cannot be opened.
std::unique_ptr<TSecondaryProfiles> OpenMergeFiles(const std::vector<std::string>& listed,
                                                   bool checkIncrements, bool& stop) {
  // Entry 0 comes from the header in memory and is the reference for the increment checks. Listed
  // file i - 1 becomes entry i, the numbering used by everything that takes a file index.
  std::vector<TProfileProbe> probes{ProbeOfCurrentHeader(Header.DataFileNames[1])};
  for (const std::string& name : listed) {
    TProfileProbe p;
    const bool read = ProbeSecondaryFile(name, p);
    probes.push_back(p);
    if (checkIncrements && read &&
        std::fabs(p.TraceIncrement - probes[0].TraceIncrement) > kIncrementTolerance) {
      Refuse(stop, "traceincrements of the chosen profiles different");
      return nullptr;
    }
    if (checkIncrements && read &&
        std::fabs(p.TimeIncrement - probes[0].TimeIncrement) > kIncrementTolerance) {
      Refuse(stop, "timeincrements of the chosen profiles different");
      return nullptr;
    }
    // The increment checks above are skipped for an unreadable file, so it gets this message and
    // not one about increments it never delivered.
    if (!read) {
      Refuse(stop, "error during opening second datafile " + name);
      return nullptr;
    }
  }
  auto files = std::make_unique<TSecondaryProfiles>(std::move(probes));
  for (std::size_t i = 1; i < files->Count(); ++i)
    if (!files->TestOpen(i)) {
      Refuse(stop, "error during opening second datafile " + files->Probe(i).DataFile);
      return nullptr;
    }
  return files;
}

// State shared by the merge routines during one run. Args and Files are references and must
// outlive it. Trace is used from index 1, hence the extra element, and Read must be given one zero
// per file before the first ReadOf.
struct TMergeRun {
  TTwoDStepArgs& Args;
  TSecondaryProfiles& Files;
  TTwoDStepFiles Step;
  std::vector<float> Trace = std::vector<float>(kMaxSamples + 1, 0.0f);
  std::vector<std::int32_t> Read; // traces read of each file
  std::int32_t Written = 0;
  bool Full() const { return Written >= kMaxMergedTraces; }
};

// Writes run.Trace with the header of the trace read last, numbered w.
void WriteMerged(TMergeRun& run, std::int32_t ensemble, std::int16_t marker) {
  TTraceHeaderRecord h{};
  FillOutputHeaderRecord(h, run.Written + 1, marker);
  // Ensemble 0 means no override: the number set by FillOutputHeaderRecord stays.
  if (ensemble > 0) h.EnsembleNumber = ensemble;
  TraceIo.TraceHeader() = h;
  WriteStepOutputTrace(run.Step, run.Trace.data(), run.Args.Cancel);
  // Counted only after the write went through, so the next trace number, Written + 1, has no
  // holes.
  if (!run.Args.Cancel) ++run.Written;
}

bool ReadOf(TMergeRun& run, std::size_t file) {
  // Clearing first keeps samples of the trace before out of the tail when this file's traces are
  // shorter.
  std::fill(run.Trace.begin(), run.Trace.end(), 0.0f);
  // Read[file] is advanced before the read, so it is the 1-based number of the trace being
  // fetched. It stays advanced on failure, where Cancel is set and callers only have to return.
  const bool ok = run.Files.Read(file, ++run.Read[file], run.Trace.data());
  if (!ok) {
    TraceReadCutShort(run.Files.Probe(file).DataFile, run.Read[file]);
    run.Args.Cancel = true;
  }
  return ok;
}

double NextPosition(const TMergeRun& run, std::size_t j) {
  // With Read[j] traces consumed, the next one lies that many increments past the start: start 10,
  // increment 0.5 and 4 traces read give 12.
  const TProfileProbe& p = run.Files.Probe(j);
  return run.Read[j] * static_cast<double>(p.TraceIncrement) + p.ProfileStart;
}

// Zero traces between the traces written and the position of the next one,
// their coordinates interpolated between the trace before and the next one.
void FillGap(TMergeRun& run, double position, double pMin, const TTraceHeaderRecord& before,
             const TTraceHeaderRecord& next) {
  const double dx = Header.TraceIncrement;
  std::int32_t gap = 0;
  // Counts the grid places left empty before the next trace, with half an increment of tolerance.
  // With dx 1, pMin 0, 3 traces written and the next at 6, 5.5 exceeds 3, 4 and 5 but not 6, so
  // gap is 3.
  while (position - 0.5 * dx > (run.Written + gap) * dx + pMin)
    ++gap;
  for (std::int32_t g = 1; g <= gap && !run.Full(); ++g) {
    // Dividing by gap + 1 keeps the fraction strictly between the two neighbours: a gap of 3 gives
    // 0.25, 0.5 and 0.75.
    const double f = static_cast<double>(g) / (gap + 1);
    const auto mix = [f](double a, double b) { return a + (b - a) * f; };
    TTraceHeaderRecord h{}, spare{};
    ClearTraceHeaderPair(h, spare);
    h.TraceNumber = run.Written + 1;
    h.SampleCount = Header.SamplesPerTrace;
    h.Distance = mix(before.Distance, next.Distance);
    h.ShotX = mix(before.ShotX, next.ShotX);
    h.ShotY = mix(before.ShotY, next.ShotY);
    h.ShotZ = mix(before.ShotZ, next.ShotZ);
    h.ReceiverX = mix(before.ReceiverX, next.ReceiverX);
    h.ReceiverY = mix(before.ReceiverY, next.ReceiverY);
    h.ReceiverZ = mix(before.ReceiverZ, next.ReceiverZ);
    h.CmpX = mix(before.CmpX, next.CmpX);
    h.CmpY = mix(before.CmpY, next.CmpY);
    TraceIo.TraceHeader() = h;
    const std::vector<float> zero(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
    WriteStepOutputTrace(run.Step, zero.data(), run.Args.Cancel);
    if (run.Args.Cancel) return;
    ++run.Written;
  }
}

void AttachOrInterleave(TMergeRun& run, std::int32_t mode) {
  // Each pass takes the unread trace with the smallest position over all files, so files starting
  // at 0 and 0.5 with increment 1 come out as 0, 0.5, 1, 1.5. Within a file the order is kept, and
  // the files need not be listed by position.
  const std::size_t files = run.Files.Count();
  std::int64_t total = 0;
  double pMin = 1e300;
  for (std::size_t j = 0; j < files; ++j) {
    total += run.Files.Probe(j).Traces;
    pMin = std::min(pMin, run.Files.Probe(j).ProfileStart);
  }
  TTraceHeaderRecord last{};
  for (std::int64_t pass = 1; pass <= total && !run.Full(); ++pass) {
    // The value files stands for "none chosen yet". The strict comparison below lets the file with
    // the lower index win a tie, so the input goes before listed files.
    std::size_t s = files;
    double best = 0;
    for (std::size_t j = 0; j < files; ++j)
      if (run.Read[j] < run.Files.Probe(j).Traces && (s == files || NextPosition(run, j) < best)) {
        s = j;
        best = NextPosition(run, j);
      }
    if (s == files) break;
    if (!ReadOf(run, s)) return;
    // Copied at once, because FillGap overwrites the header in TraceIo with those of its zero
    // traces.
    const TTraceHeaderRecord current = TraceIo.TraceHeader();
    if (mode == kAttach) {
      // Before anything is written there is no earlier trace, so the current header serves as both
      // ends.
      FillGap(run, best, pMin, run.Written > 0 ? last : current, current);
      if (run.Args.Cancel) return;
      // WriteMerged builds the output header from TraceIo, so the header of the trace just read
      // has to be back in place.
      TraceIo.TraceHeader() = current;
      bool dropped = false;
      // A trace is read but not written while another file is begun, unfinished and has fewer
      // traces read. With 7 traces read here and 1 of 10 there, this trace is left out and the
      // other file supplies the overlap.
      for (std::size_t k = 0; k < files; ++k)
        if (k != s && run.Read[k] >= 1 && run.Read[k] < run.Files.Probe(k).Traces &&
            run.Read[k] < run.Read[s])
          dropped = true;
      // Skipping the rest also leaves last at the trace written last, from which the next gap is
      // interpolated.
      if (dropped) continue;
    }
    // The ensemble number becomes the file index plus one, so the output shows which file each
    // trace came from: 1 is the input.
    WriteMerged(run, static_cast<std::int32_t>(s) + 1, current.Marker);
    last = current;
    ReportTraceProgress(static_cast<std::int32_t>(pass), run.Args.Cancel, run.Args.Memo, run.Args.InputImage,
                        run.Args.OutputImage, run.Step.InputSamples, Header.SamplesPerTrace,
                        run.Trace.data());
    if (run.Args.Cancel) return;
  }
}

// The runs of equal ensemble numbers (lines) of file j: first and last trace.
struct TLineRun {
  // First and Last are 1-based trace numbers, both inclusive.
  std::int32_t Line = 0, First = 0, Last = 0;
};

bool LinesOf(TMergeRun& run, std::size_t j, std::vector<TLineRun>& lines) {
  // Reads the whole file once, using run.Trace as scratch and leaving run.Read alone. Ensembles 5,
  // 5, 5, 6, 6 give the runs {5, 1, 3} and {6, 4, 5}; a number that returns later opens a new run.
  for (std::int32_t t = 1; t <= run.Files.Probe(j).Traces; ++t) {
    if (!run.Files.Read(j, t, run.Trace.data())) return false;
    const std::int32_t e = TraceIo.TraceHeader().EnsembleNumber;
    if (lines.empty() || lines.back().Line != e)
      lines.push_back({e, t, t});
    else
      lines.back().Last = t;
  }
  return true;
}

// 3D files are merged line by line; every file must hold the same lines in
// ascending order of consecutive numbers.
void InterleaveLines(TMergeRun& run, std::int32_t mode) {
  const std::size_t files = run.Files.Count();
  std::vector<std::vector<TLineRun>> lines(files);
  for (std::size_t j = 0; j < files; ++j)
    if (!LinesOf(run, j, lines[j]) || lines[j].size() != lines[0].size()) {
      Refuse(run.Args.Cancel, kDifferentFilesMessage);
      return;
    }
  for (std::size_t j = 0; j < files; ++j)
    for (std::size_t l = 0; l < lines[j].size(); ++l)
      if (lines[j][l].Line != lines[0][0].Line + static_cast<std::int32_t>(l)) {
        Refuse(run.Args.Cancel, kDifferentFilesMessage);
        return;
      }
  // Done only after all checks, so a refusal leaves the increment as it was. Two files turn 1.0
  // into 0.5.
  Header.LineIncrement = Header.LineIncrement / static_cast<float>(files);
  std::int32_t output = lines.empty() || lines[0].empty() ? 0 : lines[0][0].Line;
  std::int32_t progress = 0;
  for (std::size_t l = 0; l < lines[0].size(); ++l) {
    const std::int32_t e = lines[0][l].Line;
    const bool backwards = mode == k3DMeander && (e - 1) % 2 != 0;
    for (std::size_t v = 0; v < files; ++v) {
      const std::size_t j = backwards ? files - 1 - v : v;
      for (std::int32_t t = lines[j][l].First; t <= lines[j][l].Last && !run.Full(); ++t) {
        // ReadOf advances the counter before reading, so t - 1 makes it fetch exactly trace t.
        run.Read[j] = t - 1;
        if (!ReadOf(run, j)) return;
        WriteMerged(run, output, TraceIo.TraceHeader().Marker);
        ReportTraceProgress(++progress, run.Args.Cancel, run.Args.Memo, run.Args.InputImage,
                            run.Args.OutputImage, run.Step.InputSamples, Header.SamplesPerTrace,
                            run.Trace.data());
        if (run.Args.Cancel) return;
      }
      ++output;
    }
  }
}

// Every listed file must hold at least the input's traces.
void StackProfiles(TMergeRun& run) {
  const std::size_t files = run.Files.Count();
  const std::int32_t traces = run.Files.Probe(0).Traces;
  // Checked before the first write. Traces beyond the input's count are not read.
  for (std::size_t j = 1; j < files; ++j)
    if (run.Files.Probe(j).Traces < traces) {
      Refuse(run.Args.Cancel, kDifferentFilesMessage);
      return;
    }
  std::vector<float> sum(static_cast<std::size_t>(kMaxSamples) + 1);
  const std::int32_t ns = Header.SamplesPerTrace;
  for (std::int32_t k = 1; k <= traces && !run.Full(); ++k) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    TTraceHeaderRecord first{};
    for (std::size_t j = 0; j < files; ++j) {
      if (!ReadOf(run, j)) return;
      // Later reads replace the header in TraceIo, so the input's is kept and put back before the
      // averaged trace is written.
      if (j == 0) first = TraceIo.TraceHeader();
      for (std::int32_t i = 1; i <= ns; ++i)
        sum[static_cast<std::size_t>(i)] += run.Trace[static_cast<std::size_t>(i)];
    }
    // The divisor is the number of files: values 3, 6 and 0 give 3.
    for (std::int32_t i = 1; i <= ns; ++i)
      run.Trace[static_cast<std::size_t>(i)] = sum[static_cast<std::size_t>(i)] / static_cast<float>(files);
    TraceIo.TraceHeader() = first;
    WriteMerged(run, 0, first.Marker);
    ReportTraceProgress(k, run.Args.Cancel, run.Args.Memo, run.Args.InputImage, run.Args.OutputImage,
                        run.Step.InputSamples, Header.SamplesPerTrace, run.Trace.data());
    if (run.Args.Cancel) return;
  }
}

// Single traces listed at regular positions take their spacing as increment.
void TakeSingleTraceSpacing(const TSecondaryProfiles& files) {
  // Counts the listed files only. The input at index 0 takes no part, and fewer than two positions
  // give no spacing.
  const std::size_t n = files.Count() - 1;
  if (n < 2) return;
  for (std::size_t i = 1; i <= n; ++i)
    if (files.Probe(i).Traces != 1) return;
  // The mean spacing from first to last: starts at 10, 12 and 14 give 4 / 2 = 2. Each neighbouring
  // pair must then match it within a tenth of the present increment, or the header keeps its
  // value.
  const double step =
      (files.Probe(n).ProfileStart - files.Probe(1).ProfileStart) / static_cast<double>(n - 1);
  for (std::size_t i = 2; i <= n; ++i)
    if (std::fabs(files.Probe(i).ProfileStart - files.Probe(i - 1).ProfileStart - step) >
        0.1 * Header.TraceIncrement)
      return;
  // A list in descending order or at one single position gives no positive step and changes
  // nothing.
  if (step > 0) Header.TraceIncrement = static_cast<float>(step);
}

void StartProgress(std::size_t files) {
  ProcessingStatus.ProgressBar1.SetMax(static_cast<std::int32_t>(files) + 1);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
}

void FinishMerge(TMergeRun& run) {
  RecordAppliedStep(run.Args);
  if (!CommitStepOutput(run.Step)) run.Args.Cancel = true;
}

} // namespace

void MergeFiles(TTwoDStepArgs& args) {
  // Without a positive time increment the step does nothing and leaves Cancel untouched.
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop) || RefuseTooManySecondaryFiles(stop)) return;
  StartProgress(SecondaryFileList.size());
  if (RefuseTheInputListed(stop)) return;
  const auto files = OpenMergeFiles(SecondaryFileList, true, stop);
  // OpenMergeFiles has already shown the message and set stop.
  if (!files) return;
  // Must come before the merge, because FillGap uses Header.TraceIncrement as its grid spacing.
  TakeSingleTraceSpacing(*files);
  SetOutputDriveNumber();
  TMergeRun run{args, *files, {}};
  run.Read.assign(files->Count(), 0);
  if (!OpenStepFiles(run.Step, stop)) return;
  switch (args.Option1) {
  case kAttach:
  case kMergeInline:
    AttachOrInterleave(run, args.Option1);
    break;
  case k3DFiles:
  case k3DMeander:
    InterleaveLines(run, args.Option1);
    break;
  case kStack:
    StackProfiles(run);
    break;
  default:
    break;
  }
  if (TraceIo.OutputDataFileName.empty()) { // refused while running: nothing stays
    // Both files are closed before the scratch output is deleted. A plain cancel keeps the output
    // name and passes on to the code below.
    run.Step.Input.Close();
    run.Step.Output.Close();
    run.Step.Output.IOResult();
    platform::DeleteFile(run.Step.OutputScratchName);
    return;
  }
  // Interleaving n profiles puts n traces where one was, so two files at 0.5 give 0.25.
  if (args.Option1 == kMergeInline) Header.TraceIncrement /= static_cast<float>(files->Count());
  if (args.Option1 == kAttach) {
    double pMin = 1e300;
    for (std::size_t j = 0; j < files->Count(); ++j)
      pMin = std::min(pMin, files->Probe(j).ProfileStart);
    ProfileRange.ProfileStart = pMin;
    // The last trace lies Written - 1 increments past the start: 101 traces at 0.5 from 10 end at
    // 60. Zero traces put in by FillGap count as well.
    ProfileRange.ProfileEnd = (run.Written - 1) * static_cast<double>(Header.TraceIncrement) + pMin;
    SetProfileCoordinateRange(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  }
  // Hands the merged count to the step frame before FinishMerge commits the output.
  run.Step.Written = run.Written;
  FinishMerge(run);
}

namespace {

// The channel files of "merge in timedir.": the listed ones, or those named
// by a last digit before the extension.
std::vector<std::string> ChannelFiles(std::int32_t choice) {
  if (choice == 1) return SecondaryFileList;
  std::vector<std::string> found;
  const std::string& input = Header.DataFileNames[1];
  // Five characters are the channel digit, the dot and a three-letter extension.
  if (input.size() < 5) return found;
  // For an input LINE3.DAT the stem is LINE, and LINE0.DAT to LINE9.DAT are tried in that order.
  // The input is found by the same search, so the caller adds it only for the listed choice.
  const std::string stem = input.substr(0, input.size() - 5);
  const std::string extension = ExtractUpperExtension(input);
  for (int j = 0; j <= 9; ++j) {
    const std::string name = stem + std::to_string(j) + "." + extension;
    if (platform::FileExists(name)) found.push_back(platform::ResolveExisting(name));
  }
  return found;
}

} // namespace

namespace {

// The headers of the channel files, their sample total and whether they
// differ in increment, trace count or format; false (after the message)
// when one cannot be read.
bool ProbeChannels(const std::vector<std::string>& channels, std::vector<TProfileProbe>& probes,
                   bool& mismatch, std::int64_t& total, bool& stop) {
  for (const std::string& name : channels) {
    TProfileProbe p;
    if (!ProbeSecondaryFile(name, p)) {
      Refuse(stop, "error during opening second datafile " + name);
      return false;
    }
    if (!probes.empty()) {
      // Comparing with the file before is enough, as exact equality carries along the chain. Once
      // set, mismatch stays set.
      const TProfileProbe& q = probes.back();
      mismatch =
          mismatch || p.TraceIncrement != q.TraceIncrement || p.Traces != q.Traces || p.Format != q.Format;
    }
    total += p.Samples;
    probes.push_back(p);
  }
  return true;
}

// Output trace k: trace k of every channel one after another in time.
void MultiplexTraces(TMergeRun& run) {
  bool& stop = run.Args.Cancel;
  std::vector<float> out(static_cast<std::size_t>(kMaxSamples) + 1);
  // The first channel sets the number of output traces. A channel that ends earlier makes ReadOf
  // fail, which stops the run.
  const std::int32_t traces = run.Files.Probe(0).Traces;
  for (std::int32_t k = 1; k <= traces && !run.Full(); ++k) {
    std::fill(out.begin(), out.end(), 0.0f);
    std::size_t offset = 0;
    for (std::size_t j = 0; j < run.Files.Count() && !stop; ++j) {
      if (!ReadOf(run, j)) break;
      const std::size_t ns = static_cast<std::size_t>(run.Files.Probe(j).Samples);
      // Channels of 512 and 256 samples fill out[1..512] and out[513..768]. The caller has checked
      // that the total fits in kMaxSamples.
      std::copy_n(run.Trace.begin() + 1, ns, out.begin() + 1 + static_cast<std::ptrdiff_t>(offset));
      offset += ns;
    }
    // Also catches the break after a failed read, so a partly filled trace is not written.
    if (stop) return;
    TTraceHeaderRecord h{};
    // TraceIo holds the header of the channel read last, and the marker is taken from there.
    FillOutputHeaderRecord(h, run.Written + 1, TraceIo.TraceHeader().Marker);
    h.EnsembleNumber = 1;
    TraceIo.TraceHeader() = h;
    WriteStepOutputTrace(run.Step, out.data(), stop);
    if (stop) return;
    ++run.Written;
    ReportTraceProgress(k, stop, run.Args.Memo, run.Args.InputImage, run.Args.OutputImage,
                        run.Step.InputSamples, Header.SamplesPerTrace, out.data());
    if (stop) return;
  }
}

} // namespace

void MergeFilesInTimeDirection(TTwoDStepArgs& args) {
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  std::vector<std::string> channels = ChannelFiles(args.Option1);
  if (args.Option1 == 1) channels.insert(channels.begin(), Header.DataFileNames[1]);
  // For the listed choice the count includes the input just put in front.
  if (channels.size() > static_cast<std::size_t>(kMaxSecondaryFiles)) {
    platform::ShowError("number of chosen lines exceeds max. number of " +
                        std::to_string(kMaxSecondaryFiles));
    stop = true;
    return;
  }
  std::vector<TProfileProbe> probes;
  bool mismatch = false;
  std::int64_t total = 0;
  // If the search by digit finds no file, the step ends here without a message and without setting
  // stop.
  if (!ProbeChannels(channels, probes, mismatch, total, stop) || probes.empty()) return;
  TSecondaryProfiles files(probes);
  for (std::size_t i = 0; i < files.Count(); ++i)
    if (!files.TestOpen(i)) {
      Refuse(stop, "error during opening second datafile " + files.Probe(i).DataFile);
      return;
    }
  // The total is summed in 64 bits and tested before it is narrowed into the header below.
  if (total > kMaxSamples) {
    Refuse(stop, "max. number of samples " + std::to_string(kMaxSamples) + " reached");
    return;
  }
  // Differing channels only bring up a warning; the merge goes on.
  if (mismatch) platform::ShowWarning(kDifferentFilesMessage);
  SetOutputDriveNumber();
  // Output traces are as long as all channels together, so 512 and 256 samples make 768.
  Header.SamplesPerTrace = static_cast<std::int32_t>(total);
  TMergeRun run{args, files, {}};
  run.Read.assign(files.Count(), 0);
  if (!OpenStepFiles(run.Step, stop)) return;
  MultiplexTraces(run);
  FinishMerge(run);
}

void AddProfileMergeRoutines(TTwoDRoutineTable& table) {
  table.Routines["MergeFiles"] = MergeFiles;
  table.Routines["MergeFilesInTimeDirection"] = MergeFilesInTimeDirection;
}
