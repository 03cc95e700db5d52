// The CMP mode on a real radar CMP (PulseEkko CMP.DT1 of the shared
// samples, imported into the project): entering the mode, sorting into CMP
// and offset ensembles, showing them and leaving again leave the imported
// line's bytes as they were; only the index file and the sorted copy are
// written. Skipped when the sample is absent.
#include "ImportProject.h"
#include "WindowTestFixture.h"

#include "exchange/ImportConversion.h"
#include "geometry/CmpGeometry.h"
#include "platform/Dialogs.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

// Appended directly to the samples directory, hence the leading slash.
constexpr const char* kFolder = "/dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR";

// A file that cannot be opened gives an empty string, so two missing files would compare equal;
// the test therefore first asserts that the line's bytes are not empty.
std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Paths are relative to dir and directories are left out, so two calls can be compared to find the
// files that were added.
std::set<std::string> ProjectFiles(const std::filesystem::path& dir) {
  std::set<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.insert(std::filesystem::relative(e.path(), dir).string());
  return files;
}

class CmpRealLineTest : public window2dtest::WindowProjectTest {
protected:
  void TearDown() override {
    // The window goes first, while the globals it works with are still filled. After a skip or an
    // early failure the pointer is null or already reset, which is harmless.
    window.reset();
    CmpPanel = TCmpPanelGlobals{};
    CmpGeometry = TCmpGeometry{};
    window2dtest::ResetWindowGlobals();
  }
  // Converts the sample without the import window by filling the globals it runs on. Returns the
  // first .DAT file found in ROHDATA, which is the imported line as long as the project holds no
  // other, or an empty string when there is none.
  std::string Import(const std::string& folder) {
    importtest::ResetImportProject(project.dir.path());
    Settings.ImportDirectory = folder;
    Settings.ImportFormatName = "PULSEEKKO";
    Header.DataFormatCode = 2;
    ConversionRun.Dialog.ReadTraceHeader = true;
    ImportSettings.MultiFileList = {"CMP.DT1"};
    ImportSettings.MultiFileCount = 1;
    bool failed = false;
    ConvertInputFiles(true, kImportMaxTraces, failed, 5);
    ConversionRun.InputFile.Close();
    EXPECT_FALSE(failed) << platform::Dialogs::LastText();
    for (const auto& e : std::filesystem::directory_iterator(project.dir.path() / "ROHDATA"))
      if (e.path().extension() == ".DAT") return e.path().string();
    return "";
  }
  void Click(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    // A point near the left edge hits the indicator of a check box or radio button even where the
    // widget is wider than its text and the centre would miss.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    QCoreApplication::processEvents();
  }
  // An unknown name, or one that is not a button, gives null and fails in the other overload.
  void Click(const char* name) { Click(window->findChild<QAbstractButton*>(name)); }
  std::unique_ptr<TDataAnalysis> window;
};

} // namespace

TEST_F(CmpRealLineTest, SortingAndShowingLeaveTheImportedLineUnchanged) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty() || !std::filesystem::exists(samples + kFolder + "/CMP.DT1"))
    GTEST_SKIP() << "no sample CMP.DT1 (set KORVEX_SAMPLES or provide ../shared/samples)";
  const std::string line = Import(samples + kFolder);
  ASSERT_FALSE(line.empty());
  const std::string parameter = ParameterFileNameOf(line);
  const std::string lineBytes = Bytes(line), parameterBytes = Bytes(parameter);
  ASSERT_FALSE(lineBytes.empty());
  // Taken after the import and before the window exists, so the import's own files do not count as
  // added.
  const std::set<std::string> before = ProjectFiles(project.dir.path());

  window = std::make_unique<TDataAnalysis>();
  window->show();
  window->resize(1600, 1000);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  window2dtest::ChooseFiles({line});
  window->rohdata1->trigger();
  ASSERT_EQ(Header.DataFileNames[1], line);
  // Cleared once the line is loaded, so the CMP mode starts from default settings and has to build
  // its geometry itself.
  CmpPanel = TCmpPanelGlobals{};
  CmpGeometry = TCmpGeometry{};

  platform::Dialogs::Reset();
  Click("SpeedCMPProcessing");
  ASSERT_TRUE(window->SpeedCMPProcessing->isChecked()) << platform::Dialogs::LastText();
  // One geometry entry for each trace of the line.
  EXPECT_EQ(CmpGeometry.Count(), Header.TraceCount);
  for (const char* sorting : {"CMPSortingGroup_0", "CMPSortingGroup_3"}) {
    Click(sorting);
    Click("ShowCMP");
    Click("CMPNext");
    Click("CMPPrevious");
  }
  // The geometry tab and its views read a copy too.
  QTabBar* tabs = window->TabControl2;
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QCoreApplication::processEvents();
  Click("ShowCMPGeometry_1");
  Click("ShowCMPGeometry_0");
  // The same button switches the mode off again.
  Click("SpeedCMPProcessing");
  EXPECT_FALSE(window->SpeedCMPProcessing->isChecked());
  EXPECT_EQ(Header.DataFileNames[1], line);
  // Destroyed before the comparison, so that whatever closing the window might write is included.
  window.reset();

  EXPECT_EQ(Bytes(line), lineBytes);
  EXPECT_EQ(Bytes(parameter), parameterBytes);
  std::set<std::string> added;
  for (const std::string& f : ProjectFiles(project.dir.path()))
    if (!before.count(f)) added.insert(std::filesystem::path(f).filename().string());
  // Index files end in .IN1 and the sorted copy is named DUMMYDAT with some extension; a new file
  // of another name fails.
  for (const std::string& f : added)
    EXPECT_TRUE(f.ends_with(".IN1") || f.rfind("DUMMYDAT.", 0) == 0) << f;
  // Without an index file the loop above could pass on an empty set, with nothing sorted at all.
  EXPECT_TRUE(std::any_of(added.begin(), added.end(), [](const std::string& f) { return f.ends_with(".IN1"); }));
}
