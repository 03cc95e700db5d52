/*
 * Renders a range of a profile file onto an image and stores the picture of its data area as the
 * slot's bitmap file. RenderProfileBitmap runs the steps on one TRenderState; a step that returns
 * false ends the run. In point mode without header distances, traces become colour indexes in a
 * buffer, which goes to the file and is then stretched onto the image. Otherwise they are drawn
 * straight onto the image, which is saved in 24 bits. Markers, overlays and axes come after the
 * file. Many steps read the globals DisplayWindows, PlotSettings and Header that earlier steps
 * set, so their order matters.
 */
#include "graphics/OffscreenBitmaps.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/ContourLines.h"
#include "graphics/Palettes.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotChecks.h"
#include "graphics/ScreenPlot.h"
#include "graphics/TraceDrawing.h"
#include "graphics/TraceMarkers.h"
#include "graphics/TracePass.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <span>

namespace {

using platform::Round32;
using platform::Trunc32;

constexpr std::uint16_t kBitmapSignature = 0x4D42; // "BM"
constexpr int kInfoHeaderSize = 40;
constexpr std::int64_t kSpareDiskBytes = 8192;
constexpr int kMaxImageWidth = 32767;
// Beyond this many pixels the 32-bit picture of the image cannot be held.
constexpr std::int64_t kMaxImagePixels = 500000000;

// Fields are stored byte by byte, low byte first. This keeps the file independent of the machine's
// byte order and allows 32-bit fields at offsets such as 18 that are not multiples of 4.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The 54 bytes of file and information header.
void PutBitmapHeader(std::uint8_t* h, std::uint32_t sizeField, std::uint32_t dataOffset, std::int32_t width,
                     std::int32_t height, std::uint16_t bitCount, std::uint32_t imageSize,
                     std::uint32_t colorsUsed) {
  // The fields not written here, among them the compression at offset 30, must be zero already, so
  // callers pass zeroed memory. sizeField is the caller's choice: plot bitmaps store the pixel
  // byte count there, 24-bit files the whole file size.
  Put16(h + 0, kBitmapSignature);
  Put32(h + 2, sizeField);
  Put32(h + 10, dataOffset);
  Put32(h + 14, kInfoHeaderSize);
  Put32(h + 18, static_cast<std::uint32_t>(width));
  Put32(h + 22, static_cast<std::uint32_t>(height));
  Put16(h + 26, 1);
  Put16(h + 28, bitCount);
  Put32(h + 34, imageSize);
  Put32(h + 46, colorsUsed);
}

// The palette holds three channels one after another, blue, green and red, while a TColor has red
// in its lowest byte. Entries count from 1, so e = 256 is the last one and belongs to pixel value
// 255.
void SetTableEntry(int e, TColor color) {
  auto& c = Palettes.PaletteColors;
  c[static_cast<std::size_t>(e)] = static_cast<std::uint8_t>((color >> 16) & 0xFF);
  c[static_cast<std::size_t>(kPaletteChannelLength + e)] = static_cast<std::uint8_t>((color >> 8) & 0xFF);
  c[static_cast<std::size_t>(2 * kPaletteChannelLength + e)] = static_cast<std::uint8_t>(color & 0xFF);
}

std::string FolderOf(const std::string& fileName) {
  std::string folder = platform::ExtractFileDir(platform::CanonicalPath(fileName));
  return folder.empty() ? fileName : folder;
}

// Asks for a reserve on top of the pixels. An image of 1000000 bytes needs 1008192, shown as 984
// kbyte.
bool EnoughDiskSpace(const std::string& fileName, std::int64_t imageSize) {
  if (!Settings.CheckDiskSpace) return true;
  const std::int64_t needed = imageSize + kSpareDiskBytes;
  const auto free = platform::FreeSpaceBytes(fileName);
  // If the free space cannot be found out, free is empty and the answer is the same as for a full
  // disk.
  if (free && *free >= static_cast<std::uint64_t>(needed)) return true;
  platform::ShowError("not enough space on disk " + FolderOf(fileName) +
                      " required space: " + std::to_string(needed / 1024) + " kbyte");
  return false;
}

void ReportUnreadable(const std::string& fileName) {
  platform::ShowError("error during reading dummy bitmap file " + fileName);
}

// The header fields of a plot bitmap file, checked against its own layout.
struct TStoredPlotBitmap {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // Bytes per row with the padding to a multiple of 4.
  std::int64_t RowLength = 0;
  std::uint32_t ImageSize = 0;
  TColorTable Colors{};
};

// Accepts just the layout that EncodePlotBitmapHeader produces. The size is tested before the
// first byte is touched, so h may point to a shorter file's bytes as long as fileSize is true. out
// is changed only on success.
bool DecodePlotBitmapHeader(const std::uint8_t* h, std::int64_t fileSize, TStoredPlotBitmap& out) {
  if (fileSize < kPlotBitmapHeaderSize || Get16(h) != kBitmapSignature) return false;
  if (Get32(h + 10) != kPlotBitmapHeaderSize || Get32(h + 14) != kInfoHeaderSize) return false;
  if (Get16(h + 26) != 1 || Get16(h + 28) != 8 || Get32(h + 30) != 0) return false;
  // Read as signed, so a negative height, which marks a top-down bitmap, is refused below.
  const auto width = static_cast<std::int32_t>(Get32(h + 18));
  const auto height = static_cast<std::int32_t>(Get32(h + 22));
  if (width <= 0 || height <= 0) return false;
  const std::int64_t rowLength = PlotBitmapRowLength(width);
  // The product of two 31-bit values needs 64 bits; it is compared with the limit before it is
  // narrowed to ImageSize.
  const std::int64_t size = rowLength * height;
  // Both size fields must hold the pixel byte count, matching what the encoder writes into them.
  if (size > kMaxPlotBitmapBytes || Get32(h + 34) != size || Get32(h + 2) != size) return false;
  if (fileSize < kPlotBitmapHeaderSize + size) return false;
  out.Width = width;
  out.Height = height;
  out.RowLength = rowLength;
  out.ImageSize = static_cast<std::uint32_t>(size);
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* q = h + 54 + 4 * i;
    out.Colors[static_cast<std::size_t>(i)] = {q[0], q[1], q[2], 0};
  }
  return true;
}

// The size is held against the largest plot bitmap before memory is taken for it. On failure bytes
// may be partly filled and must not be used.
bool ReadWholeFile(const std::string& fileName, std::vector<std::uint8_t>& bytes) {
  platform::TBinaryFile file(fileName);
  if (!file.OpenRead(1)) {
    file.IOResult();
    return false;
  }
  const std::int64_t size = file.SizeBytes();
  bool ok = size >= 0 && size <= kMaxPlotBitmapBytes + kPlotBitmapHeaderSize;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = file.ReadBytes(bytes.data(), size) == size;
  }
  // The file is closed on both paths, and an error still pending from the read or the close turns
  // the result to false.
  file.Close();
  return file.IOResult() == 0 && ok;
}

