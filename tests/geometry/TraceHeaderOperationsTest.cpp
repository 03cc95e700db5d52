// The named trace-header operations on small profiles: what each writes into
// the headers, that samples stay as they were, and that a failure or a
// cancelled question leaves the profile byte for byte.
#include "geometry/TraceHeaderOperations.h"

#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "datafile/OffsetTable.h"
#include "geometry/GeoConversions.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include "processing/VspCorridorStack.h"

#include <filesystem>
#include <numbers>

namespace {

using testsupport::ReadAllBytes;
using testsupport::TSyntheticProfile;

// Write creates the profile and records its path in file, which Run then uses, so Write has to
// come first. Operations change that file in place, which is why tests write a new profile before
// an operation that needs the original geometry.
class TraceHeaderOperations : public ::testing::Test {
protected:
  // The options and settings are globals that operations read and partly write, so they are put
  // back here to keep one test's values out of the next.
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    TraceHeaderOptions = TTraceHeaderOptions{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDataDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  void TearDown() override { ReleaseProjections(); }

  // The parameter file name is taken from Header only after the profile is written. Tests that
  // change Header fields do so after this call, and the operation then works from those values in
  // memory.
  std::string Write(TSyntheticProfile p) {
    p.Folder = dir.str();
    file = testsupport::WriteSyntheticProfile(p);
    Header.FourthParameterFileName = Header.OutputParameterFileName;
    parameterFile = Header.OutputParameterFileName;
    return file;
  }
  std::vector<testsupport::TTraceCopy> Run(const std::string& op, bool expectFailed = false, float p1 = 0,
                                           float p2 = 0, float p3 = 0, float p4 = 0) {
    // The flag starts as the opposite of the expected result, so an operation that never sets it
    // fails the check.
    bool failed = !expectFailed;
    ApplyTraceHeaderOperation(file, op, failed, p1, p2, p3, p4);
    EXPECT_EQ(failed, expectFailed) << op << ": " << platform::Dialogs::LastText();
    return testsupport::ReadSyntheticProfile(file, true);
  }
  // This holds only for profiles written with the default samples. Trace numbers count from 1
  // while the vector counts from 0, and the comparison starts at sample index 1. A failed ASSERT
  // leaves this helper only, not the test that called it.
  void ExpectSamplesKept(const std::vector<testsupport::TTraceCopy>& traces) {
    for (std::size_t t = 0; t < traces.size(); ++t)
      for (int i = 1; i < static_cast<int>(traces[t].Samples.size()); ++i)
        ASSERT_EQ(traces[t].Samples[static_cast<std::size_t>(i)],
                  testsupport::DefaultSample(static_cast<int>(t) + 1, i));
  }

  testsupport::TempDir dir;
  std::string file, parameterFile;
};

TEST_F(TraceHeaderOperations, FileHeaderPositionsAndUnknownNames) {
  // A name that matches no operation is expected to give the same result as "fileheader", so both
  // go through the same checks.
  for (const std::string op : {"fileheader", "no such operation"}) {
    Write({.Traces = 5, .TraceIncrement = 2});
    Header.XStart = 10;
    Header.XEnd = 18;
    Header.YStart = 3;
    Header.YEnd = 3;
    // With the S/R distance of 1 the shot lies one unit beyond the receiver along x and the CMP
    // halfway between: for the first trace 10, 11 and 10.5.
    Header.SRDistance = 1;
    const auto t = Run(op);
    ASSERT_EQ(t.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_DOUBLE_EQ(+t[i].Header.ReceiverX, 10 + 2 * i) << op;
      EXPECT_DOUBLE_EQ(+t[i].Header.ReceiverY, 3);
      EXPECT_DOUBLE_EQ(+t[i].Header.ShotX, 11 + 2 * i);
      EXPECT_DOUBLE_EQ(+t[i].Header.CmpX, 10.5 + 2 * i);
      EXPECT_DOUBLE_EQ(+t[i].Header.Distance, 10 + 2 * i);
      EXPECT_EQ(+t[i].Header.ScanDirection, 1);
    }
    ExpectSamplesKept(t);
  }
}

// The processing steps reach the file-header positions through the hook the
// program connects at start-up.
TEST_F(TraceHeaderOperations, TheConnectedHookGivesTracesTheFileHeaderPositions) {
  Write({.Traces = 3, .TraceIncrement = 2});
  Header.XStart = 10;
  Header.XEnd = 14;
  ConnectTraceHeaderOperationHooks();
  ASSERT_TRUE(VspCorridorStackHooks.CoordinatesFromFileHeader);
  bool failed = true;
  VspCorridorStackHooks.CoordinatesFromFileHeader(file, failed);
  // The hooks are global, so they are cleared before the checks below; a failing ASSERT would
  // otherwise return with the hook still connected for later tests.
  VspCorridorStackHooks = {};
  EXPECT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = testsupport::ReadSyntheticProfile(file, true);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_DOUBLE_EQ(+t[2].Header.ReceiverX, 14);
  ExpectSamplesKept(t);
}

TEST_F(TraceHeaderOperations, PositionWriteBackByDataTypeAndDirection) {
  // The expected values are those of the second trace. Its position along the profile is the start
  // 4 plus one trace increment of 2, giving 6, even though the end coordinate is set to 8.
  const struct {
    std::int32_t Type;
    std::string Direction;
    double ReceiverX, ReceiverY, ShotX, ShotY;
  } cases[] = {
      {0, "Y", 4, 6, 4, 7},   // shot beside the receiver by the S/R distance along y
      {1, "X", 6, 4, 20, 30}, // single shot: the header's shot position
      {5, "Y", 4, 6, 20, 30},
      {2, "Y", 6, 4, 30, 20}, // several shots along y: both pairs crosswise
  };
  for (const auto& c : cases) {
    Write({.Traces = 2, .TraceIncrement = 2});
    Header.DataType = c.Type;
    Header.ProfileDirection = c.Direction;
    Header.XStart = Header.XEnd = 4;
    Header.YStart = Header.YEnd = 4;
    // Only the end on the profile's own axis is moved; the other axis keeps equal start and end.
    if (c.Direction == "Y")
      Header.YEnd = 8;
    else
      Header.XEnd = 8;
    Header.SRDistance = 1;
    Header.ShotPosition = 20;
    Header.ShotLateralOffset = 30;
    const auto t = Run("fileheader");
    EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverX, c.ReceiverX) << c.Type;
    EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverY, c.ReceiverY) << c.Type;
    EXPECT_DOUBLE_EQ(+t[1].Header.ShotX, c.ShotX) << c.Type;
    EXPECT_DOUBLE_EQ(+t[1].Header.ShotY, c.ShotY) << c.Type;
  }
}

