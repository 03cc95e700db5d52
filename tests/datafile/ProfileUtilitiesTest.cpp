/*
 * Covers the routines that read a whole profile into memory, copy it or derive figures from it,
 * and the small value and time helpers. The profile tests write a synthetic file, often change its
 * header or cut its data, and then call the routine. Header, TraceIo, ProcessingStatus and
 * PlotSettings are shared with the routines, so the order of setting a global, writing the header
 * and calling matters. Failures show in different ways: the block loaders clear a flag, the
 * variant loader requests a cancel, and others return false or set a failed flag.
 */
#include "ProfileFixture.h"

#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRamLoaders.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SystemMemory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

using platform::Dialogs;
using profiletest::TProfileLayout;
using testsupport::TempDir;

namespace {

// Hands the gtest macros a copy of a header field, as they would otherwise bind a reference to the
// record's member.
template <typename T> T Val(T value) { return value; }

class ProfileUtilitiesTest : public profiletest::ProfileFolderTest {
protected:
  // Writing also sets the header globals, so a test that wants another header changes them after
  // this call.
  std::string Write(const TProfileLayout& layout, const std::string& name = "LINE1.00T") {
    return profiletest::WriteSyntheticProfile(dir.str(), name, layout);
  }
};

// ------------------------------------------------------------ RAM loaders

TEST_F(ProfileUtilitiesTest, FloatProfileLoadsIntoFloatBlocks) {
  TProfileLayout layout;
  layout.FormatCode = 3;
  // Quarters are represented exactly in a float, so the samples can be compared for equality after
  // the round trip.
  layout.Sample = [](int t, int i) { return t * 10.25f - i; };
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    h.Marker = static_cast<std::int16_t>(t);
    // Differs from the true 8 to show that the loader fills in the count from the header.
    h.SampleCount = 99;
  };
  const std::string file = Write(layout);
  // Emptied so that the loader has to take format and sizes from the parameter file.
  Header = THeaderGlobals{};

  bool loaded = false;
  // Starts with three entries: a float profile must leave this table empty, not just unused.
  TTraceBlockTable blocks16(3), blocksF;
  std::int32_t length = 0;
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);

  ASSERT_TRUE(loaded);
  // The length is that of one block in bytes, 190 here; the int16 form has both a smaller sample
  // size and a smaller constant, which gives 172.
  EXPECT_EQ(length, 4 * 8 + 158);
  EXPECT_TRUE(blocks16.empty());
  ASSERT_EQ(blocksF.size(), 4u);
  for (int t = 1; t <= 4; ++t) {
    // The table counts from 0 and traces from 1, so trace t lies at t - 1. The table owns the
    // block; b is valid as long as the entry is.
    const unsigned char* b = blocksF[static_cast<std::size_t>(t - 1)].get();
    const TTraceHeaderRecord h = TraceBlockHeader(b);
    EXPECT_EQ(Val(h.TraceNumber), t);
    EXPECT_EQ(Val(h.Marker), t);
    EXPECT_EQ(Val(h.SampleCount), 8); // SamplesPerTrace, not the stored 99
    EXPECT_EQ(TraceBlockFloatSample(b, 0), 0.0f);
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(TraceBlockFloatSample(b, i), t * 10.25f - i);
  }

  // And back out of memory into a header and a sample array.
  TTraceHeaderRecord header{};
  std::vector<float> samples(9, -1.0f);
  // One pointer per sample form is passed and the other is null. The target needs 9 places,
  // because slot 0 is written too: the -1 there becomes 0.
  CopyTraceFromRam(nullptr, blocksF[2].get(), header, samples.data());
  EXPECT_EQ(Val(header.TraceNumber), 3);
  EXPECT_EQ(samples[0], 0.0f);
  EXPECT_EQ(samples[8], 3 * 10.25f - 8);
}

