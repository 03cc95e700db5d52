// The 3D window's load commands, cursor read-outs, mouse, keys, menu
// commands and tool entries through its real controls: menu items
// triggered, buttons clicked, presses, moves and releases sent to the image
// boxes, keys to the window; dialogs and questions answered by the facade.
#include "analysis3d/Cursor3D.h"
#include "analysis3d/CutPicks.h"
#include "graphics/CoreBars.h"
#include "interpretation/CoreFiles.h"
#include "interpretation/PickFiles.h"
#include "base/ShortString.h"
#include "model/PickSets.h"
#include "model/DisplayWindows.h"
#include "model/Settings.h"
#include "modelling/ModelFiles.h"
#include "analysis3d/Interaction3D.h"
#include "analysis3d/View3DState.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/CoreTable.h"
#include "model/PlotSettings.h"
#include "model/StartupGlobals.h"
#include "support/ShellTestSupport.h"
#include "volume3d/CubeRenderState.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"
#include "windows/analysis3d/Kor3DProcessingForm.h"
#include "windows/shell/InputQueryForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "datafile/FileHeader.h"
#include "support/SyntheticProfile.h"
#include "geometry/WebMap.h"
#include "platform/widgets/TileMapWidget.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/ImageMouseView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <set>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class Kor3DCommandsTest : public Kor3DWindowTest {
protected:
  void SetUp() override {
    Cursor3D = T3DCursorState{};
    // Plot settings of one test (flipped axes) do not reach the next.
    PlotOptionsGlobals.FlipYAxisOnlyTimeSlices = false;
    Kor3DWindowTest::SetUp();
    Settings.PlotDelay = 2;
  }
  void Answer(const std::vector<std::string>& files) {
    Dialogs::QueueModal("OpenFileDialog1", [this, files] {
      w->OpenDialogFiles = files;
      return int(platform::mrOk);
    });
  }
  std::string File(T3DFile f = {}) {
    f.Folder = (env.dir.path() / "ROHDATA").string();
    return Write3DFile(f);
  }
  void Open(const std::string& name) {
    Answer({name});
    w->rohdata1->trigger();
  }
  // A volume of `lines` lines of `traces` traces and `samples` samples.
  void OpenVolume(int lines, int traces, int samples, float lineIncrement = 2) {
    T3DFile f;
    f.Lines = std::vector<int>(static_cast<std::size_t>(lines), traces);
    f.Samples = samples;
    f.LineIncrement = lineIncrement;
    Kor3DWindowTest::OpenVolume(f);
  }
  void Show() {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  // A move sent to the image box as the window system delivers it to the
  // widget under the mouse (QTest's move goes through the screen's cursor,
  // which the offscreen platform gives to the topmost window there).
  void Move(int b, QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), Box(b)->mapToGlobal(QPointF(p)), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(Box(b), &e);
  }
  QWidget* Box(int b) { return w->ImageViews[static_cast<std::size_t>(b)]; }
  // Radio and check boxes take clicks on their indicator and text only.
  static void ClickNearLeft(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2)); }
  // A volume of 4 lines of 9 traces scrolled by cuts of the given kind (one
  // step on), with "show timeslice in add." and the window shown.
  void CompanionOf(QToolButton* kind) {
    OpenVolume(4, 9, 16);
    ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
    QTest::mouseClick(kind, Qt::LeftButton);
    QTest::mouseClick(w->ShowTimeSliceInAddition, Qt::LeftButton);
    ASSERT_TRUE(w->ShowTimeSliceInAddition->isChecked());
    ASSERT_TRUE(w->Second3DFile->isChecked());
    Show();
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  }
  QString Line(QPlainTextEdit* e, int i) { return e->toPlainText().split('\n').value(i); }
  int Count(const std::string& text) {
    return static_cast<int>(std::count_if(Dialogs::Shown().begin(), Dialogs::Shown().end(),
                                          [&](const platform::TShownMessage& m) { return m.Text == text; }));
  }

};

// A volume file cut short (its header promises more lines than it holds)
// ends in the reader's message, cut well before its middle, at exactly half
// its records or inside the record after them; the window keeps the volume
// it showed, with its name, sizes, header and picture.
TEST_F(Kor3DCommandsTest, ACutVolumeFileLeavesTheVolumeShownBefore) {
  // Written first: writing a file sets the header globals. Of 48 records
  // remain: a line and a half, half of them, half and part of the next.
  struct TCut {
    const char* Name;
    double Records;
  } const cuts[] = {{"CUT9.DAT", 9}, {"CUT24.DAT", 24}, {"CUT24H.DAT", 24.5}};
  std::vector<std::string> cutFiles;
  for (const TCut& c : cuts) {
    T3DFile second;
    second.Name = c.Name;
    second.Lines = {6, 6, 6, 6, 6, 6, 6, 6};
    second.Samples = 8;
    cutFiles.push_back(File(second));
    const auto record = std::filesystem::file_size(cutFiles.back()) / 48;
    std::filesystem::resize_file(cutFiles.back(), static_cast<std::uintmax_t>(record * c.Records));
  }
  T3DFile first;
  first.Name = "FIRST.DAT";
  first.Lines = {5, 5, 5, 5};
  first.Samples = 8;
  const std::string firstFile = File(first);
  Open(firstFile);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  Show();
  const auto& s = Volume3DState;
  const std::int32_t n1 = s.Volume3D.N1(), n2 = s.Volume3D.N2(), ns = s.Volume3D.Ns();
  const std::int16_t sample = s.Volume3D[2][3][4];
  const std::int32_t traces = Header.TraceCount, sizeX = s.Volume3DSizeX, sizeY = s.Volume3DSizeY;
  ASSERT_EQ(traces, 20);
  const QString caption = w->SpeedButton18->text();
  const QImage picture = w->ImageViews[1]->grab().toImage();

  for (const std::string& cut : cutFiles) {
    SCOPED_TRACE(cut);
    Dialogs::Reset();
    Open(cut);
    EXPECT_EQ(Count("data have not been completely loaded - try again"), 1);
    EXPECT_EQ(s.Volume3DFileName[1], firstFile);
    EXPECT_TRUE(s.Volume3DInRam[0]);
    EXPECT_EQ(s.Volume3D.N1(), n1);
    EXPECT_EQ(s.Volume3D.N2(), n2);
    EXPECT_EQ(s.Volume3D.Ns(), ns);
    EXPECT_EQ(s.Volume3D[2][3][4], sample);
    EXPECT_EQ(s.Volume3DSizeX, sizeX);
    EXPECT_EQ(s.Volume3DSizeY, sizeY);
    EXPECT_EQ(Header.TraceCount, traces);
    EXPECT_EQ(w->SpeedButton18->text(), caption);
    QApplication::processEvents();
    EXPECT_EQ(w->ImageViews[1]->grab().toImage(), picture);
  }
}

