// The FD start of the modelling window through its real controls: the FD
// program korvexfd runs on a model drawn from a file, its profile is read
// back and its direct arrival checked against t = d / v; the questions,
// shot files, series, Cancel, background runs and the failures.
#include "windows/modelling/ModellingFDRun.h"

#include "datafile/KeptHeaderGlobals.h"
#include "datafile/ProfileRamLoaders.h"
#include "model/HeaderGlobals.h"
#include "model/StartupGlobals.h"
#include "model/ModelParameters.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/widgets/FormHelpers.h"
#include "support/ShellTestSupport.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingWindowTestSupport.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/processing/ProcessingStatusForm.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/modelling/ModellingTomographyPanel.h"
#include "model/PlotSettings.h"
#include "platform/DiskSpace.h"
#include "support/SyntheticProfile.h"
#include "windows/shell/CloseDuringRun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace modellingtest;
using platform::Dialogs;
using testsupport::ReadText;
using windowtest::SettleEvents;
using windowtest::TCloseDuringRun;
using windowtest::TCloseWay;

using Trace = std::vector<double>;

// The acoustic medium: 2000 m/s, that is 2 m per ms of the model's time.
constexpr double kVelocity = 2.0;
constexpr double kDt = 0.2;

class ModellingFDRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    Settings.ProgramDirectory = env.Program();
    for (const char* f : {"proj/MODEL", "proj/ASCII", "proj/ROHDATA"}) platform::CreateDirectories(env.File(f));
    // The FD program lies in the program directory and reads FDEM.DAT there.
    std::filesystem::copy_file(std::string(KORVEX_BINARY_DIR) + "/korvexfd", env.File("korvexfd"));
    Modelling = TModellingGlobals{};
    ModelTable = TModelTableGlobals{};
    ModelImage = TModelImageGlobals{};
    ProcessingStatus.CancelRequested = false;
    QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
    form = Windows.ModellingForm;
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    run = form->findChild<TModellingFDRun*>("FDRun");
    ASSERT_NE(run, nullptr);
    editor = ModellingEditor(form);
    WriteModel();
    QTest::mouseClick(form->FDButton, Qt::LeftButton);
    ASSERT_TRUE(editor->FDGroupBox->isVisible());
    Tick(form->RasterCommands->CheckDoRaster, true);
    Dialogs::Reset();
  }
  // A homogeneous acoustic model over 0..xMax x 0..zMax with its FD record:
  // raster increment 1 m (a 200 x 100 raster unless told), Ricker wavelet of
  // 10 ms, absorbing boundaries.
  void WriteModel(float xMax = 200, float zMax = 100) {
    const std::string file = env.File("proj/MODEL/fdm.MOD");
    SaveModel(file, xMax, zMax, 2000, [](TFDParameterRecord&) {});
    modellingtest::LoadModelFile(form, file, "fdm");
  }
  // The model file of that model with the velocity v (m/s); geometry sets
  // what else its FD record holds.
  template <typename F> void SaveModel(const std::string& file, float xMax, float zMax, float v, F geometry) {
    auto m = NewModelRecord();
    m->XMax = xMax, m->ZMax = zMax, m->WaveCode = 11;
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[1], i);
      p.X = xMax * static_cast<float>(i - 1), p.Z = 0;
      p.Par[0] = v, p.Par[1] = 0, p.Par[2] = 1;
    }
    m->Layers[1].Count = 2;
    if (layerSetup) layerSetup(m->Layers[1]);
    TFDParameterRecord fd;
    fd.DeltaX = 1, fd.DeltaT = static_cast<float>(kDt), fd.SignalPeriod = 10, fd.SignalType = 2;
    fd.BoundaryCondition = 1, fd.OutputType = 3, fd.XZScaling = 20, fd.TimeScaling = 1;
    fd.Excitation[0] = 1;
    geometry(fd);
    ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
  }
  // The slowness of the direct pulse's moveout over traces whose receivers
  // lie d0, d0 + step, ... from the source: the least-squares slope of the
  // peak times (one lobe, of the sign of the first trace's largest).
  static double MoveoutSlowness(const std::vector<Trace>& t, double d0, double step) {
    const double sign =
        *std::max_element(t[0].begin(), t[0].end()) >= -*std::min_element(t[0].begin(), t[0].end()) ? 1 : -1;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t j = 0; j < t.size(); ++j) {
      const double d = d0 + step * static_cast<double>(j), at = PeakTime(t[j], sign);
      sx += d, sy += at, sxx += d * d, sxy += d * at;
    }
    const double n = static_cast<double>(t.size());
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
  }
  // Source and receiver line typed into the panel, the time to compute.
  void Geometry(double sx, double sz, double xs, double xe, double zs, double ze, double tmax) {
    Type(editor->SourceXEdit, QString::number(sx));
    Type(editor->SourcezEdit, QString::number(sz));
    Type(editor->RecXStartEdit, QString::number(xs));
    Type(editor->RecXEndEdit, QString::number(xe));
    Type(editor->RecZStartEdit, QString::number(zs));
    Type(editor->RecZEndEdit, QString::number(ze));
    Type(editor->TMaxEdit, QString::number(tmax));
  }
  // "3D-FD" over y from 0 to yMax with the source at yCoord, a single line.
  void ThreeDRange(int yMax, int yCoord) {
    Tick(form->RasterCommands->FD3DCheckBox, true);
    Choose(editor->OutputType, 1);
    Type(editor->FD3DYMinEdit, "0");
    Type(editor->FD3DYMaxEdit, QString::number(yMax));
    Type(editor->FD3DYCoordEdit, QString::number(yCoord));
  }
  std::string Proj(const std::string& tail) { return env.File("proj/" + tail); }
  bool Exists(const std::string& tail) { return std::filesystem::exists(Proj(tail)); }
  std::string Memo() { return run->Memo1->toPlainText().toStdString(); }
  // The traces of ROHDATA/<name>.DAT; header holds its header afterwards.
  std::vector<Trace> Traces(const std::string& name, THeaderGlobals* header = nullptr) {
    TKeptHeaderGlobals keep;
    bool loaded = false;
    TTraceBlockTable blocks;
    std::int32_t length = 0;
    ReadProfileIntoRamAsFloat(Proj("ROHDATA/" + name + ".DAT"), loaded, blocks, length, nullptr, 0, false);
    EXPECT_TRUE(loaded) << name;
    std::vector<Trace> t;
    for (const auto& b : blocks) {
      Trace s(static_cast<std::size_t>(Header.SamplesPerTrace));
      for (int i = 1; i <= Header.SamplesPerTrace; ++i)
        s[static_cast<std::size_t>(i) - 1] = TraceBlockFloatSample(b.get(), i);
      t.push_back(s);
    }
    if (header) *header = Header;
    return t;
  }
  // Time of the largest sample of the given sign (the pulse has two lobes
  // of nearly one size: one lobe is followed on every trace), refined by a
  // parabola (ms).
  static double PeakTime(const Trace& t, double sign) {
    std::size_t best = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (sign * t[i] > sign * t[best]) best = i;
    double shift = 0;
    if (best > 0 && best + 1 < t.size()) {
      const double a = sign * t[best - 1], b = sign * t[best], c = sign * t[best + 1];
      if (a - 2 * b + c != 0) shift = 0.5 * (a - c) / (a - 2 * b + c);
    }
    return (static_cast<double>(best) + shift) * kDt;
  }
  // The run's report lies where the user sees it: over the window's left
  // half, a quarter of its height from the top, with "close" on it, and no
  // panel above either (the widget at their middle is theirs).
  void ExpectReportInSight() {
    ASSERT_TRUE(run->Memo1->isVisible());
    ASSERT_TRUE(run->ExitMemo1->isVisible());
    const QRect memo(run->Memo1->mapTo(form, QPoint(0, 0)), run->Memo1->size());
    EXPECT_EQ(memo, QRect(0, form->height() / 4, form->width() / 2, form->height() / 2));
    for (QWidget* w : {static_cast<QWidget*>(run->Memo1), static_cast<QWidget*>(run->ExitMemo1)}) {
      SCOPED_TRACE(w->objectName().toStdString());
      const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
      EXPECT_TRUE(form->rect().contains(r));
      EXPECT_TRUE(memo.contains(r.center()));
      QWidget* top = form->childAt(r.center());
      EXPECT_TRUE(top == w || w->isAncestorOf(top)) << (top ? top->objectName().toStdString() : "nothing");
    }
  }
  static std::set<QWidget*> ShownWindows() {
    std::set<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown.insert(w);
    return shown;
  }
  std::size_t CountMessages(const std::string& start) {
    std::size_t n = 0;
    for (const auto& m : Dialogs::Shown()) n += m.Text.rfind(start, 0) == 0;
    return n;
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingFDRun* run = nullptr;
  TModellingEditor* editor = nullptr;
  // Further settings of the model's layer (its statistical fluctuations).
  std::function<void(TModelLayerRecord&)> layerSetup;
};

