// The print setup, offscreen, through its widgets: captions and enabling,
// the scale/length switch of one field, the edit fields into the print
// settings and back, a field that is no number, the page-blocking notices,
// and the confirmation of a print through the print dialog.
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintPageLayout.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "platform/PrintDevice.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/graphics/PrintSetupForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using platform::Dialogs;

// Exercises the print setup form by widget name and compares what it shows with the global
// settings it fills. SetUp resets those globals before the form is built, then fills its fields
// from them. Data runs both ways: ShowPrintSetupControls copies settings into the fields,
// ReadPrintSetupControls copies the fields back, and check boxes act as soon as they are clicked.
// Questions and modal dialogs are answered from queues, so an answer has to be queued before the
// click that needs it. The later tests add a page-image printer to measure the layout.
class PrintSetupFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dialogs::Reset();
    PrintSettings = TPrintSettings{};
    PrintSetupState = TPrintSetupState{};
    Settings.CompactLayout = false;
    form_ = std::make_unique<TKorvexPrint>();
    form_->ShowPrintSetupControls();
  }
  void TearDown() override {
    form_.reset();
    // The setting is global and would outlast the test that turns it on.
    Settings.CompactLayout = false;
  }
  // Looks a widget up by object name and type. A base class matches too, so QAbstractButton finds
  // push buttons and check boxes alike.
  template <typename T> T* Find(const char* name) {
    T* w = form_->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
  // Clearing and each key change the field separately, so the form sees an empty text and every
  // partial number on the way.
  void Type(const char* name, const QString& text) {
    QLineEdit* e = Find<QLineEdit>(name);
    e->clear();
    QTest::keyClicks(e, text);
  }
  QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
  std::unique_ptr<TKorvexPrint> form_;
};

TEST_F(PrintSetupFormTest, CaptionsHintsAndTheDefaults) {
  EXPECT_EQ(form_->windowTitle(), "Korvexw - WinPrint");
  EXPECT_EQ(Find<QCheckBox>("AutomaticCenter")->toolTip(),
            "the picutre is automatically centered if activated");
  EXPECT_EQ(Find<QPushButton>("PrintButton")->text(), "PRINT");
  EXPECT_EQ(Find<QLabel>("XLength")->text(), "x-axis length[cm]");
  // These texts are the defaults of a fresh TPrintSettings, written without trailing zeros.
  EXPECT_EQ(Text("XAxisEdit"), "10");
  EXPECT_EQ(Text("YAxisEdit"), "8");
  EXPECT_EQ(Text("LeftBorderEdit"), "1.5");
  EXPECT_EQ(Text("MaxScansPerPartitionEdit"), "32000");
  EXPECT_TRUE(Find<QCheckBox>("AutomaticCenter")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("PrintFileName")->isChecked());
  // Borders are computed under automatic centring; the block length only
  // counts with page blocking.
  EXPECT_FALSE(Find<QLineEdit>("UpperBorderEdit")->isEnabled());
  EXPECT_FALSE(Find<QLabel>("LeftBorder")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("PageBlockingEdit")->isEnabled());
  // The click takes effect at once, without ReadPrintSetupControls: the setting is off and the
  // border fields open up.
  Click("AutomaticCenter");
  EXPECT_FALSE(PrintSettings.PrintAutomaticCenter);
  EXPECT_TRUE(Find<QLineEdit>("UpperBorderEdit")->isEnabled());
  EXPECT_TRUE(Find<QLabel>("LeftBorder")->isEnabled());
}

TEST_F(PrintSetupFormTest, CompactLayoutHidesSeveralFilesAndFileComment) {
  // The form itself is not shown in this test, so isVisible would be false for every child.
  // isVisibleTo asks whether the box would appear along with the form.
  EXPECT_TRUE(Find<QCheckBox>("PrintSeveralFiles")->isVisibleTo(form_.get()));
  Settings.CompactLayout = true;
  // The changed setting takes hold when the controls are shown again.
  form_->ShowPrintSetupControls();
  EXPECT_FALSE(Find<QCheckBox>("PrintSeveralFiles")->isVisibleTo(form_.get()));
  EXPECT_FALSE(Find<QCheckBox>("PrintComment")->isVisibleTo(form_.get()));
}

