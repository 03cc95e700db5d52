/*
 * Checks the helpers that trace editing steps share: building output headers, reading edit and
 * pick curves at a trace, smoothing and copying picks, opening a second profile, and ending a run
 * early. The helpers work on global records such as Header, PickSets and EditValueTable plus one
 * run state, so each test fills the globals first, calls a helper and then reads back the state,
 * the globals or the last dialog text. The run state reports through two flags owned by the
 * fixture. Fixtures derived from the first one add a second profile on disk or an open output
 * file.
 */
#include "TraceEditFixture.h"

#include "processing/TraceEditShared.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace traceedittest;

namespace {

class TraceEditShared : public TraceEditProject {
protected:
  bool abort_ = false;
  bool cancel_ = false;
  // The state is built on the two flags above and helpers set them through it, so the flags must
  // be declared first and outlive it. Tests that need a fresh run replace the state but keep the
  // same flags.
  std::unique_ptr<TraceEditRunState> state_ = std::make_unique<TraceEditRunState>(abort_, cancel_);
};

// Gives the numbered fields different values, and the positions different offsets from base, so
// that a field copied to the wrong place shows up. With base 10, Distance is 12 and ReceiverZ is
// 19.
TTraceHeaderRecord SampleHeader(double base) {
  TTraceHeaderRecord h{};
  h.TraceNumber = 9;
  h.SampleCount = 3;
  h.FieldRecordNumber = 11;
  h.EnsembleNumber = 12;
  h.CmpSortNumbers[0] = 13;
  h.CmpSortNumbers[2] = 15;
  h.Marker = 16;
  h.TimeOfDayCentiseconds = 17;
  h.TimeDelay = static_cast<float>(base);
  h.ShotZ = base + 1;
  h.Distance = base + 2;
  h.ShotX = base + 3;
  h.ShotY = base + 4;
  h.ReceiverX = base + 5;
  h.ReceiverY = base + 6;
  h.CmpX = base + 7;
  h.CmpY = base + 8;
  h.ReceiverZ = base + 9;
  h.Gain = 18;
  h.TimeCollect = 19;
  h.FieldTraceNumber = 20;
  h.ScanDirection = 21;
  // A non-zero pattern makes it visible whether the spare bytes are cleared or carried over.
  std::memset(h.Spare, 0x5A, sizeof h.Spare);
  return h;
}

// Three things may differ from the input header: the trace number becomes the output count (5),
// the sample count comes from the header globals (40 instead of 3), and the spare bytes become
// zero.
TEST_F(TraceEditShared, OutputHeaderIsTheInputHeaderRenumbered) {
  Header.SamplesPerTrace = 40;
  TraceIo.TraceHeader() = SampleHeader(100);
  state_->OutputTraceCount = 5;
  CopyTraceHeaderToOutput(*state_);
  TTraceHeaderRecord expected = SampleHeader(100);
  expected.TraceNumber = 5;
  expected.SampleCount = 40;
  std::memset(expected.Spare, 0, sizeof expected.Spare);
  // Comparing raw bytes also covers fields not named here, which is why both records start
  // zero-initialised.
  EXPECT_EQ(std::memcmp(&state_->OutputTraceHeader->Header, &expected, sizeof expected), 0);
}

TEST_F(TraceEditShared, AveragedHeaderMeansPositionsAndKeepsTheFirstHeadersNumbers) {
  Header.SamplesPerTrace = 40;
  state_->OutputTraceCount = 2;
  TTraceHeaderRecord a = SampleHeader(10);
  TTraceHeaderRecord b = SampleHeader(20);
  // The second header gets its own numbers here, so that taking them from b, or averaging them,
  // would fail the checks for 12, 16 and 18 below.
  b.EnsembleNumber = 99;
  b.Marker = 98;
  b.Gain = 97;
  AverageTraceHeadersToOutput(*state_, a, b);
  const TTraceHeaderRecord& h = state_->OutputTraceHeader->Header;
  EXPECT_EQ(Val(h.TraceNumber), 2);
  EXPECT_EQ(Val(h.SampleCount), 40);
  EXPECT_EQ(Val(h.EnsembleNumber), 12);
  EXPECT_EQ(Val(h.Marker), 16);
  EXPECT_EQ(Val(h.Gain), 18.0f);
  EXPECT_EQ(Val(h.TimeDelay), 15.0f);
  // Distance is base + 2, so the mean of 12 and 22 is 17. In the same way ReceiverZ is the mean of
  // 19 and 29, and CmpY the mean of 18 and 28.
  EXPECT_DOUBLE_EQ(Val(h.Distance), 17.0);
  EXPECT_DOUBLE_EQ(Val(h.ReceiverZ), 24.0);
  EXPECT_DOUBLE_EQ(Val(h.CmpY), 23.0);
}

// ------------------------------------------------------------------ curves

TEST_F(TraceEditShared, EditCurveIsLinearBetweenEntriesAndConstantBeyond) {
  Header.TimeIncrement = 0.5f;
  Header.StartTime = 1;
  SetEditValues({{10, 5}, {20, 15}});
  // Each case is trace, expected value and expected sample, where sample = (value - start time) /
  // time increment. Trace 15 lies halfway between the entries, so its value is 10 and its sample
  // (10 - 1) / 0.5 = 18. Traces 5 and 25 take the nearest entry's value.
  const std::vector<std::tuple<int, float, int>> cases = {{5, 5, 8}, {10, 5, 8}, {15, 10, 18}, {25, 15, 28}};
  for (const auto& [trace, value, sample] : cases) {
    state_->CurrentTrace = trace;
    float v = -1;
    std::int32_t s = -1;
    EditTimeAtTrace(*state_, v, s, false);
    EXPECT_FLOAT_EQ(v, value) << trace;
    EXPECT_EQ(s, sample) << trace;
  }
  // The state keeps its position in the table between calls. After trace 25, beyond both entries,
  // it stands at 2.
  EXPECT_EQ(state_->EditIndex, 2);
}

TEST_F(TraceEditShared, EditCurveTakesTheFirstOfEqualTracesAndClampsNegativeSamples) {
  Header.TimeIncrement = 1;
  Header.StartTime = 10;
  // Two entries share trace 10, which gives an interval of zero width. The value must be the first
  // one, 5, and not 9.
  SetEditValues({{10, 5}, {10, 9}, {20, 15}});
  state_->CurrentTrace = 10;
  float v = 0;
  std::int32_t s = 0;
  EditTimeAtTrace(*state_, v, s, false);
  EXPECT_FLOAT_EQ(v, 5);
  EXPECT_EQ(s, 0) << "sample -5 becomes 0";
  // The last argument turns the clamp off: (5 - 10) / 1 stays at -5, so a caller can see that the
  // time lies before the first sample.
  EditTimeAtTrace(*state_, v, s, true);
  EXPECT_EQ(s, -5);
  // Without a time increment a time can't be turned into a sample, so the caller's variable must
  // keep what it held. The 77 is there to show that.
  Header.TimeIncrement = 0;
  s = 77;
  EditTimeAtTrace(*state_, v, s, false);
  EXPECT_EQ(s, 77) << "no sample without a time increment";
}

TEST_F(TraceEditShared, PickCurveFindsTheTraceOfEachPickByDistance) {
  // A pick's trace is (distance - profile start) / trace increment + 1, so 6.5 gives 4.5 / 0.5 + 1
  // = 10. The records leave TraceNo at zero, so the curve has to work from the distance.
  Header.TraceIncrement = 0.5f;
  Header.TimeIncrement = 1;
  ProfileRange.ProfileStart = 2.0;
  for (auto [distance, time] : {std::pair{2.0, 10.0}, std::pair{6.5, 28.0}}) {
    TPickRecord p{};
    p.Distance = distance; // traces 1 and 10
    p.Time = time;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }
  EditValueTable.EditValueCount = PickSets.ActualPickCount;
  state_->CurrentTrace = 4;
  float v = 0;
  std::int32_t s = 0;
  PickTimeAtTrace(*state_, v, s, false);
  // Trace 4 is three of the nine traces from pick 1 to pick 2: 10 + 18 * 3 / 9 = 16.
  EXPECT_FLOAT_EQ(v, 16);
  EXPECT_EQ(s, 16);
  // A count beyond the picks held reads only the picks there are.
  EditValueTable.EditValueCount = 40000;
  // Trace 30 lies behind the last pick at trace 10, so the curve stays at that pick's time, 28.
  state_->CurrentTrace = 30;
  PickTimeAtTrace(*state_, v, s, false);
  EXPECT_FLOAT_EQ(v, 28);
}

// ---------------------------------------------------------------- picks

void AddPick(TotalLineGraphRecord& set, std::int32_t& count, double distance, double time, int trace,
             int code) {
  // Starts from a zeroed record so that fields not set here are defined. AppendPick receives the
  // set's own count by reference, so that set and count stay in step.
  TPickRecord p{};
  p.Distance = distance;
  p.Time = time;
  p.TraceNo = trace;
  p.Code = code;
  AppendPick(set, count, p);
}

TEST_F(TraceEditShared, SmoothedPicksAreTheMeanOverTheWindow) {
  // The times are 10, 20, 60, 40 and 50. The outlier at pick 3 makes the smoothing visible in its
  // neighbours too.
  for (int j = 1; j <= 5; ++j)
    AddPick(PickSets.ActualPicks, PickSets.ActualPickCount, j, j == 3 ? 60.0 : 10.0 * j, j, 1);
  Header.StartTime = 2;
  StepGlobals.StepFilterValue2 = 3; // 3 picks: one on each side
  // Starts as true to prove that a successful run clears the flag itself.
  bool abort = true;
  SmoothPickedTimes(abort);
  EXPECT_FALSE(abort);
  ASSERT_EQ(PickSets.TemporaryPickCount, 5);
  // At the ends the window shrinks to the picks that exist: (10 + 20) / 2 = 15 and (40 + 50) / 2 =
  // 45. In the middle it is (20 + 60 + 40) / 3 = 40.
  const std::vector<double> expected = {15, 30, 40, 50, 45};
  for (int j = 1; j <= 5; ++j)
    EXPECT_DOUBLE_EQ(Val(PickAt(PickSets.TemporaryPicks, j).Time), expected[static_cast<std::size_t>(j - 1)])
        << j;
  EXPECT_DOUBLE_EQ(Val(PickAt(PickSets.ActualPicks, 3).Time), 60.0) << "the picks themselves stay";

  StepGlobals.StepOption1 = 1; // deviations from the smooth curve
  SmoothPickedTimes(abort);
  // The deviation 60 - 40 = 20 is placed relative to the start time of 2, which gives 22.
  EXPECT_DOUBLE_EQ(Val(PickAt(PickSets.TemporaryPicks, 3).Time), 60.0 - 40 + 2);

  // The window must be cut down to the picks held. Each mean then covers all five: 180 / 5 = 36.
  StepGlobals.StepFilterValue2 = 1e9f; // a window far wider than the line
  StepGlobals.StepOption1 = 0;
  SmoothPickedTimes(abort);
  EXPECT_DOUBLE_EQ(Val(PickAt(PickSets.TemporaryPicks, 1).Time), 36.0);
}

TEST_F(TraceEditShared, SmoothingNeedsTwoPicksWithSpacing) {
  // A pick from an earlier result. A refused smoothing must leave it in place, which the last two
  // checks confirm.
  AddPick(PickSets.TemporaryPicks, PickSets.TemporaryPickCount, 9, 9, 9, 9);
  AddPick(PickSets.ActualPicks, PickSets.ActualPickCount, 1, 10, 1, 1);
  bool abort = false;
  SmoothPickedTimes(abort);
  EXPECT_TRUE(abort);
  // The second pick has the same distance as the first. The count is now sufficient, but the
  // spacing is zero and no window width can be derived from it.
  AddPick(PickSets.ActualPicks, PickSets.ActualPickCount, 1, 20, 1, 1);
  abort = false;
  SmoothPickedTimes(abort);
  EXPECT_TRUE(abort);
  ASSERT_EQ(PickSets.TemporaryPickCount, 1);
  EXPECT_DOUBLE_EQ(Val(PickAt(PickSets.TemporaryPicks, 1).Time), 9.0);
}

// Picks are chosen by their stored trace number, not by distance: trace 5 finds none, and trace 3
// finds two picks with different codes. Each copy gets the output trace number and the distance
// belonging to it, while time and code are kept.
TEST_F(TraceEditShared, PicksOfATraceMoveToTheOutputTrace) {
  Header.TraceIncrement = 0.25f;
  ProfileRange.ProfileStart = 1;
  AddPick(PickSets.ActualPicks, PickSets.ActualPickCount, 5, 10, 3, 1);
  AddPick(PickSets.ActualPicks, PickSets.ActualPickCount, 6, 11, 4, 1);
  AddPick(PickSets.ActualPicks, PickSets.ActualPickCount, 5, 30, 3, 2);
  state_->OutputTraceCount = 7;
  state_->CurrentTrace = 5;
  CopyPicksOfTraceToSecondary(*state_);
  EXPECT_EQ(PickSets.SecondaryPickCount, 0);
  state_->CurrentTrace = 3;
  CopyPicksOfTraceToSecondary(*state_);
  ASSERT_EQ(PickSets.SecondaryPickCount, 2);
  const TPickRecord& second = PickAt(PickSets.SecondaryPicks, 2);
  EXPECT_EQ(Val(second.TraceNo), 7);
  // Output trace 7 lies at 1 + (7 - 1) * 0.25 = 2.5. The input distance of 5 is not carried over.
  EXPECT_DOUBLE_EQ(Val(second.Distance), 2.5);
  EXPECT_DOUBLE_EQ(Val(second.Time), 30.0);
  EXPECT_EQ(Val(second.Code), 2);
}

// --------------------------------------------------------- second profile

class SecondProfile : public TraceEditShared {
protected:
  // The first profile LINE1 (500 samples of 0.1 ns from 0 ns) is the input;
  // LINE2 starts at x = 5 and at the given time.
  void MakeProfiles(float secondTimeIncrement, double secondStart, int secondSamples = 400) {
    // LINE2 is written first and LINE1 after it, because the header globals must describe LINE1,
    // the input, when the second profile is opened.
    const std::string second = WriteProfile(RawFolder(), "LINE2.DAT",
                                            {.Samples = secondSamples,
                                             .Traces = 3,
                                             .TimeIncrement = secondTimeIncrement,
                                             .StartTime = secondStart});
    Header.XStart = 5; // rewritten below with the shifted start
    Header.XEnd = 6;
    Header.OutputParameterFileName = ParameterFileNameOf(second);
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    MakeInput({.Samples = 500, .Traces = 8, .TimeIncrement = 0.1f});
    // Saves the state of the first profile, since opening the second one reads another parameter
    // file into the same globals.
    SaveHeaderState();
    // The name is given in lower case although the file is LINE2.DAT. Opening it has to find the
    // real spelling and store it back.
    ProjectNameInputs.SecondDataFileName = platform::JoinPath(RawFolder(), "line2.dat");
    ProjectNameInputs.SecondDataParameterFileName = ParameterFileNameOf(second);
    TraceIo.OutputDataFileName = platform::JoinPath(ProcFolder(), "LINE1.01T");
  }
};

TEST_F(SecondProfile, MixBuildsTheCommonTimeAxisAndKeepsTheFirstHeader) {
  MakeProfiles(0.1f, -10.0);
  SetStep("mix profile");
  OpenSecondProfile(*state_);
  EXPECT_FALSE(cancel_);
  EXPECT_TRUE(state_->SecondFileOpen);
  EXPECT_TRUE(state_->SecondFile.IsOpen());
  EXPECT_EQ(ProjectNameInputs.SecondDataFileName, platform::JoinPath(RawFolder(), "LINE2.DAT"));
  EXPECT_EQ(state_->SecondSamples, 400);
  EXPECT_EQ(state_->SecondTraces, 3);
  EXPECT_FLOAT_EQ(state_->SecondStartCoordinate, 5.0f);
  // LINE1 covers 0 to 50 ns and LINE2 covers -10 to 30 ns, so the common axis runs from -10 to 50
  // ns: 600 samples of 0.1 ns. LINE1 begins 10 / 0.1 = 100 samples into it and LINE2 at 0.
  EXPECT_FLOAT_EQ(state_->MixStartTime, -10.0f);
  EXPECT_EQ(state_->MixSamples, 600);
  EXPECT_EQ(state_->FirstOffset, 100);
  EXPECT_EQ(state_->SecondOffset, 0);
  EXPECT_EQ(Header.SamplesPerTrace, 500) << "the header describes the first profile again";
  EXPECT_EQ(Header.TraceCount, 8);
  // Four bytes for each of the 400 samples plus 158 more per trace record.
  EXPECT_EQ(state_->SecondRecordLength, 4 * 400 + 158);
}

TEST_F(SecondProfile, InsertPositionFromCoordinatesOrAtTheEnd) {
  MakeProfiles(0.1f, 0);
  SetStep("insert profile");
  // A leftover value in a later entry. Opening the profile must clear it, so that one insert
  // position remains.
  EditValueTable.EditValueTraceNumbers[5] = 9;
  TraceEditDialogControls.TrueDistanceSecondLine = true;
  OpenSecondProfile(*state_);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 10) << "(5 - 0) / 0.5";
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[5], 0);

  state_ = std::make_unique<TraceEditRunState>(abort_, cancel_);
  TraceEditDialogControls = {};
  // Attaching needs no coordinates: the insert position is the trace count of the first profile,
  // 8.
  TraceEditDialogControls.AttachSecondProfile = true;
  OpenSecondProfile(*state_);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 8);
  EXPECT_FALSE(cancel_);
}

