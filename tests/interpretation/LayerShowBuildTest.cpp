// Layer shows built from the pick files of layered cakes; the expected depths
// in data/cake_expected.csv come from numpy (data/make_layershow_fixtures.py).
#include "interpretation/LayerShowBuild.h"

#include "base/ShortString.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Builds the path from the source directory fixed at compile time, so the tests do not depend on
// the folder they are started from.
std::string Fixture(const std::string& name) {
  return std::string(KORVEX_SOURCE_DIR) + "/tests/interpretation/data/" + name;
}

// Column 0 is the position, 1 to 3 are the depths from mean velocities, 4 to 6 those from layer
// velocities, and 7 is the depth of boundary 3 when boundary 2 is missing at some records.
struct TExpected {
  std::vector<std::vector<double>> rows; // x, mean1..3, layer1..3, gap3
};

TExpected ReadExpected() {
  TExpected e;
  std::ifstream in(Fixture("cake_expected.csv"));
  std::string line;
  // The first line holds the column names and is dropped, since std::stod would throw on them.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream s(line);
    std::vector<double> row;
    std::string cell;
    while (std::getline(s, cell, ','))
      row.push_back(std::stod(cell));
    e.rows.push_back(row);
  }
  return e;
}

// A test fills the member in, Build() copies it into the global LayerShowInputs and runs the
// builder, and Records() reads the written file back. The globals the builder uses are set anew in
// SetUp.
class LayerShowBuild : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    LayerShows = TLayerShowGlobals{};
    PickSets = TPickSetGlobals{};
    // Cleared hooks mean that no source of comment markers is connected, which the last test of
    // this group relies on.
    LayerShowBuildHooks = TLayerShowBuildHooks{};
    Settings.ProjectDirectory = dir.str();
    Settings.PlotVelocity = 0.1f;
    Settings.VelocityDimension = "m/ns";
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
    std::filesystem::create_directories(dir.path() / "LINEDATA");
    std::filesystem::create_directories(dir.path() / "ASCII");
    in = TLayerShowBuildInputs{};
    // Positions 0 to 10 by 0.5 give 10 / 0.5 + 1 = 21 records, so record k lies at 0.5 * k.
    in.LayerShowStart = 0;
    in.LayerShowEnd = 10;
    in.LayerShowIncrement = 0.5f;
    in.LayerShowOutputName = dir.file("LINEDATA/CAKE.LAY");
  }
  void TearDown() override { LayerShowInputs = TLayerShowBuildInputs{}; }

  // Names are appended to the list, so a test that wants another set of files after a build has to
  // assign the list itself.
  void Files(std::initializer_list<const char*> names) {
    for (const char* n : names)
      in.PickFileNames.push_back(Fixture(n));
  }
  bool Build() {
    // The builder takes its inputs from the global, so changes to in have no effect until this
    // copy is made.
    LayerShowInputs = in;
    bool error = false;
    BuildLayerShowFromPicks(error);
    return !error;
  }
  // Reads the whole layer show through TLayerShowReader. The header is copied out when a pointer
  // is given; a failed open or read is recorded as a test failure.
  std::vector<TLayerShowRecord> Records(TLayerShowFileHeader* header = nullptr) {
    TLayerShowReader r;
    EXPECT_TRUE(r.Open(in.LayerShowOutputName));
    if (header) *header = r.Header();
    std::vector<TLayerShowRecord> out(static_cast<std::size_t>(r.RecordCount()));
    for (std::size_t k = 0; k < out.size(); ++k)
      EXPECT_TRUE(r.Read(static_cast<std::int64_t>(k), out[k]));
    return out;
  }
  testsupport::TempDir dir;
  TLayerShowBuildInputs in;
};