TEST_F(PrintSetupFormTest, ScaleSwitchStoresTheLengthThenShowsTheScale) {
  // The field serves two quantities. On a switch its text is first stored as the quantity shown so
  // far, here 12 as the length, and only then replaced by the other one, the default scale 1000.
  // In the reverse order the typed value would be lost.
  Type("XAxisEdit", "12");
  Click("XScaleOutput");
  EXPECT_TRUE(PrintSettings.PrintXScaleOutput);
  EXPECT_FLOAT_EQ(PrintSettings.PrintXAxisLength, 12);
  EXPECT_EQ(Text("XAxisEdit"), "1000");
  EXPECT_EQ(Find<QLabel>("XLength")->text(), "x-scale[relation-1:?]");
  Type("XAxisEdit", "2500");
  // Back again, 2500 is stored as the scale and the length 12 returns, so neither value overwrites
  // the other.
  Click("XScaleOutput");
  EXPECT_FLOAT_EQ(PrintSettings.PrintXScale, 2500);
  EXPECT_EQ(Text("XAxisEdit"), "12");

  Type("YAxisEdit", "6.5");
  Click("YScaleOutput");
  EXPECT_FLOAT_EQ(PrintSettings.PrintYAxisLength, 6.5f);
  EXPECT_EQ(Find<QLabel>("YLength")->text(), "y-scale[relation-1:?]");
  EXPECT_EQ(Text("YAxisEdit"), "1000");
}

TEST_F(PrintSetupFormTest, FieldsReachTheSettingsAndComeBack) {
  // Border fields take no typing under automatic centring, so it has to go off before the borders
  // are entered.
  Click("AutomaticCenter");
  // Turning page blocking on asks whether to see to the axis labels; the answer must be waiting
  // when the box is clicked.
  Dialogs::QueueAnswer(platform::mrNo);
  Click("PageBlocking");
  Type("XAxisEdit", "14.25");
  Type("YAxisEdit", "9");
  Type("UpperBorderEdit", "2");
  Type("LeftBorderEdit", "3.5");
  Type("PageBlockingEdit", "30");
  Type("MaxScansPerPartitionEdit", "5000");
  ASSERT_TRUE(form_->ReadPrintSetupControls());
  // A reference and not a copy, so the later checks through s see the settings as they are after
  // the second reading.
  const auto& s = PrintSettings;
  EXPECT_FLOAT_EQ(s.PrintXAxisLength, 14.25f);
  EXPECT_FLOAT_EQ(s.PrintYAxisLength, 9);
  EXPECT_FLOAT_EQ(s.PrintUpperBorder, 2);
  EXPECT_FLOAT_EQ(s.PrintLeftBorder, 3.5f);
  EXPECT_FLOAT_EQ(s.PageBlockLength, 30);
  EXPECT_EQ(s.MaxScansPerPartition, 5000);
  // Texts that are no number yet leave the values alone.
  Type("MaxScansPerPartitionEdit", "-");
  // An empty text and a lone minus sign count as unfinished typing: reading still succeeds and the
  // old 5000 and 30 stay.
  Type("PageBlockingEdit", "");
  ASSERT_TRUE(form_->ReadPrintSetupControls());
  EXPECT_EQ(s.MaxScansPerPartition, 5000);
  EXPECT_FLOAT_EQ(s.PageBlockLength, 30);

  // A third has no finite decimal form, so the shown text reveals how many digits the field gives.
  PrintSettings.PrintYAxisLength = 1.0f / 3;
  form_->ShowPrintSetupControls();
  EXPECT_EQ(Text("YAxisEdit"), "0.3333333") << "general format, 7 significant digits";
  EXPECT_EQ(Text("XAxisEdit"), "14.25");
  // The flags without a global of their own reach the print routines.
  Click("FastPrint");
  // These values reach PrintSetupState as they are clicked or typed; no reading of the controls
  // comes in between.
  Click("PrintHeaderBoxes");
  Type("GeneralCommentEdit", "survey 7");
  EXPECT_TRUE(PrintSetupState.FastPrint);
  EXPECT_TRUE(PrintSetupState.PrintHeaderBoxes);
  EXPECT_EQ(PrintSetupState.GeneralComment, "survey 7");
}

