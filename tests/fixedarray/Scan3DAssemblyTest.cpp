// The cut of a raw survey into its parts, the merge into the 3D data file
// and the processing flow of a scan run.
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportReaderState.h"
#include "fixedarray/Scan3DMerge.h"
#include "fixedarray/Scan3DParts.h"
#include "fixedarray/Scan3DRun.h"
#include "fixedarray/Scan3DSettings.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;
using testsupport::TTraceCopy;

// Base fixture for cutting, merging and the flow. A cutting test writes the raw survey, enters the
// scan counts, runs Analyse3DScanFiles and reads the part files back. Controls and run state are
// global, so SetUp gives each test fresh ones and a raw data directory of its own.
class Scan3DAssembly : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Kor3DScanControls = TKor3DScanControls{};
    Scan3D = TScan3DGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    ConversionRun.TraceIncrementMissing = false;
    Settings.ProjectDirectory = dir.str();
    std::filesystem::create_directories(dir.file("ROHDATA"));
    ProjectTree.RawDataDirectory = dir.file("ROHDATA");
    // Must agree with the name WriteRaw gives its file, or the cut would not find the survey.
    Scan3D.ManualFileName = "SURVEY__";
    // In test mode the dialogs take queued answers and record what they showed. An answer has to
    // be queued before the call that asks for it.
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  // The raw survey: trace t has sample i = t * 100 + i.
  std::string WriteRaw(int traces, int samples = 6, std::function<float(int, int)> sample = {}) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.file("ROHDATA");
    p.Name = "SURVEY__.dat";
    p.Traces = traces;
    p.Samples = samples;
    p.TraceIncrement = 0.05f;
    p.Sample = sample;
    // Raw ensemble numbers start at 1001, so they cannot be mistaken for the scan numbers the cut
    // writes, which start at 1.
    p.Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = 1000 + t; };
    return testsupport::WriteSyntheticProfile(p);
  }
  // Enters the acquisition type, then the number of x-scans and the traces in each, then the same
  // two for the y-scans. The cut and the merge read these values from the controls, so this call
  // must come before them.
  void Counts(int a, int nx, int tx, int ny, int ty, int format = 0) {
    TKor3DScanControls& c = Kor3DScanControls;
    c.DataAcquisitionType.ItemIndex = a;
    c.DataFormatRadioGroup.ItemIndex = format;
    ShowScanCounts({nx, tx, ny, ty});
  }
  std::vector<TTraceCopy> Part(int part) { return testsupport::ReadSyntheticProfile(ScanPartFileName(part), true); }
  // The raw trace number (from 1) a written trace came from.
  static int RawOf(const TTraceCopy& t) { return static_cast<int>(std::lround(t.Samples[1] - 1)) / 100; }
  testsupport::TempDir dir;
};

TEST_F(Scan3DAssembly, PartsGetTheirScansInBlocksWithScanNumbers) {
  WriteRaw(1000);
  Counts(0, 10, 100, 0, 0);
  // The flag starts with the opposite of the expected result, so the test fails if the function
  // leaves it untouched. Other tests here do the same.
  bool error = true;
  Analyse3DScanFiles(error);
  ASSERT_FALSE(error) << Dialogs::LastText();
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_EQ(Header.ProfileDirection, "Y") << "the y part's header last";
  const auto x = Part(1);
  ASSERT_EQ(x.size(), 1000u);
  for (std::size_t k = 0; k < x.size(); ++k) {
    // With 100 traces in a scan, index 99 still belongs to scan 1 and index 100 begins scan 2.
    EXPECT_EQ(x[k].Header.EnsembleNumber, static_cast<int>(k / 100 + 1));
    // Sample 1 of raw trace 37 is 3701; RawOf takes 1 away and divides by 100 to get 37 back.
    // Equality over the whole part shows that the order was kept.
    EXPECT_EQ(RawOf(x[k]), static_cast<int>(k + 1));
  }
  // The largest value is the sixth sample of raw trace 1000.
  EXPECT_FLOAT_EQ(Scan3D.Scan3DMaxValue, 1000 * 100 + 6);
  EXPECT_TRUE(Part(2).empty()) << "an empty y part is still made";
}

