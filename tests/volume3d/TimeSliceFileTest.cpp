// The time-slice parameter file: bytes written by hand from the file's
// layout must equal the writer's; the reader's partial files, the 3D
// window's lines and bad lines.
#include "Generate3DLinesFixture.h"

#include "volume3d/TimeSliceFile.h"

#include <fstream>
#include <sstream>

using namespace volume3dtest;

namespace {

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TIndividualCut {
  std::array<std::int32_t, 10> Values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int Sets = 0;
  void Install() {
    TimeSliceFileHooks.ReadIndividualCut = [this] { return Values; };
    TimeSliceFileHooks.SetIndividualCut = [this](const std::array<std::int32_t, 10>& v, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) Values[i] = v[i];
      ++Sets;
    };
  }
};

struct TimeSliceFileTest : ::testing::Test {
  TGenerationProject Project;
  void SetUp() override {
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
    TimeSliceFileHooks = TTimeSliceFileHooks{};
  }
  void TearDown() override { TimeSliceFileHooks = TTimeSliceFileHooks{}; }
};

} // namespace

TEST_F(TimeSliceFileTest, WriterGivesTheBytesOfTheLayout) {
  auto& p = TimeSliceParameters;
  p.XStart = 1000, p.XEnd = -2.5, p.YStart = 0, p.YEnd = 500;
  p.XRaster = 0.1f, p.YRaster = 2, p.TimeBegin = 10, p.TimeEnd = 20;
  p.XInterpolation = 2, p.YInterpolation = 50;
  p.SliceCount = 2, p.FileNumber = -10, p.Sorting = 3, p.Summing = 1, p.InterpolationType = 0;
  p.InputScaling = 1;
  ProjectNameInputs.OutputNameInput = "my slices";
  const std::string head = " 1.00000000000000E+0003\r\n-2.50000000000000E+0000\r\n 0.00000000000000E+0000\r\n"
                           " 5.00000000000000E+0002\r\n 1.00000001490116E-0001\r\n 2.00000000000000E+0000\r\n"
                           " 1.00000000000000E+0001\r\n 2.00000000000000E+0001\r\n 2.00000000000000E+0000\r\n"
                           " 5.00000000000000E+0001\r\n2\r\n-10\r\n3\r\n1\r\n0\r\nmy slices\r\n";
  ASSERT_TRUE(WriteTimeSliceParameterFile("", true));
  EXPECT_EQ(Bytes(Project.Dir.file("PARM.TSL")), head);

  // With the 3D window its individual cut and the data scaling follow.
  TIndividualCut cut;
  cut.Install();
  const std::string named = Project.Dir.file("A.tsl");
  ASSERT_TRUE(WriteTimeSliceParameterFile(named, false));
  EXPECT_EQ(Bytes(named), head + "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n 1.00000000000000E+0000\r\n");

  // Round trip.
  const TTimeSliceParameters written = p;
  ResetTimeSliceParameters();
  ProjectNameInputs.OutputNameInput.clear();
  cut.Values = {};
  ReadTimeSliceParameterFile(named, false);
  EXPECT_EQ(p.XStart, written.XStart);
  EXPECT_EQ(p.XEnd, written.XEnd);
  EXPECT_EQ(p.XRaster, written.XRaster);
  EXPECT_EQ(p.FileNumber, -10);
  EXPECT_EQ(p.Sorting, 3);
  EXPECT_EQ(p.Summing, 1);
  EXPECT_EQ(ProjectNameInputs.OutputNameInput, "my slices");
  EXPECT_EQ(cut.Values, (std::array<std::int32_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(TimeSliceFileTest, ShortLongBadAndMissingFiles) {
  auto& p = TimeSliceParameters;
  const std::string sixteen = Project.Dir.file("16.tsl");
  testsupport::WriteText(sixteen, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n1\r\n2\r\n1\r\n\r\n");
  // 16 lines while the window exists: its cut and the data scaling stay.
  TIndividualCut cut;
  cut.Install();
  p.InputScaling = 3;
  ProjectNameInputs.OutputNameInput = "old";
  ReadTimeSliceParameterFile(sixteen, false);
  EXPECT_EQ(p.XStart, 1);
  EXPECT_EQ(p.YInterpolation, 10);
  EXPECT_EQ(p.SliceCount, 11);
  EXPECT_EQ(p.InterpolationType, 1);
  EXPECT_EQ(ProjectNameInputs.OutputNameInput, ""); // an empty line 16
  EXPECT_EQ(cut.Sets, 0);
  EXPECT_EQ(p.InputScaling, 3);

  // 27 lines without the window: 17-27 are ignored.
  const std::string full = Project.Dir.file("27.tsl");
  ASSERT_TRUE(WriteTimeSliceParameterFile(full, false));
  TimeSliceFileHooks = TTimeSliceFileHooks{};
  p.InputScaling = 5;
  ReadTimeSliceParameterFile(full, false);
  EXPECT_EQ(p.InputScaling, 5);

  // A line that is no number stops the reading; the values before it stay.
  ResetTimeSliceParameters();
  const std::string bad = Project.Dir.file("bad.tsl");
  testsupport::WriteText(bad, "7\r\n8\r\nabc\r\n9\r\n");
  ReadTimeSliceParameterFile(bad, false);
  EXPECT_EQ(p.XStart, 7);
  EXPECT_EQ(p.XEnd, 8);
  EXPECT_EQ(p.YStart, 0);
  EXPECT_EQ(p.YEnd, 500);

  // No PARM.TSL: nothing changes.
  ResetTimeSliceParameters();
  ReadTimeSliceParameterFile("", true);
  EXPECT_EQ(p.XEnd, 1000);
  EXPECT_EQ(p.YInterpolation, 50);
}

TEST_F(TimeSliceFileTest, FailedWriteIsReported) {
  // A folder that does not exist: nothing is written, and the user is told.
  const std::string file = Project.Dir.file("NOFOLDER/KEEP.tsl");
  EXPECT_FALSE(WriteTimeSliceParameterFile(file, false));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during writing file " + file);
  EXPECT_FALSE(std::filesystem::exists(file));
}
