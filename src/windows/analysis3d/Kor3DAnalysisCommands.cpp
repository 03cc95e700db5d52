// The 3D window's load commands (a 3D file, a second one beside or over
// it, envelope slices in addition, the parts of a subdivided volume, up to
// 25 2D lines), its doors to the shared dialogs and overlays, and the
// entries of the import, the scan tool and the fixed-array viewer.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis3d/Cursor3D.h"
#include "analysis3d/Interaction3D.h"
#include "cube3d/CubeViewState.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "geometry/LineMap.h"
#include "geometry/WebMap.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/TraceDrawing.h"
#include "volume3d/CutBufferFilters.h"
#include "interpretation/CoreFiles.h"
#include "modelling/ModelFiles.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "graphics/WindowRoutines.h"
#include "platform/Rounding.h"
#include "volume3d/CutViewSettings.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"
#include "platform/widgets/ModelessWindows.h"
#include "platform/widgets/WindowRunGuard.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/geometry/FileHeaderForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>
#include <memory>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

QString Q(const std::string& s) { return AnsiToQString(s); }
std::string S(const QString& s) { return QStringToAnsi(s); }

// Searches only the bar's own entries, by object name and not by caption. It gives nullptr both
// when the name is not there and when the entry has no menu.
QMenu* MenuNamed(QMenuBar* bar, const char* name) {
  for (QAction* a : bar->actions())
    if (a->objectName() == name) return a->menu();
  return nullptr;
}

// The blocker holds back toggled, so receivers do not take the window's own correction for a
// choice of the user. It ends with this function, and later changes are reported again.
void Uncheck(QAbstractButton* b) {
  const QSignalBlocker quiet(b);
  b->setChecked(false);
}

// A check of another panel (picks, cut tables) by its name, when it is there.
void UncheckNamed(QObject* window, const char* name) {
  // The property works for buttons and menu actions alike, without knowing the type. Unlike
  // Uncheck it lets the signals out, so the other panel can react.
  if (QObject* o = window->findChild<QObject*>(name)) o->setProperty("checked", false);
}

constexpr const char* kProcFilter = "procdata(*.??t)|*.??t";

// What a primary load that fails puts back: the description of the volumes
// (the volumes themselves are not copied), the header globals, the zoom,
// the load kind's caption, the base name and the checks the load cleared.
// The volume in memory is set aside while the file is read.
class TKeptPrimaryVolume {
public:
  TKeptPrimaryVolume(QObject* window, const QString& caption, const std::string& baseName)
      : header_(Header), range_(ProfileRange), headerState_(HeaderState), plot_(PlotSettings), caption_(caption),
        baseName_(baseName) {
    // Both volumes are moved out before the state is copied and moved back right after, so that
    // state_ holds only the description and no large array is duplicated.
    auto& s = Volume3DState;
    T3DSmallIntArray a = std::move(s.Volume3D), b = std::move(s.Volume3DWork);
    state_ = s;
    s.Volume3D = std::move(a);
    s.Volume3DWork = std::move(b);
    for (const char* name : {"Picks1", "Picksfor3Dfile1", "Normalize3DCutActive", "Shift3DCutActive"})
      if (QObject* o = window->findChild<QObject*>(name); o && o->property("checked").toBool()) checked_.push_back(o);
  }
  // Must be called before PutBack: until then volume_ is empty, and PutBack would replace the
  // window's volume with nothing.
  void SetVolumeAside() { volume_ = std::move(Volume3DState.Volume3D); }
  // Usable once, since the volume is moved out of this object. The caption and the base name go
  // out through the parameters because they live in the window.
  void PutBack(QString& caption, std::string& baseName) {
    auto& s = Volume3DState;
    // state_ was copied without the volumes, so the current work volume is taken out before the
    // assignment and put back after it. A second file that is loaded survives a failed primary
    // load this way.
    T3DSmallIntArray work = std::move(s.Volume3DWork);
    s = state_;
    s.Volume3D = std::move(volume_);
    s.Volume3DWork = std::move(work);
    Header = header_;
    ProfileRange = range_;
    HeaderState = headerState_;
    PlotSettings = plot_;
    caption = caption_;
    baseName = baseName_;
    // The checks come last because setting them sends signals, and a receiver should then find the
    // old volume and header in place.
    for (QObject* o : checked_) o->setProperty("checked", true);
  }

private:
  TVolume3DGlobals state_;
  THeaderGlobals header_;
  TProfileRangeGlobals range_;
  THeaderState headerState_;
  TPlotSettings plot_;
  QString caption_;
  std::string baseName_;
  T3DSmallIntArray volume_;
  std::vector<QObject*> checked_;
};

} // namespace

