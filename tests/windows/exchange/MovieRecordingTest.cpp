// The movie window reached through the 2D window's "create mpeg file" item:
// Record, Play, Pause, Stop and the options through their own controls, new
// pictures of the window as slides, and the finished movie read by ffprobe
// (its check skipped with a message when ffprobe is missing).
#include "windows/exchange/MovieRecordingForm.h"

#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

std::string Probe(const std::string& file, int& status) {
  std::string out;
  FILE* p = popen(("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                   "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                   file + "' 2>&1")
                      .c_str(),
                  "r");
  char buffer[512];
  while (p && std::fgets(buffer, sizeof buffer, p))
    out += buffer;
  const int s = p ? pclose(p) : -1;
  status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

class MovieRecordingTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Window().show();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  std::string Raw(const std::string& name) {
    window2dtest::TLine line;
    return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name, line);
  }
  // A new picture of the window: the profile opened again.
  void Load(const std::string& file) {
    window2dtest::ChooseFiles({file});
    Window().rohdata1->trigger();
  }
  QAction* Item() { return Window().findChild<QAction*>("creatempegfile1"); }
  TCreateMPEGFile* Movie() { return Window().findChild<TCreateMPEGFile*>(); }
  static void Click(QToolButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

TEST_F(MovieRecordingTest, RecordPlayPauseAndTheItemMakeAMovieOfTheWindowsPictures) {
  const std::string line = Raw("LINE1.DAT");
  Load(line);
  Item()->trigger();
  TCreateMPEGFile* m = Movie();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->isVisible());
  EXPECT_FALSE(m->MPEGPlay->isEnabled());

  // Without a name Record springs back and nothing is written.
  Click(m->MPEGRecord);
  EXPECT_FALSE(m->MPEGRecord->isChecked());
  EXPECT_FALSE(m->MPEGStop->isEnabled());

  QTest::keyClicks(m->MPEGFileNameEdit, "movie");
  QTest::mouseClick(m->MPEGFrequency[5], Qt::LeftButton, {}, QPoint(6, m->MPEGFrequency[5]->height() / 2));
  QTest::mouseClick(m->MJPEGOnly, Qt::LeftButton, {}, QPoint(6, m->MJPEGOnly->height() / 2));
  Click(m->MPEGRecord);
  EXPECT_TRUE(m->MPEGRecord->isChecked());
  EXPECT_TRUE(m->MPEGPlay->isChecked());
  EXPECT_EQ(m->ActSlide(), 1);
  Load(line);
  Load(line);
  EXPECT_EQ(m->ActSlide(), 3);

  // Paused, new pictures stay out of the movie.
  Click(m->MPEGPause);
  EXPECT_FALSE(m->MPEGPlay->isChecked());
  Load(line);
  EXPECT_EQ(m->ActSlide(), 3);
  Click(m->MPEGPlay);
  Load(line);
  EXPECT_EQ(m->ActSlide(), 4);

  // Unchecking the item ends the movie properly and closes the window.
  Item()->trigger();
  EXPECT_FALSE(m->isVisible());
  EXPECT_FALSE(m->MPEGRecord->isChecked());
  const std::string movie = project.dir.str() + "/movie.mpg";
  ASSERT_TRUE(std::filesystem::exists(movie));
  int status = 0;
  const std::string probe = Probe(movie, status);
  if (status == 127 || probe.find("not found") != std::string::npos)
    GTEST_SKIP() << "ffprobe is not installed";
  // Four slides of 24 pictures, in macroblock sizes.
  int width = 0, height = 0, frames = 0;
  char codec[32] = {};
  ASSERT_EQ(std::sscanf(probe.c_str(), "%31[^,],%d,%d,%d", codec, &width, &height, &frames), 4) << probe;
  EXPECT_STREQ(codec, "mpeg1video");
  EXPECT_EQ(frames, 96);
  EXPECT_GT(width, 0);
  EXPECT_EQ(width % 16, 0);
  EXPECT_EQ(height % 16, 0);
}

TEST_F(MovieRecordingTest, PicturesGrowToMacroblocks) {
  QImage odd(250, 170, QImage::Format_RGB32);
  odd.fill(Qt::black);
  const QImage grown = TCreateMPEGFile::MovieFrame(odd);
  EXPECT_EQ(grown.size(), QSize(256, 176));
  EXPECT_EQ(grown.pixel(252, 10), qRgb(255, 255, 255));
  EXPECT_EQ(TCreateMPEGFile::MovieFrame(grown).size(), QSize(256, 176));
}

TEST_F(MovieRecordingTest, AMovieFileThatCannotBeCreatedLeavesRecordUp) {
  Load(Raw("LINE1.DAT"));
  Settings.ProjectDirectory = project.dir.str() + "/missing";
  Item()->trigger();
  TCreateMPEGFile* m = Movie();
  ASSERT_NE(m, nullptr);
  QTest::keyClicks(m->MPEGFileNameEdit, "movie");
  Dialogs::QueueAnswer(platform::mrAbort);
  Click(m->MPEGRecord);
  EXPECT_EQ(Dialogs::LastText(),
            "error during opening outputfile " + project.dir.str() + "/missing/movie.mpg");
  EXPECT_FALSE(m->MPEGRecord->isChecked());
  EXPECT_FALSE(m->MPEGStop->isEnabled());
  EXPECT_FALSE(m->Recording());
  // A Stop now has nothing to close.
  m->MPEGStop->setEnabled(true);
  Click(m->MPEGStop);
  EXPECT_FALSE(std::filesystem::exists(project.dir.str() + "/missing"));
}

} // namespace

namespace {

// Whole-screen slides exist only for the windows that offer them: the 2D
// window through its checked item; a window that offers none (the 3D
// window) leaves "total screen" disabled.
TEST_F(MovieRecordingTest, TotalScreenIsOfferedOnlyWhileTheWatchedItemIsChecked) {
  Item()->trigger();
  QPointer<TCreateMPEGFile> m = Movie();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->MPEGTotalScreen->isEnabled());
  Item()->trigger();
  if (m) {
    EXPECT_FALSE(m->isVisible());
    m->show();
    EXPECT_FALSE(m->MPEGTotalScreen->isEnabled());
    m->close();
  }

  TCreateMPEGFile other;
  other.show();
  EXPECT_FALSE(other.MPEGTotalScreen->isEnabled());
}

} // namespace
