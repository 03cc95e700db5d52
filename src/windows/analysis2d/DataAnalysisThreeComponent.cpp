// The 3-component analysis of the 2D window: the "3-comp" button and the
// Analysis item that switch it, its panel (sorting, view, plane, analysis
// window, colouring, save) and the hodogram window that follows the cursor.
#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "analysis2d/ThreeComponentSave.h"
#include "base/NumberText.h"
#include "cube3d/CubeViewState.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "geometry/ThreeComponentHeaders.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/HodogramForm.h"
#include "windows/cube3d/Cube3DForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Builds the panel of the 3-component analysis, switches the analysis on and off and feeds the
// hodogram display as the cursor moves. The user's choices go into PlotWindowState, partly through
// command functions, and SyncThreeComponentPanel copies the state back into the widgets.
// Speed3CompClick is the common switch for button, menu item and deferred closing; it also changes
// pick controls, so the pick panel must have been built by then. The chosen plane decides the
// display: index 3, "xyz", uses the cube view and the other planes use HodogramForm.
QComboBox* Choice(QWidget* panel, QBoxLayout* row, const char* name, const char* caption,
                  const QStringList& items) {
  row->addWidget(new QLabel(caption, panel));
  auto* box = new QComboBox(panel);
  box->setObjectName(name);
  box->addItems(items);
  row->addWidget(box);
  return box;
}

QCheckBox* Check(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* box = new QCheckBox(caption, panel);
  box->setObjectName(name);
  row->addWidget(box);
  return box;
}

QToolButton* Button(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(true);
  row->addWidget(b);
  return b;
}

// The panel's edit into its setting; a text that is no number is reported
// and stops the command that asked.
bool ConvertAnalysisLength(QLineEdit* edit) {
  // Callers go on only after true, since the window length they pass on is read from
  // PlotWindowState and not from the field. The failure has already been reported to the user by
  // then.
  try {
    ThreeCompConvertTextToInput(QStringToAnsi(edit->text()));
    return true;
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return false;
  }
}

} // namespace

