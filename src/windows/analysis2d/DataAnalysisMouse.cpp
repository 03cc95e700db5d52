// The 2D window's mouse layer: the boxes' press, move and release events,
// the read-out lists of the tool panel, the floating information list, and
// the controls of autoscroll, zoom steps, the magnifying glass, the stored
// zoom, the x-distance line, the point/wiggle switch and the small View,
// Plot and Analysis commands that go with them.
#include "windows/analysis2d/DataAnalysisForm.h"

#include "analysis2d/Autoscroll.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/MouseGestures.h"
#include "procdialogs/TraceEditDialog.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/ViewCommands.h"
#include "analysis2d/WindowCommands.h"
#include "datafile/FileHeader.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/QtValues.h"
#include "shell/SystemRoutines.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace {

using platform::AnsiToQString;

// Hands the mouse events of one box to the window.
class TBoxMouseFilter : public QObject {
public:
  // The window is the filter's parent: it deletes the filter, and the filter finds its way back
  // through parent() instead of a stored pointer.
  TBoxMouseFilter(TDataAnalysis* form, int box) : QObject(form), box_(box) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // While the window is being destroyed its boxes still send events
    // (hide, leave); the window is no 2D window any more by then.
    auto* form = qobject_cast<TDataAnalysis*>(parent());
    return form && form->BoxMouseEvent(box_, event);
  }

private:
  int box_;
};

// The three empty items are made once and afterwards only get new text from ShowLines, so a mouse
// move adds or deletes no items. The fixed size keeps the tool bar from shifting with the length
// of the text, and without a focus policy the lists take no keyboard input from the plot.
QListWidget* ReadoutList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setFixedSize(110, 42);
  list->setFocusPolicy(Qt::NoFocus);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setSpacing(0);
  for (int i = 0; i < 3; ++i)
    list->addItem(QString());
  return list;
}

void ShowLines(QListWidget* list, const std::array<std::string, 3>& lines) {
  for (int i = 0; i < 3; ++i)
    if (QListWidgetItem* item = list->item(i))
      item->setText(AnsiToQString(lines[static_cast<std::size_t>(i)]));
}

// A window that does not exist counts as not visible, so callers can pass a pointer from Windows
// without a check.
bool Visible(QWidget* w) { return w && w->isVisible(); }

// The trace-interpolation dialog's checked option, by its controls' names.
bool Checked(QWidget* dialog, const char* name) {
  // The lookup goes by object name, so the dialog's class need not be known here. A missing
  // dialog, a missing control and an unchecked one all give false, which means that a renamed
  // control silently counts as not chosen.
  auto* b = dialog ? dialog->findChild<QAbstractButton*>(name) : nullptr;
  return b && b->isChecked();
}

// The order of the tests ranks the options: moving traces wins over the point list, that over
// trace editing, and a plain range is what remains. With no dialog at all the answer is the range.
TTraceInterpolationChoice InterpolationChoice() {
  QWidget* d = Windows.TraceInterpolationProcessing;
  if (Checked(d, "MoveTraces")) return TTraceInterpolationChoice::MoveTraces;
  // These filters use a point list only when their button carries the property takesPoints. A
  // button without the property reads as false, so a checked "FKFilter" then passes on to the
  // tests below and ends as a range.
  const auto marked = [d](const char* name) {
    auto* b = d ? d->findChild<QAbstractButton*>(name) : nullptr;
    return b && b->isChecked() && b->property("takesPoints").toBool();
  };
  if (Checked(d, "StaticCorrection") || Checked(d, "muting") || marked("FKFilter") ||
      marked("Walsh2DFilter") || marked("FKFilterLineParts"))
    return TTraceInterpolationChoice::PointList;
  if (Checked(d, "EditTracesButton")) return TTraceInterpolationChoice::EditTraces;
  return TTraceInterpolationChoice::Range;
}

} // namespace

