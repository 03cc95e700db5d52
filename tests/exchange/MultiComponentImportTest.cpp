/*
 * Checks how three-component recordings are sorted into x, y and vertical and joined into one
 * profile. The first tests call PickComponents and RotateComponents directly; both work on the
 * shared MultiComponents state, so the pick has to come before the rotation. The fixture then
 * writes three small raw files, and its tests supply the component file that lists the angles for
 * each of them. A good run must give three traces per input file, while a faulty component file
 * must stop the run with a message and leave no profile behind.
 */
#include "ImportFixture.h"

#include "exchange/MultiComponentImport.h"

#include <cmath>

using namespace importtest;
using platform::Dialogs;

namespace {

// X, Y and Vertical are component numbers counted from 1. They are compared only when Found is
// true, so the zeros in the failing cases are never checked.
struct TPickCase {
  std::vector<double> Angles;
  double Offset;
  bool Found;
  std::int32_t X, Y, Vertical;
};

TEST(MultiComponentPick, ComponentsFollowTheirAngles) {
  // In these cases -90 marks the vertical component. For {-90, 30, 120}, component 2 at 30 degrees
  // is nearest to x, and component 3, 90 degrees further, becomes y.
  const TPickCase cases[] = {
      {{0, 90, -90}, 0, true, 1, 2, 3},
      {{90, 0, -90}, 0, true, 2, 1, 3},
      {{-90, 30, 120}, 0, true, 2, 3, 1},
      // The offset turns component 2 nearest to the x direction.
      {{0, 90, -90}, 100, true, 2, 1, 3},
      {{0, 45, -90}, 0, false, 1, 0, 3}, // no component at right angles
      {{0, 90, 180}, 0, false, 1, 2, 0}, // no vertical component
  };
  for (const TPickCase& c : cases) {
    EXPECT_EQ(PickComponents(c.Angles, c.Offset), c.Found) << c.Angles[0] << " " << c.Offset;
    if (!c.Found) continue;
    EXPECT_EQ(MultiComponents.ComponentX, c.X);
    EXPECT_EQ(MultiComponents.ComponentY, c.Y);
    EXPECT_EQ(MultiComponents.ComponentVertical, c.Vertical);
  }
}

TEST(MultiComponentRotation, AzimuthOffsetTurnsTheHorizontalComponents) {
  TMultiComponentState& m = MultiComponents;
  // Clears what an earlier test left in the shared state.
  m = TMultiComponentState{};
  m.ComponentAngles = {0, 90, -90};
  m.ComponentAngleOffset = 45;
  ASSERT_TRUE(PickComponents(m.ComponentAngles, m.ComponentAngleOffset));
  // Index 0 is unused, so the two samples sit at 1 and 2: first a unit signal on x alone, then one
  // on y alone.
  m.Buffers = {std::vector<float>{0, 1, 0}, std::vector<float>{0, 0, 1}, std::vector<float>{0, 5, 7}};
  RotateComponents(2);
  // The sine and cosine of 45 degrees. The unit x signal must become (h, -h) and the unit y signal
  // (h, h), while the vertical buffer stays as it was.
  const float h = static_cast<float>(std::sqrt(0.5));
  EXPECT_NEAR(m.Buffers[0][1], h, 1e-6);
  EXPECT_NEAR(m.Buffers[1][1], -h, 1e-6);
  EXPECT_NEAR(m.Buffers[0][2], h, 1e-6);
  EXPECT_NEAR(m.Buffers[1][2], h, 1e-6);
  EXPECT_FLOAT_EQ(m.Buffers[2][1], 5);
  EXPECT_FLOAT_EQ(m.Buffers[2][2], 7);
}

class MultiComponentImportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    StartupState.ConversionSequence = "multi components";
    // Only the path is set here; each test writes its own component file.
    ImportSettings.ImportGeometryFileName = Original("multicomponents.txt");
    for (int i = 1; i <= 3; ++i)
      testsupport::WriteAllBytes(Original("M" + std::to_string(i) + ".BIN"), FreeInt32Traces(4, 4, 10 * i));
    Choose({"M1.BIN", "M2.BIN", "M3.BIN"});
  }
};

} // namespace