TEST_F(ProfileUtilitiesTest, Int16ProfileLoadsIntoInt16BlocksAndAsFloat) {
  TProfileLayout layout;
  layout.FormatCode = 2;
  // The values stay between -3999 and -992, well within int16.
  layout.Sample = [](int t, int i) { return static_cast<float>(-t * 1000 + i); };
  const std::string file = Write(layout);

  bool loaded = false;
  // The float table starts filled this time and has to be emptied.
  TTraceBlockTable blocks16, blocksF(2);
  std::int32_t length = 0;
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(length, 2 * 8 + 156);
  EXPECT_TRUE(blocksF.empty());
  ASSERT_EQ(blocks16.size(), 4u);
  // Index 1 is trace 2, so sample 3 is -2000 + 3 = -1997.
  EXPECT_EQ(TraceBlockInt16Sample(blocks16[1].get(), 3), -2000 + 3);

  TTraceHeaderRecord header{};
  std::vector<float> samples(9);
  CopyTraceFromRam(blocks16[3].get(), nullptr, header, samples.data());
  EXPECT_EQ(Val(header.TraceNumber), 4);
  EXPECT_EQ(samples[5], -4000 + 5);

  TTraceBlockTable asFloat;
  // The same int16 file goes into float blocks, with the float block length and unchanged values.
  ReadProfileIntoRamAsFloat(file, loaded, asFloat, length, nullptr, 0, false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(length, 4 * 8 + 158);
  ASSERT_EQ(asFloat.size(), 4u);
  EXPECT_EQ(TraceBlockFloatSample(asFloat[1].get(), 3), -2000 + 3);
}

TEST_F(ProfileUtilitiesTest, LegacyInt16ProfileKeepsGainOfEarlierRead) {
  TProfileLayout layout;
  layout.FormatCode = 0;
  const std::string file = Write(layout);
  // Code 0 records carry no gain: the value left by earlier reads stays.
  TraceIo.TraceHeader().Gain = 7.5f;
  // The collection time is missing from these records as well, so the value in the shared trace
  // header passes into the loaded blocks.
  TraceIo.TraceHeader().TimeCollect = 12.0;

  bool loaded = false;
  TTraceBlockTable blocks16, blocksF;
  std::int32_t length = 0;
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(length, 2 * 8 + 156);
  ASSERT_EQ(blocks16.size(), 4u);
  const TTraceHeaderRecord h = TraceBlockHeader(blocks16[2].get());
  EXPECT_EQ(Val(h.Gain), 7.5f);
  EXPECT_EQ(Val(h.TimeCollect), 12.0);
  EXPECT_EQ(TraceBlockInt16Sample(blocks16[2].get(), 8), 308);
}

TEST_F(ProfileUtilitiesTest, ProgressLineEvery500Traces) {
  TProfileLayout layout;
  layout.Traces = 1000;
  layout.Samples = 1;
  const std::string file = Write(layout);
  TStatusMemo memo;
  memo.Clear();
  memo.Add("fixed line");

  bool loaded = false;
  TTraceBlockTable blocks16, blocksF;
  std::int32_t length = 0;
  // The 1 is the memo line used for progress and the final true switches it on.
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, &memo, 1, true);
  ASSERT_TRUE(loaded);
  // Progress replaces its own line instead of adding more, so after 1000 traces there are two
  // lines and the fixed one is untouched.
  ASSERT_EQ(memo.Count(), 2);
  EXPECT_EQ(memo.Strings(0), "fixed line");
  EXPECT_EQ(memo.Strings(1), "reading data into RAM - trace no: 1000 of 1000 traces");
}

