// The camera markers of a profile: at most 5000 pairs of a picture name and
// its trace.
#include "geometry/CameraImages.h"

#include "model/Settings.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraImages, AtMostFiveThousandMarkersAreCollected) {
  testsupport::ResetProfileGlobals();
  testsupport::TempDir dir;
  Settings.ProjectDirectory = dir.str();
  testsupport::WriteText(dir.file("COMMENT.FIL"), "P.JPG\r\n");
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Samples = 2;
  p.Traces = 5003;
  p.Trace = [](int, TTraceHeaderRecord& h) { h.Marker = 101; };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  const auto markers = CollectCameraMarkers(file);
  ASSERT_EQ(markers.size(), 5000u);
  EXPECT_EQ(markers.back().Trace, 5000);
  EXPECT_TRUE(CollectCameraMarkers(dir.file("none.DAT")).empty());
}

} // namespace