TEST_F(LayerShowBuild, MeanAndLayerDepthsOfAThreeLayerCake) {
  const TExpected e = ReadExpected();
  Files({"cake_l1.PCK", "cake_l2.PCK", "cake_l3.PCK"});
  // Both sources write to the same output name, so the second pass also replaces the file of the
  // first.
  for (int source : {kLayerVelocityMeanSingle, kLayerVelocityLayerSingle}) {
    in.VelocitySource = source;
    ASSERT_TRUE(Build()) << platform::Dialogs::LastText();
    TLayerShowFileHeader h{};
    const std::vector<TLayerShowRecord> recs = Records(&h);
    ASSERT_EQ(recs.size(), 21u); // 0..10 by 0.5
    // The header keeps which velocities were used: 0 for mean velocities, 1 for layer velocities.
    EXPECT_EQ(h.VelocityKind, source == kLayerVelocityMeanSingle ? 0 : 1);
    EXPECT_EQ(h.FormatFlag, 1);
    EXPECT_EQ(LoadShortString(h.VelocityDimension, 20), "m/ns");
    for (std::size_t k = 0; k < recs.size(); ++k) {
      EXPECT_FLOAT_EQ(recs[k].Position, 0.5f * static_cast<float>(k));
      for (int n = 1; n <= 3; ++n) {
        // Mean depths sit in columns 1 to 3 and layer depths in 4 to 6, hence the shift by 3.
        // Boundary 2 is compared with column 2 in the first pass and column 5 in the second.
        const double want =
            e.rows[k][static_cast<std::size_t>(source == kLayerVelocityMeanSingle ? n : n + 3)];
        EXPECT_NEAR(recs[k].Items[n - 1].Depth, want, 1e-4)
            << "source " << source << " k " << k << " n " << n;
      }
      EXPECT_FLOAT_EQ(recs[k].Items[1].Amplitude, 2.0f);
    }
  }
  TLayerCodeTableFile codes{};
  ASSERT_TRUE(ReadLayerCodeFile(dir.file("LINEDATA/CAKE.COD"), codes));
  // The code table is addressed by variant and then layer, so this is the first name of layer 2.
  // Its range runs over the picked positions 0 to 10.
  EXPECT_EQ(LoadShortString(codes.At(1, 2).Text, 40), "middle");
  EXPECT_FLOAT_EQ(codes.At(1, 2).From, 0.0f);
  EXPECT_FLOAT_EQ(codes.At(1, 2).To, 10.0f);
  // The builder must not leave the picks it loaded behind in the shared pick set.
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

TEST_F(LayerShowBuild, PickVelocitiesGiveKindThreeWithTheirOwnVelocity) {
  Files({"cake_l1.PCK"});
  in.VelocitySource = kLayerVelocityMeanPicks;
  ASSERT_TRUE(Build());
  TLayerShowFileHeader h{};
  const auto recs = Records(&h);
  EXPECT_EQ(h.VelocityKind, 3);
  EXPECT_FLOAT_EQ(recs[0].Items[0].Velocity, 0.09f);
  // Times are two-way, so the depth is half of time times velocity: 50 * 0.09 / 2 = 2.25. The
  // default velocity of 0.1 would give 2.5.
  EXPECT_NEAR(recs[0].Items[0].Depth, 50 * 0.09 / 2, 1e-5);
}

TEST_F(LayerShowBuild, MissingBoundaryWithAndWithoutNeighbourInterpolation) {
  const TExpected e = ReadExpected();
  Files({"cake_l1.PCK", "cake_l2_gaps.PCK", "cake_l3.PCK"});
  in.VelocitySource = kLayerVelocityLayerSingle;
  ASSERT_TRUE(Build());
  auto recs = Records();
  for (std::size_t k = 0; k < recs.size(); ++k) {
    // Column 7 holds boundary 3 computed with the gaps of boundary 2 left open, which is what a
    // build without interpolation must give.
    EXPECT_NEAR(recs[k].Items[2].Depth, e.rows[k][7], 1e-4) << k;
    // A time of 0 marks a boundary as not picked. Here that is the case at the odd records,
    // positions 0.5, 1.5 and so on.
    EXPECT_EQ(recs[k].Items[1].Time == 0, k % 2 == 1);
  }
  in.InterpolateLayer = true;
  ASSERT_TRUE(Build());
  recs = Records();
  // Boundary 2 is linear, so bridging the gaps restores the full cake.
  for (std::size_t k = 0; k < recs.size(); ++k)
    EXPECT_NEAR(recs[k].Items[2].Depth, e.rows[k][6], 1e-4) << k;
}

TEST_F(LayerShowBuild, InterpolatedTimeIsLimitedToTheBoundaryBelow) {
  // Boundary 2 picked far below boundary 3 on both sides of a gap.
  std::vector<TLayerShowRecord> recs(3);
  for (std::size_t k = 0; k < 3; ++k) {
    recs[k].Position = static_cast<float>(k);
    // Velocities are set for all layers because the depth pass is called directly here, without
    // the build step that would otherwise supply them.
    for (int n = 1; n <= kLayerShowLayers; ++n)
      recs[k].Items[n - 1].Velocity = 0.1f;
    recs[k].Items[2].Time = 100;
  }
  // Between two neighbours at 300 the plain interpolation at record 1 gives 300 as well, three
  // times the 100 of boundary 3.
  recs[0].Items[1].Time = 300;
  recs[2].Items[1].Time = 300;
  TLayerShowDepthPass pass;
  pass.Interpolate = true;
  RunLayerShowDepthPass(recs, pass);
  // Limited to t3: the column above boundary 3 is 100 ns at 0.1.
  EXPECT_NEAR(recs[1].Items[2].Depth, 100 * 0.1 / 2, 1e-5);
  // The bridged time serves the column above the deeper boundary; the missing boundary itself gets
  // no depth.
  EXPECT_EQ(recs[1].Items[1].Depth, 0);
}

TEST_F(LayerShowBuild, CommentMarkersBoundTheNeighbourSearch) {
  // Boundary 1 is picked only at position 0; a marker at 1.5 hides it from 2.
  std::vector<TLayerShowRecord> recs(4);
  for (std::size_t k = 0; k < 4; ++k) {
    recs[k].Position = static_cast<float>(k);
    for (int n = 1; n <= kLayerShowLayers; ++n)
      recs[k].Items[n - 1].Velocity = n == 1 ? 0.2f : 0.1f;
    // Boundary 2 is present at all four records, so its depth shows whether boundary 1 was bridged
    // above it.
    recs[k].Items[1].Time = 100;
  }
  recs[0].Items[0].Time = 40;
  TLayerShowDepthPass pass;
  pass.Interpolate = true;
  pass.CommentMarkers = {1.5f};
  RunLayerShowDepthPass(recs, pass);
  // Record 1 lies before the marker and still finds the pick at 0: 40 ns at 0.2 give 4 and the
  // other 60 ns at 0.1 give 3, together 7.
  EXPECT_NEAR(recs[1].Items[1].Depth, 40 * 0.2 / 2 + 60 * 0.1 / 2, 1e-5); // bridged
  // With boundary 1 hidden, the whole 100 ns run at the velocity of layer 2, which gives 5.
  EXPECT_NEAR(recs[2].Items[1].Depth, 100 * 0.1 / 2, 1e-5);               // not across the marker
}

TEST_F(LayerShowBuild, LaterPickOfOnePositionWinsAndUnassignedSetsWarnAfterWriting) {
  // Layer numbers run from 1 to 100, so the sets of layers 0 and 101 belong to no layer. They
  // cause the warning, but the build still succeeds.
  Files({"same_position.PCK", "cake_l0.PCK", "cake_l101.PCK"});
  ASSERT_TRUE(Build());
  const auto recs = Records();
  // Record 2 is position 1.0, where the pick file holds more than one pick.
  EXPECT_FLOAT_EQ(recs[2].Items[0].Time, 20.0f);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "picks without assignment to any layers found - these picks are not used");
  EXPECT_TRUE(std::filesystem::exists(dir.file("LINEDATA/CAKE.COD")));
}

