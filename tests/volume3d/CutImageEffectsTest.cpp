// The image effects against scipy.ndimage (same window, reflected border),
// their order, and the rectangles left alone.
#include "Volume3DFixture.h"
#include "graphics/Canvas.h"
#include "volume3d/CutImageEffects.h"

#include <QImage>

#include <fstream>
#include <sstream>

namespace {

constexpr int kW = 12, kH = 9;
const TRect kRect{1, 1, 11, 8}; // 10 x 7

void FillPattern(TImage& image) {
  unsigned seed = 12345;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1103515245u + 12345u;
      image.Canvas().SetPixel(x, y, (seed >> 8) & 0xFFFFFF);
    }
}

// The rectangle's channel (16 red, 8 green, 0 blue) of the canvas colour
// 0x00BBGGRR turned into QRgb order by the canvas.
std::vector<int> ChannelOf(const TImage& image, int shift) {
  std::vector<int> v;
  for (int y = kRect.Top; y < kRect.Bottom; ++y)
    for (int x = kRect.Left; x < kRect.Right; ++x) v.push_back(static_cast<int>((image.Canvas().Picture().pixel(x, y) >> shift) & 0xFF));
  return v;
}

TEST(CutImageEffects, RankFiltersAgreeWithScipy) {
  testsupport::TempDir dir;
  TImage original(kW, kH);
  FillPattern(original);
  const std::string values = dir.file("values.txt");
  {
    std::ofstream out(values);
    for (int shift : {16, 8, 0}) {
      for (int v : ChannelOf(original, shift)) out << v << ' ';
      out << '\n';
    }
  }
  const std::string script = dir.file("filters.py");
  testsupport::WriteText(script,
                         "import numpy as np\n"
                         "from scipy import ndimage as nd\n"
                         "rows = [np.array([int(t) for t in l.split()], dtype=np.uint8).reshape(7, 10) for l in open('" +
                             values +
                             "')]\n"
                             "for f in [lambda a: nd.grey_erosion(a, size=3), lambda a: nd.grey_dilation(a, size=3),\n"
                             "          lambda a: nd.grey_opening(a, size=3), lambda a: nd.grey_closing(a, size=3),\n"
                             "          lambda a: nd.median_filter(a, size=5)]:\n"
                             "  for a in rows: print(' '.join(str(int(v)) for v in f(a).ravel()))\n");
  const std::string expected = volume3dtest::RunPythonScript(script);
  if (expected.empty()) GTEST_SKIP() << "python3 with scipy not available";
  std::istringstream lines(expected);
  const char* names[] = {"erosion", "dilation", "opening", "closing", "median"};
  for (int f = 0; f < 5; ++f) {
    TImage image(kW, kH);
    FillPattern(image);
    TImageEffects e;
    e.Erosion = f == 0, e.Dilation = f == 1, e.Erosion_Dilation = f == 2, e.Dilation_Erosion = f == 3, e.Median = f == 4;
    ApplyImageFilterToCutImage(kRect, image, e, true);
    for (int shift : {16, 8, 0}) {
      std::string line;
      std::getline(lines, line);
      std::istringstream numbers(line);
      std::vector<int> want;
      for (int v = 0; numbers >> v;) want.push_back(v);
      EXPECT_EQ(ChannelOf(image, shift), want) << names[f] << " channel " << shift;
    }
    // Outside the rectangle nothing changed.
    EXPECT_EQ(image.Canvas().Pixel(0, 0), original.Canvas().Pixel(0, 0));
    EXPECT_EQ(image.Canvas().Pixel(11, 8), original.Canvas().Pixel(11, 8));
  }
}

TEST(CutImageEffects, OrderErosionBeforeDilation) {
  TImage a(kW, kH), b(kW, kH);
  FillPattern(a);
  FillPattern(b);
  TImageEffects both;
  both.Erosion = both.Dilation = true;
  ApplyImageFilterToCutImage(kRect, a, both, true);
  TImageEffects opening;
  opening.Erosion_Dilation = true;
  ApplyImageFilterToCutImage(kRect, b, opening, true);
  // Erosion then dilation is the opening.
  for (int shift : {16, 8, 0}) EXPECT_EQ(ChannelOf(a, shift), ChannelOf(b, shift));
}

TEST(CutImageEffects, SmallRectanglesAndSwitchedOffLeftAlone) {
  TImageEffects e;
  e.Median = true;
  const struct {
    TRect rect;
    bool on;
  } cases[] = {{{0, 0, 5, 8}, true}, {{0, 0, 11, 5}, true}, {kRect, false}};
  for (const auto& c : cases) {
    TImage image(kW, kH), original(kW, kH);
    FillPattern(image);
    FillPattern(original);
    ApplyImageFilterToCutImage(c.rect, image, e, c.on);
    EXPECT_EQ(image.Canvas().Picture(), original.Canvas().Picture());
  }
  // A 100000-pixel-wide rectangle is refused before any pixel is read.
  TImage image(kW, kH);
  FillPattern(image);
  const QImage before = image.Canvas().Picture();
  ApplyImageFilterToCutImage(TRect{0, 0, 100000, 8}, image, e, true);
  EXPECT_EQ(image.Canvas().Picture(), before);
}

} // namespace
