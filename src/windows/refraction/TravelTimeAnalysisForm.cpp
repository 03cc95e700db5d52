/*
 * Builds the travel-time window and passes what the user does to the refraction routines, which
 * work on one global state, TravelTimeAnalysis. The controls are the source of the options:
 * SyncOptions copies them into the state before each Replot, while ReadCombineEdits and
 * ShowCombineEdits carry the layer and shot numbers in both directions. Four tools (assign,
 * change, combine, velocity line) exclude each other, and their click methods keep menu item,
 * button, panel and help page in step. Mouse events go from the plot view to the routines, and the
 * readouts are shown afterwards. The global state holds callbacks into the window, so closing it
 * must release them.
 */
#include "windows/refraction/TravelTimeAnalysisForm.h"

#include "base/NumberText.h"
#include "datafile/FileNameRoutines.h"
#include "graphics/WindowRoutines.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/SystemPrinter.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "graphics/PlotOptionsState.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "refraction/TravelTimeCombine.h"
#include "refraction/TravelTimeEditing.h"
#include "refraction/TravelTimePlotting.h"
#include "refraction/TravelTimeSets.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Captions and patterns alternate between the bars. The position of an entry, counted from 1, is
// the filter index handed to the reading routines and to Folder, so entries cannot be reordered on
// their own: here 1 is pick data, 2 the two-column text and 3 the 3D coordinates.
const char* const kPickFilter = "pick data (*.PCK,*.TRV)|*.PCK;*.TRV|ASCII-2Colums (*.*)|*.*|"
                                "ASCII-3D-coordinates (*.*)|*.*";
// Five entries, of which 2 to 5 are text formats; RunOpenDialog recognises this list by its text
// and then passes 5 as the last ASCII index to Folder. A new entry changes that number as well.
const char* const kLoadFilter = "pick data (*.PCK,*.TRV)|*.PCK;*.TRV|ASCII-2Colums (*.*)|*.*|"
                                "Tomo-3D-coordinates (*.*)|*.*|Tomo-2D-coordinates (*.*)|*.*|"
                                "Shot-Rec.Matrix (*.*)|*.*";

template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// Makes the action checkable before checking it, as a checked state only counts on a checkable
// action. The start state is set before any handler is connected.
QAction* Item(QMenu* menu, const char* name, const char* caption, bool checkable = false, bool checked = false) {
  QAction* a = Named(menu->addAction(caption), name);
  a->setCheckable(checkable);
  a->setChecked(checked);
  return a;
}

// A checkable button is flipped by Qt before clicked is emitted; the tool methods rely on that
// when they are called from a button.
QToolButton* Tool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, bool checkable) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

// The start value is set before toggled is connected, so it reaches the options only through a
// later SyncOptions.
QCheckBox* Check(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, bool checked = false) {
  auto* b = Named(new QCheckBox(caption, parent), name);
  b->setChecked(checked);
  row->addWidget(b);
  return b;
}

QPushButton* Button(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QPushButton(caption, parent), name);
  row->addWidget(b);
  return b;
}

// Picks the project's subfolder by file type. Index 1 gives LINEDATA and 2 up to lastAscii give
// ASCII: index 4 leads to ASCII with lastAscii 5, but to LINEDATA with lastAscii 3.
std::string Folder(std::int32_t filterIndex, std::int32_t lastAscii) {
  const bool ascii = filterIndex >= 2 && filterIndex <= lastAscii;
  return platform::JoinPath(Settings.ProjectDirectory, ascii ? "ASCII" : "LINEDATA") + "/";
}

// The state is global and outlives the window, so whatever must not carry over to the next window
// has to be reset explicitly.
TTravelTimeAnalysisState& A() { return TravelTimeAnalysis; }

} // namespace