TEST_F(LayerShowBuild, AnEleventhNameOfOneLayerGetsNoCodeButItsBoundary) {
  // Eleven sets of layer 1 with different names at positions 0..10.
  for (int i = 0; i <= 10; ++i) {
    TotalLineGraphRecord set{};
    std::int32_t count = 0;
    StoreShortString(set.LineGraphHeader.Code1, 40, "name" + std::to_string(i));
    set.LineGraphHeader.LayerNumber = 1;
    // A set carries its own name, layer and velocity, and one pick: set i lies at position i with
    // time 10 + i. Its code range is therefore a single position.
    set.LineGraphHeader.LayerVelocity = 0.1f;
    TPickRecord p{};
    p.Distance = i;
    p.Time = 10 + i;
    AppendPick(set, count, p);
    bool error = false;
    WritePickFile(count, set, error, "n" + std::to_string(i));
    ASSERT_FALSE(error);
    // WritePickFile was given a bare name; the file is found in LINEDATA of the project directory
    // with the extension .PCK.
    in.PickFileNames.push_back(dir.file("LINEDATA/n" + std::to_string(i) + ".PCK"));
  }
  ASSERT_TRUE(Build());
  const auto recs = Records();
  // Record 20 is position 10, where the eleventh set has its pick: 10 + 10 = 20. The boundary is
  // built even though the name found no room among the ten variants.
  EXPECT_FLOAT_EQ(recs[20].Items[0].Time, 20.0f);
  TLayerCodeTableFile codes{};
  ASSERT_TRUE(ReadLayerCodeFile(dir.file("LINEDATA/CAKE.COD"), codes));
  std::string text = "none";
  // LayerCodeTextAt leaves the text alone when no range contains the position, so the preset
  // "none" shows that nothing was found.
  LayerCodeTextAt(1, text, codes, 10.0f);
  EXPECT_EQ(text, "none");
  LayerCodeTextAt(1, text, codes, 9.0f);
  EXPECT_EQ(text, "name9");
}