// Adds the commands to menus and panels that must exist already: File1 with its open menu, View1,
// N3Dfile1, exit1, Panel1 and ScrollGroupBox are used without a check. It is meant to run once, as
// a second call would add the entries again.
void TKor3DAnalysis::BuildCommandControls() {
  QMenu* file = MenuNamed(MainMenu, "File1");
  QMenu* open = nullptr;
  for (QAction* a : file->actions())
    if (a->objectName() == "Open3Dfile1") open = a->menu();
  vaveDov3U1 = new QAction("&VaveDov3U", open);
  vaveDov3U1->setObjectName("vaveDov3U1");
  open->insertAction(N3Dfile1, vaveDov3U1);
  QMenu* second = new QMenu("Open second 3D-file", file);
  second->menuAction()->setObjectName("Opensecond3Dfile1");
  // The inserts before exit1 each land directly above it, so the entries appear in the order of
  // these calls and exit1 stays below them.
  file->insertMenu(exit1, second);
  rohdata2 = Item(second, "rohdata2", "&rawdata");
  procdata2 = Item(second, "procdata2", "&procdata");
  procdatafilter2 = Item(second, "procdatafilter2", "procdata &filter");
  VaveDov3U2 = Item(second, "VaveDov3U2", "&VaveDov3U");
  second->addSeparator();
  Second3DFile = Item(second, "Second3DFile", "second 3D-file", true);
  overlaid3Dfile1 = Item(second, "overlaid3Dfile1", "overlaid second 3D-file", true);
  QMenu* several = new QMenu("Open &several 2D-files", file);
  several->menuAction()->setObjectName("Openseveral2Dfiles1");
  file->insertMenu(exit1, several);
  rohdata3 = Item(several, "rohdata3", "&rawdata");
  procdata3 = Item(several, "procdata3", "&procdata");
  procdatafilter3 = Item(several, "procdatafilter3", "&procdata filter");
  interactivechoice1 = Item(several, "interactivechoice1", "&interactive choice");
  FileHeader1 = new QAction("Edit File&Header", file);
  FileHeader1->setObjectName("FileHeader1");
  file->insertAction(exit1, FileHeader1);
  ProjectDir1 = new QAction("&ProjectDir", file);
  ProjectDir1->setObjectName("ProjectDir1");
  file->insertAction(exit1, ProjectDir1);
  QMenu* import = MainMenu->addMenu("&Import");
  import->menuAction()->setObjectName("Import1");
  Import3DFile = Item(import, "Import3DFile", "3D-file");
  Import2DLines = Item(import, "Import2DLines", "2D-lines");
  // Without an Analyse1 menu the two entries are not made, which is why their connections further
  // down are tested.
  if (QMenu* analyse = MenuNamed(MainMenu, "Analyse1")) {
    EnterScan3D = Item(analyse, "EnterScan3D", "enter Scan3D");
    enter3DFixedArray = Item(analyse, "enter3DFixedArray", "enter 3D-fixed array");
  }
  QMenu* view = MenuNamed(MainMenu, "View1");
  N3Dcube1 = Item(view, "N3Dcube1", "&fast data cube display", true);
  symbols1 = Item(view, "symbols1", "&symbols", true);
  Coredata1 = Item(view, "Coredata1", "&Core data/1D models", true);
  QMenu* contours = view->addMenu("model contours");
  modelsurfaces1 = contours->menuAction();
  modelsurfaces1->setObjectName("modelsurfaces1");
  modelsurfaces1->setCheckable(true);
  modelcontoursprimaryfile1 = Item(contours, "modelcontoursprimaryfile1", "primary file", true);
  modelcontourssecondaryfile1 = Item(contours, "modelcontourssecondaryfile1", "secondary file", true);
  gpsmap3D = Item(view, "gpsmap3D", "gps map", true);
  Autoscroll1 = Item(view, "Autoscroll1", "&Autoscroll");
  QMenu* plot = MainMenu->addMenu("&Plot");
  plot->menuAction()->setObjectName("Plot1");
  Options1 = Item(plot, "Options1", "&Options");
  MagnifyingGlass1 = Item(plot, "MagnifyingGlass1", "Magnifying&Glass");
  QMenu* global = MainMenu->addMenu("Global");
  global->menuAction()->setObjectName("Global1");
  QMenu* fonts = global->addMenu("fonts");
  fonts->menuAction()->setObjectName("fonts1");
  Textfont1 = Item(fonts, "Textfont1", "&Text font");
  Numberfont1 = Item(fonts, "Numberfont1", "&Number font");
  Symbolfont1 = Item(fonts, "Symbolfont1", "&Symbol font");
  globalsettings1 = Item(global, "globalsettings1", "global settings");
  info1 = Item(global, "info1", "info");
  QMenu* cursor = global->addMenu("cursor");
  cursor->menuAction()->setObjectName("cursor1");
  Arrow1 = Item(cursor, "Arrow1", "Arrow", true);
  Cross1 = Item(cursor, "Cross1", "Cross1", true);
  LargeCross = Item(cursor, "LargeCross", "LargeCross", true);
  Arrow1->setChecked(true);
  QMenu* help = MainMenu->addMenu("&Help");
  help->menuAction()->setObjectName("Help1");
  Content1 = Item(help, "Content1", "&Content");
  About1 = Item(help, "About1", "&About");

  // Panel1: the part buttons, the doors and the magnifiers before its stretch.
  auto* row = static_cast<QHBoxLayout*>(Panel1->layout());
  // Inserting at count() - 1 puts a button in front of the last item: with 4 items it takes index
  // 3 and the old last one moves to 4. The order of the calls is therefore the order from left to
  // right.
  const auto add = [this, row](const char* name, const char* caption, bool checkable) {
    auto* b = Named(new QToolButton(Panel1), name);
    b->setText(caption);
    b->setCheckable(checkable);
    row->insertWidget(row->count() - 1, b);
    return b;
  };
  SpeedButton22 = add("SpeedButton22", "next", false);
  SpeedButton23 = add("SpeedButton23", "pred", false);
  // The two part buttons stay off until the reader reports a subdivision through
  // Read3DHooks.SubdivisionButtons.
  SpeedButton22->setEnabled(false);
  SpeedButton23->setEnabled(false);
  SpeedButton14 = add("SpeedButton14", "header", false);
  SpeedButton7 = add("SpeedButton7", "dir", false);
  Options1SpeedButton = add("Options1SpeedButton", "plotopt.", false);
  StatGlassButton = add("StatGlassButton", "glass", true);
  StatGlassWinButton = add("StatGlassWinButton", "win", true);
  row->insertWidget(row->count() - 1, new QLabel("v:", Panel1));
  VelocityEdit = Named(new QLineEdit(Panel1), "VelocityEdit");
  VelocityEdit->setMaximumWidth(60);
  VelocityEdit->setText(Q(platform::FormatGeneral(Settings.PlotVelocity, 7)));
  row->insertWidget(row->count() - 1, VelocityEdit);

  // The options column: envelope slices in addition, the read-outs, the
  // core adaptation.
  auto* column = static_cast<QVBoxLayout*>(ScrollGroupBox->layout());
  // Starts at the place of the column's last item and grows with each insert, so the new controls
  // stand in call order above that item.
  int at = column->count() - 1;
  ShowTimeSliceInAddition = Named(new QCheckBox("show timeslice in add.", ScrollGroupBox), "ShowTimeSliceInAddition");
  column->insertWidget(at++, ShowTimeSliceInAddition);
  ShowCoordinates = Named(new QPlainTextEdit(ScrollGroupBox), "ShowCoordinates");
  ShowCoordinates->setReadOnly(true);
  ShowCoordinates->setFixedHeight(70);
  ShowCoordinates->setPlainText("x:\ny:\nA:\nd:");
  column->insertWidget(at++, ShowCoordinates);
  ShowCuts = Named(new QPlainTextEdit(ScrollGroupBox), "ShowCuts");
  ShowCuts->setReadOnly(true);
  ShowCuts->setFixedHeight(40);
  ShowCuts->setPlainText("x-cut:\ny-cut:");
  column->insertWidget(at++, ShowCuts);
  CoreAdaptations = Named(new QGroupBox("core adapt", ScrollGroupBox), "CoreAdaptations");
  auto* core = new QVBoxLayout(CoreAdaptations);
  HypEdit1 = Named(new QLineEdit(CoreAdaptations), "HypEdit1");
  HypEdit1->setToolTip("enter the velocity for the adaptation");
  CoreAdaptationChangeAll = Named(new QCheckBox("change all", CoreAdaptations), "CoreAdaptationChangeAll");
  SaveCoreAdaptation = Named(new QPushButton("save", CoreAdaptations), "SaveCoreAdaptation");
  core->addWidget(HypEdit1);
  core->addWidget(CoreAdaptationChangeAll);
  core->addWidget(SaveCoreAdaptation);
  column->insertWidget(at++, CoreAdaptations);
  // Coredata1Click shows the group when a core file has been chosen.
  CoreAdaptations->hide();

  // The action itself is passed on, because LoadDataClick picks the slot, folder and file filter
  // by comparing this pointer.
  for (QAction* a : {vaveDov3U1, rohdata2, procdata2, procdatafilter2, VaveDov3U2, rohdata3, procdata3, procdatafilter3})
    connect(a, &QAction::triggered, this, [this, a] { LoadDataClick(a); });
  connect(interactivechoice1, &QAction::triggered, this, [this] { interactivechoice1Click(); });
  connect(Second3DFile, &QAction::triggered, this, [this] { Second3DFileClick(); });
  connect(overlaid3Dfile1, &QAction::triggered, this, [this] { overlaid3Dfile1Click(); });
  // clicked comes from the user and not from setChecked, so the handlers can correct the box
  // without starting another load.
  connect(ShowTimeSliceInAddition, &QCheckBox::clicked, this, [this] { ShowTimeSliceInAdditionClick(); });
  connect(SpeedButton22, &QToolButton::clicked, this, [this] { SpeedButton22Click(SpeedButton22); });
  connect(SpeedButton23, &QToolButton::clicked, this, [this] { SpeedButton22Click(SpeedButton23); });
  const auto projectDir = [] {
    if (Windows.KorvexWin) Windows.KorvexWin->RunProjectDirectoryDialog();
  };
  connect(ProjectDir1, &QAction::triggered, this, projectDir);
  connect(SpeedButton7, &QToolButton::clicked, this, projectDir);
  const auto about = [] {
    if (Windows.KorvexWin) Windows.KorvexWin->About1Click();
  };
  connect(About1, &QAction::triggered, this, about);
  connect(info1, &QAction::triggered, this, about);
  connect(Content1, &QAction::triggered, this, [this] { SetHelpContext(this, 100); });
  for (QAction* f : {Textfont1, Numberfont1, Symbolfont1})
    connect(f, &QAction::triggered, this, [this, f] { FontClick(f); });
  connect(globalsettings1, &QAction::triggered, this, [] {
    if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
  });
  for (QAction* c : {Arrow1, Cross1, LargeCross})
    connect(c, &QAction::triggered, this, [this, c] { Arrow1Click(c); });
  connect(Options1, &QAction::triggered, this, [this] { Options1Click(); });
  // plot1 is put into no menu here; the Replot hook of the plot options triggers it.
  plot1 = Named(new QAction("plot", this), "plot1");
  connect(plot1, &QAction::triggered, this, [this] { PlotButtonClick(plot1); });
  InstallPlotOptionsHooks();
  connect(Options1SpeedButton, &QToolButton::clicked, this, [this] { Options1Click(); });
  connect(StatGlassButton, &QToolButton::clicked, this, [this] { StatGlassButtonClick(StatGlassButton); });
  connect(MagnifyingGlass1, &QAction::triggered, this, [this] { StatGlassButtonClick(MagnifyingGlass1); });
  connect(StatGlassWinButton, &QToolButton::clicked, this, [this] { StatGlassWinButtonClick(); });
  connect(N3Dcube1, &QAction::triggered, this, [this] { N3Dcube1Click(N3Dcube1); });
  connect(symbols1, &QAction::triggered, this, [this] { symbols1Click(); });
  connect(Coredata1, &QAction::triggered, this, [this] { Coredata1Click(); });
  connect(modelcontoursprimaryfile1, &QAction::triggered, this, [this] { modelcontoursprimaryfile1Click(); });
  connect(modelcontourssecondaryfile1, &QAction::triggered, this, [this] { modelcontourssecondaryfile1Click(); });
  connect(HypEdit1, &QLineEdit::textEdited, this, [this] { HypEdit1Change(); });
  connect(SaveCoreAdaptation, &QPushButton::clicked, this, [this] { SaveCoreAdaptationClick(); });
  connect(VelocityEdit, &QLineEdit::textEdited, this, [this] { VelocityEditChange(); });
  connect(FileHeader1, &QAction::triggered, this, [this] { FileHeader1Click(); });
  connect(SpeedButton14, &QToolButton::clicked, this, [this] { FileHeader1Click(); });
  connect(gpsmap3D, &QAction::triggered, this, [this] { gpsmap3DClick(); });
  connect(Autoscroll1, &QAction::triggered, this, [this] { Autoscroll1Click(); });
  connect(Import3DFile, &QAction::triggered, this, [this] { Import3DFileClick(); });
  connect(Import2DLines, &QAction::triggered, this, [this] { Import2DLinesClick(); });
  if (EnterScan3D) connect(EnterScan3D, &QAction::triggered, this, [this] { EnterScan3DClick(); });
  if (enter3DFixedArray)
    connect(enter3DFixedArray, &QAction::triggered, this, [this] { enter3DFixedArrayClick(); });

  // The reader switches the second view and reports a subdivision.
  Read3DHooks.ShowSecondView = [this](bool shown) {
    // The item is connected through triggered, which setChecked does not send, so showing the
    // check here does not run Second3DFileClick and close the view again.
    ScrollBoxes[2]->setVisible(shown);
    Second3DFile->setChecked(shown);
  };
  Read3DHooks.SubdivisionButtons = [this](std::int32_t part, std::int32_t count) { ShowSubdivisionButtons(part, count); };
  // Slice changes and zoom resets on the map reach the cut only while gpsmap3D is checked. A
  // palette change is taken in any case, since it concerns the cut's colours too.
  if (TGPSMapForm* map = Windows.GPSMapForm) {
    map->OnSliceOptionsChanged = [this] {
      if (gpsmap3D->isChecked()) PlotButtonClick(gpsmap3D);
    };
    map->OnPaletteChanged = [this] { RecreatePalette(); };
    map->On3DZoomReset = [this] {
      if (gpsmap3D->isChecked()) Reset1Click();
    };
    map->OnViewOn3D = [this](bool shown) { GpsMapViewOn3DClick(shown); };
  }
  InstallMouseHandlers();
}

