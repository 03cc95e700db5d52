// The extraction of CMP ensembles for the velocity analysis on a line whose
// trace increment is its numbering (1.02) while its CMP offsets step by
// 50 m: the increment the question suggests is the offsets' own step, and
// the extracted ensembles hold the line's traces at their offsets, the
// distance axis starting at the smallest offset plus the CMP's position.
#include "CmpSurveyLine.h"
#include "CmpWindowTest.h"

#include "analysis2d/CursorCoordinates.h"
#include "datafile/SlotHeader.h"
#include "geometry/CmpGeometry.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "velocity/NmoStack.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/shell/WindowRegistry.h"
#include "windows/velocity/KorNmoForm.h"
#include "../velocity/VelocityWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

using platform::Dialogs;

class CmpExtractionIncrementTest : public cmpwindowtest::TCmpWindowTest, public ::testing::WithParamInterface<float> {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    OpenWindow();
  }
  // The survey line with the CMP bin of its header, in box 1, in CMP mode.
  void Open(float bin) {
    window2dtest::TLine l = cmpsurvey::Line();
    l.Parameters = [bin] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
      Header.CmpBinSize = bin;
      Header.OffsetBinSize = 0.0001f;
    };
    line = Raw("SURVEY.DAT", l);
    window2dtest::ChooseFiles({line});
    window->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], line);
    ASSERT_FLOAT_EQ(Header.CmpBinSize, bin);
    Click("SpeedCMPProcessing");
    ASSERT_TRUE(window->SpeedCMPProcessing->isChecked());
  }
  // The captions of the input questions asked since the last reset.
  static std::vector<std::string> Questions() {
    std::vector<std::string> out;
    for (const std::string& m : Dialogs::ModalsRun())
      if (m.rfind("InputQuery:", 0) == 0) out.push_back(m.substr(11));
    return out;
  }

  std::string line;
};

TEST_P(CmpExtractionIncrementTest, SuggestsTheOffsetStepAndWritesEachEnsembleAtItsOffsets) {
  // A bin of 1 m (the 12.5 m midpoint grid keeps every CMP apart) is finer
  // than half the doubled line increment: the mean step with its gaps; a bin
  // of 5 m is not: the offset range of the last ensemble over its steps.
  Open(GetParam());
  Dialogs::Reset();
  Click("CMPSortingGroup_0");
  Type("MinEnsembleEdit", "42");
  Type("MaxEnsembleEdit", "44");
  Dialogs::QueueInput(std::string("50"));
  Click("CMPVelocityAnalysis");
  ASSERT_TRUE(window->CMPVelocityAnalysis->isChecked()) << Dialogs::LastText();
  EXPECT_EQ(Questions(), std::vector<std::string>{"trace increment (calculated: 50)"});
  if (Windows.KorNmoForm) Windows.KorNmoForm->hide();

  for (int cmp = 42; cmp <= 44; ++cmp) {
    SCOPED_TRACE("CMP " + std::to_string(cmp));
    const std::string file = project.dir.str() + "/ROHDATA/CMP_00" + std::to_string(cmp) + ".DAT";
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto traces = testsupport::ReadSyntheticProfile(file, true);
    const std::vector<double> offsets = cmpsurvey::CmpOffsets(cmp);
    ASSERT_EQ(traces.size(), offsets.size()) << "no gap traces on a regular gather";
    for (std::size_t k = 0; k < traces.size(); ++k) {
      const TTraceHeaderRecord& h = traces[k].Header;
      EXPECT_NEAR(h.ReceiverX - h.ShotX, offsets[k], 1e-3) << "trace " << k + 1;
      EXPECT_NEAR(h.CmpX, cmpsurvey::CmpPosition(cmp), 1e-3) << "trace " << k + 1;
      // The line's samples came along: the first reflector's pulse lies on
      // its hyperbola at this trace's offset.
      const auto& [t0, v] = cmpsurvey::kReflectors[0];
      const double t = std::sqrt(t0 * t0 + offsets[k] * offsets[k] / (v * v));
      EXPECT_GT(traces[k].Samples[static_cast<std::size_t>(std::lround(t / cmpsurvey::kDt)) + 1], 0.8f);
    }
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 50.0f);
    EXPECT_EQ(Header.DataTypeName, "CMP");
    EXPECT_NEAR(Header.XStart, offsets.front() + cmpsurvey::CmpPosition(cmp), 1e-3)
        << "smallest offset plus the CMP's position";
  }
  // CMP 43 is the CMP at 575 m, its smallest offset 75 m: the axis from 650 m.
  EXPECT_NEAR(cmpsurvey::CmpPosition(43), 575, 1e-9);
  EXPECT_NEAR(cmpsurvey::CmpOffsets(43).front(), 75, 1e-9);
  LoadFileHeaderOfSlot(1);
  Click("CMPVelocityAnalysis");
  EXPECT_FALSE(window->CMPVelocityAnalysis->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Bins, CmpExtractionIncrementTest, ::testing::Values(1.0f, 5.0f));

