/*
 * Builds the 2D analysis window and mirrors shared state into its widgets. The constructor creates
 * menus, tool row and boxes, lets the other parts add their commands, and sets the hooks through
 * which the engines call back; the destructor clears them if this window still owns them. Showing
 * the window runs FormShow, activation runs FormActivate, and resizing recomputes the space above
 * the boxes. Commands mostly change DataAnalysisState and its sibling globals, then call
 * SyncControlsFromState, which copies that state into the widgets. While it runs, syncing_ keeps
 * the scroll bars, spin boxes and track bar from reporting the copied values as user input.
 */
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ProcessingMenu.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/BoxLayout.h"
#include "analysis2d/CoreCommands.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/FileStepping.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/LineCrossings.h"
#include "analysis2d/MarkerTable.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PhaseFollower.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickTools.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/RecentFiles.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "analysis2d/TwoColumnData.h"
#include "analysis2d/WindowCommands.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "interpretation/CmpSortedPicks.h"
#include "interpretation/PickSaveMigration.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/SystemPrinter.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "procdialogs/TraceEditDialog.h"
#include "processing/FkFilterStep.h"
#include "shell/SettingsFile.h"
#include "shell/StartupState.h"
#include "shell/SystemRoutines.h"
#include "windows/graphics/DIBPaintBoxWidget.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/AboutBox.h"
#include "windows/shell/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// The file-dialog filters "caption(*.dat)|*.dat|caption|*.a;*.b" as Qt
// writes them, one per caption and pattern pair.
QStringList QtFilters(const std::string& filter) {
  // Captions and patterns alternate, so "lines|*.a;*.b" splits into two parts and becomes "lines
  // (*.a *.b)". An odd part at the end has no partner and is dropped by the loop bound.
  QStringList parts = AnsiToQString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  // A text without any '|' forms no pair and is passed on whole as a single filter; an empty text
  // gives an empty list.
  if (filters.isEmpty() && !filter.empty()) filters << AnsiToQString(filter);
  return filters;
}

// A checkable button flips itself on a click. For "reset", "plot" and the split buttons
// SyncControlsFromState later sets the checked state from the shared state, which has the last
// word.
QToolButton* MakeButton(QWidget* parent, QLayout* layout, const char* name, const char* caption,
                        bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(checkable);
  layout->addWidget(b);
  return b;
}

} // namespace

// The image is only borrowed: it belongs to the box in the shared state and outlives this widget,
// so the pointer has to be reset through SetImage when the two part.
TBoxImageWidget::TBoxImageWidget(TImage* image, QWidget* parent) : QWidget(parent), image_(image) {}

void TBoxImageWidget::paintEvent(QPaintEvent*) {
  // The pointer is null once the window's destructor has detached the image; a late paint then
  // draws nothing.
  if (!image_) return;
  QPainter painter(this);
  // The picture is drawn unscaled from the top left corner. SyncBox gives the widget the image's
  // own width and height, so widget pixels and image pixels coincide.
  painter.drawImage(0, 0, image_->Picture().Picture());
}