// The tool bar, the menus and the information list are built before ConnectMouseControls, which
// connects their signals and needs the objects to exist.
void TDataAnalysis::BuildMouseLayer() {
  BuildMouseToolBar();
  BuildMouseMenus();
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
    // Without tracking, Qt reports moves only while a button is held, and the read-outs would
    // stand still under a free cursor.
    Images[n]->setMouseTracking(true);
    Images[n]->installEventFilter(new TBoxMouseFilter(this, n));
  }
  TraceInformationsListBox = new QListWidget(this);
  TraceInformationsListBox->setObjectName("TraceInformationsListBox");
  TraceInformationsListBox->setFocusPolicy(Qt::NoFocus);
  // The list floats over the boxes. Letting the mouse pass through keeps the events going to the
  // box beneath when the cursor runs under the list.
  TraceInformationsListBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  TraceInformationsListBox->setFixedSize(170, 110);
  TraceInformationsListBox->hide();
  ConnectMouseControls();
  InstallMouseServices();
}

void TDataAnalysis::BuildMouseToolBar() {
  // The cast is unchecked, so Panel1 must already have a box layout with at least one item in it.
  auto* row = static_cast<QBoxLayout*>(Panel1->layout());
  const auto button = [this, row](const char* name, const char* caption, const char* hint, bool checkable) {
    auto* b = new QToolButton(Panel1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    // New controls go in front of the row's last item, which therefore stays last. In a row of
    // five items the button takes index 4 and the old last item moves to 5.
    row->insertWidget(row->count() - 1, b);
    return b;
  };
  SpeedButton9 = button("SpeedButton9", "zoom", "enable manual zoom", true);
  SpeedButton12 = button("SpeedButton12", "+", "increase zoom", false);
  SpeedButton11 = button("SpeedButton11", "-", "decrease zoom", false);
  SpeedButton16 = button("SpeedButton16", "sz", "save zoom-values", false);
  SpeedButton17 = button("SpeedButton17", "gz", "get zoom-values", false);
  SpeedButton20 = button("SpeedButton20", "keep", "keep the zoom-values", true);
  StatGlassButton = button("StatGlassButton", "glass", "enable magnifying glass function", true);
  SpeedDistance = button("SpeedDistance", "x-dist.", "measure a horizontal distance", true);
  SpeedButton21 = button("SpeedButton21", "wig", "switch between pointmode and wigglemode", true);
  SpeedButton1 = button("SpeedButton1", ">>", "autoscroll line to right", true);
  SpeedButton2 = button("SpeedButton2", "<<", "autoscroll line to left", true);
  SpeedButton3 = button("SpeedButton3", "stop", "stop autoscroll", true);
  // The tool bar starts in the stopped state. The exclusive group below keeps one of the three
  // buttons down, so pressing one releases the other two.
  SpeedButton3->setChecked(true);
  AutoscrollGroup = new QButtonGroup(this);
  AutoscrollGroup->setExclusive(true);
  for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
    AutoscrollGroup->addButton(b);
  AutoScrollNextFile =
      button("AutoScrollNextFile", "file",
             "if active the autoscroll options are used to pass through all files of a project", true);
  AutoScrollDelay = new QSpinBox(Panel1);
  AutoScrollDelay->setObjectName("AutoScrollDelay");
  AutoScrollDelay->setToolTip("enter a delay value for the autoscroll");
  // The value is passed on as milliseconds, so the pause is at most half a second.
  AutoScrollDelay->setRange(0, 500);
  row->insertWidget(row->count() - 1, AutoScrollDelay);
  ShowCoordinates = ReadoutList(Panel1, "ShowCoordinates");
  ShowDepthAmplitude = ReadoutList(Panel1, "ShowDepthAmplitude");
  ShowTraceHeaderXYZCoordinates = ReadoutList(Panel1, "ShowTraceHeaderXYZCoordinates");
  ShowTraceHeaderXYZCoordinates->hide();
  for (QListWidget* l : {ShowCoordinates, ShowDepthAmplitude, ShowTraceHeaderXYZCoordinates})
    row->insertWidget(row->count() - 1, l);
}

void TDataAnalysis::BuildMouseMenus() {
  AutoscrollRight1 = AddAction(Plot1Menu, "AutoscrollRight1", "&Autoscroll-Right");
  AutoscrollLeft1 = AddAction(Plot1Menu, "AutoscrollLeft1", "Autoscroll-&Left");
  AutoscrollStop1 = AddAction(Plot1Menu, "AutoscrollStop1", "Autoscroll-Stop");
  MagnifyingGlass1 = AddAction(Plot1Menu, "MagnifyingGlass1", "Magnifying&Glass");
  savezoomvalues1 = AddAction(Plot1Menu, "savezoomvalues1", "&save zoom-values");
  getzoomvalues1 = AddAction(Plot1Menu, "getzoomvalues1", "&get zoom-values");
  traceinformations = AddAction(View1, "traceinformations", "act sample informations");
  showxyztraceheadercoordinates1 =
      AddAction(View1, "showxyztraceheadercoordinates1", "show xyz-traceheader coordinates");
  ShowCursorInSecondWindow = AddAction(View1, "ShowCursorInSecondWindow", "show cursor in 2. window");
  for (QAction* a : {traceinformations, showxyztraceheadercoordinates1, ShowCursorInSecondWindow})
    a->setCheckable(true);
  traceheaderaxis1 = View1->addMenu("TraceHeader axis");
  traceheaderaxis1->menuAction()->setObjectName("traceheaderaxis1");
  // The check mark on a submenu entry is a display only: SyncMouseControls sets it from the plot
  // state, for this menu and for "at the top".
  traceheaderaxis1->menuAction()->setCheckable(true);
  attop1 = traceheaderaxis1->addMenu("at the top");
  attop1->menuAction()->setObjectName("attop1");
  attop1->menuAction()->setCheckable(true);
  coordinates1 = AddAction(attop1, "coordinates1", "coordinates");
  timecollect1 = AddAction(attop1, "timecollect1", "time collect");
  atthebottom1 = AddAction(traceheaderaxis1, "atthebottom1", "at the bottom");
  atmindistance1 = AddAction(traceheaderaxis1, "atmindistance1", "at min. distance");
  for (QAction* a : {coordinates1, timecollect1, atthebottom1, atmindistance1})
    a->setCheckable(true);
  ShowSecondAxis = View1->addMenu("second axis");
  ShowSecondAxis->menuAction()->setObjectName("ShowSecondAxis");
  // An action group is exclusive by default, so one second axis is ticked at a time.
  auto* axisGroup = new QActionGroup(ShowSecondAxis);
  const char* const axisNames[] = {"SecondAxisCMP", "SecondAxisShot", "SecondAxisRec", "SecondAxisOffset",
                                   "SecondAxisFRec"};
  const char* const axisCaptions[] = {"CMP", "shot", "rec.", "offset", "f-rec."};
  // The position in these lists is what ShowSecondAxisClick receives: 0 for CMP up to 4 for
  // "f-rec.". Names, captions and SecondAxisItems must keep the same order and length.
  for (std::size_t i = 0; i < SecondAxisItems.size(); ++i) {
    SecondAxisItems[i] = AddAction(ShowSecondAxis, axisNames[i], axisCaptions[i]);
    SecondAxisItems[i]->setCheckable(true);
    axisGroup->addAction(SecondAxisItems[i]);
  }
  SecondAxisItems[0]->setChecked(true);
  sum1 = AddAction(File1, "sum1", "sum amplitudes for each trace");
  // AddAction has already put the item into the menu. Inserting an action that a widget already
  // holds moves it, so it appears once, in front of the printer entry.
  File1->insertAction(printer1, sum1);
  // The Analysis menu may have been made by the processing commands.
  Analysis1 = MainMenu->findChild<QMenu*>("Analysis1");
  // The search goes by object name, so whoever makes the menu first has to call it "Analysis1", or
  // a second Analysis menu appears. A new one goes in front of the Fonts menu.
  if (!Analysis1) {
    Analysis1 = new QMenu("Anal&ysis", MainMenu);
    Analysis1->setObjectName("Analysis1");
    MainMenu->insertMenu(Fonts1->menuAction(), Analysis1);
  }
  adjusttracegain1 = AddAction(Analysis1, "adjusttracegain1", "adjust trace &gain");
  adjusttracegain1->setCheckable(true);
}

// Most controls are connected through clicked or triggered, which setChecked does not emit.
// SyncMouseControls can therefore set them from the state without setting off their commands.
// AutoScrollNextFile listens to toggled, but its handler merely stores the same value again.
void TDataAnalysis::ConnectMouseControls() {
  const auto autoscroll = [](TAutoscrollSender sender) { return [sender] { SpeedButton1Click(sender); }; };
  connect(SpeedButton1, &QToolButton::clicked, this, autoscroll(TAutoscrollSender::SpeedButton1));
  connect(SpeedButton2, &QToolButton::clicked, this, autoscroll(TAutoscrollSender::SpeedButton2));
  connect(AutoscrollRight1, &QAction::triggered, this, autoscroll(TAutoscrollSender::SpeedButton1));
  connect(AutoscrollLeft1, &QAction::triggered, this, autoscroll(TAutoscrollSender::SpeedButton2));
  connect(SpeedButton3, &QToolButton::clicked, this, [] { SpeedButton3Click(); });
  connect(AutoscrollStop1, &QAction::triggered, this, [] { SpeedButton3Click(); });
  connect(AutoScrollNextFile, &QToolButton::toggled, this,
          [](bool on) { Autoscroll.AutoScrollNextFile = on; });
  connect(AutoScrollDelay, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [](int ms) { Autoscroll.AutoScrollDelay = ms; });
  // One routine serves both zoom buttons: 1 steps up, -1 steps down.
  connect(SpeedButton12, &QToolButton::clicked, this, [] { SpeedButton12Click(1); });
  connect(SpeedButton11, &QToolButton::clicked, this, [] { SpeedButton12Click(-1); });
  // The click has already flipped the button by itself. The sync afterwards sets it to what the
  // zoom state says, which may differ.
  connect(SpeedButton9, &QToolButton::clicked, this, [this] {
    ManualZoom1Click();
    SyncControlsFromState();
  });
  connect(StatGlassButton, &QToolButton::clicked, this, [this] { StatGlassButtonClick(); });
  // The menu entry has no check mark of its own, so it flips the tool button. Setting the button
  // from code emits no clicked, hence the explicit call, which reads the button's new state.
  connect(MagnifyingGlass1, &QAction::triggered, this, [this] {
    StatGlassButton->setChecked(!StatGlassButton->isChecked());
    StatGlassButtonClick();
  });
  connect(SpeedButton16, &QToolButton::clicked, this, [] { savezoomvalues1Click(); });
  connect(savezoomvalues1, &QAction::triggered, this, [] { savezoomvalues1Click(); });
  connect(SpeedButton17, &QToolButton::clicked, this, [] { getzoomvalues1Click(); });
  connect(getzoomvalues1, &QAction::triggered, this, [] { getzoomvalues1Click(); });
  connect(SpeedButton20, &QToolButton::clicked, this, [](bool down) {
    // The new state is stored first, so that it is in force when the zoom values are fetched on
    // the next line.
    DataAnalysisState.Controls.SpeedButton20 = down;
    getzoomvalues1Click(true);
  });
  connect(SpeedDistance, &QToolButton::clicked, this, [](bool down) { SpeedDistanceClick(down); });
  connect(SpeedButton21, &QToolButton::clicked, this, [](bool down) { SpeedButton21Click(down); });
  // Switching the list on also switches the amplitude display on. Switching it off leaves the
  // amplitudes as they are.
  connect(traceinformations, &QAction::triggered, this, [this](bool on) {
    MouseReadouts.traceinformations = on;
    if (on) Settings.DataAnalysis.ShowAmplitudes = true;
    SyncControlsFromState();
  });
  connect(showxyztraceheadercoordinates1, &QAction::triggered, this, [this](bool on) {
    MouseReadouts.showxyztraceheadercoordinates1 = on;
    // Amplitudes are switched on only if they are off. The menu tick takes the value that the
    // routine returns, so it shows what was really set.
    if (on && !Settings.DataAnalysis.ShowAmplitudes) ShowAmplitudes->setChecked(::ShowAmplitudesClick(true));
    SyncControlsFromState();
  });
  connect(ShowCursorInSecondWindow, &QAction::triggered, this,
          [](bool on) { MouseReadouts.ShowCursorInSecondWindow = on; });
  const std::pair<QAction*, TTraceHeaderAxisItem> axes[] = {
      {coordinates1, TTraceHeaderAxisItem::Coordinates},
      {timecollect1, TTraceHeaderAxisItem::TimeCollect},
      {atthebottom1, TTraceHeaderAxisItem::Bottom},
      {atmindistance1, TTraceHeaderAxisItem::MinDistance}};
  // The item is copied into each handler because the local table is gone once this function
  // returns, long before the first click.
  for (const auto& [action, item] : axes)
    connect(action, &QAction::triggered, this, [this, item = item] {
      traceheaderaxis1Click(item);
      SyncControlsFromState();
    });
  for (std::size_t i = 0; i < SecondAxisItems.size(); ++i)
    connect(SecondAxisItems[i], &QAction::triggered, this,
            [i] { ShowSecondAxisClick(static_cast<std::int32_t>(i)); });
  connect(sum1, &QAction::triggered, this, [] { sum1Click(); });
  // Qt has ticked the item before this runs. The tick is then set to the returned value, so a
  // refused switch goes back to unticked.
  connect(adjusttracegain1, &QAction::triggered, this,
          [this](bool on) { adjusttracegain1->setChecked(SetAdjustTraceGain(on)); });
}

// Fills the hooks through which the mouse, autoscroll and zoom code reaches Qt and the dialogs.
// The lambdas look the dialogs up in Windows at each call, so a dialog may appear or go later and
// no stale pointer is kept.
void TDataAnalysis::InstallMouseServices() {
  // Handling events in the middle of a scroll is what lets a click on stop come through. It also
  // means that any handler of this window can run before the scroll step goes on.
  AutoscrollHooks.ProcessMessages = [] { QApplication::processEvents(); };
  AutoscrollHooks.Delay = [](std::int32_t ms) { DelayMilliseconds(ms, SystemRoutines.DelayLoopCount); };
  WindowCommandHooks.AutoscrollRunning = [] { return ::AutoscrollRunning(); };
  WindowCommandHooks.StopAutoscroll = [] { SpeedButton3Click(); };
  WindowCommandHooks.RestoreSavedZoom = [] { getzoomvalues1Click(); };
  PlotScaleZoomServices.SaveZoomValues = [] { savezoomvalues1Click(); };
  // False means that there is nothing to draw into, and the target is then left unfilled. In both
  // boxes the first entry and no selection, index 0 or -1, stand for the full range.
  MouseReadoutServices.MagnifierTarget = [](TMagnifierTarget& t) {
    TDataZoomForm* zoom = Windows.DataZoomForm;
    if (!zoom || !zoom->isVisible()) return false;
    t.Image = &zoom->Image1->Image();
    t.FullDistance = zoom->ComboBox1->currentIndex() <= 0;
    t.FullTime = zoom->ComboBox2->currentIndex() <= 0;
    t.DrawMarker = [](TCanvas& canvas, int x, int y) { DrawCrossMarker(canvas, x, y); };
    return true;
  };
  // Host 0 is this window; other hosts leave the button alone. Setting the button from code emits
  // no clicked, so StatGlassButtonClick does not run and try to close the zoom window once more.
  // The hook holds the window's pointer and is usable only while the window lives.
  DataZoom.ReleaseMagnifyingGlass = [this](int host) {
    if (host != 0) return;
    StatGlassButton->setChecked(false);
    MouseReadouts.StatGlassButton = false;
  };
  auto& g = MouseGestureServices;
  g.OneDDialogVisible = [] { return Visible(Windows.OneDProcessing); };
  g.ShowOneDDialog = [] {
    if (!Windows.OneDProcessing) return;
    Windows.OneDProcessing->show();
    Windows.OneDProcessing->raise();
  };
  g.OneDFormActivate = [](TDataAnalysisSender sender) {
    if (Windows.OneDProcessing) Windows.OneDProcessing->FormActivate(sender);
  };
  g.TraceInterpolationVisible = [] { return Visible(Windows.TraceInterpolationProcessing); };
  g.TraceInterpolationChoice = [] { return InterpolationChoice(); };
  // This list differs from the one in InterpolationChoice: the two spectrum options count here as
  // well, and the property takesPoints plays no part.
  g.TraceInterpolationTakesSamples = [] {
    QWidget* d = Windows.TraceInterpolationProcessing;
    for (const char* name :
         {"FKFilter", "FKFilterLineParts", "FKSpectrum", "Walsh2DSpectrum", "Walsh2DFilter"})
      if (Checked(d, name)) return true;
    return false;
  };
  g.TraceInterpolationFormActivate = [](TDataAnalysisSender sender) {
    if (!Windows.TraceInterpolationProcessing) return;
    // A new point or range (not the end of the list) goes to the dialog:
    // the first and last trace (one trace for a click), the press's
    // distance and time.
    if (sender != TDataAnalysisSender::Image1) {
      const TMouseGestureGlobals& p = MouseGestures;
      // The click data are handed over before FormActivate, so that the dialog already has them
      // when it is activated.
      SetTraceEditClick(DataAnalysisState.MoveTraceNumber, p.EditPointSecondTrace, p.EditPointDistance,
                        p.EditPointTime);
    }
    Windows.TraceInterpolationProcessing->FormActivate(sender);
  };
  g.ShowTraceInterpolation = [] {
    if (Windows.TraceInterpolationProcessing) Windows.TraceInterpolationProcessing->show();
  };
  g.ShowSequenceWindow = [] {
    if (Visible(Windows.SequenceProcessing)) Windows.SequenceProcessing->show();
  };
}

// The button's state is stored even if no zoom window exists; in that case nothing else happens.
void TDataAnalysis::StatGlassButtonClick() {
  const bool down = StatGlassButton->isChecked();
  MouseReadouts.StatGlassButton = down;
  TDataZoomForm* zoom = Windows.DataZoomForm;
  if (!zoom) return;
  if (!down) {
    zoom->close();
    return;
  }
  zoom->show();
  // The image fills the zoom window's scroll box.
  TImageControl* image = zoom->Image1;
  // Measured after show(), because the scroll area gets its real size only once the window is laid
  // out. Without a scroll box the image's own size is used and stays as it is.
  const QSize area = zoom->ScrollBox1 ? zoom->ScrollBox1->viewport()->size() : image->size();
  // The image can grow but not shrink: an image of 400 by 150 in an area of 300 by 200 becomes 400
  // by 200.
  image->SetImageSize(std::max(area.width(), image->width()), std::max(area.height(), image->height()));
  image->setVisible(true);
}

// Each path returns false, so the event filter swallows nothing and the box goes on to handle the
// event itself. A press or release ends in a full sync of the controls, a move in the shorter one
// for the read-outs.
bool TDataAnalysis::BoxMouseEvent(int box, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return false;
  const auto* m = static_cast<QMouseEvent*>(event);
  const QPoint p = m->position().toPoint();
  // The read-outs follow the menu items as they are now.
  MouseReadouts.LargeCross1 = LargeCross1->isChecked();
  CursorCoordinates.TraceHeaderDistancies1 = TraceHeaderDistancies1->isChecked();
  CursorCoordinates.WiggleWindow1 = WiggleWindow1->isChecked();
  if (type == QEvent::MouseButtonPress) {
    // Only the right button is told apart: a press of the middle button is passed on like one of
    // the left.
    DataAnalysisMouseDown(box, m->button() == Qt::RightButton, p.x(), p.y());
  } else if (type == QEvent::MouseMove) {
    const Qt::MouseButtons held = m->buttons();
    // Moves come in quick succession, so when the mouse code reports false the controls are not
    // touched at all.
    if (!DataAnalysisMouseMove(box, p.x(), p.y(), held & Qt::LeftButton, held & Qt::RightButton))
      return false;
    // A move changes the read-outs only; the boxes repaint what was drawn.
    if (syncing_) return false;
    // The flag makes a move that arrives while the controls are being set return above. It has to
    // be cleared again before leaving, or the read-outs would stay frozen from then on.
    syncing_ = true;
    WorkingInfo->setText(AnsiToQString(DataAnalysisState.Controls.WorkingInfo));
    SyncMouseControls();
    syncing_ = false;
    return false;
  } else {
    // On a release, buttons() no longer contains the button that went up. The flag is therefore
    // true only if the other one is still down, for example when the right button is released
    // while the left is held.
    const bool held = (m->buttons() & (Qt::LeftButton | Qt::RightButton)) != 0;
    DataAnalysisMouseUp(box, m->button() == Qt::RightButton, p.x(), p.y(), held);
  }
  SyncControlsFromState();
  return false;
}

// Carries the state into the controls and not back. It runs on mouse moves too, so it should stay
// cheap and must not start commands.
void TDataAnalysis::SyncMouseControls() {
  const TMouseReadoutGlobals& r = MouseReadouts;
  ShowLines(ShowCoordinates, r.ShowCoordinates);
  ShowLines(ShowDepthAmplitude, r.ShowDepthAmplitude);
  ShowLines(ShowTraceHeaderXYZCoordinates, r.ShowTraceHeaderXYZCoordinates);
  ShowTraceHeaderXYZCoordinates->setVisible(r.showxyztraceheadercoordinates1);
  showxyztraceheadercoordinates1->setChecked(r.showxyztraceheadercoordinates1);
  traceinformations->setChecked(r.traceinformations);
  TraceInformationsListBox->setVisible(r.traceinformations);
  // The lines are rebuilt only while the list is shown. Its position is in window coordinates, as
  // the window is its parent, and raising it keeps it above the boxes.
  if (r.traceinformations) {
    TraceInformationsListBox->clear();
    for (const std::string& line : r.TraceInformationsListBox)
      TraceInformationsListBox->addItem(AnsiToQString(line));
    TraceInformationsListBox->move(r.TraceInformationsLeft, r.TraceInformationsTop);
    TraceInformationsListBox->raise();
  }
  SpeedButton9->setChecked(PlotScaleZoom.SpeedButton9);
  SpeedButton21->setChecked(PlotScaleZoom.SpeedButton21);
  SpeedButton20->setText(AnsiToQString(ViewCommands.SpeedButton20Caption));
  SpeedButton20->setChecked(DataAnalysisState.Controls.SpeedButton20);
  SpeedDistance->setChecked(MouseGestures.SpeedDistance);
  StatGlassButton->setChecked(MouseReadouts.StatGlassButton);
  // The button numbers run from 1 to 3, and the empty entry at 0 makes them fit as indexes. The
  // clamp keeps that entry out of reach: 0 is taken as 1 and 7 as 3. Checking one button is
  // enough, since the exclusive group releases the others.
  QToolButton* down[] = {nullptr, SpeedButton1, SpeedButton2, SpeedButton3};
  down[std::clamp(Autoscroll.DownButton, 1, 3)]->setChecked(true);
  AutoScrollNextFile->setChecked(Autoscroll.AutoScrollNextFile);
  adjusttracegain1->setChecked(DataAnalysisState.AdjustTraceGainMode);
  const TPlotWindowState& w = PlotWindowState;
  // This tick comes from ViewCommands, while those of the other axis items come from the plot
  // window's state.
  coordinates1->setChecked(ViewCommands.TraceHeaderAxisCoordinates);
  timecollect1->setChecked(w.TraceHeaderAxisTimeCollect);
  attop1->menuAction()->setChecked(w.TraceHeaderAxisAtTheTop);
  atthebottom1->setChecked(w.TraceHeaderAxisAtTheBottom);
  atmindistance1->setChecked(w.TraceHeaderAxisAtMinDistance);
  traceheaderaxis1->menuAction()->setChecked(w.TraceHeaderAxis);
}
