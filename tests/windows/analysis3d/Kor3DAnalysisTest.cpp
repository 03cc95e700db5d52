// The 3D window through its real controls: opened from the main window, a
// 3D file written by numpy opened through "&rawdata" and its cuts compared
// with numpy's slices and means, the windows mode, the view controls, the
// autoscroll and the xyz view.
#include "analysis3d/View3DState.h"
#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"
#include "support/ShellTestSupport.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/CutImageEffects.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/ImageEffectsForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"

#include "windows/exchange/MovieRecordingForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/ImageMouseView.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QMimeData>
#include <QDragMoveEvent>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <set>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

constexpr int kTraces = 7, kLines = 5, kSamples = 9;

class Kor3DAnalysisTest : public Kor3DWindowTest {
protected:
  // The data file written by numpy record by record (154-byte trace header
  // with number, sample count and the line as ensemble number, then the
  // float samples 0..ns); the parameter file by the header writer. The
  // script prints the volume as v[trace][line][sample].
  std::string WriteNumpyFile(const char* direction, const char* across) {
    const std::string name = (env.dir.path() / "ROHDATA" / "NUMPY.DAT").string();
    ResetFileHeaderGlobals();
    Header.DataFormatCode = 3;
    Header.DataType = 3;
    Header.SamplesPerTrace = kSamples;
    Header.TraceCount = Header.HeaderTraceCount = kTraces * kLines;
    Header.TraceIncrement = 0.5f;
    Header.LineIncrement = 1.0f;
    Header.TimeIncrement = 0.1f;
    Header.ProfileDirection = direction;
    Header.ProfileConstantDirection = across;
    SetProfileCoordinateRange(10, 13);
    SetConstantCoordinateRange(20, 24);
    Header.OutputParameterFileName = ParameterFileNameOf(name);
    EXPECT_TRUE(WriteFileHeaderRecord(false));
    ResetFileHeaderGlobals();
    const std::string script = (env.dir.path() / "write.py").string();
    testsupport::WriteText(script,
                           "import numpy as np\n"
                           "nt, nl, ns = " + std::to_string(kTraces) + ", " + std::to_string(kLines) + ", " +
                               std::to_string(kSamples) + "\n"
                           "rng = np.random.default_rng(7)\n"
                           "v = rng.integers(-3000, 3000, size=(nt, nl, ns))\n"
                           "rec = np.dtype([('head', 'V154'), ('s', '<f4', (ns + 1,))])\n"
                           "r = np.zeros(nt * nl, dtype=rec)\n"
                           "head = np.zeros((nt * nl, 154), dtype=np.uint8)\n"
                           "for l in range(nl):\n"
                           "  for t in range(nt):\n"
                           "    n = l * nt + t\n"
                           "    head[n, 0:12] = np.array([n + 1, ns, 0], dtype='<i4').view(np.uint8)\n"
                           "    head[n, 12:16] = np.array([l + 1], dtype='<i4').view(np.uint8)\n"
                           "    r['s'][n, 1:] = v[t, l, :]\n"
                           "r['head'] = head.view('V154').ravel()\n"
                           "r.tofile('" + name + "')\n"
                           "print(' '.join(map(str, v.ravel())))\n");
    numpyVolume = Numbers(RunPythonScript(script));
    return name;
  }
  int V(int t, int l, int k) const { return static_cast<int>(numpyVolume[((t - 1) * kLines + (l - 1)) * kSamples + k - 1]); }
  // numpy's mean over the existing neighbours, truncated toward zero.
  std::string NumpyMeanScript(const std::string& axis, int cut, int smoothing) const {
    std::string values;
    for (double x : numpyVolume) values += std::to_string(static_cast<int>(x)) + ",";
    const int half = smoothing / 2;
    return "import numpy as np\n"
           "v = np.array([" + values + "], dtype=np.int64).reshape(" + std::to_string(kTraces) + ", " +
           std::to_string(kLines) + ", " + std::to_string(kSamples) + ")\n"
           "ax = " + axis + "\n"
           "lo, hi = max(" + std::to_string(cut - half) + ", 1), min(" + std::to_string(cut + half) + ", v.shape[ax])\n"
           "s = np.take(v, range(lo - 1, hi), axis=ax).sum(axis=ax)\n"
           "m = np.trunc(s / (hi - lo + 1)).astype(np.int64)\n"
           "print(' '.join(map(str, m.ravel())))\n";
  }
  // A volume of `lines` lines of `traces` traces and `samples` samples
  // through "&rawdata".
  void OpenVolume(int lines, int traces, int samples) {
    T3DFile f;
    f.Lines = std::vector<int>(static_cast<std::size_t>(lines), traces);
    f.Samples = samples;
    Kor3DWindowTest::OpenVolume(f);
  }
  void Open(const std::string& name) {
    Dialogs::QueueModal("OpenFileDialog1", [this, name] {
      w->OpenDialogFiles = {name};
      return int(platform::mrOk);
    });
    w->rohdata1->trigger();
  }
  // The cut buffer as rows of h across, v down.
  std::vector<double> Buffer(int width, int height) const {
    std::vector<double> out;
    for (int h = 1; h <= width; ++h)
      for (int v = 1; v <= height; ++v) out.push_back(CutBuffer.At(h, v));
    return out;
  }
  void Type(QLineEdit* e, const char* text) {
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
  }

  std::vector<double> numpyVolume;
};

