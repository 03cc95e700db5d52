/*
 * Runs the window that shows a set of parallel lines as line sections, a transverse section and
 * time slices. rohdata1Click loads a set into the shared FixedArray state, ArrangeFixedArrayImages
 * sizes the images, and ResetFixedArrayView prepares scales and scroll bars before
 * ReplotFixedArrayViews draws the pictures and lays the overlays on them. Control handlers write
 * into the shared state (FixedArray, PlotSettings, Header, FixedArrayScroll) first and then ask
 * for a replot. Controls that the code sets itself are guarded by FixedArrayUpdatingControls or a
 * signal blocker. The scroll loops let events through, so they test between steps whether the
 * window is closing or gone.
 */
#include "windows/fixedarray/FixedArray3DForm.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/WindowCommands.h"
#include "base/NumberText.h"
#include "datafile/SlotHeader.h"
#include "fixedarray/FixedArraySlices.h"
#include "interpretation/CoreFiles.h"
#include "interpretation/CoreTable.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/ImageCopy.h"
#include "graphics/Palettes.h"
#include "graphics/PlotChecks.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/RubberBands.h"
#include "graphics/TraceDrawing.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/ImageFiles.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/ImageSaveDialog.h"
#include "platform/widgets/SystemPrinter.h"
#include "platform/widgets/WindowRunGuard.h"
#include "shell/SystemRoutines.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/exchange/MovieRecordingForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/geometry/ProjectFileHeadersForm.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QKeyEvent>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTransverseWidth = 100;
// The window's page of the help book.
constexpr int kFixedArrayHelpContext = 70000;
constexpr int kColorBarWidth = 60;

// The parent owns the button, the row merely places it. Rows of different kinds can be passed,
// including the wrapping tool row and the column of the two small arrow buttons.
QToolButton* HintedTool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, const char* hint = "",
                        bool checkable = false) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

QCheckBox* Check(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, bool checked) {
  auto* b = Named(new QCheckBox(caption, parent), name);
  b->setChecked(checked);
  row->addWidget(b);
  return b;
}

// An empty label adds no QLabel, so the edit then stands alone in its row; Spin treats its label
// the same way.
QLineEdit* Edit(QWidget* parent, QBoxLayout* row, const char* name, const char* label) {
  if (*label) row->addWidget(new QLabel(label, parent));
  auto* e = Named(new QLineEdit(parent), name);
  e->setMaximumWidth(70);
  row->addWidget(e);
  return e;
}

QSpinBox* Spin(QWidget* parent, QBoxLayout* row, const char* name, const char* label, int min, int max, int value) {
  if (*label) row->addWidget(new QLabel(label, parent));
  auto* s = Named(new QSpinBox(parent), name);
  // The range comes before the value, because a spin box cuts a value to the range it has at that
  // moment, which is 0 to 99 at first.
  s->setRange(min, max);
  s->setValue(value);
  row->addWidget(s);
  return s;
}

QString Q(const std::string& s) { return platform::AnsiToQString(s); }
std::string Fixed82(double v) { return platform::FormatFixed(v, 8, 2); }

// Creates one item for each of the three texts. SetLines relies on this: it rewrites the items in
// place and would get a null item from a list with fewer rows.
QListWidget* ThreeLines(QWidget* parent, QBoxLayout* row, const char* name, const std::array<std::string, 3>& lines) {
  auto* l = Named(new QListWidget(parent), name);
  for (const std::string& s : lines) l->addItem(Q(s));
  l->setFixedSize(150, 62);
  row->addWidget(l);
  return l;
}

void SetLines(QListWidget* list, const std::array<std::string, 3>& lines) {
  for (int i = 0; i < 3; ++i) list->item(i)->setText(Q(lines[static_cast<std::size_t>(i)]));
}

// An image of the viewer: repainted whenever its picture changes.
TImageMouseView* View(TImage* image, QWidget* parent, const char* name) {
  auto* v = Named(new TImageMouseView(image, parent), name);
  v->setMinimumSize(0, 0);
  // The callback holds the bare view pointer, which is why the destructor clears OnRepaint. An
  // image has room for one callback, so binding a second view to it would cut off the first.
  image->OnRepaint = [v] { v->update(); };
  return v;
}

} // namespace

// ---------------------------------------------------------------- the window

TFixedArray3D_Form::TFixedArray3D_Form(QWidget* parent) : TShellForm("FixedArray3D_Form", "3D-fixed array", parent) {
  // Done before the window is first shown, since changing the flags of a visible widget hides it.
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  // The order matters: BuildPanels looks up the menu bar made here, and ConnectControls
  // dereferences the items and controls that both have created.
  BuildMenus();
  BuildPanels();
  ConnectControls();
  BuildPickControls();
  BuildAdaptationControls();
  BuildLayerShowControls();
  BuildViewCommands();
  SetHelpContext(this, kFixedArrayHelpContext);
}

TFixedArray3D_Form::~TFixedArray3D_Form() {
  // The images outlive no view: the views unbind before they go.
  for (TImage* image : {&Images.ProfileImage1, &Images.ProfileImage2, &Images.TransverseImage,
                        &Images.TimeSliceImage, &Images.ProfileOverview, &Images.ProfileViewColorBarsImage})
    image->OnRepaint = nullptr;
}

// The bar is only created here; BuildPanels finds it by its object name and puts it into the
// window's layout. Items made with the last argument true are checkable, and their check mark is
// the state that Controls and SyncReadoutOptions read.
void TFixedArray3D_Form::BuildMenus() {
  auto* bar = Named(new QMenuBar(this), "MainMenu");
  QMenu* file = bar->addMenu("&File");
  file->menuAction()->setObjectName("File1");
  rohdata1 = Item(file, "rohdata1", "&rawdata");
  procdata1 = Item(file, "procdata1", "&procdata");
  procdatafilter1 = Item(file, "procdatafilter1", "&procdata filter");
  file->addSeparator();
  QMenu* copy = file->addMenu("c&opy image");
  copy->menuAction()->setObjectName("CopyImage1");
  CopyToClipBoard1 = Item(copy, "CopyToClipBoard1", "ClipBoard");
  CopyToFile1 = Item(copy, "CopyToFile1", "File");
  Image1ToClipBoard1 = Item(copy, "Image1ToClipBoard1", "ProfileToClipboard");
  Image2ToClipboard = Item(copy, "Image2ToClipboard", "TimesliceToClipboard");
  ProjectFileHeaders1 = Item(file, "ProjectFileHeaders1", "Edit se&veral FileHeaders");
  ProjectDir1 = Item(file, "ProjectDir1", "&ProjectDir");
  printer1 = Item(file, "printer1", "printersetup");
  file->addSeparator();
  exit1 = Item(file, "exit1", "&Exit");
  QMenu* plot = bar->addMenu("&Plot");
  plot->menuAction()->setObjectName("Plot1");
  Plot2 = Item(plot, "Plot2", "&Plot");
  Reset1 = Item(plot, "Reset1", "&Reset");
  QMenu* view = bar->addMenu("&View");
  view->menuAction()->setObjectName("View1");
  ShowColorBars = Item(view, "ShowColorBars", "&Colorbars", true);
  ShowAmplitudes = Item(view, "ShowAmplitudes", "&Amplitudes", true);
  TraceHeaderDistancies1 = Item(view, "TraceHeaderDistancies1", "&TraceHeaderDistancies", true);
  showxyztraceheadercoordinates1 =
      Item(view, "showxyztraceheadercoordinates1", "show xyz-traceheader coordinates", true);
  QMenu* help = bar->addMenu("&Help");
  help->menuAction()->setObjectName("Help1");
  content1 = Item(help, "content1", "&content");
  About = Item(help, "About", "&About");
}

