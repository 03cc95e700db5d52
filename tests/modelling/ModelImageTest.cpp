#include "modelling/ModelImage.h"

#include "graphics/Canvas.h"
#include "model/PlotSettings.h"
#include "model/LayerCodeTable.h"
#include "model/ModelParameters.h"
#include "model/Settings.h"
#include "modelling/ModelFiles.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testsupport::TempDir;

class ModelImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    ModelImage = TModelImageGlobals{};
    PlotSettings = TPlotSettings{};
    Settings = TSettings{};
    platform::Dialogs::Reset();
    Modelling.ActualLayer = 2;
    m = NewModelRecord();
    image.SetBounds(400, 300);
  }
  void Range(float x0, float x1, float z0, float z1) {
    auto& v = ModelImage;
    v.ModelXMin = v.ZoomXMin = x0, v.ModelXMax = v.ZoomXMax = x1;
    v.ModelZMin = v.ZoomZMin = z0, v.ModelZMax = v.ZoomZMax = z1;
  }
  void Layer(int l, std::vector<std::pair<float, float>> xz, std::vector<float> par = {}) {
    for (std::size_t i = 0; i < xz.size(); ++i) {
      Pt(m->Layers[l], static_cast<int>(i) + 1).X = xz[i].first;
      Pt(m->Layers[l], static_cast<int>(i) + 1).Z = xz[i].second;
      if (i < par.size()) Pt(m->Layers[l], static_cast<int>(i) + 1).Par[0] = par[i];
    }
    m->Layers[l].Count = static_cast<std::int16_t>(xz.size());
  }
  int CountColour(TColor colour) {
    const QImage& p = image.Picture().Picture();
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) n += image.Canvas().Pixel(x, y) == colour;
    return n;
  }
  std::unique_ptr<TModelRecord> m;
  TImage image;
};

TEST_F(ModelImageTest, AnAllZeroRangeTouchesNothing) {
  Layer(1, {{5, 900}, {1, 1}});
  image.Picture().SetSize(400, 300);
  image.Canvas().Brush.Color = clAqua;
  image.Canvas().FillRect(TRect{0, 0, 400, 300});
  DrawModelLayers(image, *m, true, false, true);
  EXPECT_TRUE(ModelImage.Skipped);
  // No flat top, no cleaning, no bounds check, no drawing.
  EXPECT_EQ(Pt(m->Layers[1], 1).Z, 900);
  EXPECT_EQ(Pt(m->Layers[1], 1).X, 5);
  EXPECT_EQ(CountColour(clAqua), 400 * 300);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(ModelImageTest, LayersAreDrawnWithTheActualOneInRedAndAxesAround) {
  Range(0, 100, 0, 50);
  Layer(2, {{0, 20}, {100, 30}});
  Layer(3, {{0, 40}, {100, 40}});
  DrawModelLayers(image, *m, true, false, true);
  const auto& v = ModelImage;
  EXPECT_EQ(v.AxisMarginLeft, PlotSettings.AxisLabelWidth);
  EXPECT_EQ(v.AxisMarginTop, PlotSettings.AxisLabelHeight);
  EXPECT_EQ(v.PlotAreaWidth, 400 - v.AxisMarginLeft);
  EXPECT_FLOAT_EQ(v.XPerPixel, 100.0f / v.PlotAreaWidth);
  // The flat top at zmin was made as layer 1.
  EXPECT_EQ(m->Layers[1].Count, 2);
  const int x = ModelPixelX(50);
  EXPECT_EQ(image.Canvas().Pixel(x, ModelPixelZ(25)), clRed);
  EXPECT_EQ(image.Canvas().Pixel(x, ModelPixelZ(40)), clBlack);
  // The margins are white apart from the axes' own marks.
  EXPECT_EQ(image.Canvas().Pixel(1, v.AxisMarginTop + 100), clWhite);
  // A point below the range goes with the warning.
  Layer(4, {{0, 45}, {50, 70}, {100, 45}});
  platform::Dialogs::Reset();
  DrawModelLayers(image, *m, true, false, true);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "some layerpoints are out of model bounds - these points have been omitted");
  EXPECT_EQ(m->Layers[4].Count, 2);
}