// Resets the global state, builds menus, tool rows, panels and the plot, and connects the handlers
// last. Controls thus get their start values without setting off handlers that would use controls
// not yet made.
TTravelTimeAnalysisForm::TTravelTimeAnalysisForm(QWidget* parent)
    : TLanguageMenuForm("TravelTimeAnalysisForm", "traveltime analysis", lmTravelTime, parent) {
  ClearTravelTimeSets();
  A().Options = TTravelTimeOptions{};
  A().Gesture = TTravelTimeGesture{};
  A().LayerNumber = A().ForwardShotNumber = A().ReverseShotNumber = 0;
  // Lets the refraction routines ask for a redraw without knowing the window. The callback
  // captures this, so FormClose and the destructor empty it.
  A().Replot = [this] { Replot(); };

  QMenu* file = MainMenu->addMenu("&File");
  file->menuAction()->setObjectName("File1");
  loadtraveltimes1 = Item(file, "loadtraveltimes1", "&load traveltimes");
  addtraveltimes1 = Item(file, "addtraveltimes1", "&add traveltimes");
  loadsecondtraveltimes1 = Item(file, "loadsecondtraveltimes1", "load second traveltimes");
  savetraveltimes1 = Item(file, "savetraveltimes1", "&save traveltimes");
  resettraveltimes1 = Item(file, "resettraveltimes1", "&reset traveltimes");
  ProjectDir1 = Item(file, "ProjectDir1", "project directory");
  printer1 = Item(file, "printer1", "printersetup");
  exit1 = Item(file, "exit1", "exit");
  QMenu* edit = EditMenu = MainMenu->addMenu("&Edit");
  edit->menuAction()->setObjectName("Edit1");
  Undo1 = Item(edit, "Undo1", "&Undo");
  Assign1 = Item(edit, "Assign1", "&Assign", true);
  Change1 = Item(edit, "Change1", "c&hange", true);
  Velocityadaptation1 = Item(edit, "Velocityadaptation1", "&Velocity adaptation", true);
  combine1 = Item(edit, "combine1", "&combine total forward/reverse curve", true);
  QMenu* view = ViewMenu = MainMenu->addMenu("&View");
  view->menuAction()->setObjectName("View1");
  showtraveltimepoints1 = Item(view, "showtraveltimepoints1", "show traveltimepoints", true, true);
  showtraveltimelines1 = Item(view, "showtraveltimelines1", "show traveltimelines", true, true);
  shotnumber1 = Item(view, "shotnumber1", "shot &number", true);
  secondtraveltimes1 = Item(view, "secondtraveltimes1", "&second traveltimes", true);
  // Kept in a member because BuildCheckControls adds its items to this menu further down.
  InterpretationMenu = MainMenu->addMenu("&Interpretation");
  InterpretationMenu->menuAction()->setObjectName("Interpretation1");
  QMenu* options = MainMenu->addMenu("&Options");
  options->menuAction()->setObjectName("Options2");
  Options1 = Item(options, "Options1", "plot &options");
  Textfont1 = Item(options, "Textfont1", "text font");
  Numberfont1 = Item(options, "Numberfont1", "number font");
  SymbolFont1 = Item(options, "SymbolFont1", "symbol font");
  GlobalSettings1 = Item(options, "GlobalSettings1", "global settings");
  QMenu* help = MainMenu->addMenu("&Help");
  help->menuAction()->setObjectName("Help1");
  content1 = Item(help, "content1", "&content");
  AboutItem = Item(help, "About", "about");

  // The cast is unchecked: the base form has to supply a QVBoxLayout.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  auto* panel1 = Named(new QWidget(this), "Panel1");
  auto* top = new QHBoxLayout(panel1);
  top->setContentsMargins(2, 2, 2, 2);
  auto* panel2 = Named(new QWidget(panel1), "Panel2");
  auto* tools = new QVBoxLayout(panel2);
  tools->setContentsMargins(0, 0, 0, 0);
  auto* row1 = new QHBoxLayout;
  auto* row2 = new QHBoxLayout;
  tools->addLayout(row1);
  tools->addLayout(row2);
  LoadButton = Tool(panel2, row1, "LoadButton", "load", false);
  AddButton = Tool(panel2, row1, "AddButton", "add", false);
  SaveButton = Tool(panel2, row1, "SaveButton", "save", false);
  ResetButton = Tool(panel2, row1, "ResetButton", "reset", false);
  FileNameEdit = Named(new QLineEdit(panel2), "FileNameEdit");
  row1->addWidget(FileNameEdit);
  SpeedAssign = Tool(panel2, row1, "SpeedAssign", "assign", true);
  SpeedChange = Tool(panel2, row1, "SpeedChange", "change", true);
  SpeedCombine = Tool(panel2, row1, "SpeedCombine", "combine", true);
  Line2PointsAdaptation = Tool(panel2, row1, "Line2PointsAdaptation", "v-line", true);
  ResetPlotButton = Tool(panel2, row1, "ResetPlotButton", "&Reset", false);
  ManualZoomButton = Tool(panel2, row1, "ManualZoomButton", "&ManualZoom", true);
  row2->addWidget(new QLabel("layer:", panel2));
  LayerNumberEdit = Named(new QSpinBox(panel2), "LayerNumberEdit");
  // Widens the default range of 0 to 99, which would clamp the layer number when ShowCombineEdits
  // writes it.
  LayerNumberEdit->setRange(INT_MIN, INT_MAX);
  row2->addWidget(LayerNumberEdit);
  row2->addWidget(new QLabel("highlighted shot", panel2));
  ViewShotNumberInBold = Named(new QSpinBox(panel2), "ViewShotNumberInBold");
  ViewShotNumberInBold->setRange(0, INT_MAX);
  row2->addWidget(ViewShotNumberInBold);
  ViewShotNumberReset = Tool(panel2, row2, "ViewShotNumberReset", "0", false);
  PickUseLayerShowColorsBox = Check(panel2, row2, "PickUseLayerShowColorsBox", "colored");
  RemoveCompleteShot = Check(panel2, row2, "RemoveCompleteShot", "remove whole shot");
  // The two radio buttons share panel2 with other controls; the group limits the exclusion to this
  // pair and gives one signal for both.
  SetRemoveGroup = new QButtonGroup(panel2);
  SetRemoveSet = Named(new QRadioButton("set", panel2), "SetRemoveSet");
  SetRemoveRemove = Named(new QRadioButton("remove", panel2), "SetRemoveRemove");
  SetRemoveGroup->addButton(SetRemoveSet, 0);
  SetRemoveGroup->addButton(SetRemoveRemove, 1);
  SetRemoveSet->setChecked(true);
  row2->addWidget(SetRemoveSet);
  row2->addWidget(SetRemoveRemove);
  row2->addStretch();
  top->addWidget(panel2, 1);
  ShowCoordinates = Named(new QListWidget(panel1), "ShowCoordinates");
  // Creates one row per readout. ShowReadouts later rewrites rows 0 to 3 without checking that
  // they exist.
  for (const std::string& line : A().Readouts) ShowCoordinates->addItem(QString::fromStdString(line));
  ShowCoordinates->setFixedSize(130, 76);
  top->addWidget(ShowCoordinates);
  layout->addWidget(panel1);

  auto* panels = new QHBoxLayout;
  AssignPanel = Named(new QGroupBox("assign picks", this), "AssignPanel");
  // The panels' rows wrap, so that showing one keeps the window's width.
  auto* ar = new platform::TWrappingRowLayout(AssignPanel);
  ForwardTimes = Check(AssignPanel, ar, "ForwardTimes", "forward", true);
  ReverseTimes = Check(AssignPanel, ar, "ReverseTimes", "reverse", true);
  KeepLastShotBox = Check(AssignPanel, ar, "KeepLastShotBox", "keep last shot");
  KeepAssignedPickBox = Check(AssignPanel, ar, "KeepAssignedPickBox", "keep assigned picks");
  AutoInterpolation = Check(AssignPanel, ar, "AutoInterpolation", "autom.interpolation");
  AssignInterpolate = Button(AssignPanel, ar, "AssignInterpolate", "interpolate");
  AssignAllTheRest = Button(AssignPanel, ar, "AssignAllTheRest", "all unassigned");
  AssignChangeLayerNumber = Button(AssignPanel, ar, "AssignChangeLayerNumber", "change layer nr.");
  AssignReset = Button(AssignPanel, ar, "AssignReset", "reset");
  AssignResetAll = Check(AssignPanel, ar, "AssignResetAll", "all", true);
  panels->addWidget(AssignPanel);
  CombinePanel = Named(new QGroupBox("combine picks", this), "CombinePanel");
  auto* cr = new platform::TWrappingRowLayout(CombinePanel);
  cr->addWidget(new QLabel("forward shot:", CombinePanel));
  ForwardShotNoEdit = Named(new QLineEdit("0", CombinePanel), "ForwardShotNoEdit");
  cr->addWidget(ForwardShotNoEdit);
  cr->addWidget(new QLabel("reverse shot:", CombinePanel));
  ReverseShotNoEdit = Named(new QLineEdit("0", CombinePanel), "ReverseShotNoEdit");
  cr->addWidget(ReverseShotNoEdit);
  AutoManualCombine = new QButtonGroup(CombinePanel);
  AutoCombineItem = Named(new QRadioButton("auto combine", CombinePanel), "AutoCombineItem");
  ManualCombineItem = Named(new QRadioButton("manual combine", CombinePanel), "ManualCombineItem");
  AutoManualCombine->addButton(AutoCombineItem, 0);
  AutoManualCombine->addButton(ManualCombineItem, 1);
  AutoCombineItem->setChecked(true);
  cr->addWidget(AutoCombineItem);
  cr->addWidget(ManualCombineItem);
  GenerateCombinePicks = Button(CombinePanel, cr, "GenerateCombinePicks", "generate");
  MedianFitCheck = Check(CombinePanel, cr, "MedianFitCheck", "median");
  GetAllCombinePicks = Button(CombinePanel, cr, "GetAllCombinePicks", "get all");
  ShowOriginalData = Check(CombinePanel, cr, "ShowOriginalData", "show original");
  BalanceCombinePicks = Button(CombinePanel, cr, "BalanceCombinePicks", "balance");
  SaveCombineButton = Button(CombinePanel, cr, "SaveCombineButton", "save");
  LoadCombineButton = Button(CombinePanel, cr, "LoadCombineButton", "load");
  panels->addWidget(CombinePanel);
  CombinePanelLayer1 = Named(new QGroupBox("combine layer 1", this), "CombinePanelLayer1");
  auto* c1 = new QHBoxLayout(CombinePanelLayer1);
  c1->addWidget(new QLabel("layer 1: direct waves of every shot", CombinePanelLayer1));
  panels->addWidget(CombinePanelLayer1);
  layout->addLayout(panels);
  // These calls append to the same layout, so their order is the order on screen, between the tool
  // panels and the plot. They must also come before ResetToolModes, which uses controls such as
  // MovePanel that this constructor does not create itself.
  BuildCheckControls(layout);
  BuildGeometryControls(layout);
  BuildOutputControls(layout);

  auto* grid = new QGridLayout;
  Image1View = new TImageMouseView(&Image1, this);
  Image1View->setObjectName("Image1");
  // The drawing routines only know Image1; this passes its repaint request on to the widget that
  // shows it.
  Image1.OnRepaint = [this] { Image1View->update(); };
  HorScrollBar1 = Named(new QScrollBar(Qt::Horizontal, this), "HorScrollBar1");
  VerScrollBar1 = Named(new QScrollBar(Qt::Vertical, this), "VerScrollBar1");
  // Nothing can be scrolled until ApplyScrollBars sets the ranges from the plot state.
  HorScrollBar1->setRange(0, 0);
  VerScrollBar1->setRange(0, 0);
  grid->addWidget(Image1View, 0, 0);
  grid->addWidget(VerScrollBar1, 0, 1);
  grid->addWidget(HorScrollBar1, 1, 0);
  // The stretch of 1 gives the spare height to the plot and not to the panels.
  layout->addLayout(grid, 1);

  // Menu and buttons.
  connect(loadtraveltimes1, &QAction::triggered, this, [this] { loadtraveltimes1Click(); });
  connect(LoadButton, &QToolButton::clicked, this, [this] { loadtraveltimes1Click(); });
  connect(addtraveltimes1, &QAction::triggered, this, [this] { addtraveltimes1Click(); });
  connect(AddButton, &QToolButton::clicked, this, [this] { addtraveltimes1Click(); });
  connect(loadsecondtraveltimes1, &QAction::triggered, this, [this] { loadsecondtraveltimes1Click(); });
  connect(savetraveltimes1, &QAction::triggered, this, [this] { savetraveltimes1Click(); });
  connect(SaveButton, &QToolButton::clicked, this, [this] { savetraveltimes1Click(); });
  connect(resettraveltimes1, &QAction::triggered, this, [this] { ResetButtonClick(); });
  connect(ResetButton, &QToolButton::clicked, this, [this] { ResetButtonClick(); });
  connect(exit1, &QAction::triggered, this, [this] { close(); });
  connect(Undo1, &QAction::triggered, this, [this] { Undo1Click(); });
  connect(ProjectDir1, &QAction::triggered, this, [] {
    if (Windows.KorvexWin) Windows.KorvexWin->RunProjectDirectoryDialog();
  });
  connect(AboutItem, &QAction::triggered, this, [] {
    if (Windows.KorvexWin) Windows.KorvexWin->About1Click();
  });
  connect(printer1, &QAction::triggered, this, [] { platform::ShowPrinterSetupDialog(); });
  connect(content1, &QAction::triggered, this, [this] { SetHelpContext(this, 100); });
  connect(Options1, &QAction::triggered, this, [] {
    if (Windows.PlotOptions) Windows.PlotOptions->ShowFor(TPlotOptionsSender::TravelTimeAnalysisForm);
  });
  // The plot options window works for several callers; it reaches this one through the hooks
  // stored under this key. They capture this as well, and the destructor replaces them with empty
  // ones.
  auto& hooks = PlotOptionsCallerHooks(kPlotCallerTravelTime);
  hooks.Reset = [this] { ResetPlotButtonClick(); };
  hooks.Replot = [this] { Replot(); };
  connect(GlobalSettings1, &QAction::triggered, this, [] {
    if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
  });
  // Shared by the three font items. The connections copy this lambda, since the local one ends
  // with the constructor, while the font it gets by reference lives in the global Settings. Text
  // and number fonts change the room the axis labels need, so the margins are computed before the
  // redraw; the symbol font leaves them alone.
  const auto font = [this](platform::TFontValue& value, bool margins) {
    platform::RunFontDialog(this, value);
    if (margins) ComputeAxisMargins(Image1, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
    Replot();
  };
  connect(Textfont1, &QAction::triggered, this, [font] { font(Settings.TextFont, true); });
  connect(Numberfont1, &QAction::triggered, this, [font] { font(Settings.NumberFont, true); });
  connect(SymbolFont1, &QAction::triggered, this, [font] { font(Settings.SymbolFont, false); });
  for (QAction* a : {showtraveltimepoints1, showtraveltimelines1, shotnumber1})
    connect(a, &QAction::toggled, this, [this] { SyncOptions(); });
  // triggered and not toggled: the load and reset methods change this check mark with setChecked,
  // which does not run this handler, and they refresh the plot themselves.
  connect(secondtraveltimes1, &QAction::triggered, this, [this] {
    SyncOptions();
    ResetPlotButtonClick();
  });
  connect(Assign1, &QAction::triggered, this, [this] { Assign1Click(true); });
  connect(SpeedAssign, &QToolButton::clicked, this, [this] { Assign1Click(false); });
  connect(Change1, &QAction::triggered, this, [this] { Change1Click(true); });
  connect(SpeedChange, &QToolButton::clicked, this, [this] { Change1Click(false); });
  connect(combine1, &QAction::triggered, this, [this] { combine1Click(true); });
  connect(SpeedCombine, &QToolButton::clicked, this, [this] { combine1Click(false); });
  connect(Velocityadaptation1, &QAction::triggered, this, [this] { Velocityadaptation1Click(true); });
  connect(Line2PointsAdaptation, &QToolButton::clicked, this, [this] { Velocityadaptation1Click(false); });
  connect(ResetPlotButton, &QToolButton::clicked, this, [this] { ResetPlotButtonClick(); });
  connect(ManualZoomButton, &QToolButton::clicked, this, [this] { ManualZoomButtonClick(); });
  // valueChanged also follows setValue in the code, so ShowCombineEdits blocks it while it writes
  // the number.
  connect(LayerNumberEdit, &QSpinBox::valueChanged, this, [this] { LayerNumberEditChange(); });
  // Setting the click count to 0 drops a half-finished assign gesture, which would otherwise go on
  // with a different shot highlighted.
  connect(ViewShotNumberInBold, &QSpinBox::valueChanged, this, [this] {
    SyncOptions();
    ResetPlotButtonClick();
    A().Gesture.AssignClickCount = 0;
  });
  // Goes through the valueChanged handler above, so the plot is only reset when the number was not
  // 0 already.
  connect(ViewShotNumberReset, &QToolButton::clicked, this, [this] { ViewShotNumberInBold->setValue(0); });
  // One handler is enough because SyncOptions reads every control anew. Only the colours and the
  // original data redraw at once; the other boxes just store their option.
  for (QCheckBox* b : {PickUseLayerShowColorsBox, RemoveCompleteShot, ForwardTimes, ReverseTimes, KeepLastShotBox,
                       KeepAssignedPickBox, ShowOriginalData, MedianFitCheck, AssignResetAll})
    connect(b, &QCheckBox::toggled, this, [this, b] {
      SyncOptions();
      if (b == PickUseLayerShowColorsBox || b == ShowOriginalData) Replot();
    });
  connect(AutoInterpolation, &QCheckBox::toggled, this, [this] {
    SyncOptions();
    A().Gesture.AssignClickCount = 0;
  });
  connect(SetRemoveGroup, &QButtonGroup::idClicked, this, [this] { SyncOptions(); });
  // The edits are read before they are shown again, because ShowCombineEdits writes the stored
  // numbers into the boxes and would replace what was just typed.
  connect(AutoManualCombine, &QButtonGroup::idClicked, this, [this] {
    ReadCombineEdits();
    SyncOptions();
    ShowCombineEdits();
  });
  // textEdited follows typing only and not setText, so ShowCombineEdits can fill the boxes without
  // calling back here.
  for (QLineEdit* e : {ForwardShotNoEdit, ReverseShotNoEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { ReadCombineEdits(); });
  connect(AssignInterpolate, &QPushButton::clicked, this, [] { InterpolateAssignedTravelTimes(); });
  connect(AssignAllTheRest, &QPushButton::clicked, this, [] { AssignAllUnassignedTravelTimes(); });
  // Cancelling or text that is not an integer leaves the picks untouched; only a parsed number
  // reaches ChangeAssignedLayerNumber.
  connect(AssignChangeLayerNumber, &QPushButton::clicked, this, [this] {
    std::string value;
    if (!InputQueryAnsi("new layer number", "enter the new layer number for the actual assigned picks", value))
      return;
    std::int32_t layer = 0;
    if (!platform::ParseInteger(value, layer, true)) {
      platform::ShowError("'" + value + "' is not a valid integer value");
      return;
    }
    ChangeAssignedLayerNumber(layer);
  });
  connect(AssignReset, &QPushButton::clicked, this, [] { ResetAssignedTravelTimes(); });
  // The leading colons select the global function, since inside the class the plain name is the
  // button. The typed shot numbers are read before the call, and the numbers in the state are
  // shown after it.
  connect(GenerateCombinePicks, &QPushButton::clicked, this, [this] {
    ReadCombineEdits();
    ::GenerateCombinePicks();
    ShowCombineEdits();
  });
  connect(GetAllCombinePicks, &QPushButton::clicked, this, [this] {
    ReadCombineEdits();
    ::GetAllCombinePicks();
    ShowCombineEdits();
  });
  connect(BalanceCombinePicks, &QPushButton::clicked, this, [this] {
    ReadCombineEdits();
    ::BalanceCombinePicks();
  });
  connect(SaveCombineButton, &QPushButton::clicked, this, [this] { SaveCombineButtonClick(); });
  connect(LoadCombineButton, &QPushButton::clicked, this, [this] { LoadCombineButtonClick(); });
  // While the slider is dragged nothing is scrolled, as each step would call the scroll routine;
  // sliderReleased then does it once with the final value. Arrow and page clicks do not hold the
  // slider down and take effect at once.
  connect(HorScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
    if (!HorScrollBar1->isSliderDown()) ScrollTravelTimesHorizontally(value);
  });
  connect(HorScrollBar1, &QScrollBar::sliderReleased, this,
          [this] { ScrollTravelTimesHorizontally(HorScrollBar1->value()); });
  connect(VerScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
    if (!VerScrollBar1->isSliderDown()) ScrollTravelTimesVertically(value);
  });
  connect(VerScrollBar1, &QScrollBar::sliderReleased, this,
          [this] { ScrollTravelTimesVertically(VerScrollBar1->value()); });

  // The numbers in the boxes are read first, so the click works with the layer and shots now
  // shown.
  Image1View->OnMouseDown = [this](int x, int y) {
    ReadCombineEdits();
    TravelTimeMouseDown(x, y, Image1, Image1Work);
    ShowReadouts();
  };
  Image1View->OnMouseMove = [this](int x, int y) {
    TravelTimeMouseMove(x, y, Image1, Image1Work);
    ShowReadouts();
  };
  Image1View->OnMouseUp = [this](int x, int y) {
    // The mode is noted before the call because the routine gets the shared state and may change
    // it. After a zoom the button goes up, so each press of it serves one zoom, and the scroll
    // bars are set to the new section.
    const bool zoom = A().Options.ZoomMode;
    TravelTimeMouseUp(x, y, Image1, Image1Work);
    if (zoom) {
      ManualZoomButton->setChecked(false);
      ApplyScrollBars();
    }
    ShowReadouts();
  };
  Image1View->OnDoubleClick = [this] { Image1DblClick(); };
  // The image takes the new size before the plot is reset. A resize thus also ends a zoom, as
  // ResetPlotButtonClick goes back to the full range.
  Image1View->OnResize = [this] {
    Image1.SetBounds(Image1View->width(), Image1View->height());
    ResetPlotButtonClick();
  };
  // Needs every panel and the wavefront controls, so it stands at the end.
  ResetToolModes();
  resize(1000, 700);
}

