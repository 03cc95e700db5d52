/*
 * Merges the input and the listed secondary files into one output, in one of two trace orders.
 * CombineFilesForCmp opens the sources before the step files and passes a TCombineRun to one of
 * the two loops, which move each trace through ReadCombined, OutputHeader and WriteCombined by way
 * of one shared sample buffer. A failed read or write ends the loop, and the step is then still
 * recorded and its output committed.
 */
#include "processing/CmpGather.h"

#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/OutputTraceHeader.h"
#include "processing/SecondaryFiles.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Upper limit of output traces. WriteCombined returns false once it is reached without setting
// Cancel, so the run ends there with the traces written so far.
constexpr std::int32_t kMaxCombinedTraces = 1048576;
enum TCombineMode : std::int32_t { kProfileAfterProfile = 0, kPositionByPosition = 1 };

// The input (file 0) and the listed files, each probed and test-opened.
std::unique_ptr<TSecondaryProfiles> OpenCombineFiles(bool& stop) {
  // The input takes index 0 with a probe made from the current header, so listed files start at
  // index 1.
  std::vector<TProfileProbe> probes{ProbeOfCurrentHeader(Header.DataFileNames[1])};
  for (const std::string& name : SecondaryFileList) {
    TProfileProbe p;
    if (!ProbeSecondaryFile(name, p)) {
      platform::ShowError("error during opening second datafile " + name);
      stop = true;
      return nullptr;
    }
    probes.push_back(p);
  }
  auto files = std::make_unique<TSecondaryProfiles>(std::move(probes));
  // Starts at 1: the input at index 0 is not test-opened here.
  for (std::size_t i = 1; i < files->Count(); ++i)
    if (!files->TestOpen(i)) {
      platform::ShowError("error during opening second datafile " + files->Probe(i).DataFile);
      stop = true;
      return nullptr;
    }
  return files;
}

// Args and Files are references, so both must outlive the run.
struct TCombineRun {
  TTwoDStepArgs& Args;
  TSecondaryProfiles& Files;
  TTwoDStepFiles Step;
  std::vector<float> Trace = std::vector<float>(kMaxSamples + 1, 0.0f);
};

bool ReadCombined(TCombineRun& run, std::size_t file, std::int32_t trace) {
  // Clearing first keeps samples of the previous trace out of any part that this read does not
  // fill.
  std::fill(run.Trace.begin(), run.Trace.end(), 0.0f);
  if (run.Files.Read(file, trace, run.Trace.data())) return true;
  TraceReadCutShort(run.Files.Probe(file).DataFile, trace);
  run.Args.Cancel = true;
  return false;
}

// Writes run.Trace (the input's sample count and format) with header h.
bool WriteCombined(TCombineRun& run, const TTraceHeaderRecord& h) {
  if (run.Step.Written >= kMaxCombinedTraces) return false;
  TraceIo.TraceHeader() = h;
  WriteStepOutputTrace(run.Step, run.Trace.data(), run.Args.Cancel);
  return !run.Args.Cancel;
}

// Call this anew for each trace, after the one before it was written: the number is Written + 1,
// and the marker is whatever the global trace header holds at that moment.
TTraceHeaderRecord OutputHeader(const TCombineRun& run) {
  TTraceHeaderRecord h{};
  FillOutputHeaderRecord(h, run.Step.Written + 1, TraceIo.TraceHeader().Marker);
  return h;
}

void ProfileAfterProfile(TCombineRun& run) {
  const std::size_t files = run.Files.Count();
  for (std::size_t j = 0; j < files; ++j) {
    run.Args.Memo.ReplaceLastLine("processing file no: " + std::to_string(j + 1) + " of " +
                                  std::to_string(files) + " files");
    ProcessingStatus.ProgressBar1.StepIt();
    ProcessingStatus.ProcessMessages();
    if (run.Args.Cancel) return;
    // Each file runs over its own trace count. Files of 3 and 2 traces give the file and trace
    // pairs 1/1, 1/2, 1/3, 2/1 and 2/2.
    for (std::int32_t k = 1; k <= run.Files.Probe(j).Traces; ++k) {
      if (!ReadCombined(run, j, k)) return;
      TTraceHeaderRecord h = OutputHeader(run);
      h.EnsembleNumber = static_cast<std::int32_t>(j) + 1;
      h.CmpSortNumbers[1] = static_cast<std::int32_t>(j) + 1;
      h.CmpSortNumbers[2] = k;
      if (!WriteCombined(run, h)) return;
    }
  }
}

