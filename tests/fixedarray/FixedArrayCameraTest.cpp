// The camera image of the cursor trace: the trace number a picture's name
// carries, the nearest of several, and the marker's picture kept inside its
// folder.
#include "fixedarray/FixedArrayCamera.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedArrayCamera, TheNumberStandsInTheEightCharactersBeforeTheExtension) {
  const struct {
    const char* name;
    bool found;
    std::int32_t number;
  } cases[] = {
      {"/p/img/CAM_00000042.jpg", true, 42},
      {"00001234.png", true, 1234},
      {"C:\\fotos\\X12345678.bmp", true, 12345678},
      {"0001234.png", false, 0},       // eleven characters: too short
      {"/p/00001234.jpeg", false, 0},  // four-letter extension: not digits there
      {"/p/CAM_0000x042.jpg", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t n = -1;
    EXPECT_EQ(CameraImageTraceNumber(c.name, n), c.found) << c.name;
    if (c.found) EXPECT_EQ(n, c.number) << c.name;
  }
}

TEST(FixedArrayCamera, TheNearestTraceWinsAndTheFirstOnATie) {
  const std::vector<std::int32_t> traces{2, 10, 18};
  EXPECT_EQ(NearestCameraTrace(traces, 5), 0);
  EXPECT_EQ(NearestCameraTrace(traces, 6), 0);
  EXPECT_EQ(NearestCameraTrace(traces, 7), 1);
  EXPECT_EQ(NearestCameraTrace(traces, 100), 2);
  EXPECT_EQ(NearestCameraTrace({}, 5), -1);
}

TEST(FixedArrayCamera, AMarkerPictureNeverLiesOutsideItsFolder) {
  EXPECT_EQ(CameraMarkerImageFile("/p/img", "P12.JPG"), "/p/img/P12.JPG");
  EXPECT_EQ(CameraMarkerImageFile("/p/img", "../../etc/x.png"), "/p/img/x.png");
  EXPECT_EQ(CameraMarkerImageFile("/p/img", "C:\\fotos\\y.bmp"), "/p/img/y.bmp");
  EXPECT_EQ(CameraMarkerImageFile("/p/img", ".."), "");
}

} // namespace
