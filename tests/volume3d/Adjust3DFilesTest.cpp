/*
 * Runs the adjustment of two 3D files from panel to disk and checks that both end up on one common
 * raster. Most tests write two small synthetic files, put their names into slots 1 and 2 of
 * Volume3DState and let ShowAdjustSelect3DFilesInformations fill the panel with the joined
 * extents. They then change panel fields and call AdjustStartClick, so the names must be set
 * before the first call and the edits made between the two. Results come back through globals and
 * through files in PROCDATA; a refused start must leave that folder empty.
 */
#include "Volume3DFixture.h"

#include "datafile/FileHeader.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/RoutineTable.h"
#include "volume3d/Adjust3DFiles.h"
#include "volume3d/Volume3DOperations.h"

#include <filesystem>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class Adjust3DFiles : public ::testing::Test {
protected:
  // Panel, hooks and volume state are globals that outlive a test, so each one starts by resetting
  // them. PROCDATA has to exist even for the refusal tests, because is_empty throws on a missing
  // folder.
  void SetUp() override {
    ResetVolumeTestGlobals();
    AdjustPanel = TAdjustPanel{};
    AdjustPanel.UpdateTraceheaderCoordinates = false;
    AdjustHooks = TAdjustHooks{};
    StepGlobals = TStepGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    VolumeOperations = TVolumeOperationSettings{};
    std::filesystem::create_directories(dir.path() / "PROCDATA");
    Settings.ProjectDirectory = dir.str();
  }
  // Three lines along x (or, sorted along y, positions along x as lines).
  std::string File(const std::string& name, int positionsX, double startX, bool alongY = false) {
    T3DFile f;
    f.Folder = dir.str();
    f.Name = name;
    f.Samples = 3;
    f.TraceIncrement = f.LineIncrement = 1;
    if (alongY) {
      f.Lines = std::vector<int>(static_cast<std::size_t>(positionsX), 3);
      f.Direction = "Y", f.ConstantDirection = "X";
      f.CrossStart = startX;
      // Sample of ground point (x, y): x·10 + y, whatever the sorting.
      f.Sample = [=](int l, int t, int k) { return static_cast<float>((startX + l) * 10 + t + 100 * k); };
    } else {
      f.Lines = {positionsX, positionsX, positionsX};
      f.ProfileStart = startX;
      f.Sample = [=](int l, int t, int k) { return static_cast<float>((startX + t) * 10 + l + 100 * k); };
    }
    return Write3DFile(f);
  }
  std::string Procdata(const std::string& name) const { return (dir.path() / "PROCDATA" / name).string(); }
  testsupport::TempDir dir;
};

} // namespace

TEST(Adjust3DFileRules, ProposedIncrementAndZeroCells) {
  // The expected proposals split the first argument into whole steps: 50, 30 and 2. As 0.03 does
  // not divide 1.0, the result there is 1/30 and not the requested value.
  EXPECT_DOUBLE_EQ(ProposedRasterIncrement(1.0, 0.02), 0.02);
  EXPECT_DOUBLE_EQ(ProposedRasterIncrement(1.0, 0.03), 1.0 / 30);
  EXPECT_DOUBLE_EQ(ProposedRasterIncrement(0.5, 0.25), 0.25);
  struct TCase {
    int N, Target;
    double From, To, Start, End;
    int Lead, Trail;
  } cases[] = {
      {11, 21, 0, 10, 0, 20, 0, 10},
      {16, 21, 5, 20, 0, 20, 5, 0},
      {10, 10, 0, 9, 0, 9, 0, 0},
      {9, 12, 1.4, 9.4, 0, 11, 1, 2},   // the lead rounds down, the rest is filled
  };
  for (const TCase& c : cases) {
    const TZeroCells z = ZeroCells(c.N, c.Target, c.From, c.To, c.Start, c.End, 1.0);
    EXPECT_EQ(z.Lead, c.Lead) << c.N;
    EXPECT_EQ(z.Trail, c.Trail) << c.N;
    // The trailing cells take up what the rounding of the lead leaves. In the last case the lead
    // of 1.4 becomes 1 and the trail 2, since 9 + 1 + 2 = 12; rounding the end gap of 1.6 down as
    // well would give only 11.
    EXPECT_EQ(c.N + z.Lead + z.Trail, c.Target);
  }
}