TEST_F(ProfileUtilitiesTest, TraceLimitOfTheBlockLoader) {
  // 262144 traces load; the records are all zero, which is a valid code-2 trace.
  TProfileLayout layout;
  layout.FormatCode = 2;
  layout.Samples = 1;
  // Writes a header with no trace data; the count is raised afterwards and the data file extended,
  // which avoids writing 262144 records one by one.
  layout.Traces = 0;
  std::string file = Write(layout);
  Header.TraceCount = kMaxTracesInRam;
  Header.OutputParameterFileName = ParameterFileNameOf(file);
  // Needs OutputParameterFileName, set just before, to store the changed count beside the data
  // file.
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  // Extending a file fills it with zero bytes.
  profiletest::TruncateFile(file, static_cast<long long>(kMaxTracesInRam) * TraceRecordLength());

  bool loaded = false;
  TTraceBlockTable blocks16, blocksF;
  std::int32_t length = 0;
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);
  EXPECT_TRUE(loaded);
  EXPECT_EQ(blocks16.size(), static_cast<std::size_t>(kMaxTracesInRam));
  // Frees the blocks, so the empty table checked below is not the result of the first load.
  blocks16.clear();

  // One more and nothing is allocated, without a message.
  Header.TraceCount = kMaxTracesInRam + 1;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  Dialogs::Reset();
  // The data file is one record short of this header, yet no dialog appears, so the limit is
  // tested before the file's length.
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(blocks16.empty());
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(ProfileUtilitiesTest, BlocksBeyondMemoryAreReportedNotAllocated) {
  // The ull factors keep the product in 64 bits, where a 32-bit one would overflow.
  const std::uint64_t needed = static_cast<std::uint64_t>(kMaxTracesInRam) * (4ull * kMaxSamples + 158);
  if (platform::FitsInPhysicalMemory(needed)) GTEST_SKIP() << "this machine could hold the blocks";
  TProfileLayout layout;
  layout.Traces = 1;
  const std::string file = Write(layout);
  Header.TraceCount = kMaxTracesInRam;
  Header.SamplesPerTrace = kMaxSamples;
  // The file itself holds a single trace. The message is still "out of memory", so the memory test
  // precedes the one for missing traces.
  ASSERT_TRUE(WriteFileHeaderRecord(false));

  bool loaded = true;
  TTraceBlockTable blocks16, blocksF;
  std::int32_t length = 0;
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(blocksF.empty());
  EXPECT_EQ(Dialogs::LastText(), "out of memory");
}

TEST_F(ProfileUtilitiesTest, TruncatedFileStopsEveryLoader) {
  TProfileLayout layout;
  const std::string file = Write(layout);
  // The last trace loses its final bytes.
  profiletest::TruncateFile(file, 4LL * TraceRecordLength() - 3);
  // The cut takes 3 bytes of trace 4, and an incomplete trace is reported like a missing one.
  const std::string expected = "error during reading datafile " + file + " - trace 4 missing or incomplete";

  bool loaded = true;
  TTraceBlockTable blocks16, blocksF;
  std::int32_t length = 0;
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(blocksF.empty());
  EXPECT_EQ(Dialogs::LastText(), expected);

  Dialogs::Reset();
  TVariantFloatArray array;
  // This loader has no result flag: an empty array together with CancelRequested tells the caller
  // that it failed.
  ReadProfileIntoVariantArray(file, array);
  EXPECT_TRUE(array.Values.empty());
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText(), expected);

  Dialogs::Reset();
  // Sized for 4 traces of 8 samples plus row and column 0. The caller provides the matrix; the
  // loader only fills it.
  TFloatMatrix matrix(5, std::vector<float>(9, 0.0f));
  EXPECT_FALSE(ReadProfileIntoFloatMatrix(file, matrix));
  EXPECT_EQ(Dialogs::LastText(), expected);
}

