/*
 * Turns QImage pictures into an MPEG-1 video bit stream and hands the bytes to a caller's sink.
 * TMpeg converts each picture to padded Y, Cb and Cr planes, decides per macroblock between
 * copying and intra coding, and passes 8x8 blocks to TMpegStream, which transforms, quantises and
 * codes them. The DC and motion predictors kept there mirror a decoder's, so the call order is
 * part of the format: picture header, slice header, macroblocks in raster order. Open comes first,
 * an intra picture precedes predicted or repeated ones, and Close comes last to write the end code
 * and the buffered rest.
 */
#include "exchange/MpegWriter.h"

#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

// The default intra matrix of MPEG-1 in raster order. WriteSequenceHeader sends no matrix of its
// own, so a decoder uses its built-in one; changing a value here alone would make it scale the
// coefficients wrongly.
constexpr int kIntraMatrix[64] = {8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37,
                                  19, 22, 26, 27, 29, 34, 34, 38, 22, 22, 26, 27, 29, 34, 37, 40,
                                  22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
                                  26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83};
// Maps the position in scan order to the raster index, low frequencies first, so that the zeros of
// the high frequencies gather at the end of a block.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// Both DC tables are indexed by the number of bits of the absolute difference, 0 .. 8, which
// covers differences up to 255.
const char* const kDcLuminance[9] = {"100", "00", "01", "101", "110", "1110", "11110", "111110", "1111110"};
const char* const kDcChrominance[9] = {"00",    "01",     "10",      "110",     "1110",
                                       "11110", "111110", "1111110", "11111110"};
// motion_code 0 .. 16 without the sign bit (a sign bit follows all but 0).
const char* const kMotionCodes[17] = {"1",          "01",         "001",        "0001",       "000011",
                                      "0000101",    "0000100",    "0000011",    "000001011",  "000001010",
                                      "000001001",  "0000010001", "0000010000", "0000001111", "0000001110",
                                      "0000001101", "0000001100"};

// dct_coeff_next codes of (run, level), without the sign bit.
const std::map<std::pair<int, int>, const char*>& CoefficientCodes() {
  // Built once, on the first call. A pair that is not in the map is no error: WriteBlock writes it
  // with the escape code.
  static const std::map<std::pair<int, int>, const char*> codes = {{{0, 1}, "11"},
                                                                   {{1, 1}, "011"},
                                                                   {{0, 2}, "0100"},
                                                                   {{2, 1}, "0101"},
                                                                   {{0, 3}, "00101"},
                                                                   {{3, 1}, "00111"},
                                                                   {{4, 1}, "00110"},
                                                                   {{1, 2}, "000110"},
                                                                   {{5, 1}, "000111"},
                                                                   {{6, 1}, "000101"},
                                                                   {{7, 1}, "000100"},
                                                                   {{0, 4}, "0000110"},
                                                                   {{2, 2}, "0000100"},
                                                                   {{8, 1}, "0000111"},
                                                                   {{9, 1}, "0000101"},
                                                                   {{0, 5}, "00100110"},
                                                                   {{0, 6}, "00100001"},
                                                                   {{1, 3}, "00100101"},
                                                                   {{3, 2}, "00100100"},
                                                                   {{10, 1}, "00100111"},
                                                                   {{11, 1}, "00100011"},
                                                                   {{12, 1}, "00100010"},
                                                                   {{13, 1}, "00100000"},
                                                                   {{0, 7}, "0000001010"},
                                                                   {{1, 4}, "0000001100"},
                                                                   {{2, 3}, "0000001011"},
                                                                   {{4, 2}, "0000001111"},
                                                                   {{5, 2}, "0000001001"},
                                                                   {{14, 1}, "0000001110"},
                                                                   {{15, 1}, "0000001101"},
                                                                   {{16, 1}, "0000001000"},
                                                                   {{0, 8}, "000000011101"},
                                                                   {{0, 9}, "000000011000"},
                                                                   {{0, 10}, "000000010011"},
                                                                   {{0, 11}, "000000010000"},
                                                                   {{1, 5}, "000000011011"},
                                                                   {{2, 4}, "000000010100"},
                                                                   {{3, 3}, "000000011100"},
                                                                   {{4, 3}, "000000010010"},
                                                                   {{6, 2}, "000000011110"},
                                                                   {{7, 2}, "000000010101"},
                                                                   {{8, 2}, "000000010001"},
                                                                   {{17, 1}, "000000011111"},
                                                                   {{18, 1}, "000000011010"},
                                                                   {{19, 1}, "000000011001"},
                                                                   {{20, 1}, "000000010111"},
                                                                   {{21, 1}, "000000010110"},
                                                                   {{0, 12}, "0000000011010"},
                                                                   {{0, 13}, "0000000011001"},
                                                                   {{0, 14}, "0000000011000"},
                                                                   {{0, 15}, "0000000010111"},
                                                                   {{1, 6}, "0000000010110"},
                                                                   {{1, 7}, "0000000010101"},
                                                                   {{2, 5}, "0000000010100"},
                                                                   {{3, 4}, "0000000010011"},
                                                                   {{5, 3}, "0000000010010"},
                                                                   {{9, 2}, "0000000010001"},
                                                                   {{10, 2}, "0000000010000"},
                                                                   {{22, 1}, "0000000011111"},
                                                                   {{23, 1}, "0000000011110"},
                                                                   {{24, 1}, "0000000011101"},
                                                                   {{25, 1}, "0000000011100"},
                                                                   {{26, 1}, "0000000011011"},
                                                                   {{0, 16}, "00000000011111"},
                                                                   {{0, 17}, "00000000011110"},
                                                                   {{0, 18}, "00000000011101"},
                                                                   {{0, 19}, "00000000011100"},
                                                                   {{0, 20}, "00000000011011"},
                                                                   {{0, 21}, "00000000011010"},
                                                                   {{0, 22}, "00000000011001"},
                                                                   {{0, 23}, "00000000011000"},
                                                                   {{0, 24}, "00000000010111"},
                                                                   {{0, 25}, "00000000010110"},
                                                                   {{0, 26}, "00000000010101"},
                                                                   {{0, 27}, "00000000010100"},
                                                                   {{0, 28}, "00000000010011"},
                                                                   {{0, 29}, "00000000010010"},
                                                                   {{0, 30}, "00000000010001"},
                                                                   {{0, 31}, "00000000010000"}};
  return codes;
}