// A 24-bit bitmap as WriteImageBitmapFile writes it, into bitmap.
bool LoadImageBitmap(const std::vector<std::uint8_t>& b, TBitmap& bitmap) {
  // The length test comes first because the fields after it are read without further checks.
  if (b.size() < 54 || Get16(b.data()) != kBitmapSignature || Get16(b.data() + 28) != 24) return false;
  if (Get32(b.data() + 30) != 0 || Get32(b.data() + 14) != kInfoHeaderSize) return false;
  const auto width = static_cast<std::int32_t>(Get32(b.data() + 18));
  const auto height = static_cast<std::int32_t>(Get32(b.data() + 22));
  const std::uint32_t offset = Get32(b.data() + 10);
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > kMaxImagePixels) return false;
  // Three bytes per pixel, then padding: a width of 5 gives 15 bytes and a row of 16.
  const std::int64_t rowLength = PlotBitmapRowLength(3 * static_cast<std::int64_t>(width));
  if (offset < 54 || static_cast<std::int64_t>(b.size()) < offset + rowLength * height) return false;
  bitmap.SetSize(width, height);
  TCanvas& c = bitmap.Canvas();
  for (int y = 0; y < height; ++y) {
    // Rows are stored from the bottom up, so picture row 0 is the last one in the file.
    const std::uint8_t* row = b.data() + offset + (height - 1 - y) * rowLength;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* px = row + 3 * x;
      c.SetPixel(x, y,
                 static_cast<TColor>(px[2]) | (static_cast<TColor>(px[1]) << 8) |
                     (static_cast<TColor>(px[0]) << 16));
    }
  }
  return true;
}

} // namespace

std::int64_t PlotBitmapRowLength(std::int64_t width) {
  // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, and a negative width counts as 0.
  return (std::max<std::int64_t>(0, width) + 3) / 4 * 4;
}

// The value that stays in the buffer wherever no sample is written, such as for traces beyond the
// ends of the data file.
std::uint8_t PlotBitmapFillValue() {
  return PlotSettings.UseBackgroundColorFor0Value ? PlotSettings.ColorIndexBase : kPlotBitmapMiddleValue;
}

// Offset of sample j of trace t, both counted from 1, in bottom-up rows. With 5 traces and 3
// samples, trace 2 sample 1 lies at (3 - 1) * 8 + 1 = 17. Rotated, a row holds one trace, and the
// same sample lies at (5 - 2) * 4 + 0 = 12. t and j are not checked here.
std::int64_t PlotBitmapPixelOffset(int t, int j, int traces, int samples, bool rotated) {
  if (rotated) return static_cast<std::int64_t>(traces - t) * PlotBitmapRowLength(samples) + (j - 1);
  return static_cast<std::int64_t>(samples - j) * PlotBitmapRowLength(traces) + (t - 1);
}

// Changes the shared palette as well as returning the table. Later assignments overwrite earlier
// ones, so the order counts: white for 129 to 256, then the 100 layer colours from 157 on, then
// the font colours at 129 to 131. Entries 132 to 156 stay white.
TColorTable SetPlotBitmapColorEntries() {
  for (int e = 129; e <= 256; ++e)
    SetTableEntry(e, clWhite);
  for (int e = 157; e <= 256; ++e)
    SetTableEntry(e, LayerCodeTable.LayerShowColors[static_cast<std::size_t>(e - 157)]);
  // Entry 1 is the colour of pixel value 0.
  if (PlotSettings.UseBackgroundColorFor0Value) SetTableEntry(1, PlotSettings.TotalBackgroundColor);
  SetTableEntry(129, Settings.TextFont.Color);
  SetTableEntry(130, Settings.NumberFont.Color);
  SetTableEntry(131, Settings.SymbolFont.Color);
  TColorTable table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<std::size_t>(b)] = {PaletteBlue(b + 1), PaletteGreen(b + 1), PaletteRed(b + 1), 0};
  return table;
}

std::array<std::uint8_t, kPlotBitmapHeaderSize> EncodePlotBitmapHeader(std::int32_t width,
                                                                       std::int32_t height,
                                                                       std::uint32_t imageSize,
                                                                       const TColorTable& colors) {
  std::array<std::uint8_t, kPlotBitmapHeaderSize> h{};
  // The pixel byte count goes into both size fields; DecodePlotBitmapHeader insists on that.
  PutBitmapHeader(h.data(), imageSize, kPlotBitmapHeaderSize, width, height, 8, imageSize, 256);
  for (int i = 0; i < 256; ++i) {
    const TRGBQuad& q = colors[static_cast<std::size_t>(i)];
    std::uint8_t* p = h.data() + 54 + 4 * i;
    p[0] = q.rgbBlue, p[1] = q.rgbGreen, p[2] = q.rgbRed, p[3] = 0;
  }
  return h;
}

// A file that was begun but never finished leaves no scratch file behind, whichever way its owner
// returns.
TPlotBitmapFile::~TPlotBitmapFile() { Abandon(); }

// A failed write is remembered and blocks the later ones, so a caller may ignore the result and
// rely on Finish to report it.
bool TPlotBitmapFile::Write(const void* data, std::int64_t size) {
  if (!Writing || WriteFailed) return false;
  if (size > 0 && !File.WriteBytes(data, size)) WriteFailed = true;
  return !WriteFailed;
}

bool TPlotBitmapFile::Read(void* data, std::int64_t size) {
  return File.IsOpen() && File.ReadBytes(data, size) == size;
}

// For a file being written, the target is replaced only after the scratch file was closed without
// error; otherwise the scratch file goes and a message is shown. For a file opened for reading
// this just closes it.
bool TPlotBitmapFile::Finish() {
  if (!Writing) {
    File.Close();
    File.IOResult();
    return true;
  }
  File.Close();
  const bool written = File.IOResult() == 0 && !WriteFailed;
  // Cleared before the commit, so that a later Abandon or the destructor does not delete the
  // scratch file a second time.
  Writing = false;
  if (written && platform::CommitScratchFile(Scratch, Target)) return true;
  platform::DeleteFile(Scratch);
  platform::ShowError("error during writing dummy bitmap file " + Target);
  return false;
}

// May be called in any state and more than once. The target file is never touched, as the data so
// far went to the scratch file.
void TPlotBitmapFile::Abandon() {
  File.Close();
  File.IOResult();
  if (Writing) platform::DeleteFile(Scratch);
  Writing = false;
}

// Begins a plot bitmap: space check, scratch file, colours, header. On success the file stays open
// behind the header, and the caller must write ImageSize bytes of pixels and then call Finish.
// Each failure shows a message and sets Failed.
void CreateDummyBitmapFile(std::int32_t& ImageSize, std::int32_t& Width, std::int32_t& Height, bool& Failed,
                           std::string& FileName, TPlotBitmapFile& F) {
  Failed = false;
  F.Abandon();
  if (!EnoughDiskSpace(FileName, ImageSize)) {
    Failed = true;
    return;
  }
  F.Target = FileName;
  F.Scratch = platform::UniqueScratchName(FileName);
  F.File.Assign(F.Scratch);
  F.WriteFailed = false;
  if (!F.File.Create(1)) {
    F.File.IOResult();
    platform::DeleteFile(F.Scratch);
    platform::ShowError("error during opening dummy bitmap file " + FileName);
    Failed = true;
    return;
  }
  // From here on the scratch file belongs to F, and Abandon deletes it.
  F.Writing = true;
  F.Colors = SetPlotBitmapColorEntries();
  const auto header = EncodePlotBitmapHeader(Width, Height, static_cast<std::uint32_t>(ImageSize), F.Colors);
  if (!F.Write(header.data(), static_cast<std::int64_t>(header.size()))) {
    F.Abandon();
    platform::ShowError("error during writing dummy bitmap file " + FileName);
    Failed = true;
  }
}

