/*
 * Runs the interactive velocity-analysis window: it loads an ensemble, travel times or both, draws
 * them beside a layered velocity model and lets the user change that model with the mouse. Menu
 * items and buttons lead to handlers that take the edit boxes over into the model globals, change
 * or load something, and end in one of several redraws of different extent. Most state is shared
 * and indexed by window number: 8 is the ensemble, 9 the second line, 5 the spectrum or 2D raster,
 * both in Header.DataFileNames and in DisplayWindows. ArrangeImages has to run before a plot when
 * the layout changes, because it gives the images their size. Work that lets events through is
 * held by a run guard, so that a close waits for its end.
 */
#include "windows/velocity/KorNmoForm.h"

#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "graphics/ImageCopy.h"
#include "graphics/Palettes.h"
#include "graphics/PickDrawing.h"
#include "graphics/PlotAxes.h"
#include "graphics/PlotChecks.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/WindowRunGuard.h"
#include "platform/widgets/ControlMaking.h"
#include "interpretation/AdaptationFiles.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/SystemPrinter.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "processing/VelocityFile2D.h"
#include "signal/VelocityFile1D.h"
#include "velocity/AnalysisLoading.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisNmo.h"
#include "velocity/CmpSorting.h"
#include "velocity/ModelCurves.h"
#include "velocity/ModelEditing.h"
#include "velocity/ModelFiles.h"
#include "velocity/VelocitySpectrum.h"
#include "windows/geometry/FileHeaderForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/InputQueryForm.h"
#include "windows/shell/MainWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace {

// Filter texts are pairs of caption and pattern separated by a bar. In kPickFilter the order of
// the pairs counts: the 1-based place of the chosen pair goes to ReadPickFile as the kind of file,
// and LoadTravelTimesAlone treats kinds 3 and 4 as tomography files.
const char* const kRawFilter = "rohdata(*.dat)|*.dat";
const char* const kProcFilter = "procdata(*.??t)|*.??t";
const char* const kPickFilter = "pick data (*.PCK,*.TRV)|*.PCK;*.TRV|ASCII-2Colums (*.*)|*.*|"
                                "Tomo-3D-coordinates (*.*)|*.*|Tomo-2D-coordinates (*.*)|*.*";
// Height in pixels of the caption line above the model and ensemble images. ArrangeImages takes it
// off the usable height and places the captions by it, so both follow from this one number.
constexpr int kFileInfoHeight = 16;

// Returns a reference, so an assignment through M() changes the shared model that the velocity
// units work on.
TAnalysisModelGlobals& M() { return AnalysisModel; }

// The parent widget owns the box and the row only places it. The name becomes the object name
// under which the box can be found.
QCheckBox* Check(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QCheckBox(caption, parent), name);
  row->addWidget(b);
  return b;
}

// An empty label text adds no label at all, which the boxes with a caption of their own beside
// them rely on.
QLineEdit* Edit(QWidget* parent, QBoxLayout* row, const char* name, const char* label, const char* text = "") {
  if (*label) row->addWidget(new QLabel(label, parent));
  auto* e = Named(new QLineEdit(text, parent), name);
  e->setMaximumWidth(70);
  row->addWidget(e);
  return e;
}

// The ids of the buttons are their places in items, counted from 0. Handlers cast these ids
// straight to enums and one of them is stored in the settings, so a caption may not be moved or
// inserted without changing the enum as well. With out given, the buttons are also handed back in
// the same order.
QButtonGroup* Radios(QWidget* parent, QBoxLayout* row, const char* name, std::initializer_list<const char*> items,
                     int checked, std::vector<QRadioButton*>* out = nullptr, const char* title = nullptr) {
  auto* box = Named(new QWidget(parent), name);
  auto* l = new QHBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  if (title) l->addWidget(new QLabel(title, box));
  auto* group = new QButtonGroup(box);
  group->setObjectName(name);
  int id = 0;
  for (const char* caption : items) {
    auto* r = new QRadioButton(caption, box);
    // The buttons are named after the group and their id, for example ChangeGroupBox0 to
    // ChangeGroupBox2.
    r->setObjectName(QString(name) + QString::number(id));
    group->addButton(r, id);
    if (id == checked) r->setChecked(true);
    if (out) out->push_back(r);
    l->addWidget(r);
    ++id;
  }
  row->addWidget(box);
  return group;
}

// Reads a number box into a global: empty and "-" leave it.
template <typename T> void ReadBox(const QLineEdit* e, T& value) {
  // Text that is not a number leaves the value too, so the boxes can be read at any moment without
  // losing the last good value.
  const std::string text = platform::QStringToAnsi(e->text().trimmed());
  if (text.empty() || text == "-") return;
  long double v = 0;
  if (!platform::ParseFloat(text, v, true)) return;
  // Integer fields go through a 64-bit number and are clamped before the cast, which could not
  // hold a larger value. In a 32-bit field 12.7 becomes 12 and 1e11 becomes 2147483647.
  if constexpr (std::is_integral_v<T>) {
    // A typed 1e11 cut toward zero as before, held to the field's range.
    value = static_cast<T>(std::clamp<std::int64_t>(platform::Trunc(v), std::numeric_limits<T>::min(),
                                                     std::numeric_limits<T>::max()));
  } else {
    value = static_cast<T>(v);
  }
}

// setText emits neither textEdited nor editingFinished, so boxes filled from code start none of
// the handlers that wait for the user's typing.
void WriteBox(QLineEdit* e, double value) { e->setText(platform::AnsiToQString(platform::FormatGeneral(value, 7))); }

// Put together at each call, because opening a recent file can change the project directory while
// the window is open.
std::string RohdataFolder() { return platform::JoinPath(Settings.ProjectDirectory, "ROHDATA"); }

} // namespace

// ---------------------------------------------------------------- image view

TAnalysisImageView::TAnalysisImageView(TImage* image, int window, QWidget* parent)
    : QWidget(parent), image_(image), window_(window) {
  // Without tracking Qt reports moves only while a button is held, and the coordinate read-out has
  // to follow the bare mouse as well.
  setMouseTracking(true);
  // A repaint of the image only asks for an update of the view; the drawing happens later in
  // paintEvent, from whatever the picture holds by then.
  image_->OnRepaint = [this] { update(); };
}

// The picture is drawn unscaled at the top left corner, since ArrangeImages gives image and view
// the same size. The rubber band is painted over it here and is not part of the picture.
void TAnalysisImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.drawImage(0, 0, image_->Picture().Picture());
  // A default QRect means that there is no band. A band from a point to itself is one pixel wide
  // in Qt, so it is not null and is drawn.
  if (rubber_.isNull()) return;
  // Inverted over the picture, as the rubber band always was.
  painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Qt::NoBrush);
  // A line keeps its direction, so its two corners are taken as they are. A rectangle dragged up
  // or to the left has a negative size and is normalized before it is drawn.
  if (rubberLine_)
    painter.drawLine(rubber_.topLeft(), rubber_.bottomRight());
  else
    painter.drawRect(rubber_.normalized());
}

// QRect() takes the band away. As the band lies outside the picture, no plot has to be repeated
// for that, only the view is painted again.
void TAnalysisImageView::SetRubber(const QRect& rect, bool line) {
  rubber_ = rect;
  rubberLine_ = line;
  update();
}

// The window number goes along with the position, so that one handler can serve several views, as
// the two data images do. A view without a handler ignores the event.
void TAnalysisImageView::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(window_, event->position().toPoint().x(), event->position().toPoint().y());
}

void TAnalysisImageView::mousePressEvent(QMouseEvent* event) {
  if (OnMousePress)
    OnMousePress(window_, event->position().toPoint().x(), event->position().toPoint().y(), event->button());
}

void TAnalysisImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseRelease)
    OnMouseRelease(window_, event->position().toPoint().x(), event->position().toPoint().y(), event->button());
}

// ---------------------------------------------------------------- the window

TKorNmoForm::TKorNmoForm(QWidget* parent) : TShellForm("KorNmoForm", "Korvexw-CMP velocity analysis", parent) {
  // The undo copy of a window just opened is the empty model.
  ModelEditing = TModelEditingGlobals{};
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  // The panels' rows may be wider than the window: it keeps the size the
  // user (or the stored settings) gave it.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  // The order counts: ConnectControls uses the pointers that BuildMenus and BuildPanels fill, and
  // UpdateRecentFileItems appends its items to FileMenu.
  BuildMenus();
  layout->setMenuBar(findChild<QMenuBar*>("MainMenu"));
  BuildPanels(layout);
  ConnectControls();
  // The recent files live as long as the program.
  UpdateRecentFileItems();
  EnsureAnalysisDrawing();
  // Framed, it fits a screen of 1280 x 800.
  resize(1200, 740);
}

TKorNmoForm::~TKorNmoForm() {
  for (TImage* image : {&ModelImage, &DataImage1, &DataImage2, &NMOCorrectImage1, &StackTraceImage,
                        &StackTracesAdjacentCMPSImage})
    image->OnRepaint = nullptr;
  // The plot options dialog is a window of its own and can outlive this one. Its hooks hold this
  // window's address, so they have to be emptied before the window is gone.
  auto& hooks = PlotOptionsCallerHooks(kPlotCallerVelocityAnalysis);
  hooks.Reset = nullptr;
  hooks.Replot = nullptr;
}

// Items made with a final true are switches whose check mark is the state itself: ArrangeImages,
// Views and the read-out ask the marks and keep no copy of them.
void TKorNmoForm::BuildMenus() {
  auto* bar = Named(new QMenuBar(this), "MainMenu");
  FileMenu = bar->addMenu("&File");
  FileMenu->menuAction()->setObjectName("File1");
  ProjectDir1 = Item(FileMenu, "ProjectDir1", "&ProjectDir");
  // The load items come in three sets that differ by their last digit: 1 loads the ensemble, 2 the
  // second line and 3 the ensemble together with travel times. LoadDataClick tells them apart by
  // the pointer of the item, not by its text.
  QMenu* load = FileMenu->addMenu("Load data");
  load->menuAction()->setObjectName("Loaddata1");
  rohdata1 = Item(load, "rohdata1", "&rawdata");
  procdata1 = Item(load, "procdata1", "&procdata");
  procdatafilter1 = Item(load, "procdatafilter1", "procdata &filter");
  QMenu* loadBoth = FileMenu->addMenu("Load data/traveltimes");
  loadBoth->menuAction()->setObjectName("Loaddatatraveltimes1");
  rohdata3 = Item(loadBoth, "rohdata3", "&rawdata");
  procdata3 = Item(loadBoth, "procdata3", "&procdata");
  procdatafilter3 = Item(loadBoth, "procdatafilter3", "procdata &filter");
  QMenu* second = FileMenu->addMenu("Load &Second Line");
  second->menuAction()->setObjectName("LoadSecondLine1");
  rohdata2 = Item(second, "rohdata2", "&rawdata");
  procdata2 = Item(second, "procdata2", "&procdata");
  procdatafilter2 = Item(second, "procdatafilter2", "procdata &filter");
  loadtraveltimes1 = Item(FileMenu, "loadtraveltimes1", "Load &traveltimes");
  FileMenu->addSeparator();
  loadmodel1 = Item(FileMenu, "loadmodel1", "&load model");
  savemodel1 = Item(FileMenu, "savemodel1", "&save model");
  savemodelastimevrms1 = Item(FileMenu, "savemodelastimevrms1", "save model as time,vrms...");
  showsecondmodel1 = Item(FileMenu, "showsecondmodel1", "show second model", true);
  FileMenu->addSeparator();
  print1 = Item(FileMenu, "print1", "&Print");
  printer1 = Item(FileMenu, "printer1", "printersetup");
  FileHeader1 = Item(FileMenu, "FileHeader1", "Edit File&Header");
  copytoclipboard1 = Item(FileMenu, "copytoclipboard1", "copy to clipboard");
  exit3 = Item(FileMenu, "exit3", "&Exit");

  QMenu* view = bar->addMenu("&View");
  view->menuAction()->setObjectName("View1");
  StackTrace = Item(view, "StackTrace", "&StackTrace", true);
  stacktracesAdjacentCMPS = Item(view, "stacktracesAdjacentCMPS", "adjacent CMP's stack traces", true);
  NMOcorrectedfile1 = Item(view, "NMOcorrectedfile1", "NMO corrected ensemble", true);
  VSPtraveltimedifferences1 = Item(view, "VSPtraveltimedifferences1", "VSP traveltime differences", true);
  modelspreadsheet1 = Item(view, "modelspreadsheet1", "model spreadsheet", true);
  ShowAmplitudes = Item(view, "ShowAmplitudes", "&Amplitudes", true);
  raybasedreflections1 = Item(view, "raybasedreflections1", "ray based reflections", true);
  Reset1 = Item(view, "Reset1", "&Reset");
  ManualZoom1 = Item(view, "ManualZoom1", "&ManualZoom");

  QMenu* options = bar->addMenu("&Options");
  options->menuAction()->setObjectName("Options2");
  Options1 = Item(options, "Options1", "plot &options");
  Textfont1 = Item(options, "Textfont1", "text font");
  Numberfont1 = Item(options, "Numberfont1", "number font");
  SymbolFont1 = Item(options, "SymbolFont1", "symbol font");
  GlobalSettings1 = Item(options, "GlobalSettings1", "global settings");
  QMenu* language = options->addMenu("language");
  language->menuAction()->setObjectName("language1");
  english1 = Item(language, "english1", "english", true);
  german1 = Item(language, "german1", "german", true);
  // The two marks are set by hand here and in the language handler of ConnectControls, so that one
  // of them shows for language 0 and the other for 1.
  english1->setChecked(Settings.AxisLanguage == 0);
  german1->setChecked(Settings.AxisLanguage == 1);

  QMenu* help = bar->addMenu("&Help");
  help->menuAction()->setObjectName("Help1");
  content1 = Item(help, "content1", "&content");
  info1 = Item(help, "info1", "info");
  About = Item(help, "About", "&About");
}