// ---------------------------------------------------------------- load commands

namespace {

// One row of the load table in LoadDataClick: the slot to fill and what the file dialog offers.
// Volume 0 stands for a sender that is no file command.
struct TLoadKind {
  std::int32_t Volume; // 1, 2, or 3 for several 2D files
  const char* Caption; // nullptr: unchanged
  const char* Folder;
  const char* Filter;
  // Stored in Volume3DFileFormat and handed to the reader: 1 for the VaveDov3U files, 0 for the
  // other kinds in the table.
  std::int32_t Format;
  bool AskNameFilter;
};

} // namespace

// The sender decides the whole path: a primary file, a second one, the envelope copy, an import,
// or a set of 2D lines. Marks of the former load are cleared first, then one branch reads and
// redraws, and the palette is renewed last. For envelope slices it calls itself with
// ShowTimeSliceInAddition as the sender.
void TKor3DAnalysis::LoadDataClick(QObject* sender) {
  // A load is a run of the window (its dialogs and reads let events
  // through): a close meanwhile is carried out once the load has returned.
  const platform::TWindowRunGuard run(this);
  auto& s = Volume3DState;
  const bool addition = sender == ShowTimeSliceInAddition;
  const bool secondItem = sender == rohdata2 || sender == procdata2 || sender == procdatafilter2 || sender == VaveDov3U2;
  const bool importSender = sender == Import3DFile;
  // With a null sender and no choice form both pointers would be null and compare equal, so the
  // sender is tested first.
  const bool choiceSender = sender != nullptr && sender == Windows.IntChoiceForm.data();
  // The raw and processed commands for a second file keep SlicesFromWorkVolume, because their
  // branch has to know whether the primary shows envelope slices.
  if (!addition && sender != rohdata2 && sender != procdata2 && sender != procdatafilter2) {
    Uncheck(ShowTimeSliceInAddition);
    s.SlicesFromWorkVolume = false;
  }
  if ((secondItem || addition) && !s.Volume3DInRam[0]) {
    platform::ShowError(kNoPrimary3DFileMessage);
    return;
  }
  // A new primary, an import or a new set of lines ends the subdivision and the overlay of the
  // former data. A second file and the envelope copy build on that data and leave both alone.
  if (!addition && !secondItem) {
    ShowSubdivisionButtons(0, 0);
    s.OverlayLoadActive = false;
  }
  // volume picks the name, format and processing slot, data the array that is filled. They are
  // separate because an overlay reads slot 2 into Volume3D, the primary's array. The result is
  // true when the reader reported no error.
  const auto read = [](std::int32_t volume, T3DSmallIntArray& data, bool noCheck) {
    bool error = false;
    auto& st = Volume3DState;
    std::string name = st.Volume3DFileName[static_cast<std::size_t>(volume)];
    Read3DDataIntoRam(name, error, volume, data, st.Volume3DFileFormat[static_cast<std::size_t>(volume)], noCheck);
    return !error;
  };
  // The menu check, the state flag and the box describe the same second view, so they are changed
  // together.
  const auto hideSecond = [this] {
    Second3DFile->setChecked(false);
    Volume3DState.Second3DFile = false;
    ScrollBoxes[2]->hide();
  };

  // Volume stays 0 for the envelope check, the import and the interactive choice, whose own
  // branches follow below. For other unknown senders the last branch returns.
  TLoadKind kind{0, nullptr, "", kProcFilter, 0, false};
  if (sender == rohdata1) kind = {1, "3D-raw", "/rohdata/", "rohdata(*.dat)|*.dat", 0, false};
  else if (sender == procdata1) kind = {1, "3D-proc", "/procdata/", kProcFilter, 0, false};
  else if (sender == procdatafilter1) kind = {1, "3D-procf", "/procdata/", kProcFilter, 0, true};
  else if (sender == vaveDov3U1) kind = {1, "VaveDov3u", "/work/", "VaveDov3u-data(*.hd)|*.hd", 1, false};
  else if (sender == N3Dfile1) kind = {1, "3D-file", "/", "3d-data(*.??t)|*.??t", 0, false};
  else if (sender == rohdata2) kind = {2, nullptr, "/rohdata/", "rohdata(*.dat)|*.dat", 0, false};
  else if (sender == procdata2) kind = {2, nullptr, "/procdata/", kProcFilter, 0, false};
  else if (sender == procdatafilter2) kind = {2, nullptr, "/procdata/", kProcFilter, 0, true};
  else if (sender == VaveDov3U2) kind = {2, nullptr, "/work/", "VaveDov3u-data(*.hd)|*.hd", 1, false};
  else if (sender == rohdata3) kind = {3, "2D-raw", "/rohdata/", "rohdata(*.dat)|*.dat", 0, false};
  else if (sender == procdata3) kind = {3, "2D-proc", "/procdata/", kProcFilter, 0, false};
  else if (sender == procdatafilter3) kind = {3, "2D-procf", "/procdata/", kProcFilter, 0, true};
  std::string filter = kind.Filter;
  if (kind.AskNameFilter) {
    // A cancelled or empty answer keeps the normal filter. Otherwise *.05t becomes \"procdata -
    // filter |*.05t\" and is offered again next time from the settings.
    const auto answer = platform::Dialogs::InputQuery("name filter", "enter individual name filter", Settings.FileNameFilter);
    if (answer && !answer->empty()) {
      Settings.FileNameFilter = *answer;
      filter = "procdata - filter |" + *answer;
    }
  }

  if (kind.Volume == 1 || kind.Volume == 2) {
    const auto v = static_cast<std::size_t>(kind.Volume);
    // Filled for a primary load only, and before the caption, the checks and the file name change,
    // so that it holds what the window really showed.
    std::optional<TKeptPrimaryVolume> kept;
    if (kind.Volume == 1) kept.emplace(this, SpeedButton18->text(), DataFileBaseName);
    // The caption is more than a label: SpeedButton18Click reads it to repeat the same kind of
    // load.
    if (kind.Caption) SpeedButton18->setText(kind.Caption);
    if (kind.Volume == 1) {
      UncheckNamed(this, "Normalize3DCutActive");
      UncheckNamed(this, "Shift3DCutActive");
    }
    s.Volume3DFileFormat[v] = kind.Format;
    s.Volume3DFileName[v].clear();
    if (!RunOpenDialog("single 3D-file choice", Settings.ProjectDirectory + kind.Folder, filter)) return;
    s.Volume3DFileName[v] = OpenDialogFiles.front();
    DataFileBaseName = DataFileBaseNameOf3DFile(s.Volume3DFileName[v]);
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    PlotSettings.UseTraceHeaderDistances = false;
    // Set ahead of the read. For a primary load it is taken back below when the volume comes out
    // empty; for a second file it was already true.
    s.Volume3DInRam[0] = true;
    UncheckNamed(this, "Picks1");
    if (kind.Volume == 1) {
      UncheckNamed(this, "Picksfor3Dfile1");
      UncheckNamed(this, "Shift3DCutActive");
      if (Show3DProcessingDialog) Show3DProcessingDialog(true, false);
      // Envelope slices only: the data as they are, the slices from the
      // envelope copy in the work volume.
      const bool envelopeSlices = s.Volume3DProcessingMode[1] == 3;
      // Mode 3 in slot 1 is only the choice made for envelope slices, not a processing to read
      // with. The file is read as it is with mode 0, and the nested call below reads it again for
      // the slices. In slot 2 the same number marks an overlay.
      if (envelopeSlices) {
        Uncheck(ShowTimeSliceInAddition);
        s.Volume3DProcessingMode[1] = 0;
      } else {
        s.SlicesFromWorkVolume = false;
      }
      // Moved aside just before the read, so the old volume can come back. Both volumes then need
      // memory at once while the new file is read.
      kept->SetVolumeAside();
      const bool loaded = read(1, s.Volume3D, false);
      if (!loaded) {
        // A file refused or cancelled (cut short, foreign, too large) leaves
        // the window with the volume it showed, and no envelope copy is
        // made of it.
        QString caption;
        // From here on the window has its former volume and settings again, and the drawing steps
        // below show that one. The caption comes back through a local since the button takes it
        // only by setText.
        kept->PutBack(caption, DataFileBaseName);
        SpeedButton18->setText(caption);
        UpdateCubeVolumeState();
      }
      if (s.Volume3D.Empty()) s.Volume3DInRam[0] = false;
      Set3DView(sender, true, 1, true, true);
      // The nested call reads the same file as slot 2 into the work volume. The flag is set only
      // afterwards, when that copy exists, and the second view is closed because the copy serves
      // the slices and is not a picture of its own.
      if (loaded && envelopeSlices) {
        LoadDataClick(ShowTimeSliceInAddition);
        s.SlicesFromWorkVolume = true;
        Uncheck(ShowTimeSliceInAddition);
        hideSecond();
      }
      Reset1Click();
    } else {
      // The primary load replaced its mode 3 by 0 for the read. While the slices still come from
      // the work volume, the envelope choice is put back before the processing dialog opens.
      if (s.SlicesFromWorkVolume) s.Volume3DProcessingMode[1] = 3;
      if (Show3DProcessingDialog) Show3DProcessingDialog(s.SlicesFromWorkVolume, true);
      // Only an overlay can keep the envelope slices. A second file shown beside the first needs
      // the work volume for its own data.
      if (s.Volume3DProcessingMode[2] != 3) s.SlicesFromWorkVolume = false;
      if (s.Volume3DProcessingMode[2] == 3) {
        hideSecond();
        s.OverlayLoadActive = true;
        if (s.SlicesFromWorkVolume) {
          Uncheck(ShowTimeSliceInAddition);
          // The second file is read twice: as it is into Volume3D for the cuts, then with mode 2
          // into the work volume for the slices, so that both carry the overlay.
          s.Volume3DProcessingMode[2] = 0;
          read(2, s.Volume3D, false);
          // The flag is cleared as it is read and so counts for one load. The return skips the
          // remaining steps, the palette included.
          if (s.LoadReplacedByAdjust) {
            s.LoadReplacedByAdjust = false;
            return;
          }
          if (s.Volume3DLoadError) {
            s.OverlayLoadActive = false;
          } else {
            s.Volume3DProcessingMode[2] = 2;
            read(2, s.Volume3DWork, false);
            s.SlicesFromWorkVolume = true;
            Uncheck(ShowTimeSliceInAddition);
          }
        } else {
          // Both files end up in one array here, so the second one is read with the processing of
          // the first.
          s.Volume3DProcessingMode[2] = s.Volume3DProcessingMode[1];
          read(2, s.Volume3D, false);
          if (s.Volume3DProcessingChanged[1]) read(1, s.Volume3D, false);
        }
        hideSecond();
        Reset1Click();
        // The reads needed other modes in slot 2. The 3 is put back afterwards as the mark of an
        // overlay, until overlaid3Dfile1Click sets it to 0.
        s.Volume3DProcessingMode[2] = 3;
        overlaid3Dfile1->setChecked(true);
      } else {
        // The second file overwrites whatever envelope copy the work volume held, so both marks of
        // that copy are cleared before the read.
        Uncheck(ShowTimeSliceInAddition);
        s.SlicesFromWorkVolume = false;
        read(2, s.Volume3DWork, false);
        // The dialog for the second file can also change the processing of the first, which then
        // has to be read again to match.
        if (s.Volume3DProcessingChanged[1]) read(1, s.Volume3D, false);
        Layout3DViewBoxes();
        Reset1Click();
      }
    }
  } else if (addition) {
    if (!s.ScanToolVolumeLoaded) {
      s.Volume3DFileName[2] = s.Volume3DFileName[1];
      s.Volume3DFileFormat[2] = s.Volume3DFileFormat[1];
      // The envelope copy is the primary's own file read with mode 2; snapshot data are read
      // unchanged with mode 0. Searching backwards from position 0 can match only at the start, so
      // \"FD-Snapshots a\" counts and \"a FD-Snapshots\" does not.
      s.Volume3DProcessingMode[2] = Header.DataTypeName.rfind("FD-Snapshots", 0) == 0 ? 0 : 2;
    } else {
      // Slot 2 already names the file that the scan tool left for it, so its name is kept and it
      // is read without processing.
      s.Volume3DProcessingMode[2] = 0;
    }
    read(2, s.Volume3DWork, false);
    Layout3DViewBoxes();
    Reset1Click();
  } else if (importSender) {
    // Reads slot 1 under the file name found there, so the import has to have set it before. The
    // view is hidden during the read and shown again before the new picture is set up.
    ImageViews[1]->hide();
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    s.Volume3DInRam[0] = true;
    UncheckNamed(this, "Picks1");
    UncheckNamed(this, "Picksfor3Dfile1");
    s.Volume3DProcessingMode[1] = 0;
    Uncheck(ShowTimeSliceInAddition);
    s.SlicesFromWorkVolume = false;
    s.Volume3DFileFormat[1] = 0;
    read(1, s.Volume3D, false);
    if (s.Volume3D.Empty()) s.Volume3DInRam[0] = false;
    ImageViews[1]->show();
    Set3DView(sender, true, 1, true, true);
    Reset1Click();
  } else if (kind.Volume == 3 || choiceSender) {
    std::vector<std::string> chosen;
    if (kind.Volume == 3) {
      SpeedButton18->setText(kind.Caption);
      ImageViews[1]->hide();
      if (!RunOpenDialog("several 2D-files choice", Settings.ProjectDirectory + kind.Folder, filter, true)) {
        // The view was hidden before the dialog, so this early way out has to show it again. The
        // count of 0 says that no lines are chosen.
        Chosen2DFileCount = 0;
        ImageViews[1]->show();
        return;
      }
      s.Volume3DFileName[1].clear();
      Settings.ImportDirectory = std::filesystem::path(OpenDialogFiles.front()).parent_path().string();
      chosen = OpenDialogFiles;
    } else {
      ImageViews[1]->hide();
      chosen = ChosenLineFileNames;
    }
    bool truncated = false;
    // Too many files do not stop the load: the list is cut to the maximum, the user is warned, and
    // the kept files are shown.
    chosen = Keep2DFiles(chosen, truncated);
    if (truncated) platform::ShowWarning(kMax2DFilesMessage);
    ChosenLineFileNames = chosen;
    // The sort takes no list and works on the member, so the names must be stored there first.
    // Button 0 means no sorting, and lines picked on the map keep the order they were picked in.
    if (kind.Volume == 3 && SortGroup2Buttons->checkedId() != 0) SortChosenLineFiles();
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    // Lines are no volume in memory. With the flag down, a second file, an envelope copy or model
    // contours are refused.
    s.Volume3DInRam[0] = false;
    Chosen2DFileCount = static_cast<std::int32_t>(chosen.size());
    Set3DView(sender, true, 1, true, true);
    std::string input;
    // The header of the first line is read for the whole set, and the index noted below tells
    // which line's header is loaded.
    ReadListed3DFileHeader(ChosenLineFileNames, 1, 1, input);
    Cursor3D.Loaded2DFileHeaderIndex = 1;
    Reset1Click();
    ImageViews[1]->show();
  } else {
    return;
  }
  // New data bring new amplitudes, so the scale is adapted before the palette is made again.
  ActualizePaletteAndAmplitudeScale(false);
  RecreatePalette();
}

