// The NMO processing of a whole line against a gather that numpy computed
// from the travel-time hyperbolas of three reflectors, and the refusals,
// questions and special modes of the run.
#include "VelocityTestProject.h"

#include "platform/FileFaults.h"
#include "processing/TraceLoopWorkers.h"
#include "signal/VelocityFile1D.h"
#include "velocity/NmoStack.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

using namespace velocitytest;
using platform::Dialogs;

namespace {

class NmoStackTest : public VelocityProject {
protected:
  std::vector<double> offsets;
  std::vector<std::vector<float>> gather; // [trace][1..ns]
  std::vector<std::pair<double, double>> events; // t0 in ms, vrms
  int ns = 0;

  bool MakeGather() {
    const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/velocity/nmo_cmp_line.py";
    const int rc = std::system(("/usr/bin/python3 " + script + " " + dir.str() + " 2>/dev/null").c_str());
    if (rc != 0) return false;
    std::ifstream in(dir.file("gather.txt"));
    int n = 0;
    in >> n >> ns;
    for (int t = 0; t < n; ++t) {
      double x = 0;
      in >> x;
      offsets.push_back(x);
      gather.emplace_back(static_cast<std::size_t>(ns) + 1, 0.0f);
      for (int i = 1; i <= ns; ++i)
        in >> gather.back()[static_cast<std::size_t>(i)];
    }
    std::ifstream ex(dir.file("expected.txt"));
    double t0 = 0, v = 0;
    while (ex >> t0 >> v)
      events.emplace_back(t0, v);
    return n == 48 && events.size() == 3;
  }
  // The gather as one CMP at x = 500 of a line in ms.
  void WriteGather() {
    std::vector<TSpreadTrace> traces;
    for (double x : offsets)
      traces.push_back({500 - x / 2, 500 + x / 2});
    const auto g = gather;
    testsupport::TSyntheticProfile p;
    (void)p;
    WriteLine(traces, ns, [g](int t, int i) { return g[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(i)]; });
    Header.TimeDimension = "ms";
    Header.TimeIncrement = 4;
    Header.DistanceDimension = "METER";
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    Number(Header.DataFileNames[1]);
    bool failed = false;
    ReadModelListFile2D(VelocityFunctions.TwoDModelFileNames, VelocityFunctions.TwoDModelFileCount,
                        dir.str() + "/ROHDATA/LINE.2DM", failed);
    ASSERT_FALSE(failed);
    NmoStack = TNmoStackGlobals{};
    NmoStack.NmoModelKind = 1;
  }
  void MakeCurrent(const std::string& file) {
    Header.DataFileNames[1] = file;
    Header.ParameterFileName = ParameterFileNameOf(file);
    ReadFileHeaderRecord(1, 1, 0);
  }
  std::vector<testsupport::TTraceCopy> Run(int mode, const std::string& name, bool expectDone = true) {
    TNmoStackRequest q;
    q.Mode = mode;
    return Run(q, name, expectDone);
  }
  // The request over every CMP of the line; `then` answers a later input
  // box of the run.
  std::vector<testsupport::TTraceCopy> Run(TNmoStackRequest q, const std::string& name, bool expectDone = true,
                                           const std::optional<std::string>& then = {}) {
    q.LastEnsemble = CmpGeometry.CmpRange.Highest;
    Dialogs::QueueInput(name);
    if (then) Dialogs::QueueInput(*then);
    const std::string line = Header.DataFileNames[1];
    EXPECT_EQ(NmoCorrectAndStack(q, CmpGeometry), expectDone) << Dialogs::LastText();
    const std::string out = dir.str() + "/PROCDATA/" + name + ".00t";
    auto traces = testsupport::ReadSyntheticProfile(out, true);
    MakeCurrent(line);
    return traces;
  }
  struct TPlaced {
    double ShotX, ShotY, ReceiverX, ReceiverY;
  };
  // A numbered line in ms and metres (4 ms samples), the current one.
  void WriteMsLine(const std::vector<TPlaced>& traces, int samples, std::function<float(int, int)> sample) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str() + "/ROHDATA";
    p.Traces = static_cast<int>(traces.size());
    p.Samples = samples;
    p.TimeIncrement = 4;
    p.Sample = std::move(sample);
    p.Trace = [traces](int t, TTraceHeaderRecord& h) {
      const TPlaced& c = traces[static_cast<std::size_t>(t - 1)];
      h.ShotX = c.ShotX;
      h.ShotY = c.ShotY;
      h.ReceiverX = c.ReceiverX;
      h.ReceiverY = c.ReceiverY;
      h.CmpX = (c.ShotX + c.ReceiverX) / 2;
      h.CmpY = (c.ShotY + c.ReceiverY) / 2;
    };
    p.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
      Header.OffsetBinSize = 0.0001f;
    };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    Header.DataFileNames[1] = file;
    Header.ParameterFileName = ParameterFileNameOf(file);
    Number(file);
  }
  // One CMP at x = 100 with a trace at each full offset.
  static std::vector<TPlaced> Gather(const std::vector<double>& offsets) {
    std::vector<TPlaced> t;
    for (double x : offsets)
      t.push_back({100 - x / 2, 0, 100 + x / 2, 0});
    return t;
  }
  void RemoveOutput(const std::string& name) {
    std::filesystem::remove(dir.str() + "/PROCDATA/" + name + ".00t");
    std::filesystem::remove(dir.str() + "/PROCDATA/" + name + ".00R");
  }
  // The header globals describe the output afterwards.
  void ReadOutputHeader(const std::string& name) {
    Header.ParameterFileName = ParameterFileNameOf(dir.str() + "/PROCDATA/" + name + ".00t");
    ReadFileHeaderRecord(1, 1, 0);
    ASSERT_FALSE(Header.HeaderReadFailed) << name;
  }
  // The sample of the largest value within 60 ms of t0.
  static int PeakNear(const std::vector<float>& s, double t0, double dt) {
    const int centre = static_cast<int>(std::lround(t0 / dt)) + 1, w = static_cast<int>(60 / dt);
    int best = centre;
    for (int i = std::max(1, centre - w); i <= std::min(static_cast<int>(s.size()) - 1, centre + w); ++i)
      if (s[static_cast<std::size_t>(i)] > s[static_cast<std::size_t>(best)]) best = i;
    return best;
  }
};

