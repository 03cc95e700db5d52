// The image viewer and the 2D window's "view camera images": the window
// size kept between openings, pictures stretched to the window, a file
// that cannot be opened, and the pictures named by trace numbers or by
// comment markers.
#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "geometry/CameraImages.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/ViewImageForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Gives each test default viewer globals, a shell environment, a project directory of its own and
// a visible 2D window. Tests drive the viewer through that window's menu items, and read the
// results from the form, the menu state and the globals.
class ViewImageFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // These globals outlive a test. They are reset before the startup windows are created, so no
    // window size or picture list from an earlier test is picked up.
    window2dtest::ResetWindowGlobals();
    ViewImageWindowSize = TViewImageWindowSize{};
    CameraImages = TCameraImageState{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
  }
  void TearDown() override {
    // The environment is released before the globals are put back, the reverse of the order in
    // SetUp.
    env.reset();
    window2dtest::ResetWindowGlobals();
    ViewImageWindowSize = TViewImageWindowSize{};
    CameraImages = TCameraImageState{};
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // A picture of two columns: red left, blue right.
  std::string Picture(const std::string& name) {
    // Two pixels of pure colour are enough to show stretching: whatever the window width, the left
    // half must be red and the right half blue.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    const std::string file = project.dir.file(name);
    EXPECT_TRUE(image.save(QString::fromStdString(file)));
    return file;
  }
  // Queues the answer to the next open dialog, so it must run before the menu item is triggered.
  // The list is captured by copy because the handler runs later, and an empty list stands for
  // Cancel.
  static void Choose(const std::vector<std::string>& files) {
    Dialogs::QueueModal("ViewImageOpenDialog", [files] {
      // Runs while the dialog is being asked, so ViewImageForm has to exist by then.
      ViewImageForm->OpenFileDialog1Files = files;
      return static_cast<int>(files.empty() ? platform::mrCancel : platform::mrOk);
    });
  }
  bool MenuChecked() const { return Windows.DataAnalysis->viewcameraimages1->menuAction()->isChecked(); }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

TEST_F(ViewImageFormTest, PicturesByTraceNumberAreStretchedToTheWindow) {
  const std::string picture = Picture("00000012.png");
  Choose({picture});
  Window().viewcameratracenumber1->trigger();
  ASSERT_TRUE(ViewImageForm);
  TViewImageForm& v = *ViewImageForm;
  ASSERT_TRUE(v.isVisible());
  EXPECT_TRUE(MenuChecked());
  EXPECT_EQ(v.windowTitle().toStdString(), "view image 00000012.PNG");
  EXPECT_EQ(CameraImages.Files, std::vector<std::string>{picture});
  // At 300 wide each of the two source pixels covers 150 columns, so x = 10 is red and x = 290 is
  // blue. The mask drops the alpha byte.
  v.resize(300, 100);
  QImage shown = v.Image1->grab().toImage();
  EXPECT_EQ(shown.pixel(10, 50) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shown.pixel(290, 50) & 0xFFFFFF, 0x0000FFu);
  v.resize(600, 200);
  shown = v.Image1->grab().toImage();
  EXPECT_EQ(shown.pixel(590, 150) & 0xFFFFFF, 0x0000FFu);
  // The same x = 290 that was blue before is red now, because at 600 wide the colours meet at x =
  // 300.
  EXPECT_EQ(shown.pixel(290, 150) & 0xFFFFFF, 0xFF0000u);

  // A missing picture: the message, picture and caption kept.
  EXPECT_FALSE(v.OpenImageInViewer(project.dir.file("gone.png")));
  EXPECT_EQ(Dialogs::LastText(), "error during opening file " + project.dir.file("gone.png"));
  EXPECT_EQ(v.windowTitle().toStdString(), "view image 00000012.PNG");

  // The other item takes over; unchecking it closes the viewer.
  Choose({picture});
  Window().viewcameramarker1->trigger();
  // The two items exclude each other: triggering one clears the other's check mark.
  EXPECT_FALSE(Window().viewcameratracenumber1->isChecked());
  // Triggering the checked item again clears it, so no dialog answer is queued for this step.
  Window().viewcameramarker1->trigger();
  EXPECT_FALSE(v.isVisible());
  EXPECT_FALSE(MenuChecked());
}

TEST_F(ViewImageFormTest, TheWindowReopensAtItsSizeWithinTheScreen) {
  Choose({Picture("00000001.png")});
  Window().viewcameratracenumber1->trigger();
  TViewImageForm& v = *ViewImageForm;
  v.resize(600, 400);
  v.close();
  // Closing is what stores the size, and the check marks go with it.
  EXPECT_EQ(ViewImageWindowSize.ViewImageWindowWidth, 600);
  EXPECT_EQ(ViewImageWindowSize.ViewImageWindowHeight, 400);
  EXPECT_FALSE(Window().viewcameratracenumber1->isChecked());
  // Moves the closed window away from the stored size, so the next check passes only if FormShow
  // restores 600 by 400.
  v.resize(100, 100);
  v.FormShow();
  EXPECT_EQ(v.size(), QSize(600, 400));
  const int screenHeight = QGuiApplication::primaryScreen()->size().height();
  // A stored height beyond the screen is cut to the screen height when shown.
  ViewImageWindowSize.ViewImageWindowHeight = screenHeight + 500;
  v.FormShow();
  EXPECT_EQ(v.height(), screenHeight);
}

TEST_F(ViewImageFormTest, ACancelledDialogOrAnUnreadablePictureUnchecksTheItems) {
  Choose({});
  Window().viewcameratracenumber1->trigger();
  EXPECT_FALSE(MenuChecked());
  EXPECT_FALSE(Window().viewcameratracenumber1->isChecked());
  // The form exists even after a cancelled dialog; it just stays hidden.
  EXPECT_FALSE(ViewImageForm->isVisible());

  // The dialog answers OK here, but no such file was written, so it is the opening that fails.
  Choose({project.dir.file("missing.png")});
  Window().viewcameratracenumber1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "error during opening file " + project.dir.file("missing.png"));
  EXPECT_FALSE(Window().viewcameratracenumber1->isChecked());
  EXPECT_FALSE(ViewImageForm->isVisible());
}

TEST_F(ViewImageFormTest, MarkersNamingPicturesAreCollected) {
  testsupport::WriteText(project.dir.file("COMMENT.FIL"),
                         "IMG_0001.JPG\r\njust a remark\r\nIMG_0002.JPG\r\n");
  window2dtest::TLine line;
  // Marker 101 refers to the first comment line, 102 to the second and 103 to the third. Traces 2,
  // 5 and 8 carry them, and the others have 0.
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    h.Marker = t == 2 ? 101 : t == 5 ? 102 : t == 8 ? 103 : 0;
  };
  Header.DataFileNames[1] =
      window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), "LINE.00T", line);
  // The added .png makes QImage save the picture as PNG, as it takes the format from the suffix.
  Choose({Picture("IMG_0001.JPG.png")});
  Window().viewcameramarker1->trigger();
  // Three markers give two entries: the one at trace 5 points to "just a remark", which names no
  // picture.
  ASSERT_EQ(CameraImages.Markers.size(), 2u);
  EXPECT_EQ(CameraImages.Markers[0].ImageName, "IMG_0001.JPG");
  EXPECT_EQ(CameraImages.Markers[0].Trace, 2);
  EXPECT_EQ(CameraImages.Markers[1].ImageName, "IMG_0002.JPG");
  EXPECT_EQ(CameraImages.Markers[1].Trace, 8);
  EXPECT_TRUE(ViewImageForm->isVisible());
}

} // namespace
