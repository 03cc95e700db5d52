// The mouse edits of the 1D model (select, insert, remove, drag by type and
// part, the layer limit, undo) as tables, and picks on the spectrum: the
// three semblance maxima of numpy's gather give the interval velocities by
// the Dix formula; change and remove act on the pick nearest in time.
#include "VelocityTestProject.h"

#include "datafile/ProfileRamLoaders.h"
#include "velocity/AnalysisModel.h"
#include "velocity/ModelEditing.h"
#include "velocity/VelocitySpectrum.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

using namespace velocitytest;
using platform::Dialogs;

namespace {

// Two nodes at one depth make a boundary, the first holding the velocity just above it and the
// second the velocity just below. A model of n layers over a half-space therefore has 2n + 1
// nodes: 1, 3, 5 and so on.
struct TNode {
  float depth, velocity;
};

class ModelEditingTest : public VelocityProject {
protected:
  void SetUp() override {
    VelocityProject::SetUp();
    // The edited state lives in globals that outlast a test, so each one starts from fresh values.
    AnalysisModel = TAnalysisModelGlobals{};
    ModelEditing = TModelEditingGlobals{};
    VelocitySpectrum = TVelocitySpectrumGlobals{};
    // Node velocities are kept in VelocityFunctions, apart from the depths, so resetting
    // AnalysisModel does not clear them.
    VelocityFunctions.ModelNodeVelocity = {};
    Dialogs::Reset();
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
  }
  // Nodes count from 1, hence the shift from the vector's index. Entries beyond the new count keep
  // their old values, and only the count hides them.
  static void SetModel(const std::vector<TNode>& nodes) {
    AnalysisModel.ModelNodeCount = static_cast<std::int32_t>(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      NodeDepth(static_cast<std::int32_t>(i) + 1) = nodes[i].depth;
      NodeVelocity(static_cast<std::int32_t>(i) + 1) = nodes[i].velocity;
    }
  }
  static std::vector<TNode> Model() {
    std::vector<TNode> n;
    for (std::int32_t i = 1; i <= AnalysisModel.ModelNodeCount; ++i) n.push_back({NodeDepth(i), NodeVelocity(i)});
    return n;
  }
  // Counts exact matches of the whole text; each comparison adds 0 or 1.
  static int Count(const std::string& text) {
    int n = 0;
    for (const auto& s : Dialogs::Shown()) n += s.Text == text;
    return n;
  }
};

// One layer over a half-space: 0..300 m at 1500 m/s, 2000 m/s below.
const std::vector<TNode> kOneLayer{{0, 1500}, {300, 1500}, {300, 2000}};

TEST_F(ModelEditingTest, ClicksSelectInsertAndRemove) {
  struct TCase {
    const char* name;
    std::vector<TNode> before;
    TModelEditMode mode;
    TModelEditType type;
    TVelocityEditPart part;
    double depth, velocity;
    // The expected active node is the upper one of the boundary, so an even number, or 0 when
    // nothing can be selected.
    int active;
    // Splitting a layer changes the node beneath as well: a click at 100 m with 1700 m/s ends the
    // upper part at 1500 and sets the old bottom node at 300 m from 1500 to 1700, so the new lower
    // part is constant.
    std::vector<TNode> after;
  } cases[] = {
      {"insert below a half-space", {{0, 1500}}, TModelEditMode::Insert, TModelEditType::Boundary,
       TVelocityEditPart::InLayer, 200, 1800, 2, {{0, 1500}, {200, 1500}, {200, 1800}}},
      {"insert inside the layer splits it", kOneLayer, TModelEditMode::Insert, TModelEditType::Boundary,
       TVelocityEditPart::InLayer, 100, 1700, 2, {{0, 1500}, {100, 1500}, {100, 1700}, {300, 1700}, {300, 2000}}},
      {"insert below the deepest node", kOneLayer, TModelEditMode::Insert, TModelEditType::Boundary,
       TVelocityEditPart::InLayer, 500, 2500, 4, {{0, 1500}, {300, 1500}, {300, 2000}, {500, 2000}, {500, 2500}}},
      {"remove the only boundary", kOneLayer, TModelEditMode::Remove, TModelEditType::Boundary,
       TVelocityEditPart::InLayer, 290, 0, 2, {{0, 1500}}},
      {"change selects the upper node of the boundary", kOneLayer, TModelEditMode::Change,
       TModelEditType::Boundary, TVelocityEditPart::InLayer, 310, 0, 2, kOneLayer},
      {"change velocity in layer selects by layer", kOneLayer, TModelEditMode::Change, TModelEditType::Velocity,
       TVelocityEditPart::InLayer, 100, 0, 2, kOneLayer},
      {"a half-space has nothing to select", {{0, 1500}}, TModelEditMode::Change, TModelEditType::Boundary,
       TVelocityEditPart::Upper, 100, 0, 0, {{0, 1500}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetModel(c.before);
    ModelEditing.Mode = c.mode;
    ModelEditing.Type = c.type;
    ModelEditing.Part = c.part;
    // One call serves all three modes, and it returns true even where the half-space offers
    // nothing to select.
    EXPECT_TRUE(InsertModelLayer(c.depth, c.velocity));
    // The active node is not reset between cases. The last case follows one that left 2, so its 0
    // must come from the call itself.
    EXPECT_EQ(ModelEditing.ActiveModelNode, c.active);
    const auto after = Model();
    // The sizes must agree before the loop uses the same index in both vectors.
    ASSERT_EQ(after.size(), c.after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_FLOAT_EQ(after[i].depth, c.after[i].depth) << "node " << i + 1;
      EXPECT_FLOAT_EQ(after[i].velocity, c.after[i].velocity) << "node " << i + 1;
    }
  }
  // Removing the second of two boundaries lets the upper layer reach down.
  SetModel({{0, 1500}, {300, 1500}, {300, 2000}, {600, 2200}, {600, 3000}});
  ModelEditing.Mode = TModelEditMode::Remove;
  // The click lies on the boundary at 300 m, so that pair of nodes goes and the one at 600 m
  // becomes nodes 2 and 3.
  InsertModelLayer(300, 0);
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 3);
  EXPECT_FLOAT_EQ(NodeDepth(2), 600);
  // The bottom of the joined layer takes the upper layer's 1500 m/s in place of 2200; the velocity
  // below the boundary stays 3000.
  EXPECT_FLOAT_EQ(NodeVelocity(2), 1500);
  EXPECT_FLOAT_EQ(NodeVelocity(3), 3000);
}

TEST_F(ModelEditingTest, TheLayerLimitRefusesInsertsButNotRemoves) {
  // An insert adds two nodes, so 1021 is the last count that still has room and 1023 is full.
  for (const int n : {1021, 1023}) {
    SCOPED_TRACE(n);
    Dialogs::Reset();
    AnalysisModel.ModelNodeCount = n;
    for (int i = 1; i <= n; ++i) {
      // Integer division pairs the nodes: node 1 lies at 0, nodes 2 and 3 at 10, nodes 4 and 5 at
      // 20.
      NodeDepth(i) = static_cast<float>((i / 2) * 10);
      NodeVelocity(i) = 1000;
    }
    ModelEditing.Mode = TModelEditMode::Insert;
    // The depth is far below the deepest node, so the insert would append a pair at the end.
    const bool done = InsertModelLayer(1e6, 2000);
    EXPECT_EQ(done, n == 1021);
    EXPECT_EQ(AnalysisModel.ModelNodeCount, n == 1021 ? 1023 : 1023);
    // The limit is reported once when the insert is refused and not at all when the last pair
    // still fits.
    EXPECT_EQ(Count(kMaxLayersReached), n == 1021 ? 0 : 1);
  }
  // The full model still loses a boundary.
  ModelEditing.Mode = TModelEditMode::Remove;
  // Nodes 20 and 21 lie at depth 100, so the click hits a boundary exactly and takes 1023 nodes
  // down to 1021.
  EXPECT_TRUE(InsertModelLayer(100, 0));
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 1021);
}

TEST_F(ModelEditingTest, DragsByTypeAndPart) {
  struct TCase {
    const char* name;
    TModelEditType type;
    TVelocityEditPart part;
    int active;
    // Velocity comes first here, as in DragModelNodeTo, while InsertModelLayer takes the depth
    // first.
    double v, d;
    // Dragging in the layer shifts both its ends by the same amount: node 4 goes from 2200 to
    // 2500, so node 3 goes from 2000 to 2300. Values at or below zero are held just above it, at
    // 0.0001 for a depth and 0.001 for a velocity.
    std::vector<TNode> after;
  } cases[] = {
      {"boundary", TModelEditType::Boundary, TVelocityEditPart::InLayer, 2, 0, 350,
       {{0, 1500}, {350, 1500}, {350, 2000}, {600, 2200}, {600, 3000}}},
      {"boundary above the surface", TModelEditType::Boundary, TVelocityEditPart::InLayer, 2, 0, -5,
       {{0, 1500}, {0.0001f, 1500}, {0.0001f, 2000}, {600, 2200}, {600, 3000}}},
      {"upper velocity", TModelEditType::Velocity, TVelocityEditPart::Upper, 2, 1600, 0,
       {{0, 1500}, {300, 1600}, {300, 2000}, {600, 2200}, {600, 3000}}},
      {"lower velocity", TModelEditType::Velocity, TVelocityEditPart::Lower, 2, 1900, 0,
       {{0, 1500}, {300, 1500}, {300, 1900}, {600, 2200}, {600, 3000}}},
      {"at boundary", TModelEditType::Velocity, TVelocityEditPart::AtBoundary, 2, -3, 0,
       {{0, 1500}, {300, 0.001f}, {300, 0.001f}, {600, 2200}, {600, 3000}}},
      {"in layer keeps the gradient", TModelEditType::Velocity, TVelocityEditPart::InLayer, 4, 2500, 0,
       {{0, 1500}, {300, 1500}, {300, 2300}, {600, 2500}, {600, 3000}}},
      {"in layer on node 1 does nothing", TModelEditType::Velocity, TVelocityEditPart::InLayer, 1, 2500, 0,
       {{0, 1500}, {300, 1500}, {300, 2000}, {600, 2200}, {600, 3000}}},
      {"boundary and velocity", TModelEditType::BoundaryAndVelocity, TVelocityEditPart::InLayer, 4, 2400, 650,
       {{0, 1500}, {300, 1500}, {300, 2200}, {650, 2400}, {650, 3000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A drag changes the nodes in place, so each case needs the model set again.
    SetModel({{0, 1500}, {300, 1500}, {300, 2000}, {600, 2200}, {600, 3000}});
    ModelEditing.Type = c.type;
    ModelEditing.Part = c.part;
    ModelEditing.ActiveModelNode = c.active;
    // True is expected for node 1 too, although no layer lies above it and the model stays as it
    // was.
    EXPECT_TRUE(DragModelNodeTo(c.v, c.d));
    const auto after = Model();
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_FLOAT_EQ(after[i].depth, c.after[i].depth) << "node " << i + 1;
      EXPECT_FLOAT_EQ(after[i].velocity, c.after[i].velocity) << "node " << i + 1;
    }
  }
  // Node 0 means that nothing is selected, and only then is the drag refused.
  ModelEditing.ActiveModelNode = 0;
  EXPECT_FALSE(DragModelNodeTo(1000, 100));
}

TEST_F(ModelEditingTest, UndoRestoresTheCopyEveryTime) {
  // Right after opening the copy is an empty model.
  SetModel(kOneLayer);
  UndoModelEdit();
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 0);
  SetModel(kOneLayer);
  // The copy has to be taken before the insert, so that it holds three nodes and not five.
  TakeModelUndoCopy();
  ModelEditing.Mode = TModelEditMode::Insert;
  InsertModelLayer(100, 1700);
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  // The second undo must give the three nodes again: undo leaves the copy as it is and does not
  // swap it with the edited model.
  for (int twice = 0; twice < 2; ++twice) {
    UndoModelEdit();
    ASSERT_EQ(AnalysisModel.ModelNodeCount, 3);
    EXPECT_FLOAT_EQ(NodeDepth(2), 300);
    EXPECT_FLOAT_EQ(NodeVelocity(3), 2000);
  }
}

TEST_F(ModelEditingTest, PicksOnTheSemblanceMaximaGiveTheIntervalVelocities) {
  const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/velocity/semblance_check.py";
  // A missing python3 or numpy ends the script with a non-zero code, which skips the test and does
  // not fail it.
  if (std::system(("/usr/bin/python3 " + script + " " + dir.str() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the gather";
  std::ifstream in(dir.file("gather.txt"));
  int n = 0, ns = 0;
  in >> n >> ns;
  // Samples count from 1, so each trace has one element more and element 0 stays unused.
  std::vector<std::vector<float>> g(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(ns) + 1));
  for (auto& trace : g) {
    // The offset is read only to get past it; the profile's geometry comes from the shot position
    // and trace increment below.
    double x = 0;
    in >> x;
    for (int i = 1; i <= ns; ++i) in >> trace[static_cast<std::size_t>(i)];
  }
  // Only the gather of the script is needed: the semblance is the program's.
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str() + "/ROHDATA";
  p.Name = "CMP_0001.DAT";
  p.Traces = n;
  p.Samples = ns;
  p.TraceIncrement = 25;
  p.TimeIncrement = 4;
  p.Sample = [&g](int t, int i) { return g[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(i)]; };
  p.Parameters = [] {
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
  };
  Header.DataFileNames[8] = testsupport::WriteSyntheticProfile(p);
  auto& m = AnalysisModel;
  m.AnalysisShotPosition = -50;
  m.AnalysisFirstTrace = 1;
  m.AnalysisLastTrace = n;
  m.AnalysisTraceStep = 1;
  // From 1500 to 3500 in steps of 50 gives 41 velocities. The matrix below has 42 rows because row
  // 0 is unused.
  m.SpectrumMinVelocity = 1500;
  m.SpectrumMaxVelocity = 3500;
  m.SpectrumVelocityStep = 50;
  m.SpectrumTimeWindow = 20;
  const TSpectrumResult r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
  ASSERT_TRUE(r.Written);
  Header.DataFileNames[5] = r.OutputFile;
  ReadHeaderOfDataFile(5);
  TFloatMatrix s(42, std::vector<float>(static_cast<std::size_t>(ns) + 1));
  ASSERT_TRUE(ReadProfileIntoFloatMatrix(r.OutputFile, s));
  Header.DataFileNames[8] = dir.file("ROHDATA/CMP_0001.DAT");
  ReadHeaderOfDataFile(8);
  SetModel({{0, 1500}});
  // Clicks on the largest value near each event, the deepest first: the
  // first click always inserts.
  ModelEditing.Mode = TModelEditMode::Change;
  for (const double t0 : {2000.0, 600.0, 1200.0}) {
    // The search covers 8 samples, or 32 ms, to either side: for 600 ms the centre is 150 and
    // samples 142 to 158 are compared.
    const int centre = static_cast<int>(std::lround(t0 / 4));
    int bv = 1, bs = centre;
    for (int v = 1; v <= 41; ++v)
      for (int i = centre - 8; i <= centre + 8; ++i)
        if (s[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)] > s[static_cast<std::size_t>(bv)][static_cast<std::size_t>(bs)]) {
          bv = v;
          bs = i;
        }
    // Sample and row count from 1, so sample 151 is 600 ms and row 7 is 1800 m/s. An inserting
    // pick returns false.
    EXPECT_FALSE(PickOnSpectrum((bs - 1) * 4.0, 1500 + (bv - 1) * 50.0));
    EXPECT_EQ(ModelEditing.Mode, TModelEditMode::Insert);
  }
  // One half-space node and two for each of the three picks.
  ASSERT_EQ(m.ModelNodeCount, 7);
  const double expected[] = {1800, 2400, 3200};
  // Nodes 1, 3 and 5 are the tops of the three layers. The 5 % allowed is 90 m/s for the first.
  for (int h = 1; h <= 3; ++h)
    EXPECT_NEAR(NodeVelocity(2 * h - 1), expected[h - 1], 0.05 * expected[h - 1]) << "layer " << h;
  // Change moves the pick nearest in time, remove deletes it.
  ModelEditing.Mode = TModelEditMode::Change;
  // The pick times are worked out from the nodes, so they must be computed again after an edit
  // before they are read.
  ComputeModelPicks();
  // Kept as a value, since the next pick moves this entry.
  const float second = m.VelocityPickTimes[2];
  EXPECT_TRUE(PickOnSpectrum(second + 30, 2200));
  ComputeModelPicks();
  EXPECT_NEAR(m.VelocityPickTimes[2], second + 30, 0.01);
  EXPECT_NEAR(m.ModelLayerVelocity[2], 2200, 0.5);
  ModelEditing.Mode = TModelEditMode::Remove;
  // The pick now lies 30 ms later but is still the nearest to its old time. The velocity plays no
  // part in a remove, so 0 will do.
  EXPECT_FALSE(PickOnSpectrum(second, 0));
  EXPECT_EQ(m.ModelNodeCount, 5);
}

TEST_F(ModelEditingTest, ChangeAndRemoveActOnTheEarlierOfTwoEquallyNearPicks) {
  AnalysisModel.VelocityPickCount = 2;
  AnalysisModel.VelocityPickTimes[1] = 100;
  AnalysisModel.VelocityPickTimes[2] = 200;
  EXPECT_EQ(NearestVelocityPick(150), 1);
  // 151 is 51 from the first pick and 49 from the second, so one unit past the middle settles it.
  EXPECT_EQ(NearestVelocityPick(151), 2);
  EXPECT_EQ(NearestVelocityPick(0), 1);
  // The times stay in the array; the count alone decides that there is no pick, and the answer is
  // 0.
  AnalysisModel.VelocityPickCount = 0;
  EXPECT_EQ(NearestVelocityPick(150), 0);
}

} // namespace
