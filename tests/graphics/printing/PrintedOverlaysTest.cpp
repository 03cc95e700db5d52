// Picks on paper: at their distance and time on the panel, on its border
// too but not one pixel beyond, in the pick colour; an empty set prints
// nothing.
#include "graphics/printing/PrintedOverlays.h"

#include "graphics/PickDrawing.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class PrintedOverlaysTest : public ::testing::Test {
protected:
  void SetUp() override {
    PlotSettings = TPlotSettings{};
    Settings.Dialog.PickSymbols = 1; // a dash across the time direction
    PickDrawing = TPickDrawingGlobals{};
    PickDrawing.PickColorPanel = clRed;
    page.fill(Qt::white);
    // 100 m over 400 pixels, 50 ns over 200 pixels from (100, 50).
    panel = PrintPanel({100, 50, 500, 250}, 0, 100, 0, 50);
  }
  void Add(double distance, double time) {
    TPickRecord p{};
    p.Distance = distance, p.Time = time;
    set.LineGraphValues.push_back(p);
  }
  int Red() const {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        n += (page.pixel(x, y) & 0xffffff) == 0xff0000u;
    return n;
  }
  void Print(int count) {
    TCanvas canvas(page);
    canvas.IsPrinter = true;
    PrintPicks(canvas, count, set, panel);
  }
  QImage page{600, 300, QImage::Format_RGB32};
  TPrintPanel panel;
  TotalLineGraphRecord set;
};

TEST_F(PrintedOverlaysTest, APickIsDrawnInsideThePanelAndOnItsBorderOnly) {
  struct Case {
    const char* what;
    double distance, time;
    bool drawn;
    int x, y;
  };
  const Case cases[] = {
      {"inside", 50, 25, true, 300, 150},
      {"on the left border", 0, 25, true, 100, 150},
      {"on the bottom", 50, 50, true, 300, 250},
      {"a pixel left", -0.25, 25, false, 99, 150},
      {"a pixel below", 50, 50.25, false, 300, 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    set = {};
    Add(c.distance, c.time);
    Print(1);
    EXPECT_EQ(Red() > 0, c.drawn);
    if (c.drawn) EXPECT_EQ(page.pixel(c.x, c.y) & 0xffffff, 0xff0000u);
  }
}

TEST_F(PrintedOverlaysTest, OnlyTheCountedPicksOfTheSetArePrinted) {
  Add(50, 25);
  Print(0);
  EXPECT_EQ(Red(), 0) << "an empty set";
  Print(5);
  EXPECT_GT(Red(), 0) << "a count beyond the set is cut to it";
}

} // namespace
