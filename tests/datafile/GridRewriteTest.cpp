/*
 * Exercises two routines that rewrite a profile on disk: ResampleProfileToGrid, which builds a new
 * file on another grid, and RepeatFirstEnsembleGeometry, which changes a file in place. A test
 * writes a synthetic source into the fixture's temporary folder, calls the routine and reads the
 * result back with ReadProfileBack. That call reads the parameter file again, so the Header checks
 * after it describe what was stored. Failures are judged by the last dialog text, by unchanged
 * bytes and by the folder listing, where a leftover scratch file would show up.
 */
#include "ProfileFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/GridRewrite.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using platform::Dialogs;
using profiletest::TProfileLayout;
using testsupport::TempDir;

namespace {

// Passes a header field by value, because the gtest macros bind their arguments by reference and a
// reference must not be bound to a misaligned member of a packed record.
template <typename T> T Val(T value) { return value; }

class GridRewriteTest : public profiletest::ProfileFolderTest {
protected:
  // 5 traces of 6 samples, trace increment 0.5 from 0, time increment 2 from 0.
  TProfileLayout Layout() const {
    TProfileLayout layout;
    layout.Traces = 5;
    layout.Samples = 6;
    layout.TraceIncrement = 0.5f;
    layout.TimeIncrement = 2;
    // The marker carries the source trace number, so a test can tell from a written trace which
    // old trace it was copied from.
    layout.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = static_cast<std::int16_t>(t); };
    return layout;
  }
  std::string WriteSource(const TProfileLayout& layout) {
    return profiletest::WriteSyntheticProfile(dir.str(), "LINE1.00T", layout);
  }
};

TEST_F(GridRewriteTest, TheOldGridReproducesTheProfile) {
  const std::string source = WriteSource(Layout());
  const auto before = profiletest::ReadProfileBack(source);
  const std::string target = dir.file("LINE1.01T");
  // The arguments after the file names are trace count, x start, time start, trace increment, time
  // increment and sample count; here they repeat the source grid.
  ASSERT_TRUE(ResampleProfileToGrid(source, target, 5, 0, 0, 0.5f, 2, 6));
  EXPECT_EQ(HeaderState.SavedTraces, 5);
  EXPECT_EQ(HeaderState.SavedSamples, 6);

  const auto after = profiletest::ReadProfileBack(target);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].Samples, before[k].Samples) << k;
    EXPECT_EQ(Val(after[k].Header.Marker), Val(before[k].Header.Marker));
  }
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  // Five traces have four intervals: 0 + 4 * 0.5 = 2.
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileEnd, 2.0);
}

TEST_F(GridRewriteTest, NewGridPicksTheOldSampleAtOrBefore) {
  const std::string source = WriteSource(Layout());
  const std::string target = dir.file("LINE1.01T");
  // Starts before the old profile (x -1, t -3), twice the spacing in x,
  // 1.5 times in t, 4 traces of 5 samples.
  ASSERT_TRUE(ResampleProfileToGrid(source, target, 4, -1.0f, -3.0f, 1.0f, 3.0f, 5));

  const auto traces = profiletest::ReadProfileBack(target);
  ASSERT_EQ(traces.size(), 4u);
  // x -1, 0, 1, 2 -> old traces 1 (repeated), 1, 3, 5; t -3, 0, 3, 6, 9 -> old samples 1, 1, 2, 4, 5.
  const std::vector<int> oldTrace{1, 1, 3, 5};
  // Old positions are found by rounding down and counting from 1: t 3 gives 3 / 2 = 1.5, so sample
  // 2, and t 9 gives 4.5, so sample 5. In x, 1 / 0.5 = 2 gives trace 3. Positions before the old
  // start take the first trace or sample.
  const std::vector<int> oldSample{1, 1, 2, 4, 5};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Val(traces[k].Header.Marker), oldTrace[k]) << k;
    EXPECT_EQ(Val(traces[k].Header.SampleCount), 5);
    // Samples count from 1 but oldSample from 0, hence s - 1. For k = 2 and s = 3 the expected
    // value is 3 * 100 + 2 = 302.
    for (int s = 1; s <= 5; ++s)
      EXPECT_EQ(traces[k].Samples[s], oldTrace[k] * 100 + oldSample[s - 1]) << k << "," << s;
  }
  // The new parameter file describes the new grid.
  EXPECT_EQ(Header.TraceCount, 4);
  EXPECT_EQ(Header.SamplesPerTrace, 5);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 3.0f);
  EXPECT_DOUBLE_EQ(Header.StartTime, -3.0);
  EXPECT_DOUBLE_EQ(Header.XStart, -1.0);
  // Three intervals of 1.0 from the start at -1.
  EXPECT_DOUBLE_EQ(Header.XEnd, 2.0);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, -1.0);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T", "LINE1.01R", "LINE1.01T"}));
}