void TFixedArray3D_Form::BuildPanels() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  // Without this the layout would impose its minimum size on the window, which could then not be
  // made smaller than its controls need together.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->setMenuBar(findChild<QMenuBar*>("MainMenu"));

  auto* panel1 = Named(new QWidget(this), "Panel1");
  // The tool row wraps onto a second row on a narrow window instead of
  // squeezing its buttons.
  auto* p1 = new platform::TWrappingRowLayout(panel1);
  p1->setContentsMargins(0, 0, 0, 0);
  SpeedButton24 = HintedTool(panel1, p1, "SpeedButton24", "raw", "load raw data lines");
  SpeedButton8 = HintedTool(panel1, p1, "SpeedButton8", "proc", "load processed data lines");
  PlotscaleEdit = Edit(panel1, p1, "PlotscaleEdit", "plotscale");
  PlotscaleEdit->setToolTip("enter multiplication factor for the color-amplitude assignment");
  {
    auto* spin = Named(new QWidget(panel1), "SpinButton1");
    auto* column = new QVBoxLayout(spin);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    SpinButton1Up = HintedTool(spin, column, "SpinButton1Up", "", "increase the plotscale");
    SpinButton1Up->setArrowType(Qt::UpArrow);
    SpinButton1Down = HintedTool(spin, column, "SpinButton1Down", "", "decrease the plotscale");
    SpinButton1Down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {SpinButton1Up, SpinButton1Down}) b->setFixedSize(18, 11);
    p1->addWidget(spin);
  }
  VelocityEdit = Edit(panel1, p1, "VelocityEdit", "velocity");
  SpeedButton21 = HintedTool(panel1, p1, "SpeedButton21", "wiggle", "point or wiggle mode", true);
  WiggleOnlyTransverse = Check(panel1, p1, "WiggleOnlyTransverse", "only transverse", true);
  // The choice has a meaning only while wiggles are drawn, so ShowDisplayControls enables it
  // together with the "wiggle" button.
  WiggleOnlyTransverse->setEnabled(false);
  XZoomPlus = HintedTool(panel1, p1, "XZoomPlus", "x +", "zoom in along the line");
  XZoomMinus = HintedTool(panel1, p1, "XZoomMinus", "x -", "zoom out along the line");
  YZoomPlus = HintedTool(panel1, p1, "YZoomPlus", "y +", "zoom in in time");
  YZoomMinus = HintedTool(panel1, p1, "YZoomMinus", "y -", "zoom out in time");
  SpeedButton10 = HintedTool(panel1, p1, "SpeedButton10", "1:1",
                       "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual line  ");
  SpeedButton6 = HintedTool(panel1, p1, "SpeedButton6", "plot", "replot");
  SpeedButton5 = HintedTool(panel1, p1, "SpeedButton5", "copy", "copy file  to clipboard");
  SpeedButton9 = HintedTool(panel1, p1, "SpeedButton9", "zoom", "enable manual zoom", true);
  SpeedButton4 = HintedTool(panel1, p1, "SpeedButton4", "<", "one cut back");
  SpeedButton11 = HintedTool(panel1, p1, "SpeedButton11", ">", "one cut forward");
  SpeedButton2 = HintedTool(panel1, p1, "SpeedButton2", "<<", "autoscroll to the left", true);
  SpeedButton3 = HintedTool(panel1, p1, "SpeedButton3", "||", "stop autoscroll", true);
  SpeedButton1 = HintedTool(panel1, p1, "SpeedButton1", ">>", "autoscroll to the right", true);
  // Exactly one of the three autoscroll buttons is down at rest: "||" stands for no scroll
  // running, and SpeedButton1Click puts it back at its end.
  SpeedButton3->setChecked(true);
  AutoScrollDelay = Spin(panel1, p1, "AutoScrollDelay", "delay", 0, 500, 0);
  p1->addStretch(1);
  layout->addWidget(panel1);

  Splitter1 = Named(new QSplitter(Qt::Vertical, this), "Splitter1");
  layout->addWidget(Splitter1, 1);

  TimeSlicePanel = Named(new QWidget(Splitter1), "TimeSlicePanel");
  auto* ts = new QHBoxLayout(TimeSlicePanel);
  ts->setContentsMargins(0, 0, 0, 0);
  auto* controls = new QWidget(TimeSlicePanel);
  auto* tc = new QVBoxLayout(controls);
  tc->setContentsMargins(0, 0, 0, 0);
  auto* row1 = new QHBoxLayout;
  TimeSliceStartTime = Edit(controls, row1, "TimeSliceStartTime", "start time:");
  TimeSliceEndTime = Edit(controls, row1, "TimeSliceEndTime", "end time:");
  TimeSliceSmoothing = Spin(controls, row1, "TimeSliceSmoothing", "smoothing", 1, 100, 1);
  tc->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  TimeSliceTimeRange = Named(new QLabel("time range:", controls), "TimeSliceTimeRange");
  row2->addWidget(TimeSliceTimeRange);
  TimeSliceGenerate = Named(new QPushButton("generate", controls), "TimeSliceGenerate");
  row2->addWidget(TimeSliceGenerate);
  TimeSliceLoad = Named(new QPushButton("load existing", controls), "TimeSliceLoad");
  row2->addWidget(TimeSliceLoad);
  tc->addLayout(row2);
  auto* row3 = new QHBoxLayout;
  TimeScrollLeft = HintedTool(controls, row3, "TimeScrollLeft", "<<", "autoscroll to lower cuts", true);
  TimeScrollStop = HintedTool(controls, row3, "TimeScrollStop", "||", "stop autoscroll", true);
  TimeScrollRight = HintedTool(controls, row3, "TimeScrollRight", ">>", "autoscroll to larger cuts", true);
  TimeOneScrollLeft = HintedTool(controls, row3, "TimeOneScrollLeft", "<", "scroll one cut backwards");
  TimeOneScrollRight = HintedTool(controls, row3, "TimeOneScrollRight", ">", "scroll one cut forwards");
  TimeScrollDelay = Spin(controls, row3, "TimeScrollDelay", "delay", 0, 500, 0);
  tc->addLayout(row3);
  auto* row4 = new QHBoxLayout;
  TimeSliceTrackBar = Named(new QSlider(Qt::Horizontal, controls), "TimeSliceTrackBar");
  // Slices count from 1. The bar stays hidden with this single position until TakeUpSliceSet gives
  // it the number of slices of a set.
  TimeSliceTrackBar->setRange(1, 1);
  TimeSliceTrackBar->hide();
  row4->addWidget(TimeSliceTrackBar);
  TimeSlicesPalettes = Named(new QComboBox(controls), "TimeSlicesPalettes");
  row4->addWidget(TimeSlicesPalettes);
  TimeSliceActTime = Named(new QLabel("act time:", controls), "TimeSliceActTime");
  row4->addWidget(TimeSliceActTime);
  tc->addLayout(row4);
  tc->addStretch(1);
  ts->addWidget(controls);
  TimeSliceViewPanel = Named(new QWidget(TimeSlicePanel), "TimeSliceViewPanel");
  TimeSliceViewPanel->setMinimumHeight(120);
  // The panel's resize has to reach FormResize, because the views in it are placed by hand in
  // ArrangeFixedArrayImages and not by a layout.
  TimeSliceViewPanel->installEventFilter(this);
  ts->addWidget(TimeSliceViewPanel, 1);
  TimeSliceImageView = View(&Images.TimeSliceImage, TimeSliceViewPanel, "TimeSliceImage");

  auto* profilePanel = Named(new QWidget(Splitter1), "ProfilePanel");
  auto* pp = new QHBoxLayout(profilePanel);
  pp->setContentsMargins(0, 0, 0, 0);
  ProfileViewControlPanel = Named(new QWidget(profilePanel), "ProfileViewControlPanel");
  ProfileViewControlPanel->setFixedWidth(190);
  auto* pc = new QVBoxLayout(ProfileViewControlPanel);
  pc->setContentsMargins(0, 0, 0, 0);
  auto* nr = new QHBoxLayout;
  // The range is a bare 1 to 1 until a line set is loaded; rohdata1Click then raises the maximum
  // here and on the track bar alike, so that both count the same lines.
  NumberOfProfiles = Spin(ProfileViewControlPanel, nr, "NumberOfProfiles", "nr. of profiles", 1, 1, 1);
  pc->addLayout(nr);
  ProfilesListBox = Named(new QListWidget(ProfileViewControlPanel), "ProfilesListBox");
  ProfilesListBox->setMaximumHeight(100);
  pc->addWidget(ProfilesListBox);
  ProfileTrackBar = Named(new QSlider(Qt::Horizontal, ProfileViewControlPanel), "ProfileTrackBar");
  ProfileTrackBar->setRange(1, 1);
  ProfileTrackBar->hide();
  pc->addWidget(ProfileTrackBar);
  ShowSecondProfile = Check(ProfileViewControlPanel, pc, "ShowSecondProfile", "show 2. profile", false);
  ShowTransverseProfile = Check(ProfileViewControlPanel, pc, "ShowTransverseProfile", "show transverse profile", false);
  ViewCrossLines = Check(ProfileViewControlPanel, pc, "ViewCrossLines", "view cross lines", true);
  PredefinedPalettes = Named(new QComboBox(ProfileViewControlPanel), "PredefinedPalettes");
  pc->addWidget(PredefinedPalettes);
  ProfileActTransverse = Named(new QLabel("act y-pos:", ProfileViewControlPanel), "ProfileActTransverse");
  pc->addWidget(ProfileActTransverse);
  ProfileOverviewView = View(&Images.ProfileOverview, ProfileViewControlPanel, "ProfileOverview");
  ProfileOverviewView->setFixedHeight(3 * 16);
  pc->addWidget(ProfileOverviewView);
  pc->addStretch(1);
  pp->addWidget(ProfileViewControlPanel);
  ProfileViewPanel = Named(new QWidget(profilePanel), "ProfileViewPanel");
  ProfileViewPanel->setMinimumSize(200, 150);
  ProfileViewPanel->installEventFilter(this);
  pp->addWidget(ProfileViewPanel, 1);
  // The views and scroll bars of this panel are placed by ArrangeFixedArrayImages, so that the
  // transverse section and the colour bar can overlap the line. They are made its children without
  // a layout.
  ProfileImage1View = View(&Images.ProfileImage1, ProfileViewPanel, "ProfileImage1");
  ProfileImage2View = View(&Images.ProfileImage2, ProfileViewPanel, "ProfileImage2");
  ProfileImage2View->hide();
  TransverseImageView = View(&Images.TransverseImage, ProfileViewPanel, "TransverseImage");
  TransverseImageView->hide();
  // The colour bar lies over the left of the line's axis area, beside the
  // transverse section when that is shown (ArrangeFixedArrayImages).
  ProfileViewColorBarsView = View(&Images.ProfileViewColorBarsImage, ProfileViewPanel, "ProfileViewColorBarsImage");
  ProfileViewColorBarsView->hide();
  HorScrollBar1 = Named(new QScrollBar(Qt::Horizontal, ProfileViewPanel), "HorScrollBar1");
  VerScrollBar1 = Named(new QScrollBar(Qt::Vertical, ProfileViewPanel), "VerScrollBar1");
  TransverseHorScrollbar = Named(new QScrollBar(Qt::Horizontal, ProfileViewPanel), "TransverseHorScrollbar");
  TransverseVerScrollbar = Named(new QScrollBar(Qt::Vertical, ProfileViewPanel), "TransverseVerScrollbar");
  TransverseHorScrollbar->hide();
  TransverseVerScrollbar->hide();
  ShowScrollBars();
  // The slices take a third of the height, the lines the rest, until the
  // user moves the splitter (eventFilter).
  Splitter1->setStretchFactor(1, 1);
  Splitter1->installEventFilter(this);

  auto* info = Named(new QWidget(this), "WorkingInfoPanel");
  auto* ir = new QHBoxLayout(info);
  ir->setContentsMargins(0, 0, 0, 0);
  WorkingInfo = Named(new QLabel(Q(Readouts.WorkingInfo), info), "WorkingInfo");
  ir->addWidget(WorkingInfo);
  ShowCoordinates = ThreeLines(info, ir, "ShowCoordinates", Readouts.ShowCoordinates);
  ShowDepthAmplitude = ThreeLines(info, ir, "ShowDepthAmplitude", Readouts.ShowDepthAmplitude);
  ShowTraceHeaderXYZCoordinates =
      ThreeLines(info, ir, "ShowTraceHeaderXYZCoordinates", Readouts.ShowTraceHeaderXYZCoordinates);
  ShowTraceHeaderXYZCoordinates->hide();
  ir->addStretch(1);
  layout->addWidget(info);
}