int FramesPerSecond(TBaseFrequency f) {
  // Indexed by the enum order. The fractional rates are rounded up to whole frames, since the
  // result only counts frames in the time code of the group headers.
  static const int kRates[] = {24, 24, 25, 30, 30, 50, 60, 60};
  return kRates[static_cast<int>(f)];
}

// The 1D transform of 8 values (in place), with the butterfly of the format.
void Dct8(const int* x, int* out) {
  // Cosines of multiples of pi/16 scaled by 4096. D divides by 8192, which removes the scale and
  // halves the result, so that the transform keeps the signal's energy; H removes the scale only.
  constexpr int c1 = 4017, c2 = 3784, c3 = 3406, c4 = 2896, c5 = 2276, c6 = 1567, c7 = 799;
  const auto D = [](std::int64_t v) { return static_cast<int>(v / 8192); };
  const auto H = [](std::int64_t v) { return static_cast<int>(v / 4096); };
  const int s07 = x[0] + x[7], s16 = x[1] + x[6], s25 = x[2] + x[5], s34 = x[3] + x[4];
  const int d07 = x[0] - x[7], d16 = x[1] - x[6], d25 = x[2] - x[5], d34 = x[3] - x[4];
  const int t0 = s07 + s34, t1 = s16 + s25, t2 = s16 - s25, t3 = s07 - s34;
  out[0] = D(static_cast<std::int64_t>(t0 + t1) * c4);
  out[4] = D(static_cast<std::int64_t>(t0 - t1) * c4);
  out[2] = D(static_cast<std::int64_t>(c2) * t3 + static_cast<std::int64_t>(c6) * t2);
  out[6] = D(static_cast<std::int64_t>(c6) * t3 - static_cast<std::int64_t>(c2) * t2);
  // The two middle odd differences are turned by 45 degrees first, which leaves two plain
  // rotations for the four odd outputs. The products are 64-bit, so they cannot overflow before
  // the division.
  const int k = H(static_cast<std::int64_t>(d16 + d25) * c4),
            m = H(static_cast<std::int64_t>(d16 - d25) * c4);
  const int a = d34 + m, b = d34 - m, e = d07 - k, f = d07 + k;
  out[1] = D(static_cast<std::int64_t>(c1) * f + static_cast<std::int64_t>(c7) * a);
  out[7] = D(static_cast<std::int64_t>(c7) * f - static_cast<std::int64_t>(c1) * a);
  out[5] = D(static_cast<std::int64_t>(c5) * e + static_cast<std::int64_t>(c3) * b);
  out[3] = D(static_cast<std::int64_t>(c3) * e - static_cast<std::int64_t>(c5) * b);
}