TEST_F(Scan3DAssembly, CountMismatchAsksAndOkFillsMissingTracesWithZeros) {
  WriteRaw(395);
  // The counts ask for 5 * 40 + 4 * 50 = 400 traces, 5 more than the file has.
  Counts(2, 5, 40, 4, 50);
  Dialogs::QueueAnswer(platform::mrCancel);
  bool error = false;
  Analyse3DScanFiles(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(Dialogs::LastText(), "total number of traces for x-scans and y-scans 400 not equal number of traces "
                                 "of original data 395 - OK, cancel, analyse ?");
  EXPECT_EQ(Dialogs::Shown().back().Buttons, platform::mbOK | platform::mbCancel | platform::mbRetry);
  // Cancel has to end the run before a part file is created.
  EXPECT_FALSE(std::filesystem::exists(ScanPartFileName(1)));
  // OK cuts with the counts as they are: the y part reads past the raw
  // file's end, and its missing traces are zero traces.
  Dialogs::QueueAnswer(platform::mrOk);
  Analyse3DScanFiles(error);
  ASSERT_FALSE(error);
  const auto x = Part(1), y = Part(2);
  ASSERT_EQ(x.size(), 200u);
  ASSERT_EQ(y.size(), 200u);
  // The y part begins at raw trace 201, so its index 194 holds raw trace 395, the last one in the
  // file.
  EXPECT_EQ(RawOf(y[194]), 395);
  for (std::size_t k = 195; k < 200; ++k) {
    EXPECT_FLOAT_EQ(y[k].Samples[1], 0) << k;
    // The filled traces still get the number of the scan they complete: indices 150 to 199 are
    // y-scan 4.
    EXPECT_EQ(y[k].Header.EnsembleNumber, 4);
  }
}

TEST_F(Scan3DAssembly, FixedArrayMismatchSaysSlightlyOnlyForSmallDifferences) {
  EXPECT_EQ(ScanCountMismatchText(8, 1000, 995), "the number of traces slightly differ for the different scan arrays");
  EXPECT_EQ(ScanCountMismatchText(8, 1000, 800), "the number of traces differ for the different scan arrays");
  EXPECT_EQ(ScanCountMismatchText(8, 800, 1000), "the number of traces slightly differ for the different scan arrays");
  EXPECT_EQ(ScanCountMismatchText(8, 10, 0), "the number of traces differ for the different scan arrays");
}

TEST_F(Scan3DAssembly, FlipSortedPartIsReadCutByCut) {
  WriteRaw(12);
  // Three scans of four traces lie interleaved in the raw file, one trace of each scan per
  // position.
  Counts(0, 3, 4, 0, 0, 1);
  Kor3DScanControls.FlipSortingXScans.Checked = true;
  bool error = true;
  Analyse3DScanFiles(error);
  ASSERT_FALSE(error);
  const auto x = Part(1);
  std::vector<int> order;
  for (const auto& t : x)
    order.push_back(RawOf(t) - 1);
  // Each scan takes every third raw trace, beginning at its own number. Index 5 is the second
  // trace of the second scan, which is 1 * 3 + 1 = 4 counted from 0.
  EXPECT_EQ(order, (std::vector<int>{0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11}));
  // A disabled box does not sort (the x fields are on for type 0).
  Kor3DScanControls.FlipSortingXScans.Enabled = false;
  Analyse3DScanFiles(error);
  // Unsorted, the second trace is raw trace 2; sorted it would be raw trace 4.
  EXPECT_EQ(RawOf(Part(1)[1]), 2);
}

TEST_F(Scan3DAssembly, PolarizationTypesKeepTheirDirections) {
  for (int a : {3, 4}) {
    SCOPED_TRACE(a);
    WriteRaw(16);
    Counts(a, 2, 4, 2, 4);
    bool error = true;
    Analyse3DScanFiles(error);
    ASSERT_FALSE(error);
    // The cut leaves the header of the part written last in Header, so the wanted part is loaded
    // again. Checked is the part whose direction departs from the usual x for part 1 and y for
    // part 2: type 3 has X in part 2, type 4 has Y in part 1.
    ReadParameterFileOf(ScanPartFileName(a == 3 ? 2 : 1));
    EXPECT_EQ(Header.ProfileDirection, a == 3 ? "X" : "Y");
    EXPECT_EQ(Header.ProfileConstantDirection, a == 3 ? "Y" : "X");
  }
}

TEST_F(Scan3DAssembly, LaterScanStartIsAlignedWithZeroTraces) {
  WriteRaw(40);
  Counts(0, 2, 20, 0, 0, 8);
  // The second scan starts 0.5 later, which at a trace increment of 0.05 is 10 traces. They are
  // put in front as zeros, and the scan keeps its length of 20.
  Scan3D.FileStarts = {0.0, 0.5};
  bool error = true;
  Analyse3DScanFiles(error);
  ASSERT_FALSE(error);
  const auto x = Part(1);
  ASSERT_EQ(x.size(), 40u);
  for (int k = 20; k < 30; ++k)
    EXPECT_FLOAT_EQ(x[k].Samples[3], 0) << k;
  EXPECT_EQ(RawOf(x[30]), 21);
  EXPECT_EQ(RawOf(x[39]), 30) << "the last 10 raw traces of the scan are dropped";
  // The last raw trace kept is 30, so the maximum is 3006 and not the 4006 of raw trace 40.
  EXPECT_FLOAT_EQ(Scan3D.Scan3DMaxValue, 40 * 100 + 6 - 1000) << "dropped traces do not count";
}

TEST_F(Scan3DAssembly, CancelledTraceIncrementEndsAfterTheXHeader) {
  WriteRaw(8);
  Counts(2, 2, 2, 2, 2);
  ConversionRun.TraceIncrementMissing = true;
  // An empty optional stands for a cancelled input box.
  Dialogs::QueueInput(std::nullopt);
  bool error = false;
  Analyse3DScanFiles(error);
  EXPECT_TRUE(error);
  // The four traces of the x part are already on disk when the increment is asked for, so
  // cancelling leaves that file behind and makes no y part.
  EXPECT_EQ(Part(1).size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(ScanPartFileName(2)));
  // The flag is set again so that the second run asks as well and takes the queued 0.2.
  ConversionRun.TraceIncrementMissing = true;
  Dialogs::QueueInput("0.2");
  Analyse3DScanFiles(error);
  ASSERT_FALSE(error);
  ReadParameterFileOf(ScanPartFileName(1));
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.2f);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0.2f) << "type 2 without interpolation takes dx";
}

