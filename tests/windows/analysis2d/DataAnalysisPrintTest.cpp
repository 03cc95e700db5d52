// The 2D window's print through its controls: SpeedButton13 and "&Print"
// open the print setup; its Print button and the confirmed print dialog
// print the shown profile to the current printer, here a PDF file that the
// poppler tools read back independently; a cancelled setup prints nothing.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/ProjectTree.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/PickCommands.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "base/ShortString.h"
#include "interpretation/CoreTable.h"
#include "interpretation/LayerShowFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/PrintSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/PrintPreviewForm.h"
#include "windows/graphics/PrintSetupForm.h"

#include "platform/widgets/SystemPrinter.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using platform::Dialogs;

// Waits up to 30 seconds and returns what the tool wrote to standard output. A tool that fails to
// start gives an empty string, not an error, so the tests look for the poppler tools with
// findExecutable first and skip if they are absent. Callers that want a rendered file ignore the
// result and check the file.
QString RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  p.waitForFinished(30000);
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Opens the 2D window with LINE1.DAT in slot 1 and makes a PDF file in the temporary project the
// current printer. Whether that file exists afterwards is how the tests tell a print from a
// cancelled run, so a test that prints twice removes it in between.
class DataAnalysisPrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    // The print settings are globals that the tests change directly (frame, page blocks, x scale),
    // so they go back to their defaults before the window is shown and a line is loaded.
    PrintSettings = TPrintSettings{};
    PrintSetupState = TPrintSetupState{};
    Window().show();
    const std::string line =
        window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT");
    // The file choice has to be in place before the action is triggered, because the trigger asks
    // for it at once.
    window2dtest::ChooseFiles({line});
    Window().rohdata1->trigger();
    // Lets pending show and paint events run, so that a test starts from a window that is already
    // drawn.
    QCoreApplication::processEvents();
    pdf = project.dir.str() + "/print.pdf";
    platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, 150));
  }
  void TearDown() override {
    // The printer writes into this test's project folder, so it is taken away before the shell
    // goes and no later test can print there.
    platform::SetCurrentPrinter(nullptr);
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // The setup's button pressed, the print dialog answered.
  void AnswerSetup(const char* button, int printDialog) {
    // Clears answers a previous run left over. After a setup cancelled with its button the queued
    // print dialog answer is still unused, and without this the next run would take that one.
    Dialogs::Reset();
    // The handler runs while the setup is open, so the button is looked up then and not when the
    // answer is queued. It returns 0 for either button: the click decides how the setup ends.
    Dialogs::QueueModal("KorvexPrint", [button] {
      QTest::mouseClick(Windows.KorvexPrint->findChild<QPushButton*>(button), Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [printDialog] { return printDialog; });
  }
  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string pdf;
};

// The first run stops at the setup although the print dialog would have said OK; the second passes
// the setup and stops at the print dialog. One check at the end covers both, since neither may
// leave a file, and the window must be enabled again for the user.
TEST_F(DataAnalysisPrintTest, CancelledSetupOrPrintDialogPrintsNothing) {
  AnswerSetup("CancelPrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  AnswerSetup("PrintButton", platform::mrCancel);
  Window().Print1->trigger();
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_TRUE(Window().isEnabled());
}

// A print to a PDF file starts in the project folder with the line's name.
TEST_F(DataAnalysisPrintTest, APdfFileStartsInTheProjectWithTheNameOfTheLine) {
  // Stays as it is if the print dialog never opens, so the comparison below fails with a telling
  // value instead of an empty one.
  std::string start = "not asked";
  Dialogs::QueueModal("KorvexPrint", [] {
    QTest::mouseClick(Windows.KorvexPrint->PrintButton, Qt::LeftButton);
    return 0;
  });
  // The start file is read while the print dialog is open, and the dialog is then cancelled, so
  // the test sees the suggested name without writing anything. The name keeps the line's
  // extension: LINE1.DAT becomes LINE1.DAT.pdf.
  Dialogs::QueueModal("PrintDialog", [&start] {
    start = platform::PdfFileDialog().StartFile;
    return int(platform::mrCancel);
  });
  Window().Print1->trigger();
  EXPECT_EQ(start, project.dir.str() + "/LINE1.DAT.pdf");
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Checks the same PDF in three ways: pdfinfo for page count and size, pdftotext for the line's
// name, and pdftoppm for the pixels inside and outside the data rectangle. The second half repeats
// the print from the menu.
TEST_F(DataAnalysisPrintTest, PrintButtonAndMenuPrintTheShownProfileToPdf) {
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
      QStandardPaths::findExecutable("pdftoppm").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  // Set before the run because the check of the dark left edge further down needs the frame on the
  // paper.
  PrintSettings.PrintFrame = true;
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  EXPECT_TRUE(Window().isEnabled());
  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  // PDF sizes are in points of 1/72 inch, so 595 x 842 is A4 upright. The pattern lets the width
  // carry decimals.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842"))) << info.toStdString();
  EXPECT_TRUE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("LINE1.DAT"));

  // The data rectangle holds the profile; the sheet left of the layout is
  // white. Positions in cm from the sheet's corner, rendered at 20 px/cm.
  TPrintMargins m;
  bool failed = false;
  // Works out the margins from the same settings the print used, so the expected rectangle follows
  // the layout and is not a set of fixed pixel positions.
  ComputePrintMargins(nullptr, m, false, false, failed);
  ASSERT_FALSE(failed);
  const std::string base = project.dir.str() + "/page";
  // 50.8 dots per inch divided by 2.54 cm per inch gives the 20 pixels per cm that px() relies on;
  // change one and the other must follow. With -singlefile the tool adds just ".png" to the base
  // name, with no page number.
  RunTool("pdftoppm",
          {"-r", "50.8", "-png", "-singlefile", QString::fromStdString(pdf), QString::fromStdString(base)});
  const QImage page(QString::fromStdString(base + ".png"));
  ASSERT_FALSE(page.isNull());
  // Cuts the fraction off, so 2.57 cm is 51.4 and becomes column 51. The loops below stay 2 pixels
  // inside the borders to keep this rounding and the axis lines out of the count.
  const auto px = [](double cm) { return static_cast<int>(cm * 20); };
  const double left = PrintSettings.PrintLeftBorder + m.Left, top = PrintSettings.PrintUpperBorder + m.Top;
  int inked = 0, outside = 0, cells = 0;
  for (int y = px(top) + 2; y < px(top + PrintSettings.PrintYAxisLength) - 2; ++y) {
    // Counts the pixels looked at in cells along with x, so the share of dark ones can be judged
    // whatever the axis lengths are.
    for (int x = px(left) + 2; x < px(left + PrintSettings.PrintXAxisLength) - 2; ++x, ++cells)
      inked += qGray(page.pixel(x, y)) < 200;
    // The strip between the sheet's edge and the layout, over the same rows as the data; a dark
    // pixel here means something was drawn outside the layout.
    for (int x = 0; x < px(PrintSettings.PrintLeftBorder) - 2; ++x)
      outside += qGray(page.pixel(x, y)) < 200;
  }
  // More than 2 percent of the rectangle must be dark, which an empty rectangle or a stray line or
  // two would not reach.
  EXPECT_GT(inked, cells / 50);
  EXPECT_EQ(outside, 0);
  // The frame: the layout's left edge is dark halfway down.
  const int frameX = px(PrintSettings.PrintLeftBorder), midY = px(top + PrintSettings.PrintYAxisLength / 2);
  // The thin line can fall between two pixel columns and come out as light grey, so the darkest of
  // three neighbours is taken and the limit is 230, not the 200 used for the profile.
  EXPECT_LT(std::min({qGray(page.pixel(frameX - 1, midY)), qGray(page.pixel(frameX, midY)),
                      qGray(page.pixel(frameX + 1, midY))}),
            230)
      << "a one-pixel line, anti-aliased at this resolution";

  // Without this the file of the first print would satisfy the check for the menu item.
  std::filesystem::remove(pdf);
  AnswerSetup("PrintButton", platform::mrOk);
  Window().Print1->trigger();
  EXPECT_TRUE(std::filesystem::exists(pdf)) << "the menu item prints as well";
}

// The block length is the line's range divided by 2.5, so the line fills two blocks and half of a
// third. The unfinished block needs a page of its own, which makes 3, and both the layout's count
// and the finished PDF must say so.
TEST_F(DataAnalysisPrintTest, PageBlockingPrintsAPdfPageForEveryBlock) {
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
  const float range = DisplayWindows.PlotXMax[1] - DisplayWindows.PlotXMin[1];
  ASSERT_GT(range, 0);
  PrintSettings.PageBlocking = true;
  PrintSettings.PageBlockLength = range / 2.5f;
  PrintSettings.PrintXAxisLength = 10;
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  EXPECT_EQ(PrintLayout.PrintPageCount, 3);
  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
}

// The dialogs are nested here: the setup's handler presses Preview, the preview's handler draws a
// box, types into it and presses Print there, and the print dialog is then confirmed. The text has
// to come back out of the PDF.
TEST_F(DataAnalysisPrintTest, TheBoxesOfThePreviewArePrintedWithTheProfile) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  Dialogs::Reset();
  Dialogs::QueueModal("KorvexPrint", [] {
    QTest::mouseClick(Windows.KorvexPrint->PreviewButton, Qt::LeftButton);
    return 0;
  });
  Dialogs::QueueModal("PrintPreviewForm", [] {
    auto* p = Windows.KorvexPrint->findChild<TPrintPreviewForm*>("PrintPreviewForm");
    EXPECT_NE(p, nullptr);
    // EXPECT_NE does not end the handler, so a missing preview has to return here before p is
    // used.
    if (!p) return 0;
    // The preview is shown and its events handled before the mapping is read, so the positions
    // belong to the size it really has on screen.
    p->show();
    QCoreApplication::processEvents();
    const TPreviewMapping& m = p->Mapping();
    // Column and Row turn layout positions into pixels of the preview image, so the box runs from
    // (3, 24) to (12, 26) however large the preview is drawn.
    const QPoint from(m.Column(3), m.Row(24)), to(m.Column(12), m.Row(26));
    QTest::mousePress(p->Image1, Qt::LeftButton, {}, from);
    QTest::mouseMove(p->Image1, to);
    QTest::mouseRelease(p->Image1, Qt::LeftButton, {}, to);
    QTest::keyClicks(p->Lines[0].Text, "Survey header box");
    QTest::mouseClick(p->PrintButton, Qt::LeftButton);
    return 0;
  });
  Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  // The test never sets this flag itself; it has to be on as a result of the box drawn and printed
  // from the preview.
  EXPECT_TRUE(PrintSettings.PrintWithHeaderBoxes);
  EXPECT_TRUE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("Survey header box"));
}

// Keeps the name slot 1 held when each page was printed.
class TNameKeepingPrinter : public platform::TPageImagePrinter {
public:
  TNameKeepingPrinter() : TPageImagePrinter(A4(100, 10)) {}
  std::vector<std::string> Printed;

protected:
  // Called for a page as it goes out, so slot 1 still names the file being printed; after the
  // batch that name could no longer be told. There is one entry per page, so a file of two pages
  // would appear twice.
  bool EmitPage(const QImage& page, const std::vector<platform::TPageText>& texts, bool first) override {
    Printed.push_back(Header.DataFileNames[1]);
    return TPageImagePrinter::EmitPage(page, texts, first);
  }
};

// Takes the PDF printer's place with one that keeps names, and writes three processed files for
// the batch. The fixture shares ownership of the printer so that the tests can read Printed after
// the run.
class DataAnalysisBatchPrintTest : public DataAnalysisPrintTest {
protected:
  void SetUp() override {
    DataAnalysisPrintTest::SetUp();
    printer = std::make_shared<TNameKeepingPrinter>();
    platform::SetCurrentPrinter(printer);
    const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA");
    // Written as B, A, C, so a batch that prints in the order given is told apart from one that
    // sorts.
    for (const char* name : {"LINEB.00T", "LINEA.00T", "LINEC.00T"})
      files.push_back(window2dtest::WriteLine(folder, name));
  }
  // "print several files" checked, then Print; the open dialog gives files.
  void AnswerBatch(const std::vector<std::string>& chosen) {
    Dialogs::Reset();
    Dialogs::QueueModal("KorvexPrint", [] {
      auto* several = Windows.KorvexPrint->findChild<QCheckBox*>("PrintSeveralFiles");
      // Clicked just when it is off, because a click on a box that is already checked would turn
      // the batch off.
      if (!several->isChecked()) QTest::mouseClick(several, Qt::LeftButton);
      QTest::mouseClick(Windows.KorvexPrint->findChild<QPushButton*>("PrintButton"), Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    // The handler runs after AnswerBatch has returned, so the list is captured by copy. An empty
    // list stands for a cancelled choice.
    Dialogs::QueueModal("PrintOpenDialog", [this, chosen] {
      Window().PrintOpenDialogFiles = chosen;
      return static_cast<int>(chosen.empty() ? platform::mrCancel : platform::mrOk);
    });
  }
  std::shared_ptr<TNameKeepingPrinter> printer;
  std::vector<std::string> files;
};

// The files are handed over unsorted, and the printer's list must equal the sorted one. All three
// lie in one folder, so sorting the full paths is the same as sorting the names. Equal lists also
// mean one page per file.
TEST_F(DataAnalysisBatchPrintTest, EveryChosenProfileIsPrintedInNameOrder) {
  AnswerBatch(files);
  // The batch's own lines, as they stand before each file prints.
  std::vector<std::string> memo;
  const auto pump = ProcessingStatus.OnProcessMessages;
  // Runs the previous hook first so that messages are still handled, then copies the memo while it
  // holds the batch's lines. The print of a single file puts other lines there, which are passed
  // over. Later copies replace earlier ones, so memo ends with the state of the last file, "file 3
  // of 3 files".
  ProcessingStatus.OnProcessMessages = [pump, &memo] {
    if (pump) pump();
    const auto& lines = ProcessingStatus.Memo1.Lines();
    if (!lines.empty() && lines[0] == "print several files") memo = lines;
  };
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  // The hook writes to the local memo by reference, so it must not stay installed once this test
  // returns.
  ProcessingStatus.OnProcessMessages = pump;
  std::vector<std::string> sorted = files;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(printer->Printed, sorted) << Dialogs::LastText();
  // An assertion that ends the test, because the lines below index the first three entries.
  ASSERT_GE(memo.size(), 3u);
  EXPECT_EQ(memo[0], "print several files");
  EXPECT_EQ(memo[1], "file 3 of 3 files");
  EXPECT_EQ(memo[2], "actual file: " + sorted[2]);
  EXPECT_FALSE(ProcessingStatus.Visible());
}

// The cancel arrives during the first file. That file is still finished, the other two are not
// started, and the memo ends with the line that says so.
TEST_F(DataAnalysisBatchPrintTest, CancelEndsTheBatchAfterTheFileBeingPrinted) {
  AnswerBatch(files);
  // Cancel is pressed while the first file prints.
  const auto pump = ProcessingStatus.OnProcessMessages;
  // A first line other than the batch heading means that a file's own print is under way, and this
  // is the moment Cancel is pressed. An empty memo is skipped because its first line is read.
  ProcessingStatus.OnProcessMessages = [pump] {
    if (pump) pump();
    if (!ProcessingStatus.Memo1.Lines().empty() && ProcessingStatus.Memo1.Lines()[0] != "print several files")
      ProcessingStatus.CancelButtonClick();
  };
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ProcessingStatus.OnProcessMessages = pump;
  ASSERT_EQ(printer->Printed.size(), 1u) << "the file being printed is finished";
  const auto& memo = ProcessingStatus.Memo1.Lines();
  EXPECT_EQ(memo.back(), "batch printing cancelled - actual printing is still completed");
  // The request must be cleared at the end, or the next run would begin as already cancelled.
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
}

TEST_F(DataAnalysisBatchPrintTest, ACancelledChoicePrintsNothing) {
  AnswerBatch({});
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  EXPECT_TRUE(printer->Printed.empty());
}

// With Pointmode and a trace interpolation of 2 the print puts a denser copy into slot 1 for the
// time of the page. The printer saw the copy's name; afterwards the slot must name the loaded file
// again and the copy must be gone from the project folder.
TEST_F(DataAnalysisBatchPrintTest, AnInterpolatedPointModePrintGoesThroughADenserScratchCopy) {
  const std::string shown = Header.DataFileNames[1];
  Header.PlotMode = "Pointmode";
  DisplayWindows.WindowTraceInterpolation[1] = 2;
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_EQ(printer->Printed.size(), 1u) << Dialogs::LastText() << " " << Dialogs::Shown().size();
  EXPECT_NE(printer->Printed[0].find("DUMMYDA1"), std::string::npos) << printer->Printed[0];
  EXPECT_EQ(Header.DataFileNames[1], shown) << "the slot names the loaded file again";
  for (const auto& e : std::filesystem::directory_iterator(Settings.ProjectDirectory))
    EXPECT_EQ(e.path().filename().string().find("DUMMYDA"), std::string::npos) << "scratch copy left behind";
}

} // namespace

namespace {

// The cores the window shows over box 1 go onto the paper with their
// labels; while the core display is off they do not.
TEST_F(DataAnalysisPrintTest, TheShownCoresArePrintedWithTheirLabels) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  // An ASSERT leaves the test by returning, so the core globals are put back in a destructor,
  // which runs on that way out too.
  struct TCoresOff {
    ~TCoresOff() {
      PlotWindowState = TPlotWindowState{};
      ClearCoreTable();
      CoreTables.CoreFileName.clear();
    }
  } off;
  const std::string ascii = project.dir.str() + "/ASCII";
  std::filesystem::create_directories(ascii);
  const std::string cores = ascii + "/A.cor";
  testsupport::WriteText(cores, "CORE B7X\n4\n1 0.5 0 0 200\n2 0.25 0 0 200\n");
  // The first print is the control: the core file is already on disk but not shown, so its label
  // B7X must not be on the paper. It also proves that the label does not come from the profile.
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  EXPECT_FALSE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("B7X"));
  // Removed so that the file found after the second print is the one with the cores.
  std::filesystem::remove(pdf);

  window2dtest::ChooseFiles({cores});
  QTest::mouseClick(Window().SpeedCoreData, Qt::LeftButton);
  ASSERT_TRUE(Window().Coredata1->isChecked());
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  EXPECT_TRUE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("B7X"));
}

} // namespace