// A load refused after the new file's sizes are known leaves the window as it
// was: a primary of "envelope timeslices only" whose size dialog is
// cancelled, and a second file of other samples and time step. The volume
// shown keeps its name, sizes, header, caption and picture, and no envelope
// copy of the refused file is tried.
TEST_F(Kor3DCommandsTest, ALoadRefusedAfterItsSizesLeavesTheWindowAsItWas) {
  const auto make = [this](const char* name, std::vector<int> lines, int samples, float timeIncrement) {
    T3DFile f;
    f.Name = name;
    f.Lines = std::move(lines);
    f.Samples = samples;
    f.TimeIncrement = timeIncrement;
    return File(f);
  };
  // Written first: writing a file sets the header globals.
  const std::string deepFile = make("DEEP.DAT", {6, 6, 6}, 2049, 4);
  const std::string otherFile = make("OTHER.DAT", {5, 5, 5, 5}, 16, 4);
  const std::string firstFile = make("FIRST.DAT", {5, 5, 5, 5}, 8, 0.5f);
  Open(firstFile);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  Show();
  const auto& s = Volume3DState;
  const std::int16_t sample = s.Volume3D[2][3][4];
  const QString caption = w->SpeedButton18->text();
  const QImage picture = w->ImageViews[1]->grab().toImage();

  struct TCase {
    const char* What;
    std::function<void()> Load;
    const char* Message;
  } const cases[] = {
      {"envelope slices only, size dialog cancelled",
       [&] {
         Dialogs::QueueModal("Kor3DProcessingForm", [this] {
           TKor3DProcessingForm& form = *w->Kor3DProcessingForm;
           ClickNearLeft(form.RadioGroup1->button(3));
           ClickNearLeft(form.CloseButton);
           return int(platform::mrOk);
         });
         Dialogs::QueueModal("InputQueryForm", [] {
           QTest::mouseClick(InputQuery.InputQueryForm->Max3DCancel, Qt::LeftButton);
           return int(platform::mrCancel);
         });
         Open(deepFile);
       },
       nullptr},
      {"second file of other samples",
       [&] {
         Answer({otherFile});
         w->rohdata2->trigger();
       },
       "second line must have the same number of samples"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Dialogs::Reset();
    c.Load();
    std::vector<std::string> texts;
    for (const auto& m : Dialogs::Shown()) texts.push_back(m.Text);
    EXPECT_EQ(texts, c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
    EXPECT_EQ(s.Volume3DFileName[1], firstFile);
    EXPECT_TRUE(s.Volume3DInRam[0]);
    EXPECT_EQ(s.Volume3D.Ns(), 8);
    EXPECT_EQ(s.Volume3D[2][3][4], sample);
    EXPECT_EQ(s.Volume3DSizeX, 5);
    EXPECT_EQ(s.Volume3DSizeY, 4);
    EXPECT_EQ(Header.TraceCount, 20);
    EXPECT_EQ(Header.SamplesPerTrace, 8);
    EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
    EXPECT_FALSE(s.SlicesFromWorkVolume);
    EXPECT_EQ(w->SpeedButton18->text(), caption);
    QApplication::processEvents();
    EXPECT_EQ(w->ImageViews[1]->grab().toImage(), picture);
  }
}

// The options' edits show the cut's ranges whole in their format (ten
// digits) for a volume at UTM coordinates, 5 cm apart.
TEST_F(Kor3DCommandsTest, TheOptionEditsShowUtmCoordinatesWhole) {
  T3DFile f;
  f.Lines = {9, 9, 9, 9};
  f.Samples = 16;
  f.TraceIncrement = 0.05f;
  f.LineIncrement = 0.05f;
  f.ProfileStart = -4521837.125;
  f.CrossStart = 5432109.875;
  Kor3DWindowTest::OpenVolume(f);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  Show();
  QApplication::processEvents();
  for (QLineEdit* e : {w->XStartEdit, w->XEndEdit, w->YStartEdit, w->YEndEdit, w->ScrollStartEdit, w->ScrollEndEdit}) {
    SCOPED_TRACE(e->objectName().toStdString() + " " + e->text().toStdString());
    ASSERT_TRUE(e->isVisible());
    EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 8);
  }
}

// "xyz" as the start of the scrolled cuts is refused with the conversion's
// message and the start stays.
TEST_F(Kor3DCommandsTest, ANonNumberAsScrollStartIsRefusedAndTheStartStays) {
  OpenVolume(4, 9, 16);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  const double start = View3D.ScrollStart;
  Dialogs::Reset();
  QGuiApplication::clipboard()->setText("xyz");
  w->ScrollStartEdit->selectAll();
  QTest::keyClick(w->ScrollStartEdit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Dialogs::LastText(), "'xyz' is not a valid floating point value");
  EXPECT_EQ(View3D.ScrollStart, start);
  // Reading the edits again (a replot) does not repeat the message.
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  EXPECT_EQ(Count("'xyz' is not a valid floating point value"), 1);
  EXPECT_EQ(View3D.ScrollStart, start);
}

TEST_F(Kor3DCommandsTest, SeveralTwoDFilesKeepTheFirstTwentyFiveWithOneWarning) {
  std::vector<std::string> files;
  for (int i = 30; i >= 1; --i) files.push_back(env.File("ROHDATA/L" + std::to_string(100 + i) + ".DAT"));
  Answer(files);
  w->rohdata3->trigger();
  EXPECT_EQ(w->OpenDialogTitle, "several 2D-files choice");
  EXPECT_EQ(w->SpeedButton18->text(), "2D-raw");
  ASSERT_EQ(w->ChosenLineFileNames.size(), 25u);
  EXPECT_EQ(w->Chosen2DFileCount, 25);
  EXPECT_EQ(w->ChosenLineFileNames.front(), env.File("ROHDATA/L101.DAT"));
  EXPECT_EQ(w->ChosenLineFileNames.back(), env.File("ROHDATA/L125.DAT"));
  EXPECT_EQ(Count(kMax2DFilesMessage), 1);
  EXPECT_FALSE(Volume3DState.Volume3DInRam[0]);
  // A cancelled choice keeps nothing.
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  QTest::mouseClick(w->SpeedButton18, Qt::LeftButton);
  EXPECT_EQ(w->Chosen2DFileCount, 0);
  // Without a primary 3D file no second file and no slices in addition.
  w->rohdata2->trigger();
  EXPECT_EQ(Dialogs::LastText(), kNoPrimary3DFileMessage);
  QTest::mouseClick(w->ShowTimeSliceInAddition, Qt::LeftButton);
  EXPECT_EQ(Count(kNoPrimary3DFileMessage), 2);
}

TEST_F(Kor3DCommandsTest, TheLoadKindButtonRepeatsVaveDovAndTheInteractiveChoice) {
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  w->vaveDov3U1->trigger();
  EXPECT_EQ(w->SpeedButton18->text(), "VaveDov3u");
  EXPECT_EQ(Volume3DState.Volume3DFileFormat[1], 1);
  w->OpenDialogFilter.clear();
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  QTest::mouseClick(w->SpeedButton18, Qt::LeftButton);
  EXPECT_EQ(w->OpenDialogFolder, env.Program() + "/work/");
  EXPECT_EQ(w->OpenDialogFilter, "VaveDov3u-data(*.hd)|*.hd");
  // "2D-int." opens the line map again.
  Dialogs::QueueModal("IntChoiceForm", [] { return int(platform::mrOk); });
  w->interactivechoice1->trigger();
  EXPECT_EQ(w->SpeedButton18->text(), "2D-int.");
  Dialogs::QueueModal("IntChoiceForm", [] { return int(platform::mrOk); });
  QTest::mouseClick(w->SpeedButton18, Qt::LeftButton);
  const auto& modals = Dialogs::ModalsRun();
  EXPECT_EQ(std::count(modals.begin(), modals.end(), "IntChoiceForm"), 2);
}

TEST_F(Kor3DCommandsTest, SecondFileOverlayAndSlicesInAdditionSwitchEachOtherOff) {
  const std::string name = File();
  Open(name);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  // Slices in addition: the envelope copy of the primary in box 2.
  QTest::mouseClick(w->ShowTimeSliceInAddition, Qt::LeftButton);
  EXPECT_TRUE(w->ShowTimeSliceInAddition->isChecked());
  EXPECT_EQ(Volume3DState.Volume3DFileName[2], name);
  EXPECT_EQ(Volume3DState.Volume3DProcessingMode[2], 2);
  EXPECT_FALSE(Volume3DState.Volume3DWork.Empty());
  // A second file switches them off and shows itself.
  Volume3DState.Volume3DProcessingMode[2] = 0;
  Answer({name});
  w->rohdata2->trigger();
  EXPECT_FALSE(w->ShowTimeSliceInAddition->isChecked());
  EXPECT_TRUE(w->Second3DFile->isChecked());
  EXPECT_TRUE(w->ScrollBoxes[2]->isVisibleTo(w));
  EXPECT_FALSE(w->overlaid3Dfile1->isChecked());
  // The overlay (secondary mode 3 from the processing dialog) hides box 2.
  // The processing dialog shows only the secondary group; "overlay" chosen there.
  Dialogs::QueueModal("Kor3DProcessingForm", [this] {
    TKor3DProcessingForm& form = *w->Kor3DProcessingForm;
    EXPECT_FALSE(form.GroupBox1->isVisibleTo(&form));
    EXPECT_TRUE(form.GroupBox2->isVisibleTo(&form));
    ClickNearLeft(form.RadioGroup2->button(3));
    ClickNearLeft(form.CloseButton);
    return int(platform::mrOk);
  });
  Answer({name});
  w->rohdata2->trigger();
  EXPECT_TRUE(w->overlaid3Dfile1->isChecked());
  EXPECT_FALSE(w->Second3DFile->isChecked());
  EXPECT_FALSE(w->ScrollBoxes[2]->isVisibleTo(w));
  // Its item switches the overlay off again: the processing dialog runs and
  // the primary is read anew without the second file.
  const auto runs = [] {
    const auto& m = Dialogs::ModalsRun();
    return std::count(m.begin(), m.end(), "Kor3DProcessingForm");
  };
  const auto before = runs();
  const std::int32_t reads = w->ReplotCount;
  w->overlaid3Dfile1->trigger();
  EXPECT_EQ(runs(), before + 1);
  EXPECT_GT(w->ReplotCount, reads);
  EXPECT_TRUE(Volume3DState.Volume3DProcessingChanged[1]);
  EXPECT_FALSE(w->overlaid3Dfile1->isChecked());
  EXPECT_FALSE(Volume3DState.OverlayLoadActive);
  EXPECT_FALSE(Volume3DState.Volume3D.Empty());
}

TEST_F(Kor3DCommandsTest, EnvelopeSlicesOnlyRefusesSlicesInAddition) {
  // The primary's load shows only the primary group: "envelope timeslices only".
  Dialogs::QueueModal("Kor3DProcessingForm", [this] {
    TKor3DProcessingForm& form = *w->Kor3DProcessingForm;
    EXPECT_TRUE(form.GroupBox1->isVisibleTo(&form));
    EXPECT_FALSE(form.GroupBox2->isVisibleTo(&form));
    ClickNearLeft(form.RadioGroup1->button(3));
    ClickNearLeft(form.CloseButton);
    return int(platform::mrOk);
  });
  Open(File());
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  EXPECT_TRUE(Volume3DState.SlicesFromWorkVolume);
  EXPECT_FALSE(Volume3DState.Volume3DWork.Empty());
  EXPECT_EQ(Volume3DState.Volume3DProcessingMode[1], 0);
  EXPECT_FALSE(w->Second3DFile->isChecked());
  QTest::mouseClick(w->ShowTimeSliceInAddition, Qt::LeftButton);
  EXPECT_EQ(Count(kEnvelopeSlicesOnlyMessage), 1);
  EXPECT_FALSE(w->ShowTimeSliceInAddition->isChecked());
}

TEST_F(Kor3DCommandsTest, NextOnTheLastPartReadsItAgain) {
  Read3DHooks.ChooseSize = [](std::int32_t, std::int32_t, std::int32_t) { return T3DSizeChoice::Subdivide; };
  T3DFile f;
  f.Lines = {2100};
  f.Samples = 2;
  Open(File(f));
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  ASSERT_EQ(Volume3DState.SubdivisionCount, 2);
  EXPECT_TRUE(w->SpeedButton22->isEnabled());
  EXPECT_EQ(w->SpeedButton22->text(), "next 1 of 2");
  QTest::mouseClick(w->SpeedButton22, Qt::LeftButton);
  EXPECT_EQ(w->SpeedButton22->text(), "next 2 of 2");
  EXPECT_EQ(w->SpeedButton23->text(), "pred 2 of 2");
  // The second part starts at trace 1051 of the line: sample 1 = 100 + 10 t + 1.
  EXPECT_EQ(Volume3DState.Volume3D.At(1, 1, 1), static_cast<std::int16_t>(std::min(32767, 100 + 10 * 1051 + 1)));
  QTest::mouseClick(w->SpeedButton22, Qt::LeftButton);
  EXPECT_EQ(Volume3DState.SubdivisionPart, 2);
  EXPECT_EQ(w->SpeedButton22->text(), "next 2 of 2");
  EXPECT_EQ(w->SubdivisionReads, 2);
  QTest::mouseClick(w->SpeedButton23, Qt::LeftButton);
  EXPECT_EQ(Volume3DState.SubdivisionPart, 1);
}

// The amplitude under the cursor against numpy's reading of the file.
TEST_F(Kor3DCommandsTest, TheAmplitudeUnderTheCursorIsTheFilesSample) {
  T3DFile f;
  f.Lines = std::vector<int>(4, 6);
  f.Samples = 8;
  f.Sample = [](int l, int t, int k) { return static_cast<float>((l * 37 + t * 11 + k * 5) % 101 - 50); };
  const std::string name = File(f);
  const std::string script = (env.dir.path() / "read.py").string();
  testsupport::WriteText(script, "import numpy as np\n"
                                 "ns = 8\n"
                                 "rec = np.dtype([('head', 'V154'), ('s', '<f4', (ns + 1,))])\n"
                                 "r = np.fromfile('" + name + "', dtype=rec)\n"
                                 "print(' '.join(str(int(x)) for x in r['s'][:, 1:].ravel()))\n");
  const std::vector<double> samples = Numbers(RunPythonScript(script)); // [line][trace][sample]
  if (samples.empty() && !PythonHas("numpy", env.dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  ASSERT_EQ(samples.size(), 4u * 6 * 8);
  Show();
  Open(name);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  w->ShowAmplitudes->setChecked(true);
  QTest::keyClick(w->TrackBar2, Qt::Key_Right); // x-cut 2: trace 2 of every line
  const auto& g = Cursor3DGeometry;
  int checked = 0;
  for (const QPoint p : {QPoint(g.BoxDataLeft[1] + 5, g.BoxDataTop[1] + 5), QPoint(g.BoxDataLeft[1] + 60, g.BoxDataTop[1] + 40),
                         QPoint(g.BoxDataLeft[1] + 150, g.BoxDataTop[1] + 100)}) {
    Move(1, p);
    const int line = Cursor3D.CursorColumnIndex, sample = Cursor3D.CursorRowIndex;
    if (line < 1 || line > 4 || sample < 1 || sample > 8) continue;
    const double expected = samples[static_cast<std::size_t>(((line - 1) * 6 + 1) * 8 + sample - 1)];
    EXPECT_EQ(Line(w->ShowCoordinates, 2).toStdString(), "A: " + platform::FormatFixed(expected, 8, 1))
        << "line " << line << " sample " << sample;
    ++checked;
  }
  EXPECT_GE(checked, 2);
  // Without "&Amplitudes" the line stays blank.
  w->ShowAmplitudes->setChecked(false);
  Move(1, QPoint(g.BoxDataLeft[1] + 6, g.BoxDataTop[1] + 6));
  EXPECT_EQ(Line(w->ShowCoordinates, 2), " ");
  EXPECT_TRUE(Line(w->ShowCoordinates, 0).startsWith("x: "));
}

TEST_F(Kor3DCommandsTest, TheLargeCrossFollowsEveryPlotDelayMove) {
  Show();
  Open(File());
  w->LargeCross->trigger();
  EXPECT_TRUE(w->LargeCross->isChecked());
  EXPECT_FALSE(w->Arrow1->isChecked());
  w->Image3DMouseMoveCount = 0;
  for (int i = 0; i < 4; ++i) Move(1, QPoint(20 + 3 * i, 30));
  EXPECT_EQ(w->LargeCrossDrawCount, 2);
}

TEST_F(Kor3DCommandsTest, AZoomRectangleDraggedRightToLeftZoomsToIt) {
  T3DFile f;
  f.Lines = std::vector<int>(6, 20);
  f.Samples = 20;
  Show();
  Open(File(f));
  const int width = w->Images[1].Width(), height = w->Images[1].Height();
  const auto saved = Settings.MaxBitmapPixels;
  Settings.MaxBitmapPixels = 400000000;
  // A zero-size rectangle only disarms.
  QTest::mouseClick(w->SpeedButton11, Qt::LeftButton);
  EXPECT_TRUE(View3D.ManualZoomArmed);
  QTest::mousePress(Box(1), Qt::LeftButton, {}, QPoint(100, 80));
  QTest::mouseRelease(Box(1), Qt::LeftButton, {}, QPoint(100, 80));
  EXPECT_FALSE(View3D.ManualZoomArmed);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1.0f);
  // Right to left and bottom to top.
  w->ManualZoom1->trigger();
  QTest::mousePress(Box(1), Qt::LeftButton, {}, QPoint(200, 150));
  Move(1, QPoint(150, 120));
  Move(1, QPoint(100, 100));
  QTest::mouseRelease(Box(1), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_FALSE(View3D.ManualZoomArmed);
  EXPECT_NEAR(PlotSettings.ZoomX, width / 100.0, 1e-4);
  EXPECT_NEAR(PlotSettings.ZoomY, height / 50.0, 1e-4);
  EXPECT_EQ(Count(kZoomRangeTooSmallMessage), 0);
  // Beyond the largest bitmap the range is enlarged with the message.
  Settings.MaxBitmapPixels = 200000;
  w->Reset1->trigger();
  w->ManualZoom1->trigger();
  QTest::mousePress(Box(1), Qt::LeftButton, {}, QPoint(100, 100));
  Move(1, QPoint(104, 103));
  QTest::mouseRelease(Box(1), Qt::LeftButton, {}, QPoint(104, 103));
  Settings.MaxBitmapPixels = saved;
  EXPECT_EQ(Count(kZoomRangeTooSmallMessage), 1);
  EXPECT_LT(PlotSettings.ZoomX, width / 4.0);
}

TEST_F(Kor3DCommandsTest, XyzClicksPositionTheCutsAndTheRightButtonPicks) {
  T3DFile f;
  f.Lines = std::vector<int>(5, 8);
  f.Samples = 10;
  Show();
  Open(File(f));
  QTest::mouseClick(w->SpeedButton25, Qt::LeftButton);
  ASSERT_TRUE(w->SpeedButton25->isChecked());
  QTest::mouseClick(w->SpeedPick, Qt::LeftButton);
  ASSERT_TRUE(w->PickingActive());
  // Box 1 (the y-cut): x along the pixel x axis, time down.
  const auto& g = Cursor3DGeometry;
  const QPoint p(g.BoxDataLeft[1] + 40, g.BoxDataTop[1] + 30);
  QTest::mouseClick(Box(1), Qt::RightButton, {}, p);
  EXPECT_EQ(w->PickPressCount, 1) << "the right button picks in the xyz view";
  const int replots = w->ReplotCount;
  QTest::mouseClick(Box(1), Qt::LeftButton, {}, p);
  EXPECT_EQ(w->PickPressCount, 1) << "the left button positions the cuts";
  const double x = (p.x() - g.BoxDataLeft[1]) * g.WindowUnitsPerPixelX[1] + View3D.BoxXStart[1];
  const double t = (p.y() - g.BoxDataTop[1]) * g.WindowUnitsPerPixelY[1] + View3D.BoxYStart[1];
  EXPECT_EQ(w->XTrackEdit->value(), std::clamp(XYZCutIndex(x, View3D.XYZAxisStartX, View3D.XYZAxisIncrementX), 1, 8));
  EXPECT_EQ(w->ZTrackEdit->value(), std::clamp(XYZCutIndex(t, View3D.XYZAxisStartZ, View3D.XYZAxisIncrementZ), 1, 10));
  EXPECT_GT(w->ReplotCount, replots);
}

TEST_F(Kor3DCommandsTest, KeysStepTheVelocityAndOpenPlotOptionsAndScroll) {
  Open(File());
  PlotOptionsGlobals.AdaptationVelocity = 0.1f;
  QTest::keyClick(w, '<');
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.098f);
  EXPECT_EQ(w->HypEdit1->text(), "0.098");
  // ">" waits for the core adaptation box.
  QTest::keyClick(w, '>');
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.098f);
  w->CoreAdaptations->show();
  QTest::keyClick(w, '>');
  EXPECT_FLOAT_EQ(PlotOptionsGlobals.AdaptationVelocity, 0.098f * 1.02f);
  // F6 back to the scroll mode from the windows.
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDDisplayMode1);
  QTest::keyClick(w, Qt::Key_F6);
  EXPECT_TRUE(View3D.ThreeDDisplayMode2);
  // F2 in the xyz view: the plot options after the message.
  QTest::mouseClick(w->SpeedButton25, Qt::LeftButton);
  ASSERT_TRUE(w->SpeedButton25->isChecked());
  QTest::keyClick(w, Qt::Key_F2);
  EXPECT_EQ(Count("plotoptions menu only available with deactivated xyz-cuts option - option will be automatically "
                  "deactivated"),
            1);
  EXPECT_FALSE(w->SpeedButton25->isChecked());
  EXPECT_FALSE(PlotOptionsGlobals.PlotOptionsFrom3DWindow);
}