// A single line on the 200 x 100 raster: the program runs from StartFD,
// its progress reaches the status window, and the profile's direct pulse
// arrives at t0 + d / v at every receiver.
TEST_F(ModellingFDRunTest, StartFDRunsTheProgramAndTheDirectWaveTravelsAtTheVelocity) {
  Choose(editor->OutputType, 1); // "single line"
  Geometry(20, 50, 60, 180, 50, 50, 130);
  const std::set<QWidget*> before = ShownWindows();
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  ASSERT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  // The report tells where the data went; nothing else opens.
  ExpectReportInSight();
  EXPECT_EQ(ShownWindows(), before);
  form->resize(1280, 800);
  QApplication::processEvents();
  ExpectReportInSight();
  EXPECT_FALSE(run->DoRaster->isChecked());
  EXPECT_TRUE(form->isEnabled());
  ASSERT_TRUE(Exists("ROHDATA/fdmPT.DAT")) << Memo();
  EXPECT_TRUE(Exists("MODEL/fdm.FDP"));
  // The program's "step N of M" lines drove the progress bar to its end.
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Max(), 650);
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Position(), 650);
  EXPECT_FALSE(ProcessingStatus.Visible());
  const std::string memo = Memo();
  EXPECT_NE(memo.find("fd-program is automatically started"), std::string::npos);
  EXPECT_NE(memo.find(Proj("ROHDATA/fdmPT.DAT")), std::string::npos);
  EXPECT_EQ(memo.find("file already exists"), std::string::npos);
  EXPECT_NE(memo.find("you may enter the module 2D-dataanalysis in order to display the synthetic data"),
            std::string::npos);

  THeaderGlobals h;
  const auto t = Traces("fdmPT", &h);
  // Receivers every 20 raster increments from 60 to 180.
  ASSERT_EQ(t.size(), 7u);
  EXPECT_FLOAT_EQ(h.TimeIncrement, static_cast<float>(kDt));
  EXPECT_EQ(h.SamplesPerTrace, 651);
  // The closed form of the direct arrival: every peak lies (d - d0) / v
  // after the first one (the wavelet's delay cancels), within one sample
  // or 1 %.
  const double sign = *std::max_element(t[0].begin(), t[0].end()) >= -*std::min_element(t[0].begin(), t[0].end()) ? 1 : -1;
  const double t0 = PeakTime(t[0], sign);
  for (std::size_t j = 0; j < t.size(); ++j) {
    const double d = 40.0 + 20.0 * static_cast<double>(j);
    const double expected = t0 + (d - 40.0) / kVelocity;
    EXPECT_NEAR(PeakTime(t[j], sign), expected, std::max(kDt, 0.01 * expected)) << "offset " << d;
  }
  // The moveout's slope is the medium's slowness within 1 %.
  EXPECT_NEAR(MoveoutSlowness(t, 40, 20) * kVelocity, 1.0, 0.01);
  // Starting again: the output exists; No keeps it and runs nothing.
  const std::string kept = ReadText(Proj("ROHDATA/fdmPT.DAT"));
  Dialogs::Reset();
  ProcessingStatus.ProgressBar1.SetPosition(0);
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "output file(s) already exists - overwrite?");
  EXPECT_NE(Memo().find(Proj("ROHDATA/fdmPT.DAT") + " file already exists"), std::string::npos);
  // The status window last showed the raster (200 columns), not a run.
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(0), "raster actual model file");
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Max(), 200);
  EXPECT_EQ(ReadText(Proj("ROHDATA/fdmPT.DAT")), kept);
  EXPECT_FALSE(run->DoRaster->isChecked());
}

// Cancel in the status window ends the program: the earlier profile of the
// same name stays, nothing else is left in ROHDATA.
TEST_F(ModellingFDRunTest, CancelStopsTheRunAndKeepsTheEarlierOutput) {
  Choose(editor->OutputType, 1);
  Geometry(20, 50, 60, 180, 50, 50, 20000); // 100000 steps: far longer than the test waits
  Type(editor->TimeScaleEdit, "10");
  std::ofstream(Proj("ROHDATA/fdmPT.DAT"), std::ios::binary) << "earlier data";
  Dialogs::QueueAnswer(platform::mrYes);
  ASSERT_NE(ProcessingStatusFormGlobals.ProcessingStatusForm, nullptr);
  TCancelOnProgress cancel(20);
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_TRUE(cancel.Stop());
  EXPECT_LT(clock.elapsed(), 60000);
  EXPECT_EQ(ReadText(Proj("ROHDATA/fdmPT.DAT")), "earlier data");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(Proj("ROHDATA"))) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"fdmPT.DAT"});
  EXPECT_NE(Memo().find("FD-calculation cancelled"), std::string::npos);
  EXPECT_EQ(CountMessages("error during executing FD-program"), 0u);
  EXPECT_FALSE(run->DoRaster->isChecked());
  EXPECT_TRUE(form->isEnabled());
}

// A run the program refuses (a time increment above the stability limit)
// and a program that is missing: the message, no output.
TEST_F(ModellingFDRunTest, FailuresOfTheProgramAreReported) {
  Choose(editor->OutputType, 1);
  Geometry(20, 50, 60, 180, 50, 50, 50);
  Type(editor->DeltaTEdit, "1");
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  ASSERT_EQ(CountMessages("error during executing FD-program /korvexfd: "), 1u) << Dialogs::LastText();
  EXPECT_NE(Dialogs::LastText().find("stab"), std::string::npos) << Dialogs::LastText();
  EXPECT_FALSE(Exists("ROHDATA/fdmPT.DAT"));
  Dialogs::Reset();
  Type(editor->DeltaTEdit, "0.2");
  std::filesystem::remove(env.File("korvexfd"));
  // Waited for, the program that cannot be started is named by its command
  // line; in the background by its file name.
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "ERROR exceuting " + env.File("korvexfd"));
  EXPECT_FALSE(Exists("ROHDATA/fdmPT.DAT"));
  EXPECT_FALSE(run->DoRaster->isChecked());
  Dialogs::Reset();
  Tick(run->BackgroundProcess, true);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "error during executing FD-program /korvexfd");
  EXPECT_FALSE(Exists("ROHDATA/fdmPT.DAT"));
  Tick(run->BackgroundProcess, false);
  // Without "raster" a missing raster is found before anything runs.
  Dialogs::Reset();
  Tick(form->RasterCommands->CheckDoRaster, false);
  std::filesystem::remove(Proj("MODEL/fdm.FDP"));
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_NE(Dialogs::LastText().find("not found"), std::string::npos) << Dialogs::LastText();
  EXPECT_FALSE(run->DoRaster->isChecked());
}