namespace {

// A layer show of ten columns 1 m apart with boundaries "TOP" and "BASE".
std::string WriteLayerShow(const std::string& folder) {
  // Writes two files as raw structures, the layer show and the code table that belongs to it, and
  // returns the name of the first. The table's name is derived from it, so both have to stay in
  // the same folder.
  const std::string name = folder + "/CAKE.LAY";
  TLayerShowFileHeader h{};
  h.LayerCount = 100, h.FormatFlag = 1, h.Increment = 1, h.Start = 0;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(&h, sizeof h, 1, f);
  for (int c = 0; c < 10; ++c) {
    // Zeroed for each column, so the items after the first two stay empty. Both boundaries are
    // flat: 0.25 and 0.6 deep at all ten positions from 0 to 9.
    TLayerShowRecord r{};
    r.Position = static_cast<float>(c);
    r.Items[0].Time = 5, r.Items[0].Depth = 0.25f;
    r.Items[1].Time = 12, r.Items[1].Depth = 0.6f;
    std::fwrite(&r, sizeof r, 1, f);
  }
  std::fclose(f);
  // Kept on the heap, as the whole code table is one structure; it is cleared before two of its
  // entries are filled in.
  auto codes = std::make_unique<TLayerCodeTableFile>();
  ClearLayerCodeTable(*codes);
  const char* names[] = {"TOP", "BASE"};
  for (int n = 1; n <= 2; ++n) {
    // The table counts layers from 1 and the names array from 0, hence n - 1 below.
    TLayerCodeEntry& e = codes->At(1, n);
    StoreShortString(e.Text, 40, names[n - 1]);
    // The range from 0 to 10 takes in all ten columns, whose last position is 9.
    e.Used = 1, e.From = 0, e.To = 10;
  }
  f = std::fopen(LayerCodeFileName(name).c_str(), "wb");
  std::fwrite(codes.get(), sizeof *codes, 1, f);
  std::fclose(f);
  return name;
}

// During a layer show the setup offers the interpretation; with it the
// page carries the layer panel and its legend.
TEST_F(DataAnalysisPrintTest, ALayerShowPrintsItsInterpretationPanelAndLegend) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  struct TLayerShowOff {
    ~TLayerShowOff() { PlotWindowState = TPlotWindowState{}, LayerShowPanelState = TLayerShowPanelState{}; }
  } off;
  const std::string linedata = project.dir.str() + "/LINEDATA";
  std::filesystem::create_directories(linedata);
  const std::string lay = WriteLayerShow(linedata);
  QTest::mouseClick(Window().SpeedLayerShow, Qt::LeftButton);
  ASSERT_TRUE(PlotWindowState.SpeedLayerShow);
  // The legend name is put before the layer's number on the paper, so "L" and layer 1 give the
  // "L1" looked for at the end.
  QTest::keyClicks(Window().LegendNameEdit, "L");
  window2dtest::ChooseFiles({lay});
  QTest::mouseClick(Window().LoadLayerShow, Qt::LeftButton);
  ASSERT_EQ(DataAnalysisState.LayerShowFileName, lay) << Dialogs::LastText();