TEST_F(Kor3DAnalysisTest, CutsOfANumpyFileEqualNumpySlicesAndMeans) {
  for (const auto& [direction, across] : {std::pair{"X", "Y"}, std::pair{"Y", "X"}}) {
    SCOPED_TRACE(direction);
    const std::string name = WriteNumpyFile(direction, across);
    if (numpyVolume.empty() && !PythonHas("numpy", env.dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
    ASSERT_EQ(numpyVolume.size(), std::size_t{kTraces * kLines * kSamples}) << "numpy failed";
    Open(name);
    ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
    EXPECT_EQ(w->SpeedButton18->text(), "3D-raw");
    const bool xy = std::string(direction) == "X";
    // x-cuts: along the traces of X lines, along the lines of Y lines.
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    EXPECT_EQ(w->LastCutNumber[1], 3);
    std::vector<double> expected;
    if (xy) {
      for (int l = 1; l <= kLines; ++l)
        for (int k = 1; k <= kSamples; ++k) expected.push_back(V(3, l, k));
      EXPECT_EQ(Buffer(kLines, kSamples), expected);
    } else {
      for (int t = 1; t <= kTraces; ++t)
        for (int k = 1; k <= kSamples; ++k) expected.push_back(V(t, 3, k));
      EXPECT_EQ(Buffer(kTraces, kSamples), expected);
    }
    EXPECT_TRUE(w->ScrollMemo->toPlainText().startsWith("3. actual x-line at: "));
    // y-cuts.
    QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    expected.clear();
    if (xy) {
      for (int t = 1; t <= kTraces; ++t)
        for (int k = 1; k <= kSamples; ++k) expected.push_back(V(t, 2, k));
      EXPECT_EQ(Buffer(kTraces, kSamples), expected);
    } else {
      for (int l = 1; l <= kLines; ++l)
        for (int k = 1; k <= kSamples; ++k) expected.push_back(V(2, l, k));
      EXPECT_EQ(Buffer(kLines, kSamples), expected);
    }
    // Time slices, across x and down y.
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    for (int i = 0; i < 4; ++i) QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    EXPECT_EQ(w->LastCutNumber[1], 5);
    expected.clear();
    if (xy) {
      for (int t = 1; t <= kTraces; ++t)
        for (int l = 1; l <= kLines; ++l) expected.push_back(V(t, l, 5));
      EXPECT_EQ(Buffer(kTraces, kLines), expected);
    } else {
      for (int l = 1; l <= kLines; ++l)
        for (int t = 1; t <= kTraces; ++t) expected.push_back(V(t, l, 5));
      EXPECT_EQ(Buffer(kLines, kTraces), expected);
    }
    EXPECT_TRUE(w->ScrollMemo->toPlainText().startsWith("5.actual timeslice at: "));

    // Smoothing 3 and 2 over the slices: numpy's mean of the existing ones.
    for (const char* smoothing : {"3", "2"}) {
      Type(w->SmoothingEdit, smoothing);
      EXPECT_EQ(View3D.CutSmoothing, std::atoi(smoothing));
      const std::string script = (env.dir.path() / "mean.py").string();
      testsupport::WriteText(script, NumpyMeanScript("2", 5, std::atoi(smoothing)));
      std::vector<double> mean = Numbers(RunPythonScript(script)); // [trace][line]
      if (!xy) {
        std::vector<double> turned;
        for (int l = 1; l <= kLines; ++l)
          for (int t = 1; t <= kTraces; ++t) turned.push_back(mean[(t - 1) * kLines + l - 1]);
        mean = turned;
      }
      EXPECT_EQ(Buffer(xy ? kTraces : kLines, xy ? kLines : kTraces), mean) << smoothing;
    }
    // At the first x-cut only the existing neighbour counts.
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    Type(w->SmoothingEdit, "3");
    const std::string script = (env.dir.path() / "mean.py").string();
    testsupport::WriteText(script, NumpyMeanScript(xy ? "0" : "1", 1, 3));
    EXPECT_EQ(Buffer(xy ? kLines : kTraces, kSamples), Numbers(RunPythonScript(script)));
    Type(w->SmoothingEdit, "1");
  }
}

// The captions beside the x-cuts and y-cuts buttons act as the buttons, and
// like them only while a volume is in memory; the processing and individual-
// cut buttons follow the volume too, the magnifier the windows mode, the
// export box the scroll mode and the automatic pick correction all but the
// cube.
TEST_F(Kor3DAnalysisTest, ScanCaptionsSelectTheirCutKindLikeTheirButtons) {
  auto* yscans = w->findChild<QLabel*>("yscansLabel");
  auto* xscans = w->findChild<QLabel*>("XScansLabel");
  ASSERT_TRUE(yscans && xscans);
  EXPECT_EQ(yscans->text(), "y-scans");
  EXPECT_EQ(xscans->text(), "x-scans");
  // Each sits right beside its button.
  auto* row = w->Panel1->layout();
  EXPECT_EQ(row->indexOf(yscans), row->indexOf(w->SpeedButton1) + 1);
  EXPECT_EQ(row->indexOf(xscans), row->indexOf(w->SpeedButton2) + 1);
  // Without a volume they are greyed and a click selects nothing.
  for (QWidget* c : std::initializer_list<QWidget*>{yscans, xscans, w->SpeedButton1, w->SpeedButton2,
                                                    w->SpeedButton24, w->Apply3DProcessing})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  View3D.ThreeDXCutsMode = false;
  View3D.ThreeDSlicesMode = true;
  QTest::mouseClick(yscans, Qt::LeftButton);
  EXPECT_FALSE(View3D.ThreeDXCutsMode);
  EXPECT_TRUE(View3D.ThreeDSlicesMode);

  OpenVolume(4, 6, 8);
  for (QWidget* c : std::initializer_list<QWidget*>{yscans, xscans, w->SpeedButton24, w->Apply3DProcessing})
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_FALSE(w->StatGlassWinButton->isEnabled());
  EXPECT_TRUE(w->ExportGroupBox->isEnabled());
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  EXPECT_TRUE(w->StatGlassWinButton->isEnabled());
  EXPECT_FALSE(w->ExportGroupBox->isEnabled());
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  EXPECT_FALSE(w->StatGlassWinButton->isEnabled());
  EXPECT_TRUE(w->ExportGroupBox->isEnabled());
  // The cube corrects no picks.
  EXPECT_TRUE(w->PickAutoCorrect->isEnabled());
  QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  EXPECT_FALSE(w->PickAutoCorrect->isEnabled());
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  EXPECT_TRUE(w->PickAutoCorrect->isEnabled());

  struct TCase {
    QLabel* caption;
    QToolButton* button;
    bool TView3DState::*mode;
  };
  for (const TCase& c : {TCase{yscans, w->SpeedButton1, &TView3DState::ThreeDXCutsMode},
                         TCase{xscans, w->SpeedButton2, &TView3DState::ThreeDYCutsMode}}) {
    SCOPED_TRACE(c.caption->objectName().toStdString());
    // The cut the button shows, at the third position.
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    QTest::mouseClick(c.button, Qt::LeftButton);
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    const std::vector<double> byButton = Buffer(CutBuffer.CutWidthPoints, CutBuffer.CutHeightPoints);
    ASSERT_FALSE(byButton.empty());
    const QString memo = w->ScrollMemo->toPlainText();
    // From the slices, the caption selects the same kind with its button down.
    QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
    ASSERT_TRUE(View3D.ThreeDSlicesMode);
    QTest::mouseClick(c.caption, Qt::LeftButton);
    EXPECT_TRUE(View3D.*c.mode);
    EXPECT_FALSE(View3D.ThreeDSlicesMode);
    EXPECT_TRUE(c.button->isChecked());
    EXPECT_FALSE(w->SpeedButton3->isChecked());
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    QTest::keyClick(w->TrackBar2, Qt::Key_Right);
    EXPECT_EQ(Buffer(CutBuffer.CutWidthPoints, CutBuffer.CutHeightPoints), byButton);
    EXPECT_EQ(w->ScrollMemo->toPlainText(), memo);
    // A second click keeps the button down (it does not toggle it up).
    QTest::mouseClick(c.caption, Qt::LeftButton);
    EXPECT_TRUE(c.button->isChecked());
    EXPECT_TRUE(View3D.*c.mode);
  }
  // A press on the caption released elsewhere is no click.
  QTest::mousePress(yscans, Qt::LeftButton);
  QTest::mouseRelease(yscans, Qt::LeftButton, {}, QPoint(-5, -5));
  EXPECT_TRUE(View3D.ThreeDYCutsMode);
}

TEST_F(Kor3DAnalysisTest, OpenCommandsChooseFolderFilterAndLoadKind) {
  T3DFile f;
  f.Folder = (env.dir.path() / "ROHDATA").string();
  const std::string name = Write3DFile(f);
  const auto answer = [this](const std::string& file) {
    Dialogs::QueueModal("OpenFileDialog1", [this, file] {
      w->OpenDialogFiles = {file};
      return int(platform::mrOk);
    });
  };
  answer(name);
  w->procdata1->trigger();
  EXPECT_EQ(w->OpenDialogTitle, "single 3D-file choice");
  EXPECT_EQ(w->OpenDialogFolder, env.Program() + "/procdata/");
  EXPECT_EQ(w->OpenDialogFilter, "procdata(*.??t)|*.??t");
  EXPECT_EQ(w->SpeedButton18->text(), "3D-proc");
  EXPECT_TRUE(Volume3DState.Volume3DInRam[0]);

  Dialogs::QueueInput(std::string("CUBE*.??t"));
  answer(name);
  w->procdatafilter1->trigger();
  EXPECT_EQ(w->OpenDialogFilter, "procdata - filter |CUBE*.??t");
  EXPECT_EQ(w->SpeedButton18->text(), "3D-procf");
  // A cancelled query takes the plain filter.
  Dialogs::QueueInput(std::nullopt);
  answer(name);
  QTest::mouseClick(w->SpeedButton18, Qt::LeftButton);
  EXPECT_EQ(w->OpenDialogFilter, "procdata(*.??t)|*.??t");

  answer(name);
  w->rohdata1->trigger();
  EXPECT_EQ(w->OpenDialogFolder, env.Program() + "/rohdata/");
  EXPECT_EQ(w->OpenDialogFilter, "rohdata(*.dat)|*.dat");
  // The load-kind button repeats the last kind; a cancelled dialog loads nothing.
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  QTest::mouseClick(w->SpeedButton18, Qt::LeftButton);
  EXPECT_EQ(w->OpenDialogFolder, env.Program() + "/rohdata/");
  EXPECT_TRUE(Volume3DState.Volume3DFileName[1].empty());
  EXPECT_EQ(Dialogs::ModalsRun().back(), "OpenFileDialog1");
}

TEST_F(Kor3DAnalysisTest, WindowsModeLaysOutTheCutsAndRefusesTooSmallWindows) {
  OpenVolume(3, 30, 6);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  EXPECT_TRUE(View3D.ThreeDDisplayMode1);
  EXPECT_EQ(View3D.CutStep, 2);
  EXPECT_EQ(View3D.WindowCount, 15);
  EXPECT_EQ(w->StepEdit->text(), "2");
  EXPECT_FALSE(w->TrackBar2->isVisible());
  EXPECT_FALSE(w->SpeedButton12->isEnabled());
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  EXPECT_EQ(w->LastCutNumber[1], Window3DCutNumber(View3D.WindowCount));
  EXPECT_GT(View3D.WindowRects[15].Right, View3D.WindowRects[15].Left);

  // A typed combination that is no number counts as none: 1 x 1.
  w->WindowCombinations->setCurrentText("a/b");
  EXPECT_EQ(View3D.WindowColumns, 1);
  EXPECT_EQ(View3D.WindowRows, 1);
  w->WindowCombinations->setCurrentText("3/2");
  EXPECT_EQ(View3D.WindowColumns, 3);
  EXPECT_EQ(View3D.WindowRows, 2);
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  EXPECT_GT(View3D.WindowRects[6].Right, 0);
  EXPECT_EQ(View3D.WindowRects[7].Right, 0);

  w->WindowCombinations->setCurrentText("1/60");
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "windows too small - please change window combinations");
  EXPECT_FALSE(w->SpeedButton16->isChecked());

  // Back to scroll: zoom in steps of 1.1, never below 1.
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(View3D.CutStep, 1);
  QTest::mouseClick(w->SpeedButton12, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton12, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1.21f);
  EXPECT_FALSE(w->SpeedButton12->isChecked());
  QTest::mouseClick(w->SpeedButton15, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton15, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton15, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1.0f);
  QTest::mouseClick(w->SpeedButton17, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 1.0f);
}

TEST_F(Kor3DAnalysisTest, StepSmoothingAndAmplitudeEdits) {
  OpenVolume(3, 20, 4);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  for (int i = 1; i < 10; ++i) QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_EQ(w->TrackBar2->value(), 10);
  Type(w->StepEdit, "2");
  EXPECT_EQ(w->TrackBar2->value(), 5); // the same cut
  EXPECT_EQ(w->LastCutNumber[1], 10);
  Type(w->StepEdit, "0");
  EXPECT_EQ(View3D.CutStep, 1);
  EXPECT_EQ(w->StepEdit->text(), "1");
  Type(w->StepEdit, "ab");
  EXPECT_EQ(w->StepEdit->text(), "1");

  // The amplitude edit takes a number and refuses a text that is none with
  // the conversion's message, once while the text stays no number.
  Type(w->AmplScaleEdit, "2.5");
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.5f);
  platform::Dialogs::Reset();
  Type(w->AmplScaleEdit, "abc");
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(), "'a' is not a valid floating point value");
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.5f);
  // Pasted whole, the message names the whole text.
  Type(w->AmplScaleEdit, "3");
  EXPECT_FLOAT_EQ(Header.PlotScale, 3.0f);
  QGuiApplication::clipboard()->setText("abc");
  w->AmplScaleEdit->selectAll();
  QTest::keyClick(w->AmplScaleEdit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(platform::Dialogs::LastText(), "'abc' is not a valid floating point value");
  EXPECT_EQ(platform::Dialogs::Shown().size(), 2u);
  Type(w->AmplScaleEdit, "2.5");
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.5f);
  w->AmplScaleSpin->stepUp();
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.75f);
  EXPECT_EQ(w->AmplScaleEdit->text(), "2.75");

  // A palette chosen is the 3D window's own.
  w->PredefinedPalettes->setCurrentIndex(1);
  emit w->PredefinedPalettes->activated(1);
  EXPECT_EQ(PlotOptionsGlobals.Scan3DPaletteIndex, 2);
}

