// The compact layout's "load" as a user walks it: every load becomes the one
// working profile in ROHDATA, named after the program, whichever road it
// took (an instrument file through the import, a Korvex line as a copy),
// and a seismic line keeps its own time unit in the panel and on the axis.
#include "CompactLoad.h"
#include "ImportFixture.h"
#include "WindowTestFixture.h"
#include "exchange/SegyBytes.h"

#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The names in folder that equal name apart from case.
std::vector<std::string> NamesLike(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (Lower(e.path().filename().string()) == Lower(name)) found.push_back(e.path().filename().string());
  return found;
}

// What the panel showed when it came up.
struct TPanelSeen {
  std::string TimeUnit;
  std::vector<std::string> TimeCutLabels;
};

class CompactWorkingProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvex2DLite");
    CreateStartupWindows();
    Settings.CompactLayout = true;
    Settings.ProgramDataDirectory = env->Program();
    Settings.ProjectDirectory = env->Program();
    CreateProjectSubdirectories(Settings.ProjectDirectory);
    Window().show();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  std::string Rohdata() const { return ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"); }

  // "load"; what the panel shows when it comes up.
  TPanelSeen Load(const std::string& file, int filter) {
    TPanelSeen seen;
    compacttest::Load(Window(), file, filter, [&seen](TKorvexw2DLiteGeometry_Processing& panel) {
      seen.TimeUnit = panel.findChild<QComboBox*>("TimeDimBox")->currentText().toStdString();
      for (QLabel* l : panel.findChild<QWidget*>("TimeCutPanel")->findChildren<QLabel*>())
        if (!l->text().isEmpty()) seen.TimeCutLabels.push_back(l->text().toStdString());
    });
    return seen;
  }

  std::unique_ptr<testsupport::ShellEnvironment> env;
  testsupport::TempDir input;
};

TEST_F(CompactWorkingProfileTest, EveryLoadReplacesTheOneWorkingProfile) {
  importtest::Bytes dzt = importtest::DztHeader(128, 16, 1);
  importtest::Append(dzt, importtest::DztScans16(40, 128));
  const std::string radar = input.file("LINE17.DZT");
  testsupport::WriteAllBytes(radar, dzt);
  const std::string korvex =
      window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), "LINE7.03T");

  const struct {
    const std::string& File;
    int Filter;
    std::size_t Traces;
  } loads[] = {{korvex, 10, 10}, {radar, 4, 40}, {korvex, 10, 10}};
  for (const auto& load : loads) {
    SCOPED_TRACE(load.File);
    Dialogs::Reset();
    const TPanelSeen seen = Load(load.File, load.Filter);
    // A radar line's time cut asks for ns; a Korvex line brings no panel.
    if (load.Filter != 10) EXPECT_EQ(seen.TimeCutLabels, std::vector<std::string>{"max range [ns]:"});
    // One working profile and one header, whatever the road.
    const std::vector<std::string> data = NamesLike(Rohdata(), "KORVEX2DLITE.DAT");
    const std::vector<std::string> header = NamesLike(Rohdata(), "KORVEX2DLITE.PAR");
    ASSERT_EQ(data.size(), 1u) << ::testing::PrintToString(data);
    ASSERT_EQ(header.size(), 1u) << ::testing::PrintToString(header);
    EXPECT_EQ(data.front(), "KORVEX2DLITE.DAT");
    EXPECT_EQ(header.front(), "KORVEX2DLITE.PAR");
    // The window works on that file, spelled as it is, holding this load.
    EXPECT_EQ(ProjectTree.GeneratedDataFileName, platform::JoinPath(Rohdata(), data.front()));
    EXPECT_EQ(testsupport::ReadSyntheticProfile(platform::JoinPath(Rohdata(), data.front()), true).size(),
              load.Traces);
  }
}

// A SEG-Y line of 2 ms samples: the panel offers its unit, the time cut
// asks for its range in that unit, and after "apply/close" the line and its
// axis title still say ms; also when a radar line (ns) was loaded first and
// its panel closed, and when the program came up through its main window.
TEST_F(CompactWorkingProfileTest, ASeismicLineKeepsItsTimeUnitInThePanelAndOnTheAxis) {
  segytest::SegyFile f(true);
  f.Text({});
  f.Binary(2000, 50, 5);
  for (int t = 1; t <= 12; ++t)
    f.Trace({{115, 50}, {117, 2000}}, {{1, t}, {37, 5 * t}}, segytest::Bytes(50 * 4, 0));
  const std::string segy = input.file("LINE.SGY");
  testsupport::WriteAllBytes(segy, f.bytes);
  importtest::Bytes dzt = importtest::DztHeader(128, 16, 1);
  importtest::Append(dzt, importtest::DztScans16(40, 128));
  const std::string radar = input.file("LINE17.DZT");
  testsupport::WriteAllBytes(radar, dzt);

  for (const bool radarFirst : {false, true}) {
    SCOPED_TRACE(radarFirst ? "after a radar line" : "first load");
    TPanelSeen seen;
    std::string drawnTitle;
    Dialogs::QueueModal("DataAnalysis", [&] {
      Windows.DataAnalysis->show();
      if (radarFirst) Load(radar, 4);
      seen = Load(segy, 1);
      drawnTitle = Header.YAxisName;
      return static_cast<int>(platform::mrCancel);
    });
    Windows.KorvexWin->FormActivate();
    ASSERT_FALSE(Header.DataFileNames[1].empty()) << Dialogs::LastText();
    EXPECT_EQ(seen.TimeUnit, "ms");
    EXPECT_EQ(seen.TimeCutLabels, std::vector<std::string>{"max range [ms]:"});
    EXPECT_EQ(drawnTitle, "TIME [ms]");
    LoadFileHeaderOfSlot(1);
    EXPECT_EQ(Header.TimeDimension, "ms");
    EXPECT_EQ(Header.YAxisName, "TIME [ms]");
    EXPECT_FLOAT_EQ(Header.TimeIncrement, 2.0f);
    EXPECT_EQ(Header.SamplesPerTrace, 50);
    EXPECT_EQ(Header.TraceCount, 12);
  }
}

} // namespace
