// The random media of the modelling raster: repeatable files without
// "random start", the refusals, the correlation weights, the seed spacing
// of the density, fluctuations with zero mean along z, and the patches of
// the discontinuous medium (full rectangles at low density, the mean value
// only off the background).
#include "processing/RandomMedia.h"

#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/Fk3DArray.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

using platform::Dialogs;

namespace {

// Gives every test its own data folder, where the generator puts its numbered files, and puts
// dialogs into test mode so that refusals can be read back as text.
class RandomMediaTest : public ::testing::Test {
protected:
  void SetUp() override {
    Settings.ProgramDataDirectory = dir.str();
    Dialogs::Reset();
    Dialogs::EnableTestMode();
  }
  // These globals outlive a test. The status channel matters most after the cancel test, whose
  // pending request would stop the media of later tests.
  void TearDown() override {
    Settings = TSettings{};
    ProcessingStatus = TProcessingStatusChannel{};
    FkWork = TFkWorkGlobals{};
    Fk3D = TFk3DGlobals{};
    Dialogs::Reset();
  }
  // A file that cannot be opened yields an empty string, so two missing files would compare equal;
  // callers check the size as well.
  static std::string Bytes(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // value[x][z], both from 0.
  static std::vector<std::vector<float>> Field(const std::string& file, int nx, int nz) {
    const std::string b = Bytes(file);
    EXPECT_EQ(b.size(), static_cast<std::size_t>(nx) * nz * 4);
    std::vector<std::vector<float>> v(static_cast<std::size_t>(nx),
                                      std::vector<float>(static_cast<std::size_t>(nz)));
    // The file holds plain 4-byte floats with z running fastest: with nz = 64, the value at x = 2,
    // z = 3 starts at byte (2 * 64 + 3) * 4 = 524. The bytes are copied because the string's
    // buffer need not be aligned for float.
    for (int x = 0; x < nx; ++x)
      for (int z = 0; z < nz; ++z)
        std::memcpy(&v[static_cast<std::size_t>(x)][static_cast<std::size_t>(z)],
                    b.data() + (static_cast<std::size_t>(x) * nz + z) * 4, 4);
    return v;
  }
  testsupport::TempDir dir;
};

} // namespace

TEST_F(RandomMediaTest, EqualParametersWithoutRandomStartGiveEqualFiles) {
  // Starts as true so that the first call has to clear it; a generator that left the flag alone
  // would not pass.
  bool failed = true;
  // Type 0 is the fluctuating medium, type 1 the one of discontinuous patches. The two calls in
  // the loop differ only in the file number, so the bytes must agree.
  for (const int type : {0, 1}) {
    GenerateRandomMedium2D(64, 32, type, 0.5f, 0.25f, 1, 1, 1, 2, 1, 0, 10, 20, false, failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    const std::string first = Bytes(RandomMediumFileName(1));
    GenerateRandomMedium2D(64, 32, type, 0.5f, 0.25f, 1, 1, 2, 2, 1, 0, 10, 20, false, failed);
    EXPECT_EQ(Bytes(RandomMediumFileName(2)), first) << type;
    EXPECT_EQ(first.size(), 64u * 32 * 4);
  }
  // The grid sizes are passed in the order x, z, y: 16 by 8 by 4 points, hence 2048 bytes.
  GenerateRandomMedium3D(16, 8, 4, 0.5f, 0.5f, 0.5f, 0, 2, 0, 3, 1, 1, 1, 0, 5, 30, false, failed);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  const std::string first = Bytes(RandomMediumFileName(3));
  EXPECT_EQ(first.size(), 16u * 4 * 8 * 4);
  GenerateRandomMedium3D(16, 8, 4, 0.5f, 0.5f, 0.5f, 0, 2, 0, 4, 1, 1, 1, 0, 5, 30, false, failed);
  EXPECT_EQ(Bytes(RandomMediumFileName(4)), first);
  EXPECT_EQ(Fk3D.FK3DArray.Size(), 1u) << "the array's memory is given back";
}

TEST_F(RandomMediaTest, ImpossibleParametersAreRefusedWithoutAFile) {
  // The flag is set back to false before each call, so that a refusal has to raise it anew. Each
  // call spoils one thing: the x correlation length is 0, the x point count is 0, the z increment
  // is -1, and last the patch type is asked for in 3D.
  bool failed = false;
  GenerateRandomMedium2D(64, 32, 0, 0.5f, 0.5f, 1, 1, 1, 0, 1, 0, 1, 20, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "correlationlengths must be greater than 0");
  failed = false;
  GenerateRandomMedium2D(0, 32, 0, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0, 1, 20, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "number of grid points or rasterincrement <= 0");
  failed = false;
  GenerateRandomMedium3D(16, 8, 4, 0.5f, -1, 0.5f, 0, 1, 1, 1, 1, 1, 1, 0, 1, 20, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "number of grid points or rasterincrement <= 0");
  failed = false;
  GenerateRandomMedium3D(16, 8, 4, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 1, 1, 0, 1, 20, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "for 3D only random type fluctuations allowed");
  // One look is enough, since all four calls use file number 1.
  EXPECT_FALSE(std::filesystem::exists(RandomMediumFileName(1)));
}

// A Cancel pressed during the raster stops the medium of either type
// before its file: a discontinuous medium of long patches at full density
// would paint most of the grid for every seed.
TEST_F(RandomMediaTest, ACancelStopsTheMediumWithoutAFile) {
  // Pressed before the first call and not repeated: the generator must neither clear a pending
  // request on entry nor use it up, or the second type would run to its end.
  ProcessingStatus.CancelButtonClick();
  for (const int type : {0, 1}) {
    bool failed = false;
    GenerateRandomMedium2D(256, 256, type, 1, 0.01f, 1, 1, 1 + type, 1000, 1000, 0, 1, 100, false, failed);
    EXPECT_TRUE(failed) << type;
    EXPECT_FALSE(std::filesystem::exists(RandomMediumFileName(1 + type))) << type;
  }
  EXPECT_TRUE(Dialogs::Shown().empty()) << "a Cancel is no error: " << Dialogs::LastText();
}

TEST_F(RandomMediaTest, AFileThatCannotBeWrittenIsReportedAndFails) {
  // The generator is not expected to create missing folders. The expected message is built after
  // this change, so it names the same unreachable path.
  Settings.ProgramDataDirectory = dir.file("missing/folder");
  bool failed = false;
  GenerateRandomMedium2D(16, 16, 0, 1, 1, 0, 0, 7, 2, 2, 0, 1, 50, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during opening output file " + RandomMediumFileName(7));
}

TEST_F(RandomMediaTest, CorrelationWeightsAndSeedSpacing) {
  struct TCase {
    int Filter;
    double E, W;
  };
  // Filter 0 is a box that still includes E = 1. Filter 1 drops the zero wavenumber and is cut off
  // for large E: at E squared = 10.1 the plain exponential would still give about 2e-5, far above
  // the tolerance of 1e-12, so the case does prove the cut.
  for (const TCase& c : {TCase{0, 0, 0.5}, TCase{0, 1, 0.5}, TCase{0, 1.01, 0}, TCase{1, 0, 0},
                         TCase{1, 1, 0.5 * std::exp(-1.0)}, TCase{1, std::sqrt(10.1), 0},
                         TCase{2, 1, std::pow(5.0, -1.5)}, TCase{3, 1, 0.2}})
    EXPECT_NEAR(RandomFieldWeight(c.Filter, c.E), c.W, 1e-12) << c.Filter << " " << c.E;
  // The last argument changes the divisor. With true it is the density itself, 100 * 4 / 50 = 8;
  // with false it is 112.5 at this density, and 3.56 is rounded to 4.
  EXPECT_EQ(RandomSeedSpacing(4, 50, true), 8);
  EXPECT_EQ(RandomSeedSpacing(4, 50, false), 4); // 400 / 112.5
  // Densities of 100 and above make every point a seed: 4000 / 120 would otherwise give a spacing
  // of about 33. Density 0 also gives 1, where a quotient would not exist.
  EXPECT_EQ(RandomSeedSpacing(40, 100, false), 1);
  EXPECT_EQ(RandomSeedSpacing(40, 0, false), 1);
  EXPECT_EQ(RandomSeedSpacing(40, 120, true), 1);
}

TEST_F(RandomMediaTest, FluctuationsHaveZeroMeanDownEveryColumn) {
  bool failed = true;
  GenerateRandomMedium2D(32, 64, 0, 1, 1, 2, 1, 1, 3, 3, 0, 10, 40, false, failed);
  ASSERT_FALSE(failed);
  const auto v = Field(RandomMediumFileName(1), 32, 64);
  // Summed over the whole field because a field of zeros would meet the zero-mean check as well.
  double energy = 0;
  for (const auto& column : v) {
    double sum = 0;
    for (float s : column) {
      sum += s;
      energy += s * s;
    }
    // The mean is only near zero, as the samples are stored as rounded floats.
    EXPECT_NEAR(sum / 64, 0, 1e-3);
  }
  EXPECT_GT(energy, 0);
}

TEST_F(RandomMediaTest, LowDensityPatchesAreWholeRectanglesAndTheMeanSkipsTheBackground) {
  bool failed = true;
  GenerateRandomMedium2D(64, 64, 1, 1, 1, 0, 0, 1, 6, 4, 0, 10, 40, false, failed);
  ASSERT_FALSE(failed);
  const auto v = Field(RandomMediumFileName(1), 64, 64);
  // Keyed by the exact float: a patch is painted with one value, so equal bits identify its cells
  // without a search for neighbours.
  std::map<float, std::tuple<int, int, int, int, int>> boxes; // x1, x2, z1, z2, count
  int background = 0;
  for (int x = 0; x < 64; ++x)
    for (int z = 0; z < 64; ++z) {
      const float s = v[static_cast<std::size_t>(x)][static_cast<std::size_t>(z)];
      if (s == 0) {
        ++background;
        continue;
      }
      // Opens a box of one cell for a new value and otherwise returns the existing one. The count
      // starts at 0 because the increment below runs in both cases.
      auto [it, fresh] = boxes.try_emplace(s, x, x, z, z, 0);
      auto& [x1, x2, z1, z2, n] = it->second;
      x1 = std::min(x1, x), x2 = std::max(x2, x), z1 = std::min(z1, z), z2 = std::max(z2, z);
      ++n;
    }
  // Without several patches the rectangle check below would prove little or, on an empty map,
  // nothing.
  ASSERT_GT(boxes.size(), 2u);
  EXPECT_GT(background, 0);
  for (const auto& [value, box] : boxes) {
    const auto& [x1, x2, z1, z2, n] = box;
    // The box spans the outermost cells of a value, so any gap shows as a short count. A patch
    // over x 3..8 and z 10..13 needs 6 * 4 = 24 cells; if another patch covered one of its
    // corners, fewer would be left.
    EXPECT_EQ(n, (x2 - x1 + 1) * (z2 - z1 + 1)) << "patch " << value << " is one full rectangle";
  }
  // The same medium with a mean value: patches move by it, the background stays.
  GenerateRandomMedium2D(64, 64, 1, 1, 1, 0, 0, 2, 6, 4, 100, 10, 40, false, failed);
  // Without random start the second run draws the same patches, so the two fields can be compared
  // cell by cell.
  const auto m = Field(RandomMediumFileName(2), 64, 64);
  for (int x = 0; x < 64; ++x)
    for (int z = 0; z < 64; ++z) {
      const float s = v[static_cast<std::size_t>(x)][static_cast<std::size_t>(z)];
      // The mean is added only above 0.01 times the variance parameter, here 0.01 * 10 = 0.1. A
      // patch of 5 becomes 105, while one of 0.05 stays as it is, like the background.
      const float expected = std::fabs(s) > 0.1f ? s + 100 : s;
      EXPECT_EQ(m[static_cast<std::size_t>(x)][static_cast<std::size_t>(z)], expected) << x << " " << z;
    }
}