// A scroll range typed far beyond the cube with a step of 2 puts the bar at
// 2^30: the cut it plots is held to the int range and is an empty cut.
TEST_F(Kor3DAnalysisTest, AScrollRangeFarBeyondTheCubePlotsAnEmptyCut) {
  OpenVolume(3, 20, 4);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  Type(w->StepEdit, "2");
  ASSERT_EQ(View3D.CutStep, 2);
  Type(w->ScrollEndEdit, "1e12");
  Type(w->ScrollStartEdit, "1e12");
  EXPECT_EQ(w->TrackBar2->value(), 1073741824);
  for (int h = 1; h <= View3D.CutWidthPoints; ++h)
    for (int v = 1; v <= View3D.CutHeightPoints; ++v) ASSERT_EQ(CutBuffer.At(h, v), 0) << h << " " << v;
}

TEST_F(Kor3DAnalysisTest, AutoscrollStopsAtTheEndsAndWithTheWindow) {
  OpenVolume(3, 12, 4);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton10, Qt::LeftButton);
  EXPECT_EQ(w->TrackBar2->value(), w->TrackBar2->maximum());
  EXPECT_FALSE(w->SpeedButton10->isChecked());
  EXPECT_TRUE(View3D.TrackBar2ChangeEnabled);
  EXPECT_EQ(w->LastCutNumber[1], 12);
  QTest::mouseClick(w->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(w->TrackBar2->value(), 1);
  EXPECT_FALSE(w->SpeedButton8->isChecked());

  // In the cube the upward scroll stops at the cube's last x-cut.
  QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  w->Cube3DXmax->setValue(6);
  QTest::mouseClick(w->SpeedButton10, Qt::LeftButton);
  EXPECT_EQ(w->TrackBar2->value(), 6);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  ASSERT_FALSE(View3D.ThreeDCubeMode);

  // Closing the window during the scroll ends the loop first.
  QPointer<TKor3DAnalysis> alive(w);
  QTest::keyClick(w->TrackBar2, Qt::Key_Home);
  QTimer::singleShot(0, w, [this] { w->close(); });
  QTest::mouseClick(w->SpeedButton10, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(Windows.Kor3DAnalysis);
  EXPECT_FALSE(Windows.KorvexWin->Button3Ddatainterpretation->isChecked());
  EXPECT_GT(Settings.ThreeDInterpretation.ThreeDInterpretationWindowWidth, 0);
}

TEST_F(Kor3DAnalysisTest, AClickOnAScrollBoxBesideItsImageMovesTheControlsTenPixelsRight) {
  OpenVolume(3, 12, 4);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QScrollArea* box = w->ScrollBoxes[1];
  ASSERT_TRUE(box->isVisible());
  // Room beside the image: the image is made narrower than the box.
  w->ImageViews[1]->resize(20, 20);
  QWidget* area = w->findChild<QWidget*>("ViewArea");
  ASSERT_NE(area, nullptr);
  const QPoint areaAt = area->pos(), panelAt = w->Panel1->pos();
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(box->viewport()->width() - 5, 30));
  EXPECT_EQ(area->pos(), areaAt + QPoint(10, 0));
  EXPECT_EQ(w->Panel1->pos(), panelAt + QPoint(10, 0));
  // A press on the image itself picks or zooms and moves nothing.
  QTest::mouseClick(w->ImageViews[1], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(area->pos(), areaAt + QPoint(10, 0));
  // Something dragged over a scroll box moves them on every move, and is
  // not taken.
  QMimeData data;
  data.setText("LINE1.DAT");
  QWidget* port = w->ScrollBoxes[2]->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(port, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(area->pos(), areaAt + QPoint(10, 0));
  for (int move = 1; move <= 2; ++move) {
    QDragMoveEvent over(QPoint(5 + move, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(port, &over);
    EXPECT_FALSE(over.isAccepted());
    EXPECT_EQ(area->pos(), areaAt + QPoint(10 + 10 * move, 0));
  }
}

TEST_F(Kor3DAnalysisTest, TheCubeCutsEditsShowHowManyCutsEachKindHas) {
  // 3 lines of 12 traces of 4 samples: 12 x-positions, 3 lines, 4 slices.
  OpenVolume(3, 12, 4);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  const auto caption = [this](const char* name) {
    auto* label = w->findChild<QLabel*>(name);
    return label ? label->text().toStdString() : std::string("missing");
  };
  EXPECT_EQ(caption("Cube3DXCutsMax"), "(12)");
  EXPECT_EQ(caption("Cube3DYCutsMax"), "(3)");
  EXPECT_EQ(caption("Cube3DZCutsMax"), "(4)");
  // Each stands beside its cuts edit.
  auto* x = w->findChild<QLabel*>("Cube3DXCutsMax");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->parentWidget(), w->Cube3DXcutsEdit->parentWidget());
  // The cuts edits show with the single planes.
  QTest::mouseClick(w->Cube3DSinglePlanes, Qt::LeftButton);
  EXPECT_TRUE(x->isVisibleTo(w));
}

TEST_F(Kor3DAnalysisTest, SetUpOnceAndTheStoredSizeCutToTheScreen) {
  w->printer1->trigger();
  const auto& runs = Dialogs::ModalsRun();
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "PrinterSetup"), 1);
  // The line map goes with the window.
  Windows.IntChoiceForm = new TIntChoiceForm(Windows.KorvexWin);
  Windows.IntChoiceForm->show();
  w->resize(700, 500);
  w->close();
  EXPECT_FALSE(Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Settings.ThreeDInterpretation.ThreeDInterpretationWindowWidth, 700);
  QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
  ASSERT_TRUE(Windows.Kor3DAnalysis);
  EXPECT_EQ(Windows.Kor3DAnalysis->width(), 700);
  EXPECT_EQ(Windows.Kor3DAnalysis->height(), 500);
  // Shown again, the window keeps its set-up.
  View3D.CutStep = 7;
  Windows.Kor3DAnalysis->hide();
  QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
  EXPECT_TRUE(Windows.Kor3DAnalysis->isVisible());
  EXPECT_EQ(View3D.CutStep, 7);
  Windows.Kor3DAnalysis->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  Settings.ThreeDInterpretation.ThreeDInterpretationWindowWidth = 100000;
  Settings.ThreeDInterpretation.ThreeDInterpretationWindowHeight = 100000;
  QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
  ASSERT_TRUE(Windows.Kor3DAnalysis);
  const QSize screen = QGuiApplication::primaryScreen()->size();
  EXPECT_LE(Windows.Kor3DAnalysis->width(), screen.width());
  EXPECT_LE(Windows.Kor3DAnalysis->height(), screen.height());
  w = Windows.Kor3DAnalysis;
}

// Every show colours the panels; a window made anew has no cube of an
// earlier one to read out or to cut at a kept corner.
TEST_F(Kor3DAnalysisTest, ShowsColourThePanelsAndANewWindowForgetsTheLastCube) {
  OpenVolume(4, 6, 8);
  QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  ASSERT_FALSE(CubeDisplay.CubePixelCoordinates.Empty());
  ASSERT_GT(CubeDisplay.CubeFrontCorner, 0);
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
  ASSERT_TRUE(Windows.Kor3DAnalysis);
  w = Windows.Kor3DAnalysis;
  EXPECT_TRUE(CubeDisplay.CubePixelCoordinates.Empty());
  EXPECT_EQ(CubeDisplay.CubeFrontCorner, 0);
  const QColor activeCaption(0xB9, 0xD1, 0xEA), inactiveCaption(0xD7, 0xE4, 0xF2), moneyGreen(0xC0, 0xDC, 0xC0),
      aqua(0x00, 0xFF, 0xFF);
  for (const auto& [panel, colour] :
       std::initializer_list<std::pair<QWidget*, QColor>>{{w->PickPanel, activeCaption},
                                                          {w->ScrollGroupBox, inactiveCaption},
                                                          {w->Cube3DOptions, inactiveCaption},
                                                          {w->Panel6, moneyGreen},
                                                          {w->GenerateGroupBox, aqua},
                                                          {w->IndCutGroupBox, aqua},
                                                          {w->KMLGroupBox, aqua}}) {
    SCOPED_TRACE(panel->objectName().toStdString());
    EXPECT_TRUE(panel->autoFillBackground());
    EXPECT_EQ(panel->palette().color(QPalette::Window), colour);
  }
}

TEST_F(Kor3DAnalysisTest, XYZViewTrackBarsAndGroupings) {
  T3DFile f;
  f.Folder = (env.dir.path() / "ROHDATA").string();
  f.Lines = std::vector<int>(20, 30);
  f.Samples = 16;
  f.LineIncrement = 1;
  Open(Write3DFile(f));
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  PlotSettings.ShowDepthAxis = true;
  QTest::mouseClick(w->SpeedButton25, Qt::LeftButton);
  EXPECT_TRUE(w->SpeedButton25->isChecked());
  EXPECT_TRUE(w->XYZCutsGroupBox->isVisible());
  EXPECT_FALSE(w->ScrollMemo->isVisible());
  EXPECT_TRUE(w->ScrollBoxes[3]->isVisible());
  EXPECT_EQ(w->XTrackBar->maximum(), 30);
  EXPECT_EQ(w->ZTrackBar->maximum(), 16);

  w->XYZStepRangeEdit->setValue(5);
  w->XTrackBar->setValue(10);
  EXPECT_EQ(w->XTrackEdit->value(), 10);
  w->XTrackBar->setFocus();
  QTest::keyClick(w->XTrackBar, Qt::Key_Right);
  EXPECT_EQ(w->XTrackBar->value(), 15);
  EXPECT_EQ(w->LastCutNumber[3], 15);
  w->XTrackEdit->setValue(12);
  EXPECT_EQ(w->XTrackBar->value(), 12);
  EXPECT_EQ(w->LastCutNumber[3], 12);

  // "by geometry" switches the depth axis off; another grouping brings it back.
  w->XYZCutsGrouping->button(0)->click();
  EXPECT_FALSE(PlotSettings.ShowDepthAxis);
  EXPECT_FALSE(w->DistortionFreeXYZ->isEnabled());
  w->XYZCutsGrouping->button(4)->click();
  EXPECT_TRUE(PlotSettings.ShowDepthAxis);
  EXPECT_TRUE(w->DistortionFreeXYZ->isEnabled());

  // Any other set-up only lays the three boxes out.
  QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
  w->StepEdit->setText("3");
  EXPECT_TRUE(w->SpeedButton25->isChecked());
  EXPECT_TRUE(w->ScrollBoxes[3]->isVisible());
  EXPECT_TRUE(w->XYZCutsGroupBox->isVisible());
  EXPECT_FALSE(w->TrackBar2->isVisible());

  // Activated from the cube window the xyz view stays; from elsewhere x-cuts.
  View3D.LastActivatedWindow = 42;
  w->FormActivate();
  EXPECT_TRUE(w->SpeedButton25->isChecked());
  View3D.LastActivatedWindow = 1;
  w->FormActivate();
  EXPECT_FALSE(w->SpeedButton25->isChecked());
  EXPECT_TRUE(View3D.ThreeDXCutsMode);
  EXPECT_TRUE(w->TrackBar2->isVisible());
}

// Full-height black columns and full-width black rows inside a rectangle.
std::vector<int> BlackColumns(const TImage& image, const TRect& r) {
  std::vector<int> out;
  for (int x = r.Left; x < r.Right; ++x) {
    bool all = true;
    for (int y = r.Top; y < r.Bottom && all; ++y) all = image.Canvas().Pixel(x, y) == clBlack;
    if (all) out.push_back(x);
  }
  return out;
}
std::vector<int> BlackRows(const TImage& image, const TRect& r) {
  std::vector<int> out;
  for (int y = r.Top; y < r.Bottom; ++y) {
    bool all = true;
    for (int x = r.Left; x < r.Right && all; ++x) all = image.Canvas().Pixel(x, y) == clBlack;
    if (all) out.push_back(y);
  }
  return out;
}

// A replotted cut has its axes in the bands and a frame around data and
// bands; in the xyz view each box marks where the other two cuts cross it,
// and the mark follows their track bars.
TEST_F(Kor3DAnalysisTest, CutsGetAxesFrameAndTheCrossingCutsOfTheXYZView) {
  T3DFile f;
  f.Folder = (env.dir.path() / "ROHDATA").string();
  f.Lines = std::vector<int>(20, 30);
  f.Samples = 16;
  f.LineIncrement = 1;
  f.Sample = [](int l, int t, int k) { return static_cast<float>(1000 + 10 * l + t + k); };
  Open(Write3DFile(f));
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  ASSERT_TRUE(PlotSettings.ShowAxis);
  const TImage& image = w->Images[1];
  const int midY = image.Height() / 2 + 5;
  int blackInLeftBand = 0;
  for (int x = 1; x < PlotSettings.AxisLabelWidth - 1; ++x)
    for (int y = PlotSettings.AxisLabelHeight; y < image.Height() - 1; ++y)
      blackInLeftBand += image.Canvas().Pixel(x, y) == clBlack;
  EXPECT_GT(blackInLeftBand, 20) << "numbers of the vertical axis";
  int blackInTopBand = 0;
  for (int x = PlotSettings.AxisLabelWidth; x < image.Width() - 1; ++x)
    for (int y = 1; y < PlotSettings.AxisLabelHeight - 1; ++y) blackInTopBand += image.Canvas().Pixel(x, y) == clBlack;
  EXPECT_GT(blackInTopBand, 20) << "numbers of the horizontal axis";
  // The frame: the image's outer column and row.
  EXPECT_EQ(image.Canvas().Pixel(0, midY), clBlack);
  EXPECT_EQ(image.Canvas().Pixel(image.Width() / 2, 0), clBlack);

  QTest::mouseClick(w->SpeedButton25, Qt::LeftButton);
  ASSERT_TRUE(w->SpeedButton25->isChecked());
  const auto dataRect = [](const TImage& im) {
    return TRect{PlotSettings.AxisLabelWidth + 1, PlotSettings.AxisLabelHeight + 1, im.Width() - 2, im.Height() - 2};
  };
  const TImage& slice = w->Images[2];
  const std::vector<int> columns = BlackColumns(slice, dataRect(slice));
  const std::vector<int> rows = BlackRows(slice, dataRect(slice));
  ASSERT_EQ(columns.size(), 1u) << "the x-cut across the slice";
  ASSERT_EQ(rows.size(), 1u) << "the y-cut across the slice";
  for (int box : {1, 3}) {
    EXPECT_EQ(BlackColumns(w->Images[box], dataRect(w->Images[box])).size(), 1u) << box;
    EXPECT_EQ(BlackRows(w->Images[box], dataRect(w->Images[box])).size(), 1u) << box;
  }
  // A later x-cut (traces run across the slice) moves its mark to the right.
  w->XTrackEdit->setValue(w->XTrackEdit->value() + 10);
  const std::vector<int> moved = BlackColumns(slice, dataRect(slice));
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_GT(moved[0], columns[0]);
  EXPECT_EQ(BlackRows(slice, dataRect(slice)), rows);
}

} // namespace

