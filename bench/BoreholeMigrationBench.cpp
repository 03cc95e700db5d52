// The migration of borehole picks with 65,000 resampled points and 10,000
// picks of one class, against the bare ellipse evaluation of the same
// points and picks in the same run: the run's bookkeeping (resampling,
// turns, edge marks, correction, output) should stay within a small
// multiple of the n x picks evaluations it cannot avoid.
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "interpretation/BoreholeMigration.h"
#include "interpretation/PickExportsAscii.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One fixture, built on first use and outside the timed loops, supplies both benchmarks with the
// same picks and the same points along the hole. It writes the profile and the trajectory file to
// a temporary project and then fills the run parameters that name them. The baseline tests every
// point against every pick, 650 million evaluations, while the other benchmark hands the same
// picks to the full migration.
constexpr int kTraces = 6500;
constexpr int kResolution = 10; // 65,000 points
constexpr int kPicks = 10000;
constexpr int kSamples = 16;
constexpr double kVelocity = 0.1;

struct TFixture {
  // Must stay the first member: members are initialised in declaration order, and Data already
  // calls Project.File.
  TBenchProject Project{"boreholemigration"};
  std::string Data = Project.File("ROHDATA/HOLE.DAT");
  TotalLineGraphRecord Picks;
  std::int32_t Count = 0;
  TMigrationRun Run;
  std::vector<double> PointY;

  TFixture() {
    platform::Dialogs::EnableTestMode();
    WriteProfile();
    std::vector<std::string> hole;
    // Two trajectory lines, at 0 and 6500 in the second column with the other two columns zero,
    // describe a straight hole as long as the profile.
    for (int y : {0, kTraces})
      hole.push_back(std::string(48, ' ') + FixedField(0, 12, 3) + FixedField(y, 12, 3) +
                     FixedField(0, 10, 3));
    platform::WriteTextLines(Project.File("HOLE.TRJ"), hole);
    for (int j = 0; j < kPicks; ++j) {
      TPickRecord p{};
      // Spreads the picks evenly over traces 1 to 6499, so some traces carry two. The largest
      // product, 9999 x 6499, still fits an int.
      p.TraceNo = 1 + j * (kTraces - 1) / kPicks;
      p.Distance = p.TraceNo - 1;
      // Two-way time to a reflector whose distance swings between 2 and 4, so times lie between 40
      // and 80; pick 0 gets 60.
      p.Time = 2 * (3 + std::sin(j * 0.01)) / kVelocity;
      p.Code = 1;
      AppendPick(Picks, Count, p);
    }
    Run.Velocity = static_cast<float>(kVelocity);
    Run.Resolution = kResolution;
    // The range holds just code 1, the code given to every pick above.
    Run.MinCode = Run.MaxCode = 1;
    Run.AllCodes = true;
    Run.TrajectoryFile = Project.File("HOLE.TRJ");
    Run.ResampledFile = Project.File("emrbohr.txt");
    Run.OutputFile = Project.File("OUT.VMZ");
    Run.TraceIncrement = 1;
    Run.TraceCount = kTraces;
    // The baseline's points lie 0.1 apart from 0 to 6499.9, matching ten points per trace at a
    // trace increment of 1.
    for (int i = 0; i < kTraces * kResolution; ++i)
      PointY.push_back(i * 1.0 / kResolution);
  }

  void WriteProfile() {
    Header = THeaderGlobals{};
    Header.SamplesPerTrace = kSamples;
    Header.TraceCount = kTraces;
    Header.TimeIncrement = 1;
    Header.TraceIncrement = 1;
    Header.DataFormatCode = 3;
    // WriteFileHeaderRecord takes no file name, so the name has to be in Header before it is
    // called.
    Header.OutputParameterFileName = ParameterFileNameOf(Data);
    Header.FourthParameterFileName = Header.OutputParameterFileName;
    platform::TBinaryFile file(Data);
    file.Create(TraceRecordLength());
    bool failed = false;
    for (int t = 1; t <= kTraces && !failed; ++t) {
      TraceIo.TraceHeaderRecord = TTraceRecord16{};
      TraceIo.TraceHeader().TraceNumber = t;
      WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, Data,
                       TraceRecordLength(), failed);
    }
    file.Close();
    WriteFileHeaderRecord(false);
    HeaderState.SavedSamples = kSamples;
  }
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

void BM_BareEllipseEvaluation(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    double best = 0;
    for (const double y : f.PointY)
      for (std::int32_t k = 1; k <= f.Count; ++k) {
        // Picks are numbered from 1, hence the loop from 1 to Count inclusive.
        const TPickRecord& p = PickAt(f.Picks, k);
        // Keeping the maximum makes the result depend on every evaluation, so none can be
        // optimised away.
        best = std::max(best, EllipseHeightAt(std::fabs(p.Distance - y), p.Time, 0, kVelocity));
      }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_BareEllipseEvaluation)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MigrateBoreholePicks(benchmark::State& state) {
  TFixture& f = Fixture();
  for (auto _ : state) {
    bool error = false;
    MigrateBoreholePicks(f.Count, f.Picks, f.Data, f.Run, error);
    benchmark::DoNotOptimize(error);
  }
  // A dialog text on record marks the benchmark as failed and becomes its message.
  if (!platform::Dialogs::Shown().empty()) state.SkipWithError(platform::Dialogs::LastText().c_str());
}
BENCHMARK(BM_MigrateBoreholePicks)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
