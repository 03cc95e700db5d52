// The save of polarisation angle and linearity of a three-component line:
// one trace per station, the header source by plane, and a failure that
// leaves no output behind and the earlier outputs as they were.
#include "analysis2d/ThreeComponentSave.h"

#include "WindowTestFixture.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "model/PlotWindowState.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using window2dtest::TLine;

// Stations of components x, y, z: x and y move together (plane "xy": 45
// degrees, straight), z is independent.
TLine ThreeComponentLine(int traces) {
  // Sixteen samples at an increment of 1 keep the line small; a test varies just the number of
  // traces.
  TLine line;
  line.FormatCode = 3;
  line.Traces = traces;
  line.Samples = 16;
  line.TimeIncrement = 1;
  // The component number runs 1, 2, 3 and starts again: trace 4 gives (4 - 1) % 3 + 1 = 1, the
  // first component of station 2.
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.FieldRecordNumber = (t - 1) % 3 + 1; };
  line.Sample = [](int t, int i) {
    // The integer division makes the factor the station number, so traces 4 and 5 both get factor
    // 2 and equal samples. Equal x and y are what give 45 degrees in every station, however large
    // the amplitude.
    const float wave = std::sin(0.7f * static_cast<float>(i)) * static_cast<float>(1 + (t - 1) / 3);
    return (t - 1) % 3 == 2 ? std::cos(1.3f * static_cast<float>(i)) : wave;
  };
  return line;
}

class ThreeComponentSave : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    PlotWindowState = TPlotWindowState{};
    // With the increment of 1 this window spans several samples, but stays well inside the 16 of a
    // trace.
    PlotWindowState.ThreeCompAnalysisWindow = 4;
  }
  // Raw puts the header globals back after writing, so the line has to be entered in slot 1 here.
  // The tests later expect the globals to describe that slot again.
  std::string Primary(int traces) {
    file = Raw("LINE3C.DAT", ThreeComponentLine(traces));
    Header.DataFileNames[1] = file;
    return file;
  }
  std::string Rohdata(const std::string& name) const { return project.dir.file("ROHDATA/" + name); }
  // A name containing ".~" counts as a temporary output. Tests expect this list to be empty after
  // a save, whether it succeeded or failed.
  std::vector<std::string> ScratchFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(project.dir.file("ROHDATA")))
      if (e.path().filename().string().find(".~") != std::string::npos) names.push_back(e.path().string());
    return names;
  }
  std::string file;
};

} // namespace

TEST_F(ThreeComponentSave, ThreeHundredTracesGiveTwoProfilesOfAHundredStations) {
  Primary(300);
  ASSERT_TRUE(SaveThreeComponentPolarisation(file)) << platform::Dialogs::LastText();
  // This has to be checked before the outputs are read, because reading a profile below loads that
  // profile's header into the same globals.
  EXPECT_EQ(Header.TraceCount, 300); // the header globals describe the primary profile again
  for (const char* name : {"LINE3C_ang.dat", "LINE3C_lin.dat"}) {
    const auto traces = testsupport::ReadSyntheticProfile(Rohdata(name), true);
    ASSERT_EQ(traces.size(), 100u) << name;
    EXPECT_EQ(Header.TraceCount, 100) << name;
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 3.0f) << name;
    EXPECT_EQ(Header.PlotMode, "Pointmode") << name;
    // In plane "xy" the first trace of a station supplies the header: station index 0 gives trace
    // 1, index 99 gives trace 298.
    for (std::size_t s = 0; s < traces.size(); ++s)
      EXPECT_EQ(traces[s].Header.TraceNumber, static_cast<std::int32_t>(3 * s + 1)) << name;
  }
  const auto angle = testsupport::ReadSyntheticProfile(Rohdata("LINE3C_ang.dat"), true);
  const auto linearity = testsupport::ReadSyntheticProfile(Rohdata("LINE3C_lin.dat"), true);
  // A direction repeats after 180 degrees, so 45 and 225 both pass: fmod(225, 180) = 45. Station
  // index 7 has factor 8, which must not affect the angle.
  EXPECT_NEAR(std::fmod(angle[7].Samples[5], 180.0f), 45, 1e-3);
  EXPECT_NEAR(linearity[7].Samples[5], 100, 1e-3);
  EXPECT_TRUE(ScratchFiles().empty());
}