// The global state and the hook table live longer than the window. A callback left in them would
// run on a destroyed form.
TTravelTimeAnalysisForm::~TTravelTimeAnalysisForm() {
  if (A().Replot) A().Replot = nullptr;
  PlotOptionsCallerHooks(kPlotCallerTravelTime) = TPlotOptionsCallerHooks{};
}

void TTravelTimeAnalysisForm::FormShow() {
  // Without a primary screen a fixed size stands in, so that the limits below stay usable.
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1920, 1080);
  const auto& s = Settings.TravelTime;
  // Both stored sizes must be above 0; otherwise the size set by the constructor stays. With 1920
  // by 1040 available, a stored 2500 by 900 is cut to 1920 by 900 and is not maximised, as only
  // the width fills the screen.
  if (s.TravelTimeWindowWidth > 0 && s.TravelTimeWindowHeight > 0) {
    const int w = std::min(s.TravelTimeWindowWidth, screen.width()), h = std::min(s.TravelTimeWindowHeight, screen.height());
    resize(w, h);
    // A stored size of the whole screen was a maximised window.
    if (w == screen.width() && h == screen.height()) setWindowState(windowState() | Qt::WindowMaximized);
  }
  ResetToolModes();
  if (Settings.PlotDelay < 1) Settings.PlotDelay = 2;
  ShowCombineEdits();
}

