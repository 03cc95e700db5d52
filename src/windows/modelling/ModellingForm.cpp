#include "windows/modelling/ModellingForm.h"

#include "datafile/FileNameRoutines.h"
#include "graphics/WindowRoutines.h"
#include "model/ModelParameters.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/DiskSpace.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/shell/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The wave types the list offers, with their codes.
const char* const kWaveTypes[4] = {"electromagnetic", "seismic(elastic)", "acoustic", "sh-seismic"};
constexpr std::int32_t kWaveCodes[4] = {0, 10, 11, 12};

template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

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
  b->setFlat(true);
  row->addWidget(b);
  return b;
}

QLineEdit* Edit(QWidget* parent, QBoxLayout* row, const char* name, const char* label, const char* text = "") {
  if (*label) row->addWidget(new QLabel(label, parent));
  auto* e = Named(new QLineEdit(text, parent), name);
  e->setMaximumWidth(80);
  row->addWidget(e);
  return e;
}

TModelImageGlobals& V() { return ModelImage; }

// The project's model folder as found (case-blind), else "MODEL".
std::string ModelFolder() {
  const std::string found = platform::ResolveExisting(platform::JoinPath(Settings.ProjectDirectory, "model"));
  return platform::DirectoryExists(found) ? found : platform::JoinPath(Settings.ProjectDirectory, "MODEL");
}

std::string General(float v) { return platform::FormatGeneral(v, 7); }

