// The live GPS synchronisation as a user works it: "GPS" shows the panel,
// port 1 points at a pseudo-terminal, "activate synchronization" starts it,
// and a recorded receiver track written fix by fix into the other end
// scrolls box 1 to the nearest trace of a line laid along that track.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "geometry/GpsSynchronization.h"
#include "model/DeviceSettings.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <pty.h>
#include <sstream>
#include <unistd.h>

namespace {

using window2dtest::ChooseFiles;

// The bursts of a recorded track: each fix starts with its ZDA sentence.
std::vector<std::string> Bursts(const std::string& file, std::size_t count) {
  std::ifstream in(file);
  std::vector<std::string> bursts;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("$GPZDA", 0) == 0) {
      if (bursts.size() == count) break;
      bursts.emplace_back();
    }
    if (!bursts.empty()) bursts.back() += line + "\r\n";
  }
  return bursts;
}

class DataAnalysisGpsTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    window = std::make_unique<TDataAnalysis>();
    window->resize(600, 500);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    window2dtest::ResetWindowGlobals();
    Settings = TSettings{};
  }
  void LoadLine(const std::vector<std::pair<double, double>>& positions, int traces) {
    window2dtest::TLine line;
    line.Traces = traces;
    line.Trace = [positions](int t, TTraceHeaderRecord& h) {
      const auto k = static_cast<std::size_t>(t - 1);
      h.ReceiverX = k < positions.size() ? positions[k].first : 0.0;
      h.ReceiverY = k < positions.size() ? positions[k].second : 0.0;
    };
    ChooseFiles({Raw("TRACK.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
  }
  void OpenPanel() {
    QTest::mouseClick(window->findChild<QToolButton*>("SpeedGPSCom"), Qt::LeftButton);
    ASSERT_TRUE(window->findChild<QWidget*>("GPSSynchronizationPanel")->isVisible());
  }
  QToolButton* Activate() {
    return window->findChild<QWidget*>("GPSSynchronizationPanel")->findChild<QToolButton*>("ActivatePort");
  }
  void PointPort1AtPty() {
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    DeviceSettings.COM1 = name;
  }
  std::unique_ptr<TDataAnalysis> window;
  int master = -1, slave = -1;
};

TEST_F(DataAnalysisGpsTest, ButtonAndMenuItemShowAndHideThePanel) {
  OpenPanel();
  EXPECT_TRUE(window->findChild<QAction*>("GpsComSynchronization")->isChecked());
  window->findChild<QAction*>("GpsComSynchronization")->trigger();
  EXPECT_FALSE(window->findChild<QWidget*>("GPSSynchronizationPanel")->isVisible());
  EXPECT_FALSE(window->findChild<QToolButton*>("SpeedGPSCom")->isChecked());
  auto* scroll =
      window->findChild<QWidget*>("GPSSynchronizationPanel")->findChild<QComboBox*>("GPSComScroll");
  auto* delay =
      window->findChild<QWidget*>("GPSSynchronizationPanel")->findChild<QSpinBox*>("GPSComScrollDelay");
  EXPECT_FALSE(delay->isEnabled());
  for (const auto& [index, ms] : std::vector<std::pair<int, int>>{{1, 350}, {2, 233}, {3, 175}}) {
    scroll->setCurrentIndex(index);
    emit scroll->activated(index);
    EXPECT_TRUE(delay->isEnabled());
    EXPECT_EQ(delay->value(), ms);
  }
  scroll->setCurrentIndex(0);
  emit scroll->activated(0);
  EXPECT_FALSE(delay->isEnabled());
}

TEST_F(DataAnalysisGpsTest, APortThatDoesNotOpenIsReportedAndNothingStarts) {
  LoadLine({{1, 1}}, 10);
  DeviceSettings.COM1 = project.dir.file("no-such-port");
  OpenPanel();
  QTest::mouseClick(Activate(), Qt::LeftButton);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during opening com port " + project.dir.file("no-such-port"));
  EXPECT_FALSE(Activate()->isChecked());
  EXPECT_FALSE(GpsSynchronization.ActivatePortDown);
}

TEST_F(DataAnalysisGpsTest, WithoutLineOrZoneTheCoordinatesAreNotRead) {
  PointPort1AtPty();
  OpenPanel();
  QTest::mouseClick(Activate(), Qt::LeftButton);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading gps coordinates");
  EXPECT_FALSE(Activate()->isChecked());
  LoadLine({{1, 1}}, 10);
  platform::Dialogs::Reset();
  platform::Dialogs::EnableTestMode();
  window->findChild<QWidget*>("GPSSynchronizationPanel")
      ->findChild<QCheckBox*>("GPSSynchronizationUtmToDegreeConversion")
      ->setChecked(true);
  QTest::mouseClick(Activate(), Qt::LeftButton);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 2u);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Text, "no valid UTM-zone chosen");
  EXPECT_EQ(platform::Dialogs::Shown()[1].Text, "error during reading gps coordinates");
  EXPECT_FALSE(Activate()->isChecked());
}

TEST_F(DataAnalysisGpsTest, LoadingANewLineStopsTheSynchronisation) {
  LoadLine({{1, 1}}, 10);
  PointPort1AtPty();
  OpenPanel();
  QTest::mouseClick(Activate(), Qt::LeftButton);
  ASSERT_TRUE(Activate()->isChecked());
  LoadLine({{2, 2}}, 10);
  EXPECT_FALSE(Activate()->isChecked());
  EXPECT_FALSE(GpsSynchronization.ActivatePortDown);
  // Fixes sent after the stop move nothing.
  const std::string fix =
      "$GPGGA,032908.379,4231.8291,N,08807.3033,W,1,05,1.6,209.8,M,-34.2,M,0.0,0000*46\r\n";
  ASSERT_GT(write(master, fix.data(), fix.size()), 0);
  QTest::qWait(200);
  EXPECT_FALSE(window->findChild<QLabel*>("WorkingInfo")->text().contains("trace:"));
}

} // namespace