// Closing drops the pick sets without a question here, stores the window size and takes the window
// out of the shared places. deleteLater only deletes the form once control is back in the event
// loop, so the redraw callback is emptied right away and not left to the destructor.
void TTravelTimeAnalysisForm::FormClose() {
  ClearTravelTimeSets();
  Settings.TravelTime.TravelTimeWindowWidth = width();
  Settings.TravelTime.TravelTimeWindowHeight = height();
  A().Replot = nullptr;
  if (Windows.KorvexWin) Windows.KorvexWin->ButtonTravelTimeAnalysis->setChecked(false);
  // The shared pointer is only cleared if it still means this window, so that another one
  // registered in the meantime is kept.
  if (Windows.TravelTimeAnalysisForm == this) Windows.TravelTimeAnalysisForm = nullptr;
  deleteLater();
}

// One-way copy from the controls to the options; nothing is written back. Any new option control
// needs a line here, or the drawing and mouse routines will not see it. ZoomMode is missing on
// purpose of the flow: ManualZoomButtonClick sets it directly.
void TTravelTimeAnalysisForm::SyncOptions() {
  auto& o = A().Options;
  o.ShowPoints = showtraveltimepoints1->isChecked();
  o.ShowLines = showtraveltimelines1->isChecked();
  o.ShowShotNumber = shotnumber1->isChecked();
  o.SecondTravelTimes = secondtraveltimes1->isChecked();
  o.CombineChecked = combine1->isChecked();
  o.Colored = PickUseLayerShowColorsBox->isChecked();
  o.ShowOriginal = ShowOriginalData->isChecked();
  o.ManualCombine = ManualCombineItem->isChecked();
  o.Median = MedianFitCheck->isChecked();
  o.HighlightedShot = ViewShotNumberInBold->value();
  o.ForwardTimes = ForwardTimes->isChecked();
  o.ReverseTimes = ReverseTimes->isChecked();
  o.KeepLastShot = KeepLastShotBox->isChecked();
  o.KeepAssignedPicks = KeepAssignedPickBox->isChecked();
  o.AutoInterpolation = AutoInterpolation->isChecked();
  o.RemoveCompleteShot = RemoveCompleteShot->isChecked();
  o.ResetAllAssigned = AssignResetAll->isChecked();
  o.SetRemoveItem = SetRemoveRemove->isChecked() ? 1 : 0;
  // The first checked button in this order decides. Exclusive keeps at most one down, so the order
  // does not matter in normal use, and with none down the tool is None.
  o.Tool = SpeedAssign->isChecked()             ? TTravelTimeTool::Assign
           : SpeedChange->isChecked()           ? TTravelTimeTool::Change
           : SpeedCombine->isChecked()          ? TTravelTimeTool::Combine
           : Line2PointsAdaptation->isChecked() ? TTravelTimeTool::VelocityLine
                                                : TTravelTimeTool::None;
}