TEST_F(Kor3DCommandsTest, CoreAdaptationChangesTheHitLayerOrAll) {
  Open(File());
  CoreTables = TCoreTableGlobals{};
  auto& cores = CoreTables.CoreTable;
  cores[0].CoreLayerCount = 2;
  cores[2].CoreLayerCount = 3;
  cores[2].LayerVelocity = {0.1f, 0.1f, 0.1f};
  // Core 3, layer 2.
  w->HitCoreLayer = 3;
  w->HitCoreIndex = 2;
  w->CoreAdaptations->show();
  QTest::keyClicks(w->HypEdit1, "0.12");
  EXPECT_FLOAT_EQ(cores[2].LayerVelocity[1], 0.12f);
  EXPECT_FLOAT_EQ(cores[2].LayerVelocity[0], 0.1f);
  EXPECT_FLOAT_EQ(cores[0].LayerVelocity[1], 0.0f);
  // "change all" with 0 or "-" changes nothing, then every layer of every core.
  w->CoreAdaptationChangeAll->setChecked(true);
  for (const char* text : {"0", "-"}) {
    w->HypEdit1->clear();
    QTest::keyClicks(w->HypEdit1, text);
    EXPECT_FLOAT_EQ(cores[2].LayerVelocity[0], 0.1f) << text;
  }
  w->HypEdit1->clear();
  QTest::keyClicks(w->HypEdit1, "0.2");
  EXPECT_FLOAT_EQ(cores[0].LayerVelocity[1], 0.2f);
  EXPECT_FLOAT_EQ(cores[2].LayerVelocity[2], 0.2f);
  EXPECT_FLOAT_EQ(cores[0].LayerVelocity[2], 0.0f);
  // A velocity that is no number is reported; the plot velocity stays.
  Settings.PlotVelocity = 0.1f;
  w->VelocityEdit->clear();
  QTest::keyClicks(w->VelocityEdit, "a");
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.1f);
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
  w->VelocityEdit->clear();
  QTest::keyClicks(w->VelocityEdit, "0.08");
  EXPECT_FLOAT_EQ(Settings.PlotVelocity, 0.08f);
}