// The crosses and lines of the model image are the pixels that single
// MoveTo / LineTo strokes give (the end pixel left out): on a zoomed view
// whose marks run over the picture's edges too, actual layer in red, for a
// plain and a bold symbol font.
TEST_F(ModelImageTest, CrossesAndLinesAreThePixelsOfSingleStrokes) {
  for (const bool bold : {false, true}) {
    SetUp();
    Settings.SymbolFont.Style = bold ? platform::fsBold : 0u;
    Range(0, 100, 0, 50);
    ModelImage.ShowPoints = ModelImage.ShowLayers = true;
    ModelImage.ShowParameters = false;
    PlotSettings.ShowAxis = false;
    Layer(1, {{0, 0}, {100, 0}});
    Layer(2, {{0, 5}, {13, 17}, {37, 3}, {61, 44}, {88, 9}, {100, 30}});
    Layer(3, {{0, 49.5f}, {50, 25}, {100, 49.8f}});
    // Zoomed in: points lie right of and below the picture.
    ModelImage.ZoomXMin = 10, ModelImage.ZoomXMax = 70, ModelImage.ZoomZMin = 2, ModelImage.ZoomZMax = 40;
    image.Picture().SetSize(400, 300);
    DrawModelLayers(image, *m, false, false, false);
    TBitmap reference(400, 300);
    TCanvas& c = reference.Canvas();
    c.Font = Settings.SymbolFont;
    const int half = c.TextHeight("x") / 6, ext = bold ? 0 : 1;
    c.FillRect(TRect{0, 0, 400, 300});
    for (int l = 1; l <= 3; ++l) {
      c.Pen = TPen{};
      c.Pen.Width = bold ? 2 : 1;
      c.Pen.Color = l == Modelling.ActualLayer ? clRed : clBlack;
      const TModelLayerRecord& layer = m->Layers[l];
      for (int i = 1; i <= layer.Count; ++i) {
        const int x = ModelPixelX(Pt(layer, i).X), z = ModelPixelZ(Pt(layer, i).Z);
        c.MoveTo(x - half, z - half);
        c.LineTo(x + half + ext, z + half + ext);
        c.MoveTo(x - half, z + half);
        c.LineTo(x + half + ext, z - half - ext);
      }
      for (int i = 1; i <= layer.Count; ++i) {
        const int x = ModelPixelX(Pt(layer, i).X), z = ModelPixelZ(Pt(layer, i).Z);
        if (i == 1) c.MoveTo(x, z);
        else c.LineTo(x, z);
      }
    }
    int differ = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) differ += image.Canvas().Pixel(x, y) != c.Pixel(x, y);
    EXPECT_EQ(differ, 0) << (bold ? "bold" : "plain");
    EXPECT_GT(CountColour(clRed), 50);
  }
}

TEST_F(ModelImageTest, EqualParameterRunsGetOneLabelAtTheirMiddle) {
  Range(0, 100, 0, 50);
  ModelImage.ShowParameters = true;
  PlotSettings.ShowAxis = false;
  Layer(1, {{0, 0}, {100, 0}}, {1000, 1000});
  Layer(2, {{10, 20}, {30, 20}, {50, 20}, {70, 20}}, {5, 5, 5, 7});
  std::vector<std::pair<int, std::string>> labels;
  image.Picture().SetSize(400, 300);
  TCanvas& c = image.Canvas();
  c.TextSink = [&](int x, int, const std::string& text) { labels.emplace_back(x, text); };
  DrawModelLayers(image, *m, false, false, false);
  std::vector<std::string> layer2;
  std::vector<int> xs;
  for (const auto& [x, text] : labels)
    if (text != "1000") layer2.push_back(text), xs.push_back(x);
  ASSERT_EQ(layer2, (std::vector<std::string>{"5.000", "7.000"}));
  // Centred on the second and the fourth point.
  EXPECT_NEAR(xs[0] + c.TextWidth("5.000") / 2, ModelPixelX(30), 1);
  EXPECT_NEAR(xs[1] + c.TextWidth("7.000") / 2, ModelPixelX(70), 1);
  EXPECT_EQ(ModelLabelText(1234.6f), "1235");
  EXPECT_EQ(ModelLabelText(123.46f), "123.5");
  EXPECT_EQ(ModelLabelText(12.345f), "12.35");
  EXPECT_EQ(ModelLabelText(0.5f), "0.50000");
}

