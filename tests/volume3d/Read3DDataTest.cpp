/*
 * Writes small synthetic 3D files into a temporary folder, loads them and checks the stored
 * samples, axes, header values, messages and hook calls. A test describes its file in a T3DFile,
 * Write3DFile puts it on disk and Read loads it, as the primary file or, with 2 as second
 * argument, as the second one. The results are then looked up in shared globals such as
 * Volume3DState, Header and ProfileRange, while the user's part is played by answers queued in
 * Dialogs and by the Read3DHooks callbacks. Writing a file changes the header globals too, so
 * tests that measure a second file against the primary write both first and load the primary after
 * that.
 */
#include "Volume3DFixture.h"

#include "cube3d/CubeVolume.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/BinaryFile.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

// The reader works on global state, so SetUp resets it before each test; without that a volume,
// hook or option left by one test would change the next.
class Read3DData : public ::testing::Test {
protected:
  void SetUp() override { ResetVolumeTestGlobals(); }
  // Each entry of lines is one line of the file and its value the number of traces on it: {3, 2,
  // 3} gives three lines, the middle one a trace short. Fields not set here keep the T3DFile
  // defaults, among them a sample value of line * 100 + trace * 10 + sample number.
  T3DFile File(std::vector<int> lines, int samples = 4) {
    T3DFile f;
    f.Folder = dir.str();
    f.Lines = std::move(lines);
    f.Samples = samples;
    return f;
  }
  testsupport::TempDir dir;
};

} // namespace

// Three lines of three traces with four samples. The indices start at 1 and element 0 is allocated
// as well, so the lengths are 4, 4 and 5 and the block holds 80 values.
TEST_F(Read3DData, OneContiguousBlockAndOneTracePerIndexPair) {
  ASSERT_TRUE(Read(Write3DFile(File({3, 3, 3}))));
  const auto& v = Volume3DState.Volume3D;
  EXPECT_EQ(v.Length1(), 4);
  EXPECT_EQ(v.Length2(), 4);
  EXPECT_EQ(v.Length3(), 5);
  EXPECT_EQ(v.Size(), 4u * 4u * 5u);
  // V[i][j] is trace i of line j, its samples in a row of memory.
  const std::int16_t* trace = v[2][3];
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(trace[k], 300 + 20 + k);
  EXPECT_EQ(v[3][1] + 1, v.Trace(3, 1) + 1);
  // The distance is 5 and not 4 because each trace carries the unused element 0 in front of its
  // four samples. Code that walks the block by pointer depends on this stride.
  EXPECT_EQ(v.Trace(1, 2) - v.Trace(1, 1), 5); // the next trace follows directly
  EXPECT_EQ(Volume3DState.Volume3DAxisCountX, 3);
  EXPECT_EQ(Volume3DState.Volume3DAxisCountY, 3);
  EXPECT_EQ(Volume3DState.Volume3DAxisCountZ, 4);
  EXPECT_DOUBLE_EQ(Volume3DState.Volume3DAxisYEnd, 4.0);
  // The cube view sees the volume.
  ASSERT_TRUE(CubeVolume.InRam);
  ASSERT_TRUE(CubeVolume.Value);
  EXPECT_EQ(CubeVolume.SizeX, 3);
  EXPECT_FLOAT_EQ(CubeVolume.Value(2, 3, 4), 324.0f);
  EXPECT_EQ(Volume3DState.CubeSampleMaxZ, 4);
  EXPECT_TRUE(Volume3DState.Volume3DInRam[0]);
}

// The longest line sets the size in x, here 100, and the third line has 90 traces. Its traces 91
// to 100 must read as zero, and the fourth line must still start at its own first trace instead of
// sliding into the gap.
TEST_F(Read3DData, LinesOfUnequalLengthLeaveTheMissingTracesZero) {
  ASSERT_TRUE(Read(Write3DFile(File({100, 100, 90, 100}, 2))));
  EXPECT_EQ(Volume3DState.Volume3DSizeX, 100);
  EXPECT_EQ(Volume3DState.Volume3DSizeY, 4);
  EXPECT_FALSE(Volume3DState.Volume3DInRam[1]);
  const auto& v = Volume3DState.Volume3D;
  EXPECT_EQ(v[90][3][1], 300 + 900 + 1);
  for (int t = 91; t <= 100; ++t) EXPECT_EQ(v[t][3][1], 0) << t;
  EXPECT_EQ(v[100][4][2], 400 + 1000 + 2);
}

