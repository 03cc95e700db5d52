// Interpolation between support traces, the triplet grouping, the ensemble
// numbering and the plane projections on small profiles.
#include "geometry/EnsemblesAndPlanes.h"
#include "geometry/HeaderInterpolation.h"

#include "datafile/FileHeader.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testsupport::ReadAllBytes;

// Each profile test writes a small synthetic profile into a temporary folder, runs one
// header-rewriting function on it and compares the traces read back, or the raw bytes where
// nothing may change. Write has to come first, because it stores the path in file, which Read and
// the tests then use. Trace callbacks count traces from 1, while the vector from Read starts at 0,
// hence the t[i - 1] in the checks. The global options and settings are reset before each test, so
// no case depends on another. The projection of a single shot-receiver pair needs no profile and
// works on plain numbers.
class HeaderRewrites : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    TraceHeaderOptions = TTraceHeaderOptions{};
    Settings.ProjectDirectory = dir.str();
  }
  std::string Write(int traces, std::function<void(int, TTraceHeaderRecord&)> trace) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    // Distance is cleared before the test's own callback runs, so a trace the callback leaves
    // alone has distance 0, and one it sets keeps its value.
    p.Trace = [trace](int t, TTraceHeaderRecord& h) {
      h.Distance = 0;
      trace(t, h);
    };
    file = testsupport::WriteSyntheticProfile(p);
    return file;
  }
  std::vector<testsupport::TTraceCopy> Read() { return testsupport::ReadSyntheticProfile(file, true); }
  testsupport::TempDir dir;
  std::string file;
};

// Supports carry x = 10 t and time 100 t, marked with Marker 10.
std::function<void(int, TTraceHeaderRecord&)> Supports(std::set<int> at, std::int16_t marker = 10) {
  // The set and the marker are captured by copy, because the returned function outlives this
  // call's parameters.
  return [at, marker](int t, TTraceHeaderRecord& h) {
    if (!at.count(t)) return;
    h.Marker = marker;
    h.ReceiverX = 10.0 * t;
    h.Distance = 2.0 * t;
    h.TimeCollect = 100.0 * t;
  };
}

TEST_F(HeaderRewrites, InterpolationBetweenAndBeyondSupports) {
  // The supports give a slope of 10 per trace in x: trace 1 must come out as 50 - 4 * 10 = 10 and
  // trace 14 as 100 + 4 * 10 = 140.
  Write(14, Supports({5, 10}));
  // Starts as true, so the check below passes only if the call itself clears the flag.
  bool failed = true;
  InterpolateTraceHeaderCoordinates(file, false, false, false, failed, 0);
  ASSERT_FALSE(failed);
  const auto t = Read();
  for (int i = 1; i <= 14; ++i) {
    EXPECT_NEAR(+t[i - 1].Header.ReceiverX, 10.0 * i, 1e-9) << i; // back, between and forward
    EXPECT_NEAR(+t[i - 1].Header.Distance, 2.0 * i, 1e-9) << i;
    EXPECT_NEAR(+t[i - 1].Header.TimeCollect, 100.0 * i, 1e-9) << i;
  }
}

TEST_F(HeaderRewrites, OneSupportGivesItsValuesToAll) {
  // A single support gives no slope, so x = 10 * 3 = 30 is expected on all six traces.
  Write(6, Supports({3}));
  bool failed = true;
  InterpolateTraceHeaderCoordinates(file, false, false, false, failed, 0);
  ASSERT_FALSE(failed);
  for (const auto& c : Read())
    EXPECT_DOUBLE_EQ(+c.Header.ReceiverX, 30);
}

TEST_F(HeaderRewrites, OtherMarkersAreNoSupportsAndNoneLeavesTheProfile) {
  // Marker 5 instead of 10: the call has nothing to interpolate from, yet it counts as a success,
  // without a message and without changing a byte.
  Write(6, Supports({2, 4}, 5));
  const auto before = ReadAllBytes(file);
  bool failed = true;
  InterpolateTraceHeaderCoordinates(file, false, false, false, failed, 0);
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadAllBytes(file), before);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(HeaderRewrites, GpsTimesInterpolateOnlyTimesAndRestoreTraceNumbers) {
  Write(6, [](int t, TTraceHeaderRecord& h) {
    h.ReceiverX = 7.0 * t;
    h.TraceNumber = 99;
    // Times 20 and 50 on traces 2 and 5 give 10 per trace, so trace 1 must become 10 and trace 6
    // must become 60. The x values, set on every trace, must survive.
    if (t == 2 || t == 5) h.TimeCollect = 10.0 * t;
  });
  bool failed = true;
  InterpolateTraceHeaderCoordinates(file, false, true, false, failed, 10);
  ASSERT_FALSE(failed);
  const auto t = Read();
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(+t[i - 1].Header.TraceNumber, i);
    EXPECT_DOUBLE_EQ(+t[i - 1].Header.ReceiverX, 7.0 * i);
    EXPECT_NEAR(+t[i - 1].Header.TimeCollect, 10.0 * i, 1e-9);
  }
}