void TBoxImageWidget::mousePressEvent(QMouseEvent* event) {
  // The handler gets image pixels and true for the left, false for the right button. Other buttons
  // reach only the base class.
  if (OnMousePress && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
    OnMousePress(event->position().toPoint().x(), event->position().toPoint().y(),
                 event->button() == Qt::LeftButton);
  QWidget::mousePressEvent(event);
}

// The order matters: the later Build calls need the menus, Panel1 and the boxes, and the first
// SyncControlsFromState uses widgets such as PlotscaleEdit and FourSplit1 without a null check, so
// every part must be built before the window is shown.
TDataAnalysis::TDataAnalysis(QWidget* parent)
    : TLanguageMenuForm("DataAnalysis", "Korvexw - 2D-dataanalysis", lmDataAnalysis, parent) {
  Dpb1 = new TDIBPaintBox(this);
  Dpb1->setObjectName("Dpb1");
  Dpb1->hide();
  BuildMenus();
  BuildToolBar();
  BuildBoxes();
  PickColorPanelColor = Settings.PicksColor;
  // Owner marks whose hooks are installed. The destructor compares it with its own window before
  // clearing anything, so a newer window's hooks survive the end of an older one.
  DataAnalysisHooks.Owner = this;
  // Runs the file dialog from the request in the shared state and writes the answer back there. On
  // cancel it returns before touching FilterIndex or Files, so the former choice stays.
  DataAnalysisHooks.ExecuteOpenFileDialog = [this] {
    auto& d = DataAnalysisState.OpenFileDialog1;
    QFileDialog dialog(this, QString(), platform::PathToQString(d.InitialDir));
    const QStringList filters = QtFilters(d.Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1 while the Qt list counts from 0: index 2 selects filters[1]. An
    // index outside the list leaves Qt's default selection.
    if (d.FilterIndex >= 1 && d.FilterIndex <= filters.size())
      dialog.selectNameFilter(filters[d.FilterIndex - 1]);
    dialog.setFileMode(d.AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!d.Title.empty()) dialog.setWindowTitle(AnsiToQString(d.Title));
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    // Converts back to counting from 1. A filter that is not found gives -1 + 1 = 0, which the
    // range test above ignores at the next call.
    d.FilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    d.Files.clear();
    for (const QString& f : dialog.selectedFiles())
      d.Files.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  };
  DataAnalysisHooks.SyncControls = [this] { SyncControlsFromState(); };
  DataAnalysisHooks.RebuildRecentFileMenu = [this] { RebuildRecentFileMenu(); };
  // Measures with the font of box 1's info label, so BuildBoxes must have run before this is
  // called.
  DataAnalysisHooks.InfoLabelTextWidth = [this](const std::string& text) {
    return ImageInfos[1]->fontMetrics().horizontalAdvance(platform::PathToQString(text));
  };
  DataAnalysisHooks.WindowVisible = [this] { return isVisible(); };
  DataAnalysisHooks.SpeedButton8Click = [this](TDataAnalysisSender sender) { SpeedButton8Click(sender); };
  BuildCommandMenus();
  BuildKeyBindings();
  ConnectCommands();
  BuildMouseLayer();
  BuildFileSteppingCommands();
  BuildImageCopyCommands();
  BuildMovieCommands();
  BuildGpsCommands();
  BuildPrintCommands();
  BuildBoreholeCommands();
  BuildCrossholeCommands();
  BuildTraceHeaderCommands();
  BuildProjectFileHeadersCommands();
  BuildTraceWindowCommands();
  BuildHistogramCommands();
  BuildLineStatisticsCommands();
  BuildLineViewCommands();
  BuildGpsMapCommands();
  BuildTwoColumnCommands();
  BuildPickLayer();
  BuildPickToolCommands();
  BuildMultiOffsetCommands();
  BuildAutoPickCommands();
  BuildAdaptationCommands();
  BuildCoreCommands();
  BuildMarkerCommands();
  BuildLayerShowCommands();
  BuildThreeComponentCommands();
  BuildCmpCommands();
  InstallPlotOptionsHooks();
  // As a filter on the application object this window sees the events of all its widgets, other
  // windows included. Qt drops the filter by itself when the window is destroyed.
  qApp->installEventFilter(this);
  InstallServices();
  FormCreate();
  // This replaces the size FormCreate may have taken from the settings; ApplyStoredWindowSize
  // brings the stored one back when the window is shown.
  SetFirstStartSize();
}

void TDataAnalysis::SetFirstStartSize() {
  // Without a stored size the window opens as wide as its tool row wants,
  // within the screen (narrower screens wrap the row), and tall enough that
  // the boxes get most of the screen rather than a strip below the rows.
  const QSize wanted = sizeHint();
  // Without a screen the wanted size stands in for the available one, so the limits below leave it
  // unchanged.
  const QRect available = screen() ? screen()->availableGeometry() : QRect(QPoint(), wanted);
  // With 1040 pixels available and a wanted height of 400 this gives max(400, min(780, 800)) =
  // 780; with 1200 available, three quarters would be 900 and the cap holds it at 800.
  const int height = std::max(wanted.height(), std::min(available.height() * 3 / 4, 800));
  resize(std::min(wanted.width(), available.width()), height);
}

namespace {

// The hooks the 2D window's panels and modes set into the engines (each
// installed by the window's part that serves it).
void ReleasePanelHooks() {
  // Every hook that a part of the window installs and that refers to the window needs a line here
  // or in the destructor; otherwise an engine could call into a destroyed window.
  AdaptationModeHooks.ShowPanel = nullptr;
  AdaptationModeHooks.SyncPanel = nullptr;
  AdaptationModeHooks.SetTrackBarPosition = nullptr;
  AdaptationModeHooks.ExecuteSaveDialog = nullptr;
  AdaptationModeHooks.ResetInterceptTable = nullptr;
  AdaptationModeHooks.UpdateInterceptTable = nullptr;
  AdaptationModeHooks.EnableWindow = nullptr;
  WindowCommandHooks.ChangeAdaptationParameter = nullptr;
  CoreCommandHooks.EnableCoreAdaptation = nullptr;
  CoreCommandHooks.SyncCoreControls = nullptr;
  LayerShowModeHooks.ShowLayerShowPanel = nullptr;
  LayerShowModeHooks.HidePickPanel = nullptr;
  LayerShowModeHooks.RunLayerShowDialog = nullptr;
  LayerShowModeHooks.Sync = nullptr;
  LayerShowModeHooks.RunColorDialog = nullptr;
  MarkerTableHooks.ShowRows = nullptr;
  MouseReadoutServices.UpdateHodogram = nullptr;
  MouseReadoutServices.UpdatePositionWindows = nullptr;
  PhaseFollowerHooks.BringToFront = nullptr;
  PickToolHooks.SyncPickTools = nullptr;
  PickSaveMigrationHooks.BoreholeMenuChecked = nullptr;
  PickSaveMigrationHooks.ShowBoreholeWindow = nullptr;
  PickSaveMigrationHooks.ShowCubeView = nullptr;
  SlotDrawingHooks.DrawOverSlot = nullptr;
  ThreeComponentPanelHooks.SwitchOffLayerShow = nullptr;
  TwoColumnDataHooks.Columns = nullptr;
}

} // namespace

TDataAnalysis::~TDataAnalysis() {
  // A later 2D window may have taken the hooks over (the crosshole testing
  // replaces the window); only this window's own are cleared.
  if (DataAnalysisHooks.Owner == this) {
    // Assigning a fresh struct empties all its hooks at once, Owner included. Where other code
    // also keeps entries in a struct, as with BoxLayoutServices below, single members are cleared
    // instead.
    DataAnalysisHooks = TDataAnalysisHooks{};
    PlotOptionsCallerHooks(kPlotCallerDataAnalysis) = TPlotOptionsCallerHooks{};
    PlotScaleZoomServices = TPlotScaleZoomServices{};
    BoxLayoutServices.WindowActive = nullptr;
    FkFilterStep.ReplotDataAnalysis = nullptr;
    FkFilterStep.ShowFilteredFkSection = nullptr;
    DataZoom.ReleaseMagnifyingGlass = nullptr;
    FileSteppingHooks = TFileSteppingHooks{};
    ReleasePickHooks();
    // The sorted display goes with the window: picks are placed by their
    // own distances again.
    HideCmpSortedPicks();
    ReleasePanelHooks();
    // The box images live on in the shared state, while each OnRepaint holds a pointer to a widget
    // of this window. A repaint after the window is gone would call update() on a deleted widget.
    for (int n = 1; n <= kDataAnalysisBoxCount; ++n)
      DataAnalysisBox(n).Image->OnRepaint = nullptr;
  }
  // This is done whoever owns the hooks, because these widgets are this window's own. They are
  // still alive here; the QWidget base destructor deletes them afterwards.
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
    Images[n]->SetImage(nullptr);
    ColorBarsImages[n]->SetImage(nullptr);
  }
}

QAction* TDataAnalysis::AddAction(QMenu* menu, const char* name, const char* caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

void TDataAnalysis::BuildMenus() {
  // The first entry already in the menu bar. Each menu is inserted before it, so they line up in
  // the order of these calls and that entry stays to their right. In an empty bar value(0) is null
  // and insertMenu appends.
  QAction* language = MainMenu->actions().value(0);
  File1 = new QMenu("&File", MainMenu);
  File1->setObjectName("file1");
  MainMenu->insertMenu(language, File1);
  rohdata1 = AddAction(File1, "rohdata1", "&rohdata");
  procdata1 = AddAction(File1, "procdata1", "&procdata");
  procdatafilter1 = AddAction(File1, "procdatafilter1", "procdata &filter");
  SecondProfile1 = File1->addMenu("&Second Profile");
  SecondProfile1->setObjectName("SecondProfile1");
  rohdata2 = AddAction(SecondProfile1, "rohdata2", "&rohdata");
  procdata2 = AddAction(SecondProfile1, "procdata2", "&procdata");
  procdatafilter2 = AddAction(SecondProfile1, "procdatafilter2", "procdata &filter");
  Open14Line1 = File1->addMenu("Open 1.-4. Line");
  Open14Line1->setObjectName("Open14Line1");
  rohdata14 = AddAction(Open14Line1, "rohdata14", "&rohdata");
  procdata14 = AddAction(Open14Line1, "procdata14", "&procdata");
  procdatafilter14 = AddAction(Open14Line1, "procdatafilter14", "procdata &filter");
  import1 = AddAction(File1, "import1", "&import");
  printer1 = AddAction(File1, "printer1", "p&rinter");
  exit1 = AddAction(File1, "exit1", "&Exit");
  // RebuildRecentFileMenu deletes whatever follows this separator, so a permanent entry of the
  // file menu has to be added before it.
  recentSeparator = File1->addSeparator();

  Plot1Menu = new QMenu("&Plot", MainMenu);
  MainMenu->insertMenu(language, Plot1Menu);
  Reset1 = AddAction(Plot1Menu, "Reset1", "&Reset");
  Plot1 = AddAction(Plot1Menu, "Plot1", "&Plot");
  ManualZoom1 = AddAction(Plot1Menu, "ManualZoom1", "&ManualZoom");
  SmoothZoom1 = AddAction(Plot1Menu, "SmoothZoom1", "&SmoothZoom");
  crossingpoints1 = AddAction(Plot1Menu, "crossingpoints1", "crossing points");
  crossingpoints1->setCheckable(true);

  View1 = new QMenu("&View", MainMenu);
  MainMenu->insertMenu(language, View1);
  BuildProcessingMenu(this, MainMenu, View1->menuAction());
  ImageInfo1 = AddAction(View1, "ImageInfo1", "&FileInfo");
  ImageInfo1->setCheckable(true);
  ImageInfo1->setChecked(true);
  ShowColorBars = AddAction(View1, "ShowColorBars", "&Colorbars");
  ShowColorBars->setCheckable(true);
  ShowAmplitudes = AddAction(View1, "ShowAmplitudes", "&Amplitudes");
  ShowAmplitudes->setCheckable(true);

  Fonts1 = new QMenu("F&onts", MainMenu);
  MainMenu->insertMenu(language, Fonts1);
  Textfont1 = AddAction(Fonts1, "Textfont1", "&Text font");
  Numberfont1 = AddAction(Fonts1, "Numberfont1", "&Number font");
  Symbolfont1 = AddAction(Fonts1, "Symbolfont1", "&Symbol font");
  ReportFont1 = AddAction(Fonts1, "ReportFont1", "&ReportFont");
  QMenu* help = new QMenu("&Help", MainMenu);
  MainMenu->insertMenu(language, help);
  content1 = AddAction(help, "content1", "&content");
  info1 = AddAction(help, "info1", "&info");
  exit3 = MainMenu->addAction("&Exit");
  exit3->setObjectName("exit3");

  using S = TDataAnalysisSender;
  // Pairs each load item with the sender LoadDataClick receives; the sender alone tells it which
  // of the nine items was chosen.
  const std::pair<QAction*, S> loads[] = {
      {rohdata1, S::rohdata1},   {procdata1, S::procdata1},   {procdatafilter1, S::procdatafilter1},
      {rohdata2, S::rohdata2},   {procdata2, S::procdata2},   {procdatafilter2, S::procdatafilter2},
      {rohdata14, S::rohdata14}, {procdata14, S::procdata14}, {procdatafilter14, S::procdatafilter14}};
  // The sender is copied into the lambda, since the table is local and gone when the item is
  // triggered.
  for (const auto& [action, sender] : loads)
    connect(action, &QAction::triggered, this, [sender = sender] { LoadDataClick(sender); });
  // The argument true marks a call from the menu; import1Click uses it to turn the item into a
  // plain load in the compact and crosshole layouts.
  connect(import1, &QAction::triggered, this, [this] { import1Click(true); });
  connect(printer1, &QAction::triggered, this, [this] { printer1Click(); });
  connect(exit1, &QAction::triggered, this, [this] { exit3Click(); });
  connect(exit3, &QAction::triggered, this, [this] { exit3Click(); });
  // aboutToShow fires before the menu opens, so the boxes are made visible again before an item
  // can be chosen.
  connect(File1, &QMenu::aboutToShow, this, [this] { file1Click(); });
  connect(Reset1, &QAction::triggered, this, [] { Reset1Click(TDataAnalysisSender::Reset1); });
  connect(Plot1, &QAction::triggered, this, [] { SpeedButton6Click(); });
  connect(crossingpoints1, &QAction::triggered, this, [this] { crossingpoints1Click(); });
  connect(ImageInfo1, &QAction::triggered, this, [this] { ImageInfo1Click(); });
  connect(Textfont1, &QAction::triggered, this, [this] { Textfont1Click(); });
  connect(Numberfont1, &QAction::triggered, this, [this] { Numberfont1Click(); });
  connect(Symbolfont1, &QAction::triggered, this, [this] { Symbolfont1Click(); });
  connect(ReportFont1, &QAction::triggered, this, [this] { ReportFont1Click(); });
  connect(info1, &QAction::triggered, this, [this] { info1Click(); });
}

// Creates the row the other parts add their buttons to. It must run after the base class has set
// the window's layout and before any part that uses Panel1.
void TDataAnalysis::BuildToolBar() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  // One row of 45 pixels while the window is wide enough; the buttons wrap
  // onto further rows instead of running off a narrow window.
  Panel1->setMinimumHeight(45);
  Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The mode panels lie flush below the tool row, as the boxes are placed by
  // the sum of their heights.
  layout()->setSpacing(0);
  auto* row = new platform::TWrappingRowLayout(Panel1);
  row->setContentsMargins(2, 2, 2, 2);
  SpeedButton8 = MakeButton(Panel1, row, "SpeedButton8", "proc");
  SpeedButton24 = MakeButton(Panel1, row, "SpeedButton24", "raw");
  SpeedButton25 = MakeButton(Panel1, row, "SpeedButton25", "raw");
  SpeedButton10 = MakeButton(Panel1, row, "SpeedButton10", "reset", true);
  SpeedButton6 = MakeButton(Panel1, row, "SpeedButton6", "plot", true);
  NoSplit = MakeButton(Panel1, row, "NoSplit", "1", true);
  HorizontalSplit = MakeButton(Panel1, row, "HorizontalSplit", "=", true);
  VerticalSplit = MakeButton(Panel1, row, "VerticalSplit", "||", true);
  OverlaySplit = MakeButton(Panel1, row, "OverlaySplit", "ov", true);
  PredefinedPalettes = new QComboBox(Panel1);
  PredefinedPalettes->setObjectName("PredefinedPalettes");
  PredefinedPalettes->setToolTip("load existing color palette");
  row->addWidget(PredefinedPalettes);
  TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setToolTip("Move track to zoom line");
  TrackBar1->setRange(0, 100);
  // The track bar starts disabled and hidden; SyncControlsFromState later takes both settings from
  // the shared state.
  TrackBar1->setEnabled(false);
  TrackBar1->hide();
  row->addWidget(TrackBar1);
  // The stretch has to stay the last item: BuildFileSteppingCommands inserts its buttons at
  // count() - 1, which puts them just in front of it.
  row->addStretch(1);
  layout()->addWidget(Panel1);
  connect(SpeedButton10, &QToolButton::clicked, this,
          [] { Reset1Click(TDataAnalysisSender::SpeedButton10); });
  // The handler here is a free function working on the shared state, so the lambda captures
  // nothing; the same holds for the reset button above.
  connect(SpeedButton6, &QToolButton::clicked, this, [] { SpeedButton6Click(); });
  // activated is sent only for a choice by the user, not for setCurrentText, so the sync needs no
  // guard here.
  connect(PredefinedPalettes, QOverload<int>::of(&QComboBox::activated), this,
          [this](int index) { PredefinedPalettesChange(index); });
  // valueChanged is also sent when the sync sets the position. Without the syncing_ test the
  // copied position would come back as a zoom by the user.
  connect(TrackBar1, &QSlider::valueChanged, this, [this](int position) {
    if (!syncing_) ::TrackBar1Change(position);
  });
}

void TDataAnalysis::BuildBoxes() {
  auto* area = new QWidget(this);
  area->setObjectName("PlotArea");
  area->setMinimumSize(200, 150);
  // The stretch factor 1 gives this area the height the rows around it leave over.
  static_cast<QVBoxLayout*>(layout())->addWidget(area, 1);
  // The boxes are placed by the layout in window coordinates, above the
  // area the tool panels leave free.
  QWidget* host = this;
  Image0 = new QLabel(area);
  Image0->setObjectName("Image0");
  // Box numbers start at 1 in the arrays, the object names and the state alike, so entry 0 of the
  // arrays is not filled here.
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n) {
    TDataAnalysisBox& box = DataAnalysisBox(n);
    const QString k = QString::number(n);
    Images[n] = new TBoxImageWidget(box.Image.get(), host);
    Images[n]->setObjectName("Image" + k);
    ColorBarsImages[n] = new TBoxImageWidget(box.ColorBar.get(), host);
    // The first colour bar carries no number in its object name: ColorBarsImage, then
    // ColorBarsImage2 and so on.
    ColorBarsImages[n]->setObjectName(n == 1 ? QString("ColorBarsImage") : "ColorBarsImage" + k);
    ImageInfos[n] = new QLabel("File" + k + " Info", host);
    ImageInfos[n]->setObjectName("Image" + k + "Info");
    HorScrollBars[n] = new QScrollBar(Qt::Horizontal, host);
    HorScrollBars[n]->setObjectName("HorScrollBar" + k);
    VerScrollBars[n] = new QScrollBar(Qt::Vertical, host);
    VerScrollBars[n]->setObjectName("VerScrollBar" + k);
    // The lambda holds the widget itself and not the window. update() only schedules a paint, so
    // several repaints in a row can end in one.
    box.Image->OnRepaint = [w = Images[n]] { w->update(); };
    // The box number is captured by value, as n changes with the loop. Both setRange and setValue
    // in SyncBox can send this signal, hence the syncing_ test.
    connect(HorScrollBars[n], &QScrollBar::valueChanged, this, [this, n](int p) {
      if (!syncing_) ::HorScrollBarScroll(n, TScrollCode::Position, p);
    });
    connect(VerScrollBars[n], &QScrollBar::valueChanged, this, [this, n](int p) {
      if (!syncing_) ::VerScrollBarScroll(n, TScrollCode::Position, p);
    });
  }
  // Only boxes from 2 on get a scaling field; ManScalings[1] is not set here and must not be used.
  for (int n = 2; n <= kDataAnalysisBoxCount; ++n) {
    auto* spin = new QSpinBox(host);
    spin->setObjectName("ManScaling" + QString::number(n));
    spin->setRange(0, 99999);
    // The start value of 100 is set before the signal is connected, so building the window does
    // not trigger a scaling change.
    spin->setValue(100);
    spin->setToolTip("change the pointmode scaling for the actual window in percent");
    spin->hide();
    ManScalings[n] = spin;
    connect(spin, &QSpinBox::valueChanged, this, [this, n](int value) {
      if (!syncing_) ::ManScalingChange(n, static_cast<float>(value));
    });
  }
  ManScalingFast = new QCheckBox("fast", host);
  ManScalingFast->setObjectName("ManScalingFast");
  ManScalingFast->hide();
  connect(ManScalingFast, &QCheckBox::toggled, this, [this](bool fast) {
    // One check box serves all the fields: with it on, an arrow click changes 100 to 110, with it
    // off to 101.
    for (int n = 2; n <= kDataAnalysisBoxCount; ++n)
      ManScalings[n]->setSingleStep(fast ? 10 : 1);
  });
  WorkingInfo = new QLabel(this);
  WorkingInfo->setObjectName("WorkingInfo");
  layout()->addWidget(WorkingInfo);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->hide();
}

