// The curved-ray tables of the prestack migration on a constant velocity:
// the times against the straight distance, fast against slow, the
// travel-time file when memory is short, the memory question, Cancel in the
// table loops, and the velocity file moved under the surface.
#include "processing/PrestackCurvedRays.h"

#include "traveltimes/FDTraveltimes.h"
#include "TraceEditFixture.h"

#include <cmath>
#include <filesystem>

using namespace traceedittest;

namespace {

// Builds the tables on a small grid of constant velocity, where the exact time is known from the
// straight distance. The grid and the velocity file have to agree in size, 11 traces by 6 samples.
class PrestackCurvedRaysTest : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    platform::Dialogs::Reset();
    // 2000 m/s on an 11 x 6 grid of 1 m: 0.5 ms per metre.
    WriteProfile(
        dir_.str(), "VELOC0001.DAT",
        {.Samples = 6, .Traces = 11, .TraceIncrement = 1, .TimeIncrement = 1, .Sample = [](int, int) {
           return 2000.0f;
         }});
    grid.Nx = 11, grid.Nz = 6, grid.Dx = 1, grid.X0 = 0;
  }
  // The second argument is the available memory in bytes. In these tests 0 keeps the tables in
  // memory, while 1 is too little for them and forces the file or, in slow mode, the question.
  bool Build(TCurvedRayTables& t, std::uint64_t available) {
    // Cleared on each call, so a stop left by an earlier build in the same test does not carry
    // over.
    stop = false;
    return BuildCurvedRayTables(grid, available, t, ProcessingStatus.Memo1, stop);
  }
  TCurvedRayGrid grid;
  bool stop = false;
};

TEST_F(PrestackCurvedRaysTest, FastTimesAreTheStraightDistancesInMemoryAndInTheFile) {
  TCurvedRayTables memory, file;
  ASSERT_TRUE(Build(memory, 0));
  EXPECT_FALSE(memory.InFile());
  EXPECT_EQ(ProcessingStatus.Memo1.Lines().back(), "performing raytracing for trace no: 11 of 11 traces");
  // One byte of memory: the times go to the travel-time file.
  ASSERT_TRUE(Build(file, 1));
  EXPECT_TRUE(file.InFile());
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  ASSERT_TRUE(std::filesystem::exists(CurvedRayTimeFileName()));
  // 11 positions times 11 columns times 6 rows of 4-byte values, 2904 bytes in all.
  EXPECT_EQ(std::filesystem::file_size(CurvedRayTimeFileName()), 11u * 11u * 6u * 4u);
  std::vector<float> a, b;
  for (int s : {1, 6, 11})
    for (int c = 1; c <= 11; ++c) {
      memory.Column(false, s, c, a);
      file.Column(false, s, c, b);
      // Rows count from 1, so a column of 6 rows has 7 elements and element 0 is not compared with
      // a distance.
      ASSERT_EQ(a.size(), 7u);
      EXPECT_EQ(a, b);
      for (int r = 1; r <= 6; ++r) {
        const double d = std::hypot(c - s, r - 1);
        // Points nearer than 3 m are left out of the distance check. For s = 1, c = 4, r = 5 the
        // distance is 5 m, so 2.5 ms is expected within 0.0125 ms.
        if (d >= 3) EXPECT_NEAR(a[static_cast<std::size_t>(r)], 0.5 * d, 0.005 * 0.5 * d) << s << c << r;
      }
    }
  // The travel-time file lasts as long as the tables use it; releasing them deletes it.
  file.Release();
  EXPECT_FALSE(std::filesystem::exists(CurvedRayTimeFileName()));
}

TEST_F(PrestackCurvedRaysTest, SlowTimesOnTheCutGridsAgreeWithFastOnAConstantVelocity) {
  TCurvedRayTables fast, slow;
  ASSERT_TRUE(Build(fast, 0));
  grid.Slow = true;
  ASSERT_TRUE(Build(slow, 0));
  std::vector<float> a, b;
  for (int s = 1; s <= 11; ++s)
    for (int c = 1; c <= 11; ++c) {
      fast.Column(false, s, c, a);
      slow.Column(false, s, c, b);
      // The tolerance is 1 percent of the fast time; the small constant keeps it above zero where
      // that time is close to 0, as at s = c in row 1.
      for (int r = 1; r <= 6; ++r)
        EXPECT_NEAR(b[static_cast<std::size_t>(r)], a[static_cast<std::size_t>(r)],
                    0.01 * a[static_cast<std::size_t>(r)] + 1e-6)
            << s << c << r;
    }
}