TEST_F(SecondProfile, SampleIntervalsMustAgreeWithinATenthOfAPercent) {
  // 0.10009 differs from 0.1 by 0.09 % and is accepted. The 0.1002 used below differs by 0.2 % and
  // is refused.
  MakeProfiles(0.10009f, 0);
  SetStep("replace");
  OpenSecondProfile(*state_);
  EXPECT_FALSE(cancel_);

  MakeProfiles(0.1002f, 0);
  state_ = std::make_unique<TraceEditRunState>(abort_, cancel_);
  OpenSecondProfile(*state_);
  EXPECT_TRUE(cancel_);
  EXPECT_EQ(
      platform::Dialogs::LastText(),
      "timeincrements of the original and second profile are not identical - use processingstep resampling");
}

TEST_F(SecondProfile, TooManyMixedSamplesAreRefused) {
  MakeProfiles(0.1f, 6000.0, 5000); // ends at 6500 ns: 65000 samples from 0
  SetStep("mix profile");
  OpenSecondProfile(*state_);
  EXPECT_FALSE(cancel_);
  EXPECT_EQ(state_->MixSamples, 65000);

  // Starting 0.1 ns later adds one sample to the common axis, 65001 in total, which is the first
  // count refused.
  MakeProfiles(0.1f, 6000.1, 5000);
  state_ = std::make_unique<TraceEditRunState>(abort_, cancel_);
  OpenSecondProfile(*state_);
  EXPECT_TRUE(cancel_);
  EXPECT_EQ(platform::Dialogs::LastText(), "resulting number of samples too big");
}