int BitCount(int v) {
  int n = 0;
  for (; v > 0; v >>= 1)
    ++n;
  return n;
}

} // namespace

void ForwardDct8x8(std::array<int, 64>& block) {
  // Each pass transforms the rows and stores the result transposed, so the second pass works on
  // the columns and also restores the raster orientation. A flat block of 128 becomes 362 in the
  // first pass and 1023 at index 0 after the second, with zeros elsewhere.
  for (int pass = 0; pass < 2; ++pass) {
    std::array<int, 64> transposed{};
    int out[8];
    for (int r = 0; r < 8; ++r) {
      Dct8(block.data() + 8 * r, out);
      for (int k = 0; k < 8; ++k)
        transposed[static_cast<std::size_t>(8 * k + r)] = out[k];
    }
    block = transposed;
  }
}

// --- planes ------------------------------------------------------------------

void TImageBW::SetSize(int width, int height) {
  // The same size again keeps the pixels, so a plane can be reused for each picture without a new
  // allocation.
  if (width == Width && height == Height && !Pixels.empty()) return;
  Width = width;
  Height = height;
  TrueWidth = (width + 15) / 16 * 16;
  TrueHeight = (height + 15) / 16 * 16;
  Pixels.assign(static_cast<std::size_t>(TrueWidth) * (TrueHeight + 1), 0);
}

std::uint8_t TImageBW::Pixel(int x, int y) const {
  // Coordinates outside are clamped to the visible area, which FillPadding relies on to repeat the
  // edge. Width and Height must be at least 1, as std::clamp needs ordered bounds.
  x = std::clamp(x, 0, Width - 1);
  y = std::clamp(y, 0, Height - 1);
  return Pixels[static_cast<std::size_t>(y) * TrueWidth + x];
}

void TImageBW::SetPixel(int x, int y, std::uint8_t v) {
  x = std::clamp(x, 0, Width - 1);
  y = std::clamp(y, 0, Height - 1);
  Pixels[static_cast<std::size_t>(y) * TrueWidth + x] = v;
}

void TImageBW::FillPadding() {
  for (int y = 0; y < TrueHeight; ++y)
    for (int x = 0; x < TrueWidth; ++x)
      if (x >= Width || y >= Height) Pixels[static_cast<std::size_t>(y) * TrueWidth + x] = Pixel(x, y);
}

void TImageBW::Get8x8Block(int x, int y, std::array<int, 64>& block) const {
  // Reads without a bounds check and may reach into the padding, so x and y must lie on the block
  // grid of the padded plane and FillPadding must have run.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      block[static_cast<std::size_t>(8 * r + c)] =
          Pixels[static_cast<std::size_t>(y + r) * TrueWidth + x + c];
}

std::int64_t TImageBW::BlockSDV(int x, int y) const {
  // A block that reaches into the padding counts as flat, so EncodePredicted gives it only the
  // strict tolerance.
  if (x < 0 || y < 0 || x + 16 > Width || y + 16 > Height) return 0;
  std::int64_t sum = 0;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      sum += Pixels[static_cast<std::size_t>(y + r) * TrueWidth + x + c];
  const std::int64_t mean = sum / 256;
  std::int64_t squares = 0;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      const std::int64_t d = Pixels[static_cast<std::size_t>(y + r) * TrueWidth + x + c] - mean;
      squares += d * d;
    }
  return squares / 256;
}

