/*
 * Exercises the input-query dialog by standing in for its user: a panel is shown, a queued
 * function clicks one of its buttons during the modal run, and the test reads the outcome from
 * global state. Sizes, settings and picks go in through globals too, which the fixture puts back
 * to their defaults before each test. Some checks skip the modal run and call FormShow or
 * FormActivate directly to see which controls are shown or enabled. The pick tests also pin the
 * arithmetic between a pick's distance and its trace number.
 */
#include "windows/shell/InputQueryForm.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using platform::Dialogs;

class InputQueryFormTest : public ::testing::Test {
protected:
  // The form is a member, so it is constructed before this reset runs; values a test needs must be
  // set in the test body. TraceHeaderArrays is not reset here, so a test that fills it has to
  // clear it itself.
  void SetUp() override {
    Dialogs::Reset();
    InputQuery = TInputQueryGlobals{};
    Header = THeaderGlobals{};
    PlotSettings = TPlotSettings{};
    ProfileRange = TProfileRangeGlobals{};
    PickSets = TPickSetGlobals{};
  }
  void TearDown() override {
    InputQuery = TInputQueryGlobals{};
    PickSets = TPickSetGlobals{};
  }

  // Runs the dialog with the panel visible; the "user" clicks `button`.
  void RunWith(QWidget* panel, QPushButton* button) {
    panel->show();
    // Queued before ShowModal, because the function has to be waiting when the modal run starts.
    // Each call queues one function for one run.
    Dialogs::QueueModal("InputQueryForm", [button] {
      button->click();
      return static_cast<int>(platform::mrOk);
    });
    form.ShowModal();
  }

  // The other fields stay zero. Appended picks are read back with PickAt, which counts from 1 in
  // these tests.
  void AddPick(double distance, std::int32_t trace) {
    TPickRecord pick{};
    pick.Distance = distance;
    pick.TraceNo = trace;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, pick);
  }

  TInputQueryForm form;
};

TEST_F(InputQueryFormTest, ThreeDSizePanelNamesTheDimensionsBeyondTheLimit) {
  struct Case {
    int x, y, z;
    bool xShown, yShown, zShown, subdivide;
  };
  // The limit itself is still allowed: 2048 shows no label and 2049 does. Subdividing is offered
  // in the first row alone, where x is the one dimension beyond the limit.
  const Case cases[] = {
      {3000, 1500, 1000, true, false, false, true},
      {3000, 3000, 1000, true, true, false, false},
      {1000, 1000, 4000, false, false, true, false},
      {2048, 2049, 100, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.z));
    InputQuery.Volume3DSizeX = c.x;
    InputQuery.Volume3DSizeY = c.y;
    Header.SamplesPerTrace = c.z;
    form.FormShow();
    EXPECT_EQ(!form.Max3DXLabel->isHidden(), c.xShown);
    EXPECT_EQ(!form.Max3DYLabel->isHidden(), c.yShown);
    EXPECT_EQ(!form.Max3DZLabel->isHidden(), c.zShown);
    EXPECT_EQ(form.Max3DSubdivide->isEnabled(), c.subdivide);
  }
  // Read after the last case, in which the y label alone is shown, so the hidden labels must carry
  // their texts as well.
  EXPECT_EQ(form.Max3DXLabel->text().toStdString(), "max. traces of 2048 reached in line direction");
  EXPECT_EQ(form.Max3DYLabel->text().toStdString(),
            "max. traces of 2048 reached perpendicular to line drection");
  EXPECT_EQ(form.Max3DZLabel->text().toStdString(), "max. sample points of 2048 reached in time direction");
}

TEST_F(InputQueryFormTest, ThreeDButtonsSetTheirResultFlags) {
  RunWith(form.Max3DDataPointsGroupBox, form.Max3DRescale);
  EXPECT_TRUE(InputQuery.Max3DRescaleChosen);
  EXPECT_FALSE(InputQuery.Max3DSubdivideChosen);
  InputQuery = TInputQueryGlobals{};
  // With x alone beyond 2048 the subdivide button is enabled; click() on a disabled button does
  // nothing.
  InputQuery.Volume3DSizeX = 3000;
  RunWith(form.Max3DDataPointsGroupBox, form.Max3DSubdivide);
  EXPECT_TRUE(InputQuery.Max3DSubdivideChosen);
  InputQuery = TInputQueryGlobals{};
  RunWith(form.Max3DDataPointsGroupBox, form.Max3DCancel);
  EXPECT_FALSE(InputQuery.Max3DRescaleChosen || InputQuery.Max3DSubdivideChosen);
  EXPECT_EQ(Dialogs::ModalsRun().size(), 3u);
}