TEST_F(ProfileUtilitiesTest, AHeaderDeclaringMoreTracesThanTheFileHoldsIsRefusedBeforeAllocating) {
  TProfileLayout layout;
  const std::string file = Write(layout);
  // The header now claims 65535 traces; the file holds 4: no block is
  // taken, the first missing trace is named.
  Header.TraceCount = 65535;
  Header.OutputParameterFileName = ParameterFileNameOf(file);
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  bool loaded = true;
  TTraceBlockTable blocks16, blocksF;
  std::int32_t length = 0;
  ReadProfileIntoRam(file, loaded, blocks16, blocksF, length, nullptr, 0, false);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(blocks16.empty());
  EXPECT_TRUE(blocksF.empty());
  // The file ends after trace 4, so 5 is named although 65535 are declared.
  EXPECT_EQ(Dialogs::LastText(),
            "error during reading datafile " + file + " - trace 5 missing or incomplete");

  Dialogs::Reset();
  TVariantFloatArray array;
  ReadProfileIntoVariantArray(file, array);
  EXPECT_TRUE(array.Values.empty());
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
}

TEST_F(ProfileUtilitiesTest, MatrixAndVariantArrayHoldEverySample) {
  TProfileLayout layout;
  layout.Traces = 3;
  layout.Samples = 5;
  const std::string file = Write(layout);

  // Filled with -9 so that places the loader does not touch can be recognised.
  TFloatMatrix matrix(4, std::vector<float>(6, -9.0f));
  ASSERT_TRUE(ReadProfileIntoFloatMatrix(file, matrix));
  EXPECT_EQ(matrix[1][1], 101.0f);
  EXPECT_EQ(matrix[3][5], 305.0f);
  EXPECT_EQ(matrix[0][0], -9.0f); // row and column 0 are not part of it

  TVariantFloatArray array;
  ReadProfileIntoVariantArray(file, array);
  ASSERT_EQ(array.Traces, 3);
  ASSERT_EQ(array.Samples, 5);
  // The variant array counts from 0, the matrix from 1: At(0, 0) and matrix[1][1] are the same
  // sample, 101.
  EXPECT_EQ(array.At(0, 0), 101.0f);
  EXPECT_EQ(array.At(2, 4), 305.0f);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
}

TEST_F(ProfileUtilitiesTest, VariantArrayTooLargeRaisesCancel) {
  TProfileLayout layout;
  layout.Traces = 1;
  const std::string file = Write(layout);
  Header.TraceCount = 9000000;
  Header.SamplesPerTrace = kMaxSamples;
  // Skips where the array could really be allocated, since the refusal would not happen there.
  if (platform::FitsInPhysicalMemory(9000000ull * kMaxSamples * 4)) GTEST_SKIP() << "machine too large";
  ASSERT_TRUE(WriteFileHeaderRecord(false));

  TVariantFloatArray array;
  ReadProfileIntoVariantArray(file, array);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(array.Values.empty());
  // Unlike the block loader, this one gives no message when memory is short, and none about the
  // traces missing from the one-trace file.
  EXPECT_TRUE(Dialogs::Shown().empty());
}

// ------------------------------------------------------------ copy

TEST_F(ProfileUtilitiesTest, CopyProfileFileScales) {
  TProfileLayout layout;
  const std::string source = Write(layout);
  const std::string target = dir.file("COPY.00T");
  struct Case {
    bool scale;
    float a, b, factor;
  };
  // The factor is a / b, so 1 / 2 halves the samples. A b of 0 must not be divided by and copies
  // unscaled, as does scale = false whatever a and b are.
  for (const Case c : {Case{true, 1, 2, 0.5f}, Case{true, 3, 0, 1.0f}, Case{false, 3, 2, 1.0f}}) {
    Write(layout); // the header globals describe the source again
    ASSERT_TRUE(CopyProfileFile(source, target, c.scale, c.a, c.b));
    // The test stores the target's parameter file itself, from the header globals, because
    // ReadProfileBack needs one.
    Header.OutputParameterFileName = ParameterFileNameOf(target);
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    const auto traces = profiletest::ReadProfileBack(target);
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(Val(traces[2].Header.TraceNumber), 3);
    // Trace 3, sample 4 is 304, so the first case expects 152.
    EXPECT_EQ(traces[2].Samples[4], 304 * c.factor) << c.a << "/" << c.b;
  }
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"COPY.00R", "COPY.00T", "LINE1.00R", "LINE1.00T"}));
}

