// The 3D window's copies and cut exports through its real controls: the copy
// button at a scale factor, the file copy, the movie frames, the TIFF with
// its world file, the ASCII grid, the KML overlay (also automatic while
// scrolling), the profile of the cut and the general export dialog; the
// files are read back by gdalinfo, ffprobe and xmllint where installed.
#include "analysis3d/View3DState.h"
#include "graphics/PlotOptionsState.h"
#include "model/PlotSettings.h"
#include "support/ShellTestSupport.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"
#include "windows/exchange/MovieRecordingForm.h"
#include "model/ProcessingStep.h"
#include "support/SyntheticProfile.h"
#include "volume3d/IndividualCut.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

// Drives the copy and export controls of the 3D window with simulated clicks and keys, then checks
// the clipboard, the files written and the window's state. Each test starts from one small volume
// shown as scrolled time slices, and answers to dialogs are queued before the action that opens
// them. Files are looked up in the test environment's own folders and handed to outside programs
// through a shell, whose exit status 127 means the program is missing and the test is skipped.
// Checks that need no outside program stand before that skip, so they count on machines without
// the tools.
std::string RunTool(const std::string& command, int& status) {
  std::string out;
  // Error output is merged into the same stream, so a tool's complaint ends up in the returned
  // text and in the failure messages of the tests.
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  std::array<char, 512> buffer{};
  while (p && std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
  // The exit code is kept only after a normal exit. A command ended by a signal gives -1, which
  // cannot be mistaken for the 127 that leads to a skip.
  const int s = p ? pclose(p) : -1;
  status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// Width, height and frame count of a movie file as ffprobe reads them.
struct TMovieProbe {
  // The numbers mean something only once Read is true; Status is set by the run even when the
  // output could not be parsed.
  int Status = 0, Width = 0, Height = 0, Frames = 0;
  bool Read = false;
  std::string Text;
};
// The frames are counted by decoding the stream and not taken from a header. The order of the
// requested entries fixes the order of the fields, so a line such as "512,400,8" is width 512,
// height 400 and 8 frames. The path is quoted because it may hold spaces.
TMovieProbe ProbeMovie(const std::string& movie) {
  TMovieProbe p;
  p.Text = RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                   "stream=width,height,nb_read_frames -of csv=p=0 '" + movie + "'",
                   p.Status);
  // sscanf returns the number of fields it converted, so an error text or a line with a field
  // missing leaves Read false.
  p.Read = std::sscanf(p.Text.c_str(), "%d,%d,%d", &p.Width, &p.Height, &p.Frames) == 3;
  return p;
}

// Shared starting point of the tests: an open volume of known size, the options column visible,
// and the global bitmap limit put back afterwards.
class Kor3DAnalysisExportTest : public Kor3DWindowTest {
protected:
  // A fatal assertion inside a called function leaves only that function, so HasFatalFailure is
  // asked after each step; otherwise the clicks below would work on a window or volume that is not
  // there.
  void SetUp() override {
    Kor3DWindowTest::SetUp();
    if (HasFatalFailure()) return;
    T3DFile f;
    // The space in the name is carried into the exported names, which begin with "SURVEY 1_", and
    // is the reason the shell commands quote their paths.
    f.Name = "survey 1.dat";
    // Five lines of 8 traces each. The parentheses matter: with braces the vector would hold two
    // lines, of 5 and of 8 traces.
    f.Lines = std::vector<int>(5, 8);
    f.Samples = 12;
    OpenVolume(f);
    if (HasFatalFailure()) return;
    // The scroll presentation of time slices.
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    // Both flags are asserted because the tests below scroll with TrackBar2 and expect time
    // slices; a click without effect should stop here and not show up later as a wrong export.
    ASSERT_TRUE(View3D.ThreeDSlicesMode);
    ASSERT_TRUE(View3D.ThreeDDisplayMode2);
    // The options column with the export panel.
    if (!w->SpeedButton6->isChecked()) QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
    // Settings is global and the copy test lowers this limit, so the value is remembered for
    // TearDown.
    keptMaxBitmap = Settings.MaxBitmapPixels;
  }
  void TearDown() override {
    Settings.MaxBitmapPixels = keptMaxBitmap;
    Kor3DWindowTest::TearDown();
  }
  // Clicks 6 pixels from the left edge at half height, where the mark of a check box or radio
  // button sits. The default click goes to the centre, which in a wide button with a short text
  // can miss the area that reacts.
  static void Tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  std::string Ascii(const std::string& name) const { return (env.dir.path() / "ASCII" / name).string(); }
  // The index is the button's place in the export panel: 0 the ASCII grid, 1 the profile, 2 the
  // GeoTiff (PNG while the automatic export is on), 3 the KML.
  void Choose(int format) { Tick(w->ExportItemButtons[static_cast<std::size_t>(format)]); }

  std::int32_t keptMaxBitmap = 0;
};

TEST_F(Kor3DAnalysisExportTest, CopyButtonAtAScaleFactor) {
  QGuiApplication::clipboard()->clear();
  // Both sizes are taken before the first copy, as every later check asks whether the view has
  // come back to them.
  const QSize shown(w->Images[1].Width(), w->Images[1].Height());
  const QSize box = w->ScrollBoxes[1]->size();
  // 0.5 is raised to 1: the view is copied as shown and not reset.
  Dialogs::QueueInput(std::string("0.5"));
  QTest::mouseClick(w->SpeedButton0, Qt::LeftButton);
  EXPECT_FALSE(w->SpeedButton0->isChecked());
  EXPECT_EQ(w->CopyScaleFactor, 1.0f);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), shown);
  EXPECT_EQ(w->ScrollBoxes[1]->size(), box);
  // Cancel copies nothing.
  QGuiApplication::clipboard()->clear();
  // An empty optional stands for Cancel. The clipboard was cleared just before, so a null image
  // proves that nothing was copied.
  Dialogs::QueueInput(std::nullopt);
  w->CopyToClipboard1->trigger();
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
  // 2: the view drawn twice as large for the copy, then back to its size.
  Dialogs::QueueInput(std::string("2"));
  w->CopyToClipboard1->trigger();
  const QImage twice = QGuiApplication::clipboard()->image();
  // The doubled width may differ by up to 8 pixels: a view 500 wide has to give 992 to 1008.
  EXPECT_NEAR(twice.width(), 2 * shown.width(), 8);
  EXPECT_EQ(w->ScrollBoxes[1]->size(), box);
  EXPECT_EQ(QSize(w->Images[1].Width(), w->Images[1].Height()), shown);
  // Too large: held to the largest bitmap, with the notice.
  Settings.MaxBitmapPixels = 200000;
  // A factor of 50 goes far past the lowered limit: even a view of 100 by 100 would become 5000 by
  // 5000, that is 25 million pixels against 200000.
  Dialogs::QueueInput(std::string("50"));
  w->CopyToClipboard1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "choosen scale factor too big - factor has been automatically decreased");
  const QImage held = QGuiApplication::clipboard()->image();
  // The limit is met with a margin of a tenth, so up to 220000 pixels pass.
  EXPECT_LE(held.width() * held.height(), 200000 + 20000);
  // The view image alone, unchanged.
  w->Image1ToClipboard1->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), shown);
}

