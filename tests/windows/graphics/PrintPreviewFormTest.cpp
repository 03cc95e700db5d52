// The print preview through its widgets, opened by the print setup's
// "Preview": boxes placed, selected, moved and sized with the mouse, edited
// in the box controls, header files saved, loaded and added, pictures that
// cannot be read, the zoom, and the print started from the preview.
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "support/TempDir.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/PrintPreviewForm.h"
#include "windows/graphics/PrintSetupForm.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using platform::Dialogs;

// Drives the preview form with synthetic mouse and key events and checks the global state it
// writes: the working page, the stored pages and the print settings. SetUp resets those globals,
// installs a page-image printer and builds the setup form. InPreview queues a handler for the
// modal preview and then clicks "Preview", so the test body runs inside the dialog while the click
// is still in progress. The helpers reach the open form through the current pointer, so they work
// only inside that body. Checks after InPreview see what remains once the preview has closed.
class PrintPreviewFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The dialog records and the print settings are global, so each test starts from fresh ones.
    // The resets come before the setup form is built, because its fields are filled from these
    // settings.
    Dialogs::Reset();
    PrintSettings = TPrintSettings{};
    // The print of an earlier window test may have left its window as the
    // caller, whose own picture the preview would measure.
    PrintSetupState = TPrintSetupState{};
    // Nor may its line be the one the print reads the header of.
    Header = THeaderGlobals{};
    // The plot range is 100 wide and 50 high. The page-blocking test relies on the 100 when it
    // expects two pages from a block length of 50.
    DisplayWindows.PlotXMin[1] = DisplayWindows.PlotYMin[1] = 0;
    DisplayWindows.PlotXMax[1] = 100, DisplayWindows.PlotYMax[1] = 50;
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
    platform::SetCurrentPrinter(printer);
    PrintPreviewState = TPrintPreviewState{};
    setup = std::make_unique<TKorvexPrint>();
    setup->ShowPrintSetupControls();
  }
  void TearDown() override {
    // The form goes first, while the printer it was opened with is still the current one.
    setup.reset();
    platform::SetCurrentPrinter(nullptr);
  }
  // Opens the preview with "Preview" and runs act on it while it is shown.
  void InPreview(const std::function<void(TPrintPreviewForm&)>& act) {
    // The handler has to be queued before the click below, because the modal run happens within
    // that click. It captures act by value and looks the form up by object name among the children
    // of the setup.
    Dialogs::QueueModal("PrintPreviewForm", [this, act] {
      auto* preview = setup->findChild<TPrintPreviewForm*>("PrintPreviewForm");
      EXPECT_NE(preview, nullptr);
      // Without a form the handler ends the modal run itself, so the test fails on the expectation
      // above instead of on a null pointer.
      if (!preview) return static_cast<int>(platform::mrCancel);
      preview->show();
      // Pending show and layout events are handled here, so the widgets have their final places
      // and sizes before a test aims the mouse at them.
      QCoreApplication::processEvents();
      // Set only while act runs. An ASSERT that fails in act returns from act alone, so the
      // pointer is still cleared below.
      current = preview;
      act(*preview);
      current = nullptr;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(setup->PreviewButton, Qt::LeftButton);
  }
  // Turns page centimetres into a pixel of the preview image. The mapping is read at each call, so
  // a point taken before a zoom does not fit the image after it.
  QPoint At(double xcm, double ycm) const {
    return {current->Mapping().Column(xcm), current->Mapping().Row(ycm)};
  }
  // A pixel and a half of the preview, in cm.
  double Tol() const { return 1.5 / current->Mapping().PixelsPerCmX(); }
  // A full drag on the preview image, in image pixels. With from equal to to it amounts to a plain
  // click.
  void Drag(QPoint from, QPoint to) {
    QWidget* image = current->Image1;
    QTest::mousePress(image, Qt::LeftButton, {}, from);
    // A stop half way gives the form a move with the button down before the end point is reached,
    // as a real drag does.
    QTest::mouseMove(image, (from + to) / 2);
    QTest::mouseMove(image, to);
    QTest::mouseRelease(image, Qt::LeftButton, {}, to);
  }
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // On the indicator: a check box stretched by its layout takes clicks on
  // its indicator and caption only.
  void Click(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  // The selection makes the first key replace the old text. The field then changes key by key, so
  // "4.5" passes through "4" and "4." and the form must cope with each stage.
  static void Type(QLineEdit* e, const QString& text) {
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  // The up-down widgets are built from two tool buttons, told apart by the object names "Up" and
  // "Down".
  static void Step(QWidget* upDown, const char* which) {
    QTest::mouseClick(upDown->findChild<QToolButton*>(which), Qt::LeftButton);
  }
  // Answers the next header-file dialog with file.
  void ChooseFile(const char* dialog, const std::string& file) {
    Dialogs::QueueModal(dialog, [this, file] {
      // The name is put into the form before the dialog is accepted, in place of a user's choice.
      // current is read when the dialog runs, so the preview must be open by then.
      current->ChosenFileName = file;
      return static_cast<int>(platform::mrOk);
    });
  }
  // The page being edited. Its box arrays count from 0 while BoxNumberEdit counts from 1, so box 1
  // on screen is BoxX[0] here.
  TPrintHeaderPage& Page() { return HeaderBoxes.CurrentHeaderPage; }

  std::shared_ptr<platform::TPageImagePrinter> printer;
  std::unique_ptr<TKorvexPrint> setup;
  TPrintPreviewForm* current = nullptr;
  testsupport::TempDir dir;
};

TEST_F(PrintPreviewFormTest, OpensOnTheMeasuredPrintWithEmptyPages) {
  // Leftovers of an earlier print are planted, a page buffer and a box count, so that the checks
  // below prove the opening clears them.
  HeaderBoxes.HeaderPages[7] = std::make_unique<TPrintHeaderPage>();
  Page().BoxCount = 4;
  InPreview([this](TPrintPreviewForm& p) {
    EXPECT_EQ(p.windowTitle(), "print preview");
    EXPECT_EQ(Page().BoxCount, 0) << "every showing starts without boxes";
    // Page blocking is off after SetUp, so there is one print page and nothing to choose or to
    // copy to other pages.
    EXPECT_EQ(p.PrintPageLabel->text(), "page (max.1)");
    EXPECT_FALSE(p.PrintPageNumber->isEnabled());
    EXPECT_FALSE(p.TakeOver->isEnabled());
    EXPECT_GT(p.Mapping().Scale, 0);
    EXPECT_NE(HeaderBoxes.HeaderPages[1], nullptr);
    EXPECT_EQ(HeaderBoxes.HeaderPages[7], nullptr) << "the buffers of the last print are released";
    EXPECT_EQ(p.ChangeSizeEdit->text(), "0.1");
    EXPECT_EQ(p.Image1->Image().Canvas().Pixel(p.Image1->width() - 1, p.Image1->height() - 1), clGray);
    Click(p.CloseButton);
  });
  // The layout is filled by measuring alone: the total width is known although the printer has
  // received no page.
  EXPECT_GT(PrintLayout.PrintTotalWidth, 0) << "the layout measured without printing";
  EXPECT_TRUE(printer->Pages().empty());
  EXPECT_EQ(Dialogs::ModalsRun().back(), "PrintPreviewForm");
}

TEST_F(PrintPreviewFormTest, BoxesArePlacedSelectedMovedAndSizedWithTheMouse) {
  InPreview([this](TPrintPreviewForm& p) {
    Drag(At(3, 3), At(3, 3));
    EXPECT_EQ(Page().BoxCount, 0) << "a click without dragging makes no box";
    // From (3,3) to (8,5) gives a width of 8-3=5 and a height of 5-3=2. The comparisons allow for
    // the rounding of centimetres to whole pixels.
    Drag(At(3, 3), At(8, 5));
    ASSERT_EQ(Page().BoxCount, 1);
    EXPECT_NEAR(Page().BoxX[0], 3, Tol());
    EXPECT_NEAR(Page().BoxWidth[0], 5, Tol());
    EXPECT_NEAR(Page().BoxHeight[0], 2, Tol());
    EXPECT_EQ(p.BoxNumberEdit->value(), 1);
    EXPECT_NEAR(p.WidthEdit->text().toDouble(), 5, Tol()) << "the controls show the new box";
    EXPECT_EQ(Page().BoxPenWidth[0], 1) << "a new box starts from the reset values";

    // Sizes are end minus start and keep their sign: 10-12=-2 and 9-12=-3. Code that uses a box
    // must therefore accept negative widths and heights.
    Drag(At(12, 12), At(10, 9));
    ASSERT_EQ(Page().BoxCount, 2);
    EXPECT_NEAR(Page().BoxWidth[1], -2, Tol()) << "dragged to the upper left";
    EXPECT_NEAR(Page().BoxHeight[1], -3, Tol());

    // Box 1 covers x 3 to 8 and y 3 to 5, so the press hits it. The shift of (2,3) takes its
    // corner from (3,3) to (5,6).
    Drag(At(4, 4), At(6, 7)); // inside box 1: moves it
    EXPECT_EQ(Page().BoxCount, 2);
    EXPECT_NEAR(Page().BoxX[0], 5, Tol());
    EXPECT_NEAR(Page().BoxY[0], 6, Tol());
    EXPECT_NEAR(Page().BoxWidth[0], 5, Tol()) << "moving keeps the size";
    EXPECT_EQ(p.BoxNumberEdit->value(), 1) << "the moved box is selected";
    EXPECT_NE(p.ShowCoordinates->item(0)->text(), "x:");

    // The count is raised to the limit directly instead of drawing box after box. The drag starts
    // away from both drawn boxes, so it asks for a new box and not for a move.
    Page().BoxCount = kHeaderBoxCount;
    Drag(At(15, 20), At(17, 22));
    EXPECT_EQ(Dialogs::LastText(), "max. number 30 of comment boxes reached");
    EXPECT_EQ(Page().BoxCount, kHeaderBoxCount);
  });
}

TEST_F(PrintPreviewFormTest, TheControlsEditTheSelectedBox) {
  InPreview([this](TPrintPreviewForm& p) {
    Drag(At(2, 2), At(6, 4));
    Drag(At(10, 10), At(12, 11));
    // The box drawn last is the selected one, so box 1 has to be chosen before its values can be
    // edited.
    p.BoxNumberEdit->setValue(1);
    EXPECT_NEAR(p.XposEdit->text().toDouble(), 2, Tol());
    Type(p.XposEdit, "4.5");
    EXPECT_FLOAT_EQ(Page().BoxX[0], 4.5f);
    Type(p.Lines[0].Text, "Survey 2026");
    Type(p.Lines[0].Y, "0.4");
    EXPECT_EQ(Page().Texts[0].Lines[0], "Survey 2026");
    EXPECT_FLOAT_EQ(Page().Texts[0].LineY[0], 0.4f);
    // One step is the amount in ChangeSizeEdit, still 0.1 here, so 4.5 becomes 4.6.
    Step(p.XPosUpDown, "Up");
    EXPECT_FLOAT_EQ(Page().BoxX[0], 4.6f);
    // The one step size serves all the up-down buttons used here: with 1, the height goes from 2
    // to 1 and the text position from 0 to 1.
    Type(p.ChangeSizeEdit, "1");
    Step(p.HeightUpDown, "Down");
    EXPECT_NEAR(Page().BoxHeight[0], 1, Tol());
    Step(p.Lines[0].XUpDown, "Up");
    EXPECT_FLOAT_EQ(Page().Texts[0].LineX[0], 1);
    p.DegreeEdit->setValue(90);
    EXPECT_EQ(Page().BoxDegree[0], 90);
    Click(p.BoxTransparentBox);
    EXPECT_EQ(Page().BoxTransparent[0], 1);
    p.BoxFrameStyle->setValue(0);
    EXPECT_EQ(Page().BoxPenWidth[0], 0);
    Type(p.YposEdit, "e"); // not a number: the value stays
    EXPECT_NEAR(Page().BoxY[0], 2, Tol());

    // With two boxes, 5 is brought back to 2, so the number cannot point at a box that does not
    // exist.
    p.BoxNumberEdit->setValue(5);
    EXPECT_EQ(p.BoxNumberEdit->value(), 2) << "no box beyond the count";
    p.BoxNumberEdit->setValue(1);
    // Deleting closes the gap: the later box takes index 0, so a box number is a position and no
    // lasting identity.
    Click(p.ResetActHeader);
    ASSERT_EQ(Page().BoxCount, 1);
    EXPECT_NEAR(Page().BoxX[0], 10, Tol()) << "box 2 moved down into place 1";
    Click(p.resetAllHeaders);
    EXPECT_EQ(Page().BoxCount, 0);
    EXPECT_EQ(p.BoxNumberEdit->value(), 0);
  });
}

TEST_F(PrintPreviewFormTest, HeaderFilesAreSavedLoadedAndAdded) {
  const std::string file = dir.str() + "/boxes.hea", bad = dir.str() + "/bad.hea";
  InPreview([&, this](TPrintPreviewForm& p) {
    Drag(At(2, 2), At(6, 4));
    Type(p.Lines[0].Text, "logo line");
    ChooseFile("SaveHeaderFileDialog", file);
    Click(p.SaveHeader);
    EXPECT_EQ(std::filesystem::file_size(file), kHeaderPageRecordSize) << "one record per print page";
    // The page is emptied first, so the box found after loading can only come from the file.
    Click(p.resetAllHeaders);
    ChooseFile("OpenHeaderFileDialog", file);
    Click(p.LoadHeader);
    ASSERT_EQ(Page().BoxCount, 1);
    EXPECT_EQ(Page().Texts[0].Lines[0], "logo line");
    // Adding the same file appends its box to the one already there, 1+1=2, whereas loading
    // replaced the page. The stored page 1 follows at once, not just the working page.
    ChooseFile("OpenHeaderFileDialog", file);
    Click(p.AddHeader);
    EXPECT_EQ(Page().BoxCount, 2);
    EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 2);

    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the form opens the file.
    std::ofstream(bad, std::ios::binary) << "not a header file";
    ChooseFile("OpenHeaderFileDialog", bad);
    Click(p.LoadHeader);
    EXPECT_EQ(Dialogs::LastText(), "error during assigning header-file " + bad);
    EXPECT_EQ(Page().BoxCount, 2) << "a refused file changes nothing";
    Dialogs::QueueModal("OpenHeaderFileDialog", [] { return static_cast<int>(platform::mrCancel); });
    Click(p.AddHeader);
    EXPECT_EQ(Page().BoxCount, 2);
  });
  EXPECT_EQ(std::filesystem::file_size(file), kHeaderPageRecordSize) << "the file stays as saved";
}

TEST_F(PrintPreviewFormTest, APictureThatCannotBeReadIsSaidAndGivenUp) {
  const std::string logo = dir.str() + "/logo.png", broken = dir.str() + "/broken.png";
  // One solid colour means that any pixel taken inside the box shows the picture, however it is
  // scaled.
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(logo)));
  std::ofstream(broken, std::ios::binary) << "no picture";
  InPreview([&, this](TPrintPreviewForm& p) {
    Drag(At(2, 2), At(6, 6));
    ChooseFile("OpenPictureDialog", logo);
    Click(p.BoxPCXFileBox);
    EXPECT_EQ(Page().BoxBitmapFile[0], 1);
    // A picture box keeps its file name in the text line with index 5, which is why that edit
    // turns read-only while the picture is on.
    EXPECT_EQ(Page().Texts[0].Lines[5], logo);
    EXPECT_TRUE(p.Lines[5].Text->isReadOnly());
    const QPoint mid = At(4, 4);
    // Canvas colours hold red in the lowest byte, so the red picture reads as 0x0000FF and not as
    // Qt's 0xFF0000.
    EXPECT_EQ(p.Image1->Image().Canvas().Pixel(mid.x(), mid.y()), 0x0000FFu) << "the picture in the box";
    EXPECT_TRUE(Dialogs::Shown().empty());

    Click(p.BoxPCXFileBox); // off: the file name goes
    EXPECT_EQ(Page().BoxBitmapFile[0], 0);
    EXPECT_TRUE(Page().Texts[0].Lines[5].empty());
    ChooseFile("OpenPictureDialog", broken);
    Click(p.BoxPCXFileBox);
    EXPECT_EQ(Dialogs::LastText(), "picture could not be loaded - please check format");
    // No message had been shown up to the check above, so the one counted here belongs to this
    // click.
    EXPECT_EQ(Dialogs::Shown().size(), 1u) << "said once";
    EXPECT_FALSE(p.BoxPCXFileBox->isChecked());
    EXPECT_EQ(Page().BoxBitmapFile[0], 0);
  });
}

