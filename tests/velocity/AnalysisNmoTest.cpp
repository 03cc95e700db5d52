// The NMO correction and stack of the velocity-analysis window against an
// ensemble numpy computed from the hyperbolas of three reflectors, and the
// edge cases of the correction: single and two-trace stacks, a stop at a
// layer without velocity, centimetre depths, the VSP corridor.
#include "VelocityTestProject.h"

#include "platform/FileFaults.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "processing/TraceLoopWorkers.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisNmo.h"
#include "velocity/VectorLoops.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace velocitytest;
using platform::Dialogs;

namespace {

class AnalysisNmoTest : public VelocityProject {
protected:
  std::vector<double> offsets;
  std::vector<std::vector<float>> gather; // [trace][1..ns]
  struct TEvent {
    double t0, vrms, amplitude;
  };
  std::vector<TEvent> events;
  int ns = 0;

  void SetUp() override {
    VelocityProject::SetUp();
    AnalysisModel = TAnalysisModelGlobals{};
    AnalysisNmo = TAnalysisNmoGlobals{};
    VelocityFunctions.ModelNodeVelocity = {};
    Dialogs::Reset();
  }
  bool MakeEnsemble() {
    const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/velocity/nmo_ensemble.py";
    if (std::system(("/usr/bin/python3 " + script + " " + dir.str() + " 2>/dev/null").c_str()) != 0) return false;
    std::ifstream in(dir.file("gather.txt"));
    int n = 0;
    in >> n >> ns;
    for (int t = 0; t < n; ++t) {
      double x = 0;
      in >> x;
      offsets.push_back(x);
      gather.emplace_back(static_cast<std::size_t>(ns) + 1, 0.0f);
      for (int i = 1; i <= ns; ++i) in >> gather.back()[static_cast<std::size_t>(i)];
    }
    std::ifstream ex(dir.file("expected.txt"));
    TEvent e{};
    while (ex >> e.t0 >> e.vrms >> e.amplitude) events.push_back(e);
    return n == 48 && events.size() == 3;
  }
  // The ensemble as a profile: trace t at position (t - 1) x 25, the shot at
  // -25 so that offsets are 25 .. 1200 m.
  // One layer of velocity v from 0 to 1000 m.
  static void OneLayer(float v) {
    NodeDepth(1) = 0;
    NodeDepth(2) = 1000;
    NodeVelocity(1) = NodeVelocity(2) = v;
    AnalysisModel.ModelNodeCount = 1;
  }
  std::string WriteEnsemble(const std::vector<std::vector<float>>& traces, float increment = 25, double start = 0) {
    testsupport::TSyntheticProfile p;
    p.StartTime = start;
    p.Folder = dir.str() + "/ROHDATA";
    p.Name = "CMP_0001.DAT";
    p.Traces = static_cast<int>(traces.size());
    p.Samples = static_cast<int>(traces[0].size()) - 1;
    p.TraceIncrement = increment;
    p.TimeIncrement = 4;
    const auto g = traces;
    p.Sample = [g](int t, int i) { return g[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(i)]; };
    p.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
    };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    AnalysisModel.AnalysisShotPosition = -increment;
    AnalysisModel.AnalysisFirstTrace = 1;
    AnalysisModel.AnalysisLastTrace = p.Traces;
    return file;
  }
  void LoadModel() {
    AnalysisModel.VelocityModelFileName = dir.file("ROHDATA/CMP_0001.VEL");
    ResetOrLoadModel(true, -1);
    ASSERT_EQ(AnalysisModel.ModelNodeCount, 7);
  }
  static int PeakNear(const std::vector<float>& s, double t0, int halfWidth = 6) {
    const int c = static_cast<int>(std::lround(t0 / 4)) + 1;
    int best = c;
    for (int i = c - halfWidth; i <= c + halfWidth; ++i)
      if (i >= 1 && i < static_cast<int>(s.size()) && s[static_cast<std::size_t>(i)] > s[static_cast<std::size_t>(best)]) best = i;
    return best;
  }
};