// An edit into a value: empty, "-", "." and "," leave it; false with the
// conversion error when it holds no number.
bool ReadEdit(const QLineEdit* e, float& value) {
  const std::string s = platform::EditText(e);
  if (s.empty() || s == "-" || s == "." || s == ",") return true;
  long double v = 0;
  if (!platform::ParseFloat(s, v, true)) {
    platform::ShowError("'" + s + "' is not a valid floating point value");
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

} // namespace

TModellingForm::TModellingForm(QWidget* parent)
    : TLanguageMenuForm("ModellingForm", "model generation/modelling", lmModelling, parent) {
  // The model survives the window; a new window starts its records and the
  // range from zero.
  EnsureModelData();
  ModelParameters = TFDParameterRecord{};
  V().ModelXMin = V().ModelXMax = V().ModelZMin = V().ModelZMax = 0;

  QMenu* file = MainMenu->addMenu("&File");
  file->menuAction()->setObjectName("File1");
  loadmodel1 = Item(file, "loadmodel1", "&load model");
  savemodel1 = Item(file, "savemodel1", "&save model");
  resetmodel1 = Item(file, "resetmodel1", "&reset model");
  ProjectDir1 = Item(file, "ProjectDir1", "&ProjectDir");
  exit1 = Item(file, "exit1", "E&xit");
  QMenu* view = MainMenu->addMenu("&View");
  view->menuAction()->setObjectName("View1");
  showmodelpoints1 = Item(view, "showmodelpoints1", "model&points", true, V().ShowPoints);
  showmodellayers1 = Item(view, "showmodellayers1", "model&layers", true, V().ShowLayers);
  modelparameters1 = Item(view, "modelparameters1", "modelparameters", true, V().ShowParameters);
  Reset1 = Item(view, "Reset1", "&Reset");
  ManualZoom1 = Item(view, "ManualZoom1", "&ManualZoom");
  copytoclipboard1 = Item(view, "copytoclipboard1", "copy &to clipboard");
  QMenu* options = MainMenu->addMenu("&Options");
  options->menuAction()->setObjectName("Options2");
  Textfont1 = Item(options, "Textfont1", "&Text font");
  Numberfont1 = Item(options, "Numberfont1", "&Number font");
  SymbolFont1 = Item(options, "SymbolFont1", "&SymbolFont");
  GlobalSettings1 = Item(options, "GlobalSettings1", "GlobalSettings");
  QMenu* help = MainMenu->addMenu("&Help");
  help->menuAction()->setObjectName("Help1");
  info1 = Item(help, "info1", "info");
  About1 = Item(help, "About1", "&About");
  exit3 = Named(MainMenu->addAction("E&xit"), "exit3");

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
  for (const char* t : kWaveTypes) WaveTypeBox->addItem(t);
  r3->addWidget(WaveTypeBox);
  FileNameEdit = Edit(panel3, r3, "FileNameEdit", "file");
  FileNameEdit->setMaximumWidth(140);
  ModelOldFormat = Named(new QCheckBox("old format", panel3), "ModelOldFormat");
  r3->addWidget(ModelOldFormat);
  r3->addStretch();
  rows->addWidget(panel3);
  auto* panel4 = Named(new QWidget(panel1), "Panel4");
  auto* r4 = new QHBoxLayout(panel4);
  r4->setContentsMargins(0, 0, 0, 0);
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
  r4->addWidget(new QLabel("layer", panel4));
  LayerNumberEdit = Named(new QSpinBox(panel4), "LayerNumberEdit");
  LayerNumberEdit->setRange(0, kModelLayers);
  r4->addWidget(LayerNumberEdit);
  LayerTypeBox = Named(new QComboBox(panel4), "LayerTypeBox");
  LayerTypeBox->addItems({"layer", "circle", "rectangle", "triangle", "lens"});
  r4->addWidget(LayerTypeBox);
  r4->addStretch();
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
  r7->addStretch();
  rows->addWidget(panel7);
  ShowCoordinates = Named(new QListWidget(panel1), "ShowCoordinates");
  for (const char* line : {"x:", "z:", "l:", "v:"}) ShowCoordinates->addItem(line);
  ShowCoordinates->setFixedSize(130, 76);
  top->addWidget(ShowCoordinates);
  layout->addWidget(panel1);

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
  connect(info1, &QAction::triggered, this, about);
  connect(About1, &QAction::triggered, this, about);
  connect(GlobalSettings1, &QAction::triggered, this, [] {
    if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
  });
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
  connect(WaveTypeBox, &QComboBox::activated, this, [this] { WaveTypeBoxChange(); });
  connect(TopographyBox, &QCheckBox::toggled, this, [this] { TopographyBoxClick(); });
  connect(AltitudeBox, &QCheckBox::clicked, this, [this] {
    if (TakeOverPanelValues()) RedrawModel(false);
  });
  platform::MirrorCheck(ModelOldFormat, oldFormat_);
  connect(LayerTypeBox, &QComboBox::activated, this, [this](int index) {
    ModelTable.LayerType = index;
    if (ModelTableForm) ModelTableForm->ActualizeStringGrid2();
  });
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

  Image1View->OnMouseDown = [this](int x, int y) {
    if (!ManualZoomActive) return;
    ZoomStartX = ZoomLastX = x;
    ZoomStartY = ZoomLastY = y;
    ZoomRectangleActive = true;
  };
  Image1View->OnMouseMove = [this](int x, int y) {
    if (ManualZoomActive && ZoomRectangleActive) {
      DrawZoomRectangle();
      ZoomLastX = x, ZoomLastY = y;
      DrawZoomRectangle();
      Image1View->update();
    }
    ZoomLastX = x, ZoomLastY = y;
  };
  Image1View->OnMouseUp = [this](int, int) {
    if (ManualZoomActive && ZoomRectangleActive) {
      DrawZoomRectangle();
      ManualZoomActive = ZoomRectangleActive = false;
      if (ZoomToRectangle(ZoomStartX, ZoomStartY, ZoomLastX, ZoomLastY)) {
        ApplyScrollBars();
        RedrawModel(false);
      }
    }
    ManualZoomActive = false;
    ManualZoomButton->setChecked(false);
  };
  Image1View->OnResize = [this] {
    Image1.SetBounds(Image1View->width(), Image1View->height());
    RedrawModel(false);
  };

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
  FormShow();
  FormActivate();
}

void TModellingForm::FormShow() {
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1920, 1080);
  const auto& s = Settings.Modelling;
  if (s.ModellingWindowWidth > 0 && s.ModellingWindowHeight > 0) {
    const int w = std::min(s.ModellingWindowWidth, screen.width());
    const int h = std::min(s.ModellingWindowHeight, screen.height());
    resize(w, h);
    if (w == screen.width() && h == screen.height()) setWindowState(windowState() | Qt::WindowMaximized);
  }
  Modelling.TableLayer = 0;
  Modelling.ActualLayer = 0;
  if (!Modelling.ModelUndoCopy) TakeModelUndoCopy(EnsureModelData());
  if (!Modelling.AdditionalModel) {
    Modelling.AdditionalModel = NewModelRecord();
    PushModelUndo(*Modelling.AdditionalModel, false);
  }
  ShowModelTable();
  if (StartupState.ModellingCaller == 2) {
    // The travel-time analysis has filled the model.
    StartupState.ModellingCaller = 0;
    TModelRecord& m = EnsureModelData();
    Modelling.ActualLayer = 1;
    V().ModelXMin = V().ZoomXMin = m.XMin, V().ModelXMax = V().ZoomXMax = m.XMax;
    V().ModelZMin = V().ZoomZMin = m.ZMin, V().ModelZMax = V().ZoomZMax = m.ZMax;
    Modelling.ParameterTemplate = Pt(m.Layers[1], 1);
    Modelling.AskBeforeTopographyRemoval = false;
    TopographyBox->setChecked(m.Topography != 0);
    Modelling.AskBeforeTopographyRemoval = true;
    AltitudeBox->setChecked(m.Altitude != 0);
    ShowParametersInPanel();
    RedrawModel(true);
  }
  ShowParametersInPanel();
}

