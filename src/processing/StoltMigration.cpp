#include "processing/StoltMigration.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/Fk3DArray.h"
#include "processing/FkFilterStep.h"
#include "processing/FkWorkArray.h"
#include "processing/SemblanceSection.h"
#include "processing/StoltMapping.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kMaxEnsembles = 65000;

struct TRun {
  std::int32_t First, Last;
};

// Consecutive traces of one ensemble number; false (with the message) for
// more than 65000 of them.
bool FindEnsembles(platform::TBinaryFile& in, std::int32_t inputSamples, std::vector<TRun>& runs,
                   std::int32_t& longest) {
  runs.clear();
  longest = 0;
  std::int64_t current = 0;
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    Seek64(in, t - 1);
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), inputSamples);
    if (TraceReadCutShort(Header.DataFileNames[1], t)) return false;
    const std::int64_t number = TraceIo.TraceHeader().EnsembleNumber;
    if (runs.empty() || number != current) {
      if (static_cast<std::int32_t>(runs.size()) == kMaxEnsembles) {
        platform::ShowErrorOk("number of ensembles too big");
        return false;
      }
      runs.push_back({t, t});
      current = number;
    } else {
      runs.back().Last = t;
    }
    longest = std::max(longest, runs.back().Last - runs.back().First + 1);
  }
  return true;
}

// The refusals both steps share; true when the step may run.
bool MayMigrate(bool& stop) {
  stop = false;
  if (RefuseOutputOverInput(stop)) return false;
  if (Header.StartTime != 0) {
    platform::ShowErrorOk("start time within fileheader must be 0");
    stop = true;
    return false;
  }
  if (!(StoltVelocity() > 0)) {
    platform::ShowErrorOk("velocity smaller/equal 0");
    stop = true;
    return false;
  }
  return true;
}

// The time samples of the transform: the scaling factor times the trace,
// but at least twice the trace. The mapping stretches every frequency
// upward, which in time pulls late energy later still; a transform no
// longer than the trace wraps it round to the top of the section, where it
// stays unfocused. Twice the trace leaves room for all of it. Where the
// doubled length would exceed the largest transform the fk array takes (the
// reader pads to a power of two), that largest one is the floor, or the
// trace itself where it is longer still.
std::int32_t TransformSamples(float scaling) {
  const std::int64_t samples = Header.SamplesPerTrace;
  const std::int64_t n = platform::Round(samples * static_cast<double>(scaling));
  const std::int64_t floor = 2 * samples <= kMaxFkPaddedCount ? 2 * samples
                                                              : std::max<std::int64_t>(samples, kMaxFkPaddedCount);
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(n, std::min<std::int64_t>(floor, kMaxSamples), kMaxSamples));
}

float* WorkTrace(TTwoDStepArgs& args, std::unique_ptr<TSampleArray>& own) {
  if (args.WorkTrace) return args.WorkTrace;
  own = std::make_unique<TSampleArray>();
  return own->data();
}

void Abandon(TTwoDStepFiles& files) {
  files.Input.Close();
  files.Input.IOResult();
  files.Output.Close();
  files.Output.IOResult();
  std::error_code ec;
  std::filesystem::remove(files.OutputScratchName, ec);
}

// Migrates traces F..G into FkWorkArray; false when stopped.
bool MigrateSection(TTwoDStepArgs& args, const TRun& r, std::int32_t samples, std::int32_t& nx,
                    std::int32_t& nt) {
  bool& stop = args.Cancel;
  float maxAmplitude = 0, df = 0, dk = 0, dt = 0;
  TFkArray& a = FkWork.FkWorkArray;
  // The forward transform, the mapping and the inverse transform, with the
  // column work of each block of columns in one sweep.
  const TFkColumnMap map = StoltColumnMap();
  ReadSectionIntoFkArray(r.First, r.Last, 1, samples, 0, maxAmplitude, df, dk, dt, nx, nt, a, stop, args.Memo,
                         FkFilterStep.FkSectionTaper, kFkReadMigrationUnits, &map);
  if (stop) return false;
  return !stop;
}

// Traces written from the array in blocks: the rows are read across the
// block's columns (whole cache lines) instead of one value per row.
constexpr std::int32_t kOutputBlock = 16;

// The real parts of trace positions first..first+15 (from 0, those below
// nx), rows 1..rows, into block as kOutputBlock runs of rows values.
void TakeMigratedTraces(const TFkArray& a, std::int32_t first, std::int32_t nx, std::int32_t rows,
                        std::vector<float>& block) {
  block.resize(static_cast<std::size_t>(kOutputBlock) * static_cast<std::size_t>(rows));
  const std::int32_t count = std::max(std::min(kOutputBlock, nx - first), 0);
  for (std::int32_t i = 1; i <= rows; ++i) {
    PrefetchRowPart(a, i + kFkRowsAhead, 2 * first + 1, 2 * count);
    const float* row = a.Row(i) + 2 * first;
    for (std::int32_t k = 0; k < count; ++k)
      block[static_cast<std::size_t>(k) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(i - 1)] =
          row[2 * k];
  }
}

} // namespace