TEST_F(Kor3DCommandsTest, MenuCommandsOfTheWindow) {
  // No file: no header editor.
  w->FileHeader1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "no 3D file loaded");
  QTest::mouseClick(w->SpeedButton14, Qt::LeftButton);
  EXPECT_EQ(Count("no 3D file loaded"), 2);
  // The magnifier from the menu toggles its button.
  w->MagnifyingGlass1->trigger();
  EXPECT_TRUE(w->StatGlassButton->isChecked());
  EXPECT_TRUE(w->MagnifierActive);
  ASSERT_TRUE(Windows.DataZoomForm);
  EXPECT_TRUE(Windows.DataZoomForm->isVisible());
  w->MagnifyingGlass1->trigger();
  EXPECT_FALSE(w->StatGlassButton->isChecked());
  EXPECT_FALSE(Windows.DataZoomForm->isVisible());
  // The window magnifier (only in the windows mode): twice the window at a
  // zoom size of 0.5.
  EXPECT_FALSE(w->StatGlassWinButton->isEnabled());
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  ASSERT_TRUE(w->StatGlassWinButton->isEnabled());
  StartupState.ZoomWindowSize = 0.5f;
  View3D.WindowWidth = 120;
  View3D.WindowHeight = 90;
  QTest::mouseClick(w->StatGlassWinButton, Qt::LeftButton);
  EXPECT_EQ(Windows.DataZoomForm->Image1->Image().Width(), 240);
  EXPECT_EQ(Windows.DataZoomForm->Image1->Image().Height(), 180);
  EXPECT_FLOAT_EQ(w->WindowMagnifierZoom, 0.5f);
  QTest::mouseClick(w->StatGlassWinButton, Qt::LeftButton);
  // The cursor items: one checked.
  w->Cross1->trigger();
  EXPECT_TRUE(w->Cross1->isChecked());
  EXPECT_FALSE(w->Arrow1->isChecked());
  EXPECT_EQ(w->cursor().shape(), Qt::CrossCursor);
  // The web map without a key closes again; closing it gives the plot
  // options back as they were.
  Settings.GpsMapApiKey.clear();
  PlotSettings.FlipYAxis = true;
  PlotSettings.ShowAxis = true;
  w->gpsmap3D->trigger();
  EXPECT_FALSE(w->gpsmap3D->isChecked());
  w->gpsmap3D->setChecked(true);
  w->gpsmap3D->trigger();
  EXPECT_TRUE(PlotSettings.FlipYAxis);
  EXPECT_TRUE(PlotSettings.ShowAxis);
  // The import entries.
  w->Import3DFile->trigger();
  EXPECT_EQ(StartupState.ImportCaller, 1);
  EXPECT_EQ(StartupState.ConversionSequence, "combine lines/shots");
  w->Import2DLines->trigger();
  EXPECT_EQ(StartupState.ImportCaller, 2);
  EXPECT_EQ(StartupState.ConversionSequence, "no");
  if (Windows.DataImport) Windows.DataImport->close();
}

