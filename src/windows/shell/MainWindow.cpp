/*
 * Runs the program's main window: picks one of three layouts from the application title, reads the
 * settings, repairs the project folders and opens the module windows. FormCreate prepares this
 * before the window is seen; activation then starts 2D data analysis, asks for the project folder
 * or waits for a choice, depending on the layout and the command line. Menu items and module
 * buttons lead to the same handlers, which keep their windows in the shared Windows registry.
 * Settings, StartupState and MainWindowState carry layout, title and import choice between these
 * steps. Closing writes the settings and ends the application.
 */
#include "windows/shell/MainWindow.h"

#include "analysis2d/BoxLayout.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "graphics/Palettes.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/ProfileCommit.h"
#include "platform/SystemMemory.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/ModelessWindows.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/SystemPrinter.h"
#include "shell/SettingsFile.h"
#include "windows/graphics/DIBPaintBoxWidget.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/shell/AboutBox.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/velocity/KorNmoForm.h"
#include "windows/shell/ProjectDirectoryForm.h"
#include "windows/shell/WindowRegistry.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The designed client size of the full layout.
constexpr int kDesignedWidth = 640;
constexpr int kDesignedHeight = 480;
constexpr const char* kVersionLine = "Korvex2DLite - 2D profile processing and interpretation";
constexpr const char* kCloseDataAnalysisFirst = "2D-datanalysis menu must be first closed";

QString Text(const char* s) { return QString::fromUtf8(s); }

QToolButton* ModuleButton(QWidget* parent, const char* name, const char* caption, int top) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(Text(caption));
  b->setCheckable(true);
  b->setGeometry(8, top, 164, 24);
  return b;
}

// Makes the folder current, creating it when it cannot be entered; a
// failure is not reported (the 2D window reports what it cannot write).
void EnterOrCreateFolder(const std::string& folder) {
  if (platform::SetCurrentDirectory(folder)) return;
  platform::CreateDirectories(folder);
  platform::SetCurrentDirectory(folder);
}

} // namespace

// Compares only the start of the title, case-sensitively: "Korvex2DLite 2" is Compact. Any title
// that fits neither prefix, also an empty one, gives Full.
TMainWindowLayout LayoutFromTitle(const std::string& title) {
  if (title.starts_with("Korvex2DLite")) return TMainWindowLayout::Compact;
  if (title.starts_with("Tamridon Velspane")) return TMainWindowLayout::Crosshole;
  return TMainWindowLayout::Full;
}

// Expects upper case without the dot: "dzt" or ".DZT" would give 0, which
// FirstActivationOfFullLayout takes as no import format. DAT gives 0 as well and is handled there
// separately.
std::int32_t ImportFormatOfExtension(const std::string& ext) {
  if (ext == "DZT") return 1;
  if (ext == "RD3") return 8;
  if (ext == "DT1") return 5;
  if (ext == "DT") return 19;
  if (ext == "HDR") return 14;
  if (ext == "SGY") return 20;
  if (ext == "SG2") return 21;
  return 0;
}

TKorvexWin::TKorvexWin(QWidget* parent) : QMainWindow(parent) {
  setObjectName("KorvexWin");
  CreateControls();
  ConnectHandlers();
  FormCreate();
}

TKorvexWin::~TKorvexWin() = default;

void TKorvexWin::CreateControls() {
  CreateMenus();
  auto* client = new QWidget(this);
  setCentralWidget(client);
  // Qt holds back the resize event of a window not yet shown, so FormResize does not run here,
  // while the start box and version line it uses are still missing.
  resize(kDesignedWidth, kDesignedHeight);
  // The menu bar is not laid out yet, so its size hint is used, which needs the menus to exist.
  // With a hint of 22 the image gets 480 - 22 = 458, and FormCreate later gets the 22 back as
  // window height minus image height.
  const int menuHeight = menuBar()->sizeHint().height();
  Image1 = new QLabel(client);
  Image1->setObjectName("Image1");
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setText(Text(kProgramName));
  Image1->setStyleSheet("background-color: #1c3a5a; color: white; font-size: 28px;");
  Image1->setGeometry(0, 0, kDesignedWidth, kDesignedHeight - menuHeight);
  dpb = new TDIBPaintBox(client);
  dpb->setObjectName("dpb");
  dpb->SetBounds(0, 0, 16, 16);
  dpb->hide();
  Memo1 = new QPlainTextEdit(client);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setPlainText(Text(kVersionLine));
  // One line, as large as its text in the font of this desktop.
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  {
    const QFontMetrics metrics(Memo1->font());
    // Adds border and document margin on both sides. A border of 1 and a margin of 4 make 10; text
    // 350 wide with a line spacing of 15 then gives a box of 364 x 27.
    const int frame = 2 * Memo1->frameWidth() + 2 * static_cast<int>(Memo1->document()->documentMargin());
    Memo1->resize(metrics.horizontalAdvance(Text(kVersionLine)) + frame + 4, metrics.lineSpacing() + frame + 2);
  }
  CreateModuleBox();
  CreateStartBox();
}