// Repeats the last kind of load, known only by the button's caption. The texts must match the
// captions in LoadDataClick and interactivechoice1Click letter for letter; one that matches none
// does nothing.
void TKor3DAnalysis::SpeedButton18Click() {
  const std::string kind = S(SpeedButton18->text());
  if (kind == "3D-raw") LoadDataClick(rohdata1);
  else if (kind == "VaveDov3u") LoadDataClick(vaveDov3U1);
  else if (kind == "3D-file") LoadDataClick(N3Dfile1);
  else if (kind == "3D-proc") LoadDataClick(procdata1);
  else if (kind == "3D-procf") LoadDataClick(procdatafilter1);
  else if (kind == "2D-raw") LoadDataClick(rohdata3);
  else if (kind == "2D-proc") LoadDataClick(procdata3);
  else if (kind == "2D-procf") LoadDataClick(procdatafilter3);
  else if (kind == "2D-int.") interactivechoice1Click();
}

// Part 2 of 5 gives \"next 2 of 5\" and \"pred 2 of 5\", naming the part now shown. A count of 0
// or 1 means no subdivision, and both buttons go off with their plain captions.
void TKor3DAnalysis::ShowSubdivisionButtons(std::int32_t part, std::int32_t count) {
  const bool on = count > 1;
  SpeedButton22->setEnabled(on);
  SpeedButton23->setEnabled(on);
  SpeedButton22->setText(on ? Q("next " + std::to_string(part) + " of " + std::to_string(count)) : "next");
  SpeedButton23->setText(on ? Q("pred " + std::to_string(part) + " of " + std::to_string(count)) : "pred");
}