// Builds the rows from top to bottom: tools, positions, tab bar, the panels of the tabs, the image
// area and the status line. The panels of the tabs are all made here and TabControl2Change shows
// the one that fits. The children of ImageArea are in no layout; ArrangeImages gives them their
// places.
void TKorNmoForm::BuildPanels(QVBoxLayout* layout) {
  auto* panel1 = Named(new QWidget(this), "Panel1");
  auto* rows = new QVBoxLayout(panel1);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(1);
  layout->addWidget(panel1);

  auto* panel6 = Named(new QWidget(panel1), "Panel6");
  auto* r6 = new QHBoxLayout(panel6);
  r6->setContentsMargins(0, 0, 0, 0);
  Options1SpeedButton = Tool(panel6, r6, "Options1SpeedButton", "options");
  SpeedButton5 = Tool(panel6, r6, "SpeedButton5", "clipboard", true);
  SpeedButton10 = Tool(panel6, r6, "SpeedButton10", "reset", true);
  SpeedButton9 = Tool(panel6, r6, "SpeedButton9", "zoom", true);
  SpeedButton21 = Tool(panel6, r6, "SpeedButton21", "wiggle", true);
  r6->addWidget(new QLabel("scale:", panel6));
  SpinButton1 = Named(new QWidget(panel6), "SpinButton1");
  auto* spin = new QHBoxLayout(SpinButton1);
  spin->setContentsMargins(0, 0, 0, 0);
  SpinButton1Up = Tool(SpinButton1, spin, "SpinButton1Up", "+");
  SpinButton1Down = Tool(SpinButton1, spin, "SpinButton1Down", "-");
  r6->addWidget(SpinButton1);
  NextCMP = Tool(panel6, r6, "NextCMP", "next");
  LastCMP = Tool(panel6, r6, "LastCMP", "back");
  // The vectors give access to the single buttons, which are kept as members because other methods
  // set or ask them directly.
  std::vector<QRadioButton*> velocity, type;
  VelocityGroupBox = Radios(panel6, r6, "VelocityGroupBox", {"vrms", "mean"}, 0, &velocity);
  VelocityVrms = velocity[0];
  VelocityMean = velocity[1];
  // The ids 0, 1 and 2 are cast to TReflectionType and stored in the settings when the window
  // closes, so the captions have to keep the order of that enum.
  ReflectionTypeGroupBox =
      Radios(panel6, r6, "ReflectionTypeGroupBox", {"reflection", "refraction", "VSP"}, 0, &type);
  TypeReflection = type[0];
  TypeRefraction = type[1];
  TypeVsp = type[2];
  r6->addStretch();
  rows->addWidget(panel6);

  auto* panel2 = Named(new QWidget(panel1), "Panel2");
  auto* r2 = new platform::TWrappingRowLayout(panel2);
  r2->setContentsMargins(0, 0, 0, 0);
  ShotPositionLabel = new QLabel("shot pos.", panel2);
  r2->addWidget(ShotPositionLabel);
  ShotPositionEdit = Edit(panel2, r2, "ShotPositionEdit", "");
  ModelPositionLabel = new QLabel("model pos.", panel2);
  r2->addWidget(ModelPositionLabel);
  ModelPositionEdit = Edit(panel2, r2, "ModelPositionEdit", "");
  ResetModel = Tool(panel2, r2, "ResetModel", "reset");
  SaveModel = Tool(panel2, r2, "SaveModel", "save");
  UndoModel = Tool(panel2, r2, "UndoModel", "undo");
  auto* panel3 = Named(new QWidget(panel2), "Panel3");
  auto* r3 = new QHBoxLayout(panel3);
  r3->setContentsMargins(0, 0, 0, 0);
  r3->addWidget(new QLabel("nr.of adjacent CMP's", panel3));
  CVSEnsembles = Named(new QSpinBox(panel3), "CVSEnsembles");
  // Range and value are set before ConnectControls runs, so the starting 10 causes no redraw.
  // ReadAnalysisControls hands it on to AnalysisDrawing.
  CVSEnsembles->setRange(1, 100);
  CVSEnsembles->setValue(10);
  r3->addWidget(CVSEnsembles);
  StackConvertToDepth = Check(panel3, r3, "StackConvertToDepth", "stack-convert to depths");
  ViewSemblance = Check(panel3, r3, "ViewSemblance", "view semblance");
  // Stays off until StartAnalysisClick has written a semblance or correlation spectrum. Images()
  // asks for the mark and for the enabled state, so a disabled box counts as off.
  ViewSemblance->setEnabled(false);
  SemblanceHeterCorr = Check(panel3, r3, "SemblanceHeterCorr", "long offset approx.");
  SortTravelTimesByDistance = Check(panel3, r3, "SortTravelTimesByDistance", "sort by distance");
  r2->addWidget(panel3);
  r2->addStretch();
  rows->addWidget(panel2);

  // The tab's index is used as a number elsewhere: 0 is the adaptation, 1 to 4 are cast to
  // TSpectrumMode when a spectrum is computed, and 5 is the 2D model. A new tab in between would
  // shift all of these.
  TabControl2 = Named(new QTabBar(panel1), "TabControl2");
  for (const char* t : {"interactive adaptation", "semblance", "unnormalized corr.", "const.velocity panels",
                        "const.velocity stack", "2D-model"})
    TabControl2->addTab(t);
  rows->addWidget(TabControl2);

  // The tool rows wrap where the window is narrower than their controls.
  AdaptationPanel = Named(new QWidget(panel1), "AdaptationPanel");
  auto* ra = new platform::TWrappingRowLayout(AdaptationPanel);
  ra->setContentsMargins(0, 0, 0, 0);
  // The ids of these three groups are cast to TModelEditMode, TVelocityEditPart and TModelEditType
  // by TakeEditControls. A new window starts with inserting, in the layer, at a boundary.
  ChangeGroupBox = Radios(AdaptationPanel, ra, "ChangeGroupBox", {"change", "insert", "remove"}, 1);
  UpperLowerGroupBox =
      Radios(AdaptationPanel, ra, "UpperLowerGroupBox", {"upper", "lower", "at boundary", "in layer"}, 3, nullptr,
             "vel. modification");
  BoundaryVelocity =
      Radios(AdaptationPanel, ra, "BoundaryVelocity", {"boundary", "velocity", "bou./vel."}, 0, nullptr, "type");
  auto* panel10 = Named(new QWidget(AdaptationPanel), "Panel10");
  auto* r10 = new QHBoxLayout(panel10);
  r10->setContentsMargins(0, 0, 0, 0);
  // These boxes hold the range and tick of the model image. The similar boxes of SemblancePanel
  // hold the range and step of the spectrum, and the current tab decides which of the two sets
  // ReadAnalysisControls takes.
  MinVelocityEdit = Edit(panel10, r10, "MinVelocityEdit", "v:");
  MaxVelocityEdit = Edit(panel10, r10, "MaxVelocityEdit", "-");
  DVVelocityEdit = Edit(panel10, r10, "DVVelocityEdit", "dv");
  MinDepthEdit = Edit(panel10, r10, "MinDepthEdit", "z:");
  MaxDepthEdit = Edit(panel10, r10, "MaxDepthEdit", "-");
  DeltaDepthEdit = Edit(panel10, r10, "DeltaDepthEdit", "dz");
  CalculateMultiples = Check(panel10, r10, "CalculateMultiples", "mutiples");
  ReadSecondShotPosition = Check(panel10, r10, "ReadSecondShotPosition", "Sec.ShotPos.");
  ra->addWidget(panel10);
  ReflectionPanel = Named(new QWidget(AdaptationPanel), "ReflectionPanel");
  auto* rr = new QHBoxLayout(ReflectionPanel);
  rr->setContentsMargins(0, 0, 0, 0);
  DipCorrectButton = Tool(ReflectionPanel, rr, "DipCorrectButton", "correct dip", true);
  // The dips get a row of their own: the reflection row is full.
  DipAngles = Named(new QWidget(panel1), "DipAngles");
  {
    auto* rd = new QHBoxLayout(DipAngles);
    rd->setContentsMargins(0, 0, 0, 0);
    rd->addWidget(new QLabel("layer", DipAngles));
    DipAngleLayer = Named(new QSpinBox(DipAngles), "DipAngleLayer");
    // Layers count from 1. The handlers of the dip boxes clamp to the same bound before they index
    // ModelDipAngle, so the range and the clamps have to change together.
    DipAngleLayer->setRange(1, kMaxVelocityNodes / 2);
    rd->addWidget(DipAngleLayer);
    DipAngleText = Edit(DipAngles, rd, "DipAngleText", "angle", "0");
    DipCorrectReset = Tool(DipAngles, rd, "DipCorrectReset", "reset");
    rd->addStretch();
  }
  DipAngles->hide();
  SemblanceButton = Check(ReflectionPanel, rr, "SemblanceButton", "semblance");
  CorrelationButton = Check(ReflectionPanel, rr, "CorrelationButton", "unnorm.corr.");
  SemblanceBackShift = Check(ReflectionPanel, rr, "SemblanceBackShift", "backshift");
  SemblanceBackShiftTime = Edit(ReflectionPanel, rr, "SemblanceBackShiftTime", "", "0");
  CVMoveoutButton = Check(ReflectionPanel, rr, "CVMoveoutButton", "CV-panels");
  CVStackButton = Check(ReflectionPanel, rr, "CVStackButton", "CV-stack");
  ra->addWidget(ReflectionPanel);
  VSPPanel = Named(new QWidget(AdaptationPanel), "VSPPanel");
  auto* rv = new QHBoxLayout(VSPPanel);
  rv->setContentsMargins(0, 0, 0, 0);
  VSPDirectInversion = Check(VSPPanel, rv, "VSPDirectInversion", "invert local velocities");
  VSPLocalVelWindowEdit = Edit(VSPPanel, rv, "VSPLocalVelWindowEdit", "", "5");
  VSPLocalVelColor = Tool(VSPPanel, rv, "VSPLocalVelColor", "color");
  CorridorStackUpgoingFilter = Check(VSPPanel, rv, "CorridorStackUpgoingFilter", "only upgoing waves");
  CorridorWidthEdit = Edit(VSPPanel, rv, "CorridorWidthEdit", "corridor", "0");
  CorridorTaperEdit = Edit(VSPPanel, rv, "CorridorTaperEdit", "taper", "0");
  // Both labels only carry their caption here; ShowVspGeometry appends the numbers once a curve
  // has been drawn.
  VSPShotStart = Named(new QLabel("shot start: ", VSPPanel), "VSPShotStart");
  rv->addWidget(VSPShotStart);
  VSPShotRecOffset = Named(new QLabel("shot/rec offset: ", VSPPanel), "VSPShotRecOffset");
  rv->addWidget(VSPShotRecOffset);
  ra->addWidget(VSPPanel);
  RefractionPanel = Named(new QWidget(AdaptationPanel), "RefractionPanel");
  auto* rf = new QHBoxLayout(RefractionPanel);
  rf->setContentsMargins(0, 0, 0, 0);
  InterceptTimeButton = Tool(RefractionPanel, rf, "InterceptTimeButton", "intercept time", true);
  ra->addWidget(RefractionPanel);
  ra->addStretch();
  // A new window starts in reflection mode: its panel alone is shown.
  VSPPanel->hide();
  RefractionPanel->hide();
  rows->addWidget(AdaptationPanel);
  rows->addWidget(DipAngles);

  SemblancePanel = Named(new QWidget(panel1), "SemblancePanel");
  auto* rs = new platform::TWrappingRowLayout(SemblancePanel);
  rs->setContentsMargins(0, 0, 0, 0);
  MinVelocity1 = Edit(SemblancePanel, rs, "MinVelocity1", "v:");
  MaxVelocity1 = Edit(SemblancePanel, rs, "MaxVelocity1", "-");
  VelocityIncrement = Edit(SemblancePanel, rs, "VelocityIncrement", "dv");
  FirstTraceEdit = Edit(SemblancePanel, rs, "FirstTraceEdit", "traces");
  LastTraceEdit = Edit(SemblancePanel, rs, "LastTraceEdit", "-");
  TraceIncrementEdit = Edit(SemblancePanel, rs, "TraceIncrementEdit", "n. trace");
  TimeWindowEdit = Edit(SemblancePanel, rs, "TimeWindowEdit", "time window");
  SemblanceRasterFileName = Edit(SemblancePanel, rs, "SemblanceRasterFileName", "raster");
  LoadSemblanceRasterFile = Tool(SemblancePanel, rs, "LoadSemblanceRasterFile", "load");
  StartAnalysis = Tool(SemblancePanel, rs, "StartAnalysis", "start");
  // Left empty here and filled by FormShow from the palette list, where entry 0 stands for palette
  // 1.
  SemblancePredefinedPalettes = Named(new QComboBox(SemblancePanel), "SemblancePredefinedPalettes");
  rs->addWidget(SemblancePredefinedPalettes);
  rs->addStretch();
  rows->addWidget(SemblancePanel);

  TwoDModelPanel = Named(new QWidget(panel1), "TwoDModelPanel");
  auto* rt = new platform::TWrappingRowLayout(TwoDModelPanel);
  rt->setContentsMargins(0, 0, 0, 0);
  TwoDMinDistEdit = Edit(TwoDModelPanel, rt, "TwoDMinDistEdit", "x:");
  TwoDMaxDistEdit = Edit(TwoDModelPanel, rt, "TwoDMaxDistEdit", "-");
  TwoDMinDepthEdit = Edit(TwoDModelPanel, rt, "TwoDMinDepthEdit", "z:");
  TwoDMaxDepthEdit = Edit(TwoDModelPanel, rt, "TwoDMaxDepthEdit", "-");
  // The starting raster of 1000 by 500 points exists as box text only until ReadAnalysisControls
  // takes it over. WriteAnalysisControls does not write these two boxes, so the user's numbers
  // stay.
  RasterXPointsEdit = Edit(TwoDModelPanel, rt, "RasterXPointsEdit", "raster", "1000");
  RasterYPointsEdit = Edit(TwoDModelPanel, rt, "RasterYPointsEdit", "", "500");
  TwoDRasterFileEdit = Edit(TwoDModelPanel, rt, "TwoDRasterFileEdit", "raster file");
  TwoDModelSave = Tool(TwoDModelPanel, rt, "TwoDModelSave", "create");
  TwoDModelLoad = Tool(TwoDModelPanel, rt, "TwoDModelLoad", "load");
  TwoDModelShow = Tool(TwoDModelPanel, rt, "TwoDModelShow", "show");
  GenerateCoreFile = Check(TwoDModelPanel, rt, "GenerateCoreFile", "create corefile");
  Create2DLayerRasterFile =
      Tool(TwoDModelPanel, rt, "Create2DLayerRasterFile", "create interval vel.rasterfile");
  TwoDModelName = Named(new QLabel(TwoDModelPanel), "TwoDModelName");
  rt->addWidget(TwoDModelName);
  rt->addStretch();
  rows->addWidget(TwoDModelPanel);

  SaveModelGroupBox = Named(new QWidget(panel1), "SaveModelGroupBox");
  auto* rm = new QHBoxLayout(SaveModelGroupBox);
  rm->setContentsMargins(0, 0, 0, 0);
  SaveModelFormat = Named(new QComboBox(SaveModelGroupBox), "SaveModelFormat");
  // The place in the list is the value of TModelExportFormat; SaveModelStartClick casts the chosen
  // index back and clamps it to 0 to 4.
  for (int f = 0; f < 5; ++f) SaveModelFormat->addItem(ModelExportCaption(static_cast<TModelExportFormat>(f)));
  rm->addWidget(SaveModelFormat);
  SaveModelStart = Tool(SaveModelGroupBox, rm, "SaveModelStart", "start");
  SaveModelStop = Tool(SaveModelGroupBox, rm, "SaveModelStop", "cancel");
  rm->addStretch();
  SaveModelGroupBox->hide();
  rows->addWidget(SaveModelGroupBox);

  ShowCoordinates = Named(new QListWidget(panel2), "ShowCoordinates");
  // ShowReadout writes into items 0 to 3 without asking whether they exist, so all four lines have
  // to be made here, also the empty ones.
  for (const char* line : {"x: ", "y: ", "", ""}) ShowCoordinates->addItem(line);
  ShowCoordinates->setMaximumSize(160, 70);
  r2->addWidget(ShowCoordinates);

  ImageArea = Named(new QWidget(this), "ImageArea");
  ImageArea->setMinimumSize(400, 250);
  layout->addWidget(ImageArea, 1);
  ModelImageInfo = Named(new QLabel(ImageArea), "ModelImageInfo");
  DataImage1Info = Named(new QLabel(ImageArea), "DataImage1Info");
  StackTracesAdjacentCMPSCaption = Named(new QLabel("CMP stack", ImageArea), "StackTracesAdjacentCMPSCaption");
  // The number given to a view is the window whose scale turns its pixels into data: 1 model, 5
  // spectrum, 8 ensemble, 9 second line, 10 corrected ensemble, 11 adjacent stacks. The stack
  // trace also gets 8, because it shares the time axis of the ensemble.
  ModelImageView = Named(new TAnalysisImageView(&ModelImage, 1, ImageArea), "ModelImage");
  DataImage1View = Named(new TAnalysisImageView(&DataImage1, 8, ImageArea), "DataImage1");
  DataImage2View = Named(new TAnalysisImageView(&DataImage2, 9, ImageArea), "DataImage2");
  NMOCorrectView = Named(new TAnalysisImageView(&NMOCorrectImage1, 10, ImageArea), "NMOCorrectImage1");
  StackTraceView = Named(new TAnalysisImageView(&StackTraceImage, 8, ImageArea), "StackTraceImage");
  StackTracesAdjacentCMPSView =
      Named(new TAnalysisImageView(&StackTracesAdjacentCMPSImage, 11, ImageArea), "StackTracesAdjacentCMPSImage");
  AnalysisImageView = Named(new TAnalysisImageView(&AnalysisImage, 5, ImageArea), "AnalysisImage");
  NMOCorrectView->OnMouseMove = [this](int w, int x, int y) { ShowReadout(w, x, y); };
  StackTraceView->OnMouseMove = [this](int, int x, int y) { StackTraceMouseMove(x, y); };
  ModelImageView->OnMouseMove = [this](int, int x, int y) { ModelImageMouseMove(x, y); };
  ModelImageView->OnMousePress = [this](int, int x, int y, Qt::MouseButton) { ModelImageMouseDown(x, y); };
  // Letting go only ends the drag. The model has already been changed by the moves, so there is
  // nothing left to take over.
  ModelImageView->OnMouseRelease = [this](int, int, int, Qt::MouseButton) { MouseDragActive = false; };
  AnalysisImageView->OnMouseMove = [this](int, int x, int y) { AnalysisImageMouseMove(x, y); };
  AnalysisImageView->OnMousePress = [this](int, int x, int y, Qt::MouseButton) { AnalysisImageMouseDown(x, y); };
  AnalysisImageView->OnMouseRelease = [this](int, int, int, Qt::MouseButton) { MouseDragActive = false; };
  // The ensemble and the second line share their handlers; the window number that is passed, 8 or
  // 9, tells them apart.
  for (TAnalysisImageView* v : {DataImage1View, DataImage2View}) {
    v->OnMouseMove = [this](int w, int x, int y) { DataImage2MouseMove(w, x, y); };
    v->OnMousePress = [this](int w, int x, int y, Qt::MouseButton) { DataImage2MouseDown(w, x, y); };
    v->OnMouseRelease = [this](int w, int x, int y, Qt::MouseButton) { DataImage2MouseUp(w, x, y); };
  }
  BuildDataScrollBars();
  // Both tables lie over the ensemble image and stay hidden until their items in the View menu
  // show them.
  ModelSpreadsheet = Named(new QTableWidget(ImageArea), "ModelSpreadsheet");
  StringGrid1 = Named(new QTableWidget(ImageArea), "StringGrid1");
  for (QTableWidget* t : {ModelSpreadsheet, StringGrid1}) {
    t->hide();
    t->verticalHeader()->hide();
  }
  WorkingInfo = Named(new QLabel(this), "WorkingInfo");
  layout->addWidget(WorkingInfo);
}

