// Sort numbers, the index file, ensembles sorted for display and extracted
// for the velocity analysis, and the geometry written back into the line.
#include "VelocityTestProject.h"

#include "platform/DiskSpace.h"
#include "platform/FileFaults.h"

#include <random>

using namespace velocitytest;
using platform::Dialogs;

namespace {

// The numbering rule as it is told: rounds, in each the lacking trace with
// the smallest main coordinate (ties: the later trace) opens a bin that
// every lacking trace within reach joins.
void ReferenceRounds(const std::vector<double>& main, const std::vector<double>& other, double bin, int kind,
                     std::vector<int>& numbers) {
  const std::size_t n = main.size();
  numbers.assign(n, 0);
  int next = 1;
  for (std::size_t round = 0; round < n; ++round) {
    std::size_t f = n;
    for (std::size_t i = 0; i < n; ++i)
      if (numbers[i] == 0 && (f == n || main[i] <= main[f])) f = i;
    if (f == n) break;
    bool given = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (numbers[i] != 0) continue;
      const double dm = main[i] - main[f], dother = other.empty() ? 0 : other[i] - other[f];
      const bool joins = kind == 0 ? (dm == 0 && dother == 0) : kind == 1 ? std::hypot(dm, dother) <= bin : std::fabs(dm) <= bin;
      if (joins) numbers[i] = next, given = true;
    }
    if (given) ++next;
  }
}

TEST(CmpSortNumbersTest, OnePassGivesTheNumbersOfTheRounds) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 50 + trial * 7;
    TCmpGeometry g;
    AllocGeometryArrays(g, n);
    // Coordinates on a coarse grid so that ties are frequent.
    std::uniform_int_distribution<int> grid(0, trial % 2 ? 12 : 40);
    for (int i = 0; i < n; ++i) {
      g.ShotX[i] = grid(random) * 0.5;
      g.ShotY[i] = grid(random) % 3;
      g.ReceiverX[i] = grid(random) * 0.5;
      g.ReceiverY[i] = grid(random) % 2;
      g.CmpX[i] = (g.ShotX[i] + g.ReceiverX[i]) / 2;
      g.CmpY[i] = (g.ShotY[i] + g.ReceiverY[i]) / 2;
    }
    ComputeGeometryOffsets(g);
    const double bin = 0.25 * (trial % 5), offsetBin = 0.1 * (trial % 4);
    CreateCmpSortNumbers(g, bin, offsetBin);
    std::vector<int> shots, receivers, cmps, offsets;
    ReferenceRounds(g.ShotX, g.ShotY, 0, 0, shots);
    ReferenceRounds(g.ReceiverX, g.ReceiverY, 0, 0, receivers);
    ReferenceRounds(g.CmpX, g.CmpY, bin, 1, cmps);
    ReferenceRounds(g.Offsets, {}, offsetBin, 2, offsets);
    ASSERT_EQ(std::vector<int>(g.ShotNumbers.begin(), g.ShotNumbers.end()), shots) << trial;
    ASSERT_EQ(std::vector<int>(g.ReceiverNumbers.begin(), g.ReceiverNumbers.end()), receivers) << trial;
    ASSERT_EQ(std::vector<int>(g.CmpNumbers.begin(), g.CmpNumbers.end()), cmps) << trial;
    ASSERT_EQ(std::vector<int>(g.OffsetNumbers.begin(), g.OffsetNumbers.end()), offsets) << trial;
  }
}

TEST(CmpSortNumbersTest, EdgeCases) {
  struct TCase {
    const char* Name;
    std::vector<std::array<double, 4>> Traces; // shot x, y, receiver x, y
    double Bin;
    std::vector<int> Shots, Cmps;
  };
  const TCase cases[] = {
      // Equal source x, different y on an x line: separate shots, the later first.
      {"shots at equal x", {{0, 0, 10, 0}, {0, 1, 12, 0}, {20, 0, 30, 0}}, 0.1, {2, 1, 3}, {1, 2, 3}},
      // Midpoints 0.9 bins apart share a CMP; the third, 1.8 from the first, does not.
      {"0.9-bin chain", {{0, 0, 0, 0}, {0.9, 0, 0.9, 0}, {1.8, 0, 1.8, 0}}, 1.0, {1, 2, 3}, {1, 1, 2}},
  };
  for (const TCase& c : cases) {
    TCmpGeometry g;
    AllocGeometryArrays(g, static_cast<int>(c.Traces.size()));
    for (std::size_t i = 0; i < c.Traces.size(); ++i) {
      g.ShotX[i] = c.Traces[i][0];
      g.ShotY[i] = c.Traces[i][1];
      g.ReceiverX[i] = c.Traces[i][2];
      g.ReceiverY[i] = c.Traces[i][3];
      g.CmpX[i] = (g.ShotX[i] + g.ReceiverX[i]) / 2;
      g.CmpY[i] = (g.ShotY[i] + g.ReceiverY[i]) / 2;
    }
    ComputeGeometryOffsets(g);
    CreateCmpSortNumbers(g, c.Bin, 0.0001);
    EXPECT_EQ(std::vector<int>(g.ShotNumbers.begin(), g.ShotNumbers.end()), c.Shots) << c.Name;
    EXPECT_EQ(std::vector<int>(g.CmpNumbers.begin(), g.CmpNumbers.end()), c.Cmps) << c.Name;
  }
}

