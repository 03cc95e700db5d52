// The second row of the layer-show panel: "colors" with the colour box of
// the layer codes, "dist.axis", "grid", "with velocities", "view 1.-4." and
// "2. line/lay".
#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/LayerShowViews.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/SlotLoading.h"
#include "model/LayerCodeTable.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Unlike PanelButton in the first row's code, these buttons are checkable without asking, since
// each one stands for a view that is on or off.
QToolButton* ToggleButton(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(true);
  row->addWidget(b);
  return b;
}

QCheckBox* RowCheck(QWidget* panel, QBoxLayout* row, const char* name, const char* caption, bool on) {
  auto* b = new QCheckBox(caption, panel);
  b->setObjectName(name);
  b->setChecked(on);
  row->addWidget(b);
  return b;
}

QPushButton* RowButton(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, panel);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

} // namespace

// Fills the second row that BuildLayerShowCommands hands over. LayerShowPanel and LayerShowFill
// must exist by then. "dist.axis" and "grid" start from the panel state, while "with velocities"
// starts unticked.
void TDataAnalysis::BuildLayerShowViewCommands(QBoxLayout* row) {
  QWidget* panel = LayerShowPanel;
  LayerShowColor = ToggleButton(panel, row, "LayerShowColor", "colors");
  LayerShowDistAxis = RowCheck(panel, row, "LayerShowDistAxis", "dist.axis", LayerShowPanelState.DistAxis);
  LayerShowGrid = RowCheck(panel, row, "LayerShowGrid", "grid", LayerShowPanelState.Grid);
  LayerShowFillWithVelocities = RowCheck(panel, row, "LayerShowFillWithVelocities", "with velocities", false);
  Load1To4LayerShows = ToggleButton(panel, row, "Load1To4LayerShows", "view 1.-4.");
  LoadSecLineAndLayerShow = ToggleButton(panel, row, "LoadSecLineAndLayerShow", "2. line/lay");

  // The colour controls sit in a container of their own, so the whole group can be shown or hidden
  // with one call.
  LayerShowColors = new QWidget(panel);
  LayerShowColors->setObjectName("LayerShowColors");
  auto* box = new QHBoxLayout(LayerShowColors);
  box->setContentsMargins(0, 0, 0, 0);
  LayerShowColorEdit = new QSpinBox(LayerShowColors);
  LayerShowColorEdit->setObjectName("LayerShowColorEdit");
  // Layer codes count from 1, and the spin box limits keep the chosen code between 1 and
  // kLayerCodeCount.
  LayerShowColorEdit->setRange(1, kLayerCodeCount);
  LayerShowColorEdit->setToolTip("layer-show code");
  box->addWidget(LayerShowColorEdit);
  LayerShowColorA = RowButton(LayerShowColors, box, "LayerShowColorA", "color");
  LayerShowThickA = RowCheck(LayerShowColors, box, "LayerShowThickA", "thick", false);
  LayerShowDashA = RowCheck(LayerShowColors, box, "LayerShowDashA", "dash", false);
  LayerShowColorSave = RowButton(LayerShowColors, box, "LayerShowColorSave", "save");
  LayerShowColorLoad = RowButton(LayerShowColors, box, "LayerShowColorLoad", "load");
  row->addWidget(LayerShowColors);
  row->addStretch(1);
  // Hidden until SyncLayerShowViewControls finds both the "colors" button down and the layer-show
  // mode on.
  LayerShowColors->hide();

  connect(LayerShowColor, &QToolButton::clicked, this, [](bool down) { LayerShowColorClick(down); });
  // The new value is stored before the redraw, which takes no argument and could not learn it
  // otherwise. "grid" below works the same way.
  connect(LayerShowDistAxis, &QCheckBox::clicked, this, [](bool on) {
    LayerShowPanelState.DistAxis = on;
    SpeedButton6Click();
  });
  connect(LayerShowGrid, &QCheckBox::clicked, this, [](bool on) {
    LayerShowPanelState.Grid = on;
    SpeedButton6Click();
  });
  // "with velocities" only means something over filled layers.
  LayerShowFillWithVelocities->setEnabled(LayerShowPanelState.Fill);
  // A second handler on the same check box; the one that stores Fill is connected later and so
  // runs after this one. For that reason this handler uses its own argument and not
  // LayerShowPanelState.Fill, which still holds the old value here.
  connect(LayerShowFill, &QCheckBox::clicked, this,
          [this](bool on) { LayerShowFillWithVelocities->setEnabled(on); });
  // The choice is kept in two places, the panel state and the box layout, and both must change
  // together. Without filled layers it is only remembered. With them, ticking exports the model
  // first and then replots a loaded layer show, while unticking just replots.
  connect(LayerShowFillWithVelocities, &QCheckBox::clicked, this, [this](bool on) {
    LayerShowPanelState.FillWithVelocities = on;
    BoxLayout.LayerShowFillWithVelocities = on;
    if (!LayerShowPanelState.Fill) return;
    if (on) ExportLayerShowClick();
    // The section behind the layers comes or goes with a full replot.
    if (!DataAnalysisState.LayerShowFileName.empty()) Reset1Click(TDataAnalysisSender::Reset1);
  });
  connect(Load1To4LayerShows, &QToolButton::clicked, this,
          [](bool down) { Load1To4LayerShowsClick(down, false); });
  connect(LoadSecLineAndLayerShow, &QToolButton::clicked, this,
          [](bool down) { LoadSecLineAndLayerShowClick(down); });
  // Unlike clicked, valueChanged also fires when code sets the value, which is why the sync method
  // blocks this spin box's signals.
  connect(LayerShowColorEdit, &QSpinBox::valueChanged, this, [](int n) { LayerShowColorEditChange(n); });
  connect(LayerShowColorA, &QPushButton::clicked, this, [] { LayerShowColorAClick(); });
  connect(LayerShowThickA, &QCheckBox::clicked, this, [](bool on) { LayerShowThickAClick(on); });
  connect(LayerShowDashA, &QCheckBox::clicked, this, [](bool on) { LayerShowDashAClick(on); });
  connect(LayerShowColorSave, &QPushButton::clicked, this, [] { LayerShowColorSaveClick(); });
  connect(LayerShowColorLoad, &QPushButton::clicked, this, [] { LayerShowColorLoadClick(); });

  // The dialog works on the window's own ColorDialog1Color, preset with the caller's colour. The
  // caller's value is overwritten only after the dialog is accepted; on cancel it stays as it was
  // and the hook returns false.
  LayerShowModeHooks.RunColorDialog = [this](std::uint32_t& colour) {
    ColorDialog1Color = colour;
    if (!platform::RunColorDialog(this, ColorDialog1Color)) return false;
    colour = ColorDialog1Color;
    return true;
  };
}