// The handlers differ in how much they redraw. Reset1Click drops the zoom, lays out and plots
// everything; Replot plots in the present layout; RedrawWithoutStackViews draws the model and its
// curves anew but leaves the ensemble plot and the stack views.
void TKorNmoForm::ConnectControls() {
  InstallTableDrags();
  // The item is captured in the lambda, which is how LoadDataClick learns what was chosen.
  for (QAction* a : {rohdata1, procdata1, procdatafilter1, rohdata2, procdata2, procdatafilter2, rohdata3, procdata3,
                     procdatafilter3, loadtraveltimes1})
    connect(a, &QAction::triggered, this, [this, a] { LoadDataClick(a); });
  connect(ProjectDir1, &QAction::triggered, this, [] {
    // The registry's pointers turn null when their window is deleted, so they are tested at each
    // use.
    if (Windows.KorvexWin) Windows.KorvexWin->RunProjectDirectoryDialog();
  });
  connect(FileHeader1, &QAction::triggered, this, [this] {
    if (Header.DataFileNames[8].empty()) {
      platform::ShowError("no file loaded");
      return;
    }
    // The editor works on the global header, which may still hold the record of another file such
    // as a raster. The record of the ensemble is therefore read again before the editor opens.
    Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(Header.DataFileNames[8]);
    ReadFileHeaderRecord(8, 1, 0);
    if (RunFileHeaderEditor(this)) {
      bool failed = false;
      CheckPlotParameters(failed, Header.DataFileNames[8], 8);
    }
  });
  connect(print1, &QAction::triggered, this, [this] { print1Click(); });
  connect(printer1, &QAction::triggered, this, [] { platform::ShowPrinterSetupDialog(); });
  connect(copytoclipboard1, &QAction::triggered, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(exit3, &QAction::triggered, this, [this] { close(); });
  const auto about = [] {
    if (Windows.KorvexWin) Windows.KorvexWin->About1Click();
  };
  connect(info1, &QAction::triggered, this, about);
  connect(About, &QAction::triggered, this, about);
  connect(content1, &QAction::triggered, this, [this] { SetHelpContext(this, 100); });
  // A change of the text or number font changes the room the axis labels need, so the margins are
  // computed before the replot. The symbol font leaves them as they are.
  const auto font = [this](platform::TFontValue& value, bool margins) {
    platform::RunFontDialog(this, value);
    if (margins) ComputeAxisMargins(DataImage1, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
    Replot();
  };
  connect(Textfont1, &QAction::triggered, this, [font] { font(Settings.TextFont, true); });
  connect(Numberfont1, &QAction::triggered, this, [font] { font(Settings.NumberFont, true); });
  connect(SymbolFont1, &QAction::triggered, this, [font] { font(Settings.SymbolFont, false); });
  connect(GlobalSettings1, &QAction::triggered, this, [] {
    if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
  });
  // AxisLanguage and AxisLanguageEnglish hold the same choice twice and have to be changed
  // together.
  const auto language = [this](int l) {
    Settings.AxisLanguage = l;
    Settings.AxisLanguageEnglish = l == 0;
    english1->setChecked(l == 0);
    german1->setChecked(l == 1);
  };
  connect(english1, &QAction::triggered, this, [language] { language(0); });
  connect(german1, &QAction::triggered, this, [language] { language(1); });
  connect(ShowAmplitudes, &QAction::toggled, this, [this](bool on) {
    if (!on) ShowCoordinates->item(2)->setText("v:");
  });
  connect(raybasedreflections1, &QAction::toggled, this, [this](bool on) {
    M().RayBasedReflections = on;
    RedrawWithoutStackViews();
  });
  for (QAction* a : {StackTrace, stacktracesAdjacentCMPS, NMOcorrectedfile1})
    connect(a, &QAction::triggered, this, [this, a] { ToggleStackView(a); });
  // The table belongs to VSP data, so in the other modes the mark is taken back. setChecked emits
  // no triggered, so this handler does not call itself.
  connect(VSPtraveltimedifferences1, &QAction::triggered, this, [this](bool on) {
    if (M().ReflectionType != TReflectionType::Vsp) {
      VSPtraveltimedifferences1->setChecked(false);
      on = false;
    }
    StringGrid1->setVisible(on);
    // No table is filled here: the redraw at the end of Reset1Click fills it, because the grid is
    // visible by then.
    if (on) Reset1Click();
  });
  connect(modelspreadsheet1, &QAction::triggered, this, [this](bool on) {
    ModelSpreadsheet->setVisible(on);
    if (on) FillModelSpreadsheet();
  });
  const auto options = [] {
    if (Windows.PlotOptions) Windows.PlotOptions->ShowFor(TPlotOptionsSender::KorNmoForm);
  };
  connect(Options1, &QAction::triggered, this, options);
  connect(Options1SpeedButton, &QToolButton::clicked, this, options);
  connect(Reset1, &QAction::triggered, this, [this] { Reset1Click(); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { Reset1Click(); });
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton21Click(); });
  connect(SpinButton1Up, &QToolButton::clicked, this, [this] {
    StepPlotScale(0.2f);
    Reset1Click();
  });
  connect(SpinButton1Down, &QToolButton::clicked, this, [this] {
    StepPlotScale(-0.2f);
    Reset1Click();
  });
  connect(NextCMP, &QToolButton::clicked, this, [this] { NextCMPClick(true); });
  connect(LastCMP, &QToolButton::clicked, this, [this] { NextCMPClick(false); });
  connect(TabControl2, &QTabBar::currentChanged, this, [this](int tab) { TabControl2Change(tab); });
  // idClicked comes from the user's clicks only. Code that sets one of these buttons, as FormShow
  // does, has to call the handler itself.
  connect(ReflectionTypeGroupBox, &QButtonGroup::idClicked, this, [this] { ReflectionTypeGroupBoxClick(); });
  // The controls are read before the reset, because Replot draws the ensemble and its stack views
  // first and reads the controls only afterwards. Without this call the stack views would lag one
  // change behind.
  const auto reset = [this] {
    ReadAnalysisControls();
    Reset1Click();
  };
  connect(VelocityGroupBox, &QButtonGroup::idClicked, this, reset);
  for (QCheckBox* b : {VSPDirectInversion, ViewSemblance, SemblanceHeterCorr})
    connect(b, &QCheckBox::clicked, this, reset);
  // A cancelled colour choice returns before anything has changed. Otherwise the button shows the
  // colour as its own font colour and the curves are drawn again.
  connect(VSPLocalVelColor, &QToolButton::clicked, this, [this, reset] {
    std::uint32_t color = VSPLocalVelColorValue;
    if (!platform::RunColorDialog(this, color)) return;
    VSPLocalVelColorValue = static_cast<TColor>(color);
    platform::SetFontColor(VSPLocalVelColor, VSPLocalVelColorValue);
    reset();
  });
  for (QCheckBox* b : {CalculateMultiples, ReadSecondShotPosition})
    connect(b, &QCheckBox::clicked, this, [this] { RedrawWithoutStackViews(); });
  // These groups only say what the next click into the model does, so they are taken over without
  // a redraw.
  for (QButtonGroup* g : {ChangeGroupBox, UpperLowerGroupBox, BoundaryVelocity})
    connect(g, &QButtonGroup::idClicked, this, [this] {
      ReadAnalysisControls();
      TakeEditControls();
    });
  connect(SemblanceBackShiftTime, &QLineEdit::editingFinished, this, [this] { ReadAnalysisControls(); });
  connect(SemblanceBackShift, &QCheckBox::clicked, this, [this] { ReadAnalysisControls(); });
  connect(InterceptTimeButton, &QToolButton::clicked, this, [this] {
    SetHelpContext(this, 20100);
    // The intercept times start a list of their own: earlier items would
    // go into the next layer model.
    ResetAdaptationItems();
    RedrawWithoutStackViews();
  });
  connect(ShotPositionEdit, &QLineEdit::textEdited, this, [this] { ShotPositionEditChange(); });
  connect(ModelPositionEdit, &QLineEdit::textEdited, this, [this] { ModelPositionEditChange(); });
  // editingFinished comes on Return and when the box loses the focus, so a number is taken over
  // even if the user just clicks elsewhere.
  for (QLineEdit* e : {ShotPositionEdit, ModelPositionEdit, MinVelocityEdit, MaxVelocityEdit, MinDepthEdit,
                       MaxDepthEdit, DVVelocityEdit, DeltaDepthEdit, CorridorWidthEdit, CorridorTaperEdit})
    connect(e, &QLineEdit::editingFinished, this, [this] {
      ReadAnalysisControls();
      RedrawWithoutStackViews();
    });
  // The analysis boxes only switch their spectrum off.
  for (QCheckBox* b : {SemblanceButton, CorrelationButton, CVMoveoutButton, CVStackButton})
    connect(b, &QCheckBox::clicked, this, [this, b](bool checked) {
      // A mark the user sets is taken back at once: a spectrum comes from StartAnalysisClick or
      // LoadSemblanceRasterFileClick, and these set the mark themselves.
      if (checked) {
        const QSignalBlocker block(b);
        b->setChecked(false);
        return;
      }
      SemblanceBackShift->setEnabled(SemblanceButton->isChecked() || CorrelationButton->isChecked());
      // Without a mark the spectrum gets no room, so the layout has to run before the plot for the
      // other images to take its place.
      ArrangeImages();
      Replot();
    });
  connect(DipCorrectButton, &QToolButton::clicked, this, [this](bool on) {
    // Dips belong to reflections only.
    if (on && M().ReflectionType != TReflectionType::Reflection) {
      DipCorrectButton->setChecked(false);
      on = false;
    }
    M().DipCorrection = on;
    DipAngles->setVisible(on);
    Reset1Click();
  });
  const auto showDip = [this] {
    const auto layer = static_cast<std::size_t>(std::clamp(DipAngleLayer->value(), 1, kMaxVelocityNodes / 2));
    DipAngleText->setText(platform::AnsiToQString(platform::FormatFixed(M().ModelDipAngle[layer], 7, 1)));
  };
  connect(DipAngleLayer, &QSpinBox::valueChanged, this, showDip);
  // Unlike the boxes read by ReadBox, text that is not a number is reported here; the stored angle
  // stays and nothing is redrawn.
  connect(DipAngleText, &QLineEdit::editingFinished, this, [this] {
    const std::string text = platform::QStringToAnsi(DipAngleText->text().trimmed());
    long double angle = 0;
    if (!platform::ParseFloat(text, angle)) {
      platform::ShowError("'" + text + "' is not a valid floating point value");
      return;
    }
    M().ModelDipAngle[static_cast<std::size_t>(std::clamp(DipAngleLayer->value(), 1, kMaxVelocityNodes / 2))] =
        static_cast<float>(angle);
    Reset1Click();
  });
  connect(DipCorrectReset, &QToolButton::clicked, this, [this] {
    // Clears the angles of all layers, not only of the one shown in DipAngleLayer.
    M().ModelDipAngle.fill(0);
    DipAngleText->setText("0");
    Reset1Click();
  });
  connect(ResetModel, &QToolButton::clicked, this, [this] { ResetModelClick(); });
  connect(UndoModel, &QToolButton::clicked, this, [this] { UndoModelClick(); });
  // The spectrum and the interval raster let events through: a second start
  // is refused and the window stays until the run has ended.
  connect(StartAnalysis, &QToolButton::clicked, this,
          [this] { platform::RunOfWindow(this, [this] { StartAnalysisClick(); }); });
  connect(LoadSemblanceRasterFile, &QToolButton::clicked, this, [this] { LoadSemblanceRasterFileClick(); });
  connect(loadmodel1, &QAction::triggered, this, [this] { loadmodel1Click(); });
  connect(savemodel1, &QAction::triggered, this, [this] { savemodel1Click(); });
  connect(SaveModel, &QToolButton::clicked, this, [this] { savemodel1Click(); });
  connect(showsecondmodel1, &QAction::triggered, this, [this] { showsecondmodel1Click(); });
  connect(savemodelastimevrms1, &QAction::triggered, this, [this] { SaveModelGroupBox->show(); });
  connect(SaveModelStart, &QToolButton::clicked, this, [this] { SaveModelStartClick(); });
  connect(SaveModelStop, &QToolButton::clicked, this, [this] { SaveModelGroupBox->hide(); });
  connect(TwoDModelSave, &QToolButton::clicked, this, [this] { TwoDModelSaveClick(); });
  connect(TwoDModelLoad, &QToolButton::clicked, this, [this] { TwoDModelLoadClick(); });
  connect(TwoDModelShow, &QToolButton::clicked, this, [this] { TwoDModelShowClick(); });
  connect(Create2DLayerRasterFile, &QToolButton::clicked, this,
          [this] { platform::RunOfWindow(this, [this] { Create2DLayerRasterFileClick(); }); });
  connect(ManualZoom1, &QAction::triggered, this, [this] { ManualZoom1Click(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { ManualZoom1Click(); });
  // The count is stored in any case, but only the adjacent stacks depend on it, so there is no
  // plot while that view is off.
  connect(CVSEnsembles, &QSpinBox::valueChanged, this, [this](int n) {
    AnalysisDrawing.AdjacentCount = n;
    if (stacktracesAdjacentCMPS->isChecked()) Reset1Click();
  });
  connect(StackConvertToDepth, &QCheckBox::clicked, this, [this](bool on) {
    M().StackConvertToDepth = on;
    if (StackTrace->isChecked() || NMOcorrectedfile1->isChecked() || stacktracesAdjacentCMPS->isChecked())
      Reset1Click();
  });
  connect(SortTravelTimesByDistance, &QCheckBox::clicked, this, [this] { Reset1Click(); });
  connect(CorridorStackUpgoingFilter, &QCheckBox::clicked, this, [this](bool on) {
    // This has to be asked before the guard is made, because the guard itself marks the window as
    // running.
    if (platform::WindowRunInProgress(this)) return;
    const platform::TWindowRunGuard run(this);
    M().UpgoingOnly = on;
    if (on && EnsembleLoaded()) FilterUpgoingWaves();
    Reset1Click();
  });
  connect(SemblancePredefinedPalettes, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    ReadAnalysisControls();
    // The combo box counts from 0 and the palettes from 1, so the third entry gives palette 3.
    SemblancePaletteIndex = index + 1;
    Reset1Click();
  });
  // Lets the plot options dialog redraw this window after a change without knowing its class. The
  // destructor empties both hooks again.
  auto& hooks = PlotOptionsCallerHooks(kPlotCallerVelocityAnalysis);
  hooks.Reset = [this] { Reset1Click(); };
  hooks.Replot = [this] { Replot(); };
}

// ---------------------------------------------------------------- lifecycle

void TKorNmoForm::FormShow(bool fromDataAnalysis) {
  // Prepares the window each time it is opened: stored size and reflection type, list of palettes,
  // no spectrum. With fromDataAnalysis it takes over the ensembles listed by CmpSorting and loads
  // the first one; otherwise it ends without data, and the next and back buttons stay disabled.
  auto& s = Settings.VelocityAnalysis;
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1920, 1080);
  // A stored width or height of 0 means that nothing was stored, and the constructor's size stays.
  // A size larger than the screen is cut to it, and one that fills the screen in both directions
  // opens the window maximized.
  if (s.VelocityAnalysisWindowWidth > 0 && s.VelocityAnalysisWindowHeight > 0) {
    const int w = std::min(s.VelocityAnalysisWindowWidth, screen.width());
    const int h = std::min(s.VelocityAnalysisWindowHeight, screen.height());
    resize(w, h);
    if (w == screen.width() && h == screen.height()) showMaximized();
  }
  // Type 0 needs no action, since a new window starts with reflections, and values outside the
  // enum are ignored. setChecked emits no idClicked, hence the direct call of the handler.
  if (s.VelocityReflectionType > 0 && s.VelocityReflectionType <= 2) {
    ReflectionTypeGroupBox->button(s.VelocityReflectionType)->setChecked(true);
    ReflectionTypeGroupBoxClick();
  }
  if (PlotSettings.ShowAxis) {
    DisplayWindows.AxisMarginLeft = PlotSettings.AxisLabelWidth;
    DisplayWindows.AxisMarginTop = PlotSettings.AxisLabelHeight;
  }
  SecondLineLoaded = false;
  // The palettes of the analysis images by their names.
  {
    const QSignalBlocker block(SemblancePredefinedPalettes);
    SemblancePredefinedPalettes->clear();
    for (std::int32_t i = 1; i <= Palettes.PaletteCount; ++i)
      SemblancePredefinedPalettes->addItem(
          platform::AnsiToQString(Palettes.ColorPalettes[static_cast<std::size_t>(i)].Name));
    // The palette chosen earlier is selected again if the list still reaches that far; otherwise
    // the box stays on its first entry.
    if (SemblancePaletteIndex >= 1 && SemblancePaletteIndex <= Palettes.PaletteCount)
      SemblancePredefinedPalettes->setCurrentIndex(SemblancePaletteIndex - 1);
  }
  for (QCheckBox* b : {SemblanceButton, CorrelationButton, CVMoveoutButton, CVStackButton}) b->setChecked(false);
  // With -1 the next line cannot find its tab already set. Without it TabControl2Change would
  // return at once and the panels and images would not be laid out.
  LastTabIndex = -1;
  TabControl2Change(TabControl2->currentIndex());
  NextCMP->setEnabled(fromDataAnalysis);
  LastCMP->setEnabled(fromDataAnalysis);
  if (!fromDataAnalysis) return;
  auto& d = AnalysisDrawing;
  d.EnsembleNames = CmpSorting.EnsembleFiles;
  // The index counts from 1 while EnsembleNames counts from 0, so ensemble 1 is EnsembleNames[0].
  // NextCMPClick keeps to the same rule.
  d.CurrentEnsembleIndex = 1;
  if (d.EnsembleNames.empty()) return;
  ProjectTree.DataFileBaseName = d.EnsembleNames[0];
  Header.DataFileNames[8] = platform::JoinPath(RohdataFolder(), d.EnsembleNames[0] + ".DAT");
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[8], 8);
  if (failed) return;
  // Defaults and model come before the reset, which draws the model curves over the ensemble.
  PrepareNewEnsemble();
  Reset1Click();
}