void TModellingForm::FormActivate() {
  if (Settings.PlotDelay < 1) Settings.PlotDelay = 2;
  ComputeAxisMargins(Image1, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
  ManualZoomActive = ZoomRectangleActive = false;
  if (ModelTableForm) ModelTableForm->FormActivate();
  Image1View->update();
}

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

TModelTableForm* TModellingForm::ShowModelTable() {
  const bool made = !ModelTableForm;
  if (made) ModelTableForm = new TModelTableForm(this);
  if (made || !ModelTableForm->isVisible()) {
    ModelTableForm->show();
    ModelTableForm->FormShow();
  }
  return ModelTableForm;
}

bool TModellingForm::TakeOverPanelValues() {
  auto& v = V();
  if (!ReadEdit(XMinEdit, v.ModelXMin) || !ReadEdit(XMaxEdit, v.ModelXMax) || !ReadEdit(ZMinEdit, v.ModelZMin) ||
      !ReadEdit(ZMaxEdit, v.ModelZMax))
    return false;
  if (!Modelling.ModelData) return true;
  TModelRecord& m = *Modelling.ModelData;
  m.XMin = v.ModelXMin, m.XMax = v.ModelXMax, m.ZMin = v.ModelZMin, m.ZMax = v.ModelZMax;
  m.Topography = TopographyBox->isChecked() ? 1 : 0;
  m.Altitude = AltitudeBox->isChecked() ? 1 : 0;
  float reference = m.AltitudeReference, y = m.YCoord;
  if (!ReadEdit(AltitudeReferenceEdit, reference) || !ReadEdit(YCoordEdit, y)) return false;
  m.AltitudeReference = reference;
  m.YCoord = y;
  ModelTable.AltitudeBox = AltitudeBox->isChecked();
  ModelTable.TopographyBox = TopographyBox->isChecked();
  return true;
}

void TModellingForm::ShowParametersInPanel() {
  auto& v = V();
  {
    const QSignalBlocker block(LayerNumberEdit);
    LayerNumberEdit->setValue(Modelling.ActualLayer);
  }
  platform::SetEditText(XMinEdit, General(v.ModelXMin));
  platform::SetEditText(XMaxEdit, General(v.ModelXMax));
  platform::SetEditText(ZMinEdit, General(v.ModelZMin));
  platform::SetEditText(ZMaxEdit, General(v.ModelZMax));
  if (!Modelling.ModelData) return;
  const TModelRecord& m = *Modelling.ModelData;
  platform::SetEditText(YCoordEdit, General(m.YCoord));
  platform::SetEditText(AltitudeReferenceEdit, General(m.AltitudeReference));
  const QSignalBlocker block(WaveTypeBox);
  for (int i = 0; i < 4; ++i)
    if (kWaveCodes[i] == m.WaveCode) WaveTypeBox->setCurrentIndex(i);
}

void TModellingForm::RedrawModel(bool checkBounds) {
  if (!Modelling.ModelData || Image1.Width() <= 0 || Image1.Height() <= 0) return;
  DrawModelLayers(Image1, *Modelling.ModelData, checkBounds, false, false);
  Image1View->update();
}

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
  const QSignalBlocker h(HorScrollBar1), v(VerScrollBar1);
  HorScrollBar1->setRange(0, b.HorMax);
  HorScrollBar1->setValue(b.HorPosition);
  VerScrollBar1->setRange(0, b.VerMax);
  VerScrollBar1->setValue(b.VerPosition);
}

void TModellingForm::ManualZoomButtonClick() { ManualZoomActive = ManualZoomButton->isChecked(); }

