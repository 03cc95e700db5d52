/*
 * Checks the shell routines: running external programs, delays, display capabilities, text input
 * and axis margins. Results come back partly through return values and partly through globals such
 * as ProcessingStatus, SystemRoutines, WindowRoutines and Header, so the tests set or reset the
 * globals they depend on. Dialogs stands in for the user: it supplies queued answers and records
 * the messages shown.
 */
#include "shell/SystemRoutines.h"

#include "datafile/FileHeader.h"
#include "graphics/Canvas.h"
#include "graphics/WindowRoutines.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

class SystemRoutinesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dialogs::Reset();
    // The cancel flag outlives a test, and a failing program sets it, so it is cleared both before
    // and after each test.
    ProcessingStatus.CancelRequested = false;
  }
  void TearDown() override { ProcessingStatus.CancelRequested = false; }
};

TEST_F(SystemRoutinesTest, ExternalProgramsGetTheirArgumentsAsTheyAreWithoutAShell) {
  TempDir dir;
  // Blanks, quotes and shell characters reach the program unchanged.
  const std::string odd = dir.file("a b;echo x>y 'q' $(HOME)");
  EXPECT_TRUE(ExecuteProgramAndWait("/usr/bin/touch", {odd}));
  EXPECT_TRUE(std::filesystem::exists(odd));
  EXPECT_FALSE(std::filesystem::exists(dir.file("y")));
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(SystemRoutinesTest, ExternalProgramsRunInTheirOwnFolder) {
  TempDir dir;
  std::filesystem::copy_file("/usr/bin/touch", dir.file("mytouch"));
  // The execute bit must be set, or the copy could not be started.
  std::filesystem::permissions(dir.file("mytouch"), std::filesystem::perms::owner_all);
  // The relative name resolves against the program's folder, not that of the test process, so the
  // new file lands beside the copy.
  EXPECT_TRUE(ExecuteProgramAndWait(dir.file("mytouch"), {"relative.txt"}));
  EXPECT_TRUE(std::filesystem::exists(dir.file("relative.txt")));
}

TEST_F(SystemRoutinesTest, AFailingProgramActsLikeCancel) {
  // This program starts but exits with a failure code: that raises the cancel flag and shows no
  // message.
  EXPECT_FALSE(ExecuteProgramAndWait("/bin/false", {}));
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(SystemRoutinesTest, AProgramThatCannotStartIsReported) {
  // Failing to start is the opposite case: a message with the whole command line, and the cancel
  // flag stays clear.
  EXPECT_FALSE(ExecuteProgramAndWait("/nonexistent/migrate64", {"in file.05T", "-x"}));
  EXPECT_EQ(Dialogs::LastText(), "ERROR exceuting /nonexistent/migrate64 in file.05T -x");
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
}

TEST_F(SystemRoutinesTest, DelayCalibrationAndShortDelays) {
  // 10000000 loops in 250 ms give 10000000 * 10 / 250 = 400000; an elapsed time of 0 yields 0
  // instead of a division.
  EXPECT_EQ(LoopsPer10ms(10000000, 250), 400000);
  EXPECT_EQ(LoopsPer10ms(10000000, 0), 0);
  EXPECT_EQ(DelayDrawCount(40, 1000), 4000);
  EXPECT_EQ(DelayDrawCount(0, 1000), 0);
  EXPECT_EQ(DelayDrawCount(-3, 1000), 0);
  EXPECT_EQ(DelayDrawCount(5, 1), 0); // round(0.5) = 0
  std::int32_t loops = 0;
  CalibrateDelayLoop(loops);
  EXPECT_GT(loops, 0);
}

TEST_F(SystemRoutinesTest, LongDelaysWaitOnTheMonotonicClock) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  DelayMilliseconds(120, 0);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  // Only the lower bound is tested, since the scheduler may lengthen a wait.
  EXPECT_GE(waited, 120);
}

TEST_F(SystemRoutinesTest, DisplayCapabilities) {
  bool flag = true;
  // Cleared first, so that positive sizes can only come from the call.
  SystemRoutines = TSystemRoutineGlobals{};
  ReadDisplayCapabilities(flag);
  EXPECT_FALSE(flag);
  EXPECT_GT(Settings.ScreenBitsPerPixel, 0);
  EXPECT_GT(SystemRoutines.ScreenWidthPixels, 0);
  EXPECT_GT(SystemRoutines.ScreenHeightPixels, 0);
}

TEST_F(SystemRoutinesTest, InputQueryAnsiKeepsTheValueOnCancel) {
  std::string value = "line1";
  Dialogs::QueueInput(std::string("line2"));
  EXPECT_TRUE(InputQueryAnsi("new project", "enter name of the new project", value));
  EXPECT_EQ(value, "line2");
  // An empty optional plays the user cancelling; the value from the first answer must survive.
  Dialogs::QueueInput(std::nullopt);
  EXPECT_FALSE(InputQueryAnsi("new project", "enter name of the new project", value));
  EXPECT_EQ(value, "line2");
}

TEST_F(SystemRoutinesTest, AxisMarginsGrowWithTheStartTime) {
  const TSettings savedSettings = Settings;
  const double savedStart = Header.StartTime;
  TImage image(200, 100);
  image.Canvas().Font = platform::TFontValue{"Arial", 30, 0, 0};
  // A second canvas on the same picture measures the expected text sizes without touching the
  // image's own font.
  TCanvas probe(image.Picture().Canvas().Picture());
  probe.Font = Settings.TextFont;
  const int h = probe.TextHeight("X");
  probe.Font = Settings.NumberFont;
  const int h0 = probe.TextHeight("0");
  const int w0 = probe.TextWidth("0");
  ASSERT_GT(w0, 0);
  struct Case {
    double start;
    int digits;
  };
  // The starts sit on the steps: 9999 still takes 6 digit widths, 999999 takes 8 and 1000000 takes
  // 10. A negative start widens the margin too.
  for (const Case& c : {Case{0, 6}, Case{9999, 6}, Case{-10000, 8}, Case{999999, 8}, Case{1000000, 10}}) {
    SCOPED_TRACE(c.start);
    Header.StartTime = c.start;
    std::int32_t left = 0, bottom = 0;
    const std::int32_t width = ComputeAxisMargins(image, left, bottom);
    EXPECT_EQ(left, platform::Round32(1.25L * h) + c.digits * w0);
    EXPECT_EQ(bottom, platform::Round32(1.25L * h) + platform::Round32(1.5L * h0));
    EXPECT_EQ(width, 8 * w0 + 40);
    EXPECT_EQ(WindowRoutines.ColorBarWidth, width);
  }
  EXPECT_EQ(image.Canvas().Font.Size, 30); // the image keeps its font
  Header.StartTime = savedStart;
  Settings = savedSettings;
}

} // namespace