TEST_F(Kor3DAnalysisTest, EffectsButtonShowsTheEffectsWindowAndItsDilationBrightensTheCut) {
  OpenVolume(4, 12, 16);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  const TImage& image = w->Images[1];
  const auto pixels = [&image] {
    std::vector<TColor> out;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) out.push_back(image.Canvas().Pixel(x, y));
    return out;
  };
  const std::vector<TColor> plain = pixels();

  // Down: the window shows; its dilation check box replots the cut.
  QTest::mouseClick(w->Effects, Qt::LeftButton);
  TKor3dEffectsForm* effects = ImageEffectsWindowOf(w);
  ASSERT_TRUE(effects && effects->isVisible());
  EXPECT_TRUE(w->Effects1->isChecked());
  QTest::mouseClick(effects->Dilation, Qt::LeftButton, {}, QPoint(4, effects->Dilation->height() / 2));
  ASSERT_TRUE(ImageEffectsSettings.Dilation);
  const std::vector<TColor> dilated = pixels();
  ASSERT_EQ(dilated.size(), plain.size());
  // A dilation takes the largest value around each pixel, channel by channel:
  // no channel gets darker, and a varying cut gets brighter somewhere.
  bool brighter = false;
  for (std::size_t i = 0; i < plain.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int before = (plain[i] >> shift) & 0xFF, after = (dilated[i] >> shift) & 0xFF;
      ASSERT_GE(after, before) << "pixel " << i;
      brighter |= after > before;
    }
  EXPECT_TRUE(brighter);

  // The menu item releases the button, closes the window and the cut is
  // drawn without effects again.
  w->Effects1->trigger();
  EXPECT_FALSE(w->Effects->isChecked());
  EXPECT_FALSE(effects->isVisible());
  EXPECT_EQ(pixels(), plain);
  ImageEffectsSettings = {};
}