TEST_F(Kor3DCommandsTest, ScanToolAndFixedArrayViewerRunModallyAndComeBack) {
  bool scanShown = false;
  Dialogs::QueueModal("Kor3DScanForm", [&scanShown] {
    scanShown = Windows.Kor3DScanForm != nullptr;
    return int(platform::mrOk);
  });
  w->EnterScan3D->trigger();
  EXPECT_TRUE(scanShown);
  EXPECT_FALSE(Windows.Kor3DScanForm);
  EXPECT_EQ(View3D.LastActivatedWindow, 40);
  Dialogs::QueueModal("FixedArray3D_Form", [] { return int(platform::mrOk); });
  w->enter3DFixedArray->trigger();
  EXPECT_EQ(Dialogs::ModalsRun().back(), "FixedArray3D_Form");
  // The fast cube display opens and closes the cube window.
  w->N3Dcube1->trigger();
  EXPECT_TRUE(w->N3Dcube1->isChecked());
  w->N3Dcube1->trigger();
  EXPECT_FALSE(w->N3Dcube1->isChecked());
}

} // namespace

namespace {

// A 2D line of `traces` traces starting at `start` on the cross coordinate `cross`.
std::string WriteLine(const std::string& folder, const std::string& name, int traces, double start, double cross) {
  testsupport::TSyntheticProfile p;
  p.Folder = folder;
  p.Name = name;
  p.Traces = traces;
  p.Samples = 16;
  p.TraceIncrement = 1;
  p.Parameters = [&] {
    SetProfileCoordinateRange(start, start + traces - 1);
    SetConstantCoordinateRange(cross, cross);
  };
  return testsupport::WriteSyntheticProfile(p);
}

// A pick file for `line` with one pick per trace at `time`, drawn in `colour`.
std::string WriteLinePicks(const std::string& name, const std::string& line, int traces, double start, double time,
                           std::uint32_t colour) {
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  ClearPickSet(set, count);
  StoreShortString(set.LineGraphHeader.CorrDataFileName, 20, line);
  set.LineGraphHeader.PickColor = colour;
  for (int t = 1; t <= traces; ++t) {
    TPickRecord p{};
    p.Distance = start + (t - 1);
    p.Time = time;
    p.TraceNo = t;
    AppendPick(set, count, p);
  }
  bool error = false;
  WritePickFile(count, set, error, name);
  EXPECT_FALSE(error) << name;
  return PickFilePath(name, false);
}

TEST_F(Kor3DCommandsTest, PickFilesAreDrawnOverTheTwoDLinesTheyBelongTo) {
  Show();
  const std::string folder = (env.dir.path() / "ROHDATA").string();
  std::filesystem::create_directories(env.dir.path() / "LINEDATA");
  // One bright sample row (sample 10, time 9 ms) in lines of otherwise zero.
  const auto line = [&](const std::string& name, int traces, double start) {
    testsupport::TSyntheticProfile p;
    p.Folder = folder;
    p.Name = name;
    p.Traces = traces;
    p.Samples = 16;
    p.TraceIncrement = 1;
    p.Sample = [](int, int i) { return i == 10 ? 30000.f : 0.f; };
    p.Parameters = [&] { SetProfileCoordinateRange(start, start + traces - 1); };
    return testsupport::WriteSyntheticProfile(p);
  };
  const std::string a = line("LA.DAT", 8, 0), b = line("LB.DAT", 6, 5);
  constexpr std::uint32_t kGreen = 0x00FF00, kRed = 0x0000FF;
  const std::string pa = WriteLinePicks("LA", "LA.DAT", 8, 0, 9.0, kGreen);
  const std::string pb = WriteLinePicks("LB", "LB.DAT", 6, 5, 9.0, kRed);
  const std::string other = WriteLinePicks("LX", "LX.DAT", 8, 0, 3.0, kRed);
  Answer({a, b});
  w->rohdata3->trigger();
  ASSERT_EQ(w->Chosen2DFileCount, 2);
  const auto rowsOf = [this](std::uint32_t colour) {
    std::set<int> rows;
    const TImage& image = w->Images[1];
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (image.Canvas().Pixel(x, y) == colour) rows.insert(y);
    return rows;
  };
  // Where the line draws its bright row, at the middle of the data.
  const TImage& image = w->Images[1];
  const int midX = image.Width() / 2;
  std::set<int> reflector;
  int top = -1;
  for (int y = 0; y < image.Height(); ++y) {
    const TColor c = image.Canvas().Pixel(midX, y);
    if (top < 0 && c != image.Canvas().Pixel(midX, 0)) top = y;
  }
  ASSERT_GE(top, 0);
  const TColor zero = image.Canvas().Pixel(midX, top + 1);
  for (int y = top + 1; y < image.Height(); ++y) {
    const TColor c = image.Canvas().Pixel(midX, y);
    if (c != zero && c != image.Canvas().Pixel(midX, 0)) reflector.insert(y);
  }
  ASSERT_FALSE(reflector.empty());
  EXPECT_TRUE(rowsOf(kGreen).empty());
  // Ticked: the chosen files, their folder and their bare names.
  Answer({pa, pb, other});
  w->Picks1->trigger();
  EXPECT_TRUE(w->Picks1->isChecked());
  EXPECT_EQ(w->OpenDialogTitle, "multi file choice");
  EXPECT_EQ(w->OpenDialogFilter, "pick data (*.PCK,*.TRV)|*.PCK;*.TRV");
  EXPECT_EQ(w->OpenDialogFolder, Settings.ProjectDirectory + "/LINEDATA/");
  EXPECT_EQ(w->PickOverlayFileCount, 3);
  EXPECT_EQ(w->PickOverlayDirectory, (env.dir.path() / "LINEDATA").string());
  auto* list = w->findChild<QListWidget*>("ListBox1");
  ASSERT_TRUE(list);
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  EXPECT_EQ(names, (QStringList{"LA.PCK", "LB.PCK", "LX.PCK"}));
  // Line LA shows its own picks on its reflector, none of LB's or LX's.
  const std::set<int> green = rowsOf(kGreen);
  ASSERT_FALSE(green.empty());
  for (int y : green) EXPECT_TRUE(reflector.count(y)) << y;
  EXPECT_TRUE(rowsOf(kRed).empty());
  // The next line shows LB's picks.
  w->TrackBar2->setFocus();
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_TRUE(w->Image1Info->text().contains("LB.DAT"));
  EXPECT_TRUE(rowsOf(kGreen).empty());
  EXPECT_FALSE(rowsOf(kRed).empty());
  // Unticked: no picks any more; a cancelled choice keeps the item ticked
  // without files.
  w->Picks1->trigger();
  EXPECT_FALSE(w->Picks1->isChecked());
  EXPECT_EQ(w->PickOverlayFileCount, 0);
  EXPECT_TRUE(rowsOf(kRed).empty());
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  w->Picks1->trigger();
  EXPECT_TRUE(w->Picks1->isChecked());
  EXPECT_EQ(w->PickOverlayFileCount, 0);
  // Over a volume in memory the item only goes off; lines loaded after it
  // show no picks until it is ticked again.
  w->Picks1->trigger();
  Answer({pa});
  w->Picks1->trigger();
  ASSERT_EQ(w->PickOverlayFileCount, 1);
  Open(File());
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  w->OpenDialogTitle.clear();
  w->Picks1->trigger();
  EXPECT_FALSE(w->Picks1->isChecked());
  w->Picks1->trigger();
  EXPECT_FALSE(w->Picks1->isChecked());
  EXPECT_TRUE(w->OpenDialogTitle.empty());
  Answer({a, b});
  w->rohdata3->trigger();
  ASSERT_EQ(w->Chosen2DFileCount, 2);
  EXPECT_TRUE(rowsOf(kGreen).empty());
}

TEST_F(Kor3DCommandsTest, TwoDLinesAreShownScrolledInWindowsAndSorted) {
  Show();
  const std::string folder = (env.dir.path() / "ROHDATA").string();
  const std::string a = WriteLine(folder, "LA.DAT", 4, 0, 30);
  const std::string b = WriteLine(folder, "LB.DAT", 6, 5, 10);
  const std::string c = WriteLine(folder, "LC.DAT", 5, 2, 20);
  Answer({c, a, b});
  const std::int32_t replots = w->ReplotCount;
  w->rohdata3->trigger();
  ASSERT_EQ(w->Chosen2DFileCount, 3);
  EXPECT_EQ(w->ChosenLineFileNames, (std::vector<std::string>{a, b, c}));
  // A cut holds the longest line; the scroll axis counts the lines.
  EXPECT_EQ(View3D.CutCount, 3);
  EXPECT_EQ(View3D.CutWidthPoints, 4); // the shown line's own traces after its replot
  EXPECT_EQ(Volume3DState.Volume3DSizeX, 6);
  EXPECT_EQ(w->TrackBar2->minimum(), 1);
  EXPECT_EQ(w->TrackBar2->maximum(), 3);
  // The scroll presentation draws the line of the bar from its file.
  EXPECT_GT(w->ReplotCount, replots);
  EXPECT_TRUE(w->Image1Info->text().endsWith("LA.DAT / traces: 4 / samples: 16")) << w->Image1Info->text().toStdString();
  EXPECT_GT(w->Images[1].Width(), 1);
  w->TrackBar2->setFocus();
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_TRUE(w->Image1Info->text().endsWith("LB.DAT / traces: 6 / samples: 16")) << w->Image1Info->text().toStdString();
  EXPECT_DOUBLE_EQ(View3D.BoxXStart[1], 5 - 0.5);
  EXPECT_DOUBLE_EQ(View3D.BoxXEnd[1], 5 - 0.5 + 6);
  // The order: by the cross coordinate, by the profile start, by name.
  ASSERT_TRUE(w->SortGroup2->isVisibleTo(w));
  ClickNearLeft(w->SortGroup2Buttons->button(1));
  EXPECT_EQ(w->ChosenLineFileNames, (std::vector<std::string>{b, c, a}));
  ClickNearLeft(w->SortGroup2Buttons->button(2));
  EXPECT_EQ(w->ChosenLineFileNames, (std::vector<std::string>{a, c, b}));
  ClickNearLeft(w->SortGroup2Buttons->button(0));
  EXPECT_EQ(w->ChosenLineFileNames, (std::vector<std::string>{a, b, c}));
  // A new choice takes the order that is set.
  ClickNearLeft(w->SortGroup2Buttons->button(1));
  Answer({a, b, c});
  QTest::mouseClick(w->SpeedButton18, Qt::LeftButton);
  EXPECT_EQ(w->ChosenLineFileNames, (std::vector<std::string>{b, c, a}));
  // Windows: one window per line, each drawn.
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(View3D.WindowCount, 3);
  for (int n = 1; n <= 3; ++n) EXPECT_GT(View3D.WindowRects[n].Right - View3D.WindowRects[n].Left, 0) << n;
  EXPECT_EQ(w->LastCutNumber[1], 3);
  // With a volume in memory the line order goes.
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  Open(File());
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  EXPECT_FALSE(w->SortGroup2->isVisibleTo(w));
}

TEST_F(Kor3DCommandsTest, TheScanToolsFileIsTakenOverWithItsEnvelopeSlices) {
  const std::string made = File();
  T3DFile envelope;
  envelope.Name = "ENV.DAT";
  const std::string env2 = File(envelope);
  for (const bool withEnvelopeFile : {false, true}) {
    SCOPED_TRACE(withEnvelopeFile);
    Volume3DState.Volume3DInRam[0] = false;
    Dialogs::QueueModal("Kor3DScanForm", [&] {
      // What a run of the tool leaves behind.
      Header.DataFileNames[1] = made;
      Header.DataFileNames[2] = withEnvelopeFile ? env2 : "";
      Volume3DState.ScanToolVolumeLoaded = withEnvelopeFile;
      return int(platform::mrOk);
    });
    w->EnterScan3D->trigger();
    ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
    EXPECT_EQ(Volume3DState.Volume3DFileName[1], made);
    EXPECT_FALSE(Volume3DState.Volume3D.Empty());
    EXPECT_TRUE(Volume3DState.SlicesFromWorkVolume);
    EXPECT_FALSE(Volume3DState.Volume3DWork.Empty());
    EXPECT_EQ(Volume3DState.Volume3DFileName[2], withEnvelopeFile ? env2 : made);
    EXPECT_EQ(Volume3DState.Volume3DProcessingMode[2], withEnvelopeFile ? 0 : 2);
    EXPECT_FALSE(w->Second3DFile->isChecked());
    EXPECT_FALSE(w->ScrollBoxes[2]->isVisibleTo(w));
  }
  // Once a volume is shown, coming back from the tool keeps it.
  const std::int32_t replots = w->ReplotCount;
  Dialogs::QueueModal("Kor3DScanForm", [] { return int(platform::mrOk); });
  Header.DataFileNames[1] = env2;
  w->EnterScan3D->trigger();
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], made);
  EXPECT_EQ(w->ReplotCount, replots);
}

