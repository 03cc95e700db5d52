/*
 * Checks the steps that bring a second profile into the current one: replacing ranges of traces,
 * inserting or attaching the whole profile, and mixing the two sample by sample. The fixture
 * writes both profiles with values that reveal profile, trace and sample, loads the first as the
 * input and names the second in ProjectNameInputs. A test then sets the step and its options, runs
 * it and compares the traces and headers of the output. Refusals are checked by their message, the
 * cancel flag and an empty output folder.
 */
#include "TraceEditFixture.h"

#include "processing/OutputNaming.h"

#include <gtest/gtest.h>

using namespace traceedittest;

namespace {

using Samples = std::vector<float>;

// Samples are stored from index 1; dropping element 0 puts sample 1 at index 0, which lets a whole
// trace be compared with a plain list.
Samples SamplesOf(const TTraceCopy& t) { return Samples(t.Samples.begin() + 1, t.Samples.end()); }

class SecondProfileSteps : public TraceEditProject {
protected:
  // The second profile LINE2 (16-bit, 4 samples, trace increment 1, trace t
  // holding 1000 t + i and trace number 50 + t), then the input LINE1
  // (32-bit, 6 samples, increment 0.5, trace t holding 100 t + i).
  void MakeProfiles(int firstTraces, int secondTraces, TProfileLayout second = {}) {
    second.FormatCode = 2;
    // A count of 6 is taken as not chosen and becomes 4, so a second profile of exactly 6 samples
    // cannot be asked for here. Other counts, such as 9 or 100, are kept.
    second.Samples = second.Samples == 6 ? 4 : second.Samples;
    second.Traces = secondTraces;
    second.TraceIncrement = 1.0f;
    if (!second.Sample) second.Sample = [](int t, int i) { return static_cast<float>(1000 * t + i); };
    // Numbers from 51 on cannot be mistaken for output numbers, so a trace that was not renumbered
    // shows.
    second.Trace = [](int t, TTraceHeaderRecord& h) { h.TraceNumber = 50 + t; };
    secondFile_ = WriteProfile(RawFolder(), "LINE2.DAT", second);
    // Only trace 4 of the input has a marker, which shows whether an output trace kept the input's
    // header.
    input_ = MakeInput({.Traces = firstTraces, .Trace = [](int t, TTraceHeaderRecord& h) {
                          if (t == 4) h.Marker = 5;
                        }});
    ProjectNameInputs.SecondDataFileName = secondFile_;
    ProjectNameInputs.SecondDataParameterFileName = ParameterFileNameOf(secondFile_);
  }