TEST_F(NmoStackTest, CorrectionAndStackAgreeWithTheHyperbolas) {
  if (!MakeGather()) GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the synthetic CMP gather";
  WriteGather();
  ASSERT_EQ(CmpGeometry.CmpRange.Highest, 1);
  const auto nmo = Run(2, "NMO");
  ASSERT_EQ(nmo.size(), 48u);
  EXPECT_EQ(Dialogs::LastText(), "NMO-correction finished for file " + dir.str() + "/PROCDATA/NMO.00t");
  // Each event stands at its t0: within a sample of it the corrected trace
  // holds the event's peak, and the largest value near t0 lies there too.
  // The one exception is the shallow event beyond 790 m (traces 31 ..): the
  // velocity of a sample is the RMS velocity down to the end of that
  // sample's own interval, so at the reflector's sample it already holds
  // some of the 2000 m/s below (1505.8 m/s instead of 1500) and it rises by
  // about 5.5 m/s a sample beneath; there the corrected times of the samples
  // just below t0 turn back up the input trace: at 1072 m the sample of t0
  // takes input sample 205.2 of a peak at 205.8, the next five fall back to
  // 205.0, and the mapping meets the peak again only 13 samples below t0
  // (stretch and crossing of the correction, not a misplaced event). For
  // those traces the amplitude at t0 is the check.
  for (std::size_t t = 0; t < nmo.size(); ++t)
    for (const auto& [t0, v] : events) {
      const auto j = static_cast<std::size_t>(t0 / 4 + 1);
      const float peak = std::max({nmo[t].Samples[j - 1], nmo[t].Samples[j], nmo[t].Samples[j + 1]});
      const double tx = std::sqrt(t0 * t0 + offsets[t] * offsets[t] / (v * v / 1e6));
      const float input = gather[t][static_cast<std::size_t>(PeakNear(gather[t], tx, 4))];
      EXPECT_GT(peak, 0.8f * input) << "trace " << t << " event " << t0;
      if (t0 > 400 || t < 31)
        EXPECT_NEAR(PeakNear(nmo[t].Samples, t0, 4), t0 / 4 + 1, 1) << "trace " << t << " event " << t0;
    }
  // The zero-offset trace is unchanged.
  for (int i = 1; i <= ns; ++i)
    ASSERT_EQ(nmo[0].Samples[static_cast<std::size_t>(i)], gather[0][static_cast<std::size_t>(i)]) << i;
  const auto stack = Run(0, "STACK");
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "stack finished for file " + dir.str() + "/PROCDATA/STACK.00t");
  for (const auto& [t0, v] : events) {
    const int peak = PeakNear(stack[0].Samples, t0, 4);
    EXPECT_NEAR(peak, t0 / 4 + 1, 1);
    EXPECT_GT(stack[0].Samples[static_cast<std::size_t>(peak)], 0.9 * gather[0][static_cast<std::size_t>(t0 / 4 + 1)]);
  }
  EXPECT_DOUBLE_EQ(stack[0].Header.Distance, 500);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "");
  // Inverse NMO of the corrected traces gives the input back where the
  // correction was one to one (and leaves the zero-offset trace alone).
  MakeCurrent(dir.str() + "/PROCDATA/NMO.00t");
  const auto back = Run(7, "BACK");
  ASSERT_EQ(back.size(), 48u);
  EXPECT_EQ(Dialogs::LastText(), "inverse NMO-correction finished for file " + dir.str() + "/PROCDATA/BACK.00t");
  EXPECT_EQ(back[0].Samples, gather[0]);
  for (std::size_t t = 1; t < back.size(); ++t) {
    int restored = 0;
    for (const auto& [t0, v] : events) {
      const double tx = std::sqrt(t0 * t0 + offsets[t] * offsets[t] / (v * v / 1e6));
      const auto k = static_cast<std::size_t>(PeakNear(gather[t], tx, 4));
      restored += back[t].Samples[k] == gather[t][k];
    }
    EXPECT_EQ(restored, 3) << t;
    for (int k = 1; k <= ns; ++k)
      if (back[t].Samples[static_cast<std::size_t>(k)] != 0)
        EXPECT_EQ(back[t].Samples[static_cast<std::size_t>(k)], gather[t][static_cast<std::size_t>(k)]);
  }
}

