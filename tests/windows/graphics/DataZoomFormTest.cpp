/*
 * Exercises the zoom window through the globals it shares with the windows it serves. Choices in
 * its lists end up as reciprocal factors in StartupState, while DataZoom holds the host number,
 * the chrome height and the callbacks for host geometry and for releasing the magnifying glass.
 * Showing the form picks the host, so a test sets the window pointers before show() and the
 * callbacks before the step that uses them.
 */
#include "windows/graphics/DataZoomForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Resets the shared globals before the form is built and again after it is destroyed. The window
// pointers are cleared too, since tests aim them at objects on their own stack.
class DataZoomFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    StartupState = TStartupGlobals{};
    MainWindowState = TMainWindowGlobals{};
    DataZoom = TDataZoomGlobals{};
    form_ = std::make_unique<TDataZoomForm>();
  }
  void TearDown() override {
    form_.reset();
    Windows.Kor3DAnalysis = nullptr;
    Windows.FixedArray3D_Form = nullptr;
    DataZoom = TDataZoomGlobals{};
  }
  // Selecting an index in code is not a user's choice and sends no activated signal, so the
  // matching change handler is called by hand.
  void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    if (box == form_->ComboBox1)
      form_->ComboBox1Change();
    else
      form_->ComboBox2Change();
  }
  std::unique_ptr<TDataZoomForm> form_;
};

} // namespace

TEST_F(DataZoomFormTest, StartsWithTwofoldXAndFullY) {
  EXPECT_EQ(form_->windowTitle(), "DataZoom");
  EXPECT_EQ(form_->ComboBox1->currentText(), "* 2");
  EXPECT_EQ(form_->ComboBox2->currentIndex(), 0);
  EXPECT_EQ(form_->ComboBox2->currentText(), "full");
  ASSERT_EQ(form_->ComboBox1->count(), 10);
  EXPECT_EQ(form_->ComboBox1->itemText(9), "* 40");
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorX, 0.5f);
}

TEST_F(DataZoomFormTest, ChoicesSetTheMagnificationGlobals) {
  // The factor is the reciprocal of the magnification, 1 / 10 = 0.1, and the window size follows
  // the X factor.
  Choose(form_->ComboBox1, 6); // "* 10"
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorX, 0.1f);
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowSize, 0.1f);
  Choose(form_->ComboBox1, 0);
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorX, 1);
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowSize, 1);
  // Moves off "full" first, so the 1 expected next cannot be left over from the earlier choice.
  Choose(form_->ComboBox1, 4);
  Choose(form_->ComboBox1, -1); // no choice counts as "full"
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorX, 1);
  Choose(form_->ComboBox2, 4); // "* 5"
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorY, 0.2f);
  // A Y choice leaves the window size alone.
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowSize, 1);
  Choose(form_->ComboBox2, 0);
  EXPECT_FLOAT_EQ(StartupState.ZoomWindowFactorY, 1);
  // An item without a number counts as 1.
  EXPECT_FLOAT_EQ(ZoomFactorOfItem(2, "*"), 1);
  EXPECT_FLOAT_EQ(ZoomFactorOfItem(3, "* 40"), 0.025f);
}

TEST_F(DataZoomFormTest, AutoSizeMatchesTheDataAnalysisImageOnlyWhenItServesIt) {
  form_->resize(300, 400);
  form_->show();
  EXPECT_EQ(DataZoom.ZoomFormHost, 0);
  EXPECT_TRUE(form_->AutoSize->isEnabled());
  EXPECT_EQ(DataZoom.ZoomFormChromeHeight,
            form_->height() - form_->Image1->height() - form_->Panel1->height());
  MainWindowState.MainWindowChromeHeight = 30;
  // Stands in for the 2D window, reporting where its image lies.
  DataZoom.DataAnalysisGeometry = [](TZoomHostGeometry& g) {
    g.ImageTop = 60;
    g.ImageHeight = 500;
    g.WindowTop = 20;
    return true;
  };
  const int scrollHeight = form_->ScrollBox1->height();
  const int height = form_->height();
  form_->AutoSize->setChecked(true);
  form_->AutoSizeClick();
  // Lines the two images up: the panel fills what the host's image top and chrome (60 + 30 = 90)
  // exceed this form's own chrome by, never below 0.
  EXPECT_EQ(form_->Panel1->height(), std::max(0, 60 + 30 - DataZoom.ZoomFormChromeHeight));
  EXPECT_EQ(form_->height(), height + 500 - scrollHeight);
  form_->AutoSize->setChecked(false);
  form_->AutoSizeClick();
  EXPECT_EQ(form_->Panel1->height(), 27);

  // Serving the 3D window the box is off and a checked box resizes nothing.
  form_->hide();
  TKor3DAnalysis threeD;
  threeD.show();
  Windows.Kor3DAnalysis = &threeD;
  // The geometry callback is still set, so only the changed host can keep the form from resizing.
  form_->AutoSize->setChecked(true);
  const int before = form_->height();
  form_->show();
  EXPECT_EQ(DataZoom.ZoomFormHost, 1);
  EXPECT_FALSE(form_->AutoSize->isEnabled());
  EXPECT_EQ(form_->height(), before);
  EXPECT_EQ(form_->Panel1->height(), 27);
  form_->hide();
  Windows.Kor3DAnalysis = nullptr;
}

TEST_F(DataZoomFormTest, ResizeGivesTheImageABlankPictureOfItsSize) {
  form_->resize(320, 260);
  form_->show();
  // A red mark that must be gone after the resize, which shows the picture is new and not a
  // stretched copy.
  form_->Image1->Image().Canvas().SetPixel(1, 1, clRed);
  form_->resize(360, 300);
  form_->FormResize();
  const QSize area = form_->ScrollBox1->viewport()->size();
  EXPECT_EQ(form_->Image1->Image().Width(), area.width());
  EXPECT_EQ(form_->Image1->Image().Height(), area.height());
  EXPECT_EQ(form_->Image1->Image().Canvas().Pixel(1, 1), clWhite);
  form_->hide();
}

TEST_F(DataZoomFormTest, ClosingReleasesTheMagnifyingGlassOfEveryWindowThatHasOne) {
  std::vector<int> released;
  DataZoom.ReleaseMagnifyingGlass = [&](int host) { released.push_back(host); };
  form_->show();
  form_->close();
  EXPECT_EQ(released, std::vector<int>{0});
  TFixedArray3D_Form fixedArray;
  Windows.FixedArray3D_Form = &fixedArray;
  released.clear();
  form_->show();
  form_->close();
  // The fixed array window is never shown; a set pointer is enough to have host 2 released as
  // well.
  EXPECT_EQ(released, (std::vector<int>{0, 2}));
  Windows.FixedArray3D_Form = nullptr;
}