TEST_F(InputQueryFormTest, LayerShowExportTellsStartFromCancel) {
  // Cancel goes first and hides the panel; the show() in the next RunWith brings it back, so its
  // visibility after the start is a real check.
  RunWith(form.ExportLayerShow, form.ExportLayerShowCancel);
  EXPECT_FALSE(InputQuery.ExportLayerShowStarted);
  EXPECT_TRUE(form.ExportLayerShow->isHidden());
  RunWith(form.ExportLayerShow, form.ExportLayerShowStart);
  EXPECT_TRUE(InputQuery.ExportLayerShowStarted);
  EXPECT_FALSE(form.ExportLayerShow->isHidden());
  // The raster controls follow the rasterfile box, also when the dialog
  // becomes active.
  form.ExportLayerShowKorvexwFile->setChecked(false);
  form.FormActivate();
  EXPECT_FALSE(form.ExportLayerShowXRasterEdit->isEnabled());
  EXPECT_FALSE(form.ExportLayerShowHorizontalExtrapolation->isEnabled());
  // click() toggles the box back to checked, and the raster controls must follow without another
  // FormActivate.
  form.ExportLayerShowKorvexwFile->click();
  EXPECT_TRUE(form.ExportLayerShowXRasterEdit->isEnabled());
  EXPECT_TRUE(form.ExportLayerShowYRasterLabel->isEnabled());
  EXPECT_TRUE(form.ExportLayerShowPinchedOutLayers->isEnabled()); // not a raster control
}

TEST_F(InputQueryFormTest, PickFilePanelStaysVisibleOnStartAndHidesOnCancel) {
  RunWith(form.GenerateSinglePickFiles, form.StartGeneratePickfile);
  EXPECT_FALSE(form.GenerateSinglePickFiles->isHidden());
  RunWith(form.GenerateSinglePickFiles, form.CancelGeneratePickfile);
  EXPECT_TRUE(form.GenerateSinglePickFiles->isHidden());
  form.PickFileNames->button(1)->click();
  EXPECT_EQ(RadioItemIndex(form.PickFileNames), 1);
  EXPECT_FALSE(form.PickFileNameScaling->isEnabled());
  form.PickFileNames->button(0)->click();
  EXPECT_TRUE(form.PickFileNameScaling->isEnabled());
}

TEST_F(InputQueryFormTest, DialogFitsTheCommonPanelPlace) {
  form.FormActivate();
  const QRect place = form.Max3DDataPointsGroupBox->geometry();
  // QRect::right() is left + width - 1, so 1 is added to reach the true edge; the further 2 is the
  // space kept beyond the panel.
  EXPECT_EQ(form.width(), place.right() + 1 + 2);
  EXPECT_EQ(form.height(), place.bottom() + 1 + 2);
  EXPECT_EQ(form.RadioModellingDataPicksTimeDimension->button(1)->text().toStdString(), "\xC2\xB5s");
}

TEST_F(InputQueryFormTest, PickCheckPanelRepairsTheCurrentPicks) {
  // These values are exact in binary, so the quotients are true ties: (1.625 - 1.0) / 0.25 = 2.5.
  // The stored trace number 99 fits neither pick, so it must be replaced.
  Header.TraceIncrement = 0.25f;
  ProfileRange.ProfileStart = 1.0;
  AddPick(1.625, 99);
  AddPick(1.875, 99);
  RunWith(form.PickTraceCheck, form.PickTraceCheckUpdateTraceNo);
  // round(2.5) + 1 and round(3.5) + 1, halves to even.
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 3);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 2).TraceNo, 5);

  // The way back is start + (trace - 1) * increment: 1.0 + 8 * 0.25 = 3.0 for trace 9, and 1.0 + 4
  // * 0.25 = 2.0 for the second pick, which moves from 1.875 onto its trace.
  PickAt(PickSets.ActualPicks, 1).TraceNo = 9;
  RunWith(form.PickTraceCheck, form.PickTraceCheckUpdateDistance);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 1).Distance, 3.0);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 2).Distance, 2.0);

  // An update from distance 3.0 would give trace 9 again, so 42 surviving shows that cancel
  // changed nothing.
  PickAt(PickSets.ActualPicks, 1).TraceNo = 42;
  RunWith(form.PickTraceCheck, form.PickTraceCheckCancel);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 42);
}

TEST_F(InputQueryFormTest, WithTraceHeaderDistancesTheDistancesStay) {
  PlotSettings.UseTraceHeaderDistances = true;
  Header.TraceCount = 3;
  // Index 0 holds trace 1. The pick at 1.5 is 1.1 away from trace 2 and 0.5 from trace 3, so it
  // gets trace 3 even though the distance button was clicked.
  TraceHeaderArrays.PrimaryTraceDistances[0] = 0.0f;
  TraceHeaderArrays.PrimaryTraceDistances[1] = 0.4f;
  TraceHeaderArrays.PrimaryTraceDistances[2] = 2.0f;
  AddPick(1.5, 1);
  RunWith(form.PickTraceCheck, form.PickTraceCheckUpdateDistance);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 1).Distance, 1.5);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 3);
  // No increment: the trace numbers of equidistant picks stay.
  PlotSettings.UseTraceHeaderDistances = false;
  Header.TraceIncrement = 0;
  RunWith(form.PickTraceCheck, form.PickTraceCheckUpdateTraceNo);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 3);
  TraceHeaderArrays = TTraceHeaderArrayGlobals{};
}

} // namespace