TEST_F(NmoStackTest, RefusalsAndQuestions) {
  const std::string line = WriteLine(SplitSpread());
  Number(line);
  struct TCase {
    const char* Name;
    int Mode;
    TEnsembleKind Kind;
    int ModelKind, Last;
    const char* Message;
  };
  const TCase cases[] = {
      {"offset sorted stack", 0, TEnsembleKind::Offset, 1, 4, "stacking cannot be done on offset sorted data"},
      {"no model", 0, TEnsembleKind::Cmp, 0, 4, "no 1D model cuts found"},
      {"no ensembles", 6, TEnsembleKind::Cmp, 0, 0, "no ensembles choosen"},
  };
  for (const TCase& c : cases) {
    Dialogs::Reset();
    NmoStack.NmoModelKind = c.ModelKind;
    VelocityFunctions.TwoDModelFileCount = 0;
    TNmoStackRequest q;
    q.Mode = c.Mode;
    q.Kind = c.Kind;
    q.LastEnsemble = c.Last;
    EXPECT_FALSE(NmoCorrectAndStack(q, CmpGeometry)) << c.Name;
    EXPECT_EQ(Dialogs::LastText(), c.Message) << c.Name;
  }
  // "file already exists - overwrite": No asks again, Cancel stops, Yes takes it.
  testsupport::WriteText(dir.str() + "/PROCDATA/OLD.00t", "old");
  TNmoStackRequest q;
  q.Mode = 6;
  q.MinVelocity = 1000;
  q.LastEnsemble = CmpGeometry.CmpRange.Highest;
  Dialogs::Reset();
  Dialogs::QueueInput(std::string("OLD"));
  Dialogs::QueueAnswer(platform::mrCancel);
  EXPECT_FALSE(NmoCorrectAndStack(q, CmpGeometry));
  EXPECT_EQ(testsupport::ReadAllBytes(dir.str() + "/PROCDATA/OLD.00t").size(), 3u);
  Dialogs::QueueInput(std::string("OLD"));
  Dialogs::QueueAnswer(platform::mrNo);
  Dialogs::QueueInput(std::string("OLD"));
  Dialogs::QueueAnswer(platform::mrYes);
  EXPECT_TRUE(NmoCorrectAndStack(q, CmpGeometry)) << Dialogs::LastText();
  EXPECT_EQ(testsupport::ReadSyntheticProfile(dir.str() + "/PROCDATA/OLD.00t", true).size(),
            static_cast<std::size_t>(CmpGeometry.CmpRange.Highest));
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "NMO-STACK");
}