TEST_F(LayerShowBuild, RefusalsWriteNothingAndKeepThePreviousFile) {
  Files({"cake_l1.PCK"});
  ASSERT_TRUE(Build());
  // The bytes of a good build are the reference: a refused run has to leave this file exactly as
  // it is.
  const auto before = testsupport::ReadAllBytes(in.LayerShowOutputName);
  struct Case {
    float start, end, inc;
    bool files;
    const char* text;
  } cases[] = {
      {0, 10, 0, true, "increment <= 0 - please change increment"},
      {10, 0, 1, true, "error for defining start- and end-positions"},
      {0, 10, 1, false, "no pick files choosen"},
      {0, 1048576, 1, true, "number of picks too big - please change increment or start-, end-positions"},
      // Typed ends whose count lies past any integer.
      {-3e38f, 3e38f, 1e-6f, true, "number of picks too big - please change increment or start-, end-positions"},
  };
  // The inputs are overwritten case by case, and the file list is put back at the end of a pass
  // because the third case empties it.
  for (const Case& c : cases) {
    in.LayerShowStart = c.start;
    in.LayerShowEnd = c.end;
    in.LayerShowIncrement = c.inc;
    if (!c.files) in.PickFileNames.clear();
    EXPECT_FALSE(Build());
    EXPECT_EQ(platform::Dialogs::LastText(), c.text);
    EXPECT_EQ(testsupport::ReadAllBytes(in.LayerShowOutputName), before);
    in.PickFileNames = {Fixture("cake_l1.PCK")};
  }
  // A pick file that cannot be read ends the run unwritten.
  in.LayerShowStart = 0;
  in.LayerShowEnd = 10;
  in.LayerShowIncrement = 0.5f;
  // The first file in the list is still readable. One unreadable file is enough to end the run, so
  // no layer show is built from the remaining picks.
  in.PickFileNames.push_back(dir.file("LINEDATA/none.PCK"));
  EXPECT_FALSE(Build());
  EXPECT_EQ(testsupport::ReadAllBytes(in.LayerShowOutputName), before);
}