void TKorvexWin::CreateMenus() {
  QMenuBar* bar = menuBar();
  Project1 = bar->addMenu("&Project");
  ProjectDir1 = Project1->addAction("&ProjectDir");
  Project1->addSeparator();
  exit1 = Project1->addAction("&Exit");
  modules = bar->addMenu("&Modules");
  N2Ddataanalysis1 = modules->addAction("&2D-data-analysis");
  CMPvelocityanalysis1 = modules->addAction("&CMP(1D)-velocity analysis");
  N3Ddatainterpretation1 = modules->addAction("&3D-datainterpretation");
  modelling1 = modules->addAction("&modelling");
  traveltimeanalysis1 = modules->addAction("&traveltime analysis 2D");
  seismiccrossholetesting1 = modules->addAction("seismic crosshole testing");
  N3Dfixedarray1 = modules->addAction("3D-fixed array");
  Scan3D1 = modules->addAction("Scan 3D");
  global1 = bar->addMenu("&Global");
  printer1 = global1->addAction("printersetup");
  info1 = global1->addAction("info");
  fonts1 = global1->addMenu("fonts");
  Textfont1 = fonts1->addAction("&Text font");
  Numberfont1 = fonts1->addAction("&Number font");
  Symbolfont1 = fonts1->addAction("&Symbol font");
  ReportFont1 = fonts1->addAction("&ReportFont");
  globalsettings1 = global1->addAction("global settings");
  Help1 = bar->addMenu("&Help");
  About1 = Help1->addAction("&About");
  Content1 = Help1->addAction("&Content");
  // A plain action on the bar, not in a menu, so it remains when the compact and crosshole layouts
  // hide the menus.
  exit3 = bar->addAction("&Exit");
  // Every item goes by the name of its handler.
  Project1->menuAction()->setObjectName("Project1");
  ProjectDir1->setObjectName("ProjectDir1");
  exit1->setObjectName("exit1");
  modules->menuAction()->setObjectName("modules");
  N2Ddataanalysis1->setObjectName("N2Ddataanalysis1");
  CMPvelocityanalysis1->setObjectName("CMPvelocityanalysis1");
  N3Ddatainterpretation1->setObjectName("N3Ddatainterpretation1");
  modelling1->setObjectName("modelling1");
  traveltimeanalysis1->setObjectName("traveltimeanalysis1");
  seismiccrossholetesting1->setObjectName("seismiccrossholetesting1");
  N3Dfixedarray1->setObjectName("N3Dfixedarray1");
  Scan3D1->setObjectName("Scan3D1");
  global1->menuAction()->setObjectName("global1");
  printer1->setObjectName("printer1");
  info1->setObjectName("info1");
  fonts1->menuAction()->setObjectName("fonts1");
  Textfont1->setObjectName("Textfont1");
  Numberfont1->setObjectName("Numberfont1");
  Symbolfont1->setObjectName("Symbolfont1");
  ReportFont1->setObjectName("ReportFont1");
  globalsettings1->setObjectName("globalsettings1");
  Help1->menuAction()->setObjectName("Help1");
  About1->setObjectName("About1");
  Content1->setObjectName("Content1");
  exit3->setObjectName("exit3");
}