TEST_F(ProfileUtilitiesTest, CopyProfileFileClipsInt16) {
  TProfileLayout layout;
  layout.FormatCode = 2;
  layout.Sample = [](int t, int i) { return i % 2 ? 20000.0f : -20000.0f; };
  const std::string source = Write(layout);
  const std::string target = dir.file("COPY.00T");
  // Doubling gives 40000 and -40000, outside int16. The copy clips them to 32760 and -32760, where
  // a plain conversion could not hold the values.
  ASSERT_TRUE(CopyProfileFile(source, target, true, 2, 1));
  Header.OutputParameterFileName = ParameterFileNameOf(target);
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  const auto traces = profiletest::ReadProfileBack(target);
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(traces[0].Samples[1], 32760.0f);
  EXPECT_EQ(traces[0].Samples[2], -32760.0f);
}

TEST_F(ProfileUtilitiesTest, CopyOntoItselfIsRefusedByPath) {
  TProfileLayout layout;
  const std::string source = Write(layout);
  const auto before = testsupport::ReadAllBytes(source);
  // Another spelling of the same file.
  const std::string same = dir.str() + "/./LINE1.00T";
  // The paths differ as text but name one file; opening it as the target could destroy the source,
  // so the bytes are compared as well.
  EXPECT_FALSE(CopyProfileFile(source, same, true, 1, 2));
  EXPECT_EQ(testsupport::ReadAllBytes(source), before);
  EXPECT_FALSE(Dialogs::Shown().empty());
}

TEST_F(ProfileUtilitiesTest, FailedCopyLeavesExistingTargetUntouched) {
  TProfileLayout layout;
  const std::string source = Write(layout);
  const std::string target = dir.file("COPY.00T");
  testsupport::WriteText(target, "old target");
  // Two complete records and 10 bytes of the third, so the failure comes after part of the copy
  // has been made.
  profiletest::TruncateFile(source, 2LL * TraceRecordLength() + 10);

  EXPECT_FALSE(CopyProfileFile(source, target, false, 1, 1));
  EXPECT_EQ(Dialogs::LastText(),
            "error during reading datafile " + source + " - trace 3 missing or incomplete");
  const auto bytes = testsupport::ReadAllBytes(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old target");
  // Neither a scratch file nor a parameter file COPY.00R is left behind.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"COPY.00T", "LINE1.00R", "LINE1.00T"}));
}

// ------------------------------------------------------------ first trace and statistics

TEST_F(ProfileUtilitiesTest, ReadHeaderAndFirstTrace) {
  TProfileLayout layout;
  layout.Traces = 3;
  const std::string file = Write(layout);
  Header = THeaderGlobals{};
  ASSERT_TRUE(ReadHeaderAndFirstTrace(file));
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.FourthParameterFileName, ParameterFileNameOf(file));
  // The trace is not returned but left in the shared TraceIo, header and samples alike.
  EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), 1);
  EXPECT_EQ(TraceIo.TraceSamples[8], 108.0f);

  // The parameter file is still intact, so this failure comes from the data file.
  profiletest::TruncateFile(file, 0);
  EXPECT_FALSE(ReadHeaderAndFirstTrace(file));
  EXPECT_EQ(Dialogs::LastText(),
            "error during reading datafile " + file + " - trace 1 missing or incomplete");
}