TEST_F(SecondProfile, RefusedSecondFilesLeaveTheFirstHeader) {
  MakeProfiles(0.1f, 0);
  SetStep("mix profile");
  struct Case {
    std::string Data;
    std::string Parameter;
    std::string Message;
  };
  const std::string out = TraceIo.OutputDataFileName;
  const std::string missing = platform::JoinPath(RawFolder(), "NONE.DAT");
  const std::vector<Case> cases = {
      {"", "", "no second datafile choosen"},
      {out, ParameterFileNameOf(out), "error second datafile = output datafile"},
      {missing, ParameterFileNameOf(missing),
       "error during reading parameterfile " + ParameterFileNameOf(missing)},
  };
  for (const Case& c : cases) {
    // The flag belongs to the fixture and keeps its value across run states, so it must be cleared
    // for each case.
    cancel_ = false;
    state_ = std::make_unique<TraceEditRunState>(abort_, cancel_);
    ProjectNameInputs.SecondDataFileName = c.Data;
    ProjectNameInputs.SecondDataParameterFileName = c.Parameter;
    OpenSecondProfile(*state_);
    EXPECT_TRUE(cancel_) << c.Message;
    EXPECT_FALSE(state_->SecondFileOpen) << c.Message;
    EXPECT_EQ(platform::Dialogs::LastText(), c.Message);
    EXPECT_EQ(Header.SamplesPerTrace, 500) << c.Message;
  }
  // A parameter file without its data file.
  std::filesystem::remove(platform::JoinPath(RawFolder(), "LINE2.DAT"));
  // The parameter file is still present here, so its header is read before the data file turns out
  // to be missing.
  cancel_ = false;
  state_ = std::make_unique<TraceEditRunState>(abort_, cancel_);
  ProjectNameInputs.SecondDataFileName = platform::JoinPath(RawFolder(), "LINE2.DAT");
  ProjectNameInputs.SecondDataParameterFileName = platform::JoinPath(RawFolder(), "LINE2.PAR");
  OpenSecondProfile(*state_);
  EXPECT_TRUE(cancel_);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during opening second datafile " + platform::JoinPath(RawFolder(), "LINE2.DAT"));
  // LINE2 has 400 samples, so 500 shows that the first header was put back after the second had
  // been loaded.
  EXPECT_EQ(Header.SamplesPerTrace, 500);
}

