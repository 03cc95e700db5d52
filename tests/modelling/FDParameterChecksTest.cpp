/*
 * Runs CheckFDParameters and SetFDRasterFromDisplayRange on small hand-made records and compares
 * the outcome with expected values. The check reports in three ways: its return value, the reset
 * flag it writes through a reference, and the messages collected by Dialogs, so the tests look at
 * all three. Each check test starts from the valid record of Inside() and spoils a few fields, so
 * that a message can be traced to the field changed. Dialogs keeps its messages in static state,
 * which has to be emptied before each run whose messages are counted.
 */
#include "modelling/FDParameterChecks.h"

#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

class FDParameterChecksTest : public ::testing::Test {
protected:
  // Test mode makes Dialogs record messages for Shown() and LastText(). The reset drops those left
  // by a test that ran before in the same process.
  void SetUp() override {
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  // Keeps the order in which the messages were shown. The table compares whole vectors, so a
  // swapped, repeated or additional message fails a case as well.
  static std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (const auto& m : Dialogs::Shown()) t.push_back(m.Text);
    return t;
  }
};

// A seismic model of 0..100 by 0..50 with dx 1: a point source and a
// single receiver line well inside, an absorbing boundary.
TFDParameterRecord Inside() {
  // The full check passes this record without a message, which the first row of the table
  // confirms. A change here shifts the ground under each row, since the rows state only their
  // differences from it.
  TFDParameterRecord p;
  p.XMin = 0, p.XMax = 100, p.ZMin = 0, p.ZMax = 50;
  p.DeltaX = 1, p.DeltaT = 0.1f;
  p.WaveCode = 10, p.BoundaryCondition = 1;
  // With dx 1 the source is 50 from either side and 10 below the top, far more than the half dx at
  // which the table expects the boundary message.
  p.SourceType = 0, p.SourceX = 50, p.SourceZ = 10;
  p.OutputType = 3;
  p.ReceiverStartX = 10, p.ReceiverEndX = 90, p.ReceiverStartZ = p.ReceiverEndZ = 5;
  return p;
}

TEST_F(FDParameterChecksTest, EachCaseGivesItsMessages) {
  // Set changes the valid record or the context, and an empty Messages list means that the check
  // must pass. Position and margin are tested independently: a point source at x 101 gives both
  // messages, while constant offset output drops only the first and still reports the boundary.
  const struct {
    const char* Case;
    std::function<void(TFDParameterRecord&, TFDCheckContext&)> Set;
    std::vector<std::string> Messages;
  } cases[] = {
      {"all inside", [](auto&, auto&) {}, {}},
      {"dx 0 stops at once, even with dt < 0", [](auto& p, auto&) { p.DeltaX = 0, p.DeltaT = -1; },
       {"space increment <= 0"}},
      {"dt 0", [](auto& p, auto&) { p.DeltaT = 0; }, {"time increment <= 0"}},
      {"point source right of the model", [](auto& p, auto&) { p.SourceX = 101; },
       {"source outside model", "source located on absorbing boundary"}},
      {"constant offset skips the point source's position", [](auto& p, auto&) { p.SourceX = 500, p.OutputType = 5; },
       {"source located on absorbing boundary"}},
      {"plane wave: x outside but z inside passes", [](auto& p, auto&) { p.SourceType = 1, p.SourceX = 500; }, {}},
      {"plane wave below the model, also with constant offset",
       [](auto& p, auto&) { p.SourceType = 1, p.SourceZ = 60, p.OutputType = 5; },
       {"source outside model", "source located on absorbing boundary"}},
      {"exploding reflector is not placed", [](auto& p, auto&) { p.SourceType = 2, p.SourceX = -5; }, {}},
      {"receiver line end outside", [](auto& p, auto&) { p.ReceiverEndZ = 51; },
       {"receiver line outside model", "receiver line located on absorbing boundary"}},
      {"point source half a dx from the left edge", [](auto& p, auto&) { p.SourceX = 0.5f; },
       {"source located on absorbing boundary"}},
      {"free surface/borders skips the margins", [](auto& p, auto&) { p.SourceX = 0.5f, p.BoundaryCondition = 4; },
       {}},
      {"reflecting boundary skips the margins", [](auto& p, auto&) { p.SourceX = 0.5f, p.BoundaryCondition = 0; },
       {}},
      {"topography skips the margins", [](auto& p, auto& c) { p.SourceX = 0.5f, c.Topography = true; }, {}},
      {"several single lines skip the margins", [](auto& p, auto&) { p.SourceX = 0.5f, p.OutputType = 4; }, {}},
      {"electromagnetic models keep no margin", [](auto& p, auto&) { p.SourceX = 0.5f, p.WaveCode = 0; }, {}},
      {"plane wave at the top without free surface", [](auto& p, auto&) { p.SourceType = 1, p.SourceZ = 0.5f; },
       {"source located on absorbing boundary"}},
      {"plane wave at the top with free surface",
       [](auto& p, auto&) { p.SourceType = 1, p.SourceZ = 0.5f, p.FreeSurface = 1; }, {}},
      {"plane wave at the bottom with free surface",
       [](auto& p, auto&) { p.SourceType = 1, p.SourceZ = 49.5f, p.FreeSurface = 1; },
       {"source located on absorbing boundary"}},
      {"receivers at the surface without free surface", [](auto& p, auto&) { p.ReceiverStartZ = p.ReceiverEndZ = 0; },
       {"receiver line located on absorbing boundary"}},
      {"receivers at the surface with free surface",
       [](auto& p, auto&) { p.ReceiverStartZ = p.ReceiverEndZ = 0, p.FreeSurface = 1; }, {}},
      {"receivers at the right edge with free surface",
       [](auto& p, auto&) { p.ReceiverEndX = 100, p.FreeSurface = 1; }, {"receiver line located on absorbing boundary"}},
      {"feet for an electromagnetic model", [](auto& p, auto& c) { p.WaveCode = 0, c.DistanceInFeet = true; },
       {"distance dimension must be METER for electromagnetic FD-modelling"}},
      {"feet for a seismic model", [](auto&, auto& c) { c.DistanceInFeet = true; }, {}},
  };
  for (const auto& c : cases) {
    // SetUp runs once for the whole table, so each row has to empty the list itself or it would
    // also see the messages of the rows before it.
    Dialogs::Reset();
    TFDParameterRecord p = Inside();
    TFDCheckContext context;
    c.Set(p, context);
    // Starts as true so that the expectation of false below proves that the check writes the flag
    // even when there is no signal to reset.
    bool reset = true;
    const bool failed = CheckFDParameters(p, true, context, reset);
    EXPECT_EQ(Texts(), c.Messages) << c.Case;
    // In this table each message is an error, so the check has to fail exactly when a message is
    // expected.
    EXPECT_EQ(failed, !c.Messages.empty()) << c.Case;
    EXPECT_FALSE(reset) << c.Case;
    for (const auto& m : Dialogs::Shown()) EXPECT_EQ(m.Type, platform::TMsgDlgType::Error) << c.Case;
  }
}

