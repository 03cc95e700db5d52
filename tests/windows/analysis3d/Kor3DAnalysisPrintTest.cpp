// The 3D window's print through "&Print" and its tool button. The cube and
// windows presentations: the total-size question, the bands on the page, the
// frame at the clamped left border, the refusal of a bad printer, the print
// set-up's controls given back, "print several files" with its blocks and
// Cancel, "control fontsize", and a PDF read by pdfinfo. One cut or 2D line:
// the 2D window's profile print of the cut, of every cut of the track bar,
// of a 2D line or its densified copy.
#include "analysis3d/View3DState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/PrintSettings.h"
#include "platform/PrintDevice.h"
#include "support/ShellTestSupport.h"
#include "volume3d/CubeRenderState.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"
#include "analysis2d/WindowTestFixture.h"
#include "analysis2d/DataAnalysisState.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/PrintSetupForm.h"

#include "platform/widgets/SystemPrinter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/wait.h>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class Kor3DAnalysisPrintTest : public Kor3DWindowTest {
protected:
  void SetUp() override {
    keptPrint = PrintSettings;
    Kor3DWindowTest::SetUp();
    if (HasFatalFailure()) return;
    T3DFile f;
    f.Lines = std::vector<int>(4, 6);
    f.Samples = 8;
    OpenVolume(f);
    if (HasFatalFailure()) return;
    QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
    ASSERT_TRUE(View3D.ThreeDCubeMode);
    PrintSettings.PrintXAxisLength = 10;
    PrintSettings.PrintYAxisLength = 8;
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
    platform::SetCurrentPrinter(printer);
  }
  void TearDown() override {
    platform::SetCurrentPrinter(nullptr);
    PrintSettings = keptPrint;
    Kor3DWindowTest::TearDown();
  }
  // "&Print" accepted in the set-up (noting what the set-up showed), with
  // its check boxes "print several files" and "control fontsize" set.
  void Print(QObject* via, int sizeAnswer = platform::mrYes, bool severalFiles = false, bool controlFont = false) {
    Dialogs::QueueModal("KorvexPrint", [this, severalFiles, controlFont] {
      TKorvexPrint* s = Windows.KorvexPrint;
      fastPrintEnabled = s->FastPrint->isEnabled();
      controlFontsizeShown = !s->ControlFontsize->isHidden();
      severalFilesEnabled = s->PrintSeveralFiles->isEnabled();
      for (auto [box, on] : {std::pair{s->PrintSeveralFiles, severalFiles}, std::pair{s->ControlFontsize, controlFont}})
        if (box->isChecked() != on) box->setChecked(on);
      QTest::mouseClick(s->PrintButton, Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [this] {
      pdfStart = platform::PdfFileDialog().StartFile;
      return int(platform::mrOk);
    });
    if (sizeAnswer >= 0) Dialogs::QueueAnswer(sizeAnswer);
    if (auto* b = qobject_cast<QToolButton*>(via))
      QTest::mouseClick(b, Qt::LeftButton);
    else
      qobject_cast<QAction*>(via)->trigger();
  }
  static int Ink(const QImage& page) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) n += page.pixelColor(x, y) != QColor(Qt::white);
    return n;
  }

  TPrintSettings keptPrint;
  std::shared_ptr<platform::TPageImagePrinter> printer;
  // The file a print to a PDF file started with.
  std::string pdfStart;
  bool fastPrintEnabled = true, controlFontsizeShown = false, severalFilesEnabled = false;
};

// Pixels of one colour on a page.
int CountColour(const QImage& page, QColor colour) {
  int n = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) n += page.pixelColor(x, y) == colour;
  return n;
}