// The labels' own fixed text against the general fixed-format routine:
// exact rounding ties of each decimal count (round half to even, as the
// general routine rounds), negatives, values rounding to zero, the
// magnitude steps and a sweep; and the locale's separator.
TEST_F(ModelImageTest, LabelTextsEqualTheGeneralFixedFormat) {
  const struct {
    float Value;
    const char* Text;
  } ties[] = {{1000.5f, "1000"}, {1001.5f, "1002"}, {100.25f, "100.2"}, {100.75f, "100.8"},
              {10.125f, "10.12"}, {2.0625f, "2.062"}, {2.1875f, "2.188"},  {-2.0625f, "-2.062"},
              {-0.000001f, "0.00000"}, {0.0f, "0.00000"}, {-0.0f, "0.00000"}, {999.96f, "1000.0"}};
  for (const auto& t : ties) EXPECT_EQ(ModelLabelText(t.Value), t.Text) << t.Value;
  const auto general = [](float v) {
    const float a = std::fabs(v);
    return platform::FormatFixed(v, 15, a >= 1000 ? 0 : a >= 100 ? 1 : a >= 10 ? 2 : a >= 1 ? 3 : 5);
  };
  std::vector<float> values = {1e13f, -3.3e12f, 9.99999e-6f, 123456.7f, 0.1f, 0.3f, 1.0f / 3};
  for (float v = -1200.0f; v < 1200.0f; v += 0.0371f) values.push_back(v);
  for (float v = 1e-7f; v < 2e5f; v *= 1.013f) values.push_back(v);
  for (float v : values) ASSERT_EQ(ModelLabelText(v), general(v)) << v;
  platform::SetDecimalSeparator(',');
  EXPECT_EQ(ModelLabelText(12.345f), "12,35");
  EXPECT_EQ(ModelLabelText(12.345f), general(12.345f));
  platform::SetDecimalSeparator('.');
}

TEST_F(ModelImageTest, ZoomRectanglesInBothDirectionsAndOfZeroSize) {
  Range(0, 100, 0, 50);
  DrawModelLayers(image, *m, false, false, true);
  const int l = ModelImage.AxisMarginLeft, t = ModelImage.AxisMarginTop;
  EXPECT_FALSE(ZoomToRectangle(l + 10, t + 10, l + 10, t + 80));
  EXPECT_FALSE(ZoomToRectangle(l + 10, t + 10, l + 80, t + 10));
  EXPECT_EQ(ModelImage.ZoomXMax, 100);
  ASSERT_TRUE(ZoomToRectangle(l + 80, t + 60, l + 20, t + 10));
  const TModelImageGlobals reversed = ModelImage;
  ResetModelZoom();
  ASSERT_TRUE(ZoomToRectangle(l + 20, t + 10, l + 80, t + 60));
  EXPECT_EQ(ModelImage.ZoomXMin, reversed.ZoomXMin);
  EXPECT_EQ(ModelImage.ZoomXMax, reversed.ZoomXMax);
  EXPECT_EQ(ModelImage.ZoomZMin, reversed.ZoomZMin);
  EXPECT_EQ(ModelImage.ZoomZMax, reversed.ZoomZMax);
  EXPECT_FLOAT_EQ(ModelImage.ZoomXMin, 20 * ModelImage.XPerPixel);
  EXPECT_FLOAT_EQ(ModelImage.ZoomZMax, 60 * ModelImage.ZPerPixel);
  // The bars: a tenth of the range per unit times the zoom factor.
  const TModelScrollBars b = ModelScrollBarsForZoom(10);
  const float fx = 100 / (ModelImage.ZoomXMax - ModelImage.ZoomXMin);
  EXPECT_EQ(b.HorMax, platform::Round32(10 * fx));
  EXPECT_FLOAT_EQ(ModelImage.HorScrollStep, (100 - (ModelImage.ZoomXMax - ModelImage.ZoomXMin)) / b.HorMax);
  EXPECT_EQ(b.HorPosition, platform::Round32(ModelImage.ZoomXMin / ModelImage.HorScrollStep));
  const float width = ModelImage.ZoomXMax - ModelImage.ZoomXMin;
  ScrollModelHorizontally(b.HorMax);
  EXPECT_FLOAT_EQ(ModelImage.ZoomXMax, 100);
  EXPECT_FLOAT_EQ(ModelImage.ZoomXMax - ModelImage.ZoomXMin, width);
}

TEST_F(ModelImageTest, AZoomLargerThanTheModelLeavesNothingToScroll) {
  Range(0, 100, 0, 50);
  ModelImage.ZoomXMin = -50, ModelImage.ZoomXMax = 300;
  ModelImage.ZoomZMin = -10, ModelImage.ZoomZMax = 80;
  const TModelScrollBars b = ModelScrollBarsForZoom(10);
  EXPECT_EQ(b.HorMax, 0);
  EXPECT_EQ(b.HorPosition, 0);
  EXPECT_EQ(ModelImage.HorScrollStep, 0);
  EXPECT_EQ(b.VerMax, 0);
  EXPECT_EQ(ModelImage.VerScrollStep, 0);
  ScrollModelHorizontally(3);
  EXPECT_EQ(ModelImage.ZoomXMin, 0);
  EXPECT_EQ(ModelImage.ZoomXMax, 350);
}

