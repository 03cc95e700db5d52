/*
 * Builds the modelling window and ties its menus, panels and pictures to the model. The handlers
 * share global records: Modelling holds the model and the chosen layer, ModelImage the shown range
 * and its scales, ModelParameters the FD settings. A typical command reads the typed values into
 * these records with TakeOverPanelValues, changes the model, writes the records back with
 * ShowParametersInPanel and draws with RedrawModel; showing before reading would overwrite what
 * was typed. Clicks in the picture, the layer tools and the FD panel belong to TModellingEditor, a
 * child object of the form that reaches it through F.
 */
#include "windows/modelling/ModellingForm.h"
#include "traveltimes/TravelTimeDisplay.h"
#include "windows/modelling/ModellingTravelTimeImage.h"

#include "base/Tokenizers.h"
#include "datafile/FileNameRoutines.h"
#include "graphics/WindowRoutines.h"
#include "model/HeaderGlobals.h"
#include "model/FDParameterFile.h"
#include "model/ModelParameters.h"
#include "model/TomographyParameters.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "modelling/AsciiModel.h"
#include "modelling/FDParameterChecks.h"
#include "modelling/FDParameterLists.h"
#include "modelling/LayerGeometry.h"
#include "modelling/ModelEditing.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRasterizer.h"
#include "modelling/ModelTable.h"
#include "modelling/VelocityModels1D.h"
#include "platform/DiskSpace.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/ScrollingRows.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingPrint.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingFDRun.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/modelling/ModellingTomographyPanel.h"
#include "windows/modelling/ModellingTwoPointVelocity.h"
#include "windows/shell/MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The wave types the list offers (the radar-velocity models of the
// velocity tools are shown as electromagnetic ones).
const char* const kWaveTypes[4] = {"electromagnetic", "seismic(elastic)", "acoustic", "sh-seismic"};

// A combo box's text, and a text shown in it (a text it does not hold
// leaves it as it is).
std::string ComboText(const QComboBox* box) { return platform::QStringToAnsi(box->currentText()); }
void ShowComboText(QComboBox* box, const std::string& text) {
  const int index = box->findText(platform::AnsiToQString(text));
  if (index >= 0) box->setCurrentIndex(index);
}

// Names a widget and hands the same pointer back, so that it can be named inside the expression
// that creates it. The names are more than labels: parts of the window are found again by
// findChild with such a name, and a lookup that finds nothing is mostly skipped silently, so a
// renamed control would drop out without an error.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The check mark is set before the constructor connects the item, so an initial state such as
// V().ShowPoints runs no handler and causes no redraw.
QAction* Item(QMenu* menu, const char* name, const char* caption, bool checkable = false, bool checked = false) {
  QAction* a = Named(menu->addAction(caption), name);
  a->setCheckable(checkable);
  a->setChecked(checked);
  return a;
}

QToolButton* Tool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, bool checkable = false) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

QPushButton* Plain(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, bool checkable = false) {
  auto* b = Named(new QPushButton(caption, parent), name);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

// An empty label adds no QLabel, for edits whose caption is a control of its own, as the amount
// edit with AmountLabel or the altitude edit beside its check box. The width limit of 80 is a
// default that the caller may widen afterwards, as for the file name.
QLineEdit* Edit(QWidget* parent, QBoxLayout* row, const char* name, const char* label, const char* text = "") {
  if (*label) row->addWidget(new QLabel(label, parent));
  auto* e = Named(new QLineEdit(text, parent), name);
  e->setMaximumWidth(80);
  row->addWidget(e);
  return e;
}

// The reference leads to the one global record, so an assignment through V() takes effect at once
// for the drawing, the read-out and the editor alike.
TModelImageGlobals& V() { return ModelImage; }

// The project's model folder as found (case-blind), else "MODEL".
std::string ModelFolder() {
  const std::string found = platform::ResolveExisting(platform::JoinPath(Settings.ProjectDirectory, "model"));
  return platform::DirectoryExists(found) ? found : platform::JoinPath(Settings.ProjectDirectory, "MODEL");
}

std::string General(float v) { return platform::FormatGeneral(v, 7); }

// An edit into a value: a text still being typed ("", "-", ".", "1e")
// leaves it; false with the conversion error when it holds no number.
bool ReadEdit(const QLineEdit* e, float& value) {
  const std::string s = platform::EditText(e);
  if (platform::IsUnfinishedFloat(s)) return true;
  long double v = 0;
  if (!platform::ParseFloat(s, v, true)) {
    platform::ShowError("'" + s + "' is not a valid floating point value");
    return false;
  }
  // The target is written only here, after the text has been parsed. A caller can therefore pass a
  // field of a live record: a refused or unfinished text leaves the old number in it.
  value = static_cast<float>(v);
  return true;
}

// A group box of radio buttons in a row, the first one chosen.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const char* caption, std::initializer_list<const char*> items,
                      QButtonGroup*& group) {
  auto* box = Named(new QGroupBox(caption, parent), name);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(2, 2, 2, 2);
  group = new QButtonGroup(box);
  int id = 0;
  for (const char* item : items) {
    auto* radio = new QRadioButton(item, box);
    radio->setChecked(id == 0);
    // The ids count from 0 in the order of the captions, and the handlers compare these numbers.
    // In the set/change group "choose layer" is 3 and "edit layer" is 4; in the edit group
    // "remove" is 0 and "polynomial" is 7. Inserting or moving a caption shifts the meaning of the
    // ids behind it.
    group->addButton(radio, id++);
    row->addWidget(radio);
  }
  return box;
}

// Two rows of controls, one above the other, filling panel.
std::pair<QHBoxLayout*, QHBoxLayout*> TwoRows(QWidget* panel) {
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(1);
  auto* upper = new QHBoxLayout;
  auto* lower = new QHBoxLayout;
  rows->addLayout(upper);
  rows->addLayout(lower);
  return {upper, lower};
}

} // namespace