TEST_F(Kor3DAnalysisExportTest, ColourBarBesideTheCopy) {
  w->ShowColorBars->trigger();
  ASSERT_TRUE(w->ShowColorBars->isChecked());
  // Plotted again after the bar is switched on, so that the picture kept for comparison is the one
  // the copy is made from.
  w->PlotButtonClick();
  const QImage view = w->Images[1].Canvas().Picture();
  Dialogs::QueueInput(std::string("1"));
  QTest::mouseClick(w->SpeedButton0, Qt::LeftButton);
  // Both pictures are compared in RGB32, where the alpha part of a pixel reads as opaque; the
  // comparison with qRgb values would otherwise depend on the clipboard's format.
  const QImage copy = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  // The bar is 60 pixels wide, 20 apart, vertically centred.
  ASSERT_EQ(copy.width(), view.width() + 80);
  EXPECT_EQ(copy.height(), view.height());
  EXPECT_EQ(copy.pixel(view.width() / 2, view.height() / 2), view.convertToFormat(QImage::Format_RGB32).pixel(view.width() / 2, view.height() / 2));
  // The gap is white; the bar holds colours.
  EXPECT_EQ(copy.pixel(view.width() + 10, copy.height() / 2), qRgb(255, 255, 255));
  int coloured = 0;
  // Counts from the bar's left edge, 20 pixels past the view, over the full height. White above
  // and below the bar adds nothing to the count.
  for (int x = view.width() + 20; x < copy.width(); ++x)
    for (int y = 0; y < copy.height(); ++y) coloured += copy.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(coloured, 100);
}

