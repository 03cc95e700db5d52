// The layer show drawn into a profile image and a layer image: key pixels
// only, and how many records a drawing reads.
#include "graphics/LayerShowDrawing.h"

#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>

namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

class LayerShowDrawingTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    DisplayWindows = TDisplayWindows{};
    LayerCodeTable = TLayerCodeTable{};
    LayerCodeTable.LayerShowColors[0] = kRed;
    LayerCodeTable.LayerShowColors[1] = kBlue;
    PlotSettings.TotalBackgroundColor = clWhite;
    Settings.PlotVelocity = 0.1f;
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
    auto& d = DisplayWindows;
    d.AxisMarginLeft = 10;
    d.AxisMarginRight = 10;
    d.AxisMarginTop = 10;
    d.AxisMarginBottom = 10;
    // Source window 1: 0..100 m over 500 columns, 0..200 ns over 200 rows.
    d.PlotXMin[1] = 0;
    d.PlotXMax[1] = 100;
    d.WindowDistanceStart[1] = 0;
    d.WindowDistanceEnd[1] = 100;
    d.WindowXPerPixel[1] = 0.2f;
    d.PlotYMin[1] = 0;
    d.PlotYMax[1] = 200;
    d.WindowTimeStart[1] = 0;
    d.WindowTimeEnd[1] = 200;
    d.WindowYPerPixel[1] = 1;
    for (TImage* i : {&profile, &profileWork, &layers, &layersWork})
      i->SetBounds(520, 220);
    // A legend inside the image without the distance labels: the data
    // area starts 20 rows down.
    options.LegendPosition = 1;
    options.DistAxis = false;
  }

  // A layer show of count records at increment inc from 0; item(k, n) gives
  // time and depth of boundary n at record k (0-based).
  void Write(int count, float inc, const std::function<std::pair<float, float>(int, int)>& item,
             const std::string& code = "") {
    std::ofstream out(file, std::ios::binary);
    TLayerShowFileHeader h{};
    h.LayerCount = 100;
    h.FormatFlag = 1;
    h.Increment = inc;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int k = 0; k < count; ++k) {
      TLayerShowRecord r{};
      r.Position = static_cast<float>(k) * inc;
      for (int n = 1; n <= 2; ++n) {
        const auto [t, d] = item(k, n);
        r.Items[n - 1].Time = t;
        r.Items[n - 1].Depth = d;
      }
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
    TLayerCodeTableFile codes{};
    ClearLayerCodeTable(codes);
    if (!code.empty()) {
      codes.At(1, 1).Text[0] = static_cast<unsigned char>(code.size());
      std::copy(code.begin(), code.end(), codes.At(1, 1).Text + 1);
      codes.At(1, 1).Used = 1;
      codes.At(1, 1).From = -1e6f;
      codes.At(1, 1).To = 1e6f;
    }
    std::ofstream c(LayerCodeFileName(file), std::ios::binary);
    c.write(reinterpret_cast<const char*>(&codes), sizeof codes);
  }

  bool Draw() {
    bool error = false;
    TLayerCodeTableFile codes{};
    DrawLayerShow(file, profile, profileWork, layers, layersWork, 1, 2, error, codes, options);
    return !error;
  }
  TColor P(int x, int y) { return profile.Canvas().Pixel(x, y); }
  TColor L(int x, int y) { return layers.Canvas().Pixel(x, y); }

  testsupport::TempDir dir;
  std::string file = dir.file("LS.LAY");
  TImage profile, profileWork, layers, layersWork;
  TLayerShowDrawOptions options;
};

// Depth in the layer image: F = 0.5 * 0.1 = 0.05 m per ns, 200 ns -> 10 m over
// 190 rows, from row 20.
int DepthRow(float d) { return static_cast<int>(std::lround(d * 19.0)) + 20; }

TEST_F(LayerShowDrawingTest, OneRecordPerPixelColumnIsRead) {
  Write(10000, 0.01f, [](int, int n) { return std::pair{n == 1 ? 50.0f : 0.0f, n == 1 ? 2.0f : 0.0f}; });
  ASSERT_TRUE(Draw()) << platform::Dialogs::LastText();
  EXPECT_GE(LayerShowDrawing.RecordsRead, 495);
  EXPECT_LE(LayerShowDrawing.RecordsRead, 505);
  EXPECT_TRUE(LayerShowDrawing.LayerPresent[1]);
  EXPECT_FALSE(LayerShowDrawing.LayerPresent[2]);
  // The time line at 50 ns across the profile, the depth line at 2 m.
  EXPECT_EQ(P(200, 60), kRed);
  EXPECT_EQ(L(200, DepthRow(2.0f)), kRed);
}