  bool offered = false, batchOff = false;
  Dialogs::Reset();
  // What the setup offers is noted while it is open, since the group is hidden again after the
  // run. isVisibleTo asks about the group within the setup, whether or not the setup itself is on
  // screen.
  Dialogs::QueueModal("KorvexPrint", [&] {
    TKorvexPrint& setup = *Windows.KorvexPrint;
    offered = setup.LayerShowGroupBox->isVisibleTo(&setup);
    batchOff = !setup.PrintSeveralFiles->isEnabled();
    // Both boxes are brought to checked, whatever they were. The click goes 6 pixels from the left
    // edge, on the tick mark, because the middle of a wide check box can lie beyond its text and
    // do nothing.
    for (QCheckBox* box : {setup.PrintLine, setup.PrintLayerShow})
      if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QTest::mouseClick(setup.findChild<QPushButton*>("PrintButton"), Qt::LeftButton);
    return 0;
  });
  Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  EXPECT_TRUE(offered);
  EXPECT_TRUE(batchOff);
  EXPECT_FALSE(Windows.KorvexPrint->LayerShowGroupBox->isVisibleTo(Windows.KorvexPrint));
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  const QString text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
  EXPECT_TRUE(text.contains("TOP")) << text.toStdString();
  EXPECT_TRUE(text.contains("BASE"));
  EXPECT_TRUE(text.contains("L1"));
}

} // namespace

