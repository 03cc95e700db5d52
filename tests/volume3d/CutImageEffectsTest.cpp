// The image effects against scipy.ndimage (same window, reflected border),
// their order, and the rectangles left alone.
#include "Volume3DFixture.h"
#include "graphics/Canvas.h"
#include "volume3d/CutImageEffects.h"

#include <QImage>

#include <cmath>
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

TChannel PatternChannel(int w, int h) {
  TChannel c;
  c.Width = w, c.Height = h;
  unsigned seed = 777;
  for (int i = 0; i < w * h; ++i) {
    seed = seed * 1103515245u + 12345u;
    c.Values.push_back(static_cast<std::uint8_t>((seed >> 16) & 0xFF));
  }
  return c;
}

std::vector<int> Ints(const TChannel& c) { return {c.Values.begin(), c.Values.end()}; }

// Emboss, blur and the Wallis filter of one channel against scipy.ndimage:
// correlate with the relief weights, gaussian_filter with sigma r/2 cut at
// r, and the local mean and deviation of uniform_filter over 2 x 2.
TEST(CutImageEffects, ReliefBlurAndWallisAgreeWithScipy) {
  testsupport::TempDir dir;
  const TChannel in = PatternChannel(13, 8);
  const std::string values = dir.file("channel.txt");
  {
    std::ofstream out(values);
    for (int v : Ints(in)) out << v << ' ';
  }
  const std::string script = dir.file("effects.py");
  testsupport::WriteText(script,
                         "import numpy as np\n"
                         "from scipy import ndimage as nd\n"
                         "a = np.array([int(t) for t in open('" + values + "').read().split()], float).reshape(8, 13)\n"
                         "def out(v): print(' '.join(str(int(x)) for x in np.clip(np.rint(v), 0, 255).ravel()))\n"
                         "out(nd.correlate(a, np.array([[-1, 0, 1], [-1, 1, 1], [-1, 0, 1]], float), mode='reflect'))\n"
                         "for r in (1, 2, 3): out(nd.gaussian_filter(a, sigma=r / 2.0, truncate=2.0, mode='reflect'))\n"
                         "m = nd.uniform_filter(a, size=2, mode='reflect')\n"
                         "s = np.sqrt(np.maximum(0, nd.uniform_filter(a * a, size=2, mode='reflect') - m * m))\n"
                         "g = 10 * 50 / (10 * s + 50)\n"
                         "out((a - m) * g + 0.5 * 127.5 + 0.5 * m)\n");
  const std::string expected = volume3dtest::RunPythonScript(script);
  if (expected.empty()) GTEST_SKIP() << "python3 with scipy not available";
  std::istringstream lines(expected);
  const auto next = [&] {
    std::string line;
    std::getline(lines, line);
    std::istringstream numbers(line);
    std::vector<int> v;
    for (int x = 0; numbers >> x;) v.push_back(x);
    return v;
  };
  // Sums of whole numbers: exact.
  EXPECT_EQ(Ints(EmbossFilter(in)), next()) << "emboss";
  // Sums of real weights: the last digit may round the other way.
  const auto near = [](const std::vector<int>& got, const std::vector<int>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1) << what << " at " << i;
  };
  for (int r : {1, 2, 3}) near(Ints(GaussianBlur(in, r)), next(), "blur");
  near(Ints(WallisFilter(in, 2, TWallisSettings{})), next(), "wallis");
  EXPECT_EQ(Ints(GaussianBlur(in, 0)), Ints(in));
}

// On a flat picture the relief has no slope: each pixel keeps its share of
// colour and gains the light's cosine to the light, faded with the
// distance in the plane.
TEST(CutImageEffects, BumpMappingOfAFlatPictureByTheClosedForm) {
  TChannel r, g, b;
  for (TChannel* c : {&r, &g, &b}) {
    c->Width = 40, c->Height = 20;
    c->Values.assign(800, 100);
  }
  const double lx = 20, ly = 10, height = 15, range = 15, keep = 0.3;
  BumpMapChannels(r, g, b, lx, ly, height, range, keep);
  for (int y = 0; y < 20; y += 3)
    for (int x = 0; x < 40; x += 3) {
      const double d = std::hypot(x - lx, y - ly);
      const double light = 255 * height / std::sqrt(d * d + height * height) * std::max(0.0, 1 - d / 30) * (1 - keep);
      const int want = static_cast<int>(std::nearbyint(keep * 100 + light));
      EXPECT_EQ(r.Values[static_cast<std::size_t>(y * 40 + x)], want) << x << ", " << y;
      EXPECT_EQ(b.Values[static_cast<std::size_t>(y * 40 + x)], want) << x << ", " << y;
    }
  // Under the light: the full light share.
  EXPECT_EQ(g.Values[10 * 40 + 20], static_cast<int>(std::nearbyint(30 + 255 * 0.7)));
}

