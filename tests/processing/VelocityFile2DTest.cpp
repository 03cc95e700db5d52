// The 2D velocity file made from a model list or from adaptations.
#include "processing/VelocityFile2D.h"

#include "signal/VelocityFile1D.h"

#include <cmath>
#include "TraceEditFixture.h"

using namespace traceedittest;

namespace {

// Runs the 2D velocity generator on small projects. Both SetUp and TearDown replace the global
// VelocityFunctions with a fresh value, so a model list or adaptation item left by one test can't
// change the velocities of the next. The base SetUp comes first and the base TearDown last, which
// keeps the project folder available in between.
class VelocityFile2DTest : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    VelocityFunctions = TVelocityFunctionGlobals{};
  }
  void TearDown() override {
    VelocityFunctions = TVelocityFunctionGlobals{};
    TraceEditProject::TearDown();
  }
  void ModelList(const std::vector<std::pair<std::string, std::string>>& cuts) {
    std::int32_t i = 0;
    for (const auto& [name, text] : cuts) {
      testsupport::WriteText(RawFolder() + "/" + name, text);
      // The counter is raised before the store, so the first cut goes to slot 1 and slot 0 is left
      // untouched. With two cuts the names sit in slots 1 and 2 and the count becomes 2.
      VelocityFunctions.TwoDModelFileNames[static_cast<std::size_t>(++i)] = name;
    }
    VelocityFunctions.TwoDModelFileCount = i;
  }
};

} // namespace

TEST_F(VelocityFile2DTest, AModelListGivesAFloatFileBesideA16BitInputWhoseDisplayStays) {
  MakeInput({.FormatCode = 2, .Samples = 30, .Traces = 6, .TraceIncrement = 1.0f});
  // Scale 7 and mode "Wiggle" are marker values. Generation works through the same global Header,
  // so finding them unchanged afterwards shows that the input's header was put back.
  Header.PlotScale = 7;
  Header.PlotMode = "Wiggle";
  ModelList({{"A.VEL", "a\nl\n0 0\n0 0.1\n1000 0.1\n"}, {"B.VEL", "b\nl\n5 0\n0 0.2\n1000 0.2\n"}});
  const std::string file = DefaultVelocityFile2DName();
  GenerateVelocityFile2D(file, 0, ProcessingStatus.Memo1, false, 1, true, true, true);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Header.DataFormatCode, 2);
  EXPECT_EQ(Header.PlotScale, 7);
  EXPECT_EQ(Header.PlotMode, "Wiggle");
  EXPECT_TRUE(std::filesystem::exists(RawFolder() + "/VELOC0001.PAR"));
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  const std::vector<TTraceCopy> v = ReadProfile(file);
  // The traces lie at 0 to 5, and the velocity runs linearly between the two cuts. Trace 3 at
  // position 2 is expected at 1e-4 + 1e-4 * 2 / 5 = 1.4e-4.
  ASSERT_EQ(v.size(), 6u);
  // ReadProfile leaves the header of the profile it read in the global Header, so the code changes
  // from the input's 2 to the generated file's 1. The checks on the input's header therefore have
  // to come before it.
  EXPECT_EQ(Header.DataFormatCode, 1);
  // Cuts of 0.1 and 0.2 m/s at 0 and 5, on a profile in ms: m/ms.
  for (int t = 1; t <= 6; ++t)
    EXPECT_NEAR(v[static_cast<std::size_t>(t - 1)].Samples[10], 1e-4f + 1e-4f * std::min(t - 1, 5) / 5, 1e-8)
        << t;
  // The scale comes from the last trace: 0.2 m/s everywhere.
  const float last = 2e-4f;
  // Rereading the parameter file from disk checks the stored display values and not what happens
  // to be in memory. With last = 2e-4 the range is 0.2 * 2e-4 = 4e-5, so the scale is about
  // 1.024e8 and the tolerance of 1e3 is a relative one of about 1e-5.
  Header.ParameterFileName = RawFolder() + "/VELOC0001.PAR";
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_NEAR(Header.PlotScale, 4096 / (1.1f * last - 0.9f * last), 1e3);
  EXPECT_NEAR(Header.AmplitudeZeroLevel, last, 1e-8);
}

TEST_F(VelocityFile2DTest, AGradientInALayerIsReportedOnceAfterTheFileIsWritten) {
  MakeInput({.Samples = 10, .Traces = 4});
  // The velocity differs between neighbouring nodes at different depths (100 at 0, 102 at 10, 300
  // at 20), which counts as a gradient. A plain layer boundary repeats the depth with a new
  // velocity instead. Both cuts contain gradients, yet one message is expected for the whole run.
  ModelList(
      {{"G.VEL", "g\nl\n0 0\n0 100\n10 102\n20 300\n"}, {"H.VEL", "h\nl\n9 0\n0 100\n10 102\n20 300\n"}});
  GenerateVelocityFile2D(RawFolder() + "/V.00T", 0, ProcessingStatus.Memo1, false, 1, true, true, true);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "a vertical gradient found within any vel-file - gradient will be ignored");
  // A data file ending in T has its parameter file under the same name ending in R, unlike the DAT
  // and PAR pair of the default name.
  EXPECT_TRUE(std::filesystem::exists(RawFolder() + "/V.00R"));
  EXPECT_EQ(ReadProfile(RawFolder() + "/V.00T").size(), 4u);
}

TEST_F(VelocityFile2DTest, TheInputItselfIsRefused) {
  const std::string input = MakeInput({.Samples = 10, .Traces = 4});
  // The bytes are taken before the call, so the final comparison also catches an output file that
  // was opened or truncated before the names were compared.
  const auto before = testsupport::ReadAllBytes(input);
  GenerateVelocityFile2D(input, 0, ProcessingStatus.Memo1, false, 1, true, true, true);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "inputfile name = output file name - please change processing label");
  EXPECT_EQ(testsupport::ReadAllBytes(input), before);
}