// "several single lines": the lines of a shot file up to its first empty
// line, each under its own (blank-free, folder-free) name; No runs nothing.
TEST_F(ModellingFDRunTest, ShotFileRunsItsLinesUpToTheFirstEmptyOne) {
  Choose(editor->OutputType, 2);
  Geometry(20, 50, 60, 180, 50, 50, 30);
  {
    std::ofstream f(Proj("MODEL/fdshots.fdm"), std::ios::binary);
    f << "20 50 40 60 50 50 sh ot a\r\n30 50 50 70 50 50 ../b\r\n\r\n20 50 40 60 50 50 c\r\n";
  }
  const auto chooseFile = [this] {
    Dialogs::QueueModal("ModellingFDShotDialog", [this] {
      run->DialogFile = Proj("MODEL/fdshots.fdm");
      return static_cast<int>(platform::mrOk);
    });
  };
  chooseFile();
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "start the FD-calculations?");
  EXPECT_FALSE(Exists("ROHDATA/shotaPT.DAT"));
  EXPECT_FALSE(run->Memo1->isVisible());
  chooseFile();
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_TRUE(Exists("ROHDATA/shotaPT.DAT")) << Dialogs::LastText();
  EXPECT_TRUE(Exists("ROHDATA/bPT.DAT"));
  EXPECT_FALSE(Exists("ROHDATA/cPT.DAT"));
  EXPECT_FALSE(Exists("bPT.DAT"));
  const std::string memo = Memo();
  EXPECT_NE(memo.find("SourceXPos,SourceZPos,RecxStart,RecXEnd,RecZStart,RecZEnd,ModelOutputName"), std::string::npos);
  EXPECT_NE(memo.find("30 50 50 70 50 50 ../b"), std::string::npos);
  EXPECT_EQ(memo.find("c\n"), std::string::npos);
  // Each line's geometry: receivers from 40 to 60 (a) and 50 to 70 (b),
  // every 20 increments.
  THeaderGlobals h;
  EXPECT_EQ(Traces("bPT", &h).size(), 2u);
  EXPECT_DOUBLE_EQ(h.XStart, 50);
  EXPECT_EQ(ModelParameters.OutputType, 4);
  // A shot file that cannot be read.
  Dialogs::Reset();
  Dialogs::QueueModal("ModellingFDShotDialog", [this] {
    run->DialogFile = Proj("MODEL/fdshots.none");
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "error during assing shotfile " + Proj("MODEL/fdshots.none"));
  EXPECT_FALSE(run->DoRaster->isChecked());
}

// The series: one run per receiver position, combined into one profile
// with the series' header, the single runs' files gone.
// Constant offset F = 40, increment D = 20, receivers from 60 to 100 at
// depth 50: in a homogeneous medium every trace has the same arrival time,
// later than the one-way time of 40 m.
// CMP at F = 100, D = 10, receivers from 60 to 90: E = min(|F - 60|,
// |F - 90|) = 10, four runs with the source at F + E + m and the receiver at
// F - E - m, offsets 20 .. 80: the direct pulse's moveout over the offsets
// is 1 / v (within 1 %).
TEST_F(ModellingFDRunTest, SeriesAreCombinedIntoOneProfile) {
  struct TCase {
    const char* Name;
    int OutputIndex, Code;
    const char* SourceLabel;
    double F, D, XStart, XEnd, TMax;
    const char* MemoLine;
    std::size_t Traces;
    std::int32_t DataType;
    float TraceIncrement;
    double ProfileStart, ProfileEnd;
    float SRDistance, ShotPosition; // -1: not set by the series
  };
  const TCase cases[] = {
      {"constant offset", 3, 5, "source-rec.offset", 40, 20, 60, 100, 40, "3 calculations from 60 to 100", 3, 0, 20,
       60, 100, 40, -1},
      {"CMP", 4, 6, "CMP-position", 100, 10, 60, 90, 70, "4 calculations for CMP at 100 with offsets from 20 to 80", 4,
       1, 20, 120, 180, 0, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Proj("ROHDATA/fdmPT.DAT"));
    Choose(editor->OutputType, c.OutputIndex);
    EXPECT_EQ(editor->SourceXLabel->text(), c.SourceLabel);
    Geometry(c.F, c.D, c.XStart, c.XEnd, 50, 50, c.TMax);
    Dialogs::QueueAnswer(platform::mrYes);
    QTest::mouseClick(run->StartFD, Qt::LeftButton);
    ASSERT_TRUE(Exists("ROHDATA/fdmPT.DAT")) << Dialogs::LastText();
    EXPECT_NE(Memo().find(c.MemoLine), std::string::npos) << Memo();
    for (std::size_t k = 1; k <= c.Traces; ++k) {
      const std::string single = "ROHDATA/fdm000" + std::to_string(k) + "PT";
      EXPECT_FALSE(Exists(single + ".DAT")) << single;
      EXPECT_FALSE(Exists(single + ".PAR")) << single;
    }
    THeaderGlobals h;
    const auto t = Traces("fdmPT", &h);
    ASSERT_EQ(t.size(), c.Traces);
    EXPECT_EQ(h.DataType, c.DataType);
    EXPECT_FLOAT_EQ(h.TraceIncrement, c.TraceIncrement);
    EXPECT_DOUBLE_EQ(h.XStart, c.ProfileStart);
    EXPECT_DOUBLE_EQ(h.XEnd, c.ProfileEnd);
    EXPECT_FLOAT_EQ(h.SRDistance, c.SRDistance);
    if (c.ShotPosition >= 0) EXPECT_FLOAT_EQ(h.ShotPosition, c.ShotPosition);
    if (c.Code == 5) {
      const double p0 = PeakTime(t[0], 1);
      for (const Trace& tr : t) EXPECT_NEAR(PeakTime(tr, 1), p0, kDt);
      EXPECT_GT(p0, 40 / kVelocity);
    } else {
      EXPECT_NEAR(MoveoutSlowness(t, 20, 20) * kVelocity, 1.0, 0.01);
    }
    // The panel shows the series' own output type again.
    EXPECT_EQ(ModelParameters.OutputType, c.Code);
  }
}