void TDataAnalysis::FormCreate() {
  setWindowTitle(Settings.CrossholeLayout ? "crosshole testing" : "Korvexw - 2D-dataanalysis");
  // Both sizes must be positive to count as stored; otherwise the size stays as it is.
  if (Settings.DataAnalysis.DataAnalysisWindowWidth > 0 && Settings.DataAnalysis.DataAnalysisWindowHeight > 0)
    resize(Settings.DataAnalysis.DataAnalysisWindowWidth, Settings.DataAnalysis.DataAnalysisWindowHeight);
  PickColorPanelColor = Settings.PicksColor;
  if (Windows.KorvexWin) CreateAppPalette();
}

// Runs at every show with this layout on, so it only sets values and can be repeated. It needs the
// widgets of the other parts and is followed in FormShow by the sync that brings the state below
// to the screen.
void TDataAnalysis::ApplyCompactLayout() {
  setWindowTitle(AnsiToQString(StartupState.ApplicationTitle + " ver. from 16.11.2020"));
  SecondProfile1->menuAction()->setVisible(false);
  Open14Line1->menuAction()->setVisible(false);
  for (QToolButton* b : {SpeedButton4, SpeedButton15, SpeedButton24, SpeedButton25, SpeedButton18,
                         SpeedButton19, SpeedButton22, SpeedButton23})
    b->hide();
  for (QAction* a :
       {Image2ToClipboard, ProjectFileHeaders1, Borehole1, TraceHeaderDistancies1, ProfileInformation})
    a->setVisible(false);
  // The caption goes into the shared state and not onto the button, because SyncControlsFromState
  // would overwrite a text set directly.
  DataAnalysisState.Controls.SpeedButton8Caption = "load";
  import1->setText("load");
  SecondToPrimary->setText("save as Korvex file");
  SpeedButton14->setToolTip("enter geometry and processing and menu");
  EditFileHeader1->setText("Enter Geometry_Processing menu");
  // The split buttons are hidden in this layout; SyncSplitButtons reads this flag instead of the
  // pressed split command.
  DataAnalysisState.Controls.NoSplit = true;
}