TEST_F(AnalysisNmoTest, CorrectedEnsembleAndStackAgreeWithTheHyperbolas) {
  if (!MakeEnsemble()) GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the synthetic ensemble";
  const std::string file = WriteEnsemble(gather);
  LoadModel();
  ASSERT_TRUE(ApplyNmoCorrection(file, true));
  EXPECT_EQ(AnalysisNmo.ProcessedTraces, 48);
  const auto nmo = testsupport::ReadSyntheticProfile(NmoCorrectedEnsembleFile(), true);
  ASSERT_EQ(nmo.size(), 48u);
  EXPECT_EQ(Header.XAxisName, "normal moveout");
  // Every event's peak lies within a sample of its t0 on every trace.
  for (std::size_t t = 0; t < nmo.size(); ++t)
    for (const TEvent& e : events)
      EXPECT_NEAR(PeakNear(nmo[t].Samples, e.t0), e.t0 / 4 + 1, 1) << "trace " << t << " offset " << offsets[t]
                                                                   << " event " << e.t0;
  // The stack trace peaks at each t0 with at least 0.9 of the zero-offset amplitude.
  for (const TEvent& e : events) {
    const int peak = PeakNear(AnalysisNmo.TraceSamples2, e.t0);
    EXPECT_NEAR(peak, e.t0 / 4 + 1, 1) << e.t0;
    EXPECT_GE(AnalysisNmo.TraceSamples2[static_cast<std::size_t>(peak)], 0.9 * e.amplitude) << e.t0;
  }
}

