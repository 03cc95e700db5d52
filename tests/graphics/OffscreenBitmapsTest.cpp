/*
 * Drives the path from a profile on disk to its plot bitmap: the 8-bit file with its colour
 * entries, the reader and writer and their refusals, and then whole renderings checked byte by
 * byte and on the image. The routines under test take their input from shared globals, so the
 * fixture resets these and sends the bitmap files to a temporary folder. A rendering test writes a
 * profile, normally runs the header check, changes the globals it is about, and only then renders.
 * Rows in the 8-bit files are stored from the bottom up.
 */
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/Palettes.h"
#include "graphics/PlotChecks.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Low byte first. The top byte is widened to unsigned before the shift, as 128 or more moved up by
// 24 would not fit an int. Nothing checks the end: at + 3 must lie inside b.
std::uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Sample i of trace t: -25..25, so that at the plot scale of 32 its colour
// index is 64 + the value.
float Value(int t, int i) { return static_cast<float>((7 * t + 3 * i) % 51 - 25); }
// Value(1, 1) is 10 % 51 - 25 = -15, so Index(1, 1) is 49; all results lie between 39 and 89, and
// a neighbour in either direction has another index, so a shifted row or column shows.
int Index(int t, int i) { return 64 + static_cast<int>(Value(t, i)); }

// Three bytes, shorter than a bitmap header, so a finished rendering cannot leave them; finding
// them again shows that the file was not replaced.
const std::vector<unsigned char> kOldBitmap{'o', 'l', 'd'};

class OffscreenBitmapsTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    OffscreenBitmaps = TOffscreenBitmapGlobals{};
    // Drops hooks left by an earlier test: they capture that test's local counters by reference
    // and must not be called after it ends.
    OffscreenOverlayHooks = TOffscreenOverlayHooks{};
    Settings.ProgramDataDirectory = dir_.str();
    PlotSettings.ShowAxis = false;
  }
  // The override outlives a test, and a failed ASSERT returns before the test's own clearing.
  void TearDown() override { platform::ClearFreeSpaceOverride(); }

  std::string Profile(int traces, int samples, const std::string& name = "LINE.DAT") {
    plottest::TProfileLayout layout;
    layout.Traces = traces;
    layout.Samples = samples;
    layout.Sample = Value;
    return plottest::WriteProfile(dir_.str(), name, layout);
  }
  // The window's header check and plot block first, then the rendering,
  // as the windows that show rendered profiles do.
  bool Check(std::string file, int slot = 1) {
    Header.DataFileNames[static_cast<std::size_t>(slot)] = file;
    // Starts as true, so a check that returns without setting it counts as failed.
    bool failed = true;
    CheckPlotParameters(failed, file, slot);
    return !failed;
  }
  void Render(std::string file, TImageContainer container, int mode = 0, int slot = 1) {
    // The container is the outer size. With the axes off the data area is 4 less each way, so
    // {104, 84} gives 100 x 80 pixels.
    RenderProfileBitmap(mode, image_, nullptr, container, false, false, false, file, slot, false);
  }
  std::vector<unsigned char> Pixels(int slot = 1) const {
    auto bytes = testsupport::ReadAllBytes(PlotBitmapFileName(slot));
    // A file too short for the header gives an empty vector instead of a range that starts past
    // the end; such a result must not be indexed.
    if (bytes.size() < kPlotBitmapHeaderSize) return {};
    return {bytes.begin() + kPlotBitmapHeaderSize, bytes.end()};
  }
  bool ScratchLeft() const {
    // Looks for ".~" in the names directly in the test folder, the mark of a file still being
    // written; one left over means that it was neither finished nor removed.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.path().filename().string().find(".~") != std::string::npos) return true;
    return false;
  }

  testsupport::TempDir dir_;
  TImage image_;
};

} // namespace