// A printer that notes, for every page, the profile the 2D window had
// loaded and its trace count.
class TProfileNotingPrinter : public platform::TPageImagePrinter {
public:
  TProfileNotingPrinter() : TPageImagePrinter(A4(100, 10)) {}
  std::vector<std::string> Files;
  std::vector<int> Traces;
  // The axis flags the page was drawn with.
  std::vector<bool> Axis, DepthAxis;

protected:
  bool EmitPage(const QImage& page, const std::vector<platform::TPageText>& texts, bool first) override {
    Files.push_back(Header.DataFileNames[1]);
    Traces.push_back(Header.TraceCount);
    Axis.push_back(PlotSettings.ShowAxis);
    DepthAxis.push_back(PlotSettings.ShowDepthAxis);
    return TPageImagePrinter::EmitPage(page, texts, first);
  }
};

std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Runs a handler on the progress memo every time the print lets pending
// messages run (where the progress window's Cancel is heard), for the
// duration of one print.
class TProgressWatch {
public:
  explicit TProgressWatch(std::function<void(const std::vector<std::string>&)> seen)
      : pump_(ProcessingStatus.OnProcessMessages) {
    ProcessingStatus.OnProcessMessages = [pump = pump_, seen] {
      if (pump) pump();
      seen(ProcessingStatus.Memo1.Lines());
    };
  }
  ~TProgressWatch() { ProcessingStatus.OnProcessMessages = pump_; }
  TProgressWatch(const TProgressWatch&) = delete;
  TProgressWatch& operator=(const TProgressWatch&) = delete;

private:
  std::function<void()> pump_;
};

// The memo as it stood last with the given first line.
std::function<void(const std::vector<std::string>&)> KeepMemo(std::vector<std::string>& memo, std::string first) {
  return [&memo, first](const std::vector<std::string>& lines) {
    if (!lines.empty() && lines[0] == first) memo = lines;
  };
}

TEST_F(Kor3DAnalysisPrintTest, CubePrintedInBandsWithItsFrame) {
  PrintSettings.PrintAutomaticCenter = false;
  PrintSettings.PrintLeftBorder = 0; // left of the printable edge: clamped to it
  PrintSettings.PrintUpperBorder = 2;
  PlotSettings.ShowAxis = true;
  PlotSettings.ShowDepthAxis = false;
  Print(w->print1);
  const std::string asked = Dialogs::LastText();
  // 10 cm and the axis band of 50 pixels at 100 dpi (39.37 pixels a cm).
  const auto& pm = PrinterMetrics;
  const double x = 50 / pm.PrinterPixelsPerCmX + 10, y = 40 / pm.PrinterPixelsPerCmY + 8;
  char expected[128];
  std::snprintf(expected, sizeof expected, "total size: x: %7.1f cm - y: %7.1f cm - okay?", x, y);
  bool seen = false;
  for (const auto& m : Dialogs::Shown()) seen = seen || m.Text == expected;
  EXPECT_TRUE(seen) << asked;
  ASSERT_EQ(printer->Pages().size(), 1u);
  EXPECT_FALSE(fastPrintEnabled);
  EXPECT_TRUE(controlFontsizeShown);
  // The set-up is given back as the other prints expect it.
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled());
  EXPECT_FALSE(Windows.KorvexPrint->PreviewButton->isHidden());
  EXPECT_TRUE(Windows.KorvexPrint->ControlFontsize->isHidden());
  const TRect& r = w->LastPrintRect;
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Right - r.Left, static_cast<int>(std::lround(x * pm.PrinterPixelsPerCmX)));
  EXPECT_EQ(w->LastPrintBands.BandCount, 1);
  const QImage& page = printer->Pages().front();
  // The frame's corners are black; the cube is drawn inside.
  EXPECT_EQ(page.pixelColor(r.Left, r.Top), QColor(Qt::black));
  EXPECT_EQ(page.pixelColor(r.Right - 1, r.Bottom - 1), QColor(Qt::black));
  EXPECT_GT(Ink(page), 2 * (r.Right - r.Left + r.Bottom - r.Top) + 100);
  // The cube's scales are back.
  EXPECT_EQ(w->Cube3DScaleXEdit->value(), 1);
}