TEST_F(AnalysisNmoTest, SingleAndTwoTraceStacksAndAVelocityStop) {
  std::vector<std::vector<float>> traces(3, std::vector<float>(101, 0.0f));
  for (int t = 0; t < 3; ++t)
    for (int i = 1; i <= 100; ++i) traces[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = float(std::sin(0.1 * i * (t + 1)));
  const std::string file = WriteEnsemble(traces, 0.0001f);
  OneLayer(2000);
  AnalysisModel.AnalysisShotPosition = 0;
  // One trace: the stack is that (practically zero-offset) trace.
  AnalysisModel.AnalysisFirstTrace = AnalysisModel.AnalysisLastTrace = 2;
  ASSERT_TRUE(ApplyNmoCorrection(file, false));
  for (int i = 1; i <= 100; ++i)
    EXPECT_FLOAT_EQ(AnalysisNmo.TraceSamples2[static_cast<std::size_t>(i)], traces[1][static_cast<std::size_t>(i)]) << i;
  // Two traces: their sum (twice their mean).
  AnalysisModel.AnalysisFirstTrace = 1;
  ASSERT_TRUE(ApplyNmoCorrection(file, false));
  EXPECT_EQ(AnalysisNmo.ProcessedTraces, 2);
  for (int i = 1; i <= 100; ++i)
    EXPECT_NEAR(AnalysisNmo.TraceSamples2[static_cast<std::size_t>(i)],
                traces[0][static_cast<std::size_t>(i)] + traces[1][static_cast<std::size_t>(i)], 1e-5) << i;
  // A full disk while the corrected traces go out: no success, nothing of
  // DUMMY.DAT, nor of the neighbours' stacks.
  platform::faults::SetFaultHook(
      [](platform::faults::TFileOp op, const std::string&) { return op == platform::faults::TFileOp::DataWrite; });
  EXPECT_FALSE(ApplyNmoCorrection(file, true));
  EXPECT_FALSE(platform::FileExists(NmoCorrectedEnsembleFile()));
  EXPECT_FALSE(StackAdjacentEnsembles({file, file}));
  EXPECT_FALSE(platform::FileExists(AdjacentStackFile()));
  platform::faults::SetFaultHook({});
  // A written correction first, then a layer without velocity: "velocity
  // <= 0", and nothing of the unfinished DUMMY.DAT stays.
  ASSERT_TRUE(ApplyNmoCorrection(file, true));
  ASSERT_TRUE(platform::FileExists(NmoCorrectedEnsembleFile()));
  NodeVelocity(1) = NodeVelocity(2) = 0;
  EXPECT_FALSE(ApplyNmoCorrection(file, true));
  EXPECT_EQ(Dialogs::LastText(), "velocity <= 0");
  EXPECT_FALSE(platform::FileExists(NmoCorrectedEnsembleFile()));
  EXPECT_FALSE(platform::FileExists(dir.file("DUMMY.PAR")));
  EXPECT_TRUE(AnalysisNmo.NmoCorrectedFileName.empty());
}

TEST_F(AnalysisNmoTest, CentimetreDepthsSwitchLayersAtAHundredthOfTheDepth) {
  // Two layers, 100 m (10000 cm) at 1000 m/s over 3000 m/s: the reflector at
  // t0 = 200 ms. One trace at 600 m offset: the NMO time follows the first
  // layer's velocity down to 200 ms and the RMS of both below.
  std::vector<std::vector<float>> traces(1, std::vector<float>(201, 0.0f));
  const double x = 600;
  const auto tOf = [x](double t0, double v2) { return std::sqrt(t0 * t0 + x * x / v2); };
  // A spike on the hyperbola of the t0 = 400 ms sample (sample 101).
  const double rms2 = (1.0 * 1.0 * 200 + 3.0 * 3.0 * 200) / 400; // (m/ms)^2
  const int spike = static_cast<int>(std::lround(tOf(400, rms2) / 4)) + 1;
  traces[0][static_cast<std::size_t>(spike)] = 1;
  const std::string file = WriteEnsemble(traces, 1);
  Header.DistanceDimension = "CM";
  AnalysisModel.AnalysisShotPosition = -600 * 100;
  NodeDepth(1) = 0;
  NodeDepth(2) = 10000;
  NodeDepth(3) = 10000;
  NodeDepth(4) = 100000;
  NodeVelocity(1) = NodeVelocity(2) = 1000;
  NodeDepth(5) = 100000;
  NodeVelocity(3) = NodeVelocity(4) = NodeVelocity(5) = 3000;
  AnalysisModel.ModelNodeCount = 5;
  // The profile is in centimetres: rewrite its header with that unit.
  Header.OutputParameterFileName = ParameterFileNameOf(file);
  ProfileRange.ProfileStart = 0;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  ASSERT_TRUE(ApplyNmoCorrection(file, false));
  const int peak = PeakNear(AnalysisNmo.TraceSamples2, 400, 3);
  EXPECT_EQ(peak, 101);
  EXPECT_FLOAT_EQ(AnalysisNmo.TraceSamples2[static_cast<std::size_t>(peak)], 1);
}

TEST_F(AnalysisNmoTest, VspCorridorOfWidthAndTaperZeroKeepsAndShiftsAllAfterTheDirectArrival) {
  // Receivers at 100 .. 400 m depth below a shot at the surface, 2000 m/s:
  // the direct arrival at z / 2 m/ms.
  std::vector<std::vector<float>> traces(4, std::vector<float>(201, 0.0f));
  for (int t = 0; t < 4; ++t)
    for (int i = 1; i <= 200; ++i) traces[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = float(i);
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str() + "/ROHDATA";
  p.Name = "VSP.DAT";
  p.Traces = 4;
  p.Samples = 200;
  p.TraceIncrement = 100;
  p.TimeIncrement = 4;
  const auto g = traces;
  p.Sample = [g](int t, int i) { return g[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(i)]; };
  p.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ReceiverZ = t < 4 ? 100.0 * t : 5000.0; // the last one lies beyond the walk
    h.ShotZ = 0;
  };
  p.Parameters = [] {
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
  };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  AnalysisModel.ReflectionType = TReflectionType::Vsp;
  AnalysisModel.CorridorWidth = 0;
  AnalysisModel.CorridorTaper = 0;
  NodeDepth(1) = 0;
  NodeDepth(2) = 10000;
  NodeVelocity(1) = NodeVelocity(2) = 2000;
  AnalysisModel.ModelNodeCount = 1;
  ASSERT_TRUE(ApplyNmoCorrection(file, true));
  EXPECT_EQ(AnalysisNmo.ProcessedTraces, 4);
  const auto out = testsupport::ReadSyntheticProfile(NmoCorrectedEnsembleFile());
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(Header.XAxisName, "corridor timeshifted");
  for (int t = 0; t < 3; ++t) {
    const int qd = static_cast<int>(std::ceil(100.0 * (t + 1) / (2.0 * 4))); // z reaches the receiver
    for (int q = 1; q <= 200; ++q) {
      const int from = q - qd;
      const float expected = from > qd && from <= 200 ? float(from) : 0.0f;
      ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(t)].Samples[static_cast<std::size_t>(q)], expected)
          << "trace " << t << " sample " << q;
    }
  }
  // The receiver the walk never reaches adds a zero trace.
  for (int q = 1; q <= 200; ++q) ASSERT_FLOAT_EQ(out[3].Samples[static_cast<std::size_t>(q)], 0) << q;
}

