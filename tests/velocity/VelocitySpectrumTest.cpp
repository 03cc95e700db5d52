// The velocity spectrum against numpy's semblance of a three-reflector
// gather (the formula computed straight, sample for sample), the
// correlation's normalisation, the constant-velocity panels and stacks, the
// edge cases of the scan as one table, the long-offset curve with no
// heterogeneity, a stopped run that keeps the previous spectrum, the worker
// pool giving the same bytes, and the depth view.
#include "VelocityTestProject.h"

#include "datafile/ProfileRamLoaders.h"
#include "platform/BinaryFile.h"
#include "platform/FileFaults.h"
#include "processing/TraceLoopWorkers.h"
#include "velocity/AnalysisModel.h"
#include "velocity/VectorLoops.h"
#include "velocity/VelocitySpectrum.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace velocitytest;

namespace {

class VelocitySpectrumTest : public VelocityProject {
protected:
  void SetUp() override {
    VelocityProject::SetUp();
    AnalysisModel = TAnalysisModelGlobals{};
    VelocitySpectrum = TVelocitySpectrumGlobals{};
    VelocityFunctions.ModelNodeVelocity = {};
    platform::Dialogs::Reset();
    SetTraceLoopWorkerCount(0);
  }
  void TearDown() override {
    SetTraceLoopWorkerCount(0);
    AllowVelocityAvx2Loops(true);
  }

  // traces[t][1..ns] as the ensemble CMP_0001.DAT in ms and metres, trace t
  // at (t - 1) x increment, the shot at shot.
  std::string WriteEnsemble(const std::vector<std::vector<float>>& traces, float increment, float shot,
                            float dt = 4, double startTime = 0) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str() + "/ROHDATA";
    p.Name = "CMP_0001.DAT";
    p.Traces = static_cast<int>(traces.size());
    p.Samples = static_cast<int>(traces[0].size()) - 1;
    p.TraceIncrement = increment;
    p.TimeIncrement = dt;
    p.StartTime = startTime;
    const auto g = traces;
    p.Sample = [g](int t, int i) { return g[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(i)]; };
    p.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
    };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    Header.DataFileNames[8] = file;
    auto& m = AnalysisModel;
    m.AnalysisShotPosition = shot;
    m.AnalysisFirstTrace = 1;
    m.AnalysisLastTrace = p.Traces;
    m.AnalysisTraceStep = 1;
    return file;
  }
  void Scan(float min, float max, float step, float window) {
    auto& m = AnalysisModel;
    m.SpectrumMinVelocity = min;
    m.SpectrumMaxVelocity = max;
    m.SpectrumVelocityStep = step;
    m.SpectrumTimeWindow = window;
  }
  // The traces of a written spectrum, [trace][1..ns].
  static TFloatMatrix ReadSpectrum(const std::string& file) {
    Header.DataFileNames[5] = file;
    ReadHeaderOfDataFile(5);
    TFloatMatrix m(static_cast<std::size_t>(Header.TraceCount) + 1,
                   std::vector<float>(static_cast<std::size_t>(Header.SamplesPerTrace) + 1, 0.0f));
    EXPECT_TRUE(ReadProfileIntoFloatMatrix(file, m));
    return m;
  }
  static std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // numpy's gather and semblance (see semblance_check.py).
  struct TNumpyCase {
    std::vector<std::vector<float>> traces;
    std::vector<std::vector<double>> semblance;
    std::vector<std::pair<double, double>> events; // t0 ms, vrms m/s
  };
  bool RunNumpy(TNumpyCase& c) {
    const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/velocity/semblance_check.py";
    if (std::system(("/usr/bin/python3 " + script + " " + dir.str() + " 2>/dev/null").c_str()) != 0) return false;
    std::ifstream in(dir.file("gather.txt"));
    int n = 0, ns = 0;
    in >> n >> ns;
    for (int t = 0; t < n; ++t) {
      double x = 0;
      in >> x;
      c.traces.emplace_back(static_cast<std::size_t>(ns) + 1, 0.0f);
      for (int i = 1; i <= ns; ++i) in >> c.traces.back()[static_cast<std::size_t>(i)];
    }
    std::ifstream sem(dir.file("semblance.txt"));
    std::string line;
    while (std::getline(sem, line)) {
      std::istringstream row(line);
      c.semblance.emplace_back(1, 0.0);
      double v = 0;
      while (row >> v) c.semblance.back().push_back(v);
    }
    std::ifstream ex(dir.file("expected.txt"));
    double t0 = 0, v = 0;
    while (ex >> t0 >> v) c.events.emplace_back(t0, v);
    return n == 96 && c.semblance.size() == 41 && c.events.size() == 3;
  }
};