TEST_F(ProfileUtilitiesTest, AmplitudeScaleMeanAndAutomaticScale) {
  TProfileLayout layout;
  layout.Traces = 2;
  layout.Samples = 4;
  // Trace 1: -1 -2 -3 -4, trace 2: 1 2 3 8 -> sum 24 over 8 samples.
  layout.Sample = [](int t, int i) { return t == 1 ? -static_cast<float>(i) : (i == 4 ? 8.0f : i); };
  const std::string file = Write(layout);

  float mean = -1;
  // The mean is taken over absolute values, 24 / 8 = 3; signed values would give 4 / 8. With true
  // the result is ten times the mean.
  ComputeFileAmplitudeScale(file, mean, false);
  EXPECT_FLOAT_EQ(mean, 3.0f);
  ComputeFileAmplitudeScale(file, mean, true);
  EXPECT_FLOAT_EQ(mean, 30.0f);

  PlotSettings.AutoScale = true;
  ComputeFileAmplitudeScale(file, mean, false);
  EXPECT_FLOAT_EQ(Header.AmplitudeZeroLevel, 2.0f); // (-4 + 8) / 2
  // The scale is 2048 over half the span: (8 - -4) / 2 = 6. With symmetry the span runs from -8 to
  // 8 and the half is 8.
  EXPECT_FLOAT_EQ(Header.PlotScale, 2048.0f / 6.0f);

  PlotSettings.AutoScaleSymmetry = true; // -4 widened to -8
  ComputeFileAmplitudeScale(file, mean, false);
  EXPECT_FLOAT_EQ(Header.AmplitudeZeroLevel, 0.0f);
  EXPECT_FLOAT_EQ(Header.PlotScale, 2048.0f / 8.0f);
}

TEST_F(ProfileUtilitiesTest, AmplitudeScaleOfEmptyProfilesIsZero) {
  // Without traces or without samples there is nothing to divide by, neither for the mean nor for
  // the span used by the automatic scale.
  for (auto [traces, samples] : {std::pair{0, 4}, std::pair{3, 0}}) {
    TProfileLayout layout;
    layout.Traces = traces;
    layout.Samples = samples;
    const std::string file = Write(layout);
    PlotSettings.AutoScale = true;
    Header.PlotScale = 5;
    float mean = -1;
    ComputeFileAmplitudeScale(file, mean, true);
    EXPECT_EQ(mean, 0.0f) << traces << " x " << samples;
    EXPECT_TRUE(std::isfinite(Header.PlotScale));
  }
}

// A square wave of period 10 samples around an offset of 4: the offset is
// removed per trace, leaving sign changes at samples 6, 11, 16, ...
TProfileLayout SquareWaveLayout() {
  TProfileLayout layout;
  layout.Traces = 2;
  layout.Samples = 40;
  layout.TimeIncrement = 0.5f;
  // Integer division puts samples 1 to 5 at 5, samples 6 to 10 at 3, and so on, so a trace of 40
  // has as many high as low values and a mean of exactly 4.
  layout.Sample = [](int, int i) { return 4.0f + (((i - 1) / 5) % 2 == 0 ? 1.0f : -1.0f); };
  return layout;
}

TEST_F(ProfileUtilitiesTest, DominantFrequencyOfASquareWave) {
  const std::string file = Write(SquareWaveLayout());
  float frequency = 0, maxAbs = 0, meanAbs = 0;
  std::int32_t perPeriod = 0;
  EstimateFileDominantFrequency(file, frequency, maxAbs, meanAbs, perPeriod);
  // 7 changes per trace; period = 2 traces x 20 (time range) x 2 / 14.
  const double period = 2.0 * 20.0 * 2.0 / 14.0;
  // The period is 80 / 14 = 5.714 time units, which gives a frequency of 175. The factor 1000 is
  // part of the routine's result.
  EXPECT_NEAR(frequency, 1000.0 / period, 1e-2);
  EXPECT_EQ(perPeriod, 11); // round(5.714 / 0.5)
  // Shows that the offset was removed; with it the maximum would be 5.
  EXPECT_FLOAT_EQ(maxAbs, 1.0f);
  EXPECT_FLOAT_EQ(meanAbs, 1.0f);
}