// Ensembles corrected one after the other share the moveout of the offsets
// they have in common: ensembles of equal, partly equal (the first offset)
// and other offsets, in any order and again, flatten a reflection of one
// layer to its t0 on every trace, and each gives the stack trace it gives
// corrected alone under a model it is the first to be corrected with.
TEST_F(AnalysisNmoTest, EnsemblesOfSharedAndOtherOffsetsFlattenTheirReflection) {
  const double v = 2.0, t0 = 300; // m/ms, ms
  std::vector<std::string> files;
  for (const float increment : {25.0f, 25.0f, 30.0f}) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str() + "/ROHDATA";
    p.Name = "CMP_000" + std::to_string(files.size() + 1) + ".DAT";
    p.Traces = 20;
    p.Samples = 250;
    p.TraceIncrement = increment;
    p.TimeIncrement = 4;
    p.Sample = [&, increment](int t, int i) {
      const double x = 25 + (t - 1) * static_cast<double>(increment);
      return i == static_cast<int>(std::lround(std::sqrt(t0 * t0 + x * x / (v * v)) / 4)) + 1 ? 1.0f : 0.0f;
    };
    p.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
    };
    files.push_back(testsupport::WriteSyntheticProfile(p));
  }
  const auto settings = [](float velocity) {
    OneLayer(velocity);
    AnalysisModel.AnalysisShotPosition = -25;
    AnalysisModel.AnalysisFirstTrace = 1;
    AnalysisModel.AnalysisLastTrace = 20;
  };
  // Each alone, first under its model (another model's correction before).
  std::vector<std::vector<float>> alone;
  for (const std::string& f : files) {
    settings(1900);
    ASSERT_TRUE(ApplyNmoCorrection(files[0], false));
    settings(2000);
    ASSERT_TRUE(ApplyNmoCorrection(f, false));
    alone.push_back(AnalysisNmo.TraceSamples2);
  }
  settings(2000);
  ASSERT_TRUE(StackAdjacentEnsembles({files[2], files[0], files[1], files[2], files[0]}));
  const auto stacks = testsupport::ReadSyntheticProfile(AdjacentStackFile(), true);
  ASSERT_EQ(stacks.size(), 5u);
  const std::size_t order[] = {2, 0, 1, 2, 0};
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE("stack " + std::to_string(k + 1));
    const std::vector<float>& s = stacks[k].Samples;
    // The t0 sample of every trace takes the spike on that trace's
    // hyperbola: 20 traces stacked over half their count give 2 there
    // (the stretch of the far traces widens it, nothing lies far off).
    const auto q0 = static_cast<std::size_t>(t0 / 4 + 1);
    EXPECT_NEAR(s[q0], 2.0f, 1e-5f);
    EXPECT_EQ(s[q0 - 12], 0.0f);
    EXPECT_EQ(s[q0 + 12], 0.0f);
    ASSERT_EQ(s.size(), alone[order[k]].size());
    for (std::size_t i = 1; i < s.size(); ++i)
      ASSERT_EQ(s[i], alone[order[k]][i]) << "sample " << i;
  }
}

