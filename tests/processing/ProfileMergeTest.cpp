/*
 * Writes small synthetic profiles, runs the merge and combine steps on them and checks which input
 * trace ended up where. A sample's value encodes its file, trace and sample number, so the output
 * alone tells its origin. Choose writes the listed profiles into the global SecondaryFileList and
 * loads the input, then RunStep sets the step's options and reads the result back. Refused runs
 * are recognised by CancelRequested, the last dialog text and an empty output folder.
 */
#include "processing/CmpGather.h"
#include "processing/ProfileMerge.h"
#include "processing/SecondaryFiles.h"

#include "TraceEditFixture.h"

using namespace traceedittest;
using platform::Dialogs;

namespace {

// One profile to write. The tests fill it by position, as in {"B.DAT", 2, 3.0, 0.5f, 6, 1000}, so
// the order of the fields must not change.
struct TLine {
  std::string Name;
  int Traces = 4;
  double Start = 0;       // position of the first trace
  float Increment = 0.5f; // trace increment
  int Samples = 6;
  float Value = 0; // added to every sample (t * 100 + i)
  // When null, Write leaves the ensemble number of the trace header alone.
  std::function<int(int t)> Ensemble = nullptr;
  float SRDistance = 0;
  int Format = 3;
};

class ProfileMergeTest : public TraceEditProject {
protected:
  // The list is global and the steps read it, so profiles listed by one test must not reach the
  // next.
  void SetUp() override {
    TraceEditProject::SetUp();
    SecondaryFileList.clear();
  }
  void TearDown() override {
    SecondaryFileList.clear();
    TraceEditProject::TearDown();
  }
  // Builds the profile from l. Sample i of trace t is Value + 100 t + i, so with Value 1000 sample
  // 1 of trace 3 is 1301. Receivers lie at the trace positions while shots sit at 1000 + t, which
  // lets a test tell kept coordinates from recomputed ones.
  std::string Write(const TLine& l) {
    testsupport::TSyntheticProfile p;
    p.Folder = RawFolder();
    p.Name = l.Name;
    p.Traces = l.Traces;
    p.Samples = l.Samples;
    p.TraceIncrement = l.Increment;
    p.Gain = 0;
    p.FormatCode = l.Format;
    p.Sample = [v = l.Value](int t, int i) { return v + static_cast<float>(t * 100 + i); };
    p.Trace = [l](int t, TTraceHeaderRecord& h) {
      h.Distance = l.Start + (t - 1) * static_cast<double>(l.Increment);
      h.ReceiverX = h.Distance;
      h.ShotX = 1000 + t;
      if (l.Ensemble) h.EnsembleNumber = l.Ensemble(t);
    };
    // This callback fills the global Header, so writing a profile can overwrite the header of a
    // loaded input. Choose therefore loads the input last.
    p.Parameters = [l] {
      Header.XStart = l.Start;
      Header.XEnd = l.Start + (l.Traces - 1) * static_cast<double>(l.Increment);
      Header.SRDistance = l.SRDistance;
    };
    return testsupport::WriteSyntheticProfile(p);
  }
  // The input and the listed profiles as the dialog leaves them.
  void Choose(const TLine& input, const std::vector<TLine>& listed) {
    for (const TLine& l : listed)
      SecondaryFileList.push_back(Write(l));
    LoadInput(Write(input));
  }
  // For "merge files" option1 is the merge mode; for "combine files f.CMP" fv1 is the combine
  // choice.
  std::vector<TTraceCopy> RunStep(const std::string& step, float fv1, int option1 = 0, float fv2 = 0) {
    SetStep(step);
    StepGlobals.ProcessingLabel = 5;
    StepGlobals.StepOption1 = option1;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    // The dialog's combine choice becomes filter value 1.
    TraceEditDialogControls.CMPCombineButtonBox = static_cast<int>(fv1);
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found);
    // A refused step may leave no file, which callers see as an empty result.
    if (TraceIo.OutputDataFileName.empty() || !std::filesystem::exists(TraceIo.OutputDataFileName)) return {};
    return ReadProfile(TraceIo.OutputDataFileName);
  }
  // The input trace (below 10) of each output trace as "A3" (file A, B, ...
  // by its sample offset of 1000 per file), "0" for an inserted zero trace.
  static std::vector<std::string> Origins(const std::vector<TTraceCopy>& out) {
    std::vector<std::string> o;
    for (const TTraceCopy& t : out) {
      const float v = t.Samples[1];
      if (v == 0) {
        o.push_back("0");
        continue;
      }
      // A first sample of 1301 gives file 1 and trace 301 / 100 = 3, hence "B3". Real traces start
      // at 101 or more, so a zero can only be an inserted trace.
      const int file = static_cast<int>(v) / 1000, trace = (static_cast<int>(v) % 1000) / 100;
      o.push_back(std::string(1, static_cast<char>('A' + file)) + std::to_string(trace));
    }
    return o;
  }
};

} // namespace