void TKorvexWin::CreateModuleBox() {
  KorvexwGroupBox = new QGroupBox("Korvexw_Modules", centralWidget());
  KorvexwGroupBox->setObjectName("KorvexwGroupBox");
  KorvexwGroupBox->setGeometry(12, 12, 180, 164);
  // Rows are 28 apart and 24 high; the last ends at 134 + 24 = 158 in a box of 164, so another
  // button needs a taller box. The crosshole, fixed array and Scan 3D modules have a menu item
  // only.
  Button2Ddataanalysis = ModuleButton(KorvexwGroupBox, "Button2Ddataanalysis", "2D-dataanalysis", 22);
  ButtonCMPVelAnalysis = ModuleButton(KorvexwGroupBox, "ButtonCMPVelAnalysis", "CMP-vel.analysis", 50);
  Button3Ddatainterpretation =
      ModuleButton(KorvexwGroupBox, "Button3Ddatainterpretation", "3D-datainterpretation", 78);
  ButtonModelling = ModuleButton(KorvexwGroupBox, "ButtonModelling", "modelling", 106);
  ButtonTravelTimeAnalysis =
      ModuleButton(KorvexwGroupBox, "ButtonTravelTimeAnalysis", "traveltime analysis", 134);
}

void TKorvexWin::CreateStartBox() {
  TamridVelsp_StartBox = new QGroupBox(centralWidget());
  TamridVelsp_StartBox->setObjectName("TamridVelsp_StartBox");
  TamridVelsp_StartBox->setGeometry(0, 0, 240, 90);
  TamridVelsp_2DLite_Choice = new QButtonGroup(TamridVelsp_StartBox);
  const char* items[2] = {"Tamrid_Velsp", "Korvex2DLite"};
  for (int i = 0; i < 2; ++i) {
    auto* r = new QRadioButton(Text(items[i]), TamridVelsp_StartBox);
    r->setGeometry(12, 20 + 28 * i, 200, 24);
    TamridVelsp_2DLite_Choice->addButton(r, i);
  }
  TamridVelsp_StartBox->hide();
}

void TKorvexWin::ConnectHandlers() {
  connect(exit1, &QAction::triggered, this, [this] { exit3Click(); });
  connect(exit3, &QAction::triggered, this, [this] { exit3Click(); });
  connect(ProjectDir1, &QAction::triggered, this, [this] { ProjectDir1Click(); });
  connect(N2Ddataanalysis1, &QAction::triggered, this, [this] { N2Ddataanalysis1Click(); });
  connect(CMPvelocityanalysis1, &QAction::triggered, this, [this] { CMPvelocityanalysis1Click(); });
  connect(N3Ddatainterpretation1, &QAction::triggered, this, [this] { N3Ddatainterpretation1Click(); });
  connect(modelling1, &QAction::triggered, this, [this] { modelling1Click(); });
  connect(traveltimeanalysis1, &QAction::triggered, this, [this] { traveltimeanalysis1Click(); });
  connect(seismiccrossholetesting1, &QAction::triggered, this, [this] { seismiccrossholetesting1Click(); });
  connect(N3Dfixedarray1, &QAction::triggered, this, [this] { N3DFixedArray1Click(); });
  connect(Scan3D1, &QAction::triggered, this, [this] { Scan3D1Click(); });
  connect(printer1, &QAction::triggered, this, [this] { printer1Click(); });
  connect(info1, &QAction::triggered, this, [this] { info1Click(); });
  connect(Textfont1, &QAction::triggered, this, [this] { Textfont1Click(); });
  connect(Numberfont1, &QAction::triggered, this, [this] { Numberfont1Click(); });
  connect(Symbolfont1, &QAction::triggered, this, [this] { Symbolfont1Click(); });
  connect(ReportFont1, &QAction::triggered, this, [this] { ReportFont1Click(); });
  connect(globalsettings1, &QAction::triggered, this, [this] { globalsettings1Click(); });
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });
  connect(Content1, &QAction::triggered, this, [this] { Content1Click(); });
  // A module button is pressed by opening its window and raised by the
  // window's close; a click on a pressed button only shows the window again.
  connect(Button2Ddataanalysis, &QToolButton::clicked, this, [this] { N2Ddataanalysis1Click(); });
  connect(ButtonCMPVelAnalysis, &QToolButton::clicked, this, [this] { CMPvelocityanalysis1Click(); });
  connect(Button3Ddatainterpretation, &QToolButton::clicked, this, [this] { N3Ddatainterpretation1Click(); });
  connect(ButtonModelling, &QToolButton::clicked, this, [this] { modelling1Click(); });
  connect(ButtonTravelTimeAnalysis, &QToolButton::clicked, this, [this] { traveltimeanalysis1Click(); });
  connect(TamridVelsp_2DLite_Choice, &QButtonGroup::idClicked, this,
          [this](int id) { TamridVelsp_2DLite_ChoiceClick(id); });
}