void TDataAnalysis::BuildThreeComponentCommands() {
  auto* toolRow = static_cast<QBoxLayout*>(Panel1->layout());
  Speed3Comp = new QToolButton(Panel1);
  Speed3Comp->setObjectName("Speed3Comp");
  Speed3Comp->setText("3-comp");
  Speed3Comp->setToolTip("3-component analysis");
  Speed3Comp->setCheckable(true);
  toolRow->insertWidget(toolRow->count() - 1, Speed3Comp);
  N3componentanalysis1 = AddAction(Analysis1, "N3componentanalysis1", "&3-component-analysis");

  ThreeCompPanel = new QWidget(this);
  ThreeCompPanel->setObjectName("ThreeCompPanel");
  ThreeCompPanel->setFixedHeight(34);
  auto* row = new platform::TWrappingRowLayout(ThreeCompPanel);
  row->setContentsMargins(2, 2, 2, 2);
  ThreeCompSortBox = Choice(ThreeCompPanel, row, "ThreeCompSortBox", "sorting", {"ensembles", "components"});
  ThreeCompView =
      Choice(ThreeCompPanel, row, "ThreeCompView", "show", {"xyz", "xy", "xz", "yz", "x", "y", "z"});
  // The order of the items is a fixed rule, because the index itself is stored as the setting:
  // "xyz" must stay at 3, the value ThreeCompHodogramClick and FollowHodogram test for.
  ThreeCompPlanes = Choice(ThreeCompPanel, row, "ThreeCompPlanes", "planes", {"xy", "xz", "yz", "xyz"});
  ThreeCompAnalysisStart = Choice(ThreeCompPanel, row, "ThreeCompAnalysisStart",
                                  "start time for analysis window", {"act.time", "-wind./2", "-window"});
  row->addWidget(new QLabel("analysis window", ThreeCompPanel));
  ThreeCompAnalysisLength = new QLineEdit(ThreeCompPanel);
  ThreeCompAnalysisLength->setObjectName("ThreeCompAnalysisLength");
  ThreeCompAnalysisLength->setToolTip("enter the analysis window in the given timedimension");
  ThreeCompAnalysisLength->setFixedWidth(60);
  row->addWidget(ThreeCompAnalysisLength);
  ThreeCompColorAssignment = Check(ThreeCompPanel, row, "ThreeCompColorAssignment", "colored");
  ThreeCompColorTransfer = Check(ThreeCompPanel, row, "ThreeCompColorTransfer", "use colors f.3.comp.");
  ThreeCompGPR = Check(ThreeCompPanel, row, "ThreeCompGPR", "dipole/frame");
  ThreeCompYCoord = Check(ThreeCompPanel, row, "ThreeCompYCoord", "angle on y-coord.");
  ThreeCompHodogram = Button(ThreeCompPanel, row, "ThreeCompHodogram", "hodogram");
  ThreeCompSave = Button(ThreeCompPanel, row, "ThreeCompSave", "save");
  row->addStretch(1);
  ThreeCompPanel->hide();
  if (auto* box = qobject_cast<QBoxLayout*>(layout()))
    box->insertWidget(box->indexOf(Panel1) + 1, ThreeCompPanel);
  // The command returns the text for the length field. Setting it does not emit editingFinished,
  // so no conversion is started.
  ThreeCompAnalysisLength->setText(AnsiToQString(ThreeCompEnableOrDisableOptions()));

  ThreeComponentPanelHooks.CheckPrimaryHeaders = [] { CheckThreeComponentHeaders(Header.DataFileNames[1]); };
  // setChecked emits no clicked signal, so the command is called as well to end the mode itself.
  ThreeComponentPanelHooks.SwitchOffLayerShow = [this] {
    SpeedLayerShow->setChecked(false);
    SpeedLayerShowClick(false);
  };
  ThreeComponentPanelHooks.Replot = [] { Reset1Click(TDataAnalysisSender::Reset1); };
  MouseReadoutServices.UpdateHodogram = [this](int box, double time) { FollowHodogram(box, time); };

  // A click has already flipped the checkable button, hence false; the menu item passes true and
  // has the button flipped inside the method.
  connect(Speed3Comp, &QToolButton::clicked, this, [this] { Speed3CompClick(false); });
  connect(N3componentanalysis1, &QAction::triggered, this, [this] { Speed3CompClick(true); });
  // activated is emitted for a choice by the user and not for setCurrentIndex, so the sync that
  // follows cannot start the command again.
  connect(ThreeCompSortBox, &QComboBox::activated, this, [this](int index) {
    ThreeCompSortBoxClick(index);
    SyncThreeComponentPanel();
  });
  connect(ThreeCompView, &QComboBox::activated, this, [this](int index) {
    ThreeCompViewClick(index);
    SyncThreeComponentPanel();
  });
  connect(ThreeCompPlanes, &QComboBox::activated, this, [this](int index) { ThreeCompPlanesChosen(index); });
  connect(ThreeCompAnalysisStart, &QComboBox::activated, this,
          [](int index) { PlotWindowState.ThreeCompAnalysisStart = index; });
  // Converts when the user presses Return or leaves the field, so a text that is no number is
  // reported there and not only at the next save.
  connect(ThreeCompAnalysisLength, &QLineEdit::editingFinished, this,
          [this] { ConvertAnalysisLength(ThreeCompAnalysisLength); });
  connect(ThreeCompColorAssignment, &QCheckBox::clicked, this, [this](bool on) {
    ThreeCompColorAssignmentClick(on);
    SyncThreeComponentPanel();
    Reset1Click(TDataAnalysisSender::Reset1);
  });
  connect(ThreeCompColorTransfer, &QCheckBox::clicked, this, [](bool on) {
    PlotWindowState.ThreeCompColorTransfer = on;
    Reset1Click(TDataAnalysisSender::Reset1);
  });
  connect(ThreeCompGPR, &QCheckBox::clicked, this, [](bool on) {
    ThreeCompGPRClick(on);
    Reset1Click(TDataAnalysisSender::Reset1);
  });
  connect(ThreeCompYCoord, &QCheckBox::clicked, this, [](bool on) { PlotWindowState.ThreeCompYCoord = on; });
  connect(ThreeCompHodogram, &QToolButton::clicked, this,
          [this](bool down) { ThreeCompHodogramClick(down); });
  connect(ThreeCompSave, &QToolButton::clicked, this, [this] { ThreeCompSaveClick(); });
}