void TFixedArray3D_Form::ConnectControls() {
  connect(rohdata1, &QAction::triggered, this, [this] { rohdata1Click(TFixedArrayLineKind::Raw); });
  connect(procdata1, &QAction::triggered, this, [this] { rohdata1Click(TFixedArrayLineKind::Processed); });
  connect(procdatafilter1, &QAction::triggered, this,
          [this] { rohdata1Click(TFixedArrayLineKind::ProcessedFiltered); });
  connect(SpeedButton24, &QToolButton::clicked, this, [this] { SpeedButton24Click(); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(ShowColorBars, &QAction::triggered, this, [this] { ShowColorBarsClick(); });
  connect(ShowAmplitudes, &QAction::triggered, this, [this] { ShowAmplitudesClick(); });
  connect(showxyztraceheadercoordinates1, &QAction::triggered, this, [this] { showxyztraceheadercoordinates1Click(); });
  connect(TraceHeaderDistancies1, &QAction::triggered, this, [this] { SyncReadoutOptions(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
  connect(CopyToClipBoard1, &QAction::triggered, this, [this] { SpeedButton5Click(CopyToClipBoard1); });
  connect(CopyToFile1, &QAction::triggered, this, [this] { SpeedButton5Click(CopyToFile1); });
  // A view's picture with the overlays it shows.
  connect(Image1ToClipBoard1, &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setImage(Images.ProfileImage1.Picture().Picture()); });
  connect(Image2ToClipboard, &QAction::triggered, this,
          [this] { QGuiApplication::clipboard()->setImage(Images.TimeSliceImage.Picture().Picture()); });
  connect(ProjectFileHeaders1, &QAction::triggered, this, [this] { ProjectFileHeaders1Click(); });
  connect(ProjectDir1, &QAction::triggered, this, [] {
    if (Windows.KorvexWin) Windows.KorvexWin->RunProjectDirectoryDialog();
  });
  connect(printer1, &QAction::triggered, this, [] { platform::ShowPrinterSetupDialog(); });
  connect(About, &QAction::triggered, this, [] {
    if (Windows.KorvexWin) Windows.KorvexWin->About1Click();
  });
  connect(content1, &QAction::triggered, this,
          [] { platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, kFixedArrayHelpContext); });
  // Buttons and check boxes are connected by "clicked", which setChecked in code does not send, so
  // FormShow or ShowDisplayControls can set them without starting a replot.
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton21Click(); });
  connect(WiggleOnlyTransverse, &QCheckBox::clicked, this, [this] { SpeedButton21Click(); });
  // Unlike "clicked", valueChanged also fires when the code sets the value. The handlers of the
  // spin box and the sliders therefore test FixedArrayUpdatingControls or the last position before
  // they draw.
  connect(NumberOfProfiles, &QSpinBox::valueChanged, this, [this] { NumberOfProfilesChange(); });
  connect(ProfileTrackBar, &QSlider::valueChanged, this, [this] { ProfileTrackBarChange(); });
  connect(ShowSecondProfile, &QCheckBox::clicked, this, [this] { ShowSecondProfileClick(); });
  connect(ShowTransverseProfile, &QCheckBox::clicked, this, [this] { ShowSecondProfileClick(); });
  connect(ViewCrossLines, &QCheckBox::clicked, this, [this] {
    if (FixedArray.FixedArrayLineCount > 0) DrawCrossLines(Images, Controls());
  });
  // "activated" comes from a choice of the user alone, so refilling the boxes in
  // ShowDisplayControls applies no palette.
  connect(PredefinedPalettes, &QComboBox::activated, this, [this](int item) { PredefinedPalettesChange(item); });
  connect(TimeSlicesPalettes, &QComboBox::activated, this, [this](int item) { TimeSlicesPalettesChange(item); });
  connect(TimeSliceSmoothing, &QSpinBox::valueChanged, this, [this] { TimeSliceSmoothingChange(); });
  // The time slices let events through: a second start is refused and the
  // window stays until they have been generated.
  connect(TimeSliceGenerate, &QPushButton::clicked, this,
          [this] { platform::RunOfWindow(this, [this] { TimeSliceGenerateClick(); }); });
  connect(TimeSliceLoad, &QPushButton::clicked, this, [this] { TimeSliceLoadClick(); });
  connect(TimeSliceTrackBar, &QSlider::valueChanged, this, [this] { TimeSliceTrackBarChange(); });
  connect(TimeScrollRight, &QToolButton::clicked, this, [this] { TimeScrollRightClick(); });
  connect(TimeScrollLeft, &QToolButton::clicked, this, [this] { TimeScrollLeftClick(); });
  connect(TimeScrollStop, &QToolButton::clicked, this, [this] { TimeScrollStopClick(); });
  connect(TimeOneScrollRight, &QToolButton::clicked, this, [this] { TimeOneScrollRightClick(); });
  connect(TimeOneScrollLeft, &QToolButton::clicked, this, [this] { TimeOneScrollLeftClick(); });
  // From the first drag on, eventFilter no longer imposes the one-third split. Passing the
  // splitter as the sender makes FormResize rearrange even if the size of the line panel is as
  // before.
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
    splitterMoved_ = true;
    FormResize(Splitter1);
  });
  connect(exit1, &QAction::triggered, this, [this] { close(); });
  // textEdited is not sent by setText, so a scale that ShowDisplayControls writes into the edit is
  // not read back as an entry.
  connect(PlotscaleEdit, &QLineEdit::textEdited, this, [this] { PlotscaleEditChange(); });
  connect(SpinButton1Up, &QToolButton::clicked, this, [this] { SpinButton1Click(0.2f); });
  connect(SpinButton1Down, &QToolButton::clicked, this, [this] { SpinButton1Click(-0.2f); });
  connect(Plot2, &QAction::triggered, this, [this] { SpeedButton6Click(); });
  connect(Reset1, &QAction::triggered, this, [this] { SpeedButton10Click(); });
  connect(XZoomPlus, &QToolButton::clicked, this, [this] { XZoomPlusClick(); });
  connect(XZoomMinus, &QToolButton::clicked, this, [this] { XZoomMinusClick(); });
  connect(YZoomPlus, &QToolButton::clicked, this, [this] { YZoomPlusClick(); });
  connect(YZoomMinus, &QToolButton::clicked, this, [this] { YZoomMinusClick(); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(1); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton11Click(-1); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(1); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton1Click(-1); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  // Dragging the thumb replots nothing until it is let go. The section's
  // horizontal bar takes the lines' scroll handler, which reads the
  // position of HorScrollBar1.
  for (QScrollBar* bar : {HorScrollBar1, VerScrollBar1, TransverseHorScrollbar}) {
    const auto scrolled = [this, bar] {
      if (bar == VerScrollBar1)
        VerScrollBar1Scroll();
      else
        HorScrollBar1Scroll();
    };
    // Arrow clicks and wheel steps scroll at once, while a dragged thumb waits for sliderReleased.
    // Values set by ShowScrollBar arrive at neither, as its signals are blocked.
    connect(bar, &QScrollBar::valueChanged, this, [bar, scrolled] {
      if (!bar->isSliderDown()) scrolled();
    });
    connect(bar, &QScrollBar::sliderReleased, this, scrolled);
  }
  // Installed on the application so that keys are seen before the focused control gets them. Qt
  // drops the filter by itself when this window is destroyed.
  qApp->installEventFilter(this);
  SyncReadoutOptions();
  // The window numbers are fixed here because a view knows only pixels; ProfileImage1MouseMove
  // needs the number to choose the scales for the conversion to data.
  ProfileImage1View->OnMouseMove = [this](int x, int y) { ProfileImage1MouseMove(kCurrentLineWindow, x, y); };
  ProfileImage2View->OnMouseMove = [this](int x, int y) { ProfileImage1MouseMove(kSecondLineWindow, x, y); };
  TimeSliceImageView->OnMouseMove = [this](int x, int y) { ProfileImage1MouseMove(kTimeSliceWindow, x, y); };
  // Presses and releases of every button come through the application's
  // filter above, once each (a filter on the views as well would see each
  // press twice and set two picks).
}

// ---------------------------------------------------------------- life cycle

void TFixedArray3D_Form::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  // The window can be shown again after FormClose. Were the flag left set, both scroll loops would
  // end at their first test.
  closing_ = false;
  FormShow();
  FormActivate();
}

// Brings the interaction state back to rest at each showing: no slices, no zoom, no drag. A slice
// set has to be generated or loaded again afterwards, even if the lines are still there.
void TFixedArray3D_Form::FormShow() {
  auto& f = FixedArray;
  f.TimeSlicesAvailable = false;
  TimeSliceTrackBar->hide();
  MouseMoveCounter = 0;
  f.ManualZoomActive = f.AdaptationDragActive = false;
  FixedArrayPicks.PickDragActive = false;
  SpeedButton9->setChecked(false);
  // The slices start with the palette of the lines; a later choice in TimeSlicesPalettes changes
  // this index alone.
  f.TimeSlicePaletteIndex = PlotOptionsGlobals.Kor3DPaletteIndex;
  const auto& s = Settings.FixedArray;
  // A stored size counts only if both numbers are positive; otherwise 85 percent of the free
  // screen area is used.
  if (s.FixedArrayWindowWidth > 0 && s.FixedArrayWindowHeight > 0) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize stored(s.FixedArrayWindowWidth, s.FixedArrayWindowHeight);
    const QSize whole = screen ? screen->size() : stored;
    // Limited to the room the screen leaves the window with its frame
    // beside the panels, not to the bare screen size: that would put the
    // frame past the screen's edges.
    resize(stored.boundedTo(platform::ScreenRoomOf(this)));
    // Only a size that covers the screen in both directions is taken as a maximized window. On a
    // 1920 x 1080 screen a stored 1920 x 1080 is maximized, while 1920 x 1000 is just resized.
    if (stored.width() >= whole.width() && stored.height() >= whole.height())
      setWindowState(windowState() | Qt::WindowMaximized);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // No stored size yet: room for the line, the section and the slice.
    resize(screen->availableGeometry().size() * 0.85);
  }
  VelocityEdit->setText(Q(platform::FormatGeneral(Settings.PlotVelocity, 7)));
}

void TFixedArray3D_Form::FormActivate() { ShowDisplayControls(); }

void TFixedArray3D_Form::FormClose() {
  // A running slice scroll or autoscroll ends before the window goes: their
  // loops test the buttons and flags between steps.
  closing_ = true;
  // RunTimeScroll uses the button's own check mark as its running flag, the autoscroll uses the
  // two flags below. Clearing them ends the loops at their next test, after control returns from
  // the event that closes the window.
  TimeScrollRight->setChecked(false);
  TimeScrollLeft->setChecked(false);
  FixedArray.AutoScrollForward = FixedArray.AutoScrollBackward = false;
  FixedArrayPicks.PhaseFollowerActiveEnabled = false;
  // The movie window goes with it; a recording is stopped first, so that
  // its file is complete.
  if (CreateMPEGFile) {
    if (creatempegfile1->isChecked() && CreateMPEGFile->MPEGRecord->isChecked()) CreateMPEGFile->MPEGStopClick();
    CreateMPEGFile->close();
    delete CreateMPEGFile.data();
  }
  // With the item unchecked ReplotFixedArrayViews no longer records slides into a window that has
  // just been deleted.
  creatempegfile1->setChecked(false);
  CloseMaps();
}

// Sees the events of the whole application and sorts them by type before looking at the object.
// Returning true ends an event here, false lets it go on to its receiver. Mouse events on the
// views pass on, so a move first updates heldButtons_ here and then reaches ProfileImage1MouseMove
// through the view's own callback.
bool TFixedArray3D_Form::eventFilter(QObject* watched, QEvent* event) {
  // The zoom window closed by its own frame releases the magnifier. This
  // filter sees every object's events, also those of windows being deleted:
  // the zoom window is recognised by its class first (a window in its base
  // destructors is none any more) before its pointer is taken.
  if (event->type() == QEvent::Hide && qobject_cast<TDataZoomForm*>(watched) &&
      watched == Windows.DataZoomForm.data()) {
    StatGlassButton->setChecked(false);
    return false;
  }
  if (event->type() == QEvent::FocusIn) {
    for (QLineEdit* e : {HypEdit1, HypEdit2, HypEdit3, HypEdit4, HypEdit6})
      if (watched == e) HypEdit1Enter(e);
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    // The window sees the keys of its own controls first; other windows
    // keep theirs.
    auto* widget = qobject_cast<QWidget*>(watched);
    // The same key press is also delivered to the native window object, which is no QWidget. The
    // null test drops it there, so that one press acts once.
    if (!widget || widget->window() != this || !isVisible()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Function keys are tried first. What FormKeyDown does not take goes to FormKeyPress, which
    // looks at the typed text and decides whether the key ends here.
    if (FormKeyDown(key->key())) return true;
    return FormKeyPress(key->key(), platform::QStringToAnsi(key->text()));
  }
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) &&
      (watched == ProfileImage1View || watched == ProfileImage2View || watched == TimeSliceImageView)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Kept for ProfileImage1MouseMove, whose callback gets just a position and has no other way to
    // know whether the right button is down.
    heldButtons_ = mouse->buttons();
    const QPoint p = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
      ProfileImage1MouseDown(WindowOfView(watched), mouse->button(), p.x(), p.y());
    } else if (type == QEvent::MouseButtonRelease && watched != TimeSliceImageView) {
      // On a release buttons() no longer contains the button let go, so this passes what is still
      // held. ProfileImage1MouseUp uses it to wait until neither the left nor the right button is
      // down.
      ProfileImage1MouseUp(WindowOfView(watched), mouse->buttons(), p.x(), p.y());
    }
    return false;
  }
  if (event->type() == QEvent::Resize && watched == Splitter1 && !splitterMoved_) {
    // The second part is the remainder and not two thirds, so that the sum is exact: a height of
    // 901 gives 300 and 601.
    const int height = Splitter1->height();
    Splitter1->setSizes({height / 3, height - height / 3});
  }
  if (event->type() == QEvent::Resize && (watched == ProfileViewPanel || watched == TimeSliceViewPanel))
    FormResize(watched);
  return TShellForm::eventFilter(watched, event);
}