TEST_F(HeaderRewrites, TripletAnglesLeaveOutMultiplesOfNinety) {
  // In the first group 0 and 91 lie within 2 of a multiple of 90 and drop out, which leaves 45 for
  // all three traces. Trace 7 is alone in its group.
  const double angles[] = {0, 45, 91, 30, 60, 90, 7};
  Write(7, [&angles](int t, TTraceHeaderRecord& h) {
    h.CmpX = angles[t - 1];
    h.FieldRecordNumber = (t - 1) % 3 + 1;
  });
  bool failed = true;
  ProcessBgrEmrTriplets(file, failed);
  ASSERT_FALSE(failed);
  const auto t = Read();
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(+t[i].Header.CmpX, 45);
    EXPECT_EQ(+t[i].Header.EnsembleNumber, 1);
  }
  EXPECT_DOUBLE_EQ(+t[3].Header.CmpX, 30); // 60 - 90 and 90 - 90 are within 2
  EXPECT_DOUBLE_EQ(+t[6].Header.CmpX, 7);  // an incomplete group stays
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(HeaderRewrites, EnsembleNumbering) {
  const struct {
    TEnsembleRule Rule;
    std::int32_t NrTraces;
    int Traces;
    std::set<int> Markers;
    std::vector<std::int32_t> Expected; // spot checks: trace -> ensemble, in pairs
  } cases[] = {
      {TEnsembleRule::Equidistant, 10, 25, {}, {1, 1, 10, 1, 11, 2, 20, 2, 21, 3, 25, 3}},
      {TEnsembleRule::DistanceMarkers, 0, 20, {8}, {1, 0, 7, 0, 8, 1, 20, 1}},
      {TEnsembleRule::DistanceMarkers, 0, 20, {20}, {1, 0, 20, 0}},
      {TEnsembleRule::ThreeComponents, 0, 7, {}, {1, 1, 3, 1, 4, 2, 6, 2, 7, 3}},
  };
  for (const auto& c : cases) {
    Write(c.Traces, [&c](int t, TTraceHeaderRecord& h) {
      // A preset that no case expects, so a trace the numbering skips shows up as 77.
      h.EnsembleNumber = 77;
      if (c.Markers.count(t)) h.Marker = 5;
    });
    ASSERT_TRUE(NumberEnsembles(file, c.Rule, c.NrTraces));
    const auto t = Read();
    for (std::size_t k = 0; k + 1 < c.Expected.size(); k += 2)
      EXPECT_EQ(t[static_cast<std::size_t>(c.Expected[k] - 1)].Header.EnsembleNumber, c.Expected[k + 1])
          << static_cast<int>(c.Rule) << " trace " << c.Expected[k];
    if (c.Rule == TEnsembleRule::ThreeComponents) {
      const std::int32_t components[] = {1, 2, 3, 1, 2, 3, 1};
      for (int i = 0; i < 7; ++i)
        EXPECT_EQ(+t[i].Header.FieldRecordNumber, components[i]);
    }
  }
}

TEST_F(HeaderRewrites, EquidistantEnsemblesNeedAtLeastOneTrace) {
  Write(4, [](int, TTraceHeaderRecord&) {});
  const auto before = ReadAllBytes(file);
  EXPECT_FALSE(NumberEnsembles(file, TEnsembleRule::Equidistant, 0));
  EXPECT_EQ(platform::Dialogs::LastText(), "nr. traces must be at least 1");
  EXPECT_EQ(ReadAllBytes(file), before);
}

TEST_F(HeaderRewrites, PlaneProjectionKeepsTheTrueDistance) {
  const struct {
    std::int32_t Mode;
    double S[3], R[3], ExpectedS[3], ExpectedR[3];
  } cases[] = {
      {1, {0, 0, 0}, {3, 4, 12}, {-2.4, -3.2, 0}, {5.4, 7.2, 0}},
      {2, {0, 0, 0}, {3, 12, 4}, {-2.4, 0, -3.2}, {5.4, 0, 7.2}},
      {1, {2, 1, 5}, {2, 4, 9}, {2, 1, 0}, {2, 4, 0}}, // equal x: only z is cleared
  };
  for (const auto& c : cases) {
    double sx = c.S[0], sy = c.S[1], sz = c.S[2], rx = c.R[0], ry = c.R[1], rz = c.R[2];
    // The receiver goes in as z, y, x, the reverse of the shot. All are doubles, so a mix-up would
    // still compile.
    ProjectShotReceiverPair(sx, sy, sz, c.Mode, rz, ry, rx);
    EXPECT_NEAR(sx, c.ExpectedS[0], 1e-5);
    EXPECT_NEAR(sy, c.ExpectedS[1], 1e-5);
    EXPECT_NEAR(sz, c.ExpectedS[2], 1e-5);
    EXPECT_NEAR(rx, c.ExpectedR[0], 1e-5);
    EXPECT_NEAR(ry, c.ExpectedR[1], 1e-5);
    EXPECT_NEAR(rz, c.ExpectedR[2], 1e-5);
  }
}

TEST_F(HeaderRewrites, PlaneProjectionOfAProfileAsksFirst) {
  Write(2, [](int, TTraceHeaderRecord& h) {
    h.ReceiverX = 3;
    h.ReceiverY = 4;
    h.ReceiverZ = 12;
  });
  const auto before = ReadAllBytes(file);
  // The answer is queued before the call that asks for it. Cancel must return false and leave the
  // file as it was.
  platform::Dialogs::QueueAnswer(platform::mrCancel);
  EXPECT_FALSE(ProjectProfileOntoPlane(file, 1));
  EXPECT_EQ(platform::Dialogs::LastText(), "you want to project the z-coordinates onto the xy-plane");
  EXPECT_EQ(ReadAllBytes(file), before);
  platform::Dialogs::QueueAnswer(platform::mrOk);
  ASSERT_TRUE(ProjectProfileOntoPlane(file, 1));
  const auto t = Read();
  EXPECT_NEAR(+t[1].Header.ReceiverX, 5.4, 1e-5);
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverZ, 0);
}

} // namespace