// The order matters: the layout sets its flags first, then the settings file is read, then the
// project folder named in Settings is repaired and cleaned. The module flags and chrome height
// come last, as they depend on the layout.
void TKorvexWin::FormCreate() {
  MainWindowState.MainWindowChromeHeight = height() - Image1->height();
  Settings.CompactLayout = Settings.CrossholeLayout = false;
  switch (LayoutFromTitle(StartupState.ApplicationTitle)) {
  case TMainWindowLayout::Compact:
    ApplyCompactLayout();
    break;
  case TMainWindowLayout::Crosshole:
    ApplyCrossholeLayout();
    break;
  case TMainWindowLayout::Full:
    setWindowTitle(QString::fromStdString(StartupState.ApplicationTitle));
    break;
  }
  MainWindowState.WindowFrameWidth = frameGeometry().width() - width() + 2;
  InitStartupState(this);
  ClearStoredWindowSizes();
  ReadSettingsFile();
  // Profile commits that a crash or a kill cut short are completed or rolled
  // back before anything reads the project's profiles.
  for (const char* folder : {"ROHDATA", "PROCDATA"})
    platform::RecoverProfileFolder(
        platform::ResolveExisting(platform::JoinPath(Settings.ProjectDirectory, folder)));
  // The project folder holds the runs' own intermediates.
  platform::RemoveStaleScratchFiles(Settings.ProjectDirectory);
  ClearShortWindowHeights();
  UpdateMaxBitmapPixels();
  CopyPlotSettingsToBoxes();
  // Comes after ReadSettingsFile so that these values win over flags the file may have set: both
  // small layouts offer the 2D data analysis module alone.
  if (Settings.CompactLayout || Settings.CrossholeLayout) {
    Settings.DataAnalysisModuleOn = true;
    Settings.CmpProcessingModuleOn = Settings.ThreeDModulesOn = false;
    Settings.ModellingModuleOn = Settings.TravelTimeModuleOn = false;
  }
  UpdateChromeHeight();
}

void TKorvexWin::ApplyCompactLayout() {
  KorvexwGroupBox->hide();
  // With a chrome height of 22 the window shrinks from 640 x 480 to 320 x 44, while Image1 keeps
  // its 458.
  resize(width() / 2, (height() - Image1->height()) * 2);
  Settings.CompactLayout = true;
  setWindowTitle(QString::fromStdString(StartupState.ApplicationTitle));
  for (QMenu* menu : {modules, Project1, global1, Help1})
    menu->menuAction()->setVisible(false);
  Memo1->hide();
}

void TKorvexWin::ApplyCrossholeLayout() {
  KorvexwGroupBox->hide();
  // A window of 480, a start box of 90 and an image of 458 give 480 + 90 - 458 + 30 = 142. The box
  // is stretched only afterwards, since the height it got in CreateStartBox goes into the sum.
  resize(width() / 2, height() + TamridVelsp_StartBox->height() - Image1->height() + 30);
  TamridVelsp_StartBox->setGeometry(0, 0, centralWidget()->width(), centralWidget()->height());
  Settings.CrossholeLayout = true;
  Settings.CrossholeFromModuleMenu = false;
  setWindowTitle(QString::fromStdString(StartupState.ApplicationTitle));
  for (QMenu* menu : {modules, Project1, global1, Help1})
    menu->menuAction()->setVisible(false);
  Memo1->hide();
  Image1->hide();
  TamridVelsp_StartBox->show();
}

// In the compact layout the value measured in FormCreate is kept, because 44 - 458 would give a
// negative height. A start box that is not hidden overrules the image, as it fills the client area
// in the image's place.
void TKorvexWin::UpdateChromeHeight() {
  if (!Settings.CompactLayout) MainWindowState.MainWindowChromeHeight = height() - Image1->height();
  if (!TamridVelsp_StartBox->isHidden())
    MainWindowState.MainWindowChromeHeight = height() - TamridVelsp_StartBox->height();
}

