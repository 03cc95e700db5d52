// Numbers typed into the velocity window's integer boxes that an int does
// not hold: read as before (cut toward zero), held to the int's range
// instead of overflowing.
#include "windows/velocity/KorNmoForm.h"
#include "VelocityWindowTestSupport.h"

#include "support/ShellTestSupport.h"
#include "velocity/AnalysisModel.h"

#include <gtest/gtest.h>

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

} // namespace