// Switches the mode, then brings panel, heights and controls into line with it. The button's
// checked state is the input, so callers other than the menu must have set it before the call.
void TDataAnalysis::Speed3CompClick(bool fromMenu) {
  if (fromMenu) Speed3Comp->setChecked(!Speed3Comp->isChecked());
  const bool on = Speed3Comp->isChecked();
  if (on) {
    // The analysis allows manual picking only. If continuous picking was selected, this emits
    // toggled and sets PickGestures.Kind back to Manual before the other button is disabled.
    ManualPick->setChecked(true);
    ContinuousPick->setEnabled(false);
    LoadSecPicks->setChecked(false);
    LoadSecPicks->setEnabled(false);
    ThreeCompSortBox->setCurrentIndex(0);
  } else {
    ContinuousPick->setEnabled(true);
    LoadSecPicks->setEnabled(true);
    // Closes the hodogram display while the mode is still on, so that it does not outlive the
    // analysis.
    ThreeCompHodogramClick(false);
  }
  SwitchThreeComponentAnalysis(on);
  // Read after the switch, so the box shows the setting as the switch leaves it.
  ShowAmplitudes->setChecked(Settings.DataAnalysis.ShowAmplitudes);
  ThreeCompPanel->setVisible(on);
  SyncThreeComponentPanel();
  // The height is added up anew instead of being corrected by a difference: a pick panel and this
  // panel at 34 each give 68. isVisibleTo also counts panels while the window itself is hidden,
  // and the null test skips those not built.
  BoxLayout.ModePanelsHeight = 0;
  for (QWidget* panel : {PickPanel, HyperbelPanel, LayerShowPanel, CommentMarkerPanel, ThreeCompPanel})
    if (panel && panel->isVisibleTo(this)) BoxLayout.ModePanelsHeight += panel->height();
  GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
  DataAnalysisState.LastPlotAreaHeight = 0;
  // The order from here on matters: heights and window size are stored before FormResize runs, and
  // the controls are synced last.
  StoreWindowSizeInState();
  FormResize(TResizeSender::Window);
  SyncControlsFromState();
}

// The new plane goes into the state first, because closing and reopening the hodogram both depend
// on it.
void TDataAnalysis::ThreeCompPlanesChosen(int plane) {
  ThreeCompPlanesClick(plane);
  if (ThreeCompHodogram->isChecked()) {
    // The window that fits the new plane: "xyz" shows the cube view.
    ThreeCompHodogramClick(false);
    ThreeCompHodogramClick(true);
  }
  SyncThreeComponentPanel();
}

// Opens or closes the display for the current plane. The button is set explicitly, since the
// method is also called from code without a click.
void TDataAnalysis::ThreeCompHodogramClick(bool down) {
  ThreeCompHodogram->setChecked(down);
  if (!down) {
    // Both kinds of display are closed whatever the plane is now, because the plane may have
    // changed since the display was opened.
    if (HodogramForm) HodogramForm->close();
    // A cube view opened by another tool stays.
    if (TCube3DForm::Instance() && CubeView.Cube3DDataType == 2) TCube3DForm::CloseIfOpen();
    return;
  }
  if (PlotWindowState.ThreeCompPlanes == 3) {
    // The callback can come after the button is gone; the QPointer is then null and the callback
    // returns.
    const QPointer<QToolButton> button(ThreeCompHodogram);
    TCube3DForm::Open(2, this, [button] {
      // After a change from "xyz" to another plane the closing cube must not release the button,
      // which by then belongs to the hodogram window.
      if (!button || PlotWindowState.ThreeCompPlanes != 3) return;
      const QSignalBlocker block(button.data());
      button->setChecked(false);
    });
    return;
  }
  // Created at the first use, with this window as its parent, and used again while the pointer is
  // still set.
  if (!HodogramForm) HodogramForm = new THodogramForm(this);
  HodogramForm->show();
}