TEST_F(ModelImageTest, TheAdaptationBarReadsAtMostFiftyThousandEntries) {
  TempDir dir;
  Range(0, 1000, 0, 50);
  PlotSettings.ShowAxis = false;
  DrawModelLayers(image, *m, false, false, true);
  const auto bar = [&](const std::string& body) {
    const std::string file = dir.file("ADAPTATION.REP");
    std::ofstream(file) << "Report for the adaption of the reflections from layer number 2\r\npos count\r\n" << body;
    image.Canvas().Brush = TBrush{};
    image.Canvas().FillRect(TRect{0, 0, 400, 300});
    DrawAdaptationBar(image.Canvas(), file, ModelImage.PlotAreaHeight, 0, 0);
    return ModelImage.PlotAreaHeight - 20;
  };
  // All counts 0: no bar.
  int y = bar("100 0\r\n200 0\r\n");
  EXPECT_EQ(image.Canvas().Pixel(5, y + 5), clWhite);
  // Black for the most hits, grey for half of them.
  y = bar("500 4\r\n1000 2\r\n");
  EXPECT_EQ(image.Canvas().Pixel(5, y + 5), clBlack);
  EXPECT_EQ(image.Canvas().Pixel(300, y + 5), static_cast<TColor>(0x7F7F7F));
  // Entries beyond 50,000 are not read: the big count at the end is lost.
  std::string body;
  for (int i = 1; i <= 50000; ++i) body += std::to_string(i * 0.02) + " 1\r\n";
  body += "999 1000\r\n";
  y = bar(body);
  EXPECT_EQ(image.Canvas().Pixel(5, y + 5), clBlack);
}

TEST_F(ModelImageTest, AdditionalModelsDottedAndOneDModelsAsCrossesWithVelocities) {
  InitCodeColorTable();
  PlotSettings.ShowAxis = false;
  Range(0, 100, 0, 50);
  Layer(1, {{0, 0}, {100, 0}});
  TempDir dir;
  // Two additional models, boundaries at z 20 and z 40.
  std::vector<std::string> files;
  for (float z : {20.0f, 40.0f}) {
    auto extra = NewModelRecord();
    extra->XMax = 100, extra->ZMax = 50;
    Pt(extra->Layers[1], 1).Z = Pt(extra->Layers[1], 2).Z = z;
    Pt(extra->Layers[1], 2).X = 100;
    extra->Layers[1].Count = 2;
    files.push_back(dir.file("extra" + std::to_string(files.size()) + ".MOD"));
    ASSERT_TRUE(SaveModelFile(files.back(), *extra, TFDParameterRecord{}, false));
  }
  // A 1D model at x 50: layer tops at 10 (1500) and 30 (2500).
  const std::string vel = dir.file("one.VEL");
  std::ofstream(vel) << "one\nlabel\n50 0\n10 1500\n30 1500\n30 2500\n45 2500\n";
  auto& v = ModelImage;
  v.AdditionalModelFiles = files;
  v.OneDModelFiles = {vel, dir.file("missing.VEL")};
  const TColor first = LayerCodeTable.LayerShowColors[0], second = LayerCodeTable.LayerShowColors[1];
  const auto rowCount = [this](int y, TColor colour) {
    int n = 0;
    for (int x = 0; x < image.Width(); ++x) n += image.Canvas().Pixel(x, y) == colour;
    return n;
  };
  DrawModelLayers(image, *m, false, false, true);
  EXPECT_EQ(CountColour(first), 0) << "nothing drawn before the items are ticked";
  v.ShowAdditionalModels = v.Show1DModels = true;
  DrawModelLayers(image, *m, false, false, true);
  // The first model in colour 1, the second in colour 2, both dotted: about
  // every other pixel of their rows.
  const int y20 = ModelPixelZ(20), y40 = ModelPixelZ(40);
  EXPECT_GT(rowCount(y20, first), image.Width() / 4);
  EXPECT_LT(rowCount(y20, first), image.Width() * 3 / 4);
  EXPECT_GT(rowCount(y40, second), image.Width() / 4);
  EXPECT_LT(rowCount(y40, second), image.Width() * 3 / 4);
  // The 1D crosses: the centre pixel of each layer top in its colour (the
  // missing file is passed over without a message).
  EXPECT_EQ(image.Canvas().Pixel(ModelPixelX(50), ModelPixelZ(10)), first);
  EXPECT_EQ(image.Canvas().Pixel(ModelPixelX(50), ModelPixelZ(30)), second);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // "model&layers" off: no lines of the additional models.
  v.ShowLayers = false;
  v.Show1DModels = false;
  DrawModelLayers(image, *m, false, false, true);
  EXPECT_EQ(rowCount(y20, first), 0);
}

} // namespace