TEST_F(Read3DData, FilesSortedAlongYHoldTheirLinesOnTheFirstIndex) {
  // 4 positions in x, 3 in y: lines along x in one file, along y in the other.
  T3DFile xy = File({4, 4, 4});
  xy.Name = "XY.DAT";
  xy.TraceIncrement = xy.LineIncrement = 1;
  // Sample of ground point (x, y): x along the first, y along the second axis.
  xy.Sample = [](int l, int t, int k) { return static_cast<float>(t * 100 + l * 10 + k); };
  T3DFile yx = xy;
  yx.Lines = {3, 3, 3, 3};
  yx.Name = "YX.DAT";
  yx.Direction = "Y";
  yx.ConstantDirection = "X";
  yx.Sample = [](int l, int t, int k) { return static_cast<float>(l * 100 + t * 10 + k); };
  ASSERT_TRUE(Read(Write3DFile(xy)));
  // Taken as a copy, since the reset and the next read work on the same global volume.
  const T3DSmallIntArray first = Volume3DState.Volume3D;
  ResetVolumeTestGlobals();
  ASSERT_TRUE(Read(Write3DFile(yx)));
  const auto& second = Volume3DState.Volume3D;
  ASSERT_EQ(second.N1(), 4);
  ASSERT_EQ(second.N2(), 3);
  ASSERT_EQ(first.N1(), 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 4; ++k) ASSERT_EQ(second[i][j][k], first[i][j][k]) << i << " " << j << " " << k;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range is
// symmetric, so -40000 becomes -32767 and not -32768.
TEST_F(Read3DData, SamplesAreRoundedHalfToEvenAndClippedWithTheirWarnings) {
  struct TCase {
    std::vector<float> Samples;
    std::vector<int> Expected;
    const char* Warning;
  } cases[] = {
      {{2.5f, 3.5f, -2.5f, 100.4f}, {2, 4, -2, 100}, nullptr},
      {{40000.0f, -40000.0f, 32767.4f, 12}, {32767, -32767, 32767, 12}, "warning - datavalues > 32767 found"},
      {{1, -2, 9.5f, 10}, {1, -2, 10, 10}, "warning - all datavalues < 10"},
  };
  for (const TCase& c : cases) {
    ResetVolumeTestGlobals();
    T3DFile f = File({1});
    // Samples are numbered from 1 and the vector from 0, hence k - 1. The lambda holds c by
    // reference, which is fine as the file is written within the same pass of the loop.
    f.Sample = [&](int, int, int k) { return c.Samples[static_cast<std::size_t>(k - 1)]; };
    ASSERT_TRUE(Read(Write3DFile(f)));
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Volume3DState.Volume3D[1][1][k], c.Expected[k - 1]) << k;
    const std::string last = Dialogs::LastText();
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // message and allows further text after it.
    if (c.Warning)
      EXPECT_EQ(last.rfind(c.Warning, 0), 0u) << last;
    else
      EXPECT_EQ(last, "");
  }
}

// Records stored in batches by several workers give the bytes and the
// warnings of one worker: lines of 150 traces span several batches, the
// last one partial (batches of 64 records, headers counted in chunks of
// 64); one sample beyond the range clips, NaN becomes 0.
TEST_F(Read3DData, FourWorkersGiveTheVolumeAndWarningsOfOne) {
  for (bool beyond : {false, true}) {
    T3DFile f = File({150, 150, 101}, 37);
    f.Sample = [beyond](int l, int t, int k) {
      if (beyond && l == 3 && t == 77 && k == 5) return 50000.25f;
      if (l == 2 && t == 3 && k == 1) return std::nanf("");
      return static_cast<float>(std::sin(l * 0.31 + t * 0.173 + k * 0.41) * 9000.0) + 0.5f * (k % 2);
    };
    const std::string file = Write3DFile(f);
    std::vector<std::int16_t> first;
    std::string firstWarning;
    for (int workers : {1, 4}) {
      ResetVolumeTestGlobals();
      SetTraceLoopWorkerCount(workers);
      SetRead3DBatchTraceLimit(64);
      std::string name = file;
      const bool read = Read(name);
      // Both settings go back to 0 before the assertion, because a failing ASSERT leaves the test
      // at once and would otherwise hand the worker count and batch limit on to later tests.
      SetTraceLoopWorkerCount(0);
      SetRead3DBatchTraceLimit(0);
      ASSERT_TRUE(read) << workers;
      const auto& v = Volume3DState.Volume3D;
      // Size() counts the unused elements with index 0 too, so the comparison between one and four
      // workers also catches a stray write into them.
      std::vector<std::int16_t> bytes(v.Data(), v.Data() + v.Size());
      if (workers == 1) {
        first = bytes;
        firstWarning = Dialogs::LastText();
        EXPECT_EQ(v[3][2][1], 0) << "not a number";
        EXPECT_EQ(v[77][3][5], beyond ? 32767 : static_cast<std::int16_t>(std::nearbyint(f.Sample(3, 77, 5))));
        EXPECT_EQ(firstWarning.rfind("warning - datavalues > 32767 found", 0) == 0, beyond);
      } else {
        EXPECT_EQ(bytes, first) << beyond;
        EXPECT_EQ(Dialogs::LastText(), firstWarning) << beyond;
      }
    }
  }
}