// The options are synchronised first, so a redraw requested by a refraction routine also uses what
// the controls show now.
void TTravelTimeAnalysisForm::Replot() {
  SyncOptions();
  ReplotTravelTimes(Image1, Image1Work);
  Image1View->update();
}

void TTravelTimeAnalysisForm::ShowReadouts() {
  for (int i = 0; i < 4; ++i) ShowCoordinates->item(i)->setText(platform::AnsiToQString(A().Readouts[i]));
}

// Copies the plot state to the bars. The blockers keep setRange and setValue from reaching the
// scroll handlers, which would scroll the plot that was just drawn.
void TTravelTimeAnalysisForm::ApplyScrollBars() {
  const auto& p = A().Plot;
  const QSignalBlocker h(HorScrollBar1), v(VerScrollBar1);
  // Range before value: a bar still at 0 to 0 would clamp a position of 120 to 0.
  HorScrollBar1->setRange(0, p.HorScrollMax);
  HorScrollBar1->setValue(p.HorScrollPosition);
  VerScrollBar1->setRange(0, p.VerScrollMax);
  VerScrollBar1->setValue(p.VerScrollPosition);
}

// Returns true only if the dialog was accepted with at least one file; the names are then in
// DialogFiles and filterIndex holds the chosen format. After a cancel filterIndex is unchanged,
// but DialogFiles has already been emptied.
bool TTravelTimeAnalysisForm::RunOpenDialog(const char* name, const std::string& filter, bool several,
                                            std::int32_t& filterIndex, const std::string& title,
                                            const std::string& initialFolder) {
  DialogFiles.clear();
  DialogFilterIndex = filterIndex;
  const std::string folder =
      initialFolder.empty() ? Folder(filterIndex, several && filter == kLoadFilter ? 5 : 3) : initialFolder;
  const int result = platform::Dialogs::RunModal(name, [&] {
    QFileDialog dialog(this, platform::AnsiToQString(title), platform::PathToQString(folder));
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1 and the list from 0. An index outside the list leaves the dialog's
    // own preselection.
    if (filterIndex >= 1 && filterIndex <= filters.size()) dialog.selectNameFilter(filters[filterIndex - 1]);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) DialogFiles.push_back(platform::QStringToPath(f));
    // indexOf gives -1 for a filter that is not in the list, which becomes 0 here and is raised to
    // 1 below.
    DialogFilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFiles.empty()) return false;
  filterIndex = DialogFilterIndex < 1 ? 1 : DialogFilterIndex;
  return true;
}

