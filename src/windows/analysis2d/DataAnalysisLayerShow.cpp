// The layer-show mode of the 2D window: the "layer" button and the
// "&Layer-Show" menu item, the layer-show panel with "create", "create velocity", "load", the
// velocity and legend edits and the drawing options, and the layer-show
// dialog behind "create".
#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "interpretation/LayerShowModelExport.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/LayerShowModelRaster.h"
#include "windows/interpretation/LayerShowForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// The panel becomes the parent and so deletes the button; the row just places it. Callers keep the
// returned pointer in a member for the signal connections and the later syncing.
QToolButton* PanelButton(QWidget* panel, QBoxLayout* row, const char* name, const char* caption,
                         bool checkable = false) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

QCheckBox* PanelCheck(QWidget* panel, QBoxLayout* row, const char* name, const char* caption, bool on) {
  auto* b = new QCheckBox(caption, panel);
  b->setObjectName(name);
  b->setChecked(on);
  row->addWidget(b);
  return b;
}

// The caption goes into the row as a label of its own ahead of the edit, so each call adds two
// items to the row.
QLineEdit* PanelEdit(QWidget* panel, QBoxLayout* row, const char* name, const char* caption, int width) {
  row->addWidget(new QLabel(caption, panel));
  auto* e = new QLineEdit(panel);
  e->setObjectName(name);
  e->setFixedWidth(width);
  row->addWidget(e);
  return e;
}

} // namespace