TEST_F(VelocitySpectrumTest, SemblanceMatchesNumpyAndPeaksAtTheReflectorsRmsVelocities) {
  TNumpyCase c;
  if (!RunNumpy(c)) GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the semblance check";
  WriteEnsemble(c.traces, 25, -50);
  ASSERT_FLOAT_EQ(CurrentModelUnits().ft, 1000.0f) << "velocities shown in m/s for ms data";
  Scan(1500, 3500, 50, 20);
  const TSpectrumResult r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  ASSERT_TRUE(r.Written) << VelocitySpectrum.StopReason;
  EXPECT_EQ(r.OutputFile, dir.file("DUMMYDAT.DAT"));
  EXPECT_EQ(VelocitySpectrum.SemblanceFileName, r.OutputFile);
  EXPECT_EQ(Header.DataFileNames[8], dir.file("ROHDATA/CMP_0001.DAT")) << "slot 8 is the ensemble again";
  EXPECT_EQ(Header.TraceCount, 96);
  const TFloatMatrix s = ReadSpectrum(r.OutputFile);
  EXPECT_EQ(Header.DataFormatCode, 1);
  EXPECT_EQ(Header.TraceCount, 41);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 50);
  EXPECT_EQ(Header.XAxisName, "velocity [m/s]");
  EXPECT_EQ(Header.PlotMode, "Pointmode");
  EXPECT_NEAR(Header.AmplitudeZeroLevel, (r.MinValue + r.MaxValue) / 2, 1e-6);
  EXPECT_NEAR(Header.PlotScale, 4096 / (r.MaxValue - r.MinValue), 1e-2);
  ASSERT_EQ(s.size(), 42u);
  double worst = 0;
  for (int v = 1; v <= 41; ++v)
    for (int i = 1; i <= 1001; ++i)
      worst = std::max(worst, std::fabs(s[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)] -
                                        c.semblance[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(i)]));
  EXPECT_LT(worst, 1e-4);
  for (const auto& [t0, vrms] : c.events) {
    const int centre = static_cast<int>(std::lround(t0 / 4));
    int bestV = 0;
    float best = -1;
    for (int v = 1; v <= 41; ++v)
      for (int i = centre - 8; i <= centre + 8; ++i)
        if (s[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)] > best) {
          best = s[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)];
          bestV = v;
        }
    EXPECT_LE(std::fabs(1500 + (bestV - 1) * 50.0 - vrms), 50.0) << "reflector at " << t0 << " ms";
    EXPECT_GT(best, 0.5f);
  }
}

