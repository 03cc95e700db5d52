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
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "geometry/LineMap.h"
#include "support/TempDir.h"
#include "windows/geometry/IntChoiceForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// The GGA fix of a burst: its time field and its position in degrees
// (south and west negative); empty time when the burst has none.
struct TFix {
  std::string Time;
  double Latitude = 0, Longitude = 0;
};

double Degrees(const std::string& field, const std::string& hemisphere, int degreeDigits) {
  const double degrees = std::stod(field.substr(0, static_cast<std::size_t>(degreeDigits)));
  const double minutes = std::stod(field.substr(static_cast<std::size_t>(degreeDigits)));
  const double value = degrees + minutes / 60;
  return hemisphere == "S" || hemisphere == "W" ? -value : value;
}

TFix FixOf(const std::string& burst) {
  std::istringstream lines(burst);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("$GPGGA,", 0) != 0) continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string item; std::getline(fields, item, ',');)
      f.push_back(item);
    if (f.size() < 6 || f[2].empty() || f[4].empty()) continue;
    return {f[1], Degrees(f[2], f[3], 2), Degrees(f[4], f[5], 3)};
  }
  return {};
}

// The track of the GPSBabel samples, or empty when the samples are absent.
std::string SampleTrack() {
  const std::string dir = testsupport::SamplesDirectory();
  const std::string file = dir + "/nmea/GPSBabel+gpsbabel/track/nmea";
  return !dir.empty() && std::filesystem::exists(file) ? file : std::string();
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
    // The line map this window opened would stay on screen under the
    // mouse of the tests that follow.
    delete Windows.IntChoiceForm.data();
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
  // Lays a line along the first fixes of the track, one trace per fix,
  // zooms in so the window scrolls, starts the synchronisation with the
  // line map showing the line, and writes the fixes one by one. After each
  // the trace taken, the scroll position and the mark on the line map are
  // checked; returns the trace taken per fix.
  std::vector<int> FeedTrack(const std::string& track, std::size_t count) {
    std::vector<int> taken;
    bursts = Bursts(track, count);
    for (const std::string& b : bursts)
      fixes.push_back(FixOf(b));
    std::vector<std::pair<double, double>> positions;
    for (const TFix& f : fixes)
      positions.emplace_back(f.Latitude, f.Longitude);
    // Traces beyond the track lie at (0, 0), far from every fix; 200 traces
    // zoomed in make the window scroll.
    LoadLine(positions, 200);
    const auto& d = DisplayWindows;
    // Zoomed in by a rubber rectangle over a quarter of the width, the
    // window scrolls.
    window->ManualZoom1->trigger();
    const int left = d.AxisMarginLeft, top = d.AxisMarginTop;
    const int width = DataAnalysisBox(1).Image->Width() - left - d.AxisMarginRight;
    const int height = DataAnalysisBox(1).Image->Height() - top - d.AxisMarginBottom;
    QWidget* box = window->Images[1];
    const QPoint from(left, top), to(left + width / 4, top + height - 2);
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(box, (from + to) / 2);
    QTest::mouseMove(box, to);
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_GT(d.WindowHorScrollStep[1], 0);
    window->profileline1->trigger();
    TIntChoiceForm* map = Windows.IntChoiceForm;
    EXPECT_TRUE(map && map->isVisible());
    PointPort1AtPty();
    OpenPanel();
    auto* delay = window->findChild<QWidget*>("GPSSynchronizationPanel")->findChild<QSpinBox*>("GPSComDelay");
    delay->selectAll();
    QTest::keyClicks(delay, "30");
    QTest::keyClick(delay, Qt::Key_Enter);
    EXPECT_EQ(delay->value(), 30);
    QTest::mouseClick(Activate(), Qt::LeftButton);
    EXPECT_TRUE(Activate()->isChecked()) << platform::Dialogs::LastText();
    auto* info = window->findChild<QLabel*>("WorkingInfo");
    for (std::size_t k = 0; k < bursts.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(write(master, bursts[k].data(), bursts[k].size()), static_cast<ssize_t>(bursts[k].size()));
      const std::string zda = bursts[k].substr(0, bursts[k].find('\r'));
      for (int wait = 0; wait < 100 && !info->text().contains(QString::fromStdString(zda)); ++wait)
        QTest::qWait(20);
      EXPECT_TRUE(info->text().contains(QString::fromStdString(zda)));
      // Equal positions: the first of their traces.
      const auto first = std::find(positions.begin(), positions.end(), positions[k]) - positions.begin();
      const int expected = static_cast<int>(first) + 1;
      // The working line ends with the trace taken.
      const QString text = info->text();
      const int trace = text.mid(text.lastIndexOf("trace: ") + 7).trimmed().toInt();
      taken.push_back(trace);
      EXPECT_EQ(trace, expected);
      const TScrollBar& bar = DataAnalysisBox(1).HorScrollBar;
      const double offset = GpsScrollOffset(expected, Header.TraceIncrement, 0, d.WindowDistanceRange[1]);
      EXPECT_EQ(bar.Position, static_cast<int>(std::lround(offset / d.WindowHorScrollStep[1])) + bar.Min);
      if (map) ExpectMarkAt(*map, positions[first].first, positions[first].second);
    }
    return taken;
  }
  // The mark is what the map shows beyond its last complete drawing; its
  // centre is the position's pixel.
  static void ExpectMarkAt(TIntChoiceForm& map, double x, double y) {
    const QImage shown = map.Image1.Picture().Picture();
    const QImage& drawn = map.Image1Work.Canvas().Picture();
    ASSERT_EQ(shown.size(), drawn.size());
    long sx = 0, sy = 0, n = 0;
    for (int py = 0; py < shown.height(); ++py)
      for (int px = 0; px < shown.width(); ++px)
        if (shown.pixel(px, py) != drawn.pixel(px, py)) sx += px, sy += py, ++n;
    ASSERT_GT(n, 0) << "no mark on the line map";
    const auto& m = LineMap;
    const TPoint p = MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft,
                              map.Image1.Height() - m.MapMarginTop - m.MapMarginBottom);
    EXPECT_NEAR(static_cast<double>(sx) / n, p.x, 1.0);
    EXPECT_NEAR(static_cast<double>(sy) / n, p.y, 1.0);
  }
  std::unique_ptr<TDataAnalysis> window;
  int master = -1, slave = -1;
  std::vector<std::string> bursts;
  std::vector<TFix> fixes;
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

