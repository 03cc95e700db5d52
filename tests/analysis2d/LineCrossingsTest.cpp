#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LineCrossings.h"
#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

using window2dtest::TLine;

// A line along x at y = 5 (traces 1 m apart from x = 0) and one along y at
// x = 3; they cross at trace 4 of the first and trace 6 of the second.
TLine AlongX() {
  TLine l;
  l.Receiver = [](int t, double& x, double& y) { x = t - 1.0, y = 5; };
  return l;
}
TLine AlongY() {
  TLine l;
  l.Receiver = [](int t, double& x, double& y) { x = 3, y = t - 1.0; };
  return l;
}

class LineCrossingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    PlotSettings.ShowSecondLine = true;
    DisplayWindows.DisplayedLineCount = 2;
  }
  std::vector<CrossingPoint> Points() const {
    return {DataAnalysisState.CrossingPoints.begin(),
            DataAnalysisState.CrossingPoints.begin() + DataAnalysisState.CrossingPointCount};
  }
  window2dtest::TProject project;
};

TEST_F(LineCrossingsTest, CrossingTracesOfTwoLinesGiveOneRecordEach) {
  Header.DataFileNames[1] = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "B.DAT", AlongY());
  ComputeLineCrossingPoints();
  const auto points = Points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].Slot, 1);
  EXPECT_EQ(points[0].Trace, 4);
  EXPECT_DOUBLE_EQ(points[0].X, 3);
  EXPECT_DOUBLE_EQ(points[0].Y, 5);
  EXPECT_EQ(points[1].Slot, 2);
  EXPECT_EQ(points[1].Trace, 6);
  // The header globals describe the primary line again.
  EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(Header.DataFileNames[1]));
}

TEST_F(LineCrossingsTest, TheReachIsHalfTheCoordinateBinOfATraceIncrement) {
  TLine b = AlongY();
  b.Receiver = [](int t, double& x, double& y) { x = 3.4, y = t - 1.0; };
  Header.DataFileNames[1] = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "B.DAT", b);
  Settings.PickCorrXYCoordBin = 100; // reach 0.5 m: 0.4 m apart is a crossing
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 2);
  Settings.PickCorrXYCoordBin = 50; // reach 0.25 m
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);
}

TEST_F(LineCrossingsTest, AFileShownInTwoBoxesDoesNotCrossItself) {
  const std::string a = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  const std::string b = window2dtest::WriteLine(project.Raw(""), "B.DAT", AlongY());
  DisplayWindows.DisplayedLineCount = 3;
  Header.DataFileNames[1] = a;
  Header.DataFileNames[2] = b;
  Header.DataFileNames[3] = a;
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 2);
  Header.DataFileNames[2] = a;
  Header.DataFileNames[3] = a;
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);
}

TEST_F(LineCrossingsTest, NothingIsSearchedWithoutPositionsOrASecondLine) {
  Header.DataFileNames[1] = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "Z.DAT", TLine{});
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);

  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "B.DAT", AlongY());
  PlotSettings.ShowSecondLine = false;
  DataAnalysisState.CrossingPointCount = 7; // untouched: nothing is searched
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 7);

  PlotSettings.ShowSecondLine = true;
  Header.DataFileNames[2].clear(); // an empty slot ends the search
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);
}

} // namespace