// "DoRaster" rasters the model and writes the parameter file; "background"
// starts the program without waiting and keeps the rasters; the rasters go
// after a waited run with "del. rasterfiles after FD".
TEST_F(ModellingFDRunTest, DoRasterBackgroundAndDeletingTheRasters) {
  Choose(editor->OutputType, 1);
  Geometry(20, 50, 40, 60, 50, 50, 30);
  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  EXPECT_TRUE(Exists("MODEL/fdm.FDP"));
  EXPECT_TRUE(Exists("MODEL/fdm.FDR"));
  EXPECT_FALSE(Exists("ROHDATA/fdmPT.DAT"));
  EXPECT_FALSE(run->DoRaster->isChecked());

  Tick(run->BackgroundProcess, true);
  EXPECT_FALSE(run->DeleteFDRasterFiles->isEnabled());
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_NE(Memo().find("please do not make any changes to the model fdm and to the FD-parameters"),
            std::string::npos);
  for (int i = 0; i < 600 && !Exists("ROHDATA/fdmPT.PAR"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Exists("ROHDATA/fdmPT.DAT"));
  EXPECT_TRUE(Exists("MODEL/fdm.FDP"));
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();

  Tick(run->BackgroundProcess, false);
  Tick(run->DeleteFDRasterFiles, true);
  Tick(run->StartFD64Bit, true);
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "output file(s) already exists - overwrite?");
  for (const char* ext : {".FDP", ".FDS", ".FDD", ".FDQ", ".FDI"})
    EXPECT_FALSE(Exists(std::string("MODEL/fdm") + ext)) << ext;
  EXPECT_TRUE(Exists("ROHDATA/fdmPT.DAT"));
}

// "BatchStartFD": the chosen models run one after the other, each with its
// own range and stored FD record (not the panel of the model before),
// without a question (an earlier output is replaced) and never in the
// background; each direct wave has its model's velocity (slope within 1 %).
TEST_F(ModellingFDRunTest, BatchStartRunsEveryChosenModelWithItsOwnRecord) {
  const std::vector<std::pair<std::string, float>> models{{"b1", 2000}, {"b2", 2400}};
  for (const auto& [name, v] : models)
    SaveModel(Proj("MODEL/" + name + ".MOD"), 200, 100, v, [](TFDParameterRecord& fd) {
      fd.SourceX = 20, fd.SourceZ = 50, fd.ReceiverStartX = 60, fd.ReceiverEndX = 180;
      fd.ReceiverStartZ = fd.ReceiverEndZ = 50, fd.TMax = 100;
    });
  std::ofstream(Proj("ROHDATA/B1PT.DAT"), std::ios::binary) << "earlier data";
  Tick(run->BackgroundProcess, true);
  // Cancelled: nothing runs, the button is released.
  Dialogs::QueueModal("ModellingBatchFDDialog", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(run->BatchStartFD, Qt::LeftButton);
  EXPECT_FALSE(run->BatchStartFD->isChecked());
  EXPECT_TRUE(run->BackgroundProcess->isChecked());
  Dialogs::QueueModal("ModellingBatchFDDialog", [this, &models] {
    run->DialogFiles.clear();
    for (const auto& m : models) run->DialogFiles.push_back(Proj("MODEL/" + m.first + ".MOD"));
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(run->BatchStartFD, Qt::LeftButton);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  EXPECT_FALSE(run->BatchStartFD->isChecked());
  EXPECT_FALSE(run->BackgroundProcess->isChecked());
  EXPECT_EQ(platform::EditText(form->FileNameEdit), "B2");
  for (const auto& [name, v] : models) {
    SCOPED_TRACE(name);
    const std::string out = name == "b1" ? "B1PT" : "B2PT";
    ASSERT_TRUE(Exists("ROHDATA/" + out + ".DAT")) << Memo();
    const auto t = Traces(out);
    ASSERT_EQ(t.size(), 7u);
    EXPECT_NEAR(MoveoutSlowness(t, 40, 20) * v / 1000, 1.0, 0.01);
  }
}

// The electric FE/IP mode is not part of this edition: its raster box
// "raster-parameter" stays hidden, also with the FD panel open, and none of
// its controls exists.
TEST_F(ModellingFDRunTest, TheElectricRasterBoxStaysHidden) {
  auto* box = form->findChild<QGroupBox*>("ElectricGroupBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "raster-parameter");
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(box->findChildren<QWidget*>().isEmpty());
  for (const char* name : {"ElectricRaster", "ElectricShowTopography", "EleNXEdit", "ElectricLoadIPGrid",
                           "Ele3DCheckBox", "LoadElectrodes"})
    EXPECT_EQ(form->findChild<QWidget*>(name), nullptr) << name;
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  EXPECT_FALSE(box->isVisible());
}

// "3D-FD" on a 60 x 16 x 16 raster made from the one model (the only cut):
// the program runs the 3D scheme and the profile of the cut through the
// source holds the pressure of a point source in a homogeneous space,
// p = k w'(t - r / v) / r (w the Ricker wavelet of the panel): each trace
// has that shape, arrives at r / v within one sample, and its size falls as
// 1 / r (a 2D run would fall as 1 / sqrt(r): 0.71 against 0.5 from 20 to
// 40 m).
TEST_F(ModellingFDRunTest, ThreeDFDRunsThePointSourceOfAHomogeneousSpace) {
  WriteModel(60, 16);
  QTest::mouseClick(form->FDButton, Qt::LeftButton);
  ThreeDRange(16, 8);
  EXPECT_TRUE(form->RasterCommands->CheckDoRaster->isChecked());
  // Receivers at 20 and 40 m from the source (every 20 increments, the
  // record's xz scaling).
  Geometry(10, 8, 30, 50, 8, 8, 42);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  ASSERT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  ASSERT_TRUE(Exists("ROHDATA/fdmPT.DAT")) << Memo();
  EXPECT_EQ(ModelParameters.DimensionCode, 11);
  EXPECT_EQ(ModelParameters.Nx, 60);
  EXPECT_EQ(ModelParameters.Ny, 16);
  EXPECT_EQ(ModelParameters.Nz, 16);
  // The model was rastered into the list's one cut, 17 slices of it.
  ASSERT_EQ(form->RasterCommands->FD3DListBox->count(), 1);
  const auto t = Traces("fdmPT");
  ASSERT_EQ(t.size(), 2u);
  const double period = 10; // ms: the panel's 100 Hz
  const auto rickerDerivative = [period](double s) {
    const double a = M_PI * (s - period) / period;
    return (-6 * a + 4 * a * a * a) * std::exp(-a * a);
  };
  double size0 = 0;
  for (std::size_t j = 0; j < t.size(); ++j) {
    const double r = 20 + 20 * static_cast<double>(j);
    SCOPED_TRACE(r);
    Trace exact(t[j].size());
    for (std::size_t i = 0; i < exact.size(); ++i)
      exact[i] = rickerDerivative(static_cast<double>(i) * kDt - r / kVelocity) / r;
    double te = 0, ee = 0, tt = 0;
    for (std::size_t i = 0; i < exact.size(); ++i) te += t[j][i] * exact[i], ee += exact[i] * exact[i], tt += t[j][i] * t[j][i];
    ASSERT_GT(ee * tt, 0);
    EXPECT_GT(std::abs(te) / std::sqrt(ee * tt), 0.99);
    // The arrival: the shift of the best fit of the exact trace.
    const int n = static_cast<int>(exact.size());
    int best = 0;
    double bestFit = 0;
    for (int lag = -20; lag <= 20; ++lag) {
      double s = 0;
      for (int i = 0; i < n; ++i)
        if (i + lag >= 0 && i + lag < n) s += t[j][static_cast<std::size_t>(i + lag)] * exact[static_cast<std::size_t>(i)];
      if (std::abs(s) > bestFit) bestFit = std::abs(s), best = lag;
    }
    EXPECT_LE(std::abs(best), 1);
    // te / ee is the trace's size against 1 / r: the same at every offset.
    const double size = te / ee;
    if (j == 0) size0 = size;
    EXPECT_NEAR(size / size0, 1.0, 0.02);
  }
}

} // namespace

namespace {

// "convert to Korvex" in the File menu opens the import for the FD
// program's text output; a single-line output cannot be imported so.
TEST_F(ModellingFDRunTest, ConvertToKorvexOpensTheImportForTheTotalWavefield) {
  ASSERT_NE(run->convertFDtoKorvex1, nullptr);
  Choose(editor->OutputType, 1);
  int opened = 0;
  const auto queue = [&] {
    Dialogs::QueueModal("DataImport", [&] {
      ++opened;
      return static_cast<int>(platform::mrCancel);
    });
  };
  queue();
  run->convertFDtoKorvex1->trigger();
  EXPECT_EQ(Dialogs::LastText(),
            "import format for single line (ASCII-SYNTH) not supported until now-please use DOS-version");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(StartupState.ImportCaller, 2);
  EXPECT_NE(Settings.ImportFormatName, "FD-total wavefield");
  Dialogs::Reset();
  ModelParameters.OutputType = 0;
  queue();
  run->convertFDtoKorvex1->trigger();
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(Settings.ImportFormatName, "FD-total wavefield");
  EXPECT_EQ(Settings.ImportDirectory, Proj("ASCII"));
  EXPECT_EQ(Header.TimeDimension, "ms");
  EXPECT_EQ(Header.DataFormatCode, 1);
}

// The checks of the FD record before "DoRaster" and "StartFD": every
// failing check shows its box and the start stops before any file of the
// run is written; a start that passes them stops here at the raster check
// (the rasters are checked, not made), before the FD program.
const std::string kRasterMissing = "rasterfile ";

std::vector<std::string> ShownTexts() {
  std::vector<std::string> t;
  for (const auto& m : Dialogs::Shown()) t.push_back(m.Text);
  return t;
}

// A start on the FD panel: the messages it showed.
std::vector<std::string> PressStart(TModellingFDRun* run) {
  Dialogs::Reset();
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_FALSE(run->DoRaster->isChecked());
  return ShownTexts();
}

TEST_F(ModellingFDRunTest, StartStopsAtEveryFailingCheckOfTheRecord) {
  Tick(form->RasterCommands->CheckDoRaster, false);
  Choose(editor->OutputType, 1);
  // The source right of the model, the receiver line reaching below it.
  Geometry(300, 50, 20, 180, 10, 120, 50);
  EXPECT_EQ(PressStart(run), (std::vector<std::string>{"source outside model", "receiver line outside model",
                                               "source located on absorbing boundary",
                                               "receiver line located on absorbing boundary"}));
  EXPECT_FALSE(Exists("MODEL/fdm.FDR"));
  // Inside: the checks pass and the start goes on to the rasters.
  Geometry(100, 50, 20, 180, 10, 10, 50);
  std::vector<std::string> shown = PressStart(run);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind(kRasterMissing, 0), 0u) << shown.back();
  EXPECT_EQ(ModelParameters.Nx, 200);
  EXPECT_EQ(ModelParameters.Nz, 100);
  // Half a raster step from the left border of an absorbing boundary.
  Geometry(0.5, 50, 20, 180, 10, 10, 50);
  EXPECT_EQ(PressStart(run), std::vector<std::string>{"source located on absorbing boundary"});
  // "free surface/borders" keeps no margin.
  Choose(editor->BoundaryConditions, 4);
  shown = PressStart(run);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind(kRasterMissing, 0), 0u) << shown.back();
  // Receivers on the surface: allowed with the free surface only.
  Choose(editor->BoundaryConditions, 1);
  Geometry(100, 50, 20, 180, 0, 0, 50);
  EXPECT_EQ(PressStart(run), std::vector<std::string>{"receiver line located on absorbing boundary"});
  Tick(editor->FreeSurfaceCheck, true);
  shown = PressStart(run);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind(kRasterMissing, 0), 0u) << shown.back();
  // With "topography" ticked the margins are not tested.
  Tick(editor->FreeSurfaceCheck, false);
  Modelling.AskBeforeTopographyRemoval = false;
  Tick(form->TopographyBox, true);
  shown = PressStart(run);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().rfind(kRasterMissing, 0), 0u) << shown.back();
}