namespace {
// The sketch of the cube: g = trunc(80 / 1.707) - 1 pixels a side, depth
// d = round(0.707 g); an x-cut k of n is the green face at x = round(k / n g).
constexpr int kSketchSide = 45, kSketchDepth = 32;
int SketchColumn(int cut, int count) { return static_cast<int>(std::nearbyint(double(cut) / count * kSketchSide)); }
QColor SketchPixel(const QLabel* sketch, int x, int y) { return sketch->pixmap().toImage().pixelColor(x, y); }
const QColor kSketchGreen(0, 128, 0), kSketchBlue(0, 0, 255), kSketchRed(255, 0, 0);
} // namespace

TEST_F(Kor3DAnalysisTest, CubeSketchMarksTheScrolledCutTheWindowsAndTheXYZCuts) {
  OpenVolume(3, 30, 6);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(View3D.CutCount, 30);
  for (int i = 0; i < 14; ++i) QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  ASSERT_EQ(w->LastCutNumber[1], 15);
  const int mid = kSketchDepth + kSketchSide / 2;
  EXPECT_EQ(SketchPixel(w->CubeImage, SketchColumn(15, 30), mid), kSketchGreen);
  // The sketch is cleared for the next cut: the old mark goes.
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_EQ(SketchPixel(w->CubeImage, SketchColumn(16, 30), mid), kSketchGreen);
  EXPECT_EQ(SketchPixel(w->CubeImage, SketchColumn(15, 30), mid), QColor(Qt::white));

  // Windows: every window's cut is marked.
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  ASSERT_EQ(View3D.WindowCount, 15);
  for (int k = 1; k <= View3D.WindowCount; ++k)
    EXPECT_EQ(SketchPixel(w->CubeImage, SketchColumn(Window3DCutNumber(k), 30), mid), kSketchGreen) << k;

  // The xyz view: its own sketch with the three cuts of the track edits.
  QTest::mouseClick(w->SpeedButton25, Qt::LeftButton);
  ASSERT_TRUE(w->XYZCutsGroupBox->isVisible());
  w->XTrackEdit->setValue(10);
  w->YTrackEdit->setValue(2);
  w->ZTrackEdit->setValue(1);
  EXPECT_EQ(SketchPixel(w->CubeImageXYZ, SketchColumn(10, w->XTrackEdit->maximum()), mid), kSketchGreen);
  const int slice = SketchColumn(1, w->ZTrackEdit->maximum());
  EXPECT_EQ(SketchPixel(w->CubeImageXYZ, kSketchDepth + kSketchSide / 2, slice), kSketchBlue);
  const int c = static_cast<int>(std::nearbyint(2.0 / w->YTrackEdit->maximum() * kSketchSide * 0.707));
  EXPECT_EQ(SketchPixel(w->CubeImageXYZ, c + kSketchSide / 2, kSketchDepth - c), kSketchRed);
}