void TKor3DAnalysis::SpeedButton22Click(QObject* sender) {
  auto& s = Volume3DState;
  // The part stays between 1 and the count: at part 5 of 5, next gives min(6, 5) = 5 and reads
  // that part once more.
  if (sender == SpeedButton22) s.SubdivisionPart = std::min(s.SubdivisionPart + 1, s.SubdivisionCount);
  else s.SubdivisionPart = std::max(s.SubdivisionPart - 1, 1);
  ShowSubdivisionButtons(s.SubdivisionPart, s.SubdivisionCount);
  s.OverlayLoadActive = false;
  bool error = false;
  std::string name = s.Volume3DFileName[1];
  // The last argument is the reader's no-check switch, on here because the file was already
  // accepted when its first part was loaded.
  Read3DDataIntoRam(name, error, 1, s.Volume3D, s.Volume3DFileFormat[1], true);
  ++SubdivisionReads;
  // The work volume has to follow to the same part, or the two views would show different pieces
  // of the survey. The envelope copy is made anew from the primary, a second file is read from its
  // own slot.
  if (ShowTimeSliceInAddition->isChecked()) {
    LoadDataClick(ShowTimeSliceInAddition);
  } else if (Second3DFile->isChecked() && !s.Volume3DFileName[2].empty()) {
    name = s.Volume3DFileName[2];
    Read3DDataIntoRam(name, error, 2, s.Volume3DWork, s.Volume3DFileFormat[2], true);
    Reset1Click();
  }
}

// Takes the second view away whatever the click made of the check, since the view comes on only
// through a load. The flag and the box are settled before the layout runs. Clearing the envelope
// check also ends here.
void TKor3DAnalysis::Second3DFileClick() {
  Second3DFile->setChecked(false);
  overlaid3Dfile1->setChecked(false);
  Uncheck(ShowTimeSliceInAddition);
  Volume3DState.Second3DFile = false;
  ScrollBoxes[2]->hide();
  Layout3DViewBoxes();
  Reset1Click();
}

void TKor3DAnalysis::overlaid3Dfile1Click() {
  // The item was checked before this click toggled it.
  const bool wasChecked = !overlaid3Dfile1->isChecked();
  overlaid3Dfile1->setChecked(false);
  // Clicking the unchecked item has no effect, because an overlay comes about only by loading a
  // second file.
  if (!wasChecked) return;
  auto& s = Volume3DState;
  Second3DFile->setChecked(false);
  Uncheck(ShowTimeSliceInAddition);
  s.OverlayLoadActive = false;
  s.Second3DFile = false;
  ScrollBoxes[2]->hide();
  Layout3DViewBoxes();
  // The primary again without the overlay, with the processing chosen anew.
  s.Volume3DProcessingMode[2] = 0;
  Apply3DProcessingClick(overlaid3Dfile1);
}

void TKor3DAnalysis::ShowTimeSliceInAdditionClick() {
  // The work volume already holds the envelope copy for the slices, so the same copy cannot also
  // be asked for as an additional view. After the message the box is unchecked, and the lower
  // branch closes the second view.
  if (Volume3DState.SlicesFromWorkVolume && ShowTimeSliceInAddition->isChecked()) {
    Uncheck(ShowTimeSliceInAddition);
    platform::ShowError(kEnvelopeSlicesOnlyMessage);
  }
  if (ShowTimeSliceInAddition->isChecked()) {
    LoadDataClick(ShowTimeSliceInAddition);
    // LoadDataClick refuses when no primary is in memory. The box then follows the flag and does
    // not stay checked without a view.
    ShowTimeSliceInAddition->setChecked(Volume3DState.Volume3DInRam[0]);
    Set3DView(ShowTimeSliceInAddition, false, 2, false, false);
  } else {
    Second3DFileClick();
  }
}