TEST_F(MultiComponentImportTest, EachFileGivesItsRotatedComponentsAsOneEnsemble) {
  // File 2 lists its components in another order and has an extra trace.
  testsupport::WriteText(Original("multicomponents.txt"),
                         "M1.BIN 0 0 3 0 90 -90\n\nM2.BIN 0 0 4 -90 45 90 0\nM3.BIN 0 0 3 0 90 -90\n");
  ASSERT_TRUE(Run(25));
  const auto traces = ReadProfile(Raw("M1______.DAT"));
  ASSERT_EQ(traces.size(), 9u);
  // Three files with three components each; the fourth trace of each file is left out.
  EXPECT_EQ(Header.TraceCount, 9);
  // Trace numbers of the input within each file: x, y, vertical.
  const int components[3][3] = {{1, 2, 3}, {4, 3, 1}, {1, 2, 3}};
  for (int f = 0; f < 3; ++f)
    for (int c = 0; c < 3; ++c) {
      const TWrittenTrace& t = traces[static_cast<std::size_t>(3 * f + c)];
      EXPECT_EQ(t.Header.EnsembleNumber, f + 1);
      EXPECT_EQ(t.Header.FieldRecordNumber, c + 1);
      // For the x component of file 2 this is 20 + 4 - 1 = 23, so its first sample must be 2301.
      // The picked angles are exactly 0 and 90, so the rotation leaves the values unchanged.
      const int inputTrace = 10 * (f + 1) + components[f][c] - 1;
      EXPECT_FLOAT_EQ(t.Samples[0], static_cast<float>(inputTrace * 100 + 1)) << f << " " << c;
    }
  EXPECT_TRUE(ReportHas("1.-3.conversion:"));
  EXPECT_EQ(shownSlots, std::vector<int>{1});
}

TEST_F(MultiComponentImportTest, ComponentFileErrorsStopTheRunWithoutAProfile) {
  struct TCase {
    const char* Text; // nullptr: no component file
    std::string Message;
  };
  const std::string file = Original("multicomponents.txt");
  // The second text announces three components but gives two angles. In the last two M1.BIN is
  // valid, and still no profile may remain.
  const TCase cases[] = {
      {nullptr, "error during assigning multicomponent file "},
      {"M1.BIN 0 0 3 0 90\n", "error during reading multicomponent file "},
      // File 2 has no y component, or is not listed at all.
      {"M1.BIN 0 0 3 0 90 -90\nM2.BIN 0 0 3 0 45 -90\n",
       "no x-, y- and vertical component found for M2.BIN in multicomponent file "},
      {"M1.BIN 0 0 3 0 90 -90\n",
       "no x-, y- and vertical component found for M2.BIN in multicomponent file "},
  };
  for (const TCase& c : cases) {
    // The cases share one directory, so the component file and earlier output are removed first;
    // otherwise the case without a file would find the last one.
    std::filesystem::remove(file);
    std::filesystem::remove_all(dir.path() / "ROHDATA");
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    if (c.Text) testsupport::WriteText(file, c.Text);
    Dialogs::Reset();
    shownSlots.clear();
    EXPECT_FALSE(Run(25)) << (c.Text ? c.Text : "missing");
    ASSERT_FALSE(Dialogs::Shown().empty());
    EXPECT_EQ(Dialogs::Shown().front().Text, c.Message + file);
    EXPECT_TRUE(ProjectTree.ImportDataFileName.empty());
    EXPECT_TRUE(shownSlots.empty());
    for (const std::string& name : RawFiles())
      EXPECT_EQ(name.find(".DAT"), std::string::npos) << name;
  }
}