TEST_F(Kor3DAnalysisPrintTest, NoToTheTotalSizePrintsNothing) {
  Print(w->SpeedButton13, platform::mrNo);
  EXPECT_TRUE(printer->Pages().empty());
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled());
}

TEST_F(Kor3DAnalysisPrintTest, DepthAxisAddsASecondAxisBand) {
  PlotSettings.ShowDepthAxis = true;
  bool failed = false;
  GetPrinterPageMetrics(failed);
  ASSERT_FALSE(failed);
  const auto one = w->PrintSizeOfView(2, 1);
  PlotSettings.ShowDepthAxis = false;
  const auto none = w->PrintSizeOfView(2, 1);
  EXPECT_NEAR(one.X - none.X, 2 * 50 / double(PrinterMetrics.PrinterPixelsPerCmX), 1e-6);
  EXPECT_DOUBLE_EQ(one.Y, none.Y);
  PlotSettings.ShowAxis = false;
  EXPECT_DOUBLE_EQ(w->PrintSizeOfView(2, 3).X, 20);
  EXPECT_DOUBLE_EQ(w->PrintSizeOfView(2, 3).Y, 24);
}

TEST_F(Kor3DAnalysisPrintTest, BadPrinterMetricsPrintNothing) {
  platform::TPrinterCaps bad;
  auto broken = std::make_shared<platform::TPageImagePrinter>(bad);
  platform::SetCurrentPrinter(broken);
  Dialogs::QueueModal("KorvexPrint", [] {
    QTest::mouseClick(Windows.KorvexPrint->PrintButton, Qt::LeftButton);
    return 0;
  });
  Dialogs::QueueModal("PrintDialog", [] { return int(platform::mrOk); });
  w->print1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "error in printer device");
  EXPECT_TRUE(broken->Pages().empty());
}

TEST_F(Kor3DAnalysisPrintTest, PdfPageOfTheCube) {
  const std::string pdf = env.Program() + "/cube.pdf";
  platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, 100));
  Settings.ProjectDirectory = env.Program();
  Print(w->print1);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  // A print to a PDF file would start in the project with the cut's name.
  EXPECT_EQ(pdfStart.rfind(env.Program() + "/CUBE_", 0), 0u) << pdfStart;
  EXPECT_EQ(pdfStart.substr(pdfStart.size() - 4), ".pdf") << pdfStart;
  EXPECT_EQ(pdfStart.find('/', env.Program().size() + 1), std::string::npos) << pdfStart;
  std::string out;
  FILE* p = popen(("/usr/bin/pdfinfo '" + pdf + "' 2>&1").c_str(), "r");
  std::array<char, 512> buffer{};
  while (p && std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
  const int s = p ? pclose(p) : -1;
  if (!WIFEXITED(s) || WEXITSTATUS(s) == 127) GTEST_SKIP() << "pdfinfo is not installed";
  const auto pages = out.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << out;
  EXPECT_EQ(std::atoi(out.c_str() + pages + 6), 1) << out;
  // An A4 sheet: 595 x 842 points.
  const auto size = out.find("Page size:");
  ASSERT_NE(size, std::string::npos) << out;
  double width = 0, height = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + size + 10, "%lf x %lf", &width, &height), 2) << out;
  EXPECT_NEAR(width, 595.3, 1.5);
  EXPECT_NEAR(height, 841.9, 1.5);
}

} // namespace