namespace {

// Non-white pixels of the PDF's first page rendered at 20 px/cm.
int InkedPixels(const std::string& pdf, const std::string& base) {
  RunTool("pdftoppm",
          {"-r", "50.8", "-png", "-singlefile", QString::fromStdString(pdf), QString::fromStdString(base)});
  // If nothing was rendered the image is null and has no rows, so the count is 0 and not an error.
  const QImage page(QString::fromStdString(base + ".png"));
  int inked = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      inked += qGray(page.pixel(x, y)) < 235;
  return inked;
}

// Loads the layer show through the window's own controls before the test starts, and gives the
// tests a print with the two setup boxes set as they ask.
class DataAnalysisLayerShowPrintTest : public DataAnalysisPrintTest {
protected:
  void SetUp() override {
    DataAnalysisPrintTest::SetUp();
    const std::string linedata = project.dir.str() + "/LINEDATA";
    std::filesystem::create_directories(linedata);
    const std::string lay = WriteLayerShow(linedata);
    QTest::mouseClick(Window().SpeedLayerShow, Qt::LeftButton);
    QTest::keyClicks(Window().LegendNameEdit, "L");
    window2dtest::ChooseFiles({lay});
    QTest::mouseClick(Window().LoadLayerShow, Qt::LeftButton);
    // Kept as a flag for the tests to assert, so that a layer show that failed to load is reported
    // there with the last dialog text.
    loaded = DataAnalysisState.LayerShowFileName == lay;
  }
  void TearDown() override {
    // The layer show state and the velocity file's slot 7 are globals, so they are emptied before
    // the base class takes the shell down.
    PlotWindowState = TPlotWindowState{}, LayerShowPanelState = TLayerShowPanelState{};
    Header.DataFileNames[7].clear();
    DataAnalysisPrintTest::TearDown();
  }
  // Prints through the button with "print profile" and "print
  // interpretation" as given.
  void PrintWith(bool profile, bool interpretation) {
    std::filesystem::remove(pdf);
    Dialogs::Reset();
    Dialogs::QueueModal("KorvexPrint", [profile, interpretation] {
      TKorvexPrint& setup = *Windows.KorvexPrint;
      // Pairs each box with the state wanted and clicks just those that differ, so the result does
      // not depend on what an earlier print left in the setup.
      for (auto [box, on] :
           {std::pair{setup.PrintLine, profile}, std::pair{setup.PrintLayerShow, interpretation}})
        if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      QTest::mouseClick(setup.findChild<QPushButton*>("PrintButton"), Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  }
  void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
  bool loaded = false;
};

// With "print interpretation" alone the layer panel and its legend are
// printed without line 1 and its name.
TEST_F(DataAnalysisLayerShowPrintTest, OnlyTheInterpretationIsPrintedWithoutTheProfile) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  ASSERT_TRUE(loaded) << Dialogs::LastText();
  PrintWith(false, true);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  const QString text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
  EXPECT_TRUE(text.contains("TOP")) << text.toStdString();
  EXPECT_TRUE(text.contains("L1"));
  EXPECT_FALSE(text.contains("LINE1.DAT")) << "the profile's name goes with the profile";
  PrintWith(true, true);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  EXPECT_TRUE(RunTool("pdftotext", {QString::fromStdString(pdf), "-"}).contains("LINE1.DAT"));
}

// Filled "with velocities", the velocity profile of slot 7 fills the
// printed layer panel behind the layers.
TEST_F(DataAnalysisLayerShowPrintTest, FilledWithVelocitiesPrintsTheVelocitySection) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
  ASSERT_TRUE(loaded) << Dialogs::LastText();
  Tick(Window().LayerShowFill);
  ASSERT_TRUE(Window().LayerShowFillWithVelocities->isEnabled());
  window2dtest::TLine raster;
  const double depthStart = DisplayWindows.WindowTimeStart[2], depthEnd = DisplayWindows.WindowTimeEnd[2];
  ASSERT_GT(depthEnd, depthStart);
  raster.Samples = 400;
  raster.StartTime = depthStart;
  // The step is 1/300 of the panel's depth range and there are 400 samples, so the section reaches
  // a third beyond the lower end. For a range of 3 the step is 0.01 and the section is 4 deep.
  raster.TimeIncrement = static_cast<float>((depthEnd - depthStart) / 300);
  // A ramp that repeats every 200 samples: sample 0 is -100, sample 199 is 99, sample 200 is -100
  // again. The section therefore runs through light and dark.
  raster.Sample = [](int, int i) { return static_cast<float>(i % 200 - 100); };
  Header.DataFileNames[7] = window2dtest::WriteLine(project.dir.file("ROHDATA"), "CAKE_vel.DAT", raster);
  PrintWith(true, true);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  const int filled = InkedPixels(pdf, project.dir.str() + "/filled");

  // Ticking the option can ask through an input form. It is answered with cancel, and the option
  // must be on all the same.
  Dialogs::QueueModal("InputQueryForm", [] { return static_cast<int>(platform::mrCancel); });
  Tick(Window().LayerShowFillWithVelocities);
  ASSERT_TRUE(LayerShowPanelState.FillWithVelocities);
  // Noted before the print, which must leave both slots naming the files they held.
  const std::string names[] = {Header.DataFileNames[1], Header.DataFileNames[7]};
  PrintWith(true, true);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  // One square centimetre is 20 x 20 = 400 pixels, so the limit of 10 * 400 asks for more than 10
  // square centimetres of additional ink.
  const int withVelocities = InkedPixels(pdf, project.dir.str() + "/velocities");
  // At 20 px/cm the section covers many square centimetres more.
  EXPECT_GT(withVelocities, filled + 10 * 400) << filled << " " << withVelocities;
  EXPECT_EQ(Header.DataFileNames[1], names[0]);
  EXPECT_EQ(Header.DataFileNames[7], names[1]);
}

// With "sec.files" line 1 carries the picks of its own pick file, read for
// the print only; the window's current picks stay as they are.
TEST_F(DataAnalysisPrintTest, WithSecFilesLineOnePrintsThePicksOfItsOwnFile) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  struct TPicksOff {
    ~TPicksOff() { PickDrawing.ShowPickCode = false, PickPanelState = TPickPanelState{}; }
  } off;
  // Builds three picks at distances 2, 4 and 6 on traces 3, 5 and 7. AppendPick raises the count,
  // which is returned with the set because the set is of no use without it.
  auto picks = [](std::int32_t code) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    for (int k = 0; k < 3; ++k) {
      TPickRecord p{};
      p.Distance = 2 + 2 * k, p.Time = 5, p.TraceNo = 3 + 2 * k, p.Code = code;
      AppendPick(set, count, p);
    }
    return std::pair{set, count};
  };
  QTest::mouseClick(Window().SpeedPick, Qt::LeftButton);
  ASSERT_TRUE(PlotWindowState.SpeedPick);
  QTest::mouseClick(Window().PickAutoLoad, Qt::LeftButton, {},
                    QPoint(6, Window().PickAutoLoad->height() / 2));
  QTest::mouseClick(Window().PickAutoLoadSecFiles, Qt::LeftButton, {},
                    QPoint(6, Window().PickAutoLoadSecFiles->height() / 2));
  ASSERT_TRUE(PickPanelState.PickAutoLoadSecFiles);
  auto [own, ownCount] = picks(4321);
  std::filesystem::create_directories(project.dir.str() + "/LINEDATA");
  bool error = false;
  WritePickFile(ownCount, own, error, "LINE1");
  ASSERT_FALSE(error) << Dialogs::LastText();
  // The name just written must be the one looked up for slot 1; otherwise the print would find no
  // picks and the test would fail for the wrong reason.
  ASSERT_EQ(PickFiles.LastPickFileName, AutoLoadPickFileOfSlot(1));
  auto [current, currentCount] = picks(8765);
  PickSets.ActualPicks = current, PickSets.ActualPickCount = currentCount;
  PickDrawing.ShowPickCode = true;
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  const QString text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
  EXPECT_TRUE(text.contains("4321")) << text.toStdString();
  EXPECT_FALSE(text.contains("8765"));
  EXPECT_EQ(PickSets.ActualPickCount, currentCount);
  // Picks count from 1. The code shows that the window has its own set back and not the one read
  // for the print.
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).Code, 8765);
}