TEST_F(PrintSetupFormTest, AFieldThatIsNoNumberIsReportedAndStopsTheReading) {
  // Makes the upper border field editable, so that the 4 typed below is a real change that the
  // stopped reading leaves behind.
  Click("AutomaticCenter");
  Type("XAxisEdit", "11");
  Type("YAxisEdit", "7x");
  Type("UpperBorderEdit", "4");
  // Fields are read in order and stored one by one. The 11 before the bad field is kept, "7x"
  // leaves the default 8, and the 4 after it is not reached, so the border remains 1. A false
  // result therefore does not mean that nothing has changed.
  EXPECT_FALSE(form_->ReadPrintSetupControls());
  EXPECT_EQ(Dialogs::LastText(), "'7x' is not a valid floating point value");
  EXPECT_FLOAT_EQ(PrintSettings.PrintXAxisLength, 11);
  EXPECT_FLOAT_EQ(PrintSettings.PrintYAxisLength, 8);
  EXPECT_FLOAT_EQ(PrintSettings.PrintUpperBorder, 1);

  Type("YAxisEdit", "7");
  // A fraction is an error in a whole-number field, unlike the lone minus sign, which passes as
  // unfinished.
  Type("MaxScansPerPartitionEdit", "1.5");
  EXPECT_FALSE(form_->ReadPrintSetupControls());
  EXPECT_EQ(Dialogs::LastText(), "'1.5' is not a valid integer value");
  EXPECT_EQ(PrintSettings.MaxScansPerPartition, 32000);
  // Closing reads the fields the same way and survives the bad one.
  form_->show();
  // The scan field still holds "1.5" here, so closing has to get past a reading that reports an
  // error.
  form_->close();
  EXPECT_FLOAT_EQ(PrintSettings.PrintUpperBorder, 4);
}

TEST_F(PrintSetupFormTest, PageBlockingRefusesTheCurrentZoomAndAdvisesManualLabels) {
  // Off until the 2D window opens the setup to print its zoom.
  EXPECT_FALSE(Find<QCheckBox>("PrintUseActualScroll")->isEnabled());
  // Does by hand what opening from the 2D window would do, since a disabled box ignores clicks.
  Find<QCheckBox>("PrintUseActualScroll")->setEnabled(true);
  Click("PrintUseActualScroll");
  // The answers are used in the order they are queued: the first for the notice that the zoom is
  // refused, the second for the question about the labels.
  Dialogs::QueueAnswer(platform::mrOk);
  Dialogs::QueueAnswer(platform::mrNo);
  Click("PageBlocking");
  EXPECT_TRUE(PrintSettings.PageBlocking);
  EXPECT_TRUE(Find<QLineEdit>("PageBlockingEdit")->isEnabled());
  // Both the box and the state behind it are cleared; one without the other would let the print
  // use a zoom that the form no longer shows.
  EXPECT_FALSE(Find<QCheckBox>("PrintUseActualScroll")->isChecked());
  EXPECT_FALSE(PrintSetupState.PrintUseActualScroll);
  ASSERT_EQ(Dialogs::Shown().size(), 2u);
  EXPECT_EQ(Dialogs::Shown()[0].Text,
            "use current zoom not allowed for page blocking - please use manual scaling instead");
  EXPECT_EQ(
      Dialogs::Shown()[1].Text,
      "you should activate the manual axis labelling (option man.) within the plotoptions for page blocking");
  EXPECT_EQ(Dialogs::Shown()[1].Buttons, platform::mbYesNo);
  // While blocking, the current zoom stays off.
  Click("PrintUseActualScroll");
  EXPECT_FALSE(Find<QCheckBox>("PrintUseActualScroll")->isChecked());
  // The refusal is repeated on each attempt, which brings the two earlier messages to three.
  EXPECT_EQ(Dialogs::Shown().size(), 3u);
  Click("PageBlocking");
  EXPECT_FALSE(PrintSettings.PageBlocking);
  // With blocking off the same click is accepted, so the refusal depends on the current state of
  // PageBlocking.
  Click("PrintUseActualScroll");
  EXPECT_TRUE(Find<QCheckBox>("PrintUseActualScroll")->isChecked());
}