namespace {

TEST_F(Kor3DAnalysisPrintTest, ControlFontsizeEnlargesFontsAndTheAxisSymbolOnPaperOnly) {
  if (!w->DisplayRotationAxisBox->isChecked()) w->DisplayRotationAxisBox->setChecked(true);
  PlotSettings.ShowAxis = true;
  PlotSettings.ShowDepthAxis = false;
  const int textSize = Settings.TextFont.Size, numberSize = Settings.NumberFont.Size;
  const auto printedRed = [&](bool controlFont, std::string& asked) {
    auto sheet = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(300, 10));
    platform::SetCurrentPrinter(sheet);
    Dialogs::Reset();
    Print(w->print1, platform::mrYes, false, controlFont);
    asked.clear();
    for (const auto& m : Dialogs::Shown())
      if (m.Text.rfind("total size:", 0) == 0) asked = m.Text;
    EXPECT_EQ(sheet->Pages().size(), 1u);
    return sheet->Pages().empty() ? 0 : CountColour(sheet->Pages().front(), QColor(255, 0, 0));
  };
  std::string plain, enlarged;
  const int redPlain = printedRed(false, plain);
  const int redEnlarged = printedRed(true, enlarged);
  // 300 dpi against the window's pixels per inch: the axis band of 50 pixels
  // grows by that factor in the size asked for, and the red x arm of the
  // rotation-axis symbol is drawn longer and thicker in the picture.
  const double factor = std::min(20.0, 300.0 / w->logicalDpiX());
  const double cm = 300 / 2.54;
  char expected[128];
  std::snprintf(expected, sizeof expected, "total size: x: %7.1f cm - y: %7.1f cm - okay?",
                std::lround(50 * factor) / cm + 10, std::lround(40 * factor) / cm + 8);
  EXPECT_EQ(enlarged, expected);
  std::snprintf(expected, sizeof expected, "total size: x: %7.1f cm - y: %7.1f cm - okay?", 50 / cm + 10, 40 / cm + 8);
  EXPECT_EQ(plain, expected);
  EXPECT_GT(redPlain, 0);
  EXPECT_GT(redEnlarged, 2 * redPlain);
  // The screen keeps its sizes.
  EXPECT_EQ(Settings.TextFont.Size, textSize);
  EXPECT_EQ(Settings.NumberFont.Size, numberSize);
  EXPECT_EQ(CubeDisplay.RotationAxisSymbolLength, 30);
  EXPECT_EQ(PlotSettings.AxisLabelWidth, 50);
  EXPECT_EQ(PlotSettings.AxisLabelHeight, 40);
  EXPECT_FALSE(ProcessingStatus.Visible());
}

// The windows presentation of 2D lines (no volume in memory).
class Kor3DAnalysisLinesPrintTest : public Kor3DAnalysisPrintTest {
protected:
  void SetUp() override {
    Kor3DAnalysisPrintTest::SetUp();
    if (HasFailure()) return;
    std::filesystem::create_directories(env.dir.path() / "PROCDATA");
    for (int i = 7; i >= 1; --i) {
      T3DFile f;
      f.Folder = (env.dir.path() / "PROCDATA").string();
      f.Name = "L" + std::to_string(i) + ".00T";
      f.Lines = {6};
      f.Samples = 8;
      files.push_back(Write3DFile(f));
    }
    const std::vector<std::string> shown(files.end() - 3, files.end());
    Dialogs::QueueModal("OpenFileDialog1", [this, shown] {
      w->OpenDialogFiles = shown;
      return int(platform::mrOk);
    });
    w->rohdata3->trigger();
    ASSERT_FALSE(Volume3DState.Volume3DInRam[0]);
    ASSERT_EQ(w->Chosen2DFileCount, 3);
  }
  // The print's open dialog gives all seven files.
  void ChooseAllFiles() {
    Dialogs::QueueModal("OpenFileDialog1", [this] {
      w->OpenDialogFiles = files;
      return int(platform::mrOk);
    });
  }
  std::vector<std::string> files;
};