// Every record format, as it is and as magnitudes: each trace holds what
// the record reader reads from its record, clipped to +-32767 and rounded
// half to even (std::nearbyint), a value that is not a number 0. Traces of
// 19 samples carry each awkward value at every position, so that the
// samples taken several at a time and the last few meet all of them.
TEST_F(Read3DData, EveryRecordFormatStoresWhatTheRecordReaderReads) {
  const float values[] = {2.5f,      3.5f,   -2.5f,        -3.5f,    100.4f,     -100.6f, 40000.0f,
                          -40000.0f, 32767.4f, -32767.6f,  std::nanf(""), 1e-31f, -1e-31f, HUGE_VALF,
                          -HUGE_VALF, 0.49999997f, 9.5f,  -0.5f,    7.0f};
  constexpr int kSamples = 19;
  for (int code : {0, 1, 2, 3})
    for (bool magnitudes : {false, true}) {
      SCOPED_TRACE("format " + std::to_string(code) + (magnitudes ? " magnitudes" : ""));
      ResetVolumeTestGlobals();
      T3DFile f = File({5, 4}, kSamples);
      f.FormatCode = code;
      f.Name = "F" + std::to_string(code) + ".DAT";
      f.Sample = [&](int l, int t, int k) { return values[(k + t + 3 * l) % kSamples]; };
      std::string name = Write3DFile(f);
      // Must come after the reset above, which would clear it, and before the read, which goes by
      // it: 1 stores magnitudes, 0 the signed values.
      Volume3DState.Volume3DProcessingMode[1] = magnitudes ? 1 : 0;
      ASSERT_TRUE(Read(name));
      platform::TBinaryFile file(name);
      ASSERT_TRUE(file.OpenRead(TraceRecordLength()));
      const auto& v = Volume3DState.Volume3D;
      bool beyond = false;
      for (int l = 1; l <= 2; ++l)
        for (int t = 1; t <= f.Lines[static_cast<std::size_t>(l - 1)]; ++t) {
          // The expected values start from the record as it is read back, not from the values
          // handed to the writer, so a format that cannot hold a value exactly does not upset the
          // comparison. The call takes no record number: the loops have to follow the order in the
          // file, line by line and trace by trace.
          ReadTraceRecord(file, TraceIo.TraceSamples.data(), kSamples);
          for (int k = 1; k <= kSamples; ++k) {
            float x = TraceIo.TraceSamples[static_cast<std::size_t>(k)];
            if (magnitudes) x = std::fabs(x);
            // A NaN compares false and so does not count as beyond the range, while an infinity
            // and 32767.4 do.
            beyond = beyond || std::fabs(x) > 32767.0f;
            // NaN is sorted out before the conversion, since clamp would pass it through and
            // converting it to int is undefined. Clamping comes before rounding, so -32767.6 ends
            // as -32767.
            const int expected = std::isnan(x) ? 0 : static_cast<int>(std::nearbyint(std::clamp(x, -32767.0f, 32767.0f)));
            ASSERT_EQ(v[t][l][k], expected) << "line " << l << " trace " << t << " sample " << k;
          }
        }
      for (int k = 1; k <= kSamples; ++k) EXPECT_EQ(v[5][2][k], 0) << "the missing trace";
      EXPECT_EQ(Dialogs::LastText().rfind("warning - datavalues > 32767 found", 0) == 0, beyond);
    }
}

// Records longer than a worker's chunk of the counting pass are counted by
// their heads alone (the traces, too long for the volume, are rescaled).
TEST_F(Read3DData, LongRecordsAreCountedByTheirHeads) {
  T3DFile f = File({3, 2, 3}, 33000);
  // The first 100 samples of a trace are equal, so the first stored sample is the same whichever
  // sample of its group the rescaling keeps, as long as a group is no longer than 100.
  f.Sample = [](int l, int t, int k) { return k <= 100 ? static_cast<float>(l * 10 + t) : 0.0f; };
  Read3DHooks.ChooseSize = [](std::int32_t, std::int32_t, std::int32_t) { return T3DSizeChoice::Rescale; };
  ASSERT_TRUE(Read(Write3DFile(f)));
  EXPECT_EQ(Volume3DState.Volume3DSizeX, 3);
  EXPECT_EQ(Volume3DState.Volume3DSizeY, 3);
  EXPECT_FALSE(Volume3DState.Volume3DInRam[1]);
  EXPECT_EQ(Volume3DState.Volume3D[3][1][1], 13);
  EXPECT_EQ(Volume3DState.Volume3D[2][2][1], 22);
  EXPECT_EQ(Volume3DState.Volume3D[3][2][1], 0);
  EXPECT_EQ(Volume3DState.Volume3D[3][3][1], 33);
}