TEST_F(Kor3DAnalysisTest, EveryScrolledReplotIsAMovieFrameAndTheMovieGoesWithTheWindow) {
  OpenVolume(3, 20, 4);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  w->createMPEGfile1->trigger();
  QPointer<TCreateMPEGFile> m = w->CreateMPEGFile;
  ASSERT_TRUE(m);
  QTest::keyClicks(m->MPEGFileNameEdit, "closing");
  QTest::mouseClick(m->MPEGRecord, Qt::LeftButton);
  ASSERT_TRUE(m->MPEGPlay->isChecked());
  EXPECT_EQ(m->ActSlide(), 1);
  // A step of the amplitude scale and a smoothing change replot the cut:
  // one frame each.
  QTest::keyClick(w->AmplScaleSpin, Qt::Key_Up);
  EXPECT_EQ(m->ActSlide(), 2) << Dialogs::LastText();
  Type(w->SmoothingEdit, "3");
  EXPECT_EQ(m->ActSlide(), 3);
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_EQ(m->ActSlide(), 4);
  // The windows presentation adds none.
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  EXPECT_EQ(m->ActSlide(), 4);
  // Closing the window stops the recording, so the movie is complete, and
  // frees the movie window.
  w->close();
  QApplication::processEvents();
  EXPECT_FALSE(m);
  const std::string movie = env.Program() + "/closing.mpg";
  ASSERT_TRUE(std::filesystem::exists(movie));
  EXPECT_GT(std::filesystem::file_size(movie), 0u);
}