TEST_F(Kor3DCommandsTest, ClosingTakesTheWebMapAndTheCubeViewAlong) {
  Show();
  Open(File());
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  w->N3Dcube1->trigger();
  ASSERT_TRUE(TCube3DForm::Instance());
  ASSERT_TRUE(Windows.GPSMapForm);
  // The map open from here, its slices wanting an upward y axis.
  PlotSettings.FlipYAxis = false;
  w->SavedFlipYAxis = false;
  w->gpsmap3D->setChecked(true);
  Windows.GPSMapForm->show();
  PlotSettings.FlipYAxis = true;
  w->close();
  EXPECT_FALSE(Windows.Kor3DAnalysis);
  EXPECT_FALSE(Windows.GPSMapForm->isVisible());
  EXPECT_FALSE(PlotSettings.FlipYAxis);
  EXPECT_TRUE(!TCube3DForm::Instance() || !TCube3DForm::Instance()->isVisible());
  EXPECT_FALSE(Windows.KorvexWin->Button3Ddatainterpretation->isChecked());
}

TEST_F(Kor3DCommandsTest, TheExactMapViewPaintsEverySlicePointButZero) {
  Show();
  T3DFile f;
  f.Lines = {3, 3, 3};
  f.Samples = 2;
  f.TraceIncrement = 0.001f;
  f.LineIncrement = 0.001f;
  f.ProfileStart = 10;
  f.CrossStart = 50;
  f.Sample = [](int l, int t, int k) { return l == 2 && t == 2 ? 0.0f : static_cast<float>(100 * l + t + k); };
  Open(File(f));
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  PlotOptionsGlobals.FlipYAxisOnlyTimeSlices = true;
  Settings.GpsMapApiKey = "test";
  TGPSMapForm* map = Windows.GPSMapForm;
  ASSERT_TRUE(map);
  w->gpsmap3D->trigger();
  ASSERT_TRUE(w->gpsmap3D->isChecked()) << Dialogs::LastText();
  double lat = 0, lon = 0;
  GenerateLatLonCoordinates(10.001, 50.001, lon, lat);
  map->WebGMaps1->SetZoom(15);
  map->WebGMaps1->PanTo({lat, lon});
  map->ShowSlices->click();
  map->ExactView->click();
  map->ViewOn3D->click();
  QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDSlicesMode);
  EXPECT_EQ(w->GpsSlicePointsPainted, 8);
  EXPECT_TRUE(map->UseBitmapImage->isChecked());
  // The map in box 2.
  EXPECT_EQ(w->Images[2].Width(), map->Image1->Picture.width());
  w->gpsmap3D->trigger();
  EXPECT_FALSE(map->isVisible());
}

