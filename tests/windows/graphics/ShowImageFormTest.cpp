/*
 * Drives the image window through global settings and judges it by painted pixels, a count of
 * repaints and the header values left behind. The fixture writes small profiles into a temporary
 * directory, enters their names in slots of the global Header and builds the form last, so a test
 * sets its globals first and then calls show(). Those globals persist from step to step, so the
 * order of steps inside a test matters. The BitmapRoutinesTest cases need no form: they call the
 * bitmap, marker and world file routines directly and compare single pixels or numbers.
 */
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "graphics/OffscreenBitmaps.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/TempDir.h"
#include "windows/graphics/DataZoomForm.h"
#include "processing/VelocityFile2D.h"
#include "windows/graphics/ShowImageForm.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Trace t carries (t - 5) x 10 in every sample: colour index 64 + that.
float TraceValue(int t, int) { return static_cast<float>((t - 5) * 10); }

// Slot 1 holds the primary profile with 3 traces, slot 6 the shown one with 10. The unequal counts
// let a test tell from Header.TraceCount whose header is loaded.
class ShowImageFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    ShowImage = TShowImageGlobals{};
    Settings.ProgramDataDirectory = dir_.str();
    PlotSettings.ShowAxis = false;
    primary_ = Profile("PRIMARY.DAT", 3, "X");
    shown_ = Profile("SHOT.DAT", 10, "X");
    Header.DataFileNames[1] = primary_;
    Header.DataFileNames[6] = shown_;
    ShowImage.ShowImageKind = 4;
    form_ = std::make_unique<TShowImageForm>();
    form_->resize(240, 180);
    form_->Image1->Image().OnRepaint = [this] { ++renders_; };
  }
  // Destroys the form while the other members still live: renders_ is declared after form_ and
  // would otherwise end first, although the repaint callback refers to it.
  void TearDown() override { form_.reset(); }

  // Works through the global Header: direction and parameter file name are set after WriteProfile
  // and then stored by WriteFileHeaderRecord, so a call changes Header for whatever follows. The
  // check is an EXPECT because GoogleTest's ASSERT macros need a function returning void.
  std::string Profile(const std::string& name, int traces, const std::string& direction) {
    plottest::TProfileLayout layout;
    layout.Traces = traces;
    layout.Sample = TraceValue;
    const std::string file = plottest::WriteProfile(dir_.str(), name, layout);
    Header.ProfileDirection = direction;
    Header.OutputParameterFileName = ParameterFileNameOf(file);
    EXPECT_TRUE(WriteFileHeaderRecord(false));
    return file;
  }
  TColor At(int x, int y) const { return form_->Image1->Image().Canvas().Pixel(x, y); }
  // Takes the palette entry one above the colour index: trace 1 gives 64 - 40 + 1 = 25, trace 10
  // gives 64 + 50 + 1 = 115.
  TColor TraceColour(int t) const { return PaletteEntryColor(64 + (t - 5) * 10 + 1); }

  testsupport::TempDir dir_;
  std::string primary_, shown_;
  std::unique_ptr<TShowImageForm> form_;
  int renders_ = 0;
};

} // namespace

TEST_F(ShowImageFormTest, ShowRendersWindowSixAndRestoresThePrimaryHeader) {
  form_->show();
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  EXPECT_GT(renders_, 0);
  EXPECT_EQ(form_->PlotscaleEdit->text(), "32");
  EXPECT_TRUE(platform::FileExists(PlotBitmapFileName(6)));
  EXPECT_EQ(form_->Label1->text().toStdString(), shown_ + " / traces: 10 / samples: 20");
  EXPECT_EQ(Header.TraceCount, 3); // the 2D window's primary profile again
  EXPECT_EQ(ShowImage.ImageWindowLastWidth, form_->width());
  // The picture: trace 1 at the left, trace 10 at the right.
  const TImage& image = form_->Image1->Image();
  // With more than 20 columns for 10 traces, a trace is over two pixels wide, so columns 1 and
  // Width - 2 lie inside the outer traces. The row is free to choose, as all samples of a trace
  // are equal.
  ASSERT_GT(image.Width(), 20);
  EXPECT_EQ(At(1, image.Height() / 2), TraceColour(1));
  EXPECT_EQ(At(image.Width() - 2, image.Height() / 2), TraceColour(10));
  form_->hide();
}