TEST_F(PrintSetupFormTest, PrintIsConfirmedOnlyThroughThePrintDialog) {
  struct Case {
    const char* button;
    int printDialog;
    bool accepted;
  };
  // Acceptance takes both the print button and an OK in the print dialog. The third case holds an
  // OK ready, yet cancelling the setup must not make use of it.
  for (const Case c :
       {Case{"PrintButton", platform::mrOk, true}, Case{"PrintButton", platform::mrCancel, false},
        Case{"CancelPrintButton", platform::mrOk, false}}) {
    SCOPED_TRACE(c.button);
    Dialogs::Reset();
    // RunFor shows the setup itself as a modal under this name, and the handler presses the button
    // while it runs.
    Dialogs::QueueModal("KorvexPrint", [&] {
      Click(c.button);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [&] { return c.printDialog; });
    // Set to true beforehand, so a false result proves that the form withdrew an earlier
    // acceptance.
    PrintSettings.PrintAccepted = true;
    // The number passed in is kept as PrintCaller, which tells the print who opened the setup.
    form_->RunFor(1);
    EXPECT_EQ(PrintSetupState.PrintCaller, 1);
    EXPECT_EQ(PrintSettings.PrintAccepted, c.accepted);
  }
  Dialogs::Reset();
  Click("PrintHeaderBoxes");
  Dialogs::QueueModal("PrintDialog", [] { return platform::mrOk; });
  Click("PrintButton");
  // Ticking the box fills only the setup state; the setting used for printing is on once the print
  // has been confirmed.
  EXPECT_TRUE(PrintSettings.PrintWithHeaderBoxes);
  Click("PrinterSetup");
  EXPECT_EQ(Dialogs::ModalsRun().back(), "PrinterSetup");
}

TEST_F(PrintSetupFormTest, PrintWithHeaderBoxesReadsTheChosenHeaderFile) {
  testsupport::TempDir dir;
  // The page buffers are global, so boxes left by another test could pass for boxes read here.
  for (auto& p : HeaderBoxes.HeaderPages)
    p.reset();
  // Two print pages against a file of one record, so the last check can tell a page that was read
  // from one that was not.
  HeaderBoxes.PrintPageCount = 2;
  TPrintHeaderPage page;
  page.BoxCount = 3;
  const std::string good = dir.str() + "/logo.hea", bad = dir.str() + "/bad.hea";
  std::ofstream(good, std::ios::binary) << EncodeHeaderPage(page);
  // The first 1000 bytes make a cut-off record, which must be refused as a whole and not read in
  // part.
  std::ofstream(bad, std::ios::binary) << EncodeHeaderPage(page).substr(0, 1000);
  Click("PrintHeaderBoxes");
  // Runs one print with the given file. Both dialogs are queued each time, and PrintAccepted is
  // cleared so that a true value can only come from this run.
  const auto print = [this](const std::string& file) {
    Dialogs::Reset();
    Dialogs::QueueModal("OpenHeaderFileDialog", [this, file] {
      form_->HeaderFileName = file;
      return static_cast<int>(platform::mrOk);
    });
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    PrintSettings.PrintAccepted = false;
    Click("PrintButton");
  };
  // The header file is read before the print dialog opens. A failure there ends the attempt, so
  // one modal has run and page 1 stays without a buffer.
  print(bad);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning header-file " + bad);
  EXPECT_FALSE(PrintSettings.PrintAccepted) << "the print is not confirmed";
  EXPECT_EQ(Dialogs::ModalsRun().size(), 1u) << "no print dialog";
  EXPECT_EQ(HeaderBoxes.HeaderPages[1], nullptr);
  // The same form is used again, which shows that a refused file does not block the next attempt.
  print(good);
  EXPECT_TRUE(PrintSettings.PrintAccepted);
  ASSERT_NE(HeaderBoxes.HeaderPages[1], nullptr);
  EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 3);
  EXPECT_EQ(HeaderBoxes.HeaderPages[2], nullptr) << "a file of one record leaves page 2 without boxes";
}

} // namespace

