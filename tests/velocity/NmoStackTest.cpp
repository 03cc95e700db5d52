// The NMO processing of a whole line against a gather that numpy computed
// from the travel-time hyperbolas of three reflectors, and the refusals,
// questions and special modes of the run.
#include "VelocityTestProject.h"

#include "platform/FileFaults.h"
#include "signal/VelocityFile1D.h"
#include "velocity/NmoStack.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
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
    q.LastEnsemble = CmpGeometry.CmpRange.Highest;
    Dialogs::QueueInput(name);
    const std::string line = Header.DataFileNames[1];
    EXPECT_EQ(NmoCorrectAndStack(q, CmpGeometry), expectDone) << Dialogs::LastText();
    const std::string out = dir.str() + "/PROCDATA/" + name + ".00t";
    auto traces = testsupport::ReadSyntheticProfile(out, true);
    MakeCurrent(line);
    return traces;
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
  // holds the event's peak. (Below a reflector the RMS velocity jumps with
  // the next layer, so at far offsets the stretched wavelet of the shallow
  // event keeps that value over a plateau below t0.)
  for (std::size_t t = 0; t < nmo.size(); ++t)
    for (const auto& [t0, v] : events) {
      const auto j = static_cast<std::size_t>(t0 / 4 + 1);
      const float peak = std::max({nmo[t].Samples[j - 1], nmo[t].Samples[j], nmo[t].Samples[j + 1]});
      const double tx = std::sqrt(t0 * t0 + offsets[t] * offsets[t] / (v * v / 1e6));
      const float input = gather[t][static_cast<std::size_t>(PeakNear(gather[t], tx, 4))];
      EXPECT_GT(peak, 0.75f * input) << "trace " << t << " event " << t0;
      if (t < 30) EXPECT_NEAR(PeakNear(nmo[t].Samples, t0, 4), t0 / 4 + 1, 1) << "trace " << t << " event " << t0;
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
  // Numbers beyond the residual table have none.
  CmpGeometry.ShotNumbers.assign(6, 70000);
  MakeCurrent(dir.str() + "/ROHDATA/LINE1.DAT");
  Dialogs::QueueInput(std::string("SYN2"));
  ASSERT_TRUE(NmoCorrectAndStack(q, CmpGeometry));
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

} // namespace
