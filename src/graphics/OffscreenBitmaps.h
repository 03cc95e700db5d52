// Profiles rendered off-screen for the windows that show a profile as a
// picture (image window, zoom windows, NMO images, time slices, export):
// the 8-bit plot bitmap file `dummy<n>.bmp` with its writer and reader, the
// blank-bitmap routine and `RenderProfileBitmap`, which renders a data file
// into an image with one bitmap pixel per sample (point mode) or draws the
// traces directly (wiggle mode), then adds markers, isolines and axes.
//
// The plot bitmap file is an uncompressed 8-bit bitmap of our own layout:
// a 54-byte header whose size fields (offsets 2 and 34) both hold the size
// of the pixel data, 256 colour entries (blue, green, red, 0) and the pixel
// rows bottom-up, each padded to a multiple of 4 bytes. Pixel value b shows
// entry b + 1 of the active colour tables. It is written through a scratch
// file that replaces the old one only when complete.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "platform/BinaryFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kPlotBitmapHeaderSize = 1078;
inline constexpr int kPlotBitmapInfoOffset = 14;
inline constexpr std::int64_t kMaxPlotBitmapBytes = 1000000000;
// The colour value of a sample outside the data when value 0 is not the
// background.
inline constexpr std::uint8_t kPlotBitmapMiddleValue = 64;

struct TOffscreenBitmapGlobals {
  // Traces and samples of the bitmap being rendered.
  std::int32_t BitmapTraceCount = 0;
  std::int32_t BitmapSampleCount = 0;
  // Data-area pixels per bitmap pixel (1 before rendering).
  float BitmapScaleX = 1;
  float BitmapScaleY = 1;
  // Set when the blank bitmap could not be written.
  bool ProcessingAbort = false;
  // Set by the 3D scan assembly: the traces of the edit-value table get
  // markers too.
  bool ShowEditValueTraceMarkers = false;
};

inline TOffscreenBitmapGlobals OffscreenBitmaps;

// What the renderer draws through other windows' code: the picks of the
// pick files chosen in the data export (Mode 1) and the current pick set
// (Mode 2), each onto the canvas of the rendered image of window Slot.
// Unset means there is nothing to draw.
struct TOffscreenOverlayHooks {
  std::function<void(TCanvas& canvas, int slot)> DrawExportPickFiles;
  std::function<void(TCanvas& canvas, int slot)> DrawCurrentPicks;
};

inline TOffscreenOverlayHooks OffscreenOverlayHooks;

// Bytes of a pixel row: width rounded up to a multiple of 4.
std::int64_t PlotBitmapRowLength(std::int64_t width);
// The value of pixels no sample is written to: ColorIndexBase when value 0
// is painted in the background colour, else the middle of the colour scale.
std::uint8_t PlotBitmapFillValue();
// Offset in the pixel data of sample j (from 1) of the t-th plotted trace
// (from 1): the first sample lies in the top row; rotated, trace 1 fills the
// top row and time runs from left to right.
std::int64_t PlotBitmapPixelOffset(int t, int j, int traces, int samples, bool rotated);

// Sets entries 129..256 of the active colour tables to white, 157..256 to
// the layer-show colours, 129..131 to the colours of the text, number and
// symbol fonts and, when value 0 shows the background, entry 1 to
// TotalBackgroundColor; returns the 256 file entries (entry b = table
// entry b + 1).
TColorTable SetPlotBitmapColorEntries();

// The 1078 bytes before the pixel data.
std::array<std::uint8_t, kPlotBitmapHeaderSize> EncodePlotBitmapHeader(std::int32_t width,
                                                                       std::int32_t height,
                                                                       std::uint32_t imageSize,
                                                                       const TColorTable& colors);

// A plot bitmap file being written or read. A written file goes to a
// scratch name beside its target and takes the target's place in Finish.
class TPlotBitmapFile {
public:
  TPlotBitmapFile() = default;
  ~TPlotBitmapFile();
  TPlotBitmapFile(const TPlotBitmapFile&) = delete;
  TPlotBitmapFile& operator=(const TPlotBitmapFile&) = delete;