void TKor3DAnalysis::interactivechoice1Click() {
  SpeedButton18->setText("2D-int.");
  if (!Windows.IntChoiceForm) return;
  TIntChoiceForm* map = Windows.IntChoiceForm;
  map->FormShow(3);
  // The loop holds this method until the map is hidden, and only then are the chosen lines read.
  // Waiting for events lets it sleep between them while the map stays usable.
  platform::Dialogs::RunModal("IntChoiceForm", [map] {
    map->setWindowModality(Qt::ApplicationModal);
    map->show();
    while (map->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return static_cast<int>(platform::mrOk);
  });
  // A map closed without a choice leaves the data that are shown.
  if (LineMap.ChosenLines.empty()) return;
  ChosenLineFileNames = LineMap.ChosenLines;
  Chosen2DFileCount = static_cast<std::int32_t>(ChosenLineFileNames.size());
  // The map form as the sender is what LoadDataClick recognises as an interactive choice; the
  // names must already be in ChosenLineFileNames.
  LoadDataClick(map);
}

// ---------------------------------------------------------------- menu commands

void TKor3DAnalysis::FontClick(QAction* item) {
  // A reference into Settings, so what the dialog writes is the program's font and needs no
  // copying back.
  platform::TFontValue& font = item == Textfont1 ? Settings.TextFont : item == Numberfont1 ? Settings.NumberFont : Settings.SymbolFont;
  platform::RunFontDialog(this, font);
  // The axis margins depend on the text and number fonts; the symbol font takes no part in them.
  if (item != Symbolfont1) ComputeAxisMargins(Images[1], PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
}

void TKor3DAnalysis::Arrow1Click(QAction* item) {
  // Setting all three keeps one checked even when the clicked item was on already and the click
  // had switched it off. LargeCross keeps the arrow shape, so here only its check tells it from
  // Arrow1.
  for (QAction* c : {Arrow1, Cross1, LargeCross}) c->setChecked(c == item);
  const Qt::CursorShape shape = item == Cross1 ? Qt::CrossCursor : Qt::ArrowCursor;
  setCursor(shape);
  ScrollBoxes[1]->setCursor(shape);
}

// The hooks capture this window, so RemovePlotOptionsHooks has to run before the window is gone.
// Replot and Reset trigger the actions and so take the same way as the user's own commands.
void TKor3DAnalysis::InstallPlotOptionsHooks() {
  auto& g = PlotOptionsGlobals;
  g.ThreeDWindowExists = [] { return true; };
  g.ThreeDCubeDisplay = [] { return View3D.ThreeDCubeMode; };
  TPlotOptionsCallerHooks& hooks = PlotOptionsCallerHooks(kPlotCaller3DInterpretation);
  hooks.RecreateAppPalette = [this] { RecreatePalette(); };
  hooks.Replot = [this] { plot1->trigger(); };
  hooks.Reset = [this] { Reset1->trigger(); };
  hooks.DistortionFree = [this] { return DistortionFree->isChecked(); };
}

void TKor3DAnalysis::RemovePlotOptionsHooks() {
  auto& g = PlotOptionsGlobals;
  g.ThreeDWindowExists = nullptr;
  g.ThreeDCubeDisplay = nullptr;
  g.Volume3DInRam = false;
  // Assigning an empty set drops all the hooks of this caller at once, and with them their
  // pointers to the window.
  PlotOptionsCallerHooks(kPlotCaller3DInterpretation) = TPlotOptionsCallerHooks{};
}

// PlotOptionsFrom3DWindow is true only during this call, so the options window can tell who opened
// it. The flag for a volume in memory is brought up to date first.
void TKor3DAnalysis::Options1Click() {
  PlotOptionsGlobals.PlotOptionsFrom3DWindow = true;
  PlotOptionsGlobals.Volume3DInRam = Volume3DState.Volume3DInRam[0];
  if (XYZActive()) {
    platform::ShowInformation(
        "plotoptions menu only available with deactivated xyz-cuts option - option will be automatically deactivated");
    // The depth axis setting saved by the xyz view goes back before the switch to x cuts, so the
    // options window starts from the restored value.
    PlotSettings.ShowDepthAxis = View3D.SavedShowDepthAxis;
    SpeedButton1->setChecked(true);
    CutKindClick(T3DCutKind::XCuts);
  }
  if (Windows.PlotOptions) Windows.PlotOptions->ShowFor(TPlotOptionsSender::Kor3DAnalysis);
  PlotOptionsGlobals.PlotOptionsFrom3DWindow = false;
}

void TKor3DAnalysis::StatGlassButtonClick(QObject* sender) {
  // The menu entry has no check of its own and toggles the button; a click on the button has
  // already toggled it by itself.
  if (sender == MagnifyingGlass1) StatGlassButton->setChecked(!StatGlassButton->isChecked());
  MagnifierActive = StatGlassButton->isChecked();
  TDataZoomForm* zoom = Windows.DataZoomForm;
  if (!zoom) return;
  if (!MagnifierActive) {
    zoom->close();
    return;
  }
  DataZoom.ZoomFormHost = 1;
  zoom->show();
  // An image of width or height 0 is raised to 1, so that there is a bitmap to draw on.
  zoom->Image1->SetImageSize(std::max(1, zoom->Image1->width()), std::max(1, zoom->Image1->height()));
  zoom->Image1->setVisible(true);
}

void TKor3DAnalysis::StatGlassWinButtonClick() {
  MagnifierActive = StatGlassButton->isChecked();
  TDataZoomForm* zoom = Windows.DataZoomForm;
  if (!zoom) return;
  if (!StatGlassWinButton->isChecked()) {
    zoom->close();
    return;
  }
  DataZoom.ZoomFormHost = 1;
  zoom->show();
  // A factor of 0 or less counts as 1, which also keeps the division below valid. With a window of
  // 800 by 600 and a factor of 2 the magnifier's image becomes 400 by 300.
  const float f = StartupState.ZoomWindowSize > 0 ? StartupState.ZoomWindowSize : 1;
  const int w = platform::Round32(View3D.WindowWidth / f), h = platform::Round32(View3D.WindowHeight / f);
  const QSize image = zoom->Image1->size();
  // The form grows by the difference between the wanted and the present image, so its frame and
  // controls keep their room: from 300 to 400 pixels of image the form gets 100 wider.
  zoom->resize(zoom->width() + w - image.width(), zoom->height() + h - image.height());
  zoom->Image1->SetImageSize(std::max(1, w), std::max(1, h));
  WindowMagnifierZoom = StartupState.ZoomWindowSize;
}

void TKor3DAnalysis::N3Dcube1Click(QObject* sender) {
  // Only the menu item toggles itself on a click, so for other senders it is done here. The check
  // then decides between opening and closing.
  if (sender != N3Dcube1) N3Dcube1->setChecked(!N3Dcube1->isChecked());
  if (N3Dcube1->isChecked()) {
    // The cube window can outlive this one, so its closing callback tests a guarded pointer before
    // it touches the item.
    QPointer<TKor3DAnalysis> self(this);
    TCube3DForm::Open(sender && sender->objectName() == "SpeedPick" ? 1 : 0, this, [self] {
      if (self) self->N3Dcube1->setChecked(false);
    });
  } else {
    TCube3DForm::CloseIfOpen();
  }
}

void TKor3DAnalysis::symbols1Click() {
  // Switching the symbols off keeps the file name; only switching them on asks for a file, and a
  // cancelled dialog takes the check back.
  if (!symbols1->isChecked()) return;
  if (RunOpenDialog("", Settings.ProjectDirectory + "/ASCII", "symbols(*.sym)|*.sym|all data|*.*"))
    SymbolFileName = OpenDialogFiles.front();
  else
    symbols1->setChecked(false);
}

// Gives false for a cancelled dialog, an empty name or a file the loader refuses. model is written
// only at the end, so a failure keeps the contours loaded before, though ModelFileName already
// names the new file.
bool TKor3DAnalysis::ChooseModelFile(std::vector<std::uint8_t>& model) {
  if (!RunOpenDialog("", Settings.ProjectDirectory + "/model/", "model datafiles(*.dat,*.MOD)|*.dat;*.mod") ||
      OpenDialogFiles.front().empty())
    return false;
  ModelFileName = OpenDialogFiles.front();
  // The model block is read whole (and checked) by the model loader; the
  // cut renderer reads its layers in the record's layout.
  auto record = std::make_unique<TModelRecord>();
  if (!LoadModelFile(ModelFileName, false, *record, false)) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.get());
  // The bytes are copied as they lie in memory, so whoever reads the block must use the layout of
  // TModelRecord.
  model.assign(bytes, bytes + sizeof(TModelRecord));
  return true;
}

void TKor3DAnalysis::modelcontoursprimaryfile1Click() {
  // The item was checked before this click when it is unchecked now.
  const bool wasShown = modelsurfaces1->isChecked();
  // modelsurfaces1 holds the real state: without a volume, or when contours were shown, it goes
  // off; otherwise it follows the success of the file choice.
  if (!Volume3DState.Volume3DInRam[0] || wasShown) {
    modelsurfaces1->setChecked(false);
  } else {
    modelsurfaces1->setChecked(ChooseModelFile(ModelData));
  }
  // The click has already toggled the item, so it is set to the result, also after a cancelled
  // choice.
  modelcontoursprimaryfile1->setChecked(modelsurfaces1->isChecked());
  PlotButtonClick(modelcontoursprimaryfile1);
}

void TKor3DAnalysis::modelcontourssecondaryfile1Click() {
  // Qt toggles a checkable item before it sends triggered, so an unchecked item now means it was
  // checked before the click.
  const bool wasChecked = !modelcontourssecondaryfile1->isChecked();
  if (!Volume3DState.Volume3DInRam[0] || wasChecked) {
    modelcontourssecondaryfile1->setChecked(false);
  } else if (ChooseModelFile(SecondModelData)) {
    modelcontourssecondaryfile1->setChecked(true);
    // The first model goes onto both files.
    if (!modelcontoursprimaryfile1->isChecked()) {
      ModelData = SecondModelData;
      modelsurfaces1->setChecked(true);
      modelcontoursprimaryfile1->setChecked(true);
    }
  } else {
    modelcontourssecondaryfile1->setChecked(false);
  }
  PlotButtonClick(modelcontourssecondaryfile1);
}

// Works only while cores are shown and a placement from the last drawing is valid. The hit is
// found with that stored placement, so the mouse position is compared with the cores where they
// were drawn.
void TKor3DAnalysis::HitTestCores(std::int32_t x, std::int32_t y) {
  if (!Coredata1->isChecked() || !CoreHitPlacementValid) return;
  const TCoreHit hit = PlotCoresInto3DCut(Images[1], CoreHitPlacement, x, y, true);
  // The names are crossed: HitCoreLayer takes the core and HitCoreIndex its layer. HypEdit1Change
  // reads them the same way, so both places must change together.
  HitCoreLayer = hit.Core;
  HitCoreIndex = hit.Layer;
  {
    // The velocity of the hit layer is shown, not a change of the cores.
    const QSignalBlocker quiet(HypEdit1);
    HypEdit1->setText(Q(platform::FormatGeneral(PlotOptionsGlobals.AdaptationVelocity, 7)));
  }
  PlotButtonClick(Image1Info);
}

void TKor3DAnalysis::Coredata1Click() {
  // A cancelled choice takes the check back, and the group below follows the final check and not
  // the click. Unchecking leaves the core table in memory.
  if (Coredata1->isChecked()) {
    if (RunOpenDialog("", Settings.ProjectDirectory + "/ASCII/", "core-files(*.cor)|*.cor") &&
        !OpenDialogFiles.front().empty()) {
      CoreTables.CoreFileName = OpenDialogFiles.front();
      ReadCoreFile(CoreTables.CoreFileName, Volume3DState.Volume3DFileName[1]);
    } else {
      Coredata1->setChecked(false);
    }
  }
  CoreAdaptations->setVisible(Coredata1->isChecked());
  PlotButtonClick(Coredata1);
}

void TKor3DAnalysis::HypEdit1Change() {
  const std::string text = S(HypEdit1->text());
  // Runs at each keystroke, so an empty field or a lone minus is taken for the start of a number
  // and passed over without a message.
  if (text.empty() || text == "-") return;
  long double x = 0;
  if (!platform::ParseFloat(text, x)) {
    platform::ShowError("'" + text + "' is not a valid floating point value");
    return;
  }
  // Typing 0.08 passes through 0 and 0.0, which are skipped silently. Written this way round, the
  // test also stops a value that is not a number.
  if (!(x > 0)) return;
  PlotOptionsGlobals.AdaptationVelocity = static_cast<float>(x);
  auto& cores = CoreTables.CoreTable;
  // Without this check only the layer last hit is changed. Its numbers count from 1, so core 3,
  // layer 2 is found at the indices 2 and 1, and numbers out of range change no layer.
  if (CoreAdaptationChangeAll->isChecked()) {
    for (auto& c : cores)
      for (std::int32_t l = 0; l < std::min(c.CoreLayerCount, kMaxCoreLayers); ++l)
        c.LayerVelocity[static_cast<std::size_t>(l)] = static_cast<float>(x);
  } else if (HitCoreLayer >= 1 && HitCoreLayer <= kMaxCores && HitCoreIndex >= 1 && HitCoreIndex <= kMaxCoreLayers) {
    // HitCoreLayer names the core, HitCoreIndex its layer.
    cores[static_cast<std::size_t>(HitCoreLayer - 1)].LayerVelocity[static_cast<std::size_t>(HitCoreIndex - 1)] =
        static_cast<float>(x);
  }
  PlotButtonClick(HypEdit1);
}

// Velocities typed in the field change only the table in memory; this writes it under the name
// that Coredata1Click last opened.
void TKor3DAnalysis::SaveCoreAdaptationClick() { WriteCoreFile(CoreTables.CoreFileName); }

void TKor3DAnalysis::VelocityEditChange() {
  const std::string text = S(VelocityEdit->text());
  // As in the core field, an empty text or a lone minus is the start of typing and no error. The
  // new velocity is only stored here, and nothing is redrawn.
  if (text.empty() || text == "-") return;
  long double x = 0;
  // A text that is no number is reported; the velocity stays.
  if (!platform::ParseFloat(text, x)) {
    platform::ShowError("'" + text + "' is not a valid floating point value");
    return;
  }
  Settings.PlotVelocity = static_cast<float>(x);
}

void TKor3DAnalysis::FileHeader1Click() {
  auto& s = Volume3DState;
  const std::string input = s.Volume3DFileName[1];
  if (input.empty()) {
    platform::ShowError("no 3D file loaded");
    return;
  }
  // The editor works on the header globals, so the header of slot 1's file is read into them
  // first. After a second file they could hold another one.
  Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(input);
  ReadFileHeaderRecord(1, 1, 3);
  // A cancelled editor ends here; the axis ranges and the view are worked out again only for an
  // accepted change.
  if (!RunFileHeaderEditor(this)) return;
  Actualize3DAxisRanges();
  Set3DView(FileHeader1, true, 1, false, false);
  if (Scroll()) ReplotBoxes();
}

void TKor3DAnalysis::gpsmap3DClick() {
  TGPSMapForm* map = Windows.GPSMapForm;
  if (gpsmap3D->isChecked()) {
    // Saved before the map opens and put back when the user unchecks the item.
    SavedFlipYAxis = PlotSettings.FlipYAxis;
    SavedShowAxis = PlotSettings.ShowAxis;
    if (!map) {
      gpsmap3D->setChecked(false);
      return;
    }
    map->show();
    // The map is used only with a key in the settings. Without one it is closed again and the item
    // released.
    if (!Settings.GpsMapApiKey.empty()) {
      // Closing the map releases the item.
      map->On3DMapClosed = [this] {
        gpsmap3D->setChecked(false);
        ReleaseGpsMapBox2();
      };
      map->FormShow(kWebMapMode3D);
    } else {
      map->close();
      gpsmap3D->setChecked(false);
    }
  } else {
    if (map) map->close();
    // Closing the map may already have released the box through On3DMapClosed; a second call
    // returns at once because GpsMapHoldsBox2 is false by then.
    ReleaseGpsMapBox2();
    // The plot options as they were before the map was opened.
    PlotSettings.FlipYAxis = SavedFlipYAxis;
    PlotSettings.ShowAxis = SavedShowAxis;
  }
}

void TKor3DAnalysis::GpsMapViewOn3DClick(bool shown) {
  if (!gpsmap3D->isChecked()) return;
  // The map takes the second box; a second volume shown there keeps it.
  if (shown && !Volume3DState.Second3DFile) {
    // Remembers that Second3DFile was raised for the map and not for a volume, so that
    // ReleaseGpsMapBox2 knows it may lower it again.
    GpsMapHoldsBox2 = true;
    Volume3DState.Second3DFile = true;
    Second3DFile->setChecked(true);
    ScrollBoxes[2]->show();
    Layout3DViewBoxes();
  } else if (!shown) {
    ReleaseGpsMapBox2();
  }
  PlotButtonClick(gpsmap3D);
}

void TKor3DAnalysis::ReleaseGpsMapBox2() {
  // When the map does not hold the box, it may show a real second volume, which must stay.
  if (!GpsMapHoldsBox2) return;
  GpsMapHoldsBox2 = false;
  Volume3DState.Second3DFile = false;
  Second3DFile->setChecked(false);
  ScrollBoxes[2]->hide();
  Layout3DViewBoxes();
}

// Brings the time slice onto the map in one of two ways: the exact view paints each sample at its
// own latitude and longitude, the other stretches the drawn slice between the positions of its
// corners. With ViewOn3D checked, the finished map picture is then copied into the second box.
void TKor3DAnalysis::ShowGpsMapTimeSlice(const TRect& dataRect) {
  TGPSMapForm* map = Windows.GPSMapForm;
  if (!map || !gpsmap3D->isChecked() || !map->ShowSlices->isChecked()) return;
  auto& ps = PlotSettings;
  auto& po = PlotOptionsGlobals;
  if (!ps.FlipYAxis && !po.FlipYAxisOnlyTimeSlices &&
      platform::AskYesNo("For viewing the slices within the GPSMap the y-axis for the slices must be flipped - do "
                         "you wish to reset the corresponding plotoptions?")) {
    po.FlipYAxisOnlyTimeSlices = true;
    PlotButtonClick();
    // After a yes the cut is drawn anew with the flipped axis, so this run stops with the picture
    // that was still unflipped. After a no the slice goes onto the map as it is.
    return;
  }
  const auto& v = View3D;
  const double left = v.BoxXStart[1], right = v.BoxXEnd[1], top = v.BoxYEnd[1], bottom = v.BoxYStart[1];
  if (!map->Image1Work.isNull()) map->Image1->Picture = map->Image1Work;
  GpsSlicePointsPainted = 0;
  if (map->ExactView->isChecked() && map->ExactView->isEnabled()) {
    // The range of latitude and longitude is needed before positions can be turned into pixels.
    // The map is copied and the lines are drawn first, so the slice painted afterwards lies over
    // them.
    if (!map->GenerateMinMaxLatitudeAndLongitude()) return;
    map->CopyGMapToImage();
    map->MapStack->setCurrentWidget(map->Image1);
    map->UseBitmapImage->setChecked(true);
    map->ReplotAllLines();
    // The slice point by point; a value of exactly 0 is no data.
    QImage& picture = map->Image1->Picture;
    const bool flipped = ps.FlipYAxis || (po.FlipYAxisOnlyTimeSlices && v.ThreeDSlicesMode);
    const int size = map->ExactViewSliceSize->value(), shift = map->ViewSliceSize() / 2;
    QPainter painter(&picture);
    for (std::int32_t i = 1; i <= v.CutWidthPoints; ++i) {
      for (std::int32_t j = 1; j <= v.CutHeightPoints; ++j) {
        // i and j count from 1, starting at the left and top edges: with left = 10 and an
        // increment of 0.5, i = 3 lies at 11. When flipped, the value comes from the opposite row,
        // so with 100 rows j = 1 reads row 100, while the position stays the same.
        const double x = left + (i - 1) * v.CutHorizontalIncrement, y = top - (j - 1) * v.CutVerticalIncrement;
        const double value = flipped ? CutBuffer.At(i, v.CutHeightPoints - j + 1) : CutBuffer.At(i, j);
        if (value == 0) continue;
        std::int32_t index = 0;
        AmplitudeToColorIndex(index, false, static_cast<float>(value), 0, 0);
        const TColor c = PaletteEntryColor(index);
        double lat = 0, lon = 0;
        GenerateLatLonCoordinates(x, y, lon, lat);
        int px = 0, py = 0;
        WebMapPixelOf(lat, lon, px, py);
        // Moves back from the position by half the slice size, so that the square lies around the
        // sample and not to the right of and below it.
        px -= shift, py -= shift;
        if (px > 0 && px < picture.width() && py > 0 && py < picture.height()) {
          // The colour holds red in its lowest byte: 0xFF8000 is split into red 0, green 128 and
          // blue 255.
          painter.fillRect(px, py, size, size, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
          ++GpsSlicePointsPainted;
        }
      }
      if (i % 10 == 0) map->Image1->update();
    }
  } else {
    // The drawn slice between the map positions of its corners.
    const QRect area(dataRect.Left, dataRect.Top, dataRect.Right - dataRect.Left, dataRect.Bottom - dataRect.Top);
    // A copy that fails ends the call, and the second box keeps what it showed.
    if (!map->CopyImageToGMapImage(Images[1].Picture().Picture(), area, left, top, right, bottom)) return;
  }
  map->Image1->update();
  map->Image1Work = map->Image1->Picture;
  if (map->ViewOn3D->isChecked()) {
    TImage& image = Images[2];
    // The box's image takes the size of the map picture, at least 1 by 1, and is cleared first so
    // that nothing of a former picture remains around or under the map.
    image.SetBounds(std::max(1, map->Image1->Picture.width()), std::max(1, map->Image1->Picture.height()));
    image.Canvas().Brush.Color = PlotSettings.TotalBackgroundColor;
    image.Canvas().FillRect(TRect{0, 0, image.Width(), image.Height()});
    {
      // The braces end the painter before the view is resized and the image repainted.
      QPainter painter(&image.Canvas().Picture());
      painter.drawImage(0, 0, map->Image1->Picture);
    }
    ImageViews[2]->setFixedSize(image.Width(), image.Height());
    ScrollBoxes[2]->show();
    image.Repaint();
  }
}

// ---------------------------------------------------------------- tool entries

void TKor3DAnalysis::Import3DFileClick() {
  // Both values are set before the form is shown, so that it finds them. ImportCaller is 1 for a
  // 3D file and 2 for 2D lines.
  StartupState.ConversionSequence = "combine lines/shots";
  StartupState.ImportCaller = 1;
  if (Windows.DataImport) Windows.DataImport->show();
}

void TKor3DAnalysis::Import2DLinesClick() {
  StartupState.ConversionSequence = "no";
  StartupState.ImportCaller = 2;
  if (Windows.DataImport) Windows.DataImport->show();
}

void TKor3DAnalysis::TakeOverScanToolFile() {
  auto& s = Volume3DState;
  // A run of the scan tool leaves its 3D file (and its envelope file) in
  // the slots; without one there is nothing to show.
  const std::string& made = Header.DataFileNames[1];
  std::error_code ec;
  // The form with an error code does not throw; a path that cannot be examined counts as no file,
  // and the shown volume stays.
  if (made.empty() || !std::filesystem::is_regular_file(made, ec)) return;
  Uncheck(ShowTimeSliceInAddition);
  s.Volume3DFileName[1] = made;
  s.Volume3DFileName[2] = Header.DataFileNames[2];
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  s.Volume3DInRam[0] = true;
  UncheckNamed(this, "Picks1");
  s.Volume3DProcessingMode[1] = 0;
  s.SlicesFromWorkVolume = false;
  bool error = false;
  std::string name = s.Volume3DFileName[1];
  Read3DDataIntoRam(name, error, 1, s.Volume3D, s.Volume3DFileFormat[1], false);
  // No earlier volume is kept here as in LoadDataClick, so after a failed read the window is
  // marked as having none.
  if (error || s.Volume3D.Empty()) {
    s.Volume3DInRam[0] = false;
    return;
  }
  Set3DView(EnterScan3D, true, 1, true, true);
  // Time slices from the envelope copy in the work volume.
  LoadDataClick(ShowTimeSliceInAddition);
  // Set only after the nested load has filled the work volume. That copy serves the time slices
  // alone, so the second view is closed again.
  s.SlicesFromWorkVolume = true;
  Second3DFile->setChecked(false);
  s.Second3DFile = false;
  ScrollBoxes[2]->hide();
  Reset1Click();
}

void TKor3DAnalysis::EnterScan3DClick() {
  // The scan runs its own event loop, in which this window can be closed and deleted. The guarded
  // pointer is the only thing that may be asked afterwards.
  const QPointer<TKor3DAnalysis> self(this);
  if (!Windows.Kor3DScanForm) Windows.Kor3DScanForm = new TKor3DScanForm(this);
  QPointer<TKor3DScanForm> scan = Windows.Kor3DScanForm;
  platform::Dialogs::RunModal("Kor3DScanForm", [scan] {
    if (!scan) return static_cast<int>(platform::mrCancel);
    scan->setWindowModality(Qt::ApplicationModal);
    scan->show();
    while (scan && scan->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return static_cast<int>(platform::mrOk);
  });
  // The scan form is made for one run. It is deleted here unless it has already gone with its
  // parent, and the registry entry is cleared so that the next call makes a new one.
  if (scan) delete scan.data();
  Windows.Kor3DScanForm = nullptr;
  // The 3D window may have been closed and deleted while the scan ran.
  if (!self) return;
  // The menu item is passed along so that FormActivate can tell a return from the scan tool from
  // an ordinary activation.
  FormActivate(EnterScan3D);
}

void TKor3DAnalysis::enter3DFixedArrayClick() {
  const QPointer<TKor3DAnalysis> self(this);
  QPointer<TFixedArray3D_Form> viewer = Windows.FixedArray3D_Form;
  // Unlike the scan form, the viewer is neither made nor deleted here; without one in the registry
  // the command does nothing.
  if (!viewer) return;
  // A minimized viewer is brought back first, or the loop below would wait for a window that the
  // user cannot see.
  if (viewer->isVisible() && viewer->isMinimized()) viewer->showNormal();
  platform::Dialogs::RunModal("FixedArray3D_Form", [this, viewer] {
    if (!viewer) return static_cast<int>(platform::mrCancel);
    platform::ShowModalAbove(viewer, this);
    while (viewer && viewer->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Ends what ShowModalAbove began, but only while the viewer still exists, since it may have
    // been deleted during the loop.
    if (viewer) platform::EndModalShow(viewer);
    return static_cast<int>(platform::mrOk);
  });
  // The 3D window may have been closed and deleted while the viewer ran.
  if (!self) return;
  FormActivate(enter3DFixedArray);
}