void StoltMigration(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  if (!MayMigrate(stop)) return;
  TTwoDStepFiles files;
  SetOutputDriveNumber();
  std::vector<TRun> runs;
  std::int32_t longest = 0;
  {
    platform::TBinaryFile in(Header.DataFileNames[1]);
    if (!in.OpenRead(TraceRecordLength())) {
      in.IOResult();
      platform::ShowErrorOk("error during assigning inputfile " + Header.DataFileNames[1]);
      stop = true;
      return;
    }
    bool found = true;
    if (args.Option1 == 1)
      found = FindEnsembles(in, Header.SamplesPerTrace, runs, longest);
    else
      runs.push_back({1, Header.TraceCount});
    in.Close();
    in.IOResult();
    if (!found) {
      stop = true;
      return;
    }
  }
  if (!OpenStepFiles(files, stop)) return;
  std::unique_ptr<TSampleArray> own;
  float* out = WorkTrace(args, own);
  const std::int32_t samples = Header.SamplesPerTrace;
  const std::int32_t transformSamples = TransformSamples(args.FilterValue1);
  const double dt = Header.TimeIncrement, t0 = Header.StartTime;
  const std::int64_t i1 = std::max<std::int64_t>(platform::Round((args.FilterValue3 - t0) / dt), 1);
  const std::int64_t i2 = std::min<std::int64_t>(platform::Round((args.FilterValue4 - t0) / dt), samples);
  TFkArray& a = FkWork.FkWorkArray;
  std::vector<float> migratedBlock;
  std::int32_t ensemble = 0;
  for (TRun r : runs) {
    ++ensemble;
    r.First = std::max(r.First, 1);
    r.Last = std::min(r.Last, Header.TraceCount);
    if (args.Option1 == 1) {
      args.Memo.Add("processing ensemble no: " + std::to_string(ensemble) + " of " +
                    std::to_string(runs.size()) + " ensembles");
      ++ProcessingStatus.StatusMemoLine;
    }
    ProcessingStatus.ProgressBar1.SetMax(r.Last);
    ProcessingStatus.ProgressBar1.SetStep(50);
    std::int32_t nx = 0, nt = 0;
    const bool single = r.First == r.Last;
    if (!single && !MigrateSection(args, r, transformSamples, nx, nt)) {
      a.Release();
      Abandon(files);
      return;
    }
    const std::int32_t rows = single ? 0 : std::min(samples, nt);
    for (std::int32_t u = r.First; u <= r.Last; ++u) {
      if (!ReadStepInputTrace(files, u)) {
        stop = true;
        break;
      }
      const float* in = TraceIo.TraceSamples.data();
      const std::int32_t position = u - r.First;
      const std::int32_t column = 2 * position + 1;
      if (position % kOutputBlock == 0 && rows > 0) TakeMigratedTraces(a, position, nx, rows, migratedBlock);
      const float* migratedTrace = migratedBlock.data() + static_cast<std::size_t>(position % kOutputBlock) * rows;
      // Samples i1..i2 (within the transform's rows) are the migrated ones,
      // the others the input's.
      const bool inside = !single && column <= 2 * nx;
      const std::int32_t from = static_cast<std::int32_t>(std::min<std::int64_t>(i1, samples + std::int64_t{1}));
      const std::int32_t to =
          inside ? static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>({i2, nt, samples}), 0)) : 0;
      std::copy(in + 1, in + samples + 1, out + 1);
      if (from <= to) std::copy(migratedTrace + (from - 1), migratedTrace + to, out + from);
      WriteStepOutputTrace(files, out, stop);
      ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage,
                          files.InputSamples, samples, out);
      if (stop) break;
    }
    if (stop) break;
  }
  a.Release();
  EditValueTable.EditValueCount = 0;
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

namespace {

// "3D-semblance" of the input into the output names, its step appended to
// the history. False when it did not complete.
bool RunSemblance(TTwoDStepArgs& args) {
  TTwoDStepArgs s{args.Cancel,       "3D-semblance",    0, 1,        1, 1, args.FilterValue2,
                  args.FilterValue3, args.FilterValue4, 0, args.Memo};
  s.WorkTrace = args.WorkTrace;
  const std::int32_t format = Header.DataFormatCode;
  SemblanceSection(s);
  const bool done = !args.Cancel && !Header.OutputParameterFileName.empty();
  // The migrated traces keep the input's format.
  Header.DataFormatCode = format;
  return done;
}

// The semblance section lives beside the project as "DUMMYDA1" while the
// migration reads it, so that the output's name is only ever given to the
// migrated result; it is gone when the step ends, however it ends.
struct TSemblanceScratch {
  std::string Data = platform::JoinPath(Settings.ProjectDirectory, "DUMMYDA1.DAT");
  std::string Parameters = platform::JoinPath(Settings.ProjectDirectory, "DUMMYDA1.PAR");
  ~TSemblanceScratch() {
    std::error_code ec;
    std::filesystem::remove(Data, ec);
    std::filesystem::remove(Parameters, ec);
  }
};

struct TVolumeCursor {
  std::int32_t X = 0, Y = 1;
  std::int64_t Ensemble = 0;
  void Next(std::int32_t trace, std::int64_t number) {
    if (trace == 1 || number == Ensemble) {
      ++X;
    } else {
      X = 1;
      ++Y;
    }
    Ensemble = number;
  }
};

} // namespace