std::int64_t TImageBW::FindMotion(const TImageBW& previous, int x, int y, int& dx, int& dy) const {
  // Larger than any real cost: 256 pixels with a difference of 255 give about 16.6 million.
  constexpr std::int64_t kOutside = 999888777;
  std::int64_t best = kOutside;
  dx = dy = 0;
  for (int vy = -4; vy <= 4; ++vy)
    for (int vx = -4; vx <= 4; ++vx) {
      // Each pixel of displacement costs 16, so a longer vector wins only if it lowers the squared
      // error by more than that. In flat areas this keeps the vector at zero.
      std::int64_t cost = 16 * (std::abs(vx) + std::abs(vy));
      const int px = x + vx, py = y + vy;
      // The reference block has to lie within the visible size, not just the padded one. If no
      // candidate does, as at x = 96 with a width of 100, none is below the starting cost, and the
      // vector stays 0, 0 with kOutside returned.
      if (px < 0 || py < 0 || px > Width - 16 || py > Height - 16) {
        cost += kOutside;
      } else {
        for (int r = 0; r < 16; ++r)
          for (int c = 0; c < 16; ++c) {
            const int d = Pixels[static_cast<std::size_t>(y + r) * TrueWidth + x + c] -
                          previous.Pixels[static_cast<std::size_t>(py + r) * previous.TrueWidth + px + c];
            cost += static_cast<std::int64_t>(d) * d;
          }
      }
      if (cost < best) {
        best = cost;
        dx = vx;
        dy = vy;
      }
    }
  return best;
}

void TMpegImage::SetSize(int width, int height) {
  Y.SetSize(width, height);
  Cb.SetSize(width / 2, height / 2);
  Cr.SetSize(width / 2, height / 2);
  // The colour planes cover exactly half the luminance macroblocks.
  for (TImageBW* c : {&Cb, &Cr}) {
    // Rounding the half size up to 16 by itself could give too much: a width of 100 has 112 padded
    // luminance columns and needs 56 for colour, but 50 would round to 64. The stride changes with
    // TrueWidth, so the pixels are allocated anew, with the neutral value 128.
    c->TrueWidth = Y.TrueWidth / 2;
    c->TrueHeight = Y.TrueHeight / 2;
    c->Pixels.assign(static_cast<std::size_t>(c->TrueWidth) * (c->TrueHeight + 1), 128);
  }
}

void TMpegImage::Assign(const QImage& source) {
  // The fixed format lets the rows be read as QRgb whatever the source format is.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  SetSize(image.width(), image.height());
  // From the bottom row up, so that the upper row of each pair of rows
  // leaves its colour values.
  for (int row = image.height() - 1; row >= 0; --row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (int i = 0; i < image.width(); ++i) {
      const int r = qRed(line[i]), g = qGreen(line[i]), b = qBlue(line[i]);
      // The weights add up to 0.859375, so black gives 16 and white 219 + 16 = 235, the usual
      // video range.
      Y.SetPixel(
          i, row,
          static_cast<std::uint8_t>(std::nearbyint(0.2578125 * r + 0.50703125 * g + 0.09453125 * b) + 16));
      // One colour value stands for two columns and is set at the odd one, where the left
      // neighbour is at hand. The last column of an odd width and the last row of an odd height
      // give no colour value.
      if (i % 2 == 1 && i / 2 < Cb.Width && row / 2 < Cb.Height) {
        const int ar = (r + qRed(line[i - 1])) / 2, ag = (g + qGreen(line[i - 1])) / 2,
                  ab = (b + qBlue(line[i - 1])) / 2;
        // The weights of each line add up to zero, so grey gives exactly 128. The extremes are 3
        // and 253, which fit a byte without clamping.
        Cb.SetPixel(i / 2, row / 2, static_cast<std::uint8_t>((63 * ab - 21 * ar - 42 * ag) / 128 + 128));
        Cr.SetPixel(i / 2, row / 2, static_cast<std::uint8_t>((63 * ar - 53 * ag - 10 * ab) / 128 + 128));
      }
    }
  }
  Y.FillPadding();
  // A picture one pixel wide or high has empty colour planes, for which Pixel could not clamp;
  // they keep their 128.
  if (Cb.Width > 0 && Cb.Height > 0) {
    Cb.FillPadding();
    Cr.FillPadding();
  }
}

// --- bit writer ----------------------------------------------------------------