TEST_F(Kor3DAnalysisTest, AutomaticExportFollowsEveryScrolledReplot) {
  OpenVolume(3, 8, 10);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  if (!w->SpeedButton6->isChecked()) QTest::mouseClick(w->SpeedButton6, Qt::LeftButton);
  const auto tick = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); };
  tick(w->ExportAuto);
  tick(w->ExportItemButtons[3]);
  const auto kmlFiles = [&] {
    int n = 0;
    if (std::filesystem::exists(env.dir.path() / "ASCII"))
      for (const auto& e : std::filesystem::directory_iterator(env.dir.path() / "ASCII"))
        n += e.path().extension() == ".KML";
    return n;
  };
  // A zoom step replots the slice shown: its KML is written without a question.
  const std::size_t asked = Dialogs::Shown().size();
  QTest::mouseClick(w->SpeedButton12, Qt::LeftButton);
  EXPECT_EQ(kmlFiles(), 1);
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_EQ(kmlFiles(), 2);
  EXPECT_EQ(Dialogs::Shown().size(), asked) << Dialogs::LastText();
}

TEST_F(Kor3DAnalysisTest, WindowMagnifierFollowsTheWindowsOfAReplot) {
  OpenVolume(3, 30, 6);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  StartupState.ZoomWindowSize = 0.5f;
  QTest::mouseClick(w->StatGlassWinButton, Qt::LeftButton);
  ASSERT_TRUE(Windows.DataZoomForm);
  const int before = Windows.DataZoomForm->Image1->Image().Width();
  EXPECT_EQ(before, platform::Round32(View3D.WindowWidth / 0.5));
  // Fewer, larger windows: the magnifier is opened again at their size.
  w->WindowCombinations->setCurrentText("1/1");
  QTest::mouseClick(w->PlotButton, Qt::LeftButton);
  EXPECT_TRUE(Windows.DataZoomForm->isVisible());
  EXPECT_GT(Windows.DataZoomForm->Image1->Image().Width(), before);
  EXPECT_EQ(Windows.DataZoomForm->Image1->Image().Width(), platform::Round32(View3D.WindowWidth / 0.5));
  EXPECT_EQ(Windows.DataZoomForm->Image1->Image().Height(), platform::Round32(View3D.WindowHeight / 0.5));
}