// The FD fields take a number as it is typed: a lone "-" or an open
// exponent leaves the value unchanged without the conversion error; text
// that cannot become a number gets it.
TEST_F(ModellingFDRunTest, AnFDFieldPassesOverANumberStillBeingTyped) {
  Type(editor->DeltaXEdit, "2");
  ASSERT_FLOAT_EQ(ModelParameters.DeltaX, 2.0f);
  for (const char* typed : {"-", "-.", "2.5e", "2.5e-"}) {
    SCOPED_TRACE(typed);
    Dialogs::Reset();
    Type(editor->DeltaXEdit, typed);
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    EXPECT_EQ(editor->DeltaXEdit->text().toStdString(), typed);
  }
  EXPECT_FLOAT_EQ(ModelParameters.DeltaX, 2.5f); // "2.5" on the way to "2.5e-"
  Type(editor->DeltaXEdit, "2.5e-1");
  EXPECT_FLOAT_EQ(ModelParameters.DeltaX, 0.25f);
  Dialogs::Reset();
  Type(editor->DeltaXEdit, "0.5x");
  EXPECT_EQ(Dialogs::LastText(), "'0.5x' is not a valid floating point value");
  EXPECT_FLOAT_EQ(ModelParameters.DeltaX, 0.5f);
}

TEST_F(ModellingFDRunTest, NoSpaceIncrementIsTheOnlyMessage) {
  Tick(form->RasterCommands->CheckDoRaster, false);
  Choose(editor->OutputType, 1);
  Type(editor->DeltaXEdit, "0");
  Type(editor->DeltaTEdit, "-1");
  Geometry(300, 50, 20, 180, 10, 120, 50);
  EXPECT_EQ(PressStart(run), std::vector<std::string>{"space increment <= 0"});
  // "DoRaster" tests the increment alone: a bad time increment and source
  // pass, the raster is made.
  Type(editor->DeltaXEdit, "2");
  Dialogs::Reset();
  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
  EXPECT_EQ(ModelParameters.Nx, 100);
  EXPECT_TRUE(Exists("MODEL/fdm.FDP"));
  EXPECT_FALSE(run->DoRaster->isChecked());
  Dialogs::Reset();
  Type(editor->DeltaTEdit, "0");
  Geometry(100, 50, 20, 180, 10, 10, 50);
  EXPECT_EQ(PressStart(run), std::vector<std::string>{"time increment <= 0"});
}

} // namespace

