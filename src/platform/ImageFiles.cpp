/*
 * Encodes a QImage in one of seven file formats and saves the bytes. SaveImageFile calls
 * EncodeImage, which converts the picture to 32-bit pixels and passes it on: JPEG, TIFF, PNG and
 * plain BMP go to Qt's writers, while PCX, GIF and OS/2 BMP are built here byte by byte. Each
 * encoder returns the whole file as a string, and an empty string means failure.
 */
#include "platform/ImageFiles.h"

#include "platform/SafeRewrite.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// Low byte first, as all three formats built here store their numbers; bits above 16 are dropped.
void Put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>((v >> 8) & 0xff));
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string QtEncoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) return {};
  return bytes.toStdString();
}

// 24-bit PCX: version 5, one byte per pixel per plane, each scan line the
// red, green and blue planes, run-length coded.
std::string EncodePcx(const QImage& image) {
  const int w = image.width(), h = image.height();
  // PCX wants an even line length, so a width of 5 gives 6 with a zero byte at the end.
  const int bytesPerLine = (w + 1) / 2 * 2;
  std::string s;
  s += static_cast<char>(10), s += static_cast<char>(5), s += static_cast<char>(1), s += static_cast<char>(8);
  Put16(s, 0), Put16(s, 0), Put16(s, static_cast<unsigned>(w - 1)), Put16(s, static_cast<unsigned>(h - 1));
  Put16(s, 96), Put16(s, 96);
  s.append(48, '\0');
  s += '\0';
  s += static_cast<char>(3);
  Put16(s, static_cast<unsigned>(bytesPerLine));
  Put16(s, 1);
  // Fills the header up to its fixed 128 bytes; the 70 before it are already written.
  s.append(58, '\0');
  std::vector<unsigned char> plane(static_cast<std::size_t>(bytesPerLine));
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int channel = 0; channel < 3; ++channel) {
      for (int x = 0; x < bytesPerLine; ++x) {
        const QRgb p = x < w ? row[x] : 0;
        plane[static_cast<std::size_t>(x)] = static_cast<unsigned char>(channel == 0   ? qRed(p)
                                                                        : channel == 1 ? qGreen(p)
                                                                                       : qBlue(p));
      }
      for (std::size_t x = 0; x < plane.size();) {
        std::size_t run = 1;
        while (x + run < plane.size() && run < 63 && plane[x + run] == plane[x])
          ++run;
        // A byte with its top two bits set is a count, so a single 0xD0 must go out as C1 D0. Five
        // bytes of 0x20 become C5 20, a single one stays 20. The count has six bits, which limits
        // a run to 63.
        if (run > 1 || plane[x] >= 0xC0) s += static_cast<char>(0xC0 | run);
        s += static_cast<char>(plane[x]);
        x += run;
      }
    }
  }
  return s;
}

// GIF: the picture mapped to a 6 x 7 x 6 colour cube, LZW coded.
unsigned char CubeIndex(QRgb p) {
  // Each channel is rounded to its nearest level, 0 to 5 for red and blue and 0 to 6 for green.
  // White gives (5 * 7 + 6) * 6 + 5 = 251, the highest index; EncodeGif's palette undoes this
  // formula.
  const int r = (qRed(p) * 5 + 127) / 255, g = (qGreen(p) * 6 + 127) / 255, b = (qBlue(p) * 5 + 127) / 255;
  return static_cast<unsigned char>((r * 7 + g) * 6 + b);
}

// Packs codes of varying width into bytes, lowest bits first, and groups the bytes into blocks led
// by their length. Finish must come last: without it the remaining bits and the end mark are lost.
class TBitWriter {
public:
  explicit TBitWriter(std::string& out) : out_(out) {}
  void Write(unsigned code, int bits) {
    acc_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      Byte(static_cast<unsigned char>(acc_ & 0xff));
      acc_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) Byte(static_cast<unsigned char>(acc_ & 0xff));
    Flush();
    out_ += '\0';
  }

private:
  void Byte(unsigned char b) {
    block_.push_back(static_cast<char>(b));
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    if (block_.empty()) return;
    out_ += static_cast<char>(block_.size());
    out_ += block_;
    block_.clear();
  }
  std::string& out_;
  std::string block_;
  std::uint32_t acc_ = 0;
  int count_ = 0;
};