// 4096 samples are thinned by 3: 4096 / 3 leaves 1365 whole groups, and the time increment grows
// from 1 to 3 so that the axis covers the same time. The hook is asked with samples, traces and
// lines, in that order.
TEST_F(Read3DData, LongTracesAreRescaledThroughTheSizeDialog) {
  std::vector<std::int32_t> asked;
  Read3DHooks.ChooseSize = [&](std::int32_t ns, std::int32_t x, std::int32_t y) {
    asked = {ns, x, y};
    return T3DSizeChoice::Rescale;
  };
  T3DFile f = File({2}, 4096);
  f.Sample = [](int, int t, int k) { return static_cast<float>(k % 1000 + t); };
  ASSERT_TRUE(Read(Write3DFile(f)));
  EXPECT_EQ(asked, (std::vector<std::int32_t>{4096, 2, 1}));
  EXPECT_EQ(Volume3DState.DecimationZ, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 1365);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 3.0f);
  EXPECT_EQ(Volume3DState.Volume3DAxisCountZ, 1365);
  EXPECT_FLOAT_EQ(Volume3DState.Volume3DAxisIncrementZ, 3.0f);
  // The last sample of each group of three wins; sample 4096 alone is dropped.
  EXPECT_EQ(Volume3DState.Volume3D[2][1][1], 3 + 2);
  // Stored sample 1365 is file sample 1365 * 3 = 4095, so 95 + 2 = 97 in trace 2.
  EXPECT_EQ(Volume3DState.Volume3D[2][1][1365], 4095 % 1000 + 2);
}

TEST_F(Read3DData, CancelledSizeDialogRefusesTheFile) {
  Read3DHooks.ChooseSize = [](std::int32_t, std::int32_t, std::int32_t) { return T3DSizeChoice::Cancel; };
  EXPECT_FALSE(Read(Write3DFile(File({1}, 2049))));
  EXPECT_TRUE(Volume3DState.Volume3D.Empty());
}

// A line of 4100 traces is split into 3 parts, and 4100 / 3 gives 1366 traces for each of the two
// parts read here. Each trace holds its own number, so the first value of a part tells where it
// starts.
TEST_F(Read3DData, LongLinesAreReadPartByPart) {
  std::int32_t buttonsPart = 0, buttonsCount = 0;
  Read3DHooks.ChooseSize = [](std::int32_t, std::int32_t, std::int32_t) { return T3DSizeChoice::Subdivide; };
  Read3DHooks.SubdivisionButtons = [&](std::int32_t p, std::int32_t c) { buttonsPart = p, buttonsCount = c; };
  T3DFile f = File({4100}, 1);
  f.Sample = [](int, int t, int) { return static_cast<float>(t); };
  const std::string name = Write3DFile(f);
  ASSERT_TRUE(Read(name));
  EXPECT_EQ(Volume3DState.SubdivisionCount, 3);
  EXPECT_EQ(Volume3DState.Volume3DSizeX, 1366);
  EXPECT_EQ(buttonsPart, 1);
  EXPECT_EQ(buttonsCount, 3);
  EXPECT_EQ(Volume3DState.Volume3D[1366][1][1], 1366);
  // The part to load is taken from the global state, so it is set before the call. Part 2 starts
  // at trace 1367, and its axis at 1366.0 because trace 1 lies at 0 with an increment of 1.
  Volume3DState.SubdivisionPart = 2;
  ASSERT_TRUE(Read(name, 1, true));
  EXPECT_EQ(Volume3DState.Volume3DSizeX, 1366);
  EXPECT_EQ(Volume3DState.Volume3D[1][1][1], 1367);
  EXPECT_DOUBLE_EQ(Volume3DState.Volume3DAxisXStart, 1366.0);
}

// A start 0.005 off is accepted without a word, while 0.02 brings up the shift question. Other
// sample or trace counts refuse the file.
TEST_F(Read3DData, SecondFileIsMeasuredAgainstThePrimary) {
  const std::string primary = Write3DFile(File({3, 3}));
  struct TCase {
    const char* Name;
    std::vector<int> Lines;
    int Samples;
    double Start;
    bool Accepted;
    const char* Message;
  } cases[] = {
      {"NEAR.DAT", {3, 3}, 4, 0.005, true, nullptr},
      {"SHIFT.DAT", {3, 3}, 4, 0.02, true,
       "the start coordinate in profile direction for the secondary file differs from the start coordinates of "
       "the primary file - enable automatic shifting?"},
      {"SAMPLES.DAT", {3, 3}, 5, 0, false, "second line must have the same number of samples"},
      {"COUNTS.DAT", {4, 4}, 4, 0, false,
       "second line must have the same number of traces and samples in all directions"},
  };
  for (const TCase& c : cases) {
    ResetVolumeTestGlobals();
    T3DFile second = File(c.Lines, c.Samples);
    second.Name = c.Name;
    second.ProfileStart = c.Start;
    const std::string name = Write3DFile(second);
    ASSERT_TRUE(Read(primary));
    // Clears what the primary's read may have shown, so the messages checked below belong to the
    // second file. Yes answers the shift question, and the empty input declines the prompt that
    // follows a mismatch of counts.
    Dialogs::Reset();
    Dialogs::QueueAnswer(platform::mrYes);
    Dialogs::QueueInput(std::nullopt);
    EXPECT_EQ(Read(name, 2), c.Accepted) << c.Name;
    if (c.Message)
      EXPECT_TRUE(HasMessage(c.Message)) << c.Name;
    else
      EXPECT_TRUE(Dialogs::Shown().empty()) << c.Name << ": " << Dialogs::LastText();
    if (!c.Accepted) {
      // The refused files have 5 samples or 4 traces per line, so 3 and 4 here mean that the
      // primary's description is in force again.
      EXPECT_EQ(Volume3DState.Volume3DSizeX, 3) << c.Name;
      EXPECT_EQ(Header.SamplesPerTrace, 4) << c.Name;
      EXPECT_FALSE(Volume3DState.Second3DFile);
    } else {
      EXPECT_TRUE(Volume3DState.Second3DFile);
      // The view keeps the primary's coordinates.
      EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, 0.0);
    }
  }
}

