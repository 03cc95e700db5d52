// The live GPS synchronisation of the 2D window: the "GPS" tool button and
// its Plot menu item show the GPS panel; "activate synchronization" opens
// the serial port and, while down, every fix the receiver sends scrolls
// box 1 to the nearest trace of the primary line and marks it. The port is
// polled by a timer on the window's thread, so the window stays usable and
// a second click stops at once.
#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/SlotDrawing.h"
#include "datafile/TraceHeaderArrays.h"
#include "geometry/GeoConversions.h"
#include "geometry/GpsSynchronization.h"
#include "graphics/TraceMarkers.h"
#include "model/DeviceSettings.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/IntChoiceForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <climits>
#include <cmath>

// The port, the trace coordinates and the burst being received; lives as
// long as the window.
class TGpsLink : public QObject {
public:
  // The timer only ticks once ActivatePortClick starts it; each tick, 5 ms apart, runs
  // PollGpsPort.
  explicit TGpsLink(QObject* parent) : QObject(parent) { Poll.setInterval(5); }
  ~TGpsLink() override {
    // The hook holds a pointer to the window that owns this link, so it has to go when the link
    // does, or a later call would reach a destroyed window.
    GpsSynchronization.Stop = nullptr;
    GpsSynchronization.ActivatePortDown = GpsSynchronization.SerialPortOpen = false;
  }
  platform::TSerialPort Port;
  // Entry i belongs to trace i + 1. After a UTM conversion X holds latitudes and Y longitudes.
  std::vector<double> X, Y;
  // The trace positions as the line map draws them (X, Y may be converted
  // to degrees).
  std::vector<double> MapX, MapY;
  // Carries the position and the last measured step from one burst to the next. The smooth steps
  // advance it too, so it can be ahead of the last fix.
  TGpsBurstState State;
  // Either empty or starting with '$', because PollGpsPort drops everything before that character.
  std::string Burst;
  // Time since the last poll that received anything. It is read only while Burst holds data, and
  // by then it has been started.
  QElapsedTimer Quiet;
  QTimer Poll;
  // Raised on every start and stop so pending smooth steps of an earlier
  // run do nothing.
  int Run = 0;
};

namespace {

// The object name matters: apart from the pointers BuildGpsCommands uses locally, the handlers
// find these controls with findChild, so a renamed control gives a null pointer there.
QComboBox* Combo(QWidget* panel, QBoxLayout* row, const char* name, const char* hint,
                 const QStringList& items, int index) {
  auto* c = new QComboBox(panel);
  c->setObjectName(name);
  c->setToolTip(hint);
  c->addItems(items);
  c->setCurrentIndex(index);
  row->addWidget(c);
  return c;
}

// The range is the whole of int, so negative input is possible. Code that needs a delay limits it
// to 0 itself, while the trace correction uses the sign.
QSpinBox* Spin(QWidget* panel, QBoxLayout* row, const char* name, const char* label, int value) {
  row->addWidget(new QLabel(label, panel));
  auto* s = new QSpinBox(panel);
  s->setObjectName(name);
  s->setRange(INT_MIN, INT_MAX);
  s->setValue(value);
  row->addWidget(s);
  return s;
}

// Gives the placeholder "zone" followed by utm01n, utm01s, utm02n and so on up to utm60s, 121
// entries in all. LoadGpsTraceCoordinates compares with the placeholder and hands the other texts
// to UtmToLatLon unchanged, so the spelling is part of the interface.
QStringList UtmZones() {
  QStringList zones{"zone"};
  for (int z = 1; z <= 60; ++z)
    for (const char* h : {"n", "s"})
      zones << QString("utm%1%2").arg(z, 2, 10, QChar('0')).arg(h);
  return zones;
}

} // namespace