void StoltMigration3D(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  if (!MayMigrate(stop)) return;
  SetOutputDriveNumber();
  ProcessingStatus.ProgressBar1.SetMax(Header.TraceCount);
  ProcessingStatus.ProgressBar1.SetStep(50);
  args.Memo.Add("check data");
  ++ProcessingStatus.StatusMemoLine;
  const bool weighted = args.Option2 == 1;
  TSemblanceScratch scratch;
  const std::string& semblance = scratch.Data;
  if (weighted) {
    const std::string output = TraceIo.OutputDataFileName, parameters = Header.OutputParameterFileName;
    TraceIo.OutputDataFileName = scratch.Data;
    Header.OutputParameterFileName = scratch.Parameters;
    const bool done = RunSemblance(args);
    TraceIo.OutputDataFileName = output;
    Header.OutputParameterFileName = parameters;
    if (!done) {
      stop = true;
      return;
    }
  }
  std::vector<TRun> lines;
  std::int32_t longest = 0;
  {
    platform::TBinaryFile in(Header.DataFileNames[1]);
    if (!in.OpenRead(TraceRecordLength())) {
      in.IOResult();
      platform::ShowErrorOk("error during assigning inputfile " + Header.DataFileNames[1]);
      stop = true;
      return;
    }
    const bool found = FindEnsembles(in, Header.SamplesPerTrace, lines, longest);
    in.Close();
    in.IOResult();
    if (!found) {
      stop = true;
      return;
    }
  }
  args.Option3 = 1;
  args.Option4 = TransformSamples(args.FilterValue1);
  float maxAmplitude = 0, df = 0, dkx = 0, dky = 0, dt = 0;
  std::int32_t nt = 0, nx = 0, ny = 0;
  TFk3DArray& a = Fk3D.FK3DArray;
  ReadVolumeIntoFkArray3D(1, args.Option4, 1, longest, 1, static_cast<std::int32_t>(lines.size()), 0,
                          maxAmplitude, df, dkx, dky, dt, nt, nx, ny, stop, args.Memo,
                          FkFilterStep.FkSectionTaper, kFkReadMigrationUnits);
  if (!stop) {
    MigrateStolt3DPerKy(nt, nx, ny, dt, dkx, dky, df, args.Memo);
    stop = ProcessingStatus.CancelRequested;
  }
  if (!stop) TransformFkArray3DInverse(maxAmplitude, nt, nx, ny, args.Memo, stop, false);
  if (stop) {
    a.Release();
    return;
  }

  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) {
    a.Release();
    return;
  }
  // The semblance section is read trace by trace beside the input.
  platform::TBinaryFile weights(semblance);
  std::int32_t weightLength = 0;
  if (weighted) {
    const std::int32_t format = Header.DataFormatCode;
    Header.DataFormatCode = 1;
    weightLength = TraceRecordLength();
    Header.DataFormatCode = format;
    if (!weights.OpenRead(weightLength)) {
      weights.IOResult();
      platform::ShowErrorOk("error during assigning inputfile " + semblance);
      a.Release();
      Abandon(files);
      stop = true;
      return;
    }
  }
  std::vector<float> weight(static_cast<std::size_t>(kMaxSamples) + 1, 1.0f);
  std::unique_ptr<TSampleArray> own;
  float* out = WorkTrace(args, own);
  const std::int32_t samples = Header.SamplesPerTrace;
  TVolumeCursor cursor;
  for (std::int32_t t = 1; t <= Header.TraceCount; ++t) {
    if (weighted) {
      const std::int32_t format = Header.DataFormatCode;
      Header.DataFormatCode = 1;
      ReadTraceRecord(weights, weight.data(), samples);
      Header.DataFormatCode = format;
      if (TraceReadCutShort(semblance, t)) {
        stop = true;
        break;
      }
    }
    if (!ReadStepInputTrace(files, t)) {
      stop = true;
      break;
    }
    cursor.Next(t, TraceIo.TraceHeader().EnsembleNumber);
    const bool inside = cursor.X <= nx && cursor.Y <= ny;
    for (std::int32_t i = 1; i <= samples; ++i) {
      const float m = inside && i <= nt ? a(i, cursor.X, 2 * cursor.Y - 1) : 0.0f;
      out[i] = weighted ? m * weight[static_cast<std::size_t>(i)] : m;
    }
    WriteStepOutputTrace(files, out, stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, files.InputSamples,
                        samples, out);
    if (stop) break;
  }
  if (weighted) {
    weights.Close();
    weights.IOResult();
  }
  a.Release();
  EditValueTable.EditValueCount = 0;
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

void AddStoltMigrationRoutines(TTwoDRoutineTable& table) {
  table.Routines["StoltMigration"] = [](TTwoDStepArgs& a) { StoltMigration(a); };
  table.Routines["StoltMigration3D"] = [](TTwoDStepArgs& a) { StoltMigration3D(a); };
}