TEST_F(ProfileMergeTest, MergeModesJoinTheProfilesAsChosen) {
  const auto lines = [](int t) { return (t - 1) / 2 + 1; }; // lines of two traces
  struct Case {
    const char* what;
    int mode;
    TLine input;
    std::vector<TLine> listed;
    std::vector<std::string> origins;
  };
  // With the gap, A ends at 1.5 and B starts at 3.0, leaving room for zero traces at 2.0 and 2.5.
  // In the overlap B starts at 1.0, so A4 at 1.5 is dropped but A3, at 1.0 itself, stays. Inline,
  // B at 0.25, 0.75 and 1.25 falls between the traces of A. The 3D mode takes A then B for each
  // line; the meandering mode swaps that order on every second line.
  const Case cases[] = {
      {"attach with a gap",
       0,
       {"A.DAT", 4, 0},
       {{"B.DAT", 2, 3.0, 0.5f, 6, 1000}},
       {"A1", "A2", "A3", "A4", "0", "0", "B1", "B2"}},
      {"attach overlapping",
       0,
       {"A.DAT", 4, 0},
       {{"B.DAT", 4, 1.0, 0.5f, 6, 1000}},
       {"A1", "A2", "A3", "B1", "B2", "B3", "B4"}},
      {"merge inline",
       1,
       {"A.DAT", 3, 0},
       {{"B.DAT", 3, 0.25, 0.5f, 6, 1000}},
       {"A1", "B1", "A2", "B2", "A3", "B3"}},
      {"3D-files",
       2,
       {"A.DAT", 6, 0, 0.5f, 6, 0, lines},
       {{"B.DAT", 6, 0, 0.5f, 6, 1000, lines}},
       {"A1", "A2", "B1", "B2", "A3", "A4", "B3", "B4", "A5", "A6", "B5", "B6"}},
      {"3D-files meand.",
       3,
       {"A.DAT", 6, 0, 0.5f, 6, 0, lines},
       {{"B.DAT", 6, 0, 0.5f, 6, 1000, lines}},
       {"A1", "A2", "B1", "B2", "B3", "B4", "A3", "A4", "A5", "A6", "B5", "B6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SecondaryFileList.clear();
    Choose(c.input, c.listed);
    const std::vector<TTraceCopy> out = RunStep("merge files", 0, c.mode);
    EXPECT_FALSE(ProcessingStatus.CancelRequested);
    EXPECT_EQ(Origins(out), c.origins);
    // Only the gap case has a zero trace at index 4. The inserted receivers divide the 1.5 between
    // A4 and B1 into three steps, and B1 carries the number of its file, 2.
    if (c.mode == 0 && c.origins[4] == "0") {
      EXPECT_DOUBLE_EQ(+out[4].Header.ReceiverX, 1.5 + 1.5 / 3);
      EXPECT_DOUBLE_EQ(+out[5].Header.ReceiverX, 1.5 + 3.0 / 3);
      EXPECT_EQ(out[6].Header.EnsembleNumber, 2);
      EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, 0.0);
    }
    if (c.mode == 1) EXPECT_EQ(Header.TraceIncrement, 0.25f);
    // Lines from both files are renumbered in output order: three lines of two traces from each
    // file give 1 to 6.
    if (c.mode >= 2) {
      std::vector<int> e;
      for (const TTraceCopy& t : out)
        e.push_back(t.Header.EnsembleNumber);
      EXPECT_EQ(e, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
    }
  }
}

// The offsets 0, 30 and 60 average to 30, which is added to the common t * 100 + i.
TEST_F(ProfileMergeTest, StackProfilesAveragesEverySample) {
  Choose({"A.DAT", 3}, {{"B.DAT", 3, 0, 0.5f, 6, 30}, {"C.DAT", 3, 0, 0.5f, 6, 60}});
  const std::vector<TTraceCopy> out = RunStep("merge files", 0, 4);
  ASSERT_EQ(out.size(), 3u);
  for (int t = 1; t <= 3; ++t)
    for (int i = 1; i <= 6; ++i)
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)],
                      t * 100 + i + 30.0f);
}