TEST_F(Kor3DAnalysisLinesPrintTest, SevenFilesOnThreeWindowsPrintThreePages) {
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDDisplayMode1);
  ChooseAllFiles();
  std::vector<std::string> memo;
  {
    TProgressWatch watch(KeepMemo(memo, "print several file blocks"));
    Print(w->SpeedButton13, platform::mrYes, true);
  }
  EXPECT_TRUE(severalFilesEnabled);
  // One document of one page per block.
  EXPECT_EQ(printer->Titles.size(), 3u) << Dialogs::LastText();
  EXPECT_EQ(printer->Pages().size(), 1u);
  std::vector<std::string> sorted = files;
  std::sort(sorted.begin(), sorted.end());
  // The third page shows the seventh file and two empty windows.
  ASSERT_GE(w->ChosenLineFileNames.size(), 3u);
  EXPECT_EQ(w->ChosenLineFileNames[0], sorted[6]);
  EXPECT_EQ(w->ChosenLineFileNames[1], "");
  EXPECT_EQ(w->ChosenLineFileNames[2], "");
  ASSERT_GE(memo.size(), 4u);
  EXPECT_EQ(memo[1], "block 3 of 3 blocks");
  EXPECT_EQ(memo[3], "comment: if the printing is cancelled printing will continue until the actual printing is finished");
  EXPECT_FALSE(ProcessingStatus.Visible());
}

TEST_F(Kor3DAnalysisLinesPrintTest, CancelEndsTheBlocksAfterTheOneBeingPrinted) {
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  ChooseAllFiles();
  {
    TProgressWatch watch([](const std::vector<std::string>& lines) {
      if (lines.size() > 1 && lines[1] == "block 1 of 3 blocks") ProcessingStatus.CancelButtonClick();
    });
    Print(w->SpeedButton13, platform::mrYes, true);
  }
  EXPECT_EQ(printer->Titles.size(), 1u) << "the block being printed is finished";
  EXPECT_EQ(printer->Pages().size(), 1u);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
}

TEST_F(Kor3DAnalysisLinesPrintTest, ACancelledFileChoicePrintsNothing) {
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton);
  Dialogs::QueueModal("OpenFileDialog1", [] { return int(platform::mrCancel); });
  Print(w->print1, -1, true);
  EXPECT_TRUE(printer->Pages().empty());
}