// Widgets write what the user does into LayerShowPanelState and then call the mode's commands;
// SyncLayerShowControls copies the state back. The handlers therefore use signals that only user
// actions raise (clicked, textEdited, activated), so that syncing does not start a command again.
void TDataAnalysis::BuildLayerShowCommands() {
  auto* toolRow = static_cast<QBoxLayout*>(Panel1->layout());
  SpeedLayerShow = new QToolButton(Panel1);
  SpeedLayerShow->setObjectName("SpeedLayerShow");
  SpeedLayerShow->setText("layer");
  SpeedLayerShow->setToolTip("enable layer show ");
  SpeedLayerShow->setCheckable(true);
  toolRow->insertWidget(toolRow->count() - 1, SpeedLayerShow);
  LayerShow1 = AddAction(Analysis1, "LayerShow1", "&Layer-Show");

  LayerShowPanel = new QWidget(this);
  LayerShowPanel->setObjectName("LayerShowPanel");
  LayerShowPanel->setFixedHeight(64);
  auto* rows = new QVBoxLayout(LayerShowPanel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(2);
  auto* row = new platform::TWrappingRowLayout;
  auto* row2 = new platform::TWrappingRowLayout;
  rows->addLayout(row);
  rows->addLayout(row2);
  CreateButton = PanelButton(LayerShowPanel, row, "CreateButton", "create", true);
  CreateLayerReport = PanelButton(LayerShowPanel, row, "CreateLayerReport", "create report", true);
  CreateLayerVelocity = PanelButton(LayerShowPanel, row, "CreateLayerVelocity", "create velocity", true);
  LoadLayerShow = PanelButton(LayerShowPanel, row, "LoadLayerShow", "load");
  ExportLayerShow = PanelButton(LayerShowPanel, row, "ExportLayerShow", "export");
  XFlipLayerShow = PanelButton(LayerShowPanel, row, "XFlipLayerShow", "x-flip");
  VelocityEdit = PanelEdit(LayerShowPanel, row, "VelocityEdit", "velocity:", 60);
  LayerShowPicks = PanelCheck(LayerShowPanel, row, "LayerShowPicks", "show picks", true);
  LayerShowUseColors = PanelCheck(LayerShowPanel, row, "LayerShowUseColors", "use colors", true);
  LayerShowFill = PanelCheck(LayerShowPanel, row, "LayerShowFill", "fill layers", false);
  row->addWidget(new QLabel("legend position", LayerShowPanel));
  LegendRadioGroup = new QComboBox(LayerShowPanel);
  LegendRadioGroup->setObjectName("LegendRadioGroup");
  LegendRadioGroup->addItems({"above image", "upper left", "lower left"});
  row->addWidget(LegendRadioGroup);
  LegendNameEdit = PanelEdit(LayerShowPanel, row, "LegendNameEdit", "legend name", 60);
  LegendNameEdit->setToolTip("enter the default prefixname of the legend - if nil no legend is plotted");
  LegendSizeEdit = PanelEdit(LayerShowPanel, row, "LegendSizeEdit", "size", 30);
  LegendScaleNumberEdit = PanelEdit(LayerShowPanel, row, "LegendScaleNumberEdit", "rows", 30);
  row->addStretch(1);
  // Has to follow the creation of LayerShowFill, because the second row connects to that check
  // box.
  BuildLayerShowViewCommands(row2);
  // The panel starts hidden and disabled; ShowLayerShowPanel changes both together when the mode
  // is switched.
  LayerShowPanel->hide();
  LayerShowPanel->setEnabled(false);
  // Places the panel directly below the tool bar Panel1. With a window layout that is not a box
  // layout this step is skipped.
  if (auto* box = qobject_cast<QBoxLayout*>(layout()))
    box->insertWidget(box->indexOf(Panel1) + 1, LayerShowPanel);

  connect(SpeedLayerShow, &QToolButton::clicked, this, [](bool down) { SpeedLayerShowClick(down); });
  // The menu item has no check state of its own. It flips the tool button and then calls the
  // handler itself, because setChecked does not emit clicked.
  connect(LayerShow1, &QAction::triggered, this, [this] {
    SpeedLayerShow->setChecked(!SpeedLayerShow->isChecked());
    SpeedLayerShowClick(SpeedLayerShow->isChecked());
  });
  connect(CreateButton, &QToolButton::clicked, this, [this](bool down) {
    // The state is stored before the command runs, since CreateButtonClick takes no argument. With
    // "fill layers" and "with velocities" both on, pressing the button goes on to the export;
    // releasing it does not.
    LayerShowPanelState.CreateDown = down;
    CreateButtonClick();
    if (down && LayerShowPanelState.Fill && LayerShowPanelState.FillWithVelocities) ExportLayerShowClick();
  });
  connect(CreateLayerReport, &QToolButton::clicked, this, [](bool down) {
    LayerShowPanelState.CreateReportDown = down;
    CreateLayerReportClick();
  });
  connect(CreateLayerVelocity, &QToolButton::clicked, this, [](bool down) {
    LayerShowPanelState.CreateVelocityDown = down;
    CreateLayerVelocityClick();
  });
  connect(LoadLayerShow, &QToolButton::clicked, this, [this] {
    // The export follows only a load that reports success, and again only when layers are filled
    // with velocities.
    if (LoadLayerShowClick() && LayerShowPanelState.Fill && LayerShowPanelState.FillWithVelocities)
      ExportLayerShowClick();
  });
  connect(XFlipLayerShow, &QToolButton::clicked, this, [] { XFlipLayerShowClick(); });
  connect(ExportLayerShow, &QToolButton::clicked, this, [this] { ExportLayerShowClick(); });
  connect(VelocityEdit, &QLineEdit::textEdited, this,
          [](const QString& t) { VelocityEditChange(QStringToAnsi(t)); });
  connect(LegendSizeEdit, &QLineEdit::textEdited, this,
          [](const QString& t) { LegendSizeEditChange(QStringToAnsi(t)); });
  // Text that is no whole number leaves the last valid row count in place: typing "12" stores 1
  // and then 12, while an emptied edit or "12x" changes nothing.
  connect(LegendScaleNumberEdit, &QLineEdit::textEdited, this, [](const QString& t) {
    bool ok = false;
    const int rows = t.toInt(&ok);
    if (ok) LayerShowPanelState.LegendRows = rows;
  });
  connect(LegendNameEdit, &QLineEdit::textEdited, this,
          [](const QString& t) { LayerShowPanelState.LegendName = QStringToAnsi(t); });
  // The stored position is the index in the list above: 0 for "above image", 1 for "upper left", 2
  // for "lower left".
  connect(LegendRadioGroup, &QComboBox::activated, this,
          [](int i) { LayerShowPanelState.LegendPosition = i; });
  connect(LayerShowPicks, &QCheckBox::clicked, this, [](bool on) { LayerShowPanelState.ShowPicks = on; });
  connect(LayerShowUseColors, &QCheckBox::clicked, this, [](bool on) { LayerShowPanelState.UseColors = on; });
  connect(LayerShowFill, &QCheckBox::clicked, this, [](bool on) { LayerShowPanelState.Fill = on; });

  // Through these hooks the layer-show mode reaches the window's widgets without knowing the form.
  // Each build overwrites them, so they serve the window built last.
  LayerShowModeHooks.ShowLayerShowPanel = [this](bool shown) { ShowLayerShowPanel(shown); };
  LayerShowModeHooks.HidePickPanel = [this] {
    ShowPickPanel(false);
    SyncPickControls();
  };
  LayerShowModeHooks.RunLayerShowDialog = [this] {
    // The dialog is created on first use and kept in the registry, so later calls show the same
    // form again.
    if (!Windows.LayerShowForm) Windows.LayerShowForm = new TLayerShowForm(this);
    Windows.LayerShowForm->ShowModal();
  };
  LayerShowModeHooks.Sync = [this] { SyncLayerShowControls(); };
}

// Visibility and enabled state change together. The panel's height, 64 when shown and 0 when
// hidden, is recorded before FormResize lays out the window. While the window is not visible yet,
// just the values are stored and no resize is run.
void TDataAnalysis::ShowLayerShowPanel(bool shown) {
  LayerShowPanel->setVisible(shown);
  LayerShowPanel->setEnabled(shown);
  BoxLayout.ModePanelsHeight = shown ? LayerShowPanel->height() : 0;
  GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
  DataAnalysisState.LastPlotAreaHeight = 0;
  if (isVisible()) FormResize(TResizeSender::Window);
}

// Copies the panel state to the widgets and never the other way. Setting a check state or a text
// from code emits neither clicked nor textEdited, so none of the commands connected to those
// signals runs from here.
void TDataAnalysis::SyncLayerShowControls() {
  const TLayerShowPanelState& p = LayerShowPanelState;
  SpeedLayerShow->setChecked(p.SpeedLayerShowDown);
  CreateButton->setChecked(p.CreateDown);
  CreateLayerVelocity->setChecked(p.CreateVelocityDown);
  CreateLayerReport->setChecked(p.CreateReportDown);
  // While the mode is on the second line can be neither opened nor swapped.
  SecondProfile1->setEnabled(!p.SpeedLayerShowDown);
  SecondToPrimary->setEnabled(!p.SpeedLayerShowDown);
  const QSignalBlocker quiet(VelocityEdit);
  // The text is replaced only when it differs, because setText moves the cursor to the end and
  // would disturb someone typing in the middle of the number.
  if (QStringToAnsi(VelocityEdit->text()) != p.VelocityText)
    VelocityEdit->setText(AnsiToQString(p.VelocityText));
  LegendSizeEdit->setText(QString::number(p.LegendSize));
  LegendScaleNumberEdit->setText(QString::number(p.LegendRows));
  SyncLayerShowViewControls();
}

// Exports the current layer show to a model file and, if asked, rasters that file. It does nothing
// when no layer show is loaded or when the export dialog is left without starting. Besides the
// export button, "create", "load" and "with velocities" lead here too.
void TDataAnalysis::ExportLayerShowClick() {
  const std::string layerShow = DataAnalysisState.LayerShowFileName;
  if (layerShow.empty()) return;
  TLayerShowExportAnswer a = AskLayerShowExport(this, layerShow, "_vel");
  if (!a.Started) return;
  ExportLayersToModelFile(layerShow, a.ModelName, a.PinchingOut, a.DefaultVelocity, DisplayWindows.WindowTimeEnd[2]);
  // The export's outcome is judged by whether the model file exists, so without that file the
  // rastering is skipped even if it was ticked.
  if (a.Raster && !a.ModelName.empty() && platform::FileExists(a.ModelName))
    RasterExportedLayerShowModel(a.ModelName, a.Extrapolate);
}

void TDataAnalysis::RasterExportedLayerShowModel(const std::string& modelFile, bool extrapolate) {
  // The rastering describes its output in the header globals.
  const THeaderGlobals primary = Header;
  // The callback refers to the local copy of the header globals, so it must run before this method
  // returns.
  RasterLayerShowModelInModelling(this, modelFile, extrapolate, 1, [&primary] {
    // The whole header comes back first, because it holds the file name of slot 1; the header read
    // that follows then belongs to the primary line again and not to the raster output.
    Header = primary;
    LoadFileHeaderOfSlot(1);
  });
  // Replots the window from the primary line once the rastering call has returned, whatever its
  // outcome.
  Reset1Click(TDataAnalysisSender::Reset1);
}