TEST_F(PrintPreviewFormTest, ZoomEnlargesThePageAndSaysWhenTheRangeWasTooSmall) {
  InPreview([this](TPrintPreviewForm& p) {
    const int width = p.Image1->width();
    const TRect page = PreviewPageRect(p.Mapping());
    Click(p.ZoomButton);
    // About half the page in each direction is chosen, so the image should grow about twofold. The
    // check asks for more than 1.5 times, which leaves room for margins and rounding.
    Drag({4, 4}, {page.Right / 2, page.Bottom / 2});
    const int zoomed = p.Image1->width();
    EXPECT_GT(zoomed, width * 3 / 2) << "about twice as large";
    EXPECT_TRUE(Dialogs::Shown().empty());
    Click(p.ResetPlotButton);
    EXPECT_LT(p.Image1->width(), zoomed);
    Click(p.ZoomButton);
    // Two pixels square is too small a range. It is enlarged with a message, and the image still
    // has to stay within the pixel limit.
    Drag({10, 10}, {12, 12});
    EXPECT_EQ(Dialogs::LastText(), "choosen zoom range too small - range has been automatically enlarged");
    // The product is formed in 64 bits, since width times height of a large image can exceed an
    // int.
    EXPECT_LE(static_cast<long long>(p.Image1->width()) * p.Image1->height(), Settings.MaxBitmapPixels);
    const int boxes = Page().BoxCount;
    Drag({20, 20}, {60, 60});
    EXPECT_EQ(Page().BoxCount, boxes + 1) << "zoom mode ended: the next drag makes a box";
  });
}