// The order of construction matters. The editor comes first because the menus and panels store
// their widgets in it, then the records get their starting values, then the widgets are made, and
// the connections follow when the widgets they name exist. The helper objects for raster,
// two-point velocity, FD run and print come last and receive the finished form.
TModellingForm::TModellingForm(QWidget* parent)
    : TLanguageMenuForm("ModellingForm", "model generation/modelling", lmModelling, parent) {
  // The form is the QObject parent of the editor and so deletes it. Nothing stores the pointer:
  // later code finds the editor again through ModellingEditor(), by its object name.
  auto* E = new TModellingEditor(this);
  // The model survives the window; a new window starts its records and the
  // range from zero.
  EnsureModelData();
  InitFDParameterRecord(ModelParameters);
  InitTomographyParameters(TomographyParameters);
  InitRayParameterRecord(RayParameters);
  V().ModelXMin = V().ModelXMax = V().ModelZMin = V().ModelZMax = 0;

  QMenu* file = MainMenu->addMenu("&File");
  file->menuAction()->setObjectName("File1");
  loadmodel1 = Item(file, "loadmodel1", "&load model");
  savemodel1 = Item(file, "savemodel1", "&save model");
  resetmodel1 = Item(file, "resetmodel1", "&reset model");
  E->loadadditionalmodel1 = Item(file, "loadadditionalmodel1", "load &additional models");
  E->loadfromASCII1 = Item(file, "loadfromASCII1", "load from &ASCII");
  QMenu* oneD = file->addMenu("&1D models");
  oneD->menuAction()->setObjectName("OneDmodels1");
  E->load1Dmodels1 = Item(oneD, "load1Dmodels1", "load &1D models");
  E->create2Dmodelfrom1Dmodels1 = Item(oneD, "create2Dmodelfrom1Dmodels1", "create 2D-model from 1D-models");
  E->createseveral1Dmodels1 = Item(oneD, "createseveral1Dmodels1", "create several 1D-models");
  QMenu* exportMenu = file->addMenu("&export model");
  exportMenu->menuAction()->setObjectName("exportmodel1");
  E->exporttoASCII1 = Item(exportMenu, "exporttoASCII1", "each modelpoint");
  E->ExportModelTotabella = Item(exportMenu, "ExportModelTotabella", "csv tabella");
  ProjectDir1 = Item(file, "ProjectDir1", "&ProjectDir");
  exit1 = Item(file, "exit1", "E&xit");
  QMenu* view = MainMenu->addMenu("&View");
  view->menuAction()->setObjectName("View1");
  // The view flags live in ModelImage and outlast the window, so the check marks of a new window
  // are taken from them rather than from fixed defaults.
  showmodelpoints1 = Item(view, "showmodelpoints1", "model&points", true, V().ShowPoints);
  showmodellayers1 = Item(view, "showmodellayers1", "model&layers", true, V().ShowLayers);
  modelparameters1 = Item(view, "modelparameters1", "modelparameters", true, V().ShowParameters);
  E->ShowVelocities = Item(view, "ShowVelocities", "&interpolated physical parameters", true);
  E->showadditionalmodels1 = Item(view, "showadditionalmodels1", "show &additional models", true);
  E->flipmodel1 = Item(view, "flipmodel1", "flip model in distance direction");
  E->Resizebasedonfreeofdistrotion1 =
      Item(view, "Resizebasedonfreeofdistrotion1", "Resize based on free of distortion");
  E->show1Dmodels1 = Item(view, "show1Dmodels1", "show &1D models", true);
  Reset1 = Item(view, "Reset1", "&Reset");
  ManualZoom1 = Item(view, "ManualZoom1", "&ManualZoom");
  copytoclipboard1 = Item(view, "copytoclipboard1", "copy &to clipboard");
  FDParameter1 = Item(view, "FDParameter1", "&FD-Parameter", true);
  rayParameter1 = Item(view, "rayParameter1", "&ray-Parameter", true);
  TomographyParameter1 = Item(view, "TomographyParameter1", "&Tomography-Parameter", true);
  velocityadaptation1 = Item(view, "velocityadaptation1", "&velocity adaptation", true);
  QMenu* options = MainMenu->addMenu("&Options");
  options->menuAction()->setObjectName("Options2");
  Textfont1 = Item(options, "Textfont1", "&Text font");
  Numberfont1 = Item(options, "Numberfont1", "&Number font");
  SymbolFont1 = Item(options, "SymbolFont1", "&SymbolFont");
  GlobalSettings1 = Item(options, "GlobalSettings1", "GlobalSettings");
  QMenu* help = MainMenu->addMenu("&Help");
  help->menuAction()->setObjectName("Help1");
  content1 = Item(help, "content1", "&content");
  info1 = Item(help, "info1", "info");
  About1 = Item(help, "About1", "&About");
  E->Undo1 = Named(MainMenu->addAction("&Undo"), "Undo1");
  exit3 = Named(MainMenu->addAction("E&xit"), "exit3");

  // The cast is unchecked: the base form must already have installed a QVBoxLayout when this line
  // runs.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  // The window may be made smaller than its panels (the image takes the
  // rest), so that a size cut to the screen is kept.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  auto* panel1 = Named(new QWidget(this), "Panel1");
  auto* top = new QHBoxLayout(panel1);
  top->setContentsMargins(2, 2, 2, 2);
  auto* rows = new QVBoxLayout;
  top->addLayout(rows, 1);
  auto* panel3 = Named(new QWidget(panel1), "Panel3");
  auto* r3 = new QHBoxLayout(panel3);
  r3->setContentsMargins(0, 0, 0, 0);
  XMinEdit = Edit(panel3, r3, "XMinEdit", "xmin");
  XMaxEdit = Edit(panel3, r3, "XMaxEdit", "xmax");
  ZMinEdit = Edit(panel3, r3, "ZMinEdit", "zmin");
  ZMaxEdit = Edit(panel3, r3, "ZMaxEdit", "zmax");
  WaveTypeBox = Named(new QComboBox(panel3), "WaveTypeBox");
  // The text itself is the key for the wave type: ExchangeWaveType turns it into the wave code and
  // back. A caption changed here must still be one that the exchange knows.
  for (const char* t : kWaveTypes) WaveTypeBox->addItem(t);
  r3->addWidget(WaveTypeBox);
  FileNameEdit = Edit(panel3, r3, "FileNameEdit", "file");
  FileNameEdit->setMaximumWidth(140);
  ModelOldFormat = Named(new QCheckBox("old format", panel3), "ModelOldFormat");
  r3->addWidget(ModelOldFormat);
  r3->addStretch();
  rows->addWidget(panel3);
  auto* panel4 = Named(new QWidget(panel1), "Panel4");
  // The speed buttons in one row, the layer tools in a second: together
  // they are wider than the window's opening width. Two fixed rows rather
  // than a row that wraps keep the image's height independent of the
  // window's width, which "1:1" relies on when it narrows the window.
  auto [r4, r5] = TwoRows(panel4);
  ProjectDirSpeedButton = Tool(panel4, r4, "ProjectDirSpeedButton", "dir");
  CopyToClipboardButton = Tool(panel4, r4, "CopyToClipboardButton", "copy");
  ResetPlotButton = Tool(panel4, r4, "ResetPlotButton", "&Reset");
  ManualZoomButton = Tool(panel4, r4, "ManualZoomButton", "zoom", true);
  LoadButton = Tool(panel4, r4, "LoadButton", "load");
  SaveButton = Tool(panel4, r4, "SaveButton", "save");
  PrintButton = Plain(panel4, r4, "PrintButton", "print");
  ResetButton = Tool(panel4, r4, "ResetButton", "reset");
  TomographyButton = Plain(panel4, r4, "TomographyButton", "Tomo", true);
  FDButton = Plain(panel4, r4, "FDButton", "FD", true);
  RayButton = Plain(panel4, r4, "RayButton", "ray", true);
  r4->addStretch();
  r5->addWidget(new QLabel("layer", panel4));
  LayerNumberEdit = Named(new QSpinBox(panel4), "LayerNumberEdit");
  // 0 has to be in the range, because FormShow starts with ActualLayer = 0 and
  // ShowParametersInPanel puts that number into this box.
  LayerNumberEdit->setRange(0, kModelLayers);
  r5->addWidget(LayerNumberEdit);
  E->NewLayer = Named(new QPushButton("new", panel4), "NewLayer");
  r5->addWidget(E->NewLayer);
  E->CombineLayers = Named(new QPushButton("combine layers", panel4), "CombineLayers");
  r5->addWidget(E->CombineLayers);
  Line2PointsAdaptation = Tool(panel4, r5, "Line2PointsAdaptation", "v-line", true);
  E->DistortionFree = Tool(panel4, r5, "DistortionFree", "1:1");
  LayerTypeBox = Named(new QComboBox(panel4), "LayerTypeBox");
  // The index of the entry is used as the object type: it is compared with ltLayer, stored in
  // ModelTable.LayerType and handed to PlaceObject. The order of the captions must stay in step
  // with those types.
  LayerTypeBox->addItems({"layer", "circle", "rectangle", "triangle", "lens"});
  r5->addWidget(LayerTypeBox);
  r5->addStretch();
  rows->addWidget(panel4);
  auto* panel7 = Named(new QWidget(panel1), "Panel7");
  auto* r7 = new QHBoxLayout(panel7);
  r7->setContentsMargins(0, 0, 0, 0);
  AltitudeBox = Named(new QCheckBox("altitude", panel7), "AltitudeBox");
  r7->addWidget(AltitudeBox);
  AltitudeReferenceEdit = Edit(panel7, r7, "AltitudeReferenceEdit", "", "0");
  YCoordEdit = Edit(panel7, r7, "YCoordEdit", "y-coord.");
  TopographyBox = Named(new QCheckBox("topography", panel7), "TopographyBox");
  r7->addWidget(TopographyBox);
  E->SetChangeBox = RadioGroup(panel7, "SetChangeBox", "",
                            {"set point", "change p.", "remove p. ", "choose layer ", "edit layer"}, E->SetChangeGroup);
  r7->addWidget(E->SetChangeBox);
  r7->addStretch();
  rows->addWidget(panel7);
  ShowCoordinates = Named(new QListWidget(panel1), "ShowCoordinates");
  // ShowModelReadout addresses these lines by position: 0 for the distance, 1 for depth or time, 2
  // for the interpolated parameter and 3 for the altitude or the raster value.
  for (const char* line : {"x:", "z:", "l:", "v:"}) ShowCoordinates->addItem(line);
  ShowCoordinates->setFixedSize(130, 76);
  top->addWidget(ShowCoordinates);
  layout->addWidget(panel1);

  // The edit group above, its amounts and the layer buttons in two rows
  // below, so that all of it fits the window's width.
  E->EditPanel = Named(new QWidget(this), "EditPanel");
  auto* re = new QVBoxLayout(E->EditPanel);
  re->setContentsMargins(2, 0, 2, 0);
  re->setSpacing(1);
  E->EditGroupBox = RadioGroup(E->EditPanel, "EditGroupBox", "edit current layer",
                            {"remove", "average", "run.mean", "vert.move", "hor.move", "comb.f.ad.", "randomize",
                             "polynomial"},
                            E->EditGroup);
  // Stays disabled until "edit layer" is chosen; SetChangeBoxClick then enables it.
  E->EditGroupBox->setEnabled(false);
  re->addWidget(E->EditGroupBox, 0, Qt::AlignLeft);
  auto* panel6 = Named(new QWidget(E->EditPanel), "Panel6");
  auto [r6, r6b] = TwoRows(panel6);
  E->AmountLabel = Named(new QLabel("amount", panel6), "AmountLabel");
  r6->addWidget(E->AmountLabel);
  E->AmountEdit = Edit(panel6, r6, "AmountEdit", "", "0");
  E->RandomizeXSizeLabel = Named(new QLabel("xsize", panel6), "RandomizeXSizeLabel");
  r6->addWidget(E->RandomizeXSizeLabel);
  E->RandomizeXSizeEdit = Edit(panel6, r6, "RandomizeXSizeEdit", "");
  const auto button = [panel6](QHBoxLayout* row, const char* name, const char* caption) {
    auto* b = Named(new QPushButton(caption, panel6), name);
    row->addWidget(b);
    return b;
  };
  E->TotalVerMove = button(r6, "TotalVerMove", "tot. ver.move");
  E->TotalHorMove = button(r6, "TotalHorMove", "tot. hor.move");
  E->ExtrapolateButton = button(r6b, "ExtrapolateButton", "extrapolate");
  E->HorExtrapolateButton = button(r6b, "HorExtrapolateButton", "hor.extrap.");
  E->LinExtrapolateButton = button(r6b, "LinExtrapolateButton", "lin.extrap.");
  E->AddTopographyButton = button(r6b, "AddTopographyButton", "add topog.");
  E->RemoveTopographyButton = button(r6b, "RemoveTopographyButton", "remove top.");
  E->SoftAfterDepthsButton = button(r6b, "SoftAfterDepthsButton", "sort->depths");
  r6->addStretch();
  r6b->addStretch();
  re->addWidget(panel6);
  layout->addWidget(E->EditPanel);

  auto* grid = new QGridLayout;
  Image1View = new TImageMouseView(&Image1, this);
  Image1View->setObjectName("Image1");
  Image1.OnRepaint = [this] { Image1View->update(); };
  HorScrollBar1 = Named(new QScrollBar(Qt::Horizontal, this), "HorScrollBar1");
  VerScrollBar1 = Named(new QScrollBar(Qt::Vertical, this), "VerScrollBar1");
  HorScrollBar1->setRange(0, 0);
  VerScrollBar1->setRange(0, 0);
  grid->addWidget(Image1View, 0, 0);
  grid->addWidget(VerScrollBar1, 0, 1);
  grid->addWidget(HorScrollBar1, 1, 0);
  // Creates FDGroupBox, so it has to run before the group box is put into the grid on the next
  // line.
  E->BuildFDPanel();
  // The parameter panels span four rows: the model picture, its scroll bar, the travel-time
  // picture and its scroll bar. Row 0 alone gets a stretch below, so spare height goes to the
  // model picture first.
  grid->addWidget(E->FDGroupBox, 0, 2, 4, 1);
  grid->addWidget((new TModellingRayPanel(this))->RayGroupBox, 0, 3, 4, 1);
  grid->addWidget((new TModellingTomographyPanel(this))->TomographyGroupBox, 0, 4, 4, 1);
  // The FD, ray and tomography panels stand side by side: the window widens
  // for them rather than lay them over one another.
  platform::WidenForShownPanels(this, {E->FDGroupBox, findChild<QWidget*>("RayGroupBox"),
                                       findChild<QWidget*>("TomographyGroupBox")});
  TravelTimes = new TModellingTravelTimeImage(this);
  TravelTimes->Grid = grid;
  grid->setRowStretch(0, 1);
  grid->addWidget(TravelTimes->Image2View, 2, 0);
  grid->addWidget(TravelTimes->VerScrollBar2, 2, 1);
  grid->addWidget(TravelTimes->HorScrollBar2, 3, 0);
  layout->addLayout(grid, 1);

  connect(loadmodel1, &QAction::triggered, this, [this] { loadmodel1Click(); });
  connect(LoadButton, &QToolButton::clicked, this, [this] { loadmodel1Click(); });
  connect(savemodel1, &QAction::triggered, this, [this] { savemodel1Click(); });
  connect(SaveButton, &QToolButton::clicked, this, [this] { savemodel1Click(); });
  connect(resetmodel1, &QAction::triggered, this, [this] { ResetButtonClick(); });
  connect(ResetButton, &QToolButton::clicked, this, [this] { ResetButtonClick(); });
  connect(Reset1, &QAction::triggered, this, [this] { ResetPlotButtonClick(); });
  connect(ResetPlotButton, &QToolButton::clicked, this, [this] { ResetPlotButtonClick(); });
  connect(ManualZoomButton, &QToolButton::clicked, this, [this] { ManualZoomButtonClick(); });
  // The menu item has no check mark of its own and flips the button instead. setChecked does not
  // emit clicked, which is the signal the button's handler hangs on, so the handler is called by
  // hand.
  connect(ManualZoom1, &QAction::triggered, this, [this] {
    ManualZoomButton->setChecked(!ManualZoomButton->isChecked());
    ManualZoomButtonClick();
  });
  connect(copytoclipboard1, &QAction::triggered, this, [this] { CopyToClipboardButtonClick(); });
  connect(CopyToClipboardButton, &QToolButton::clicked, this, [this] { CopyToClipboardButtonClick(); });
  const auto projectDir = [] {
    if (Windows.KorvexWin) Windows.KorvexWin->RunProjectDirectoryDialog();
  };
  connect(ProjectDir1, &QAction::triggered, this, projectDir);
  connect(ProjectDirSpeedButton, &QToolButton::clicked, this, projectDir);
  connect(exit1, &QAction::triggered, this, [this] { close(); });
  connect(exit3, &QAction::triggered, this, [this] { close(); });
  const auto about = [] {
    if (Windows.KorvexWin) Windows.KorvexWin->About1Click();
  };
  // The help book's first page, as the main window's "&Content" opens it.
  connect(content1, &QAction::triggered, this, [] {
    if (Windows.KorvexWin) Windows.KorvexWin->Content1Click();
  });
  connect(info1, &QAction::triggered, this, about);
  connect(About1, &QAction::triggered, this, about);
  connect(GlobalSettings1, &QAction::triggered, this, [] {
    if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
  });
  // Shared by the three font items. The text and number fonts take part in the axis labels, so the
  // margins are computed anew before drawing; the symbol font leaves them as they are. The picture
  // is redrawn without looking at how the dialog ended.
  const auto font = [this](platform::TFontValue& value, bool margins) {
    platform::RunFontDialog(this, value);
    if (margins) ComputeAxisMargins(Image1, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
    RedrawModel(false);
  };
  connect(Textfont1, &QAction::triggered, this, [font] { font(Settings.TextFont, true); });
  connect(Numberfont1, &QAction::triggered, this, [font] { font(Settings.NumberFont, true); });
  connect(SymbolFont1, &QAction::triggered, this, [font] { font(Settings.SymbolFont, false); });
  connect(showmodelpoints1, &QAction::toggled, this, [this](bool on) { V().ShowPoints = on, RedrawModel(false); });
  connect(showmodellayers1, &QAction::toggled, this, [this](bool on) { V().ShowLayers = on, RedrawModel(false); });
  connect(modelparameters1, &QAction::toggled, this,
          [this](bool on) { V().ShowParameters = on, RedrawModel(false); });
  // activated comes from a choice of the user and not from setCurrentIndex, so showing a loaded
  // model in the box does not start a change of the wave type.
  connect(WaveTypeBox, &QComboBox::activated, this, [this] { WaveTypeBoxChange(); });
  connect(FDButton, &QPushButton::toggled, this, [this, E] { E->FDButtonClick(); });
  // The button holds the state and the menu item follows it. Pressing "ray" clears the three marks
  // and sets that of rayParameter1. Choosing the item instead clears the marks and toggles the
  // button, whose handler then sets the mark to the button's new state. The items are connected
  // through triggered, which setChecked does not emit, so the two sides cannot call each other
  // endlessly. The mark shows the panel toggled last, even when several panels stand open.
  for (const auto& pair : {std::pair{FDButton, FDParameter1}, std::pair{RayButton, rayParameter1},
                           std::pair{TomographyButton, TomographyParameter1}}) {
    QPushButton* button = pair.first;
    QAction* item = pair.second;
    const auto uncheckAll = [this] {
      for (QAction* a : {FDParameter1, rayParameter1, TomographyParameter1}) a->setChecked(false);
    };
    connect(button, &QPushButton::toggled, this, [uncheckAll, item](bool down) {
      uncheckAll();
      item->setChecked(down);
    });
    connect(item, &QAction::triggered, this, [uncheckAll, button] {
      uncheckAll();
      button->toggle();
    });
  }
  // toggled also fires when code sets the box, for instance after a model was loaded. The handler
  // therefore looks at AskBeforeTopographyRemoval to tell such a change from one made by the user.
  connect(TopographyBox, &QCheckBox::toggled, this, [this] { TopographyBoxClick(); });
  connect(AltitudeBox, &QCheckBox::clicked, this, [this] {
    // Loaded tomography data had their heights turned into depths (or not)
    // by the old setting: they are to be loaded again.
    if (auto* tomography = findChild<TModellingTomographyPanel*>("TomographyPanel"))
      tomography->TomographyDataFileName.clear();
    if (TakeOverPanelValues()) RedrawModel(false);
  });
  platform::MirrorCheck(ModelOldFormat, oldFormat_);
  connect(LayerTypeBox, &QComboBox::activated, this, [this, E] { E->LayerTypeBoxClick(); });
  connect(E->SetChangeGroup, &QButtonGroup::idClicked, this, [this, E] { E->SetChangeBoxClick(); });
  // The chosen operation is kept as the clicks read it.
  connect(E->EditGroup, &QButtonGroup::idToggled, this, [this, E](int id, bool on) {
    // A change of the choice reports twice, once for the button going off and once for the one
    // going on. Only the second carries the new operation.
    if (!on) return;
    E->editOperation_ = id;
    E->EditGroupBoxClick();
  });
  connect(E->SoftAfterDepthsButton, &QPushButton::clicked, this, [this, E] { E->SoftAfterDepthsButtonClick(); });
  connect(E->CombineLayers, &QPushButton::clicked, this, [this, E] { E->CombineLayersClick(); });
  connect(E->flipmodel1, &QAction::triggered, this, [this, E] { E->flipmodelClick(); });
  connect(E->DistortionFree, &QToolButton::clicked, this, [this, E] { E->DistortionFreeClick(); });
  connect(E->Resizebasedonfreeofdistrotion1, &QAction::triggered, this,
          [this, E] { E->Resizebasedonfreeofdistrotion1Click(); });
  connect(LayerNumberEdit, &QSpinBox::valueChanged, this, [this, E] { E->LayerNumberEditChange(); });
  connect(E->NewLayer, &QPushButton::clicked, this, [this, E] { E->NewLayerClick(); });
  connect(E->TotalVerMove, &QPushButton::clicked, this, [this, E] { E->TotalVerMoveClick(true); });
  connect(E->TotalHorMove, &QPushButton::clicked, this, [this, E] { E->TotalVerMoveClick(false); });
  connect(E->ExtrapolateButton, &QPushButton::clicked, this, [this, E] { E->ExtrapolateButtonClick(0); });
  connect(E->HorExtrapolateButton, &QPushButton::clicked, this, [this, E] { E->ExtrapolateButtonClick(1); });
  connect(E->LinExtrapolateButton, &QPushButton::clicked, this, [this, E] { E->ExtrapolateButtonClick(2); });
  connect(E->AddTopographyButton, &QPushButton::clicked, this, [this, E] { E->AddTopographyButtonClick(1); });
  connect(E->RemoveTopographyButton, &QPushButton::clicked, this, [this, E] { E->AddTopographyButtonClick(-1); });
  connect(E->Undo1, &QAction::triggered, this, [this, E] { E->Undo1Click(); });
  connect(E->loadfromASCII1, &QAction::triggered, this, [this, E] { E->loadfromASCII1Click(E->loadfromASCII1); });
  connect(E->exporttoASCII1, &QAction::triggered, this, [this, E] { E->exporttoASCII1Click(); });
  connect(E->ExportModelTotabella, &QAction::triggered, this, [this, E] { E->ExportModelTotabellaClick(); });
  connect(E->load1Dmodels1, &QAction::triggered, this, [this, E] { E->load1Dmodels1Click(); });
  connect(E->show1Dmodels1, &QAction::toggled, this, [this, E] { RedrawModel(false); });
  connect(E->create2Dmodelfrom1Dmodels1, &QAction::triggered, this, [this, E] { E->create2Dmodelfrom1Dmodels1Click(); });
  connect(E->createseveral1Dmodels1, &QAction::triggered, this, [this, E] { E->createseveral1Dmodels1Click(); });
  connect(E->loadadditionalmodel1, &QAction::triggered, this, [this, E] { E->loadadditionalmodel1Click(); });
  connect(E->showadditionalmodels1, &QAction::toggled, this, [this, E] { RedrawModel(false); });
  // Off, the read-out's third line is the plain caption again.
  connect(E->ShowVelocities, &QAction::toggled, this, [this](bool on) {
    if (!on) ShowCoordinates->item(2)->setText("l:");
  });
  // While the slider is dragged, value changes are ignored and the model is scrolled once on
  // release. Steps by arrow, page or wheel have no slider held down and scroll at once. The
  // vertical bar works the same way.
  connect(HorScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
    if (HorScrollBar1->isSliderDown()) return;
    ScrollModelHorizontally(value);
    RedrawModel(false);
  });
  connect(HorScrollBar1, &QScrollBar::sliderReleased, this, [this] {
    ScrollModelHorizontally(HorScrollBar1->value());
    RedrawModel(false);
  });
  connect(VerScrollBar1, &QScrollBar::valueChanged, this, [this](int value) {
    if (VerScrollBar1->isSliderDown()) return;
    ScrollModelVertically(value);
    RedrawModel(false);
  });
  connect(VerScrollBar1, &QScrollBar::sliderReleased, this, [this] {
    ScrollModelVertically(VerScrollBar1->value());
    RedrawModel(false);
  });

  // Presses reported by the view go to the editor as left presses. The right button is caught
  // earlier, by the event filter installed on the next line, and arrives with true instead.
  Image1View->OnMouseDown = [E](int x, int y) { E->Image1MouseDown(false, x, y); };
  Image1View->installEventFilter(E);
  // While a zoom rectangle is open, the first draw goes over the old one and erases it, then the
  // corner moves, and the second draw shows the new one. ZoomLastX and ZoomLastY must change
  // between the two calls, or the old outline would stay in the picture. The read-out is not
  // updated during this.
  Image1View->OnMouseMove = [this, E](int x, int y) {
    if (ManualZoomActive && ZoomRectangleActive) {
      DrawZoomRectangle();
      ZoomLastX = x, ZoomLastY = y;
      DrawZoomRectangle();
      Image1View->update();
      return;
    }
    ZoomLastX = x, ZoomLastY = y;
    E->Image1MouseMove(x, y);
  };
  // The rectangle is erased before the view changes. When ZoomToRectangle accepts the rectangle,
  // the scroll bars are fitted to the new range and the model is drawn. Zooming is a single
  // action: after the release the mode is off and the button is up, whatever came of it.
  // PointDragActive is cleared after Image1MouseUp, which still needs it to store the last
  // position.
  Image1View->OnMouseUp = [this, E](int x, int y) {
    if (ManualZoomActive && ZoomRectangleActive) {
      DrawZoomRectangle();
      ManualZoomActive = ZoomRectangleActive = false;
      if (ZoomToRectangle(ZoomStartX, ZoomStartY, ZoomLastX, ZoomLastY)) {
        ApplyScrollBars();
        RedrawModel(false);
      }
    } else {
      E->Image1MouseUp(x, y);
    }
    E->PointDragActive = false;
    ManualZoomActive = false;
    ManualZoomButton->setChecked(false);
  };
  Image1View->OnResize = [this] {
    Image1.SetBounds(Image1View->width(), Image1View->height());
    RedrawModel(false);
  };

  // These hooks let code outside the window redraw it and refresh its table. They capture this, so
  // they have to be emptied before the form goes away: FormClose does so, and the destructor again
  // if no newer window has taken over. The table pointer is tested at each call because the table
  // can be gone while the form still exists.
  ModellingHooks.RedrawModel = [this](bool checkBounds) { RedrawModel(checkBounds); };
  ModellingHooks.RefreshTable = [this](bool resetMarks) {
    if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(resetMarks);
  };
  ModellingHooks.TakeTableBack = [this] {
    if (!ModelTableForm) return;
    ModelTableForm->GetParametersFromStringGrid1(true);
    ReadParameterRow(1);
  };
  RasterCommands = new TModellingRasterCommands(this);
  TwoPointVelocity = new TModellingTwoPointVelocity(this);
  TModellingFDRun* fdRun = new TModellingFDRun(this);
  // "background" changes what the panel offers; what was typed is taken
  // over first, so that showing the panel again loses nothing.
  connect(fdRun->BackgroundProcess, &QCheckBox::clicked, this, [this] {
    if (TakeOverPanelValues()) ShowParametersInPanel();
  });
  new TModellingPrint(this);
  // The size for a first start. FormShow replaces it when a width and a height are stored in the
  // settings.
  resize(1100, 760);
}