// Second half of SyncLayerShowControls, which calls it last. The check states come from the panel
// state, and the colour, thickness and dash of the selected layer code from PlotScaleZoom.
void TDataAnalysis::SyncLayerShowViewControls() {
  const TLayerShowPanelState& p = LayerShowPanelState;
  LayerShowColor->setChecked(p.ColorsDown);
  // Both flags count: with "colors" still down but the mode switched off, the colour box is
  // hidden.
  LayerShowColors->setVisible(p.ColorsDown && p.SpeedLayerShowDown);
  Load1To4LayerShows->setChecked(p.Load1To4Down);
  LoadSecLineAndLayerShow->setChecked(p.SecLineDown);
  LayerShowDistAxis->setChecked(p.DistAxis);
  LayerShowGrid->setChecked(p.Grid);
  LayerShowFillWithVelocities->setChecked(p.FillWithVelocities);
  // Repeats the rule of the click handler for the case where Fill was changed by code, which emits
  // no clicked signal.
  LayerShowFillWithVelocities->setEnabled(p.Fill);
  const TPlotScaleZoomGlobals& z = PlotScaleZoom;
  {
    // Without the blocker setValue would call LayerShowColorEditChange as if the user had chosen
    // another code. The inner braces end the blocking right after the value is set.
    const QSignalBlocker quiet(LayerShowColorEdit);
    LayerShowColorEdit->setValue(z.LayerShowColorEdit);
  }
  // The button shows the current layer colour in its caption text.
  platform::SetFontColor(LayerShowColorA, z.LayerShowColorA);
  LayerShowThickA->setChecked(z.LayerShowThickA);
  LayerShowDashA->setChecked(z.LayerShowDashA);
}