TEST_F(PrintPreviewFormTest, EveryPrintPageHasItsOwnBoxes) {
  // A range of 100 in blocks of 50 makes two print pages. The setup was filled with blocking off,
  // so it is shown again to take the new settings over.
  PrintSettings.PageBlocking = true, PrintSettings.PageBlockLength = 50;
  setup->ShowPrintSetupControls();
  const std::string file = dir.str() + "/pages.hea";
  InPreview([&, this](TPrintPreviewForm& p) {
    EXPECT_EQ(p.PrintPageLabel->text(), "page (max.2)");
    EXPECT_TRUE(p.PrintPageNumber->isEnabled());
    EXPECT_TRUE(p.TakeOver->isEnabled());
    Drag(At(2, 2), At(6, 4));
    // Changing the number stores the working page under the old number and then brings in the new
    // one. Page() refers to page 2 from here on.
    p.PrintPageNumber->setValue(2);
    EXPECT_EQ(HeaderBoxes.CurrentHeaderPageNumber, 2);
    EXPECT_EQ(Page().BoxCount, 0) << "page 2 starts empty";
    EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 1) << "page 1 was stored";
    Drag(At(3, 3), At(5, 5));
    Drag(At(8, 8), At(9, 9));
    p.PrintPageNumber->setValue(1);
    EXPECT_EQ(Page().BoxCount, 1);
    EXPECT_EQ(HeaderBoxes.HeaderPages[2]->BoxCount, 2);
    ChooseFile("SaveHeaderFileDialog", file);
    Click(p.SaveHeader);
    // Page 1 is the working page, so its single box replaces the two boxes of page 2. The file was
    // saved before and is not touched by this.
    Click(p.TakeOver);
    EXPECT_EQ(HeaderBoxes.HeaderPages[2]->BoxCount, 1) << "page 1's boxes on every page";
  });
  EXPECT_EQ(std::filesystem::file_size(file), 2 * kHeaderPageRecordSize);
  int told = 0;
  // Other messages may be among those shown, so only this text is counted.
  for (const auto& m : Dialogs::Shown())
    told += m.Text ==
            "number of print pages > 1 - the profile itself is not shown but you only may define the "
            "print headers";
  EXPECT_EQ(told, 1) << "said once per opening";
}

TEST_F(PrintPreviewFormTest, PrintFromThePreviewTakesItsBoxes) {
  InPreview([this](TPrintPreviewForm& p) {
    Drag(At(2, 2), At(6, 4));
    // Queued inside the preview, because the print dialog runs within the click on PrintButton.
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    Click(p.PrintButton);
    EXPECT_FALSE(p.isVisible()) << "the preview closes";
  });
  EXPECT_TRUE(PrintSettings.PrintAccepted);
  // PrintHeaderBoxes was not ticked in the setup; printing from the preview turns the header boxes
  // on by itself.
  EXPECT_TRUE(PrintSettings.PrintWithHeaderBoxes);
  ASSERT_NE(HeaderBoxes.HeaderPages[1], nullptr);
  EXPECT_EQ(HeaderBoxes.HeaderPages[1]->BoxCount, 1);
  for (const std::string& m : Dialogs::ModalsRun())
    EXPECT_NE(m, "OpenHeaderFileDialog") << "no header file is asked for";
}

} // namespace