TEST_F(GridRewriteTest, ResampleRefusals) {
  // Holds the arguments that vary between the refusals; both starts stay 0 in the call below.
  struct Case {
    std::string target;
    std::int32_t traces;
    float dx, dt;
    std::int16_t samples;
    std::string message;
  };
  const std::string source = WriteSource(Layout());
  // The first case spells the source path differently, so comparing the two names as text would
  // not catch it. The others spoil one grid argument at a time, which ties a message to its
  // argument.
  const std::vector<Case> cases{
      {dir.str() + "/./LINE1.00T", 5, 0.5f, 2, 6, "input and output file are identical - "},
      {dir.file("NEW.00T"), 5, 0, 2, 6, "traceincrement <= 0"},
      {dir.file("NEW.00T"), 5, 0.5f, -1, 6, "timeincrement <= 0"},
      {dir.file("NEW.00T"), 0, 0.5f, 2, 6, "number of traces <= 0"},
      {dir.file("NEW.00T"), 5, 0.5f, 2, 0, "number of samples <= 0"},
  };
  const auto sourceBytes = testsupport::ReadAllBytes(source);
  for (const Case& c : cases) {
    // Without the reset, a message left by the previous case could satisfy the check.
    Dialogs::Reset();
    EXPECT_FALSE(ResampleProfileToGrid(source, c.target, c.traces, 0, 0, c.dx, c.dt, c.samples));
    // Compares the beginning alone, since the first message continues after its dash.
    EXPECT_EQ(Dialogs::LastText().substr(0, c.message.size()), c.message);
  }
  EXPECT_EQ(testsupport::ReadAllBytes(source), sourceBytes);
  // A refusal must come before the target is created: neither NEW.00T nor NEW.00R may exist.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
}

TEST_F(GridRewriteTest, ResampleRefusesASourceWithoutIncrements) {
  for (auto [dx, dt, message] :
       {std::tuple{0.0f, 2.0f, "traceincrement <= 0"}, std::tuple{0.5f, 0.0f, "timeincrement <= 0"}}) {
    TProfileLayout layout = Layout();
    layout.TraceIncrement = dx;
    layout.TimeIncrement = dt;
    const std::string source = WriteSource(layout);
    Dialogs::Reset();
    // The requested grid is valid, with increments of 1, so the refusal can come only from the
    // zero increment in the source's own header.
    EXPECT_FALSE(ResampleProfileToGrid(source, dir.file("NEW.00T"), 5, 0, 0, 1, 1, 6));
    EXPECT_EQ(Dialogs::LastText(), message);
  }
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
}

TEST_F(GridRewriteTest, ResampleOfAShortSourceLeavesTheTargetAlone) {
  const std::string source = WriteSource(Layout());
  // The header still declares 5 traces while the data ends after 3 records, so trace 4 is the
  // first one missing. TraceRecordLength takes no argument and relies on the globals that
  // WriteSource has just set, so it has to be called after it.
  profiletest::TruncateFile(source, 3LL * TraceRecordLength());
  const std::string target = dir.file("NEW.00T");
  // An existing target shows that the old content survives until the new file is complete.
  testsupport::WriteText(target, "old");
  EXPECT_FALSE(ResampleProfileToGrid(source, target, 5, 0, 0, 0.5f, 2, 6));
  EXPECT_EQ(Dialogs::LastText(),
            "error during reading datafile " + source + " - trace 4 missing or incomplete");
  const auto bytes = testsupport::ReadAllBytes(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T", "NEW.00T"}));
}

// Ensembles of 3, 3 and 2 traces; trace t has distance 10 t, receivers
// (t, 2 t, 3 t), shots (-t, -2 t, -3 t) and collection time t / 100.
TProfileLayout EnsembleLayout() {
  TProfileLayout layout;
  layout.Traces = 8;
  layout.Samples = 3;
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    // Traces 1 to 3 form ensemble 1, 4 to 6 ensemble 2, and 7 and 8 a shorter ensemble 3.
    h.EnsembleNumber = t <= 3 ? 1 : (t <= 6 ? 2 : 3);
    h.Distance = 10.0 * t;
    h.ReceiverX = t;
    h.ReceiverY = 2.0 * t;
    h.ReceiverZ = 3.0 * t;
    h.ShotX = -t;
    h.ShotY = -2.0 * t;
    h.ShotZ = -3.0 * t;
    h.TimeCollect = t / 100.0;
    h.CmpX = 1000.0 + t;
  };
  return layout;
}

