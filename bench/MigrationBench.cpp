// The migrations side by side with the plain copy of the same section, on
// 1000 traces x 1001 samples of two point diffractors (4 ms, 12.5 m,
// 2000 m/s, at 1 and 2 s under traces 333 and 667): "Kirchhoff migration" and "diffraction stack" over the
// whole aperture (width 2001) and at width 127, the per-point travel times of the "topography migration" on
// flat ground at width 127, "Kirchhoff 2D-veloc" from a constant raster at width 127, "FD-migration" and "fk
// migration (Stolt)". Each row is the median of interleaved runs; the table gives seconds and the ratio to
// the copy (read every record, write it under a scratch name, commit it with its parameter file, as every
// step ends), once with one worker thread and once with one per core, the second table with the ratio to the
// first.
//
//   MigrationBench [runs] [workers] [step]
// (default 1 run; workers: of the second table, 0 or none one per core;
// every row, or with a step the copy and the rows whose name holds it)
#include "BenchProfile.h"
#include "BenchProject.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/ProcessorCores.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/TraceLoopWorkers.h"
#include "processing/VelocityFile2D.h"
#include "datafile/ProjectTree.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kTraces = 1000;
constexpr int kSamples = 1001;
constexpr double kDt = 4, kDx = 12.5, kVelocity = 2; // ms, m, m/ms

// Two point diffractors, at trace 333 and 1000 m and at trace 667 and 2000 m;
// 25 Hz Ricker wavelets.
float TwoDiffractors(int t, int i) {
  double s = 0;
  for (const auto& [trace, depth] : {std::pair{333, 1000.0}, {667, 2000.0}}) {
    const double x = (t - trace) * kDx, arrival = 2 * std::sqrt(depth * depth + x * x) / kVelocity;
    const double a = 3.14159265 * 0.025 * ((i - 1) * kDt - arrival);
    s += 1000 * (1 - 2 * a * a) * std::exp(-a * a);
  }
  return static_cast<float>(s);
}

bool WriteSections(const TBenchProject& project) {
  const auto write = [](const std::string& name, const std::function<float(int, int)>& value) {
    if (!WriteBenchProfile(name, kTraces, kSamples, [&](int t) {
          for (int i = 1; i <= kSamples; ++i)
            TraceIo.TraceSamples[static_cast<std::size_t>(i)] = value(t, i);
        }))
      return false;
    // The increments of this section, in ms and m: velocities in m/s.
    Header.TimeIncrement = static_cast<float>(kDt);
    Header.TraceIncrement = static_cast<float>(kDx);
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    return WriteFileHeaderRecord(false);
  };
  return write(project.File("ROHDATA/LINE1.DAT"), TwoDiffractors) &&
         write(DefaultVelocityFile2DName(), [](int, int) { return static_cast<float>(kVelocity); }) &&
         write(project.File("ROHDATA/VEL.DAT"), [](int, int) { return 2000.0f; });
}

void LoadLine(const TBenchProject& project) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = project.File("ROHDATA/LINE1.DAT");
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
}

bool CopySection(const TBenchProject& project) {
  LoadLine(project);
  return CopyProfileCommitted(Header.DataFileNames[1], project.File("PROCDATA/COPY.DAT"));
}

struct TStepSetup {
  std::string Name;
  int Option2 = 0, Option4 = 0;
  float Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0;
};

bool RunMigration(const TBenchProject& project, const TStepSetup& step) {
  LoadLine(project);
  StepGlobals = TStepGlobals{};
  StepGlobals.StepName = step.Name;
  StepGlobals.ProcessingLabel = 3;
  StepGlobals.StepOption2 = step.Option2;
  StepGlobals.StepOption4 = step.Option4;
  StepGlobals.StepFilterValue1 = step.Value1;
  StepGlobals.StepFilterValue2 = step.Value2;
  StepGlobals.StepFilterValue3 = step.Value3;
  StepGlobals.StepFilterValue4 = step.Value4;
  ProjectNameInputs.SecondDataFileName = project.File("ROHDATA/VEL.DAT");
  ProcessingStatus = TProcessingStatusChannel{};
  bool abort = false, found = false, ownScale = false;
  RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                nullptr);
  return found && !abort && !ProcessingStatus.CancelRequested;
}