TModellingForm::~TModellingForm() {
  // A window made while this one waited for its deletion keeps its hooks.
  if (!Windows.ModellingForm || Windows.ModellingForm == this) ModellingHooks = TModellingHooks{};
}

void TModellingForm::showEvent(QShowEvent* event) {
  TLanguageMenuForm::showEvent(event);
  // A window restored from the task bar is not shown anew.
  if (event->spontaneous()) return;
  // FormShow has to come first: it sees to it that the undo copy and the table window exist, and
  // FormActivate then activates that table and sets the mouse state back.
  FormShow();
  FormActivate();
}

void TModellingForm::FormShow() {
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1920, 1080);
  const auto& s = Settings.Modelling;
  if (s.ModellingWindowWidth > 0 && s.ModellingWindowHeight > 0) {
    // A stored size is cut to the free area of the screen. With 1920 x 1040 free, a stored 2500 x
    // 1400 becomes 1920 x 1040; both sides match and the window is maximized. A stored 2500 x 900
    // becomes 1920 x 900 and stays a normal window.
    const int w = std::min(s.ModellingWindowWidth, screen.width());
    const int h = std::min(s.ModellingWindowHeight, screen.height());
    resize(w, h);
    if (w == screen.width() && h == screen.height()) setWindowState(windowState() | Qt::WindowMaximized);
  }
  Modelling.TableLayer = 0;
  Modelling.ActualLayer = 0;
  // The copy outlives the window, so it is taken here only when there is none. "Undo" then has a
  // state to return to even before the first click into the model.
  if (!Modelling.ModelUndoCopy) TakeModelUndoCopy(EnsureModelData());
  if (!Modelling.AdditionalModel) {
    Modelling.AdditionalModel = NewModelRecord();
    PushModelUndo(*Modelling.AdditionalModel, false);
  }
  ShowModelTable();
  if (StartupState.ModellingCaller == 2) {
    // The travel-time analysis has filled the model.
    StartupState.ModellingCaller = 0;
    // The range of the model becomes both the full range (ModelX..., ModelZ...) and the shown one
    // (Zoom...), so the picture starts with the whole model and not with the section an earlier
    // one was zoomed to.
    TModelRecord& m = EnsureModelData();
    Modelling.ActualLayer = 1;
    V().ModelXMin = V().ZoomXMin = m.XMin, V().ModelXMax = V().ZoomXMax = m.XMax;
    V().ModelZMin = V().ZoomZMin = m.ZMin, V().ModelZMax = V().ZoomZMax = m.ZMax;
    Modelling.ParameterTemplate = Pt(m.Layers[1], 1);
    // Setting the box runs TopographyBoxClick. With the flag still on, a model without topography
    // would bring up the question about losing the topography, and the answer No would tick the
    // box again against the model.
    Modelling.AskBeforeTopographyRemoval = false;
    TopographyBox->setChecked(m.Topography != 0);
    Modelling.AskBeforeTopographyRemoval = true;
    AltitudeBox->setChecked(m.Altitude != 0);
    ShowParametersInPanel();
    RedrawModel(true);
  }
  ShowParametersInPanel();
}

