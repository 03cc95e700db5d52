// An MPEG-1 video elementary stream writer for recording the display
// windows: intra pictures, predicted pictures whose macroblocks are either
// copied from the previous picture with a full-pel motion vector or coded
// anew as intra, and cheap repeats of the last picture to show a slide
// longer. Pictures come as 32-bit images of one constant size.
#pragma once
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

inline constexpr const char* kMpegSizeChangedMessage = "bitmap size has been changed during MPEG generation";

enum class TBaseFrequency { bf2397hz, bf24hz, bf25hz, bf2997hz, bf30hz, bf50hz, bf5994hz, bf60hz };

// One plane of a picture: the visible size and the size rounded up to
// multiples of 16 that the macroblocks cover.
struct TImageBW {
  std::vector<std::uint8_t> Pixels;
  int Width = 0, Height = 0, TrueWidth = 0, TrueHeight = 0;
  void SetSize(int width, int height);
  std::uint8_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, std::uint8_t v);
  // Repeats the last visible column and row into the padding.
  void FillPadding();
  // The 64 values at x .. x + 7, y .. y + 7.
  void Get8x8Block(int x, int y, std::array<int, 64>& block) const;
  // The variance of the 16x16 block at (x, y); 0 when it leaves the picture.
  std::int64_t BlockSDV(int x, int y) const;
  // The exhaustive +-4 pixel search against previous; the cost of the best vector.
  std::int64_t FindMotion(const TImageBW& previous, int x, int y, int& dx, int& dy) const;
};

struct TMpegImage {
  TImageBW Y, Cb, Cr;
  void SetSize(int width, int height);
  int Macroblocks() const { return Y.TrueWidth * Y.TrueHeight / 256; }
  void Assign(const QImage& image);
};

// The bit writer with the stream's headers and codes.
class TMpegStream {
public:
  using TSink = std::function<bool(const std::string&)>;
  void Attach(TSink sink);
  void WriteBit(int b);
  void WriteNumber(std::uint32_t n, int bits);
  void Align();
  bool Flush();
  void WriteSequenceHeader(int width, int height, TBaseFrequency rate);
  void WriteGopHeader(int frame, int frequency);
  void WritePictureHeader(bool predicted);
  void WriteSliceHeader(int quantization);
  // kind 0 luminance, 1 Cb, 2 Cr.
  void WriteBlock(const std::array<int, 64>& samples, int kind, int quantization);
  void WritePMacroBlock(int dx, int dy);
  void WriteMotionVector(int dx, int dy);
  void ReplicatePicture(int macroblocks, int n);
  void WriteEnd();
  bool Failed() const { return failed_; }
  // A code given as its bits ("00011").
  void WriteCode(const char* bits);

private:
  void WriteDc(int difference, bool luminance);
  std::string buffer_;
  int bitmask_ = 128;
  int counter_ = 0;
  int lastYDc_ = 128, lastCbDc_ = 128, lastCrDc_ = 128, lastX_ = 0, lastY_ = 0;
  TSink sink_;
  bool failed_ = false;
};

class TMpeg {
public:
  // Throws std::runtime_error for sizes outside 1 .. 4095, a quantiser
  // scale outside 1 .. 31 or a writer already open.
  void Open(int width, int height, int quantization, int tolerance, TBaseFrequency rate,
            TMpegStream::TSink sink);
  // A picture of another size shows the size message and sets error.
  void AddIImage(const QImage& image, bool& error);
  void AddPImage(const QImage& image, bool& error);
  void Keep(int frames);
  // Ends the stream; false when a write failed.
  bool Close();
  bool IsOpen() const { return initialized_; }
  int FrameCount() const { return frameCount_; }
  bool WriteFailed() const { return stream_.Failed(); }

private:
  void EncodeIntra(const TMpegImage& image);
  void EncodePredicted(const TMpegImage& image, const TMpegImage& previous);
  void WriteMacroblockBlocks(const TMpegImage& image, int x, int y);
  void Check(const QImage& image) const;
  TMpegImage current_, previous_;
  TMpegStream stream_;
  bool initialized_ = false;
  int quantization_ = 2, tolerance_ = 2000, frameCount_ = 0, frameSec_ = 24;
};

// The 8x8 forward DCT in integer arithmetic (raster order, rows vertical).
void ForwardDct8x8(std::array<int, 64>& block);