TEST_F(NmoStackTest, ResidualsAreFoundAndMade) {
  // Six traces of one CMP at zero offset, one spike; trace 4 delayed by 3
  // samples.
  std::vector<TSpreadTrace> traces(6, {100, 100});
  WriteLine(traces, 64, [](int t, int i) { return i == (t == 4 ? 23 : 20) ? 1.0f : 0.0f; });
  Number(Header.DataFileNames[1]);
  NmoStack.NmoModelKind = 1;
  for (const auto& [range, moved] : {std::pair{8.0f, true}, std::pair{4.0f, false}}) {
    TNmoStackRequest q;
    q.Mode = 5;
    q.ResidualRange = range; // samples of 1 time unit: range / 2 samples
    q.LastEnsemble = 1;
    Dialogs::QueueInput(std::string("RES"));
    Dialogs::QueueAnswer(platform::mrYes);
    ASSERT_TRUE(NmoCorrectAndStack(q, CmpGeometry)) << Dialogs::LastText();
    const auto out = testsupport::ReadSyntheticProfile(dir.str() + "/PROCDATA/RES.00t", true);
    MakeCurrent(dir.str() + "/ROHDATA/LINE1.DAT");
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[3].Samples[20], moved ? 1.0f : 0.0f) << range;
    EXPECT_EQ(out[3].Samples[23], moved ? 0.0f : 1.0f) << range;
  }
  // Mode 3: residuals.txt with one line per shot and receiver.
  TNmoStackRequest q;
  q.Mode = 3;
  q.LastEnsemble = 1;
  Dialogs::QueueInput(std::string("SYN"));
  ASSERT_TRUE(NmoCorrectAndStack(q, CmpGeometry));
  std::ifstream in(dir.str() + "/residuals.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.rfind("ShotResiduals for shots: 1\r\n", 0), 0u);
  EXPECT_NE(text.find("geophone residuals for receivers: 1\r\n"), std::string::npos);
  // Shot numbers beyond the residual table have none: only the receiver's
  // residual moves the traces.
  CmpGeometry.ShotNumbers.assign(6, 70000);
  CmpGeometry.ShotRange.Highest = 70000;
  MakeCurrent(dir.str() + "/ROHDATA/LINE1.DAT");
  Dialogs::QueueInput(std::string("SYN2"));
  ASSERT_TRUE(NmoCorrectAndStack(q, CmpGeometry));
  std::ifstream table(dir.str() + "/residuals.txt");
  std::vector<std::string> lines;
  for (std::string l; std::getline(table, l);)
    lines.push_back(l.substr(0, l.find('\r')));
  ASSERT_EQ(lines.size(), 1u + 65000 + 1 + 1);
  EXPECT_EQ(lines[0], "ShotResiduals for shots: 70000");
  EXPECT_EQ(lines[65001], "geophone residuals for receivers: 1");
  for (std::size_t k = 1; k < lines.size(); ++k) {
    if (k == 65001) continue;
    const int r = std::stoi(lines[k]);
    ASSERT_TRUE(r >= -1 && r <= 2) << k << ": " << lines[k];
  }
  const int receiver = std::stoi(lines[65002]);
  const auto out = testsupport::ReadSyntheticProfile(dir.str() + "/PROCDATA/SYN2.00t", true);
  ASSERT_EQ(out.size(), 6u);
  for (int t = 1; t <= 6; ++t) {
    const int spike = (t == 4 ? 23 : 20) - receiver;
    for (int i = 1; i <= 64; ++i)
      ASSERT_EQ(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], i == spike ? 1.0f : 0.0f)
          << "trace " << t << " sample " << i << " receiver residual " << receiver;
  }
}

TEST_F(NmoStackTest, WriteFailureStopsAndIsNoSuccess) {
  std::vector<TSpreadTrace> traces;
  for (int c = 0; c < 30; ++c)
    traces.push_back({10.0 * c, 10.0 * c});
  WriteLine(traces);
  Number(Header.DataFileNames[1]);
  int writes = 0;
  platform::faults::SetFaultHook([&](platform::faults::TFileOp op, const std::string&) {
    return op == platform::faults::TFileOp::DataWrite && ++writes > 5;
  });
  TNmoStackRequest q;
  q.Mode = 6;
  q.MinVelocity = 1000;
  q.LastEnsemble = CmpGeometry.CmpRange.Highest;
  Dialogs::QueueInput(std::string("CUT"));
  EXPECT_FALSE(NmoCorrectAndStack(q, CmpGeometry));
  platform::faults::SetFaultHook({});
  for (const auto& m : Dialogs::Shown())
    EXPECT_EQ(m.Text.find("finished"), std::string::npos);
  EXPECT_LT(Header.TraceCount, 30);
}