// Stores size and reflection type for the next FormShow and gives the main window its menu item
// and button back. The registry entry is emptied at once, because deleteLater destroys the window
// only when control is back in the event loop, and a new one may be asked for before that.
void TKorNmoForm::FormClose() {
  auto& s = Settings.VelocityAnalysis;
  s.VelocityAnalysisWindowWidth = width();
  s.VelocityAnalysisWindowHeight = height();
  s.VelocityReflectionType = static_cast<std::int32_t>(M().ReflectionType);
  if (Windows.KorvexWin) {
    Windows.KorvexWin->CMPvelocityanalysis1->setEnabled(true);
    Windows.KorvexWin->ButtonCMPVelAnalysis->setChecked(false);
  }
  // Only its own entry is emptied; a window that has taken this place in the meantime keeps it.
  if (Windows.KorNmoForm == this) Windows.KorNmoForm = nullptr;
  deleteLater();
}

// F2 opens the plot options and F3 resets the plot; other keys go on to the base class, which
// closes the dialog on Escape.
void TKorNmoForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2) {
    if (Windows.PlotOptions) Windows.PlotOptions->ShowFor(TPlotOptionsSender::KorNmoForm);
    return;
  }
  if (event->key() == Qt::Key_F3) {
    Reset1Click();
    return;
  }
  TShellForm::keyPressEvent(event);
}

void TKorNmoForm::resizeEvent(QResizeEvent* event) {
  TShellForm::resizeEvent(event);
  // An image area below 50 pixels makes the window 50 pixels higher.
  if (ImageArea && isVisible() && ImageArea->height() < 50 && event->size().height() > 0) {
    // This resize brings another resizeEvent, which lays out and plots with the new height, so the
    // present one returns.
    resize(width(), height() + 50);
    return;
  }
  // Events can come before BuildPanels has made the image area, and a hidden window has no size
  // worth a plot, so both are asked.
  if (ImageArea && isVisible()) {
    ArrangeImages();
    Replot();
  }
}

bool TKorNmoForm::event(QEvent* e) {
  if (platform::BecameActive(e, this)) FormActivate();
  return TShellForm::event(e);
}

// The plot settings are shared with the other windows, which may have left a reduction velocity or
// a flipped axis behind. This window plots without them, so they are switched off whenever it
// becomes active.
void TKorNmoForm::FormActivate() {
  auto& ps = PlotSettings;
  // Noted before the switches are cleared: only if one of them was on do the images need a new
  // plot, so a mere change of the active window costs nothing.
  const bool changed = ps.UseReductionVelocity || ps.FlipYAxis || ps.FlipXAxis;
  ps.UseReductionVelocity = false;
  ps.FlipYAxis = false;
  if (Windows.PlotOptions && Windows.PlotOptions->FlipXAxis) {
    // The options dialog must not react to its box being cleared from here, hence the blocked
    // signals.
    const QSignalBlocker block(Windows.PlotOptions->FlipXAxis);
    Windows.PlotOptions->FlipXAxis->setChecked(false);
  }
  ps.FlipXAxis = false;
  SemblanceBackShift->setEnabled(SemblanceButton->isChecked() || CorrelationButton->isChecked());
  if (changed && ImageArea && isVisible()) {
    ArrangeImages();
    Replot();
  }
}

// ---------------------------------------------------------------- controls

void TKorNmoForm::ReadAnalysisControls() {
  // Takes the boxes and switches over into the model globals. Handlers call it before they
  // compute, so that the result fits what is on the screen. Code that changes the globals has to
  // call WriteAnalysisControls first, or this method puts the old box texts back.
  auto& m = M();
  ReadBox(ShotPositionEdit, m.AnalysisShotPosition);
  ReadBox(ModelPositionEdit, m.ModelPosition);
  const int tab = TabControl2->currentIndex();
  // Only the visible set of velocity boxes is read: on tabs 1 to 4 that of the spectrum, otherwise
  // that of the model. The numbers of the other set stay as they were stored.
  if (tab >= 1 && tab <= 4) {
    ReadBox(MinVelocity1, m.SpectrumMinVelocity);
    ReadBox(MaxVelocity1, m.SpectrumMaxVelocity);
    ReadBox(VelocityIncrement, m.SpectrumVelocityStep);
  } else {
    ReadBox(MinVelocityEdit, m.ModelMinVelocity);
    ReadBox(MaxVelocityEdit, m.ModelMaxVelocity);
    ReadBox(DVVelocityEdit, m.ModelVelocityTick);
  }
  ReadBox(MinDepthEdit, m.ModelMinDepth);
  ReadBox(MaxDepthEdit, m.ModelMaxDepth);
  ReadBox(DeltaDepthEdit, m.ModelDepthTick);
  ReadBox(FirstTraceEdit, m.AnalysisFirstTrace);
  ReadBox(LastTraceEdit, m.AnalysisLastTrace);
  ReadBox(TraceIncrementEdit, m.AnalysisTraceStep);
  ReadBox(TimeWindowEdit, m.SpectrumTimeWindow);
  ReadBox(SemblanceBackShiftTime, m.BackShiftTime);
  // Model2DExtent holds, in this order, the smallest and largest distance and the smallest and
  // largest depth.
  ReadBox(TwoDMinDistEdit, m.Model2DExtent[0]);
  ReadBox(TwoDMaxDistEdit, m.Model2DExtent[1]);
  ReadBox(TwoDMinDepthEdit, m.Model2DExtent[2]);
  ReadBox(TwoDMaxDepthEdit, m.Model2DExtent[3]);
  ReadBox(RasterXPointsEdit, m.RasterPointCounts[0]);
  ReadBox(RasterYPointsEdit, m.RasterPointCounts[1]);
  ReadBox(CorridorWidthEdit, m.CorridorWidth);
  ReadBox(CorridorTaperEdit, m.CorridorTaper);
  m.AverageMode = VelocityMean->isChecked() ? TAverageMode::Mean : TAverageMode::Rms;
  m.LongOffsetApproximation = SemblanceHeterCorr->isChecked();
  m.Multiples = CalculateMultiples->isChecked();
  m.UseSecondShotPosition = ReadSecondShotPosition->isChecked();
  m.UpgoingOnly = CorridorStackUpgoingFilter->isChecked();
  m.StackConvertToDepth = StackConvertToDepth->isChecked();
  m.RayBasedReflections = raybasedreflections1->isChecked();
  m.DipCorrection = DipCorrectButton->isChecked();
  AnalysisDrawing.AdjacentCount = CVSEnsembles->value();
}

// The opposite way of ReadAnalysisControls, for use after a load, a reset or new defaults have
// changed the globals. Both velocity sets are written, whatever the tab. The corridor, back-shift
// and raster boxes are left out, as they belong to the user alone.
void TKorNmoForm::WriteAnalysisControls() {
  const auto& m = M();
  WriteBox(ShotPositionEdit, m.AnalysisShotPosition);
  WriteBox(ModelPositionEdit, m.ModelPosition);
  WriteBox(MinVelocity1, m.SpectrumMinVelocity);
  WriteBox(MaxVelocity1, m.SpectrumMaxVelocity);
  WriteBox(VelocityIncrement, m.SpectrumVelocityStep);
  WriteBox(MinVelocityEdit, m.ModelMinVelocity);
  WriteBox(MaxVelocityEdit, m.ModelMaxVelocity);
  WriteBox(DVVelocityEdit, m.ModelVelocityTick);
  WriteBox(TimeWindowEdit, m.SpectrumTimeWindow);
  WriteBox(MinDepthEdit, m.ModelMinDepth);
  WriteBox(MaxDepthEdit, m.ModelMaxDepth);
  WriteBox(DeltaDepthEdit, m.ModelDepthTick);
  WriteBox(FirstTraceEdit, m.AnalysisFirstTrace);
  WriteBox(LastTraceEdit, m.AnalysisLastTrace);
  WriteBox(TraceIncrementEdit, m.AnalysisTraceStep);
  WriteBox(TwoDMinDistEdit, m.Model2DExtent[0]);
  WriteBox(TwoDMaxDistEdit, m.Model2DExtent[1]);
  WriteBox(TwoDMinDepthEdit, m.Model2DExtent[2]);
  WriteBox(TwoDMaxDepthEdit, m.Model2DExtent[3]);
}

// Keeps the plot fields of the global header, because reading the header of another file or
// writing a spectrum can replace them. Replot puts them back first, so a change of these fields
// that is meant to last has to be followed by a call of this method.
void TKorNmoForm::SavePlotSettings() {
  auto& s = savedPlot_;
  s.PlotMode = Header.PlotMode;
  s.ShowWiggleText = Header.ShowWiggleText;
  s.PlotEveryNthTrace = Header.PlotEveryNthTrace;
  s.HeaderSpareInt1 = Header.HeaderSpareInt1;
  // The copy's field HeaderSpareInt2 holds the header's LineNumber; RestorePlotSettings returns it
  // to LineNumber.
  s.HeaderSpareInt2 = Header.LineNumber;
  s.WiggleClip = Header.WiggleClip;
  s.PlotFirstTrace = Header.PlotFirstTrace;
  s.WiggleFillMode = Header.WiggleFillMode;
  s.WiggleScaleNorm = Header.WiggleScaleNorm;
  s.InputScaling = Header.InputScaling;
  s.PlotScale = Header.PlotScale;
  s.WiggleScale = Header.WiggleScale;
  s.AmplitudeZeroLevel = Header.AmplitudeZeroLevel;
  s.Saved = true;
}

void TKorNmoForm::RestorePlotSettings() {
  const auto& s = savedPlot_;
  // Before the first save the copy holds no settings, and writing it back would wipe out those of
  // the file.
  if (!s.Saved) return;
  // The two texts are cut to 20 characters on the way back. The modes set in this window, such as
  // Wigglemode with 10, are shorter and pass unchanged.
  Header.PlotMode = s.PlotMode.substr(0, 20);
  Header.ShowWiggleText = s.ShowWiggleText.substr(0, 20);
  Header.PlotEveryNthTrace = s.PlotEveryNthTrace;
  Header.HeaderSpareInt1 = s.HeaderSpareInt1;
  Header.LineNumber = s.HeaderSpareInt2;
  Header.WiggleClip = s.WiggleClip;
  Header.PlotFirstTrace = s.PlotFirstTrace;
  Header.WiggleFillMode = s.WiggleFillMode;
  Header.WiggleScaleNorm = s.WiggleScaleNorm;
  Header.InputScaling = s.InputScaling;
  Header.PlotScale = s.PlotScale;
  Header.WiggleScale = s.WiggleScale;
  Header.AmplitudeZeroLevel = s.AmplitudeZeroLevel;
}

// ---------------------------------------------------------------- layout

void TKorNmoForm::ArrangeImages() {
  // Collects the room and the switches, lets the free function of the same name compute a box for
  // each image, and applies the boxes to views, images and captions. It changes sizes only; the
  // caller has to plot afterwards.
  TAnalysisLayoutInput in;
  in.ImageAreaWidth = ImageArea->width() - 10;
  in.ImageAreaHeight = ImageArea->height() - kFileInfoHeight;
  in.FileInfoHeight = kFileInfoHeight;
  in.AxisMarginTop = DisplayWindows.AxisMarginTop;
  in.CmpDisplayScale = Settings.CmpDisplayScale;
  in.Tab = TabControl2->currentIndex();
  in.AnalysisChecked = SemblanceButton->isChecked() || CorrelationButton->isChecked() ||
                       CVMoveoutButton->isChecked() || CVStackButton->isChecked();
  in.StackTrace = StackTrace->isChecked();
  in.AdjacentStacks = stacktracesAdjacentCMPS->isChecked();
  in.NmoEnsemble = NMOcorrectedfile1->isChecked();
  // A second line gets room only if it is loaded and also switched on in the plot settings.
  in.SecondLine = SecondLineLoaded && PlotSettings.ShowSecondLine;
  in.AdjacentCount = CVSEnsembles->value();
  long double a = 100, n = 100;
  platform::ParseFloat(Settings.Dialog.CMPAnalysisFactor, a, true);
  platform::ParseFloat(Settings.Dialog.CMPNMOEnsemblesFactor, n, true);
  in.AnalysisFactor = static_cast<float>(a);
  in.NmoFactor = static_cast<float>(n);
  // The leading colons are needed: inside the class the plain name means this method.
  Layout = ::ArrangeImages(in);
  // The image of an invisible box gets the size 0 by 0, and the plot methods take that as the sign
  // not to draw. The widget itself is hidden and keeps at least one pixel each way.
  const auto place = [](QWidget* w, TImage* image, const TBox& b) {
    w->setVisible(b.Visible && b.Width > 0 && b.Height > 0);
    w->setGeometry(b.Left, b.Top, std::max(b.Width, 1), std::max(b.Height, 1));
    if (image) image->SetBounds(b.Visible ? b.Width : 0, b.Visible ? b.Height : 0);
  };
  place(ModelImageView, &ModelImage, Layout.Model);
  place(DataImage1View, &DataImage1, Layout.Data1);
  // The work image has to match its image in size, since the two are copied onto each other as a
  // whole.
  DataImage1Work.SetBounds(DataImage1.Width(), DataImage1.Height());
  place(DataImage2View, &DataImage2, Layout.Data2);
  DataImage2Work.SetBounds(DataImage2.Width(), DataImage2.Height());
  place(NMOCorrectView, &NMOCorrectImage1, Layout.Nmo);
  place(StackTraceView, &StackTraceImage, Layout.StackTrace);
  place(AnalysisImageView, &AnalysisImage, Layout.Analysis);
  AnalysisImageWork.SetBounds(AnalysisImage.Width(), AnalysisImage.Height());
  place(StackTracesAdjacentCMPSView, &StackTracesAdjacentCMPSImage, Layout.AdjacentStacks);
  StackTracesAdjacentCMPSCaption->setVisible(Layout.AdjacentStacks.Visible);
  StackTracesAdjacentCMPSCaption->setGeometry(Layout.AdjacentStacks.Left, Layout.AdjacentStacks.Top - 16,
                                              std::max(Layout.AdjacentStacks.Width, 1), 16);
  ModelImageInfo->setGeometry(Layout.Model.Left, Layout.Model.Top - kFileInfoHeight, Layout.Model.Width,
                              kFileInfoHeight);
  DataImage1Info->setGeometry(Layout.Data1.Left, Layout.Data1.Top - kFileInfoHeight, Layout.Data1.Width,
                              kFileInfoHeight);
  // The spreadsheet covers the lower left of the ensemble image, 150 pixels high and at most 390
  // wide. With the image at top 16 and 500 high it starts at 366.
  ModelSpreadsheet->setGeometry(Layout.Data1.Left, std::max(0, Layout.Data1.Top + Layout.Data1.Height - 150),
                                std::min(Layout.Data1.Width, 390), 150);
  // Placed at the upper right of the ensemble image. Its width of 250 has room for the columns
  // that FillVspDifferences sets, 35 and three times 70, which is 245.
  StringGrid1->setGeometry(std::max(0, Layout.Data1.Right() - 250), Layout.Data1.Top, 250, 120);
  PlaceDataScrollBars();
}