// Replaces the working set by the chosen files. The undo copy is taken before anything is read, so
// Undo1Click can return to the former set.
void TTravelTimeAnalysisForm::loadtraveltimes1Click() {
  A().Gesture.AssignClickCount = 0;
  TakeTravelTimeUndoCopy();
  // What a load that reads nothing puts back besides the set.
  const std::string timeUnit = Header.TimeDimension, distanceUnit = Header.DistanceDimension;
  const QString setName = FileNameEdit->text();
  Header.TimeDimension = "ms";
  Header.DistanceDimension = DefaultDistanceDimensionText();
  if (!RunOpenDialog("TravelTimeOpenDialog", kLoadFilter, true, A().LoadFilterIndex)) return;
  // The box supplies the name for savetraveltimes1Click and for the time-term report. Several
  // files have no common name, so it is emptied and saving then asks for one.
  if (DialogFiles.size() == 1) {
    std::string name = ExtractFileNameUpper(DialogFiles[0]);
    RemoveFileExtension(name);
    FileNameEdit->setText(platform::AnsiToQString(name));
  } else {
    FileNameEdit->clear();
  }
  // Override cursors are stacked, so this call needs exactly one restore, done before the result
  // is looked at.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool loaded = LoadTravelTimeFiles(DialogFiles, A().LoadFilterIndex);
  QGuiApplication::restoreOverrideCursor();
  if (!loaded) {
    Header.TimeDimension = timeUnit;
    Header.DistanceDimension = distanceUnit;
    FileNameEdit->setText(setName);
    return;
  }
  // Second travel times no longer belong to the new set. setChecked does not emit triggered, so
  // the plot has to be reset here.
  if (secondtraveltimes1->isChecked()) {
    secondtraveltimes1->setChecked(false);
    ResetPlotButtonClick();
  }
}