// Buttons copy the visibility of their menu items, so each condition stands once. Modelling
// appears for either of two flags: TravelTimeModuleOn alone brings up both modelling and
// traveltime analysis. A hidden button leaves a gap, as positions are fixed.
void TKorvexWin::ShowModuleMenuItems() {
  N2Ddataanalysis1->setVisible(Settings.DataAnalysisModuleOn);
  CMPvelocityanalysis1->setVisible(Settings.DataAnalysisModuleOn);
  seismiccrossholetesting1->setVisible(Settings.DataAnalysisModuleOn);
  N3Ddatainterpretation1->setVisible(Settings.ThreeDModulesOn);
  N3Dfixedarray1->setVisible(Settings.ThreeDModulesOn);
  Scan3D1->setVisible(Settings.ThreeDModulesOn);
  modelling1->setVisible(Settings.ModellingModuleOn || Settings.TravelTimeModuleOn);
  traveltimeanalysis1->setVisible(Settings.TravelTimeModuleOn);
  Button2Ddataanalysis->setVisible(N2Ddataanalysis1->isVisible());
  ButtonCMPVelAnalysis->setVisible(CMPvelocityanalysis1->isVisible());
  Button3Ddatainterpretation->setVisible(N3Ddatainterpretation1->isVisible());
  ButtonModelling->setVisible(modelling1->isVisible());
  ButtonTravelTimeAnalysis->setVisible(traveltimeanalysis1->isVisible());
}

// The member hides the global function of the same name; the leading :: is needed to reach that
// one. The hidden dpb lends its surface.
void TKorvexWin::CreateAppPalette(std::unique_ptr<TPalette>& palette, std::int32_t code) {
  ::CreateAppPalette(palette, code, &dpb->DIBSurface());
}

// The modal runs started below process events, and the window can become active again meanwhile;
// activating_ makes such a nested call return. Import format and open mode are cleared on each
// activation, so a command-line file counts once. The crosshole layout opens nothing and waits for
// the start box. The compact one does not look at FirstActivation, so it opens data analysis on
// every activation that gets this far.
void TKorvexWin::FormActivate() {
  if (activating_ || Windows.Terminating) return;
  activating_ = true;
  MainWindowState.SelectedImportFormatCode = 0;
  MainWindowState.CommandLineOpenMode = 0;
  if (Settings.CompactLayout)
    ActivateCompactLayout();
  else if (!Settings.CrossholeLayout && Settings.FirstActivation)
    FirstActivationOfFullLayout();
  activating_ = false;
}

void TKorvexWin::ActivateCompactLayout() {
  if (Windows.DataAnalysis) move(Windows.DataAnalysis->pos());
  // The compact edition works in the program's own data folder.
  Settings.ProjectDirectory = Settings.ProgramDataDirectory;
  EnterOrCreateFolder(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"));
  // Entered last, so ROHDATA is the current directory when the analysis opens, provided it could
  // be entered.
  EnterOrCreateFolder(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"));
  ShowDataAnalysisModal();
  Settings.FirstActivation = false;
}

// Looks at the first argument only. "LINE1.DZT" gives the extension DZT and format 1, so data
// analysis opens; a file that passes none of the tests leaves both values 0 and leads to the
// project dialog.
void TKorvexWin::FirstActivationOfFullLayout() {
  const std::string file =
      StartupState.CommandLineArguments.empty() ? "" : StartupState.CommandLineArguments[0];
  const std::string ext = ExtractUpperExtension(platform::ExtractFileName(file));
  const std::int32_t format = ImportFormatOfExtension(ext);
  if (format != 0) {
    MainWindowState.SelectedImportFormatCode = format;
    if (ext == "RD3" || ext == "DT1" || ext == "DT" || ext == "HDR") {
      PlotSettings.Dewow = PlotSettings.EnergyDecay = true;
      // Only a window of 0 is replaced by 2; a value set earlier is kept. DZT, SGY and SG2 leave
      // these plot settings untouched.
      if (PlotSettings.DewowWindow == 0) PlotSettings.DewowWindow = 2;
    }
  } else if (ext == "DAT") {
    // DAT is tested before IsProcessedDataExtension, so it gets mode 1 even if that function
    // accepts it too.
    MainWindowState.CommandLineOpenMode = 1;
  } else if (IsProcessedDataExtension(platform::ExtractFileName(file))) {
    MainWindowState.CommandLineOpenMode = 2;
  }
  Settings.FirstActivation = false;
  if (MainWindowState.SelectedImportFormatCode != 0 || MainWindowState.CommandLineOpenMode != 0)
    ShowDataAnalysisModal();
  else
    RunProjectDirectoryDialog();
}

// Blocks until the analysis window closes and does nothing when there is none. The local pointer
// fixes the window for the whole run, even if the registry entry changes meanwhile.
void TKorvexWin::ShowDataAnalysisModal() {
  if (!Windows.DataAnalysis) return;
  TDataAnalysis* window = Windows.DataAnalysis;
  platform::Dialogs::RunModal("DataAnalysis", [window] { return window->exec(); });
}

void TKorvexWin::RunProjectDirectoryDialog() {
  // The global pointer leads to the dialog only during the run and is cleared afterwards, so that
  // no code reaches a finished dialog through it.
  ProjectDirectoryState.Projectdirectory = new TProjectdirectory(this);
  platform::RunOwnedModal("Projectdirectory", ProjectDirectoryState.Projectdirectory);
  ProjectDirectoryState.Projectdirectory = nullptr;
}

void TKorvexWin::FormResize() {
  const QWidget* client = centralWidget();
  // The start box fills the window, which takes its final size only once
  // shown: sized earlier, it would clip its own choices.
  if (!TamridVelsp_StartBox->isHidden()) TamridVelsp_StartBox->setGeometry(client->rect());
  // Needs the box height set above. The version line then goes 5 pixels from the lower right
  // corner: a client of 640 x 458 and a line of 364 x 27 put it at 271, 426.
  UpdateChromeHeight();
  Memo1->move(client->width() - Memo1->width() - 5, client->height() - Memo1->height() - 5);
}

// A failed write does not stop the program from ending; it shows only in the exit code 1.
void TKorvexWin::FormClose() {
  const bool written = WriteSettingsFile();
  TerminateApplication(written ? 0 : 1);
}

void TKorvexWin::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

// Set before FormClose, closed_ keeps a second close event, such as one during shutdown, from
// writing the settings and terminating again. The event is accepted in either case, so closing
// cannot be refused.
void TKorvexWin::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    FormClose();
  }
  event->accept();
}

