// "project/reconstruct" on the volume the 3D window holds: the settings of
// the volume's processing options reach the reconstruction, the result is
// written back as 16-bit values, Cancel leaves the volume as it was.
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "volume3d/Kor3DProcessingOptions.h"
#include "volume3d/Volume3DState.h"
#include "volume3d/VolumeProjection.h"

#include <gtest/gtest.h>

namespace {

// 20 x 20 traces of 40 samples; a wavelet 500, 1000, 500 at samples 14..16
// on positions and lines 1..10.
void FillPatch(T3DSmallIntArray& v) {
  ASSERT_TRUE(v.Allocate(20, 20, 40));
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 20; ++y)
      for (int t = 1; t <= 40; ++t) {
        const bool patch = x <= 10 && y <= 10;
        v[x][y][t] = static_cast<std::int16_t>(patch && t == 15 ? 1000 : patch && (t == 14 || t == 16) ? 500 : 0);
      }
}

class VolumeProjection : public ::testing::Test {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    Header.TraceIncrement = Header.LineIncrement = 0.1f;
    Header.TimeIncrement = 0.5f;
    ProcessingStatus = TProcessingStatusChannel{};
  }
  void TearDown() override {
    Volume3DState = TVolume3DGlobals{};
    Kor3DProcessingOptions = TKor3DProcessingOptions{};
    ProcessingStatus = TProcessingStatusChannel{};
    Header = THeaderGlobals{};
  }
};

TEST_F(VolumeProjection, TheSecondVolumeIsReconstructedWithItsOwnSettings) {
  FillPatch(Volume3DState.Volume3DWork);
  FillPatch(Volume3DState.Volume3D);
  const T3DSmallIntArray primary = Volume3DState.Volume3D;
  // The primary's settings would refuse (no frequency); the secondary's hold.
  auto& values = Kor3DProcessingOptions.Volume3DProcessingValues;
  values[5] = 100, values[6] = 0.1f, values[7] = 1.5f, values[8] = 1.5f;
  ASSERT_TRUE(Project3DReconstructVolume(2, false));
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 20; ++y)
      for (int t = 1; t <= 40; ++t)
        ASSERT_EQ(Volume3DState.Volume3DWork[x][y][t], x <= 10 && y <= 10 && t >= 11 && t <= 20 ? 800 : 0)
            << x << "/" << y << "/" << t;
  for (int x = 1; x <= 20; ++x) EXPECT_EQ(Volume3DState.Volume3D[x][x][15], primary[x][x][15]);
}

TEST_F(VolumeProjection, CancelLeavesTheVolume) {
  FillPatch(Volume3DState.Volume3D);
  const T3DSmallIntArray before = Volume3DState.Volume3D;
  auto& values = Kor3DProcessingOptions.Volume3DProcessingValues;
  values[1] = 100, values[2] = 0.1f, values[3] = 1.5f, values[4] = 1.5f;
  int ticks = 0;
  ProcessingStatus.OnProcessMessages = [&ticks] {
    if (++ticks == 2) ProcessingStatus.CancelRequested = true;
  };
  EXPECT_FALSE(Project3DReconstructVolume(1, false));
  for (int x = 1; x <= 20; ++x)
    for (int y = 1; y <= 20; ++y)
      for (int t = 1; t <= 40; ++t) ASSERT_EQ(Volume3DState.Volume3D[x][y][t], before[x][y][t]);
}

} // namespace