// Like a load, but it leaves the name in the box and the second travel times alone, and it
// remembers its own filter index.
void TTravelTimeAnalysisForm::addtraveltimes1Click() {
  TakeTravelTimeUndoCopy();
  Header.TimeDimension = "ms";
  Header.DistanceDimension = DefaultDistanceDimensionText();
  if (!RunOpenDialog("TravelTimeAddDialog", kPickFilter, true, A().AddFilterIndex)) return;
  AddTravelTimeFiles(DialogFiles, A().AddFilterIndex);
}

// Slot 3 is cleared before the dialog, so after a cancel there are no second travel times left and
// the view item stays off.
void TTravelTimeAnalysisForm::loadsecondtraveltimes1Click() {
  secondtraveltimes1->setChecked(false);
  ClearPickSet(A().TravelTimeSets[3], A().TravelTimeSetCounts[3]);
  // A copy, so the format chosen here does not become the preset of the next add.
  std::int32_t index = A().AddFilterIndex;
  if (!RunOpenDialog("SecondTravelTimeDialog", kPickFilter, true, index)) {
    SyncOptions();
    return;
  }
  // The item is only checked when the load succeeded, so the option never asks for a set that was
  // not read.
  secondtraveltimes1->setChecked(LoadSecondTravelTimeFiles(DialogFiles, index));
  SyncOptions();
  Replot();
}

void TTravelTimeAnalysisForm::savetraveltimes1Click() {
  const std::string name = platform::SafeFileNameComponent(platform::QStringToAnsi(FileNameEdit->text()));
  if (name.empty()) {
    platform::ShowError("please enter a file name");
    return;
  }
  // Puts the cleaned name back in the box, so the user sees the name that is used for the file.
  FileNameEdit->setText(platform::AnsiToQString(name));
  bool error = false;
  WritePickFile(WorkingCount(), WorkingSet(), error, name);
}

void TTravelTimeAnalysisForm::ResetButtonClick() {
  // False means nothing was reset, and the second travel times then stay on view too.
  if (!ResetTravelTimes()) return;
  if (secondtraveltimes1->isChecked()) {
    secondtraveltimes1->setChecked(false);
    ResetPlotButtonClick();
  }
}

void TTravelTimeAnalysisForm::Undo1Click() { UndoTravelTimes(); }

// Common starting point of the tool methods: menu items off, panels hidden, wavefront inversion
// disabled. The tool buttons are left alone, because each method still has to read from its button
// whether the tool goes on or off. setChecked on the items does not emit triggered, so no tool
// method is called again.
void TTravelTimeAnalysisForm::ResetToolModes() {
  for (QAction* a : {Assign1, Change1, Velocityadaptation1, combine1}) a->setChecked(false);
  AssignPanel->hide();
  CombinePanel->hide();
  CombinePanelLayer1->hide();
  MovePanel->hide();
  // The wavefront inversion works on combined travel times only.
  SpeedWavefrontInversion->setEnabled(false);
  wavefrontinversion1->setEnabled(false);
}

namespace {

// The speed buttons are one group in which at most one is down.
void Exclusive(QToolButton* down, std::initializer_list<QToolButton*> all) {
  // down is skipped but not pressed, so it may be up as well. That lets a second click on a tool
  // switch all tools off, which an exclusive button group would not allow.
  for (QToolButton* b : all)
    if (b != down) b->setChecked(false);
}

} // namespace

// The button's state decides for both ways in. Qt has already flipped it when it was clicked; from
// the menu it is flipped here. With the tool on, choosing the menu item again raises the button,
// hides the panel and returns to help page 50000.
void TTravelTimeAnalysisForm::Assign1Click(bool fromMenu) {
  auto& g = A().Gesture;
  g.AssignClickCount = 0;
  // Must be read before ResetToolModes, which unchecks combine1.
  const bool wasCombine = combine1->isChecked();
  ResetToolModes();
  if (fromMenu) SpeedAssign->setChecked(!SpeedAssign->isChecked());
  Exclusive(SpeedAssign, {SpeedAssign, SpeedChange, SpeedCombine, Line2PointsAdaptation});
  SetHelpContext(this, SpeedAssign->isChecked() ? 50200 : 50000);
  Assign1->setChecked(SpeedAssign->isChecked());
  AssignPanel->setVisible(SpeedAssign->isChecked());
  // A newly chosen tool starts without a previous pick or shot to continue from.
  g.LastAssignedIndex = g.PreviousAssignedIndex = g.LastAssignedShot = 0;
  // The same radio button reads "set" here and "move" in the change tool; its option value stays 0
  // in both.
  SetRemoveSet->setText("set");
  SyncOptions();
  // Leaving the combine view finds the plot range again from the picks; in the other cases a
  // redraw within the present range is enough.
  if (wasCombine)
    ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  else
    Replot();
}

// Follows the pattern of Assign1Click, with the panel for shifting times in place of the assign
// panel.
void TTravelTimeAnalysisForm::Change1Click(bool fromMenu) {
  const bool wasCombine = combine1->isChecked();
  ResetToolModes();
  if (fromMenu) SpeedChange->setChecked(!SpeedChange->isChecked());
  Exclusive(SpeedChange, {SpeedAssign, SpeedChange, SpeedCombine, Line2PointsAdaptation});
  Change1->setChecked(SpeedChange->isChecked());
  // The time shift of a shot range, preset to the shots of the last combine check.
  MovePanel->setVisible(SpeedChange->isChecked());
  MoveStartShot->setValue(A().MinForwardShotNumber);
  MoveEndShot->setValue(A().MaxReverseShotNumber);
  SetHelpContext(this, SpeedChange->isChecked() ? 50100 : 50000);
  SetRemoveSet->setText("move");
  // Set after the two presets, so the tool starts without a chosen range whatever their setValue
  // calls set off.
  A().Gesture.MoveRangeChosen = false;
  SyncOptions();
  if (wasCombine)
    ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  else
    Replot();
}