TEST_F(NmoStackTest, OutputNamedLikeTheInputReadsTheInputWhole) {
  std::vector<TSpreadTrace> traces;
  for (int c = 0; c < 12; ++c)
    traces.push_back({10.0 * c, 10.0 * c});
  const std::string line = WriteLine(traces, 16, {}, "SAME.00T");
  std::filesystem::rename(line, dir.str() + "/PROCDATA/SAME.00t");
  std::filesystem::rename(ParameterFileNameOf(line), dir.str() + "/PROCDATA/SAME.00R");
  MakeCurrent(dir.str() + "/PROCDATA/SAME.00t");
  Number(Header.DataFileNames[1]);
  TNmoStackRequest q;
  q.Mode = 6;
  q.MinVelocity = 1000;
  q.LastEnsemble = CmpGeometry.CmpRange.Highest;
  Dialogs::QueueInput(std::string("SAME"));
  Dialogs::QueueAnswer(platform::mrYes);
  ASSERT_TRUE(NmoCorrectAndStack(q, CmpGeometry)) << Dialogs::LastText();
  const auto out = testsupport::ReadSyntheticProfile(dir.str() + "/PROCDATA/SAME.00t", true);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[11].Samples[3], testsupport::DefaultSample(12, 3));
}

TEST_F(NmoStackTest, LinearDecreaseAdmitsTheFarOffsetsLater) {
  // Offsets 1 .. 10 m (offset numbers 1 .. 10), each trace holding its
  // number; at 10^9 m/s the correction moves nothing, so a sample of the
  // stack is the mean of the numbers it admits.
  WriteMsLine(Gather({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 16, [](int t, int) { return static_cast<float>(t); });
  for (int t = 1; t <= 10; ++t)
    ASSERT_EQ(CmpGeometry.OffsetNumbers[static_cast<std::size_t>(t - 1)], t);
  for (const auto& [maxTime, sMax] : {std::pair{std::string(), 16}, std::pair{std::string("32"), 8}}) {
    TNmoStackRequest q;
    q.Mode = 6;
    q.MinVelocity = 1e9f;
    q.MaxOffsetNumber = 10;
    q.LinearDecrease = true;
    q.DecreaseFactor = 2;
    q.DecreaseMaxTime = maxTime;
    RemoveOutput("DECR");
    const auto stack = Run(q, "DECR");
    ASSERT_EQ(stack.size(), 1u);
    // Up to 5 at the first sample, growing to 10 at the "max.time" sample.
    if (sMax == 16) EXPECT_FLOAT_EQ(stack[0].Samples[1], 3) << maxTime;
    EXPECT_FLOAT_EQ(stack[0].Samples[static_cast<std::size_t>(sMax)], 5.5f) << maxTime;
    for (int j = 1; j <= 16; ++j) {
      const double highest = std::min(10.0, std::nearbyint(5.0 * j / sMax + 5));
      EXPECT_FLOAT_EQ(stack[0].Samples[static_cast<std::size_t>(j)], static_cast<float>((highest + 1) / 2))
          << maxTime << " sample " << j;
    }
  }
}

TEST_F(NmoStackTest, ConstantVelocityAndSlantStacks) {
  // Twelve offsets 50 .. 600 m of one CMP, 4 ms samples: a reflection at
  // t0 = 200 ms on its 2000 m/s hyperbola, and a direct wave leaving at
  // 100 ms on the line t = 100 + |x| / 2000 (x in m, t in ms).
  std::vector<double> offsets;
  for (int k = 1; k <= 12; ++k)
    offsets.push_back(50.0 * k);
  const auto sampleOf = [](double t) { return static_cast<int>(std::nearbyint(t / 4)) + 1; };
  const auto hyperbola = [&](int t) { return sampleOf(std::sqrt(200.0 * 200.0 + std::pow(50.0 * t / 2, 2))); };
  const auto line = [&](int t) { return sampleOf(100 + 50.0 * t / 2); };
  struct TCase {
    const char* Name;
    bool Reflection;
    int Mode;
    float Min, Max, Step;
    int Sample;
    float Low, High; // the stack's value at Sample lies in [Low, High]
  };
  const TCase cases[] = {
      {"constant velocity of the hyperbola", true, 6, 2000, 0, 0, 51, 1, 1},
      {"constant velocity too low", true, 6, 1600, 0, 0, 51, 0, 0.5f},
      {"slant at the wave's velocity", false, 1, 2000, 2000, 100, 26, 1, 1},
      {"slant too slow", false, 1, 1000, 1000, 100, 26, 0, 0.2f},
      // Two velocities: every trace counts twice, the second velocity adds
      // the traces it still meets.
      {"slant over two velocities", false, 1, 2000, 2100, 100, 26, 0.5f, 1},
  };
  for (const TCase& c : cases) {
    Dialogs::Reset();
    WriteMsLine(Gather(offsets), 128, [&](int t, int i) { return (c.Reflection ? hyperbola(t) : line(t)) == i ? 1.0f : 0.0f; });
    TNmoStackRequest q;
    q.Mode = c.Mode;
    q.MinVelocity = c.Min;
    q.MaxVelocity = c.Max;
    q.VelocityStep = c.Step;
    RemoveOutput("CONST");
    const auto stack = Run(q, "CONST");
    ASSERT_EQ(stack.size(), 1u) << c.Name;
    const float v = stack[0].Samples[static_cast<std::size_t>(c.Sample)];
    EXPECT_GE(v, c.Low) << c.Name;
    EXPECT_LE(v, c.High) << c.Name;
    ReadOutputHeader("CONST");
    EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), c.Mode == 1 ? "SLANT-STACK" : "NMO-STACK") << c.Name;
    if (c.Name == std::string("slant over two velocities")) {
      int met = 0;
      for (int t = 1; t <= 12; ++t)
        met += sampleOf(100 + 50.0 * t / 2.1) == line(t);
      EXPECT_FLOAT_EQ(v, (12.0f + static_cast<float>(met)) / 24) << c.Name;
    }
  }
}