// OK pressed on the question: with the line's numbering (1.02) the doubled
// increment would fill every 50 m offset step of a gather with zero traces
// 1.02 m apart (about 24 to a step), so the calculated 50 is offered; with
// a line increment of 12.5 m the doubled 25 gives one gap trace a step, a
// gather of less than twice its fold, and stays what is offered.
struct TOfferCase {
  float LineIncrement;
  float Offered;
  bool GapTraces;
};

class CmpExtractionOfferTest : public CmpExtractionIncrementTest {};

TEST_F(CmpExtractionOfferTest, OkTakesTheCalculatedIncrementWhereTheLinesOwnWouldFillTheGatherWithGaps) {
  for (const TOfferCase c : {TOfferCase{1.02f, 50.0f, false}, TOfferCase{12.5f, 25.0f, true}}) {
    SCOPED_TRACE("line increment " + std::to_string(c.LineIncrement));
    window2dtest::TLine l = cmpsurvey::Line();
    l.TraceIncrement = c.LineIncrement;
    l.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
      Header.CmpBinSize = 1;
      Header.OffsetBinSize = 0.0001f;
    };
    line = Raw("SURVEY.DAT", l);
    window2dtest::ChooseFiles({line});
    window->rohdata1->trigger();
    ASSERT_FLOAT_EQ(Header.TraceIncrement, c.LineIncrement);
    if (!window->SpeedCMPProcessing->isChecked()) Click("SpeedCMPProcessing");
    ASSERT_TRUE(window->SpeedCMPProcessing->isChecked());
    Dialogs::Reset();
    Click("CMPSortingGroup_0");
    Type("MinEnsembleEdit", "43");
    Type("MaxEnsembleEdit", "43");
    Dialogs::QueueInputOk();
    Click("CMPVelocityAnalysis");
    ASSERT_TRUE(window->CMPVelocityAnalysis->isChecked()) << Dialogs::LastText();
    EXPECT_EQ(Questions(), std::vector<std::string>{"trace increment (calculated: 50)"}) << "the caption stays";
    if (Windows.KorNmoForm) Windows.KorNmoForm->hide();
    const auto traces = testsupport::ReadSyntheticProfile(project.dir.str() + "/ROHDATA/CMP_0043.DAT", true);
    const std::size_t fold = cmpsurvey::CmpOffsets(43).size();
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.Offered);
    EXPECT_EQ(traces.size(), c.GapTraces ? 2 * fold - 1 : fold);
    LoadFileHeaderOfSlot(1);
    Click("CMPVelocityAnalysis");
    ASSERT_FALSE(window->CMPVelocityAnalysis->isChecked());
    Click("SpeedCMPProcessing");
    ASSERT_FALSE(window->SpeedCMPProcessing->isChecked());
  }
}

} // namespace
