// The MPEG-1 writer: bits of the block, picture-group and repeat codes, and
// whole movies read back by ffprobe and decoded by ffmpeg (skipped with a
// message when they are missing).
#include "exchange/MpegWriter.h"

#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdio>
#include <fstream>

namespace {

using platform::Dialogs;

// Reads the command's standard output to its end and only then calls pclose, which waits for the
// exit. The output is appended by length, so raw pixel data with zero bytes survives. status is
// the exit code, or -1 when the pipe could not be opened or the command did not exit normally.
std::string Shell(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[4096];
  std::size_t n;
  while (p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
    out.append(buffer, n);
  const int s = p ? pclose(p) : -1;
  status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// "command -v" exits with 0 only for a tool the shell can find, so the status alone gives the
// answer.
bool HasTool(const std::string& tool) {
  int status = 0;
  Shell("command -v " + tool + " >/dev/null 2>&1", status);
  return status == 0;
}

// A colour pattern moved 3 pixels to the left from slide to slide.
QImage Slide(int w, int h, int k) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Slide k shows at x what slide 0 shows at x + 3k, while green depends on y alone. The
      // remainders make hard colour edges, for red the first one at u = 128.
      const int u = x + 3 * k;
      image.setPixel(x, y, qRgb((u * 2) % 256, (y * 3) % 256, (u + y) % 256));
    }
  return image;
}

class MpegWriterTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dialogs::Reset();
    Dialogs::EnableTestMode();
  }
  TMpegStream::TSink Into(std::string& bytes) {
    // The sink holds a reference, so the string must outlive the stream or writer that gets it.
    return [&bytes](const std::string& b) {
      bytes += b;
      return true;
    };
  }
  void Save(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // tool opens it.
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
  }
  testsupport::TempDir dir;
};

TEST_F(MpegWriterTest, DcDifferenceAndEndOfBlockBits) {
  std::string bytes;
  TMpegStream s;
  s.Attach(Into(bytes));
  s.WritePictureHeader(false);
  // Equal values leave no coefficient besides the DC one, so the end of block follows it at once.
  std::array<int, 64> grey;
  grey.fill(125); // DC 125 against the predictor 128: -3
  s.WriteBlock(grey, 0, 2);
  s.WriteEnd();
  ASSERT_TRUE(s.Flush());
  // Guards the access to bytes[8], the first byte after the 8-byte picture header; its upper six
  // bits hold all three codes.
  ASSERT_GT(bytes.size(), 9u);
  // size 2 ("01"), the one's complement of 3 in two bits ("00"), end of block ("10").
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]) >> 2, 0b010010u);
}

TEST_F(MpegWriterTest, APictureGroupStartsAfter25PicturesAt24Hz) {
  std::string bytes;
  TMpeg mpeg;
  mpeg.Open(16, 16, 2, 2000, TBaseFrequency::bf24hz, Into(bytes));
  bool error = false;
  // The 26th picture has 25 before it and opens the second group, whose time code is therefore 1 s
  // and 1 picture at 24 Hz.
  for (int k = 0; k < 26; ++k)
    mpeg.AddIImage(Slide(16, 16, k), error);
  ASSERT_TRUE(mpeg.Close());
  // The length is given because the code begins with zero bytes, at which a plain literal would
  // end.
  const std::string gop("\x00\x00\x01\xB8", 4);
  const std::size_t first = bytes.find(gop), second = bytes.find(gop, first + 4);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(bytes.find(gop, second + 4), std::string::npos);
  // 0 h 0 min, marker, 1 s, picture 1, closed.
  EXPECT_EQ(bytes.substr(second + 4, 4), std::string("\x00\x08\x20\xC0", 4));
  // Exactly 24 pictures start no new group.
  std::string exact;
  TMpeg other;
  other.Open(16, 16, 2, 2000, TBaseFrequency::bf24hz, Into(exact));
  for (int k = 0; k < 25; ++k)
    other.AddIImage(Slide(16, 16, k), error);
  other.Close();
  EXPECT_EQ(exact.find(gop, exact.find(gop) + 4), std::string::npos);
}