void TMpegStream::Attach(TSink sink) {
  sink_ = std::move(sink);
  // From here on the buffer is never left empty: its last byte is the one being filled, and
  // bitmask_ marks its next free bit. 128 means that byte is untouched, 0 that it is full.
  buffer_.assign(1, '\0');
  bitmask_ = 128;
  counter_ = 0;
  failed_ = false;
}

void TMpegStream::WriteBit(int b) {
  if (bitmask_ == 0) {
    // The mask has to be reset before Flush, which then takes the last byte for unfinished and
    // keeps it: of 4096 bytes, 4095 go out. With the mask still 0, Flush would empty the buffer
    // and add a byte itself, and the push_back below would put a stray zero byte into the stream.
    bitmask_ = 128;
    if (buffer_.size() >= 4096 && !Flush()) failed_ = true;
    buffer_.push_back('\0');
  }
  if (b) buffer_.back() = static_cast<char>(static_cast<unsigned char>(buffer_.back()) | bitmask_);
  bitmask_ >>= 1;
}

void TMpegStream::WriteNumber(std::uint32_t n, int bits) {
  // Highest bit first; bits of n above the given count are dropped. The count may be at most 32.
  for (int k = bits - 1; k >= 0; --k)
    WriteBit(static_cast<int>((n >> k) & 1u));
}

void TMpegStream::WriteCode(const char* bits) {
  for (const char* p = bits; *p; ++p)
    WriteBit(*p == '1');
}

void TMpegStream::Align() {
  // Start codes have to begin on a byte boundary, so every header calls this first. At a boundary
  // it writes nothing.
  while (bitmask_ != 0 && bitmask_ != 128)
    WriteBit(0);
}

bool TMpegStream::Flush() {
  // Whole bytes only; a byte being filled stays.
  const std::size_t whole = bitmask_ == 0 ? buffer_.size() : buffer_.size() - 1;
  if (whole == 0) return true;
  const bool ok = sink_ && sink_(buffer_.substr(0, whole));
  if (!ok) failed_ = true;
  // The bytes are dropped even when the sink refused them, so the buffer stays small. The loss is
  // remembered in failed_ until the next Attach.
  buffer_.erase(0, whole);
  if (buffer_.empty()) {
    buffer_.push_back('\0');
    bitmask_ = 128;
  }
  return ok;
}

void TMpegStream::WriteSequenceHeader(int width, int height, TBaseFrequency rate) {
  Align();
  WriteNumber(0x000001B3, 32);
  // The 12 bits for each side are the reason for the limit of 4095 in Open.
  WriteNumber(static_cast<std::uint32_t>(width), 12);
  WriteNumber(static_cast<std::uint32_t>(height), 12);
  WriteNumber(1, 4);
  // The rate codes of the format start at 1 in the order of TBaseFrequency, so the enum must not
  // be reordered.
  WriteNumber(static_cast<std::uint32_t>(rate) + 1, 4);
  // All 18 bits set declare a variable bit rate, which fits a fixed quantiser with pictures of
  // changing size.
  WriteNumber(0x3FFFF, 18);
  WriteBit(1);
  WriteNumber(32, 10);
  // The last two of these bits say that no quantiser matrices follow, which ties the stream to
  // kIntraMatrix.
  WriteNumber(0, 3);
}

void TMpegStream::WriteGopHeader(int frame, int f) {
  Align();
  WriteNumber(0x000001B8, 32);
  WriteBit(0);
  // The time code in hours, minutes, seconds and pictures. Frame 4010 at 25 per second is 0 h, 2
  // min, 40 s and picture 10.
  WriteNumber(static_cast<std::uint32_t>(frame / (f * 3600)), 5);
  WriteNumber(static_cast<std::uint32_t>(frame / (f * 60) % 60), 6);
  WriteBit(1);
  WriteNumber(static_cast<std::uint32_t>(frame / f % 60), 6);
  WriteNumber(static_cast<std::uint32_t>(frame % f), 6);
  // The group is marked as closed: its pictures need none from before it.
  WriteBit(1);
  WriteBit(0);
  WriteNumber(0, 5);
  // Picture numbers in WritePictureHeader count from the start of the group.
  counter_ = 0;
}

