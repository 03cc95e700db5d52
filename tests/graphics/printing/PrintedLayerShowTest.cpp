// The layer show on paper: boundary times over the profile, boundaries by
// depth in the panel below, filled when asked, with the legend of the layer
// names; a file that cannot be read or has no column spacing draws nothing.
#include "graphics/printing/PrintedLayerShow.h"

#include "base/ShortString.h"
#include "interpretation/LayerShowFiles.h"
#include "model/LayerCodeTable.h"
#include "model/Settings.h"
#include "support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The fixture writes a small layer show file with its layer code file into a temporary folder,
// prints it onto a white QImage through a printer canvas, and the tests read single pixels or the
// captured texts back. SetUp fixes the colours, the two panels and the options; a test calls Write
// for the files, changes options in show, then calls Print. Page and texts keep what earlier
// prints left, so a test that prints twice clears them in between. Tests of missing or unusable
// input compare the white pixels with the whole page.
constexpr TColor kBlue = 0xFF0000; // blue in the canvas order (0xBBGGRR)

class PrintedLayerShowTest : public ::testing::Test {
protected:
  void SetUp() override {
    LayerCodeTable.LayerShowColors[0] = clRed;
    LayerCodeTable.LayerShowColors[1] = kBlue;
    LayerCodeTable.LayerShowThickness.fill(0);
    LayerCodeTable.LayerShowDash.fill(0);
    page.fill(Qt::white);
    // 100 m over 400 pixels; line 1 shows 0..50 ns in (100, 50)..(500, 250),
    // the panel 0..5 m below it in (100, 300)..(500, 500).
    line = PrintPanel({100, 50, 500, 250}, 0, 100, 0, 50);
    // Both panels are 400 x 200 pixels, so the line panel has 4 pixels a ns and this one 40 pixels
    // a metre. Boundary 1 falls at 50 + 10 * 4 = 90 and 300 + 1 * 40 = 340, boundary 2 at 170 and
    // 420; x = 300 is 50 m along the line.
    depth = PrintPanel({100, 300, 500, 500}, 0, 100, 0, 5);
    show.FileName = folder.str() + "/SHOW.LAY";
    show.Options.UseLayerColors = true;
    show.ThickLine = 1;
  }
  // 101 columns 1 m apart; boundary 1 at 10 ns / 1 m, boundary 2 at
  // 30 ns / 3 m, named "clay" and "sand".
  void Write(float increment = 1) {
    TLayerShowFileHeader h{};
    h.LayerCount = 100, h.FormatFlag = 1, h.Increment = increment, h.Start = 0;
    std::FILE* f = std::fopen(show.FileName.c_str(), "wb");
    std::fwrite(&h, sizeof h, 1, f);
    for (int c = 0; c <= 100; ++c) {
      // The braces zero the whole record, so the items after the first two hold time 0 and depth
      // 0.
      TLayerShowRecord r{};
      r.Position = static_cast<float>(c);
      r.Items[0].Time = 10, r.Items[0].Depth = 1;
      r.Items[1].Time = 30, r.Items[1].Depth = 3;
      std::fwrite(&r, sizeof r, 1, f);
    }
    std::fclose(f);
    auto codes = std::make_unique<TLayerCodeTableFile>();
    ClearLayerCodeTable(*codes);
    const char* names[] = {"clay", "sand"};
    for (int n = 1; n <= 2; ++n) {
      TLayerCodeEntry& e = codes->At(1, n);
      StoreShortString(e.Text, 40, names[n - 1]);
      e.Used = 1, e.From = 0, e.To = 100;
    }
    f = std::fopen(LayerCodeFileName(show.FileName).c_str(), "wb");
    std::fwrite(codes.get(), sizeof *codes, 1, f);
    std::fclose(f);
  }
  bool Print() {
    TCanvas canvas(page);
    canvas.IsPrinter = true;
    // Texts are collected in the order they are drawn, and the list grows over several Print
    // calls.
    canvas.TextSink = [this](int, int, const std::string& text) { texts.push_back(text); };
    return PrintLayerShowOverlay(canvas, show, line, depth);
  }
  // RGB32 pixels carry 0xff in the top byte; the mask removes it so that a pixel compares with a
  // plain 0xRRGGBB value.
  std::uint32_t At(int x, int y) const { return page.pixel(x, y) & 0xffffff; }
  int White() const {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        n += At(x, y) == 0xffffffu;
    return n;
  }
  testsupport::TempDir folder;
  QImage page{600, 560, QImage::Format_RGB32};
  TPrintPanel line, depth;
  TPrintedLayerShow show;
  std::vector<std::string> texts;
};