TEST_F(OffscreenBitmapsTest, FileHeaderAndColourEntriesFollowTheLayout) {
  // A TColor holds red in its low byte, so 0x112233 has red 0x33, green 0x22 and blue 0x11.
  Settings.TextFont.Color = 0x112233;
  Settings.NumberFont.Color = 0x445566;
  Settings.SymbolFont.Color = 0x778899;
  LayerCodeTable.LayerShowColors[0] = 0x0A0B0C;
  LayerCodeTable.LayerShowColors[99] = 0x0D0E0F;
  PlotSettings.UseBackgroundColorFor0Value = true;
  PlotSettings.TotalBackgroundColor = 0x00C0FFEE;
  // PaletteEntryColor counts from 1 and the file from 0, so file entry 5 is colour 6.
  const TColor colour5 = PaletteEntryColor(6);
  std::string name = dir_.file("dummy4.bmp");
  std::int32_t size = 16, width = 3, height = 4; // rows of 4 bytes
  bool failed = true;
  {
    TPlotBitmapFile f;
    CreateDummyBitmapFile(size, width, height, failed, name, f);
    ASSERT_FALSE(failed);
    const std::uint8_t pixels[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_TRUE(f.Write(pixels, 16));
    EXPECT_TRUE(f.Finish());
  }
  const auto b = testsupport::ReadAllBytes(name);
  // 14 bytes of file header, 40 of bitmap header and 256 entries of 4 bytes make 1078.
  ASSERT_EQ(b.size(), 1078u + 16u);
  EXPECT_EQ(U16(b, 0), 0x4D42);
  EXPECT_EQ(U32(b, 2), 16u); // the pixel data, not the file
  EXPECT_EQ(U32(b, 10), 1078u);
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U32(b, 18), 3u);
  EXPECT_EQ(U32(b, 22), 4u);
  EXPECT_EQ(U16(b, 26), 1);
  EXPECT_EQ(U16(b, 28), 8);
  EXPECT_EQ(U32(b, 30), 0u);
  EXPECT_EQ(U32(b, 34), 16u);
  EXPECT_EQ(U32(b, 46), 256u);
  // The file keeps an entry as blue, green, red, 0; it is put together again with red lowest to
  // compare with a TColor.
  auto entry = [&](int e) {
    const std::size_t at = 54 + 4 * static_cast<std::size_t>(e);
    EXPECT_EQ(b[at + 3], 0) << e;
    return static_cast<TColor>(b[at + 2]) | (b[at + 1] << 8) | (b[at] << 16);
  };
  EXPECT_EQ(entry(0), 0x00C0FFEEu);
  EXPECT_EQ(entry(5), colour5);
  // Entries 128 to 130 carry the text, number and symbol font colours, and 156 to 255 the 100
  // layer colours: layer index 0 at 156, index 99 at 255.
  EXPECT_EQ(entry(128), 0x112233u);
  EXPECT_EQ(entry(129), 0x445566u);
  EXPECT_EQ(entry(130), 0x778899u);
  for (int e : {131, 140, 155})
    EXPECT_EQ(entry(e), clWhite) << e;
  EXPECT_EQ(entry(156), 0x0A0B0Cu);
  EXPECT_EQ(entry(255), 0x0D0E0Fu);
  // The active tables now agree with the file.
  EXPECT_EQ(PaletteEntryColor(1), 0x00C0FFEEu);
  EXPECT_EQ(PaletteEntryColor(129), 0x112233u);
  EXPECT_EQ(PaletteEntryColor(157), 0x0A0B0Cu);
  EXPECT_FALSE(ScratchLeft());

  TDIBSurface surface(1, 1);
  ASSERT_TRUE(ReadPlotBitmapFile(name, surface));
  EXPECT_EQ(surface.Width(), 3);
  EXPECT_EQ(surface.Height(), 4);
  EXPECT_EQ(surface.ReadPixel(1, 2), 9); // row 2 from the bottom, stride 4
  EXPECT_EQ(surface.ColorTable()[128].rgbRed, 0x33);

  TPlotBitmapFile r;
  std::int32_t stored = 0, w = 3, h = 4;
  ASSERT_TRUE(OpenDummyBitmapFile(stored, w, h, name, r));
  EXPECT_EQ(stored, 16);
  std::uint8_t first = 99;
  EXPECT_TRUE(r.Read(&first, 1));
  EXPECT_EQ(first, 0);
}