TEST_F(ShowImageFormTest, OnlyANewSizeOrANewScaleRendersAgain) {
  form_->show();
  // show() has rendered already, so the count starts anew; it is cleared again before later steps
  // to cover just the step under test.
  renders_ = 0;
  form_->FormResize(form_.get());
  EXPECT_EQ(renders_, 0);
  form_->PlotscaleEdit->setText("64");
  EXPECT_GT(renders_, 0);
  EXPECT_FLOAT_EQ(Header.PlotScale, 64);
  renders_ = 0;
  form_->PlotscaleEdit->setText("6x"); // not a number: nothing happens
  EXPECT_EQ(renders_, 0);
  EXPECT_FLOAT_EQ(Header.PlotScale, 64);
  form_->PlotscaleEdit->setText("-"); // no number yet: the old scale renders again
  EXPECT_GT(renders_, 0);
  EXPECT_FLOAT_EQ(Header.PlotScale, 64);
  renders_ = 0;
  // The edit still holds "-", so the step starts from the stored scale: 64 x 1.2 = 76.8, which
  // then replaces the text.
  form_->SpinButton1UpClick();
  EXPECT_FLOAT_EQ(Header.PlotScale, 76.8f);
  EXPECT_EQ(form_->PlotscaleEdit->text(), "76.8");
  EXPECT_GT(renders_, 0);
  form_->hide();
}

// One text field serves several scales, chosen by plot mode and TraceNormalize: WiggleScale
// without normalizing, WiggleScaleNorm with it. Empty text leaves the stored value alone.
TEST_F(ShowImageFormTest, WiggleScalesAreShownAndSet) {
  Header.PlotMode = "Wigglemode";
  Header.WiggleScale = 2.5f;
  EXPECT_EQ(ShownPlotScaleText(), "2.5");
  PlotSettings.TraceNormalize = true;
  Header.WiggleScaleNorm = 3;
  EXPECT_EQ(ShownPlotScaleText(), "3");
  SetShownPlotScale("7");
  EXPECT_EQ(Header.WiggleScaleNorm, 7);
  SetShownPlotScale("");
  EXPECT_EQ(Header.WiggleScaleNorm, 7);
  // TraceNormalize is still on, so point mode sets PlotScaleNorm.
  Header.PlotMode = "Pointmode";
  SetShownPlotScale("0.5");
  EXPECT_FLOAT_EQ(PlotSettings.PlotScaleNorm, 0.5f);
}

TEST_F(ShowImageFormTest, FkSectionIsRenderedWithoutTheDepthAxis) {
  PlotSettings.ShowAxis = true;
  PlotSettings.ShowDepthAxis = true;
  // The title is what differs between the two halves of this test, and it must be set before
  // show(), which renders.
  form_->setWindowTitle(kFkSectionCaption);
  form_->show();
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  EXPECT_EQ(DisplayWindows.AxisMarginRight, 0);
  // Leaving out the depth axis must not cost the user's setting.
  EXPECT_TRUE(PlotSettings.ShowDepthAxis);
  form_->hide();
  form_->setWindowTitle("shot gather");
  form_->show();
  form_->FormResize(form_->PlotscaleEdit);
  EXPECT_EQ(DisplayWindows.AxisMarginRight, PlotSettings.AxisLabelWidth);
  form_->hide();
}

TEST_F(ShowImageFormTest, MapProfilesAlongYAreTurned) {
  shown_ = Profile("MAPY.DAT", 10, "y");
  Header.DataFileNames[6] = shown_;
  ShowImage.ShowImageKind = 8;
  form_->show();
  ASSERT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  EXPECT_EQ(form_->width(), 240);
  EXPECT_EQ(form_->height(), 180);
  // Width plus panel height minus height: with a panel of 30, for example, 240 + 30 - 180 = 90.
  EXPECT_EQ(ShowImage.RotatedSizeShift, 240 + form_->Panel1->height() - 180);
  EXPECT_TRUE(ShowImage.ImageResizeEnabled);
  // Turned counter-clockwise: trace 1 along the bottom, trace 10 on top.
  const TImage& image = form_->Image1->Image();
  ASSERT_GT(image.Height(), 20);
  EXPECT_EQ(image.Width(), 240 - 4);
  EXPECT_EQ(At(image.Width() / 2, image.Height() - 2), TraceColour(1));
  EXPECT_EQ(At(image.Width() / 2, 1), TraceColour(10));
  form_->hide();

  // The same profile along x keeps its picture.
  shown_ = Profile("MAPX.DAT", 10, "X");
  // The kind stays 8, so the direction alone decides whether the picture is turned.
  Header.DataFileNames[6] = shown_;
  form_->show();
  form_->FormResize(form_->PlotscaleEdit);
  EXPECT_EQ(At(1, form_->Image1->Image().Height() / 2), TraceColour(1));
  form_->hide();
}