TEST_F(NmoStackTest, VelocityRastersOfLayerAndMeanVelocities) {
  // Every sample holds its own number, so the corrected trace names the
  // input sample each output sample took: k = round(t / 4 ms) + 1 with
  // t = sqrt(t0^2 + x^2 / v^2).
  const int ns = 128;
  WriteMsLine(Gather({0, 400, 800}), ns, [](int, int i) { return static_cast<float>(i); });
  const std::string line = Header.DataFileNames[1];
  // One raster trace: 1500 m/s down to sample 40, 2500 m/s below.
  testsupport::TSyntheticProfile raster;
  raster.Folder = dir.str() + "/ROHDATA";
  raster.Name = "VRASTER.DAT";
  raster.Traces = 1;
  raster.Samples = ns;
  raster.TimeIncrement = 4;
  raster.Sample = [](int, int i) { return i <= 40 ? 1500.0f : 2500.0f; };
  raster.Parameters = [] { Header.TimeDimension = "ms"; };
  const std::string rasterFile = testsupport::WriteSyntheticProfile(raster);
  MakeCurrent(line);
  for (int kind : {2, 3}) {
    NmoStack.NmoModelFileName = rasterFile;
    NmoStack.NmoModelKind = kind;
    VelocityFunctions.TwoDModelFileCount = 0;
    RemoveOutput("RASTER");
    const auto out = Run(2, "RASTER");
    ASSERT_EQ(out.size(), 3u) << kind;
    double sum = 0;
    for (int j = 1; j <= ns; ++j) {
      // Layer velocities: their time-weighted mean down to the sample; mean
      // velocities as they are (m/s into m/ms).
      sum += j <= 40 ? 1500 : 2500;
      const double v = (kind == 2 ? sum / j : (j <= 40 ? 1500 : 2500)) / 1000;
      for (std::size_t t = 0; t < 3; ++t) {
        const double x = 400.0 * static_cast<double>(t), t0 = 4.0 * (j - 1);
        const auto k = static_cast<int>(std::nearbyint(std::sqrt(t0 * t0 + x * x / (v * v)) / 4)) + 1;
        ASSERT_EQ(out[t].Samples[static_cast<std::size_t>(j)], k <= ns ? static_cast<float>(k) : 0.0f)
            << "kind " << kind << " trace " << t << " sample " << j;
      }
    }
  }
}