void TModellingForm::ResetPlotButtonClick() {
  if (!TakeOverPanelValues()) return;
  ResetModelZoom();
  ShowParametersInPanel();
  RedrawModel(false);
  ResetPlotButton->setChecked(false);
  const QSignalBlocker h(HorScrollBar1), v(VerScrollBar1);
  HorScrollBar1->setMaximum(0);
  VerScrollBar1->setMaximum(0);
}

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
  DialogFile.clear();
  const std::string folder = ModelFolder() + "/";
  const int result = platform::Dialogs::RunModal("ModelOpenDialog", [&] {
    QFileDialog dialog(this, "open", platform::AnsiToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("model datafiles(*.dat,*.MOD)|*.dat;*.mod"));
    dialog.setDefaultSuffix("DAT");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    DialogFile = platform::QStringToAnsi(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || DialogFile.empty()) return;
  Modelling.ModelFileName = DialogFile;
  std::string name = ExtractFileNameUpper(DialogFile);
  RemoveFileExtension(name);
  platform::SetEditText(FileNameEdit, name);
  TModelRecord& m = EnsureModelData();
  if (!LoadModelFile(Modelling.ModelFileName, true, m, true)) return;
  Modelling.ActualLayer = 1;
  Modelling.TableLayer = 0;
  if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(true);
  auto& v = V();
  v.ModelXMin = v.ZoomXMin = m.XMin, v.ModelXMax = v.ZoomXMax = m.XMax;
  v.ModelZMin = v.ZoomZMin = m.ZMin, v.ModelZMax = v.ZoomZMax = m.ZMax;
  Modelling.AskBeforeTopographyRemoval = false;
  TopographyBox->setChecked(m.Topography != 0);
  Modelling.AskBeforeTopographyRemoval = true;
  Modelling.ParameterTemplate = Pt(m.Layers[1], 1);
  AltitudeBox->setChecked(m.Altitude != 0);
  ModelTable.AltitudeBox = AltitudeBox->isChecked();
  ShowParametersInPanel();
  RedrawModel(true);
  if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(true);
  TakeModelUndoCopy(m);
}

void TModellingForm::savemodel1Click() {
  const std::string box = platform::SafeFileNameComponent(platform::EditText(FileNameEdit));
  platform::SetEditText(FileNameEdit, box);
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
    if (!free || *free < static_cast<std::uint64_t>(kModelFileSize)) {
      platform::ShowError("not enough space on disk for saving model ");
      return;
    }
  }
  platform::CreateDirectories(folder);
  SaveModelFile(exists ? platform::ResolveExisting(target) : target, EnsureModelData(), ModelParameters,
                oldFormat_);
}

void TModellingForm::CopyToClipboardButtonClick() {
  CopyToClipboardButton->setChecked(false);
  HorScrollBar1->hide();
  VerScrollBar1->hide();
  const QPixmap form = grab();
  const int top = Image1View->mapTo(this, QPoint(0, 0)).y();
  const QImage picture = form.toImage().copy(1, top + 1, Image1View->width(), form.height() - top);
  QGuiApplication::clipboard()->setImage(picture);
  HorScrollBar1->show();
  VerScrollBar1->show();
}

void TModellingForm::TopographyBoxClick() {
  const bool checked = TopographyBox->isChecked();
  if (!checked && Modelling.AskBeforeTopographyRemoval &&
      platform::MessageDlg("you want to disable the topography - the topography will be lost - okay?",
                           platform::TMsgDlgType::Warning, platform::mbYesNo) != platform::mrYes) {
    TopographyBox->setChecked(true);
    return;
  }
  if (Modelling.ModelData) Modelling.ModelData->Topography = checked ? 1 : 0;
  ModelTable.TopographyBox = checked;
  if (!checked && Modelling.AskBeforeTopographyRemoval) ResetPlotButtonClick();
}

void TModellingForm::WaveTypeBoxChange() {
  if (!TakeOverPanelValues()) return;
  const std::int32_t code = kWaveCodes[std::clamp(WaveTypeBox->currentIndex(), 0, 3)];
  EnsureModelData().WaveCode = code;
  ModelParameters.WaveCode = code;
  ShowModelTable();
  ShowParametersInPanel();
  if (ModelTableForm) {
    ModelTableForm->ActualizeStringGrid1(false);
    ModelTableForm->ActualizeStringGrid2();
  }
}