TEST_F(Kor3DAnalysisExportTest, SplitViewsAreCopiedBesideOrBelowWithTheColourBar) {
  // The volume already open is chosen again as the second file, so the split views have two
  // sources without another file being written.
  const std::string second = Volume3DState.Volume3DFileName[1];
  // The handler stands in for the file dialog: it runs when the window asks for the dialog, leaves
  // the chosen name in the window and returns the dialog's result.
  Dialogs::QueueModal("OpenFileDialog1", [this, second] {
    w->OpenDialogFiles = {second};
    return int(platform::mrOk);
  });
  w->rohdata2->trigger();
  ASSERT_TRUE(w->Second3DFile->isChecked()) << Dialogs::LastText();
  // Lays the window out for the current split flags, draws the views anew and copies at factor 1.
  // The order matters: a copy taken before the layout and the plot would show the previous
  // arrangement.
  const auto copy = [&] {
    w->FormResize(w->ShowColorBars);
    w->PlotButtonClick();
    Dialogs::QueueInput(std::string("1"));
    QTest::mouseClick(w->SpeedButton0, Qt::LeftButton);
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  };
  const auto rgb = [](const TImage& image) { return image.Canvas().Picture().convertToFormat(QImage::Format_RGB32); };
  // Each picture at its offset: the first at (0, 0), the second 5 pixels
  // below it (display split item 0) or beside it (item 1).
  for (const int item : {0, 1}) {
    SetDisplaySplitFlags(item);
    const bool below = item == 0;
    const QImage shot = copy();
    // The two pictures are read after the copy, since copy() itself draws them again; pictures
    // taken earlier could belong to the layout before.
    const QImage a = rgb(w->Images[1]), b = rgb(w->Images[2]);
    ASSERT_FALSE(b.isNull());
    // With two pictures of 400 by 300 the copy is 400 by 605 when they stand one below the other
    // and 805 by 300 when they stand side by side.
    const QSize expected = below ? QSize(a.width(), a.height() + b.height() + 5) : QSize(a.width() + b.width() + 5, a.height());
    ASSERT_EQ(shot.size(), expected) << item;
    const QPoint at = below ? QPoint(0, a.height() + 5) : QPoint(a.width() + 5, 0);
    // Every third pixel in both directions is compared and the matches are counted, so a shifted
    // picture gives one failure and not thousands.
    int same = 0, checked = 0;
    for (int y = 0; y < b.height(); y += 3)
      for (int x = 0; x < b.width(); x += 3) {
        ++checked;
        same += shot.pixel(at + QPoint(x, y)) == b.pixel(x, y);
      }
    EXPECT_EQ(same, checked) << item;
    EXPECT_EQ(shot.pixel(a.width() / 2, a.height() / 2), a.pixel(a.width() / 2, a.height() / 2)) << item;
    // The gap between the two is white.
    const QPoint gap = below ? QPoint(a.width() / 2, a.height() + 2) : QPoint(a.width() + 2, a.height() / 2);
    EXPECT_EQ(shot.pixel(gap), qRgb(255, 255, 255)) << item;
  }
  // Neither split: the first picture alone.
  SetDisplaySplitFlags(3);
  const QImage alone = copy();
  // The whole image is compared here, size and every pixel, which also proves that no gap or
  // second picture was added.
  EXPECT_EQ(alone, rgb(w->Images[1]));
  // With the colour bar: 20 white pixels, then the bar of 60 pixels,
  // vertically centred on the combined picture.
  w->ShowColorBars->trigger();
  ASSERT_TRUE(w->ShowColorBars->isChecked());
  SetDisplaySplitFlags(0);
  const QImage shot = copy();
  const QImage a = rgb(w->Images[1]), b = rgb(w->Images[2]);
  const int height = a.height() + b.height() + 5;
  ASSERT_EQ(shot.size(), QSize(a.width() + 80, height));
  // The bar is at most 300 pixels high and is cut to a lower picture. For a height of 605 it is
  // 300 high and starts at (605 - 300) / 2 = 152; at a height of 301 or less top is 0 and the
  // white band above it is not checked.
  const int barHeight = std::min(300, height);
  const int top = (height - barHeight) / 2;
  for (int x = a.width(); x < a.width() + 20; ++x) EXPECT_EQ(shot.pixel(x, height / 2), qRgb(255, 255, 255)) << x;
  // Above and below the bar the band is white; the bar's strip has colours.
  if (top > 0) EXPECT_EQ(shot.pixel(a.width() + 22, top - 1), qRgb(255, 255, 255));
  std::set<QRgb> colours;
  // Reads one column 2 pixels inside the bar from top to bottom. More than 30 different colours
  // show a graded scale, not a plain or a few-coloured strip.
  for (int y = top; y < top + barHeight; ++y) colours.insert(shot.pixel(a.width() + 22, y));
  EXPECT_GT(colours.size(), 30u);
}