// ---------------------------------------------------------------- drawing

TAnalysisImageSet TKorNmoForm::Images() {
  // Besides collecting the images this hands the present switches for the spectrum and the local
  // velocities to AnalysisDrawing, so a redraw that is called with Images() sees the controls as
  // they are now.
  AnalysisDrawing.SemblanceDepthView = ViewSemblance->isChecked() && ViewSemblance->isEnabled();
  AnalysisDrawing.SemblancePaletteIndex = SemblancePaletteIndex;
  // Local velocities come from neighbouring travel times, so they need VSP data and at least two
  // picks. Otherwise the pointer to the picks is null.
  const bool localVsp = VSPDirectInversion->isChecked() && M().ReflectionType == TReflectionType::Vsp &&
                        AnalysisPickCount > 1;
  AnalysisDrawing.LocalVspPicks = localVsp ? &AnalysisPicks : nullptr;
  AnalysisDrawing.LocalVspPickCount = localVsp ? AnalysisPickCount : 0;
  AnalysisDrawing.LocalVspColor = VSPLocalVelColorValue;
  ReadBox(VSPLocalVelWindowEdit, AnalysisDrawing.LocalVspWindow);
  TAnalysisImageSet s;
  s.ModelImage = &ModelImage;
  // The ensemble image is handed over when there is an ensemble or picks alone; with neither it is
  // null.
  s.DataImage1 = EnsembleLoaded() || AnalysisPickCount > 0 ? &DataImage1 : nullptr;
  s.DataImage1Work = &DataImage1Work;
  s.DataImage2 = &DataImage2;
  s.DataImage2Work = &DataImage2Work;
  s.NmoImage = &NMOCorrectImage1;
  s.StackTraceImage = &StackTraceImage;
  s.AdjacentStackImage = &StackTracesAdjacentCMPSImage;
  return s;
}

// Takes the marks of the View menu at the moment of the call. Like ArrangeImages it counts a
// second line only when it is loaded and switched on, so that layout and drawing agree.
TAnalysisViews TKorNmoForm::Views() const {
  TAnalysisViews v;
  v.StackTrace = StackTrace->isChecked();
  v.AdjacentStacks = stacktracesAdjacentCMPS->isChecked();
  v.NmoEnsemble = NMOcorrectedfile1->isChecked();
  v.SecondLine = SecondLineLoaded && PlotSettings.ShowSecondLine;
  v.ShowSecondModel = showsecondmodel1->isChecked();
  return v;
}

// The file name in slot 8 is the only sign of a loaded ensemble. Clearing the name therefore
// unloads it, and LoadTravelTimesAlone uses that to show picks by themselves.
bool TKorNmoForm::EnsembleLoaded() const { return !Header.DataFileNames[8].empty(); }

// Row 0 of ModelTableRows holds the captions, so it has to be there even for an empty model. The
// table gets one row less: 4 rows of text give 3 rows of layers. setItem deletes the item it
// replaces, so the table can be filled again and again.
void TKorNmoForm::FillModelSpreadsheet() {
  const auto rows = ModelTableRows();
  ModelSpreadsheet->setColumnCount(5);
  ModelSpreadsheet->setRowCount(static_cast<int>(rows.size()) - 1);
  QStringList header;
  for (const std::string& h : rows[0]) header << platform::AnsiToQString(h);
  ModelSpreadsheet->setHorizontalHeaderLabels(header);
  ModelSpreadsheet->setColumnWidth(0, 35);
  for (int c = 1; c < 5; ++c) ModelSpreadsheet->setColumnWidth(c, 70);
  for (std::size_t r = 1; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      ModelSpreadsheet->setItem(static_cast<int>(r) - 1, static_cast<int>(c),
                                new QTableWidgetItem(platform::AnsiToQString(rows[r][c])));
}

// In the other modes, or without an ensemble, the list of layers is empty and the table loses its
// rows, so no numbers of earlier data remain.
void TKorNmoForm::FillVspDifferences() {
  const std::vector<TVspLayerDifference> layers =
      M().ReflectionType == TReflectionType::Vsp && EnsembleLoaded() ? VspTraveltimeDifferences(AnalysisPicks, AnalysisPickCount)
                                                                     : std::vector<TVspLayerDifference>{};
  StringGrid1->setColumnCount(4);
  StringGrid1->setHorizontalHeaderLabels({"layer", "difference", "abs.diff.", "rms diff."});
  StringGrid1->setColumnWidth(0, 35);
  for (int c = 1; c < 4; ++c) StringGrid1->setColumnWidth(c, 70);
  StringGrid1->setRowCount(static_cast<int>(layers.size()));
  const auto number = [](double v) { return platform::AnsiToQString(platform::FormatGeneral(v, 7)); };
  for (std::size_t r = 0; r < layers.size(); ++r) {
    const TVspLayerDifference& l = layers[r];
    const int row = static_cast<int>(r);
    StringGrid1->setItem(row, 0, new QTableWidgetItem(QString::number(l.Layer)));
    // A layer without picks near the curve has no statistics.
    const bool any = l.Count > 0;
    StringGrid1->setItem(row, 1, new QTableWidgetItem(any ? number(l.Mean) : QString()));
    StringGrid1->setItem(row, 2, new QTableWidgetItem(any ? number(l.MeanAbsolute) : QString()));
    StringGrid1->setItem(row, 3, new QTableWidgetItem(any ? number(l.Rms) : QString()));
  }
}

// Shows the geometry the curve was drawn with, so it has to be called after RedrawAnalysis. If no
// curve was drawn, the labels and boxes keep their earlier text.
void TKorNmoForm::ShowVspGeometry() {
  if (M().ReflectionType != TReflectionType::Vsp) return;
  const TVspGeometry g = VspCurveGeometry();
  if (!g.Drawn) return;
  const auto number = [](double v) { return platform::AnsiToQString(platform::FormatGeneral(v, 7)); };
  VSPShotStart->setText("shot start: " + number(g.ShotStart));
  VSPShotRecOffset->setText("shot/rec offset: " + number(g.ShotReceiverOffset));
  // A box that already shows the number keeps the user's spelling of it.
  for (auto [edit, value] :
       {std::pair{ShotPositionEdit, g.ShotPosition}, std::pair{ModelPositionEdit, g.CrossStart}}) {
    // The shown and the new number are compared as float, the precision of the stored value. A
    // typed 12.50 equals 12.5 and stays as typed; otherwise the text would change under the user's
    // cursor during typing.
    long double shown = 0;
    if (!platform::ParseFloat(platform::QStringToAnsi(edit->text().trimmed()), shown, true) ||
        static_cast<float>(shown) != static_cast<float>(value))
      WriteBox(edit, value);
  }
}

namespace {

// The number a position box holds as typed: none while it is empty or "-"
// (the stored one stays), or not a number yet.
std::optional<long double> TypedPosition(const QLineEdit* e, std::string& text) {
  text = platform::QStringToAnsi(e->text().trimmed());
  long double v = 0;
  if (text.empty() || text == "-" || !platform::ParseFloat(text, v, true)) return std::nullopt;
  return v;
}

// A number still being typed ("12.") is not drawn yet.
bool EndsWithDecimalSeparator(const std::string& text) {
  return !text.empty() && text.back() == Settings.DecimalSeparator;
}

} // namespace

// Runs at each keystroke, so the curves follow the number while it is typed. For reflections and
// refractions only the model's shot position changes; for VSP data the header and the typed
// position are set as well.
void TKorNmoForm::ShotPositionEditChange() {
  std::string text;
  const auto v = TypedPosition(ShotPositionEdit, text);
  if (!v) return;
  auto& m = M();
  m.AnalysisShotPosition = static_cast<float>(*v);
  if (m.ReflectionType == TReflectionType::Vsp) {
    // The curve's shot, kept over the header's until another ensemble.
    m.TypedVspShotPosition = static_cast<float>(*v);
    Header.ShotPosition = static_cast<float>(*v);
    // Without an ensemble the geometry comes from the picks, so the position is put into the first
    // one. PickAt counts from 1.
    if (!EnsembleLoaded() && AnalysisPickCount > 1) PickAt(AnalysisPicks, 1).ShotX = static_cast<double>(*v);
  }
  // The number is already stored here; only the drawing waits until a digit follows the separator.
  if (!EndsWithDecimalSeparator(text)) RedrawWithoutStackViews();
}

// In VSP mode this box holds the receiver offset and acts during typing. In the other modes it is
// the model position, which is read when the edit is finished.
void TKorNmoForm::ModelPositionEditChange() {
  auto& m = M();
  if (m.ReflectionType != TReflectionType::Vsp) return;
  std::string text;
  const auto v = TypedPosition(ModelPositionEdit, text);
  if (!v) return;
  m.TypedVspCrossStart = static_cast<double>(*v);
  ProfileRange.ProfileCrossStart = static_cast<double>(*v);
  if (!EnsembleLoaded() && AnalysisPickCount > 1) PickAt(AnalysisPicks, 1).RecX = static_cast<double>(*v);
  if (!EndsWithDecimalSeparator(text)) RedrawWithoutStackViews();
}

// The quick redraw for a changed number or switch. It reads the controls first, draws model and
// curves, and only then shows what depends on the drawn curve: the VSP geometry and the two
// tables, each only while it is visible.
void TKorNmoForm::RedrawWithoutStackViews() {
  ReadAnalysisControls();
  RedrawAnalysis(Images(), Views(), false);
  ShowVspGeometry();
  ModelImageInfo->setText(platform::MessageTextToQString(ExtractFileNameUpper(M().VelocityModelFileName)));
  if (ModelSpreadsheet->isVisible()) FillModelSpreadsheet();
  if (StringGrid1->isVisible()) FillVspDifferences();
  if (AnalysisDrawing.CurvesSuppressed) WorkingInfo->setText("layer velocity <= 0 - no model curves");
  // Drawn after the curves, because the redraw of the ensemble image would otherwise wipe the
  // intercept lines out.
  DrawInterceptItems();
}

void TKorNmoForm::PlotEnsemble() {
  // The stack views' correction lets events through: a close meanwhile
  // waits until the images it draws into are done with.
  const platform::TWindowRunGuard run(this);
  // The size is asked as well, because an image that got no room from ArrangeImages has width 0.
  if (EnsembleLoaded() && DataImage1.Width() > 0 && DataImage1.Height() > 0) {
    PlotAnalysisImage(8, DataImage1, &DataImage1Work);
    if (AnalysisPickCount > 0) {
      TImage work(DataImage1.Width(), DataImage1.Height());
      PlotPicksIntoImage(DataImage1, work, 8, AnalysisPickCount, AnalysisPicks, 1, AnalysisPickCount,
                         TPickDrawOptions{});
      // The work image now holds ensemble and picks without model curves. It serves as the
      // background for later redraws, so the curves can change without plotting the traces again.
      CopyImageToImage(DataImage1, DataImage1Work, SRCCOPY);
    }
    DataImage1Info->setText(platform::MessageTextToQString(Header.DataFileNames[8] + " / traces: " +
                                                    std::to_string(Header.TraceCount) +
                                                    " / samples: " + std::to_string(Header.SamplesPerTrace)));
    DrawStackViews(Images(), Views());
  }
  if (SecondLineLoaded && PlotSettings.ShowSecondLine && !Header.DataFileNames[9].empty())
    PlotAnalysisImage(9, DataImage2, &DataImage2Work);
}

// The same four marks decide whether the spectrum gets room, is plotted and answers the mouse.
bool TKorNmoForm::AnalysisChecked() const {
  return SemblanceButton->isChecked() || CorrelationButton->isChecked() || CVMoveoutButton->isChecked() ||
         CVStackButton->isChecked();
}

// Draws slot 5 from its file and then the model's picks over it. The work image keeps the spectrum
// without picks, from which RedrawAfterModelEdit restores it.
void TKorNmoForm::PlotSpectrum() {
  if (!AnalysisChecked() || Header.DataFileNames[5].empty() || AnalysisImage.Width() <= 0) return;
  {
    // The palette chosen for spectra holds within this block only; the other images keep theirs.
    const TAnalysisPaletteScope palette(SemblancePaletteIndex);
    PlotAnalysisImage(5, AnalysisImage, &AnalysisImageWork);
  }
  DrawModelPicksOnSpectrum(AnalysisImage);
}

// Plots everything in the present layout. The order counts: kept plot settings first, since a file
// read in between may have replaced them, then ensemble and spectrum, and last the model curves
// that lie over both.
void TKorNmoForm::Replot() {
  if (!ImageArea) return;
  // A replot is a run of the window (the gather's correction lets events
  // through): a close waits for its end, and no command starts inside it.
  const platform::TWindowRunGuard run(this);
  RestorePlotSettings();
  PlotEnsemble();
  PlotSpectrum();
  if (!EnsembleLoaded() && AnalysisPickCount > 0) PlotTravelTimesWithoutData();
  RedrawWithoutStackViews();
  // While no zoom is set, the plotted range is the full range of the data. It is remembered here,
  // and a range chosen with the zoom must not replace it.
  if (!Header.ManualPlotRange && EnsembleLoaded()) {
    DataTimeStart = DisplayWindows.PlotYMin[8];
    DataTimeEnd = DisplayWindows.PlotYMax[8];
    DataDistanceStart = DisplayWindows.PlotXMin[8];
    DataDistanceEnd = DisplayWindows.PlotXMax[8];
  }
  // A 2D model on show is drawn again from its list, read anew.
  auto& f = VelocityFunctions;
  const std::string list = platform::QStringToPath(TwoDModelName->text().trimmed());
  // The flag keeps a Replot that is reached while the 2D model is being shown from starting the
  // same work again.
  if (!replottingTwoDModel_ && !AnalysisChecked() && !list.empty() && f.TwoDModelFileCount > 0 &&
      TwoDModelPanel->isVisible()) {
    bool failed = false;
    // TwoDModelSaveClick leaves a bare file name, which belongs into ROHDATA, while
    // TwoDModelLoadClick leaves the whole path. A slash tells the two apart.
    const std::string path = list.find('/') == std::string::npos ? platform::JoinPath(RohdataFolder(), list) : list;
    ReadModelListFile2D(f.TwoDModelFileNames, f.TwoDModelFileCount, path, failed);
    if (!failed) {
      replottingTwoDModel_ = true;
      ShowTwoDModelExtent();
      replottingTwoDModel_ = false;
    }
  }
}

// Returns to the full range and plots everything. The header's plot fields are saved first,
// because Replot begins by restoring them and would otherwise undo a change made just before the
// call.
void TKorNmoForm::Reset1Click() {
  const platform::TWindowRunGuard run(this);
  SavePlotSettings();
  Header.ManualPlotRange = false;
  SpeedButton10->setChecked(true);
  PlotSettings.ZoomX = PlotSettings.ZoomY = PlotSettings.WindowScaleX3D = PlotSettings.WindowScaleY3D = 1;
  ArrangeImages();
  // With picks alone there is no file from which the plot could take its times, so the full range
  // remembered earlier is put back.
  if (!EnsembleLoaded()) {
    DisplayWindows.PlotYMin[8] = DataTimeStart;
    DisplayWindows.PlotYMax[8] = DataTimeEnd;
  }
  Replot();
  SpeedButton10->setChecked(false);
}

// By now the item has its new mark, and ArrangeImages reads it from there. The stack views are
// computed from the ensemble, so without one the mark is taken back.
void TKorNmoForm::ToggleStackView(QAction* item) {
  if (!EnsembleLoaded()) {
    item->setChecked(false);
    return;
  }
  ArrangeImages();
  Replot();
}

// Wiggles are drawn for each trace from the first on, while point mode takes 10 for
// PlotEveryNthTrace. SavePlotSettings has to follow, or the next Replot would bring the former
// mode back.
void TKorNmoForm::SpeedButton21Click() {
  if (SpeedButton21->isChecked()) {
    Header.PlotMode = "Wigglemode";
    Header.ShowWiggleText = "LINIE";
    Header.ShowWiggleInPointMode = true;
    Header.PlotEveryNthTrace = 1;
    Header.PlotFirstTrace = 1;
  } else {
    Header.PlotMode = "Pointmode";
    Header.ShowWiggleInPointMode = false;
    Header.PlotEveryNthTrace = 10;
  }
  // The switch is the user's choice for the following plots.
  SavePlotSettings();
  Reset1Click();
}

// Copies the image area with its captions as it is on the screen. For the moment of the grab the
// status line is hidden and the background is white; both are put back afterwards, and the button
// comes up again.
void TKorNmoForm::SpeedButton5Click() {
  WorkingInfo->hide();
  QPalette palette = this->palette();
  const QPalette kept = palette;
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  // The strip starts at the top of the model image within the image area and runs over the
  // window's width.
  const QRect from(ImageArea->mapTo(this, QPoint(0, Layout.Model.Top)), QSize(width() - 1, ImageArea->height()));
  const QImage picture = grab(from).toImage();
  QGuiApplication::clipboard()->setImage(picture);
  setPalette(kept);
  WorkingInfo->show();
  SpeedButton5->setChecked(false);
}

namespace {

// Read-out numbers: 7 digits, 1 decimal above 1000, 3 above 10, else 5.
QString ReadoutNumber(double v) {
  // The limits themselves belong to the finer side: 1234.56 gives 1234.6, 12.3456 gives 12.346,
  // and both 10 and 0.5 are shown with 5 decimals.
  const int decimals = std::fabs(v) > 1000 ? 1 : std::fabs(v) > 10 ? 3 : 5;
  return platform::AnsiToQString(platform::FormatFixed(v, 7, decimals)).trimmed();
}

} // namespace

void TKorNmoForm::ShowReadout(int window, int x, int y, bool stackTrace) {
  // The meaning of the coordinates depends on the window. In the model and the spectrum the
  // Distance field carries a velocity, because that is what their axis shows. The stack trace is
  // converted with the scale of window 8, but it has a time only.
  TDataCoordinates c = ImageToDataCoordinates(x, y, window);
  if (stackTrace) {
    // The stack trace has the ensemble's times and no distance of its own.
    c.Distance = 0;
    ShowCoordinates->item(0)->setText("x: " + ReadoutNumber(0));
    ShowCoordinates->item(1)->setText("y: " + ReadoutNumber(c.Time));
    ShowCoordinates->item(2)->setText(PlotSettings.ShowDepthAxis ? "d: " + ReadoutNumber(c.Depth)
                                                                 : QString());
    ShowCoordinates->item(3)->setText(
        ShowAmplitudes->isChecked() ? "A: " + ReadoutNumber(StackTraceAmplitudeAt(c.Time)) : QString());
    return;
  }
  if (window == 1) {
    ShowCoordinates->item(0)->setText("x: " + ReadoutNumber(c.Distance));
    ShowCoordinates->item(1)->setText("y: " + ReadoutNumber(c.Depth));
    ShowCoordinates->item(2)->setText("layer: " + QString::number(ModelEditing.ActiveModelNode));
    ShowCoordinates->item(3)->setText("");
    return;
  }
  ShowCoordinates->item(0)->setText("x: " + ReadoutNumber(c.Distance));
  ShowCoordinates->item(1)->setText("y: " + ReadoutNumber(c.Time));
  ShowCoordinates->item(2)->setText(PlotSettings.ShowDepthAxis ? "d: " + ReadoutNumber(c.Depth) : QString());
  ShowCoordinates->item(3)->setText(ShowAmplitudes->isChecked()
                                        ? "A: " + ReadoutNumber(AmplitudeAt(window, c.Distance, c.Time))
                                        : QString());
}

// ---------------------------------------------------------------- spectrum

void TKorNmoForm::StartAnalysisClick() {
  // The tab is the kind of spectrum: 1 semblance, 2 unnormalized correlation, 3 constant-velocity
  // panels, 4 constant-velocity stack. Other tabs have nothing to start.
  const int tab = TabControl2->currentIndex();
  if (tab < 1 || tab > 4) return;
  ReadAnalysisControls();
  const std::string name = platform::QStringToPath(SemblanceRasterFileName->text().trimmed());
  (tab <= 2 ? VelocitySpectrum.SemblanceRasterFileName : VelocitySpectrum.CVSRasterFileName) = name;
  // Computing a spectrum works with the global header, so the plot settings of the ensemble are
  // kept before it and put back after it, also when no spectrum was written.
  SavePlotSettings();
  const TSpectrumResult r = ComputeVelocitySpectrum(static_cast<TSpectrumMode>(tab));
  RestorePlotSettings();
  // Without a written spectrum the marks and the tab stay as they were. The user gets a message
  // only if a reason was left.
  if (!r.Written) {
    if (!VelocitySpectrum.StopReason.empty()) platform::ShowWarning(VelocitySpectrum.StopReason);
    return;
  }
  QCheckBox* const boxes[4] = {SemblanceButton, CorrelationButton, CVMoveoutButton, CVStackButton};
  // Sets the mark of the new spectrum and clears the others, since slot 5 holds one spectrum at a
  // time. Box i belongs to tab i + 1, so tab 3 marks CVMoveoutButton. The signals are blocked
  // because the plot comes below.
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker block(boxes[i]);
    boxes[i]->setChecked(i == tab - 1);
  }
  SemblanceBackShift->setEnabled(tab <= 2);
  if (tab <= 2) ViewSemblance->setEnabled(true);
  // Back to the model's tab (its change lays out and replots): the spectrum
  // beside the ensemble while the model stays editable.
  if (TabControl2->currentIndex() != 0) {
    TabControl2->setCurrentIndex(0);
    return;
  }
  ArrangeImages();
  Replot();
}