// The plain loops on one worker and the processor's (vector) loops on the
// pool give the same bytes. The vector loop takes four zero-offset samples
// at a time: a correlation over one sample leaves it an end sample that lies
// in the trace (1 001 samples); a start before time 0 gives times that count
// as 0 and curves that leave the trace.
TEST_F(VelocitySpectrumTest, CorrelationIsNormalisedToTwoAndTheWorkerPoolGivesTheSameBytes) {
  // Amplitudes down to the last sample, so that the end samples count.
  std::vector<std::vector<float>> traces(48, std::vector<float>(1002, 0.0f));
  for (int t = 0; t < 48; ++t)
    for (int i = 1; i <= 1001; ++i)
      traces[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] = std::sin(0.37f * i + 0.9f * t) + 0.002f * i;
  const struct {
    TSpectrumMode mode;
    float window;
    double start;
  } cases[] = {{TSpectrumMode::Correlation, 20, 0},
               {TSpectrumMode::Semblance, 20, 0},
               {TSpectrumMode::Correlation, 4, 0},
               {TSpectrumMode::Semblance, 20, -40}};
  std::vector<std::string> spectra;
  for (const auto& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(k.mode)) + " window " + std::to_string(k.window) +
                 " start " + std::to_string(k.start));
    WriteEnsemble(traces, 25, -50, 4, k.start);
    Scan(1500, 3500, 100, k.window);
    SetTraceLoopWorkerCount(1);
    AllowVelocityAvx2Loops(false);
    TSpectrumResult r = ComputeVelocitySpectrum(k.mode);
    ASSERT_TRUE(r.Written);
    if (k.mode == TSpectrumMode::Correlation) {
      EXPECT_FLOAT_EQ(r.MaxValue, 2.0f);
      EXPECT_GE(r.MinValue, 0.0f);
    }
    const std::string plain = Bytes(r.OutputFile);
    SetTraceLoopWorkerCount(3);
    AllowVelocityAvx2Loops(true);
    r = ComputeVelocitySpectrum(k.mode);
    ASSERT_TRUE(r.Written);
    EXPECT_EQ(Bytes(r.OutputFile), plain);
    spectra.push_back(plain);
  }
  EXPECT_NE(spectra[1], spectra[3]) << "the start time moves the semblance";
}