TEST_F(OffscreenBitmapsTest, ReaderRefusesTruncatedAndForeignFiles) {
  std::string name = dir_.file("dummy1.bmp");
  std::int32_t size = 8, width = 2, height = 2;
  bool failed = true;
  {
    TPlotBitmapFile f;
    CreateDummyBitmapFile(size, width, height, failed, name, f);
    const std::uint8_t pixels[8] = {};
    f.Write(pixels, 8);
    ASSERT_TRUE(f.Finish());
  }
  const auto good = testsupport::ReadAllBytes(name);
  auto truncated = good;
  // Each damaged copy breaks one thing: a missing last byte, a stored data size of 9 instead of 8,
  // and a bit count of 24 at byte 28.
  truncated.resize(good.size() - 1);
  auto wrongSize = good;
  wrongSize[2] = 9;
  auto eightBit = good;
  eightBit[28] = 24;
  TBitmap picture(4, 3);
  const std::string rgb = dir_.file("rgb.bmp");
  ASSERT_TRUE(WriteImageBitmapFile(rgb, picture.Canvas(), TRect{0, 0, 4, 3}));
  const std::vector<std::vector<unsigned char>> bad{
      truncated, wrongSize, eightBit, testsupport::ReadAllBytes(rgb), {'B', 'M'}, {}};
  for (std::size_t k = 0; k < bad.size(); ++k) {
    platform::Dialogs::Reset();
    testsupport::WriteAllBytes(name, bad[k]);
    TDIBSurface surface(1, 1);
    EXPECT_FALSE(ReadPlotBitmapFile(name, surface)) << k;
    EXPECT_EQ(surface.Width(), 1) << k;
    EXPECT_EQ(platform::Dialogs::LastText(), "error during reading dummy bitmap file " + name) << k;
    TPlotBitmapFile r;
    std::int32_t stored = 0, w = 2, h = 2;
    EXPECT_FALSE(OpenDummyBitmapFile(stored, w, h, name, r)) << k;
    EXPECT_FALSE(r.IsOpen());
  }
  platform::Dialogs::Reset();
  std::string missing = dir_.file("none.bmp");
  TPlotBitmapFile r;
  std::int32_t stored = 0, w = 2, h = 2;
  EXPECT_FALSE(OpenDummyBitmapFile(stored, w, h, missing, r));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening dummy bitmap file " + missing);
  // The 24-bit picture of wiggle renderings loads as a picture.
  TBitmap loaded;
  EXPECT_TRUE(LoadPlotBitmapFile(rgb, loaded));
  EXPECT_EQ(loaded.Width(), 4);
  EXPECT_EQ(loaded.Height(), 3);
}

TEST_F(OffscreenBitmapsTest, WriterRefusalsAndAbandonedFilesLeaveTheOldFile) {
  std::string name = dir_.file("dummy2.bmp");
  testsupport::WriteAllBytes(name, kOldBitmap);
  std::int32_t size = 4096, width = 64, height = 64;
  bool failed = false;
  Settings.CheckDiskSpace = true;
  // 12288 bytes, 12 kbyte, are wanted for this bitmap: one byte less is refused, exactly that much
  // is enough.
  platform::SetFreeSpaceOverride(12287);
  {
    TPlotBitmapFile f;
    CreateDummyBitmapFile(size, width, height, failed, name, f);
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "not enough space on disk " + platform::CanonicalPath(dir_.str()) + " required space: 12 kbyte");
  platform::SetFreeSpaceOverride(12288);
  {
    TPlotBitmapFile f;
    CreateDummyBitmapFile(size, width, height, failed, name, f);
    EXPECT_FALSE(failed);
    // Without Finish the object goes out of scope, the scratch file disappears and the old bitmap
    // stays.
    f.Write("x", 1); // never finished
  }
  platform::ClearFreeSpaceOverride();
  EXPECT_EQ(testsupport::ReadAllBytes(name), kOldBitmap);
  EXPECT_FALSE(ScratchLeft());
  std::string elsewhere = dir_.file("no/such/folder/dummy1.bmp");
  TPlotBitmapFile f;
  CreateDummyBitmapFile(size, width, height, failed, elsewhere, f);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening dummy bitmap file " + elsewhere);
}

