/*
 * Builds and runs the 3D interpretation window. A handler changes the shared view state, Set3DView
 * turns it into cut geometry, control states and box positions, and PlotButtonClick or ReplotBoxes
 * draws. Replot3DView builds a cut of the volume in CutBuffer, Replot2DLine takes a line from its
 * file, and both draw through DrawBoxImage. View3D, Volume3DState, PlotSettings and Header are
 * globals that other windows use too, so FormActivate reloads what this window needs. The order is
 * geometry, layout, drawing, and the first show does the set-up.
 */
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis3d/Cut3DBuild.h"
#include "base/Tokenizers.h"
#include "analysis3d/Cut3DReadouts.h"
#include "analysis3d/CutPicks.h"
#include "analysis3d/Layout3D.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/SlotHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/ImageCopy.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/SystemPrinter.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "volume3d/CubeAxes.h"
#include "volume3d/CutImageEffects.h"
#include "volume3d/CutImageFinishing.h"
#include "volume3d/CutViewHelpers.h"
#include "volume3d/CutViewSettings.h"
#include "volume3d/Read3DData.h"
#include "volume3d/SliceRendering.h"
#include "volume3d/TimeSliceFile.h"
#include "volume3d/Volume3DState.h"
#include "volume3d/VolumeProjection.h"
#include "windows/analysis3d/ClickLabel.h"
#include "windows/analysis3d/ImageEffectsForm.h"
#include "windows/analysis3d/Kor3DTools.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/exchange/MovieRecordingForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/shell/MainWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

// The least width of the options column; SideWidth widens it when the panel's contents need more.
constexpr int kSideWidth = 190;
constexpr int kColorBarWidth = 60;

QString Q(const std::string& s) { return AnsiToQString(s); }
std::string S(const QString& s) { return QStringToAnsi(s); }
std::string G(double x, int digits) { return platform::FormatGeneral(x, digits); }

// Adds one caption and edit as a row of the grid. The caption comes back through `label`, because
// Set3DView renames some of them when the kind of cut changes.
QLineEdit* Edit(QWidget* parent, QGridLayout* grid, int row, QLabel*& label, const char* name, const char* caption) {
  label = new QLabel(caption, parent);
  grid->addWidget(label, row, 0);
  auto* e = Named(new QLineEdit(parent), name);
  // Room for a coordinate in its format (ten digits, sign and point, as a
  // UTM position in metres to the millimetre): a cut one is misread.
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-8888888.888")) + 10);
  grid->addWidget(e, row, 1);
  return e;
}

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max, int value) {
  auto* s = Named(new QSpinBox(parent), name);
  // The range goes first: a spin box forces its value into the range it has, and a fresh one ends
  // at 99.
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

// A box of zero or negative size from a tight layout becomes one pixel, so the widget keeps a
// valid geometry.
void Place(QWidget* w, const T3DBox& b) { w->setGeometry(b.Left, b.Top, std::max(1, b.Width), std::max(1, b.Height)); }

} // namespace

// The order of the build calls matters. Menus and panels come first, since later builders insert
// into them, and the export controls need `printer1` and the options column. The window's own
// set-up is put off until FormShow, when the real sizes are known.
TKor3DAnalysis::TKor3DAnalysis(QWidget* parent)
    : TLanguageMenuForm("Kor3DAnalysis", "Korvexw - 3D-datainterpretation", lm3DInterpretation, parent) {
  resize(1100, 760);
  BuildMenus();
  BuildPanels();
  ConnectControls();
  BuildPickControls();
  BuildCubeControls();
  BuildCubeScrollControls();
  InstallReaderHooks();
  BuildCommandControls();
  BuildProcessingControls();
  BuildExportControls();
  BuildPrintControls();
  // Created: the 3D-file item stays hidden; the set-up waits for the first show.
  N3Dfile1->setVisible(false);
  // The view state is a global that outlives the window, so a new window starts it afresh. The
  // pending flag makes the first FormShow run SetInitialValues and holds resizeEvent back until
  // then.
  View3D = TView3DState{};
  View3D.Kor3DSetupPending = true;
}

TKor3DAnalysis::~TKor3DAnalysis() {
  closing_ = true;
  // The cube view this window opened is its child: it goes first, while
  // this window is whole, because its close calls back into this window
  // (to raise the "3D cube" item).
  if (TCube3DForm* cube = TCube3DForm::Instance(); cube && cube->parent() == this) delete cube;
  // Most of these functions hold a pointer to this window. They are emptied so that a later read
  // of a 3D file does not call into a destroyed window.
  Read3DHooks.Set3DView = nullptr;
  Read3DHooks.Replot3DView = nullptr;
  Read3DHooks.Layout3DViewBoxes = nullptr;
  Read3DHooks.ShowSecondView = nullptr;
  Read3DHooks.CutCaptions = nullptr;
  Read3DHooks.Project3DReconstruct = nullptr;
  Read3DHooks.SubdivisionButtons = nullptr;
  Read3DHooks.View = nullptr;
  Read3DHooks.SetDistortionFree = nullptr;
  Read3DHooks.Actualize3DAxisNames = nullptr;
  Read3DHooks.ResetCutRenderer = nullptr;
  TimeSliceFileHooks = TTimeSliceFileHooks{};
  // The web map (another window's) calls back when its slice options change;
  // only this window sets that hook.
  if (TGPSMapForm* map = Windows.GPSMapForm) {
    map->OnSliceOptionsChanged = nullptr;
    map->OnPaletteChanged = nullptr;
    map->On3DZoomReset = nullptr;
    map->OnViewOn3D = nullptr;
    map->On3DMapClosed = nullptr;
  }
  RemovePlotOptionsHooks();
}

// ---------------------------------------------------------------- building

void TKor3DAnalysis::BuildMenus() {
  QMenu* file = MainMenu->addMenu("&File");
  // The object name is the key by which BuildExportControls finds the menu. Under another name the
  // copy and export items would be missing without any message.
  file->menuAction()->setObjectName("File1");
  QMenu* open = file->addMenu("&Open 3D-file");
  open->menuAction()->setObjectName("Open3Dfile1");
  rohdata1 = Item(open, "rohdata1", "&rawdata");
  procdata1 = Item(open, "procdata1", "&procdata");
  procdatafilter1 = Item(open, "procdatafilter1", "&procdata filter");
  N3Dfile1 = Item(open, "N3Dfile1", "3D-file");
  printer1 = Item(file, "printer1", "printersetup");
  exit1 = Item(file, "exit1", "&Exit");
  QMenu* view = MainMenu->addMenu("&View");
  view->menuAction()->setObjectName("View1");
  Plot2 = Item(view, "Plot2", "1/1 Replot");
  Reset1 = Item(view, "Reset1", "reset");
  ManualZoom1 = Item(view, "ManualZoom1", "manual zoom");
  ShowColorBars = Item(view, "ShowColorBars", "&ColorBars", true);
  ShowAmplitudes = Item(view, "ShowAmplitudes", "&Amplitudes", true);
  minmaxvalues1 = Item(view, "minmaxvalues1", "min/max values", true);
  Effects1 = Item(view, "Effects1", "Effects", true);
  // The 3D tool entries.
  QMenu* analyse = MainMenu->addMenu("&Analyse");
  analyse->menuAction()->setObjectName("Analyse1");
  tools_ = Install3DTools(this, analyse);
  BuildGenerateControls(analyse);
}

// Builds the button row, then the view area, then the options and the view inside it. The last two
// fetch the area by name, so it has to exist under "ViewArea" before they are called.
void TKor3DAnalysis::BuildPanels() {
  auto* top = static_cast<QVBoxLayout*>(layout());
  top->setContentsMargins(0, 0, 0, 0);
  Panel1 = Named(new QWidget(this), "Panel1");
  // The row of buttons does not set the window's least width: a stored
  // narrower size stays, and the buttons wrap onto further rows instead of
  // being squeezed.
  Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* row = new platform::TWrappingRowLayout(Panel1);
  row->setContentsMargins(4, 2, 4, 2);
  SpeedButton1 = Tool(Panel1, row, "SpeedButton1", "X-Cuts", true);
  // x-cuts run across the x axis, along the scans of the y direction.
  yscansLabel = Named(new TClickLabel("y-scans", Panel1), "yscansLabel");
  row->addWidget(yscansLabel);
  SpeedButton2 = Tool(Panel1, row, "SpeedButton2", "Y-Cuts", true);
  XScansLabel = Named(new TClickLabel("x-scans", Panel1), "XScansLabel");
  row->addWidget(XScansLabel);
  // As tall as the buttons, so that the captions stand level with theirs.
  for (QLabel* caption : {static_cast<QLabel*>(yscansLabel), static_cast<QLabel*>(XScansLabel)})
    caption->setMinimumHeight(SpeedButton1->sizeHint().height());
  SpeedButton3 = Tool(Panel1, row, "SpeedButton3", "Slices", true);
  SpeedButton25 = Tool(Panel1, row, "SpeedButton25", "xyz-cuts", true);
  row->addSpacing(8);
  SpeedButton4 = Tool(Panel1, row, "SpeedButton4", "Windows", true);
  SpeedButton5 = Tool(Panel1, row, "SpeedButton5", "Scroll", true);
  SpeedButton19 = Tool(Panel1, row, "SpeedButton19", "3D-cube", true);
  SpeedButton6 = Tool(Panel1, row, "SpeedButton6", "Options", true);
  row->addSpacing(8);
  SpeedButton18 = Tool(Panel1, row, "SpeedButton18", "3D-raw", false);
  // The order of loaded 2D lines: by name or by one of their start coordinates.
  SortGroup2 = Named(new QGroupBox(Panel1), "SortGroup2");
  auto* order = new QHBoxLayout(SortGroup2);
  order->setContentsMargins(2, 0, 2, 0);
  SortGroup2Buttons = new QButtonGroup(SortGroup2);
  int item = 0;
  for (const char* caption : {"filenames", "const.coord.", "prof.coord."}) {
    auto* r = new QRadioButton(caption, SortGroup2);
    r->setObjectName(QString("SortGroup2_%1").arg(item));
    // The ids 0, 1 and 2 are what SortChosenLineFiles passes on as the sort order, so they follow
    // the captions: name, constant coordinate, profile coordinate.
    SortGroup2Buttons->addButton(r, item++);
    order->addWidget(r);
  }
  SortGroup2Buttons->button(0)->setChecked(true);
  // Shown again by Set3DView as long as no volume is loaded, as the order of lines has no meaning
  // for a cube.
  SortGroup2->hide();
  row->addWidget(SortGroup2);
  SpeedButton12 = Tool(Panel1, row, "SpeedButton12", "+", true);
  SpeedButton15 = Tool(Panel1, row, "SpeedButton15", "-", true);
  SpeedButton11 = Tool(Panel1, row, "SpeedButton11", "zoom", false);
  SpeedButton16 = Tool(Panel1, row, "SpeedButton16", "replot", true);
  SpeedButton17 = Tool(Panel1, row, "SpeedButton17", "reset", true);
  PlotButton = Tool(Panel1, row, "PlotButton", "1/1 Replot", false);
  Effects = Tool(Panel1, row, "Effects", "Effects", true);
  row->addSpacing(8);
  row->addWidget(new QLabel("ampl.:", Panel1));
  AmplScaleEdit = Named(new QLineEdit(Panel1), "AmplScaleEdit");
  AmplScaleEdit->setMaximumWidth(80);
  row->addWidget(AmplScaleEdit);
  AmplScaleSpin = Spin(Panel1, "AmplScaleSpin", -1, 1, 0);
  AmplScaleSpin->setFixedWidth(20);
  // Arrows only: the value goes back to 0 after every step, its text says
  // nothing.
  if (auto* text = AmplScaleSpin->findChild<QLineEdit*>()) text->hide();
  row->addWidget(AmplScaleSpin);
  PredefinedPalettes = Named(new QComboBox(Panel1), "PredefinedPalettes");
  // Stand until the first activation: FormActivate replaces the list when palettes are loaded.
  for (const char* p : {"Rainbow1", "Rainbow2", "Gray1", "Gray2", "Gray3", "BlueGrayRed"}) PredefinedPalettes->addItem(p);
  row->addWidget(PredefinedPalettes);
  row->addStretch(1);
  top->addWidget(Panel1);
  auto* area = Named(new QWidget(this), "ViewArea");
  top->addWidget(area, 1);
  BuildOptions();
  BuildView();
}

void TKor3DAnalysis::BuildOptions() {
  QWidget* area = findChild<QWidget*>("ViewArea");
  ScrollGroupBox = Named(new QGroupBox("options", area), "ScrollGroupBox");
  auto* column = new QVBoxLayout(ScrollGroupBox);
  ScrollGroupBox1 = Named(new QGroupBox(ScrollGroupBox), "ScrollGroupBox1");
  auto* grid = new QGridLayout(ScrollGroupBox1);
  // The captions here fit x-cuts, where the horizontal axis is y. The member names speak of the
  // screen's axes, and Set3DView renews the captions for the kind of cut chosen.
  XStartEdit = Edit(ScrollGroupBox1, grid, 0, XStartLabel, "XStartEdit", "YStart:");
  XEndEdit = Edit(ScrollGroupBox1, grid, 1, XEndLabel, "XEndEdit", "YEnd:");
  YStartEdit = Edit(ScrollGroupBox1, grid, 2, YStartLabel, "YStartEdit", "TimeStart:");
  YEndEdit = Edit(ScrollGroupBox1, grid, 3, YEndLabel, "YEndEdit", "TimeEnd:");
  ScrollStartEdit = Edit(ScrollGroupBox1, grid, 4, ScrollStartLabel, "ScrollStartEdit", "XStart:");
  ScrollEndEdit = Edit(ScrollGroupBox1, grid, 5, ScrollEndLabel, "ScrollEndEdit", "XEnd:");
  // Takes up the captions that are not needed again; the labels themselves belong to the group
  // box.
  QLabel* label = nullptr;
  SmoothingEdit = Edit(ScrollGroupBox1, grid, 6, label, "SmoothingEdit", "smoothing:");
  SmoothingText = Named(new QLabel(ScrollGroupBox1), "SmoothingText");
  grid->addWidget(SmoothingText, 7, 1);
  StepEdit = Edit(ScrollGroupBox1, grid, 8, label, "StepEdit", "step:");
  StepEditText = Named(new QLabel(ScrollGroupBox1), "StepEditText");
  grid->addWidget(StepEditText, 9, 1);
  WindowCombinationLabel = Named(new QLabel("windows:", ScrollGroupBox1), "WindowCombinationLabel");
  grid->addWidget(WindowCombinationLabel, 10, 0);
  WindowCombinations = Named(new QComboBox(ScrollGroupBox1), "WindowCombinations");
  WindowCombinations->setEditable(true);
  grid->addWidget(WindowCombinations, 10, 1);
  SortGroup1 = Named(new QGroupBox("sort", ScrollGroupBox1), "SortGroup1");
  auto* sort = new QHBoxLayout(SortGroup1);
  SortGroup1Buttons = new QButtonGroup(SortGroup1);
  int id = 0;
  for (const char* caption : {"rows", "colums"}) {
    auto* r = new QRadioButton(caption, SortGroup1);
    r->setObjectName(QString("SortGroup1_%1").arg(id));
    // Id 0 is sorting by rows and 1 by columns; SortGroup1Click stores the id as ThreeDSorting.
    SortGroup1Buttons->addButton(r, id++);
    sort->addWidget(r);
  }
  SortGroup1Buttons->button(0)->setChecked(true);
  grid->addWidget(SortGroup1, 11, 0, 1, 2);
  ShowWindowNames = Named(new QCheckBox("show names", ScrollGroupBox1), "ShowWindowNames");
  grid->addWidget(ShowWindowNames, 12, 0, 1, 2);
  DistortionFree = Named(new QCheckBox("free of distortion", ScrollGroupBox1), "DistortionFree");
  grid->addWidget(DistortionFree, 13, 0, 1, 2);
  CubeImage = Named(new QLabel(ScrollGroupBox1), "CubeImage");
  CubeImage->setFixedSize(CubeSketch.Width(), CubeSketch.Height());
  // The sketch is drawn on an image of its own. The label takes over a copy when that image is
  // repainted, so drawing alone does not change what the window shows.
  CubeSketch.OnRepaint = [this] { CubeImage->setPixmap(QPixmap::fromImage(CubeSketch.Canvas().Picture())); };
  grid->addWidget(CubeImage, 14, 0, 1, 2);
  column->addWidget(ScrollGroupBox1);

  XYZCutsGroupBox = Named(new QGroupBox("xyz-cuts", ScrollGroupBox), "XYZCutsGroupBox");
  auto* xyz = new QGridLayout(XYZCutsGroupBox);
  XYZCutsGrouping = new QButtonGroup(XYZCutsGroupBox);
  id = 0;
  for (const char* caption : {"by geometry", "by colums/rows", "by rows/colums", "by colums", "by rows"}) {
    auto* r = new QRadioButton(caption, XYZCutsGroupBox);
    r->setObjectName(QString("XYZCutsGrouping_%1").arg(id));
    // The ids 0 to 4 are the grouping numbers used by the layout and by XYZCutsGroupingClick,
    // where 0 is the arrangement with the turned x-cut.
    XYZCutsGrouping->addButton(r, id);
    xyz->addWidget(r, id++, 0, 1, 3);
  }
  XYZCutsGrouping->button(1)->setChecked(true);
  DistortionFreeXYZ = Named(new QCheckBox("xy-axis free of distortion", XYZCutsGroupBox), "DistortionFreeXYZ");
  DepthAxisSizeXYZ = Named(new QCheckBox("time axis free of distortion", XYZCutsGroupBox), "DepthAxisSizeXYZ");
  xyz->addWidget(DistortionFreeXYZ, 5, 0, 1, 3);
  xyz->addWidget(DepthAxisSizeXYZ, 6, 0, 1, 3);
  int r = 7;
  // The tuples hold the addresses of the members, so the loop fills XTrackBar, XTrackEdit and the
  // rest while it creates the controls. Positions are cut numbers from 1; the upper ends stay at 1
  // until Layout3DXYZBoxes knows the volume.
  for (auto [bar, edit, bn, en, caption] :
       {std::tuple{&XTrackBar, &XTrackEdit, "XTrackBar", "XTrackEdit", "x:"},
        std::tuple{&YTrackBar, &YTrackEdit, "YTrackBar", "YTrackEdit", "y:"},
        std::tuple{&ZTrackBar, &ZTrackEdit, "ZTrackBar", "ZTrackEdit", "t:"}}) {
    xyz->addWidget(new QLabel(caption, XYZCutsGroupBox), r, 0);
    *bar = Named(new QSlider(Qt::Horizontal, XYZCutsGroupBox), bn);
    (*bar)->setRange(1, 1);
    *edit = Spin(XYZCutsGroupBox, en, 1, 1, 1);
    xyz->addWidget(*bar, r, 1);
    xyz->addWidget(*edit, r++, 2);
  }
  xyz->addWidget(new QLabel("step range:", XYZCutsGroupBox), r, 0, 1, 2);
  XYZStepRangeEdit = Spin(XYZCutsGroupBox, "XYZStepRangeEdit", 1, 100, 1);
  xyz->addWidget(XYZStepRangeEdit, r++, 2);
  xyz->addWidget(new QLabel("smoothing:", XYZCutsGroupBox), r, 0, 1, 2);
  XYZSmoothingEdit = Spin(XYZCutsGroupBox, "XYZSmoothingEdit", 1, 99, 1);
  xyz->addWidget(XYZSmoothingEdit, r++, 2);
  XYZCutsMouseWheel = Named(new QCheckBox("mouse wheel", XYZCutsGroupBox), "XYZCutsMouseWheel");
  xyz->addWidget(XYZCutsMouseWheel, r++, 0, 1, 3);
  CubeImageXYZ = Named(new QLabel(XYZCutsGroupBox), "CubeImageXYZ");
  CubeImageXYZ->setFixedSize(CubeSketchXYZ.Width(), CubeSketchXYZ.Height());
  CubeSketchXYZ.OnRepaint = [this] { CubeImageXYZ->setPixmap(QPixmap::fromImage(CubeSketchXYZ.Canvas().Picture())); };
  xyz->addWidget(CubeImageXYZ, r, 0, 1, 3);
  column->addWidget(XYZCutsGroupBox);
  column->addStretch(1);
  XYZCutsGroupBox->hide();
}