// On success the read position is at the first pixel byte and ImageSize comes from the file.
// Writing stays false after the Abandon, so closing F later deletes nothing.
bool OpenDummyBitmapFile(std::int32_t& ImageSize, std::int32_t& Width, std::int32_t& Height,
                         std::string& FileName, TPlotBitmapFile& F) {
  F.Abandon();
  F.Target = FileName;
  F.File.Assign(FileName);
  if (!F.File.OpenRead(1)) {
    F.File.IOResult();
    platform::ShowError("error during opening dummy bitmap file " + FileName);
    return false;
  }
  std::array<std::uint8_t, kPlotBitmapHeaderSize> h{};
  TStoredPlotBitmap stored;
  const std::int64_t fileSize = F.File.SizeBytes();
  if (!F.Read(h.data(), kPlotBitmapHeaderSize) || !DecodePlotBitmapHeader(h.data(), fileSize, stored)) {
    F.Abandon();
    ReportUnreadable(FileName);
    return false;
  }
  ImageSize = static_cast<std::int32_t>(stored.ImageSize);
  return true;
}

// The surface is resized and filled only after the whole file has been read and checked, so a bad
// file leaves the old picture.
bool ReadPlotBitmapFile(const std::string& FileName, TDIBSurface& surface) {
  std::vector<std::uint8_t> bytes;
  TStoredPlotBitmap stored;
  if (!ReadWholeFile(FileName, bytes) ||
      !DecodePlotBitmapHeader(bytes.data(), static_cast<std::int64_t>(bytes.size()), stored)) {
    ReportUnreadable(FileName);
    return false;
  }
  surface.Resize(stored.Width, stored.Height);
  surface.BitmapInfo.bmiColors = stored.Colors;
  // The file's rows are bottom-up and padded like those of the surface, so the pixels go over as
  // one block.
  std::memcpy(surface.Bits(), bytes.data() + kPlotBitmapHeaderSize, stored.ImageSize);
  return true;
}

// Takes both kinds of file that FinishPicture can leave under a slot's name: the 8-bit plot bitmap
// is tried first, then the 24-bit image.
bool LoadPlotBitmapFile(const std::string& FileName, TBitmap& bitmap) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(FileName, bytes)) {
    ReportUnreadable(FileName);
    return false;
  }
  TStoredPlotBitmap stored;
  if (DecodePlotBitmapHeader(bytes.data(), static_cast<std::int64_t>(bytes.size()), stored)) {
    TDIBSurface surface(stored.Width, stored.Height);
    surface.BitmapInfo.bmiColors = stored.Colors;
    std::memcpy(surface.Bits(), bytes.data() + kPlotBitmapHeaderSize, stored.ImageSize);
    bitmap.SetSize(stored.Width, stored.Height);
    bitmap.Canvas().StretchDIBSurface(0, 0, stored.Width, stored.Height, surface, SRCCOPY);
    return true;
  }
  if (LoadImageBitmap(bytes, bitmap)) return true;
  ReportUnreadable(FileName);
  return false;
}

// Saves the part of the canvas within rect, right and bottom edges excluded, as a bottom-up 24-bit
// bitmap. An empty or inverted rect gives a file with a header alone.
bool WriteImageBitmapFile(const std::string& FileName, const TCanvas& canvas, const TRect& rect) {
  const int width = std::max(0, rect.Right - rect.Left), height = std::max(0, rect.Bottom - rect.Top);
  const std::int64_t rowLength = PlotBitmapRowLength(3 * static_cast<std::int64_t>(width));
  const std::int64_t imageSize = rowLength * height;
  if (!EnoughDiskSpace(FileName, imageSize)) return false;
  // Zero-filled, which supplies both the row padding and the header fields that PutBitmapHeader
  // leaves out.
  std::string bytes(static_cast<std::size_t>(54 + imageSize), '\0');
  auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
  PutBitmapHeader(b, static_cast<std::uint32_t>(54 + imageSize), 54, width, height, 24,
                  static_cast<std::uint32_t>(imageSize), 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = b + 54 + (height - 1 - y) * rowLength;
    for (int x = 0; x < width; ++x) {
      const int sx = rect.Left + x, sy = rect.Top + y;
      // The rectangle may reach past the canvas, as FinishPicture's does when there is no margin
      // at the right or bottom; such pixels become white.
      const bool inside = sx >= 0 && sy >= 0 && sx < canvas.Width() && sy < canvas.Height();
      const TColor c = inside ? canvas.Pixel(sx, sy) : clWhite;
      row[3 * x] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
      row[3 * x + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<std::uint8_t>(c & 0xFF);
    }
  }
  if (platform::WriteFileSafely(FileName, bytes)) return true;
  platform::ShowError("error during writing dummy bitmap file " + FileName);
  return false;
}

std::string PlotBitmapFileName(int slot) {
  return ProgramDataFile("dummy" + std::to_string(slot) + ".bmp");
}

// Writes a file in the fill colour and gives Bitmap the same look. Failure is reported through
// OffscreenBitmaps.ProcessingAbort, which the caller must test afterwards.
void CreateBlankPlotBitmap(std::int32_t Width, std::int32_t Height, TBitmap& Bitmap) {
  const std::int64_t rowLength = PlotBitmapRowLength(Width);
  const std::int64_t size = rowLength * std::max(0, Height);
  OffscreenBitmaps.ProcessingAbort = false;
  if (Width < 1 || Height < 1) {
    // Nothing to fill: a file without pixels could not be read back.
    Bitmap.SetSize(Width, Height);
    return;
  }
  // Tested in 64 bits before the size is narrowed for the file header.
  if (size > kMaxPlotBitmapBytes) {
    platform::ShowError("bitmap too big - decrease plot size");
    OffscreenBitmaps.ProcessingAbort = true;
    return;
  }
  std::string fileName = ProgramDataFile("dummy.bmp");
  std::int32_t imageSize = static_cast<std::int32_t>(size);
  TPlotBitmapFile f;
  CreateDummyBitmapFile(imageSize, Width, Height, OffscreenBitmaps.ProcessingAbort, fileName, f);
  if (OffscreenBitmaps.ProcessingAbort) return;
  const std::uint8_t fill = PlotBitmapFillValue();
  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size), fill);
  // The result needs no test: a failed write makes Finish fail, which shows the message.
  f.Write(pixels.data(), size);
  if (!f.Finish()) {
    OffscreenBitmaps.ProcessingAbort = true;
    return;
  }
  // The bitmap shows the file just written: every pixel in the colour of
  // the fill value, without reading the file back.
  const TRGBQuad& q = f.Colors[fill];
  Bitmap.SetSize(Width, Height);
  TCanvas& c = Bitmap.Canvas();
  // The canvas gets its own brush back after the fill.
  const TBrush keep = c.Brush;
  c.Brush = {static_cast<TColor>(q.rgbRed) | (static_cast<TColor>(q.rgbGreen) << 8) |
                 (static_cast<TColor>(q.rgbBlue) << 16),
             TBrushStyle::Solid};
  c.FillRect(TRect{0, 0, Width, Height});
  c.Brush = keep;
}