void TMpegStream::WritePictureHeader(bool predicted) {
  // A decoder resets its predictors at each slice. Since a picture is written as one slice, it is
  // enough to do it here; more slices per picture would need the same reset in WriteSliceHeader.
  lastX_ = lastY_ = 0;
  lastYDc_ = lastCrDc_ = lastCbDc_ = 128;
  Align();
  WriteNumber(0x00000100, 32);
  WriteNumber(static_cast<std::uint32_t>(counter_ % 1024), 10);
  ++counter_;
  WriteNumber(predicted ? 2 : 1, 3);
  WriteNumber(0xFFFF, 16);
  if (predicted) {
    // Vectors are in whole pixels with the smallest range code, which is why WriteMotionVector
    // writes no extra bits after the motion code.
    WriteBit(1);
    WriteNumber(1, 3);
    WriteNumber(0, 7);
  } else {
    WriteNumber(0, 3);
  }
}

void TMpegStream::WriteSliceHeader(int quantization) {
  Align();
  // The last byte of the start code is the macroblock row, 1 for the top. The one slice then runs
  // through all rows.
  WriteNumber(0x00000101, 32);
  WriteNumber(static_cast<std::uint32_t>(quantization), 5);
  WriteBit(0);
}

void TMpegStream::WriteDc(int difference, bool luminance) {
  if (difference < -255 || difference > 255) throw std::runtime_error("Invalid DC difference");
  const int size = BitCount(std::abs(difference));
  WriteCode(luminance ? kDcLuminance[size] : kDcChrominance[size]);
  // A negative difference is written as difference + 2^size - 1, so its first bit is 0. For
  // luminance, 5 gives \"101\" and then 101, and -5 gives \"101\" and then 010.
  if (difference != 0)
    WriteNumber(static_cast<std::uint32_t>(difference > 0 ? difference : difference + (1 << size) - 1), size);
}

void TMpegStream::WriteBlock(const std::array<int, 64>& samples, int kind, int quantization) {
  if (kind < 0 || kind > 2) throw std::runtime_error("Wrong block kind");
  // An intra macroblock sets a decoder's motion predictor back to zero, so the next vector is
  // coded against 0, 0.
  lastX_ = lastY_ = 0;
  std::array<int, 64> x = samples;
  ForwardDct8x8(x);
  std::array<int, 64> q{};
  for (int i = 0; i < 64; ++i) {
    // The DC value has the fixed divisor 64 for any quantiser scale. The flat block of 128 has
    // 1023 here: 8 * 1023 + 32 = 8216, divided by 64 gives 128, the starting predictor.
    const int g = i == 0 ? 64 : quantization * kIntraMatrix[i];
    int v = 8 * x[static_cast<std::size_t>(i)];
    // Half the divisor is added away from zero, so the truncating division rounds to nearest. With
    // scale 2 at index 1, g is 32, and a coefficient of 10 gives (80 + 16) / 32 = 3.
    if (v > 0) v += g / 2;
    if (v < 0) v -= g / 2;
    q[static_cast<std::size_t>(i)] = std::clamp(v / g, -255, 255);
  }
  // Each plane predicts from its own last quantised DC value, so the blocks must be written in the
  // order in which they are decoded.
  int& predictor = kind == 0 ? lastYDc_ : (kind == 1 ? lastCbDc_ : lastCrDc_);
  WriteDc(q[0] - predictor, kind == 0);
  predictor = q[0];
  const auto& codes = CoefficientCodes();
  int run = 0;
  for (int z = 1; z < 64; ++z) {
    const int level = q[static_cast<std::size_t>(kZigzag[z])];
    // Zeros are only counted and go out with the next nonzero level. Those after the last one are
    // never written; the end-of-block code covers them.
    if (level == 0) {
      ++run;
      continue;
    }
    const auto code = codes.find({run, std::abs(level)});
    if (code != codes.end()) {
      WriteCode(code->second);
      WriteBit(level < 0);
    } else {
      // Escape: 6 bits of run, then the level itself. Up to 127 it is a signed byte, so -5 is
      // 0xFB; beyond that it takes 16 bits, so 200 is 0x00C8 and -200 is 0x8000 | 56 = 0x8038.
      WriteCode("000001");
      WriteNumber(static_cast<std::uint32_t>(run), 6);
      const int a = std::abs(level);
      if (a == 0 || a > 255) throw std::runtime_error("Escape level");
      if (a < 128)
        WriteNumber(static_cast<std::uint32_t>(level) & 0xFF, 8);
      else
        WriteNumber(level > 0 ? static_cast<std::uint32_t>(a) : 0x8000u | static_cast<std::uint32_t>(256 - a),
                    16);
    }
    run = 0;
  }
  WriteCode("10");
}