void TKor3DAnalysis::BuildView() {
  QWidget* area = findChild<QWidget*>("ViewArea");
  Image1Info = Named(new QLabel(area), "Image1Info");
  // Boxes, images and views count from 1, and the box number is the index into all three arrays.
  // The object names carry the same number.
  for (int b = 1; b <= 3; ++b) {
    const std::string box = "ScrollBox" + std::to_string(b), image = "Image" + std::to_string(b);
    auto* scroll = Named(new QScrollArea(area), box.c_str());
    auto* view = Named(new TImageMouseView(&Images[static_cast<std::size_t>(b)], scroll), image.c_str());
    // Captures the view's pointer by value, as the loop variable is gone when the image is
    // repainted later.
    Images[static_cast<std::size_t>(b)].OnRepaint = [view] { view->update(); };
    scroll->setWidget(view);
    scroll->hide();
    ScrollBoxes[static_cast<std::size_t>(b)] = scroll;
    ImageViews[static_cast<std::size_t>(b)] = view;
  }
  TrackBar2 = Named(new QSlider(Qt::Horizontal, area), "TrackBar2");
  TrackBar2->setFixedWidth(300);
  TrackBar2->setRange(1, 1);
  Panel5 = Named(new QWidget(area), "Panel5");
  auto* row = new QHBoxLayout(Panel5);
  row->setContentsMargins(0, 0, 0, 0);
  SpeedButton8 = Tool(Panel5, row, "SpeedButton8", "<<", true);
  SpeedButton9 = Tool(Panel5, row, "SpeedButton9", "stop", false);
  SpeedButton10 = Tool(Panel5, row, "SpeedButton10", ">>", true);
  SpeedButton8->setToolTip("autoscroll to lower cuts");
  SpeedButton9->setToolTip("stop autoscroll");
  SpeedButton10->setToolTip("autoscroll to larger cuts");
  Panel5->adjustSize();
  ScrollMemo = Named(new QPlainTextEdit(area), "ScrollMemo");
  ScrollMemo->setReadOnly(true);
  ScrollMemo->setFixedSize(320, 60);
  platform::KeepInsideParent(ScrollMemo);
  ColorBarsImage = Named(new QLabel(area), "ColorBarsImage");
  ColorBarsImage->hide();
  ColorBarsPicture.OnRepaint = [this] {
    ColorBarsImage->setPixmap(QPixmap::fromImage(ColorBarsPicture.Canvas().Picture()));
  };
}

