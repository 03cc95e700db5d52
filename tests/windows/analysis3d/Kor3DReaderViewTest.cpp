// What a read of the 3D window's volume does to its view switches: slices
// are read with "free of distortion" off and get it back afterwards, with no
// zoom reset of the box's own; the renderer starts over.
#include "analysis3d/View3DState.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

namespace {

using volume3dtest::T3DFile;

T3DFile Square() {
  T3DFile f;
  f.Lines = std::vector<int>(5, 5);
  f.TraceIncrement = f.LineIncrement = 1;
  f.Samples = 6;
  return f;
}

TEST_F(Kor3DWindowTest, ASliceReadTakesFreeOfDistortionOffAndGivesItBack) {
  OpenVolume(Square());
  if (HasFatalFailure()) return;
  QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
  ASSERT_TRUE(View3D.ThreeDSlicesMode);
  ASSERT_TRUE(w->DistortionFree->isEnabled());
  QTest::mouseClick(w->DistortionFree, Qt::LeftButton);
  ASSERT_TRUE(w->DistortionFree->isChecked());
  View3D.ImageHoldsWindows = true;
  QSignalSpy toggles(w->DistortionFree, &QCheckBox::toggled);
  bool boxDuringReplot = true;
  const auto replot = Read3DHooks.Replot3DView;
  Read3DHooks.Replot3DView = [&] {
    boxDuringReplot = w->DistortionFree->isChecked();
    replot();
  };
  OpenVolume(Square());
  Read3DHooks.Replot3DView = replot;
  EXPECT_FALSE(boxDuringReplot);
  ASSERT_EQ(toggles.count(), 2);
  EXPECT_FALSE(toggles[0][0].toBool());
  EXPECT_TRUE(toggles[1][0].toBool());
  EXPECT_TRUE(w->DistortionFree->isChecked());
  EXPECT_TRUE(View3D.DistortionFreeClickEnabled);
  EXPECT_FALSE(View3D.ImageHoldsWindows);

  // x-cuts keep the box as it is through the read.
  QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
  toggles.clear();
  OpenVolume(Square());
  EXPECT_EQ(toggles.count(), 0);
}

} // namespace