// The second file starts at 1.0 and the primary at 0 with an increment of 1, which makes a shift
// of one trace. The answer is remembered across reads of the second file: no second answer is
// queued and the count of messages stays 1. Loading a primary file forgets it.
TEST_F(Read3DData, ShiftQuestionAnsweredYesIsNotAskedAgain) {
  const std::string primary = Write3DFile(File({3, 3}));
  T3DFile second = File({3, 3});
  second.Name = "SHIFT.DAT";
  second.ProfileStart = 1.0;
  const std::string shifted = Write3DFile(second);
  ASSERT_TRUE(Read(primary));
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrYes);
  ASSERT_TRUE(Read(shifted, 2));
  EXPECT_TRUE(Volume3DState.ShiftSecondFile);
  EXPECT_EQ(Volume3DState.SecondFileShiftTraces, 1);
  ASSERT_TRUE(Read(shifted, 2));
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  ASSERT_TRUE(Read(primary));
  EXPECT_FALSE(Volume3DState.ShiftSecondFile);
}

// Both files cover 3 positions in x and 4 in y, so the counts agree on the ground and the refusal
// rests on the direction of the lines alone.
TEST_F(Read3DData, CrossingOrientationIsRefused) {
  const std::string primary = Write3DFile(File({3, 3, 3, 3}));
  T3DFile crossed = File({4, 4, 4});
  crossed.Name = "CROSS.DAT";
  crossed.Direction = "Y";
  crossed.ConstantDirection = "X";
  const std::string name = Write3DFile(crossed);
  ASSERT_TRUE(Read(primary));
  EXPECT_FALSE(Read(name, 2));
  EXPECT_TRUE(HasMessage("crossing orientation not allowed - use option flipXYsorting 3D-file under analyse for "
                         "one of the 3D-files"));
  EXPECT_EQ(Header.ProfileDirection, "X");
}

TEST_F(Read3DData, OverlayAveragesTowardZeroOrKeepsTheLargerMagnitude) {
  T3DFile a = File({1}, 2);
  a.Sample = [](int, int, int k) { return k == 1 ? 3.0f : 100.0f; };
  T3DFile b = a;
  b.Name = "B.DAT";
  b.Sample = [](int, int, int k) { return k == 1 ? -4.0f : -300.0f; };
  const std::string first = Write3DFile(a), second = Write3DFile(b);
  ASSERT_TRUE(Read(first));
  // Switched on after the first file is in memory, since the flag makes a load combine with the
  // volume already there. It goes off again below before the first file is reloaded, so that the
  // second half starts from 3 and 100 once more.
  Volume3DState.OverlayLoadActive = true;
  bool error = false;
  std::string name = second;
  // Called directly with the primary's volume as target, because an overlay is merged into that
  // volume, whereas Read with 2 fills Volume3DWork.
  Read3DDataIntoRam(name, error, 2, Volume3DState.Volume3D, 0, false);
  ASSERT_FALSE(error);
  EXPECT_EQ(Volume3DState.Volume3D[1][1][1], 0); // (3 - 4) / 2 toward zero
  Volume3DState.OverlayLoadActive = false;
  ASSERT_TRUE(Read(first));
  Volume3DState.OverlayLoadActive = true;
  Read3DOptions.OverlayUseAlwaysMaxValue = true;
  Read3DDataIntoRam(name, error, 2, Volume3DState.Volume3D, 0, false);
  // The value with the larger magnitude wins and keeps its sign: -4 against 3, and -300 against
  // 100.
  EXPECT_EQ(Volume3DState.Volume3D[1][1][1], -4);
  EXPECT_EQ(Volume3DState.Volume3D[1][1][2], -300);
}

// In processing mode 2 a value somewhat over the limit is clipped without a warning: 33000 passes
// silently and 40000 warns. The signed and magnitude modes warn for anything beyond 32767.
TEST_F(Read3DData, EnvelopeJustAboveTheRangeIsKeptSilently) {
  struct TCase {
    float Spike;
    int Expected;
    bool Warned;
  } cases[] = {{33000, 32767, false}, {40000, 32767, true}};
  for (const TCase& c : cases) {
    ResetVolumeTestGlobals();
    T3DFile f = File({1}, 16);
    f.Sample = [&](int, int, int k) { return k == 8 ? c.Spike : 0.0f; };
    Volume3DState.Volume3DProcessingMode[1] = 2;
    ASSERT_TRUE(Read(Write3DFile(f)));
    EXPECT_EQ(Volume3DState.Volume3D[1][1][8], c.Expected);
    EXPECT_EQ(HasMessage("warning - datavalues > 32767 found - clipping has been done - please decrase data "
                         "values using arithmetic function multiplication"),
              c.Warned);
  }
}