TEST_F(LayerShowDrawingTest, RecordsSitAtTheirOwnPositionAndGapsAreNotJoined) {
  // One record per metre; record k (0-based) at k m, i.e. column 10 + 5k.
  // Boundary 1 is missing at record 10.
  Write(100, 1.0f, [](int k, int n) {
    if (n != 1 || k == 10) return std::pair{0.0f, 0.0f};
    return std::pair{50.0f, 2.0f};
  });
  ASSERT_TRUE(Draw());
  EXPECT_EQ(P(10 + 5 * 5 + 2, 60), kRed); // joined between records 5 and 6
  EXPECT_NE(P(10 + 5 * 10, 60), kRed);    // the missing record
  EXPECT_NE(P(10 + 5 * 9 + 2, 60), kRed); // 9 -> 10 not drawn
  EXPECT_NE(P(10 + 5 * 10 + 2, 60), kRed);
  EXPECT_EQ(P(10 + 5 * 11 + 2, 60), kRed); // 11 -> 12 again
}

TEST_F(LayerShowDrawingTest, ShowPicksOffDrawsNoTimeLines) {
  Write(100, 1.0f, [](int, int n) { return std::pair{n == 1 ? 50.0f : 0.0f, n == 1 ? 2.0f : 0.0f}; });
  options.ShowPicks = false;
  ASSERT_TRUE(Draw());
  EXPECT_NE(P(200, 60), kRed);
  EXPECT_FALSE(LayerShowDrawing.LayerPresent[1]);
  EXPECT_EQ(L(200, DepthRow(2.0f)), kRed);
}

TEST_F(LayerShowDrawingTest, DottedLayerDrawsAboutFourPixelsInSix) {
  LayerCodeTable.LayerShowDash[0] = 1;
  Write(500, 0.2f, [](int, int n) { return std::pair{n == 1 ? 50.0f : 0.0f, n == 1 ? 2.0f : 0.0f}; });
  ASSERT_TRUE(Draw());
  int drawn = 0, total = 0;
  for (int x = 20; x < 500; ++x, ++total)
    if (L(x, DepthRow(2.0f)) == kRed) ++drawn;
  EXPECT_GT(drawn, total / 3);
  EXPECT_LT(drawn, total * 5 / 6);
}

TEST_F(LayerShowDrawingTest, FillTakesTheColourOfTheBaseAndLeavesBelowTheDeepest) {
  Write(100, 1.0f, [](int, int n) { return n == 1 ? std::pair{50.0f, 2.0f} : std::pair{100.0f, 4.0f}; });
  options.Fill = true;
  ASSERT_TRUE(Draw());
  const int x = 200;
  EXPECT_EQ(L(x, 25), kRed);                // above the first boundary
  EXPECT_EQ(L(x, DepthRow(2.0f)), clBlack); // the boundary pixel
  EXPECT_EQ(L(x, DepthRow(3.0f)), kBlue);   // the second layer
  EXPECT_EQ(L(x, DepthRow(7.0f)), clWhite); // below the deepest
}

// One layer with the code "top", and the pixels drawn where its legend
// entry goes.
class LayerShowLegendTest : public LayerShowDrawingTest {
protected:
  void SetUp() override {
    LayerShowDrawingTest::SetUp();
    Write(
        100, 1.0f,
        [](int, int n) {
          return std::pair{n == 1 ? 150.0f : 0.0f, n == 1 ? 7.5f : 0.0f};
        },
        "top");
  }
  int legendInk() {
    int ink = 0;
    for (int x = 15; x < 200; ++x)
      for (int y = 20; y < 60; ++y)
        if (L(x, y) != clWhite) ++ink;
    return ink;
  }
};

TEST_F(LayerShowLegendTest, LegendOnlyWithAPrefix) {
  options.LegendPrefix = "";
  ASSERT_TRUE(Draw());
  EXPECT_EQ(legendInk(), 0);
  options.LegendPrefix = "L";
  ASSERT_TRUE(Draw());
  EXPECT_GT(legendInk(), 0);
}

// A legend size typed at the int's limit (the fixed-array viewer's layer
// show): the width of a legend column saturates far off the picture, and
// the first column is drawn where it always is.
TEST_F(LayerShowLegendTest, ALegendSizeAtTheIntLimitKeepsTheFirstColumn) {
  options.LegendPrefix = "L";
  options.LegendSize = 2147483647;
  ASSERT_TRUE(Draw());
  EXPECT_GT(legendInk(), 0);
}

TEST_F(LayerShowDrawingTest, RefusalsAreShown) {
  Write(10, 1.0f, [](int, int) { return std::pair{0.0f, 0.0f}; });
  options.VelocityText = "0";
  bool error = false;
  TLayerCodeTableFile codes{};
  DrawLayerShow(file, profile, profileWork, layers, layersWork, 1, 2, error, codes, options);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "velocity <= 0 - please enter a correct value for the calculation of "
            "the total depth range of the layershow");
  options.VelocityText = "0.1";
  file = dir.file("NONE.LAY");
  EXPECT_FALSE(Draw());
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening CODE-file " + dir.file("NONE.COD"));
}

} // namespace