TEST_F(OffscreenBitmapsTest, BlankBitmapIsTheFillValue) {
  TBitmap bitmap;
  // Ten pixels pad to 12 bytes. The byte loop covers the padding too, which holds the same 64; on
  // the picture byte 64 is colour 65, counted from 1.
  CreateBlankPlotBitmap(10, 3, bitmap);
  EXPECT_FALSE(OffscreenBitmaps.ProcessingAbort);
  const auto b = testsupport::ReadAllBytes(dir_.file("dummy.bmp"));
  ASSERT_EQ(b.size(), 1078u + 12u * 3u);
  for (std::size_t i = 1078; i < b.size(); ++i)
    EXPECT_EQ(b[i], 64) << i;
  ASSERT_EQ(bitmap.Width(), 10);
  ASSERT_EQ(bitmap.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(bitmap.Canvas().Pixel(x, y), PaletteEntryColor(65)) << x << " " << y;
  // With this switch the fill value is 0 instead of 64, and entry 0 is the background colour.
  PlotSettings.UseBackgroundColorFor0Value = true;
  PlotSettings.TotalBackgroundColor = 0x123456;
  CreateBlankPlotBitmap(2, 2, bitmap);
  EXPECT_EQ(testsupport::ReadAllBytes(dir_.file("dummy.bmp"))[1078], 0);
  EXPECT_EQ(bitmap.Canvas().Pixel(1, 1), 0x123456u); // value 0 shows the background
  Settings.ProgramDataDirectory = dir_.file("missing");
  CreateBlankPlotBitmap(2, 2, bitmap);
  EXPECT_TRUE(OffscreenBitmaps.ProcessingAbort);
}

// With the program-data folder unset (a test that sets no folders, a
// routine run before start-up) the plot bitmaps go to a folder of the
// process under the temporary folder, never to the working folder.
TEST_F(OffscreenBitmapsTest, UnsetProgramDataFolderKeepsTheBitmapsOutOfTheWorkingFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  // Moves to the empty test folder, so a bitmap written to the working folder would be found
  // there.
  std::filesystem::current_path(dir_.path());
  Settings.ProgramDataDirectory.clear();
  TBitmap bitmap;
  CreateBlankPlotBitmap(4, 2, bitmap);
  const std::string slotFile = PlotBitmapFileName(6);
  // Goes back before the checks, since the working folder belongs to the whole process and the
  // test folder is removed at the end.
  std::filesystem::current_path(before);
  EXPECT_FALSE(OffscreenBitmaps.ProcessingAbort);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("dummy.bmp")));
  EXPECT_TRUE(std::filesystem::path(slotFile).is_absolute()) << slotFile;
  EXPECT_EQ(std::filesystem::path(slotFile).filename(), "dummy6.bmp");
  EXPECT_NE(std::filesystem::path(slotFile).parent_path(), dir_.path());
  const std::string blank = ProgramDataFile("dummy.bmp");
  EXPECT_EQ(std::filesystem::file_size(blank), 1078u + 4u * 2u);
  // The fallback folder lies outside dir_, which would not remove it.
  std::filesystem::remove_all(std::filesystem::path(blank).parent_path());
}

TEST_F(OffscreenBitmapsTest, PointModeWritesOnePixelPerSampleWithTheFirstSampleOnTop) {
  const std::string file = Profile(1000, 500); // the full range has 501 samples
  ASSERT_TRUE(Check(file));
  // 1004 x 505 leaves 1000 x 501 pixels, one for each trace and sample, hence both scales of 1.
  Render(file, {1004, 505});
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  EXPECT_EQ(OffscreenBitmaps.BitmapTraceCount, 1000);
  EXPECT_EQ(OffscreenBitmaps.BitmapSampleCount, 501);
  EXPECT_FLOAT_EQ(OffscreenBitmaps.BitmapScaleX, 1);
  EXPECT_FLOAT_EQ(OffscreenBitmaps.BitmapScaleY, 1);
  EXPECT_FLOAT_EQ(DisplayWindows.WindowXPerPixel[1], 1);
  EXPECT_EQ(testsupport::ReadAllBytes(PlotBitmapFileName(1)).size(), 1078u + 501u * 1000u);
  const auto p = Pixels();
  ASSERT_EQ(p.size(), 501000u);
  int wrong = 0;
  // Sample j of trace t is at (501 - j) * 1000 + t - 1: sample 1 of trace 1 at 500000, in the last
  // stored row, which is the top one. Mismatches are counted, so one fault does not print half a
  // million failures.
  for (int t = 1; t <= 1000; ++t) {
    for (int j = 1; j <= 500; ++j)
      wrong += p[static_cast<std::size_t>((501 - j) * 1000 + (t - 1))] != Index(t, j);
    wrong += p[static_cast<std::size_t>(t - 1)] != 64; // sample 501 lies beyond the trace
  }
  EXPECT_EQ(wrong, 0);
  // The file is stretched 1:1 into the data area of the image.
  ASSERT_EQ(image_.Width(), 1000);
  ASSERT_EQ(image_.Height(), 501);
  for (int t : {1, 400, 1000})
    for (int j : {1, 250, 500})
      EXPECT_EQ(image_.Canvas().Pixel(t - 1, j - 1), PaletteEntryColor(Index(t, j) + 1)) << t << " " << j;
}