TEST_F(DataAnalysisGpsTest, ARecordedTrackScrollsAndMarksFixByFix) {
  const std::string track = SampleTrack();
  if (track.empty()) GTEST_SKIP() << "the instrument samples are absent (KORVEX_SAMPLES)";
  const std::vector<int> taken = FeedTrack(track, 30);
  ASSERT_EQ(taken.size(), 30u);
  EXPECT_GT(taken.back(), taken.front()) << "the track moves along the line";
}

TEST_F(DataAnalysisGpsTest, ThePositionsTakenAgreeWithGpsbabel) {
  const std::string track = SampleTrack();
  if (track.empty()) GTEST_SKIP() << "the instrument samples are absent (KORVEX_SAMPLES)";
  const QString gpsbabel = QStandardPaths::findExecutable("gpsbabel");
  if (gpsbabel.isEmpty()) GTEST_SKIP() << "gpsbabel is not installed";
  QProcess p;
  p.start(gpsbabel, {"-t", "-i", "nmea", "-f", QString::fromStdString(track), "-o", "unicsv", "-F", "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  // Time "hh:mm:ss.sss" -> latitude, longitude of every fix gpsbabel takes.
  std::map<std::string, std::pair<double, double>> accepted;
  const QStringList rows = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GT(rows.size(), 1);
  const QStringList head = rows[0].trimmed().split(',');
  const int lat = static_cast<int>(head.indexOf("Latitude")),
            lon = static_cast<int>(head.indexOf("Longitude")), time = static_cast<int>(head.indexOf("Time"));
  ASSERT_TRUE(lat >= 0 && lon >= 0 && time >= 0) << rows[0].toStdString();
  for (qsizetype r = 1; r < rows.size(); ++r) {
    const QStringList f = rows[r].trimmed().split(',');
    if (f.size() <= std::max({lat, lon, time})) continue;
    QString at = f[time];
    accepted[at.remove(':').toStdString()] = {f[lat].toDouble(), f[lon].toDouble()};
  }
  const std::vector<int> taken = FeedTrack(track, 30);
  ASSERT_EQ(taken.size(), fixes.size());
  int compared = 0;
  for (std::size_t k = 0; k < fixes.size(); ++k) {
    const auto found = accepted.find(fixes[k].Time);
    if (found == accepted.end() || taken[k] < 1) continue;
    SCOPED_TRACE(fixes[k].Time);
    const TFix& at = fixes[static_cast<std::size_t>(taken[k] - 1)];
    // gpsbabel writes six decimals.
    EXPECT_NEAR(at.Latitude, found->second.first, 1e-6);
    EXPECT_NEAR(at.Longitude, found->second.second, 1e-6);
    ++compared;
  }
  EXPECT_GT(compared, 20) << "gpsbabel takes most fixes of the track";
}

} // namespace