class CmpSortingTest : public VelocityProject {};

TEST_F(CmpSortingTest, SplitSpreadIsNumberedAndIndexed) {
  const std::string line = WriteLine(SplitSpread());
  Number(line);
  const TCmpGeometry& g = CmpGeometry;
  EXPECT_EQ(g.ShotRange.Highest, 4);
  // Receivers at -15 ... 45 in steps of 5.
  EXPECT_EQ(g.ReceiverRange.Highest, 13);
  EXPECT_EQ(g.OffsetRange.Highest, 3);
  EXPECT_EQ(g.TraceHeaderIntegers[0], 101);
  EXPECT_DOUBLE_EQ(g.Positions[3], 1.5);
  // The index file: 4 + 20 n bytes, read back into the same numbers.
  const std::string index = dir.str() + "/ROHDATA/LINE1.IN1";
  EXPECT_EQ(std::filesystem::file_size(index), 4u + 20u * 24u);
  TCmpGeometry back;
  ASSERT_TRUE(LoadCmpIndexFile(line, back, false));
  EXPECT_EQ(back.ShotNumbers, g.ShotNumbers);
  EXPECT_EQ(back.ReceiverNumbers, g.ReceiverNumbers);
  EXPECT_EQ(back.CmpNumbers, g.CmpNumbers);
  EXPECT_EQ(back.OffsetNumbers, g.OffsetNumbers);
  EXPECT_EQ(back.CmpRange.Highest, g.CmpRange.Highest);
}

TEST_F(CmpSortingTest, IndexFilesWrittenByHandAndDamaged) {
  const std::string line = WriteLine(SplitSpread());
  Number(line);
  const TCmpGeometry numbered = CmpGeometry;
  const std::string index = dir.str() + "/ROHDATA/LINE1.IN1";
  const auto bytesOf = [](std::vector<std::array<int, 5>> rows, int count) {
    std::vector<unsigned char> b;
    const auto put = [&](int v) {
      for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>((static_cast<unsigned>(v) >> (8 * k)) & 0xFF));
    };
    put(count);
    for (const auto& r : rows)
      for (int v : r) put(v);
    return b;
  };
  // Two traces typed by hand: the others stay unnumbered.
  testsupport::WriteAllBytes(index, bytesOf({{1, 3, 4, 5, 6}, {2, 7, 8, 9, 2}}, 2));
  TCmpGeometry g;
  ASSERT_TRUE(LoadCmpIndexFile(line, g, false));
  EXPECT_EQ(g.ShotNumbers[0], 3);
  EXPECT_EQ(g.ReceiverNumbers[1], 8);
  EXPECT_EQ(g.CmpNumbers[0], 5);
  EXPECT_EQ(g.OffsetNumbers[1], 2);
  EXPECT_EQ(g.ShotNumbers[2], 0);
  EXPECT_EQ(g.ShotRange.Highest, 7);
  EXPECT_TRUE(Dialogs::Shown().empty());
  // Longer than the profile, shorter than its count, negative: rebuilt.
  const std::vector<std::vector<unsigned char>> damaged = {
      bytesOf({}, 25), bytesOf({{1, 3, 4, 5, 6}}, 2), bytesOf({}, -1), {1, 2}};
  for (const auto& bytes : damaged) {
    testsupport::WriteAllBytes(index, bytes);
    Dialogs::Reset();
    TCmpGeometry r;
    ASSERT_TRUE(LoadCmpIndexFile(line, r, false));
    EXPECT_EQ(r.ShotNumbers, numbered.ShotNumbers);
    EXPECT_EQ(Dialogs::LastText(), "index file has been automatically defined");
    EXPECT_EQ(std::filesystem::file_size(index), 4u + 20u * 24u);
  }
}