TEST_F(Adjust3DFiles, ExtentsAreJoinedAndBothFilesPaddedToThem) {
  Volume3DState.Volume3DFileName[1] = File("AREA.DAT", 11, 0);
  Volume3DState.Volume3DFileName[2] = File("AREB.DAT", 16, 5);
  ShowAdjustSelect3DFilesInformations();
  // This is a reference, not a copy: the start empties XStart, so the extents have to be checked
  // before it.
  const auto& p = AdjustPanel;
  EXPECT_EQ(p.XStart, "0");
  EXPECT_EQ(p.XEnd, "20");
  EXPECT_EQ(p.YStart, "0");
  EXPECT_EQ(p.YEnd, "2");
  EXPECT_EQ(p.RasterIncrement, "1");
  ASSERT_EQ(p.PrimaryFileInfo.size(), 4u);
  EXPECT_EQ(p.PrimaryFileInfo[1], "xmin: 0 / xmax: 10");
  EXPECT_EQ(p.SecondaryFileInfo[1], "xmin: 5 / xmax: 20");
  EXPECT_EQ(p.SecondaryFileInfo[3], "xincr: 1 / yincr: 1");

  // The label becomes the extension of the written files, 8 giving .08T.
  AdjustPanel.ProcessingLabel = 8;
  bool checked = false, processing = false;
  AdjustHooks.SecondFileChecked = [&](bool c) { checked = c; };
  AdjustHooks.Apply3DProcessing = [&] { processing = true; };
  AdjustStartClick();
  ASSERT_EQ(Volume3DState.Volume3DFileName[1], Procdata("AREA.08T")) << Dialogs::LastText();
  ASSERT_EQ(Volume3DState.Volume3DFileName[2], Procdata("AREB.08T"));
  for (const auto& [name, start] : {std::pair{"AREA.08T", 0}, std::pair{"AREB.08T", 5}}) {
    const auto traces = testsupport::ReadSyntheticProfile(Procdata(name), true);
    // 3 lines of 21 positions, x 0 to 20.
    ASSERT_EQ(traces.size(), 63u) << name;
    const int end = start == 0 ? 10 : 20;
    for (int l = 1; l <= 3; ++l)
      for (int x = 0; x <= 20; ++x) {
        const auto& t = traces[static_cast<std::size_t>((l - 1) * 21 + x)];
        EXPECT_EQ(t.Header.EnsembleNumber, l);
        const float expected = x >= start && x <= end ? static_cast<float>((x + 1) * 10 + l + 100) : 0.0f;
        EXPECT_EQ(t.Samples[1], expected) << name << " line " << l << " x " << x;
      }
    EXPECT_EQ(Header.ProfileDirection, "X");
  }
  // Both in memory on one raster; the second view on, the dialog called.
  EXPECT_EQ(Volume3DState.Volume3D.N1(), 21);
  EXPECT_EQ(Volume3DState.Volume3DWork.N1(), 21);
  // Position 21 is x 20, which only the second file covers, so the value 313 shows that its data
  // are in the work volume.
  EXPECT_EQ(Volume3DState.Volume3DWork[21][3][1], 21 * 10 + 3 + 100);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(processing);
  EXPECT_EQ(AdjustPanel.Status.Lines().back(), "data are loaded into RAM");
  EXPECT_FALSE(AdjustPanel.Visible);
  EXPECT_EQ(AdjustPanel.XStart, "");
}

TEST_F(Adjust3DFiles, TheWrittenFilesCarryTheWindowsAxisTitles) {
  Volume3DState.Volume3DFileName[1] = File("AREA.DAT", 11, 0);
  Volume3DState.Volume3DFileName[2] = File("AREB.DAT", 16, 5);
  ShowAdjustSelect3DFilesInformations();
  AdjustPanel.ProcessingLabel = 8;
  // The titles of the volume the window read last, not those of the files.
  Volume3DState.Volume3DXAxisName = "distance [m]";
  Volume3DState.Volume3DYAxisName = "time [ns]";
  AdjustStartClick();
  for (const char* name : {"AREA.08T", "AREB.08T"}) {
    // The read takes no path; it finds the file through the names in the global Header and
    // overwrites that header's fields.
    Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(Procdata(name));
    ReadFileHeaderRecord(1, 0, 0);
    ASSERT_FALSE(Header.HeaderReadFailed) << name;
    EXPECT_EQ(Header.XAxisName, "distance [m]") << name;
    EXPECT_EQ(Header.YAxisName, "time [ns]") << name;
  }
}