void TMpegStream::WriteMotionVector(int dx, int dy) {
  for (auto [v, last] : {std::pair<int, int*>{dx, &lastX_}, {dy, &lastY_}}) {
    // Only the change against the last vector is written. From 3 to -2 it is -5, coded as
    // \"0000101\" and a sign bit of 1. Vectors from FindMotion stay within 4 pixels, so the change
    // is at most 8 either way and the wrapping below does not apply to them.
    int d = v - *last;
    *last = v;
    if (d < -16) d += 32;
    if (d > 16) d -= 32;
    WriteCode(kMotionCodes[std::abs(d)]);
    if (d != 0) WriteBit(d < 0);
  }
}

void TMpegStream::WritePMacroBlock(int dx, int dy) {
  // A macroblock that is not intra resets a decoder's DC predictors, so the next intra block has
  // to be coded against 128 again.
  lastYDc_ = lastCrDc_ = lastCbDc_ = 128;
  WriteBit(1);
  // The bit before says that no macroblock was skipped. This type means motion only, so no
  // coefficients follow and the block is a plain copy.
  WriteCode("001");
  WriteMotionVector(dx, dy);
}

void TMpegStream::ReplicatePicture(int macroblocks, int n) {
  for (int k = 0; k < n; ++k) {
    WritePictureHeader(true);
    // Any valid scale would do, since no coefficients follow.
    WriteSliceHeader(1);
    int c = macroblocks;
    WritePMacroBlock(0, 0);
    --c;
    while (c > 0) {
      // The escape skips 33 macroblocks, which a decoder then copies unchanged, and the one after
      // it is coded. The first and last of a slice must be coded, so the rest is written singly.
      // With 100 macroblocks: 1 coded, twice 33 skipped and 1 coded, then 31 coded.
      if (c > 34) {
        c -= 33;
        WriteNumber(0x008, 11);
      }
      WritePMacroBlock(0, 0);
      --c;
    }
  }
}

void TMpegStream::WriteEnd() {
  // Zero bits before a start code are padding that a decoder passes over.
  WriteNumber(0, 32);
  Align();
  WriteNumber(0x000001B7, 32);
}

// --- the writer ------------------------------------------------------------------

void TMpeg::Open(int width, int height, int quantization, int tolerance, TBaseFrequency rate,
                 TMpegStream::TSink sink) {
  if (width < 1 || width > 4095 || height < 1 || height > 4095 || quantization < 1 || quantization > 31 ||
      initialized_)
    throw std::runtime_error("Vidorel initialization failed.\nCheck the input parameters.");
  // Attach clears the buffer, so it has to come before the headers. The sequence header is written
  // only here, once per stream.
  current_.SetSize(width, height);
  previous_.SetSize(width, height);
  stream_.Attach(std::move(sink));
  stream_.WriteSequenceHeader(width, height, rate);
  frameSec_ = FramesPerSecond(rate);
  stream_.WriteGopHeader(0, frameSec_);
  quantization_ = quantization;
  tolerance_ = tolerance;
  frameCount_ = 0;
  initialized_ = true;
}

void TMpeg::Check(const QImage& image) const {
  if (!initialized_) throw std::runtime_error("Vidorel not initialized");
  if (image.depth() != 24 && image.depth() != 32)
    throw std::runtime_error("Vidorel: Bitmap must be 24 or 32 bit");
}