// A line's data file cut short after it was indexed (its header still
// counts 24 traces, the index file holds all 24): the geometry of the
// missing traces cannot be read, so the load is refused with the file and
// both counts, the index file stays and nothing is written past the arrays
// of the 20 traces that are there.
TEST_F(CmpSortingTest, ADataFileShorterThanItsHeaderIsRefused) {
  const std::string line = WriteLine(SplitSpread());
  Number(line);
  const std::string index = dir.str() + "/ROHDATA/LINE1.IN1";
  const std::vector<unsigned char> indexBytes = testsupport::ReadAllBytes(index);
  const auto record = std::filesystem::file_size(line) / 24;
  std::filesystem::resize_file(line, 20 * record + record / 2);
  for (bool force : {false, true}) {
    SCOPED_TRACE(force ? "forced" : "index file read");
    Dialogs::Reset();
    TCmpGeometry g;
    EXPECT_FALSE(LoadCmpIndexFile(line, g, force));
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText(), "datafile " + line + " holds only 20 of its 24 traces");
    EXPECT_EQ(testsupport::ReadAllBytes(index), indexBytes);
  }
}

TEST_F(CmpSortingTest, IndexFileNeedsTheSpace) {
  const std::string line = WriteLine(SplitSpread());
  ASSERT_TRUE(ReadGeometryFromTraceHeaders(line, CmpGeometry));
  Settings.CheckDiskSpace = true;
  platform::SetFreeSpaceOverride(24 * 20 + 999);
  EXPECT_FALSE(CreateCmpSortNumbersAndIndex(CmpGeometry, true));
  EXPECT_EQ(Dialogs::LastText(), "not enough space on disk for saving index file ");
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/ROHDATA/LINE1.IN1"));
  platform::SetFreeSpaceOverride(24 * 20 + 1000);
  EXPECT_TRUE(CreateCmpSortNumbersAndIndex(CmpGeometry, true));
  platform::ClearFreeSpaceOverride();
}

TEST_F(CmpSortingTest, CancelWritesNoIndex) {
  const std::string line = WriteLine(SplitSpread());
  ASSERT_TRUE(ReadGeometryFromTraceHeaders(line, CmpGeometry));
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelButtonClick(); };
  EXPECT_FALSE(CreateCmpSortNumbersAndIndex(CmpGeometry, true));
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/ROHDATA/LINE1.IN1"));
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
}

TEST_F(CmpSortingTest, SortedEnsemblesForDisplay) {
  // Shot 1 recorded twice at its last receiver: the repeat is written once.
  std::vector<TSpreadTrace> traces = SplitSpread();
  traces.insert(traces.begin() + 6, traces[5]);
  const std::string line = WriteLine(traces);
  Number(line);
  TEnsembleChoice all{1, 4, 1};
  ASSERT_TRUE(SortDataIntoEnsembles(all, TEnsembleKind::Shot, 0, CmpGeometry));
  const auto shown = testsupport::ReadSyntheticProfile(dir.str() + "/DUMMYDAT.DAT", true);
  ASSERT_EQ(shown.size(), 24u);
  EXPECT_EQ(Header.XAxisName, "SHOT");
  EXPECT_EQ(CmpGeometry.SortedTraceMap[6], 8); // shot 2's first trace
  EXPECT_EQ(shown[6].Header.EnsembleNumber, 2);
  EXPECT_DOUBLE_EQ(shown[23].Header.Distance, 23);
  // Shots 10 apart; the offsets of a shot step by 5 (and by 10 across it).
  EXPECT_DOUBLE_EQ(CmpSorting.EnsembleMeanIncrement, 10);
  EXPECT_DOUBLE_EQ(CmpSorting.EnsembleMeanTraceIncrement, 6);
  // "pos." keeps the receivers on the positive side only.
  ASSERT_TRUE(SortDataIntoEnsembles(all, TEnsembleKind::Shot, 1, CmpGeometry));
  const auto positive = testsupport::ReadSyntheticProfile(dir.str() + "/DUMMYDAT.DAT", true);
  ASSERT_EQ(positive.size(), 12u);
  for (const auto& t : positive)
    EXPECT_GT(t.Header.ReceiverX, t.Header.ShotX);
  Dialogs::Reset();
  EXPECT_FALSE(SortDataIntoEnsembles({4, 1, 1}, TEnsembleKind::Shot, 0, CmpGeometry));
  EXPECT_EQ(Dialogs::LastText(), "last ensemble smaller first ensemble");
}