// --- merge ---------------------------------------------------------------

class Scan3DMergeTest : public Scan3DAssembly {
protected:
  // Writes a part file of n traces; sample i of trace t by the function.
  void WritePart(int part, int traces, int samples, std::function<float(int, int)> sample, int ensembleEvery = 1000) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = part == 1 ? "Scan3DFileX.dat" : "Scan3DFileY.dat";
    p.Traces = traces;
    p.Samples = samples;
    p.TraceIncrement = 0.05f;
    p.Sample = std::move(sample);
    p.Trace = [part, ensembleEvery](int t, TTraceHeaderRecord& h) {
      // With ensembleEvery = 4, traces 1 to 4 get number 1 and trace 5 gets 2. The default of 1000
      // leaves short parts with a single number.
      h.EnsembleNumber = (t - 1) / ensembleEvery + 1;
      // Tells in the merged file which part a header came from: 10003 is trace 3 of part 1, 20003
      // is trace 3 of part 2.
      h.FieldRecordNumber = part * 10000 + t;
    };
    // The merge finds its input through these two entries, which the cut would otherwise fill.
    // Setting them here lets the merge be tested without a raw survey.
    Scan3D.ScanPartFileNames[static_cast<std::size_t>(part)] = testsupport::WriteSyntheticProfile(p);
    Scan3D.ScanPartSamples[static_cast<std::size_t>(part)] = samples;
  }
  std::vector<TTraceCopy> Result() { return testsupport::ReadSyntheticProfile(Scan3DResultFileName(), true); }
};