TEST_F(Kor3DAnalysisExportTest, KmlSingleIconsOneForEverySampleOfTheSlice) {
  Choose(3);
  QTest::mouseClick(w->ExportManual, Qt::LeftButton);
  ASSERT_TRUE(w->KMLGroupBox->isVisibleTo(w));
  // The entry is changed by a key press and not by setCurrentIndex, so the box is operated as a
  // user would do it.
  w->KMLCreateBox->setFocus();
  QTest::keyClick(w->KMLCreateBox, Qt::Key_Down);
  ASSERT_EQ(w->KMLCreateBox->currentIndex(), 1);
  ASSERT_TRUE(w->KMLCreateIcons->isVisibleTo(w));
  w->KLMIconSize->selectAll();
  QTest::keyClicks(w->KLMIconSize, "40");
  // The folder is removed first, so the files found afterwards come from this run alone; the
  // export has to create the folder again, or the directory iterator throws.
  const auto exportIcons = [&] {
    std::filesystem::remove_all(env.dir.path() / "ASCII");
    QTest::mouseClick(w->ExportToKMLStart, Qt::LeftButton);
    std::string kml;
    int png = 0;
    for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ASCII")) {
      if (e.path().extension() == ".KML") kml = e.path().string();
      png += e.path().extension() == ".png";
    }
    EXPECT_EQ(png, 0) << "icons need no picture";
    std::ifstream in(kml);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The icons' places: "lon,lat" of every placemark.
  const auto places = [](const std::string& text) {
    // A multiset keeps repeated places, so an icon written twice makes the comparison fail; a
    // plain set would hide it.
    std::multiset<std::pair<double, double>> p;
    for (std::size_t at = text.find("<coordinates>"); at != std::string::npos; at = text.find("<coordinates>", at + 1)) {
      double lon = 0, lat = 0;
      // 13 is the length of "<coordinates>", so reading starts right behind the tag. The closing
      // tag is not found by the search because of its slash.
      if (std::sscanf(text.c_str() + at + 13, "%lf,%lf", &lon, &lat) == 2) p.insert({lon, lat});
    }
    return p;
  };
  // The slice: 8 traces at 1 m from 0 along x, 5 lines at 2 m from 0 along y.
  std::multiset<std::pair<double, double>> xy, yx;
  for (int t = 0; t < 8; ++t)
    for (int l = 0; l < 5; ++l) xy.insert({double(t), 2.0 * l}), yx.insert({2.0 * l, double(t)});
  // Shown again, "latitude" says where the imports store the latitude.
  for (int stored : {0, 1}) {
    // The loop ends with index 1 stored, which is what lets the Up key below move the box to 0.
    Settings.LatLongStoreCode = stored;
    w->hide();
    w->show();
    EXPECT_EQ(w->KMLLatitudeCoordinate->currentIndex(), stored);
  }
  w->KMLCreateIcons->show();
  w->KMLLatitudeCoordinate->setFocus();
  QTest::keyClick(w->KMLLatitudeCoordinate, Qt::Key_Up);
  ASSERT_EQ(w->KMLLatitudeCoordinate->currentIndex(), 0);
  // "latitude" x-coord: the x coordinate is the latitude, so "lon,lat" is y,x.
  const std::string byX = exportIcons();
  EXPECT_EQ(places(byX), yx);
  EXPECT_NE(byX.find("<scale>2.000</scale>"), std::string::npos) << "icon size 40 is scale 40 · 0.05";
  QTest::keyClick(w->KMLLatitudeCoordinate, Qt::Key_Down);
  ASSERT_EQ(w->KMLLatitudeCoordinate->currentIndex(), 1);
  const std::string byY = exportIcons();
  EXPECT_EQ(places(byY), xy);
}