TEST_F(OffscreenBitmapsTest, RowsArePaddedWithTheFillValue) {
  // 1001 traces need rows of 1004 bytes, and 3 samples give 4 rows.
  const std::string file = Profile(1001, 3);
  ASSERT_TRUE(Check(file));
  Render(file, {1004, 100});
  const auto p = Pixels();
  ASSERT_EQ(p.size(), 1004u * 4u);
  for (int row = 0; row < 4; ++row)
    for (int pad = 1001; pad < 1004; ++pad)
      EXPECT_EQ(p[static_cast<std::size_t>(row * 1004 + pad)], 64) << row;
  EXPECT_EQ(p[static_cast<std::size_t>(3 * 1004 + 1000)], Index(1001, 1));

  PlotSettings.UseBackgroundColorFor0Value = true;
  Render(file, {1004, 100});
  const auto q = Pixels();
  // Byte 1001 is the first padding byte of the lowest row; it follows the fill value to 0.
  EXPECT_EQ(q[1001], 0);
  EXPECT_EQ(testsupport::ReadAllBytes(PlotBitmapFileName(1))[54 + 2], 0xFF); // entry 0: white background
}

TEST_F(OffscreenBitmapsTest, RotatedBitmapPutsTraceOneInTheTopRow) {
  const std::string file = Profile(7, 5); // 7 traces x 6 samples
  ASSERT_TRUE(Check(file));
  PlotSettings.Rotate90Degree = true;
  Render(file, {104, 84});
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  const auto p = Pixels();
  ASSERT_EQ(p.size(), 8u * 7u); // width 6 samples, rows of 8 bytes
  EXPECT_EQ(p[0], Index(7, 1)); // first sample of the last trace
  EXPECT_EQ(p[6 * 8], Index(1, 1));
  for (int t = 1; t <= 7; ++t)
    for (int j = 1; j <= 5; ++j)
      EXPECT_EQ(p[static_cast<std::size_t>((7 - t) * 8 + (j - 1))], Index(t, j)) << t << " " << j;
  // Distance runs down the data area, time across it.
  EXPECT_FLOAT_EQ(DisplayWindows.WindowXPerPixel[1], 7.0f / 80.0f);
  EXPECT_FLOAT_EQ(DisplayWindows.WindowYPerPixel[1], 5.0f / 100.0f);
}

// The rotation switched while the picture is shown during its run (a
// repaint lets the user's clicks through): the buffer keeps the layout it
// was made with, and every trace lands in it, not past its end.
TEST_F(OffscreenBitmapsTest, ARotationSwitchedDuringTheRunKeepsTheBuffersLayout) {
  const std::string file = Profile(7, 5);
  ASSERT_TRUE(Check(file));
  // Flips the rotation at each repaint. The first flip turns it on before the buffer is made, and
  // later ones must not change where the traces go.
  image_.OnRepaint = [] { PlotSettings.Rotate90Degree = !PlotSettings.Rotate90Degree; };
  Render(file, {104, 84});
  image_.OnRepaint = nullptr;
  const auto p = Pixels();
  // Rotated when it was made (the first repaint comes before it): 7 rows
  // of 8 bytes for the 6 samples, trace 1 in the last row.
  ASSERT_EQ(p.size(), 8u * 7u);
  for (int t = 1; t <= 7; ++t)
    for (int j = 1; j <= 5; ++j)
      EXPECT_EQ(p[static_cast<std::size_t>((7 - t) * 8 + (j - 1))], Index(t, j)) << t << " " << j;
}