// A header that promises more traces than the file holds whole records is
// refused, however many of them are there; a torn record past the header's
// traces is no part of the data.
TEST_F(Read3DData, HeaderBeyondTheWholeRecordsIsRefused) {
  const std::string name = Write3DFile(File({6}));
  const auto bytes = testsupport::ReadAllBytes(name);
  // The data file consists of its records alone, so a sixth of its size is the length of one.
  const std::size_t record = bytes.size() / 6;
  struct TCase {
    int HeaderTraces;
    bool Loaded;
  } cases[] = {{6, true}, {7, false}, {8, false}, {12, false}, {20, false}};
  for (const TCase& c : cases) {
    ResetVolumeTestGlobals();
    // A file cut inside its seventh record, with a header that promises more.
    auto cut = bytes;
    // Six whole records and half of a seventh, filled with zeros. A header of 6 traces loads and
    // ignores the torn piece, while a header of 7 must be refused although part of that record is
    // there.
    cut.resize(record * 6 + record / 2, 0);
    testsupport::WriteAllBytes(name, cut);
    Header.ParameterFileName = ParameterFileNameOf(name);
    // The header is read first and written back with just the trace counts changed, so the other
    // entries stay valid and the count is what decides.
    ReadFileHeaderRecord(1, 0, 0);
    Header.TraceCount = Header.HeaderTraceCount = c.HeaderTraces;
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    // Emptied so that the read has to take the counts from the parameter file and cannot profit
    // from values left by the lines above.
    Header = THeaderGlobals{};
    EXPECT_EQ(Read(name), c.Loaded) << c.HeaderTraces;
    EXPECT_EQ(HasMessage(kNotCompletelyLoadedMessage), !c.Loaded);
    if (c.Loaded) {
      EXPECT_EQ(Volume3DState.Volume3DSizeX, 6);
      EXPECT_EQ(Volume3DState.Volume3D[6][1][4], 100 + 60 + 4);
    }
  }
}

TEST_F(Read3DData, TooLittleMemoryRefusesAndKeepsTheVolume) {
  ASSERT_TRUE(Read(Write3DFile(File({3, 3}))));
  const std::int16_t before = Volume3DState.Volume3D[2][2][2];
  T3DFile big = File({50, 50}, 8);
  big.Name = "BIG.DAT";
  // Set after the first file is loaded, so the limit of 1000 bytes meets only the larger one. The
  // check has to come before the old volume is given up, or the sample compared below would be
  // lost.
  Read3DHooks.AvailableMemory = [] { return std::uint64_t{1000}; };
  EXPECT_FALSE(Read(Write3DFile(big)));
  const std::uint64_t need = Volume3DMemoryNeed(50, 2, 8);
  EXPECT_EQ(Dialogs::LastText(), "needed memory of " + std::to_string(need / 1024) +
                                     " kybte exceeds available virutual memory - use 2D-filter compress for "
                                     "3D-dataset");
  EXPECT_EQ(Volume3DState.Volume3D[2][2][2], before);
  EXPECT_EQ(Read3DMemo.Strings(0), "needed memory: " + std::to_string(need / 1024) + " kybte");
}

TEST_F(Read3DData, HooksFollowTheRead) {
  std::vector<std::string> calls;
  Read3DHooks.Set3DView = [&](std::int32_t box) { calls.push_back("view " + std::to_string(box)); };
  Read3DHooks.Replot3DView = [&] { calls.push_back("replot"); };
  Read3DHooks.ShowSecondView = [&](bool shown) { calls.push_back(shown ? "second on" : "second off"); };
  Read3DHooks.Layout3DViewBoxes = [&] { calls.push_back("layout"); };
  const std::string name = Write3DFile(File({2, 2}));
  ASSERT_TRUE(Read(name));
  ASSERT_TRUE(Read(name, 2));
  // A primary read sets view 1 and replots. A second file sets view 2, shows the second view and
  // lays out the boxes, without a replot call of its own.
  EXPECT_EQ(calls, (std::vector<std::string>{"view 1", "replot", "view 2", "second on", "layout"}));
  // Without hooks a read does the same work and nothing else.
  Read3DHooks = T3DReaderHooks{};
  EXPECT_TRUE(Read(name));
}