TEST(BitmapRoutinesTest, InvertedAndMirroredCopies) {
  TBitmap source(3, 2);
  TCanvas& s = source.Canvas();
  s.SetPixel(0, 0, 0x102030);
  s.SetPixel(2, 0, 0x405060);
  s.SetPixel(0, 1, 0x708090);
  TBitmap inverted(3, 2);
  InvertBitmap(source, inverted, false);
  // Channels are complemented: 0xFFFFFF - 0x102030 = 0xEFDFCF. A pixel not set is white and so
  // turns black.
  EXPECT_EQ(inverted.Canvas().Pixel(0, 0), 0xEFDFCFu);
  EXPECT_EQ(inverted.Canvas().Pixel(1, 1), clBlack);
  TBitmap flipped;
  // The empty target takes the source's size. Row y moves to 1 - y, and in the horizontal flip
  // below column x moves to 2 - x.
  FlipBitmapVertically(source, flipped);
  ASSERT_EQ(flipped.Width(), 3);
  ASSERT_EQ(flipped.Height(), 2);
  EXPECT_EQ(flipped.Canvas().Pixel(0, 1), 0x102030u);
  EXPECT_EQ(flipped.Canvas().Pixel(0, 0), 0x708090u);
  EXPECT_EQ(flipped.Canvas().Pixel(2, 1), 0x405060u);
  FlipBitmapHorizontally(source, flipped);
  EXPECT_EQ(flipped.Canvas().Pixel(2, 0), 0x102030u);
  EXPECT_EQ(flipped.Canvas().Pixel(0, 0), 0x405060u);
  EXPECT_EQ(flipped.Canvas().Pixel(2, 1), 0x708090u);
}

TEST(BitmapRoutinesTest, StretchOntoADeviceWithItsRasterOperation) {
  TBitmap source(2, 2);
  source.Canvas().SetPixel(0, 0, clRed);
  source.Canvas().SetPixel(1, 1, clBlack);
  TBitmap device(70, 20);
  // Target columns 10 to 13 and rows 4 to 7 show a source pixel as a 2 x 2 block: (11, 5) comes
  // from (0, 0), (13, 7) from (1, 1) and (13, 5) from the unset (1, 0).
  StretchBitmapToDevice(device.Canvas(), 10, 4, 4, 4, source, SRCCOPY);
  EXPECT_EQ(device.Canvas().Pixel(11, 5), clRed);
  EXPECT_EQ(device.Canvas().Pixel(13, 7), clBlack);
  EXPECT_EQ(device.Canvas().Pixel(13, 5), clWhite);
  EXPECT_EQ(device.Canvas().Pixel(14, 5), clWhite); // outside the target
  device.Canvas().SetPixel(13, 5, clBlack);
  // SRCPAINT combines source and device by OR, so white over black gives white; afterwards the
  // canvas must be back at SRCCOPY.
  StretchBitmapToDevice(device.Canvas(), 10, 4, 4, 4, source, SRCPAINT);
  EXPECT_EQ(device.Canvas().Pixel(13, 5), clWhite);
  EXPECT_EQ(device.Canvas().CopyMode, SRCCOPY);
}