TEST_F(Kor3DAnalysisExportTest, CubeCopyTakesWholeFactorsAndRestoresTheScales) {
  QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  w->Cube3DScaleXEdit->setValue(3);
  // The three scales are read back from the boxes after the change, so the later comparison uses
  // the values the boxes really took.
  const int x = w->Cube3DScaleXEdit->value(), y = w->Cube3DScaleYEdit->value(), z = w->Cube3DScaleZEdit->value();
  const QSize shown(w->Images[1].Width(), w->Images[1].Height());
  Dialogs::QueueInput(std::string("2.7"));
  QTest::mouseClick(w->SpeedButton0, Qt::LeftButton);
  // The fraction is cut off, not rounded: 2.7 gives 2, where rounding would give 3.
  EXPECT_EQ(w->CopyScaleFactor, 2.0f);
  EXPECT_NEAR(QGuiApplication::clipboard()->image().width(), 2 * shown.width(), 10);
  EXPECT_EQ(w->Cube3DScaleXEdit->value(), x);
  EXPECT_EQ(w->Cube3DScaleYEdit->value(), y);
  EXPECT_EQ(w->Cube3DScaleZEdit->value(), z);
}

TEST_F(Kor3DAnalysisExportTest, FileCopyInTheChosenFormat) {
  for (const char* ext : {"jpg", "gif", "tif", "pcx", "png", "bmp"}) {
    const std::string file = Ascii(std::string("copy.") + ext);
    // The name is set straight into the window, without a real dialog, so the test itself provides
    // the folder the file goes to.
    std::filesystem::create_directories(env.dir.path() / "ASCII");
    Dialogs::QueueInput(std::string("1"));
    Dialogs::QueueModal("SaveImageEnDialog1", [this, file] {
      w->SaveImageFileName = file;
      // The filter index stays 1 for all six names while the format found in the file has to
      // change, so the format must follow the extension.
      w->SaveImageFilterIndex = 1;
      return int(platform::mrOk);
    });
    w->CopyToFile1->trigger();
    ASSERT_TRUE(std::filesystem::exists(file)) << ext;
    // Pillow reads each file in the format its extension names.
    int status = 0;
    // Prints the format, the width and the height on one line, for example "JPEG 640 480", which
    // the checks below take apart at the spaces.
    const std::string out = RunTool("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + file +
                                    "'); print(im.format, im.size[0], im.size[1])\"",
                                status);
    if (status != 0 && out.find("No module named") != std::string::npos) GTEST_SKIP() << "Pillow is missing";
    // Pillow's own format names differ from the extension for two of them, jpg and tif; the others
    // are the extension in capitals.
    const std::string expected = std::string(ext) == "jpg" ? "JPEG" : std::string(ext) == "tif" ? "TIFF" : QString(ext).toUpper().toStdString();
    EXPECT_EQ(out.substr(0, out.find(' ')), expected) << out;
    // The spaces on both sides make the width match as a whole number; without them 64 would also
    // be found in 640.
    EXPECT_NE(out.find(" " + std::to_string(w->Images[1].Width()) + " "), std::string::npos) << out;
  }
}

TEST_F(Kor3DAnalysisExportTest, GeoTiffWithItsWorldFile) {
  Choose(2);
  QTest::mouseClick(w->ExportManual, Qt::LeftButton);
  // Rebuilds the expected file name from the text of the cut position. Characters that do not suit
  // a file name become underscores, so "1.50" is looked for as "1_50".
  const std::string name = "SURVEY 1_" + [] {
    std::string t = View3D.CutPositionText;
    for (char& c : t)
      if (c == ':' || c == '.' || c == ',' || c == '/') c = '_';
    return t;
  }();
  const std::string tif = Ascii(name + ".tif"), tfw = Ascii(name + ".tfw");
  ASSERT_TRUE(std::filesystem::exists(tif)) << tif;
  ASSERT_TRUE(std::filesystem::exists(tfw));
  // The axes and the flip are back.
  EXPECT_TRUE(PlotSettings.ShowAxis);
  int status = 0;
  const std::string out = RunTool("/usr/bin/gdalinfo '" + tif + "'", status);
  if (status == 127) GTEST_SKIP() << "gdalinfo is not installed";
  std::ifstream in(tfw);
  // The six numbers of a world file in their order: pixel width, two rotation terms, pixel height,
  // then x and y of the centre of the upper left pixel.
  double l[6] = {};
  std::string zero;
  in >> l[0] >> l[1] >> l[2] >> l[3] >> l[4] >> l[5];
  EXPECT_EQ(l[1], 0);
  // The rows of the picture run downwards while y grows upwards, so the pixel height is negative.
  EXPECT_LT(l[3], 0);
  char expected[128];
  std::snprintf(expected, sizeof expected, "Pixel Size = (%.15f,%.15f)", l[0], l[3]);
  EXPECT_NE(out.find(expected), std::string::npos) << out << expected;
  // The world file gives the centre of the first pixel, gdalinfo its outer corner, half a pixel
  // away. With a pixel of 0.5 by -0.5 and a centre at (10, 8) the origin is (9.75, 8.25).
  std::snprintf(expected, sizeof expected, "Origin = (%.15f,%.15f)", l[4] - l[0] / 2, l[5] - l[3] / 2);
  EXPECT_NE(out.find(expected), std::string::npos) << out << expected;
}