TEST_F(ThreeComponentSave, PlaneYzTakesTheSecondTraceOfEachStation) {
  Primary(9);
  // Plane "yz" has no x component, so the header comes from the y trace: numbers 2, 5 and 8 for
  // the nine traces.
  PlotWindowState.ThreeCompPlanes = 2;
  ASSERT_TRUE(SaveThreeComponentPolarisation(file)) << platform::Dialogs::LastText();
  const auto traces = testsupport::ReadSyntheticProfile(Rohdata("LINE3C_ang.dat"), true);
  ASSERT_EQ(traces.size(), 3u);
  for (std::size_t s = 0; s < traces.size(); ++s) {
    EXPECT_EQ(traces[s].Header.TraceNumber, static_cast<std::int32_t>(3 * s + 2));
    EXPECT_EQ(traces[s].Header.FieldRecordNumber, 2);
  }
}

TEST_F(ThreeComponentSave, IncompleteStationsAreNotWritten) {
  Primary(8); // two whole stations and two traces of a third
  ASSERT_TRUE(SaveThreeComponentPolarisation(file)) << platform::Dialogs::LastText();
  EXPECT_EQ(testsupport::ReadSyntheticProfile(Rohdata("LINE3C_lin.dat"), true).size(), 2u);
  EXPECT_EQ(Header.TraceCount, 2);
}

TEST_F(ThreeComponentSave, AFailedReadLeavesNoOutputAndKeepsEarlierOnes) {
  Primary(30);
  // Earlier outputs of another run stay as they were.
  testsupport::WriteText(Rohdata("LINE3C_ang.dat"), "earlier angles");
  // A profile is a data file plus a parameter file, so both get earlier contents that the failed
  // save has to preserve.
  testsupport::WriteText(Rohdata("LINE3C_ang.PAR"), "earlier parameters");
  // The data file loses its last stations: the parameter file still counts 30.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
  // Clears earlier messages, so that the text checked below can only come from this save.
  platform::Dialogs::Reset();
  EXPECT_FALSE(SaveThreeComponentPolarisation(file));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading inputdatafile " + file);
  // The comparison is by length: 14 bytes here and 18 for the parameter file. A profile written
  // over them would be far longer.
  EXPECT_EQ(testsupport::ReadAllBytes(Rohdata("LINE3C_ang.dat")).size(),
            std::string("earlier angles").size());
  EXPECT_EQ(testsupport::ReadAllBytes(Rohdata("LINE3C_ang.PAR")).size(),
            std::string("earlier parameters").size());
  // The linearity had no earlier output, so here a failure must leave neither of the two files.
  EXPECT_FALSE(std::filesystem::exists(Rohdata("LINE3C_lin.dat")));
  EXPECT_FALSE(std::filesystem::exists(Rohdata("LINE3C_lin.PAR")));
  EXPECT_TRUE(ScratchFiles().empty());
  // The count comes from the parameter file, so it is still 30 although the data file was cut in
  // half.
  EXPECT_EQ(Header.TraceCount, 30);
}

TEST_F(ThreeComponentSave, MissingInputAndPlaneXyzWriteNothing) {
  Primary(6);
  // Value 3 is the plane "xyz", which is refused although the input is present and whole.
  PlotWindowState.ThreeCompPlanes = 3;
  EXPECT_FALSE(SaveThreeComponentPolarisation(file));
  EXPECT_FALSE(std::filesystem::exists(Rohdata("LINE3C_ang.dat")));
  // Back to a plane that can be saved, so that the missing file is the sole cause of the second
  // failure.
  PlotWindowState.ThreeCompPlanes = 0;
  std::filesystem::remove(file);
  platform::Dialogs::Reset();
  EXPECT_FALSE(SaveThreeComponentPolarisation(file));
  EXPECT_NE(platform::Dialogs::LastText().find("during opening inputdatafile " + file), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Rohdata("LINE3C_ang.dat")));
  EXPECT_TRUE(ScratchFiles().empty());
}

TEST(ThreeComponentPanelText, AnalysisWindowIsReadTolerantly) {
  PlotWindowState = TPlotWindowState{};
  ThreeCompConvertTextToInput("2.5");
  EXPECT_FLOAT_EQ(PlotWindowState.ThreeCompAnalysisWindow, 2.5f);
  // These texts occur while a number is still being typed, so they keep the last value instead of
  // raising an error.
  for (const char* kept : {"", "-", ".", ","}) {
    ThreeCompConvertTextToInput(kept);
    EXPECT_FLOAT_EQ(PlotWindowState.ThreeCompAnalysisWindow, 2.5f) << kept;
  }
  EXPECT_THROW(ThreeCompConvertTextToInput("abc"), EConvertError);
  // The value is still 2.5 after the exception, so a failed conversion does not touch the stored
  // window.
  EXPECT_EQ(ThreeCompEnableOrDisableOptions(), "2.5");
  // One third has no exact decimal form; the text is expected with seven significant digits.
  PlotWindowState.ThreeCompAnalysisWindow = 1.0f / 3.0f;
  EXPECT_EQ(ThreeCompEnableOrDisableOptions(), "0.3333333");
}