namespace {

// Everything one rendering keeps while it runs.
struct TRenderState {
  // Keeps references, so the image, the container and the file name must outlive the rendering.
  // The other fields are filled step by step: the range by SetRange, the rectangle by
  // SizeProfileImage, the buffer and its layout by PrepareBitmap.
  TRenderState(int mode, TImage& image, const TImageContainer& container, std::string& dataFileName, int slot)
      : Mode(mode), Image(image), Container(container), DataFileName(dataFileName), Slot(slot) {}
  int Mode = 0;
  TImage& Image;
  const TImageContainer& Container;
  std::string& DataFileName;
  int Slot = 1;
  // Data area on the image.
  TRect R;
  int AreaWidth = 0;
  int AreaHeight = 0;
  // Traces before the range, traces and samples of the range, first sample.
  std::int64_t V = 0;
  // Loops count t from 1 to Traces; the same trace has number t + V in the file. V is negative
  // when the window begins before the profile.
  int Traces = 0;
  // Counts from 1 and falls below 1 when the range begins before the first sample.
  int S0 = 1;
  int Samples = 0;
  std::int32_t BitmapWidth = 0;
  std::int32_t BitmapHeight = 0;
  std::int64_t RowLength = 0;
  std::int64_t Size = 0;
  // The layout the buffer was made for: a repaint during the run lets the
  // rotation be switched, and the buffer keeps its layout.
  bool BufferRotated = false;
  std::vector<std::uint8_t> Buffer;
  TPlotBitmapFile BitmapFile;
  platform::TBinaryFile Data;
};

// Shows the busy cursor for the lifetime of the object.
struct TBusyCursor {
  // Tied to a scope, so the cursor is also reset when the rendering returns early.
  TBusyCursor() { Set(true); }
  ~TBusyCursor() { Set(false); }
  static void Set(bool busy) {
    if (PlotWindowState.SetBusyCursor) PlotWindowState.SetBusyCursor(busy);
  }
};

// Asks the current setting each time; code that uses the buffer goes by BufferRotated instead.
bool Rotated() { return PlotSettings.Rotate90Degree; }
bool HeaderDistances() { return PlotSettings.UseTraceHeaderDistances; }

// Zoom and gather renderings do not repaint the image on the way.
void Refresh(const TRenderState& s) {
  if (s.Mode != kRenderZoom && s.Mode != kRenderNmoGather) s.Image.Repaint();
}

// Margins are zero without axes, and the right one is opened only for a depth axis. The image size
// and the trace columns build on them, so this runs first.
void SetMargins() {
  auto& d = DisplayWindows;
  const auto& p = PlotSettings;
  d.AxisMarginLeft = d.AxisMarginRight = d.AxisMarginTop = 0;
  OffscreenBitmaps.BitmapScaleX = OffscreenBitmaps.BitmapScaleY = 1;
  if (!p.ShowAxis) return;
  d.AxisMarginLeft = p.AxisLabelWidth;
  if (p.ShowDepthAxis) d.AxisMarginRight = p.AxisLabelWidth;
  d.AxisMarginTop = p.AxisLabelHeight;
}

// Steps up to the header checks; false when nothing is rendered.
bool ReadHeaderForRendering(TRenderState& s, bool useStoredDisplaySettings) {
  auto& h = Header;
  h.ParameterFileName = ParameterFileNameOf(s.DataFileName);
  h.FourthParameterFileName = h.ParameterFileName;
  ReadFileHeaderRecord(s.Slot, useStoredDisplaySettings ? 0 : 1, 0);
  if (h.HeaderReadFailed) return false;
  if (PlotSettings.AutoScale) {
    // Amplitude means are kept for slots 1 to 4; any other slot uses the place of slot 1.
    const int fileSlot = s.Slot >= 1 && s.Slot <= 4 ? s.Slot : 1;
    ComputeFileAmplitudeScale(
        s.DataFileName, TraceDrawing.ProfileMeanAbsAmplitude[static_cast<std::size_t>(fileSlot)], false);
  }
  // With distances from the trace headers the profile is taken to begin at the window's start,
  // which makes V zero in SetRange.
  if (HeaderDistances()) ProfileRange.ProfileStart = DisplayWindows.WindowActXStart[s.Slot];
  bool failed = false;
  CheckProfileBeforePlot(failed, s.DataFileName);
  return !failed;
}

// The trace and sample range of the rendering; false (message shown) when
// it is empty or too wide.
bool SetRange(TRenderState& s) {
  auto& d = DisplayWindows;
  const int w = s.Slot;
  const double start = ProfileRange.ProfileStart, ti = Header.TraceIncrement, dt = Header.TimeIncrement;
  s.V = Trunc32((d.WindowActXStart[w] - start) / ti);
  // A zoom takes its vertical range from window 5.
  if (s.Mode == kRenderZoom) {
    d.PlotYMin[w] = d.PlotYMin[5];
    d.PlotYMax[w] = d.PlotYMax[5];
  }
  const std::int64_t last = Trunc32((d.WindowActXEnd[w] - start) / ti);
  // Held in 64 bits until the limits below have been checked, as the difference of two 32-bit
  // values may not fit in 32.
  const std::int64_t traces = last - s.V + 1;
  s.S0 = platform::Trunc32Plus((d.PlotYMin[w] - Header.StartTime) / dt, 1);
  const std::int64_t s1 = static_cast<std::int64_t>(Trunc32((d.PlotYMax[w] - Header.StartTime) / dt)) + 1;
  const std::int64_t samples = s1 - s.S0 + 1;
  if (traces < 1 || samples < 1) {
    platform::ShowError("plot range <= 0");
    return false;
  }
  if (traces > kMaxImageWidth && PlotSettings.PixelsPerTraceMode) {
    platform::ShowError("trace number > 32767");
    return false;
  }
  if (traces > kMaxPlotBitmapBytes || samples > kMaxPlotBitmapBytes) {
    platform::ShowError("bitmap too big - decrease plot size");
    return false;
  }
  s.Traces = static_cast<int>(traces);
  s.Samples = static_cast<int>(samples);
  return true;
}

// Returns false so that the caller can pass it straight on. The scale it names is worked out for
// 32000 pixels, a little below the limit, so that rounding cannot push the image over it.
bool RefuseWideImage(long double largestScale) {
  platform::ShowError("image size too big - max XScale-value: " + platform::FormatGeneral(largestScale, 6));
  return false;
}

// The new picture of the image and the data rectangle on it.
bool SizeProfileImage(TRenderState& s) {
  auto& d = DisplayWindows;
  auto& p = PlotSettings;
  const int left = d.AxisMarginLeft, right = d.AxisMarginRight, top = d.AxisMarginTop;
  TBitmap bitmap;
  s.R.Left = left;
  s.R.Top = top;
  if (p.PixelsPerTraceMode) {
    // One scale per trace has no rotated form here, so the rotation is switched off before the
    // rectangle is laid out.
    if (p.Rotate90Degree) SetPlotOptionRotate90Degree(false);
    const int across = Round32(static_cast<long double>(s.Traces) * p.WindowScaleX3D);
    const int down = Round32(static_cast<long double>(s.Samples) * p.WindowScaleY3D);
    const std::int64_t w = static_cast<std::int64_t>(across) + left + right;
    // With 2000 traces and margins of 50 on both sides the largest scale is (32000 - 100) / 2000 =
    // 15.95.
    if (w > kMaxImageWidth) return RefuseWideImage(static_cast<long double>(32000 - left - right) / s.Traces);
    const std::int64_t h = static_cast<std::int64_t>(down) + top;
    // Tested before R.Bottom is added up in 32 bits, where a very large height could overflow.
    if (h > kMaxImagePixels) {
      platform::ShowError("bitmap too big - decrease plot size");
      return false;
    }
    s.R.Right = s.R.Left + across;
    s.R.Bottom = s.R.Top + down;
    if (w * std::max<std::int64_t>(1, h) > kMaxImagePixels) {
      platform::ShowError("bitmap too big - decrease plot size");
      return false;
    }
    bitmap.SetSize(static_cast<int>(w), static_cast<int>(h));
  } else {
    // The picture fits the container less 4 pixels, times the zoom: a width of 804 at zoom 2 gives
    // 1600 pixels.
    const int w0 = s.Container.Width - 4, h0 = s.Container.Height - 4;
    const int w = Round32(static_cast<long double>(w0) * p.ZoomX);
    const int h = Round32(static_cast<long double>(h0) * p.ZoomY);
    s.R.Right = w - right;
    s.R.Bottom = h;
    if (w > kMaxImageWidth) return RefuseWideImage(32000.0L / w0);
    if (static_cast<std::int64_t>(std::max(1, w)) * std::max(1, h) > kMaxImagePixels) {
      platform::ShowError("bitmap too big - decrease plot size");
      return false;
    }
    CreateBlankPlotBitmap(w, h, bitmap);
    // The message has been shown already by the step that failed.
    if (OffscreenBitmaps.ProcessingAbort) return false;
    bitmap.SetSize(std::max(1, w), std::max(1, h));
  }
  s.AreaWidth = s.R.Right - s.R.Left;
  s.AreaHeight = s.R.Bottom - s.R.Top;
  TCanvas& bc = bitmap.Canvas();
  // The data area gets white in point mode and the chosen background otherwise; the margins are
  // painted later by DrawAxes.
  bc.Brush = {IsPointMode() ? clWhite : p.BackgroundColor, TBrushStyle::Solid};
  bc.FillRect(s.R);
  bc.Brush = {clWhite, TBrushStyle::Solid};
  // Happens when the margins take more than the whole picture.
  if (s.AreaWidth <= 0) {
    platform::ShowError("image size in x-direction <= 0 - please check font size and/or window size");
    return false;
  }
  if (s.AreaHeight <= 0) {
    platform::ShowError("image size in y-direction <= 0 - please check font size and/or window size");
    return false;
  }
  // The image takes the new size before its canvas is fetched and the blank picture copied onto
  // it.
  s.Image.SetBounds(bitmap.Width(), bitmap.Height());
  TCanvas& ic = s.Image.Canvas();
  ic.CopyMode = SRCCOPY;
  const TRect whole{0, 0, bitmap.Width(), bitmap.Height()};
  ic.CopyRect(whole, bc, whole);
  Refresh(s);
  return true;
}

// Bitmap size, pixel buffer and the scales of the data area.
bool PrepareBitmap(TRenderState& s) {
  auto& d = DisplayWindows;
  auto& o = OffscreenBitmaps;
  const int w = s.Slot;
  o.BitmapTraceCount = s.Traces;
  o.BitmapSampleCount = s.Samples;
  const bool rot = Rotated();
  // Frozen here, because BitmapWidth, RowLength and every offset into the buffer depend on it.
  s.BufferRotated = rot;
  s.BitmapWidth = rot ? s.Samples : s.Traces;
  s.BitmapHeight = rot ? s.Traces : s.Samples;
  s.RowLength = PlotBitmapRowLength(s.BitmapWidth);
  // Worked out in 64 bits and checked against the limit before memory is taken.
  s.Size = s.RowLength * s.BitmapHeight;
  if (s.Size > kMaxPlotBitmapBytes) {
    platform::ShowError("bitmap too big - decrease plot size");
    return false;
  }
  try {
    s.Buffer.assign(static_cast<std::size_t>(s.Size), PlotBitmapFillValue());
  } catch (const std::bad_alloc&) {
    platform::ShowError("bitmap too big - decrease plot size");
    return false;
  }
  if (PlotSettings.PixelsPerTraceMode) {
    o.BitmapScaleX = PlotSettings.WindowScaleX3D;
    o.BitmapScaleY = PlotSettings.WindowScaleY3D;
  } else {
    // The scale refers to the padded row. For an area of 800 pixels and a row of 8 bytes it is
    // 100, and across below becomes 8 * 100 = 800 again, so the padding does not disturb the units
    // per pixel.
    o.BitmapScaleX = static_cast<float>(s.AreaWidth / static_cast<double>(s.RowLength));
    o.BitmapScaleY = static_cast<float>(s.AreaHeight / static_cast<double>(s.BitmapHeight));
  }
  const double along = std::fabs(static_cast<double>(d.WindowActXEnd[w]) - d.WindowActXStart[w]);
  const double down = static_cast<double>(d.PlotYMax[w]) - d.PlotYMin[w];
  const double across = s.RowLength * static_cast<double>(o.BitmapScaleX);
  const double high = s.BitmapHeight * static_cast<double>(o.BitmapScaleY);
  // On a rotated picture the profile runs down the image, so distances are divided by its height
  // and times by its width.
  d.WindowXPerPixel[w] = static_cast<float>(along / (rot ? high : across));
  d.WindowYPerPixel[w] = static_cast<float>(down / (rot ? across : high));
  return true;
}

// Makes the step at least 1, since Selected divides by it, and puts the first trace within 1 to
// the step.
void PrepareTraceSelection() {
  auto& h = Header;
  if (h.PlotEveryNthTrace < 1) h.PlotEveryNthTrace = 1;
  if (h.PlotFirstTrace < 1 || h.PlotFirstTrace > h.PlotEveryNthTrace) h.PlotFirstTrace = 1;
}

void PrepareEnergyDecay(const TRenderState& s) {
  if (!PlotSettings.EnergyDecay) return;
  ComputeEnergyDecayCurve(s.DataFileName, PlotSettings.DataScale);
  // Slots above 4 have no work block of their own here and use block 1.
  const int block = s.Slot > 4 ? 1 : s.Slot;
  auto& table = EditValueTable;
  InterpolateEditCurve(std::span<float>(TraceWorkBlock(block), kDisplayBufferSize),
                       table.EditValueTraceNumbers2, table.EditValuePositions, false);
}

// Data file open and at the first trace of the range; false (message
// shown) when it cannot be opened.
bool OpenDataFile(TRenderState& s) {
  s.Data.Assign(s.DataFileName);
  if (!s.Data.OpenRead(TraceRecordLength())) {
    s.Data.IOResult();
    platform::ShowError("error during opening file " + s.DataFileName);
    return false;
  }
  // Skips V records, so the next read gives trace V + 1, which is t = 1. With V at 0 or below the
  // file stays at its first trace, which then belongs to t = 1 - V.
  if (s.V >= 1 && s.V <= Header.TraceCount) Seek64(s.Data, s.V);
  return true;
}

// Every extra pass over the data starts with this; the limits keep the seek within the file for a
// range that begins outside it.
void RewindToRange(TRenderState& s) { Seek64(s.Data, std::clamp<std::int64_t>(s.V, 0, Header.TraceCount)); }

// The t of the first and last plotted trace that lies in the data file.
int FirstTraceInFile(const TRenderState& s) { return static_cast<int>(std::max<std::int64_t>(1, 1 - s.V)); }
// With 100 traces in the file, V = 90 and 21 traces in the range, the last t is 10. When range and
// file do not overlap, the last t is below the first and the loops do not run.
int LastTraceInFile(const TRenderState& s) {
  return static_cast<int>(std::min<std::int64_t>(s.Traces, Header.TraceCount - s.V));
}

// Reads in sequence without seeking. The loops must therefore call it for each t, also for traces
// they then skip, or the samples would no longer belong to t.
bool ReadNextTrace(TRenderState& s) {
  ReadTraceRecord(s.Data, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
  s.Data.IOResult();
  return !TraceIo.TraceReadShort;
}

double TracePosition(const TRenderState& s, std::int64_t n) {
  // This is the header of the trace read last, so the trace must be read before its position is
  // asked for.
  if (HeaderDistances()) return TraceIo.TraceHeader().Distance;
  return ProfileRange.ProfileStart + (n - 1.0) * Header.TraceIncrement;
}

// Column (row when rotated) of trace n on the image, and whether it lies
// in the data area: a rotated picture runs the profile down the image.
int TraceColumn(const TRenderState& s, std::int64_t n) {
  const auto& d = DisplayWindows;
  const double x = ProfileRange.ProfileStart - d.WindowActXStart[s.Slot] + (n - 1.0) * Header.TraceIncrement;
  // With a profile start of 0, a window start of 10, an increment of 0.5 and 0.1 units per pixel,
  // trace 21 falls on the margin and trace 23 lies 10 pixels further on.
  return platform::RoundPixel(x / d.WindowXPerPixel[s.Slot], Rotated() ? d.AxisMarginTop : d.AxisMarginLeft);
}
// Both edges count as inside, so a trace may stand on the pixel just past the data area.
bool ColumnInside(const TRenderState& s, int x) {
  return Rotated() ? (x >= s.R.Top && x <= s.R.Bottom) : (x >= s.R.Left && x <= s.R.Right);
}
// With a first trace of 2 and a step of 5, traces 2, 7 and 12 of the range are drawn.
// PrepareTraceSelection must have run, or the step could be zero.
bool Selected(int t) { return (t - Header.PlotFirstTrace) % Header.PlotEveryNthTrace == 0; }

// Samples handed to the drawing primitives: the range, cut where the
// display buffer ends.
std::int32_t DrawnSampleCount(const TRenderState& s) {
  // Gives 0 when the range begins behind the end of the buffer.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(kMaxSamples - s.S0 + 1, 0, s.Samples));
}

TTracePlacement Placement(const TRenderState& s, int t) {
  const auto& d = DisplayWindows;
  TTracePlacement p;
  p.TraceIndex = t;
  p.TraceOffset = static_cast<std::int32_t>(s.V);
  p.Decimation = 1;
  p.ActXStart = d.WindowActXStart[s.Slot];
  p.PlotYMin = d.PlotYMin[s.Slot];
  p.ProfileStart = static_cast<float>(ProfileRange.ProfileStart);
  p.StartTime = static_cast<float>(Header.StartTime);
  p.TraceIncrement = Header.TraceIncrement;
  p.TimeIncrement = Header.TimeIncrement;
  p.XPerPixel = d.WindowXPerPixel[s.Slot];
  p.YPerPixel = d.WindowYPerPixel[s.Slot];
  // The primitives draw (x, y) at (y, x) on a rotated picture, so the
  // margins and extents change roles there.
  const bool rot = Rotated();
  p.MarginTop = rot ? d.AxisMarginLeft : d.AxisMarginTop;
  p.MarginLeft = rot ? d.AxisMarginTop : d.AxisMarginLeft;
  p.AreaWidth = rot ? s.AreaHeight : s.AreaWidth;
  p.AreaHeight = rot ? s.AreaWidth : s.AreaHeight;
  p.FlipVertical = false;
  return p;
}

// Paints in layers: points first, then the wiggle fill, then the line on top. Fill modes of 100
// and more, in either sign, draw no fill.
void DrawTraceOnImage(TRenderState& s, int t) {
  TCanvas& c = s.Image.Canvas();
  const TTracePlacement p = Placement(s, t);
  const std::int32_t count = DrawnSampleCount(s);
  const bool point = IsPointMode();
  if (point) DrawPointModeTrace(c, s.S0, count, p, 2, 2);
  if ((Header.ShowWiggleInPointMode || !point) && std::abs(Header.WiggleFillMode) < 100)
    DrawWiggleTraceFill(c, 0, s.S0, count, p);
  if (Header.ShowWiggleInPointMode) DrawWiggleTraceLine(c, s.S0, count, p);
}

// Turns the filtered samples of one trace into colour indexes and stores them at the trace's place
// in the buffer. Parts of the range outside the trace keep the fill value.
void PutTraceIntoBuffer(TRenderState& s, int t) {
  const bool rot = s.BufferRotated;
  // Sample j of the range is sample j + S0 - 1 of the trace. With S0 = -3 the first usable j is 5,
  // which is sample 1; with S0 = 21 and 100 samples per trace the last is 80.
  const int j0 = static_cast<int>(std::max<std::int64_t>(1, 2 - std::int64_t{s.S0}));
  const int j1 =
      static_cast<int>(std::min<std::int64_t>(s.Samples, std::int64_t{Header.SamplesPerTrace} - s.S0 + 1));
  if (j0 > j1 || t < 1 || t > s.Traces) return;
  const TColorIndexMap colours(0, 0, false);
  // Sample j + 1 lies one pixel on along a row (rotated) or one row up.
  std::int64_t at = PlotBitmapPixelOffset(t, j0, s.Traces, s.Samples, rot);
  const std::int64_t step = rot ? 1 : -s.RowLength;
  const std::int64_t end = at + (std::int64_t{j1} - j0) * step;
  // The position moves in equal steps, so testing both ends covers all the writes below, which are
  // not checked singly.
  if (std::min(at, end) < 0 || std::max(at, end) >= static_cast<std::int64_t>(s.Buffer.size())) return;
  std::uint8_t* pixels = s.Buffer.data();
  colours.ForElements(std::int64_t{j0} + s.S0 - 1, std::int64_t{j1} + s.S0 - 1,
                      [&](std::int64_t, std::int32_t c) {
                        pixels[at] = static_cast<std::uint8_t>(c);
                        at += step;
                      });
}

// Reads the range once and filters each trace, then either draws it on the image or stores it in
// the buffer. A short read ends the pass and keeps what has been done so far.
void TraceLoop(TRenderState& s) {
  // Samples count from 1 in this buffer; clearing it keeps values of an earlier rendering out of
  // the picture.
  std::fill(TraceDrawing.DisplayTraceSamples.begin() + 1,
            TraceDrawing.DisplayTraceSamples.begin() + 1 + kMaxSamples, 0.0f);
  // The buffer has one evenly spaced column per trace, so it serves point mode without header
  // distances; the other cases draw directly.
  const bool direct = !IsPointMode() || HeaderDistances();
  // Held to the 32-bit range: "every n-th trace" may be typed as large as
  // it holds.
  const int refreshEvery =
      static_cast<int>(std::min<long long>(static_cast<long long>(Header.PlotEveryNthTrace) * 20, 2147483647LL));
  for (int t = FirstTraceInFile(s); t <= LastTraceInFile(s); ++t) {
    const std::int64_t n = t + s.V;
    if (!ReadNextTrace(s)) break;
    const auto p = static_cast<float>(TracePosition(s, n));
    if (direct) {
      if (!ColumnInside(s, TraceColumn(s, n)) || !Selected(t)) continue;
      ApplyDisplayFiltersToTrace(1, Header.SamplesPerTrace, 1, s.Slot, p, static_cast<std::int32_t>(n));
      DrawTraceOnImage(s, t);
      // With every trace drawn, the image is repainted every 20 traces to show the progress.
      if (t % refreshEvery == 0) Refresh(s);
    } else {
      // Here each trace is stored, without the selection or a column test, because each has its
      // own place in the buffer.
      ApplyDisplayFiltersToTrace(1, Header.SamplesPerTrace, 1, s.Slot, p, static_cast<std::int32_t>(n));
      PutTraceIntoBuffer(s, t);
    }
  }
}

// The wiggle line over the colours of a point-mode picture.
void WiggleOverlayPass(TRenderState& s) {
  RewindToRange(s);
  for (int t = FirstTraceInFile(s); t <= LastTraceInFile(s); ++t) {
    const std::int64_t n = t + s.V;
    if (!ReadNextTrace(s)) break;
    if (!ColumnInside(s, TraceColumn(s, n)) || !Selected(t)) continue;
    ApplyDisplayFiltersToTrace(1, Header.SamplesPerTrace, 1, s.Slot, static_cast<float>(TracePosition(s, n)),
                               static_cast<std::int32_t>(n));
    DrawWiggleTraceLine(s.Image.Canvas(), s.S0, DrawnSampleCount(s), Placement(s, t));
  }
}

// The picture of the data area goes to the slot's bitmap file and, in
// point mode, from the file into the data area.
bool FinishPicture(TRenderState& s) {
  const std::string fileName = PlotBitmapFileName(s.Slot);
  if (!IsPointMode() || HeaderDistances()) {
    // Point mode with header distances has begun an 8-bit file for this slot; it is dropped before
    // the 24-bit one is written under the same name.
    s.BitmapFile.Abandon();
    // One pixel wider and higher than the area, since ColumnInside lets traces stand on the right
    // and bottom edges.
    const TRect area{s.R.Left, s.R.Top, s.R.Left + s.AreaWidth + 1, s.R.Top + s.AreaHeight + 1};
    return WriteImageBitmapFile(fileName, s.Image.Canvas(), area);
  }
  s.BitmapFile.Write(s.Buffer.data(), s.Size);
  if (!s.BitmapFile.Finish()) return false;
  // The picture is drawn from the pixels and colours just written, as the
  // file would give them back.
  TDIBSurface surface(s.BitmapWidth, s.BitmapHeight);
  surface.BitmapInfo.bmiColors = s.BitmapFile.Colors;
  // Limited to the smaller of the two sizes, so the copy stays within both blocks.
  std::memcpy(surface.Bits(), s.Buffer.data(),
              static_cast<std::size_t>(std::min<std::int64_t>(s.Size, surface.Size())));
  // Swapping with an empty vector gives the memory back, which clear alone would not do. The
  // buffer is not used after this point.
  std::vector<std::uint8_t>().swap(s.Buffer);
  s.Image.Canvas().StretchDIBSurface(s.R.Left, s.R.Top, s.AreaWidth, s.AreaHeight, surface, SRCCOPY);
  Refresh(s);
  if (Header.ShowWiggleInPointMode) WiggleOverlayPass(s);
  return true;
}

void DrawMarkers(TRenderState& s) {
  if (!PlotSettings.ShowMarker) return;
  TCanvas& c = s.Image.Canvas();
  DisplayWindows.DataAreaHeight = s.AreaHeight;
  RewindToRange(s);
  for (int t = FirstTraceInFile(s); t <= LastTraceInFile(s); ++t) {
    if (!ReadNextTrace(s)) break;
    // The trace selection is not applied here, so a marker shows even when its trace was left out
    // of the drawing.
    if (!ColumnInside(s, TraceColumn(s, t + s.V))) continue;
    if (TraceCarriesMarker()) DrawTraceMarkerOnCanvas(c, 0, 0, s.Slot, t, static_cast<int>(s.V), false);
  }
  if (!OffscreenBitmaps.ShowEditValueTraceMarkers) return;
  const auto& table = EditValueTable;
  // Keeps the count within the table's arrays.
  const int count = std::clamp(table.EditValueCount, 0, kEditValueCapacity);
  for (int k = 0; k < count; ++k) {
    // These numbers count from the start of the file; subtracting V gives the t that the marker
    // drawing is called with.
    const std::int64_t n = table.EditValueTraceNumbers[static_cast<std::size_t>(k)];
    if (ColumnInside(s, TraceColumn(s, n)))
      DrawTraceMarkerOnCanvas(c, 0, 0, s.Slot, static_cast<int>(n - s.V), static_cast<int>(s.V), false);
  }
}

// Export pictures get isolines and the pick files, travel-time pictures the current picks. The
// drawing functions are optional hooks, so an unset one is passed over.
void DrawOverlays(TRenderState& s) {
  const auto& d = DisplayWindows;
  const int w = s.Slot;
  TCanvas& c = s.Image.Canvas();
  if (s.Mode == kRenderExport) {
    if (PlotSettings.ShowIsolines)
      DrawIsolines(c, s.DataFileName, d.AxisMarginLeft, d.WindowActXStart[w], d.WindowActXEnd[w],
                   d.PlotYMin[w], d.PlotYMax[w], d.WindowXPerPixel[w], d.WindowYPerPixel[w], d.AxisMarginTop,
                   s.R);
    if (OffscreenOverlayHooks.DrawExportPickFiles) OffscreenOverlayHooks.DrawExportPickFiles(c, w);
  } else if (s.Mode == kRenderTravelTimes && OffscreenOverlayHooks.DrawCurrentPicks) {
    OffscreenOverlayHooks.DrawCurrentPicks(c, w);
  }
}

// Depth per unit of the vertical axis. When that axis is not a time axis the factor is 1;
// otherwise it is half the velocity in the chosen units.
float DepthFactor() {
  if (!Header.TimeAxisIsTime) return 1.0f;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return Settings.PlotVelocity * 0.5f * factor;
}

// One axis of the rendered picture with the bands of its margins.
struct TRenderAxis {
  TCanvas& Canvas;
  int AreaWidth, AreaHeight;
  // Starts each axis with fresh margin bands, so one axis cannot alter those of the next. The
  // limits are given as minimum and maximum and passed on in reverse order, as DrawPlotAxes takes
  // them.
  void Draw(int x0, int y0, bool horizontal, int direction, int side, const std::string& title, bool grid,
            float& increment, float unitsPerPixel, double minValue, double maxValue) {
    auto& d = DisplayWindows;
    int hBand = d.AxisMarginTop, vBand = d.AxisMarginLeft;
    DrawPlotAxes(x0, y0, AreaWidth, AreaHeight, false, hBand, vBand, Canvas, title, grid,
                 PlotSettings.ShowAxis, direction, horizontal, side, increment, unitsPerPixel,
                 static_cast<float>(maxValue), static_cast<float>(minValue));
  }
};

void DrawDepthAxis(TRenderState& s, TRenderAxis& axis, float z0, bool elevation) {
  auto& d = DisplayWindows;
  const auto& p = PlotSettings;
  const int w = s.Slot;
  // No band along the time axis of a rotated picture takes a depth axis.
  if (!p.ShowDepthAxis || p.Rotate90Degree) return;
  const float f = DepthFactor();
  // A local copy: the depth axis leaves the increment of the time axis as it is.
  float increment = (p.ManualAxisIncrements && d.WindowAxisIncrementZ[1] > 0) ? d.WindowAxisIncrementZ[1]
                                                                              : d.WindowAxisIncrementY[w] * f;
  std::string title;
  BuildDepthAxisTitle(title, Header.TimeAxisIsTime, s.Mode);
  const int x0 = d.AxisMarginLeft + s.AreaWidth + p.AxisSpace, y0 = d.AxisMarginTop;
  const double t0 = d.PlotYMin[w], t1 = d.PlotYMax[w];
  const float ypp = d.WindowYPerPixel[w];
  if (p.NonLinearDepthAxis && !p.FlipYAxis) {
    int hBand = d.AxisMarginTop, vBand = d.AxisMarginLeft;
    DrawNonLinearDepthAxis(x0, y0, s.AreaWidth, false, hBand, vBand, axis.Canvas, title, p.ShowGrid,
                           p.ShowAxis, 1, false, -1, increment, f, ypp, static_cast<float>(t1),
                           static_cast<float>(t0), s.AreaHeight);
  } else if (elevation && s.Mode == kRenderExport) {
    // Elevations run against the axis direction. With a reference of 50, a factor of 0.05 and
    // times 0 to 400 the limits are 30 and 50, with 50 at the top. Other modes than export show
    // plain depths.
    axis.Draw(x0, y0, false, -1, -1, title, p.ShowGrid, increment, ypp * f, z0 - t1 * f, z0 - t0 * f);
  } else {
    axis.Draw(x0, y0, false, 1, -1, title, p.ShowGrid, increment, ypp * f, t0 * f, t1 * f);
  }
}

// Comes last of the drawing steps, because it first paints the margins white and so wipes off
// whatever traces or markers left there.
void DrawAxes(TRenderState& s) {
  auto& d = DisplayWindows;
  const auto& p = PlotSettings;
  const int w = s.Slot;
  // Window 2 gets axes only while the display is split.
  if (!p.ShowAxis || !(d.HorizontalSplit || d.VerticalSplit || w != 2)) return;
  TCanvas& c = s.Image.Canvas();
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {clWhite, TBrushStyle::Solid};
  const int l = d.AxisMarginLeft, r = d.AxisMarginRight, t = d.AxisMarginTop;
  c.FillRect(TRect{0, 0, l + s.AreaWidth + r, t});
  c.FillRect(TRect{0, 0, l, t + s.AreaHeight});
  if (p.ShowDepthAxis) c.FillRect(TRect{l + s.AreaWidth, 0, l + s.AreaWidth + r, t + s.AreaHeight});
  const float z0 = ElevationReferenceValue();
  const bool elevation = p.ElevationAxis && p.ElevationAxisEnabled;
  const double x0 = d.WindowActXStart[w], x1 = d.WindowActXEnd[w];
  const double t0 = d.PlotYMin[w], t1 = d.PlotYMax[w];
  // References, so an increment changed while an axis is drawn stays with the window.
  float& incX = d.WindowAxisIncrementX[w];
  float& incY = d.WindowAxisIncrementY[w];
  // With a depth axis shown, the grid across the traces is left to that axis, so two sets of lines
  // with different spacing do not mix.
  const bool timeGrid = p.ShowGrid && !p.ShowDepthAxis;
  TRenderAxis axis{c, s.AreaWidth, s.AreaHeight};
  if (!p.Rotate90Degree) {
    axis.Draw(l, t - p.AxisSpace, true, 1, -1, Header.XAxisName, p.ShowGrid, incX, d.WindowXPerPixel[w], x0,
              x1);
    axis.Draw(l - p.AxisSpace, t, false, 1, 1, Header.YAxisName, timeGrid, incY, d.WindowYPerPixel[w], t0,
              t1);
  } else {
    // On a rotated picture the profile axis stands at the left, and it can count as elevation:
    // reference minus position, falling downwards.
    if (elevation)
      axis.Draw(l - p.AxisSpace, t, false, -1, 1, Header.XAxisName, p.ShowGrid, incX, d.WindowXPerPixel[w],
                z0 - x1, z0 - x0);
    else
      axis.Draw(l - p.AxisSpace, t, false, 1, 1, Header.XAxisName, p.ShowGrid, incX, d.WindowXPerPixel[w], x0,
                x1);
    axis.Draw(l, t - p.AxisSpace, true, 1, -1, Header.YAxisName, timeGrid, incY, d.WindowYPerPixel[w], t0,
              t1);
  }
  DrawDepthAxis(s, axis, z0, elevation);
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush = {clWhite, TBrushStyle::Solid};
}

} // namespace

// Runs the whole rendering. An empty file name or an invalid slot does nothing. Any later return
// is clean-up enough, as the destructors reset the cursor, close the data and remove an unfinished
// scratch file.
void RenderProfileBitmap(int Mode, TImage& Image, TImage* ColorBarImage, const TImageContainer& Container,
                         bool UseStoredDisplaySettings, bool PrintToPrinter, bool ReuseBitmapFile,
                         std::string& DataFileName, int Slot, bool WithColorBar) {
  if (DataFileName.empty() || !IsDisplayWindowNumber(Slot)) return;
  auto& p = PlotSettings;
  // A zoom of 0 or less would leave no picture, so it is set back to 1 in the settings themselves.
  if (p.ZoomX <= 0) p.ZoomX = 1;
  if (p.ZoomY <= 0) p.ZoomY = 1;
  SetMargins();
  TRenderState s(Mode, Image, Container, DataFileName, Slot);
  if (!ReadHeaderForRendering(s, UseStoredDisplaySettings)) return;
  // The image size needs the trace and sample counts, so the range comes first, and a failure
  // there skips the sizing.
  if (!SetRange(s) || !SizeProfileImage(s)) return;
  if (Container.Height <= 4 || Container.Width <= 0) {
    platform::ShowError("window too small");
    return;
  }
  if (!PrepareBitmap(s)) return;
  TBusyCursor busy;
  PrepareTraceSelection();
  // The file is begun before the traces are read, so a lack of disk space shows up before the long
  // pass.
  if (IsPointMode()) {
    std::string fileName = PlotBitmapFileName(Slot);
    auto size = static_cast<std::int32_t>(s.Size);
    bool failed = false;
    CreateDummyBitmapFile(size, s.BitmapWidth, s.BitmapHeight, failed, fileName, s.BitmapFile);
    if (failed) return;
    Refresh(s);
  }
  Image.Canvas().Pen.Color = p.WiggleColor;
  // Runs before the data file is opened for the pass, and before the trace loop applies the
  // display filters.
  PrepareEnergyDecay(s);
  if (!OpenDataFile(s)) return;
  TraceLoop(s);
  // The slot's file is complete at this point; markers, overlays and axes go onto the image alone.
  if (!FinishPicture(s)) return;
  DrawMarkers(s);
  DrawOverlays(s);
  DrawAxes(s);
  Refresh(s);
}