// Lays the views out anew and goes back to zoom 1 at the present offsets. While the window is
// hidden nothing is done, as its panels do not have their final size yet.
void TFixedArray3D_Form::FormResize(QObject* sender) {
  if (!isVisible()) return;
  const int width = ProfileViewPanel->width(), height = ProfileViewPanel->height();
  const bool always = sender == ShowColorBars || sender == Splitter1;
  // A resize can reach eventFilter twice, once through the application and once through the
  // panel's own filter. The second call finds the size just stored and stops here, which saves a
  // second replot.
  if (width == LastPlotAreaWidth && height == LastPlotAreaHeight && !always) return;
  LastPlotAreaWidth = width;
  LastPlotAreaHeight = height;
  ArrangeFixedArrayImages(true);
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  ResetFixedArrayView();
}

void TFixedArray3D_Form::ResetFixedArrayView() {
  // Without arguments the view keeps the current line's offsets and both factors are 1, so the
  // zoom in PlotSettings applies unchanged.
  const auto& d = DisplayWindows;
  ResetFixedArrayView(true, d.WindowVerScrollOffset[kCurrentLineWindow], d.WindowHorScrollOffset[kCurrentLineWindow],
                      1, 1);
}

// ---------------------------------------------------------------- line set

bool TFixedArray3D_Form::RunOpenDialog(const std::string& folder, const std::string& filter) {
  // Cleared before the dialog, so that after a cancel no files of an earlier choice are left for a
  // caller to load.
  DialogFiles.clear();
  DialogFolder = folder;
  DialogFilter = filter;
  const int result = platform::Dialogs::RunModal("FixedArrayOpenDialog", [&] {
    QFileDialog dialog(this, "multi file choice", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) DialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  // An accepted dialog without a file counts as cancelled, so a caller that gets true has at least
  // one file.
  return result == platform::mrOk && !DialogFiles.empty();
}

// Loads a chosen set and resets the view to its first line. The slices are switched off first,
// because they belong to the set before. The controls are set while FixedArrayUpdatingControls is
// on, and the images are arranged before ResetFixedArrayView prepares and draws them.
void TFixedArray3D_Form::rohdata1Click(TFixedArrayLineKind kind) {
  auto& f = FixedArray;
  const bool slices = f.TimeSlicesAvailable;
  f.TimeSlicesAvailable = false;
  TimeSliceTrackBar->hide();
  std::string nameFilter;
  if (kind == TFixedArrayLineKind::ProcessedFiltered) {
    const auto answer =
        platform::Dialogs::InputQuery("name filter", "enter individual name filter", Settings.FileNameFilter);
    if (answer && !answer->empty()) {
      Settings.FileNameFilter = *answer;
      nameFilter = *answer;
    }
    // The caption is state as well: SpeedButton8Click reads it, and with "procf" the button loads
    // filtered data from now on. It is set even if the query was cancelled or left empty, in which
    // case nameFilter stays empty.
    SpeedButton8->setText("procf");
  }
  if (!RunOpenDialog(FixedArrayOpenFolder(kind), FixedArrayOpenFilter(kind, nameFilter))) return;
  if (!LoadFixedArrayLineSet(DialogFiles)) {
    // A refused set leaves the list, the pictures and the slices of the set
    // before.
    f.TimeSlicesAvailable = slices && f.FixedArrayLineCount > 0;
    TimeSliceTrackBar->setVisible(f.TimeSlicesAvailable);
    return;
  }
  ProfilesListBox->clear();
  // The file table counts from 1. If more files were chosen than kMaxFixedArrayLines, the list
  // ends at that number.
  for (int j = 1; j <= std::min<int>(static_cast<int>(DialogFiles.size()), kMaxFixedArrayLines); ++j)
    ProfilesListBox->addItem(Q(platform::ExtractFileName(f.FixedArrayLineFiles[static_cast<std::size_t>(j)])));
  TimeSliceStartTime->setText(Q(Fixed82(f.SliceSetStartTime)));
  TimeSliceEndTime->setText(Q(Fixed82(f.SliceSetEndTime)));
  // Setting the spin box and the track bar sends valueChanged. With the flag on their handlers
  // draw nothing, which matters because the scales for the new set are prepared only in
  // ResetFixedArrayView below.
  f.FixedArrayUpdatingControls = true;
  NumberOfProfiles->setValue(1);
  if (f.FixedArrayLineCount > 0) NumberOfProfiles->setMaximum(f.FixedArrayLineCount);
  ProfileTrackBar->setMaximum(NumberOfProfiles->maximum());
  ProfileTrackBar->setValue(NumberOfProfiles->value());
  f.FixedArrayUpdatingControls = false;
  ProfileTrackBar->setVisible(f.FixedArrayLineCount > 0);
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  ArrangeFixedArrayImages(true);
  ResetFixedArrayView();
  // The header may now have another time increment, so the length of the slice window is worked
  // out again although the smoothing is unchanged.
  TimeSliceSmoothingChange();
}

void TFixedArray3D_Form::SpeedButton24Click() { rohdata1Click(TFixedArrayLineKind::Raw); }

void TFixedArray3D_Form::SpeedButton8Click() {
  rohdata1Click(SpeedButton8->text() == "proc" ? TFixedArrayLineKind::Processed
                                               : TFixedArrayLineKind::ProcessedFiltered);
}

void TFixedArray3D_Form::NumberOfProfilesChange() {
  // While the window sets the edit itself (loading) the replot follows.
  if (FixedArray.FixedArrayLineCount == 0 || FixedArray.FixedArrayUpdatingControls) return;
  // The picks are loaded before the replot, since the replot is what draws the pick overlays.
  AutoLoadPicksOfLine(NumberOfProfiles->value());
  ReplotFixedArrayViews(false, true, false, true);
}

// Setting the spin box normally does the work: on a move from 3 to 4 it runs
// NumberOfProfilesChange, whose replot stores 4 as LastProfileTrackPosition. The test below then
// finds no difference and the line is not drawn twice. The direct replot remains for a spin box
// that already had the value.
void TFixedArray3D_Form::ProfileTrackBarChange() {
  auto& f = FixedArray;
  const int position = ProfileTrackBar->value();
  NumberOfProfiles->setValue(position);
  if (position != f.LastProfileTrackPosition && !f.FixedArrayUpdatingControls && f.FixedArrayLineCount > 0)
    ReplotFixedArrayViews(false, true, false, true);
  f.LastProfileTrackPosition = position;
}

// Moves a bar without a replot of its own. The flag gets its former value back instead of false,
// so a call made while the flag is already on does not end that state early.
void TFixedArray3D_Form::MoveTrackBar(QSlider* bar, int position) {
  auto& f = FixedArray;
  const bool updating = f.FixedArrayUpdatingControls;
  f.FixedArrayUpdatingControls = true;
  bar->setValue(position);
  f.FixedArrayUpdatingControls = updating;
}

// ---------------------------------------------------------------- display

TFixedArrayViewControls TFixedArray3D_Form::Controls() const {
  // A snapshot of the check boxes and bars, taken anew for each drawing, so that the plotting
  // routines work on plain values and need no access to the widgets.
  TFixedArrayViewControls c;
  c.LineNumber = NumberOfProfiles->value();
  c.SliceNumber = TimeSliceTrackBar->value();
  c.ShowSecondProfile = ShowSecondProfile->isChecked();
  c.ShowTransverseProfile = ShowTransverseProfile->isChecked();
  c.ShowColorBars = ShowColorBars->isChecked();
  c.ViewCrossLines = ViewCrossLines->isChecked();
  c.WiggleButtonDown = SpeedButton21->isChecked();
  c.WiggleOnlyTransverse = WiggleOnlyTransverse->isChecked();
  // Both conditions are needed: the check box keeps its mark when pick mode ends, and must have no
  // effect then.
  c.SlicePicksShown = PickModeOn() && PickUse3DPicks->isChecked();
  c.LayerShowMode = LayerShowModeOn();
  return c;
}

// Carries the shared settings into the controls, not the other way round. Callers that change the
// plot mode, the scale or a palette in the settings call it afterwards to make the window agree.
void TFixedArray3D_Form::ShowDisplayControls() {
  const auto fill = [](QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 1; i <= Palettes.PaletteCount; ++i)
      box->addItem(Q(Palettes.ColorPalettes[static_cast<std::size_t>(i)].Name));
    // Palettes count from 1 and the items of the box from 0, so palette 3 is item 2. An index
    // outside the filled palettes selects nothing here.
    if (index >= 1 && index <= std::min(Palettes.PaletteCount, kMaxColorPalettes)) box->setCurrentIndex(index - 1);
  };
  fill(PredefinedPalettes, PlotOptionsGlobals.Kor3DPaletteIndex);
  fill(TimeSlicesPalettes, FixedArray.TimeSlicePaletteIndex);
  const bool wiggle = Header.PlotMode == "Wigglemode";
  // There are four stored scales: wiggle or point mode, each with and without trace normalization.
  // The edit shows the one in force, so switching the mode can change its number without any
  // entry.
  const double scale = wiggle ? (PlotSettings.TraceNormalize ? static_cast<double>(Header.WiggleScaleNorm)
                                                             : static_cast<double>(Header.WiggleScale))
                              : (PlotSettings.TraceNormalize ? PlotSettings.PlotScaleNorm : Header.PlotScale);
  PlotscaleEdit->setText(Q(platform::FormatGeneral(scale, 7)));
  {
    const QSignalBlocker block(SpeedButton21);
    SpeedButton21->setChecked(wiggle);
  }
  WiggleOnlyTransverse->setEnabled(SpeedButton21->isChecked());
}

void TFixedArray3D_Form::PredefinedPalettesChange(int item) {
  if (item < 0) return;
  // The item number counts from 0 and the palette slot from 1. The color tables are made active
  // before the replot, which would otherwise still draw in the old colors.
  Palettes.ColorPaletteIndex = PlotOptionsGlobals.Kor3DPaletteIndex = item + 1;
  SetActiveColorTablesFromSlot(item + 1);
  ReplotFixedArrayViews(false, true, true, true);
}

void TFixedArray3D_Form::TimeSlicesPalettesChange(int item) {
  if (item < 0) return;
  FixedArray.TimeSlicePaletteIndex = item + 1;
  // 0 lies below the first slice position. TimeSliceTrackBarChange returns early for an unchanged
  // position, so without this the same slice would not be drawn in its new palette.
  FixedArray.LastSliceTrackPosition = 0;
  TimeSliceTrackBarChange();
}

// Serves the check boxes of the second line and of the transverse section. Both change the
// rectangles of the images, so the arranging has to come before the drawing.
void TFixedArray3D_Form::ShowSecondProfileClick() {
  ArrangeFixedArrayImages(true);
  ReplotFixedArrayViews(true, true, true, true);
}

void TFixedArray3D_Form::ShowColorBarsClick() {
  // The item has toggled itself.
  ArrangeFixedArrayImages(true);
  ReplotFixedArrayViews(true, true, true, true);
}

// Also runs for "only transverse", where the button and so the mode stay as they are. The mode is
// written to the header first, because ShowDisplayControls derives the button and the scale from
// Header.PlotMode and would otherwise put the button back.
void TFixedArray3D_Form::SpeedButton21Click() {
  if (SpeedButton21->isChecked()) {
    Header.PlotMode = "Wigglemode";
    Header.ShowWiggleInPointMode = true;
    Header.PlotEveryNthTrace = 1;
    Header.PlotFirstTrace = 1;
  } else {
    Header.PlotMode = "Pointmode";
    Header.ShowWiggleInPointMode = false;
    Header.PlotEveryNthTrace = PlotSettings.UseTraceHeaderDistances ? 1 : 10;
  }
  WiggleOnlyTransverse->setEnabled(SpeedButton21->isChecked());
  ShowDisplayControls();
  ReplotFixedArrayViews(true, true, true, true);
}

// Places the views by hand and gives each image the size of its view, so that a mouse position in
// the view is the same pixel in the image. The images are blank afterwards, and a replot has to
// follow.
void TFixedArray3D_Form::ArrangeFixedArrayImages(bool createBitmaps) {
  static_cast<void>(createBitmaps);
  const bool second = ShowSecondProfile->isChecked(), transverse = ShowTransverseProfile->isChecked();
  const int count = second ? 2 : 1;
  const int barHeight = HorScrollBar1->sizeHint().height(), barWidth = VerScrollBar1->sizeHint().width();
  const int panelWidth = ProfileViewPanel->width(), panelHeight = ProfileViewPanel->height();
  // The horizontal bar is taken off first, then the lines share the rest. With a panel of 630 and
  // a bar of 16 one line gets 614 pixels, two get 307 each. The bound of 1 covers a panel squeezed
  // to nothing.
  const int height = std::max((panelHeight - barHeight) / count, 1);
  const int left = 0;
  const int width = std::max(panelWidth - barWidth, 1);
  // The work image gets the same size as the shown one because the clean picture is copied back
  // from it, for example when a zoom drag ends. Hidden views are sized too, so their images are
  // valid at any time. The colour bar has no work image and passes null.
  const auto place = [](TImageMouseView* view, TImage& image, TImage* work, const QRect& r, bool shown) {
    view->setVisible(shown);
    view->setGeometry(r);
    image.SetBounds(r.width(), r.height());
    TCanvas& c = image.Canvas();
    c.Brush.Color = PlotSettings.TotalBackgroundColor;
    c.Brush.Style = TBrushStyle::Solid;
    c.FillRect(TRect{0, 0, r.width(), r.height()});
    if (work) work->SetBounds(r.width(), r.height());
  };
  place(ProfileImage1View, Images.ProfileImage1, &Images.ProfileImage1Work, QRect(left, 0, width, height), true);
  place(ProfileImage2View, Images.ProfileImage2, &Images.ProfileImage2Work, QRect(left, height, width, height), second);
  // The transverse section lies over the left of the line, 100 pixels wide.
  place(TransverseImageView, Images.TransverseImage, &Images.TransverseImageWork,
        QRect(left + 2, 0, kTransverseWidth, height), transverse);
  // The order of the raise calls sets what lies on top: the section over the line, the section's
  // bars over the section, and last the colour bar.
  TransverseImageView->raise();
  // The section's bars lie along its own lower and right edge.
  const QRect section = TransverseImageView->geometry();
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. The bar
  // ends before the vertical one: a section 100 wide with bars of 16 leaves it 84.
  TransverseHorScrollbar->setGeometry(section.left(), section.bottom() + 1 - barHeight,
                                      std::max(section.width() - barWidth, 1), barHeight);
  TransverseVerScrollbar->setGeometry(section.right() + 1 - barWidth, section.top(), barWidth,
                                      std::max(section.height() - barHeight, 1));
  for (QScrollBar* bar : {TransverseHorScrollbar, TransverseVerScrollbar}) {
    bar->setVisible(transverse);
    bar->raise();
  }
  HorScrollBar1->setGeometry(left, count * height, width, barHeight);
  VerScrollBar1->setGeometry(left + width, 0, barWidth, count * height);
  place(TimeSliceImageView, Images.TimeSliceImage, &Images.TimeSliceImageWork, TimeSliceViewPanel->rect(), true);
  // The slice's pick image has to match the slice pixel for pixel, so it follows every new size.
  Images.TimeSliceImagePick.SetBounds(Images.TimeSliceImage.Width(), Images.TimeSliceImage.Height());
  // The colour bar: at the left over the lines' height, half as wide right
  // of the transverse section while that is shown.
  const QRect bar = transverse ? QRect(TransverseImageView->geometry().right() + 1, 0, kColorBarWidth / 2, count * height)
                               : QRect(left, 0, kColorBarWidth, count * height);
  place(ProfileViewColorBarsView, Images.ProfileViewColorBarsImage, nullptr, bar, ShowColorBars->isChecked());
  ProfileViewColorBarsView->raise();
}

// Prepares the scales for the offsets and factors, brings the bars in line with them and then
// draws the views. Without lines it does nothing, so resizing an empty window is harmless. The
// bars come before the replot so that they already show the new range when the picture appears.
void TFixedArray3D_Form::ResetFixedArrayView(bool keepPosition, double verPosition, double horPosition,
                                             float yFactor, float xFactor) {
  if (FixedArray.FixedArrayLineCount == 0) return;
  PrepareFixedArrayView(Images, Controls(), keepPosition, verPosition, horPosition, yFactor, xFactor);
  ShowScrollBars();
  ReplotFixedArrayViews(true, true, true, true);
}

namespace {

void ShowScrollBar(QScrollBar* bar, const TScrollBar& state) {
  // Signals are blocked because these values come from the plot state. Sent on, they would count
  // as scrolling by the user and start another replot.
  const QSignalBlocker block(bar);
  // A picture that fits its view can give a maximum below the minimum; the range then becomes a
  // single position.
  bar->setRange(state.Min, std::max(state.Min, state.Max));
  bar->setValue(state.Position);
}

} // namespace

void TFixedArray3D_Form::ShowScrollBars() {
  ShowScrollBar(HorScrollBar1, FixedArrayScroll.Hor);
  ShowScrollBar(VerScrollBar1, FixedArrayScroll.Ver);
  ShowScrollBar(TransverseHorScrollbar, FixedArrayScroll.TransverseHor);
  ShowScrollBar(TransverseVerScrollbar, FixedArrayScroll.TransverseVer);
}

// The flags choose what is drawn: slice, transverse section and line can each be left out. The
// pictures come first, then layers, picks and adaptation marks over them, then the labels, and at
// the end the widgets are updated and a movie slide may be taken, so the slide holds the finished
// picture.
void TFixedArray3D_Form::ReplotFixedArrayViews(bool redraw, bool slice, bool transverse, bool line) {
  auto& f = FixedArray;
  if (f.FixedArrayLineCount == 0) return;
  if (line) {
    if (NumberOfProfiles->value() < 1) NumberOfProfiles->setValue(1);
    // The bar follows the spin box under the guard flag. Storing its position afterwards is what
    // tells ProfileTrackBarChange that this line has already been drawn.
    MoveTrackBar(ProfileTrackBar, NumberOfProfiles->value());
    f.LastProfileTrackPosition = ProfileTrackBar->value();
  }
  ++ReplotCount;
  // Taken after the line number has been corrected above, so that the plot and the controls speak
  // of the same line.
  const TFixedArrayViewControls controls = Controls();
  ::ReplotFixedArrayViews(Images, controls, redraw, slice, transverse, line);
  // The section's plot has just set its bars.
  if (transverse) {
    ShowScrollBar(TransverseHorScrollbar, FixedArrayScroll.TransverseHor);
    ShowScrollBar(TransverseVerScrollbar, FixedArrayScroll.TransverseVer);
  }
  DrawLayerShowAfterReplot(line);
  DrawPickOverlaysAfterReplot();
  DrawAdaptationOverlaysAfterReplot(line);
  ProfileActTransverse->setText(Q("act y-pos:" + Fixed82(f.CurrentLineCrossPosition)));
  if (slice && f.TimeSlicesAvailable) TimeSliceActTime->setText(Q("act time:" + Fixed82(f.CurrentSliceTime)));
  // The overview depends on the chosen line, so a replot of the slice alone leaves it as it is.
  if (line) DrawLineOverview(Images.ProfileOverview, controls, ProfileOverviewView->width(), 3 * kMaxFixedArrayLines);
  for (TImageMouseView* v : {ProfileImage1View, ProfileImage2View, TransverseImageView, TimeSliceImageView,
                                  ProfileOverviewView, ProfileViewColorBarsView})
    v->update();
  // Every replot is a slide of a playing movie.
  if (creatempegfile1->isChecked() && CreateMPEGFile && CreateMPEGFile->Playing()) SpeedButton5Click(creatempegfile1);
}

// ---------------------------------------------------------------- time slices

void TFixedArray3D_Form::TimeSliceSmoothingChange() {
  // The smoothing is a number of samples and the window its length in time: 5 samples with an
  // increment of 0.5 give 2.5. Nothing is generated here; the slices on show keep their own window
  // until a new set is made.
  FixedArray.SliceTimeWindow = TimeSliceSmoothing->value() * static_cast<double>(Header.TimeIncrement);
  TimeSliceTimeRange->setText(Q("time range:" + Fixed82(FixedArray.SliceTimeWindow)));
}

void TFixedArray3D_Form::TakeUpSliceSet(std::int32_t count) {
  auto& f = FixedArray;
  f.TimeSlicesAvailable = true;
  {
    // Moving the bar to 1 would send a signal if it stood elsewhere and none if it was already
    // there. Blocking it and calling the handler once below shows the first slice exactly once in
    // both cases; the last position 0 makes sure that the handler does not skip it.
    const QSignalBlocker block(TimeSliceTrackBar);
    TimeSliceTrackBar->setMaximum(count);
    TimeSliceTrackBar->setValue(1);
  }
  TimeSliceTrackBar->setVisible(true);
  f.LastSliceTrackPosition = 0;
  TimeSliceTrackBarChange();
}

void TFixedArray3D_Form::TimeSliceGenerateClick() {
  auto& f = FixedArray;
  if (f.FixedArrayLineCount == 0) return;
  float start = 0, end = 0;
  // Both texts are converted into local values before any state changes, so a mistyped end time
  // leaves the described slice set untouched.
  for (auto [edit, value] : {std::pair{TimeSliceStartTime, &start}, std::pair{TimeSliceEndTime, &end}}) {
    const std::string text = platform::QStringToAnsi(edit->text());
    try {
      TextToSingle(text, *value);
    } catch (const EConvertError&) {
      platform::ShowError("'" + text + "' is not a valid floating point value");
      return;
    }
  }
  const float keptStart = f.SliceSetStartTime, keptEnd = f.SliceSetEndTime;
  f.SliceSetStartTime = start;
  f.SliceSetEndTime = end;
  // The return value is the number of slices; anything below 1 means that none were made.
  const std::int32_t count = GenerateTimeSlices(start, end, TimeSliceSmoothing->value());
  if (count < 1) {
    // A refused range leaves the set on disk described as it was.
    f.SliceSetStartTime = keptStart;
    f.SliceSetEndTime = keptEnd;
    return;
  }
  f.LastProfileTrackPosition = 0;
  TakeUpSliceSet(count);
}

void TFixedArray3D_Form::TimeSliceLoadClick() {
  auto& f = FixedArray;
  if (f.FixedArrayLineCount == 0) return;
  TTimeSliceReport report;
  // A report can describe slices and still not be accepted. The edits then show its times and
  // smoothing, but no slices are taken up for display.
  const bool accepted = CheckTimeSliceReport(report);
  if (report.SliceCount > 0 || accepted) {
    f.SliceSetStartTime = report.StartTime;
    f.SliceSetEndTime = report.EndTime;
    TimeSliceStartTime->setText(Q(Fixed82(report.StartTime)));
    TimeSliceEndTime->setText(Q(Fixed82(report.EndTime)));
    // A new value runs TimeSliceSmoothingChange, which brings the slice window in line with the
    // loaded set.
    TimeSliceSmoothing->setValue(report.Smoothing);
  }
  if (accepted) TakeUpSliceSet(report.SliceCount);
}

void TFixedArray3D_Form::TimeSliceTrackBarChange() {
  auto& f = FixedArray;
  // The same position is ignored, so a handler call without a move costs nothing. Callers that
  // need a redraw of the same slice set LastSliceTrackPosition to 0 first.
  if (!f.TimeSlicesAvailable || TimeSliceTrackBar->value() == f.LastSliceTrackPosition) return;
  ReplotFixedArrayViews(true, true, false, false);
  UpdateMapSlice();
  f.LastSliceTrackPosition = TimeSliceTrackBar->value();
}

// Steps through the slices on the window's own thread until the end of the bar, a stop or a close.
// Each setValue draws through TimeSliceTrackBarChange, and processEvents lets the clicks on the
// stop button arrive. From slice 3 of 5 with step 1 it shows 4 and 5 and then ends.
void TFixedArray3D_Form::RunTimeScroll(QToolButton* button, int step) {
  // The events handled in the loop can delete the window. The pointer is tested before members are
  // used again, so it must stay the first condition of the loop and guard the line after it.
  QPointer<TFixedArray3D_Form> alive(this);
  for (QToolButton* other : {TimeScrollLeft, TimeScrollStop, TimeScrollRight})
    if (other != button) other->setChecked(false);
  button->setChecked(true);
  const auto more = [&] {
    const int p = TimeSliceTrackBar->value();
    return step > 0 ? p < TimeSliceTrackBar->maximum() : p > TimeSliceTrackBar->minimum();
  };
  while (alive && !closing_ && button->isChecked() && FixedArray.TimeSlicesAvailable && more()) {
    DelayMilliseconds(TimeScrollDelay->value(), SystemRoutines.DelayLoopCount);
    TimeSliceTrackBar->setValue(TimeSliceTrackBar->value() + step);
    QCoreApplication::processEvents();
  }
  if (alive) button->setChecked(false);
}

void TFixedArray3D_Form::TimeScrollRightClick() { RunTimeScroll(TimeScrollRight, 1); }
void TFixedArray3D_Form::TimeScrollLeftClick() { RunTimeScroll(TimeScrollLeft, -1); }

void TFixedArray3D_Form::TimeScrollStopClick() {
  TimeScrollLeft->setChecked(false);
  TimeScrollRight->setChecked(false);
}

// A running scroll is stopped first, so that the single step is not followed by more. At the last
// slice the bar keeps its value, sends no signal and nothing is drawn.
void TFixedArray3D_Form::TimeOneScrollRightClick() {
  TimeScrollStopClick();
  TimeSliceTrackBar->setValue(TimeSliceTrackBar->value() + 1);
}

void TFixedArray3D_Form::TimeOneScrollLeftClick() {
  TimeScrollStopClick();
  TimeSliceTrackBar->setValue(TimeSliceTrackBar->value() - 1);
}

// ---------------------------------------------------------------- zoom and scroll

void TFixedArray3D_Form::ZoomStep(float dx, float dy) {
  // A step keeps the section's start: the offsets are passed as they stand.
  auto& p = PlotSettings;
  // The zoom never goes below 1, the whole picture: 1.5 minus a step of 1 becomes 1 and not 0.5.
  // The new zoom is already in PlotSettings, which is why the factors passed below are 1.
  p.ZoomX = std::max(1.0f, p.ZoomX + dx);
  p.ZoomY = std::max(1.0f, p.ZoomY + dy);
  const auto& d = DisplayWindows;
  ResetFixedArrayView(false, d.WindowVerScrollOffset[kCurrentLineWindow], d.WindowHorScrollOffset[kCurrentLineWindow],
                      1, 1);
}

void TFixedArray3D_Form::XZoomPlusClick() { ZoomStep(1, 0); }
void TFixedArray3D_Form::XZoomMinusClick() { ZoomStep(-1, 0); }
void TFixedArray3D_Form::YZoomPlusClick() { ZoomStep(0, 1); }
void TFixedArray3D_Form::YZoomMinusClick() { ZoomStep(0, -1); }

void TFixedArray3D_Form::SpeedButton10Click() {
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  const auto& d = DisplayWindows;
  ResetFixedArrayView(false, d.WindowVerScrollOffset[kCurrentLineWindow], d.WindowHorScrollOffset[kCurrentLineWindow],
                      1, 1);
}

void TFixedArray3D_Form::SpeedButton6Click() {
  ReplotFixedArrayViews(true, true, true, true);
  UpdateMapSlice();
}

void TFixedArray3D_Form::HorScrollBar1Scroll() {
  // The plot works from FixedArrayScroll and not from the widget, so the position is handed over
  // first. If it cannot be taken up as a change the handler ends without a replot or a move of the
  // map.
  FixedArrayScroll.Hor.Position = HorScrollBar1->value();
  if (!TakeFixedArrayHorScrollPosition()) return;
  ReplotFixedArrayViews(true, true, true, true);
  // The map follows the shown part of the line.
  RecentreWebMap();
  UpdateMapSlice();
}

void TFixedArray3D_Form::VerScrollBar1Scroll() {
  FixedArrayScroll.Ver.Position = VerScrollBar1->value();
  if (TakeFixedArrayVerScrollPosition()) ReplotFixedArrayViews(true, true, true, true);
}

void TFixedArray3D_Form::ScrollLineTo(int position) {
  // The bar limits the position; a step that moves nothing still replots.
  {
    // The handler of the bar would replot as well. With the signal blocked the line is drawn once,
    // by the call below.
    const QSignalBlocker block(HorScrollBar1);
    HorScrollBar1->setValue(position);
  }
  // Read back from the bar because setValue has limited it: with a maximum of 500 a wanted
  // position of 510 is taken as 500.
  FixedArrayScroll.Hor.Position = HorScrollBar1->value();
  TakeFixedArrayHorScrollPosition();
  ReplotFixedArrayViews(true, true, true, true);
  UpdateMapSlice();
}

void TFixedArray3D_Form::SpeedButton11Click(int direction) {
  if (FixedArray.FixedArrayLineCount == 0) return;
  // One cut is Settings.ScrollSize positions of the bar: at 120 with a size of 50 a step back goes
  // to 70.
  ScrollLineTo(HorScrollBar1->value() + direction * Settings.ScrollSize);
  QCoreApplication::processEvents();
  ContinuePhaseFollowerAfterScroll();
}

// Scrolls the line by one bar position per turn until an end, a stop or a close. The flags in
// FixedArray are the running state: the stop button and FormClose clear them, and FormKeyPress
// reads them to leave other keys alone. The direction is read from them again in each turn.
void TFixedArray3D_Form::SpeedButton1Click(int direction) {
  auto& f = FixedArray;
  QPointer<TFixedArray3D_Form> alive(this);
  f.AutoScrollForward = direction > 0;
  f.AutoScrollBackward = direction < 0;
  SpeedButton1->setChecked(direction > 0);
  SpeedButton2->setChecked(direction < 0);
  SpeedButton3->setChecked(false);
  const auto more = [&] {
    const int p = HorScrollBar1->value();
    return (f.AutoScrollForward && p < HorScrollBar1->maximum()) ||
           (f.AutoScrollBackward && p > HorScrollBar1->minimum());
  };
  // The test for the living window comes first, because the events handled in the turn before may
  // have deleted it and the later conditions use its members.
  while (alive && !closing_ && f.FixedArrayLineCount > 0 && more()) {
    DelayMilliseconds(AutoScrollDelay->value(), SystemRoutines.DelayLoopCount);
    ScrollLineTo(HorScrollBar1->value() + (f.AutoScrollForward ? 1 : -1));
    QCoreApplication::processEvents();
    // A running phase follower goes on over the new section.
    if (alive) ContinuePhaseFollowerAfterScroll();
  }
  // Cleared before the test of the window, since the flags belong to the shared state and have to
  // be reset even if the window is gone.
  f.AutoScrollForward = f.AutoScrollBackward = false;
  if (!alive) return;
  SpeedButton1->setChecked(false);
  SpeedButton2->setChecked(false);
  SpeedButton3->setChecked(true);
}

void TFixedArray3D_Form::SpeedButton3Click() {
  // This does not wait for the scroll to end: the loop in SpeedButton1Click sees the cleared flags
  // at its next test and tidies up its buttons itself.
  FixedArray.AutoScrollForward = FixedArray.AutoScrollBackward = false;
  // The button stays down: no autoscroll runs.
  SpeedButton3->setChecked(true);
}

bool TFixedArray3D_Form::FormKeyDown(int key) {
  // A key the window acts on ends here: the application's filter would see
  // it again on every parent it is passed to.
  switch (key) {
  case Qt::Key_F2:
    Options1SpeedButtonClick();
    return true;
  case Qt::Key_F3:
    // The second line and the splits are switched off first, since the reset to 1:1 that follows
    // already replots.
    PlotSettings.ShowSecondLine = false;
    DisplayWindows.VerticalSplit = DisplayWindows.HorizontalSplit = false;
    SpeedButton10Click();
    return true;
  case Qt::Key_F4:
    PickCodeEdit->setValue(PickCodeEdit->value() + 1);
    return true;
  case Qt::Key_F5:
    PickCodeEdit->setValue(PickCodeEdit->value() - 1);
    return true;
  case Qt::Key_F6:
    SpeedButton5Click(SpeedButton5);
    return true;
  case Qt::Key_F7:
    // The cross lines are switched only where a mode hides them.
    if (!PickModeOn() && !AdaptationModeOn()) return false;
    ViewCrossLines->setChecked(!ViewCrossLines->isChecked());
    return true;
  case Qt::Key_F11:
    // Going through the track bar takes the usual path of a line change, with loading of picks and
    // replot. At the last line the bar does not move, so nothing happens.
    ProfileTrackBar->setValue(ProfileTrackBar->value() + 1);
    return true;
  case Qt::Key_F12:
    ProfileTrackBar->setValue(ProfileTrackBar->value() - 1);
    return true;
  default:
    return false;
  }
}

// Handles keys in order of rank: Escape, the map key, adaptation mode, then the plot scale. True
// means that the key is used up; false lets the focused control have it, so that typing into an
// edit still works.
bool TFixedArray3D_Form::FormKeyPress(int key, const std::string& text) {
  auto& f = FixedArray;
  const bool scrolling = f.AutoScrollForward || f.AutoScrollBackward;
  if (key == Qt::Key_Escape) {
    // Escape cancels running work; it never closes the window.
    ProcessingStatus.CancelRequested = true;
    if (PhaseFollowerActive->isEnabled()) PhaseFollowerActiveClick();
    if (scrolling) SpeedButton3Click();
    return true;
  }
  // "#" lays the current slice onto the web map again; the key passes on.
  if (text == "#") {
    UpdateMapSlice();
    return false;
  }
  // In adaptation mode "<" and ">" step the active parameter, and nothing
  // else acts.
  if (AdaptationModeOn()) {
    if (text != "<" && text != ">") return false;
    // The controls are read first, so that the step starts from the values and the percentage the
    // user sees.
    ReadAdaptationControls();
    // The percentage becomes a signed fraction: with 5 percent "<" passes -0.05 and ">" passes
    // 0.05.
    ChangeActiveAdaptationParameter(Adaptation.AdaptationChangePercent * (text == "<" ? -0.01f : 0.01f));
    return true;
  }
  // While the autoscroll runs other keys are left alone.
  if (scrolling || (text != "<" && text != ">")) return false;
  SpinButton1Click(text == "<" ? -0.2f : 0.2f);
  return true;
}

// The leading :: calls the free function of the same name, which the member hides here. It
// receives the text as typed; the picture changes with the next replot.
void TFixedArray3D_Form::PlotscaleEditChange() { ::PlotscaleEditChange(platform::QStringToAnsi(PlotscaleEdit->text())); }

void TFixedArray3D_Form::SpinButton1Click(float step) {
  // The stored scale is stepped first, then shown in the edit, then used by the replot. Writing it
  // into the edit starts no further change, as setText sends no textEdited.
  StepPlotScale(step);
  ShowDisplayControls();
  SpeedButton6Click();
}

// ---------------------------------------------------------------- menus

void TFixedArray3D_Form::ShowAmplitudesClick() {
  // The item has toggled itself; the receiver coordinates need the trace
  // the amplitude look-up reads, so it stays on with them.
  // So does pick mode.
  if (!ShowAmplitudes->isChecked() && (showxyztraceheadercoordinates1->isChecked() || PickModeOn()))
    ShowAmplitudes->setChecked(true);
  Settings.DataAnalysis.ShowAmplitudes = ShowAmplitudes->isChecked();
  SyncReadoutOptions();
}

// Switching the coordinates on switches the amplitudes on too, switching them off leaves the
// amplitudes as they are. ShowAmplitudesClick is called by hand because setChecked sends no
// "triggered", and it stores the setting and renews the readout options.
void TFixedArray3D_Form::showxyztraceheadercoordinates1Click() {
  const bool on = showxyztraceheadercoordinates1->isChecked();
  ShowTraceHeaderXYZCoordinates->setVisible(on);
  if (on && !ShowAmplitudes->isChecked()) ShowAmplitudes->setChecked(true);
  ShowAmplitudesClick();
}

void TFixedArray3D_Form::ProjectFileHeaders1Click() {
  RunProjectFileHeaders(this);
  // The table reads other headers: the current line's comes back.
  if (FixedArray.FixedArrayLineCount > 0) LoadFileHeaderOfSlot(kCurrentLineWindow);
}

// ---------------------------------------------------------------- copies

QImage TFixedArray3D_Form::CaptureDisplayBand() {
  // The colour bar gets a white background for the copy.
  const bool bars = ShowColorBars->isChecked() && FixedArray.FixedArrayLineCount > 0;
  // Called twice, with white before the copy and with the window's color after it. An image
  // without a size, before the views have been arranged, is left alone.
  const auto drawBar = [this](TColor background) {
    TImage& bar = Images.ProfileViewColorBarsImage;
    if (bar.Width() > 0 && bar.Height() > 0)
      DrawColorBar(bar.Canvas(), background, 0, 0, bar.Width(), bar.Height(), "AMPLITUDE");
    ProfileViewColorBarsView->repaint();
  };
  if (bars) drawBar(clWhite);
  // A white window color for the time of the copy, so that the gaps between the controls come out
  // white. The old palette is put back right after the picture has been taken.
  const QPalette saved = palette();
  QPalette white = saved;
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  const QWidget* profilePanel = findChild<QWidget*>("ProfilePanel");
  // The band runs from the top of the slices to the bottom of the lines, without the horizontal
  // scroll bar, the tool row and the readouts. With the slices starting at 60, the line panel
  // ending at 760 and a bar of 16 it is 684 pixels high.
  const int top = TimeSlicePanel->mapTo(this, QPoint(0, 0)).y();
  const int bottom = profilePanel->mapTo(this, QPoint(0, profilePanel->height())).y() - HorScrollBar1->height();
  const QImage band =
      grab(QRect(1, top, width() - 1, std::max(bottom - top, 1))).toImage().convertToFormat(QImage::Format_RGB32);
  setPalette(saved);
  if (bars) drawBar(clBtnFace);
  return AppendWebMapToBand(band);
}

void TFixedArray3D_Form::SpeedButton5Click(QObject* sender) {
  // The sender chooses the target: this item takes a movie slide, CopyToFile1 asks for a file, and
  // other senders copy to the clipboard.
  if (sender == creatempegfile1) {
    RecordMovieSlide();
    return;
  }
  // Taken before the save dialog opens, so the file holds the display as it was when the command
  // was given.
  const QImage band = CaptureDisplayBand();
  if (sender == CopyToFile1) {
    if (platform::RunImageSaveDialog(this, Settings.ProjectDirectory, CopyFileName, CopyFilterIndex) !=
        platform::mrOk)
      return;
    if (!platform::SaveImageFile(band, CopyFileName, platform::ImageFileFormatFor(CopyFileName, CopyFilterIndex)))
      platform::ShowError("error during writing image file " + CopyFileName);
    return;
  }
  QGuiApplication::clipboard()->setImage(band);
}

// ---------------------------------------------------------------- mouse

int TFixedArray3D_Form::WindowOfView(const QObject* view) const {
  if (view == ProfileImage2View) return kSecondLineWindow;
  if (view == TimeSliceImageView) return kTimeSliceWindow;
  return kCurrentLineWindow;
}

void TFixedArray3D_Form::JumpToSliceOfTime(double time) {
  const auto& f = FixedArray;
  const double window = TimeSliceSmoothing->value() * static_cast<double>(Header.TimeIncrement);
  // Without a slice window there is no slice of a time.
  if (!(window > 0)) return;
  // Slices count from 1 at the start time of the set. With a start of 10 and a window of 2 a time
  // of 14.6 gives 2.3, rounded to 2, and so slice 3.
  const double slice = std::round((time - f.SliceSetStartTime) / window) + 1;
  // The comparison is made on the double, before the cast: a time far outside would give a number
  // that does not fit an int. Times outside the set leave the slice as it is.
  if (slice >= TimeSliceTrackBar->minimum() && slice <= TimeSliceTrackBar->maximum() &&
      static_cast<int>(slice) != TimeSliceTrackBar->value())
    TimeSliceTrackBar->setValue(static_cast<int>(slice));
}

void TFixedArray3D_Form::JumpToLineOfRow(double crossPosition) {
  const auto& f = FixedArray;
  if (!(f.LineSpacing > 0)) return;
  const double line = std::round((crossPosition - f.FirstLineCrossPosition) / f.LineSpacing + 1);
  if (line >= ProfileTrackBar->minimum() && line <= ProfileTrackBar->maximum() &&
      static_cast<int>(line) != ProfileTrackBar->value())
    ProfileTrackBar->setValue(static_cast<int>(line));
}

void TFixedArray3D_Form::DrawZoomRectangle(int x, int y) {
  DrawRubberRectangle(Images.ProfileImage1, FixedArray.MouseDownX, FixedArray.MouseDownY, x, y);
}

// Arms the zoom for one drag. The next press starts the frame in StartDragAt, moves redraw it, and
// ProfileImage1MouseUp zooms and disarms; a second click before that takes it back.
void TFixedArray3D_Form::SpeedButton9Click() {
  auto& f = FixedArray;
  if (PlotSettings.PixelsPerTraceMode) {
    platform::ShowWarning("manual zooming not allowed for pointmode PixelsPerTrace");
    SpeedButton9->setChecked(false);
    return;
  }
  // The button has toggled itself: up again means the second click.
  if (f.ManualZoomActive) {
    f.ManualZoomActive = false;
    SpeedButton9->setChecked(false);
    return;
  }
  f.ManualZoomActive = true;
  SpeedButton9->setChecked(true);
  WorkingInfo->setText("Choose zoom range in primary line");
  f.ManualZoomX = PlotSettings.ZoomX;
  f.ManualZoomY = PlotSettings.ZoomY;
}

// A drag (zoom frame or auto-pick region) starts: its start in data of its window.
void TFixedArray3D_Form::StartDragAt(int window, int x, int y) {
  auto& f = FixedArray;
  double time = 0;
  // The distance comes back in the result, the vertical value through the fourth argument. Default
  // readout options are enough, since only the position is wanted.
  const TFixedArrayPixelData start = FixedArrayPixelToData(x, y, window, time, TFixedArrayReadoutOptions{});
  f.MouseDataX = start.Distance;
  f.MouseDataY = time;
  // The last move position starts at the press point. The first move erases the frame at that
  // position, and this makes it one without extent.
  f.MouseDownX = f.MouseMoveX = x;
  f.MouseDownY = f.MouseMoveY = y;
  // Despite its name this flag marks the zoom frame and the auto-pick region as well; the move and
  // release handlers test it together with the mode that started the drag.
  f.AdaptationDragActive = true;
}

// Offers the press to one mode after the other, and the first that takes it ends the search:
// adaptation, picks, the armed zoom, the auto-pick region. An armed zoom keeps adaptation from
// taking it. Only a right click that nobody wanted jumps to a slice or a line.
void TFixedArray3D_Form::ProfileImage1MouseDown(int window, Qt::MouseButton button, int x, int y) {
  auto& f = FixedArray;
  if (f.FixedArrayUpdatingControls || f.FixedArrayLineCount == 0) return;
  // Set before anything below converts the pixel to data. If just the slices have a flipped y
  // axis, the margins are set again for a press in the slice.
  SetFixedArrayAxisMargins();
  if (window == kTimeSliceWindow && PlotOptionsGlobals.FlipYAxisOnlyTimeSlices) SetFixedArrayAxisMargins(true);
  if (!f.ManualZoomActive && AdaptationMouseDown(window, button, x, y)) return;
  if (PickMouseDown(window, button, x, y)) return;
  if (f.ManualZoomActive) {
    StartDragAt(window, x, y);
    return;
  }
  if (AutoPickRegionStart(window, x, y)) return;
  if (button != Qt::RightButton) return;
  if (window == kCurrentLineWindow) {
    // With the focus on the track bar the arrow keys can step on from the line after the click.
    ProfileTrackBar->setFocus();
    double time = 0;
    FixedArrayPixelToData(x, y, window, time, TFixedArrayReadoutOptions{});
    JumpToSliceOfTime(time);
  } else if (window == kTimeSliceWindow) {
    TimeSliceTrackBar->setFocus();
    double row = 0;
    const TFixedArrayPixelData at = FixedArrayPixelToData(x, y, window, row, TFixedArrayReadoutOptions{});
    // The row in the slice is the cross position of a line. With the picture turned by 90 degrees
    // it lies on the horizontal axis instead.
    JumpToLineOfRow(PlotSettings.Rotate90Degree ? at.ScreenX : at.ScreenY);
    // The jump can replot and so read other headers; afterwards the shared header describes the
    // current line again.
    LoadFileHeaderOfSlot(kCurrentLineWindow);
  }
}

// Ends a frame drag or, if none runs, hands the release to adaptation and then to the picks. A
// finished frame is either a search region for the auto-pick or a new view. The zoom is disarmed
// in both cases, so each zoom needs a new click on its button.
void TFixedArray3D_Form::ProfileImage1MouseUp(int window, Qt::MouseButtons held, int x, int y) {
  auto& f = FixedArray;
  // The rubber rectangle of the zoom or, with "auto pick", of the search region.
  const bool autoPickDrag = !f.ManualZoomActive && AutoPick->isChecked();
  if (!((f.ManualZoomActive || autoPickDrag) && f.AdaptationDragActive)) {
    if (!AdaptationMouseUp(window, x, y)) PickMouseUp();
    return;
  }
  // If both buttons were pressed, the release of the first does not end the drag.
  if (held & (Qt::LeftButton | Qt::RightButton)) return;
  // The rubber rectangle goes with the overlays: the clean picture and the
  // cross lines come back.
  CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
  f.AdaptationDragActive = false;
  WorkingInfo->setText("");
  SetFixedArrayAxisMargins();
  const TZoomRectangle r = ZoomRectangleOf(f.MouseDownX, f.MouseDownY, x, y);
  // A click without a drag gives a frame without width or height. It neither picks nor zooms, and
  // the branch at the end just draws the cross lines again.
  if (r.Width >= 1 && r.Height >= 1 && autoPickDrag) {
    AutoPickRegionEnd(x, y);
  } else if (r.Width >= 1 && r.Height >= 1) {
    // The corner becomes the start of the view, read without the reduction
    // velocity.
    const bool reduction = PlotSettings.UseReductionVelocity;
    // Switched off only for this one conversion and then put back to what it was, so the setting
    // of the user survives the zoom.
    PlotSettings.UseReductionVelocity = false;
    double time = 0;
    const TFixedArrayPixelData corner =
        FixedArrayPixelToData(r.CornerX, r.CornerY, kCurrentLineWindow, time, TFixedArrayReadoutOptions{});
    PlotSettings.UseReductionVelocity = reduction;
    float xFactor = 1, yFactor = 1;
    ZoomRectangleFactors(r, Images.ProfileImage1.Width(), Images.ProfileImage1.Height(), xFactor, yFactor);
    // The factors magnify what is shown now by the share that the frame has of the image, and the
    // corner's time and distance become the new offsets.
    ResetFixedArrayView(true, time, corner.Distance, yFactor, xFactor);
  } else {
    DrawCrossLines(Images, Controls());
  }
  f.ManualZoomActive = false;
  SpeedButton9->setChecked(false);
  f.MouseMoveX = f.MouseMoveY = 0;
  // The map follows the zoomed section.
  if (WebMapShown()) Windows.GPSMapForm->ResetPosition(true);
  ProfileImage1View->update();
}

// Gathers the options once per change of a menu item, so that ProfileImage1MouseMove need not ask
// the items at each move. A handler that switches one of them has to call this again. The null
// test is for the first call, from ConnectControls, when the later construction steps have not run
// yet.
void TFixedArray3D_Form::SyncReadoutOptions() {
  TFixedArrayReadoutOptions& o = readoutOptions_;
  o.ShowAmplitudes = ShowAmplitudes->isChecked();
  o.TraceHeaderDistances = o.TraceLookup = TraceHeaderDistancies1->isChecked();
  // The camera images, the trace window and the sample list need the trace
  // under the cursor.
  for (const QAction* item :
       {viewcameramarker1, viewcameratracenumber1, WiggleWindow1, traceinformations, profileline1, gpsmap1})
    if (item && item->isChecked()) o.TraceLookup = true;
  o.ShowTraceHeaderXYZ = showxyztraceheadercoordinates1->isChecked();
}

void TFixedArray3D_Form::ShowReadouts() {
  SetLines(ShowCoordinates, Readouts.ShowCoordinates);
  SetLines(ShowDepthAmplitude, Readouts.ShowDepthAmplitude);
  SetLines(ShowTraceHeaderXYZCoordinates, Readouts.ShowTraceHeaderXYZCoordinates);
  WorkingInfo->setText(Q(Readouts.WorkingInfo));
}

// Follows the cursor: fills the readouts, marks the position on the maps, renews the transverse
// section, moves a frame or a right-button jump along and then draws the overlays. The previous
// position stays in MouseMoveX and MouseMoveY until the old frame has been erased with it.
void TFixedArray3D_Form::ProfileImage1MouseMove(int window, int x, int y) {
  auto& f = FixedArray;
  if (f.FixedArrayUpdatingControls || f.FixedArrayLineCount == 0) return;
  // Moves reported for an unchanged position are dropped, which spares the whole redraw.
  if (x == FixedArrayLastMouseX && y == FixedArrayLastMouseY) return;
  // A number that is neither the second line nor the slice is treated as the current line.
  if (window != kSecondLineWindow && window != kTimeSliceWindow) window = kCurrentLineWindow;
  if (window == kTimeSliceWindow && !f.TimeSlicesAvailable) return;
  // With "wheel" down the wheel steps the active parameter.
  if (AdaptationModeOn() && VelocityAdaptationTrackBarActive->isChecked() &&
      AdaptationMode.Active != TAdaptationParameter::None && AdaptationMode.Active != TAdaptationParameter::ChangePercent)
    VelocityAdaptationTrackBar->setFocus();
  ++MouseMoveCounter;
  FixedArrayLastMouseX = x;
  FixedArrayLastMouseY = y;
  SetFixedArrayAxisMargins();
  if (window == kTimeSliceWindow && PlotOptionsGlobals.FlipYAxisOnlyTimeSlices) SetFixedArrayAxisMargins(true);
  const TFixedArrayPixelData data = ShowFixedArrayCursorReadouts(window, x, y, readoutOptions_, Readouts);
  // Slow followers act on each PlotDelay-th move only: with 5 on moves 5, 10, 15. The bound of 1
  // makes a setting of 0 mean every move and avoids a division by zero.
  const bool costly = MouseMoveCounter % std::max(Settings.PlotDelay, 1) == 0;
  MarkCursorOnMaps(window, x, y, data, costly);
  ShowMoveCompanions(window, x, y, data, costly);
  const TFixedArrayViewControls controls = Controls();
  if (controls.ShowTransverseProfile) {
    bool error = false;
    // The section is computed at the cursor's distance along the line and written to a file, which
    // is then plotted like any other window.
    GenerateTransverseSection(f.CursorDistance, error);
    std::string name = f.TransverseFileName;
    bool failed = false;
    CheckPlotParameters(failed, name, kTransverseWindow);
    // CheckPlotParameters gets the name by reference and may change it, so the table takes the
    // name after the call.
    Header.DataFileNames[kTransverseWindow] = name;
    PlotFixedArrayWindow(Images, controls, kTransverseWindow, true);
    ShowScrollBar(TransverseHorScrollbar, FixedArrayScroll.TransverseHor);
    ShowScrollBar(TransverseVerScrollbar, FixedArrayScroll.TransverseVer);
    // Plotting the section works with its own header, and the steps below need the one of the
    // current line.
    LoadFileHeaderOfSlot(kCurrentLineWindow);
    TransverseImageView->update();
  }
  // The zoom drag's rubber rectangle. The cross lines restore the line's
  // picture first when they are shown; otherwise the old rectangle is
  // drawn once more, which erases it.
  const bool zoomDrag = (f.ManualZoomActive || AutoPick->isChecked()) && f.AdaptationDragActive;
  if (zoomDrag && !controls.ViewCrossLines) DrawZoomRectangle(f.MouseMoveX, f.MouseMoveY);
  // The right-button drag jumps as the right click does.
  if (heldButtons_ & Qt::RightButton) {
    if (window == kCurrentLineWindow) {
      ProfileTrackBar->setFocus();
      JumpToSliceOfTime(f.CursorTime);
    } else if (window == kTimeSliceWindow && f.TimeSlicesAvailable) {
      TimeSliceTrackBar->setFocus();
      // The slice's vertical axis is the lines' cross position.
      JumpToLineOfRow(PlotSettings.Rotate90Degree ? data.ScreenX : data.ScreenY);
    }
  }
  AdaptationMouseMove(window, x, y, costly);
  PickMouseMove(window);
  // Stored after the erasing above and before the new frame, so that the next move erases exactly
  // what this one draws.
  f.MouseMoveX = x;
  f.MouseMoveY = y;
  // The cross lines come before the frame, because they restore the line's picture and would wipe
  // out a frame drawn earlier. Adaptation mode shows its own marks in their place.
  if (!AdaptationModeOn()) DrawCrossLines(Images, controls);
  if (zoomDrag) DrawZoomRectangle(x, y);
  // The cores follow their file.
  if (Coredata1->isChecked() && !CoreTables.CoreFileName.empty()) {
    if (!AdaptationModeOn() && !LayerShowModeOn())
      ReadCoreFile(CoreTables.CoreFileName, Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)]);
    DrawCoresOverLines(false);
  }
  // The texts and the views are refreshed once at the end, when all overlays of this move are in
  // the images.
  ShowReadouts();
  for (TImageMouseView* v : {ProfileImage1View, ProfileImage2View, TransverseImageView, TimeSliceImageView})
    v->update();
}