// FormShow calls this after ApplyCompactLayout, so where both layouts are on, the title set here
// wins.
void TDataAnalysis::ApplyCrossholeLayout() {
  setWindowTitle(AnsiToQString(StartupState.ApplicationTitle));
  SecondProfile1->menuAction()->setVisible(false);
  Open14Line1->menuAction()->setVisible(false);
  // Unlike the compact layout, this one leaves the "next" and "prev." buttons SpeedButton18 and
  // SpeedButton19 in place and hides only the two that choose which lines are stepped.
  for (QToolButton* b : {SpeedButton4, SpeedButton24, SpeedButton25, SpeedButton22, SpeedButton23})
    b->hide();
  for (QAction* a : {SecondToPrimary, ProjectFileHeaders1, Image2ToClipboard, Borehole1,
                     TraceHeaderDistancies1, ProfileInformation})
    a->setVisible(false);
  DataAnalysisState.Controls.SpeedButton8Caption = "load";
  import1->setText("load");
  // These are fields of the shared header, not of a widget, so they influence the plots made after
  // this point.
  Header.PlotMode = "Wigglemode";
  Header.ShowWiggleInPointMode = true;
  Header.PlotEveryNthTrace = Header.PlotFirstTrace = 1;
}

void TDataAnalysis::ApplyStoredWindowSize() {
  int w = Settings.DataAnalysis.DataAnalysisWindowWidth;
  int h = Settings.DataAnalysis.DataAnalysisWindowHeight;
  int screenW = SystemRoutines.ScreenWidthPixels;
  int screenH = SystemRoutines.ScreenHeightPixels;
  // The screen size noted at start-up is preferred; Qt's value for the window's own screen is used
  // only if that one is missing.
  if ((screenW <= 0 || screenH <= 0) && screen()) {
    screenW = screen()->size().width();
    screenH = screen()->size().height();
  }
  // With no stored size the window keeps the one SetFirstStartSize gave it.
  if (w <= 0 || h <= 0) return;
  // A size stored on a larger screen is cut to this one: 2560 x 1440 on a 1920 x 1080 screen
  // becomes 1920 x 1080, which the last line then turns into a maximized window.
  if (screenW > 0) w = std::min(w, screenW);
  if (screenH > 0) h = std::min(h, screenH);
  resize(w, h);
  // With an unknown screen size of 0 neither limit applies and this comparison fails, so the
  // window is not maximized.
  if (w == screenW && h == screenH) setWindowState(windowState() | Qt::WindowMaximized);
}