TEST_F(LayerShowBuild, VelocityFileDecidesKindAndVelocitiesAndTheLayerOrder) {
  // Pads a line to 1111 characters and adds the line end, so the velocity file consists of lines
  // of equal length.
  const auto line = [](std::string s) {
    s.resize(1111, ' ');
    return s + "\r\n";
  };
  // The second heading line states the kind of velocities. The rows below it give a position and
  // then the velocities of layers 1, 2 and 3.
  std::string file = line("manually entered velocity file") + line("layer velocities");
  file += line("      0.00      0.100      0.080      0.120");
  file += line("     10.00      0.100      0.080      0.120");
  testsupport::WriteText(dir.file("ASCII/CAKE.VLA"), file);
  const TExpected e = ReadExpected();
  Files({"cake_l1.PCK", "cake_l2.PCK", "cake_l3.PCK"});
  in.VelocitySource = kLayerVelocityFile;
  in.VelocityFileName = "CAKE.VLA";
  ASSERT_TRUE(Build()) << platform::Dialogs::LastText();
  TLayerShowFileHeader h{};
  auto recs = Records(&h);
  EXPECT_EQ(h.VelocityKind, 1);
  for (std::size_t k = 0; k < recs.size(); ++k)
    EXPECT_NEAR(recs[k].Items[2].Depth, e.rows[k][6], 1e-4) << k;

  // The first heading is arbitrary here; the wording of the second turns the kind from 1 to 0. A
  // single row at position 0 also serves record 4 at position 2.0.
  std::string mean = line("x") + line("mean velocities");
  mean += line("      0.00      0.100      0.080      0.120");
  testsupport::WriteText(dir.file("ASCII/MEAN.VLA"), mean);
  in.VelocityFileName = "MEAN.VLA";
  ASSERT_TRUE(Build());
  recs = Records(&h);
  EXPECT_EQ(h.VelocityKind, 0);
  EXPECT_NEAR(recs[4].Items[2].Depth, e.rows[4][3], 1e-4);

  // Boundary 1 below boundary 2: refused.
  const auto before = testsupport::ReadAllBytes(in.LayerShowOutputName);
  // This replaces the earlier list, so layer 1 comes solely from the deep set written below.
  in.PickFileNames = {Fixture("cake_l2.PCK")};
  // A set of layer 1 deeper than layer 2.
  TotalLineGraphRecord set{};
  std::int32_t count = 0;
  set.LineGraphHeader.LayerNumber = 1;
  TPickRecord p{};
  // Position 2 falls on a record of the 0.5 grid, so the deep pick meets layer 2 in the same
  // record. At 500 ns it lies below it, and the message names layer 2 as the one out of order.
  p.Distance = 2;
  p.Time = 500;
  AppendPick(set, count, p);
  bool error = false;
  WritePickFile(count, set, error, "deep1");
  ASSERT_FALSE(error);
  in.PickFileNames.push_back(dir.file("LINEDATA/deep1.PCK"));
  EXPECT_FALSE(Build());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "layer order wrong for layer 2 - layer depths must increase with ascending layer number");
  EXPECT_EQ(testsupport::ReadAllBytes(in.LayerShowOutputName), before);
}

TEST_F(LayerShowBuild, CommentBoundedInterpolationWithoutMarkersSaysSo) {
  Files({"cake_l1.PCK", "cake_l2_gaps.PCK"});
  in.VelocitySource = kLayerVelocityLayerSingle;
  in.InterpolateLayer = true;
  in.InterpolateLayerBetweenComments = true;
  // Missing markers are no reason to refuse: the build succeeds, interpolates without bounds and
  // leaves a message.
  ASSERT_TRUE(Build());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "comment markers are not available - the layer is interpolated over the whole line");
}

} // namespace