void TKorvexWin::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TKorvexWin::exit3Click() { close(); }

void TKorvexWin::ProjectDir1Click() { RunProjectDirectoryDialog(); }

// A minimized window still counts as visible in Qt, so both tests together mean open but
// minimized. A click has already toggled the checkable button, so it is set back to pressed here;
// the button is null for a module without one.
void TKorvexWin::ShowModuleWindow(QWidget* window, QToolButton* button) {
  if (window->isVisible() && window->isMinimized()) window->showNormal();
  if (button) button->setChecked(true);
  // A window of its own beside the main window.
  platform::PrepareModuleWindow(window);
  window->show();
  window->raise();
}

void TKorvexWin::N2Ddataanalysis1Click() {
  Settings.CrossholeLayout = false;
  if (Windows.DataAnalysis) ShowModuleWindow(Windows.DataAnalysis, Button2Ddataanalysis);
}

void TKorvexWin::CMPvelocityanalysis1Click() {
  // Remembered before the window is made, since the pointer no longer tells afterwards. FormShow
  // runs only for a new window, here after it has been shown.
  const bool made = !Windows.KorNmoForm;
  // A window of its own (not a child of the main window), freed when closed.
  if (made) Windows.KorNmoForm = new TKorNmoForm();
  ShowModuleWindow(Windows.KorNmoForm, ButtonCMPVelAnalysis);
  if (made) Windows.KorNmoForm->FormShow(false);
}

void TKorvexWin::N3Ddatainterpretation1Click() {
  if (!Windows.Kor3DAnalysis) Windows.Kor3DAnalysis = new TKor3DAnalysis(this);
  ShowModuleWindow(Windows.Kor3DAnalysis, Button3Ddatainterpretation);
}

void TKorvexWin::modelling1Click() {
  // Set on each call and before the window is made or shown, so it also holds for a window that
  // already exists.
  StartupState.ModellingCaller = 0;
  if (!Windows.ModellingForm) Windows.ModellingForm = new TModellingForm(this);
  ShowModuleWindow(Windows.ModellingForm, ButtonModelling);
}

void TKorvexWin::traveltimeanalysis1Click() {
  const bool made = !Windows.TravelTimeAnalysisForm;
  if (made) Windows.TravelTimeAnalysisForm = new TTravelTimeAnalysisForm(this);
  // Unlike the CMP window, a new one gets FormShow before it appears on the screen.
  if (made) Windows.TravelTimeAnalysisForm->FormShow();
  ShowModuleWindow(Windows.TravelTimeAnalysisForm, ButtonTravelTimeAnalysis);
}