TEST_F(Kor3DAnalysisLinesPrintTest, OneLineGoesThroughTheProfilePrintItselfOrDensified) {
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  ASSERT_FALSE(View3D.ThreeDDisplayMode1);
  auto noting = std::make_shared<TProfileNotingPrinter>();
  platform::SetCurrentPrinter(noting);
  const std::string line = w->ChosenLineFileNames[static_cast<std::size_t>(w->TrackBar2->value() - 1)];
  const std::string slot = Header.DataFileNames[1];
  // Point mode at factors 1 and 1: the line's own file.
  Header.PlotMode = "Pointmode";
  View3D.CutInterpolationX = View3D.CutInterpolationY = 1;
  Print(w->print1, -1);
  ASSERT_EQ(noting->Files.size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(noting->Files[0], line);
  EXPECT_EQ(noting->Traces[0], 6);
  // Factor 2 across: a densified copy in DUMMYDAT.DAT, 2 · 6 − 1 traces.
  View3D.CutInterpolationX = 2;
  Print(w->print1, -1);
  ASSERT_EQ(noting->Files.size(), 2u) << Dialogs::LastText();
  EXPECT_EQ(NameOf(noting->Files[1]), "DUMMYDAT.DAT");
  EXPECT_EQ(noting->Traces[1], 11);
  EXPECT_EQ(Header.DataFileNames[1], slot);
}

// The scroll presentation of the volume: one cut at a time.
class Kor3DAnalysisCutPrintTest : public Kor3DAnalysisPrintTest {
protected:
  void SetUp() override {
    Kor3DAnalysisPrintTest::SetUp();
    if (HasFailure()) return;
    QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
    ASSERT_FALSE(View3D.ThreeDCubeMode);
    ASSERT_FALSE(View3D.ThreeDDisplayMode1);
    noting = std::make_shared<TProfileNotingPrinter>();
    platform::SetCurrentPrinter(noting);
    // The print jobs are named after their titles.
    keptTitleRule = PrintSetupState.UseFileNameForPrinterTitle;
    PrintSetupState.UseFileNameForPrinterTitle = true;
  }
  void TearDown() override {
    PrintSetupState.UseFileNameForPrinterTitle = keptTitleRule;
    Kor3DAnalysisPrintTest::TearDown();
  }
  bool keptTitleRule = false;
  std::shared_ptr<TProfileNotingPrinter> noting;
};

TEST_F(Kor3DAnalysisCutPrintTest, TheShownCutIsPrintedAsAProfileOfTheTwoDWindow) {
  const std::string slot = Header.DataFileNames[1];
  const int samples = Header.SamplesPerTrace;
  ASSERT_FALSE(Windows.DataAnalysis->isVisible());
  Print(w->print1, -1);
  ASSERT_EQ(noting->Files.size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(NameOf(noting->Files[0]), "DUMMYDAT.DAT");
  EXPECT_EQ(noting->Traces[0], View3D.CutWidthPoints);
  EXPECT_TRUE(std::filesystem::exists(env.dir.path() / "DUMMYDAT.PAR"));
  // The job is named after the cut's read-out.
  ASSERT_FALSE(noting->Titles.empty());
  ASSERT_FALSE(View3D.CutPositionText.empty());
  EXPECT_EQ(noting->Titles.back(), PrintJobTitle(View3D.CutPositionText, true));
  // The 3D window's file and header are back, the 2D window closed again,
  // the set-up's preview shown.
  EXPECT_EQ(Header.DataFileNames[1], slot);
  EXPECT_EQ(Header.SamplesPerTrace, samples);
  EXPECT_FALSE(Windows.DataAnalysis->isVisible());
  EXPECT_FALSE(Windows.KorvexPrint->PreviewButton->isHidden());
  EXPECT_FALSE(ProcessingStatus.Visible());
}

// The 2D window draws the cut with the plot settings kept for the 3D window
// (the depth axis only for a cut whose vertical axis is time) and has its
// own back afterwards.
TEST_F(Kor3DAnalysisCutPrintTest, TheCutIsDrawnWithTheThreeDWindowsPlotSettings) {
  auto& g = PlotOptionsGlobals;
  // The kept sets go back for the tests after this one.
  struct TKeptSets {
    TPlotOptionsGlobals Kept = PlotOptionsGlobals;
    ~TKeptSets() { PlotOptionsGlobals = Kept; }
  } kept;
  for (bool time : {true, false}) {
    g.Scan3DShowAxis = false, g.Scan3DShowRightAxis = true;
    g.Kor3DShowAxis = true, g.Kor3DShowRightAxis = false;
    View3D.ViewVerticalAxisIsTime = time;
    const bool axis = PlotSettings.ShowAxis, depth = PlotSettings.ShowDepthAxis;
    noting->Axis.clear(), noting->DepthAxis.clear();
    Print(w->print1, -1);
    ASSERT_EQ(noting->Axis.size(), 1u) << Dialogs::LastText();
    EXPECT_FALSE(noting->Axis[0]) << time;
    EXPECT_EQ(noting->DepthAxis[0], time);
    EXPECT_TRUE(g.Kor3DShowAxis);
    EXPECT_FALSE(g.Kor3DShowRightAxis);
    EXPECT_EQ(PlotSettings.ShowAxis, axis);
    EXPECT_EQ(PlotSettings.ShowDepthAxis, depth);
  }
}

TEST_F(Kor3DAnalysisCutPrintTest, PrintSeveralFilesPrintsEveryCutOfTheTrackBar) {
  QSlider* bar = w->TrackBar2;
  ASSERT_GT(bar->maximum(), bar->minimum());
  const int count = bar->maximum() - bar->minimum() + 1;
  std::vector<std::string> memo;
  {
    TProgressWatch watch(KeepMemo(memo, "print several files"));
    Print(w->SpeedButton13, -1, true);
  }
  ASSERT_EQ(noting->Files.size(), static_cast<std::size_t>(count)) << Dialogs::LastText();
  for (const auto& f : noting->Files) EXPECT_EQ(NameOf(f), "DUMMYDAT.DAT");
  // Every cut its own title; the track bar rests on the last one.
  std::set<std::string> titles(noting->Titles.begin(), noting->Titles.end());
  EXPECT_EQ(titles.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(bar->value(), bar->maximum());
  ASSERT_GE(memo.size(), 3u);
  EXPECT_EQ(memo[1], "file " + std::to_string(count) + " of " + std::to_string(count) + " files");
  EXPECT_EQ(memo[2], "actual file: DUMMYDAT.DAT");
}

TEST_F(Kor3DAnalysisCutPrintTest, CancelEndsTheRunAfterTheCutBeingPrinted) {
  {
    TProgressWatch watch([](const std::vector<std::string>& lines) {
      if (lines.size() > 1 && lines[1].rfind("file 1 of", 0) == 0) ProcessingStatus.CancelButtonClick();
    });
    Print(w->SpeedButton13, -1, true);
  }
  EXPECT_EQ(noting->Files.size(), 1u);
  EXPECT_EQ(ProcessingStatus.Memo1.Lines().back(), "batch printing cancelled - actual printing is still completed");
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(w->TrackBar2->value(), w->TrackBar2->minimum());
}

// A 2D window the user has open stays open through the print and shows its
// own line again afterwards, whether the print ran or its set-up was
// cancelled (the cut's scratch profile stayed in it).
TEST_F(Kor3DAnalysisCutPrintTest, AnOpenTwoDWindowShowsItsOwnLineAfterThePrint) {
  window2dtest::TLine line;
  line.Traces = 30;
  line.Samples = 40;
  std::filesystem::create_directories(env.dir.path() / "ROHDATA");
  const std::string own = window2dtest::WriteLine((env.dir.path() / "ROHDATA").string(), "OWN.DAT", line);
  Windows.DataAnalysis->show();
  window2dtest::ChooseFiles({own});
  Windows.DataAnalysis->rohdata1->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Header.DataFileNames[1], own) << Dialogs::LastText();
  const QImage picture = DataAnalysisBox(1).Image->Picture().Picture().copy();
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "printed" : "set-up cancelled");
    if (accepted) {
      Print(w->print1, -1);
      ASSERT_EQ(noting->Files.size(), 1u) << Dialogs::LastText();
      EXPECT_EQ(NameOf(noting->Files[0]), "DUMMYDAT.DAT");
    } else {
      Dialogs::QueueModal("KorvexPrint", [] {
        QTest::mouseClick(Windows.KorvexPrint->CancelPrintButton, Qt::LeftButton);
        return 0;
      });
      w->print1->trigger();
    }
    EXPECT_TRUE(Windows.DataAnalysis->isVisible());
    EXPECT_EQ(Header.DataFileNames[1], own);
    EXPECT_EQ(DataAnalysisBox(1).Image->Picture().Picture(), picture);
  }
}

TEST_F(Kor3DAnalysisCutPrintTest, ACancelledSetupPrintsNothingAndKeepsTheFile) {
  const std::string slot = Header.DataFileNames[1];
  Dialogs::QueueModal("KorvexPrint", [] {
    QTest::mouseClick(Windows.KorvexPrint->CancelPrintButton, Qt::LeftButton);
    return 0;
  });
  w->print1->trigger();
  EXPECT_TRUE(noting->Files.empty());
  EXPECT_EQ(Header.DataFileNames[1], slot);
  EXPECT_FALSE(Windows.KorvexPrint->PreviewButton->isHidden());
}

} // namespace