TEST_F(ProfileMergeTest, ProfilesThatDoNotFitAreRefusedWithoutOutput) {
  const auto lines = [](int t) { return (t - 1) / 2 + 1; };
  // Gives 1, 1, 3, 3 against the input's 1, 1, 2, 2. The trace counts agree, so the line numbers
  // alone cause the refusal.
  const auto fewerLines = [](int t) { return t <= 2 ? 1 : 3; }; // line 2 missing
  struct Case {
    const char* what;
    int mode;
    TLine listed;
    std::string message;
  };
  const Case cases[] = {
      {"same file", 0, {"a.dat"}, "any secondary file = original file - not allowed"},
      {"increment", 0, {"B.DAT", 4, 0, 0.51f}, "traceincrements of the chosen profiles different"},
      {"shorter stacked",
       4,
       {"B.DAT", 2},
       "number of traces or data format of the single datafiles are different"},
      {"line missing",
       2,
       {"B.DAT", 4, 0, 0.5f, 6, 0, fewerLines},
       "number of traces or data format of the single datafiles are different"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty output folder and the cancel flag down, since the preceding
    // refusal raised it and the checks below must speak for this case alone.
    std::filesystem::remove_all(ProcFolder());
    std::filesystem::create_directories(ProcFolder());
    Dialogs::Reset();
    SecondaryFileList.clear();
    ProcessingStatus.CancelRequested = false;
    TLine input{"A.DAT", 4};
    input.Ensemble = lines;
    Write(input);
    if (std::string(c.what) == "same file") {
      // Listed by hand, because Choose would write a.dat as a profile of its own. The path differs
      // from the input's only in case, and the step must still take both for the same file.
      SecondaryFileList.push_back(RawFolder() + "/a.dat");
      LoadInput(RawFolder() + "/A.DAT");
    } else {
      Choose(input, {c.listed});
    }
    RunStep("merge files", 0, c.mode);
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_TRUE(ProcFiles().empty());
  }
}

// The two increments are different floats, so an exact comparison would refuse them. B starts at
// 0.1, one increment after A's last trace at 0.05, so no zero trace is inserted.
TEST_F(ProfileMergeTest, IncrementsWithinTheToleranceMerge) {
  Choose({"A.DAT", 2, 0, 0.05f}, {{"B.DAT", 2, 0.1, 0.05000001f, 6, 1000}});
  const std::vector<TTraceCopy> out = RunStep("merge files", 0, 0);
  EXPECT_EQ(out.size(), 4u);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
}

TEST_F(ProfileMergeTest, MergeInTimeDirectionMultiplexesTheChannels) {
  // Four files of 512 samples make 2048 per trace, file c starting after c * 512 samples. For c =
  // 3, sample 1543 of trace 3 must be 3307.
  for (int c = 0; c < 4; ++c)
    Write({"LINE" + std::to_string(c) + ".DAT", 5, 0, 0.5f, 512, 1000.0f * c});
  LoadInput(RawFolder() + "/LINE0.DAT");
  const std::vector<TTraceCopy> out = RunStep("merge in timedir.", 0, 0); // found by their digits
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(Header.SamplesPerTrace, 2048);
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(out[2].Samples[static_cast<std::size_t>(c * 512 + 7)], 1000.0f * c + 307) << c;

  // More than 65000 samples in all are refused.
  std::filesystem::remove_all(ProcFolder());
  std::filesystem::create_directories(ProcFolder());
  // Each file stays below the limit, but together they have 80000 samples. Option 1 takes the
  // second file from the list.
  Write({"BIG1.DAT", 2, 0, 0.5f, 40000});
  Write({"BIG2.DAT", 2, 0, 0.5f, 40000});
  SecondaryFileList = {RawFolder() + "/BIG2.DAT"};
  LoadInput(RawFolder() + "/BIG1.DAT");
  RunStep("merge in timedir.", 0, 1);
  EXPECT_EQ(Dialogs::LastText(), "max. number of samples 65000 reached");
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(ProfileMergeTest, CombineForCmpTagsFilesAndPositions) {
  // Three single shots of 24 traces, profile after profile.
  Choose({"S1.DAT", 24}, {{"S2.DAT", 24, 0, 0.5f, 6, 1000}, {"S3.DAT", 24, 0, 0.5f, 6, 2000}});
  // Index 30 is trace 31, that is trace 7 of the second file after the 24 of the first. The sort
  // numbers hold file and trace within the file, while TraceNumber runs on to 72.
  std::vector<TTraceCopy> out = RunStep("combine files f.CMP", 0);
  ASSERT_EQ(out.size(), 72u);
  EXPECT_EQ(out[30].Header.EnsembleNumber, 2);
  EXPECT_EQ(out[30].Header.CmpSortNumbers[1], 2);
  EXPECT_EQ(out[30].Header.CmpSortNumbers[2], 7);
  EXPECT_EQ(out[71].Header.TraceNumber, 72);

  // Position by position: common-offset lines of 1, 2 and 3 m.
  SecondaryFileList.clear();
  Choose({"O1.DAT", 100, 0, 0.5f, 6, 0, nullptr, 1},
         {{"O2.DAT", 100, 0, 0.5f, 6, 1000, nullptr, 2},
          {"O3.DAT", 100, 0, 0.5f, 6, 2000, nullptr, 3, 2}}); // O3 in 16 bits
  // Three lines interleave, so position 11 occupies indexes 30 to 32. The input's shot moves from
  // 1011 to its position 10 * 0.5 = 5 with the receiver 1 m further; the second line keeps shot
  // 1011 and gets its receiver at 1013.
  out = RunStep("combine files f.CMP", 1);
  ASSERT_EQ(out.size(), 300u);
  for (int line = 0; line < 3; ++line) // position 11 of every line
    EXPECT_EQ(out[static_cast<std::size_t>(30 + line)].Samples[1], 1000.0f * line + 1101) << line;
  EXPECT_DOUBLE_EQ(+out[30].Header.ShotX, 5.0);
  EXPECT_DOUBLE_EQ(+out[30].Header.ReceiverX, 6.0);
  EXPECT_DOUBLE_EQ(+out[31].Header.ReceiverX, 1011 + 2.0); // its own shot x + 2
  EXPECT_EQ(out[32].Header.EnsembleNumber, 3);

  out = RunStep("combine files f.CMP", 2);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(Header.TraceCount, 0);
}

TEST_F(ProfileMergeTest, CombineStopsAtAListedFileThatCannotBeOpened) {
  Choose({"S1.DAT", 4}, {{"S2.DAT", 4}});
  // The missing file comes after a good one, so the refusal must leave no partial output.
  SecondaryFileList.push_back(RawFolder() + "/MISSING.DAT");
  RunStep("combine files f.CMP", 0);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText(), "error during opening second datafile " + RawFolder() + "/MISSING.DAT");
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(ProfileMergeTest, ManyListedProfilesAreReadWithoutHoldingAllOpen) {
  // More listed files than are held open at once: every one still counts.
  std::vector<TLine> listed;
  // Offsets 1 to 80 plus the input's 0: leaving out a file would generally shift the mean.
  for (int j = 1; j <= 80; ++j)
    listed.push_back({"L" + std::to_string(j) + ".DAT", 2, 0, 0.5f, 6, static_cast<float>(j)});
  Choose({"A.DAT", 2}, listed);
  const std::vector<TTraceCopy> out = RunStep("merge files", 0, 4);
  ASSERT_EQ(out.size(), 2u);
  // The mean offset of the 81 files is 80 * 81 / 2 / 81 = 40.
  EXPECT_FLOAT_EQ(out[1].Samples[3], 203.0f + 40);
}