void TKorvexWin::N3DFixedArray1Click() {
  if (!Windows.FixedArray3D_Form) Windows.FixedArray3D_Form = new TFixedArray3D_Form(this);
  ShowModuleWindow(Windows.FixedArray3D_Form, nullptr);
}

void TKorvexWin::Scan3D1Click() {
  if (!Windows.Kor3DScanForm) Windows.Kor3DScanForm = new TKor3DScanForm(this);
  // Done step by step instead of through ShowModuleWindow, because the size has to be adjusted
  // between preparing and showing.
  platform::PrepareModuleWindow(Windows.Kor3DScanForm);
  // Its panel scrolls: on a small screen it opens no larger than the screen.
  platform::ShrinkOntoScreen(Windows.Kor3DScanForm);
  Windows.Kor3DScanForm->show();
}

// Borrows the data analysis window for crosshole work: FormCreate runs again with both flags set,
// the window runs modally, and a new one then replaces it. CrossholeLayout is cleared before the
// last FormCreate, so the replacement is set up without it. A pressed button means the ordinary 2D
// window is in use, and the request is refused.
void TKorvexWin::seismiccrossholetesting1Click() {
  if (Button2Ddataanalysis->isChecked()) {
    platform::ShowInformation(kCloseDataAnalysisFirst);
    return;
  }
  Settings.CrossholeLayout = Settings.CrossholeFromModuleMenu = true;
  if (Windows.DataAnalysis) {
    Windows.DataAnalysis->FormCreate();
    ShowDataAnalysisModal();
  }
  delete Windows.DataAnalysis.data();
  Windows.DataAnalysis = new TDataAnalysis(this);
  Settings.CrossholeLayout = false;
  Windows.DataAnalysis->FormCreate();
}

// Clears both flags first, so exactly one is set afterwards. Item 1 also changes the title; any
// other item keeps it. Once CompactLayout is set, later activations of the main window go through
// ActivateCompactLayout.
void TKorvexWin::TamridVelsp_2DLite_ChoiceClick(int item) {
  Settings.CrossholeLayout = Settings.CompactLayout = false;
  if (item == 1) {
    Settings.CompactLayout = true;
    StartupState.ApplicationTitle = kProgramName;
    StartupState.HelpFileName = platform::JoinPath(Settings.ProgramDirectory, kCompactHelpFile);
  } else {
    Settings.CrossholeLayout = true;
    StartupState.HelpFileName = platform::JoinPath(Settings.ProgramDirectory, kFullHelpFile);
  }
  if (Windows.DataAnalysis) move(Windows.DataAnalysis->pos());
  Settings.ProjectDirectory = Settings.ProgramDataDirectory;
  ShowDataAnalysisModal();
  Settings.FirstActivation = false;
}

void TKorvexWin::printer1Click() { platform::ShowPrinterSetupDialog(); }

void TKorvexWin::info1Click() {
  platform::ShowMessage("used memory: " + std::to_string(platform::HeapBytesAllocated()));
}

// The dialog works on a copy, so cancelling leaves the setting as it was; the reference writes an
// accepted font straight into Settings.
void TKorvexWin::EditFont(platform::TFontValue& font) {
  FontDialog1Font = font;
  if (platform::RunFontDialog(this, FontDialog1Font)) font = FontDialog1Font;
}

void TKorvexWin::Textfont1Click() { EditFont(Settings.TextFont); }
void TKorvexWin::Numberfont1Click() { EditFont(Settings.NumberFont); }
void TKorvexWin::Symbolfont1Click() { EditFont(Settings.SymbolFont); }
void TKorvexWin::ReportFont1Click() { EditFont(Settings.ReportFont); }

void TKorvexWin::globalsettings1Click() {
  if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
}

void TKorvexWin::About1Click() { platform::RunOwnedModal("AboutBox", new TAboutBox(this)); }

// Opens the same book as F1, but at the fixed context 100 instead of that of a window. A choice in
// the start box changes HelpFileName and so the book opened here.
void TKorvexWin::Content1Click() {
  platform::OpenHelpPage(Settings.ProgramDirectory, StartupState.HelpFileName, 100);
}