TEST_F(NmoStackTest, ObliqueAndUnevenSectionQuestions) {
  // Zero-offset CMPs, each trace the constant value of its CMP's place in
  // the line; a constant-velocity stack keeps them.
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Points; // CMP x, y
    std::vector<int> Answers;                      // message answers in order
    std::optional<std::string> Increment;          // the equidistant section's, when asked
    std::string Question;                          // the last question or message shown
    std::vector<double> Distances;                 // of the written section
  };
  const double d = std::hypot(10.0, 5.0);
  const std::string uneven = "resulting stack traces are not equidistant - do you wish to make an equidistant stack section";
  const TCase cases[] = {
      {"straight oblique line", {{0, 0}, {10, 5}, {20, 10}, {30, 15}}, {}, {}, "stack finished for file ",
       {0, d, 2 * d, 3 * d}},
      {"bent oblique line", {{0, 0}, {10, 5}, {20, 10}, {30, 5}, {40, 0}}, {platform::mrCancel}, {},
       "resulting total distance (40) signifcantly (> 0.5%) deviates from the linear distance (45) - do you wish to "
       "make a smoothing",
       {0, d, 2 * d, 3 * d, 4 * d}},
      {"uneven, left", {{0, 0}, {10, 0}, {25, 0}, {30, 0}, {40, 0}}, {platform::mrCancel}, {},
       "stack section not equidistant - you must activate the plotoption TraceHeaderDistancies or you must make the "
       "stack section equidistant",
       {0, 10, 25, 30, 40}},
      {"uneven, made equidistant", {{0, 0}, {10, 0}, {25, 0}, {30, 0}, {40, 0}}, {platform::mrOk}, "10", uneven,
       {0, 10, 20, 30, 40}},
  };
  for (const TCase& c : cases) {
    Dialogs::Reset();
    std::vector<TPlaced> traces;
    for (const auto& [x, y] : c.Points)
      traces.push_back({x, y, x, y});
    WriteMsLine(traces, 8, [](int t, int) { return static_cast<float>(t); });
    TNmoStackRequest q;
    q.Mode = 6;
    q.MinVelocity = 2000;
    RemoveOutput("SECTION");
    for (int a : c.Answers)
      Dialogs::QueueAnswer(a);
    const auto stack = Run(q, "SECTION", true, c.Increment);
    const std::string output = dir.str() + "/PROCDATA/SECTION.00t";
    bool asked = false;
    for (const auto& m : Dialogs::Shown())
      asked = asked || m.Text.rfind(c.Question, 0) == 0;
    EXPECT_TRUE(asked) << c.Name << ": " << Dialogs::LastText();
    EXPECT_EQ(Dialogs::LastText(), "stack finished for file " + output) << c.Name;
    ASSERT_EQ(stack.size(), c.Distances.size()) << c.Name;
    for (std::size_t t = 0; t < stack.size(); ++t)
      EXPECT_NEAR(stack[t].Header.Distance, c.Distances[t], 1e-3) << c.Name << " trace " << t;
    const double span = c.Distances.back() - c.Distances.front();
    ReadOutputHeader("SECTION");
    EXPECT_NEAR(Header.TraceIncrement, span / static_cast<double>(c.Distances.size() - 1), 1e-3) << c.Name;
    if (c.Increment) {
      // Between the sections at 10 m (2) and 25 m (3), 20 m is interpolated;
      // the sections at the grid's own places stay.
      EXPECT_FLOAT_EQ(stack[1].Samples[4], 2) << c.Name;
      EXPECT_NEAR(stack[2].Samples[4], 2 + 10.0 / 15, 1e-4) << c.Name;
      EXPECT_FLOAT_EQ(stack[3].Samples[4], 4) << c.Name;
    }
  }
}

} // namespace

namespace {

std::string FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST_F(NmoStackTest, FourWorkersInBatchesOfOneEnsembleGiveTheBytesOfOne) {
  // Twenty CMPs 10 m apart with eight offsets each, uneven samples, and a
  // raster of two mean velocities: every mode that corrects ensembles on the
  // workers, with and without the linear decrease.
  const int ns = 96;
  std::vector<TPlaced> traces;
  for (int c = 0; c < 20; ++c)
    for (int k = 1; k <= 8; ++k)
      traces.push_back({10.0 * c - 60.0 * k, 0, 10.0 * c + 60.0 * k, 0});
  WriteMsLine(traces, ns, [](int t, int i) { return static_cast<float>(std::sin(0.37 * t * i) + 0.01 * i); });
  const std::string line = Header.DataFileNames[1];
  testsupport::TSyntheticProfile raster;
  raster.Folder = dir.str() + "/ROHDATA";
  raster.Name = "VRASTER.DAT";
  raster.Traces = 1;
  raster.Samples = ns;
  raster.TimeIncrement = 4;
  raster.Sample = [](int, int i) { return i <= 30 ? 1500.0f : 2200.0f; };
  raster.Parameters = [] { Header.TimeDimension = "ms"; };
  const std::string rasterFile = testsupport::WriteSyntheticProfile(raster);
  MakeCurrent(line);
  ASSERT_EQ(CmpGeometry.CmpRange.Highest, 20);
  struct TCase {
    int Mode;
    bool Decrease;
    std::size_t Traces;
  };
  for (const TCase& c : {TCase{0, false, 20}, TCase{0, true, 20}, TCase{2, false, 160}, TCase{2, true, 160},
                         TCase{6, true, 20}, TCase{7, false, 160}}) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + (c.Decrease ? " with the linear decrease" : ""));
    std::string bytes[2];
    for (int run = 0; run < 2; ++run) {
      SetTraceLoopWorkerCount(run == 0 ? 1 : 4);
      SetNmoStackBatchSamples(run == 0 ? 0 : 1);
      NmoStack.NmoModelFileName = rasterFile;
      NmoStack.NmoModelKind = 3;
      TNmoStackRequest q;
      q.Mode = c.Mode;
      q.MinVelocity = 1800;
      q.MaxOffsetNumber = 8;
      q.LinearDecrease = c.Decrease;
      q.DecreaseFactor = 2;
      const std::string name = "RUN" + std::to_string(run);
      RemoveOutput(name);
      const auto out = Run(q, name);
      EXPECT_EQ(out.size(), c.Traces);
      bytes[run] = FileBytes(dir.str() + "/PROCDATA/" + name + ".00t");
    }
    SetTraceLoopWorkerCount(0);
    SetNmoStackBatchSamples(0);
    ASSERT_FALSE(bytes[0].empty());
    EXPECT_TRUE(bytes[0] == bytes[1]);
  }
}