// Clears the state of mouse actions, so that a drag or zoom broken off earlier does not go on with
// the next move. The axis margins are computed before the update because plotting and the
// conversion from pixels to model units rest on them.
void TModellingForm::FormActivate() {
  TModellingEditor* E = ModellingEditor(this);
  if (Settings.PlotDelay < 1) Settings.PlotDelay = 2;
  ComputeAxisMargins(Image1, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
  ManualZoomActive = ZoomRectangleActive = E->PointDragActive = E->ModelTableInFront = false;
  E->SetChangeBoxClick();
  if (ModelTableForm) ModelTableForm->FormActivate();
  Image1View->update();
}

// Runs while an event of this window may still be handled, so the form and its table are deleted
// through deleteLater and not at once. The table pointer is set to null directly, since the other
// methods test it before use. The window size is stored first, for the next FormShow.
// Windows.ModellingForm is cleared only if it still points here, as a newer window may have
// registered itself.
void TModellingForm::FormClose() {
  Settings.Modelling.ModellingWindowWidth = width();
  Settings.Modelling.ModellingWindowHeight = height();
  if (ModelTableForm) {
    ModelTableForm->hide();
    ModelTableForm->deleteLater();
    ModelTableForm = nullptr;
  }
  ModellingHooks = TModellingHooks{};
  if (Windows.KorvexWin) Windows.KorvexWin->ButtonModelling->setChecked(false);
  if (Windows.ModellingForm == this) Windows.ModellingForm = nullptr;
  deleteLater();
}

// Returns the table window, making it when there is none, so a caller may use ModelTableForm
// without a test right after this call. FormShow of the table runs for a new or hidden table; one
// that is already visible is left untouched.
TModelTableForm* TModellingForm::ShowModelTable() {
  const bool made = !ModelTableForm;
  if (made) ModelTableForm = new TModelTableForm(this);
  if (made || !ModelTableForm->isVisible()) {
    ModelTableForm->show();
    ModelTableForm->FormShow();
  }
  return ModelTableForm;
}

// Reads the typed values into the shared records, stopping at the first text that is no number;
// ReadEdit has then shown the message. Fields read before that one are already stored: with a good
// xmin and "abc" in xmax, xmin is taken over and the result is false. Callers must stop on false,
// or they would work with a half-read panel. The order is range, model, FD panel, tomography and
// ray panel.
bool TModellingForm::TakeOverPanelValues() {
  auto& v = V();
  if (!ReadEdit(XMinEdit, v.ModelXMin) || !ReadEdit(XMaxEdit, v.ModelXMax) || !ReadEdit(ZMinEdit, v.ModelZMin) ||
      !ReadEdit(ZMaxEdit, v.ModelZMax))
    return false;
  if (Modelling.ModelData) {
    TModelRecord& m = *Modelling.ModelData;
    m.XMin = v.ModelXMin, m.XMax = v.ModelXMax, m.ZMin = v.ModelZMin, m.ZMax = v.ModelZMax;
    m.Topography = TopographyBox->isChecked() ? 1 : 0;
    m.Altitude = AltitudeBox->isChecked() ? 1 : 0;
    // Both numbers go into locals first, so the model receives the reference and the y-coordinate
    // together or, after a refused text, neither of them.
    float reference = m.AltitudeReference, y = m.YCoord;
    if (!ReadEdit(AltitudeReferenceEdit, reference) || !ReadEdit(YCoordEdit, y)) return false;
    m.AltitudeReference = reference;
    m.YCoord = y;
    ModelTable.AltitudeBox = AltitudeBox->isChecked();
    ModelTable.TopographyBox = TopographyBox->isChecked();
  }
  if (!ModellingEditor(this)->TakeOverFDPanel()) return false;
  TModellingTomographyPanel* tomography = findChild<TModellingTomographyPanel*>("TomographyPanel");
  if (tomography && !tomography->TakePanelIntoRecord()) return false;
  if (TModellingRayPanel* ray = findChild<TModellingRayPanel*>("RayPanel")) ray->TakePanelIntoRecord();
  return true;
}

// The counterpart of TakeOverPanelValues: it writes the records into the edits and so replaces any
// text not yet taken over. A handler that wants to keep typed values has to read the panel before
// it comes here.
void TModellingForm::ShowParametersInPanel() {
  TModellingEditor* E = ModellingEditor(this);
  auto& v = V();
  // A background run may still read the rasters: they are not deleted.
  const auto* background = findChild<QCheckBox*>("BackgroundProcess");
  if (auto* del = findChild<QCheckBox*>("DeleteFDRasterFiles"); del && background)
    del->setEnabled(!background->isChecked());
  {
    // Without the blocker, setting the number would run LayerNumberEditChange, which shows the
    // table, reads it back and redraws the model.
    const QSignalBlocker block(LayerNumberEdit);
    LayerNumberEdit->setValue(Modelling.ActualLayer);
  }
  platform::SetEditText(XMinEdit, General(v.ModelXMin));
  platform::SetEditText(XMaxEdit, General(v.ModelXMax));
  platform::SetEditText(ZMinEdit, General(v.ModelZMin));
  platform::SetEditText(ZMaxEdit, General(v.ModelZMax));
  if (Modelling.ModelData) {
    const TModelRecord& m = *Modelling.ModelData;
    platform::SetEditText(YCoordEdit, General(m.YCoord));
    platform::SetEditText(AltitudeReferenceEdit, General(m.AltitudeReference));
    const QSignalBlocker block(WaveTypeBox);
    // A copy of the wave code goes into the exchange, so showing it cannot change the model. When
    // the resulting text is not in the list, the first entry is displayed while the code in the
    // record stays what it was.
    std::int32_t code = m.WaveCode;
    std::string text = ComboText(WaveTypeBox);
    ExchangeWaveType(code, text, 0);
    if (WaveTypeBox->findText(platform::AnsiToQString(text)) < 0) text = kWaveTypes[0];
    ShowComboText(WaveTypeBox, text);
    // The source and boundary lists depend on the wave code. They have to be filled before
    // ShowFDPanel below selects the entries of the record in them.
    E->SetFDListsForWaveCode(m.WaveCode);
  }
  E->ShowFDPanel();
  if (TModellingTomographyPanel* tomography = findChild<TModellingTomographyPanel*>("TomographyPanel"))
    tomography->ShowRecordInPanel();
  if (TModellingRayPanel* ray = findChild<TModellingRayPanel*>("RayPanel")) ray->ShowRecordInPanel();
}

// Does nothing without a model or while the view has no size yet, so handlers may call it at any
// time. The choice of additional and 1D models lives in the editor and is copied into ModelImage
// before each drawing, since DrawModelLayers is not given it as an argument. The travel times are
// plotted after the model and are left out when the drawing was skipped.
void TModellingForm::RedrawModel(bool checkBounds) {
  if (!Modelling.ModelData || Image1.Width() <= 0 || Image1.Height() <= 0) return;
  if (const TModellingEditor* E = ModellingEditor(this)) {
    V().ShowAdditionalModels = E->showadditionalmodels1->isChecked();
    V().AdditionalModelFiles = E->AdditionalModelFiles;
    V().Show1DModels = E->show1Dmodels1->isChecked();
    V().OneDModelFiles = E->OneDModelFiles;
  }
  DrawModelLayers(Image1, *Modelling.ModelData, checkBounds, false, false);
  if (TravelTimes && !V().Skipped) TravelTimes->PlotTravelTimesAndRays();
  Image1View->update();
}

// Draws in NotXor mode, so a second call with the same corners restores the pixels; the same
// method therefore shows and erases the rectangle. The clear brush keeps the inside untouched. Pen
// and brush are put back at the end because the canvas is shared with the model drawing.
void TModellingForm::DrawZoomRectangle() {
  TCanvas& c = Image1.Canvas();
  const TPen pen = c.Pen;
  const TBrush brush = c.Brush;
  c.Brush.Style = TBrushStyle::Clear;
  c.Pen = TPen{};
  c.Pen.Width = 2;
  c.Pen.Mode = TPenMode::NotXor;
  c.Rectangle(ZoomStartX, ZoomStartY, ZoomLastX, ZoomLastY);
  c.Pen = pen;
  c.Brush = brush;
}

void TModellingForm::ApplyScrollBars() {
  const TModelScrollBars b = ModelScrollBarsForZoom(Settings.ScrollSize);
  // Range and position are set from the zoom that is already in force. Without the blockers each
  // change would come back through valueChanged and scroll the model a second time.
  const QSignalBlocker h(HorScrollBar1), v(VerScrollBar1);
  HorScrollBar1->setRange(0, b.HorMax);
  HorScrollBar1->setValue(b.HorPosition);
  VerScrollBar1->setRange(0, b.VerMax);
  VerScrollBar1->setValue(b.VerPosition);
}

void TModellingForm::ManualZoomButtonClick() { ManualZoomActive = ManualZoomButton->isChecked(); }

// The typed limits are taken over before the zoom is reset, so the new view starts from what the
// edits say. The time range of the lower picture is computed before RedrawModel, which plots the
// travel times as well.
void TModellingForm::ResetPlotButtonClick() {
  if (!TakeOverPanelValues()) return;
  ResetModelZoom();
  ShowParametersInPanel();
  if (TravelTimes) TravelTimes->ComputeTravelTimeViewRange();
  RedrawModel(false);
  ResetPlotButton->setChecked(false);
  // Lowering the maximum to 0 pulls the position to 0 and would emit valueChanged. The blockers
  // keep that from scrolling and redrawing the view that was just reset.
  const QSignalBlocker h(HorScrollBar1), v(VerScrollBar1);
  HorScrollBar1->setMaximum(0);
  VerScrollBar1->setMaximum(0);
}

// The reset stops at two points before the model is touched: at any answer other than Yes, and at
// a panel text that is no number. Afterwards the layer choice starts again at layer 1, and the
// table is refilled from the record before the panel and the plot follow.
void TModellingForm::ResetButtonClick() {
  if (platform::MessageDlg("you want to reset the model - all actual model parameters will be lost - okay?",
                           platform::TMsgDlgType::Warning, platform::mbYesNo) != platform::mrYes)
    return;
  if (!TakeOverPanelValues()) return;
  ShowModelTable();
  PushModelUndo(EnsureModelData(), true);
  Modelling.ActualLayer = 1;
  Modelling.TableLayer = 0;
  if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(true);
  ShowParametersInPanel();
  ResetPlotButtonClick();
}

void TModellingForm::loadmodel1Click() {
  ShowModelTable();
  // Cleared before the dialog, so that an old choice cannot be mistaken for a new one: below, an
  // accepted dialog without a file counts as no choice.
  DialogFile.clear();
  const std::string folder = ModelFolder() + "/";
  const int result = platform::Dialogs::RunModal("ModelOpenDialog", [&] {
    QFileDialog dialog(this, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("model datafiles(*.dat,*.MOD)|*.dat;*.mod"));
    dialog.setDefaultSuffix("DAT");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    DialogFile = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFile.empty()) return;
  OpenModelFile(DialogFile);
}

bool TModellingForm::OpenModelFile(const std::string& file) {
  // Both names are kept because they are replaced before the load is tried. Title and model would
  // otherwise disagree after a file that cannot be loaded.
  const std::string keptFile = Modelling.ModelFileName, keptName = platform::EditPath(FileNameEdit);
  Modelling.ModelFileName = file;
  std::string name = ExtractFileNameUpper(file);
  RemoveFileExtension(name);
  platform::SetEditPath(FileNameEdit, name);
  TModelRecord& m = EnsureModelData();
  if (!LoadModelFile(Modelling.ModelFileName, true, m, true)) {
    // The refused file leaves the window with the model and name it had.
    Modelling.ModelFileName = keptFile;
    platform::SetEditPath(FileNameEdit, keptName);
    return false;
  }
  Modelling.ActualLayer = 1;
  Modelling.TableLayer = 0;
  if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(true);
  auto& v = V();
  v.ModelXMin = v.ZoomXMin = m.XMin, v.ModelXMax = v.ZoomXMax = m.XMax;
  v.ModelZMin = v.ZoomZMin = m.ZMin, v.ModelZMax = v.ZoomZMax = m.ZMax;
  // The same guard as in FormShow: the check box follows the loaded record, and its toggled
  // handler must not ask about a topography that belonged to the model before.
  Modelling.AskBeforeTopographyRemoval = false;
  TopographyBox->setChecked(m.Topography != 0);
  Modelling.AskBeforeTopographyRemoval = true;
  Modelling.ParameterTemplate = Pt(m.Layers[1], 1);
  AltitudeBox->setChecked(m.Altitude != 0);
  ModelTable.AltitudeBox = AltitudeBox->isChecked();
  ShowParametersInPanel();
  RedrawModel(true);
  if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(true);
  // Taken last, when the model is complete, so "Undo" leads back to the model as loaded until a
  // later action replaces the copy.
  TakeModelUndoCopy(m);
  return true;
}

void TModellingForm::savemodel1Click() {
  // The name is reduced to a usable file-name component and shown in that form before the
  // question, so the user confirms the name that is really written. An empty result is refused
  // further down, after the question.
  const std::string box = platform::SafeFileNameComponent(platform::EditPath(FileNameEdit));
  platform::SetEditPath(FileNameEdit, box);
  const std::string folder = ModelFolder();
  const std::string target = platform::JoinPath(folder, box + ".MOD");
  const bool exists = !box.empty() && platform::FileExists(target);
  const std::string question =
      "saving the acutal model under " + box + (exists ? "? - file already exists" : "?");
  if (platform::MessageDlg(question, platform::TMsgDlgType::Confirmation, platform::mbYesNo) != platform::mrYes)
    return;
  if (!TakeOverPanelValues()) return;
  if (box.empty()) {
    platform::ShowError("no filename given");
    return;
  }
  if (Settings.CheckDiskSpace) {
    const auto free = platform::FreeSpaceBytes(folder);
    // An unknown amount of free space is treated like too little: nothing is written unless the
    // space for one model file is confirmed.
    if (!free || *free < static_cast<std::uint64_t>(kModelFileSize)) {
      platform::ShowError("not enough space on disk for saving model ");
      return;
    }
  }
  platform::CreateDirectories(folder);
  // An existing file is written under its name as found on disk. On a file system that tells upper
  // from lower case, the save then replaces the file the question spoke of instead of adding a
  // second one beside it.
  SaveModelFile(exists ? platform::ResolveExisting(target) : target, EnsureModelData(), ModelParameters,
                oldFormat_);
}

// Takes the picture from the window itself. The four scroll bars are hidden before the grab and so
// are missing from the image. The cut starts at the top of the model view and reaches down to the
// lower edge of the window, so the travel-time picture below comes along. Afterwards the model's
// bars are shown again, while those of the lower picture are left to ArrangeTravelTimeImage.
void TModellingForm::CopyToClipboardButtonClick() {
  CopyToClipboardButton->setChecked(false);
  HorScrollBar1->hide();
  VerScrollBar1->hide();
  TravelTimes->HorScrollBar2->hide();
  TravelTimes->VerScrollBar2->hide();
  const QPixmap form = grab();
  const int top = Image1View->mapTo(this, QPoint(0, 0)).y();
  const QImage picture = form.toImage().copy(1, top + 1, Image1View->width(), form.height() - top);
  QGuiApplication::clipboard()->setImage(picture);
  HorScrollBar1->show();
  VerScrollBar1->show();
  TravelTimes->ArrangeTravelTimeImage();
}

void TModellingForm::TopographyBoxClick() {
  const bool checked = TopographyBox->isChecked();
  if (!checked && Modelling.AskBeforeTopographyRemoval &&
      platform::MessageDlg("you want to disable the topography - the topography will be lost - okay?",
                           platform::TMsgDlgType::Warning, platform::mbYesNo) != platform::mrYes) {
    // Ticking the box again runs this method a second time with checked = true. That inner call
    // passes the question and sets the record, the table flag and the ray types to "on"; the outer
    // call then has nothing left to do.
    TopographyBox->setChecked(true);
    return;
  }
  if (Modelling.ModelData) Modelling.ModelData->Topography = checked ? 1 : 0;
  ModelTable.TopographyBox = checked;
  // Rays start and end on the topography while there is one.
  if (TModellingRayPanel* ray = findChild<TModellingRayPanel*>("RayPanel")) {
    ray->RaySourceZType->setCurrentIndex(checked ? 1 : 0);
    ray->RayRecZType->setCurrentIndex(checked ? 1 : 0);
  }
  // Only a removal by the user resets the plot here. Code that sets the box with the question
  // switched off, as after loading, redraws the model itself.
  if (!checked && Modelling.AskBeforeTopographyRemoval) ResetPlotButtonClick();
}

// The panel is read before the wave code changes, so typed values reach the records under the old
// wave type. The code then selects the FD lists, a new FD raster is derived from the shown range,
// and only afterwards is the panel written, so it displays the new raster. The table follows last
// with the columns of the new wave.
void TModellingForm::WaveTypeBoxChange() {
  TModellingEditor* E = ModellingEditor(this);
  if (!TakeOverPanelValues()) return;
  std::int32_t code = 0;
  std::string text = ComboText(WaveTypeBox);
  ExchangeWaveType(code, text, kIntoRecord);
  EnsureModelData().WaveCode = code;
  // The shear wave has one parameter to show: its velocity.
  Modelling.SelectedParameter = code == 12 ? 1 : 0;
  E->SetFDListsForWaveCode(code);
  ShowModelTable();
  // The FD raster of the shown range for the new wave.
  const auto& v = V();
  SetFDRasterFromDisplayRange(ModelParameters, code, v.ZoomXMin, v.ZoomXMax, v.ZoomZMin, v.ZoomZMax,
                              RasterCommands && RasterCommands->FD3DCheckBox->isChecked());
  ShowParametersInPanel();
  if (ModelTableForm) {
    ModelTableForm->ActualizeStringGrid1(false);
    ModelTableForm->ActualizeStringGrid2();
  }
}

TModellingEditor::TModellingEditor(TModellingForm* form) : QObject(form), F(form) {
  setObjectName("ModellingEditor");
}

// Looks among the direct children for the object name given in the constructor above. The cast is
// unchecked, so that name must stay reserved for the editor; the result is null when no such child
// exists.
TModellingEditor* ModellingEditor(const TModellingForm* form) {
  return static_cast<TModellingEditor*>(form->findChild<QObject*>("ModellingEditor", Qt::FindDirectChildrenOnly));
}

bool TModellingEditor::eventFilter(QObject* watched, QEvent* event) {
  // Only presses are looked at: other events also come while the window is
  // being torn down.
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton && watched == F->Image1View) {
      const QPoint p = mouse->position().toPoint();
      Image1MouseDown(true, p.x(), p.y());
      // The press is used up here. Passing it on would let the view report it again as a left
      // press and edit the model.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// checkedId gives -1 when no button is down; it is raised to 0, "set point", so that the result
// can serve as an index.
int TModellingEditor::SetChangeIndex() const { return std::max(0, SetChangeGroup->checkedId()); }

int TModellingEditor::EditGroupIndex() const { return editOperation_; }

void TModellingEditor::SetChangeBoxClick() { EditGroupBox->setEnabled(SetChangeIndex() == 4); }

void TModellingEditor::LayerTypeBoxClick() {
  ModelTable.LayerType = F->LayerTypeBox->currentIndex();
  F->ShowModelTable();
  F->ModelTableForm->raise();
  F->ModelTableForm->ActualizeStringGrid2();
  // For a circle, rectangle, triangle or lens a click places the object without looking at the
  // point modes, so their group is disabled for these types.
  SetChangeBox->setEnabled(F->LayerTypeBox->currentIndex() == ltLayer);
}

// Turns a pixel into model units through the margins, the scale and the start of the zoomed range.
// With a left margin of 50, 0.1 units a pixel and ZoomXMin = 20, x = 150 gives (150 - 50) * 0.1 +
// 20 = 30. Nothing is clamped: a pixel in the margin gives a value outside the shown range. Mode 1
// makes second a depth, mode 2 a time, any other mode 0.
void TModellingEditor::ShowModelReadout(int x, int y, float& modelX, float& second, int mode) {
  const auto& v = V();
  modelX = static_cast<float>((x - v.AxisMarginLeft) * static_cast<double>(v.XPerPixel) + v.ZoomXMin);
  const double dy = y - v.AxisMarginTop;
  second = mode == 1   ? static_cast<float>(dy * v.ZPerPixel + v.ZoomZMin)
           : mode == 2 ? static_cast<float>(dy * TravelTimeImage.TimeViewPerPixel + TravelTimeImage.TimeViewStart)
                       : 0.0f;
  F->ShowCoordinates->item(0)->setText(platform::AnsiToQString("x: " + ReadoutNumber(modelX)));
  F->ShowCoordinates->item(1)->setText(platform::AnsiToQString((mode == 1 ? "z: " : "t: ") + ReadoutNumber(second)));
  if (Modelling.ModelData && Modelling.ModelData->Altitude) {
    while (F->ShowCoordinates->count() < 4) F->ShowCoordinates->addItem("");
    // The altitude is the reference minus the depth: reference 100 and depth 12 give 88.
    F->ShowCoordinates->item(3)->setText(
        platform::AnsiToQString("z1: " + ReadoutNumber(Modelling.ModelData->AltitudeReference - second)));
  }
  if (ShowVelocities->isChecked() && Modelling.ModelData) {
    // As the model raster gives it, one raster row a pixel row.
    const float value = ModelParameterAt(*Modelling.ModelData, modelX, second, v.ZoomZMin, v.ZoomZMax,
                                         F->Image1.Height(), Modelling.SelectedParameter);
    F->ShowCoordinates->item(2)->setText(platform::AnsiToQString("par:" + ReadoutNumber(value)));
  }
  // Uses the same fourth line as the altitude above and comes later, so where a raster value is
  // available it replaces the altitude.
  float rasterValue = 0;
  if (F->RasterCommands && F->RasterCommands->RasterValueAt(modelX, second, rasterValue)) {
    while (F->ShowCoordinates->count() < 4) F->ShowCoordinates->addItem("");
    F->ShowCoordinates->item(3)->setText(platform::AnsiToQString("par: " + ReadoutNumber(rasterValue)));
  }
  // The read-out also sets the time unit that RadarTimeUnit tests for the 1D models: wave codes
  // above 9 give "ms", the lower ones and a window without a model "ns".
  Header.TimeDimension = Modelling.ModelData && Modelling.ModelData->WaveCode > 9 ? "ms" : "ns";
}

void TModellingEditor::RefreshAfterEdit(bool checkBounds) {
  F->ShowParametersInPanel();
  if (F->ModelTableForm) F->ModelTableForm->ActualizeStringGrid1(false);
  F->RedrawModel(checkBounds);
}

// Entries typed in the table are read back first, and a refused entry cancels the choice. The
// chosen layer is left in Modelling.ActualLayer, where the callers pick it up. The pixel scales go
// along because distance and depth are usually shown at different scales, so "nearest" can be
// judged as it looks on the screen.
bool TModellingEditor::ChooseLayer(float x, float z, int startLayer) {
  if (F->ModelTableForm && !F->ModelTableForm->GetParametersFromStringGrid1(false)) return false;
  SelectLayerNearestToPoint(EnsureModelData(), x, z, V().XPerPixel, startLayer, true, V().ZPerPixel);
  return true;
}

// The result says whether the click is used up, not whether the edit worked. A refused amount or
// table entry has shown its message and also gives true. With false, for "comb.f.ad." without
// shown additional models, Image1MouseDown goes on and merely refreshes table and picture.
bool TModellingEditor::EditCurrentLayer(int operation, float x, float z) {
  TModelRecord& m = EnsureModelData();
  // The order has to match the captions of the "edit current layer" group, since the id of the
  // radio button arrives here as operation.
  enum { kRemove, kAverage, kRunningMean, kVerMove, kHorMove, kCombine, kRandomize, kPolynomial };
  if (operation == kCombine && !showadditionalmodels1->isChecked()) return false;
  if (operation == kRemove) {
    // Layer 1, the top, is never removed by a click.
    if (!HasChoosableLayer(m, 2) || !ChooseLayer(x, z, 2)) return true;
    RefreshAfterEdit(false);
    RemoveModelLayer(m, Modelling.ActualLayer);
    RefreshAfterEdit(false);
    return true;
  }
  if (!ChooseLayer(x, z, 1)) return true;
  const int a = Modelling.ActualLayer;
  // ActualLayer may still be 0 when no layer was found, so it is checked before it serves as an
  // index into Layers.
  if (a < 1 || a > kModelLayers) return true;
  TModelLayerRecord& layer = m.Layers[a];
  float amount = 0;
  if (!ReadEdit(AmountEdit, amount)) return true;
  switch (operation) {
  case kAverage:
  case kRunningMean: {
    // The amount is typed as a number with decimals and rounded to a count of points: 2.6 becomes
    // 3, while 0.3 becomes 0 and is refused.
    const int n = platform::Round32(amount);
    if (n <= 0) {
      platform::ShowError("average value must be greater or equal 1");
      return true;
    }
    if (operation == kAverage)
      AverageLayerPoints(m, a, n);
    else
      RunningMeanLayerDepth(m, a, n);
    break;
  }
  case kVerMove:
    MoveLayerPoints(layer, 0, amount);
    break;
  case kHorMove:
    MoveLayerPoints(layer, amount, 0);
    break;
  case kCombine: {
    // The files are loaded one after the other into the same record, so layer a is copied out
    // before the next file overwrites it. A file that cannot be loaded is passed over. The points
    // are appended after the loop, from the collected copies.
    std::vector<TModelLayerRecord> sources;
    if (!Modelling.AdditionalModel) Modelling.AdditionalModel = NewModelRecord();
    for (const std::string& file : AdditionalModelFiles)
      if (LoadModelFile(file, false, *Modelling.AdditionalModel, false))
        sources.push_back(Modelling.AdditionalModel->Layers[a]);
    AppendPointsFromAdditionalLayers(layer, sources);
    break;
  }
  case kRandomize:
  case kPolynomial: {
    // The two edits change their meaning with the operation, as their captions do: for "randomize"
    // they are the sizes in x and z, for "polynomial" the number of points and the order, both
    // rounded to whole numbers.
    float size = 0;
    if (!ReadEdit(RandomizeXSizeEdit, size)) return true;
    if (operation == kRandomize)
      RandomizeLayer(m, a, size, amount);
    else
      PolynomialLayerFit(m, a, platform::Round32(size), platform::Round32(amount));
    break;
  }
  default:
    return false;
  }
  RefreshAfterEdit(true);
  return true;
}

// Decides what a press does, in this order: switch the table window, start a zoom, place an
// object, choose a layer, edit the layer, edit a point. The undo copy is taken before anything
// else, even before the panel is read, so "Undo" goes back to the model as it was ahead of the
// press.
void TModellingEditor::Image1MouseDown(bool rightButton, int x, int y) {
  TModelRecord& m = EnsureModelData();
  TakeModelUndoCopy(m);
  if (!F->TakeOverPanelValues()) return;
  F->ShowModelTable();
  if (rightButton) {
    if (ModelTableInFront) {
      F->ModelTableForm->lower();
      F->activateWindow();
    } else {
      F->ModelTableForm->raise();
    }
    ModelTableInFront = !ModelTableInFront;
    return;
  }
  float mx = 0, mz = 0;
  ShowModelReadout(x, y, mx, mz);
  if (F->ManualZoomActive) {
    // Start and last corner begin at the same pixel; the moves then shift the last one. Zooming
    // returns before the editing modes, so a press that opens a rectangle cannot set a point.
    F->ZoomStartX = F->ZoomLastX = x;
    F->ZoomStartY = F->ZoomLastY = y;
    F->ZoomRectangleActive = true;
    return;
  }
  const int type = F->LayerTypeBox->currentIndex();
  if (type != ltLayer) {
    FindLastUsedLayer(m);
    F->ModelTableForm->ReadControls();
    // PlaceObject works on a local layer number, and ActualLayer takes it over only on success, so
    // a refused object leaves the choice of layer alone. Note the order of the last two arguments:
    // depth before distance.
    std::int32_t layer = Modelling.ActualLayer;
    if (PlaceObject(m, type, layer, mz, mx)) Modelling.ActualLayer = layer;
    F->ShowParametersInPanel();
    F->RedrawModel(false);
    return;
  }
  const int mode = SetChangeIndex();
  if (mode == 3) {
    if (ChooseLayer(mx, mz, 1)) RefreshAfterEdit(false);
    return;
  }
  if (mode == 4 && EditCurrentLayer(EditGroupIndex(), mx, mz)) return;
  // Only "change p." can be dragged. The flag makes the following moves repeat the change with the
  // new position until the release ends it.
  PointDragActive = mode == 1;
  if (mode <= 2) {
    // The first three modes index this table directly, so its order must match the first three
    // captions of the group. Mode 4 comes past here only when EditCurrentLayer did not use the
    // click, and then takes the other branch.
    const TLayerEditMode edit[3] = {TLayerEditMode::SetPoint, TLayerEditMode::ChangePoint, TLayerEditMode::RemovePoint};
    EditLayerPoint(m, edit[mode], mx, mz, true, true, true);
  } else {
    if (F->ModelTableForm) F->ModelTableForm->ActualizeStringGrid1(false);
    F->RedrawModel(false);
  }
}

// During a drag the point is changed at each move, which needs the model coordinates computed by
// the read-out. The read-out is skipped while the picture has no width. The last flag of
// EditLayerPoint is false here, whereas the press and the release pass true.
void TModellingEditor::Image1MouseMove(int x, int y) {
  float mx = 0, mz = 0;
  if (F->Image1.Width() > 0) ShowModelReadout(x, y, mx, mz);
  if (PointDragActive && Modelling.ModelData)
    EditLayerPoint(*Modelling.ModelData, TLayerEditMode::ChangePoint, mx, mz, false, true, false);
}

void TModellingEditor::Image1MouseUp(int x, int y) {
  if (!PointDragActive || !Modelling.ModelData) return;
  float mx = 0, mz = 0;
  ShowModelReadout(x, y, mx, mz);
  EditLayerPoint(*Modelling.ModelData, TLayerEditMode::ChangePoint, mx, mz, false, true, true);
  PointDragActive = false;
}

// An empty box is a number still being typed and changes nothing. Otherwise the table is read back
// while ActualLayer still names the old layer, so edits in it are not booked on the new one; a
// refused table entry stops the change.
void TModellingEditor::LayerNumberEditChange() {
  if (F->LayerNumberEdit->text().trimmed().isEmpty()) return;
  F->ShowModelTable();
  if (!Modelling.ModelData) return;
  TModelRecord& m = *Modelling.ModelData;
  if (!F->ModelTableForm->GetParametersFromStringGrid1(false)) return;
  const TLayerNumberChoice c = ChooseTypedLayer(m, F->LayerNumberEdit->value(), Modelling.ActualLayer);
  Modelling.ActualLayer = c.Layer;
  // Showing the corrected number runs this handler once more with it.
  if (c.Corrected) F->LayerNumberEdit->setValue(c.Layer);
  // Point 1 of the chosen layer becomes the parameter template, just as after loading a model.
  Modelling.ParameterTemplate = Pt(m.Layers[Modelling.ActualLayer], 1);
  F->ModelTableForm->ActualizeStringGrid1(false);
  F->ModelTableForm->ActualizeStringGrid2();
  F->RedrawModel(false);
}

void TModellingEditor::NewLayerClick() {
  // setChecked does not emit idClicked, so SetChangeBoxClick is called by hand to disable the edit
  // group, which belongs to the mode just left.
  SetChangeGroup->button(0)->setChecked(true);
  SetChangeBoxClick();
  if (!F->TakeOverPanelValues()) return;
  TModelRecord& m = EnsureModelData();
  FindLastUsedLayer(m);
  Modelling.TableLayer = 0;
  // The number after the last used layer becomes the current one. With the last layer already in
  // use it stays there, so the index cannot leave the model.
  if (Modelling.ActualLayer < kModelLayers) ++Modelling.ActualLayer;
  F->ShowParametersInPanel();
  F->ShowModelTable()->ActualizeStringGrid1(false);
  F->ResetPlotButtonClick();
}

// One method serves both buttons by placing the amount in one of two shifts: 5 with vertical =
// true moves the layers by (0, 5), with false by (5, 0). The amount starts at 0, so an empty or
// unfinished text moves nothing.
void TModellingEditor::TotalVerMoveClick(bool vertical) {
  if (!F->TakeOverPanelValues()) return;
  TModelRecord& m = EnsureModelData();
  if (!F->ShowModelTable()->GetParametersFromStringGrid1(false)) return;
  float d = 0;
  if (!ReadEdit(AmountEdit, d)) return;
  MoveAllLayers(m, vertical ? 0 : d, vertical ? d : 0);
  RefreshAfterEdit(true);
}

// Mode 0 extrapolates with both special flags off, 1 sets the horizontal flag and 2 the linear
// one. The scales of the shown range and of the full model are both passed, together with the full
// limits.
void TModellingEditor::ExtrapolateButtonClick(int mode) {
  F->ShowModelTable();
  const auto& v = V();
  TExtrapolationScales s;
  s.XPerPixel = v.XPerPixel, s.ZPerPixel = v.ZPerPixel;
  s.ModelXPerPixel = v.ModelXPerPixel, s.ModelZPerPixel = v.ModelZPerPixel;
  s.XMin = v.ModelXMin, s.XMax = v.ModelXMax, s.ZMin = v.ModelZMin, s.ZMax = v.ModelZMax;
  ExtrapolateLayers(EnsureModelData(), true, mode == 1, mode == 2, s);
  F->ModelTableForm->ActualizeStringGrid1(false);
  F->RedrawModel(false);
}

void TModellingEditor::AddTopographyButtonClick(int sign) {
  F->ShowModelTable();
  ApplyTopography(EnsureModelData(), sign);
  RefreshAfterEdit(true);
}

// There is one step of undo. The copy is assigned to the model and stays as it is, so a second
// "Undo" brings the same state again. The drawing bypasses RedrawModel to pass its own flags,
// hence the test of the picture size here.
void TModellingEditor::Undo1Click() {
  F->ShowModelTable();
  if (!Modelling.ModelUndoCopy) return;
  TModelRecord& m = EnsureModelData();
  m = *Modelling.ModelUndoCopy;
  F->ModelTableForm->ActualizeStringGrid1(true);
  if (F->Image1.Width() > 0 && F->Image1.Height() > 0) DrawModelLayers(F->Image1, m, false, true, true);
  F->Image1View->update();
}

void TModellingEditor::loadadditionalmodel1Click() {
  // The old choice goes before the dialog opens, so cancelling leaves no additional models for the
  // next drawing or for "comb.f.ad.".
  AdditionalModelFiles.clear();
  const std::string folder = ModelFolder() + "/";
  const int result = platform::Dialogs::RunModal("OpenAdditionalModels", [&] {
    QFileDialog dialog(F, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("model datafiles(*.dat,*.MOD)|*.dat;*.MOD"));
    dialog.setDefaultSuffix("DAT");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) AdditionalModelFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || AdditionalModelFiles.empty()) return;
  // Already shown: the new choice is drawn all the same.
  const QSignalBlocker block(showadditionalmodels1);
  showadditionalmodels1->setChecked(true);
  F->RedrawModel(false);
}

namespace {

// The project's ASCII folder as found (case-blind), else "ASCII".
std::string AsciiFolder() {
  const std::string found = platform::ResolveExisting(platform::JoinPath(Settings.ProjectDirectory, "ascii"));
  return platform::DirectoryExists(found) ? found : platform::JoinPath(Settings.ProjectDirectory, "ASCII");
}

// A name typed into a query as one file-name component of the ASCII
// folder; empty when nothing usable was typed.
std::string AsciiTarget(const std::string& typed, const std::string& extension) {
  const std::string name = platform::SafeFileNameComponent(typed);
  if (name.empty()) return {};
  const std::string target = platform::JoinPath(AsciiFolder(), name + extension);
  return platform::FileExists(target) ? platform::ResolveExisting(target) : target;
}

bool WriteAsciiLines(const std::string& target, const std::vector<std::string>& lines) {
  platform::CreateDirectories(AsciiFolder());
  if (platform::WriteTextLines(target, lines)) return true;
  platform::ShowError("error during assigning output filename " + target);
  return false;
}

} // namespace

void TModellingEditor::loadfromASCII1Click(const QObject* sender) {
  // The data-analysis window passes itself as sender after putting its file into
  // Modelling.ModelFileName, so the dialog is left out for it. From the menu the dialog supplies
  // that name.
  if (sender != Windows.DataAnalysis) {
    F->ShowModelTable();
    F->DialogFile.clear();
    const std::string folder = AsciiFolder() + "/";
    const int result = platform::Dialogs::RunModal("AsciiModelOpenDialog", [&] {
      QFileDialog dialog(F, "open", platform::PathToQString(folder));
      dialog.setNameFilters(platform::FileDialogNameFilters("model datafiles(*.MOD)|*.mod"));
      dialog.setDefaultSuffix("MOD");
      dialog.setFileMode(QFileDialog::ExistingFile);
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return static_cast<int>(platform::mrCancel);
      F->DialogFile = platform::QStringToPath(dialog.selectedFiles().front());
      return static_cast<int>(platform::mrOk);
    });
    if (result != platform::mrOk || F->DialogFile.empty()) return;
    Modelling.ModelFileName = F->DialogFile;
    std::string name = ExtractFileNameUpper(F->DialogFile);
    RemoveFileExtension(name);
    platform::SetEditPath(F->FileNameEdit, name);
  }
  TModelRecord& m = EnsureModelData();
  std::vector<std::string> lines;
  // The file is read completely before the model is touched, so an unreadable one leaves the
  // layers as they were.
  if (!platform::ReadTextLines(Modelling.ModelFileName, lines)) {
    platform::ShowError("error during assigning ASCII-model file " + Modelling.ModelFileName);
    return;
  }
  PushModelUndo(m, true);
  Modelling.ActualLayer = 1;
  if (F->ModelTableForm) F->ModelTableForm->ActualizeStringGrid1(true);
  const TAsciiModelRead read = ParseAsciiModelLines(lines, m, Settings.LightVelocity);
  // A layer has room for a limited number of points. Exceeding it is reported but does not stop
  // the import: the model goes on with the points that were taken.
  if (read.PointsDropped) platform::ShowError("max.number of 250 layerpoints reached");
  // The range has to be fitted before it is copied into the view below, or the picture would show
  // limits from before the import.
  FitAsciiModelRange(m, read);
  auto& v = V();
  v.ModelXMin = v.ZoomXMin = m.XMin, v.ModelXMax = v.ZoomXMax = m.XMax;
  v.ModelZMin = v.ZoomZMin = m.ZMin, v.ModelZMax = v.ZoomZMax = m.ZMax;
  Modelling.ParameterTemplate = Pt(m.Layers[1], 1);
  F->ShowParametersInPanel();
  F->ResetPlotButtonClick();
  if (F->ModelTableForm) F->ModelTableForm->ActualizeStringGrid1(true);
}

void TModellingEditor::exporttoASCII1Click() {
  std::string name;
  if (!InputQueryAnsi("ASCII filename", "enter ASCII-filename", name) || name.empty()) return;
  const std::string target = AsciiTarget(name, ".MOD");
  if (target.empty()) {
    platform::ShowError("error during assigning output filename " + name);
    return;
  }
  WriteAsciiLines(target, AsciiModelLines(EnsureModelData()));
}

// Besides the increment, the export is given a layer number. ActualLayer is 0 as long as no layer
// was chosen, so it is raised to 1. The file takes its name from the model's name box, cleaned,
// and goes into the ASCII folder.
void TModellingEditor::ExportModelTotabellaClick() {
  std::string text;
  if (!InputQueryAnsi("export model to tabella", "enter the rasterincrement for the tabella", text) || text.empty())
    return;
  long double increment = 0;
  if (!platform::ParseFloat(text, increment, true)) {
    platform::ShowError("'" + text + "' is not a valid floating point value");
    return;
  }
  const std::string target = AsciiTarget(platform::EditPath(F->FileNameEdit), ".CSV");
  if (target.empty()) {
    platform::ShowError("error during assigning output filename " + platform::EditPath(F->FileNameEdit));
    return;
  }
  std::vector<std::string> lines;
  // An increment of 0 or below (or one that gives no end of rows) writes nothing.
  if (!ModelTableCsvLines(EnsureModelData(), static_cast<double>(increment), std::max(1, Modelling.ActualLayer),
                          Settings.PickPlaces, Settings.PickDecimalPlaces, lines)) {
    platform::ShowError("the rasterincrement must be greater than 0");
    return;
  }
  WriteAsciiLines(target, lines);
}

namespace {

const char* const kComponents[6] = {"EX", "EY", "EZ", "HX", "HY", "HZ"};

// Refills a box but keeps the position of the choice: entry 5 of a longer list becomes entry 3
// when the new list has four items, and a box that was empty (-1) starts at 0. The items must not
// be empty, because the clamp needs an upper bound of at least 0. Signals are blocked meanwhile,
// so the refill reaches no handler.
void FillList(QComboBox* box, const std::vector<std::string>& items) {
  const QSignalBlocker block(box);
  const int index = box->currentIndex();
  box->clear();
  for (const std::string& item : items) box->addItem(platform::AnsiToQString(item));
  box->setCurrentIndex(std::clamp(index, 0, box->count() - 1));
}

void SetEnabled(std::initializer_list<QWidget*> widgets, bool on) {
  for (QWidget* w : widgets) w->setEnabled(on);
}

bool ReadIntEdit(const QLineEdit* e, std::int32_t& value) {
  const std::string s = platform::EditText(e);
  // A lone decimal sign counts as unfinished typing too and leaves the value, instead of bringing
  // up the error.
  if (platform::IsUnfinishedInteger(s) || s == "." || s == ",") return true;
  if (!platform::ParseInteger(s, value, true)) {
    platform::ShowError("'" + s + "' is not a valid integer value");
    return false;
  }
  return true;
}

} // namespace

// Creates the FD panel row by row; the two lambdas advance the shared row counter, so the order of
// the calls is the order on screen. The widgets are made with the group box as parent and move to
// the scrolling inner widget when the grid takes them over. The panel starts hidden and is shown
// by FDButtonClick.
void TModellingEditor::BuildFDPanel() {
  FDGroupBox = Named(new QGroupBox("FD-parameters", F), "FDGroupBox");
  FDGroupBox->hide();
  // The panel scrolls when the window is lower than all its rows.
  QWidget* inner = platform::ScrollingRows(FDGroupBox, nullptr);
  auto* g = new QGridLayout(inner);
  g->setContentsMargins(4, 4, 4, 4);
  // Kept for AddToFDPanel, which appends further rows later and measures the inner widget again.
  fdInner_ = inner;
  fdGrid_ = g;
  int row = 0;
  const auto edit = [&](const char* name, const char* caption, QLabel** label = nullptr) {
    auto* l = new QLabel(caption, FDGroupBox);
    auto* e = Named(new QLineEdit(FDGroupBox), name);
    e->setMaximumWidth(90);
    g->addWidget(l, row, 0);
    g->addWidget(e, row++, 1);
    if (label) *label = l;
    return e;
  };
  const auto combo = [&](const char* name, const char* caption) {
    g->addWidget(new QLabel(caption, FDGroupBox), row, 0);
    auto* c = Named(new QComboBox(FDGroupBox), name);
    g->addWidget(c, row++, 1);
    return c;
  };
  DeltaXEdit = edit("DeltaXEdit", "dx");
  DeltaTEdit = edit("DeltaTEdit", "dt");
  NomFrequencyEdit = edit("NomFrequencyEdit", "frequency[MHZ]", &NomFrequencyLabel);
  NomFrequencyLabel->setObjectName("NomFrequencyLabel");
  FDMinMaxFrequencyPanel = Named(new QWidget(FDGroupBox), "FDMinMaxFrequencyPanel");
  auto* mm = new QHBoxLayout(FDMinMaxFrequencyPanel);
  mm->setContentsMargins(0, 0, 0, 0);
  FDMinFrequencyEdit = Edit(FDMinMaxFrequencyPanel, mm, "FDMinFrequencyEdit", "fmin");
  FDMaxFrequencyEdit = Edit(FDMinMaxFrequencyPanel, mm, "FDMaxFrequencyEdit", "fmax");
  g->addWidget(FDMinMaxFrequencyPanel, row++, 0, 1, 2);
  FDMinMaxFrequencyPanel->hide();
  TMaxEdit = edit("TMaxEdit", "tmax");
  SignalType = combo("SignalType", "signal");
  FillList(SignalType, FDSignalTypeList());
  SourceType = combo("SourceType", "source");
  SourceXEdit = edit("SourceXEdit", "source x:", &SourceXLabel);
  SourcezEdit = edit("SourcezEdit", "source z:", &SourceZLabel);
  SourceXLabel->setObjectName("SourceXLabel");
  SourceZLabel->setObjectName("SourceZLabel");
  OutputType = combo("OutputType", "output");
  FillList(OutputType, FDOutputTypeList());
  RecXStartEdit = edit("RecXStartEdit", "rec. x start", &RecXStartLabel);
  RecXEndEdit = edit("RecXEndEdit", "rec. x end", &RecXEndLabel);
  RecZStartEdit = edit("RecZStartEdit", "rec. z start", &RecZStartLabel);
  RecZEndEdit = edit("RecZEndEdit", "rec. z end", &RecZEndLabel);
  TimeScaleEdit = edit("TimeScaleEdit", "time scaling");
  XZScaleEdit = edit("XZScaleEdit", "xz scaling", &XZScaleLabel);
  XZScaleLabel->setObjectName("XZScaleLabel");
  BoundaryConditions = combo("BoundaryConditions", "boundary");
  FD3DYMinEdit = edit("FD3DYMinEdit", "3D ymin");
  FD3DYMaxEdit = edit("FD3DYMaxEdit", "3D ymax");
  FD3DYCoordEdit = edit("FD3DYCoordEdit", "y of 2D cut");

  EMRExcitation = Named(new QWidget(FDGroupBox), "EMRExcitation");
  auto* emr = new QGridLayout(EMRExcitation);
  emr->setContentsMargins(0, 0, 0, 0);
  emr->addWidget(new QLabel("excitation", EMRExcitation), 0, 0);
  emr->addWidget(new QLabel("registration", EMRExcitation), 1, 0);
  for (int i = 0; i < 6; ++i) {
    ExcitationInput[i] = new QCheckBox(kComponents[i], EMRExcitation);
    ExcitationInput[i]->setObjectName(QString(kComponents[i]) + "Input");
    ExcitationOutput[i] = new QCheckBox(kComponents[i], EMRExcitation);
    ExcitationOutput[i]->setObjectName(QString(kComponents[i]) + "Output");
    emr->addWidget(ExcitationInput[i], 0, i + 1);
    emr->addWidget(ExcitationOutput[i], 1, i + 1);
    // Each box is its flag of the FD record.
    connect(ExcitationInput[i], &QCheckBox::toggled, this, [i](bool on) { ModelParameters.Excitation[i] = on; });
    connect(ExcitationOutput[i], &QCheckBox::toggled, this,
            [i](bool on) { ModelParameters.Registration[i] = on; });
  }
  g->addWidget(EMRExcitation, row++, 0, 1, 2);
  SeismicExcitation = Named(new QWidget(FDGroupBox), "SeismicExcitation");
  auto* se = new QHBoxLayout(SeismicExcitation);
  se->setContentsMargins(0, 0, 0, 0);
  SeismicSourceGroup = RadioGroup(SeismicExcitation, "SeismicSourceGroup", "", {"p-source", "s-source"},
                                  SeismicSource);
  se->addWidget(SeismicSourceGroup);
  VerDisplacement = Named(new QCheckBox("vert.", SeismicExcitation), "VerDisplacement");
  HorDisplacement = Named(new QCheckBox("hor.", SeismicExcitation), "HorDisplacement");
  FreeSurfaceCheck = Named(new QCheckBox("free surface", SeismicExcitation), "FreeSurfaceCheck");
  for (QCheckBox* c : {VerDisplacement, HorDisplacement, FreeSurfaceCheck}) se->addWidget(c);
  g->addWidget(SeismicExcitation, row++, 0, 1, 2);
  SeismicExcitation->hide();
  // The empty row behind the last control takes the spare height and keeps the rows together at
  // the top. AddToFDPanel relies on it being the last row.
  g->setRowStretch(row, 1);
  FDGroupBox->setFixedWidth(std::max(280, inner->sizeHint().width() + 24));

  // The seismic choices share the record with the electromagnetic ones: entries 0 and 1 of
  // Excitation are the p- and s-source here and EX and EY there, and Registration 0 and 1 are
  // likewise shared by "vert." and "hor.". What an entry means depends on the wave code.
  connect(SeismicSource, &QButtonGroup::idClicked, this, [](int id) {
    ModelParameters.Excitation[0] = id == 0;
    ModelParameters.Excitation[1] = id == 1;
  });
  connect(VerDisplacement, &QCheckBox::toggled, this, [](bool on) { ModelParameters.Registration[0] = on; });
  connect(HorDisplacement, &QCheckBox::toggled, this, [](bool on) { ModelParameters.Registration[1] = on; });
  connect(FreeSurfaceCheck, &QCheckBox::toggled, this, [](bool on) { ModelParameters.FreeSurface = on; });
  connect(SignalType, &QComboBox::activated, this, [this] { SignalTypeChange(); });
  connect(FDMaxFrequencyEdit, &QLineEdit::textEdited, this, [this] {
    float f = ModelParameters.MaxFrequency;
    if (ReadEdit(FDMaxFrequencyEdit, f)) ModelParameters.MaxFrequency = f;
    // The test is needed because this panel is built before the form has made its RasterCommands.
    if (F->RasterCommands) F->RasterCommands->ShowCriticalFDValues();
  });
  connect(SourceType, &QComboBox::activated, this, [this] { SourceTypeChange(); });
  connect(OutputType, &QComboBox::activated, this, [this] { OutputTypeChange(); });
  connect(BoundaryConditions, &QComboBox::activated, this, [this] { BoundaryConditionsChange(); });
  connect(DeltaXEdit, &QLineEdit::textEdited, this, [this] {
    float dx = ModelParameters.DeltaX;
    if (ReadEdit(DeltaXEdit, dx)) ModelParameters.DeltaX = dx;
  });
  // Typing updates the nominal frequency alone. The signal period in the FD record follows when
  // TakeOverFDPanel runs.
  connect(NomFrequencyEdit, &QLineEdit::textEdited, this, [this] {
    float f = ModelNominalFrequency;
    if (ReadEdit(NomFrequencyEdit, f)) ModelNominalFrequency = f;
  });
  // Wave code 0 fills the source and boundary lists for electromagnetic waves, so the boxes hold
  // entries before a model is shown.
  SetFDListsForWaveCode(0);
}

// Moves the stretch behind the new controls. With rows 0 to 23, row 23 carrying the stretch, that
// row loses it, the controls go into row 24 and row 25 takes the stretch. The width can only grow:
// setFixedWidth has also set minimumWidth, which is the lower bound of the new value.
void TModellingEditor::AddToFDPanel(QWidget* controls) {
  const int row = fdGrid_->rowCount();
  fdGrid_->setRowStretch(row - 1, 0);
  fdGrid_->addWidget(controls, row, 0, 1, 2);
  fdGrid_->setRowStretch(row + 1, 1);
  FDGroupBox->setFixedWidth(std::max(FDGroupBox->minimumWidth(), fdInner_->sizeHint().width() + 24));
}

void TModellingEditor::FDButtonClick() { FDGroupBox->setVisible(F->FDButton->isChecked()); }

// Wave codes below 10 show the electromagnetic components, those from 10 on the seismic controls.
// FillList keeps positions rather than meanings, so ShowFDPanel should follow to select the
// entries that the record names.
void TModellingEditor::SetFDListsForWaveCode(std::int32_t code) {
  FillList(SourceType, FDSourceTypeList(code));
  FillList(BoundaryConditions, FDBoundaryConditionList(code));
  EMRExcitation->setVisible(code < 10);
  SeismicExcitation->setVisible(code >= 10);
  // Acoustic and sh waves have no choice of source and output components.
  const bool elastic = code == 10;
  for (QWidget* w : {static_cast<QWidget*>(SeismicSourceGroup), static_cast<QWidget*>(VerDisplacement),
                     static_cast<QWidget*>(HorDisplacement)})
    w->setVisible(elastic);
}

// Reads the edits straight into the FD record and stops at the first refused text, so fields
// before it are already stored. The codes for signal, source, output and boundary are not read
// here: their own change handlers put them into the record when a choice is made.
bool TModellingEditor::TakeOverFDPanel() {
  TFDParameterRecord& p = ModelParameters;
  float f = ModelNominalFrequency;
  if (!ReadEdit(DeltaXEdit, p.DeltaX) || !ReadEdit(FD3DYMinEdit, p.YMin) || !ReadEdit(FD3DYMaxEdit, p.YMax) ||
      !ReadEdit(FD3DYCoordEdit, p.CutY) || !ReadEdit(DeltaTEdit, p.DeltaT) || !ReadEdit(NomFrequencyEdit, f))
    return false;
  ModelNominalFrequency = f;
  if (!ReadEdit(FDMinFrequencyEdit, p.MinFrequency) || !ReadEdit(FDMaxFrequencyEdit, p.MaxFrequency)) return false;
  // The record stores a period while the user types a frequency; the exchange into the record
  // needs the frequency taken over just above.
  ExchangePeriodAndFrequency(ModelNominalFrequency, p.SignalPeriod, kIntoRecord);
  if (!ReadEdit(TMaxEdit, p.TMax) || !ReadEdit(SourceXEdit, p.SourceX) || !ReadEdit(SourcezEdit, p.SourceZ) ||
      !ReadEdit(RecXStartEdit, p.ReceiverStartX) || !ReadEdit(RecXEndEdit, p.ReceiverEndX) ||
      !ReadEdit(RecZStartEdit, p.ReceiverStartZ) || !ReadEdit(RecZEndEdit, p.ReceiverEndZ) ||
      !ReadIntEdit(TimeScaleEdit, p.TimeScaling) || !ReadIntEdit(XZScaleEdit, p.XZScaling))
    return false;
  // isHidden tells whether this block itself was switched off by SetFDListsForWaveCode. isVisible
  // would also be false when the whole FD panel is closed, and the flags would then not be taken
  // over. Since both blocks write the same entries, just the one that fits the wave code may do
  // so.
  if (!EMRExcitation->isHidden()) {
    for (int i = 0; i < 6; ++i) {
      p.Excitation[i] = ExcitationInput[i]->isChecked() ? 1 : 0;
      p.Registration[i] = ExcitationOutput[i]->isChecked() ? 1 : 0;
    }
  }
  if (!SeismicExcitation->isHidden()) {
    // Both entries are cleared before one is set, so exactly one of p- and s-source is on; without
    // a checked button it is the p-source.
    p.Excitation[0] = p.Excitation[1] = 0;
    p.Excitation[SeismicSource->checkedId() == 1 ? 1 : 0] = 1;
    p.Registration[0] = VerDisplacement->isChecked() ? 1 : 0;
    p.Registration[1] = HorDisplacement->isChecked() ? 1 : 0;
    p.FreeSurface = FreeSurfaceCheck->isChecked() ? 1 : 0;
  }
  return true;
}

// Writes the FD record into the panel: first the four lists, then labels and enabled state, which
// depend on the combination of source and output, then the numbers. It expects lists that already
// fit the wave code.
void TModellingEditor::ShowFDPanel() {
  TFDParameterRecord& p = ModelParameters;
  const std::int32_t code = ShownWaveCode();
  const QSignalBlocker b1(SourceType), b2(OutputType), b3(BoundaryConditions), b4(SignalType);
  // The code is passed by value, so the exchange yields the text to show without being able to
  // alter the record.
  const auto show = [](QComboBox* box, std::int32_t code, auto exchange) {
    std::string text = ComboText(box);
    exchange(code, text);
    ShowComboText(box, text);
  };
  show(SignalType, p.SignalType, [](std::int32_t c, std::string& t) { ExchangeSignalType(c, t, 0); });
  show(OutputType, p.OutputType, [](std::int32_t c, std::string& t) { ExchangeOutputType(c, t, 0); });
  show(SourceType, p.SourceType,
       [code](std::int32_t c, std::string& t) { ExchangeSourceType(c, t, FDSourceTypeList(code), 0); });
  show(BoundaryConditions, p.BoundaryCondition,
       [code](std::int32_t c, std::string& t) { ExchangeBoundaryCondition(c, t, FDBoundaryConditionList(code), 0); });
  // The decisions below use the position in the list, which is not the code in the record:
  // position 1, the single line, goes with OutputType 3. Position 0 is the total wavefield, 2 the
  // shot file, 3 constant offset and 4 CMP.
  const int output = OutputType->currentIndex();
  // Receivers of a line of their own: neither the total wavefield nor the
  // several lines of a shot file.
  const bool r = output != 0 && output != 2;
  SourceXLabel->setText("source x:");
  SourceZLabel->setText("source z:");
  const bool offsetOrCmp = output == 3 || output == 4;
  // For these two series the source fields take on another meaning: SourceX holds the
  // source-receiver offset or the CMP position and SourceZ the receiver increment. The labels
  // change so that the same two edits can serve.
  if (p.SourceType == 0 && offsetOrCmp) {
    SourceXLabel->setText(output == 3 ? "source-rec.offset" : "CMP-position");
    SourceZLabel->setText("rec. increment");
    SetEnabled({SourceXEdit, SourceXLabel, SourcezEdit, SourceZLabel}, true);
  } else if (offsetOrCmp) {
    // Only a point source has offsets and CMPs: back to a single line.
    OutputType->setCurrentIndex(1);
    p.OutputType = 3;
    // The panel is written again from the start with the corrected output. The second pass finds a
    // single line, so it does not come into this branch again, and the return keeps the first pass
    // from going on with the old position.
    ShowFDPanel();
    return;
  } else if (p.SourceType == 2 || output == 2) {
    // Source type 2 and a shot file leave no source position to enter; type 1 leaves just the
    // depth; a point source needs both coordinates.
    SetEnabled({SourceXEdit, SourceXLabel, SourcezEdit, SourceZLabel}, false);
  } else if (p.SourceType == 1) {
    SetEnabled({SourceXEdit, SourceXLabel}, false);
    SetEnabled({SourcezEdit, SourceZLabel}, true);
  } else if (p.SourceType == 0) {
    SetEnabled({SourceXEdit, SourceXLabel, SourcezEdit, SourceZLabel}, true);
  } else {
    SetEnabled({SourceXEdit, SourceXLabel, SourcezEdit, SourceZLabel}, r);
  }
  SetEnabled({RecXStartEdit, RecXEndEdit, RecZStartEdit, RecZEndEdit, RecXStartLabel, RecXEndLabel, RecZStartLabel,
              RecZEndLabel},
             r);
  SetEnabled({XZScaleEdit, XZScaleLabel}, output == 0);
  platform::SetEditText(DeltaXEdit, General(p.DeltaX));
  platform::SetEditText(DeltaTEdit, General(p.DeltaT));
  const bool em = code < 10;
  NomFrequencyLabel->setText(em ? "frequency[MHZ]" : "frequency[HZ]");
  NomFrequencyEdit->setToolTip(em ? "enter the main frequency in MHZ" : "enter the main frequency in HZ");
  for (int i = 0; i < 6; ++i) {
    // The boxes write to the record on toggled, so their signals are blocked while the record is
    // being shown in them.
    const QSignalBlocker bi(ExcitationInput[i]), bo(ExcitationOutput[i]);
    ExcitationInput[i]->setChecked(p.Excitation[i] >= 1);
    ExcitationOutput[i]->setChecked(p.Registration[i] >= 1);
  }
  SeismicSource->button(p.Excitation[1] >= 1 ? 1 : 0)->setChecked(true);
  {
    const QSignalBlocker bv(VerDisplacement), bh(HorDisplacement), bf(FreeSurfaceCheck);
    VerDisplacement->setChecked(p.Registration[0] >= 1);
    HorDisplacement->setChecked(p.Registration[1] >= 1);
    FreeSurfaceCheck->setChecked(p.FreeSurface == 1);
  }
  // Here the exchange runs the other way, from the stored period to the frequency, so the edit
  // shows what the record holds.
  ExchangePeriodAndFrequency(ModelNominalFrequency, p.SignalPeriod, 0);
  platform::SetEditText(NomFrequencyEdit, General(ModelNominalFrequency));
  platform::SetEditText(FDMinFrequencyEdit, General(p.MinFrequency));
  platform::SetEditText(FDMaxFrequencyEdit, General(p.MaxFrequency));
  platform::SetEditText(TMaxEdit, General(p.TMax));
  platform::SetEditText(SourceXEdit, General(p.SourceX));
  platform::SetEditText(SourcezEdit, General(p.SourceZ));
  platform::SetEditText(RecXStartEdit, General(p.ReceiverStartX));
  platform::SetEditText(RecXEndEdit, General(p.ReceiverEndX));
  platform::SetEditText(RecZStartEdit, General(p.ReceiverStartZ));
  platform::SetEditText(RecZEndEdit, General(p.ReceiverEndZ));
  platform::SetEditText(TimeScaleEdit, std::to_string(p.TimeScaling));
  platform::SetEditText(XZScaleEdit, std::to_string(p.XZScaling));
  platform::SetEditText(FD3DYMinEdit, General(p.YMin));
  platform::SetEditText(FD3DYMaxEdit, General(p.YMax));
  platform::SetEditText(FD3DYCoordEdit, General(p.CutY));
  // The fmin and fmax edits appear for the signal at position 7 of the list and are hidden for the
  // others. The position has to follow if that list changes.
  FDMinMaxFrequencyPanel->setVisible(SignalType->currentIndex() == 7);
}

// The model decides the wave type when there is one; the code in the FD record serves until then.
// The source and boundary lists used for showing and for storing both come from this code, so that
// text and code match.
std::int32_t TModellingEditor::ShownWaveCode() const {
  return Modelling.ModelData ? Modelling.ModelData->WaveCode : ModelParameters.WaveCode;
}

// The signal is stored before the panel is read, so the new choice stands even when a text in
// another field is refused. In that case the panel is not rewritten and the faulty text stays to
// be corrected.
void TModellingEditor::SignalTypeChange() {
  std::string text = ComboText(SignalType);
  ExchangeSignalType(ModelParameters.SignalType, text, kIntoRecord);
  if (!F->TakeOverPanelValues()) return;
  F->ShowParametersInPanel();
}

// As with the signal, the choice is stored first. ShowFDPanel then renames and enables the
// position fields for the new source and may fall back to a single line when the source has no
// offsets.
void TModellingEditor::SourceTypeChange() {
  std::string text = ComboText(SourceType);
  ExchangeSourceType(ModelParameters.SourceType, text, FDSourceTypeList(ShownWaveCode()), kIntoRecord);
  if (!F->TakeOverPanelValues()) return;
  if (F->RasterCommands) F->RasterCommands->ShowCriticalFDValues();
  F->ShowParametersInPanel();
}

void TModellingEditor::OutputTypeChange() {
  // Unlike the signal and the source, the output is stored after the panel was read: a refused
  // text leaves the old output type in the record.
  if (!F->TakeOverPanelValues()) return;
  std::string text = ComboText(OutputType);
  ExchangeOutputType(ModelParameters.OutputType, text, kIntoRecord);
  F->ShowParametersInPanel();
}

void TModellingEditor::BoundaryConditionsChange() {
  std::string text = ComboText(BoundaryConditions);
  ExchangeBoundaryCondition(ModelParameters.BoundaryCondition, text, FDBoundaryConditionList(ShownWaveCode()),
                            kIntoRecord);
  // At position 4 the free-surface box is merely disabled; its check mark and the flag in the
  // record stay as they are.
  FreeSurfaceCheck->setEnabled(BoundaryConditions->currentIndex() != 4);
}

namespace {

// Relies on the unit that the read-out of the picture sets; it decides whether 1D velocities are
// converted on reading and how they are computed on writing.
bool RadarTimeUnit() { return Header.TimeDimension == "ns" || Header.TimeDimension == "ps"; }

std::string RohdataFolder() {
  const std::string found = platform::ResolveExisting(platform::JoinPath(Settings.ProjectDirectory, "rohdata"));
  return platform::DirectoryExists(found) ? found : platform::JoinPath(Settings.ProjectDirectory, "ROHDATA");
}

} // namespace

void TModellingEditor::load1Dmodels1Click() {
  OneDModelFiles.clear();
  const std::string folder = RohdataFolder() + "/";
  const int result = platform::Dialogs::RunModal("Open1DModels", [&] {
    QFileDialog dialog(F, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("model datafiles(*.vel)|*.vel"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) OneDModelFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || OneDModelFiles.empty()) return;
  show1Dmodels1->setChecked(true);
}

// The files chosen with "load 1D models" are all read before the model is touched. Their layers
// are appended over the shown distance range, not the full one, so the zoom decides where they go.
// Functions with different numbers of layers are combined up to the count named in the warning.
void TModellingEditor::create2Dmodelfrom1Dmodels1Click() {
  if (OneDModelFiles.empty()) return;
  std::vector<TVelocityFunction1D> functions;
  for (const std::string& file : OneDModelFiles) {
    TVelocityFunction1D f;
    std::string name, label;
    float second = 0;
    bool failed = false;
    ReadVelocityFile1D(file, name, f.Velocities, f.Depths, label, f.Count, f.Position, second, failed, false);
    if (RadarTimeUnit()) ConvertRadarVelocities(f);
    functions.push_back(f);
  }
  bool differ = false;
  const int layers = LayersOf1DFunctions(functions, differ);
  if (differ)
    platform::ShowWarning("number of layers for the individual 1D-models is different - only " +
                          std::to_string(layers) + " layers are combined");
  TModelRecord& m = EnsureModelData();
  PushModelUndo(m, true);
  if (!AppendLayersFrom1DFunctions(m, functions, layers, V().ZoomXMin, V().ZoomXMax))
    platform::ShowError("max.number of 250 layerpoints reached");
  F->ResetPlotButtonClick();
  if (F->ModelTableForm) F->ModelTableForm->ActualizeStringGrid1(true);
}

void TModellingEditor::createseveral1Dmodels1Click() {
  std::string text = "11";
  if (!InputQueryAnsi("create several 1D-models",
                      "enter the number of several 1D-models the 2D-model will be subdivided", text) ||
      text.empty())
    return;
  std::int32_t n = 0;
  if (!platform::ParseInteger(text, n, true)) {
    platform::ShowError("'" + text + "' is not a valid integer value");
    return;
  }
  // Besides being useless, n = 1 would divide by zero in the spacing below.
  if (n <= 1 || !Modelling.ModelData) return;
  const std::string model = platform::SafeFileNameComponent(platform::EditPath(F->FileNameEdit));
  const std::string folder = RohdataFolder();
  platform::CreateDirectories(folder);
  // The positions include both ends of the shown range: n = 11 over 0 to 100 gives a spacing of
  // 100 / 10 = 10 and x = 0, 10, ... 100. Each position gets its own file, numbered by k. A file
  // that cannot be written ends the loop, and those written before it remain.
  const double x0 = V().ZoomXMin, dx = (static_cast<double>(V().ZoomXMax) - x0) / (n - 1);
  for (int k = 1; k <= n; ++k) {
    const double x = x0 + (k - 1) * dx;
    TVelocityFunction1D f;
    ModelVelocityFunctionAtX(*Modelling.ModelData, x, RadarTimeUnit(), f);
    const std::string file = Several1DModelFileName(folder, model, k);
    if (!WriteVelocityFile1D(file, "", f.Velocities, f.Depths, "METER", f.Count, static_cast<float>(x), 0, false)) {
      platform::ShowError("error during assigning output filename " + file);
      return;
    }
  }
}

// Gives the two amount fields the captions that EditCurrentLayer expects for the operation.
// Choosing "polynomial" also puts in order 8 and 100 points, replacing what was typed; the other
// operations keep the numbers.
void TModellingEditor::EditGroupBoxClick() {
  const int item = EditGroupIndex();
  const bool sized = item == 6 || item == 7;
  RandomizeXSizeLabel->setEnabled(sized);
  RandomizeXSizeEdit->setEnabled(sized);
  AmountLabel->setText("amount");
  if (item == 6) {
    AmountLabel->setText("zsize");
    RandomizeXSizeLabel->setText("xsize");
  } else if (item == 7) {
    AmountLabel->setText("order");
    AmountEdit->setText("8");
    RandomizeXSizeLabel->setText("points");
    RandomizeXSizeEdit->setText("100");
  }
}

void TModellingEditor::SoftAfterDepthsButtonClick() {
  F->ShowModelTable();
  SortLayersByDepth(EnsureModelData());
  RefreshAfterEdit(false);
}

void TModellingEditor::CombineLayersClick() {
  std::string text;
  if (!InputQueryAnsi("combine layers", "enter the layer numbers of the layers to be combined: ", text)) return;
  std::int32_t count = 0;
  TNumberList values{};
  ParseNumberList(text, count, values, 1);
  // The count is limited to the capacity of the list, so the range cannot run past the array, and
  // a negative count gives an empty list.
  const std::vector<int> layers(values.begin(), values.begin() + std::clamp(count, 0, kNumberListCapacity));
  F->ShowModelTable();
  TModelRecord& m = EnsureModelData();
  // Taken before the layers are combined, so "Undo" brings the separate layers back. The leading
  // :: in the next call is needed because the button CombineLayers of this class hides the
  // function of that name.
  TakeModelUndoCopy(m);
  if (!::CombineLayers(m, layers)) {
    platform::ShowError("the first layer number must lie between 1 and 500");
    return;
  }
  F->ModelTableForm->ActualizeStringGrid1(false);
  F->ModelTableForm->ActualizeStringGrid2();
  F->RedrawModel(false);
}

// Mirrors at the shown distance range and then resets the plot, so the result is seen in the whole
// model.
void TModellingEditor::flipmodelClick() {
  FlipModelInX(EnsureModelData(), V().ZoomXMin, V().ZoomXMax);
  F->ResetPlotButtonClick();
}

void TModellingEditor::DistortionFreeClick() {
  const auto& v = V();
  DistortionFree->setChecked(false);
  if (v.ZPerPixel == v.XPerPixel || v.XPerPixel <= 0 || v.ZPerPixel <= 0) return;
  // A maximized window is first made a normal one of the same size, so the resize below starts
  // from the size the scales were computed for.
  if (F->isMaximized()) {
    const QSize size = F->size();
    F->showNormal();
    F->resize(size);
    F->move(0, 0);
  }
  if (v.ZPerPixel > v.XPerPixel)
    F->resize(F->width() + static_cast<int>(platform::Round32(static_cast<double>(v.XPerPixel) * v.PlotAreaWidth /
                                                        v.ZPerPixel)) -
               v.PlotAreaWidth,
           F->height());
  else
    F->resize(F->width(), F->height() + static_cast<int>(platform::Round32(static_cast<double>(v.ZPerPixel) *
                                                                   v.PlotAreaHeight / v.XPerPixel)) -
                        v.PlotAreaHeight);
}

// Lowers the window to the height that suits the ratio of the model. For 100 units by 20 the ratio
// is 0.2; a picture of 1000 x 500 with label margins of 50 and 40 needs 950 * 0.2 = 190 pixels, so
// 500 - 40 - 190 = 270 are spare and are taken off. It does not enlarge, and it stops where the
// view would fall below its minimum height.
void TModellingEditor::Resizebasedonfreeofdistrotion1Click() {
  const auto& v = V();
  // Written as a negation so that a range that is not a number is turned away along with an empty
  // or reversed one, before the division.
  if (!(v.ModelXMax - v.ModelXMin > 0)) return;
  const double r = (static_cast<double>(v.ModelZMax) - v.ModelZMin) / (v.ModelXMax - v.ModelXMin);
  // In 64 bits: a model of almost no width gives a ratio near the int range.
  const std::int64_t spare =
      std::int64_t{F->Image1.Height()} - PlotSettings.AxisLabelHeight -
      platform::Round32((static_cast<double>(F->Image1.Width()) - PlotSettings.AxisLabelWidth) * r);
  if (spare > 0 && F->Image1View->height() - spare >= F->Image1View->minimumHeight())
    F->resize(F->width(), F->height() - static_cast<int>(spare));
}