  std::string secondFile_;
  std::string input_;
};

TEST_F(SecondProfileSteps, ReplaceTakesTheRangesFromTheSecondProfile) {
  MakeProfiles(6, 4);
  SetStep("replace");
  // Two ranges of output traces, 5-6 and 2-3, given out of order on purpose of the check: both
  // must be applied, and traces 1 and 4 stay.
  SetEditValues({{5, 6}, {2, 3}});
  const auto out = RunAndRead();
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(Header.DataFormatCode, 3) << "the output keeps the input's format";
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  EXPECT_EQ(SamplesOf(out[0]), (Samples{101, 102, 103, 104, 105, 106}));
  EXPECT_EQ(SamplesOf(out[1]), (Samples{2001, 2002, 2003, 2004, 0, 0})) << "zero beyond its 4 samples";
  EXPECT_EQ(SamplesOf(out[2]), (Samples{3001, 3002, 3003, 3004, 0, 0}));
  EXPECT_EQ(SamplesOf(out[3]), (Samples{401, 402, 403, 404, 405, 406}));
  // Behind the second profile's last trace, that trace stands in.
  EXPECT_EQ(SamplesOf(out[4]), (Samples{4001, 4002, 4003, 4004, 0, 0}));
  EXPECT_EQ(SamplesOf(out[5]), (Samples{4001, 4002, 4003, 4004, 0, 0}));
  // The replaced traces carry the second profile's header, renumbered.
  EXPECT_DOUBLE_EQ(Val(out[2].Header.Distance), 2.0);
  // The second profile numbers this trace 53.
  EXPECT_EQ(Val(out[2].Header.TraceNumber), 3);
  // Trace 4 lies in neither range and keeps the input's header: distance 3 * 0.5 = 1.5 and its
  // marker.
  EXPECT_DOUBLE_EQ(Val(out[3].Header.Distance), 1.5);
  EXPECT_EQ(Val(out[3].Header.Marker), 5);
  EXPECT_EQ(static_cast<int>(Header.ProcessingFlow[0].Options[0]), 4) << "replaced traces counted";
}

TEST_F(SecondProfileSteps, InsertProfileAtAPositionAtTheEndOrBeyondIt) {
  struct Case {
    const char* What;
    bool Attach;
    int Position;
    std::vector<int> FirstSamples; // sample 1 of each output trace / 100
  };
  // Dividing sample 1 by 100 names the source: 101 gives 1 for the input's trace 1, 1001 gives 10
  // for the second profile's, and 0 is padding. Attaching ignores the position. Position 6 behind
  // a four-trace input needs two empty traces, 5 and 6, before the second profile follows.
  const std::vector<Case> cases = {
      {"after trace 2", false, 2, {1, 2, 10, 20, 30, 3, 4}},
      {"attach at end", true, 2, {1, 2, 3, 4, 10, 20, 30}},
      {"before trace 1", false, 0, {10, 20, 30, 1, 2, 3, 4}},
      {"beyond the end", false, 6, {1, 2, 3, 4, 0, 0, 10, 20, 30}},
  };
  for (const Case& c : cases) {
    MakeProfiles(4, 3);
    SetStep("insert profile");
    SetEditValues({{c.Position, 0}});
    // Set in every round, so the attach case does not carry over into the next one.
    TraceEditDialogControls.AttachSecondProfile = c.Attach;
    const auto out = RunAndRead();
    ASSERT_EQ(out.size(), c.FirstSamples.size()) << c.What;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(static_cast<int>(out[i].Samples[1]) / 100, c.FirstSamples[i]) << c.What << " " << i;
      EXPECT_EQ(Val(out[i].Header.TraceNumber), static_cast<int>(i) + 1) << c.What;
      if (c.FirstSamples[i] >= 10) {
        EXPECT_EQ(out[i].Samples[6], 0.0f) << "zero beyond 4 samples";
      }
      if (c.FirstSamples[i] == 0) {
        EXPECT_EQ(Val(out[i].Header.Marker), 0) << "padding without marker";
      }
    }
    // Counts the traces of the second profile only; the two padding traces of the last case are
    // not included.
    EXPECT_EQ(static_cast<int>(Header.ProcessingFlow[0].Options[0]), 3) << c.What;
  }
}

TEST_F(SecondProfileSteps, ALongerSecondProfileIsCutToTheInputSamples) {
  TProfileLayout second;
  second.Samples = 9;
  MakeProfiles(2, 2, second);
  SetStep("insert profile");
  TraceEditDialogControls.AttachSecondProfile = true;
  const auto out = RunAndRead();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  // Output trace 4 is the second profile's trace 2, cut from 9 samples to the input's 6.
  EXPECT_EQ(SamplesOf(out[3]), (Samples{2001, 2002, 2003, 2004, 2005, 2006}));
  EXPECT_EQ(Val(out[3].Header.TraceNumber), 4);
  // The trace header must follow the cut too, not keep the 9 of its source.
  EXPECT_EQ(Val(out[3].Header.SampleCount), 6);
}

TEST_F(SecondProfileSteps, MixCombinesSampleBySampleAndCopiesBehindTheSecondProfile) {
  // Operations 0 to 3 add, subtract, multiply and divide; 4 takes the value of larger magnitude
  // with its sign, so 104 and -1004 give -1004. Samples 5 and 6 lie behind the second trace's end
  // and are copied from the input under every operation.
  struct Case {
    int Operation;
    Samples Trace1;
  };
  // First trace 1: 101..106; second trace 1: 1001, 0, 1003, -1004.
  const std::vector<Case> cases = {
      {0, {1102, 102, 1106, -900, 105, 106}},
      {1, {-900, 102, -900, 1108, 105, 106}},
      {2, {101.0f * 1001, 0, 103.0f * 1003, 104.0f * -1004, 105, 106}},
      {3, {101.0f / 1001, 0, 103.0f / 1003, 104.0f / -1004, 105, 106}},
      {4, {1001, 102, 1003, -1004, 105, 106}},
  };
  TProfileLayout second;
  // The zero at sample 2 tries the division by zero, whose result must be 0. The negative sample 4
  // separates the larger magnitude from the larger value.
  second.Sample = [](int t, int i) {
    const float v = static_cast<float>(1000 * t + i);
    return i == 2 ? 0.0f : i == 4 ? -v : v;
  };
  for (const Case& c : cases) {
    MakeProfiles(4, 3, second);
    SetStep("mix profile");
    StepGlobals.StepOption1 = c.Operation;
    const auto out = RunAndRead();
    ASSERT_EQ(out.size(), 4u);
    const Samples got = SamplesOf(out[0]);
    for (std::size_t s = 0; s < 6; ++s)
      EXPECT_FLOAT_EQ(got[s], c.Trace1[s]) << "operation " << c.Operation << " sample " << s + 1;
    EXPECT_EQ(SamplesOf(out[3]), (Samples{401, 402, 403, 404, 405, 406})) << "no second trace 4";
    // The header: positions averaged, the rest from the second trace.
    EXPECT_DOUBLE_EQ(Val(out[1].Header.Distance), (1.0 + 0.5) / 2);
    EXPECT_EQ(Val(out[1].Header.Marker), 0);
    // Input trace 4 has no partner among three second traces, so its header is copied whole,
    // marker included.
    EXPECT_EQ(Val(out[3].Header.Marker), 5);
  }
}