TEST_F(VelocitySpectrumTest, WithoutHeterogeneityTheLongOffsetCurveIsThePlainScan) {
  // Two events, three offsets: the kernel with G = 0 everywhere against the
  // plain (slid) sums.
  std::vector<std::vector<float>> data(3, std::vector<float>(201, 0.0f));
  for (int k = 0; k < 3; ++k)
    for (int i = 1; i <= 200; ++i) data[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = std::sin(0.3f * i + k);
  TSpectrumGather g;
  g.Samples = 200;
  g.Dt = 4;
  for (int k = 0; k < 3; ++k) {
    g.Traces.push_back(data[static_cast<std::size_t>(k)].data());
    g.Offsets.push_back(100.0 * (k + 1));
  }
  const std::vector<double> zero(201, 0.0);
  for (const bool correlation : {false, true})
    for (const int n : {1, 4, 7}) {
      std::vector<double> plain, bent;
      SemblanceAlongHyperbolae(g, 2.0, n, correlation, {}, plain);
      SemblanceAlongHyperbolae(g, 2.0, n, correlation, zero, bent);
      for (int s = 1; s <= 200; ++s)
        EXPECT_NEAR(plain[static_cast<std::size_t>(s)], bent[static_cast<std::size_t>(s)], 1e-9)
            << "n " << n << " correlation " << correlation << " sample " << s;
    }
}

TEST_F(VelocitySpectrumTest, EdgeCasesOfTheScan) {
  // Velocity counts.
  struct TCount {
    double min, max, step;
    int count;
  } counts[] = {{0.05, 0.15, 0.01, 11}, {0.05, 0.15, 0, 0}, {0.05, 0.15, -1, 0}, {1500, 3500, 50, 41}};
  for (const auto& c : counts) EXPECT_EQ(SpectrumVelocityCount(c.min, c.max, c.step), c.count) << c.step;

  // One trace at offset 0 with a single spike at sample 10.
  std::vector<float> spike(41, 0.0f), far(41, 0.0f);
  spike[10] = 3;
  far[10] = 5;
  TSpectrumGather g;
  g.Samples = 40;
  g.Dt = 1;
  g.Traces = {spike.data()};
  g.Offsets = {0};
  std::vector<double> out;
  // A window of one sample looks at t0 = start + (s + 1) dt: sample 9 sees
  // the spike.
  SemblanceAlongHyperbolae(g, 1.0, 1, false, {}, out);
  for (int s = 1; s <= 40; ++s) EXPECT_DOUBLE_EQ(out[static_cast<std::size_t>(s)], s == 9 ? 1.0 : 0.0) << s;
  // A second trace whose curve leaves the trace still counts in M.
  g.Traces = {spike.data(), far.data()};
  g.Offsets = {0, 1e4};
  SemblanceAlongHyperbolae(g, 1.0, 1, false, {}, out);
  EXPECT_DOUBLE_EQ(out[9], 0.5);
  // The correlation is the sum of the cross products: two equal traces give
  // 2 a^2, negatives become 0.
  std::vector<float> minus(41, 0.0f);
  minus[10] = -3;
  g.Traces = {spike.data(), spike.data()};
  g.Offsets = {0, 0};
  SemblanceAlongHyperbolae(g, 1.0, 1, true, {}, out);
  // (its forward window of n = 1 begins at t0 = start + s dt).
  EXPECT_DOUBLE_EQ(out[10], 18.0);
  EXPECT_DOUBLE_EQ(out[9], 0.0);
  g.Traces = {spike.data(), minus.data()};
  SemblanceAlongHyperbolae(g, 1.0, 1, true, {}, out);
  EXPECT_DOUBLE_EQ(out[10], 0.0);
}

TEST_F(VelocitySpectrumTest, ConstantVelocityPanelsAndStacks) {
  // Two traces at offsets 0 and 30 m, 20 samples of 4 ms.
  std::vector<std::vector<float>> traces(2, std::vector<float>(21, 0.0f));
  for (int i = 1; i <= 20; ++i) {
    traces[0][static_cast<std::size_t>(i)] = static_cast<float>(i);
    traces[1][static_cast<std::size_t>(i)] = static_cast<float>(100 + i);
  }
  WriteEnsemble(traces, 30, 0);
  Scan(1000, 2000, 1000, 4);
  TSpectrumResult r = ComputeVelocitySpectrum(TSpectrumMode::CvPanel);
  ASSERT_TRUE(r.Written) << VelocitySpectrum.StopReason;
  EXPECT_EQ(r.OutputFile, dir.file("DUMMYDA0.DAT"));
  TFloatMatrix p = ReadSpectrum(r.OutputFile);
  ASSERT_EQ(Header.TraceCount, 4) << "a panel of two traces per velocity";
  EXPECT_EQ(Header.XAxisName, "CV panel [m/s]");
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 500);
  // Offset 0: sample j takes sample j; sample 20 needs sample 20 (in range).
  for (int j = 1; j <= 20; ++j) EXPECT_FLOAT_EQ(p[1][static_cast<std::size_t>(j)], static_cast<float>(j));
  // Offset 30 m at 1 m/ms: t = sqrt(t0^2 + 900); beyond the end of the
  // trace the sample is 0.
  for (int j = 1; j <= 20; ++j) {
    const double t = std::sqrt(16.0 * j * j + 900);
    const auto k = static_cast<long>(std::nearbyint(t / 4)); // halves to even

    EXPECT_FLOAT_EQ(p[2][static_cast<std::size_t>(j)], k <= 20 ? static_cast<float>(100 + k) : 0.0f) << j;
  }
  // The stack of the one ensemble: with two traces their sum.
  AnalysisModel.AnalysisFirstTrace = 1;
  AnalysisModel.AnalysisLastTrace = 1;
  r = ComputeVelocitySpectrum(TSpectrumMode::CvStack);
  ASSERT_TRUE(r.Written);
  p = ReadSpectrum(r.OutputFile);
  EXPECT_EQ(Header.XAxisName, "CV stack [m/s]");
  ASSERT_EQ(Header.TraceCount, 2);
  for (int j = 1; j <= 20; ++j) EXPECT_FLOAT_EQ(p[1][static_cast<std::size_t>(j)], static_cast<float>(j)) << "one trace";
  AnalysisModel.AnalysisFirstTrace = 1;
  AnalysisModel.AnalysisLastTrace = 2;
  Scan(1e6, 1e6, 1, 4); // so fast that both traces are flat
  r = ComputeVelocitySpectrum(TSpectrumMode::CvStack);
  p = ReadSpectrum(r.OutputFile);
  for (int j = 1; j <= 20; ++j) EXPECT_FLOAT_EQ(p[1][static_cast<std::size_t>(j)], static_cast<float>(100 + 2 * j));
}