void PositionByPosition(TCombineRun& run, bool keepHeaders) {
  const std::size_t files = run.Files.Count();
  // The input alone sets the number of positions, so surplus traces of a longer listed file are
  // left out.
  const std::int32_t traces = run.Files.Probe(0).Traces;
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadCombined(run, 0, k)) return;
    TTraceHeaderRecord h = OutputHeader(run);
    h.EnsembleNumber = 1;
    if (!keepHeaders) {
      h.CmpSortNumbers[2] = 1;
      h.CmpSortNumbers[1] = k;
      // With a trace increment of 0.5, a profile start of 10 and a source-receiver distance of 2,
      // position 3 gets shot 11, receiver 13 and CMP 12.
      h.ShotX = (k - 1) * static_cast<double>(Header.TraceIncrement) + ProfileRange.ProfileStart;
      h.ReceiverX = h.ShotX + Header.SRDistance;
      h.CmpX = h.ShotX + (h.ReceiverX - h.ShotX) * 0.5;
    }
    if (!WriteCombined(run, h)) return;
    for (std::size_t i = 1; i < files; ++i) {
      if (!ReadCombined(run, i, k)) return;
      TTraceHeaderRecord g = OutputHeader(run);
      if (keepHeaders) {
        g.EnsembleNumber = 1;
      } else {
        g.EnsembleNumber = g.CmpSortNumbers[2] = static_cast<std::int32_t>(i) + 1;
        g.ReceiverX = g.ShotX + run.Files.Probe(i).SRDistance;
        g.CmpX = g.ShotX + (g.ReceiverX - g.ShotX) * 0.5;
      }
      if (!WriteCombined(run, g)) return;
    }
    // Progress counts positions, not written traces, and comes once all files have delivered
    // theirs.
    ReportTraceProgress(k, run.Args.Cancel, run.Args.Memo, run.Args.InputImage, run.Args.OutputImage,
                        run.Step.InputSamples, Header.SamplesPerTrace, run.Trace.data());
    if (run.Args.Cancel) return;
  }
}

} // namespace

void CombineFilesForCmp(TTwoDStepArgs& args) {
  // Written as a negation so that a NaN increment is turned away too. The stop flag stays as it
  // was.
  if (!(Header.TimeIncrement > 0)) return;
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  args.Option1 = platform::Round32(args.FilterValue1);
  args.Option2 = platform::Round32(args.FilterValue2);
  args.Option3 = platform::Round32(args.FilterValue3);
  args.Option4 = platform::Round32(args.FilterValue4);
  if (RefuseTooManySecondaryFiles(stop)) return;
  const std::unique_ptr<TSecondaryProfiles> files = OpenCombineFiles(stop);
  if (!files) {
    TraceIo.OutputDataFileName.clear();
    return;
  }
  // ProfileAfterProfile steps the bar before it reads a file, so the extra unit keeps the bar
  // short of its end while the last file is read: with 3 files it stands at 3 of 4.
  ProcessingStatus.ProgressBar1.SetMax(static_cast<std::int32_t>(files->Count()) + 1);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  SetOutputDriveNumber();
  TCombineRun run{args, *files, {}};
  if (!OpenStepFiles(run.Step, stop)) return;
  if (args.Option1 == kProfileAfterProfile)
    ProfileAfterProfile(run);
  else if (args.Option1 == kPositionByPosition)
    PositionByPosition(run, args.Option2 != 0);
  // Also reached after a cancel or a cut-short read, and for an option 1 that selects neither
  // loop.
  RecordAppliedStep(args);
  if (!CommitStepOutput(run.Step)) stop = true;
}

void AddCmpGatherRoutines(TTwoDRoutineTable& table) {
  table.Routines["CombineFilesForCmp"] = CombineFilesForCmp;
}