  bool IsOpen() const { return File.IsOpen(); }
  // Writes the next bytes of pixel data; false after a write error.
  bool Write(const void* data, std::int64_t size);
  // Reads the next bytes; false when fewer were there.
  bool Read(void* data, std::int64_t size);
  // Closes the file; a written one replaces its target. False (message
  // shown) when the file could not be written whole; the target then stays
  // as it was.
  bool Finish();
  // Closes and forgets a file being written; the target stays as it was.
  void Abandon();

  platform::TBinaryFile File;
  std::string Target;
  std::string Scratch;
  // The colour entries written into the header of a created file.
  TColorTable Colors{};
  bool Writing = false;
  bool WriteFailed = false;
};

// Creates FileName (through its scratch file) with header and colour
// entries and leaves F open at the pixel data. Refused with a message and
// Failed when the filesystem has less than ImageSize + 8192 bytes free
// (with the disk-space check on) or the file cannot be created.
void CreateDummyBitmapFile(std::int32_t& ImageSize, std::int32_t& Width, std::int32_t& Height, bool& Failed,
                           std::string& FileName, TPlotBitmapFile& F);
// Opens an existing plot bitmap file and reads past header and colour
// entries; ImageSize receives the stored pixel-data size, Width and Height
// stay as given. False (message shown, F closed) when the file cannot be
// opened or is no plot bitmap of its own size.
bool OpenDummyBitmapFile(std::int32_t& ImageSize, std::int32_t& Width, std::int32_t& Height,
                         std::string& FileName, TPlotBitmapFile& F);

// Reads a plot bitmap file into surface (its pixels and colour table).
// False with a message for a missing, truncated or foreign file; the
// surface is then unchanged.
bool ReadPlotBitmapFile(const std::string& FileName, TDIBSurface& surface);
// Loads a plot bitmap file or a 24-bit bitmap written by
// WriteImageBitmapFile into bitmap (sized to it). False with a message when
// it is neither.
bool LoadPlotBitmapFile(const std::string& FileName, TBitmap& bitmap);
// Writes rect of canvas as an uncompressed 24-bit bitmap file (through a
// scratch file). False with a message when it could not be written whole.
bool WriteImageBitmapFile(const std::string& FileName, const TCanvas& canvas, const TRect& rect);

// Writes ProgramDataDirectory/dummy.bmp of that size filled with the fill
// value and loads it into Bitmap; ProcessingAbort tells a failure.
void CreateBlankPlotBitmap(std::int32_t Width, std::int32_t Height, TBitmap& Bitmap);

// The file of window slot n: ProgramDataDirectory/dummy<n>.bmp.
std::string PlotBitmapFileName(int slot);

// The client size of the control that holds the image (a scroll box).
struct TImageContainer {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// What the calling window is, as far as the renderer cares (see the
// constants): Mode 3 takes the time range of window 5, Modes 3 and 10 do
// not refresh the image while rendering, Mode 1 adds isolines and the
// export's pick files and Mode 2 the current pick set.
inline constexpr int kRenderSequence = 0;
inline constexpr int kRenderExport = 1;
inline constexpr int kRenderTravelTimes = 2;
inline constexpr int kRenderZoom = 3;
inline constexpr int kRenderNmoGather = 10;

// Renders DataFileName into Image for window slot Slot. PrintToPrinter,
// ReuseBitmapFile and WithColorBar are accepted for the callers that pass
// them; they change nothing. Every refusal shows its message and leaves
// the bitmap file of the slot as it was.
void RenderProfileBitmap(int Mode, TImage& Image, TImage* ColorBarImage, const TImageContainer& Container,
                         bool UseStoredDisplaySettings, bool PrintToPrinter, bool ReuseBitmapFile,
                         std::string& DataFileName, int Slot, bool WithColorBar);