TEST(CutImageEffects, EmbossedPictureSitsThreePixelsRightInsideTheRectangle) {
  TImage image(kW, kH), original(kW, kH);
  FillPattern(image);
  FillPattern(original);
  TImageEffects e;
  e.Embossing = true;
  ApplyImageFilterToCutImage(kRect, image, e, true);
  TChannel red;
  red.Width = 10, red.Height = 7;
  for (int v : ChannelOf(original, 16)) red.Values.push_back(static_cast<std::uint8_t>(v));
  const TChannel relief = EmbossFilter(red);
  const std::vector<int> got = ChannelOf(image, 16), before = ChannelOf(original, 16);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * 10 + x);
      if (x < 3)
        EXPECT_EQ(got[at], before[at]) << x << ", " << y;
      else
        EXPECT_EQ(got[at], relief.Values[static_cast<std::size_t>(y * 10 + x - 3)]) << x << ", " << y;
    }
  // The column right of the rectangle is not written.
  for (int y = 0; y < kH; ++y) EXPECT_EQ(image.Canvas().Pixel(11, y), original.Canvas().Pixel(11, y));
}

TEST(CutImageEffects, OrderOfTheEffects) {
  // Blur comes last: median then blur differs from blur then median, and
  // the routine gives the first.
  TImage a(kW, kH);
  FillPattern(a);
  TImageEffects e;
  e.Median = e.Blur = true;
  e.ErosionDilationWindow = 1;
  ApplyImageFilterToCutImage(kRect, a, e, true);
  TImage source(kW, kH);
  FillPattern(source);
  TChannel red;
  red.Width = 10, red.Height = 7;
  for (int v : ChannelOf(source, 16)) red.Values.push_back(static_cast<std::uint8_t>(v));
  const std::vector<int> medianFirst = Ints(GaussianBlur(RankFilter(red, 5, TRankKind::Median), 1));
  const std::vector<int> blurFirst = Ints(RankFilter(GaussianBlur(red, 1), 5, TRankKind::Median));
  ASSERT_NE(medianFirst, blurFirst);
  EXPECT_EQ(ChannelOf(a, 16), medianFirst);
}

// Erosion and dilation of every window the 3D window offers (up to 25, also
// wider than the picture): the value of each pixel is the minimum
// (maximum) of its whole reflected square, worked out here pixel by pixel.
TEST(CutImageEffects, ErosionAndDilationOfEveryWindowAreThoseOfTheWholeSquare) {
  const auto reflect = [](int i, int n) {
    const int period = 2 * n;
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
  };
  for (const auto& [w, h] : {std::pair{40, 30}, std::pair{10, 7}}) {
    TChannel c;
    c.Width = w, c.Height = h;
    for (int i = 0; i < w * h; ++i) c.Values.push_back(static_cast<std::uint8_t>((i * 7919 + i / 3 * 104729) % 251));
    for (const int size : {1, 2, 3, 4, 7, 12, 25}) {
      for (const TRankKind kind : {TRankKind::Minimum, TRankKind::Maximum}) {
        const TChannel out = RankFilter(c, size, kind);
        const int lo = -(size / 2), hi = size - 1 - size / 2;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            int v = kind == TRankKind::Minimum ? 255 : 0;
            for (int dy = lo; dy <= hi; ++dy)
              for (int dx = lo; dx <= hi; ++dx) {
                const int s = c.Values[static_cast<std::size_t>(reflect(y + dy, h) * w + reflect(x + dx, w))];
                v = kind == TRankKind::Minimum ? std::min(v, s) : std::max(v, s);
              }
            ASSERT_EQ(out.Values[static_cast<std::size_t>(y * w + x)], v)
                << w << "x" << h << " size " << size << " at " << x << "," << y;
          }
      }
    }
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

// A data rectangle from one end of the coordinates to the other (a
// negative zoom): its sides are worked out in 64 bits and the picture is
// left alone as for any rectangle too large.
TEST(CutImageEffects, ARectangleAcrossTheWholeRangeIsLeftAlone) {
  TImage a(kW, kH);
  FillPattern(a);
  const QImage before = a.Canvas().Picture().copy();
  TImageEffects e;
  e.Erosion = true;
  ApplyImageFilterToCutImage(TRect{2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1}, a, e, true);
  ApplyImageFilterToCutImage(TRect{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, a, e, true);
  EXPECT_EQ(a.Canvas().Picture(), before);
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