// -------------------------------------------------------- early endings

class EarlyEnd : public TraceEditShared {
protected:
  // Prepares an empty output with records of four samples. TraceCount is set to 77 before the
  // header state is saved, so that a later 77 in the globals proves a restore.
  void OpenOutput() {
    Header.DataFormatCode = 3;
    Header.SamplesPerTrace = 4;
    Header.TraceCount = 77;
    Header.TraceIncrement = 1;
    Header.TimeIncrement = 1;
    SaveHeaderState();
    TraceIo.OutputDataFileName = platform::JoinPath(ProcFolder(), "OUT.00T");
    Header.OutputParameterFileName = ParameterFileNameOf(TraceIo.OutputDataFileName);
    // Traces go to a scratch file. The final name appears when the output is closed.
    state_->OutputScratchName = TraceIo.OutputDataFileName + ".scratch";
    state_->OutputFile.Assign(state_->OutputScratchName);
    state_->OutputRecordLength = TraceRecordLength();
    ASSERT_TRUE(state_->OutputFile.Create(state_->OutputRecordLength));
  }

  // Reads the output's parameter file into the header globals and so overwrites them. Checks on
  // restored globals must come before this call.
  int ReadOutputTraceCount() {
    Header.ParameterFileName = Header.OutputParameterFileName;
    ReadFileHeaderRecord(1, 1, 0);
    EXPECT_FALSE(Header.HeaderReadFailed);
    return Header.TraceCount;
  }
};