// For a primary read of slices the distortion-free box is switched off before loading and on again
// after the replot, or after a failure. The other views and a second file leave the box alone.
TEST_F(Read3DData, SlicesAreReadWithoutDistortionFreeAndTheViewTitlesFollowTheFile) {
  // A case per view: slices with the box checked, slices unchecked, x-cuts
  // checked, the cube; and a failed read of slices with the box checked.
  struct TCase {
    const char* What;
    T3DReaderView View;
    bool Secondary, Fails;
    std::vector<std::string> Calls;
  } cases[] = {
      {"slices, checked", {true, false, true}, false, false,
       {"box off", "titles Xd/Tt", "renderer", "view 1", "replot", "box on"}},
      {"slices, unchecked", {true, false, false}, false, false, {"titles Xd/Tt", "renderer", "view 1", "replot"}},
      {"x-cuts, checked", {false, false, true}, false, false,
       {"titles Xd/Tt", "renderer", "view 1", "replot, box checked"}},
      {"cube", {false, true, false}, false, false, {"titles Xd/Tt", "renderer", "view 1"}},
      {"secondary of slices, checked", {true, false, true}, true, false, {"titles Xd/Tt", "renderer", "view 2"}},
      // A file cut short is refused before the view takes its titles.
      {"failed read of slices, checked", {true, false, true}, false, true, {"box off", "box on"}},
  };
  T3DFile f = File({2, 2});
  const std::string name = Write3DFile(f);
  // The file's axis titles.
  Header.ParameterFileName = Header.OutputParameterFileName = ParameterFileNameOf(name);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
  Header.XAxisName = "Xd", Header.YAxisName = "Tt";
  WriteFileHeaderRecord(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Done before the hooks are installed, so calls records just the read under test. It also
    // supplies the primary that the secondary case needs.
    ASSERT_TRUE(Read(name));
    std::vector<std::string> calls;
    bool box = c.View.DistortionFree;
    Read3DHooks.View = [&] { return c.View; };
    Read3DHooks.SetDistortionFree = [&](bool on) {
      box = on;
      calls.push_back(on ? "box on" : "box off");
    };
    Read3DHooks.Actualize3DAxisNames = [&] {
      calls.push_back("titles " + Volume3DState.Volume3DXAxisName + "/" + Volume3DState.Volume3DYAxisName);
    };
    Read3DHooks.ResetCutRenderer = [&] { calls.push_back("renderer"); };
    Read3DHooks.Set3DView = [&](std::int32_t b) { calls.push_back("view " + std::to_string(b)); };
    // Notes the state of the box at the moment of the replot, which a check of its final state
    // could not show.
    Read3DHooks.Replot3DView = [&] { calls.push_back(box ? "replot, box checked" : "replot"); };
    if (c.Fails) {
      // Records cut short: under half the traces are whole.
      std::filesystem::resize_file(name, 10);
      EXPECT_FALSE(Read(name));
    } else {
      EXPECT_TRUE(Read(name, c.Secondary ? 2 : 1));
    }
    EXPECT_EQ(calls, c.Calls);
    EXPECT_EQ(box, c.View.DistortionFree);
    // The hooks refer to calls, box and c of this pass, so they are dropped before those go out of
    // scope. The ample memory answer of 2 to the power 40 bytes is then put back.
    Read3DHooks = T3DReaderHooks{};
    Read3DHooks.AvailableMemory = [] { return std::uint64_t{1} << 40; };
  }
}

// An empty name counts as success with a message, whereas a name without a file is a failure.
TEST_F(Read3DData, NoFileAndMissingFileAreReported) {
  EXPECT_TRUE(Read(""));
  EXPECT_EQ(Dialogs::LastText(), kNoFileLoadedMessage);
  EXPECT_FALSE(Read(dir.file("NONE.DAT")));
}

// After the message about the counts the user is asked for a label. A number starts the adjustment
// with it and the read reports success although the file itself was not loaded; text that is no
// number, or a cancelled prompt, refuses the file.
TEST_F(Read3DData, SecondFileOfOtherCountsStartsTheAdjustmentWhenALabelIsGiven) {
  const std::string primary = Write3DFile(File({3, 3}));
  T3DFile other = File({5, 5, 5});
  other.Name = "OTHER.DAT";
  const std::string name = Write3DFile(other);
  std::vector<std::int32_t> labels;
  Read3DHooks.StartAdjustment = [&](std::int32_t label) { labels.push_back(label); };
  struct TCase {
    std::optional<std::string> Answer;
    bool Adjusted;
  } cases[] = {{std::string("7"), true}, {std::string("abc"), false}, {std::nullopt, false}};
  for (const TCase& c : cases) {
    labels.clear();
    ASSERT_TRUE(Read(primary));
    Dialogs::Reset();
    Dialogs::QueueAnswer(platform::mrOk);
    Dialogs::QueueInput(c.Answer);
    EXPECT_EQ(Read(name, 2), c.Adjusted); // refused, or replaced by the adjustment
    EXPECT_EQ(Volume3DState.LoadReplacedByAdjust, c.Adjusted);
    EXPECT_EQ(labels, c.Adjusted ? std::vector<std::int32_t>{7} : std::vector<std::int32_t>{});
    EXPECT_TRUE(HasMessage("second line must have the same number of traces and samples in all directions"));
  }
}