TEST_F(Kor3DAnalysisExportTest, AsciiGridOfTheShownSlice) {
  Choose(0);
  QTest::mouseClick(w->ExportManual, Qt::LeftButton);
  std::string grd;
  for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ASCII"))
    if (e.path().extension() == ".GRD") grd = e.path().string();
  ASSERT_FALSE(grd.empty());
  // rfind with position 0 looks at the start of the name alone, so this asks whether the name
  // begins with the volume's name.
  EXPECT_EQ(std::filesystem::path(grd).filename().string().rfind("SURVEY 1_", 0), 0u);
  // The header of the 3D file is as before the export.
  EXPECT_EQ(Header.SamplesPerTrace, 12);
  int status = 0;
  const std::string out = RunTool("/usr/bin/gdalinfo '" + grd + "'", status);
  if (status == 127) GTEST_SKIP() << "gdalinfo is not installed";
  // A slice of 8 traces by 5 lines.
  EXPECT_NE(out.find("Size is " + std::to_string(View3D.CutWidthPoints) + ", " + std::to_string(View3D.CutHeightPoints)),
            std::string::npos)
      << out;
}

TEST_F(Kor3DAnalysisExportTest, KmlOnlyForSlicesAndItsOverlay) {
  Choose(3);
  QTest::mouseClick(w->SpeedButton1, Qt::LeftButton); // x-cuts
  QTest::mouseClick(w->ExportManual, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "KML-export only possible for Slices");
  EXPECT_FALSE(w->KMLGroupBox->isVisibleTo(w));
  // Back to the slices; the same export click that was refused for the x-cuts now opens the KML
  // panel.
  QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
  QTest::mouseClick(w->ExportManual, Qt::LeftButton);
  ASSERT_TRUE(w->KMLGroupBox->isVisibleTo(w));
  EXPECT_FALSE(w->KMLCreateIcons->isVisibleTo(w));
  // Unlike the single icons, the overlay needs a picture and asks for its scale factor, so an
  // answer has to wait before the start.
  Dialogs::QueueInput(std::string("1"));
  QTest::mouseClick(w->ExportToKMLStart, Qt::LeftButton);
  EXPECT_FALSE(w->KMLGroupBox->isVisibleTo(w));
  std::string kml, png;
  for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ASCII")) {
    if (e.path().extension() == ".KML") kml = e.path().string();
    // Only the name is kept, without the folder, because the KML text is searched for it below.
    if (e.path().extension() == ".png") png = e.path().filename().string();
  }
  ASSERT_FALSE(kml.empty());
  ASSERT_FALSE(png.empty());
  std::ifstream in(kml);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(png), std::string::npos);
  int status = 0;
  // With --noout xmllint prints nothing but errors, and its exit status 0 says that the file is
  // well-formed.
  const std::string out = RunTool("/usr/bin/xmllint --noout '" + kml + "'", status);
  if (status == 127) GTEST_SKIP() << "xmllint is not installed";
  EXPECT_EQ(status, 0) << out;
}