TEST_F(OffscreenBitmapsTest, ZoomModeTakesTheTimeRangeOfWindowFiveAndDoesNotRefresh) {
  const std::string file = Profile(4, 20);
  ASSERT_TRUE(Check(file));
  // Times 5 to 9 are five samples with both ends counted, and as sample 1 is at time 0 they are
  // samples 6 to 10.
  DisplayWindows.PlotYMin[5] = 5;
  DisplayWindows.PlotYMax[5] = 9;
  int repaints = 0;
  image_.OnRepaint = [&] { ++repaints; };
  Render(file, {104, 84}, kRenderZoom);
  EXPECT_EQ(OffscreenBitmaps.BitmapSampleCount, 5);
  EXPECT_EQ(repaints, 0);
  const auto p = Pixels();
  ASSERT_EQ(p.size(), 4u * 5u);
  EXPECT_EQ(p[4 * 4], Index(1, 6)); // top row: sample 6
  Render(file, {104, 84}, kRenderSequence);
  EXPECT_GT(repaints, 0);
}

TEST_F(OffscreenBitmapsTest, RefusalsShowTheirMessageAndKeepTheBitmapFile) {
  const std::string file = Profile(7, 5);
  // Each arrange runs after a passed check and spoils one condition, so the refusal must come from
  // the rendering itself.
  struct TCase {
    std::string message;
    TImageContainer container;
    std::function<void()> arrange;
  };
  const std::string dir = dir_.str();
  const std::vector<TCase> cases{
      {"plot range <= 0", {104, 84}, [] { DisplayWindows.WindowActXEnd[1] = -3; }},
      {"trace number > 32767",
       {104, 84},
       [] {
         // An end of 32767.5 gives 32768 traces, one more than the limit; 32766.5 in the next test
         // still passes.
         PlotSettings.PixelsPerTraceMode = true;
         PlotSettings.WindowScaleX3D = 0.5f;
         DisplayWindows.WindowActXEnd[1] = 32767.5f;
       }},
      {"image size too big - max XScale-value: 32", {1004, 84}, [] { PlotSettings.ZoomX = 40; }},
      {"image size in x-direction <= 0 - please check font size and/or window size",
       {80, 84},
       [] { PlotSettings.ShowAxis = PlotSettings.ShowDepthAxis = true; }},
      {"image size in y-direction <= 0 - please check font size and/or window size",
       {104, 30},
       [] { PlotSettings.ShowAxis = true; }},
      {"window too small", {104, 4}, [] { PlotSettings.PixelsPerTraceMode = true; }},
      {"bitmap too big - decrease plot size",
       {104, 84},
       [] {
         // About 40000 traces by 30001 samples, some 1.2 billion bytes. The limit of 32767 traces
         // does not apply here, as the pixels-per-trace mode is off.
         Header.ManualPlotRange = true;
         DisplayWindows.WindowActXEnd[1] = 39999.5f;
         DisplayWindows.PlotYMax[1] = 30000;
       }},
      {"error during opening dummy bitmap file " + dir + "/gone/dummy.bmp",
       {104, 84},
       [dir] { Settings.ProgramDataDirectory = dir + "/gone"; }},
      {"error during opening file " + file, {104, 84}, [file] { platform::DeleteFile(file); }},
  };
  for (const auto& c : cases) {
    // An earlier case may have changed globals, deleted the profile or moved the folder, so all is
    // set up again. The shown dialogs must be emptied too, or the count of one fails from the
    // second case on.
    plottest::ResetPlotGlobals();
    Settings.ProgramDataDirectory = dir;
    PlotSettings.ShowAxis = false;
    Profile(7, 5);
    ASSERT_TRUE(Check(file)) << c.message;
    testsupport::WriteAllBytes(PlotBitmapFileName(1), kOldBitmap);
    c.arrange();
    Render(file, c.container);
    ASSERT_EQ(platform::Dialogs::Shown().size(), 1u) << c.message;
    EXPECT_EQ(platform::Dialogs::Shown()[0].Text, c.message);
    EXPECT_EQ(platform::Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
    // Named through dir_, because one case has changed the folder that PlotBitmapFileName uses.
    EXPECT_EQ(testsupport::ReadAllBytes(dir_.file("dummy1.bmp")), kOldBitmap) << c.message;
    EXPECT_FALSE(ScratchLeft()) << c.message;
  }
}

TEST_F(OffscreenBitmapsTest, PixelsPerTraceModeAcceptsThe32767thTrace) {
  const std::string file = Profile(7, 5);
  ASSERT_TRUE(Check(file));
  PlotSettings.PixelsPerTraceMode = true;
  PlotSettings.WindowScaleX3D = 0.5f;
  PlotSettings.WindowScaleY3D = 2;
  DisplayWindows.WindowActXEnd[1] = 32766.5f;
  Render(file, {104, 84});
  EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  EXPECT_EQ(OffscreenBitmaps.BitmapTraceCount, 32767);
  EXPECT_FLOAT_EQ(OffscreenBitmaps.BitmapScaleX, 0.5f);
  // 32767 traces at half a pixel are 16383.5, rounded up to 16384; 6 samples at 2 pixels are 12.
  // Stored rows are 32768 bytes long, and sample 1 is in row 5.
  EXPECT_EQ(image_.Width(), 16384);
  EXPECT_EQ(image_.Height(), 12);
  EXPECT_EQ(Pixels()[static_cast<std::size_t>(5 * 32768 + 6)], Index(7, 1));
}

TEST_F(OffscreenBitmapsTest, ZeroTraceIncrementIsRefusedBeforeAnyDivision) {
  plottest::TProfileLayout layout;
  layout.TraceIncrement = 0;
  const std::string file = plottest::WriteProfile(dir_.str(), "FLAT.DAT", layout);
  // Check is left out and the window range set by hand, so the rendering must notice the zero
  // increment on its own.
  Header.DataFileNames[1] = file;
  DisplayWindows.WindowActXStart[1] = 0;
  DisplayWindows.WindowActXEnd[1] = 9;
  Render(file, {104, 84});
  EXPECT_EQ(platform::Dialogs::LastText(), "traceincrement <= 0");
  EXPECT_FALSE(platform::FileExists(PlotBitmapFileName(1)));
}

TEST_F(OffscreenBitmapsTest, WiggleModeDrawsOnTheImageAndSavesTheDataArea) {
  plottest::TProfileLayout layout;
  // Only trace 5 has a signal, so the other drawn traces are straight lines at their columns.
  layout.Sample = [](int t, int i) { return t == 5 && i == 10 ? 50.0f : 0.0f; };
  const std::string file = plottest::WriteProfile(dir_.str(), "WIGGLE.DAT", layout);
  ASSERT_TRUE(Check(file));
  Header.PlotMode = "Wigglemode";
  Header.ShowWiggleInPointMode = true;
  Header.WiggleFillMode = 100;
  Header.WiggleScale = 0.1f;
  Header.WiggleClip = 20;
  // Every third trace from the second on: 2, 5 and 8, at columns 15, 45 and 75.
  Header.PlotEveryNthTrace = 3;
  Header.PlotFirstTrace = 2;
  PlotSettings.WiggleColor = clRed;
  testsupport::WriteAllBytes(PlotBitmapFileName(1), kOldBitmap);
  Render(file, {104, 84});
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  // 10 traces over 100 pixels: trace n at column 10 n - 5.
  const TCanvas& c = image_.Canvas();
  for (int t : {2, 5, 8})
    EXPECT_EQ(c.Pixel(10 * t - 5, 70), clRed) << t;
  for (int t : {1, 3, 4, 6})
    EXPECT_EQ(c.Pixel(10 * t - 5, 70), clWhite) << t;
  TBitmap saved;
  ASSERT_TRUE(LoadPlotBitmapFile(PlotBitmapFileName(1), saved));
  EXPECT_EQ(saved.Width(), 101);
  EXPECT_EQ(saved.Height(), 81);
  EXPECT_EQ(saved.Canvas().Pixel(45, 70), clRed);
  EXPECT_EQ(saved.Canvas().Pixel(35, 70), clWhite);
}

TEST_F(OffscreenBitmapsTest, AxesMarkersAndOverlaysAroundTheDataArea) {
  plottest::TProfileLayout layout;
  layout.Sample = Value;
  layout.MarkerFlag = 1;
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    if (t == 4) h.Marker = 1;
  };
  const std::string file = plottest::WriteProfile(dir_.str(), "MARK.DAT", layout);
  ASSERT_TRUE(Check(file));
  PlotSettings.ShowAxis = true;
  PlotSettings.ShowMarker = PlotSettings.ShowHeadermarker = true;
  PlotSettings.WiggleColor = clRed;
  int pickCalls = 0;
  // Adds the slot number, so a sum of 1 means a single call, for slot 1.
  OffscreenOverlayHooks.DrawCurrentPicks = [&](TCanvas&, int slot) { pickCalls += slot; };
  Render(file, {154, 124}, kRenderTravelTimes); // data area 100 x 80 beside bands of 50 and 40
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  EXPECT_EQ(pickCalls, 1);
  const auto& d = DisplayWindows;
  EXPECT_EQ(d.AxisMarginLeft, 50);
  EXPECT_EQ(d.AxisMarginTop, 40);
  EXPECT_GT(d.WindowAxisIncrementX[1], 0);
  EXPECT_GT(d.WindowAxisIncrementY[1], 0);
  const TCanvas& c = image_.Canvas();
  EXPECT_EQ(c.Pixel(100, 35), clBlack); // distance axis above the data
  EXPECT_EQ(c.Pixel(45, 80), clBlack);  // time axis left of it
  EXPECT_EQ(c.Pixel(20, 10), clWhite);  // the corner band
  // The data area begins at (50, 40) and a trace is 10 pixels wide, so column 25 is in trace 3.
  EXPECT_EQ(c.Pixel(50 + 25, 40 + 55), PaletteEntryColor(Index(3, 15) + 1));
  // The marker box of trace 4 (column 35 of the data area) hangs below its top.
  EXPECT_EQ(c.Pixel(50 + 35 - 3, 43), clRed);
  // The same spot at trace 2, which has no marker, shows the sample colour.
  EXPECT_EQ(c.Pixel(50 + 15 - 3, 43), PaletteEntryColor(Index(2, 1) + 1));
}