namespace {

TEST_F(PrintSetupFormTest, GetTotalPrintSizeShowsTheLayoutWithoutPrinting) {
  // The fixture installs no printer, so the test brings its own and removes it at the end; the
  // current printer is global.
  auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
  platform::SetCurrentPrinter(printer);
  DisplayWindows = TDisplayWindows{};
  DisplayWindows.PlotXMax[1] = 100, DisplayWindows.PlotYMax[1] = 50;
  Type("XAxisEdit", "12");
  Click("GetTotalPrintSize");
  const QString shown = form_->TotalPrintSizeXY->text();
  EXPECT_TRUE(shown.endsWith(" cm")) << shown.toStdString();
  // The text has the form width*height cm in whole centimetres. Adding 0.5 before the cast rounds
  // to the nearest, so 14.6 would show as 15.
  EXPECT_EQ(shown.section('*', 0, 0).toInt(), static_cast<int>(PrintLayout.PrintTotalWidth + 0.5f));
  // The total exceeds the 12 cm typed for the axis, because it also covers what is printed around
  // the plot.
  EXPECT_GT(PrintLayout.PrintTotalWidth, 12) << "the typed length counts";
  EXPECT_TRUE(printer->Titles.empty()) << "nothing is printed";
  platform::SetCurrentPrinter(nullptr);
}

// "get total print size" refuses sizes no printout can have, typed into the
// setup: a negative x or y axis length, and a page block so small that the
// profile takes more pages than a print can (1e-8 of a 100 m profile). The
// message names the value; the shown size stays and nothing is printed.
TEST_F(PrintSetupFormTest, GetTotalPrintSizeRefusesLengthsAndBlocksAPrintCannotUse) {
  auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
  platform::SetCurrentPrinter(printer);
  // Each case names the field, the text typed into it, whether page blocking must be on for the
  // field to count, and the message expected. For the last one 100 / 1e-8 gives 1e10 pages, more
  // than a 32-bit int can hold.
  struct TCase {
    const char* Edit;
    const char* Text;
    bool Blocking;
    const char* Message;
  } const cases[] = {
      {"XAxisEdit", "-5", false, kPrintXLengthMessage},
      {"YAxisEdit", "-3", false, kPrintYLengthMessage},
      {"PageBlockingEdit", "1e-8", true, kTooManyPrintPagesMessage},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // The refused value of the case before must not carry over, so settings and fields are filled
    // afresh.
    PrintSettings = TPrintSettings{};
    form_->ShowPrintSetupControls();
    DisplayWindows = TDisplayWindows{};
    DisplayWindows.PlotXMax[1] = 100, DisplayWindows.PlotYMax[1] = 50;
    // A measurement with valid values comes first. Its text is the one that has to survive the
    // refusal, and it must be a real size for that to mean anything.
    Click("GetTotalPrintSize");
    const QString before = form_->TotalPrintSizeXY->text();
    ASSERT_TRUE(before.endsWith(" cm"));
    if (c.Blocking) {
      // Blocking is turned on through its box, which also opens the block length field for typing,
      // and the question about the labels needs its answer ready.
      Dialogs::QueueAnswer(platform::mrNo);
      Click("PageBlocking");
      ASSERT_TRUE(PrintSettings.PageBlocking);
    }
    // Drops the messages of the preparation, so the single one counted below is the refusal.
    Dialogs::Reset();
    Type(c.Edit, c.Text);
    Click("GetTotalPrintSize");
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText(), c.Message);
    EXPECT_EQ(form_->TotalPrintSizeXY->text(), before);
    EXPECT_TRUE(printer->Titles.empty());
    EXPECT_FALSE(printer->Printing());
    if (c.Blocking) {
      Dialogs::QueueAnswer(platform::mrNo);
      Click("PageBlocking");
    }
  }
  platform::SetCurrentPrinter(nullptr);
}

} // namespace