TEST(BitmapRoutinesTest, CrossMarkerArmsFollowTheSymbolFont) {
  EXPECT_EQ(CrossMarkerArm(13), 2);
  EXPECT_EQ(CrossMarkerArm(11), 1);
  Settings = TSettings{};
  Settings.SymbolFont.Color = clRed;
  Settings.SymbolFont.Size = 30;
  TBitmap bitmap(60, 60);
  TCanvas& c = bitmap.Canvas();
  DrawCrossMarker(c, 30, 30);
  c.Font = Settings.SymbolFont;
  // The arm follows from the height of the text in this font, which depends on the platform, so it
  // is measured here instead of being fixed.
  const int a = CrossMarkerArm(c.TextHeight("x"));
  // With an arm of 1 the bold check below, at 30 + a - 1, would fall on the centre pixel.
  ASSERT_GE(a, 2);
  EXPECT_EQ(c.Pixel(30 - a, 30 - a), clRed);
  EXPECT_EQ(c.Pixel(30 + a, 30 + a), clRed);
  EXPECT_EQ(c.Pixel(30 + a + 1, 30 + a + 1), clWhite); // the end pixel stays
  EXPECT_EQ(c.Pixel(30 - a, 30 + a), clRed);
  EXPECT_EQ(c.Pixel(30 + a, 30 - a), clRed);
  EXPECT_EQ(c.Pen.Color, clBlack);
  EXPECT_EQ(c.Pen.Width, 1);
  Settings.SymbolFont.Style = platform::fsBold;
  TBitmap bold(60, 60);
  DrawCrossMarker(bold.Canvas(), 30, 30);
  EXPECT_EQ(bold.Canvas().Pixel(30 + a - 1, 30 + a - 1), clRed);
  // No fixture resets the global Settings for these tests, so the red symbol font would reach
  // later ones.
  Settings = TSettings{};
}

TEST(BitmapRoutinesTest, WorldFilePlacesThePicture) {
  testsupport::TempDir dir;
  const std::string file = dir.file("map.jgw");
  testsupport::WriteText(file, "0.5\n0\n0\n-0.5\n1000\n2000\n");
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool failed = true;
  ReadWorldFile(file, x0, y0, x1, y1, 200, 100, failed);
  EXPECT_FALSE(failed);
  EXPECT_DOUBLE_EQ(x0, 1000);
  EXPECT_DOUBLE_EQ(y0, 2000);
  // Corner plus size times step: 1000 + 200 x 0.5 = 1100 and 2000 + 100 x -0.5 = 1950.
  EXPECT_DOUBLE_EQ(x1, 1100);
  EXPECT_DOUBLE_EQ(y1, 1950);
  // Leading blanks, CRLF ends, a plus sign and words in the second line must not upset the
  // reading: 10.5 + 4 x 2.5 = 20.5 and 0 + 3 x -2 = -6.
  testsupport::WriteText(file, " 2.5\r\nrotation\r\n0\r\n-2\r\n+10.5\r\n");
  ReadWorldFile(file, x0, y0, x1, y1, 4, 3, failed);
  EXPECT_FALSE(failed);
  EXPECT_DOUBLE_EQ(x0, 10.5);
  EXPECT_DOUBLE_EQ(y0, 0); // the missing sixth line counts as 0
  EXPECT_DOUBLE_EQ(x1, 20.5);
  EXPECT_DOUBLE_EQ(y1, -6);
  ReadWorldFile(dir.file("none.jgw"), x0, y0, x1, y1, 4, 3, failed);
  EXPECT_TRUE(failed);
}

TEST_F(ShowImageFormTest, AVelocityFileShowsInTheImageWindowAndKeepsTheDisplaySettings) {
  Header.PlotScale = 3;
  Header.PlotMode = "Wiggle";
  // The call is given no form, yet the one built in SetUp must appear; 1 shows it without
  // blocking, 0 further down runs it modally.
  ShowVelocityFile2D(1, shown_);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(form_->windowTitle().toStdString(), "2D-velocity file");
  EXPECT_EQ(ShowImage.ShowImageKind, 4);
  EXPECT_GT(renders_, 0);
  EXPECT_EQ(form_->Label1->text().toStdString(), shown_ + " / traces: 10 / samples: 20");
  EXPECT_EQ(Header.PlotMode, "Wiggle");
  // Modal while hidden: the dialog facade runs it.
  form_->hide();
  ShowVelocityFile2D(0, shown_);
  ASSERT_FALSE(platform::Dialogs::ModalsRun().empty());
  EXPECT_EQ(platform::Dialogs::ModalsRun().back(), "ShowImageForm");
  form_->hide();
}