// The numbers pdftotext finds on the printed page.
std::vector<double> PrintedNumbers(const std::string& pdf) {
  std::vector<double> numbers;
  const QString text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
  for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
    bool ok = false;
    const double v = word.toDouble(&ok);
    if (ok) numbers.push_back(v);
  }
  return numbers;
}

// The first page rendered at 20 px/cm.
QImage RenderedPage(const std::string& pdf, const std::string& base) {
  // A failed rendering gives a null image, which the caller has to check before comparing pixels.
  RunTool("pdftoppm",
          {"-r", "50.8", "-png", "-singlefile", QString::fromStdString(pdf), QString::fromStdString(base)});
  return QImage(QString::fromStdString(base + ".png"));
}

// Loads a line of 100 traces over LINE1.DAT in slot 1, long enough for a zoom to show clearly in
// the distance labels.
class DataAnalysisZoomPrintTest : public DataAnalysisPrintTest {
protected:
  void SetUp() override {
    DataAnalysisPrintTest::SetUp();
    window2dtest::TLine line;
    line.Traces = 100;
    window2dtest::ChooseFiles(
        {window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LONG.DAT", line)});
    Window().rohdata1->trigger();
  }
  // Prints through the button with "use current zoom" as given.
  void PrintWithCurrentZoom(bool useZoom) {
    // Removed first, so a file found afterwards comes from this print.
    std::filesystem::remove(pdf);
    Dialogs::Reset();
    Dialogs::QueueModal("KorvexPrint", [useZoom] {
      TKorvexPrint& setup = *Windows.KorvexPrint;
      EXPECT_TRUE(setup.PrintUseActualScroll->isEnabled()) << "the 2D window has a zoom to give";
      if (setup.PrintUseActualScroll->isChecked() != useZoom)
        QTest::mouseClick(setup.PrintUseActualScroll, Qt::LeftButton, {},
                          QPoint(6, setup.PrintUseActualScroll->height() / 2));
      QTest::mouseClick(setup.findChild<QPushButton*>("PrintButton"), Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  }
  // Box 1 zoomed by two along the line: the smooth zoom and "Plot".
  void ZoomByTwo() {
    Window().SmoothZoom1->trigger();
    Window().TrackBar1->setFocus();
    for (int i = 0; i < 5; ++i)
      QTest::keyClick(Window().TrackBar1, Qt::Key_PageUp);
    QTest::mouseClick(Window().SpeedButton6, Qt::LeftButton);
  }
};

// "use current zoom" prints the distances the window shows: at a fixed
// print scale the x axis is half as long, and its labels stop where the
// zoomed box ends; without it the whole line is printed.
TEST_F(DataAnalysisZoomPrintTest, UseCurrentZoomPrintsOnlyTheShownRange) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
    GTEST_SKIP() << "poppler-utils are not installed";
  PrintSettings.PrintXScaleOutput = true;
  PrintSettings.PrintXScale = 500;
  ZoomByTwo();
  const double shownEnd = DisplayWindows.WindowDistanceEnd[1];
  // Keeps the zoomed end well below the 80 that the full print must reach, so the two label checks
  // cannot both hold for the same range.
  ASSERT_LT(shownEnd, 60);
  const float fullRange = DisplayWindows.PlotXMax[1] - DisplayWindows.PlotXMin[1];

  PrintWithCurrentZoom(false);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  const float fullLength = PrintSettings.PrintXAxisLength;
  EXPECT_GT(fullLength, 0);
  const std::vector<double> full = PrintedNumbers(pdf);
  ASSERT_FALSE(full.empty());
  EXPECT_GE(*std::max_element(full.begin(), full.end()), 80);

  // Zoomed again because the print of the whole line leaves the window at its full range. Half the
  // axis length is the right expectation just for a single zoom by two; two on top of each other
  // would give a quarter.
  ZoomByTwo();
  PrintWithCurrentZoom(true);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  EXPECT_NEAR(PrintSettings.PrintXAxisLength, fullLength / 2, 0.3f);
  const QString info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  const std::vector<double> zoomed = PrintedNumbers(pdf);
  ASSERT_FALSE(zoomed.empty());
  // The largest of all numbers on the page is checked, those of the other axis included, so this
  // holds as long as no other number printed is above the zoomed end.
  EXPECT_LE(*std::max_element(zoomed.begin(), zoomed.end()), shownEnd + 1e-6);
  // The run gives the window its full ranges back.
  EXPECT_FLOAT_EQ(DisplayWindows.PlotXMax[1] - DisplayWindows.PlotXMin[1], fullRange);
}

// A cancelled setup takes "use current zoom" away again.
TEST_F(DataAnalysisZoomPrintTest, ACancelledSetupDisablesUseCurrentZoom) {
  AnswerSetup("CancelPrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  EXPECT_FALSE(Windows.KorvexPrint->PrintUseActualScroll->isEnabled());
  EXPECT_FALSE(PrintSetupState.PrintUseActualScrollEnabled);
}

// The isolines of the plot options are printed over the line as the window
// draws them: the page differs inside the data rectangle only.
TEST_F(DataAnalysisPrintTest, IsolinesArePrintedOverTheLine) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "poppler-utils are not installed";
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  const QImage plain = RenderedPage(pdf, project.dir.str() + "/plain");
  ASSERT_FALSE(plain.isNull());

  // Set directly in the settings and not through the plot options dialog. Increment, start and end
  // are texts, as typed into its fields.
  PlotSettings.ShowIsolines = true;
  PlotSettings.IsolinesIncrementEdit = "20";
  PlotSettings.IsolinesStartEdit = "-100";
  PlotSettings.IsolinesEndEdit = "100";
  std::filesystem::remove(pdf);
  AnswerSetup("PrintButton", platform::mrOk);
  QTest::mouseClick(Window().SpeedButton13, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  const QImage lined = RenderedPage(pdf, project.dir.str() + "/lined");
  // The pixels are compared one by one, so the pages must have the same size.
  ASSERT_EQ(lined.size(), plain.size());

  TPrintMargins m;
  bool failed = false;
  ComputePrintMargins(nullptr, m, false, false, failed);
  ASSERT_FALSE(failed);
  const auto px = [](double cm) { return static_cast<int>(cm * 20); };
  const double left = PrintSettings.PrintLeftBorder + m.Left, top = PrintSettings.PrintUpperBorder + m.Top;
  // The rectangle in pixels, with fractions cut off. The comparison widens it by 2 pixels on each
  // side, so a line that ends on the border and its soft edge still count as inside.
  const QRect data(px(left), px(top), px(PrintSettings.PrintXAxisLength), px(PrintSettings.PrintYAxisLength));
  int inside = 0, outside = 0;
  for (int y = 0; y < lined.height(); ++y)
    for (int x = 0; x < lined.width(); ++x) {
      if (lined.pixel(x, y) == plain.pixel(x, y)) continue;
      (data.adjusted(-2, -2, 2, 2).contains(x, y) ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

} // namespace