// The traces hold 20000, 20000 and 0, and sharpening gathers them into 40000 on trace 2. Stored in
// 16 bits without clipping that would wrap to -25536; it must be 32767.
TEST_F(Read3DData, SharpenedSecondaryValuesAreClippedNotWrapped) {
  // Sharpening keeps the total magnitude (40000) and puts it on the edge trace.
  T3DFile f = File({3}, 1);
  f.Sample = [](int, int t, int) { return t == 3 ? 0.0f : 20000.0f; };
  const std::string name = Write3DFile(f);
  ASSERT_TRUE(Read(name));
  Read3DOptions.FilterPanelVisible = true;
  Read3DOptions.SharpenEdges = true;
  Read3DOptions.SharpenEdgesStrength = 0;
  ASSERT_TRUE(Read(name, 2));
  const auto& w = Volume3DState.Volume3DWork;
  EXPECT_EQ(w[1][1][1], 0);
  EXPECT_EQ(w[2][1][1], 32767);
  EXPECT_EQ(w[3][1][1], 0);
  // The primary is read without the dialog's filters.
  EXPECT_EQ(Volume3DState.Volume3D[2][1][1], 20000);
}

// A read refused after the new file's header and sizes were taken (its size
// dialog cancelled, too little memory, a second file of other samples) keeps
// the volume in memory with its own sizes, header, start and axis titles,
// and gives the window's captions back, so nothing reads the volume under
// the refused file's sizes.
TEST_F(Read3DData, ARefusedReadKeepsTheVolumeUnderItsOwnDescription) {
  struct TCase {
    const char* Name;
    int Window;
    std::vector<int> Lines;
    int Samples;
    T3DSizeChoice Choice;
    std::uint64_t Memory;
  };
  const TCase cases[] = {
      {"size dialog cancelled", 1, {6, 6, 6, 6, 6, 6}, 2049, T3DSizeChoice::Cancel, std::uint64_t{1} << 40},
      {"too little memory", 1, {40, 40, 40}, 8, T3DSizeChoice::Cancel, 1000},
      {"second file of other samples", 2, {5, 5, 5, 5}, 16, T3DSizeChoice::Cancel, std::uint64_t{1} << 40},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetVolumeTestGlobals();
    T3DFile shown = File({5, 5, 5, 5}, 8);
    shown.Name = "SHOWN.DAT";
    shown.TimeIncrement = 0.5f;
    shown.ProfileStart = 3;
    ASSERT_TRUE(Read(Write3DFile(shown)));
    const std::int16_t sample = Volume3DState.Volume3D[4][3][7];
    T3DFile refused = File(c.Lines, c.Samples);
    refused.Name = "REFUSED.DAT";
    refused.TimeIncrement = 2;
    refused.TraceIncrement = 0.25f;
    refused.ProfileStart = 40;
    const std::string refusedFile = Write3DFile(refused);
    // Writing a file sets the header globals: the shown file's are read again.
    ASSERT_TRUE(Read(Write3DFile(shown)));
    // Set by hand to a title that no file contains, so finding it afterwards proves that it was
    // restored and not read anew from a header.
    Volume3DState.Volume3DXAxisName = "x-shown";
    std::vector<std::string> captions;
    std::int32_t axisTitles = 0;
    // Installed after the shown file is loaded, so the small memory and the cancelled dialog
    // affect the refused file alone.
    Read3DHooks.CutCaptions = [&](const std::string& type) { captions.push_back(type); };
    Read3DHooks.Actualize3DAxisNames = [&] { ++axisTitles; };
    Read3DHooks.ChooseSize = [&](std::int32_t, std::int32_t, std::int32_t) { return c.Choice; };
    Read3DHooks.AvailableMemory = [&] { return c.Memory; };
    const std::string type = Header.DataTypeName;
    Header.DataTypeName = "FD-Snapshots"; // what the captions are given back
    const std::string shownType = Header.DataTypeName;

    EXPECT_FALSE(Read(refusedFile, c.Window));
    const auto& s = Volume3DState;
    EXPECT_EQ(s.Volume3DSizeX, 5);
    EXPECT_EQ(s.Volume3DSizeY, 4);
    EXPECT_EQ(Header.TraceCount, 20);
    EXPECT_EQ(Header.SamplesPerTrace, 8);
    EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
    EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, 3.0);
    EXPECT_FLOAT_EQ(s.FileTraceIncrement, 1.0f);
    EXPECT_EQ(Header.DataTypeName, shownType);
    EXPECT_EQ(s.Volume3DXAxisName, "x-shown");
    EXPECT_EQ(s.DecimationZ, 1);
    ASSERT_FALSE(captions.empty());
    // The last call counts: captions may be set for the refused file in between, but must end with
    // the type that was in force before.
    EXPECT_EQ(captions.back(), shownType);
    EXPECT_GE(axisTitles, 2); // taken for the refused file, then given back
    EXPECT_EQ(s.Volume3D.N1(), 5);
    EXPECT_EQ(s.Volume3D.Ns(), 8);
    EXPECT_EQ(s.Volume3D[4][3][7], sample);
    Header.DataTypeName = type;
    // These hooks hold locals of this pass by reference and must not outlive it.
    Read3DHooks = T3DReaderHooks{};
  }
}