TEST_F(TraceHeaderOperations, MarkersOnFirstAndLastTrace) {
  Write({.Samples = 2, .Traces = 300});
  const auto t = Run("insert markers");
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(+t[i].Header.Marker, (i == 0 || i == 299) ? 1 : 0) << i;
}

TEST_F(TraceHeaderOperations, SmoothingWindows) {
  // Squares make x uneven, so an average differs from the trace's own value and shows exactly
  // which neighbours went into it.
  const auto receiver = [](int t, double& x, double& y) {
    x = t * t;
    y = -t;
  };
  Write({.Traces = 6, .Receiver = receiver});
  // A window of 0 must leave each coordinate as it was.
  auto t = Run("smooth xy-receiver coordinates", false, 0);
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(+t[i].Header.ReceiverX, (i + 1) * (i + 1));
  Write({.Traces = 6, .Receiver = receiver});
  // The window counts traces on each side and is cut off at the profile's ends, with the divisor
  // following the traces really used. Trace 1 averages traces 1 to 3, trace 2 averages 1 to 4, and
  // trace 6 averages 4 to 6.
  t = Run("smooth xy-receiver coordinates", false, 2);
  EXPECT_DOUBLE_EQ(+t[0].Header.ReceiverX, (1 + 4 + 9) / 3.0);
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverX, (1 + 4 + 9 + 16) / 4.0);
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverY, -2.5);
  EXPECT_DOUBLE_EQ(+t[5].Header.ReceiverX, (16 + 25 + 36) / 3.0);
}