TEST_F(FDParameterChecksTest, TheShortCheckTestsTheSpaceIncrementOnly) {
  TFDParameterRecord p = Inside();
  // Either value would give a message in the full check. With false as the second argument neither
  // is looked at, and only the space increment can fail.
  p.DeltaT = 0, p.SourceX = 1000;
  bool reset = false;
  EXPECT_FALSE(CheckFDParameters(p, false, {}, reset));
  EXPECT_TRUE(Dialogs::Shown().empty());
  p.DeltaX = -1;
  EXPECT_TRUE(CheckFDParameters(p, false, {}, reset));
  EXPECT_EQ(Dialogs::LastText(), "space increment <= 0");
}

TEST_F(FDParameterChecksTest, ElectromagneticExplodingReflectorTakesTheKuepperSignal) {
  // Both signals are replaced by code 0. This is a correction and not a failure: the check returns
  // false, changes the record it was given, sets the flag and shows one warning.
  for (const std::int32_t signal : {2, 3}) {
    Dialogs::Reset();
    TFDParameterRecord p = Inside();
    p.WaveCode = 0, p.SourceType = 2, p.SignalType = signal;
    bool reset = false;
    EXPECT_FALSE(CheckFDParameters(p, true, {}, reset));
    EXPECT_TRUE(reset);
    EXPECT_EQ(p.SignalType, 0);
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Warning);
    EXPECT_EQ(Dialogs::LastText(), "signal type not allowed - reset to Kuepper signal");
  }
  // A sine stays, and so does a Ricker signal of a radar-velocity model.
  TFDParameterRecord p = Inside();
  p.WaveCode = 0, p.SourceType = 2, p.SignalType = 1;
  bool reset = false;
  CheckFDParameters(p, true, {}, reset);
  EXPECT_EQ(p.SignalType, 1);
  // The source type is still 2 from above, so the wave code alone decides that signal 2 is kept
  // here.
  p.WaveCode = 5, p.SignalType = 2;
  CheckFDParameters(p, true, {}, reset);
  EXPECT_EQ(p.SignalType, 2);
}

TEST_F(FDParameterChecksTest, RasterFromTheShownRange) {
  TFDParameterRecord p;
  // 10 / 0.3 is 33.3 and gives 33 columns, 6 / 0.3 gives 20 rows. The y range of 3 would give 10,
  // but Ny stays 0 as long as the last argument is false.
  p.DeltaX = 0.3f, p.YMin = 0, p.YMax = 3;
  SetFDRasterFromDisplayRange(p, 11, 0, 10, 0, 6, false);
  EXPECT_EQ(p.Nx, 33);
  EXPECT_EQ(p.Nz, 20);
  EXPECT_EQ(p.Ny, 0);
  EXPECT_EQ(p.WaveCode, 11);
  EXPECT_FLOAT_EQ(p.DeltaZ, 0.3f);
  EXPECT_EQ(p.XMax, 10);
  EXPECT_EQ(p.ZMax, 6);
  SetFDRasterFromDisplayRange(p, 11, 0, 10, 0, 6, true);
  EXPECT_EQ(p.Ny, 10);
  // Without an increment only the range and the wave code are taken.
  TFDParameterRecord q;
  // A count preset to 7 tells a field left alone from one set to 0. Ny stays 0 too, although the
  // last argument asks for the y direction.
  q.Nx = 7;
  SetFDRasterFromDisplayRange(q, 0, 1, 2, 3, 4, true);
  EXPECT_EQ(q.Nx, 7);
  EXPECT_EQ(q.Ny, 0);
  EXPECT_EQ(q.XMin, 1);
  EXPECT_EQ(q.DeltaZ, 0);
}

} // namespace
