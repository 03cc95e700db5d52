// The 2D window's image copies through its controls: the copy button, the
// "ClipBoard" item and F6 put the shown boxes on the clipboard; "File"
// saves them in the format of the name the save dialog gives, or nothing
// when it is cancelled.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using platform::Dialogs;

// Puts a drawn profile in the 2D window before each test and lets the tests press the copy and
// save controls on it. The order in SetUp matters: globals first, then the shell environment and
// its windows, then the project folder, then the line opened from that folder. Tests answer the
// save dialog by queueing a function before they trigger the action.
class DataAnalysisImageCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Window().show();
    const std::string line =
        window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT");
    // The file choice is laid down before the action that asks for it. The events processed
    // afterwards let the layout settle, so that Boxes() does not report a stale size.
    window2dtest::ChooseFiles({line});
    Window().rohdata1->trigger();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  QSize Boxes() { return Window().findChild<QWidget*>("PlotArea")->size(); }
  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
};

TEST_F(DataAnalysisImageCopyTest, ButtonMenuAndF6CopyTheShownBoxes) {
  ASSERT_GT(Boxes().width(), 0);
  // The clipboard is emptied before each press, so a picture left by the control tried before
  // cannot pass for this one's.
  const auto copied = [this](auto press) {
    QGuiApplication::clipboard()->clear();
    press();
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.size(), Boxes());
    return image;
  };
  const QImage byButton = copied([this] { QTest::mouseClick(Window().SpeedButton5, Qt::LeftButton); });
  copied([this] { Window().CopyToClipBoard1->trigger(); });
  copied([this] { QTest::keyClick(&Window(), Qt::Key_F6); });
  // The profile is in the picture: not all of it is the white background.
  int coloured = 0;
  // Every third pixel in both directions is looked at, about a ninth of the picture. The mask
  // drops the alpha byte, so white counts as white at any opacity.
  for (int y = 0; y < byButton.height(); y += 3)
    for (int x = 0; x < byButton.width(); x += 3)
      coloured += (byButton.pixel(x, y) & 0xffffff) != 0xffffff;
  EXPECT_GT(coloured, 20);
  EXPECT_TRUE(Window().HorScrollBars[1]->isVisible()) << "the scroll bars come back";
}

TEST_F(DataAnalysisImageCopyTest, FileSavesInTheChosenFormatOrNothing) {
  struct Case {
    const char* name;
    int filter;
    std::string magic;
  };
  for (const Case& c : {Case{"shot.pcx", 4, "\x0A\x05"}, Case{"shot.gif", 2, "GIF89a"},
                        Case{"os2.bmp", 7, std::string("BM\0\0", 2)}, Case{"shot.png", 5, "\x89PNG"}}) {
    SCOPED_TRACE(c.name);
    const std::string file = project.dir.str() + "/" + c.name;
    // The queued function runs when the dialog would open and plays the user: it sets name and
    // format number, then returns OK. Holding c by reference is enough, as the trigger below uses
    // it within the same pass.
    Dialogs::QueueModal("SaveImageEnDialog1", [this, &c, file] {
      Window().SaveImageEnDialog1 = {file, c.filter};
      return static_cast<int>(platform::mrOk);
    });
    Window().CopyToFile1->trigger();
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // A file that was not written reads as empty and stops the test here, before the fixed offsets
    // below are indexed.
    ASSERT_EQ(bytes.substr(0, c.magic.size()), c.magic);
    if (c.filter == 7) {
      EXPECT_EQ(static_cast<unsigned char>(bytes[14]), 12u) << "the OS/2 core header";
      // The width is stored low byte first: 300 would be 44 and 1, and 44 + 256 * 1 = 300. The
      // casts keep bytes from 128 up from turning negative.
      EXPECT_EQ(static_cast<unsigned char>(bytes[18]) + 256 * static_cast<unsigned char>(bytes[19]),
                Boxes().width());
    }
    if (c.filter == 5) EXPECT_EQ(QImage(QString::fromStdString(file)).size(), Boxes());
  }
  const std::string none = project.dir.str() + "/none.png";
  Dialogs::QueueModal("SaveImageEnDialog1", [] { return static_cast<int>(platform::mrCancel); });
  // The name is already filled in, so a save that went ahead despite the cancel would leave a file
  // to be found.
  Window().SaveImageEnDialog1.FileName = none;
  Window().CopyToFile1->trigger();
  EXPECT_FALSE(std::filesystem::exists(none));

  Dialogs::QueueModal("SaveImageEnDialog1", [this] {
    Window().SaveImageEnDialog1 = {project.dir.str() + "/no/such/dir/a.png", 5};
    return static_cast<int>(platform::mrOk);
  });
  Window().CopyToFile1->trigger();
  EXPECT_EQ(Dialogs::LastText(),
            "error during writing image file " + project.dir.str() + "/no/such/dir/a.png");
}

} // namespace