// Switches the combine tool. The wavefront inversion, disabled by ResetToolModes, becomes
// available for as long as the button is down.
void TTravelTimeAnalysisForm::combine1Click(bool fromMenu) {
  ResetToolModes();
  if (fromMenu) SpeedCombine->setChecked(!SpeedCombine->isChecked());
  Exclusive(SpeedCombine, {SpeedAssign, SpeedChange, SpeedCombine, Line2PointsAdaptation});
  const bool down = SpeedCombine->isChecked();
  SetHelpContext(this, down ? 50300 : 50000);
  combine1->setChecked(down);
  // The layer number picks the panel in the next lines, so it has to be up to date: layer 1 gets
  // the panel for direct waves, any other layer the shot pair controls.
  ReadCombineEdits();
  CombinePanel->setVisible(down && A().LayerNumber != 1);
  CombinePanelLayer1->setVisible(down && A().LayerNumber == 1);
  SpeedWavefrontInversion->setEnabled(down);
  wavefrontinversion1->setEnabled(down);
  SyncOptions();
  Replot();
}

// This tool has no panel or help page of its own, so only the options change; the plot is not
// redrawn here.
void TTravelTimeAnalysisForm::Velocityadaptation1Click(bool fromMenu) {
  ResetToolModes();
  if (fromMenu) Line2PointsAdaptation->setChecked(!Line2PointsAdaptation->isChecked());
  Exclusive(Line2PointsAdaptation, {SpeedAssign, SpeedChange, SpeedCombine, Line2PointsAdaptation});
  SetHelpContext(this, 50000);
  Velocityadaptation1->setChecked(Line2PointsAdaptation->isChecked());
  SyncOptions();
}

void TTravelTimeAnalysisForm::ManualZoomButtonClick() { A().Options.ZoomMode = ManualZoomButton->isChecked(); }

// Returns the plot to its full range and redraws it. Besides the button, resizing, the plot
// options window and a change of the highlighted shot come through here, so the typed numbers are
// read first; ShowCombineEdits would otherwise overwrite them.
void TTravelTimeAnalysisForm::ResetPlotButtonClick() {
  ReadCombineEdits();
  // The flag is shared and cleared below, so the costlier search for the range runs once per
  // change. The reduction velocity is updated before it, as the range depends on the shown times.
  if (PlotOptionsGlobals.PlotOptionsChanged) {
    // A new reduction velocity or orientation changes the shown times: the
    // full range is found again from the picks.
    UpdateTravelTimeReductionVelocity();
    ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
    PlotOptionsGlobals.PlotOptionsChanged = false;
  }
  // The zoom is reset before ApplyScrollBars, which takes the bar ranges from the plot state.
  ResetTravelTimeZoom();
  ShowCombineEdits();
  ResetPlotButton->setChecked(false);
  ApplyScrollBars();
  Replot();
}

// Text that cannot be parsed leaves the stored shot number as it was and shows no message, because
// this also runs after every keystroke in the two boxes.
void TTravelTimeAnalysisForm::ReadCombineEdits() {
  auto& a = A();
  a.LayerNumber = LayerNumberEdit->value();
  const auto read = [](QLineEdit* e, std::int32_t& value) {
    std::int32_t v = 0;
    if (platform::ParseInteger(platform::QStringToAnsi(e->text()), v, true)) value = v;
  };
  read(ForwardShotNoEdit, a.ForwardShotNumber);
  read(ReverseShotNoEdit, a.ReverseShotNumber);
}

// Counterpart of ReadCombineEdits: the state overwrites the boxes, including text that could not
// be parsed. Callers that want typed numbers to count read them first.
void TTravelTimeAnalysisForm::ShowCombineEdits() {
  auto& a = A();
  // Without the blocker a changed layer would run LayerNumberEditChange and with it a redraw in
  // the middle of the update.
  const QSignalBlocker block(LayerNumberEdit);
  LayerNumberEdit->setValue(a.LayerNumber);
  ForwardShotNoEdit->setText(QString::number(a.ForwardShotNumber));
  ReverseShotNoEdit->setText(QString::number(a.ReverseShotNumber));
  // Collecting all picks and the median fit are offered for manual combining only.
  const bool manual = ManualCombineItem->isChecked();
  GetAllCombinePicks->setEnabled(manual);
  MedianFitCheck->setEnabled(manual);
}

// Applies the panel rule of combine1Click to the new layer, so going from 1 to 2 with the tool
// down swaps the panels. A started assign gesture is dropped, as its first click belongs to the
// old layer.
void TTravelTimeAnalysisForm::LayerNumberEditChange() {
  ReadCombineEdits();
  const bool down = SpeedCombine->isChecked();
  CombinePanel->setVisible(down && A().LayerNumber != 1);
  CombinePanelLayer1->setVisible(down && A().LayerNumber == 1);
  A().Gesture.AssignClickCount = 0;
  Replot();
}

// The preset is built from the layer, for example "layer2" for layer 2. A cancelled prompt saves
// nothing, and a refused name is shown in the message.
void TTravelTimeAnalysisForm::SaveCombineButtonClick() {
  std::string name = "layer" + std::to_string(A().LayerNumber);
  if (!InputQueryAnsi("save combine picks", "enter filename without extension", name)) return;
  if (!SaveCombinedTravelTimes(name)) platform::ShowError("no valid file name: " + name);
}

// Only one file can be chosen, and RunOpenDialog returns false on an empty list, so DialogFiles[0]
// exists. The filter index is a copy again, and the layer and shot numbers are read before the
// picks come in.
void TTravelTimeAnalysisForm::LoadCombineButtonClick() {
  std::int32_t index = A().AddFilterIndex;
  if (!RunOpenDialog("CombineOpenDialog", kPickFilter, false, index)) return;
  ReadCombineEdits();
  LoadCombinedTravelTimes(DialogFiles[0], index);
}