void TKorNmoForm::LoadSemblanceRasterFileClick() {
  const int tab = TabControl2->currentIndex();
  if (tab < 1 || tab > 4) return;
  if (!RunOpenDialog("VelocityAnalysisRasterDialog", RohdataFolder(), "rohdata(*.dat)|*.dat")) return;
  // A spectrum written before (or any profile) shown as that of the tab.
  Header.DataFileNames[5] = DialogFiles.front();
  QCheckBox* const boxes[4] = {SemblanceButton, CorrelationButton, CVMoveoutButton, CVStackButton};
  {
    const QSignalBlocker block(boxes[tab - 1]);
    boxes[tab - 1]->setChecked(true);
  }
  SemblanceBackShift->setEnabled(SemblanceButton->isChecked() || CorrelationButton->isChecked());
  Reset1Click();
}

// ---------------------------------------------------------------- mouse

void TKorNmoForm::TakeEditControls() {
  // checkedId is -1 when no button is marked; the clamp turns that into 0, so the casts stay
  // within the enums.
  auto& e = ModelEditing;
  e.Mode = static_cast<TModelEditMode>(std::clamp(ChangeGroupBox->checkedId(), 0, 2));
  e.Part = static_cast<TVelocityEditPart>(std::clamp(UpperLowerGroupBox->checkedId(), 0, 3));
  e.Type = static_cast<TModelEditType>(std::clamp(BoundaryVelocity->checkedId(), 0, 2));
}

// Redraws after a change of the model without plotting ensemble or spectrum again. The stack views
// are left out on request, as their correction is the slow part.
void TKorNmoForm::RedrawAfterModelEdit(bool withStackViews) {
  RedrawAnalysis(Images(), Views(), withStackViews);
  ShowVspGeometry();
  RedrawModelImage(ModelImage, ModelEditing.ActiveModelNode);
  if (showsecondmodel1->isChecked()) DrawSecondModel(ModelImage);
  if (AnalysisChecked() && !Header.DataFileNames[5].empty()) {
    // The spectrum is first restored from its copy without picks. Otherwise the picks of the
    // former model would stay visible beside the new ones.
    CopyImageToImage(AnalysisImageWork, AnalysisImage, SRCCOPY);
    DrawModelPicksOnSpectrum(AnalysisImage);
  }
  if (ModelSpreadsheet->isVisible()) FillModelSpreadsheet();
  DrawInterceptItems();
}

// Turns a click into a change of the model according to the three edit groups. The scale factors
// are 0 until the model image has been drawn, and clicks before that are ignored.
void TKorNmoForm::ModelImageMouseDown(int x, int y) {
  if (MouseDragActive || AnalysisDrawing.ModelVelocityPerPixel == 0 || AnalysisDrawing.ModelDepthPerPixel == 0) return;
  // Copied before anything changes and once per click, so one undo takes back a whole drag and not
  // just its last step.
  TakeModelUndoCopy();
  TakeEditControls();
  const TDataCoordinates c = ImageToDataCoordinates(x, y, 1);
  const bool done = InsertModelLayer(c.Depth, c.Distance);
  // Only changing goes on as a drag. Inserting and removing are complete with the click, so these
  // two redraw the stack views at once, while a change leaves that to its moves.
  if (done && ModelEditing.Mode == TModelEditMode::Change) MouseDragActive = true;
  RedrawAfterModelEdit(ModelEditing.Mode != TModelEditMode::Change);
}

void TKorNmoForm::ModelImageMouseMove(int x, int y) {
  ++MouseMoveCounter;
  ShowReadout(1, x, y);
  if (!MouseDragActive || ModelEditing.ActiveModelNode <= 0) return;
  // Mouse moves come faster than the curves can be drawn, so only one in PlotDelay moves changes
  // the model: with 5, the fifth. The lower limit of 1 prevents a division by zero. The read-out
  // above still follows each move.
  if (MouseMoveCounter % std::max(Settings.PlotDelay, 1) != 0) return;
  MouseMoveCounter = 0;
  const TDataCoordinates c = ImageToDataCoordinates(x, y, 1);
  if (AnalysisDrawing.ModelVelocityPerPixel == 0 || AnalysisDrawing.ModelDepthPerPixel == 0) return;
  if (DragModelNodeTo(c.Distance, c.Depth)) RedrawAfterModelEdit(true);
}

void TKorNmoForm::AnalysisImageMouseDown(int x, int y) {
  // The scale of window 5 is 0 until a spectrum has been plotted; without it a pixel has no
  // velocity.
  if (!AnalysisChecked() || DisplayWindows.WindowXPerPixel[5] == 0 || DisplayWindows.WindowYPerPixel[5] == 0) return;
  TakeEditControls();
  const TBackShiftedPick c = SpectrumPickAt(x, y);
  const bool drag = PickOnSpectrum(c.T0, c.Velocity);
  {
    // PickOnSpectrum may change the edit mode, for example when the click meets an existing pick,
    // so the radio buttons are set to follow it.
    const QSignalBlocker block(ChangeGroupBox);
    ChangeGroupBox->button(static_cast<int>(ModelEditing.Mode))->setChecked(true);
  }
  MouseDragActive = drag;
  RedrawAfterModelEdit(true);
}

// Serves two purposes, both thinned out by PlotDelay: with the button held it moves the pick,
// otherwise it shows over the ensemble which hyperbola the point under the mouse stands for.
void TKorNmoForm::AnalysisImageMouseMove(int x, int y) {
  ++MouseMoveCounter;
  ShowReadout(5, x, y);
  if (!AnalysisChecked() || MouseMoveCounter % std::max(Settings.PlotDelay, 1) != 0) return;
  MouseMoveCounter = 0;
  if (MouseDragActive) {
    const TBackShiftedPick p = SpectrumPickAt(x, y);
    DragPickOnSpectrum(p.T0, p.Velocity);
    RedrawAfterModelEdit(true);
    return;
  }
  // The model's curves and the hyperbola under the mouse over the ensemble
  // (and the back-shifted one in green).
  if (!EnsembleLoaded() || DataImage1.Width() <= 0) return;
  const TDataCoordinates c = ImageToDataCoordinates(x, y, 5);
  // The curves are drawn anew from the background first; otherwise the hyperbolas of all earlier
  // mouse positions would remain in the picture.
  RedrawAnalysis(Images(), Views(), false);
  DrawAdaptationHyperbola(DataImage1, c.Time, c.Distance, BackShiftOn() ? M().BackShiftTime : 0);
}

bool TKorNmoForm::BackShiftOn() const {
  // The box can be marked and yet disabled, namely when no semblance or correlation is shown any
  // more, so the mark alone is not enough. A shift of 0 counts as none.
  return SemblanceBackShift->isChecked() && SemblanceBackShift->isEnabled() && M().BackShiftTime > 0;
}

// Press and drag both take their point from here, so the back shift is applied in the same way to
// a new pick and to one that is moved.
TBackShiftedPick TKorNmoForm::SpectrumPickAt(int x, int y) const {
  const TDataCoordinates c = ImageToDataCoordinates(x, y, 5);
  if (BackShiftOn()) return BackShiftedPick(c.Time, c.Distance, M().BackShiftTime);
  return TBackShiftedPick{c.Time, c.Distance};
}

// Only arms the zoom. The three DataImage2Mouse handlers carry it out, and the release of the
// button disarms it.
void TKorNmoForm::ManualZoom1Click() {
  if (Header.PlotMode == "Pointmode" && PlotSettings.PixelsPerTraceMode) {
    platform::ShowWarning("manual zooming not allowed for pointmode PixelsPerTrace");
    SpeedButton9->setChecked(false);
    return;
  }
  ManualZoomArmed = true;
  SpeedButton9->setChecked(true);
  WorkingInfo->setText("Choose zoom range in primary line");
}

// An armed zoom goes before the intercept line; without either the press does nothing. The
// intercept button has to be visible as well, since it may still be down when its panel is hidden
// in another mode.
void TKorNmoForm::DataImage2MouseDown(int window, int x, int y) {
  if (ManualZoomArmed) {
    const TDataCoordinates c = ImageToDataCoordinates(x, y, window);
    // The first corner is kept as distance and time for the range, and further down also in pixels
    // for the rubber band.
    MouseDataX = c.Distance;
    MouseDataY = c.Time;
    ZoomWindow = window;
  } else if (window == 8 && InterceptTimeButton->isChecked() && InterceptTimeButton->isVisible()) {
    BeginInterceptLine(x, y);
  } else {
    return;
  }
  MouseDownX = x;
  MouseDownY = y;
  MouseDragActive = true;
}

void TKorNmoForm::DataImage2MouseMove(int window, int x, int y) {
  ++MouseMoveCounter;
  ShowReadout(window, x, y);
  // The band is drawn only in the view where the drag began; the same ZoomWindow is asked when the
  // button is released.
  if (ManualZoomArmed && MouseDragActive && window == ZoomWindow)
    DataImageView(window)->SetRubber(QRect(QPoint(MouseDownX, MouseDownY), QPoint(x, y)), false);
  else if (window == 8 && InterceptLineActive && MouseDragActive)
    DragInterceptLine(x, y);
}

void TKorNmoForm::StackTraceMouseMove(int x, int y) {
  ++MouseMoveCounter;
  if (StackTrace->isChecked()) ShowReadout(8, x, y, true);
}

void TKorNmoForm::DataImage2MouseUp(int window, int x, int y) {
  if (window == 8 && InterceptLineActive && MouseDragActive) {
    EndInterceptLine(x, y);
    return;
  }
  // A release that ends no zoom of this view is ignored.
  if (!(ManualZoomArmed && MouseDragActive) || window != ZoomWindow) return;
  DataImageView(window)->SetRubber(QRect(), false);
  MouseDragActive = ManualZoomArmed = false;
  SpeedButton9->setChecked(false);
  WorkingInfo->setText("");
  const TDataCoordinates c = ImageToDataCoordinates(x, y, window);
  // The corners are sorted, so the range may be drawn in any direction: from 80 to 20 gives the
  // limits 20 and 80.
  const double x1 = std::min(MouseDataX, c.Distance), x2 = std::max(MouseDataX, c.Distance);
  const double y1 = std::min(MouseDataY, c.Time), y2 = std::max(MouseDataY, c.Time);
  auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(window);
  // A click without a drag has no extent. It leaves the limits as they are, so no range of width 0
  // reaches the plot, but it still disarms the zoom.
  const bool zoomed = x2 > x1 && y2 > y1;
  if (zoomed) {
    // ImageToDataCoordinates already gives distance and time in the rotated
    // view, so the range goes to the limits of its own axis.
    d.PlotXMin[w] = static_cast<float>(x1);
    d.PlotXMax[w] = static_cast<float>(x2);
    d.PlotYMin[w] = static_cast<float>(y1);
    d.PlotYMax[w] = static_cast<float>(y2);
    d.PlotXRange[w] = d.PlotXMax[w] - d.PlotXMin[w];
    d.PlotYRange[w] = d.PlotYMax[w] - d.PlotYMin[w];
  }
  // The spectrum follows the ensemble's times, not the second line's.
  ReplotShownRange(window == 8 && zoomed);
  if (window == 8) SetDataScrollBarsToZoom();
}