TEST_F(Scan3DMergeTest, TypeZeroCopiesAndTypeOneTakesTheYDirections) {
  WritePart(1, 12, 5, [](int t, int i) { return t * 10.0f + i; }, 4);
  Counts(0, 3, 4, 0, 0);
  bool error = true;
  Generate3DScanFile(error, true);
  ASSERT_FALSE(error) << Dialogs::LastText();
  auto r = Result();
  ASSERT_EQ(r.size(), 12u);
  // Index 7 is trace 8, so sample 3 is 8 * 10 + 3 = 83, and with four traces per scan it belongs
  // to scan 2.
  EXPECT_FLOAT_EQ(r[7].Samples[3], 83);
  EXPECT_EQ(r[7].Header.EnsembleNumber, 2);
  EXPECT_FALSE(std::filesystem::exists(Scan3DEnvelopeFileName())) << "one part has no envelope file";
  EXPECT_EQ(Header.ProfileDirection, "X");

  WritePart(2, 6, 5, [](int t, int i) { return -t * 10.0f - i; });
  Counts(1, 0, 0, 2, 3);
  Generate3DScanFile(error, false);
  ASSERT_FALSE(error);
  r = Result();
  // Part 1 still exists with its 12 traces, so 6 traces with negative values show that type 1
  // reads the y part alone.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_FLOAT_EQ(r[5].Samples[1], -61);
  ReadParameterFileOf(Scan3DResultFileName());
  EXPECT_EQ(Header.ProfileDirection, "Y");
  EXPECT_EQ(Header.ProfileConstantDirection, "X");
}

TEST_F(Scan3DMergeTest, CrossingScansMeetAtTheirGridPoint) {
  // The arguments after the trace number are the number of y-scans and the traces in each. Trace 6
  // is second in the second group of 4, so it meets trace 2 of y-scan 2, which is 1 * 3 + 2 = 5.
  EXPECT_EQ(CrossingYTrace(6, 4, 3), 5) << "x-scan 2 trace 2 meets y-scan 2 at its trace 2";
  // NX = 3, TX = 4, NY = 4, TY = 3: x trace j and y trace CrossingYTrace(j).
  WritePart(1, 12, 4, [](int t, int i) { return i == 1 ? 8.0f : t * 1.0f; });
  // Sample 1 has the same magnitude and opposite sign in both parts, while the other samples
  // encode the trace number, 100 times larger in the y part. A wrongly paired trace therefore
  // changes the expected value.
  WritePart(2, 12, 4, [](int t, int i) { return i == 1 ? -8.0f : t * 100.0f; });
  Counts(2, 3, 4, 4, 3);
  for (bool larger : {false, true}) {
    SCOPED_TRACE(larger);
    Kor3DScanControls.AddXYScansByXOR.Checked = larger;
    bool error = true;
    Generate3DScanFile(error, false);
    ASSERT_FALSE(error) << Dialogs::LastText();
    const auto r = Result();
    ASSERT_EQ(r.size(), 12u);
    for (int j = 1; j <= 12; ++j) {
      const float x = static_cast<float>(j), y = 100.0f * static_cast<float>(CrossingYTrace(j, 4, 3));
      // For j = 6 the values are 6 and 500: the mean is 253, and the larger magnitude is 500.
      EXPECT_FLOAT_EQ(r[j - 1].Samples[2], larger ? y : (x + y) * 0.5f) << j;
      // Equal magnitudes of opposite sign: 0 by the mean, the y value by max abs.
      EXPECT_FLOAT_EQ(r[j - 1].Samples[1], larger ? -8.0f : 0.0f);
      EXPECT_EQ(r[j - 1].Header.FieldRecordNumber, 10000 + j) << "the x trace's header";
    }
  }
}