TEST_F(EarlyEnd, ClosingBeyondTheLimitKeepsAProfileOfTheLimit) {
  OpenOutput();
  // One more than the limit, without writing that many traces. Closing brings the count back to
  // the limit, and the parameter file records the same number.
  state_->OutputTraceCount = kMaxTraceEditOutputTraces + 1;
  CloseTraceEditFiles(*state_);
  EXPECT_TRUE(abort_);
  EXPECT_EQ(platform::Dialogs::LastText(), "max. traces of 1048576 reached");
  EXPECT_EQ(state_->OutputTraceCount, kMaxTraceEditOutputTraces);
  EXPECT_EQ(Header.TraceCount, 77) << "the header globals are restored";
  EXPECT_TRUE(platform::FileExists(TraceIo.OutputDataFileName));
  EXPECT_FALSE(platform::FileExists(TraceIo.OutputDataFileName + ".scratch"));
  EXPECT_EQ(ReadOutputTraceCount(), kMaxTraceEditOutputTraces);
}

TEST_F(EarlyEnd, APlainCopyAtTheLimitEndsTheLoopWithOneMessage) {
  OpenOutput();
  state_->OutputTraceCount = kMaxTraceEditOutputTraces;
  const TTraceWrite w = WriteOutputTrace(*state_, TraceIo.TraceSamples.data());
  EXPECT_EQ(w, TTraceWrite::LimitReached);
  // A plain copy at the limit ends just the trace loop. Both flags stay false, so the normal end
  // of the run can still close the output.
  EXPECT_EQ(AfterPlainWrite(*state_, w), TTraceStepResult::EndLoop);
  EXPECT_EQ(state_->OutputTraceCount, kMaxTraceEditOutputTraces);
  EXPECT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_FALSE(abort_);
  EXPECT_FALSE(cancel_);
  EXPECT_EQ(state_->OutputFile.SizeBytes(), 0) << "the trace beyond the limit is not written";
}