TEST_F(TraceHeaderOperations, CircleEndsWhereItStarts) {
  Write({.Traces = 8});
  // The parameters are the radius 10 and the centre (100, 200). The angle is measured from the y
  // axis, so a full turn ends at (100, 210), and a quarter turn reaches x = 110.
  const auto t = Run("circle", false, 10, 100, 200);
  // Rounded to float, 2 pi has a sine slightly off zero. The first check uses this same rounded
  // angle with a tight tolerance; the one against exactly 100 needs the wider 1e-5.
  const float last = static_cast<float>(2 * std::numbers::pi);
  EXPECT_NEAR(+t[7].Header.ReceiverX, 100 + 10 * std::sin(last), 1e-9);
  EXPECT_NEAR(+t[7].Header.ReceiverX, 100, 1e-5);
  EXPECT_NEAR(+t[7].Header.ReceiverY, 210, 1e-9);
  EXPECT_NEAR(+t[1].Header.ReceiverX, 110, 1e-5); // a quarter turn
  // The distance stays at 0.5 a trace and does not follow the arc.
  EXPECT_DOUBLE_EQ(+t[7].Header.Distance, 7 * 0.5);
}

TEST_F(TraceHeaderOperations, DistancesAlongThePathRestartPerEnsembleIn3D) {
  // Each step is 3 in x and 4 in y, hence 5 along the path.
  const auto receiver = [](int t, double& x, double& y) {
    x = 3.0 * t;
    y = 4.0 * t;
  };
  const auto ensembles = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 3 ? 1 : 2; };
  Write({.Traces = 6, .Receiver = receiver, .Trace = ensembles});
  // The offset is the distance of the first trace. Without 3D data the ensemble change at trace 4
  // is ignored, so the sixth trace gets 1 + 5 * 5 = 26, which is also kept as the last calculated
  // distance.
  TraceHeaderOptions.DistanceOffset = 1;
  auto t = Run("calculate distancies");
  const double d2[] = {1, 6, 11, 16, 21, 26};
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(+t[i].Header.Distance, d2[i]);
  EXPECT_DOUBLE_EQ(TraceHeaderOptions.LastCalculatedDistance, 26);
  Write({.Traces = 6, .Receiver = receiver, .Trace = ensembles});
  // With data type 3 the sum starts again at the offset where the ensemble number changes: trace 4
  // returns to 1 instead of going on to 16.
  Header.DataType = 3;
  TraceHeaderOptions.DistanceOffset = 1;
  t = Run("calculate distancies");
  const double d3[] = {1, 6, 11, 1, 6, 11};
  for (int i = 0; i < 6; ++i)
    EXPECT_DOUBLE_EQ(+t[i].Header.Distance, d3[i]);
}

TEST_F(TraceHeaderOperations, DistancesWithZ) {
  // Only z is given a course here, rising by 2 a trace, so the third trace lies two steps, or 4,
  // along the path once z is included.
  Write({.Traces = 3, .Trace = [](int t, TTraceHeaderRecord& h) { h.ReceiverZ = 2.0 * t; }});
  TraceHeaderOptions.CalculateDistanciesUseZCoordinate = true;
  const auto t = Run("calculate distancies");
  EXPECT_DOUBLE_EQ(+t[2].Header.Distance, 4);
}

TEST_F(TraceHeaderOperations, ScanDirectionOfOneTraceAndOfALine) {
  // A single trace has no neighbour to give a direction; it is still expected to get a definite
  // scan direction, 2, and ensemble 1.
  Write({.Traces = 1, .Receiver = [](int, double& x, double& y) { x = 5, y = 7; }});
  auto t = Run("generate scandirection");
  EXPECT_EQ(+t[0].Header.ScanDirection, 2);
  EXPECT_EQ(+t[0].Header.EnsembleNumber, 1);
  // Two lines along x at y = 0 and y = 1.
  Write({.Traces = 6, .Receiver = [](int i, double& x, double& y) {
           // Integer division puts traces 1 to 3 on y = 0 and 4 to 6 on y = 1, while x runs 0, 1,
           // 2 on both. The jump back from (2, 0) to (0, 1) must open ensemble 2 without changing
           // the scan direction of trace 4.
           x = (i - 1) % 3;
           y = (i - 1) / 3;
         }});
  t = Run("get ensemble/scandir.from coord.");
  const std::int32_t ens[] = {1, 1, 1, 2, 2, 2};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(+t[i].Header.EnsembleNumber, ens[i]) << i;
    EXPECT_EQ(+t[i].Header.ScanDirection, 1) << i;
  }
}