TEST_F(PrintedLayerShowTest, BoundariesGoOverTheProfileByTimeAndIntoThePanelByDepth) {
  Write();
  ASSERT_TRUE(Print());
  EXPECT_EQ(At(300, 90), 0xff0000u) << "boundary 1 at 10 ns";
  EXPECT_EQ(At(300, 170), 0x0000ffu) << "boundary 2 at 30 ns";
  EXPECT_EQ(At(300, 340), 0xff0000u) << "boundary 1 at 1 m";
  EXPECT_EQ(At(300, 420), 0x0000ffu) << "boundary 2 at 3 m";
  EXPECT_EQ(At(300, 380), 0xffffffu) << "not filled";
}

TEST_F(PrintedLayerShowTest, FilledLayersTakeTheirColourDownToTheirBoundary) {
  Write();
  show.Options.Fill = true;
  ASSERT_TRUE(Print());
  // At 40 pixels a metre the three rows are 0.5 m, 2 m and 4 m deep: one inside each layer and one
  // below the boundary at 3 m.
  EXPECT_EQ(At(300, 320), 0xff0000u) << "layer 1 from the top to 1 m";
  EXPECT_EQ(At(300, 380), 0x0000ffu) << "layer 2 from 1 m to 3 m";
  EXPECT_EQ(At(300, 460), 0xffffffu) << "below the deepest boundary";
}

TEST_F(PrintedLayerShowTest, WithoutThePanelOrTheTimeLinesOnlyTheOtherIsDrawn) {
  Write();
  show.DepthPanel = false;
  ASSERT_TRUE(Print());
  EXPECT_EQ(At(300, 90), 0xff0000u);
  EXPECT_EQ(At(300, 340), 0xffffffu);
  // The time lines of the first print would still be on the page and hide that the second one
  // leaves them out.
  page.fill(Qt::white);
  show.DepthPanel = true, show.TimeLines = false;
  ASSERT_TRUE(Print());
  EXPECT_EQ(At(300, 90), 0xffffffu);
  EXPECT_EQ(At(300, 340), 0xff0000u);
}

TEST_F(PrintedLayerShowTest, TheLegendNamesEachLayerShown) {
  Write();
  show.Options.LegendPrefix = "L";
  ASSERT_TRUE(Print());
  auto has = [this](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("L1  "));
  EXPECT_TRUE(has("clay"));
  EXPECT_TRUE(has("L2  "));
  EXPECT_TRUE(has("sand"));
  // Without this the names from the first print would still be found.
  texts.clear();
  show.Options.LegendPrefix.clear();
  ASSERT_TRUE(Print());
  EXPECT_FALSE(has("clay")) << "no legend without a name";
}

TEST_F(PrintedLayerShowTest, AnUnreadableFileOrNoColumnSpacingDrawsNothing) {
  // This has to run before Write, while the folder holds no layer show file.
  EXPECT_FALSE(Print()) << "no file";
  Write(0);
  EXPECT_FALSE(Print()) << "increment 0";
  EXPECT_EQ(White(), page.width() * page.height());
  show.FileName.clear();
  // An empty file name counts as success, unlike a named file that cannot be read.
  EXPECT_TRUE(Print()) << "no layer show shown";
}

TEST_F(PrintedLayerShowTest, ATinyScaleKeepsEveryColumnOffThePage) {
  Write();
  // At 1e-30 m a pixel, a column 1 m along would lie 1e30 pixels to the right, far beyond the
  // range of an int. The print still reports success.
  line.XPerPixel = depth.XPerPixel = 1e-30f;
  ASSERT_TRUE(Print());
  EXPECT_EQ(White(), page.width() * page.height());
}

} // namespace