TEST_F(OffscreenBitmapsTest, ExportModeAddsIsolinesAndThePickFiles) {
  plottest::TProfileLayout layout;
  layout.Traces = 20;
  layout.Samples = 20;
  // Values rise evenly from 5 to 100, so the levels 5 to 95 in steps of 10 cross the picture as
  // slanting lines.
  layout.Sample = [](int t, int i) { return static_cast<float>(3 * t + 2 * i); };
  const std::string file = plottest::WriteProfile(dir_.str(), "SLOPE.DAT", layout);
  ASSERT_TRUE(Check(file));
  PlotSettings.ShowIsolines = true;
  PlotSettings.IsolinesIncrementEdit = "10";
  PlotSettings.IsolinesStartEdit = "5";
  PlotSettings.IsolinesEndEdit = "95";
  Settings.SymbolFont.Color = clAqua;
  int pickFiles = 0;
  OffscreenOverlayHooks.DrawExportPickFiles = [&](TCanvas&, int) { ++pickFiles; };
  // Finds the contours by the symbol font colour, set to aqua above; the count of 0 in the first
  // run shows that nothing else there is aqua.
  auto contourPixels = [&] {
    int n = 0;
    for (int y = 0; y < image_.Height(); ++y)
      for (int x = 0; x < image_.Width(); ++x)
        n += image_.Canvas().Pixel(x, y) == clAqua;
    return n;
  };
  // The isolines are on in both runs, so the difference comes from the mode alone.
  Render(file, {204, 204}, kRenderSequence);
  EXPECT_EQ(contourPixels(), 0);
  EXPECT_EQ(pickFiles, 0);
  Render(file, {204, 204}, kRenderExport);
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  EXPECT_GT(contourPixels(), 100);
  EXPECT_EQ(pickFiles, 1);
}