TEST_F(TraceHeaderOperations, ProjectOnXWithItsShotProjection) {
  // Receivers lie 0, 5 and 10 along a slanted line. Projection keeps these path lengths as x and
  // sets y to 0, so nothing is shortened to the plain x difference of 3.
  const auto geometry = [](int t, TTraceHeaderRecord& h) {
    h.ReceiverX = 3.0 * (t - 1);
    h.ReceiverY = 4.0 * (t - 1);
    h.ShotX = 3;
    h.ShotY = 4; // the shot sits on trace 2
  };
  Write({.Traces = 3, .Trace = geometry});
  // The operation asks for the starting distance while it runs, so the answer has to be queued
  // beforehand. It shifts the path to 100, 105 and 110 and is kept as the distance offset.
  platform::Dialogs::QueueInput("100");
  const auto t = Run("project on x-coord.");
  const double d[] = {100, 105, 110};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(+t[i].Header.Distance, d[i]);
    EXPECT_DOUBLE_EQ(+t[i].Header.ReceiverX, d[i]);
    EXPECT_DOUBLE_EQ(+t[i].Header.ReceiverY, 0);
    EXPECT_DOUBLE_EQ(+t[i].Header.ShotX, 105); // at the reference trace 2
    EXPECT_DOUBLE_EQ(+t[i].Header.ShotY, 0);
  }
  EXPECT_FLOAT_EQ(TraceHeaderOptions.DistanceOffset, 100);
}

TEST_F(TraceHeaderOperations, MultiplyAsksForTheFactor) {
  Write({.Traces = 2, .Receiver = [](int t, double& x, double& y) { x = t, y = 2 * t; }});
  const auto before = ReadAllBytes(file);
  // The empty optional stands for a cancelled question and "x2" for text that is not a number;
  // both must report failure before anything in the file changes.
  for (const std::optional<std::string>& answer :
       {std::optional<std::string>{}, std::optional<std::string>{"x2"}}) {
    platform::Dialogs::QueueInput(answer);
    Run("multiply by constant value", true);
    EXPECT_EQ(ReadAllBytes(file), before);
  }
  platform::Dialogs::QueueInput("2.5");
  const auto t = Run("multiply by constant value");
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverX, 5);
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverY, 10);
  // The CMP is worked out again from the scaled receiver: (10 + 0) / 2 = 5.
  EXPECT_DOUBLE_EQ(+t[1].Header.CmpY, 5); // halfway to the shot at 0
}

TEST_F(TraceHeaderOperations, SimpleExchangesAndShifts) {
  // For the first trace this gives receiver (11, 21) and shot (4, 8). The CMP (1, 2) is
  // deliberately not their midpoint, so the checks can tell a copied or swapped CMP from a
  // recalculated one.
  const auto geometry = [](int t, TTraceHeaderRecord& h) {
    h.ReceiverX = 10 + t;
    h.ReceiverY = 20 + t;
    h.ShotX = 4;
    h.ShotY = 8;
    h.CmpX = 1;
    h.CmpY = 2;
  };
  Write({.Traces = 12, .Trace = geometry});
  auto t = Run("exchange xy-coordinates");
  EXPECT_DOUBLE_EQ(+t[0].Header.ReceiverX, 21);
  EXPECT_DOUBLE_EQ(+t[0].Header.ShotX, 8);
  // The stored CMP pair is swapped like the others: its y becomes the old x, 1, not a new
  // midpoint.
  EXPECT_DOUBLE_EQ(+t[0].Header.CmpY, 1);
  Write({.Traces = 2, .Trace = geometry});
  // The second and third parameters are taken off x and y: receiver x is 11 - 4 = 7 and shot y is
  // 8 - 8 = 0. The CMP is recalculated as (7 + 0) / 2 = 3.5; subtracting from the stored 1 would
  // give -3.
  t = Run("subtract constant value", false, 0, 4, 8);
  EXPECT_DOUBLE_EQ(+t[0].Header.ReceiverX, 7);
  EXPECT_DOUBLE_EQ(+t[0].Header.ShotY, 0);
  EXPECT_DOUBLE_EQ(+t[0].Header.CmpX, 3.5);
  Write({.Traces = 2, .Trace = geometry});
  t = Run("exchange rec. -> distance");
  EXPECT_DOUBLE_EQ(+t[1].Header.Distance, 12);
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverX, 4);
  Write({.Traces = 2, .Trace = geometry});
  t = Run("CopyCMPCoordToShotRecCoord");
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverY, 2);
  EXPECT_DOUBLE_EQ(+t[1].Header.ShotX, 1);
  Write({.Traces = 2, .Trace = geometry});
  t = Run("correct lateral offset");
  // The receiver is moved onto the x axis at its true distance from the shot: differences of 11 -
  // 4 = 7 and 21 - 8 = 13 give about 14.76, added to the shot's x of 4.
  EXPECT_DOUBLE_EQ(+t[0].Header.ReceiverX, 4 + std::hypot(7.0, 13.0));
  EXPECT_DOUBLE_EQ(+t[0].Header.ReceiverY, 0);
}