struct TRow {
  const char* Name;
  std::function<bool(const TBenchProject&)> Run;
  std::vector<double> Seconds;
};

constexpr float kEnd = (kSamples - 2) * static_cast<float>(kDt);

std::vector<TRow> AllRows() {
  const auto step = [](TStepSetup s) { return [s](const TBenchProject& p) { return RunMigration(p, s); }; };
  return {
      {"copy through trace records", CopySection, {}},
      {"Kirchhoff migration, width 2001", step({"Kirchhoff migration", 0, 0, 2001, 2000, 0, kEnd}), {}},
      {"diffraction stack, width 2001", step({"diffraction stack", 0, 0, 2001, 2000, 0, kEnd}), {}},
      {"Kirchhoff migration, width 127", step({"Kirchhoff migration", 0, 0, 127, 2000, 0, kEnd}), {}},
      {"topography migration, width 127", step({"topography migration", 0, 2, 127, 2000, 0, kEnd}), {}},
      {"Kirchhoff 2D-veloc raster, 127", step({"Kirchhoff 2D-veloc", 2, 0, 127, 0, 0, kEnd}), {}},
      {"FD-migration", step({"FD-migration", 0, 0, 25}), {}},
      {"fk migration (Stolt)", step({"fk migration (Stolt)", 0, 0, 1, 2000, 0, 1e9f}), {}},
  };
}

std::vector<TRow> Rows(const std::string& filter) {
  std::vector<TRow> rows = AllRows();
  if (filter.empty()) return rows;
  std::vector<TRow> kept(rows.begin(), rows.begin() + 1);
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (std::string(rows[i].Name).find(filter) != std::string::npos) kept.push_back(rows[i]);
  return kept;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool Measure(const TBenchProject& project, std::vector<TRow>& rows, int runs) {
  for (int r = 0; r < runs; ++r)
    for (TRow& row : rows) {
      ::sync();
      const auto start = std::chrono::steady_clock::now();
      if (!row.Run(project)) {
        std::printf("%s failed: %s\n", row.Name, platform::Dialogs::LastText().c_str());
        return false;
      }
      row.Seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  return true;
}

void PrintTable(const std::vector<TRow>& rows, int workers, const std::vector<TRow>* single) {
  const double copy = Median(rows[0].Seconds);
  std::printf("\n%d worker(s)\n%-34s %9s %9s%s\n", workers, "step", "seconds", "/ copy",
              single ? "  / one worker" : "");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double s = Median(rows[i].Seconds);
    std::printf("%-34s %9.3f %9.1f", rows[i].Name, s, s / copy);
    if (single) std::printf("  %12.2f", s / Median((*single)[i].Seconds));
    std::printf("\n");
  }
}

} // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::string filter = argc > 3 ? argv[3] : "";
  platform::Dialogs::Reset();
  ResetTraceIoGlobals();
  TBenchProject project("migrationbench");
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  if (!WriteSections(project)) {
    std::printf("the sections were not written\n");
    return 1;
  }
  const int asked = argc > 2 ? std::atoi(argv[2]) : 0;
  const int cores = asked > 0 ? asked : platform::UsableProcessorCores();
  std::printf("%d traces x %d samples, 32-bit; median of %d interleaved runs; %d cores\n", kTraces, kSamples,
              runs, cores);
  std::vector<TRow> single = Rows(filter);
  SetTraceLoopWorkerCount(1);
  if (!Measure(project, single, runs)) return 1;
  PrintTable(single, 1, nullptr);
  std::vector<TRow> all = Rows(filter);
  SetTraceLoopWorkerCount(cores);
  if (!Measure(project, all, runs)) return 1;
  PrintTable(all, cores, &single);
  SetTraceLoopWorkerCount(0);
  return 0;
}