// Puts back the model copied at the last press on the model image and redraws all that depends on
// it.
void TKorNmoForm::UndoModelClick() {
  UndoModelEdit();
  RedrawAfterModelEdit(true);
}

void TKorNmoForm::ResetModelClick() {
  if (platform::MessageDlg("do you wish to reset the velocity model", platform::TMsgDlgType::Confirmation,
                           platform::mbYesNo) != platform::mrYes)
    return;
  ReadAnalysisControls();
  // The first argument tells a reset from a load; ReloadModelFromFile passes true. The boxes are
  // read before, so that the reset finds the entered numbers, and written after, because
  // Reset1Click reads them again and would bring the old ones back.
  ResetOrLoadModel(false, EnsembleLoaded() && M().ReflectionType == TReflectionType::Vsp ? ProfileRange.ProfileEnd : -1);
  WriteAnalysisControls();
  Reset1Click();
}

// ---------------------------------------------------------------- model files

void TKorNmoForm::RedrawModelAndViews() {
  // The boxes are written first: the model may just have come from a file, and the next read of
  // the controls would otherwise overwrite it with the old numbers.
  WriteAnalysisControls();
  ModelImageInfo->setText(platform::MessageTextToQString(ExtractFileNameUpper(M().VelocityModelFileName)));
  RedrawAfterModelEdit(true);
}

void TKorNmoForm::ReloadModelFromFile() {
  ResetOrLoadModel(true, EnsembleLoaded() && M().ReflectionType == TReflectionType::Vsp ? ProfileRange.ProfileEnd : -1);
}

void TKorNmoForm::loadmodel1Click() {
  if (RunOpenDialog("VelocityAnalysisModelDialog", RohdataFolder(), "1D-model(*.vel)|*.vel"))
    M().VelocityModelFileName = DialogFiles[0];
  // Also after a cancel: the model as its file holds it.
  ReloadModelFromFile();
  RedrawModelAndViews();
}

void TKorNmoForm::savemodel1Click() {
  ReadAnalysisControls();
  const auto answer = platform::Dialogs::InputQuery("1D-velocity model", "enter filename of actual velocity model",
                                                    platform::PathToAnsiText(ExtractFileNameUpper(M().VelocityModelFileName)));
  // A cancel and an empty name are treated alike: nothing is saved.
  if (!answer || answer->empty()) return;
  SaveAnalysisModel(platform::AnsiTextToPath(*answer)); // the query's text as the file's name
  ModelImageInfo->setText(platform::MessageTextToQString(ExtractFileNameUpper(M().VelocityModelFileName)));
}

// The item already has its new mark. A cancelled choice clears the file name, so the second model
// of an earlier choice is not drawn again.
void TKorNmoForm::showsecondmodel1Click() {
  if (showsecondmodel1->isChecked()) {
    if (RunOpenDialog("VelocityAnalysisModelDialog", RohdataFolder(), "1D-model(*.vel)|*.vel"))
      M().SecondModelFileName = DialogFiles[0];
    else
      M().SecondModelFileName.clear();
  }
  Replot();
}

// The name is asked anew for each export. The row of controls is hidden afterwards in any case,
// also after a cancel.
void TKorNmoForm::SaveModelStartClick() {
  const auto answer =
      platform::Dialogs::InputQuery("1D-velocity model", "enter filename of actual velocity model", "");
  if (answer && !answer->empty())
    ExportAnalysisModel(static_cast<TModelExportFormat>(std::clamp(SaveModelFormat->currentIndex(), 0, 4)),
                        platform::AnsiTextToPath(*answer));
  SaveModelGroupBox->hide();
}

// Takes the extent that covers all models of the list and shows them. The boxes have to be written
// before TwoDModelShowClick, which reads them again through KeepForRaster and would otherwise use
// the former extent.
void TKorNmoForm::ShowTwoDModelExtent() {
  auto& f = VelocityFunctions;
  auto& e = M().Model2DExtent;
  GetModel2DExtent(f.TwoDModelFileNames, f.TwoDModelFileCount, e[0], e[1], e[2], e[3]);
  WriteAnalysisControls();
  TwoDModelShowClick();
}

void TKorNmoForm::TwoDModelSaveClick() {
  if (!RunOpenDialog("VelocityAnalysisModelDialog", RohdataFolder(), "1D-models(*.vel)|*.vel", true)) return;
  // From here on the chosen models are the 2D model in memory. They are shown at the end even if
  // the user gives no name for the list; then no list is written.
  if (!TakeTwoDModelChoice(DialogFiles)) return;
  const auto answer = platform::Dialogs::InputQuery(
      "2D-velocity model", "enter filename of 2D-file containing the names of the choosen 1D-models", "");
  // The query's answer is the system's Windows-1252 text; the model's file
  // gets it as the file system's name.
  const std::string named = answer ? platform::AnsiTextToPath(*answer) : std::string();
  if (!named.empty() && WriteTwoDModel(named, GenerateCoreFile->isChecked())) {
    std::string stem = named;
    RemoveFileExtension(stem);
    TwoDModelName->setText(platform::PathToQString(platform::SafeFileNameComponent(stem) + ".2DM"));
  }
  ShowTwoDModelExtent();
}

void TKorNmoForm::TwoDModelLoadClick() {
  if (!RunOpenDialog("VelocityAnalysisModelDialog", RohdataFolder(), "2D-models(*.2DM)|*.2DM")) return;
  TwoDModelName->setText(platform::PathToQString(DialogFiles[0]));
  bool failed = false;
  auto& f = VelocityFunctions;
  ReadModelListFile2D(f.TwoDModelFileNames, f.TwoDModelFileCount, DialogFiles[0], failed);
  // The name is cleared again, because Replot takes a name in this label as a 2D model that it has
  // to draw.
  if (failed) {
    TwoDModelName->clear();
    return;
  }
  ShowTwoDModelExtent();
}

// Notes what the building of a raster replaces: the ensemble of slot 8, the plot mode and the 1D
// model. The ensemble's header is read first, so that the plot mode noted is that of the ensemble.
// RestoreAfterRaster has to follow in any case.
TKorNmoForm::TKeptForRaster TKorNmoForm::KeepForRaster() {
  TKeptForRaster k;
  k.Ensemble = Header.DataFileNames[8];
  if (!k.Ensemble.empty()) ReadHeaderOfDataFileKeepDisplay(8);
  k.PlotMode = Header.PlotMode, k.Wiggle = Header.ShowWiggleText;
  k.WiggleInPoint = Header.ShowWiggleInPointMode;
  k.Model = M().VelocityModelFileName;
  ReadAnalysisControls();
  return k;
}

// Undoes the traces of a raster in a fixed order. The saved plot settings come first and the noted
// mode after them, so the noted one wins. The model's name has to be back before the model is
// loaded, and the ensemble's name before its header is read.
void TKorNmoForm::RestoreAfterRaster(const TKeptForRaster& k) {
  RestorePlotSettings();
  Header.PlotMode = k.PlotMode;
  Header.ShowWiggleText = k.Wiggle;
  Header.ShowWiggleInPointMode = k.WiggleInPoint;
  M().VelocityModelFileName = k.Model;
  // The 1D model as its file holds it, and the ensemble's header again.
  if (!k.Model.empty()) ReloadModelFromFile();
  Header.DataFileNames[8] = k.Ensemble;
  if (!k.Ensemble.empty()) ReadHeaderOfDataFileKeepDisplay(8);
  RedrawModelAndViews();
}

// Builds a velocity raster from the models of the list over the extent in the boxes and shows it
// in window 5, where otherwise the spectrum is. If nothing could be built, only the former state
// is put back.
void TKorNmoForm::TwoDModelShowClick() {
  auto& m = M();
  const TKeptForRaster kept = KeepForRaster();
  auto& f = VelocityFunctions;
  const std::string raster = platform::QStringToAnsi(TwoDRasterFileEdit->text().trimmed());
  float vmin = 0, vmax = 0;
  const bool built = f.TwoDModelFileCount > 0 &&
                     BuildVelocityRaster2D(f.TwoDModelFileNames, f.TwoDModelFileCount, m.Model2DExtent[0],
                                           m.Model2DExtent[1], m.Model2DExtent[2], m.Model2DExtent[3], vmin, vmax,
                                           raster, m.RasterPointCounts[0], m.RasterPointCounts[1]);
  if (built) {
    // Without a name the raster goes to DUMMYDAT.DAT in the project directory; the name abc gives
    // abc.DAT in ROHDATA.
    Header.DataFileNames[5] = raster.empty() ? platform::JoinPath(Settings.ProjectDirectory, "DUMMYDAT.DAT")
                                             : platform::JoinPath(RohdataFolder(), raster + ".DAT");
    // The smallest and largest velocity of the raster, as found while it was built, become the
    // value range for the plot that follows.
    AnalysisValueRange = {vmin, vmax};
    ArrangeImages();
    if (AnalysisImage.Width() > 0) PlotAnalysisImage(5, AnalysisImage, &AnalysisImageWork);
  }
  RestoreAfterRaster(kept);
}

// ---------------------------------------------------------------- modes

void TKorNmoForm::TabControl2Change(int tab) {
  // Shows the panel of the tab, enables the boxes that count for it and plots. A call for the tab
  // already set does nothing, so FormShow sets LastTabIndex to -1 to force a pass.
  if (tab == LastTabIndex) return;
  if (tab >= 1 && tab <= 4 && M().ReflectionType != TReflectionType::Reflection) {
    platform::ShowWarning("semblance, unnormalized corr. and const.velocity moveaout only availabe for the "
                          "adaption of reflections");
    // The signals are blocked, as setting the tab back would call this method again from within.
    // The work goes on here with tab 0, unless that was the tab before, since then everything is
    // already in place.
    const QSignalBlocker block(TabControl2);
    TabControl2->setCurrentIndex(0);
    tab = 0;
    if (LastTabIndex == 0) return;
  }
  LastTabIndex = tab;
  AdaptationPanel->setVisible(tab == 0);
  SemblancePanel->setVisible(tab >= 1 && tab <= 4);
  TwoDModelPanel->setVisible(tab == 5);
  // The trace step counts for the constant-velocity panels only, and the time window and palettes
  // for semblance and correlation.
  TraceIncrementEdit->setEnabled(tab == 3);
  TimeWindowEdit->setEnabled(tab == 1 || tab == 2);
  SemblancePredefinedPalettes->setEnabled(tab == 1 || tab == 2);
  const bool checked = SemblanceButton->isChecked() || CorrelationButton->isChecked() ||
                       CVMoveoutButton->isChecked() || CVStackButton->isChecked();
  static const char* const kInfo[6] = {
      "change interactively the velocity model on the left hand side",
      "start the semblance analysis for the entered parameters and then choose the wanted velocities within the "
      "semblance window",
      "start the correlation analysis for the entered parameters and then choose the wanted velocities within the "
      "semblance window",
      "start the constant velocity panels analysis for the entered parameters and then choose the wanted "
      "velocities within the CV-window",
      "start the constant velocity stack analysis for the entered parameters and then choose the wanted "
      "velocities within the CV-window",
      "create/load a 2D-velocity model"};
  static const int kHelp[6] = {0, 20100, 20200, 20205, 20205, 20210};
  if (tab > 0) SetHelpContext(this, kHelp[tab]);
  // The 2D raster is drawn into the same image and slot as a spectrum, so no spectrum may be
  // marked while this tab is shown.
  if (tab == 5)
    for (QCheckBox* b : {SemblanceButton, CorrelationButton, CVMoveoutButton, CVStackButton}) b->setChecked(false);
  WorkingInfo->setText(tab == 0 && checked ? "change interactively the velocity model on the left hand side or "
                                             "choose the wanted velocities within the semblance window"
                                           : kInfo[tab]);
  // The tab's panel is laid out first: the images take the room it leaves.
  if (layout()) layout()->activate();
  ArrangeImages();
  Replot();
}

// Takes over the type and fits everything that depends on it: rotation of the plot, panels, labels
// and velocity kind. It is called by the user's click and by FormShow for a stored type.
void TKorNmoForm::ReflectionTypeGroupBoxClick() {
  const int type = ReflectionTypeGroupBox->checkedId();
  M().ReflectionType = static_cast<TReflectionType>(std::clamp(type, 0, 2));
  // setChecked emits no clicked, so what the button's own handler would do, clearing the switch
  // and hiding the dip row, is done here.
  if (type != 0 && DipCorrectButton->isChecked()) {
    DipCorrectButton->setChecked(false);
    M().DipCorrection = false;
    DipAngles->hide();
  }
  ModelPositionLabel->setText("model pos.");
  ShotPositionLabel->setText("shot pos.");
  if (type == 2) {
    // VSP data is drawn turned by 90 degrees. The plot settings are shared, so the other types
    // have to switch the rotation off again.
    PlotSettings.Rotate90Degree = true;
    // For a loaded VSP ensemble the model reaches down to the end of the profile. The text has to
    // be set before ReadAnalysisControls below, which takes it over.
    if (EnsembleLoaded()) MaxDepthEdit->setText(platform::AnsiToQString(platform::FormatGeneral(ProfileRange.ProfileEnd, 7)));
    VelocityMean->setChecked(true);
    VSPPanel->show();
    RefractionPanel->hide();
    ReflectionPanel->hide();
    ShotPositionLabel->setText("shot offset");
    ModelPositionLabel->setText("rec. offset");
  } else {
    PlotSettings.Rotate90Degree = false;
    VSPPanel->hide();
    RefractionPanel->setVisible(type == 1);
    ReflectionPanel->setVisible(type == 0);
  }
  SemblanceHeterCorr->setEnabled(type == 0);
  ReadAnalysisControls();
  Reset1Click();
}

// ---------------------------------------------------------------- loading