TEST_F(Scan3DMergeTest, LargerXGridThanYGridIsRefusedBeforeWriting) {
  WritePart(1, 20, 4, {});
  WritePart(2, 12, 4, {});
  // The x grid has 4 * 5 = 20 traces and the y grid 4 * 3 = 12, so not every x trace could have
  // its own y trace.
  Counts(2, 4, 5, 4, 3);
  bool error = false;
  Generate3DScanFile(error, true);
  EXPECT_TRUE(error);
  EXPECT_EQ(Dialogs::LastText(), "x-scans (4 scans of 5 traces) do not fit the y-scans (4 scans of 3 traces)");
  EXPECT_FALSE(std::filesystem::exists(Scan3DResultFileName()));
  Counts(2, 0, 0, 0, 0);
  Counts(1, 0, 0, 0, 3);
  Generate3DScanFile(error, false);
  EXPECT_EQ(Dialogs::LastText(), "entered number of traces for y-scans <= 0");
}

TEST_F(Scan3DMergeTest, LaterPolarizationIsReadShiftedByTheOffset) {
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(ShiftedPolarizationTrace(k, 20, 0.25, 0.05), 1) << k;
  // The offset 0.25 at a trace distance of 0.05 is a shift of 5 traces. Positions 1 to 6 all give
  // trace 1, since the result does not go below the first trace; position 7 gives 7 - 5 = 2.
  EXPECT_EQ(ShiftedPolarizationTrace(7, 20, 0.25, 0.05), 2);
  EXPECT_EQ(ShiftedPolarizationTrace(20, 20, 0.25, 0.05), 15) << "its last 5 traces are not used";
  // The shift is counted within a scan: 27 is position 7 of the second scan of 20, so the result
  // is 20 + 2 = 22.
  EXPECT_EQ(ShiftedPolarizationTrace(27, 20, 0.25, 0.05), 22);
  // Type 3, IDS: the second polarization starts later and is shifted.
  WritePart(1, 40, 3, [](int t, int) { return 0.0f * t; });
  // The first polarization is zero and this one is twice its trace number, so the mean of the two
  // is the number of the trace that was read.
  WritePart(2, 40, 3, [](int t, int) { return 2.0f * t; });
  Counts(3, 2, 20, 2, 20, 4);
  Scan3D.ScanPolarizationOffset = 0.25;
  Scan3D.ScanPolarization1Range = {0, 1, 0, 0};
  Scan3D.ScanPolarization2Range = {0.25, 1.25, 0, 0};
  Header.TraceIncrement = 0.05f;
  bool error = true;
  Generate3DScanFile(error, false);
  ASSERT_FALSE(error);
  const auto r = Result();
  ASSERT_EQ(r.size(), 40u);
  EXPECT_FLOAT_EQ(r[5].Samples[1], 1.0f) << "position 6 takes trace 1 of the second polarization";
  EXPECT_FLOAT_EQ(r[6].Samples[1], 2.0f);
  EXPECT_FLOAT_EQ(r[26].Samples[1], 22.0f);
}

TEST_F(Scan3DMergeTest, EnvelopeInputIsPaddedToAPowerOfTwo) {
  // A 300-sample cosine: its envelope over the padded 512 samples is 1 in
  // the middle (a single-frequency analytic signal).
  const auto wave = [](int, int i) { return static_cast<float>(std::cos(2 * M_PI * 32.0 * (i - 1) / 512.0)); };
  // The wave has a period of 512 / 32 = 16 samples, so it fits the padded length a whole number of
  // times but not the 300 samples written.
  WritePart(1, 4, 300, wave);
  WritePart(2, 4, 300, [](int, int) { return 0.0f; });
  Counts(2, 2, 2, 2, 2);
  Header.TimeIncrement = 0.1f;
  bool error = true;
  Generate3DScanFile(error, true);
  ASSERT_FALSE(error);
  const auto e = testsupport::ReadSyntheticProfile(Scan3DEnvelopeFileName(), true);
  ASSERT_EQ(e.size(), 4u);
  // Samples are counted from 1 and element 0 is extra, so 301 elements mean 300 samples: the
  // padding does not reach the file.
  ASSERT_EQ(e[0].Samples.size(), 301u);
  // Sample 150 is far from both ends of the data, where the step to the zero padding distorts the
  // envelope; the tolerance covers what remains.
  EXPECT_NEAR(e[0].Samples[150], 1.0, 0.1);
  // A sample interval that is not positive: the merge runs through and
  // returns with error.
  Header.TimeIncrement = 0;
  Generate3DScanFile(error, true);
  EXPECT_TRUE(error);
}