std::string FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The traces of the shown ensemble and the ensembles of the neighbours'
// stacks are corrected on the worker pool, by vector loops where the
// processor has them: every kind of correction gives the bytes of the plain
// loops on one worker with the processor's loops on four, for the corrected
// ensemble and for the neighbours' stack traces. A sample count that is no
// multiple of four and a start before time 0 take the loops' ends and the
// samples before time 0.
TEST_F(AnalysisNmoTest, CorrectedEnsembleAndNeighbourStacksAreTheSameOnOneWorkerAndOnFour) {
  std::vector<std::string> files;
  for (int e = 1; e <= 3; ++e) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str() + "/ROHDATA";
    p.Name = "CMP_000" + std::to_string(e) + ".DAT";
    p.Traces = 24;
    p.Samples = 303;
    p.StartTime = -12;
    p.TraceIncrement = 25;
    p.TimeIncrement = 4;
    p.Sample = [e](int t, int i) { return static_cast<float>(std::sin(0.05 * i * e + 0.3 * t) + 0.01 * i); };
    p.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ReceiverZ = 40.0 * t;
      h.ShotZ = 0;
    };
    p.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
    };
    files.push_back(testsupport::WriteSyntheticProfile(p));
  }
  const float z[] = {0, 150, 150, 500, 500, 1200, 1200};
  const float v[] = {1500, 1500, 2100, 2100, 2800, 2800, 3300};
  for (int i = 0; i < 7; ++i) {
    NodeDepth(i + 1) = z[i];
    NodeVelocity(i + 1) = v[i];
  }
  AnalysisModel.ModelNodeCount = 7;
  AnalysisModel.ModelMaxDepth = 1500;
  const struct {
    const char* name;
    bool longOffset, depth, vsp;
  } cases[] = {{"hyperbola", false, false, false},
               {"long-offset term", true, false, false},
               {"depth view", false, true, false},
               {"VSP corridor", false, false, true}};
  const std::string stackParameters = dir.file("DUMMYDA1.PAR");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto settings = [&] {
      AnalysisModel.LongOffsetApproximation = c.longOffset;
      AnalysisModel.StackConvertToDepth = c.depth;
      AnalysisModel.ReflectionType = c.vsp ? TReflectionType::Vsp : TReflectionType::Reflection;
      AnalysisModel.CorridorWidth = 200;
      AnalysisModel.CorridorTaper = 40;
      AnalysisModel.AnalysisShotPosition = -25;
      AnalysisModel.AnalysisFirstTrace = 2;
      AnalysisModel.AnalysisLastTrace = 23;
    };
    std::string corrected[2], stacks[2], parameters;
    for (int run = 0; run < 2; ++run) {
      SetTraceLoopWorkerCount(run == 0 ? 1 : 4);
      AllowVelocityAvx2Loops(run == 1);
      settings();
      ASSERT_TRUE(ApplyNmoCorrection(files[1], true));
      corrected[run] = FileBytes(NmoCorrectedEnsembleFile());
      ASSERT_TRUE(StackAdjacentEnsembles(files));
      EXPECT_EQ(Header.TraceCount, 3);
      stacks[run] = FileBytes(AdjacentStackFile());
      parameters = FileBytes(stackParameters);
    }
    EXPECT_GT(corrected[0].size(), 22u * 303 * 4);
    EXPECT_EQ(corrected[0], corrected[1]);
    EXPECT_EQ(stacks[0], stacks[1]);
    // The shown ensemble's stack trace standing in its place among the
    // neighbours (first, between, last) gives the same files; a changed one
    // shows that it is the one written there.
    for (std::size_t shown = 0; shown < files.size(); ++shown) {
      SCOPED_TRACE("shown ensemble " + std::to_string(shown + 1));
      settings();
      ASSERT_TRUE(ApplyNmoCorrection(files[shown], false));
      ASSERT_EQ(LastNmoStackTrace().EnsembleFile, files[shown]);
      const TNmoStackTrace stack = LastNmoStackTrace();
      ASSERT_TRUE(StackAdjacentEnsembles(files, &stack));
      EXPECT_EQ(FileBytes(AdjacentStackFile()), stacks[0]);
      EXPECT_EQ(FileBytes(stackParameters), parameters);
      TNmoStackTrace changed = stack;
      changed.Samples[5] += 1;
      ASSERT_TRUE(StackAdjacentEnsembles(files, &changed));
      EXPECT_NE(FileBytes(AdjacentStackFile()), stacks[0]);
    }
    SetTraceLoopWorkerCount(0);
    AllowVelocityAvx2Loops(true);
  }
}