TEST_F(PrestackCurvedRaysTest, SlowAsksTheMemoryQuestion) {
  grid.Slow = true;
  const std::string question =
      "needed memory of 0 Mbyte exceeds virtual available memory - do you want to proceed nevertheless?";
  TCurvedRayTables t;
  // Queued before the build, because the question is asked and answered inside that call.
  platform::Dialogs::QueueAnswer(platform::mrNo);
  EXPECT_FALSE(Build(t, 1));
  EXPECT_TRUE(stop);
  EXPECT_EQ(platform::Dialogs::LastText(), question);
  platform::Dialogs::QueueAnswer(platform::mrYes);
  EXPECT_TRUE(Build(t, 1));
  EXPECT_FALSE(stop);
  // After Yes the slow tables stay in memory despite the shortage; they do not move to the file as
  // the fast ones do.
  EXPECT_FALSE(t.InFile());
  EXPECT_FALSE(std::filesystem::exists(CurvedRayTimeFileName()));
}

TEST_F(PrestackCurvedRaysTest, CancelInTheTableLoopsKeepsNothing) {
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "slow" : "fast");
    grid.Slow = slow;
    int ticks = 0;
    // The first pass leaves the request set, which would cancel the second pass at once.
    ProcessingStatus.CancelRequested = false;
    ProcessingStatus.OnProcessMessages = [&ticks] {
      // Cancel arrives at the second message poll. The count still being 2 afterwards shows that
      // the build polled no further.
      if (++ticks == 2) ProcessingStatus.CancelRequested = true;
    };
    TCurvedRayTables t;
    EXPECT_FALSE(Build(t, 1));
    // The handler refers to the local ticks, so it is removed before that variable goes out of
    // scope.
    ProcessingStatus.OnProcessMessages = nullptr;
    EXPECT_TRUE(stop);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(std::filesystem::exists(CurvedRayTimeFileName()));
    std::vector<float> column;
    t.Column(false, 1, 2, column);
    // An empty column passes too; only a time left over from the cancelled build would fail.
    for (float v : column)
      EXPECT_EQ(v, 0.0f);
  }
}

TEST_F(PrestackCurvedRaysTest, TheVelocityFileMovesUnderTheSurfaceThroughItsOwnScratchFile) {
  // Each sample holds its own index, so a shifted trace shows directly where its values came from.
  const std::string file =
      WriteProfile(dir_.str(), "VELOC0001.DAT",
                   {.Samples = 5, .Traces = 3, .Sample = [](int, int i) { return float(i); }});
  ASSERT_TRUE(ShiftVelocityFileByTopography(file, {0, 1, 2, 4}));
  const std::vector<TTraceCopy> shifted = ReadProfile(file);
  ASSERT_EQ(shifted.size(), 3u);
  // Traces 1 to 3 use the entries 1, 2 and 4, and move down by 0, 1 and 3 samples. The vacated top
  // repeats the first sample, and what passes the end is dropped: trace 3 becomes 1, 1, 1, 1, 2.
  const std::vector<std::vector<float>> expected = {{1, 2, 3, 4, 5}, {1, 1, 2, 3, 4}, {1, 1, 1, 1, 2}};
  for (std::size_t t = 0; t < 3; ++t)
    EXPECT_EQ(std::vector<float>(shifted[t].Samples.begin() + 1, shifted[t].Samples.end()), expected[t]) << t;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("DUMMYDAT.DAT")));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("DUMMYDAT.PAR")));
  // A file that is not there is reported and nothing is written.
  platform::Dialogs::Reset();
  EXPECT_FALSE(ShiftVelocityFileByTopography(dir_.file("NONE.DAT"), {0, 1}));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading file " + dir_.file("NONE.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("NONE.DAT")));
}

} // namespace