TEST_F(Scan3DMergeTest, CrossingMergeOverSeveralBatchesIsTheSameOnOneWorkerAndOnFour) {
  // NY = 4, TY = 600: the y-scans are read in blocks of rows, so the 2400
  // output traces go in two batches; each meets its y trace, and the bytes
  // of both files do not depend on the worker count.
  WritePart(1, 2400, 20, [](int t, int i) { return static_cast<float>(std::sin(0.37 * t + 0.11 * i * i) * 100); }, 480);
  WritePart(2, 2400, 20, [](int t, int i) { return static_cast<float>(t * 1000 + i); });
  Counts(2, 5, 480, 4, 600);
  Header.TimeIncrement = 0.1f;
  const auto bytes = [](const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string merged[2], envelope[2];
  for (int run = 0; run < 2; ++run) {
    SetTraceLoopWorkerCount(run == 0 ? 1 : 4);
    bool error = true;
    Generate3DScanFile(error, true);
    ASSERT_FALSE(error) << Dialogs::LastText();
    // Both runs write to the same file names, so the bytes must be taken before the next run
    // replaces them.
    merged[run] = bytes(Scan3DResultFileName());
    envelope[run] = bytes(Scan3DEnvelopeFileName());
  }
  // The worker count is global and would otherwise stay at 4 for later tests.
  SetTraceLoopWorkerCount(0);
  EXPECT_EQ(merged[0], merged[1]);
  EXPECT_EQ(envelope[0], envelope[1]);
  const auto r = Result();
  ASSERT_EQ(r.size(), 2400u);
  for (int j : {1, 2, 5, 2047, 2048, 2049, 2400}) {
    // Repeats the formula of the x part for sample 3, where i * i is 9; the y value below ends in
    // 3 for the same reason.
    const float x = static_cast<float>(std::sin(0.37 * j + 0.11 * 9) * 100);
    const float y = static_cast<float>(CrossingYTrace(j, 4, 600) * 1000 + 3);
    EXPECT_FLOAT_EQ(r[static_cast<std::size_t>(j - 1)].Samples[3], (x + y) * 0.5f) << j;
    EXPECT_EQ(r[static_cast<std::size_t>(j - 1)].Header.FieldRecordNumber, 10000 + j) << "the x trace's header";
  }
}

// --- the flow ------------------------------------------------------------

class Scan3DFlow : public Scan3DAssembly {
protected:
  // BuildScanPartFlow changes the trace distance and the counts passed to it, so it gets local
  // copies and the context can be used again.
  std::vector<std::string> Names(const TScanFlowContext& context) {
    double te = 0;
    TScanCounts n = context.Start;
    std::vector<std::string> names;
    for (const TInnerFlowStep& s : BuildScanPartFlow(context, te, n))
      names.push_back(s.Name);
    return names;
  }
};

TEST_F(Scan3DFlow, StepsFollowTheOptionsAndTheirPanels) {
  TKor3DScanControls& c = Kor3DScanControls;
  Header.SamplesPerTrace = 100;
  Header.NominalFrequency = 500;
  const TScanFlowContext plain{1, 1, 0, 0.1, 0.1, {5, 5, 5, 5}};
  EXPECT_TRUE(Names(plain).empty());
  c.StaticCorrection.Checked = true;
  c.StaticCorrectionGroup.ItemIndex = 1;
  c.Dewow.Checked = true;
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"correct max. phase", "move starttime", "subtract-mean(dewow)"}));
  // The click moves the static correction, with both of its steps, behind the dewow filter. The
  // order is kept in global state and holds for the calls that follow.
  SpeedCorrectionDownClick();
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"subtract-mean(dewow)", "correct max. phase", "move starttime"}));
  c.Gain.Checked = true;
  c.Migration.Checked = true;
  c.MigrationRadioGroup.ItemIndex = 0;
  // Checking the migration after the gain does not put it last; the order comes from the panels,
  // and the next click swaps the two.
  EXPECT_EQ(Names(plain).back(), "gain function");
  SpeedPickDownClick();
  const auto names = Names(plain);
  EXPECT_EQ(names[names.size() - 2], "gain function");
  EXPECT_EQ(names.back(), "fk migration (Stolt)");
  // Dewow parameter and the phase correction's options.
  double te = 0;
  TScanCounts n;
  const auto steps = BuildScanPartFlow(plain, te, n);
  // The dewow filter is step 0 only because the correction was moved down above; the phase
  // correction follows as step 1.
  EXPECT_FLOAT_EQ(steps[0].FilterValues[0], 3.0f);
  EXPECT_EQ(steps[1].Options[2], 2);
}