TEST_F(MpegWriterTest, WrongParametersAndAChangedSizeAreRefused) {
  std::string bytes;
  TMpeg mpeg;
  // 4096 is one more than the 12-bit width field of an MPEG-1 sequence header can hold. A refused
  // Open leaves the writer closed, so AddIImage below throws as well.
  EXPECT_THROW(mpeg.Open(4096, 16, 2, 2000, TBaseFrequency::bf24hz, Into(bytes)), std::runtime_error);
  EXPECT_THROW(mpeg.Open(16, 16, 0, 2000, TBaseFrequency::bf24hz, Into(bytes)), std::runtime_error);
  bool error = false;
  EXPECT_THROW(mpeg.AddIImage(Slide(16, 16, 0), error), std::runtime_error);
  mpeg.Open(32, 32, 2, 2000, TBaseFrequency::bf24hz, Into(bytes));
  EXPECT_THROW(mpeg.Open(32, 32, 2, 2000, TBaseFrequency::bf24hz, Into(bytes)), std::runtime_error);
  // Queued first, because the question comes up inside AddIImage when the 48 pixel wide slide
  // meets the 32 pixel wide movie. After the abort the next picture throws.
  Dialogs::QueueAnswer(platform::mrAbort);
  mpeg.AddIImage(Slide(48, 32, 0), error);
  EXPECT_TRUE(error);
  EXPECT_EQ(Dialogs::LastText(), kMpegSizeChangedMessage);
  EXPECT_THROW(mpeg.AddPImage(Slide(48, 32, 0), error), std::runtime_error);
}

TEST_F(MpegWriterTest, MoviesPlayInAnIndependentDecoder) {
  if (!HasTool("ffprobe") || !HasTool("ffmpeg")) GTEST_SKIP() << "ffmpeg/ffprobe are not installed";
  // Ten slides at "1 Hz": each shown for 24 pictures; every tenth intra.
  std::string bytes;
  TMpeg mpeg;
  mpeg.Open(256, 176, 2, 2000, TBaseFrequency::bf24hz, Into(bytes));
  bool error = false;
  for (int k = 0; k < 10; ++k) {
    if (k % 10 == 0)
      mpeg.AddIImage(Slide(256, 176, k), error);
    else
      mpeg.AddPImage(Slide(256, 176, k), error);
    // One coded picture and 23 repeats make 24, so slide k fills pictures 24k to 24k + 23 and ten
    // slides give the 240 that ffprobe must count.
    mpeg.Keep(23);
  }
  ASSERT_TRUE(mpeg.Close());
  Save("TEN.mpg", bytes);
  int status = 0;
  // Standard error is merged in, so a complaint also breaks the exact comparison below.
  const std::string probe = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                                      dir.file("TEN.mpg") + "' 2>&1",
                                  status);
  EXPECT_EQ(status, 0) << probe;
  EXPECT_EQ(probe, "mpeg1video,256,176,240\n");
  const std::string errors = Shell("ffmpeg -v error -i '" + dir.file("TEN.mpg") + "' -f null - 2>&1", status);
  EXPECT_EQ(errors, "");
  // The first and the last slide look like what was recorded.
  for (int k : {0, 1, 9}) {
    // Picture 24k + 5 is one of the repeats of slide k, for k = 9 picture 221. Standard error is
    // dropped because standard output carries the raw pixels.
    const std::string frame =
        Shell("ffmpeg -v error -i '" + dir.file("TEN.mpg") + "' -vf 'select=eq(n\\," +
                  std::to_string(k * 24 + 5) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null",
              status);
    ASSERT_EQ(frame.size(), 256u * 176 * 3) << k;
    const QImage source = Slide(256, 176, k);
    double difference = 0;
    for (int y = 0; y < 176; ++y)
      for (int x = 0; x < 256; ++x) {
        const QRgb c = source.pixel(x, y);
        const std::size_t at = (static_cast<std::size_t>(y) * 256 + x) * 3;
        difference += std::abs(static_cast<unsigned char>(frame[at]) - qRed(c)) +
                      std::abs(static_cast<unsigned char>(frame[at + 1]) - qGreen(c)) +
                      std::abs(static_cast<unsigned char>(frame[at + 2]) - qBlue(c));
      }
    // The mean error per colour byte leaves room for lossy coding. Slide 9 ends a chain of nine
    // predicted pictures, so errors that add up would show there.
    EXPECT_LT(difference / (256.0 * 176 * 3), 12) << k;
  }

  // A uniform grey slide, then the same as a predicted picture: decoded grey.
  std::string grey;
  TMpeg g;
  g.Open(64, 48, 2, 2000, TBaseFrequency::bf24hz, Into(grey));
  QImage plain(64, 48, QImage::Format_RGB32);
  plain.fill(qRgb(128, 128, 128));
  g.AddIImage(plain, error);
  g.AddPImage(plain, error);
  // Two coded pictures and two repeats are the four frames in the size check.
  g.Keep(2);
  ASSERT_TRUE(g.Close());
  Save("GREY.mpg", grey);
  const std::string raw = Shell(
      "ffmpeg -v error -i '" + dir.file("GREY.mpg") + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null", status);
  ASSERT_EQ(raw.size(), 4u * 64 * 48 * 3);
  // 97 is no multiple of 3, so the steps visit red, green and blue bytes in turn.
  for (std::size_t i = 0; i < raw.size(); i += 97)
    EXPECT_NEAR(static_cast<unsigned char>(raw[i]), 128, 3) << i;
}

} // namespace