TEST_F(Kor3DAnalysisTest, DisplayFlagHidesTheImageAtActivation) {
  w->FormActivate();
  EXPECT_TRUE(w->ImageViews[1]->isVisibleTo(w->ScrollBoxes[1]));
  w->Kor3DDisplayFlag = true;
  w->FormActivate();
  EXPECT_FALSE(w->ImageViews[1]->isVisibleTo(w->ScrollBoxes[1]));
  w->Kor3DDisplayFlag = false;
  w->FormActivate();
  EXPECT_TRUE(w->ImageViews[1]->isVisibleTo(w->ScrollBoxes[1]));
}

TEST_F(Kor3DAnalysisTest, ColorBarsShowThePaletteBesideTheCut) {
  OpenVolume(3, 10, 8);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  EXPECT_FALSE(w->ColorBarsImage->isVisibleTo(w));
  w->ShowColorBars->trigger();
  ASSERT_TRUE(w->ShowColorBars->isChecked());
  EXPECT_TRUE(w->ColorBarsImage->isVisibleTo(w));
  const QImage bar = w->ColorBarsImage->pixmap().toImage();
  ASSERT_EQ(bar.size(), w->ColorBarsImage->size());
  // The strip in the bar's left third holds the colours of the palette.
  std::set<QRgb> colours;
  for (int y = 0; y < bar.height(); ++y) colours.insert(bar.pixel(bar.width() / 6, y));
  EXPECT_GT(colours.size(), 10u);
  w->ShowColorBars->trigger();
  EXPECT_FALSE(w->ColorBarsImage->isVisibleTo(w));
}

TEST_F(Kor3DAnalysisTest, TheCubeScrollsItsPlanesWithinItsRangeAndSwitchesKinds) {
  OpenVolume(4, 12, 8);
  ASSERT_TRUE(Volume3DState.Volume3DInRam[0]);
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
  QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  EXPECT_FALSE(w->Cube3DScrollEdit->isVisibleTo(w));
  QTest::mouseClick(w->Cube3DScrollPlanes, Qt::LeftButton);
  ASSERT_TRUE(w->Cube3DScrollPlanes->isChecked());
  EXPECT_TRUE(w->Cube3DScrollEdit->isVisibleTo(w));
  // Each step of the track bar draws the cube again.
  const std::int32_t renders = w->CubeRenderCount;
  QTest::keyClick(w->TrackBar2, Qt::Key_Right);
  EXPECT_EQ(w->CubeRenderCount, renders + 1);
  // The track bar stays inside the cube's x range; the autoscroll ends at
  // its end.
  w->Cube3DXmax->setValue(7);
  w->TrackBar2->setValue(10);
  EXPECT_EQ(w->TrackBar2->value(), 7);
  w->TrackBar2->setValue(2);
  QTest::mouseClick(w->SpeedButton10, Qt::LeftButton);
  EXPECT_EQ(w->TrackBar2->value(), 7 / View3D.CutStep);
  EXPECT_FALSE(w->SpeedButton10->isChecked());
  // The cube's scroll step is the step in force.
  w->Cube3DScrollEdit->setText("2");
  EXPECT_EQ(View3D.CutStep, 2);
  w->Cube3DScrollEdit->setText("1");
  // "switch": the x-cut left is kept in the x cuts edit, the y-cuts start
  // at the cut of theirs.
  w->Cube3DScrollSwitchMode->setChecked(true);
  w->TrackBar2->setValue(3);
  w->Cube3DycutsEdit->setText("2");
  QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
  EXPECT_EQ(w->Cube3DXcutsEdit->text(), "3");
  EXPECT_EQ(w->TrackBar2->value(), 2);
  EXPECT_TRUE(w->Cube3DycutsEdit->text().isEmpty());
  QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(w->TrackBar2->value(), 3);
  EXPECT_EQ(w->Cube3DycutsEdit->text(), "2");
}