TEST_F(Kor3DAnalysisExportTest, AutomaticKmlForEveryScrolledSlice) {
  Tick(w->ExportAuto);
  EXPECT_EQ(w->ExportItemButtons[2]->text(), "PNG");
  EXPECT_FALSE(w->ExportManual->isEnabled());
  Choose(3);
  // The number of dialogs shown so far; if it is the same after scrolling, the automatic export
  // asked for nothing, not even the scale factor.
  const std::size_t asked = Dialogs::Shown().size();
  // Each step must really change the value, as a slider set to the value it already has sends no
  // signal and no slice would be exported.
  for (int i = 0; i < 3; ++i) w->TrackBar2->setValue(w->TrackBar2->value() + 1);
  int kml = 0, png = 0;
  for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ASCII")) {
    kml += e.path().extension() == ".KML";
    png += e.path().extension() == ".png";
  }
  EXPECT_EQ(kml, 3);
  EXPECT_EQ(png, 3);
  EXPECT_EQ(Dialogs::Shown().size(), asked) << Dialogs::LastText();
  Tick(w->ExportAuto);
  EXPECT_EQ(w->ExportItemButtons[2]->text(), "GeoTiff");
  EXPECT_TRUE(w->ExportManual->isEnabled());
}

TEST_F(Kor3DAnalysisExportTest, CutAsAProfileOfTheRawDataFolder) {
  Choose(1);
  QTest::mouseClick(w->ExportManual, Qt::LeftButton);
  int written = 0;
  for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ROHDATA"))
    written += e.path().filename().string().rfind("SURVEY 1_", 0) == 0;
  EXPECT_EQ(written, 2); // .DAT and .PAR
  EXPECT_EQ(Header.SamplesPerTrace, 12);
}

TEST_F(Kor3DAnalysisExportTest, MovieFramesWhileScrolling) {
  w->createMPEGfile1->trigger();
  ASSERT_TRUE(w->CreateMPEGFile);
  TCreateMPEGFile* m = w->CreateMPEGFile;
  EXPECT_TRUE(m->isVisible());
  QTest::keyClicks(m->MPEGFileNameEdit, "movie");
  QTest::mouseClick(m->MPEGFrequency[1], Qt::LeftButton, {}, QPoint(6, m->MPEGFrequency[1]->height() / 2));
  QTest::mouseClick(m->MPEGRecord, Qt::LeftButton);
  ASSERT_TRUE(m->MPEGPlay->isChecked());
  // The view as it stands is the first picture, taken when the recording starts, so three scroll
  // steps lead to 4.
  EXPECT_EQ(m->ActSlide(), 1);
  for (int i = 0; i < 3; ++i) w->TrackBar2->setValue(w->TrackBar2->value() + 1);
  EXPECT_EQ(m->ActSlide(), 4);
  // The same action that opened the recording window closes it, and the movie is looked for only
  // after that.
  w->createMPEGfile1->trigger();
  EXPECT_FALSE(m->isVisible());
  const std::string movie = env.Program() + "/movie.mpg";
  ASSERT_TRUE(std::filesystem::exists(movie));
  const TMovieProbe probe = ProbeMovie(movie);
  if (probe.Status == 127) GTEST_SKIP() << "ffprobe is not installed";
  ASSERT_TRUE(probe.Read) << probe.Text;
  const int width = probe.Width, height = probe.Height, frames = probe.Frames;
  // "12 Hz": each of the four pictures once more.
  EXPECT_EQ(frames, 8);
  // The width is filled up to the next multiple of 16: 500 becomes (31 + 1) · 16 = 512, while 512
  // stays as it is.
  EXPECT_EQ(width, (w->Images[1].Width() % 16 ? (w->Images[1].Width() / 16 + 1) * 16 : w->Images[1].Width()));
  EXPECT_EQ(height % 16, 0);
}