void TMpeg::AddIImage(const QImage& image, bool& error) {
  error = false;
  if (!initialized_) throw std::runtime_error("Vidorel not initialized");
  // Checked before anything changes, so after this error the stream is intact and pictures of the
  // right size can still be added.
  if (image.width() != current_.Y.Width || image.height() != current_.Y.Height) {
    platform::ShowError(kMpegSizeChangedMessage);
    error = true;
    return;
  }
  Check(image);
  current_.Assign(image);
  // Open has already written a group header for the start. Once more than a second of frames is
  // out, each intra picture opens a new group, at which a player can start.
  if (frameCount_ > frameSec_) stream_.WriteGopHeader(frameCount_, frameSec_);
  EncodeIntra(current_);
  ++frameCount_;
}

// Unlike AddIImage, this leaves the error flag untouched and throws when the size differs.
void TMpeg::AddPImage(const QImage& image, bool&) {
  Check(image);
  if (image.width() != current_.Y.Width || image.height() != current_.Y.Height)
    throw std::runtime_error("Vidorel: Bitmap has different size");
  // current_ holds the picture added last; swapping makes it the reference without a copy. The
  // checks have to come before this, or a refused picture would leave the two exchanged.
  std::swap(current_, previous_);
  current_.Assign(image);
  EncodePredicted(current_, previous_);
  ++frameCount_;
}

void TMpeg::Keep(int frames) {
  if (frames <= 0) return;
  // Only the macroblock count is needed, as the repeats refer to the picture a decoder already
  // has. They count as frames, so later time codes stay right.
  stream_.ReplicatePicture(current_.Macroblocks(), frames);
  frameCount_ += frames;
}

bool TMpeg::Close() {
  if (!initialized_) return true;
  // Cleared first, so a second Close does nothing and Open may be called again. The sink stays
  // stored until then.
  initialized_ = false;
  stream_.WriteEnd();
  // Flush reports only its own write; Failed also covers earlier ones made while the buffer filled
  // up.
  return stream_.Flush() && !stream_.Failed();
}

void TMpeg::WriteMacroblockBlocks(const TMpegImage& image, int x, int y) {
  std::array<int, 64> block{};
  // The order is fixed by the format: the four luminance blocks row by row, then Cb, then Cr. One
  // colour block covers the whole macroblock, hence the halved position.
  for (auto [bx, by] : {std::pair{0, 0}, {8, 0}, {0, 8}, {8, 8}}) {
    image.Y.Get8x8Block(x + bx, y + by, block);
    stream_.WriteBlock(block, 0, quantization_);
  }
  image.Cb.Get8x8Block(x / 2, y / 2, block);
  stream_.WriteBlock(block, 1, quantization_);
  image.Cr.Get8x8Block(x / 2, y / 2, block);
  stream_.WriteBlock(block, 2, quantization_);
}

void TMpeg::EncodeIntra(const TMpegImage& image) {
  stream_.WritePictureHeader(false);
  stream_.WriteSliceHeader(quantization_);
  for (int y = 0; y < image.Y.TrueHeight; y += 16)
    for (int x = 0; x < image.Y.TrueWidth; x += 16) {
      // The first bit says that no macroblock was skipped, the second is the intra type of an
      // intra picture.
      stream_.WriteBit(1);
      stream_.WriteBit(1);
      WriteMacroblockBlocks(image, x, y);
    }
}

void TMpeg::EncodePredicted(const TMpegImage& image, const TMpegImage& previous) {
  stream_.WritePictureHeader(true);
  stream_.WriteSliceHeader(quantization_);
  for (int y = 0; y < image.Y.TrueHeight; y += 16)
    for (int x = 0; x < image.Y.TrueWidth; x += 16) {
      int dx = 0, dy = 0;
      const std::int64_t cost = image.Y.FindMotion(previous.Y, x, y, dx, dy);
      // A good match is copied. In a block with visible detail, where errors show less, up to four
      // times the tolerance is accepted. With a tolerance of 2000, a cost of 5000 is copied only
      // if the variance is above 64, and a cost above 8000 is always coded as intra.
      if (cost <= tolerance_ || (cost <= 4LL * tolerance_ && image.Y.BlockSDV(x, y) > 64)) {
        stream_.WritePMacroBlock(dx, dy);
      } else {
        stream_.WriteBit(1);
        // Predicted pictures use this longer code for an intra macroblock, not the single bit of
        // EncodeIntra.
        stream_.WriteCode("00011");
        WriteMacroblockBlocks(image, x, y);
      }
    }
}