void TDataAnalysis::BuildGpsCommands() {
  auto* toolRow = static_cast<QBoxLayout*>(Panel1->layout());
  SpeedGPSCom = new QToolButton(Panel1);
  SpeedGPSCom->setObjectName("SpeedGPSCom");
  SpeedGPSCom->setText("GPS");
  SpeedGPSCom->setToolTip("open menu for GPS coordinate synchronization from the com port");
  SpeedGPSCom->setCheckable(true);
  // Inserting at count() - 1 keeps the last item of the tool row behind the new button.
  toolRow->insertWidget(toolRow->count() - 1, SpeedGPSCom);
  GpsComSynchronization = AddAction(Plot1Menu, "GpsComSynchronization", "GPS_Com_synchronization");
  GpsComSynchronization->setCheckable(true);

  GpsLink = new TGpsLink(this);
  GPSSynchronizationPanel = new QWidget(this);
  GPSSynchronizationPanel->setObjectName("GPSSynchronizationPanel");
  // SpeedGPSComClick adds this height when the panel opens and subtracts it on closing; a fixed
  // value keeps the two amounts equal.
  GPSSynchronizationPanel->setFixedHeight(64);
  auto* rows = new QVBoxLayout(GPSSynchronizationPanel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(2);
  auto* row = new platform::TWrappingRowLayout;
  auto* second = new platform::TWrappingRowLayout;
  rows->addLayout(row);
  rows->addLayout(second);
  QWidget* p = GPSSynchronizationPanel;
  auto* comPort = Combo(p, row, "ComPort", "com port", {"1", "2", "3", "4"}, 0);
  auto* parity = Combo(p, row, "CheckParity", "checkparity", {"yes", "no"}, 1);
  auto* baud = Combo(p, row, "Baudrate", "&Baudrate", {"2400", "4800", "9600", "14400"}, 1);
  auto* bits = Combo(p, row, "DataBits", "&DataBits", {"7 Bits", "8 Bits"}, 1);
  Combo(p, row, "GPSComDataStart", "GPS trace at", {"start", "middle", "end"}, 0);
  auto* activate = new QToolButton(p);
  activate->setObjectName("ActivatePort");
  activate->setText("activate synchronization");
  activate->setCheckable(true);
  row->addWidget(activate);
  Spin(p, row, "GPSComDelay", "delay: ", 100);
  auto* scroll =
      Combo(p, second, "GPSComScroll", "scroll type", {"stepwise", "smooth 2", "smooth 3", "smooth 4"}, 0);
  auto* scrollDelayLabel = new QLabel("delay: ", p);
  scrollDelayLabel->setObjectName("GPSComScrollDelayLabel");
  second->addWidget(scrollDelayLabel);
  auto* scrollDelay = new QSpinBox(p);
  scrollDelay->setObjectName("GPSComScrollDelay");
  scrollDelay->setRange(INT_MIN, INT_MAX);
  second->addWidget(scrollDelay);
  // The scroll type starts at "stepwise", which has no later steps to delay. Choosing a smooth
  // type enables the field and its label.
  scrollDelay->setEnabled(false);
  scrollDelayLabel->setEnabled(false);
  auto* utm = new QCheckBox("UtmToDegree", p);
  utm->setObjectName("GPSSynchronizationUtmToDegreeConversion");
  second->addWidget(utm);
  Combo(p, second, "GPSSynchronizationUtmToDegreeZoneCombo", "choose the wanted utm zone from the list",
        UtmZones(), 0);
  auto* corr = new QCheckBox("corr. GPS pos", p);
  corr->setObjectName("GPSComCorrDataStart");
  second->addWidget(corr);
  Spin(p, second, "GPSComCorrDataStartValue", "traces", 0);
  row->addStretch(1);
  second->addStretch(1);
  GPSSynchronizationPanel->hide();
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(box->indexOf(Panel1) + 1, p);

  connect(SpeedGPSCom, &QToolButton::clicked, this, [this] { SpeedGPSComClick(); });
  // Qt has already toggled the menu item here, but SpeedGPSComClick goes by the tool button, so
  // that is flipped by hand. setChecked does not emit clicked, so the handler runs just once.
  connect(GpsComSynchronization, &QAction::triggered, this, [this] {
    SpeedGPSCom->setChecked(!SpeedGPSCom->isChecked());
    SpeedGPSComClick();
  });
  connect(activate, &QToolButton::clicked, this, [this](bool down) { ActivatePortClick(down); });
  // Choosing another port during a run moves the run to that port and keeps the loaded trace
  // coordinates. If the new port does not open, the whole synchronization ends. With no port open
  // the choice waits for the next activation.
  connect(comPort, &QComboBox::activated, this, [this] {
    auto& port = GpsLink->Port;
    if (!port.Active()) return;
    port.Close();
    if (OpenGpsPort()) return;
    StopGpsPort();
  });
  // The settings are stored in the port object in either case, but they are applied to the device
  // only while it is open.
  const auto apply = [this] {
    ApplyGpsPortSettings();
    if (GpsLink->Port.Active()) GpsLink->Port.Apply();
  };
  connect(baud, &QComboBox::activated, this, apply);
  connect(bits, &QComboBox::activated, this, apply);
  connect(parity, &QComboBox::activated, this, apply);
  connect(scroll, &QComboBox::activated, this, [scroll, scrollDelay, scrollDelayLabel](int index) {
    const bool smooth = index > 0;
    scrollDelay->setEnabled(smooth);
    scrollDelayLabel->setEnabled(smooth);
    // The default pause shrinks as the steps increase: index 1 (two steps) gives 350 ms, index 2
    // gives 233 and index 3 gives 175. Every choice of a smooth type overwrites a value typed in
    // before.
    if (smooth) scrollDelay->setValue(700 / (index + 1));
    (void)scroll;
  });
  connect(&GpsLink->Poll, &QTimer::timeout, this, [this] { PollGpsPort(); });
  GpsSynchronization.Stop = [this] { StopGpsPort(); };
}

// The checked state of the tool button decides; the menu item and the panel follow it. Closing the
// panel also ends a running synchronization.
void TDataAnalysis::SpeedGPSComClick() {
  const bool shown = SpeedGPSCom->isChecked();
  GpsComSynchronization->setChecked(shown);
  if (!shown) StopGpsSynchronization();
  GPSSynchronizationPanel->setVisible(shown);
  BoxLayout.ModePanelsHeight +=
      shown ? GPSSynchronizationPanel->height() : -GPSSynchronizationPanel->height();
  if (BoxLayout.ModePanelsHeight < 0) BoxLayout.ModePanelsHeight = 0;
  GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
  DataAnalysisState.LastPlotAreaHeight = 0;
  if (isVisible()) FormResize(TResizeSender::Window);
}

void TDataAnalysis::ApplyGpsPortSettings() {
  auto* p = GPSSynchronizationPanel;
  auto& port = GpsLink->Port;
  // currentIndex is -1 when nothing is selected; the clamp turns that into the first port and
  // keeps the array index below in range.
  const int item = std::clamp(p->findChild<QComboBox*>("ComPort")->currentIndex(), 0, 3);
  // Ports 1 and 2 share the "COM1"/"COM2" device entries with the report.
  port.DeviceName = item == 0   ? DeviceSettings.COM1
                    : item == 1 ? DeviceSettings.COM2
                                : Settings.SerialPortDevices[static_cast<std::size_t>(item)];
  port.Baudrate = p->findChild<QComboBox*>("Baudrate")->currentText().toInt();
  port.DataBits = p->findChild<QComboBox*>("DataBits")->currentIndex() == 0 ? 7 : 8;
  // "yes" means odd parity; the panel offers no even parity.
  port.Parity = p->findChild<QComboBox*>("CheckParity")->currentIndex() == 0 ? platform::TSerialParity::Odd
                                                                             : platform::TSerialParity::None;
}

// Reports a failure itself, naming the device. The callers only have to put the button and the run
// back in order.
bool TDataAnalysis::OpenGpsPort() {
  ApplyGpsPortSettings();
  if (GpsLink->Port.Open()) return true;
  platform::ShowError("error during opening com port " + GpsLink->Port.DeviceName);
  return false;
}

// Fills the link with one position per trace of the primary line. It returns false without a
// chosen zone when conversion is on, without a primary file or traces, or when reading fails.
bool TDataAnalysis::LoadGpsTraceCoordinates() {
  auto* p = GPSSynchronizationPanel;
  const bool utm = p->findChild<QCheckBox*>("GPSSynchronizationUtmToDegreeConversion")->isChecked();
  const std::string zone =
      p->findChild<QComboBox*>("GPSSynchronizationUtmToDegreeZoneCombo")->currentText().toStdString();
  if (utm && zone == "zone") {
    platform::ShowError("no valid UTM-zone chosen");
    return false;
  }
  if (Header.DataFileNames[1].empty() || Header.TraceCount < 1) return false;
  auto& l = *GpsLink;
  if (!ReadPrimaryReceiverCoordinates(l.X, l.Y)) return false;
  // Copied before the conversion, because the line map needs the coordinates as they were read.
  l.MapX = l.X;
  l.MapY = l.Y;
  if (utm)
    for (std::size_t i = 0; i < l.X.size(); ++i) {
      double lat = 0, lon = 0;
      UtmToLatLon(zone, l.X[i], l.Y[i], lat, lon);
      // Latitude goes first, matching the order in which ShowGpsPosition passes the fix to the
      // search.
      l.X[i] = lat;
      l.Y[i] = lon;
    }
  return true;
}

// The coordinates are loaded before the port is opened, so a failed load leaves no port to close.
// Either failure releases the button again.
void TDataAnalysis::ActivatePortClick(bool down) {
  if (!down) {
    StopGpsSynchronization();
    return;
  }
  auto* activate = GPSSynchronizationPanel->findChild<QToolButton*>("ActivatePort");
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool loaded = LoadGpsTraceCoordinates();
  QGuiApplication::restoreOverrideCursor();
  if (!loaded) {
    platform::ShowError("error during reading gps coordinates");
    activate->setChecked(false);
    return;
  }
  if (!OpenGpsPort()) {
    activate->setChecked(false);
    return;
  }
  auto& l = *GpsLink;
  // A new run must not measure its first step from a position left by an earlier one.
  l.State = TGpsBurstState{};
  l.Burst.clear();
  ++l.Run;
  GpsSynchronization.ActivatePortDown = GpsSynchronization.SerialPortOpen = true;
  l.Poll.start();
}

void TDataAnalysis::StopGpsPort() {
  auto& l = *GpsLink;
  l.Poll.stop();
  l.Port.Close();
  // Smooth steps may still be queued, and the coordinates they would search are cleared just
  // below.
  ++l.Run;
  l.X.clear();
  l.Y.clear();
  l.MapX.clear();
  l.MapY.clear();
  l.Burst.clear();
  GpsSynchronization.ActivatePortDown = GpsSynchronization.SerialPortOpen = false;
  // setChecked does not emit clicked, so this does not lead back into ActivatePortClick.
  if (auto* activate = GPSSynchronizationPanel->findChild<QToolButton*>("ActivatePort"))
    activate->setChecked(false);
}

// Collects characters on each tick and takes a pause in the stream as the end of a burst. With a
// delay of 100, the burst is shown on the first tick that receives nothing at least 100 ms after
// the last one that did.
void TDataAnalysis::PollGpsPort() {
  auto& l = *GpsLink;
  bool received = false;
  char c = 0;
  while (l.Port.Active() && l.Port.ReadChar(c)) {
    received = true;
    // Whatever comes before the first sentence start is the tail of a
    // burst that began before the port was opened.
    if (l.Burst.empty() && c != '$') continue;
    l.Burst += c;
  }
  if (received) {
    l.Quiet.restart();
    return;
  }
  const int delay = GPSSynchronizationPanel->findChild<QSpinBox*>("GPSComDelay")->value();
  if (l.Burst.empty() || l.Quiet.elapsed() < std::max(delay, 0)) return;
  const std::string burst = std::move(l.Burst);
  // A moved-from string has no guaranteed content, and the next burst relies on Burst being empty
  // to look for its '$'.
  l.Burst.clear();
  ShowGpsBurst(burst);
}

// Shows the fix at once, then queues the remaining steps. "stepwise" gives steps = 1, so the loop
// below queues nothing.
void TDataAnalysis::ShowGpsBurst(const std::string& burst) {
  auto& l = *GpsLink;
  if (!ParseGpsBurst(burst, l.State).Moves) return;
  auto* p = GPSSynchronizationPanel;
  const int steps = p->findChild<QComboBox*>("GPSComScroll")->currentIndex() + 1;
  const int pause = std::max(p->findChild<QSpinBox*>("GPSComScrollDelay")->value(), 0);
  ShowGpsPosition(burst);
  // The later steps move ahead along the last measured step, so the display
  // glides towards where the next fix is expected.
  const int run = l.Run;
  // With "smooth 4" and a pause of 175, steps follow after 175, 350 and 525 ms. Each adds a
  // quarter of the measured step, so the display ends three quarters of a step beyond the fix.
  for (int s = 2; s <= steps; ++s)
    QTimer::singleShot(pause * (s - 1), this, [this, burst, steps, run] {
      auto& link = *GpsLink;
      if (link.Run != run) return;
      link.State.Latitude += link.State.StepLatitude / steps;
      link.State.Longitude += link.State.StepLongitude / steps;
      ShowGpsPosition(burst);
    });
}

void TDataAnalysis::ShowGpsPosition(const std::string& burst) {
  auto& l = *GpsLink;
  auto* p = GPSSynchronizationPanel;
  auto& d = DisplayWindows;
  const std::int32_t t = FindNearestGpsTrace(l.X, l.Y, l.State.Latitude, l.State.Longitude);
  GpsActualTrace = t;
  // Trace 1 has index 0. A trace number of 0 would wrap to a huge index, which is why the
  // condition below also tests t >= 1.
  const auto k = static_cast<std::size_t>(t - 1);
  if (profileline1 && profileline1->isChecked() && Windows.IntChoiceForm && t >= 1 && k < l.MapX.size())
    Windows.IntChoiceForm->ActualizeActPosition(true, clRed, l.MapX[k], l.MapY[k], 5);
  // The step is the divisor for the scroll bar position. The map marker above does not depend on
  // it and is updated first.
  if (d.WindowHorScrollStep[1] == 0) return;
  const int placement = p->findChild<QComboBox*>("GPSComDataStart")->currentIndex();
  const double offset = GpsScrollOffset(t, Header.TraceIncrement, placement, d.WindowDistanceRange[1]);
  const auto moveTo = [&](int n) {
    d.WindowHorScrollOffset[static_cast<std::size_t>(n)] = offset;
    // A plot rotated by 90 degrees runs its traces vertically, so the other scroll bar moves.
    TScrollBar& bar =
        PlotSettings.Rotate90Degree ? DataAnalysisBox(n).VerScrollBar : DataAnalysisBox(n).HorScrollBar;
    // Converts the offset to whole scroll steps: an offset of 12.4 with a step of 0.5 gives 24.8,
    // rounded to 25, plus the bar's minimum. Box 2 is also converted with the step of box 1.
    bar.Position = static_cast<int>(std::lround(offset / d.WindowHorScrollStep[1])) + bar.Min;
  };
  moveTo(1);
  DataAnalysisState.Controls.WorkingInfo = burst + " trace: " + std::to_string(t);
  DataAnalysisState.Controls.WorkingInfoVisible = true;
  // The profile has to be drawn before the markers, which go on top of the same image.
  PlotSlotProfile(1, Header.DataFileNames[1], false, true, true, false);
  if (!PlotSettings.Rotate90Degree) {
    TImage& image = *DataAnalysisBox(1).Image;
    DrawMarkerBoxAtTrace(image, placement == 2 ? t - 1 : t, 1, true);
    if (p->findChild<QCheckBox*>("GPSComCorrDataStart")->isChecked()) {
      // The correction only adds a second marker and leaves the scrolling alone. With trace 200
      // and a value of -15 it appears at trace 185.
      const int shift = p->findChild<QSpinBox*>("GPSComCorrDataStartValue")->value();
      DrawMarkerShapeAtTrace(image, t + shift, 1, clAqua, 20, true);
    }
    image.Repaint();
  }
  if (PlotSettings.ShowSecondLine) {
    // The second line takes the offset computed for the first, so both boxes show the same
    // distance.
    moveTo(2);
    PlotSlotProfile(2, Header.DataFileNames[2], false, true, true, false);
  }
  // Called after both boxes are drawn, once for each shown position, the smooth steps included.
  RecordMovieSlide();
  SyncControlsFromState();
}