void LzwEncode(const std::vector<unsigned char>& pixels, std::string& out) {
  constexpr int kMinCodeSize = 8;
  constexpr unsigned kClear = 1u << kMinCodeSize, kEnd = kClear + 1;
  out += static_cast<char>(kMinCodeSize);
  TBitWriter bits(out);
  // next[p][k] is the code for string p followed by pixel k, or -1. Codes 0 to 255 are the pixels
  // themselves, 256 clears and 257 ends, so the first new code is 258. Pixels 7, 7, 7 are written
  // as 256, 7, 258, 257.
  std::vector<std::array<int, 256>> next;
  auto reset = [&next] {
    next.assign(kEnd + 1, {}), std::for_each(next.begin(), next.end(), [](auto& a) { a.fill(-1); });
  };
  reset();
  int codeSize = kMinCodeSize + 1;
  bits.Write(kClear, codeSize);
  if (pixels.empty()) {
    bits.Write(kEnd, codeSize);
    bits.Finish();
    return;
  }
  unsigned prefix = pixels[0];
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const unsigned char k = pixels[i];
    const int known = next[prefix][k];
    if (known >= 0) {
      prefix = static_cast<unsigned>(known);
      continue;
    }
    bits.Write(prefix, codeSize);
    const unsigned code = static_cast<unsigned>(next.size());
    if (code < 4096) {
      next[prefix][k] = static_cast<int>(code);
      next.emplace_back();
      next.back().fill(-1);
      // A decoder adds each entry one code later, so the width grows when 512 is added, not 511;
      // growing sooner would put the two out of step.
      if (code == (1u << codeSize) && codeSize < 12) ++codeSize;
    } else {
      // All 4096 codes are taken: the clear code, still at the old width, makes the decoder empty
      // its table too.
      bits.Write(kClear, codeSize);
      reset();
      codeSize = kMinCodeSize + 1;
    }
    prefix = k;
  }
  bits.Write(prefix, codeSize);
  bits.Write(kEnd, codeSize);
  bits.Finish();
}

std::string EncodeGif(const QImage& image) {
  const int w = image.width(), h = image.height();
  std::string s = "GIF89a";
  Put16(s, static_cast<unsigned>(w)), Put16(s, static_cast<unsigned>(h));
  s += static_cast<char>(0xF7); // global table of 256 entries, 8 bits of colour
  s += '\0', s += '\0';
  for (int i = 0; i < 256; ++i) {
    const int r = i / 42, g = (i / 6) % 7, b = i % 6;
    // The cube has 6 * 7 * 6 = 252 colours; four black entries complete the 256 that the header
    // announces.
    const bool used = i < 252;
    s += static_cast<char>(used ? r * 255 / 5 : 0);
    s += static_cast<char>(used ? g * 255 / 6 : 0);
    s += static_cast<char>(used ? b * 255 / 5 : 0);
  }
  s += ',';
  Put16(s, 0), Put16(s, 0), Put16(s, static_cast<unsigned>(w)), Put16(s, static_cast<unsigned>(h));
  s += '\0';
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      pixels.push_back(CubeIndex(row[x]));
  }
  LzwEncode(pixels, s);
  s += ';';
  return s;
}

// OS/2 1.x bitmap: 14-byte file header, 12-byte core header, 24-bit rows
// bottom up, each padded to 4 bytes.
std::string EncodeOs2Bmp(const QImage& image) {
  const int w = image.width(), h = image.height();
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) / 4 * 4;
  std::string s = "BM";
  Put32(s, 26 + rowBytes * static_cast<std::uint32_t>(h));
  Put32(s, 0);
  Put32(s, 26);
  Put32(s, 12);
  Put16(s, static_cast<unsigned>(w)), Put16(s, static_cast<unsigned>(h));
  Put16(s, 1), Put16(s, 24);
  for (int y = h - 1; y >= 0; --y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      s += static_cast<char>(qBlue(row[x]));
      s += static_cast<char>(qGreen(row[x]));
      s += static_cast<char>(qRed(row[x]));
    }
    s.append(rowBytes - static_cast<std::uint32_t>(w) * 3, '\0');
  }
  return s;
}

} // namespace

TImageFileFormat ImageFileFormatFor(const std::string& fileName, int filterIndex) {
  const auto dot = fileName.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : Lower(fileName.substr(dot + 1));
  if (ext == "jpg" || ext == "jpeg") return TImageFileFormat::Jpeg;
  if (ext == "gif") return TImageFileFormat::Gif;
  if (ext == "tif" || ext == "tiff") return TImageFileFormat::Tiff;
  if (ext == "pcx") return TImageFileFormat::Pcx;
  if (ext == "png") return TImageFileFormat::Png;
  if (ext == "bmp") return filterIndex == 7 ? TImageFileFormat::Os2Bmp : TImageFileFormat::Bmp;
  const int item = std::clamp(filterIndex, 1, 7) - 1;
  // Without a known extension the filter decides, 0 counting as 1 and 9 as 7. The cast needs the
  // enumerators to stand in the order of the filter items.
  return static_cast<TImageFileFormat>(item);
}

std::string EncodeImage(const QImage& source, TImageFileFormat format) {
  // The formats built here store width and height in 16 bits.
  if (source.isNull() || source.width() > 65535 || source.height() > 65535) return {};
  // These encoders read scan lines as QRgb, which is only right for 32-bit pixels.
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  switch (format) {
  case TImageFileFormat::Jpeg:
    return QtEncoded(image, "jpeg");
  case TImageFileFormat::Tiff:
    return QtEncoded(image, "tiff");
  case TImageFileFormat::Png:
    return QtEncoded(image, "png");
  case TImageFileFormat::Bmp:
    return QtEncoded(image, "bmp");
  case TImageFileFormat::Pcx:
    return EncodePcx(image);
  case TImageFileFormat::Gif:
    return EncodeGif(image);
  case TImageFileFormat::Os2Bmp:
    return EncodeOs2Bmp(image);
  }
  return {};
}

bool SaveImageFile(const QImage& image, const std::string& fileName, TImageFileFormat format) {
  const std::string bytes = EncodeImage(image, format);
  // If encoding fails, the file is not touched.
  return !bytes.empty() && WriteFileSafely(fileName, bytes);
}

} // namespace platform