// The pixel of cut coordinates (h, v) in window 1 as the replot drew it.
QPoint CutPixel(double h, double v) {
  std::int32_t x = 0, y = 0;
  CutAxesToPixel(1, h, v, x, y);
  return {x, y};
}

TEST_F(Kor3DCommandsTest, CoresLieInTheirCutAndAPressChoosesTheLayerToAdapt) {
  OpenVolume(5, 8, 20);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
  // One core of two layers in the y-cut of line 3 (y = 4), at x = 3.
  CoreTables = TCoreTableGlobals{};
  TCoreRecord& core = CoreTables.CoreTable[0];
  core.CoreName = "CORE1";
  core.CorePosition = 3;
  core.CoreY = 4;
  core.CoreLayerCount = 2;
  // Thin enough that both layers end within the 20 samples shown.
  core.LayerThickness = {0.0002f, 0.0003f};
  core.LayerVelocity = {0.1f, 0.2f};
  std::filesystem::create_directories(env.dir.path() / "ASCII");
  const std::string cores = (env.dir.path() / "ASCII" / "TWO.cor").string();
  ASSERT_TRUE(WriteCoreFile(cores));
  CoreTables = TCoreTableGlobals{};
  Answer({cores});
  w->Coredata1->trigger();
  ASSERT_TRUE(w->Coredata1->isChecked());
  ASSERT_EQ(CoreTables.CoreTable[0].CoreLayerCount, 2);
  EXPECT_TRUE(w->CoreAdaptations->isVisible());
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  ASSERT_EQ(w->LastCutNumber[1], 3);
  const std::vector<TCoreLayerBar> bars = CoreLayerBars(Header.TimeAxisIsTime);
  ASSERT_EQ(bars.size(), 2u);
  ASSERT_GT(bars[1].Top, 0);
  ASSERT_LT(bars[1].Bottom, 19) << bars[1].Top;
  // The bar of layer 2 is drawn in its colour at the core's position.
  const QPoint second = CutPixel(3, (bars[1].Top + bars[1].Bottom) / 2);
  EXPECT_EQ(w->Images[1].Canvas().Pixel(second.x(), second.y()), bars[1].Colour);
  // A press on it chooses core 1, layer 2, whose velocity is shown.
  QTest::mouseClick(Box(1), Qt::LeftButton, {}, second);
  EXPECT_EQ(w->HitCoreLayer, 1);
  EXPECT_EQ(w->HitCoreIndex, 2);
  EXPECT_EQ(w->HypEdit1->text(), "0.2");
  // The adaptation velocity typed goes into that layer only.
  w->HypEdit1->clear();
  QTest::keyClicks(w->HypEdit1, "0.25");
  EXPECT_FLOAT_EQ(CoreTables.CoreTable[0].LayerVelocity[1], 0.25f);
  EXPECT_FLOAT_EQ(CoreTables.CoreTable[0].LayerVelocity[0], 0.1f);
  // A press beside the core chooses none.
  QTest::mouseClick(Box(1), Qt::LeftButton, {}, CutPixel(6, (bars[1].Top + bars[1].Bottom) / 2));
  EXPECT_EQ(w->HitCoreLayer, 0);
  // The core of line 3 is not in the cut of line 5.
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_NE(w->Images[1].Canvas().Pixel(second.x(), second.y()), bars[1].Colour);
}

TEST_F(Kor3DCommandsTest, ModelContoursAndSymbolsLieOverTheSlices) {
  OpenVolume(6, 10, 6, 1);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  // A model whose layer 1 runs along y = 2 from x = 1 to x = 8.
  auto model = std::make_unique<TModelRecord>();
  model->XMin = 0, model->XMax = 9, model->ZMax = 5;
  model->Layers[1].Count = 2;
  model->Layers[1].Points[0].X = 1, model->Layers[1].Points[0].Z = 2;
  model->Layers[1].Points[1].X = 8, model->Layers[1].Points[1].Z = 2;
  std::filesystem::create_directories(env.dir.path() / "model");
  const std::string name = (env.dir.path() / "model" / "LINE.MOD").string();
  ASSERT_TRUE(SaveModelFile(name, *model, TFDParameterRecord{}, false));
  Settings.SymbolFont.Color = 0x00FF00;
  const QPoint onLine = CutPixel(4.5, 2);
  const TColor plain = w->Images[1].Canvas().Pixel(onLine.x(), onLine.y());
  ASSERT_NE(plain, TColor{0x00FF00});
  // Cancelled: nothing shown; without a volume the item stays off.
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  w->modelcontoursprimaryfile1->trigger();
  EXPECT_FALSE(w->modelsurfaces1->isChecked());
  EXPECT_FALSE(w->modelcontoursprimaryfile1->isChecked());
  Answer({name});
  w->modelcontoursprimaryfile1->trigger();
  EXPECT_EQ(w->OpenDialogFolder, Settings.ProjectDirectory + "/model/");
  EXPECT_TRUE(w->modelsurfaces1->isChecked());
  EXPECT_TRUE(w->modelcontoursprimaryfile1->isChecked());
  EXPECT_EQ(w->Images[1].Canvas().Pixel(onLine.x(), onLine.y()), TColor{0x00FF00});
  // Off again at the next click.
  w->modelcontoursprimaryfile1->trigger();
  EXPECT_FALSE(w->modelsurfaces1->isChecked());
  EXPECT_EQ(w->Images[1].Canvas().Pixel(onLine.x(), onLine.y()), plain);
  // "secondary file" first puts the model onto both files.
  Answer({name});
  w->modelcontourssecondaryfile1->trigger();
  EXPECT_TRUE(w->modelcontourssecondaryfile1->isChecked());
  EXPECT_TRUE(w->modelsurfaces1->isChecked());
  EXPECT_TRUE(w->modelcontoursprimaryfile1->isChecked());
  EXPECT_EQ(w->ModelData, w->SecondModelData);
  EXPECT_EQ(w->Images[1].Canvas().Pixel(onLine.x(), onLine.y()), TColor{0x00FF00});

  // A symbol file's polyline along y = 4.
  std::filesystem::create_directories(env.dir.path() / "ASCII");
  const std::string symbols = env.File("ASCII/marks.sym");
  testsupport::WriteText(symbols, "1\n1 4\n8 4\n**\n");
  Answer({symbols});
  w->symbols1->trigger();
  ASSERT_TRUE(w->symbols1->isChecked());
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  // The row of the polyline from x = 2 to 7, with and without the symbols.
  const QPoint from = CutPixel(2, 4), to = CutPixel(7, 4);
  ASSERT_GT(to.x() - from.x(), 10);
  const auto row = [&] {
    std::vector<TColor> r;
    for (int x = from.x(); x <= to.x(); ++x) r.push_back(w->Images[1].Canvas().Pixel(x, from.y()));
    return r;
  };
  const std::vector<TColor> marked = row();
  w->symbols1->trigger();
  EXPECT_FALSE(w->symbols1->isChecked());
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  const std::vector<TColor> plainRow = row();
  // The line is one colour of its pen where the cut has many.
  EXPECT_EQ(std::set<TColor>(marked.begin(), marked.end()).size(), 1u);
  EXPECT_GT(std::set<TColor>(plainRow.begin(), plainRow.end()).size(), 1u);
}