namespace {

// The statistics of a raster of one fluctuating layer (p1 = velocity), read
// with numpy from the .FDP text (columns of nz + 1 values, ten a line, the
// slices of a 3D raster one after the other), and their closed form for
// the generator's normal filter on the raster's padded grid: seeds at every
// point (density 100 %) of standard deviation 0.5 variance sqrt(cx cz / dx^2)
// (3D: sqrt(cx cz cy / dx^3)), the spectrum weighted by 0.5 exp(-e^2),
// e^2 = (kx cx)^2 + (kz cz)^2 (+ (ky cy)^2), without the zero row along z
// (3D: along y) and the Nyquist lines; so the field's variance is that of
// the seeds times the mean of the squared weights, and its autocorrelation
// the inverse transform of the squared weights. Prints: mean, standard
// deviation and its closed form, then measured and closed-form correlation
// at lags 1, 2 and 4 along x, along z and (3D) along y.
const char* const kFluctuationStatistics = R"(import sys
import numpy as np
path = sys.argv[1]
nx, nz, ny = map(int, sys.argv[2:5])
dx, cx, cz, cy, var, p1 = map(float, sys.argv[5:11])
lines = [l.split() for l in open(path).read().splitlines()]
per = -(-(nz + 1) // 10)
cols = (nx + 1) * (ny + 1)
v = np.array([[float(t) for l in lines[c * per:(c + 1) * per] for t in l][:nz + 1] for c in range(cols)]) - p1
v = v.reshape(ny + 1, nx + 1, nz + 1)
def pad(n):
    p = 1
    while p < n:
        p *= 2
    return p
NX, NZ, NY = pad(nx + 1), pad(nz + 1), pad(ny + 1) if ny > 0 else 1
def k(n):
    i = np.arange(n)
    return np.abs(np.where(i <= n // 2, i, i - n)) / (n * dx)
e2 = (k(NX)[None, :, None] * cx) ** 2 + (k(NZ)[None, None, :] * cz) ** 2
if ny > 0:
    e2 = e2 + (k(NY)[:, None, None] * cy) ** 2
w = np.where((e2 > 0) & (e2 <= 10), 0.5 * np.exp(-e2), 0.0)
if ny > 0:
    w[0, :, :] = 0
    w[NY // 2, :, :] = 0
    seed = 0.5 * var * np.sqrt(cx * cz * cy / dx ** 3)
else:
    w[:, :, 0] = 0
    seed = 0.5 * var * np.sqrt(cx * cz / dx ** 2)
w[:, NX // 2, :] = 0
w[:, :, NZ // 2] = 0
sigma = seed * np.sqrt(np.mean(w ** 2))
acf = np.real(np.fft.ifftn(w ** 2))
acf /= acf[0, 0, 0]
out = [v.mean(), v.std(), sigma]
m2 = np.mean(v * v)
for L in (1, 2, 4):
    out += [np.mean(v[:, :-L, :] * v[:, L:, :]) / m2, acf[0, L, 0], np.mean(v[:, :, :-L] * v[:, :, L:]) / m2, acf[0, 0, L]]
    if ny > 0:
        out += [np.mean(v[:-L, :, :] * v[L:, :, :]) / m2, acf[L, 0, 0]]
print(' '.join('%.6g' % x for x in out))
)";

std::vector<double> RunFluctuationStatistics(const std::string& scriptFile, const std::string& args) {
  std::string out;
  if (FILE* pipe = popen(("/usr/bin/python3 " + scriptFile + " " + args + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pclose(pipe) != 0) return {};
  }
  std::vector<double> v;
  std::istringstream in(out);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

bool HaveNumpy() { return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0; }

// A layer of 2000 m/s with normally distributed fluctuations of the normal
// filter, correlation length 4 m in x, z and y, variance factor 100, every
// point a seed, the generator's fixed start.
void RandomLayer(TModelLayerRecord& l, float length = 4) {
  l.RandomLayer = 1, l.RandomType = 0, l.RandomSpatial = 1, l.RandomDistribution = 1;
  l.CorrLengthX = l.CorrLengthZ = l.CorrLengthY = length, l.RandomMean = 0;
  l.Variance[0] = 100, l.Variance[1] = 0, l.Variance[2] = 0;
  l.RandomDensity = 100, l.RandomStart = 0;
}

// Checks the statistics of raster file (nx, nz, ny intervals of dx) of
// that layer against their closed form; fullColumns: the raster is its
// padded size, so the field has zero mean.
void CheckFluctuations(const std::string& script, const std::string& file, int nx, int nz, int ny, double dx,
                       float length, bool fullColumns) {
  const std::string c = std::to_string(length);
  const std::vector<double> s = RunFluctuationStatistics(
      script, file + " " + std::to_string(nx) + " " + std::to_string(nz) + " " + std::to_string(ny) + " " +
                  std::to_string(dx) + " " + c + " " + c + " " + c + " 100 2000");
  const std::size_t lags = ny > 0 ? 9 : 6;
  ASSERT_EQ(s.size(), 3 + 2 * lags) << "numpy failed on " << file;
  const double sigma = s[2];
  ASSERT_GT(sigma, 10);
  EXPECT_LT(std::fabs(s[0]), (fullColumns ? 0.002 : 0.2) * sigma) << "mean " << s[0];
  EXPECT_NEAR(s[1], sigma, 0.05 * sigma);
  for (std::size_t i = 0; i < lags; ++i) EXPECT_NEAR(s[3 + 2 * i], s[4 + 2 * i], 0.03) << "correlation " << i;
}

// The raster of the FD start, of "DoRaster", of the ASCII export, of the
// tomography start model and of the pick file from the model all carry the
// random layer's fluctuations: on the FD raster (256 x 256 points, its own
// padded size) with the mean, standard deviation and correlation the
// generator's parameters give, the same field on every path of the same
// raster, and on the pick file's raster of pixel columns the same
// statistics for its increment.
TEST_F(ModellingFDRunTest, EveryRasterOfARandomLayerCarriesItsFluctuations) {
  if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  Settings.ProgramDataDirectory = env.File("data");
  platform::CreateDirectories(Settings.ProgramDataDirectory);
  layerSetup = [](TModelLayerRecord& l) { RandomLayer(l); };
  // The model file holds the run's geometry too, for the batch below.
  SaveModel(Proj("MODEL/fdm.MOD"), 255, 255, 2000, [](TFDParameterRecord& fd) {
    fd.SourceX = 60, fd.SourceZ = 60, fd.ReceiverStartX = 100, fd.ReceiverEndX = 140;
    fd.ReceiverStartZ = fd.ReceiverEndZ = 60, fd.TMax = 2;
  });
  modellingtest::LoadModelFile(form, Proj("MODEL/fdm.MOD"), "fdm");
  Choose(editor->OutputType, 1);
  const std::string script = env.File("stats.py");
  std::ofstream(script) << kFluctuationStatistics;
  const auto check = [&](const std::string& file, int nx, int nz, double dx, bool fullColumns) {
    CheckFluctuations(script, file, nx, nz, 0, dx, 4, fullColumns);
  };
  const std::string fdp = Proj("MODEL/fdm.FDP");

  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  ASSERT_TRUE(Exists("MODEL/fdm.FDP")) << Dialogs::LastText();
  ASSERT_EQ(ModelParameters.Nx, 255);
  ASSERT_EQ(ModelParameters.Nz, 255);
  check(fdp, 255, 255, 1, true);
  const std::string field = ReadText(fdp);
  EXPECT_TRUE(std::filesystem::exists(env.File("data/DUMMY1.STA")));

  std::filesystem::remove(fdp);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  ASSERT_TRUE(Exists("ROHDATA/fdmPT.DAT")) << Dialogs::LastText();
  EXPECT_TRUE(ReadText(fdp) == field) << "FD start";

  std::filesystem::remove(fdp);
  QTest::mouseClick(form->RasterCommands->ExportRaster, Qt::LeftButton);
  EXPECT_TRUE(ReadText(fdp) == field) << "export";

  // The tomography's start model on the same raster (a travel-time raster:
  // the velocities with the layer numbers beside them).
  std::filesystem::remove(fdp);
  QTest::mouseClick(form->TomographyButton, Qt::LeftButton);
  auto* tomo = form->findChild<TModellingTomographyPanel*>("TomographyPanel");
  ASSERT_NE(tomo, nullptr);
  Type(tomo->FinalModelEdit, "fin");
  Type(tomo->TomoSpaceIncEdit, "1");
  QTest::mouseClick(tomo->TomoRaster, Qt::LeftButton);
  EXPECT_TRUE(ReadText(fdp) == field) << "tomography " << Dialogs::LastText();

  // The pick file's raster: one column a pixel column of the image.
  std::filesystem::remove(fdp);
  platform::CreateDirectories(Proj("LINEDATA"));
  auto* ray = form->findChild<TModellingRayPanel*>("RayPanel");
  ASSERT_NE(ray, nullptr);
  Dialogs::QueueInput(std::string("twt"));
  ray->generatepickfile1->trigger();
  ASSERT_TRUE(Exists("MODEL/fdm.FDP")) << Dialogs::LastText();
  const int left = PlotSettings.ShowAxis ? PlotSettings.AxisLabelWidth : 0;
  const int nx = form->Image1.Width() - left;
  const float dx = (ModelImage.ZoomXMax - ModelImage.ZoomXMin) / static_cast<float>(nx + 1);
  const int nz = platform::Round32((ModelImage.ZoomZMax - ModelImage.ZoomZMin) / dx) - 1;
  check(fdp, nx, nz, dx, false);

  // "BatchStartFD" with the model file: its stored record, the same raster.
  Dialogs::QueueModal("ModellingBatchFDDialog", [this] {
    run->DialogFiles = {Proj("MODEL/fdm.MOD")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(run->BatchStartFD, Qt::LeftButton);
  // The project's names are found whatever their case: MODEL/FDM.FDP is
  // fdm.FDP again (the pick file's raster until now).
  EXPECT_TRUE(ReadText(fdp) == field) << "batch " << Dialogs::LastText();
}

// "3D-FD": the slices of a random layer carry the 3D generator's field
// (63 x 31 x 31 intervals, the padded size), with the statistics of its
// parameters along x, z and y, the same for "DoRaster" and the FD start.
TEST_F(ModellingFDRunTest, ThreeDRastersCarryTheThreeDFluctuations) {
  if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  Settings.ProgramDataDirectory = env.File("data");
  platform::CreateDirectories(Settings.ProgramDataDirectory);
  layerSetup = [](TModelLayerRecord& l) { RandomLayer(l, 2); };
  WriteModel(63, 31);
  ThreeDRange(31, 15);
  Geometry(20, 15, 30, 40, 15, 15, 2);
  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  const std::string fdp = Proj("MODEL/fdm.FDP");
  ASSERT_TRUE(Exists("MODEL/fdm.FDP")) << Dialogs::LastText();
  ASSERT_EQ(ModelParameters.Ny, 31);
  // The 3D generator's file: 32 x 64 columns of 32 values.
  EXPECT_EQ(std::filesystem::file_size(env.File("data/DUMMY1.STA")), 32u * 64u * 32u * 4u);
  const std::string script = env.File("stats.py");
  std::ofstream(script) << kFluctuationStatistics;
  CheckFluctuations(script, fdp, 63, 31, 31, 1, 2, true);
  const std::string field = ReadText(fdp);
  std::filesystem::remove(fdp);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  ASSERT_TRUE(Exists("ROHDATA/fdmPT.DAT")) << Dialogs::LastText() << Memo();
  EXPECT_TRUE(ReadText(fdp) == field);
}

// Cancel in the status window while a large raster is made (2001 x 2001
// points): the status window is up and painted with its line, the
// modelling window is disabled meanwhile; the raster stops, no raster file
// (nor a scratch file of one) is left, and the window is usable again.
TEST_F(ModellingFDRunTest, CancelStopsALargeRasterAndWritesNothing) {
  WriteModel(2000, 2000);
  Choose(editor->OutputType, 1);
  Geometry(60, 60, 100, 140, 60, 60, 2);
  TProcessingStatusForm* status = ProcessingStatusFormGlobals.ProcessingStatusForm;
  ASSERT_NE(status, nullptr);
  bool clicked = false, windowEnabled = true, shown = false;
  std::string line;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (clicked || ProcessingStatus.ProgressBar1.Position() < 1) return;
    clicked = true;
    windowEnabled = form->isEnabled();
    shown = status->isVisible();
    line = status->Memo1->toPlainText().toStdString();
    QTest::mouseClick(status->CancelButton, Qt::LeftButton);
  });
  poll.start(5);
  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  poll.stop();
  ASSERT_TRUE(clicked) << Dialogs::LastText();
  EXPECT_FALSE(windowEnabled);
  EXPECT_TRUE(shown);
  EXPECT_EQ(line.rfind("raster actual model file", 0), 0u) << line;
  EXPECT_LT(ProcessingStatus.ProgressBar1.Position(), 2000);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(Proj("MODEL"))) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"fdm.FDR", "fdm.MOD"}));
  EXPECT_FALSE(status->isVisible());
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_FALSE(run->DoRaster->isChecked());
}

// With the disk-space check on, rasters larger than the free space are
// refused before anything is written.
TEST_F(ModellingFDRunTest, RastersNeedTheirRoomOnDisk) {
  Settings.CheckDiskSpace = true;
  platform::SetFreeSpaceOverride(200u * 101u * 8u); // less than the three rasters need
  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  platform::ClearFreeSpaceOverride();
  EXPECT_EQ(Dialogs::LastText(), "not enough space on disk for raster file " + Proj("MODEL/fdm.FDP"));
  EXPECT_FALSE(Exists("MODEL/fdm.FDP"));
  EXPECT_FALSE(Exists("MODEL/fdm.FDD"));
  EXPECT_FALSE(run->DoRaster->isChecked());
  EXPECT_TRUE(form->isEnabled());
  // Room enough: the rasters are made.
  Dialogs::Reset();
  platform::SetFreeSpaceOverride(std::uint64_t{1} << 40);
  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  platform::ClearFreeSpaceOverride();
  EXPECT_TRUE(Exists("MODEL/fdm.FDP")) << Dialogs::LastText();
}

// "digitized signal": the start asks for the profile whose first trace is
// the signal (once for the start), and the synthetic of a Ricker pulse
// digitized at 0.15 ms is that of the built-in Ricker within 1 %. Without a
// chosen profile nothing is written or run.
TEST_F(ModellingFDRunTest, DigitizedSignalRunsAsTheBuiltInSignal) {
  Choose(editor->OutputType, 1);
  Geometry(20, 50, 60, 180, 50, 50, 90);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  ASSERT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  const std::vector<Trace> builtIn = Traces("fdmPT");
  ASSERT_EQ(builtIn.size(), 7u);

  testsupport::TSyntheticProfile p;
  p.Folder = Proj("PROCDATA");
  platform::CreateDirectories(p.Folder);
  p.Name = "RICKER.00T";
  p.Samples = 600, p.Traces = 1, p.TimeIncrement = 0.15f;
  p.Sample = [](int, int i) {
    const double a = M_PI * ((i - 1) * 0.15 - 10) / 10;
    return static_cast<float>(3000 * (1 - 2 * a * a) * std::exp(-a * a));
  };
  {
    TKeptHeaderGlobals keep;
    testsupport::WriteSyntheticProfile(p);
  }
  Choose(editor->SignalType, 3);
  // No profile chosen: nothing happens.
  Dialogs::Reset();
  std::filesystem::remove(Proj("MODEL/fdm.FDR"));
  Dialogs::QueueModal("ModellingWaveletDialog", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_FALSE(Exists("MODEL/fdm.FDR"));
  EXPECT_FALSE(run->DoRaster->isChecked());

  int asked = 0;
  Dialogs::QueueModal("ModellingWaveletDialog", [&] {
    ++asked;
    run->WaveletFile = Proj("PROCDATA/RICKER.00T");
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueAnswer(platform::mrYes); // the earlier output is replaced
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Dialogs::LastText(), "output file(s) already exists - overwrite?");
  // The parameter file carries the 90 ms of the trace as 450 samples of 0.2 ms.
  const std::string fdr = ReadText(Proj("MODEL/fdm.FDR"));
  EXPECT_NE(fdr.find("\r\n450\r\n"), std::string::npos);
  const std::vector<Trace> digitized = Traces("fdmPT");
  ASSERT_EQ(digitized.size(), builtIn.size());
  for (std::size_t j = 0; j < builtIn.size(); ++j) {
    double peak = 0, diff = 0;
    ASSERT_EQ(digitized[j].size(), builtIn[j].size());
    for (std::size_t i = 0; i < builtIn[j].size(); ++i) {
      peak = std::max(peak, std::fabs(builtIn[j][i]));
      diff = std::max(diff, std::fabs(digitized[j][i] - builtIn[j][i]));
    }
    EXPECT_GT(peak, 0);
    EXPECT_LT(diff, 0.01 * peak) << "trace " << j;
  }

  // "DoRaster" writes the parameter file with the wavelet too.
  std::filesystem::remove(Proj("MODEL/fdm.FDR"));
  asked = 0;
  Dialogs::QueueModal("ModellingWaveletDialog", [&] {
    ++asked;
    run->WaveletFile = Proj("PROCDATA/RICKER.00T");
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(run->DoRaster, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_NE(ReadText(Proj("MODEL/fdm.FDR")).find("\r\n450\r\n"), std::string::npos);
  EXPECT_FALSE(run->DoRaster->isChecked());

  // A batch of two models with the digitized signal: one question for the
  // batch, each parameter file with the wavelet at its own time increment.
  for (const auto& model : std::vector<std::pair<std::string, float>>{{"d1", 0.2f}, {"d2", 0.25f}})
    SaveModel(Proj("MODEL/" + model.first + ".MOD"), 200, 100, 2000, [dt = model.second](TFDParameterRecord& fd) {
      fd.SignalType = 3, fd.DeltaT = dt;
      fd.SourceX = 20, fd.SourceZ = 50, fd.ReceiverStartX = 60, fd.ReceiverEndX = 180;
      fd.ReceiverStartZ = fd.ReceiverEndZ = 50, fd.TMax = 30;
    });
  Dialogs::Reset();
  asked = 0;
  Dialogs::QueueModal("ModellingWaveletDialog", [&] {
    ++asked;
    run->WaveletFile = Proj("PROCDATA/RICKER.00T");
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueModal("ModellingBatchFDDialog", [this] {
    run->DialogFiles = {Proj("MODEL/d1.MOD"), Proj("MODEL/d2.MOD")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(run->BatchStartFD, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Exists("ROHDATA/D1PT.DAT")) << Dialogs::LastText();
  EXPECT_TRUE(Exists("ROHDATA/D2PT.DAT")) << Dialogs::LastText();
  // 90 ms of trace: 450 samples of 0.2 ms, 360 of 0.25 ms.
  EXPECT_NE(ReadText(Proj("MODEL/D1.FDR")).find("\r\n450\r\n"), std::string::npos);
  EXPECT_NE(ReadText(Proj("MODEL/D2.FDR")).find("\r\n360\r\n"), std::string::npos);
}

// The window closed while the FD program runs: the close box stops the
// program as Cancel does, a close() the program asks for waits for its end;
// either way the window goes only after the run has returned, with its
// close handling done (the main window's button released), and nothing
// touches it afterwards.
class ModellingFDRunCloseTest : public ModellingFDRunTest, public ::testing::WithParamInterface<TCloseWay> {};

TEST_P(ModellingFDRunCloseTest, ClosingTheWindowDuringTheRunWaitsForTheRun) {
  const TCloseWay way = GetParam();
  Choose(editor->OutputType, 1);
  // The close box's run is far longer than the test waits: only the stop
  // ends it; the other one ends by itself.
  Geometry(20, 50, 60, 180, 50, 50, way == TCloseWay::CloseBox ? 20000 : 400);
  Type(editor->TimeScaleEdit, "10");
  const QPointer<TModellingForm> window(form);
  ASSERT_TRUE(Windows.KorvexWin->ButtonModelling->isChecked());
  TCloseDuringRun close(form, way, [] {
    return ProcessingStatus.Visible() && ProcessingStatus.Memo1.Strings(0) == "FD-calculation running" &&
           ProcessingStatus.ProgressBar1.Position() >= 1;
  });
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  ASSERT_TRUE(close.Stop());
  EXPECT_TRUE(close.StayedWhileRunning());
  // The run has returned into a window that is still there.
  ASSERT_TRUE(window);
  EXPECT_TRUE(form->isEnabled());
  EXPECT_FALSE(run->DoRaster->isChecked());
  if (way == TCloseWay::CloseBox) {
    EXPECT_NE(Memo().find("FD-calculation cancelled"), std::string::npos) << Memo();
    EXPECT_FALSE(Exists("ROHDATA/fdmPT.DAT"));
  } else {
    EXPECT_EQ(Memo().find("FD-calculation cancelled"), std::string::npos) << Memo();
    EXPECT_TRUE(Exists("ROHDATA/fdmPT.DAT"));
  }
  SettleEvents();
  EXPECT_FALSE(window);
  EXPECT_EQ(Windows.ModellingForm, nullptr);
  EXPECT_FALSE(Windows.KorvexWin->ButtonModelling->isChecked());
  EXPECT_FALSE(ProcessingStatus.Visible());
}

// "Exit" of the main window while the modelling window's FD program runs:
// the settings are written, but the program ends only after the run has
// returned into its window (with its output, not stopped).
TEST_F(ModellingFDRunTest, ExitDuringTheRunEndsTheProgramAfterTheRun) {
  Choose(editor->OutputType, 1);
  Geometry(20, 50, 60, 180, 50, 50, 400);
  Type(editor->TimeScaleEdit, "10");
  bool exited = false, endedDuringRun = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (exited || !ProcessingStatus.Visible() || ProcessingStatus.ProgressBar1.Position() < 1 ||
        ProcessingStatus.Memo1.Strings(0) != "FD-calculation running")
      return;
    exited = true;
    Windows.KorvexWin->exit3->trigger();
    QCoreApplication::processEvents();
    endedDuringRun = !env.ExitCodes.empty();
  });
  poll.start(5);
  QTest::mouseClick(run->StartFD, Qt::LeftButton);
  poll.stop();
  ASSERT_TRUE(exited);
  EXPECT_FALSE(endedDuringRun);
  EXPECT_TRUE(Exists("ROHDATA/fdmPT.DAT")) << Memo();
  EXPECT_EQ(Memo().find("FD-calculation cancelled"), std::string::npos);
  SettleEvents();
  EXPECT_EQ(env.ExitCodes, std::vector<int>{0});
}

INSTANTIATE_TEST_SUITE_P(Ways, ModellingFDRunCloseTest, ::testing::Values(TCloseWay::CloseBox, TCloseWay::CloseCall),
                         [](const auto& info) { return info.param == TCloseWay::CloseBox ? "CloseBox" : "CloseCall"; });

} // namespace
