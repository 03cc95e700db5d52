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
#include <set>
#include <thread>

namespace {

using namespace modellingtest;
using platform::Dialogs;
using testsupport::ReadText;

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
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Position(), 0);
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
  Tick(form->RasterCommands->FD3DCheckBox, true);
  EXPECT_TRUE(form->RasterCommands->CheckDoRaster->isChecked());
  Choose(editor->OutputType, 1);
  // Receivers at 20 and 40 m from the source (every 20 increments, the
  // record's xz scaling).
  Geometry(10, 8, 30, 50, 8, 8, 42);
  Type(editor->FD3DYMinEdit, "0");
  Type(editor->FD3DYMaxEdit, "16");
  Type(editor->FD3DYCoordEdit, "8");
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