TEST_F(GridRewriteTest, LaterEnsemblesTakeTheFirstEnsemblesGeometry) {
  const std::string file = WriteSource(EnsembleLayout());
  // Starts as the opposite of the expected result, so the routine has to set it.
  bool failed = true;
  RepeatFirstEnsembleGeometry(file, failed);
  ASSERT_FALSE(failed);

  const auto traces = profiletest::ReadProfileBack(file);
  ASSERT_EQ(traces.size(), 8u);
  // The trace is matched by its position within its ensemble: trace 5 is second in ensemble 2 and
  // takes trace 2's geometry. The short last ensemble uses the first two positions.
  const std::vector<int> from{1, 2, 3, 1, 2, 3, 1, 2};
  for (int k = 0; k < 8; ++k) {
    const TTraceHeaderRecord& h = traces[k].Header;
    const int f = from[k];
    EXPECT_EQ(Val(h.TraceNumber), k + 1);
    EXPECT_EQ(Val(h.Distance), 10.0 * f) << k;
    EXPECT_EQ(Val(h.ReceiverX), 1.0 * f);
    EXPECT_EQ(Val(h.ReceiverY), 2.0 * f);
    EXPECT_EQ(Val(h.ReceiverZ), 3.0 * f);
    EXPECT_EQ(Val(h.ShotX), -1.0 * f);
    EXPECT_EQ(Val(h.ShotY), -2.0 * f);
    EXPECT_EQ(Val(h.ShotZ), -3.0 * f);
    EXPECT_EQ(Val(h.TimeCollect), f / 100.0);
    EXPECT_EQ(Val(h.CmpX), 1000.0 + k + 1); // not part of the geometry taken over
    // Samples stay with their own trace: for k = 4, sample 2 is still 502.
    EXPECT_EQ(traces[k].Samples[2], (k + 1) * 100 + 2.0f);
  }
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
}

TEST_F(GridRewriteTest, FailedGeometryPassLeavesTheFileAsItWas) {
  const std::string file = WriteSource(EnsembleLayout());
  // Seven complete records and 5 bytes of the eighth. The pass fails only at the last trace, after
  // the second ensemble has been read, so equal bytes show that no partial result reaches the
  // file.
  profiletest::TruncateFile(file, 7LL * TraceRecordLength() + 5);
  const auto before = testsupport::ReadAllBytes(file);
  bool failed = false;
  RepeatFirstEnsembleGeometry(file, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(),
            "error during reading datafile " + file + " - trace 8 missing or incomplete");
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"LINE1.00R", "LINE1.00T"}));
}

TEST_F(GridRewriteTest, GeometryPassChecksFreeSpaceAndOpening) {
  const std::string file = WriteSource(EnsembleLayout());
  const auto before = testsupport::ReadAllBytes(file);
  Settings.CheckDiskSpace = true;
  // Free space equal to the file's size is still refused, so the routine asks for more room than
  // the data file itself takes.
  platform::SetFreeSpaceOverride(static_cast<std::uint64_t>(before.size()));
  bool failed = false;
  RepeatFirstEnsembleGeometry(file, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "not enough space on disk");
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);

  // The space check is switched off again so that the missing file fails at opening; failed is
  // still true from the first call, and the dialog text tells the two outcomes apart.
  platform::ClearFreeSpaceOverride();
  Settings.CheckDiskSpace = false;
  RepeatFirstEnsembleGeometry(dir.file("MISSING.00T"), failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during opening inputdatafile " + dir.file("MISSING.00T"));
}

} // namespace