TEST_F(ProfileUtilitiesTest, DominantFrequencyInAWindow) {
  const std::string file = Write(SquareWaveLayout());
  float frequency = 0, maxAbs = 0, meanAbs = 0;
  std::int32_t perPeriod = 0;
  // Samples 1..20: changes at 6, 11, 16 in each trace, a window of 10 time units.
  EstimateFileDominantFrequencyInWindow(file, frequency, maxAbs, meanAbs, perPeriod, -3, 20);
  // A first sample of -3 is raised to 1. The two traces have 6 changes together, so the period is
  // 40 / 6 = 6.667 and the frequency 150.
  const double period = 2.0 * 10.0 * 2.0 / 6.0;
  EXPECT_NEAR(frequency, 1000.0 / period, 1e-2);
  EXPECT_EQ(perPeriod, 13); // round(6.667 / 0.5)
  EXPECT_FLOAT_EQ(meanAbs, 1.0f);

  // A first beyond the last becomes the last: one sample, no change.
  EstimateFileDominantFrequencyInWindow(file, frequency, maxAbs, meanAbs, perPeriod, 30, 10);
  // Without a sign change there is no period to divide by, and both results are 0.
  EXPECT_EQ(frequency, 0.0f);
  EXPECT_EQ(perPeriod, 0);
  EXPECT_EQ(meanAbs, 0.0f); // the window's mean is removed from its one sample
}