TEST_F(SecondProfileSteps, MixInTheFrequencyRangeAddsTheSpectra) {
  for (int op : {0, 1}) {
    MakeProfiles(4, 3);
    SetStep("mix profile");
    StepGlobals.StepOption1 = op;
    // Selects mixing by spectra in place of mixing by samples.
    StepGlobals.StepOption8 = 1;
    const auto out = RunAndRead();
    ASSERT_EQ(out.size(), 4u);
    const float sign = op == 1 ? -1.0f : 1.0f;
    for (int s = 1; s <= 6; ++s) {
      // Adding spectra equals adding samples, with the second trace taken as zero behind its 4
      // samples. Sample 1 of trace 2 is 201 + 2001 = 2202, or -1800 when subtracting; the
      // tolerance leaves room for the rounding of the transforms.
      const float b = s <= 4 ? 2000.0f + s : 0.0f;
      EXPECT_NEAR(out[1].Samples[s], 200 + s + sign * b, 0.05f) << op << " " << s;
      EXPECT_NEAR(out[3].Samples[s], 400 + s, 0.05f) << op << " " << s;
    }
  }
}

TEST_F(SecondProfileSteps, MixPutsBothProfilesOnTheirCommonTimeAxis) {
  // The second profile starts 2 time units before the first.
  TProfileLayout second;
  second.StartTime = -2;
  MakeProfiles(2, 2, second);
  SetStep("mix profile");
  const auto out = RunAndRead();
  EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_DOUBLE_EQ(Header.StartTime, -2.0);
  // The second profile covers times -2 to 1 and the input 0 to 5, together -2 to 5, which is 8
  // samples. They overlap at times 0 and 1 only, so just samples 3 and 4 are sums.
  EXPECT_EQ(Header.SamplesPerTrace, 8);
  EXPECT_EQ(SamplesOf(out[0]), (Samples{1001, 1002, 1003 + 101, 1004 + 102, 103, 104, 105, 106}));
  EXPECT_FLOAT_EQ(Val(out[0].Header.TimeDelay), -2.0f);
  // The input's header globals are back afterwards.
  LoadInput(input_);
  EXPECT_EQ(Header.SamplesPerTrace, 6);
}

TEST_F(SecondProfileSteps, RefusedSecondProfilesWriteNothing) {
  for (const char* name : {"replace", "insert profile", "mix profile"}) {
    MakeProfiles(4, 3, {.TimeIncrement = 1.5f});
    SetStep(name);
    const TRunResult r = Run();
    // The step name was recognised; the refusal shows in the cancel flag.
    EXPECT_TRUE(r.Found) << name;
    EXPECT_TRUE(ProcessingStatus.CancelRequested) << name;
    EXPECT_EQ(platform::Dialogs::LastText(),
              "timeincrements of the original and second profile are not identical - use processingstep "
              "resampling")
        << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
    EXPECT_EQ(Header.SamplesPerTrace, 6) << name;
    // Cleared so that the next step starts without a pending cancel.
    ProcessingStatus.CancelRequested = false;
  }
  // A second profile named like the output is refused before anything is written.
  MakeProfiles(4, 3);
  SetStep("mix profile");
  // Must come before the next line, which copies the output name this call prepares.
  MakeProcessedFileName();
  ProjectNameInputs.SecondDataFileName = TraceIo.OutputDataFileName;
  const TRunResult r = Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(), "error second datafile = output datafile");
  EXPECT_TRUE(ProcFiles().empty());
  EXPECT_FALSE(r.Abort);
}

TEST_F(SecondProfileSteps, ACommonAxisBeyondTheSampleLimitIsRefused) {
  TProfileLayout second;
  second.Samples = 100;
  second.StartTime = 64950; // ends at 65050
  MakeProfiles(2, 2, second);
  // Each profile is short by itself. Only the axis from the input's start at 0 to the second
  // profile's end near 65050 is too long.
  SetStep("mix profile");
  Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(), "resulting number of samples too big");
  EXPECT_TRUE(ProcFiles().empty());
}

} // namespace