TEST_F(CmpSortingTest, ExtractionForTheVelocityAnalysis) {
  // Shot 3 lacks its receiver at +5: a gap of two offset steps.
  std::vector<TSpreadTrace> traces = SplitSpread();
  traces.erase(traces.begin() + 15);
  const std::string line = WriteLine(traces);
  Header.TraceIncrement = 5;
  Number(line);
  // An increment of 0 or nothing: Failed, nothing written.
  for (const char* answer : {"0", "-5", ""}) {
    Dialogs::QueueInput(std::string(answer));
    EXPECT_FALSE(ExtractEnsembleForVelocityAnalysis({3, 3, 1}, TEnsembleKind::Shot, CmpGeometry)) << answer;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/ROHDATA/SHOT0003.DAT"));
  Dialogs::QueueInput(std::string("5"));
  ASSERT_TRUE(ExtractEnsembleForVelocityAnalysis({3, 3, 1}, TEnsembleKind::Shot, CmpGeometry));
  const auto shot = testsupport::ReadSyntheticProfile(dir.str() + "/ROHDATA/SHOT0003.DAT", true);
  // 5 traces and two zero traces in the gap at the receiver spacing (at the
  // shot and at the missing receiver).
  ASSERT_EQ(shot.size(), 7u);
  EXPECT_DOUBLE_EQ(shot[3].Header.ReceiverX, 20);
  EXPECT_DOUBLE_EQ(shot[4].Header.ReceiverX, 25);
  for (int i = 1; i <= Header.SamplesPerTrace; ++i)
    EXPECT_EQ(shot[4].Samples[static_cast<std::size_t>(i)], 0.0f);
  EXPECT_EQ(Header.DataTypeName, "COMMON-SHOT");
  EXPECT_DOUBLE_EQ(Header.XStart, -15 + 20);
  EXPECT_EQ(CmpSorting.EnsembleFiles.back(), "SHOT0003");
  // CMP ensembles: CMP_0007 and CMP_12345.
  for (int e : {7, 12345}) {
    for (std::size_t i = 0; i < CmpGeometry.CmpNumbers.size(); ++i)
      CmpGeometry.CmpNumbers[i] = CmpGeometry.CmpNumbers[i] == 7 ? e : CmpGeometry.CmpNumbers[i];
    Dialogs::QueueInput(std::string("10"));
    ASSERT_TRUE(ExtractEnsembleForVelocityAnalysis({e, e, 1}, TEnsembleKind::Cmp, CmpGeometry));
    EXPECT_EQ(Header.DataTypeName, "CMP");
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/ROHDATA/" + (e == 7 ? "CMP_0007.DAT" : "CMP_12345.DAT")));
  }
}

TEST_F(CmpSortingTest, SavedGeometryReplacesTheLineOnlyWhenWhole) {
  const std::string line = WriteLine(SplitSpread());
  Number(line);
  const auto before = testsupport::ReadAllBytes(line);
  CmpGeometry.GeometryChanged = true;
  // A full disk half way: the line stays as it was, the flag too.
  int writes = 0;
  platform::faults::SetFaultHook([&](platform::faults::TFileOp op, const std::string&) {
    return op == platform::faults::TFileOp::DataWrite && ++writes > 10;
  });
  EXPECT_FALSE(SaveGeometryToTraceHeaders(CmpGeometry, true));
  platform::faults::SetFaultHook({});
  EXPECT_EQ(testsupport::ReadAllBytes(line), before);
  EXPECT_TRUE(CmpGeometry.GeometryChanged);
  ASSERT_TRUE(SaveGeometryToTraceHeaders(CmpGeometry, true));
  EXPECT_FALSE(CmpGeometry.GeometryChanged);
  const auto saved = testsupport::ReadSyntheticProfile(line, true);
  for (std::size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(saved[i].Header.CmpSortNumbers[1], CmpGeometry.ShotNumbers[i]);
    EXPECT_EQ(saved[i].Header.CmpSortNumbers[0], CmpGeometry.CmpNumbers[i]);
    EXPECT_DOUBLE_EQ(saved[i].Header.Distance, CmpGeometry.Offsets[i]);
  }
}

} // namespace