TEST_F(Scan3DFlow, YPartWithOtherSamplesIsCutBeforeItsExpansion) {
  TKor3DScanControls& c = Kor3DScanControls;
  c.DataAcquisitionType.ItemIndex = 2;
  c.DifferentLineIncrement.Checked = true;
  Header.SamplesPerTrace = 120;
  Header.TimeIncrement = 0.5f;
  Header.StartTime = 2;
  // This is part 2, to be cut to 100 samples, with distances of 0.4 and 0.1 and the starting
  // counts last.
  TScanFlowContext y{2, 1, 100, 0.4, 0.1, {5, 17, 5, 17}};
  double te = 0;
  TScanCounts n = y.Start;
  const auto steps = BuildScanPartFlow(y, te, n);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].Name, "time cut");
  // The cut lies at the time of sample 100, which is 99 intervals of 0.5 after the start time 2,
  // so 51.5.
  EXPECT_FLOAT_EQ(steps[0].FilterValues[0], 99 * 0.5f + 2);
  EXPECT_EQ(steps[1].Name, "expand 3D-file");
  // The factor is 0.4 / 0.1 = 4. Five scans have four gaps, so they grow to 4 * 4 + 1 = 17.
  EXPECT_FLOAT_EQ(steps[1].FilterValues[1], 4);
  EXPECT_EQ(n.NX, 17);
  EXPECT_EQ(n.NY, 17);
  // Compressed in scan direction: te grows and the expansion shrinks.
  c.CompressInScanDirection.Checked = true;
  Scan3D.ScanCompressFactor = 2;
  y.Part = 1;
  // The first build raised the counts to 17, so they are set back before the next one.
  n = y.Start;
  const auto compressed = BuildScanPartFlow(y, te, n);
  // Compressing by 2 doubles the trace distance from 0.1 to 0.2, which leaves an expansion of 0.4
  // / 0.2 = 2.
  EXPECT_DOUBLE_EQ(te, 0.2);
  EXPECT_EQ(compressed.front().Name, "compress 3D-file");
  EXPECT_FLOAT_EQ(compressed.back().FilterValues[1], 2);
}

TEST_F(Scan3DFlow, GridCheckProposesTracesThatFitTheMap) {
  TScanCounts n{11, 20, 11, 20};
  double ti = 0.15;
  Dialogs::QueueAnswer(platform::mrOk);
  CheckScanGridSize(0.5, ti, n);
  // A scan distance of 0.5 holds 3.33 traces of 0.15. The proposal takes a whole 3, so the
  // increment becomes 0.5 / 3, and the 10 gaps between 11 scans need 10 * 3 + 1 = 31 traces.
  EXPECT_DOUBLE_EQ(ti, 0.5 / 3);
  EXPECT_EQ(n.TX, 31);
  EXPECT_EQ(n.TY, 31);
  // Cancel keeps the counts; a fitting grid asks nothing.
  Dialogs::Reset();
  n = {11, 20, 11, 20};
  ti = 0.15;
  Dialogs::QueueAnswer(platform::mrCancel);
  CheckScanGridSize(0.5, ti, n);
  EXPECT_EQ(n.TX, 20);
  Dialogs::Reset();
  n = {11, 31, 11, 31};
  CheckScanGridSize(0.5, ti, n);
  // No answer is queued for this call, since 31 traces already match 11 scans.
  EXPECT_TRUE(Dialogs::Shown().empty());
}

} // namespace