TEST_F(TraceHeaderOperations, EnsembleNumbersByShot) {
  // The ensemble number must go up only where the shot position changes, at trace 13.
  Write({.Traces = 14, .Trace = [](int t, TTraceHeaderRecord& h) { h.ShotX = t <= 12 ? 1 : 2; }});
  const auto t = Run("EnsembleNo");
  const std::int32_t e[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2};
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(+t[i].Header.EnsembleNumber, e[i]) << i;
}

TEST_F(TraceHeaderOperations, FailedWriteSpaceOrOpenLeavesTheProfile) {
  Write({.Traces = 3});
  const auto before = ReadAllBytes(file);
  bool failed = false;
  ApplyTraceHeaderOperation("", "insert markers", failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "no file loaded");
  ApplyTraceHeaderOperation(dir.file("NONE.DAT"), "insert markers", failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening inputdatafile " + dir.file("NONE.DAT"));
  // A profile shorter than its parameter file says.
  Header.TraceCount = 5;
  ApplyTraceHeaderOperation(file, "insert markers", failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadAllBytes(file), before);
}

TEST_F(TraceHeaderOperations, ScratchProfileKeepsTheRewrittenContent) {
  Write({.Traces = 3});
  bool failed = true;
  ApplyTraceHeaderOperation(file, "insert markers", failed);
  ASSERT_FALSE(failed);
  // The project folder is this test's temporary folder, so the scratch copy DUMMY.DAT lies beside
  // the profile.
  EXPECT_EQ(ReadAllBytes(dir.file("DUMMY.DAT")), ReadAllBytes(file));
  // No scratch file of the rewrite is left beside the profile.
  int entries = 0;
  // Adding the comparison result counts each name containing ".~"; subfolders are not searched.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    entries += e.path().filename().string().find(".~") != std::string::npos;
  EXPECT_EQ(entries, 0);
}

TEST_F(TraceHeaderOperations, SamplesStayByteForByte) {
  for (const int format : {2, 3}) {
    for (const std::string op :
         {"calculate distancies", "smooth z-receiver coordinates", "exchange xy-coordinates"}) {
      // The profile is written anew for each operation and format. The sample values are whole
      // numbers from -100 to 99, for example (5 * 37 + 2 * 11) % 200 - 100 = -93.
      Write({.FormatCode = format,
             .Traces = 5,
             .Sample = [](int t, int i) { return static_cast<float>((t * 37 + i * 11) % 200 - 100); },
             .Receiver = [](int t, double& x, double& y) { x = t, y = t * t; }});
      const auto before = ReadAllBytes(file);
      bool failed = true;
      ApplyTraceHeaderOperation(file, op, failed, 1);
      ASSERT_FALSE(failed) << op;
      const auto after = ReadAllBytes(file);
      // Equal sizes are required first, because the ranges below index both buffers with offsets
      // taken from the old one.
      ASSERT_EQ(after.size(), before.size());
      // The file is five records of equal length, each a trace header followed by its samples. The
      // comparison skips the header, which the operation may change, and runs to the end of the
      // record.
      const std::size_t record = before.size() / 5;
      for (std::size_t t = 0; t < 5; ++t)
        EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(t * record + sizeof(TTraceHeaderRecord)),
                               before.begin() + static_cast<long>((t + 1) * record),
                               after.begin() + static_cast<long>(t * record + sizeof(TTraceHeaderRecord))))
            << op << " format " << format << " trace " << t + 1;
    }
  }
}

} // namespace