TEST_F(Kor3DAnalysisExportTest, ZoomingWhileRecordingKeepsTheMovieItsSize) {
  w->createMPEGfile1->trigger();
  TCreateMPEGFile* m = w->CreateMPEGFile;
  ASSERT_TRUE(m);
  QTest::keyClicks(m->MPEGFileNameEdit, "zoomed");
  QTest::mouseClick(m->MPEGFrequency[1], Qt::LeftButton, {}, QPoint(6, m->MPEGFrequency[1]->height() / 2));
  QTest::mouseClick(m->MPEGRecord, Qt::LeftButton);
  ASSERT_TRUE(m->MPEGPlay->isChecked());
  // Taken before the zoom, since the movie is to keep the size it had when the recording began.
  const int width = w->Images[1].Width(), height = w->Images[1].Height();
  // Larger and back: every replot a frame, the recording goes on.
  QTest::mouseClick(w->SpeedButton12, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton12, Qt::LeftButton);
  EXPECT_GT(w->Images[1].Width(), width);
  QTest::mouseClick(w->SpeedButton15, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton15, Qt::LeftButton);
  EXPECT_TRUE(m->Recording());
  // One picture at the start and one for each of the four zoom clicks.
  EXPECT_EQ(m->ActSlide(), 5);
  // Looks through all messages shown, not just the last one, as a later message could cover the
  // notice of a changed size.
  EXPECT_FALSE(std::any_of(Dialogs::Shown().begin(), Dialogs::Shown().end(), [](const platform::TShownMessage& s) {
    return s.Text == kMpegSizeChangedMessage;
  }));
  EXPECT_TRUE(w->createMPEGfile1->isChecked());
  w->createMPEGfile1->trigger();
  const std::string movie = env.Program() + "/zoomed.mpg";
  ASSERT_TRUE(std::filesystem::exists(movie));
  const TMovieProbe probe = ProbeMovie(movie);
  if (probe.Status == 127) GTEST_SKIP() << "ffprobe is not installed";
  ASSERT_TRUE(probe.Read) << probe.Text;
  const auto grown = [](int v) { return v % 16 ? (v / 16 + 1) * 16 : v; };
  EXPECT_EQ(probe.Width, grown(width));
  EXPECT_EQ(probe.Height, grown(height));
  // "12 Hz": each of the five pictures twice.
  EXPECT_EQ(probe.Frames, 10);
}

TEST_F(Kor3DAnalysisExportTest, GeneralExportDialog) {
  bool shown = false;
  // The handler records that the dialog was asked for and cancels it; after a cancelled export the
  // header has to be unchanged.
  Dialogs::QueueModal("DataExportForm", [&] {
    shown = true;
    return int(platform::mrCancel);
  });
  const auto samples = Header.SamplesPerTrace;
  w->export1->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Header.SamplesPerTrace, samples);
}

} // namespace

namespace {

TEST_F(Kor3DAnalysisExportTest, VerticalIndividualCutAsAFlippedProfile) {
  // From (x 8, y 1) to (x 2, y 3) down to sample 12: along x, running back.
  const int points[9] = {8, 1, 1, 2, 3, 1, 8, 1, 12};
  // The nine boxes hold three points one after the other, each as x, y and sample, so indices 2, 5
  // and 8 are the samples.
  for (int i = 0; i < 9; ++i) w->IndCutPoints[static_cast<std::size_t>(i)]->setValue(points[i]);
  IndividualCutPlane = MakeIndividualCutPlane({TIndCutPoint{8, 1, 1}, TIndCutPoint{2, 3, 1}, TIndCutPoint{8, 1, 12}}, 100);
  // The labels are filled in by hand to match the cut: from the first to the second point x falls
  // by 6 and y grows by 2, which is about 18 degrees to the x axis.
  w->IndCutDip->setText("dip: 90 °");
  w->IndCutAzimuth->setText("azimuth: 18 °");
  const auto samples = Header.SamplesPerTrace;
  QTest::mouseClick(w->ExportToKorvexIndCut, Qt::LeftButton);
  EXPECT_EQ(Header.SamplesPerTrace, samples);
  std::string dat;
  for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ROHDATA"))
    if (e.path().filename().string().rfind("SURVEY 1_", 0) == 0 && e.path().extension() == ".DAT") dat = e.path().string();
  ASSERT_FALSE(dat.empty()) << Dialogs::LastText();
  const auto traces = testsupport::ReadSyntheticProfile(dat, true);
  // The check of the direction compares the first trace with the last, so fewer than two traces
  // would prove nothing.
  ASSERT_GE(traces.size(), 2u);
  // Written along x and flipped: it runs from the first point to the second,
  // and the flow names the flip.
  EXPECT_GT(traces.front().Header.ShotX, traces.back().Header.ShotX);
  bool flipped = false;
  // The whole processing flow is searched, so the flip may stand at any place among the steps.
  for (const auto& step : Header.ProcessingFlow) flipped = flipped || StepRecordName(step) == "XFlipProfile";
  EXPECT_TRUE(flipped);
  // Not vertical: nothing written, the message shown.
  w->IndCutPoints[2]->setValue(5);
  w->IndCutPoints[5]->setValue(5);
  w->IndCutPoints[8]->setValue(1);
  QTest::mouseClick(w->ExportToKorvexIndCut, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "at present export to Korvex2D-file only for a vertical cut available (dip: 90°)");
}

} // namespace