TEST_F(Kor3DCommandsTest, SlicesInAdditionFollowTheCursorOfTheScrolledCut) {
  CompanionOf(w->SpeedButton1);
  if (HasFatalFailure()) return;
  const int position = w->TrackBar2->value();
  const TView3DState before = View3D;
  const QString memo = w->ScrollMemo->toPlainText();
  // The cursor at sample 7 of x-cut 2, y = 5: every second move (plot
  // delay 2) box 2 shows time slice 7 with a cross at (x, y) of the cursor.
  const QPoint at = CutPixel(5, 6);
  const std::int32_t drawn = w->CompanionCutCount;
  // Box 2 shows slice 7 of the envelope volume; box 1 is drawn again after
  // it at its own cut, so the cut buffer holds box 1's cut once more.
  const auto box1Cut = [] {
    std::vector<std::int32_t> cut;
    for (int h = 1; h <= View3D.CutWidthPoints; ++h)
      for (int v = 1; v <= View3D.CutHeightPoints; ++v) cut.push_back(CutBuffer.At(h, v));
    return cut;
  };
  const std::vector<std::int32_t> shownCut = box1Cut();
  const std::int32_t box1Replots = w->ReplotCount;
  for (int i = 0; i < 4; ++i) Move(1, at + QPoint(i % 2, 0));
  EXPECT_EQ(w->CompanionCutCount - drawn, 2);
  EXPECT_EQ(Cursor3D.Current3DSampleNumber, 7);
  EXPECT_EQ(w->LastCutNumber[2], 7);
  EXPECT_EQ(w->ReplotCount - box1Replots, 2);
  EXPECT_EQ(box1Cut(), shownCut);
  EXPECT_EQ(w->Images[2].Canvas().Pixel(w->CompanionCrossPixel.x(), w->CompanionCrossPixel.y()), TColor{clBlack});
  // Box 1 keeps its cut, view and read-out.
  EXPECT_EQ(w->TrackBar2->value(), position);
  EXPECT_TRUE(View3D.ThreeDXCutsMode);
  EXPECT_EQ(View3D.BoxXStart[1], before.BoxXStart[1]);
  EXPECT_EQ(View3D.ScrollStart, before.ScrollStart);
  EXPECT_EQ(View3D.CutCount, before.CutCount);
  EXPECT_EQ(w->ScrollMemo->toPlainText(), memo);
  // A step of the track bar draws the companion again at the last cursor.
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_EQ(w->CompanionCutCount - drawn, 3);
  EXPECT_EQ(w->LastCutNumber[1], position + 1);
  EXPECT_EQ(w->LastCutNumber[2], 7);
}

TEST_F(Kor3DCommandsTest, BesideSlicesThePairOfCutsThroughTheCursorIsShown) {
  CompanionOf(w->SpeedButton3);
  if (HasFatalFailure()) return;
  const int position = w->TrackBar2->value();
  const TView3DState before = View3D;
  for (const bool below : {false, true}) {
    SCOPED_TRACE(below);
    DisplayWindows.HorizontalSplit = below;
    // The cursor over trace 6 of line 3 (x = 5, y = 4) of the slice.
    const QPoint at = CutPixel(5, 4);
    const std::int32_t drawn = w->CompanionCutCount;
    // Every second move (plot delay 2) draws the companion.
    for (int i = 0; i < 2 && w->CompanionCutCount == drawn; ++i) Move(1, at + QPoint(i % 2, 0));
    ASSERT_EQ(w->CompanionCutCount - drawn, 1);
    EXPECT_EQ(Cursor3D.CursorColumnIndex, 6);
    EXPECT_EQ(Cursor3D.CursorRowIndex, 3);
    EXPECT_EQ(Cursor3D.Current3DSampleNumber, Cursor3D.CursorRowIndex);
    // The last window of box 2 holds the x-cut through the cursor's trace;
    // each window marks the cursor, the second beside or below the first.
    EXPECT_EQ(w->LastCutNumber[2], 6);
    const QPoint first = w->CompanionCrossPixels[0], second = w->CompanionCrossPixels[1];
    for (const QPoint& p : {first, second}) {
      ASSERT_TRUE(p.x() >= 0 && p.x() < w->Images[2].Width() && p.y() >= 0 && p.y() < w->Images[2].Height())
          << p.x() << " " << p.y();
      EXPECT_EQ(w->Images[2].Canvas().Pixel(p.x(), p.y()), TColor{clBlack});
    }
    if (below) {
      EXPECT_GT(second.y(), w->Images[2].Height() / 2);
      EXPECT_LT(first.y(), w->Images[2].Height() / 2);
    } else {
      EXPECT_GT(second.x(), w->Images[2].Width() / 2);
      EXPECT_LT(first.x(), w->Images[2].Width() / 2);
    }
    // One scrolled slice in box 1 again, drawn anew at its own cut.
    EXPECT_TRUE(View3D.ThreeDDisplayMode2);
    EXPECT_FALSE(View3D.ThreeDDisplayMode1);
    EXPECT_TRUE(View3D.ThreeDSlicesMode);
    EXPECT_EQ(View3D.WindowRows, 1);
    EXPECT_EQ(View3D.WindowColumns, 1);
    EXPECT_FALSE(View3D.ImageHoldsWindows);
    EXPECT_EQ(PlotSettings.ZoomX, 1.0f);
    EXPECT_EQ(View3D.BoxXStart[1], before.BoxXStart[1]);
    EXPECT_EQ(w->TrackBar2->value(), position);
    EXPECT_EQ(w->LastCutNumber[1], position * View3D.CutStep);
  }
  DisplayWindows.HorizontalSplit = false;
}

TEST_F(Kor3DCommandsTest, TheCubeReadsOutThePointDrawnUnderTheCursor) {
  OpenVolume(4, 6, 8);
  QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  Show();
  const TRect& r = CubeDisplay.CubeImageRect;
  ASSERT_GT(r.Right, r.Left);
  Move(1, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  const QString z = Line(w->ShowCoordinates, 2), a = Line(w->ShowCoordinates, 3);
  ASSERT_TRUE(z.startsWith("z: ")) << z.toStdString();
  ASSERT_TRUE(a.startsWith("A: ")) << a.toStdString();
  // The file's sample at that point: line l at y = 2 (l - 1), trace t at
  // x = t - 1, sample k at time k - 1 holds l 100 + t 10 + k.
  const int t = static_cast<int>(std::lround(Cursor3D.Cursor3DX)) + 1;
  const int l = static_cast<int>(std::lround(Cursor3D.Cursor3DY / 2)) + 1;
  const int k = static_cast<int>(std::lround(Cursor3D.Cursor3DTime)) + 1;
  EXPECT_DOUBLE_EQ(a.mid(3).toDouble(), l * 100 + t * 10 + k) << t << " " << l << " " << k;
  // Beside the cube nothing is read out.
  w->ShowCoordinates->clear();
  Move(1, QPoint(2, 2));
  EXPECT_TRUE(w->ShowCoordinates->toPlainText().isEmpty());
}

} // namespace