// Called through MouseReadoutServices with the box and time of the cursor. Without an open display
// it returns before the length is converted, so a wrong text brings no message while nothing is
// being drawn.
void TDataAnalysis::FollowHodogram(int box, double time) {
  if (PlotWindowState.ThreeCompPlanes == 3) {
    TCube3DForm* cube = TCube3DForm::Instance();
    if (!cube || !cube->isVisible() || CubeView.Cube3DDataType != 2) return;
    if (!ConvertAnalysisLength(ThreeCompAnalysisLength)) return;
    std::int32_t trace = CursorCoordinates.CurrentTraceNumber;
    cube->PlotHodogramAndTracesInto3DCube(Header.DataFileNames[1], trace,
                                          TraceIo.TraceHeader().FieldRecordNumber, box, 1, time,
                                          PlotWindowState.ThreeCompAnalysisWindow);
    return;
  }
  if (!HodogramForm || !HodogramForm->isVisible()) return;
  if (!ConvertAnalysisLength(ThreeCompAnalysisLength)) return;
  std::int32_t trace = CursorCoordinates.CurrentTraceNumber;
  // The arguments stand in another order than in the cube call: here the 1 comes before the box,
  // there after it.
  HodogramForm->PlotHodogramAndTracesIntoImage(Header.DataFileNames[1],
                                               PlotWindowState.ThreeCompAnalysisWindow, time, trace, 1, box,
                                               TraceIo.TraceHeader().FieldRecordNumber);
}

void TDataAnalysis::ThreeCompSaveClick() {
  // A click on a checkable button may just as well have released it, so it is set down for the
  // time of the save and released afterwards, also when the length was no number.
  ThreeCompSave->setChecked(true);
  if (ConvertAnalysisLength(ThreeCompAnalysisLength)) SaveThreeComponentPolarisation(Header.DataFileNames[1]);
  ThreeCompSave->setChecked(false);
}

// Takes the chosen values mostly from PlotWindowState and the enable flags from
// ThreeComponentPanel. The user-driven signals connected above do not fire for these calls. The
// length field and the tick of ThreeCompColorTransfer are left as they are.
void TDataAnalysis::SyncThreeComponentPanel() {
  const TThreeComponentPanelState& p = ThreeComponentPanel;
  const TPlotWindowState& w = PlotWindowState;
  ThreeCompSortBox->setCurrentIndex(w.ThreeCompSortBox);
  ThreeCompView->setCurrentIndex(w.ThreeCompView);
  ThreeCompView->setEnabled(p.ViewEnabled);
  ThreeCompPlanes->setCurrentIndex(w.ThreeCompPlanes);
  ThreeCompAnalysisStart->setCurrentIndex(w.ThreeCompAnalysisStart);
  ThreeCompColorAssignment->setChecked(p.ColoredChecked);
  ThreeCompColorAssignment->setEnabled(p.ColoredEnabled);
  ThreeCompColorTransfer->setEnabled(p.ColorTransferEnabled);
  ThreeCompSave->setEnabled(p.SaveEnabled);
  ThreeCompGPR->setChecked(w.ThreeCompGPR);
  ThreeCompYCoord->setChecked(w.ThreeCompYCoord);
  // Must come before the deferred call below: Speed3CompClick reads its direction from this
  // button, which has to be up for the analysis to be ended.
  Speed3Comp->setChecked(w.ThreeComponentMode);
  // Opening another line ends the analysis; its panel goes once the
  // window's sync is over.
  if (!w.ThreeComponentMode && ThreeCompPanel->isVisibleTo(this))
    QTimer::singleShot(0, this, [this] {
      // Tested again because the state may have changed before the timer fires. Several syncs can
      // also queue several calls; the first hides the panel and the later ones then do nothing.
      if (!PlotWindowState.ThreeComponentMode && ThreeCompPanel->isVisibleTo(this)) Speed3CompClick(false);
    });
}