TEST_F(VelocityFile2DTest, AdaptationsFillEverySample) {
  MakeInput({.Samples = 10, .Traces = 3, .TraceIncrement = 1.0f});
  TAdaptationItemRecord item{};
  item.X = 1, item.T = 3, item.Velocity = 0.12f;
  // One item with no model list: its single velocity has to spread over all three traces and all
  // ten samples, although it is given at X = 1 and T = 3. The value comes back unscaled as 0.12,
  // whereas a cut velocity of 0.1 from a model list is stored as 1e-4.
  VelocityFunctions.AdaptationItems = {item};
  GenerateVelocityFile2D(DefaultVelocityFile2DName(), 1, ProcessingStatus.Memo1, false, 1, true, true, true);
  const std::vector<TTraceCopy> v = ReadProfile(DefaultVelocityFile2DName());
  ASSERT_EQ(v.size(), 3u);
  for (const TTraceCopy& t : v)
    for (int i = 1; i <= 10; ++i)
      EXPECT_FLOAT_EQ(t.Samples[static_cast<std::size_t>(i)], 0.12f);
}

TEST_F(VelocityFile2DTest, AVelocityProfileIsResampledOntoTheDataGrid) {
  // A raster of 4 traces 2 apart, permittivity 4 above 5 ns and 9 below.
  const std::string raster = WriteProfile(RawFolder(), "EPS.DAT",
                                          {.FormatCode = 3,
                                           .Samples = 20,
                                           .Traces = 4,
                                           .TraceIncrement = 2.0f,
                                           .TimeIncrement = 1.0f,
                                           .Sample = [](int, int i) { return i <= 6 ? 4.0f : 9.0f; }});
  const std::string out = RawFolder() + "/V.DAT";
  // The target grid has 9 traces 1 apart and 30 samples of 0.5 ns, finer than the raster in both
  // directions. Sample 1 lies at 0 ns in the upper layer and sample 30 at 29 * 0.5 = 14.5 ns in
  // the lower one, which is why these two are checked.
  ASSERT_TRUE(ConvertVelocityModel2DToDataGrid(raster, out, 9, 0, 0, 1.0f, 0.5f, 30, "ns"));
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> v = ReadProfile(out);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(Header.SamplesPerTrace, 30);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
  EXPECT_NEAR(v[4].Samples[1], 0.15f, 1e-6); // 0.3 / sqrt(4)
  EXPECT_NEAR(v[4].Samples[30], 0.1f, 1e-6); // 0.3 / sqrt(9)
  // Equal names do nothing.
  EXPECT_TRUE(ConvertVelocityModel2DToDataGrid(out, out, 9, 0, 0, 1.0f, 0.5f, 30, "ns"));
  // A raster whose parameter file is missing is refused.
  EXPECT_FALSE(ConvertVelocityModel2DToDataGrid(RawFolder() + "/NONE.DAT", out, 9, 0, 0, 1, 1, 30, "ns"));
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
}

TEST_F(VelocityFile2DTest, AModelListBecomesAnRmsRasterOverItsExtent) {
  Header.DistanceDimension = "METER";
  // One cut: 0.1 down to 10 m, 0.2 below; a second one with a gradient.
  ModelList({{"A.VEL", "a\nl\n0 0\n0 0.1\n10 0.1\n10 0.2\n100 0.2\n"},
             {"B.VEL", "b\nl\n10 0\n0 0.1\n10 0.15\n100 0.2\n"}});
  float minV = 0, maxV = 0;
  // Three traces over 0 to 10 m and 21 samples over 0 to 20 m give a depth step of 20 / 20 = 1 m.
  // So r[1] is the middle trace, sample 5 lies at 4 m and sample 21 at 20 m.
  ASSERT_TRUE(BuildVelocityRaster2D(VelocityFunctions.TwoDModelFileNames, 1, 0, 10, 0, 20, minV, maxV, "RAST",
                                    3, 21));
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  const std::vector<TTraceCopy> r = ReadProfile(RawFolder() + "/RAST.DAT");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(Header.SamplesPerTrace, 21);
  EXPECT_EQ(Header.TimeDimension, "METER");
  EXPECT_NEAR(r[1].Samples[5], 0.1f, 1e-6);
  // RMS at 20 m: each 1 m step runs at the velocity found at its lower end,
  // so 9 m at 0.1 and 11 m at 0.2: sqrt(sum v^2 dt / sum dt).
  const double t = 9 / 0.1 + 11 / 0.2, s = 9 * 0.1 + 11 * 0.2;
  // Since a depth step is v * dt, the sum of v^2 * dt is the sum of v times the step. Here t = 90
  // + 55 = 145 and s = 0.9 + 2.2 = 3.1, so the result is about 0.1462. The velocity doesn't fall
  // with depth, so this deepest value is also the maximum returned in maxV.
  EXPECT_NEAR(r[1].Samples[21], std::sqrt(s / t), 1e-5);
  EXPECT_NEAR(maxV, std::sqrt(s / t), 1e-5);
  // The list with the gradient says so once.
  ASSERT_TRUE(
      BuildVelocityRaster2D(VelocityFunctions.TwoDModelFileNames, 2, 0, 10, 0, 20, minV, maxV, "", 3, 21));
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "a vertical gradient found within any vel-file - gradient will be ignored");
  // With an empty raster name the result goes to DUMMYDAT in the project folder, not to the raw
  // data folder where RAST was written.
  EXPECT_TRUE(std::filesystem::exists(dir_.file("DUMMYDAT.PAR")));
}