// One redraw's NMO view and neighbours' stacks put in place by one commit:
// the same four files as two commits of their own; a failing rename of one
// of them keeps all four earlier files and names neither view.
TEST_F(AnalysisNmoTest, TheViewsOfARedrawAreCommittedTogether) {
  std::vector<std::vector<float>> traces(6, std::vector<float>(121, 0.0f));
  for (int t = 0; t < 6; ++t)
    for (int i = 1; i <= 120; ++i) traces[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = std::sin(0.2f * i + t);
  const std::string file = WriteEnsemble(traces, 25);
  OneLayer(2000);
  AnalysisModel.AnalysisFirstTrace = 1;
  AnalysisModel.AnalysisLastTrace = 6;
  const std::vector<std::string> names = {NmoCorrectedEnsembleFile(), dir.file("DUMMY.PAR"), AdjacentStackFile(),
                                          dir.file("DUMMYDA1.PAR")};
  const auto contents = [&] {
    std::vector<std::string> c;
    for (const std::string& n : names) c.push_back(FileBytes(n));
    return c;
  };
  ASSERT_TRUE(ApplyNmoCorrection(file, true));
  ASSERT_TRUE(StackAdjacentEnsembles({file, file}));
  const std::vector<std::string> separate = contents();
  for (const std::string& n : names) platform::DeleteFile(n);
  AnalysisNmo.NmoCorrectedFileName.clear();
  AnalysisNmo.AdjacentStackFileName.clear();
  {
    TNmoViewsCommit commit;
    ASSERT_TRUE(ApplyNmoCorrection(file, true));
    ASSERT_TRUE(StackAdjacentEnsembles({file, file}));
    EXPECT_FALSE(platform::FileExists(NmoCorrectedEnsembleFile())) << "in place only with the commit";
    EXPECT_TRUE(AnalysisNmo.NmoCorrectedFileName.empty());
    ASSERT_TRUE(commit.Commit());
  }
  EXPECT_EQ(contents(), separate);
  EXPECT_EQ(AnalysisNmo.NmoCorrectedFileName, NmoCorrectedEnsembleFile());
  EXPECT_EQ(AnalysisNmo.AdjacentStackFileName, AdjacentStackFile());
  EXPECT_EQ(Header.DataFileNames[10], NmoCorrectedEnsembleFile());
  EXPECT_EQ(Header.DataFileNames[11], AdjacentStackFile());
  // The depth view has another header: its parameter file is written anew,
  // and the time view's again after it.
  const auto redraw = [&] {
    TNmoViewsCommit commit;
    return ApplyNmoCorrection(file, true) && StackAdjacentEnsembles({file, file}) && commit.Commit();
  };
  AnalysisModel.StackConvertToDepth = true;
  AnalysisModel.ModelMaxDepth = 600;
  ASSERT_TRUE(redraw());
  EXPECT_NE(FileBytes(names[1]), separate[1]);
  Header.DataFileNames[10] = NmoCorrectedEnsembleFile();
  ReadHeaderOfDataFileKeepDisplay(10);
  EXPECT_EQ(Header.TimeDimension, "METER");
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 600.0f / 119);
  AnalysisModel.StackConvertToDepth = false;
  ASSERT_TRUE(redraw());
  EXPECT_EQ(contents(), separate);
  // Another model, and the stacks' file cannot be renamed into place.
  OneLayer(1500);
  bool failed = false;
  platform::faults::SetFaultHook([&](platform::faults::TFileOp op, const std::string& path) {
    if (failed || op != platform::faults::TFileOp::Rename || path != AdjacentStackFile()) return false;
    return failed = true;
  });
  {
    TNmoViewsCommit commit;
    ASSERT_TRUE(ApplyNmoCorrection(file, true));
    ASSERT_TRUE(StackAdjacentEnsembles({file, file}));
    EXPECT_FALSE(commit.Commit());
  }
  platform::faults::SetFaultHook({});
  EXPECT_EQ(contents(), separate);
  EXPECT_EQ(Dialogs::LastText(), "error during writing " + NmoCorrectedEnsembleFile());
  EXPECT_TRUE(AnalysisNmo.NmoCorrectedFileName.empty());
  EXPECT_TRUE(AnalysisNmo.AdjacentStackFileName.empty());
  // The replaced files' names are removed off the redraw's thread.
  platform::FinishBackgroundRemovals();
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

// The velocity walk runs from time 0 to the ensemble's last sample: a
// start time billions of samples after 0 would size its tables beyond
// anything that can be held (the count wrapped, it threw out of the
// "StackTrace" view's redraw). Refused with the message before anything is
// allocated; an ensemble whose walk fits is corrected.
TEST_F(AnalysisNmoTest, AWalkTooLongForMemoryIsRefusedBeforeItIsSized) {
  const std::vector<std::vector<float>> traces(3, std::vector<float>(41, 1.0f));
  OneLayer(2000);
  struct Case {
    double Start;
    bool Corrected;
  };
  // 4 ms samples: 3e9 samples before the first (the count of an int wraps),
  // 1e7 (beyond the walk's limit), 1000 (fits).
  for (const Case c : {Case{1.2e10, false}, Case{4e7, false}, Case{4000, true}}) {
    SCOPED_TRACE(c.Start);
    Dialogs::Reset();
    const std::string file = WriteEnsemble(traces, 25, c.Start);
    EXPECT_EQ(ApplyNmoCorrection(file, false), c.Corrected);
    if (c.Corrected) {
      EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
      EXPECT_EQ(AnalysisNmo.ProcessedTraces, 3);
    } else {
      EXPECT_EQ(Dialogs::LastText(), "resulting number of samples too big");
    }
  }
}

// A redraw that runs inside another one's (the event loop of a message box
// it shows lets the window redraw again): each commit keeps and puts in
// place its own views, the outer one's after the inner one has ended.
TEST_F(AnalysisNmoTest, ARedrawInsideARedrawCommitsEachOnesViews) {
  std::vector<std::vector<float>> traces(4, std::vector<float>(81, 0.0f));
  for (int t = 0; t < 4; ++t)
    for (int i = 1; i <= 80; ++i) traces[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = std::cos(0.3f * i + t);
  const std::string file = WriteEnsemble(traces, 25);
  OneLayer(1800);
  AnalysisModel.AnalysisFirstTrace = 1;
  AnalysisModel.AnalysisLastTrace = 4;
  ASSERT_TRUE(ApplyNmoCorrection(file, true));
  ASSERT_TRUE(StackAdjacentEnsembles({file, file}));
  const std::string corrected = FileBytes(NmoCorrectedEnsembleFile()), stacks = FileBytes(AdjacentStackFile());
  for (const std::string& n : {NmoCorrectedEnsembleFile(), AdjacentStackFile()}) platform::DeleteFile(n);
  AnalysisNmo.NmoCorrectedFileName.clear();
  AnalysisNmo.AdjacentStackFileName.clear();
  {
    TNmoViewsCommit outer;
    ASSERT_TRUE(ApplyNmoCorrection(file, true));
    {
      TNmoViewsCommit inner;
      ASSERT_TRUE(StackAdjacentEnsembles({file, file}));
      ASSERT_TRUE(inner.Commit());
    }
    EXPECT_EQ(FileBytes(AdjacentStackFile()), stacks);
    EXPECT_FALSE(platform::FileExists(NmoCorrectedEnsembleFile())) << "the outer redraw's view waits for its commit";
    ASSERT_TRUE(StackAdjacentEnsembles({file, file}));
    ASSERT_TRUE(outer.Commit());
    EXPECT_NE(outer.Records(10), nullptr);
  }
  EXPECT_EQ(FileBytes(NmoCorrectedEnsembleFile()), corrected);
  EXPECT_EQ(FileBytes(AdjacentStackFile()), stacks);
  EXPECT_EQ(AnalysisNmo.NmoCorrectedFileName, NmoCorrectedEnsembleFile());
  EXPECT_EQ(AnalysisNmo.AdjacentStackFileName, AdjacentStackFile());
}

} // namespace