TEST_F(VelocitySpectrumTest, AStoppedOrEmptyRunKeepsThePreviousSpectrum) {
  std::vector<std::vector<float>> traces(4, std::vector<float>(51, 0.0f));
  for (int k = 0; k < 4; ++k) traces[static_cast<std::size_t>(k)][20] = 1;
  WriteEnsemble(traces, 10, 0);
  Scan(1000, 3000, 500, 8);
  TSpectrumResult r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  ASSERT_TRUE(r.Written);
  const std::string data = Bytes(r.OutputFile), parameters = Bytes(dir.file("DUMMYDAT.PAR"));
  // Cancel during the run.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  Scan(1000, 3000, 100, 8);
  r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(VelocitySpectrum.StopReason, "velocity spectrum stopped - the previous spectrum is kept");
  EXPECT_EQ(Bytes(dir.file("DUMMYDAT.DAT")), data);
  EXPECT_EQ(Bytes(dir.file("DUMMYDAT.PAR")), parameters);
  ProcessingStatus.OnProcessMessages = nullptr;
  // An empty velocity range does nothing, silently.
  Scan(1000, 3000, 0, 8);
  r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  EXPECT_FALSE(r.Written);
  EXPECT_TRUE(VelocitySpectrum.StopReason.empty());
  EXPECT_EQ(Bytes(dir.file("DUMMYDAT.DAT")), data);
  // A full disk during the traces' writes.
  Scan(1000, 3000, 100, 8);
  platform::faults::SetFaultHook(
      [](platform::faults::TFileOp op, const std::string&) { return op == platform::faults::TFileOp::DataWrite; });
  r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  platform::faults::SetFaultHook({});
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(VelocitySpectrum.StopReason,
            "error during writing " + dir.file("DUMMYDAT.DAT") + " - the previous spectrum is kept");
  EXPECT_EQ(Bytes(dir.file("DUMMYDAT.DAT")), data);
  EXPECT_EQ(Bytes(dir.file("DUMMYDAT.PAR")), parameters);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
  // A named raster goes to ROHDATA.
  Scan(1000, 3000, 500, 8);
  VelocitySpectrum.SemblanceRasterFileName = "SEMB1.XYZ";
  r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  EXPECT_EQ(r.OutputFile, dir.file("ROHDATA/SEMB1.DAT"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROHDATA/SEMB1.PAR")));
}

TEST_F(VelocitySpectrumTest, TheDepthViewResamplesTheSemblanceWithTheModelsVelocity) {
  std::vector<std::vector<float>> traces(4, std::vector<float>(101, 0.0f));
  for (int k = 0; k < 4; ++k)
    for (int i = 1; i <= 100; ++i) traces[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = std::cos(0.2f * i);
  WriteEnsemble(traces, 10, 0);
  Scan(1000, 3000, 1000, 8);
  const TSpectrumResult r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  ASSERT_TRUE(r.Written);
  const TFloatMatrix s = ReadSpectrum(r.OutputFile);
  Header.DataFileNames[8] = dir.file("ROHDATA/CMP_0001.DAT");
  ReadHeaderOfDataFileKeepDisplay(8);
  // A half-space of 2000 m/s down to 300 m.
  auto& m = AnalysisModel;
  m.ModelNodeCount = 1;
  NodeDepth(1) = 0;
  NodeVelocity(1) = 2000;
  NodeDepth(2) = 300;
  NodeVelocity(2) = 2000;
  m.ModelMaxDepth = 300;
  const std::string depth = ConvertSemblanceToDepth();
  ASSERT_EQ(depth, dir.file("DUMMYDA2.DAT"));
  EXPECT_EQ(Header.DataFileNames[8], dir.file("ROHDATA/CMP_0001.DAT"));
  const TFloatMatrix d = ReadSpectrum(depth);
  EXPECT_EQ(Header.TimeDimension, "METER");
  const double dz = 300.0 / 99;
  EXPECT_NEAR(Header.TimeIncrement, dz, 1e-5);
  for (int i = 1; i <= 100; ++i) {
    const double t = (i - 1) * dz / 1.0; // two-way time in ms at 2 m/ms: z / (v / 2)
    const int k = static_cast<int>(std::trunc(t / 4)) + 1;
    EXPECT_FLOAT_EQ(d[2][static_cast<std::size_t>(i)], k <= 100 ? s[2][static_cast<std::size_t>(k)] : 0.0f) << i;
  }
}

} // namespace