TEST_F(Adjust3DFiles, SecondFileOfOtherSortingIsResorted) {
  Volume3DState.Volume3DFileName[1] = File("AREA.DAT", 11, 0);
  // 16 lines of 3 traces along y, which must come out as 3 lines of 21 traces along x.
  Volume3DState.Volume3DFileName[2] = File("CROSS.DAT", 16, 5, true);
  ShowAdjustSelect3DFilesInformations();
  EXPECT_EQ(AdjustPanel.XEnd, "20");
  AdjustPanel.ProcessingLabel = 9;
  AdjustStartClick();
  ASSERT_EQ(Volume3DState.Volume3DFileName[2], Procdata("CROSS.09T")) << Dialogs::LastText();
  Header.ParameterFileName = ParameterFileNameOf(Procdata("CROSS.09T"));
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_EQ(Header.ProfileDirection, "X");
  const auto traces = testsupport::ReadSyntheticProfile(Procdata("CROSS.09T"), true);
  ASSERT_EQ(traces.size(), 63u);
  // x 7 of line 2 (y 2): ground point (7, 2) of the first file's layout.
  EXPECT_EQ(traces[21 + 7].Samples[1], (7 + 1) * 10 + 2 + 100);
  // x 2 lies before the second file's start at 5, so this trace is padding.
  EXPECT_EQ(traces[21 + 2].Samples[1], 0.0f);
  // The first file keeps its sorting and is not rewritten by a flip.
  Header.ParameterFileName = ParameterFileNameOf(Procdata("AREA.09T"));
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_EQ(Header.ProfileDirection, "X");
  bool flipped = false;
  // Each header read replaces the last, so the flow searched here is that of AREA.09T.
  for (const auto& step : Header.ProcessingFlow) flipped = flipped || StepRecordName(step) == "flipXYSorting_3D";
  EXPECT_FALSE(flipped);
}

TEST_F(Adjust3DFiles, IncrementThatIsNoDivisorOfTheLineIncrementIsRefused) {
  Volume3DState.Volume3DFileName[1] = File("AREA.DAT", 11, 0);
  Volume3DState.Volume3DFileName[2] = File("AREB.DAT", 16, 5);
  ShowAdjustSelect3DFilesInformations();
  // A line increment of 1 holds 3.33 steps of 0.3, not a whole number.
  AdjustPanel.RasterIncrement = "0.3";
  AdjustStartClick();
  EXPECT_EQ(Dialogs::LastText(), kIncrementNotMultipleMessage);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "PROCDATA"));
  // The slot still names the source file, as a refused start must not switch to an output.
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], dir.file("AREA.DAT"));
}

TEST_F(Adjust3DFiles, ExpansionWithoutItsStepIsRefusedBeforeWriting) {
  const auto row = FindFilterDispatchRow("expand 3D-file");
  // The row is tested first because an unknown step name yields none to take the routine from.
  if (row && FindTwoDRoutine(row->Routine)) GTEST_SKIP() << "\"expand 3D-file\" is available";
  Volume3DState.Volume3DFileName[1] = File("AREA.DAT", 11, 0);
  Volume3DState.Volume3DFileName[2] = File("AREB.DAT", 16, 5);
  ShowAdjustSelect3DFilesInformations();
  // 0.5 divides the increment of 1, so it passes the check that stops 0.3 and the start gets as
  // far as needing the expansion step.
  AdjustPanel.RasterIncrement = "0.5";
  AdjustStartClick();
  EXPECT_NE(Dialogs::LastText().find("\"expand 3D-file\""), std::string::npos) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "PROCDATA"));
}