TEST_F(EarlyEnd, AnExtraWriteAtTheLimitOrAfterACancelEndsTheRun) {
  OpenOutput();
  state_->OutputTraceCount = kMaxTraceEditOutputTraces;
  const TTraceWrite w = WriteOutputTrace(*state_, TraceIo.TraceSamples.data());
  // An extra write happens inside a step, so reaching the limit here ends the whole run: both
  // flags are set and the output is closed at once, which is why its parameter file can be read
  // below.
  EXPECT_EQ(AfterExtraWrite(*state_, w), TTraceStepResult::RunEnded);
  EXPECT_TRUE(abort_);
  EXPECT_TRUE(cancel_);
  EXPECT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(ReadOutputTraceCount(), kMaxTraceEditOutputTraces);

  abort_ = cancel_ = false;
  state_ = std::make_unique<TraceEditRunState>(abort_, cancel_);
  OpenOutput();
  EXPECT_EQ(AfterExtraWrite(*state_, WriteOutputTrace(*state_, TraceIo.TraceSamples.data())),
            TTraceStepResult::Continue);
  // The cancel is already set when the second trace is written. That trace still counts, and the
  // run ends after it, so the closed profile holds two traces.
  cancel_ = true;
  EXPECT_EQ(AfterExtraWrite(*state_, WriteOutputTrace(*state_, TraceIo.TraceSamples.data())),
            TTraceStepResult::RunEnded);
  EXPECT_TRUE(abort_);
  EXPECT_EQ(ReadOutputTraceCount(), 2);
}

TEST_F(EarlyEnd, AFailedWriteIsNotCountedAndStopsTheRun) {
  OpenOutput();
  Settings.CheckDiskSpace = true;
  // Ten free bytes are fewer than one record of four samples needs, so the space check fails
  // before a trace is counted.
  platform::SetFreeSpaceOverride(10);
  const TTraceWrite w = WriteOutputTrace(*state_, TraceIo.TraceSamples.data());
  EXPECT_EQ(w, TTraceWrite::Failed);
  EXPECT_EQ(state_->OutputTraceCount, 0);
  EXPECT_TRUE(cancel_);
  EXPECT_TRUE(TraceIo.TraceWriteFailed);
}

} // namespace