bool TKorNmoForm::RunOpenDialog(const char* name, const std::string& folder, const std::string& filter,
                                bool multiple) {
  // The result is left in DialogFiles and DialogFilterIndex. True comes back only with at least
  // one file, so callers may use DialogFiles[0] without asking; after a cancel the list is empty.
  DialogFiles.clear();
  const int result = platform::Dialogs::RunModal(name, [&] {
    QFileDialog dialog(this, "open", platform::PathToQString(folder));
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) DialogFiles.push_back(platform::QStringToPath(f));
    // Counts from 1, as the file kinds do. A filter that is not found gives -1 + 1 = 0, and the
    // callers clamp that to 1.
    DialogFilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !DialogFiles.empty();
}

// All load items end here, and the sender decides the way: travel times alone, a recent file, the
// second line, or an ensemble with or without travel times. Except for a reset or travel times,
// each way ends in CommonTail, also after a cancel, so the window shows the state that is left.
void TKorNmoForm::LoadDataClick(QAction* sender) {
  // A load lets events through while it reads and filters: a second one is
  // refused until it has ended.
  if (platform::WindowRunInProgress(this)) return;
  const platform::TWindowRunGuard run(this);
  if (M().ReflectionType == TReflectionType::Vsp) PlotSettings.Rotate90Degree = true;
  if (!Header.ManualPlotRange) {
    // A new plot shows the whole section: nothing to scroll.
    HorScrollBar2->setMaximum(0);
    VerScrollBar2->setMaximum(0);
  }
  if (sender == Reset1) {
    Replot();
    return;
  }
  if (sender == loadtraveltimes1) {
    LoadTravelTimesAlone();
    return;
  }
  const bool recent =
      std::find(RecentFileItems.begin(), RecentFileItems.end(), sender) != RecentFileItems.end();
  if (recent) {
    // The items made by UpdateRecentFileItems begin with the mark &, a digit and a blank; from "&1
    // name" the first three characters are cut. This fits the numbers 1 to 9.
    const std::string path = platform::QStringToAnsi(sender->text()).substr(3);
    // A recent file may lie in another project, so the project directory follows the file. The
    // subfolders are made if needed, since the dialogs and the model files of this window use
    // them.
    Settings.ProjectDirectory = ProjectDirectoryOfRecentFile(path, Settings.ProjectDirectory);
    for (const char* f : {"ROHDATA", "PROCDATA", "LINEDATA", "ASCII"})
      platform::CreateDirectories(platform::JoinPath(Settings.ProjectDirectory, f));
    Header.DataFileNames[8] = path;
    ProjectTree.DataFileBaseName = DataFileBaseNameOf(path);
    bool failed = false;
    CheckPlotParameters(failed, Header.DataFileNames[8], 8);
    if (!failed) {
      PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
      ArrangeImages();
      PlotEnsemble();
      PrepareNewEnsemble();
    }
    CommonTail(false);
    return;
  }
  const bool secondLine = sender == rohdata2 || sender == procdata2 || sender == procdatafilter2;
  const bool withPicks = sender == rohdata3 || sender == procdata3 || sender == procdatafilter3;
  const bool raw = sender == rohdata1 || sender == rohdata2 || sender == rohdata3;
  const bool filtered = sender == procdatafilter1 || sender == procdatafilter2 || sender == procdatafilter3;
  // The slot is at the same time the window number: 9 for the second line, 8 for the ensemble.
  const int slot = secondLine ? 9 : 8;
  Header.ManualPlotRange = false;
  std::string filter = raw ? kRawFilter : kProcFilter;
  if (filtered) {
    const auto answer =
        platform::Dialogs::InputQuery("name filter", "enter individual name filter", Settings.FileNameFilter);
    if (answer && !answer->empty()) {
      Settings.FileNameFilter = *answer;
      // The typed pattern gets a caption in front, because RunOpenDialog expects pairs of caption
      // and pattern.
      filter = "procdata - filter |" + *answer;
    }
  }
  // The slot is emptied before the dialog opens. After a cancel or a failed check it stays empty,
  // and for slot 8 this means that no ensemble is loaded.
  Header.DataFileNames[static_cast<std::size_t>(slot)].clear();
  // The project's folders by their own (upper-case) names: a file system
  // that tells case apart has no "rohdata".
  const std::string folder = platform::JoinPath(Settings.ProjectDirectory, raw ? "ROHDATA" : "PROCDATA");
  if (!RunOpenDialog("VelocityAnalysisOpenDialog", folder, filter)) {
    CommonTail(true);
    return;
  }
  const std::string file = DialogFiles[0];
  Header.DataFileNames[static_cast<std::size_t>(slot)] = file;
  ProjectTree.DataFileBaseName = DataFileBaseNameOf(file);
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[static_cast<std::size_t>(slot)], slot);
  if (failed) {
    Header.DataFileNames[static_cast<std::size_t>(slot)].clear();
    CommonTail(true);
    return;
  }
  if (secondLine) {
    // The layout changes only when the second line appears; another file in its place keeps the
    // room it has.
    if (!(SecondLineLoaded && PlotSettings.ShowSecondLine)) {
      SecondLineLoaded = true;
      PlotSettings.ShowSecondLine = true;
      ArrangeImages();
    }
    // The base name was set to the second line's file above. Model files are named after the
    // ensemble, so its name is put back.
    if (EnsembleLoaded()) ProjectTree.DataFileBaseName = DataFileBaseNameOf(Header.DataFileNames[8]);
    PlotEnsemble();
    CommonTail(true);
    return;
  }
  // Picks of the former ensemble would not fit the new traces, so they go before new ones may be
  // read.
  ClearPickSet(AnalysisPicks, AnalysisPickCount);
  if (withPicks &&
      RunOpenDialog("VelocityAnalysisPickDialog", platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"), kPickFilter)) {
    // The travel times that go with the data, as they are in their file.
    bool error = false;
    ReadPickFile(AnalysisPickCount, AnalysisPicks, error, DialogFiles[0], true, false, false,
                 std::clamp(DialogFilterIndex, 1, 4), false);
    if (error) ClearPickSet(AnalysisPicks, AnalysisPickCount);
  }
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  ArrangeImages();
  PlotEnsemble();
  // Takes the plot settings as they are with the new file. Otherwise the next Replot would restore
  // those of the file before it.
  SavePlotSettings();
  UpdateRecentFiles(Header.DataFileNames[8]);
  UpdateRecentFileItems();
  // Asked only when the ensemble does not come from the sorted list, which is when the next button
  // is off. A yes writes the distance 0 into the file's own header record, so the question does
  // not come again for this file.
  if (!NextCMP->isEnabled() && Header.SRDistance != 0 &&
      platform::MessageDlg("S/R-distance (= lateral offset) <> 0 - do you wish to set to zero?",
                           platform::TMsgDlgType::Warning, platform::mbYesNo) == platform::mrYes) {
    Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[8]);
    Header.SRDistance = 0;
    Header.OutputParameterFileName = Header.ParameterFileName;
    WriteFileHeaderRecord(false);
  }
  PrepareNewEnsemble();
  CommonTail(true);
}

// The common end of the load ways: controls read, curves drawn, full range remembered as in
// Replot. dataItem says that the call comes from a data item of the menu and not from a recent
// file or travel times.
void TKorNmoForm::CommonTail(bool dataItem) {
  ReadAnalysisControls();
  if (M().ReflectionType == TReflectionType::Vsp && dataItem && EnsembleLoaded())
  {
    // The corridor starts as wide as the whole record: 1000 samples of 0.5 give 500. The redraw
    // below reads the box again and so takes the number over.
    WriteBox(CorridorWidthEdit, Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
    if (CorridorStackUpgoingFilter->isChecked()) FilterUpgoingWaves();
  }
  RedrawWithoutStackViews();
  if (!Header.ManualPlotRange && EnsembleLoaded()) {
    DataTimeStart = DisplayWindows.PlotYMin[8];
    DataTimeEnd = DisplayWindows.PlotYMax[8];
    DataDistanceStart = DisplayWindows.PlotXMin[8];
    DataDistanceEnd = DisplayWindows.PlotXMax[8];
  }
}

// Reads and sorts the picks. A read error clears the whole set, so no half-read picks remain. The
// result is true only if there is at least one pick, which the callers need before they ask for
// extents.
bool TKorNmoForm::ReadTravelTimes(const std::string& file, std::int32_t kind) {
  bool error = false;
  ReadPickFile(AnalysisPickCount, AnalysisPicks, error, file, true, false, false, kind, false);
  if (error) {
    ClearPickSet(AnalysisPicks, AnalysisPickCount);
    return false;
  }
  if (SortTravelTimesByDistance->isChecked())
    SortPicksByDistance(AnalysisPickCount, AnalysisPicks);
  else
    SortPicksByTraceNumber(true, AnalysisPickCount, AnalysisPicks);
  VSPDirectInversion->setEnabled(AnalysisPickCount > 0);
  return AnalysisPickCount > 0;
}

void TKorNmoForm::LoadTravelTimesAlone() {
  // Without a name in slot 8 the other methods draw the picks by themselves. The name goes before
  // the dialog, so a cancel leaves the window without an ensemble.
  Header.DataFileNames[8].clear();
  // Positions typed for the former VSP data would otherwise go before those of the new picks.
  M().TypedVspShotPosition.reset();
  M().TypedVspCrossStart.reset();
  // The stack views are computed from traces, and there are none now. The marks are cleared so
  // that ArrangeImages gives them no room.
  for (QAction* a : {NMOcorrectedfile1, StackTrace, stacktracesAdjacentCMPS}) a->setChecked(false);
  ClearPickSet(AnalysisPicks, AnalysisPickCount);
  if (RunOpenDialog("VelocityAnalysisPickDialog", platform::JoinPath(Settings.ProjectDirectory, "LINEDATA"),
                    kPickFilter)) {
    ProjectTree.DataFileBaseName = DataFileBaseNameOf(DialogFiles[0]);
    const std::int32_t kind = std::clamp(DialogFilterIndex, 1, 4);
    const bool tomo = kind == 3 || kind == 4;
    const bool read = ReadTravelTimes(DialogFiles[0], kind);
    if (read && tomo) {
      // Tomography files carry no time unit: the user says which.
      auto* q = new TInputQueryForm(this);
      q->ModellingDataPicksTimeDimension->show();
      q->RadioModellingDataPicksTimeDimension->button(1)->setText("ns");
      bool ns = false;
      platform::RunOwnedModal(q, [q] { return q->ShowModal(); },
                              [q, &ns] { ns = q->RadioModellingDataPicksTimeDimension->checkedId() == 1; });
      // The unit goes into the picks' own header, from which the time dimension of the plot is
      // taken further down. Milliseconds are taken unless the user chose ns.
      StoreShortString(AnalysisPicks.LineGraphHeader.TimeDimension, 20, ns ? "ns" : "ms");
    }
    if (read && M().ReflectionType == TReflectionType::Vsp) NormalizeVspPickGeometry(AnalysisPicks, AnalysisPickCount);
    // Comes after the VSP geometry has been normalized, since the distances are derived from the
    // receivers.
    if (read && tomo)
      SetPickDistancesFromReceivers(AnalysisPicks, AnalysisPickCount, M().ReflectionType == TReflectionType::Vsp);
    if (read) {
      float xmin = 0, xmax = 0, tmin = 0, tmax = 0, amin = 0, amax = 0, shot = 0;
      GetPickSetExtent(AnalysisPickCount, AnalysisPicks, xmin, xmax, tmin, tmax, amin, amax, shot);
      Header.ShotPosition = shot;
      M().AnalysisShotPosition = shot;
      auto& d = DisplayWindows;
      // The picks get a margin of 5 percent at both sides: distances from 0 to 100 are plotted
      // from -5 to 105. The time axis starts at 0 and goes on by 40 percent of the span, so times
      // from 20 to 120 reach down to 160.
      d.PlotXMin[8] = xmin - 0.05f * (xmax - xmin);
      d.PlotXMax[8] = xmax + 0.05f * (xmax - xmin);
      d.PlotYMin[8] = 0;
      d.PlotYMax[8] = tmax + 0.4f * (tmax - tmin);
      d.PlotXRange[8] = d.PlotXMax[8] - d.PlotXMin[8];
      d.PlotYRange[8] = d.PlotYMax[8] - d.PlotYMin[8];
      // Reset1Click takes the time range from here while there is no ensemble.
      DataTimeStart = 0;
      DataTimeEnd = d.PlotYMax[8];
      // A header made up for the plot: 512 samples down to the latest pick.
      Header.SamplesPerTrace = 512;
      // A latest pick at 256 gives an increment of 0.5.
      Header.TimeIncrement = tmax / 512;
      Header.StartTime = tmin;
      Header.TimeDimension = PickSetTimeDimension(AnalysisPicks.LineGraphHeader);
      Header.DistanceDimension = PickSetDistanceDimension(AnalysisPicks.LineGraphHeader);
      SetDefaultXAxisName();
      SetDefaultYAxisName();
    }
  }
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  ArrangeImages();
  PlotEnsemble();
  if (AnalysisPickCount > 0) PlotTravelTimesWithoutData();
  // The shot position has been taken from the picks, so the boxes have to show it before
  // CommonTail reads them.
  WriteAnalysisControls();
  CommonTail(false);
}

// Does for picks alone what the plot of a file does for an ensemble: it sets the range and scale
// of window 8, clears the image and draws axes and picks. The scale is also what the read-out and
// the curves of this window use.
void TKorNmoForm::PlotTravelTimesWithoutData() {
  auto& d = DisplayWindows;
  const int w = DataImage1.Width(), h = DataImage1.Height();
  const int width = w - d.AxisMarginLeft - d.AxisMarginRight, height = h - d.AxisMarginTop - d.AxisMarginBottom;
  // A range of 0, as with picks at a single distance, or margins larger than the image would give
  // no usable scale, so nothing is drawn.
  if (width <= 0 || height <= 0 || d.PlotXRange[8] <= 0 || d.PlotYRange[8] <= 0) return;
  const bool rotated = PlotSettings.Rotate90Degree;
  d.WindowDistanceStart[8] = d.PlotXMin[8];
  d.WindowDistanceEnd[8] = d.PlotXMax[8];
  d.WindowTimeStart[8] = d.PlotYMin[8];
  d.WindowTimeEnd[8] = d.PlotYMax[8];
  // Data units per pixel: 200 units on 400 pixels give 0.5. In the rotated view the distance runs
  // down the image, so it is divided by the height and the time by the width.
  d.WindowXPerPixel[8] = d.PlotXRange[8] / (rotated ? height : width);
  d.WindowYPerPixel[8] = d.PlotYRange[8] / (rotated ? width : height);
  TCanvas& c = DataImage1.Canvas();
  c.Brush = TBrush{};
  c.FillRect(TRect{0, 0, w, h});
  int hb = 0, vb = 0;
  float xTick = 0, yTick = 0;
  // The two calls draw the distance and the time axis; the rotation flag goes in opposite sense to
  // them, so the axes change places in the rotated view.
  DrawPlotAxes(d.AxisMarginLeft, d.AxisMarginTop, width, height, false, hb, vb, c, Header.XAxisName, false, true, 1,
               !rotated, -1, xTick, d.WindowXPerPixel[8], d.PlotXMax[8], d.PlotXMin[8]);
  DrawPlotAxes(d.AxisMarginLeft, d.AxisMarginTop, width, height, false, hb, vb, c, Header.YAxisName, false, true, 1,
               rotated, 1, yTick, d.WindowYPerPixel[8], d.PlotYMax[8], d.PlotYMin[8]);
  TImage work(w, h);
  PlotPicksIntoImage(DataImage1, work, 8, AnalysisPickCount, AnalysisPicks, 1, AnalysisPickCount, TPickDrawOptions{});
  // Kept without model curves, as PlotEnsemble does, so that the curves can be drawn again without
  // repeating this plot.
  CopyImageToImage(DataImage1, DataImage1Work, SRCCOPY);
  DataImage1.Repaint();
}

// Sets the defaults for an ensemble that has just been read and finds a model for it. It expects
// slot 8, the header and DataFileBaseName to belong to the new ensemble already.
void TKorNmoForm::PrepareNewEnsemble() {
  auto& m = M();
  SetNewEnsembleDefaults();
  const std::string own = platform::JoinPath(RohdataFolder(), ProjectTree.DataFileBaseName + ".VEL");
  bool load = false;
  // The first ensemble takes the model name that goes with it without a question, whether or not
  // the file exists. Later the user is asked, and only if such a file exists; after a no the
  // present model stays for the new ensemble.
  if (m.VelocityModelFileName.empty()) {
    m.VelocityModelFileName = own;
    load = true;
  } else if (platform::FileExists(own) && platform::MessageDlg("do you wish to load the corresponding model file",
                                                               platform::TMsgDlgType::Confirmation,
                                                               platform::mbYesNo) == platform::mrYes) {
    m.VelocityModelFileName = own;
    load = true;
  }
  // A model without nodes cannot be drawn or edited, so it is loaded or built even when the user
  // did not ask for one.
  if (load || m.ModelNodeCount == 0) {
    ResetOrLoadModel(true, m.ReflectionType == TReflectionType::Vsp ? ProfileRange.ProfileEnd : -1);
    WriteAnalysisControls();
    RedrawAnalysis(Images(), Views(), true);
  }
  // A spectrum on show was computed from the former ensemble, so its marks are cleared.
  for (QCheckBox* b : {SemblanceButton, CorrelationButton, CVMoveoutButton, CVStackButton}) b->setChecked(false);
  WriteAnalysisControls();
}

void TKorNmoForm::NextCMPClick(bool forward) {
  auto& d = AnalysisDrawing;
  const auto count = static_cast<std::int32_t>(d.EnsembleNames.size());
  // Stops at both ends: of 3 ensembles, number 3 has no next and number 1 none before it. An empty
  // list stops here too.
  if (forward ? d.CurrentEnsembleIndex >= count : d.CurrentEnsembleIndex <= 1) return;
  d.CurrentEnsembleIndex += forward ? 1 : -1;
  const std::string& name = d.EnsembleNames[static_cast<std::size_t>(d.CurrentEnsembleIndex - 1)];
  ProjectTree.DataFileBaseName = name;
  Header.DataFileNames[8] = platform::JoinPath(RohdataFolder(), name + ".DAT");
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[8], 8);
  if (failed) return;
  // The model file has the name of the ensemble and lies beside it in ROHDATA. It is set before
  // PrepareNewEnsemble, which loads or keeps the model.
  M().VelocityModelFileName = platform::JoinPath(RohdataFolder(), name + ".VEL");
  PrepareNewEnsemble();
  Reset1Click();
}

// Makes the items at the end of the File menu anew from the list of recent files. It is called
// when the window opens and after each ensemble loaded from the load menus.
void TKorNmoForm::UpdateRecentFileItems() {
  for (QAction* a : RecentFileItems) {
    FileMenu->removeAction(a);
    a->deleteLater();
  }
  RecentFileItems.clear();
  for (std::size_t i = 0; i < RecentVelocityAnalysisFiles.size(); ++i) {
    const std::string& name = RecentVelocityAnalysisFiles[i];
    // An empty entry gets no item, but the others keep the number of their place: with entries 1
    // and 3 filled, the menu shows 1 and 3.
    if (name.empty()) continue;
    // LoadDataClick reads the path back out of this text by cutting its first three characters, so
    // the form of the text must not change without that place.
    QAction* a = FileMenu->addAction(platform::AnsiToQString("&" + std::to_string(i + 1) + " " + name));
    a->setObjectName(QString("RecentFile%1").arg(i + 1));
    connect(a, &QAction::triggered, this, [this, a] { LoadDataClick(a); });
    RecentFileItems.push_back(a);
  }
}