TEST_F(NmoStackTest, AZigzagLineIsOfferedAStrongerSecondSmoothing) {
  // Zero-offset CMPs on a zigzag 240 m long, 8 m across every 10 m: its
  // path is 1.28 times as long. Smoothed over 5 traces it still zigzags
  // by 1.6 m, 1.3 % longer than its smoothed ends lie apart (10 m inside
  // the line's ends each).
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i <= 24; ++i)
    points.emplace_back(10.0 * i, i % 2 == 0 ? 0.0 : 8.0);
  const std::string first = "resulting total distance (240) signifcantly (> 0.5%) deviates from the linear distance (";
  const std::string second = "resulting total distance (220) still signifcantly (> 0.5%) deviates from the linear "
                             "distance (";
  // Across the line, the largest step between neighbouring receivers:
  // 8 m unsmoothed, 1.6 m smoothed over 5 traces, below 1 m over 21.
  struct TCase {
    std::vector<int> Answers;
    bool Smoothed, AskedAgain;
    double LeastStep, MostStep;
  };
  for (const TCase& c : {TCase{{platform::mrCancel}, false, false, 7.99, 8.01},
                         TCase{{platform::mrOk, platform::mrCancel}, true, true, 1.59, 1.61},
                         TCase{{platform::mrOk, platform::mrOk}, true, true, 0, 1}}) {
    SCOPED_TRACE(std::to_string(c.Answers.size()) + " answers, the last " + std::to_string(c.Answers.back()));
    Dialogs::Reset();
    std::vector<TPlaced> traces;
    for (const auto& [x, y] : points)
      traces.push_back({x, y, x, y});
    WriteMsLine(traces, 8, [](int t, int) { return static_cast<float>(t); });
    TNmoStackRequest q;
    q.Mode = 6;
    q.MinVelocity = 2000;
    RemoveOutput("ZIGZAG");
    for (int a : c.Answers)
      Dialogs::QueueAnswer(a);
    // The equidistance question that may follow is cancelled.
    Dialogs::QueueAnswer(platform::mrCancel);
    const auto stack = Run(q, "ZIGZAG");
    ASSERT_EQ(stack.size(), points.size());
    std::vector<std::string> asked;
    for (const auto& m : Dialogs::Shown())
      if (m.Text.rfind("resulting total distance", 0) == 0) asked.push_back(m.Text);
    ASSERT_EQ(asked.size(), c.AskedAgain ? 2u : 1u);
    EXPECT_EQ(asked[0].rfind(first, 0), 0u) << asked[0];
    if (c.AskedAgain) EXPECT_EQ(asked[1].rfind(second, 0), 0u) << asked[1];
    // The written distances add up the steps between the written receivers
    // from the section's start, and the increment spans them.
    double along = 0, wiggle = 0, across = 0;
    for (std::size_t t = 0; t < stack.size(); ++t) {
      if (t > 0) {
        along += std::hypot(stack[t].Header.ReceiverX - stack[t - 1].Header.ReceiverX,
                            stack[t].Header.ReceiverY - stack[t - 1].Header.ReceiverY);
        across = std::max(across, std::fabs(stack[t].Header.ReceiverY - stack[t - 1].Header.ReceiverY));
      }
      EXPECT_NEAR(stack[t].Header.Distance, along, 1e-3) << "trace " << t;
      wiggle += std::fabs(stack[t].Header.ReceiverY - points[t].second);
    }
    EXPECT_EQ(wiggle > 0.1, c.Smoothed);
    EXPECT_GE(across, c.LeastStep);
    EXPECT_LE(across, c.MostStep);
    ReadOutputHeader("ZIGZAG");
    EXPECT_NEAR(Header.TraceIncrement, along / static_cast<double>(stack.size() - 1), 1e-3);
  }
}
