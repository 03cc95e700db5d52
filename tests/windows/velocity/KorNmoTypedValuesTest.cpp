// Numbers typed into the velocity window's integer boxes that an int does
// not hold: read as before (cut toward zero), held to the int's range
// instead of overflowing.
#include "windows/velocity/KorNmoForm.h"
#include "VelocityWindowTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "velocity/AnalysisModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdint>

namespace {

class VelocityWindowTypedValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    velocitywindowtest::ResetAnalysisGlobals();
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    QTest::mouseClick(Windows.KorvexWin->ButtonCMPVelAnalysis, Qt::LeftButton);
    form = Windows.KorNmoForm;
    ASSERT_NE(form, nullptr);
    form->resize(1400, 900);
    QApplication::processEvents();
  }
  // Types text into the box and finishes an edit of the shot position, which
  // reads every box of the window.
  void Type(QLineEdit* box, const char* text) {
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(form->ShotPositionEdit, Qt::Key_Return);
  }
  testsupport::ShellEnvironment env{"Korvexw"};
  TKorNmoForm* form = nullptr;
};

TEST_F(VelocityWindowTypedValuesTest, IntegerBoxesHoldTypedNumbersToTheIntRange) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {{"1e11", 2147483647},      {"-1e11", -2147483647 - 1}, {"-2.1e9", -2100000000},
                        {"2147483647.9", 2147483647}, {"-7.9", -7},           {"12", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Type(form->FirstTraceEdit, c.text);
    EXPECT_EQ(AnalysisModel.AnalysisFirstTrace, c.value);
    Type(form->LastTraceEdit, c.text);
    EXPECT_EQ(AnalysisModel.AnalysisLastTrace, c.value);
    Type(form->RasterXPointsEdit, c.text);
    EXPECT_EQ(AnalysisModel.RasterPointCounts[0], c.value);
  }
}

// An ensemble whose start time lies three billion samples after time 0:
// "View" > "StackTrace" refuses the correction with the system's message
// before anything is sized (an exception used to leave the handler), and the
// window stays usable.
TEST_F(VelocityWindowTypedValuesTest, AStackTraceOfAnEnsembleFarAfterTimeZeroIsRefused) {
  platform::CreateDirectories(env.File("proj/ROHDATA"));
  testsupport::TSyntheticProfile p;
  p.Folder = env.File("proj/ROHDATA");
  p.Name = "CMP_0001.DAT";
  p.Traces = 6;
  p.Samples = 50;
  p.TraceIncrement = 25;
  p.TimeIncrement = 4;
  p.StartTime = 1.2e10;
  p.Parameters = [] {
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
  };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  platform::Dialogs::QueueModal("VelocityAnalysisOpenDialog", [this, file] {
    form->DialogFiles = {file};
    return static_cast<int>(platform::mrOk);
  });
  form->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[8], file);
  platform::Dialogs::Reset();
  form->StackTrace->trigger();
  EXPECT_TRUE(form->StackTraceView->isVisible());
  bool refused = false;
  for (const auto& m : platform::Dialogs::Shown()) refused = refused || m.Text == "resulting number of samples too big";
  EXPECT_TRUE(refused) << platform::Dialogs::LastText();
  form->StackTrace->trigger();
  EXPECT_FALSE(form->StackTraceView->isVisible());
}

} // namespace