// Called late in FormShow, since loading needs the slots, the window size and the axis margins to
// be set. An import format takes precedence over a profile named on the command line.
void TDataAnalysis::OpenStartupFile() {
  const std::int32_t format = MainWindowState.SelectedImportFormatCode;
  if (format == 1 || format == 5 || format == 8 || format == 19) {
    DataAnalysisState.Controls.SpeedButton24Caption = "import";
    // The repeat-open button now stands for the import: the start-up file
    // is an instrument file.
    SpeedButton8Click(TDataAnalysisSender::SpeedButton24);
    return;
  }
  const std::int32_t kind = MainWindowState.CommandLineOpenMode;
  // Only modes 1 and 2 open a profile; any other value leaves the state as it is.
  if (kind != 1 && kind != 2) return;
  if (!StartupState.CommandLineArguments.empty())
    OpenCommandLineProfile(platform::CanonicalPath(StartupState.CommandLineArguments[0]));
  // Cleared even when there was no argument, so that showing the window again does not open the
  // same profile a second time.
  MainWindowState.CommandLineOpenMode = 0;
}

// Runs each time the program shows the window, not only the first time, so the slots and
// adaptation values are reset at every show. The layouts come before SetInitialValues, which
// measures the panels they change.
void TDataAnalysis::FormShow() {
  StoreWindowSizeInState();
  if (Settings.CompactLayout) ApplyCompactLayout();
  if (Settings.CrossholeLayout) ApplyCrossholeLayout();
  ShowCrossholePanel(Settings.CrossholeLayout);
  SetInitialValues();
  ApplyStoredWindowSize();
  // The size may just have changed, so it is noted again before the margins and the start-up file
  // use it.
  StoreWindowSizeInState();
  if (!Settings.CompactLayout) RebuildRecentFileMenu();
  ComputeAxisMargins(*DataAnalysisBox(1).Image, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
  OpenStartupFile();
  SyncControlsFromState();
}

void TDataAnalysis::GetToolPanelsHeight(std::int32_t& height) {
  // Everything above the boxes: the menu bar and the tool panel, with the
  // mode panels and a docked two-column image below it.
  height = Panel1->y() + Panel1->height() + BoxLayout.ModePanelsHeight;
  if (BoxLayout.TwoColumnDataDocked) height += BoxLayout.TwoColumnDataHeight;
  // The position and height of the tool row are handed to the box layout as well, so this call
  // refreshes more than its output parameter.
  BoxLayout.Panel1Top = Panel1->y();
  BoxLayout.Panel1Height = Panel1->height();
}

// Gives each wrapping mode panel the height its rows need at the current width and keeps the
// running sum in BoxLayout.ModePanelsHeight in step. It must run before GetToolPanelsHeight, which
// reads that sum.
void TDataAnalysis::FitModePanelsToWidth() {
  // The velocity panel has no pointer of its own here and is reached as the parent of PickPanel7.
  QWidget* velocityPanel = PickPanel7 ? PickPanel7->parentWidget() : nullptr;
  const QMargins margins = layout()->contentsMargins();
  // At least 1, as the margins can exceed the width of a very narrow window.
  const int rowWidth = std::max(1, width() - margins.left() - margins.right());
  for (QWidget* panel : {PickPanel, velocityPanel, HyperbelPanel, LayerShowPanel, CommentMarkerPanel,
                         ThreeCompPanel, GPSSynchronizationPanel}) {
    // Panels that do not exist, or whose layout does not depend on the width, keep their height.
    if (!panel || !panel->layout() || !panel->layout()->hasHeightForWidth()) continue;
    // The height the panel was built with stays its least height: the boxes
    // below keep their place while the rows fit on one line each.
    if (!panel->property("builtHeight").isValid()) panel->setProperty("builtHeight", panel->height());
    // A panel built 40 high whose rows need 66 in a narrow window becomes 66; when the window is
    // wide again it returns to 40, not less.
    const int wanted =
        std::max(panel->property("builtHeight").toInt(), panel->layout()->heightForWidth(rowWidth));
    if (wanted == panel->height()) continue;
    // Only the difference is added, +26 and later -26 in that example. A hidden panel takes no
    // room above the boxes, so its change stays out of the sum.
    if (!panel->isHidden()) BoxLayout.ModePanelsHeight += wanted - panel->height();
    panel->setFixedHeight(wanted);
  }
}

void TDataAnalysis::SetInitialValues() {
  auto& s = DataAnalysisState;
  ShowAmplitudes->setChecked(Settings.DataAnalysis.ShowAmplitudes);
  ShowColorBars->setChecked(Settings.DataAnalysis.ShowColorBars);
  StoreWindowSizeInState();
  // Measured again here because the layouts applied just before may have hidden buttons or shown a
  // panel.
  GetToolPanelsHeight(s.ToolPanelsHeight);
  ResetHyperbolaAdaptationParameters();
  ResetDataAnalysisSlots();
  // SpeedButton22 is hidden in both layouts, so the user cannot switch this mode and it is
  // switched on here.
  if (Settings.CompactLayout || Settings.CrossholeLayout) SpeedButton22Click(true);
  Memo1->clear();
  Memo1->appendPlainText(QString("dataAnalysis Height: %1").arg(height()));
  Memo1->appendPlainText(QString("Image0 height: %1").arg(Image0->height()));
  Memo1->appendPlainText(QString("total height: %1").arg(s.LastPlotAreaHeight));
  Memo1->appendPlainText(QString("total width: %1").arg(s.LastPlotAreaWidth));
  SyncControlsFromState();
}

void TDataAnalysis::TakeOverDisplayBlock() {
  auto& s = DataAnalysisState;
  // The pending flag makes this a one-time transfer: the block is taken at the next activation and
  // later ones leave the user's own settings alone.
  if (s.Kor3DBlockPending) {
    Header.ManualPlotRange = s.Kor3DManualRange;
    PlotSettings.ShowDepthAxis = s.Kor3DShowRightAxis;
    PlotSettings.ShowAxis = s.Kor3DShowAxis;
    DisplayWindows.WindowAxisIncrementX[1] = s.Kor3DAxisIncrements[0];
    DisplayWindows.WindowAxisIncrementY[1] = s.Kor3DAxisIncrements[1];
    DisplayWindows.WindowAxisIncrementZ[1] = s.Kor3DAxisIncrements[2];
    s.Kor3DBlockPending = false;
  }
  // The palette number is taken over at every activation, pending block or not. Code that changes
  // the palette must therefore set Kor3DPaletteIndex too, or the old one returns.
  const std::int32_t palette = PlotOptionsGlobals.Kor3DPaletteIndex;
  Palettes.ColorPaletteIndex = palette;
  // Palettes count from 1. A number outside the list is stored, but the active colour tables stay
  // as they were.
  if (palette >= 1 && palette <= Palettes.PaletteCount) SetActiveColorTablesFromSlot(palette);
}

// Runs whenever the window becomes active and also directly after a palette choice. It brings the
// state up to date with changes made in other windows and ends by copying it to the widgets.
void TDataAnalysis::FormActivate(TDataAnalysisSender sender) {
  auto& s = DataAnalysisState;
  // While the application shuts down, activation must not start a load or a plot.
  if (Windows.Terminating) return;
  // After an import the data are loaded again; otherwise a replot happens only if another part
  // asked for one. The request is cleared in both cases, so it is served once.
  if (sender == TDataAnalysisSender::DataImport)
    LoadDataClick(TDataAnalysisSender::Reset1);
  else if (s.ReplotOnActivate)
    Reset1Click(TDataAnalysisSender::None);
  s.ReplotOnActivate = false;
  // Values below 1 are replaced by 2; a valid delay is not touched.
  if (Settings.PlotDelay < 1) Settings.PlotDelay = 2;
  SyncLanguageMenus(lmDataAnalysis);
  s.Controls.Image0Visible = false;
  DataAnalysisBox(1).ImageVisible = true;
  DataAnalysisBox(1).Info.Visible = true;
  // In the overlay the second line lives in box 1; its own box stays hidden.
  const bool overlay = !DisplayWindows.HorizontalSplit && !DisplayWindows.VerticalSplit &&
                       PlotSettings.ShowSecondLine && DisplayWindows.DisplayedLineCount < 3;
  DataAnalysisBox(2).ImageVisible = DataAnalysisBox(2).Info.Visible = !overlay;
  s.Controls.WorkingInfoVisible = true;
  HideZoomTrackBar();
  TakeOverDisplayBlock();
  ManualZoom1->setEnabled(!PlotSettings.PixelsPerTraceMode);
  SmoothZoom1->setEnabled(!PlotSettings.PixelsPerTraceMode);
  LoadFileHeaderOfSlot(1);
  CreateAppPalette();
  DataAnalysisBox(1).Image->Repaint();
  DataAnalysisBox(2).Image->Repaint();
  // If the scroll size in the settings differs from the one last used, the plot is generated anew
  // at window 1's present scroll offsets. Noting the size afterwards keeps this from repeating at
  // each activation.
  if (Settings.CurrentScrollSize != Settings.ScrollSize) {
    GenerateNewPlotScaleAndPlotData(0, 0, static_cast<float>(DisplayWindows.WindowHorScrollOffset[1]),
                                    static_cast<float>(DisplayWindows.WindowVerScrollOffset[1]), false, 1);
    Settings.CurrentScrollSize = Settings.ScrollSize;
  }
  // Skipped after a choice in the palette box, whose number, text and colour tables
  // PredefinedPalettesChange has already set.
  if (sender != TDataAnalysisSender::PredefinedPalettes) ActualizePredefinedPalettesAndPlotScale(sender);
  s.LastActivatedWindow = 10;
  SyncControlsFromState();
}

void TDataAnalysis::FormClose() {
  StopGpsSynchronization();
  // The processing dialogs work on this window's line: they go with it, so
  // that none is left to start a step on a window no longer shown.
  if (Windows.OneDProcessing && Windows.OneDProcessing->isVisible()) Windows.OneDProcessing->close();
  if (Windows.TraceInterpolationProcessing && Windows.TraceInterpolationProcessing->isVisible())
    Windows.TraceInterpolationProcessing->close();
  // The size goes into the settings before the file is written below, so the next start finds it.
  Settings.DataAnalysis.DataAnalysisWindowWidth = width();
  Settings.DataAnalysis.DataAnalysisWindowHeight = height();
  if (Windows.KorvexWin) Windows.KorvexWin->Button2Ddataanalysis->setChecked(false);
  // In these layouts this window stands for the whole application: closing it saves the settings
  // and ends the program, with exit code 0 if the file was written and 1 if not. A crosshole
  // window opened from the module menu just closes.
  if (Settings.CompactLayout || (Settings.CrossholeLayout && !Settings.CrossholeFromModuleMenu)) {
    const bool written = WriteSettingsFile();
    TerminateApplication(written ? 0 : 1);
  }
}

void TDataAnalysis::CreateAppPalette() {
  CreateDataAnalysisAppPalette(DataAnalysisState.AppPalette, &Dpb1->DIBSurface());
  // Either the surface or the palette may still be missing; the display surface then keeps what it
  // has.
  if (DataAnalysisState.DisplaySurface && DataAnalysisState.AppPalette)
    DataAnalysisState.DisplaySurface->SetPalette(DataAnalysisState.AppPalette->LogPalette);
}

// Copies one box from the state to its widgets. It is called from SyncControlsFromState with
// syncing_ set, which the spin box and scroll bar handlers rely on.
void TDataAnalysis::SyncBox(int n) {
  TDataAnalysisBox& box = DataAnalysisBox(n);
  TImage& image = *box.Image;
  // The image and its repaint callback are set at every sync, so the widget follows the object the
  // box holds at that moment.
  Images[n]->SetImage(&image);
  image.OnRepaint = [w = Images[n]] { w->update(); };
  Images[n]->setGeometry(box.Left, box.Top, image.Width(), image.Height());
  Images[n]->setVisible(box.ImageVisible);
  // The widgets share one parent and overlap, so the order of the raise calls decides what is on
  // top: image, then info label, then scaling field and scroll bars.
  Images[n]->raise();
  Images[n]->update();
  ColorBarsImages[n]->SetImage(box.ColorBar.get());
  ColorBarsImages[n]->setGeometry(box.ColorBarLeft, box.ColorBarTop, box.ColorBar->Width(),
                                  box.ColorBar->Height());
  ColorBarsImages[n]->setVisible(box.ColorBarVisible);
  ColorBarsImages[n]->update();
  // The file line names the file as the file system does.
  ImageInfos[n]->setText(platform::PathToQString(box.Info.Caption));
  // The width is at least 1, so a box without a computed label width still yields a valid
  // rectangle.
  ImageInfos[n]->setGeometry(box.Info.Left, box.Info.Top, std::max(box.Info.Width, 1), kFileInfoLabelHeight);
  ImageInfos[n]->setVisible(box.Info.Visible);
  ImageInfos[n]->raise();
  if (n >= 2) {
    // The box's scaling percentage sits on its info label.
    QSpinBox* spin = ManScalings[n];
    const bool shown = box.Info.Visible && PlotOptionsGlobals.IndividualScale;
    // The cast drops any fraction for display: 99.9 shows as 99. Because of syncing_ the shortened
    // value does not go back into the state.
    spin->setValue(static_cast<int>(DataAnalysisState.Controls.ManScaling[static_cast<std::size_t>(n)]));
    spin->move(box.Info.Left, box.Info.Top);
    spin->setVisible(shown);
    spin->raise();
    // There is a single "fast" box for all fields; it sits to the right of box 2's field and is
    // shown with it.
    if (n == 2) {
      ManScalingFast->move(box.Info.Left + spin->sizeHint().width() + 1, box.Info.Top);
      ManScalingFast->setVisible(shown);
      ManScalingFast->raise();
    }
  }
  const auto syncBar = [](QScrollBar* bar, const TScrollBar& state, bool visible) {
    // The range comes before the position because setValue limits to the range in force. If Max
    // lies below Min, both ends become Min.
    bar->setRange(state.Min, std::max(state.Min, state.Max));
    bar->setValue(state.Position);
    bar->setVisible(visible);
    bar->raise();
  };
  // The bars lie outside the picture, along its lower and right edges, so the plot itself is not
  // covered.
  HorScrollBars[n]->setGeometry(box.Left, box.Top + image.Height(), image.Width(), kScrollBarThickness);
  VerScrollBars[n]->setGeometry(box.Left + image.Width(), box.Top, kScrollBarThickness, image.Height());
  syncBar(HorScrollBars[n], box.HorScrollBar, box.HorScrollBarVisible && box.ImageVisible);
  syncBar(VerScrollBars[n], box.VerScrollBar, box.VerScrollBarVisible && box.ImageVisible);
}

void TDataAnalysis::SyncControlsFromState() {
  // A nested call would clear syncing_ too early and let the outer sync's remaining changes pass
  // as user input.
  if (syncing_) return;
  syncing_ = true;
  const auto& c = DataAnalysisState.Controls;
  for (int n = 1; n <= kDataAnalysisBoxCount; ++n)
    SyncBox(n);
  Image0->setVisible(c.Image0Visible);
  WorkingInfo->setText(AnsiToQString(c.WorkingInfo));
  WorkingInfo->setVisible(c.WorkingInfoVisible);
  SpeedButton8->setText(AnsiToQString(c.SpeedButton8Caption));
  SpeedButton24->setText(AnsiToQString(c.SpeedButton24Caption));
  SpeedButton25->setText(AnsiToQString(c.SpeedButton25Caption));
  SpeedButton10->setChecked(c.SpeedButton10Down);
  SpeedButton6->setChecked(c.SpeedButton6Down);
  SyncSplitButtons();
  // While the user is typing in the field its text is left alone; the next sync without focus
  // updates it.
  if (!PlotscaleEdit->hasFocus()) PlotscaleEdit->setText(AnsiToQString(PlotScaleZoom.PlotscaleEdit));
  ShowAmplitudes->setChecked(Settings.DataAnalysis.ShowAmplitudes);
  ShowColorBars->setChecked(Settings.DataAnalysis.ShowColorBars);
  TrackBar1->setEnabled(c.TrackBar1Enabled);
  TrackBar1->setVisible(c.TrackBar1Visible);
  TrackBar1->setValue(c.TrackBar1Position);
  ImageInfo1->setChecked(c.ImageInfo1);
  crossingpoints1->setChecked(c.crossingpoints1);
  SyncTwoColumnStrip();
  SyncThreeComponentPanel();
  const auto& items = PlotScaleZoom.PredefinedPalettesItems;
  // The list is refilled only when the number of entries differs, which spares the combo box a
  // rebuild at each sync.
  if (PredefinedPalettes->count() != static_cast<int>(items.size())) {
    PredefinedPalettes->clear();
    for (const auto& item : items)
      PredefinedPalettes->addItem(AnsiToQString(item));
  }
  PredefinedPalettes->setCurrentText(AnsiToQString(PlotScaleZoom.PredefinedPalettesText));
  SyncMouseControls();
  SyncFileSteppingButtons();
  // There must be no way out between setting the flag and this line: with syncing_ left on, the
  // guarded controls would stop responding and later syncs would do nothing.
  syncing_ = false;
}

void TDataAnalysis::SyncSplitButtons() {
  const auto& z = PlotScaleZoom;
  const bool full = !Settings.CompactLayout;
  HorizontalSplit->setVisible(full);
  VerticalSplit->setVisible(full);
  OverlaySplit->setVisible(z.OverlaySplitVisible && full);
  NoSplit->setVisible(z.NoSplitVisible && full);
  FourSplit1->setVisible(z.FourSplit1Visible && full);
  FourSplit2->setVisible(z.FourSplit2Visible && full);
  using C = TSplitCommand;
  const std::pair<QToolButton*, C> buttons[] = {
      {VerticalSplit, C::Vertical}, {HorizontalSplit, C::Horizontal}, {OverlaySplit, C::Overlay},
      {NoSplit, C::NoSplit},        {FourSplit1, C::FourSplit1},      {FourSplit2, C::FourSplit2}};
  // All six are compared with the same command, so at most one ends up pressed, even though a
  // click has toggled a button by itself.
  for (const auto& [b, command] : buttons)
    b->setChecked(z.PressedSplitButton == command);
  if (Settings.CompactLayout) NoSplit->setChecked(DataAnalysisState.Controls.NoSplit);
}

void TDataAnalysis::StoreWindowSizeInState() {
  DataAnalysisState.WindowWidth = width();
  DataAnalysisState.WindowHeight = height();
}

void TDataAnalysis::exit3Click() {
  // Any answer other than Yes, including closing the message box, keeps the window open.
  if (platform::MessageDlg("do you really want to exit?", platform::TMsgDlgType::Information,
                           platform::mbYesNo) != platform::mrYes)
    return;
  StopGpsSynchronization();
  exit1Click();
}

void TDataAnalysis::exit1Click() { close(); }

void TDataAnalysis::file1Click() {
  auto& s = DataAnalysisState;
  s.Controls.Image0Visible = false;
  DataAnalysisBox(1).ImageVisible = DataAnalysisBox(2).ImageVisible = true;
  DataAnalysisBox(1).Info.Visible = DataAnalysisBox(2).Info.Visible = true;
  s.Controls.WorkingInfoVisible = true;
  SyncControlsFromState();
}

// Opens the import window. With fromMenu false the layout test is skipped, so a direct call
// reaches the import in every layout.
void TDataAnalysis::import1Click(bool fromMenu) {
  if (fromMenu && (Settings.CompactLayout || Settings.CrossholeLayout)) {
    // The item reads "load" there and opens like the repeat-open button.
    SpeedButton8Click(TDataAnalysisSender::import1);
    return;
  }
  DataAnalysisState.Controls.SpeedButton24Caption = "import";
  StartupState.ImportCaller = 0;
  // Without an import window the call ends here; the caption set above is then in the state and
  // appears on the button at the next sync.
  if (!Windows.DataImport) return;
  static const std::int32_t kModalFormats[] = {1, 5, 8, 10, 14, 19, 20, 21, 48};
  const std::int32_t format = MainWindowState.SelectedImportFormatCode;
  TShellForm* dialog = Windows.DataImport;
  // The listed formats hold the user in the dialog until it closes, so the sync below sees its
  // result. For others the window is just shown and the sync runs at once.
  if (std::find(std::begin(kModalFormats), std::end(kModalFormats), format) != std::end(kModalFormats))
    platform::Dialogs::RunModal("DataImport", [dialog] { return dialog->exec(); });
  else
    dialog->show();
  SyncControlsFromState();
}

void TDataAnalysis::printer1Click() { platform::ShowPrinterSetupDialog(); }

void TDataAnalysis::info1Click() { platform::RunOwnedModal("AboutBox", new TAboutBox(this)); }

void TDataAnalysis::ChooseFont(platform::TFontValue& font, bool recomputeMargins) {
  // The dialog works on a copy, so cancelling leaves the setting as it was. The margins are
  // measured again in either case when the caller asks for it, as the text and number fonts do.
  platform::TFontValue chosen = font;
  if (platform::RunFontDialog(this, chosen)) font = chosen;
  if (recomputeMargins)
    ComputeAxisMargins(*DataAnalysisBox(1).Image, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
}

void TDataAnalysis::Textfont1Click() { ChooseFont(Settings.TextFont, true); }
void TDataAnalysis::Numberfont1Click() { ChooseFont(Settings.NumberFont, true); }
void TDataAnalysis::Symbolfont1Click() { ChooseFont(Settings.SymbolFont, false); }
void TDataAnalysis::ReportFont1Click() { ChooseFont(Settings.ReportFont, false); }

void TDataAnalysis::ImageInfo1Click() {
  // The action has already toggled when this runs. The state must follow first, because the
  // closing sync would otherwise set the check mark back.
  DataAnalysisState.Controls.ImageInfo1 = ImageInfo1->isChecked();
  Reset1Click(TDataAnalysisSender::Reset1);
  StoreWindowSizeInState();
  FormResize(TResizeSender::ShowColorBarsItem);
  SyncControlsFromState();
}

void TDataAnalysis::crossingpoints1Click() {
  auto& s = DataAnalysisState;
  s.Controls.crossingpoints1 = crossingpoints1->isChecked();
  if (s.Controls.crossingpoints1) {
    ComputeLineCrossingPoints();
    // The result counts as computed only when a second line is shown. Switching the item off
    // computes nothing, but the plot below is redrawn both ways.
    s.CrossingPointsComputed = PlotSettings.ShowSecondLine;
  }
  SpeedButton6Click();
}

void TDataAnalysis::PredefinedPalettesChange(int index) {
  // Qt reports -1 when nothing is selected; that and an index beyond the palettes are ignored.
  if (index < 0 || index >= Palettes.PaletteCount) return;
  // The combo box counts from 0 and the palettes from 1, so entry 3 is palette 4. Both numbers are
  // set because FormActivate below copies Kor3DPaletteIndex back over ColorPaletteIndex.
  Palettes.ColorPaletteIndex = PlotOptionsGlobals.Kor3DPaletteIndex = index + 1;
  // The box shows the user's choice; the mirror must not put the old one back.
  PlotScaleZoom.PredefinedPalettesText = Palettes.ColorPalettes[static_cast<std::size_t>(index) + 1].Name;
  SetActiveColorTablesFromSlot(index + 1);
  FormActivate(TDataAnalysisSender::PredefinedPalettes);
  LoadDataClick(TDataAnalysisSender::Plot1);
}

void TDataAnalysis::RebuildRecentFileMenu() {
  // Everything behind the separator after "&Exit" goes; the recent files
  // follow it.
  const QList<QAction*> actions = File1->actions();
  const int keep = static_cast<int>(actions.indexOf(recentSeparator));
  // Works on the list copied above, so removing entries from the menu does not shift the indices.
  // removeAction only detaches an entry; the delete frees it together with its connection.
  for (int i = static_cast<int>(actions.size()) - 1; i > keep; --i) {
    File1->removeAction(actions[i]);
    delete actions[i];
  }
  for (const std::string& caption : RecentFileMenuCaptions()) {
    QAction* entry = File1->addAction(platform::PathToQString(caption));
    // The caption is captured by value, since the list it comes from is gone when the entry is
    // clicked.
    connect(entry, &QAction::triggered, this, [caption] { OldFilesClick(caption); });
  }
}

void TDataAnalysis::InstallServices() {
  // For the box layout a window counts as active while it is visible, with or without the focus.
  BoxLayoutServices.WindowActive = [this] { return isVisible(); };
  PlotScaleZoomServices.RunAboutBox = [this] { info1Click(); };
  PlotScaleZoomServices.RunProjectDirectory = [] {
    if (Windows.KorvexWin) Windows.KorvexWin->RunProjectDirectoryDialog();
  };
  // After "fk filter" has rewritten the spectrum the user looks at, both
  // the 2D window and the image window show the filtered one.
  FkFilterStep.ReplotDataAnalysis = [] { Reset1Click(TDataAnalysisSender::Reset1); };
  FkFilterStep.ShowFilteredFkSection = [](const std::string& spectrumFile) {
    TShowImageForm* form = Windows.ShowImageForm;
    if (!form) return;
    // File name, title and kind are in place before the form is shown and resized, so that the
    // resize works with the new spectrum. Without an image window the hook does nothing.
    Header.DataFileNames[kShowImageWindow] = spectrumFile;
    form->setWindowTitle(kFkSectionCaption);
    ShowImage.ShowImageKind = 6;
    form->show();
    form->raise();
    form->FormResize(form->PlotscaleEdit);
  };
}

void TDataAnalysis::showEvent(QShowEvent* event) {
  TLanguageMenuForm::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored. Running FormShow for them would reset the loaded slots.
  if (!event->spontaneous()) FormShow();
}

void TDataAnalysis::resizeEvent(QResizeEvent* event) {
  TLanguageMenuForm::resizeEvent(event);
  StoreWindowSizeInState();
  // The tool row may have wrapped onto another row or back; a window too
  // short for its rows grows rather than cutting buttons off.
  const int rowsHeight = Panel1->heightForWidth(Panel1->width());
  // If the buttons need 70 pixels and the row has 45, the window grows by 25. That resize brings
  // its own event, which does the remaining work, so this one stops here.
  if (rowsHeight > Panel1->height()) {
    resize(width(), height() + rowsHeight - Panel1->height());
    return;
  }
  // The panels are fitted first because their new heights enter the sum GetToolPanelsHeight
  // computes.
  FitModePanelsToWidth();
  const std::int32_t toolPanelsHeight = DataAnalysisState.ToolPanelsHeight;
  GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
  // If the space above the boxes changed, the remembered plot area height no longer fits and is
  // dropped, even when the window itself kept its height.
  if (toolPanelsHeight != DataAnalysisState.ToolPanelsHeight) DataAnalysisState.LastPlotAreaHeight = 0;
  // Resizes during construction only update the stored sizes; the boxes are laid out once the
  // window is visible.
  if (isVisible()) FormResize(TResizeSender::Window);
}

void TDataAnalysis::changeEvent(QEvent* event) {
  TLanguageMenuForm::changeEvent(event);
  // Change events report many things besides activation, such as a new title or font; only
  // becoming the active window leads to FormActivate.
  if (platform::BecameActive(event, this)) FormActivate(TDataAnalysisSender::None);
}
