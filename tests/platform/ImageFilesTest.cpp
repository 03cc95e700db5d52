// The image files of the save dialog: every format written and read back
// through its magic bytes and, where a reader exists, its pixels; the own
// PCX, GIF and OS/2 writers checked byte for byte where it matters.
#include "platform/ImageFiles.h"

#include "support/TempDir.h"

#include <QImageReader>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using platform::TImageFileFormat;

QImage TestPicture(int w, int h, bool noisy) {
  QImage q(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The unsigned products wrap modulo 2^32 and scatter neighbouring pixels over the whole
      // range; the top three bytes become red, green and blue. The picture is the same on each
      // run.
      const unsigned v = noisy ? (x * 7919u + y * 104729u) * 2654435761u : 0;
      q.setPixel(x, y,
                 noisy ? qRgb(v >> 24, (v >> 16) & 0xff, (v >> 8) & 0xff)
                       : (x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)));
    }
  return q;
}

// A file that cannot be opened gives an empty string, which then fails the magic check.
std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ImageFiles, FormatFollowsTheExtensionAndTheOs2Item) {
  using F = TImageFileFormat;
  EXPECT_EQ(platform::ImageFileFormatFor("a.JPG", 5), F::Jpeg);
  EXPECT_EQ(platform::ImageFileFormatFor("a.pcx", 1), F::Pcx);
  EXPECT_EQ(platform::ImageFileFormatFor("a.bmp", 6), F::Bmp);
  // The extension is the same as above, so only item 7 can select the OS/2 variant.
  EXPECT_EQ(platform::ImageFileFormatFor("a.bmp", 7), F::Os2Bmp);
  EXPECT_EQ(platform::ImageFileFormatFor("noext", 2), F::Gif);
}

TEST(ImageFiles, EveryFormatReadsBackWithItsMagicBytes) {
  testsupport::TempDir dir;
  // Half of 37 is 18 in integers, so columns 0 to 17 are red and 18 to 36 blue. The odd width also
  // makes a 24-bit BMP row 111 bytes long, which has to be padded to 112.
  const QImage picture = TestPicture(37, 23, false);
  struct Case {
    TImageFileFormat format;
    const char* name;
    std::string magic;
    // False for JPEG because its compression is lossy, and for PCX because its pixels are not read
    // back here.
    bool exact; // a reader gives back exactly these pixels
  };
  const Case cases[] = {
      {TImageFileFormat::Png, "a.png", "\x89PNG", true},
      {TImageFileFormat::Bmp, "a.bmp", "BM", true},
      {TImageFileFormat::Os2Bmp, "b.bmp", std::string("BM"), true},
      {TImageFileFormat::Jpeg, "a.jpg", "\xFF\xD8\xFF", false},
      {TImageFileFormat::Gif, "a.gif", "GIF89a", true},
      {TImageFileFormat::Pcx, "a.pcx", std::string("\x0A\x05\x01\x08", 4), false},
      {TImageFileFormat::Tiff, "a.tif", "II*", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.str() + "/" + c.name;
    if (c.format == TImageFileFormat::Tiff && !QImageReader::supportedImageFormats().contains("tiff")) {
      EXPECT_FALSE(platform::SaveImageFile(picture, file, c.format)) << "no TIFF writer: no file claimed";
      continue;
    }
    ASSERT_TRUE(platform::SaveImageFile(picture, file, c.format));
    const std::string bytes = Bytes(file);
    ASSERT_EQ(bytes.substr(0, c.magic.size()), c.magic);
    if (c.format == TImageFileFormat::Pcx) continue;
    const QImage back(QString::fromStdString(file));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    if (!c.exact) continue;
    EXPECT_EQ(back.pixel(0, 0) & 0xffffff, 0xff0000u);
    EXPECT_EQ(back.pixel(36, 22) & 0xffffff, 0x0000ffu);
  }
}

TEST(ImageFiles, Os2BitmapHasTheCoreHeader) {
  const std::string b = platform::EncodeImage(TestPicture(5, 2, false), TImageFileFormat::Os2Bmp);
  // 14 + 12 header bytes, two rows of 15 pixel bytes padded to 16.
  ASSERT_EQ(b.size(), 26u + 2 * 16);
  // The core header follows the 14-byte file header and starts with its own size, 12. The width is
  // at 14 + 4 and the bits per pixel at 14 + 10.
  EXPECT_EQ(static_cast<unsigned char>(b[14]), 12u);
  EXPECT_EQ(static_cast<unsigned char>(b[18]), 5u);
  EXPECT_EQ(static_cast<unsigned char>(b[24]), 24u);
}

TEST(ImageFiles, PcxPlanesAreRunLengthCoded) {
  const std::string b = platform::EncodeImage(TestPicture(4, 1, false), TImageFileFormat::Pcx);
  // Five runs of two bytes follow the 128-byte header. A count byte is 0xC0 plus the length, so C2
  // FF means 255 twice. Runs stop at the end of a plane: the last two zeros of red and the four of
  // green stay C2 00 C4 00 instead of joining as C6 00.
  ASSERT_EQ(b.size(), 128u + 10);
  EXPECT_EQ(static_cast<unsigned char>(b[8]), 3u) << "last column";
  EXPECT_EQ(static_cast<unsigned char>(b[65]), 3u) << "three planes";
  EXPECT_EQ(static_cast<unsigned char>(b[66]), 4u) << "bytes per plane line";
  // Red 255 255 0 0, green 0 0 0 0, blue 0 0 255 255.
  EXPECT_EQ(b.substr(128), std::string("\xC2\xFF\xC2\x00\xC4\x00\xC2\x00\xC2\xFF", 10));
}

TEST(ImageFiles, LargeGifKeepsEveryPixelOfTheColourCube) {
  // Enough distinct pixels for the code table to fill and start again.
  const QImage noisy = TestPicture(200, 150, true);
  const std::string bytes = platform::EncodeImage(noisy, TImageFileFormat::Gif);
  QImage back;
  ASSERT_TRUE(
      back.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "GIF"));
  ASSERT_EQ(back.size(), noisy.size());
  int wrong = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      const QRgb a = noisy.pixel(x, y), b = back.pixel(x, y);
      // The limits just cover half a step between six levels of red or blue (51 / 2 = 25.5) and
      // seven of green (42.5 / 2 = 21.25); 6 x 7 x 6 = 252 such colours fit a GIF palette of 256.
      wrong += std::abs(qRed(a) - qRed(b)) > 26 || std::abs(qGreen(a) - qGreen(b)) > 22 ||
               std::abs(qBlue(a) - qBlue(b)) > 26;
    }
  EXPECT_EQ(wrong, 0);
}

} // namespace