TEST_F(ProfileUtilitiesTest, CountTraceGroups) {
  struct Case {
    std::vector<int> ensembles;
    int groups, largest;
  };
  // A group is a run of equal ensemble numbers: in 1, 2, 1, 1 the return to 1 opens a third group,
  // whose two traces are the largest run. The first number need not be 1.
  for (const Case& c : {Case{{1, 1, 1, 2, 2, 3}, 3, 3}, Case{{1, 2, 2, 2, 2}, 2, 4}, Case{{5}, 1, 1},
                        Case{{1, 2, 1, 1}, 3, 2}}) {
    TProfileLayout layout;
    layout.Traces = static_cast<int>(c.ensembles.size());
    layout.Trace = [&](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = c.ensembles[t - 1]; };
    const std::string file = Write(layout);
    std::int32_t groups = 0, largest = 0;
    bool failed = true;
    CountTraceGroups(file, groups, largest, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(groups, c.groups);
    EXPECT_EQ(largest, c.largest);
  }
}

TEST_F(ProfileUtilitiesTest, CountTraceGroupsFailsOnShortFile) {
  TProfileLayout layout;
  const std::string file = Write(layout);
  // One record remains while the header declares 4 traces.
  profiletest::TruncateFile(file, TraceRecordLength());
  std::int32_t groups = 0, largest = 0;
  bool failed = false;
  CountTraceGroups(file, groups, largest, failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(Dialogs::Shown().empty());
}

// ------------------------------------------------------------ value lists

TEST(ValueRoutinesTest, ErraticTrace) {
  // values[0] is the predecessor of the first value.
  const std::array<float, 11> threeChanges{0, 1, 2, -1, -2, 3, 4, -5, -6, -7, -8};
  // The sign changes here are 2 to -1 and -2 to 3. Two of them in ten values are still accepted;
  // the list above adds 4 to -5 as its third.
  const std::array<float, 11> twoChanges{0, 1, 2, -1, -2, 3, 4, 5, 6, 7, 8};
  const std::array<float, 11> repeated{0, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4};
  EXPECT_TRUE(IsErraticTrace(threeChanges, 10));
  EXPECT_FALSE(IsErraticTrace(twoChanges, 10));
  EXPECT_TRUE(IsErraticTrace(repeated, 10)); // 6 repeats > 5
  // A change to 0 is no sign change (counting them would give 3 > 2).
  const std::array<float, 11> zeros{0, -1, 0, 1, -1, 0, 1, 2, 3, 4, 5};
  EXPECT_FALSE(IsErraticTrace(zeros, 10));
}

TEST(ValueRoutinesTest, MaxAbsoluteValue) {
  // The largest magnitude wins whatever its sign, so -7 gives 7, and the -100 in front must not
  // count.
  const std::array<float, 5> values{-100, 1, -7, 3, 2};
  EXPECT_EQ(MaxAbsoluteValue(values, 4), 7.0f); // element 0 is not a value
  EXPECT_EQ(MaxAbsoluteValue(values, 0), 0.0f);
}

TEST(ValueRoutinesTest, CompactValueList) {
  std::vector<float> list(65000, 0.0f);
  const std::vector<float> given{3, 0, 3, 3, 5, 0, 0, 5, 5, 5, 0, 2};
  std::copy(given.begin(), given.end(), list.begin());
  // Fills the very last slot, so the scan has to reach the end of the list.
  list[64999] = 9;
  CompactValueList(list);
  // Without its zeros the list reads 3 3 3 5 5 5 5 2 9; neighbours that are then equal shrink to
  // one, order is kept and the rest is filled with zeros.
  const std::vector<float> expected{3, 5, 2, 9, 0, 0};
  EXPECT_EQ(std::vector<float>(list.begin(), list.begin() + 6), expected);
  EXPECT_EQ(list[64999], 0.0f);
}

// ------------------------------------------------------------ time and date

TEST(TimeRoutinesTest, SplitAndJoinCentiseconds) {
  std::int32_t d, h, m, s, c;
  // The count is treated as unsigned, so -1 stands for 4294967295: 497 days of 8640000 leave
  // 887295, which is 2 h, 27 min, 52 s and 95 hundredths.
  SplitCentiseconds(-1, d, h, m, s, c);
  EXPECT_EQ((std::array<int, 5>{d, h, m, s, c}), (std::array<int, 5>{497, 2, 27, 52, 95}));
  std::int32_t joined = 0;
  // Joining wraps in the same way and returns to -1, so the two functions are inverse to each
  // other here too.
  JoinCentiseconds(joined, d, h, m, s, c);
  EXPECT_EQ(joined, -1);

  JoinCentiseconds(joined, 0, 13, 45, 7, 30);
  EXPECT_EQ(joined, 13 * 360000 + 45 * 6000 + 7 * 100 + 30);
  SplitCentiseconds(joined, d, h, m, s, c);
  EXPECT_EQ((std::array<int, 5>{d, h, m, s, c}), (std::array<int, 5>{0, 13, 45, 7, 30}));
}

TEST(TimeRoutinesTest, FormatTimeAndDate) {
  EXPECT_EQ(FormatTimeOfDay(5, 3, 12), "05:03:12");
  EXPECT_EQ(FormatTimeOfDay(23, 59, 0), "23:59:00");
  // The arguments run year, month, day, while the text puts the day first; both parts are padded
  // to two digits.
  EXPECT_EQ(FormatDateText(2020, 11, 6), "06.11.2020");
  EXPECT_EQ(FormatDateText(1999, 1, 31), "31.01.1999");
}

TEST(TimeRoutinesTest, FileTimeToLocalDateTime) {
  const char* oldTz = std::getenv("TZ");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv. The
  // conversion uses local time, so the test fixes the zone to UTC.
  const std::string saved = oldTz ? oldTz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // A file time of 0 gives 0.0 instead of a date in 1601.
  EXPECT_EQ(FileTimeToLocalDateTime(0), 0.0);
  // 1970-01-01 00:00 UTC is day 25569; 12:00 on 1 March 2000 is day 36586.5.
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(116444736000000000ULL), 25569.0);
  // File time counts steps of 100 ns from 1601, so the 11644473600 seconds up to 1970 are added
  // before scaling by ten million.
  const std::uint64_t noon2000 = (951912000ULL + 11644473600ULL) * 10000000ULL;
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(noon2000), 36586.5);
  // A variable that was not set before is removed again instead of being set to an empty text.
  if (oldTz)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

} // namespace