void TKor3DAnalysis::ConnectControls() {
  connect(rohdata1, &QAction::triggered, this, [this] { LoadDataClick(rohdata1); });
  connect(procdata1, &QAction::triggered, this, [this] { LoadDataClick(procdata1); });
  connect(procdatafilter1, &QAction::triggered, this, [this] { LoadDataClick(procdatafilter1); });
  connect(N3Dfile1, &QAction::triggered, this, [this] { LoadDataClick(N3Dfile1); });
  connect(exit1, &QAction::triggered, this, [this] { close(); });
  connect(printer1, &QAction::triggered, this, [] { platform::ShowPrinterSetupDialog(); });
  connect(Plot2, &QAction::triggered, this, [this] { PlotButtonClick(Plot2); });
  connect(Reset1, &QAction::triggered, this, [this] { Reset1Click(); });
  connect(ManualZoom1, &QAction::triggered, this, [this] { SpeedButton11Click(); });
  connect(ShowColorBars, &QAction::triggered, this, [this] { ShowColorBarsClick(); });
  // Read by the mouse read-outs.
  connect(ShowAmplitudes, &QAction::toggled, this, [](bool on) { View3D.ShowAmplitudes = on; });
  connect(minmaxvalues1, &QAction::toggled, this, [this] { ReplotBoxes(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { CutKindClick(T3DCutKind::XCuts); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { CutKindClick(T3DCutKind::YCuts); });
  // A caption click puts its button down and runs the button's handler.
  const auto actAs = [this](TClickLabel* label, QToolButton* button, T3DCutKind kind) {
    // setChecked emits no `clicked`, so the button's handler would not run by itself and is called
    // here. Button and kind are captured by value because the helper returns at once.
    connect(label, &TClickLabel::clicked, this, [this, button, kind] {
      button->setChecked(true);
      CutKindClick(kind);
    });
  };
  actAs(yscansLabel, SpeedButton1, T3DCutKind::XCuts);
  actAs(XScansLabel, SpeedButton2, T3DCutKind::YCuts);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { CutKindClick(T3DCutKind::Slices); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton25, &QToolButton::clicked, this, [this] { SpeedButton25Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton18, &QToolButton::clicked, this, [this] { SpeedButton18Click(); });
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { ZoomClick(true); });
  connect(SpeedButton15, &QToolButton::clicked, this, [this] { ZoomClick(false); });
  connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
  connect(SpeedButton16, &QToolButton::clicked, this, [this] { PlotButtonClick(SpeedButton16); });
  connect(PlotButton, &QToolButton::clicked, this, [this] { PlotButtonClick(PlotButton); });
  connect(Effects, &QToolButton::clicked, this, [this] { EffectsClick(Effects); });
  connect(Effects1, &QAction::triggered, this, [this] { EffectsClick(Effects1); });
  connect(SpeedButton17, &QToolButton::clicked, this, [this] { Reset1Click(); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
  connect(SmoothingEdit, &QLineEdit::textChanged, this, [this] { SmoothingEditChange(); });
  connect(StepEdit, &QLineEdit::textChanged, this, [this] { StepEditChange(); });
  // `textEdited` reacts to typing alone, while the smoothing and step edits above use
  // `textChanged` and react to the program as well. Code that writes those two has to block their
  // signals, as Show3DViewState does.
  connect(ScrollStartEdit, &QLineEdit::textEdited, this, [this] { ScrollStartEditChange(); });
  connect(ScrollEndEdit, &QLineEdit::textEdited, this, [this] { ScrollEndEditChange(); });
  connect(AmplScaleEdit, &QLineEdit::textEdited, this, [this] { AmplScaleEditChange(); });
  connect(AmplScaleSpin, &QSpinBox::valueChanged, this, [this](int v) {
    if (v == 0) return;
    {
      // The spin box goes back to 0 quietly, so that the next arrow gives +1 or -1 again. Its
      // range has room for one step only, and without the blocker the reset would call this
      // handler a second time.
      const QSignalBlocker quiet(AmplScaleSpin);
      AmplScaleSpin->setValue(0);
    }
    AmplScaleSpinClick(v > 0);
  });
  connect(PredefinedPalettes, &QComboBox::activated, this, [this](int item) { PredefinedPalettesChange(item); });
  connect(WindowCombinations, &QComboBox::currentTextChanged, this, [this] { WindowCombinationsChange(); });
  connect(SortGroup1Buttons, &QButtonGroup::idClicked, this, [this] { SortGroup1Click(); });
  connect(SortGroup2Buttons, &QButtonGroup::idClicked, this, [this] { SortGroup2Click(); });
  connect(ShowWindowNames, &QCheckBox::clicked, this, [this] { ShowWindowNamesClick(); });
  connect(DistortionFree, &QCheckBox::toggled, this, [this] { DistortionFreeClick(); });
  connect(DistortionFreeXYZ, &QCheckBox::toggled, this, [this] { DistortionFreeClick(); });
  connect(DepthAxisSizeXYZ, &QCheckBox::toggled, this, [this] { DepthAxisSizeXYZClick(); });
  connect(XYZCutsGrouping, &QButtonGroup::idClicked, this, [this] { XYZCutsGroupingClick(XYZCutsGrouping); });
  for (const auto& pair : {std::pair{XTrackBar, XTrackEdit}, std::pair{YTrackBar, YTrackEdit},
                           std::pair{ZTrackBar, ZTrackEdit}}) {
    QSlider* bar = pair.first;
    QSpinBox* edit = pair.second;
    // Slider and edit mirror each other. Each handler blocks the partner's signal while it copies
    // the value, so one change makes one replot.
    connect(bar, &QSlider::valueChanged, this, [this, bar, edit] { XYZTrackBarChange(bar, edit); });
    connect(edit, &QSpinBox::valueChanged, this, [this, bar, edit] { XYZTrackEditChange(bar, edit); });
  }
  connect(XYZStepRangeEdit, &QSpinBox::valueChanged, this, [this](int v) {
    // Sets the step of the edits' arrows. The sliders take the step range into account in
    // XYZTrackBarChange.
    for (QSpinBox* e : {XTrackEdit, YTrackEdit, ZTrackEdit}) e->setSingleStep(v);
  });
  connect(XYZSmoothingEdit, &QSpinBox::valueChanged, this, [this] { PlotButtonClick(XYZSmoothingEdit); });
  connect(XYZCutsMouseWheel, &QCheckBox::clicked, this, [this] { setFocus(); });
}

// Gives the reader of 3D files its ways back into this window, so that a freshly read volume is
// laid out and drawn. The functions hold `this`, and the destructor has to take them away.
void TKor3DAnalysis::InstallReaderHooks() {
  Read3DHooks.Set3DView = [this](std::int32_t box) { Set3DView(nullptr, true, box, true, true); };
  Read3DHooks.Replot3DView = [this] { PlotButtonClick(); };
  Read3DHooks.Layout3DViewBoxes = [this] { Layout3DViewBoxes(); };
  Read3DHooks.ShowSecondView = [this](bool shown) { ScrollBoxes[2]->setVisible(shown); };
  // Does nothing on purpose, but leaves the reader a function that can be called.
  Read3DHooks.CutCaptions = [](const std::string&) {};
  // "project/reconstruct" acts on the volume just read, as the reader holds it.
  Read3DHooks.Project3DReconstruct = [](std::int32_t volume) { Project3DReconstructVolume(volume, false); };
  InstallReaderViewHooks();
}

void TKor3DAnalysis::InstallReaderViewHooks() {
  Read3DHooks.View = [this] {
    return T3DReaderView{View3D.ThreeDSlicesMode, View3D.ThreeDCubeMode, DistortionFree->isChecked()};
  };
  Read3DHooks.SetDistortionFree = [this](bool checked) {
    // The check box fires `toggled` for a change by the program too. With the flag down
    // DistortionFreeClick returns at once, so the reader's change does not cause a layout and a
    // replot of its own.
    View3D.DistortionFreeClickEnabled = false;
    DistortionFree->setChecked(checked);
    View3D.DistortionFreeClickEnabled = true;
  };
  Read3DHooks.Actualize3DAxisNames = [this] { Actualize3DAxisNames(); };
  Read3DHooks.ResetCutRenderer = [] {
    View3D.WindowOffsetX = View3D.WindowOffsetY = 0;
    // Makes the next drawing in the windows mode size and fill the image afresh instead of
    // painting onto the old windows.
    View3D.ImageHoldsWindows = false;
  };
}

// ---------------------------------------------------------------- life cycle

void TKor3DAnalysis::showEvent(QShowEvent* event) {
  TLanguageMenuForm::showEvent(event);
  // A spontaneous event comes from the window system, for instance when a minimised window is
  // restored. The set-up and the activation are not repeated for it.
  if (event->spontaneous()) return;
  closing_ = false;
  FormShow();
  FormActivate();
}

void TKor3DAnalysis::resizeEvent(QResizeEvent* event) {
  TLanguageMenuForm::resizeEvent(event);
  // Resizes during construction, and the one FormShow does to the stored size, arrive while the
  // set-up is pending. FormShow calls FormResize itself once everything is ready.
  if (isVisible() && !View3D.Kor3DSetupPending) FormResize();
}

// Puts the globals this window draws from into a known state, with no file, no volume, x-cuts and
// full scale. The layout at the end reads many of these values and has to stay last.
void TKor3DAnalysis::SetInitialValues() {
  auto& v = View3D;
  Header.PlotMode = "Pointmode";
  auto& s = Volume3DState;
  // Slot 1 is the primary 3D file and slot 2 the second one.
  for (int i = 1; i <= 2; ++i) {
    s.Volume3DFileName[static_cast<std::size_t>(i)].clear();
    s.Volume3DFileFormat[static_cast<std::size_t>(i)] = 0;
    s.Volume3DZStart[static_cast<std::size_t>(i)] = 0;
    s.Volume3DValueScale[static_cast<std::size_t>(i)] = 1;
    s.Volume3DValueOffset[static_cast<std::size_t>(i)] = 0;
  }
  for (int b = 1; b <= 3; ++b) ScrollBoxes[static_cast<std::size_t>(b)]->hide();
  Image1Info->hide();
  v.ViewChromeHeight = Panel1->height() + MainMenu->height();
  QWidget* area = findChild<QWidget*>("ViewArea");
  v.ViewAreaHeight = area->height() - 40;
  v.ViewAreaWidth = width() - 20;
  // With the last size equal to the present one, FormResize returns early for a call that brings
  // no new size.
  v.LastViewAreaHeight = v.ViewAreaHeight;
  v.LastViewAreaWidth = v.ViewAreaWidth;
  v.ImageHoldsWindows = v.ManualZoomArmed = false;
  Set3DCutKind(T3DCutKind::XCuts);
  v.ThreeDXYZCutsMode = false;
  PlotSettings.ShowAxis = true;
  s.Volume3DInRam[0] = false;
  PlotSettings.AGCGain = PlotSettings.EnergyDecay = PlotSettings.TraceGain = false;
  PlotSettings.DataScale = 1;
  PlotSettings.AGCWindow = 0;
  PlotSettings.AxisLabelHeight = 40;
  PlotSettings.AxisLabelWidth = 50;
  PlotSettings.ZoomX = PlotSettings.ZoomY = PlotSettings.WindowScaleX3D = PlotSettings.WindowScaleY3D = 1;
  PlotSettings.TickNumber = 5;
  PlotSettings.PlotScaleNorm = 1;
  Header.WiggleScale = 0.01f;
  Header.WiggleScaleNorm = 4;
  v.CutSmoothing = 1;
  v.CutStep = 1;
  // Factor 1 means that the cut is shown at its own points, without added ones.
  v.CutInterpolationX = v.CutInterpolationY = 1;
  v.CurrentWindowIndex = 1;
  v.TimeSliceInAdditionActive = false;
  ResetPickCodeTables();
  Layout3DViewBoxes();
}

// The first show after construction runs the whole set-up; later shows reset the plot's zoom,
// renew the panel colours and lay out again.
void TKor3DAnalysis::FormShow() {
  auto& v = View3D;
  if (v.Kor3DSetupPending) {
    SetInitialValues();
    // Zero sizes mean that nothing is stored, and the size from the constructor stays. A stored
    // size is held to the screen, so a window last used at 2500 wide opens 1920 wide on a screen
    // of that width.
    const auto& s = Settings.ThreeDInterpretation;
    if (s.ThreeDInterpretationWindowWidth > 0 && s.ThreeDInterpretationWindowHeight > 0) {
      const QScreen* screen = QGuiApplication::primaryScreen();
      const QSize room = screen ? screen->size() : QSize(s.ThreeDInterpretationWindowWidth, s.ThreeDInterpretationWindowHeight);
      resize(std::min(s.ThreeDInterpretationWindowWidth, room.width()),
             std::min(s.ThreeDInterpretationWindowHeight, room.height()));
    }
    ScrollGroupBox->setVisible(v.ThreeDDisplayMode1 || v.ThreeDDisplayMode2);
    SpeedButton6->setChecked(ScrollGroupBox->isVisible());
    Show3DViewState();
    // No cube drawn yet in this window: no kept cutting corner and no
    // read-out map of an earlier cube.
    CubeDisplay.CubeFrontCorner = 0;
    CubeDisplay.CubePixelCoordinates.Release();
    // Cleared after the set-up is complete. From here on resizeEvent passes size changes on.
    v.Kor3DSetupPending = false;
  }
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  PlotSettings.AutoInterpolation = true;
  // The KML icons take latitude from where the imports store it.
  KMLLatitudeCoordinate->setCurrentIndex(std::clamp(Settings.LatLongStoreCode, 0, KMLLatitudeCoordinate->count() - 1));
  // The panels in their colours: picking blue, options pale blue, filters
  // green, the tool panels aqua.
  const QColor activeCaption(0xB9, 0xD1, 0xEA), inactiveCaption(0xD7, 0xE4, 0xF2), moneyGreen(0xC0, 0xDC, 0xC0),
      aqua(0x00, 0xFF, 0xFF);
  platform::FillBackground(PickPanel, activeCaption);
  platform::FillBackground(ScrollGroupBox, inactiveCaption);
  platform::FillBackground(Cube3DOptions, inactiveCaption);
  platform::FillBackground(Panel6, moneyGreen);
  // The tools may be missing, so that entry can be null and is left out by the test in the loop.
  for (QWidget* panel : {static_cast<QWidget*>(GenerateGroupBox), static_cast<QWidget*>(IndCutGroupBox),
                         static_cast<QWidget*>(KMLGroupBox),
                         tools_ ? static_cast<QWidget*>(tools_->Adjust3DFilesGroupBox) : nullptr})
    if (panel) platform::FillBackground(panel, aqua);
  // Passing ShowColorBars makes FormResize lay out even though the size may equal the last one.
  FormResize(ShowColorBars);
}

// Other windows write to the same globals, so coming back here loads this window's axes,
// increments, manual range and palette again. A palette choice calls it too, with the list as
// sender.
void TKor3DAnalysis::FormActivate(QObject* sender) {
  auto& v = View3D;
  SyncLanguageMenus(lm3DInterpretation);
  PlotSettings.UseReductionVelocity = false;
  const auto& p = PlotOptionsGlobals;
  Header.ManualPlotRange = p.Scan3DManualRange;
  PlotSettings.ShowDepthAxis = p.Scan3DShowRightAxis;
  PlotSettings.ShowAxis = p.Scan3DShowAxis;
  DisplayWindows.WindowAxisIncrementX[1] = p.Scan3DAxisIncrementX;
  DisplayWindows.WindowAxisIncrementY[1] = p.Scan3DAxisIncrementY;
  DisplayWindows.WindowAxisIncrementZ[1] = p.Scan3DAxisIncrementZ;
  CheckPointmodeScaleSetting();
  Palettes.ColorPaletteIndex = p.Scan3DPaletteIndex;
  // Palette slots count from 1. An index outside the loaded ones leaves the active colour tables
  // as they are.
  if (Palettes.ColorPaletteIndex >= 1 && Palettes.ColorPaletteIndex <= Palettes.PaletteCount)
    SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
  ManualZoom1->setEnabled(!PlotSettings.PixelsPerTraceMode);
  auto& s = Volume3DState;
  if (!s.Volume3DFileName[1].empty()) {
    // The header globals describe the primary 3D file again.
    Header.ParameterFileName = ParameterFileNameOf(s.Volume3DFileName[1]);
    ReadFileHeaderRecord(1, 1, 0);
  }
  RecreatePalette();
  ImageViews[1]->setVisible(!Kor3DDisplayFlag);
  Actualize3DAxisNames();
  // When the palette list itself is the sender, clearing and refilling it would disturb the choice
  // just made, so this part is left out.
  if (sender != PredefinedPalettes) {
    // The palette list and the amplitude scale of the plot mode.
    const QSignalBlocker quiet(PredefinedPalettes);
    if (Palettes.PaletteCount > 0) {
      PredefinedPalettes->clear();
      for (int i = 1; i <= Palettes.PaletteCount; ++i)
        PredefinedPalettes->addItem(Q(Palettes.ColorPalettes[static_cast<std::size_t>(i)].Name));
    }
    // The list counts from 0 and the palettes from 1; index 0 becomes -1, which selects nothing.
    PredefinedPalettes->setCurrentIndex(Palettes.ColorPaletteIndex - 1);
    ShowAmplitudeScale();
  }
  // The layer colours may have changed in another window.
  if (UsePickCode->isChecked()) PickCodeEditChange();
  if (sender == EnterScan3D && !s.Volume3DInRam[0]) TakeOverScanToolFile();
  // Back from another window the xyz view keeps; from elsewhere x-cuts.
  if (SpeedButton25->isChecked() && !(v.LastActivatedWindow >= 41 && v.LastActivatedWindow <= 44))
    CutKindClick(T3DCutKind::XCuts);
  // Set last, because the test above needs to know which window was active before this one.
  v.LastActivatedWindow = 40;
}

// Lays out again when the usable area has changed. The colour bars as sender force it, since
// switching them changes the room for the cut at an unchanged window size.
void TKor3DAnalysis::FormResize(QObject* sender) {
  auto& v = View3D;
  QWidget* area = findChild<QWidget*>("ViewArea");
  v.ViewAreaHeight = area->height() - 40;
  v.ViewAreaWidth = width() - 20;
  if (v.ViewAreaHeight == v.LastViewAreaHeight && v.ViewAreaWidth == v.LastViewAreaWidth && sender != ShowColorBars)
    return;
  v.LastViewAreaHeight = v.ViewAreaHeight;
  v.LastViewAreaWidth = v.ViewAreaWidth;
  Set3DView(sender, false, 1, false, true);
  // The layout has just blanked the image of box 1, so the scrolled cut is drawn again. The cube
  // is brought up to date through its angle handler.
  if (Scroll() && !Volume3DState.Volume3DFileName[1].empty() && Volume3DState.Volume3DInRam[0]) ReplotBoxes();
  else if (v.ThreeDCubeMode) SBAngXChange();
}

void TKor3DAnalysis::FormClose() {
  // A running autoscroll ends before the window goes: its loop tests the
  // buttons between steps.
  closing_ = true;
  if (Effects->isChecked()) {
    SetImageEffectsWindowShown(this, false);
    Effects->setChecked(false);
  }
  // With both buttons up the autoscroll loop ends at its next test, in addition to the closing
  // flag.
  SpeedButton8->setChecked(false);
  SpeedButton10->setChecked(false);
  // The movie window goes with it; a running recording is stopped first, so
  // that its file is complete.
  if (CreateMPEGFile) {
    if (createMPEGfile1->isChecked() && CreateMPEGFile->MPEGRecord->isChecked()) CreateMPEGFile->MPEGStopClick();
    CreateMPEGFile->close();
    delete CreateMPEGFile;
    // The pointer is cleared with the window it named, since AfterScrolledCut and FitToMovieFrame
    // test it before use.
    CreateMPEGFile = nullptr;
  }
  createMPEGfile1->setChecked(false);
  // The line map shows this window's lines and picks: it goes with it.
  if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
  // So do the web map showing this window's slices (the plot options as
  // they were before it opened) and the cube view of its volumes.
  if (gpsmap3D->isChecked()) {
    // A click would have changed the check mark first, so it is changed here by hand before the
    // click handler runs.
    gpsmap3D->setChecked(false);
    gpsmap3DClick();
  }
  N3Dcube1->setChecked(false);
  TCube3DForm::CloseIfOpen();
  auto& s = Settings.ThreeDInterpretation;
  // The size FormShow will open the window with next time.
  s.ThreeDInterpretationWindowWidth = width();
  s.ThreeDInterpretationWindowHeight = height();
  if (Windows.KorvexWin) Windows.KorvexWin->Button3Ddatainterpretation->setChecked(false);
  if (Windows.Kor3DAnalysis == this) {
    // The global pointer is given up at once, while the object goes with deleteLater: a close can
    // come from one of the window's own handlers, which still has to return into a living object.
    Windows.Kor3DAnalysis = nullptr;
    deleteLater();
  }
}

void TKor3DAnalysis::ShowAmplitudeScale() {
  // The scale of the plot mode: point or wiggle mode, plain or normalised.
  const bool wiggle = Header.PlotMode == "Wigglemode";
  const double scale = wiggle ? (PlotSettings.TraceNormalize ? Header.WiggleScaleNorm : Header.WiggleScale)
                              : (PlotSettings.TraceNormalize ? PlotSettings.PlotScaleNorm : Header.PlotScale);
  // setText emits no `textEdited`, so showing the scale does not run AmplScaleEditChange. That
  // handler writes back to the same four values, chosen by the same two conditions.
  AmplScaleEdit->setText(Q(G(scale, 7)));
}

// The images are repainted from what they already hold; no cut is built again.
void TKor3DAnalysis::RecreatePalette() {
  CreateAppPalette(AppPalette, 0, &Surface);
  for (int b = 1; b <= 3; ++b) Images[static_cast<std::size_t>(b)].Repaint();
}

// ---------------------------------------------------------------- open commands

bool TKor3DAnalysis::RunOpenDialog(const std::string& title, const std::string& folder, const std::string& filter,
                                   bool multiple) {
  OpenDialogFiles.clear();
  OpenDialogTitle = title;
  OpenDialogFolder = folder;
  OpenDialogFilter = filter;
  // The dialog lives inside the function passed to RunModal, and the chosen paths are collected
  // before it is destroyed. The title, folder and filter are kept in members beside the result.
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [&] {
    QFileDialog dialog(this, Q(title), platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) OpenDialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  // True needs both an accepted dialog and at least one file, so callers may use the first entry
  // without a test of their own.
  return result == platform::mrOk && !OpenDialogFiles.empty();
}

// LoadDataClick and SpeedButton18Click: Kor3DAnalysisCommands.cpp.

// ---------------------------------------------------------------- view set-up

bool TKor3DAnalysis::Scroll() const { return View3D.ThreeDDisplayMode2; }
// The state of the button is what counts as the xyz view. Code that needs the ordinary behaviour
// for a moment takes the button up and puts it down again, as SpeedButton25Click does.
bool TKor3DAnalysis::XYZActive() const { return SpeedButton25->isChecked(); }

// Box 2 normally shows the second file, which is kept in the work volume. In the xyz view box 2
// holds the slice of the same cube, hence the exception. Slices may also come from the work volume
// when processed ones are to be shown. The result is a reference to the global volume, not a copy.
const T3DSmallIntArray& TKor3DAnalysis::VolumeOfBox(std::int32_t box) const {
  const auto& s = Volume3DState;
  if (box == 2 && !XYZActive()) return s.Volume3DWork;
  if (s.SlicesFromWorkVolume && Current3DCutKind() == T3DCutKind::Slices) return s.Volume3DWork;
  return s.Volume3D;
}

void TKor3DAnalysis::Actualize3DAxisNames() {
  const auto& s = Volume3DState;
  TViewAxisInput in;
  in.VolumeInRam = s.Volume3DInRam[0] && !s.Volume3D.Empty();
  // Without a volume the axis names stay as they are.
  if (!in.VolumeInRam) return;
  in.DataTypeName = Header.DataTypeName;
  const T3DCutKind kind = Current3DCutKind();
  in.View = kind == T3DCutKind::XCuts ? TSketchView::XCuts : kind == T3DCutKind::YCuts ? TSketchView::YCuts : TSketchView::Slices;
  in.CubeMode = View3D.ThreeDCubeMode;
  // The volume's own titles, kept by the reader: the view's names never
  // build on names an earlier view made.
  in.DistanceTitle = s.Volume3DXAxisName;
  in.TimeTitle = s.Volume3DYAxisName;
  in.UserX = Header.UserXAxisName, in.XTitle = PlotSettings.UserXAxisText;
  in.UserY = Header.UserYAxisName, in.YTitle = PlotSettings.UserYAxisText;
  in.UserDepth = PlotSettings.UserDepthAxisName, in.DepthTitle = PlotSettings.DepthAxisEdit;
  TViewAxisNames names;
  ::Actualize3DAxisNames(in, names);
  Header.XAxisName = names.Horizontal;
  Header.YAxisName = names.Vertical;
  // The depth name is replaced only when the user has set one; otherwise the header keeps its own.
  if (in.UserDepth) Header.DepthAxisName = names.Depth;
  auto& v = View3D;
  v.ViewAxesBothDistance = names.BothDistances;
  // The x-cuts of FD snapshots run time across and depth down.
  const bool snapshots = Header.DataTypeName.rfind("FD-Snapshots", 0) == 0;
  // Time runs down unless both axes are distances. The x-cuts of FD snapshots are the exception in
  // the other cases.
  v.ViewVerticalAxisIsTime = !names.BothDistances && !(snapshots && kind == T3DCutKind::XCuts);
}

// Changes range and position without a signal. Both calls can emit valueChanged, and for TrackBar2
// that would start a replot in the middle of the set-up. An upper end below the lower one is
// raised to it.
void TKor3DAnalysis::SetTrackBar(QSlider* bar, int minimum, int maximum, int position) {
  const QSignalBlocker quiet(bar);
  bar->setRange(minimum, std::max(minimum, maximum));
  bar->setValue(position);
}

// Brings controls and boxes in line with the view state. `recompute` derives the cut geometry anew
// and sets smoothing and step back to their defaults, `relayout` places the boxes, and
// `prepareWindows` fills the window combinations and sketches. It draws no cut; the callers do
// that afterwards. In the xyz view it does the xyz layout and nothing else.
void TKor3DAnalysis::Set3DView(QObject* sender, bool recompute, std::int32_t box, bool prepareWindows, bool relayout) {
  auto& v = View3D;
  const auto& s = Volume3DState;
  if (XYZActive() && sender != SpeedButton25) {
    Layout3DXYZBoxes();
    return;
  }
  // The flag alone is not enough, as the array itself has to hold data before its geometry is
  // asked for.
  const bool inRam = s.Volume3DInRam[0] && !s.Volume3D.Empty();
  PlotOptionsGlobals.Volume3DInRam = inRam;
  const bool windows = v.ThreeDDisplayMode1;
  for (QWidget* w : {static_cast<QWidget*>(WindowCombinations), static_cast<QWidget*>(WindowCombinationLabel),
                     static_cast<QWidget*>(SortGroup1), static_cast<QWidget*>(StatGlassWinButton)})
    if (w) w->setEnabled(windows);
  for (QWidget* b : std::initializer_list<QWidget*>{SpeedButton1, yscansLabel, SpeedButton2, XScansLabel, SpeedButton3,
                                                    SpeedButton19, SpeedButton24, SpeedButton25, Apply3DProcessing})
    if (b) b->setEnabled(inRam);
  SpeedButton6->setVisible(inRam);
  // Exports follow the scrolled cut; the cube corrects no picks.
  if (ExportGroupBox) ExportGroupBox->setEnabled(SpeedButton5->isChecked());
  if (PickAutoCorrect) PickAutoCorrect->setEnabled(!v.ThreeDCubeMode);
  SortGroup2->setVisible(!inRam && !v.ThreeDCubeMode);
  ScrollGroupBox->setVisible(inRam && !v.ThreeDCubeMode && SpeedButton6->isChecked());
  XYZCutsGroupBox->setVisible(XYZActive());
  ScrollGroupBox1->setVisible(!XYZActive());
  const std::string second = v.ThreeDXYZCutsMode || !s.Second3DFile ? "" : ExtractFileNameUpper(s.Volume3DFileName[2]);
  if (inRam && recompute) {
    const T3DCutKind kind = Current3DCutKind();
    Actualize3DAxisNames();
    // Comes before the layout, which takes the cut's width and height in points from it.
    Compute3DCutGeometry(box);
    const T3DRangeCaptions c = RangeLabelCaptions(kind, Header.DataTypeName);
    XStartLabel->setText(c.XStart), XEndLabel->setText(c.XEnd), YStartLabel->setText(c.YStart);
    YEndLabel->setText(c.YEnd), ScrollStartLabel->setText(c.ScrollStart), ScrollEndLabel->setText(c.ScrollEnd);
    Image1Info->setText(Q(View3DInfoLine(false, ExtractFileNameUpper(s.Volume3DFileName[1]), second)));
    if (relayout) Layout3DViewBoxes();
    // Without a cut there is no step and no scroll range, so the rest of the set-up is left out.
    if (v.CutCount < 1) return;
    v.CutSmoothing = 1;
    // The default depends on the display mode, because in the windows mode the cuts are to be
    // spread over the windows.
    v.CutStep = Default3DCutStep(v.CutCount, windows);
    Show3DViewState();
  } else if (inRam) {
    if (relayout) Layout3DViewBoxes();
  } else {
    v.ViewVerticalAxisIsTime = true;
    v.ViewAxesBothDistance = false;
    if (recompute && !s.Volume3DInRam[0] && Chosen2DFileCount > 0) {
      // A cut holds the longest of the lines.
      std::int32_t traces = 0, samples = 0;
      for (std::int32_t k = 1; k <= std::min<std::int32_t>(Chosen2DFileCount, ChosenLineFileNames.size()); ++k) {
        std::string input;
        // A line whose header cannot be read does not count for the common size; the others still
        // do.
        if (!ReadListed3DFileHeader(ChosenLineFileNames, k, 1, input)) continue;
        traces = std::max(traces, Header.TraceCount);
        samples = std::max(samples, Header.SamplesPerTrace);
      }
      Compute2DLinesGeometry(Chosen2DFileCount, traces, samples, windows);
      Show3DViewState();
    }
    if (relayout) Layout3DViewBoxes();
  }
  // Equal scales on both axes make sense for two distances, not for a distance and a time. Without
  // a volume the box stays usable.
  DistortionFree->setEnabled(v.ViewAxesBothDistance || !inRam);
  if (v.CutCount > 0 && v.CutStep > 0) {
    if (!windows) {
      TrackBar2->setVisible(!XYZActive());
      Panel5->setVisible(!XYZActive());
      if (!XYZActive()) {
        const T3DTrackRange range = Compute3DTrackRange();
        // A new geometry starts at the first position. After a change of step alone the bar is
        // rescaled to stay near the same cut: bar value times step is the cut number, so bar 12 at
        // step 5 is cut 60, which needs bar 6 at step 10.
        const int position = recompute ? range.Min
                                       : Rescaled3DTrackPosition(TrackBar2->value(), v.PreviousCutStep, v.CutStep);
        SetTrackBar(TrackBar2, range.Min, range.Max, position);
        // TrackBar2Change compares with this value and so does not take the new position for a
        // scroll by the user.
        v.LastScrollPosition = TrackBar2->value();
      }
      // Updated after the rescaling, which still needed the old step.
      v.PreviousCutStep = v.CutStep;
    } else if (prepareWindows) {
      ScrollBoxes[1]->show();
      v.WindowCount = Windows3DCount();
      // The first window clears the sketch, and the following ones add their cut to it.
      for (std::int32_t k = 1; k <= v.WindowCount; ++k) DrawCutSketch(false, Window3DCutNumber(k), k == 1);
      const TWindowCombinations combinations = FillWindowCombinations(v.WindowCount);
      const QSignalBlocker quiet(WindowCombinations);
      WindowCombinations->clear();
      for (const std::string& t : combinations.Texts) WindowCombinations->addItem(Q(t));
      WindowCombinations->setCurrentText(Q(combinations.Selected));
      // The first proposal serves as the default. Parsing the selected text replaces it when the
      // text gives columns and rows.
      v.WindowColumns = std::max(1, combinations.FirstCount);
      v.WindowRows = std::max(1, combinations.SecondCount);
      ParseWindowCombination(combinations.Selected, v.WindowColumns, v.WindowRows);
    }
    if (!s.Volume3DFileName[1].empty())
      Image1Info->setText(Q(View3DInfoLine(true, ExtractFileNameUpper(s.Volume3DFileName[1]), second)));
    // Shows the counts in units of the scroll axis: a smoothing of 3 cuts at an increment of 0.5
    // reads 1.5.
    SmoothingText->setText(Q(G(v.CutSmoothing * v.ScrollIncrement, 7)));
    StepEditText->setText(Q(G(v.CutStep * v.ScrollIncrement, 7)));
  }
}

// Copies the view state into the controls, the opposite direction to the edit handlers. Texts are
// written with blocked signals, as the smoothing and step edits would otherwise answer with a
// replot.
void TKor3DAnalysis::Show3DViewState() {
  auto& v = View3D;
  // Up while the controls are being written, so that handlers can tell this from a choice by the
  // user.
  settingControls_ = true;
  SpeedButton1->setChecked(v.ThreeDXCutsMode);
  SpeedButton2->setChecked(v.ThreeDYCutsMode);
  SpeedButton3->setChecked(v.ThreeDSlicesMode);
  SpeedButton4->setChecked(v.ThreeDDisplayMode1);
  SpeedButton5->setChecked(v.ThreeDDisplayMode2);
  SpeedButton19->setChecked(v.ThreeDCubeMode);
  SortGroup1Buttons->button(v.ThreeDSorting == 1 ? 1 : 0)->setChecked(true);
  ShowWindowNames->setChecked(v.ThreeDShowName);
  PlotButton->setVisible(true);
  const auto set = [](QLineEdit* e, const std::string& text) {
    const QSignalBlocker quiet(e);
    e->setText(Q(text));
  };
  set(SmoothingEdit, std::to_string(v.CutSmoothing));
  set(StepEdit, std::to_string(v.CutStep));
  set(XStartEdit, G(v.BoxXStart[1], 10));
  set(XEndEdit, G(v.BoxXEnd[1], 10));
  set(YStartEdit, G(v.BoxYStart[1], 10));
  set(YEndEdit, G(v.BoxYEnd[1], 10));
  set(ScrollStartEdit, G(v.ScrollStart, 10));
  set(ScrollEndEdit, G(v.ScrollEnd, 10));
  set(Cube3DScrollEdit, std::to_string(v.CutStep));
  {
    const auto& volume = Volume3DState.Volume3D;
    // The order is that of the labels made in BuildCubeScrollControls: x-cuts, y-cuts and slices.
    const std::array<std::int32_t, 3> counts{volume.N1(), volume.N2(), volume.Ns()};
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (CubeCutsMaxLabels[i]) CubeCutsMaxLabels[i]->setText(Q("(" + std::to_string(counts[i]) + ")"));
  }
  for (QWidget* c : {static_cast<QWidget*>(Cube3DScrollLabel), static_cast<QWidget*>(Cube3DScrollEdit),
                     static_cast<QWidget*>(Cube3DScrollSwitchMode)})
    c->setVisible(Cube3DScrollPlanes->isChecked());
  // Processed data exist for the cube only once slices came from the work volume.
  UseEnvelopeData->setEnabled(Volume3DState.SlicesFromWorkVolume);
  if (VelocityEdit) {
    const QSignalBlocker quiet(VelocityEdit);
    VelocityEdit->setText(Q(G(Settings.PlotVelocity, 7)));
  }
  // Cube picks are set and removed, never moved.
  if (ChangeButton) ChangeButton->setEnabled(!v.ThreeDCubeMode);
  settingControls_ = false;
  ShowCubeControls();
}

void TKor3DAnalysis::BuildCubeScrollControls() {
  // The scroll step belongs to the cuts of the single and the scroll planes.
  auto* grid = qobject_cast<QGridLayout*>(Cube3DSingleBox->layout());
  Cube3DScrollLabel = Named(new QLabel("scroll step:", Cube3DSingleBox), "Cube3DScrollLabel");
  Cube3DScrollEdit = Named(new QLineEdit("1", Cube3DSingleBox), "Cube3DScrollEdit");
  Cube3DScrollEdit->setMaximumWidth(44);
  Cube3DScrollSwitchMode = Named(new QCheckBox("switch", Cube3DSingleBox), "Cube3DScrollSwitchMode");
  Cube3DScrollSwitchMode->setToolTip("keep the cut left in the cuts edit of its kind");
  // The new controls go below whatever rows the group already has. If its layout is no grid they
  // exist without a place in it.
  const int row = grid ? grid->rowCount() : 0;
  if (grid) {
    grid->addWidget(Cube3DScrollLabel, row, 0, 1, 2);
    grid->addWidget(Cube3DScrollEdit, row, 2);
    grid->addWidget(Cube3DScrollSwitchMode, row + 1, 0, 1, 3);
  }
  for (QWidget* c : {static_cast<QWidget*>(Cube3DScrollLabel), static_cast<QWidget*>(Cube3DScrollEdit),
                     static_cast<QWidget*>(Cube3DScrollSwitchMode)})
    c->hide();
  connect(Cube3DScrollEdit, &QLineEdit::textChanged, this, [this] { StepEditChange(); });
  // The step controls are visible only while the scroll planes are on, which Show3DViewState
  // decides.
  connect(Cube3DScrollPlanes, &QToolButton::toggled, this, [this] { Show3DViewState(); });
  // Beside each cuts edit the number of cuts of its kind in the cube.
  const std::array<std::pair<QLineEdit*, const char*>, 3> cuts{{{Cube3DXcutsEdit, "Cube3DXCutsMax"},
                                                               {Cube3DycutsEdit, "Cube3DYCutsMax"},
                                                               {Cube3DZCutsEdit, "Cube3DZCutsMax"}}};
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    auto [edit, name] = cuts[i];
    CubeCutsMaxLabels[i] = Named(new QLabel("(0)", Cube3DSingleBox), name);
    const int at = grid ? grid->indexOf(edit) : -1;
    // An edit that is not in the grid stays where it is; its label has been made all the same, so
    // Show3DViewState can write to it.
    if (at < 0) continue;
    int r = 0, c = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &r, &c, &rows, &columns);
    // The edit is taken out and comes back to the same cell and span, in a small widget it shares
    // with its label. The rest of the grid does not move.
    grid->removeWidget(edit);
    auto* cell = new QWidget(Cube3DSingleBox);
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(1);
    line->addWidget(edit);
    line->addWidget(CubeCutsMaxLabels[i]);
    grid->addWidget(cell, r, c, rows, columns);
  }
}

void TKor3DAnalysis::ClampTrackBarToCube() {
  const auto& v = View3D;
  const T3DCutKind kind = Current3DCutKind();
  const int step = std::max(1, v.CutStep);
  const QSpinBox* low = kind == T3DCutKind::XCuts ? Cube3DXMin : kind == T3DCutKind::YCuts ? Cube3DYMin : Cube3DZmin;
  const QSpinBox* high = kind == T3DCutKind::XCuts ? Cube3DXmax : kind == T3DCutKind::YCuts ? Cube3DYmax : Cube3DZmax;
  // Moving the bar would otherwise run TrackBar2Change, which is the caller of this method.
  const QSignalBlocker quiet(TrackBar2);
  // In 64 bits: a bar near 2^31 / step times the step is past an int.
  if (static_cast<long long>(TrackBar2->value()) * step < low->value()) TrackBar2->setValue(low->value() / step);
  // With an upper limit of 52 and a step of 5, bar 11 stands for cut 55 and is set to 52 / 5 = 10,
  // which is cut 50.
  if (static_cast<long long>(TrackBar2->value()) * step > high->value()) TrackBar2->setValue(high->value() / step);
}

namespace {

// A text in a number edit that is no number is reported with the
// conversion's message once, until the edit holds a number (or nothing)
// again: typing on, or the next replot reading the edits, does not repeat
// it. The value stays as it was.
constexpr const char* kNoNumberReported = "noNumberReported";

void ReportNoNumber(QLineEdit* e, const std::string& text, bool integer) {
  if (e->property(kNoNumberReported).toBool()) return;
  // The mark is kept on the edit itself as a property, so a wrong text in one edit does not
  // silence the message for another.
  e->setProperty(kNoNumberReported, true);
  platform::ShowError("'" + text + (integer ? "' is not a valid integer value" : "' is not a valid floating point value"));
}

void NumberTextRead(QLineEdit* e) { e->setProperty(kNoNumberReported, false); }

} // namespace

// Takes the typed ranges into the view state. It is called before layouts and replots, so that a
// text still being edited counts too.
void TKor3DAnalysis::Read3DViewRangeEdits() {
  auto& v = View3D;
  const auto read = [](QLineEdit* e, double& target, bool zeroOnError) {
    const std::string t = S(e->text());
    // An empty edit or a lone minus is the beginning of a number. The value stays and nothing is
    // reported.
    if (t.empty() || t == "-") return NumberTextRead(e);
    long double x = 0;
    if (platform::ParseFloat(t, x, true)) {
      NumberTextRead(e);
      target = static_cast<double>(x);
      return;
    }
    // Asked for by the scroll end alone, which falls to 0 on a wrong text; the other values keep
    // what they had.
    if (zeroOnError) target = 0;
    ReportNoNumber(e, t, false);
  };
  read(XStartEdit, v.BoxXStart[1], false);
  read(XEndEdit, v.BoxXEnd[1], false);
  read(YStartEdit, v.BoxYStart[1], false);
  // The second box follows the vertical range of the first.
  v.BoxYStart[2] = v.BoxYStart[1];
  read(YEndEdit, v.BoxYEnd[1], false);
  v.BoxYEnd[2] = v.BoxYEnd[1];
  read(ScrollStartEdit, v.ScrollStart, false);
  read(ScrollEndEdit, v.ScrollEnd, true);
}

// ---------------------------------------------------------------- layout

int TKor3DAnalysis::SideWidth() const {
  return std::max(kSideWidth, ScrollGroupBox ? ScrollGroupBox->minimumSizeHint().width() : 0);
}

// Collects the sizes and options, lets the free function of the same name compute the boxes, and
// then places the widgets. At the end the image of box 1 is blank, so a replot has to follow.
void TKor3DAnalysis::Layout3DViewBoxes() {
  auto& v = View3D;
  const auto& ps = PlotSettings;
  T3DViewBoxInput in;
  in.ViewAreaWidth = v.ViewAreaWidth;
  in.ViewAreaHeight = v.ViewAreaHeight;
  // isVisibleTo asks about the panel relative to this window, so it gives the right answer even
  // before the window is on the screen. The column is left free outside the scroll mode even when
  // the panel is hidden.
  in.SideWidth = ScrollGroupBox->isVisibleTo(this) || !Scroll() ? SideWidth() : 0;
  in.BottomBand = std::max(ScrollMemo->height(), TrackBar2->height() + Panel5->height());
  in.TopEdge = 0;
  in.TrackBarHeight = TrackBar2->height();
  in.WindowsMode = v.ThreeDDisplayMode1;
  in.ColorBars = ShowColorBars->isChecked();
  in.ColorBarWidth = kColorBarWidth;
  in.SecondFile = Volume3DState.Second3DFile;
  in.HorizontalSplit = DisplayWindows.HorizontalSplit;
  in.PixelsPerTrace = ps.PixelsPerTraceMode;
  in.CutWidthPoints = v.CutWidthPoints;
  in.CutHeightPoints = v.CutHeightPoints;
  in.WindowScaleX = ps.WindowScaleX3D;
  in.WindowScaleY = ps.WindowScaleY3D;
  in.ShowAxis = ps.ShowAxis;
  in.ShowDepthAxis = ps.ShowDepthAxis;
  in.AxisLabelWidth = ps.AxisLabelWidth;
  in.AxisLabelHeight = ps.AxisLabelHeight;
  const bool inRam = Volume3DState.Volume3DInRam[0];
  // Equal scales need distances on both axes and a volume. The cube has its own scales.
  in.DistortionFree = DistortionFree->isChecked() && inRam && v.ViewAxesBothDistance && !v.ThreeDCubeMode;
  if (in.DistortionFree) {
    // The aspect of the box follows the range that is shown, so the typed limits are read before
    // the lengths are taken from them.
    Read3DViewRangeEdits();
    v.CutHorizontalLength = v.BoxXEnd[1] - v.BoxXStart[1];
    v.CutVerticalLength = v.BoxYEnd[1] - v.BoxYStart[1];
  }
  in.HorizontalLength = v.CutHorizontalLength;
  in.VerticalLength = v.CutVerticalLength;
  in.Rotate90 = ps.Rotate90Degree;
  in.MarginLeft = v.AxisMarginLeft;
  in.MarginTop = v.AxisMarginTop;
  in.MarginBottom = v.AxisMarginBottom;
  const T3DViewBoxLayout out = ::Layout3DViewBoxes(in);
  ScrollBoxes[3]->hide();
  Place(ScrollBoxes[1], out.Box1);
  // Box 1 shows once there is a volume or a set of 2D lines to show.
  ScrollBoxes[1]->setVisible(inRam || Chosen2DFileCount > 0);
  Place(ScrollBoxes[2], out.Box2);
  ScrollBoxes[2]->setVisible(out.Box2Shown);
  ScrollGroupBox->setGeometry(0, 0, SideWidth(), std::max(100, v.ViewAreaHeight + 30));
  if (in.WindowsMode) {
    TrackBar2->hide();
    Panel5->hide();
    ScrollMemo->hide();
  } else {
    // With the boxes side by side box 1 reaches as low as the controls need; with box 2 below,
    // they go under box 2.
    const T3DBox& lowest = out.Box2Shown && !in.HorizontalSplit ? out.Box2 : out.Box1;
    // The bar ends at the middle of box 1 and does not reach into the options column. With the
    // column at 190 and a box from 190 of width 800, a bar of 300 starts at 190 + 400 - 300 = 290.
    const int left = std::max(in.SideWidth, out.Box1.Left + out.Box1.Width / 2 - TrackBar2->width());
    const int top = lowest.Bottom() + TrackBar2->height() / 2;
    TrackBar2->move(left, top);
    Panel5->move(left, top + TrackBar2->height());
    // Beside the track bar where the view is wide enough, else below the
    // autoscroll buttons (it is kept inside the view).
    int memoX = std::max(left + TrackBar2->width() + 10, out.Box1.Right() - ScrollMemo->width());
    int memoY = top;
    if (memoX + ScrollMemo->width() > ScrollMemo->parentWidget()->width()) {
      memoX = left;
      memoY = Panel5->y() + Panel5->height() + 2;
    }
    ScrollMemo->move(memoX, memoY);
    ScrollMemo->setVisible(!XYZActive());
    // The text belongs to a cut drawn before the change; the next replot writes it anew.
    ScrollMemo->clear();
  }
  Image1Info->setGeometry(in.SideWidth, 2, std::max(10, v.ViewAreaWidth - in.SideWidth), 15);
  if (in.ColorBars) {
    // The bar is at most 300 high and centred with a shift of 20: in a view of 600 it starts at
    // 300 - 150 + 20 = 170.
    const int h = std::min(300, v.ViewAreaHeight);
    ColorBarsImage->setGeometry(v.ViewAreaWidth - kColorBarWidth + 10, v.ViewAreaHeight / 2 - h / 2 + 20,
                                kColorBarWidth, h);
    ColorBarsImage->show();
    ColorBarsImage->raise();
  } else {
    ColorBarsImage->hide();
  }
  // A blank picture of the box's size.
  TImage& image = Images[1];
  // Four pixels less than the scroll box in both directions, the same as for the windows in
  // DrawBoxImage, so the picture fits inside the frame.
  image.SetBounds(std::max(1, out.Box1.Width - 4), std::max(1, out.Box1.Height - 4));
  image.Canvas().Brush.Color = PlotSettings.TotalBackgroundColor;
  image.Canvas().FillRect(TRect{0, 0, image.Width(), image.Height()});
  ImageViews[1]->setFixedSize(image.Width(), image.Height());
}

void TKor3DAnalysis::Layout3DXYZBoxes() {
  auto& v = View3D;
  const auto& s = Volume3DState;
  // When the lines run along y, the volume's first direction is the y axis. Sizes, increments and
  // starts are then exchanged together, so that everything below can speak of x and y of the area.
  const bool yx = LinesAreYX();
  const std::int32_t nx = yx ? s.Volume3DSizeY : s.Volume3DSizeX, ny = yx ? s.Volume3DSizeX : s.Volume3DSizeY;
  const double dx = yx ? Header.LineIncrement : Header.TraceIncrement;
  const double dy = yx ? Header.TraceIncrement : Header.LineIncrement;
  v.XYZAxisStartX = yx ? ProfileRange.ProfileCrossStart : ProfileRange.ProfileStart;
  v.XYZAxisStartY = yx ? ProfileRange.ProfileStart : ProfileRange.ProfileCrossStart;
  v.XYZAxisStartZ = 0;
  v.XYZAxisIncrementX = dx;
  v.XYZAxisIncrementY = dy;
  v.XYZAxisIncrementZ = Header.TimeIncrement;
  for (auto [bar, edit, n] : {std::tuple{XTrackBar, XTrackEdit, nx}, std::tuple{YTrackBar, YTrackEdit, ny},
                              std::tuple{ZTrackBar, ZTrackEdit, Header.SamplesPerTrace}}) {
    // A lower maximum can push the value down and emit a signal; blocked, the layout does not
    // start a replot.
    const QSignalBlocker quietBar(bar), quietEdit(edit);
    bar->setMaximum(std::max(1, n));
    edit->setMaximum(std::max(1, n));
  }
  T3DXYZInput in;
  in.ViewAreaWidth = v.ViewAreaWidth;
  in.ViewAreaHeight = v.ViewAreaHeight;
  in.SideWidth = SideWidth();
  in.ColorBars = ShowColorBars->isChecked();
  in.ColorBarWidth = kColorBarWidth;
  in.MarginLeft = v.AxisMarginLeft;
  in.MarginTop = v.AxisMarginTop;
  // Extents count the steps between the cuts, not the cuts: 101 traces at 0.1 span 10.
  in.X = (nx - 1.0) * dx;
  in.Y = (ny - 1.0) * dy;
  in.Z = (Header.SamplesPerTrace - 1.0) * Header.TimeIncrement;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // Half the velocity, because the time covers the way down and back. With a unit factor of 1, a
  // velocity of 0.1 and a time of 100 give a depth of 5.
  in.DepthFactor = 0.5 * Settings.PlotVelocity * factor;
  in.Grouping = XYZCutsGrouping->checkedId();
  in.DistortionFreeXY = DistortionFreeXYZ->isChecked();
  in.DepthAxis = DepthAxisSizeXYZ->isChecked();
  const T3DXYZLayout out = ::Layout3DXYZBoxes(in);
  // The layout may have to drop an option or the grouping for lack of room. The check boxes then
  // follow it, and the flag keeps their handlers from laying out again.
  v.XYZDistortionWarningShown = true;
  if (out.DistortionFreeXY != in.DistortionFreeXY) DistortionFreeXYZ->setChecked(false);
  if (out.DepthAxis != in.DepthAxis) DepthAxisSizeXYZ->setChecked(false);
  if (out.Grouping != in.Grouping) XYZCutsGrouping->button(out.Grouping)->setChecked(true);
  v.XYZDistortionWarningShown = false;
  const std::array<const T3DBox*, 4> boxes{nullptr, &out.Box1, &out.Box2, &out.Box3};
  for (int b = 1; b <= 3; ++b) {
    Place(ScrollBoxes[static_cast<std::size_t>(b)], *boxes[static_cast<std::size_t>(b)]);
    ScrollBoxes[static_cast<std::size_t>(b)]->show();
  }
  TrackBar2->hide();
  Panel5->hide();
  ScrollMemo->hide();
}

// ---------------------------------------------------------------- replot

void TKor3DAnalysis::ReplotBoxes() {
  // The windows and the cube are drawn by PlotButtonClick; this method serves the scrolled view
  // alone.
  if (!Scroll()) return;
  if (!Volume3DState.Volume3DInRam[0]) {
    if (Chosen2DFileCount > 0) Replot2DLine(0, true, 1);
    return;
  }
  // The cut number 0 is a placeholder: in the scroll mode Replot3DView takes the number from the
  // track bar. The xyz view passes here too and draws its three boxes from this one call.
  Replot3DView(0, true, 1, VolumeOfBox(1));
  if (Volume3DState.Second3DFile) Replot3DView(0, true, 2, Volume3DState.Volume3DWork);
}

// Works out the margins and inputs common to all windows of one picture; Compute3DWindowRect then
// places them one by one.
T3DWindowRectInput TKor3DAnalysis::PrepareWindowRects(std::int32_t box) {
  auto& v = View3D;
  const auto& ps = PlotSettings;
  const auto b = static_cast<std::size_t>(box);
  const bool flipped = ps.FlipYAxis || (PlotOptionsGlobals.FlipYAxisOnlyTimeSlices && v.ThreeDSlicesMode);
  // Lets the first window clear the image. PlotButtonClick sets the flag again after that window,
  // so the following ones are added to the picture.
  v.ImageHoldsWindows = false;
  v.AxisMarginLeft = v.AxisMarginRight = v.AxisMarginTop = v.AxisMarginBottom = 0;
  if (ps.ShowAxis) {
    v.AxisMarginLeft = ps.AxisLabelWidth;
    // Slices get no right margin, as they have no depth axis.
    if (ps.ShowDepthAxis && !v.ThreeDSlicesMode) v.AxisMarginRight = ps.AxisLabelWidth;
    (flipped ? v.AxisMarginBottom : v.AxisMarginTop) = ps.AxisLabelHeight;
  }
  T3DWindowRectInput in;
  in.BoxWidth = ScrollBoxes[b]->width();
  in.BoxHeight = ScrollBoxes[b]->height();
  in.Rows = v.WindowRows;
  in.Columns = v.WindowColumns;
  in.MarginLeft = v.AxisMarginLeft, in.MarginRight = v.AxisMarginRight;
  in.MarginTop = v.AxisMarginTop, in.MarginBottom = v.AxisMarginBottom;
  in.Flipped = flipped;
  in.PixelsPerTrace = ps.PixelsPerTraceMode;
  in.CutWidthPoints = v.CutWidthPoints, in.CutHeightPoints = v.CutHeightPoints;
  in.WindowScaleX = ps.WindowScaleX3D, in.WindowScaleY = ps.WindowScaleY3D;
  in.DistortionFree = DistortionFree->isChecked() && v.ViewAxesBothDistance && !v.ThreeDCubeMode;
  // The lengths are taken from the shown range, so that a zoomed range keeps equal scales too.
  if (in.DistortionFree) {
    v.CutHorizontalLength = v.BoxXEnd[b] - v.BoxXStart[b];
    v.CutVerticalLength = v.BoxYEnd[b] - v.BoxYStart[b];
  }
  in.HorizontalLength = v.CutHorizontalLength, in.VerticalLength = v.CutVerticalLength;
  in.Rotate90 = ps.Rotate90Degree;
  return in;
}

// The general replot: the cube, the scrolled cut or the grid of windows, whichever the view state
// asks for. The sender matters for the plot options alone.
void TKor3DAnalysis::PlotButtonClick(QObject* sender) {
  auto& v = View3D;
  v.CurrentWindowIndex = 1;
  // The plot options redraw a cube only when it is to follow every change.
  if (sender == plot1 && v.ThreeDCubeMode && !Cube3DActualize->isChecked()) return;
  const bool inRam = Volume3DState.Volume3DInRam[0];
  // With a volume its array must hold data, and without one there must be 2D lines. Otherwise
  // nothing is drawn and no button changes.
  if (inRam ? Volume3DState.Volume3D.Empty() : Chosen2DFileCount <= 0) return;
  RefreshPickProjection();
  Cursor3D.Loaded2DFileHeaderIndex = 0;
  if (inRam && v.ThreeDCubeMode) {
    PlotCubeView(false);
    return;
  }
  // The replot button stays down for the duration of the drawing, so the early return further on
  // has to release it as well.
  SpeedButton16->setChecked(true);
  if (inRam) Read3DViewRangeEdits();
  if (Scroll()) {
    ReplotBoxes();
  } else if (v.ThreeDDisplayMode1 && v.ScrollIncrement != 0 && v.WindowColumns >= 1 && v.WindowRows >= 1) {
    // Windows: every grid place gets its cut; places beyond 25 stay empty.
    const bool options = ScrollGroupBox->isVisible();
    // Places not used this time keep no rectangle from an earlier, larger grid.
    v.WindowRects.fill(TRect{});
    v.WindowCount = std::min(v.WindowCount, kMax3DWindows);
    const T3DWindowRectInput in = PrepareWindowRects(1);
    for (std::int32_t r = 1; r <= v.WindowRows; ++r)
      for (std::int32_t c = 1; c <= v.WindowColumns; ++c) {
        const std::int32_t n = Window3DNumber(r, c, v.WindowRows, v.WindowColumns, v.ThreeDSorting);
        // A grid can have more places than cuts: 3 x 3 places for 7 cuts leave numbers 8 and 9
        // empty.
        if (n < 1 || n > kMax3DWindows || n > v.WindowCount) continue;
        const T3DWindowRect w = Compute3DWindowRect(in, r, c);
        if (w.Empty()) {
          // One window too small means that the grid does not fit. The message comes once and the
          // remaining windows are not tried.
          platform::ShowError(kWindowsTooSmallMessage);
          ScrollGroupBox->setVisible(options);
          SpeedButton16->setChecked(false);
          return;
        }
        v.WindowRects[static_cast<std::size_t>(n)] = w.Rect;
        v.WindowOffsetX = w.OffsetX, v.WindowOffsetY = w.OffsetY;
        v.WindowWidth = w.Width, v.WindowHeight = w.Height;
        PlotSettings.ZoomX = w.ZoomX, PlotSettings.ZoomY = w.ZoomY;
        // Rectangle, sizes and current window have to be set before the replot, because
        // DrawBoxImage finds its place through this index.
        v.CurrentWindowIndex = n;
        Replot3DView(Window3DCutNumber(n), true, 1, VolumeOfBox(1));
        v.ImageHoldsWindows = true;
      }
    ScrollGroupBox->setVisible(options);
    // The window magnifier looks at the new picture, at the new window size.
    if (StatGlassWinButton->isChecked()) {
      if (Windows.DataZoomForm) Windows.DataZoomForm->close();
      StatGlassWinButtonClick();
    }
  }
  SpeedButton16->setChecked(false);
}

// The first line is added without a break before it, so the memo does not begin with an empty
// line.
void TKor3DAnalysis::Show3DScrollMemo(const std::string& text, std::int32_t k) {
  QString lines;
  for (const std::string& l : Scroll3DMemoLines(text, k, minmaxvalues1->isChecked()))
    lines += (lines.isEmpty() ? "" : "\n") + Q(l);
  ScrollMemo->setPlainText(lines);
}

// The cut in CutBuffer, or the 2D line `lineFile` read from its file, drawn
// into the image of `box` with the view ranges of `range` (the box, or the
// line's window): sized, rendered, image effects, axes, isolines and frame.
bool TKor3DAnalysis::DrawBoxImage(std::int32_t box, bool xyzBox, std::size_t range, T3DCutKind kind,
                                  const std::string& lineFile, TRect& rect, TSliceRenderResult& result) {
  // The image of the box, sized for the scroll box (or holding the windows).
  const auto b = static_cast<std::size_t>(box);
  const std::size_t r = range;
  TImage& image = Images[b];
  auto& v = View3D;
  auto& ps = PlotSettings;
  const bool fromFile = !lineFile.empty();
  TCutImageLayout layout;
  std::int32_t dataWidth = 0, dataHeight = 0;
  // The boxes of the xyz view count as single pictures whatever the display mode says.
  const bool windowsImage = v.ThreeDDisplayMode1 && !xyzBox;
  if (windowsImage) {
    // Sized and filled for the first window alone; clearing again would wipe out the windows
    // already drawn.
    if (!v.ImageHoldsWindows) {
      image.SetBounds(std::max(1, ScrollBoxes[b]->width() - 4), std::max(1, ScrollBoxes[b]->height() - 4));
      image.Canvas().Brush.Color = ps.TotalBackgroundColor;
      image.Canvas().FillRect(TRect{0, 0, image.Width(), image.Height()});
    }
    rect = v.WindowRects[static_cast<std::size_t>(std::clamp(v.CurrentWindowIndex, 1, kMax3DWindows))];
  } else {
    layout.ScrollBoxWidth = ScrollBoxes[b]->width();
    layout.ScrollBoxHeight = ScrollBoxes[b]->height();
    layout.AxisMarginLeft = ps.ShowAxis ? ps.AxisLabelWidth : 0;
    // The horizontal axis takes the band on its side of the cut.
    const bool axisAtBottom = CutAxisAtBottom(ps.FlipYAxis, xyzBox);
    layout.AxisMarginTop = ps.ShowAxis && !axisAtBottom ? ps.AxisLabelHeight : 0;
    layout.AxisMarginBottom = ps.ShowAxis && axisAtBottom ? ps.AxisLabelHeight : 0;
    layout.AxisMarginRight = ps.ShowAxis && ps.ShowDepthAxis ? ps.AxisLabelWidth : 0;
    layout.ColumnCount = v.CutWidthPoints;
    layout.RowCount = v.CutHeightPoints;
    // False means that the picture could not be sized. The callers then put the orientation back
    // and leave the old picture.
    if (!SizeCutImage(image, WorkImages[b], layout, rect, dataWidth, dataHeight, false)) return false;
    image.Canvas().Brush.Color = ps.TotalBackgroundColor;
    image.Canvas().FillRect(TRect{0, 0, image.Width(), image.Height()});
  }
  TSliceRenderRequest q;
  q.Image = &image;
  q.Surface = &Surface;
  q.Palette = AppPalette ? &AppPalette->LogPalette : nullptr;
  q.FromFile = fromFile;
  q.VolumeInRam = !fromFile;
  q.DataFileName = fromFile ? lineFile : Volume3DState.Volume3DFileName[1];
  // The buffer is read in place, so Replot3DView has to have built and processed the cut by now.
  // For a 2D line the request says FromFile and names the line's file.
  q.CutValues = &CutBuffer.At(1, 1);
  q.CutRowStride = static_cast<std::int32_t>(&CutBuffer.At(2, 1) - &CutBuffer.At(1, 1));
  q.ColumnCount = v.CutWidthPoints;
  q.RowCount = v.CutHeightPoints;
  // The view range is what is shown and the origin below is where the data begin. They differ by
  // half an increment at full view and by more after a zoom.
  q.ViewXStart = v.BoxXStart[r], q.ViewXEnd = v.BoxXEnd[r];
  q.ViewYStart = v.BoxYStart[r], q.ViewYEnd = v.BoxYEnd[r];
  q.DataXStart = v.BoxXOrigin[r], q.DataYStart = v.BoxYOrigin[r];
  q.DataXIncrement = v.CutHorizontalIncrement, q.DataYIncrement = v.CutVerticalIncrement;
  q.DataRect = rect;
  q.ScrollBoxWidth = ScrollBoxes[b]->width();
  q.ScrollBoxHeight = ScrollBoxes[b]->height();
  q.AxisMarginLeft = rect.Left, q.AxisMarginTop = rect.Top;
  q.XyzCutsLayout = xyzBox;
  q.ShowsSlice = kind == T3DCutKind::Slices;
  q.DistortionFree = DistortionFree->isChecked();
  SetCutRenderFilters(q);
  RenderSliceImage(q, result);
  // A negative number marks a box of the xyz view, the same convention as in Replot3DView.
  NoteCutGeometry(xyzBox ? -box : box, rect, result.XUnitsPerPixel, result.YUnitsPerPixel);
  // The image effects work on the drawn cut, before its names are written.
  ApplyImageFilterToCutImage(rect, image, ImageEffectsSettings, Effects->isChecked());
  if (fromFile && result.Drawn && PickOverlayFileCount > 0 && Picks1->isChecked())
    DrawPickOverlayFiles(image, lineFile, rect, q.ViewXStart, q.ViewYStart, q.ViewYEnd, result.XUnitsPerPixel,
                         result.YUnitsPerPixel);
  // The single pictures get their axes and overlays here. The windows share one image and are left
  // out.
  if (!windowsImage && result.Drawn) {
    // Axes, isolines, the crossing cuts of the xyz view and the frame.
    TCutFinishRequest f;
    f.Image = &image;
    f.DataRect = rect;
    f.DataWidth = dataWidth, f.DataHeight = dataHeight;
    f.AxisMarginLeft = layout.AxisMarginLeft, f.AxisMarginRight = layout.AxisMarginRight;
    f.AxisMarginTop = layout.AxisMarginTop, f.AxisMarginBottom = layout.AxisMarginBottom;
    f.CutImageOffsetX = layout.CutImageOffsetX, f.CutImageOffsetY = layout.CutImageOffsetY;
    f.ViewXStart = q.ViewXStart, f.ViewXEnd = q.ViewXEnd, f.ViewYStart = q.ViewYStart, f.ViewYEnd = q.ViewYEnd;
    f.XUnitsPerPixel = result.XUnitsPerPixel, f.YUnitsPerPixel = result.YUnitsPerPixel;
    f.View = kind == T3DCutKind::XCuts ? TCutView::XCut : kind == T3DCutKind::YCuts ? TCutView::YCut : TCutView::Slice;
    f.XyzCutsLayout = xyzBox;
    f.FromFile = fromFile;
    f.DataFileName = q.DataFileName;
    f.CutValues = q.CutValues, f.CutRowStride = q.CutRowStride;
    f.ColumnCount = q.ColumnCount, f.RowCount = q.RowCount;
    f.CutHorizontalStart = v.BoxXOrigin[r], f.CutHorizontalIncrement = v.CutHorizontalIncrement;
    f.CutVerticalStart = v.BoxYOrigin[r], f.CutVerticalIncrement = v.CutVerticalIncrement;
    if (xyzBox) {
      // The two other cuts appear as lines in this one. Their coordinates come from the array that
      // Replot3DView fills for all three kinds before it draws the first.
      const T3DCutCrossing c = XYZCutCrossing(kind, XYZCutCoordinates[0], XYZCutCoordinates[1], XYZCutCoordinates[2]);
      f.TrackHorizontal = c.Horizontal, f.TrackVertical = c.Vertical;
    }
    // The overlays of the View menu: model contours (the primary's model in
    // box 1, the secondary's in box 2), the symbol file, the cores.
    const bool secondBox = box == 2 && !xyzBox;
    const std::vector<std::uint8_t>& model = secondBox ? SecondModelData : ModelData;
    f.ShowModelContours = !fromFile && !model.empty() &&
                          (secondBox ? modelcontourssecondaryfile1->isChecked() : modelsurfaces1->isChecked());
    f.Model = &model;
    f.ShowSymbols = symbols1->isChecked() && !SymbolFileName.empty();
    f.SymbolFileName = SymbolFileName;
    f.EffectsDown = Effects->isChecked();
    f.ShowColorBars = ShowColorBars->isChecked();
    if (f.ShowColorBars) {
      ColorBarsPicture.SetBounds(std::max(1, ColorBarsImage->width()), std::max(1, ColorBarsImage->height()));
      f.ColorBarImage = &ColorBarsPicture;
    }
    // Cores stand upright in the ground, so x-cuts and y-cuts can show them along their length and
    // slices are left out.
    if (!fromFile && Coredata1->isChecked() && kind != T3DCutKind::Slices) {
      TCoreCutPlacement p;
      p.View = f.View;
      p.Grid = Volume3DPickGrid();
      p.CutSmoothingCount = v.CutSmoothing;
      p.CutCoordinate = v.WindowCutCoordinate[static_cast<std::size_t>(std::clamp(v.CurrentWindowIndex, 1, kMax3DWindows))];
      p.HorizontalStart = q.ViewXStart, p.VerticalStart = q.ViewYStart, p.VerticalEnd = q.ViewYEnd;
      p.XUnitsPerPixel = result.XUnitsPerPixel, p.YUnitsPerPixel = result.YUnitsPerPixel;
      p.AxisMarginLeft = rect.Left, p.TopOffset = rect.Top;
      // The margins are measured from the drawn rectangle: an image 800 wide whose cut ends at 760
      // has 40 on the right.
      p.AxisMarginRight = image.Width() - rect.Right, p.AxisMarginBottom = image.Height() - rect.Bottom;
      p.FlipRows = CutAxisAtBottom(ps.FlipYAxis, xyzBox);
      if (box == 1 && v.CurrentWindowIndex == 1) {
        // Keeps the placement of the first window of box 1, so that later questions about a
        // position in that picture use the scale it was drawn with.
        CoreHitPlacement = p;
        CoreHitPlacementValid = true;
      }
      // The placement is copied into the function because `p` ends with this block, before
      // FinishCutImage runs it. The image is a member and may be held by reference.
      f.DrawCores = [&image, p](TCanvas&) { PlotCoresInto3DCut(image, p, 0, 0, false); };
    }
    FinishCutImage(f);
  }
  return true;
}

// Draws one 2D line from its file. It takes sizes, increments and starts from the line's header,
// so the header globals describe this line afterwards.
void TKor3DAnalysis::Replot2DLine(std::int32_t cut, bool resetRanges, std::int32_t box) {
  auto& v = View3D;
  auto& ps = PlotSettings;
  const bool savedFlip = ps.FlipYAxis;
  // The scroll bar chooses the line; in the windows mode window n shows line n.
  const std::int32_t position = Scroll() ? TrackBar2->value() : cut;
  Image1Info->setVisible(Scroll());
  std::string file;
  std::int32_t index = 1;
  // Positions count from 1. One beyond the list or the window limit leaves the name empty, and the
  // method returns without drawing.
  if (position >= 1 && position <= kMax3DWindows && position <= static_cast<std::int32_t>(ChosenLineFileNames.size())) {
    file = ChosenLineFileNames[static_cast<std::size_t>(position - 1)];
    // The windows keep separate ranges under their own numbers, while the scrolled line uses slot
    // 1.
    if (!Scroll()) index = position;
  }
  if (file.empty()) return;
  Header.ParameterFileName = ParameterFileNameOf(file);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, PlotOptionsGlobals.PlotOptionsFromEachFileHeader ? 0 : 1, 0);
  if (Header.HeaderReadFailed) return;
  // The mean amplitude is worked out from the file only when profile normalising or automatic
  // scaling needs it.
  if ((ps.ProfileNormalize && ps.TraceNormalize) || ps.AutoScale) {
    float mean = 0;
    ComputeFileAmplitudeScale(file, mean, false);
    v.BoxMeanAmplitude[static_cast<std::size_t>(std::clamp(box, 1, 3))] = mean;
    if (ps.AutoScale) ShowAmplitudeScale();
  }
  if (Scroll())
    Image1Info->setText(Q(file + " / traces: " + std::to_string(Header.TraceCount) +
                          " / samples: " + std::to_string(Header.SamplesPerTrace)));
  v.CutHorizontalIncrement = Header.TraceIncrement;
  v.CutVerticalIncrement = Header.TimeIncrement;
  v.CutWidthPoints = Header.TraceCount;
  v.CutHeightPoints = Header.SamplesPerTrace;
  const auto i = static_cast<std::size_t>(index);
  if (resetRanges) {
    // The origin stays on the first point, while the shown range begins half an increment earlier
    // so that the outer points get full cells. 100 traces at 0.1 from 0 are shown from -0.05 to
    // 9.95.
    v.BoxXOrigin[i] = v.BoxXStart[i] = ProfileRange.ProfileStart;
    v.BoxYOrigin[i] = v.BoxYStart[i] = Header.StartTime;
    v.BoxXStart[i] -= 0.5 * v.CutHorizontalIncrement;
    v.BoxYStart[i] -= 0.5 * v.CutVerticalIncrement;
    v.BoxXEnd[i] = v.BoxXStart[i] + v.CutWidthPoints * v.CutHorizontalIncrement;
    v.BoxYEnd[i] = v.BoxYStart[i] + v.CutHeightPoints * v.CutVerticalIncrement;
    // A manual range replaces the one from the header; the zoom below then works within it.
    if (Header.ManualPlotRange) {
      v.BoxXStart[i] = DisplayWindows.PlotXMin[1], v.BoxXEnd[i] = DisplayWindows.PlotXMax[1];
      v.BoxYStart[i] = DisplayWindows.PlotYMin[1], v.BoxYEnd[i] = DisplayWindows.PlotYMax[1];
    }
    const double xRange = v.BoxXEnd[i] - v.BoxXStart[i], yRange = v.BoxYEnd[i] - v.BoxYStart[i];
    if (xRange > 0 && yRange > 0) {
      // Both ends are taken from the old start, so it is kept before it is overwritten. Fractions
      // 0.25 and 0.5 of a range from 0 to 100 give 25 and 50.
      const double x0 = v.BoxXStart[i], y0 = v.BoxYStart[i];
      v.BoxXStart[i] = xRange * v.ZoomFractionXStart + x0, v.BoxXEnd[i] = xRange * v.ZoomFractionXEnd + x0;
      v.BoxYStart[i] = yRange * v.ZoomFractionYStart + y0, v.BoxYEnd[i] = yRange * v.ZoomFractionYEnd + y0;
    }
  }
  TRect rect;
  TSliceRenderResult result;
  const bool drawn = DrawBoxImage(box, false, i, T3DCutKind::XCuts, file, rect, result);
  ps.FlipYAxis = savedFlip;
  if (!drawn) return;
  const auto b = static_cast<std::size_t>(box);
  TImage& image = Images[b];
  if (ShowWindowNames->isChecked()) {
    TCanvas& c = image.Canvas();
    c.Font = Settings.TextFont;
    c.Brush.Style = TBrushStyle::Clear;
    // The name goes to the edge opposite the horizontal axis: at the top normally, at the bottom
    // when the picture is flipped.
    const int y = ps.FlipYAxis ? rect.Bottom - c.TextHeight("X") : rect.Top + 2;
    c.TextOut(rect.Left + 2, y, ExtractFileNameUpper(file));
    c.Brush.Style = TBrushStyle::Solid;
  }
  Show3DViewState();
  ImageViews[b]->setFixedSize(image.Width(), image.Height());
  image.Repaint();
  // The work image gets the finished picture, so the shown image can be restored without building
  // the cut again.
  CopyImageToImage(image, WorkImages[b], SRCCOPY);
  LastCutNumber[b] = position;
  if (box == 1) ++ReplotCount;
  // Comes last, because a movie frame copies the picture as it stands now.
  if (Scroll()) AfterScrolledCut();
}

// Draws one cut of a volume into a box, or all three for the xyz view. That view comes in as box 1
// and calls this method again with -3, -2 and -1; the negative numbers skip the branch for all
// three and mark a part of the view.
void TKor3DAnalysis::Replot3DView(std::int32_t cut, bool resetRanges, std::int32_t box, const T3DSmallIntArray& volume) {
  auto& v = View3D;
  // Without a volume the window shows the loaded 2D lines.
  if (!Volume3DState.Volume3DInRam[0] && Chosen2DFileCount > 0) {
    Replot2DLine(cut, resetRanges, box);
    return;
  }
  if (volume.Empty()) return;
  // Box 2 is occupied by the map while it is shown inside this window.
  if (box == 2 && GpsMapInBox2()) return;
  auto& ps = PlotSettings;
  // The orientation is a global setting that is changed below for slices, so the ways out after
  // that put it back.
  const bool savedFlip = ps.FlipYAxis;
  if (XYZActive() && box == 1) {
    // The three cuts in their boxes: the x-cut (box 3), the slice (box 2),
    // then the y-cut in box 1.
    const std::int32_t smoothing = XYZSmoothingEdit->value();
    v.ThreeDXYZCutsMode = true;
    const struct {
      T3DCutKind Kind;
      std::int32_t Box;
      QSpinBox* Edit;
    } order[] = {{T3DCutKind::XCuts, 3, XTrackEdit}, {T3DCutKind::Slices, 2, ZTrackEdit}, {T3DCutKind::YCuts, 1, YTrackEdit}};
    // Each box marks where the other two cuts cross it.
    for (const auto& o : order) {
      Set3DCutKind(o.Kind);
      Compute3DCutGeometry(o.Box);
      // Cut numbers start at 1, so the first cut lies at the origin: cut 11 at an increment of 0.5
      // is 5 beyond it.
      XYZCutCoordinates[static_cast<std::size_t>(o.Kind)] = v.ScrollOrigin + (o.Edit->value() - 1.0) * v.ScrollIncrement;
    }
    for (const auto& o : order) {
      Set3DCutKind(o.Kind);
      // Time or depth runs down in the upright cuts whatever the user chose, so the flip applies
      // to the slice alone.
      ps.FlipYAxis = o.Kind == T3DCutKind::Slices ? savedFlip : false;
      // Only "by geometry" turns the x-cut, so that it can stand beside the slice along the axis
      // they share.
      ps.Rotate90Degree = o.Kind == T3DCutKind::XCuts && XYZCutsGrouping->checkedId() == 0;
      // Computed again although the first loop did it: the three kinds share one set of geometry
      // values, and after that loop they describe the last kind.
      Compute3DCutGeometry(o.Box);
      v.CutSmoothing = smoothing;
      v.CurrentWindowIndex = o.Box;
      Replot3DView(o.Edit->value(), resetRanges, -o.Box,
                   o.Kind == T3DCutKind::Slices ? VolumeOfBox(1) : Volume3DState.Volume3D);
    }
    ps.Rotate90Degree = false;
    ps.FlipYAxis = savedFlip;
    return;
  }
  // A negative box is one of the xyz boxes being drawn.
  const bool xyzBox = box < 0;
  box = std::abs(box);
  if (PlotOptionsGlobals.FlipYAxisOnlyTimeSlices && v.ThreeDSlicesMode) ps.FlipYAxis = true;
  Image1Info->show();
  const bool companion = v.TimeSliceInAdditionActive && ShowTimeSliceInAddition->isChecked();
  // The companion slice follows the sample under the cursor. A perpendicular companion keeps the
  // number it was called with.
  if (companion && !CompanionCutPerpendicular) cut = Cursor3D.Current3DSampleNumber;
  // The product is held to the int range: a scroll range typed far beyond
  // the cube sets the bar near 2^31 / step, and its cut must not wrap.
  else if (!v.ThreeDDisplayMode1 && !xyzBox) cut = platform::Round32(static_cast<long double>(TrackBar2->value()) * v.CutStep);
  const std::string text = Compose3DCutReadout(cut);
  if (!v.ThreeDDisplayMode1 && !xyzBox && !companion) Show3DScrollMemo(text, cut);
  const T3DCutKind kind = Current3DCutKind();
  // The buffer is filled first, then come statistics, shift and processing, and then the drawing.
  // The statistics therefore describe the values before the shift and the processing.
  Build3DCut(volume, kind, cut, v.CutSmoothing, v.CutCount, v.CutWidthPoints, v.CutHeightPoints, CutBuffer);
  if ((ps.ProfileNormalize && ps.TraceNormalize) || ps.AutoScale || minmaxvalues1->isChecked()) {
    const T3DCutStatistics st = Gather3DCutStatistics(CutBuffer, v.CutWidthPoints, v.CutHeightPoints);
    v.CutMeanAbs = st.MeanAbs, v.CutMin = st.Min, v.CutMax = st.Max;
    v.BoxMeanAmplitude[static_cast<std::size_t>(std::clamp(box, 1, 3))] = static_cast<float>(st.MeanAbs);
    if (ps.AutoScale) {
      // Changes the plot scale before the cut is drawn, so this picture already has the new scale
      // and the edit shows it.
      AutoScale3DCut(st, ps.AutoScaleSymmetry, Header.AmplitudeZeroLevel, Header.PlotScale);
      ShowAmplitudeScale();
    }
  }
  if (box == 2 && Volume3DState.ShiftSecondFile) {
    TShift3DCutTable table{};
    table[1] = {1, 2048, Volume3DState.SecondFileShift, 1};
    Apply3DCutShift(CutBuffer, kind, cut, v.CutWidthPoints, v.CutHeightPoints, table, Header.TraceIncrement);
  }
  ApplyCutProcessing(box, kind, cut);

  TRect rect;
  TSliceRenderResult result;
  if (!DrawBoxImage(box, xyzBox, static_cast<std::size_t>(box), kind, "", rect, result)) {
    ps.FlipYAxis = savedFlip;
    return;
  }
  const auto b = static_cast<std::size_t>(box);
  TImage& image = Images[b];
  // The picks lie over the axes and isolines.
  AfterCutDrawn(box, xyzBox, rect, result.XUnitsPerPixel, result.YUnitsPerPixel);
  if (ShowWindowNames->isChecked()) {
    image.Canvas().Brush.Style = TBrushStyle::Clear;
    image.Canvas().TextOut(rect.Left + 2, rect.Top + 2, v.CutPositionText);
    if (!v.CutDepthText.empty())
      image.Canvas().TextOut(rect.Left + 2, rect.Top + 2 + image.Canvas().TextHeight("H"), v.CutDepthText);
    image.Canvas().Brush.Style = TBrushStyle::Solid;
  }
  // The x-cut is drawn first in the xyz view and clears the sketch; the slice and the y-cut are
  // added to it.
  if (xyzBox)
    DrawCutSketch(true, cut, kind == T3DCutKind::XCuts);
  else if (!(v.TimeSliceInAdditionActive && ShowTimeSliceInAddition->isChecked()) && box == 1)
    DrawCutSketch(false, cut, !v.ThreeDDisplayMode1);
  ImageViews[b]->setFixedSize(image.Width(), image.Height());
  image.Repaint();
  CopyImageToImage(image, WorkImages[b], SRCCOPY);
  // Remembers which cut each box shows.
  LastCutNumber[b] = cut;
  if (box == 1 && !xyzBox && Scroll() && kind == T3DCutKind::Slices && !ps.Rotate90Degree) ShowGpsMapTimeSlice(rect);
  // The picks on the map's bitmap copy, over the slice.
  if (box == 1 && !xyzBox && gpsmap3D->isChecked() && SpeedPick->isChecked())
    if (TGPSMapForm* map = Windows.GPSMapForm; map && map->UseBitmapImage->isChecked() && map->ShowPicks->isChecked())
      map->ViewPicks();
  if (box == 1) ++ReplotCount;
  // One movie frame (and automatic export) a replot, once its last box is
  // drawn: box 2 of a second file, else box 1 (the xyz view draws it last).
  const bool lastBox = box == (Volume3DState.Second3DFile && !GpsMapInBox2() && !xyzBox && !XYZActive() ? 2 : 1);
  if (!v.ThreeDDisplayMode1 && lastBox && !(xyzBox && box != 1) && !companion) AfterScrolledCut();
  // Puts the button in line with the mode, which is the flag the xyz branch sets and CutKindClick
  // clears.
  SpeedButton25->setChecked(v.ThreeDXYZCutsMode);
  ps.FlipYAxis = savedFlip;
}

void TKor3DAnalysis::DrawCutSketch(bool xyz, std::int32_t cut, bool clear) {
  const auto& v = View3D;
  TSketchState st;
  st.XYZCuts = XYZActive();
  st.WindowsOrScroll = v.ThreeDDisplayMode1 || v.ThreeDDisplayMode2;
  const T3DCutKind kind = Current3DCutKind();
  st.View = kind == T3DCutKind::XCuts ? TSketchView::XCuts : kind == T3DCutKind::YCuts ? TSketchView::YCuts : TSketchView::Slices;
  st.CutCount = v.CutCount;
  DrawCubeOrientationSketch(cut, clear, xyz ? CubeSketchXYZ : CubeSketch, st);
}

// Three conditions, since the menu item can be checked while the map stands in its own window.
bool TKor3DAnalysis::GpsMapInBox2() const {
  return gpsmap3D->isChecked() && Windows.GPSMapForm && Windows.GPSMapForm->ViewOn3D->isChecked();
}

// Goes back to the full view and replots. The geometry is recomputed in the windows mode alone, so
// a scrolled view keeps its cut, step and smoothing. Layout comes before drawing, as it blanks the
// image.
void TKor3DAnalysis::Reset1Click() {
  auto& v = View3D;
  v.ZoomFractionXStart = 0, v.ZoomFractionXEnd = 1, v.ZoomFractionYStart = 0, v.ZoomFractionYEnd = 1;
  SpeedButton17->setChecked(true);
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  Set3DView(SpeedButton17, v.ThreeDDisplayMode1, 1, false, true);
  PlotButtonClick(SpeedButton17);
  SpeedButton17->setChecked(false);
}

// ---------------------------------------------------------------- controls

std::int32_t TKor3DAnalysis::CutKindCount(T3DCutKind kind) const {
  // Gives the cut number standing in the xyz edit of the kind, counted from 1, and not a number of
  // cuts. CutKindClick uses it to stay at the same cut when the xyz view is left.
  switch (kind) {
  case T3DCutKind::XCuts: return XTrackEdit->value();
  case T3DCutKind::YCuts: return YTrackEdit->value();
  case T3DCutKind::Slices: return ZTrackEdit->value();
  }
  return 1;
}

// Changes to x-cuts, y-cuts or slices, out of the xyz view too. It sets the kind, recomputes the
// geometry and finds the starting cut, in this order, since the meaning of the bar's position
// depends on the geometry.
void TKor3DAnalysis::CutKindClick(T3DCutKind kind) {
  auto& v = View3D;
  // Asked before the button is taken up further down, as afterwards the answer would be lost.
  const bool wasXYZ = XYZActive();
  // Switching the scrolled planes of the cube: the cut left is kept in the
  // cuts edit of its kind, and the new kind starts at the cut of its edit.
  const bool switching = v.ThreeDCubeMode && Cube3DScrollPlanes->isChecked() && Cube3DScrollSwitchMode->isChecked();
  const auto cutsEdit = [this](T3DCutKind k) {
    return k == T3DCutKind::XCuts ? Cube3DXcutsEdit : k == T3DCutKind::YCuts ? Cube3DycutsEdit : Cube3DZCutsEdit;
  };
  // Without a kind set there is no cut to keep.
  const bool anyKind = v.ThreeDXCutsMode || v.ThreeDYCutsMode || v.ThreeDSlicesMode;
  if (switching && anyKind && Current3DCutKind() != kind)
    cutsEdit(Current3DCutKind())->setText(QString::number(platform::Round32(static_cast<long double>(TrackBar2->value()) * std::max(1, v.CutStep))));
  Set3DCutKind(kind);
  v.ThreeDXYZCutsMode = false;
  if (wasXYZ) {
    // The xyz view may have switched the depth axis off, so the value from before is taken back.
    PlotSettings.ShowDepthAxis = v.SavedShowDepthAxis;
    SpeedButton25->setChecked(false);
    ScrollBoxes[3]->hide();
    ScrollBoxes[2]->setVisible(Volume3DState.Second3DFile);
  }
  Show3DViewState();
  Set3DView(SpeedButton1, true, 1, true, false);
  if (switching && !cutsEdit(kind)->text().isEmpty()) {
    std::int32_t step = 1;
    if (Cube3DStepEdit) step = std::max(1, Cube3DStepEdit->text().toInt());
    std::int32_t count = 0;
    auto cuts = std::make_unique<TNumberList>();
    ParseNumberList(S(cutsEdit(kind)->text()), count, *cuts, step);
    if (count > 0) {
      const QSignalBlocker quiet(TrackBar2);
      // The list may hold several cuts and the first one counts. "40,60" at a step of 5 sets the
      // bar to 40 / 5 = 8.
      TrackBar2->setValue((*cuts)[0] / std::max(1, v.CutStep));
      v.LastScrollPosition = TrackBar2->value();
    }
    // The cut is shown by the scroll plane now, so it leaves the list of fixed cuts.
    cutsEdit(kind)->clear();
  }
  if (Scroll()) {
    Reset1Click();
    // The set-up has put the bar at its first position. Cut 30 of the xyz view at a step of 5
    // becomes bar 6, and the bar's own handler draws it.
    if (wasXYZ) TrackBar2->setValue(CutKindCount(kind) / std::max(1, v.CutStep));
  } else {
    Reset1Click();
  }
}

// Changes to the view with several windows. The mode flags exclude one another and are set
// together before Set3DView reads them.
void TKor3DAnalysis::SpeedButton4Click() {
  auto& v = View3D;
  v.ThreeDDisplayMode1 = true;
  v.ThreeDDisplayMode2 = v.ThreeDCubeMode = false;
  SpeedButton25->setChecked(false);
  v.ThreeDXYZCutsMode = false;
  ScrollGroupBox->show();
  SpeedButton6->setChecked(true);
  // The + and - buttons act on a scrolled cut alone, as ZoomClick shows; here the windows take
  // their size from the grid.
  SpeedButton12->setEnabled(false);
  SpeedButton15->setEnabled(false);
  PlotSettings.PixelsPerTraceMode = false;
  Show3DViewState();
  Set3DView(SpeedButton4, true, 1, true, true);
  if (!Volume3DState.Volume3DInRam[0]) Reset1Click();
  else PlotButtonClick(SpeedButton4);
}

// Changes to the single cut with the track bar. SpeedButton25Click uses it too, as the base of the
// xyz view.
void TKor3DAnalysis::SpeedButton5Click() {
  auto& v = View3D;
  v.ThreeDDisplayMode2 = true;
  v.ThreeDDisplayMode1 = v.ThreeDCubeMode = false;
  ScrollGroupBox->show();
  SpeedButton6->setChecked(true);
  SpeedButton12->setEnabled(true);
  SpeedButton15->setEnabled(true);
  // The windows mode leaves the zoom and offsets of its last window in these globals, and a
  // scrolled cut would be drawn with them.
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  v.WindowOffsetX = v.WindowOffsetY = 0;
  v.ImageHoldsWindows = false;
  Show3DViewState();
  Set3DView(SpeedButton5, true, 1, true, true);
  if (!Volume3DState.Volume3DInRam[0]) Reset1Click();
  else ReplotBoxes();
}

void TKor3DAnalysis::SpeedButton25Click() {
  auto& v = View3D;
  if (!Volume3DState.Volume3DInRam[0]) {
    // The click has already put the button down. Without a volume it goes up again, since its
    // state is what counts as the xyz view.
    SpeedButton25->setChecked(false);
    return;
  }
  if (SpeedButton25->isChecked()) {
    v.SavedShowDepthAxis = PlotSettings.ShowDepthAxis;
    // The second file's box is needed for the slice.
    Volume3DState.Second3DFile = false;
    // Up while the scroll mode is set up: with the button down Set3DView would do the xyz layout
    // and return before the geometry is computed.
    SpeedButton25->setChecked(false);
    SpeedButton5Click();
    SpeedButton25->setChecked(true);
    SpeedButton6->setChecked(true);
    ScrollGroupBox->show();
    Set3DCutKind(T3DCutKind::XCuts);
    v.ThreeDXYZCutsMode = true;
    ScrollMemo->hide();
    XYZCutsGroupBox->show();
    ScrollGroupBox1->hide();
    // Called before the layout, as the grouping decides which distortion options are on. With this
    // sender it leaves layout and replot to the two calls below.
    XYZCutsGroupingClick(SpeedButton25);
    Layout3DXYZBoxes();
    Reset1Click();
  } else {
    PlotSettings.ShowDepthAxis = v.SavedShowDepthAxis;
    // The click took the button up. It goes down again so that CutKindClick sees that the xyz view
    // is being left and clears its boxes.
    SpeedButton25->setChecked(true);
    CutKindClick(T3DCutKind::XCuts);
  }
}

void TKor3DAnalysis::SpeedButton6Click() {
  if (View3D.ThreeDCubeMode) {
    // The cube has its own options, so the button does not stay down for this panel.
    SpeedButton6->setChecked(false);
    return;
  }
  ScrollGroupBox->setVisible(SpeedButton6->isChecked());
  if (Scroll()) {
    if (XYZActive())
      Layout3DXYZBoxes();
    else
      Layout3DViewBoxes();
    // Showing or hiding the panel changes the room for the cut, so the new layout needs a new
    // picture.
    Reset1Click();
  }
}

// Draws the cut of the bar's new position. Code that moves the bar itself avoids this either with
// a signal blocker or by lowering TrackBar2ChangeEnabled.
void TKor3DAnalysis::TrackBar2Change() {
  auto& v = View3D;
  if (!v.TrackBar2ChangeEnabled) return;
  Read3DViewRangeEdits();
  if (v.ThreeDCubeMode) {
    // The cube scrolls its planes.
    if (TrackBar2->value() != v.LastScrollPosition) {
      Cube3DScrollPlanes->setChecked(true);
      // Before drawing, the position is brought back into the range set for the cube.
      ClampTrackBarToCube();
      PlotCubeView(false);
    }
  } else if (TrackBar2->value() != v.LastScrollPosition) {
    if (CompanionCutShown()) {
      Replot3DView(0, true, 1, VolumeOfBox(1));
      CompanionFromTrackBar = true;
      // Repeats the last mouse position, so the companion cut is drawn again for the new main cut.
      // The flag tells that code where the call comes from.
      Image1MouseMove(1, Cursor3DLastPixelX, Cursor3DLastPixelY, 0);
      CompanionFromTrackBar = false;
    } else {
      ReplotBoxes();
    }
  }
  // Stored after the drawing; a further signal for the same position then draws nothing.
  v.LastScrollPosition = TrackBar2->value();
}

// Steps the bar until it reaches its end, the button goes up or the window closes. It runs inside
// the button's click handler and keeps the window alive to input by processing events itself.
void TKor3DAnalysis::RunAutoscroll(QToolButton* button, int direction) {
  auto& v = View3D;
  // An event handled during the loop can destroy the window. The guarded pointer turns null then,
  // and it has to be tested before a member is touched.
  QPointer<TKor3DAnalysis> alive(this);
  for (QToolButton* other : {SpeedButton8, SpeedButton10})
    if (other != button) other->setChecked(false);
  button->setChecked(true);
  // Going forward, the loop draws the steps itself. Going back, the bar's handler draws inside
  // setValue and stores the position, so the comparison below finds no change and the cut is not
  // drawn twice.
  if (direction > 0) v.TrackBar2ChangeEnabled = false;
  const auto cubeEnd = [&] {
    if (!v.ThreeDCubeMode) return false;
    // The range the user gave the cube.
    const std::int32_t at = platform::Round32(static_cast<long double>(TrackBar2->value()) * v.CutStep);
    // The bar counts steps and the limits count cuts, so the position is multiplied by the step
    // first.
    const T3DCutKind kind = Current3DCutKind();
    const QSpinBox* high = kind == T3DCutKind::XCuts ? Cube3DXmax : kind == T3DCutKind::YCuts ? Cube3DYmax : Cube3DZmax;
    const QSpinBox* low = kind == T3DCutKind::XCuts ? Cube3DXMin : kind == T3DCutKind::YCuts ? Cube3DYMin : Cube3DZmin;
    return at >= high->value() || at <= low->value();
  };
  while (alive && !closing_ && button->isChecked() &&
         (direction > 0 ? TrackBar2->value() < TrackBar2->maximum() : TrackBar2->value() > TrackBar2->minimum())) {
    TrackBar2->setValue(TrackBar2->value() + direction);
    if (TrackBar2->value() != v.LastScrollPosition) {
      if (v.ThreeDCubeMode) {
        Cube3DScrollPlanes->setChecked(true);
        PlotCubeView(false);
      } else {
        ReplotBoxes();
      }
    }
    v.LastScrollPosition = TrackBar2->value();
    if (direction > 0) TakeOverAfterStep(1);
    // Lets the picture appear and the stop button be pressed between two steps.
    QCoreApplication::processEvents();
    if (!alive || closing_) break;
    if (direction > 0 && cubeEnd()) break;
  }
  // Returns without touching a member once the window is gone.
  if (!alive) return;
  button->setChecked(false);
  v.TrackBar2ChangeEnabled = true;
}

void TKor3DAnalysis::SpeedButton10Click() {
  // A second click on the running button takes it up. The handler then starts nothing, and the
  // loop ends by itself at its next test.
  if (SpeedButton10->isChecked()) RunAutoscroll(SpeedButton10, 1);
}

void TKor3DAnalysis::SpeedButton8Click() {
  if (SpeedButton8->isChecked()) RunAutoscroll(SpeedButton8, -1);
}

// Stops indirectly: the running loop sees its button up and ends after the present step.
void TKor3DAnalysis::SpeedButton9Click() {
  SpeedButton10->setChecked(false);
  SpeedButton8->setChecked(false);
}

void TKor3DAnalysis::SmoothingEditChange() {
  auto& v = View3D;
  bool rewrite = false;
  const std::int32_t before = v.CutSmoothing;
  // The old value goes in as well, so a text that gives no usable count leaves it standing.
  // `rewrite` says that the edit has to show the value in use.
  v.CutSmoothing = Parse3DCutCount(S(SmoothingEdit->text()), v.CutSmoothing, rewrite);
  if (rewrite) Show3DViewState();
  if (v.CutSmoothing != before && Scroll()) ReplotBoxes();
  SmoothingText->setText(Q(G(v.CutSmoothing * v.ScrollIncrement, 7)));
}

void TKor3DAnalysis::StepEditChange() {
  auto& v = View3D;
  // The old step is kept before the new one is read, because Set3DView needs both to rescale the
  // bar.
  v.PreviousCutStep = v.CutStep;
  bool rewrite = false;
  // The cube has its own step edit, and both lead here. The one belonging to the present mode is
  // read.
  QLineEdit* edit = v.ThreeDCubeMode ? Cube3DScrollEdit : StepEdit;
  v.CutStep = Parse3DCutCount(S(edit->text()), v.CutStep, rewrite);
  if (rewrite) Show3DViewState();
  if (v.CutStep != v.PreviousCutStep) {
    Set3DView(StepEdit, false, 1, true, false);
    if (Scroll()) ReplotBoxes();
  }
  StepEditText->setText(Q(G(v.CutStep * v.ScrollIncrement, 7)));
}

void TKor3DAnalysis::ScrollStartEditChange() {
  auto& v = View3D;
  Read3DViewRangeEdits();
  // While a number is being typed the range is often inverted for a moment. Nothing is laid out
  // until it is in order again.
  if (v.ScrollOrigin <= v.ScrollStart && v.ScrollStart <= v.ScrollEnd) {
    Set3DView(ScrollStartEdit, false, 1, true, false);
    if (Scroll()) ReplotBoxes();
  }
}

void TKor3DAnalysis::ScrollEndEditChange() {
  auto& v = View3D;
  Read3DViewRangeEdits();
  const std::string text = S(ScrollEndEdit->text());
  // The last cut lies CutCount - 1 increments beyond the start: 101 cuts at 0.1 from 0 allow an
  // end of up to 10.
  const bool inside = v.ScrollStart <= v.ScrollEnd && v.ScrollEnd <= (v.CutCount - 1) * v.ScrollIncrement + v.ScrollStart;
  if (!(inside || Volume3DState.Volume3DFileFormat[1] == 1) || text.empty() || text == "-") return;
  if (Scroll()) {
    Set3DView(ScrollEndEdit, false, 1, true, false);
    ReplotBoxes();
    return;
  }
  // Outside the scroll mode the end fixes the step, so that the cuts are spread over the typed
  // range. The step edit is written quietly, as its own handler would set up the view a second
  // time.
  v.CutStep = ScrollRangeCutStep(v.ScrollStart, v.ScrollEnd, v.ScrollIncrement);
  {
    const QSignalBlocker quiet(StepEdit);
    StepEdit->setText(QString::number(v.CutStep));
  }
  Set3DView(ScrollEndEdit, false, 1, true, false);
}

void TKor3DAnalysis::ZoomClick(bool increase) {
  if (Scroll()) {
    PlotSettings.ZoomX = Step3DZoom(PlotSettings.ZoomX, increase);
    PlotSettings.ZoomY = Step3DZoom(PlotSettings.ZoomY, increase);
    ReplotBoxes();
  }
  // Both buttons can stay down but are meant as plain push buttons, so they go up after the click,
  // also when nothing was zoomed.
  SpeedButton12->setChecked(false);
  SpeedButton15->setChecked(false);
}

void TKor3DAnalysis::SpeedButton11Click() {
  if (PlotSettings.PixelsPerTraceMode) return;
  auto& v = View3D;
  // The zoom is only prepared here and the present factors are kept with it. With a fixed number
  // of pixels per trace there is nothing to zoom by hand.
  v.ManualZoomArmed = true;
  v.ManualZoomX = PlotSettings.ZoomX;
  v.ManualZoomY = PlotSettings.ZoomY;
}

void TKor3DAnalysis::AmplScaleSpinClick(bool up) {
  StepPlotScale(up ? 0.1f : -0.1f);
  ShowAmplitudeScale();
  ReplotBoxes();
}

void TKor3DAnalysis::AmplScaleEditChange() {
  const std::string text = S(AmplScaleEdit->text());
  // These texts are the beginnings of a number. They are no error and change nothing.
  if (text.empty() || text == "-" || text == "." || text == ",") return NumberTextRead(AmplScaleEdit);
  // A text that is no number is reported and leaves the scale as it is.
  const bool integer = Header.PlotMode == "Wigglemode" && PlotSettings.TraceNormalize;
  // The normalised wiggle scale is a whole number and is parsed as one; the other three accept
  // decimals.
  long double x = 0;
  std::int32_t n = 0;
  if (integer ? !platform::ParseInteger(text, n) : !platform::ParseFloat(text, x)) {
    ReportNoNumber(AmplScaleEdit, text, integer);
    return;
  }
  NumberTextRead(AmplScaleEdit);
  if (Header.PlotMode != "Wigglemode") {
    (PlotSettings.TraceNormalize ? PlotSettings.PlotScaleNorm : Header.PlotScale) = static_cast<float>(x);
  } else if (integer) {
    Header.WiggleScaleNorm = n;
  } else {
    Header.WiggleScale = static_cast<float>(x);
  }
}

void TKor3DAnalysis::PredefinedPalettesChange(int item) {
  if (item < 0) return;
  // The list counts from 0 and the palette slots from 1.
  Palettes.ColorPaletteIndex = item + 1;
  if (Palettes.ColorPaletteIndex <= Palettes.PaletteCount) SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
  // Stored before FormActivate, which takes the palette index from this option and would otherwise
  // bring the old palette back.
  PlotOptionsGlobals.Scan3DPaletteIndex = Palettes.ColorPaletteIndex;
  FormActivate(PredefinedPalettes);
  ReplotBoxes();
}

// Uses the resize path with itself as sender, since the bars change the room for the cut though
// the window keeps its size.
void TKor3DAnalysis::ShowColorBarsClick() { FormResize(ShowColorBars); }

void TKor3DAnalysis::EffectsClick(QObject* sender) {
  // The menu item toggles the button; the button's state shows or closes
  // the effects window, whose every change replots the shown cut.
  if (sender == Effects1) Effects->setChecked(!Effects->isChecked());
  Effects1->setChecked(Effects->isChecked());
  // The effects window keeps this function and calls it after a change, possibly when no volume is
  // loaded any more; hence the test inside.
  const auto replot = [this] {
    if (Volume3DState.Volume3DInRam[0] && !Volume3DState.Volume3D.Empty()) PlotButtonClick(Effects);
  };
  SetImageEffectsWindowShown(this, Effects->isChecked(), replot);
  replot();
}

void TKor3DAnalysis::WindowCombinationsChange() {
  auto& v = View3D;
  ParseWindowCombination(S(WindowCombinations->currentText()), v.WindowColumns, v.WindowRows);
}

void TKor3DAnalysis::SortGroup1Click() { View3D.ThreeDSorting = SortGroup1Buttons->checkedId(); }

// Reading the headers leaves the header globals at the last line of the old order. SortGroup2Click
// therefore reads the first line again afterwards. By file name no header is needed and the keys
// stay empty.
void TKor3DAnalysis::SortChosenLineFiles() {
  const std::int32_t item = SortGroup2Buttons->checkedId();
  std::vector<float> keys;
  if (item == 1 || item == 2)
    for (std::size_t k = 1; k <= ChosenLineFileNames.size(); ++k) {
      std::string input;
      ReadListed3DFileHeader(ChosenLineFileNames, static_cast<std::int32_t>(k), 1, input);
      keys.push_back(static_cast<float>(item == 1 ? ProfileRange.ProfileCrossStart : ProfileRange.ProfileStart));
    }
  Sort2DLineFiles(ChosenLineFileNames, item, keys);
}

void TKor3DAnalysis::SortGroup2Click() {
  // The sort order concerns the loaded lines; with a volume in memory there is nothing to sort.
  if (Volume3DState.Volume3DInRam[0] || Chosen2DFileCount <= 0) return;
  SortChosenLineFiles();
  Set3DView(SortGroup2, true, 1, true, true);
  std::string input;
  ReadListed3DFileHeader(ChosenLineFileNames, 1, 1, input);
  Reset1Click();
}

void TKor3DAnalysis::ShowWindowNamesClick() { View3D.ThreeDShowName = ShowWindowNames->isChecked(); }

// Sets the distortion options that go with a grouping, then lays out and replots. Groupings 0 to 2
// force equal scales for x and y and lock that box; 2 and 3 also clear the equal scale of the time
// axis.
void TKor3DAnalysis::XYZCutsGroupingClick(QObject* sender) {
  auto& v = View3D;
  PlotSettings.ShowDepthAxis = v.SavedShowDepthAxis;
  // The check boxes changed below call their handlers, which return at once while this flag is up.
  // One layout follows at the end instead of several.
  v.XYZDistortionWarningShown = true;
  DistortionFreeXYZ->setEnabled(true);
  DepthAxisSizeXYZ->setEnabled(true);
  const int grouping = XYZCutsGrouping->checkedId();
  if (grouping <= 2) {
    DistortionFreeXYZ->setChecked(true);
    DistortionFreeXYZ->setEnabled(false);
  }
  if (grouping == 2 || grouping == 3) DepthAxisSizeXYZ->setChecked(false);
  // "by geometry" draws the x-cut turned: no depth axis there.
  if (grouping == 0) PlotSettings.ShowDepthAxis = false;
  v.XYZDistortionWarningShown = false;
  // On entering the xyz view SpeedButton25Click lays out and replots by itself.
  if (sender != SpeedButton25) {
    Layout3DXYZBoxes();
    Reset1Click();
  }
}

void TKor3DAnalysis::DepthAxisSizeXYZClick() {
  // The flag is up while the program itself changes the box, and outside the xyz view the option
  // has no effect.
  if (!View3D.XYZDistortionWarningShown && XYZActive()) {
    Layout3DXYZBoxes();
    Reset1Click();
  }
}

void TKor3DAnalysis::DistortionFreeClick() {
  // Two sources can change these boxes without the user: the reader, which lowers the first flag,
  // and the xyz layout, which raises the second.
  if (!View3D.DistortionFreeClickEnabled || View3D.XYZDistortionWarningShown) return;
  if (XYZActive()) Layout3DXYZBoxes();
  else Layout3DViewBoxes();
  Reset1Click();
}

// Follows a move of the slider. The target is worked out from the edit's value, which still holds
// the old position, and from the step range; slider and edit then both take it with blocked
// signals.
void TKor3DAnalysis::XYZTrackBarChange(QSlider* bar, QSpinBox* edit) {
  const int position = XYZTrackPosition(edit->value(), bar->value(), XYZStepRangeEdit->value(), bar->minimum(),
                                        bar->maximum());
  // Decided before the edit is overwritten, because the edit is the only record of the old
  // position.
  const bool forward = position > edit->value();
  {
    const QSignalBlocker quietBar(bar), quietEdit(edit);
    bar->setValue(position);
    edit->setValue(position);
  }
  PlotButtonClick(bar);
  // Carries on after a forward step alone. The numbers are those of the boxes: 3 is the x-cut, 1
  // the y-cut and 2 the slice.
  if (forward && XYZCutsMouseWheel->isChecked()) TakeOverAfterStep(bar == XTrackBar ? 3 : bar == YTrackBar ? 1 : 2);
}

void TKor3DAnalysis::XYZTrackEditChange(QSlider* bar, QSpinBox* edit) {
  // Equal values mean that there is no new cut to draw.
  if (edit->value() == bar->value()) return;
  {
    const QSignalBlocker quiet(bar);
    // A typed number goes to the slider as it is. The blocker keeps XYZTrackBarChange from
    // applying the step range to it.
    bar->setValue(edit->value());
  }
  PlotButtonClick(edit);
}
