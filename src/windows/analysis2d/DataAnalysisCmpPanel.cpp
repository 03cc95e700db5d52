// The CMP mode of the 2D window: the "CMP" button and "&CMP-processing"
// item that switch it, its panel with the tabs "CMP-sorting/stack" and
// "geometry", the sorting and the shown ensembles ("show", "next", "prev.",
// "save on file"), the NMO box and slant panel with their stacks and
// corrections, and "velocity analysis". The routines behind it are those of
// velocity/ (CmpSorting, NmoStack, CmpPanel).
#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/SlotLoading.h"
#include "analysis2d/ViewCommands.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "geometry/CmpGeometry.h"
#include "graphics/PlotChecks.h"
#include "graphics/WindowRoutines.h"
#include "interpretation/CmpSortedPicks.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "signal/VelocityFile1D.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "velocity/NmoStack.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"
#include "windows/velocity/KorNmoForm.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// The panel becomes the Qt parent and deletes the button, while the row only positions it. The
// object name is what findChild can look the button up by, as SetCMPBoxes does with the
// "Processing1" menu.
QToolButton* CmpButton(QWidget* panel, QBoxLayout* row, const char* name, const char* caption,
                       bool checkable = false) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

// The caption goes into the row before its edit. A label address is passed only for captions that
// change or are hidden later, such as the min./max. ensemble numbers renamed by
// CMPSortingGroupClick and the velocity captions handled by StackGroup1Click; a null address
// leaves the label to the panel alone.
QLineEdit* CmpEdit(QWidget* panel, QBoxLayout* row, const char* name, QLabel** label, const char* caption,
                   int width = 56) {
  auto* l = new QLabel(caption, panel);
  row->addWidget(l);
  if (label) *label = l;
  auto* e = new QLineEdit(panel);
  e->setObjectName(name);
  e->setFixedWidth(width);
  row->addWidget(e);
  return e;
}

// Button ids are the item positions counted from 0, and the handlers use checkedId() directly as
// the choice, so reordering the items changes what a click means. No button is checked here: until
// the caller or the user picks one, checkedId() returns -1, and an empty caption adds no label.
QButtonGroup* CmpRadioGroup(QWidget* panel, QBoxLayout* row, const char* name, const char* caption,
                            const QStringList& items) {
  if (caption && *caption) row->addWidget(new QLabel(caption, panel));
  auto* group = new QButtonGroup(panel);
  group->setObjectName(name);
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], panel);
    r->setObjectName(QString("%1_%2").arg(name).arg(i));
    group->addButton(r, i);
    row->addWidget(r);
  }
  return group;
}

std::string G7(double x) { return platform::FormatGeneral(x, 7); }

// An edit's text into an integer, real or tolerant real global: an empty
// text leaves it; a text that is no number throws the conversion error.
void ReadInteger(const QLineEdit* e, std::int32_t& v) {
  const std::string t = QStringToAnsi(e->text());
  if (t.empty()) return;
  long double x = 0;
  // The range test keeps the cast below defined: a value such as 3e9 raises the same error as text
  // that is no number, instead of overflowing the 32-bit integer.
  if (!platform::ParseFloat(t, x) || std::fabs(x) > 2147483647.0L)
    throw EConvertError("'" + t + "' is not a valid floating point value");
  // Fractions are rounded, not cut, and under the default rounding mode halves go to the even
  // neighbour: 2.7 gives 3, 2.5 gives 2 and 3.5 gives 4.
  v = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(x)));
}
void ReadReal(const QLineEdit* e, float& v) {
  const std::string t = QStringToAnsi(e->text());
  if (t.empty()) return;
  long double x = 0;
  if (!platform::ParseFloat(t, x)) throw EConvertError("'" + t + "' is not a valid floating point value");
  v = static_cast<float>(x);
}
void ReadTolerant(const QLineEdit* e, float& v) { TextToSingle(QStringToAnsi(e->text()), v); }

// Signals are blocked while the text is set, so that refreshing an edit from its global cannot
// start a handler that reads the edits back in the middle of the refresh.
void Show(QLineEdit* e, const std::string& text) {
  const QSignalBlocker quiet(e);
  e->setText(AnsiToQString(text));
}

// ShowCMPClick puts the sorted ensembles shown in box 1 under this path, and
// ViewCompleteGeometryClick uses the same path for its copy of the line. What the file holds
// therefore depends on which of the two ran last; it is scratch data, not a result to keep.
std::string DummyDataFile() { return Settings.ProjectDirectory + "/DUMMYDAT.DAT"; }

} // namespace

// Builds the button, the menu item and the hidden panel once for the window, then installs the two
// hooks through which the cursor read-out and the slot drawing reach the CMP mode. Nothing is
// loaded here; that waits for SpeedCMPProcessingClick.
void TDataAnalysis::BuildCmpCommands() {
  auto* toolRow = static_cast<QBoxLayout*>(Panel1->layout());
  SpeedCMPProcessing = new QToolButton(Panel1);
  SpeedCMPProcessing->setObjectName("SpeedCMPProcessing");
  SpeedCMPProcessing->setText("CMP");
  SpeedCMPProcessing->setToolTip("CMP-sorting, geometry and NMO-stack");
  SpeedCMPProcessing->setCheckable(true);
  // The index count() - 1 places the button in front of the row's present last item, which so
  // stays at the end: in a row of 12 items the button becomes item 11, counted from 0.
  toolRow->insertWidget(toolRow->count() - 1, SpeedCMPProcessing);
  CMPprocessing1 = AddAction(Analysis1, "CMPprocessing1", "&CMP-processing");

  CMPProcessingPanel = new QWidget(this);
  CMPProcessingPanel->setObjectName("CMPProcessingPanel");
  auto* rows = new QVBoxLayout(CMPProcessingPanel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(2);
  TabControl2 = new QTabBar(CMPProcessingPanel);
  TabControl2->setObjectName("TabControl2");
  TabControl2->addTab("CMP-sorting/stack");
  TabControl2->addTab("geometry");
  rows->addWidget(TabControl2);
  BuildCmpSortingPanel(rows);
  BuildCmpGeometryPanel(rows);
  // The height is fixed once for both tabs. Switching tabs hides one inner panel and shows the
  // other, and a height that followed them would make the sum taken by SetCmpModePanelsHeight out
  // of date.
  CMPProcessingPanel->setFixedHeight(CMPProcessingPanel->sizeHint().height() + 40);
  CMPProcessingPanel->hide();
  // The panel goes directly below the tool row. If Panel1 were not in this layout, indexOf would
  // return -1 and the panel would land at the top.
  if (auto* box = qobject_cast<QBoxLayout*>(layout()))
    box->insertWidget(box->indexOf(Panel1) + 1, CMPProcessingPanel);
  BuildStandardGeometryBox();
  BuildCmpEnsembleList();
  // Must stay behind the other build steps: it dereferences StandardGeometryImage, EditStringGrid1
  // and the grid of CrossholePanel, and sizes the sketch bitmap from the image label.
  BuildCmpGeometryViews();

  // Trace numbers count from 1 and the offsets from 0, so trace 5 reads entry 4. With 100 offsets,
  // trace 101 gives k = 100 and returns 0, as does trace 0, whose wrapped index is never used
  // because trace >= 1 is tested first. The arrays may also be empty, outside the CMP mode, which
  // gives 0 as well.
  CursorCoordinateServices.CmpGeometryOffset = [](std::int32_t trace) {
    const auto k = static_cast<std::size_t>(trace - 1);
    return trace >= 1 && k < CmpGeometry.Offsets.size() ? CmpGeometry.Offsets[k] : 0.0;
  };
  // The hook is global and can outlive this window. QPointer turns null when the window is
  // destroyed, so a later drawing skips the call instead of using a dead object. Only box 1 can
  // show sorted ensembles, hence the test for n.
  SlotDrawingHooks.DrawOverSlot = [self = QPointer<TDataAnalysis>(this)](int n, const std::string& file) {
    if (self && n == 1) self->ShowCMPNewAxis(file);
  };
  // Connected to clicked, not toggled: setChecked in code does not emit clicked, so the handler
  // may flip or release the button itself without being called again.
  connect(SpeedCMPProcessing, &QToolButton::clicked, this, [this] { SpeedCMPProcessingClick(false); });
  connect(CMPprocessing1, &QAction::triggered, this, [this] { SpeedCMPProcessingClick(true); });
  // Unlike clicked, currentChanged is also emitted when code changes the tab, which is why
  // SetCMPBoxes and ResetCMPBoxes block the signals of the tab bar before they select tab 0.
  connect(TabControl2, &QTabBar::currentChanged, this, [this](int) { TabControl2Change(); });
}

void TDataAnalysis::BuildCmpSortingPanel(QBoxLayout* rows) {
  CMPSortingPanel = new QWidget(CMPProcessingPanel);
  CMPSortingPanel->setObjectName("CMPSortingPanel");
  auto* lines = new QVBoxLayout(CMPSortingPanel);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(2);
  auto* row = new platform::TWrappingRowLayout;
  lines->addLayout(row);
  QWidget* p = CMPSortingPanel;
  // The ids 0 to 3 are handed to ChooseCmpSorting and also index SecondAxisItems in
  // CMPSortingGroupClick, so this order has to match both. No sorting is preselected; "show"
  // without one ends with an error message.
  CMPSortingGroup = CmpRadioGroup(p, row, "CMPSortingGroup", "sorting", {"CMP", "shot", "receiver", "offset"});
  MinEnsembleEdit = CmpEdit(p, row, "MinEnsembleEdit", &MinEnsembleLabel, "min.number");
  MaxEnsembleEdit = CmpEdit(p, row, "MaxEnsembleEdit", &MaxEnsembleLabel, "max.number");
  DeltaEnsembleEdit = CmpEdit(p, row, "DeltaEnsembleEdit", nullptr, "increment", 40);
  ShowCMP = CmpButton(p, row, "ShowCMP", "show");
  CMPPrevious = CmpButton(p, row, "CMPPrevious", "prev.");
  CMPNext = CmpButton(p, row, "CMPNext", "next");
  // The id goes to SortDataIntoEnsembles as the offset selection: 0 all, 1 positive, 2 negative.
  CMPOffsetGroupBox = CmpRadioGroup(p, row, "CMPOffsetGroupBox", "offsets", {"all", "pos.", "neg."});
  CMPOffsetGroupBox->button(0)->setChecked(true);
  SaveCMPOnFile = CmpButton(p, row, "SaveCMPOnFile", "save on file");
  CMPVelocityUseEnsembleList = new QCheckBox("use ensemble list", p);
  CMPVelocityUseEnsembleList->setObjectName("CMPVelocityUseEnsembleList");
  row->addWidget(CMPVelocityUseEnsembleList);
  CMPVelocityAnalysis = CmpButton(p, row, "CMPVelocityAnalysis", "velocity analysis", true);
  CMPBinEdit = CmpEdit(p, row, "CMPBinEdit", nullptr, "CMP-bin", 48);
  OffsetBinEdit = CmpEdit(p, row, "OffsetBinEdit", nullptr, "offset-bin", 48);
  // Both labels stay empty until ShowCMPClick has sorted the data and has mean increments to
  // report.
  CMPMeanIncrementLabel = new QLabel(p);
  CMPMeanIncrementLabel->setObjectName("CMPMeanIncrementLabel");
  CMPMeanTraceIncrementLabel = new QLabel(p);
  CMPMeanTraceIncrementLabel->setObjectName("CMPMeanTraceIncrementLabel");
  row->addWidget(CMPMeanIncrementLabel);
  row->addWidget(CMPMeanTraceIncrementLabel);
  row->addStretch(1);
  BuildCmpStackPanel(lines);
  rows->addWidget(CMPSortingPanel);

  connect(CMPSortingGroup, &QButtonGroup::idClicked, this, [this](int) { CMPSortingGroupClick(); });
  connect(ShowCMP, &QToolButton::clicked, this, [this] { ShowCMPClick(false); });
  connect(CMPNext, &QToolButton::clicked, this, [this] { CMPNextClick(1); });
  connect(CMPPrevious, &QToolButton::clicked, this, [this] { CMPNextClick(-1); });
  // A changed offset selection sorts and shows the ensembles again at once, so the display does
  // not lag behind the radio buttons.
  connect(CMPOffsetGroupBox, &QButtonGroup::idClicked, this, [this](int) { ShowCMPClick(false); });
  connect(SaveCMPOnFile, &QToolButton::clicked, this, [this] { SaveCMPOnFileClick(); });
  connect(CMPVelocityAnalysis, &QToolButton::clicked, this, [this](bool down) { CMPVelocityAnalysisClick(down); });
  connect(CMPVelocityUseEnsembleList, &QCheckBox::clicked, this, [this] { CMPVelocityUseEnsembleListClick(); });
  // The bin sizes are taken over as soon as their edit is left. The other edits of this panel have
  // no such connection; their text is read when an action calls CMPConvertTextToInput, which reads
  // every edit of both tabs.
  for (QLineEdit* e : {CMPBinEdit, OffsetBinEdit})
    connect(e, &QLineEdit::editingFinished, this, [this] { CMPConvertTextToInput(); });
}

// Builds the second row of the sorting tab. The NMO box and the slant panel share the same place,
// and StackGroup1Click decides which of them is visible; the initial state here, with button 0
// checked and the slant panel hidden, has to agree with that choice.
void TDataAnalysis::BuildCmpStackPanel(QBoxLayout* lines) {
  auto* row = new platform::TWrappingRowLayout;
  lines->addLayout(row);
  QWidget* p = CMPSortingPanel;
  StackGroup1 = CmpRadioGroup(p, row, "StackGroup1", "", {"NMO-stack", "NMO-const.vel.", "slant stack"});
  StackGroup1->button(0)->setChecked(true);

  NMOStackGroupBox = new QWidget(p);
  NMOStackGroupBox->setObjectName("NMOStackGroupBox");
  auto* nmo = new QHBoxLayout(NMOStackGroupBox);
  nmo->setContentsMargins(0, 0, 0, 0);
  QWidget* n = NMOStackGroupBox;
  NMOStackLoad2dModel = CmpButton(n, nmo, "NMOStackLoad2dModel", "load 2D model");
  NMO2Dmodel = new QLabel(n);
  NMO2Dmodel->setObjectName("NMO2Dmodel");
  nmo->addWidget(NMO2Dmodel);
  NMOStackStart = CmpButton(n, nmo, "NMOStackStart", "stack");
  NMOCorrectStart = CmpButton(n, nmo, "NMOCorrectStart", "correct");
  NMOInverseCorrectStart = CmpButton(n, nmo, "NMOInverseCorrectStart", "inverse");
  NMOMakeStaticResiduals = CmpButton(n, nmo, "NMOMakeStaticResiduals", "residuals");
  NMOCorrectResiduals = new QCheckBox("corr.residuals", n);
  NMOCorrectResiduals->setObjectName("NMOCorrectResiduals");
  nmo->addWidget(NMOCorrectResiduals);
  NMOCorrResRangeEdit = CmpEdit(n, nmo, "NMOCorrResRangeEdit", nullptr, "range", 40);
  NMOCorrResRangeEdit->setToolTip("max.timerange for the static residuals correction");
  nmo->addWidget(new QLabel("stack offsets min.", n));
  MinStackOffsetEdit = new QSpinBox(n);
  MinStackOffsetEdit->setObjectName("MinStackOffsetEdit");
  // These are offset numbers, not distances: NMOStackStartClick passes them on as MinOffsetNumber
  // and MaxOffsetNumber. The spin box cuts values set by code to its range too, so a lowest offset
  // number below 0 would show as 0.
  MinStackOffsetEdit->setRange(0, 1000000);
  nmo->addWidget(MinStackOffsetEdit);
  nmo->addWidget(new QLabel("max.", n));
  MaxStackOffsetEdit = new QSpinBox(n);
  MaxStackOffsetEdit->setObjectName("MaxStackOffsetEdit");
  MaxStackOffsetEdit->setRange(0, 1000000);
  nmo->addWidget(MaxStackOffsetEdit);
  MaxOffsetLinearIncrease = new QCheckBox("lin.decr.", n);
  MaxOffsetLinearIncrease->setObjectName("MaxOffsetLinearIncrease");
  nmo->addWidget(MaxOffsetLinearIncrease);
  MaxOffsetLinearIncreaseValue = new QSpinBox(n);
  MaxOffsetLinearIncreaseValue->setObjectName("MaxOffsetLinearIncreaseValue");
  MaxOffsetLinearIncreaseValue->setRange(1, 1000);
  MaxOffsetLinearIncreaseValue->setValue(2);
  nmo->addWidget(MaxOffsetLinearIncreaseValue);
  MaxOffsetLinearIncreaseMaxTime = CmpEdit(n, nmo, "MaxOffsetLinearIncreaseMaxTime", nullptr, "max.time", 48);
  row->addWidget(NMOStackGroupBox);

  SlantStackPanel = new QWidget(p);
  SlantStackPanel->setObjectName("SlantStackPanel");
  auto* slant = new QHBoxLayout(SlantStackPanel);
  slant->setContentsMargins(0, 0, 0, 0);
  QWidget* s = SlantStackPanel;
  SlantMinVelEdit = CmpEdit(s, slant, "SlantMinVelEdit", &SlantMinVelLabel, "min.vel.");
  SlantMaxVelEdit = CmpEdit(s, slant, "SlantMaxVelEdit", &SlantMaxVelLabel, "max.vel.");
  SlantDeltaVelEdit = CmpEdit(s, slant, "SlantDeltaVelEdit", &SlantDeltaVelLabel, "dv");
  SlantStackStart = CmpButton(s, slant, "SlantStackStart", "start");
  SlantStackPanel->hide();
  row->addWidget(SlantStackPanel);
  row->addStretch(1);

  // The residual range serves the corrections with residuals only, the
  // factor and time only the linear decrease.
  NMOCorrResRangeEdit->setEnabled(false);
  MaxOffsetLinearIncreaseValue->setEnabled(false);
  MaxOffsetLinearIncreaseMaxTime->setEnabled(false);
  connect(NMOCorrectResiduals, &QCheckBox::toggled, NMOCorrResRangeEdit, &QWidget::setEnabled);
  connect(MaxOffsetLinearIncrease, &QCheckBox::toggled, this, [this](bool on) {
    MaxOffsetLinearIncreaseValue->setEnabled(on);
    MaxOffsetLinearIncreaseMaxTime->setEnabled(on);
  });
  connect(StackGroup1, &QButtonGroup::idClicked, this, [this](int) { StackGroup1Click(); });
  connect(NMOStackLoad2dModel, &QToolButton::clicked, this, [this] { NMOStackLoad2dModelClick(); });
  // One table ties each start button to its operation, so that all five share NMOStackStartClick.
  // A new operation needs an entry here and a meaning in NmoOperationOf.
  const std::pair<QToolButton*, TNmoButton> starts[] = {{NMOStackStart, TNmoButton::Stack},
                                                        {NMOCorrectStart, TNmoButton::Correct},
                                                        {NMOMakeStaticResiduals, TNmoButton::Residuals},
                                                        {NMOInverseCorrectStart, TNmoButton::Inverse},
                                                        {SlantStackStart, TNmoButton::SlantStart}};
  // The init capture copies the value into the lambda. It is needed because a structured binding
  // cannot be captured by name in C++17, and a reference would point to the local table after this
  // method has returned.
  for (const auto& [button, which] : starts)
    connect(button, &QToolButton::clicked, this, [this, which = which] { NMOStackStartClick(static_cast<int>(which)); });
}

// Adds up the heights of the mode panels on display and has the window laid out again with the new
// sum. With a 30 pixel pick panel and a 90 pixel CMP panel the boxes start 120 pixels lower;
// hidden panels count as 0. Call it after a panel was shown or hidden, not before.
void TDataAnalysis::SetCmpModePanelsHeight() {
  BoxLayout.ModePanelsHeight = 0;
  for (QWidget* panel : {PickPanel, HyperbelPanel, LayerShowPanel, CommentMarkerPanel, ThreeCompPanel,
                         CMPProcessingPanel})
    if (panel && panel->isVisibleTo(this)) BoxLayout.ModePanelsHeight += panel->height();
  GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
  DataAnalysisState.LastPlotAreaHeight = 0;
  StoreWindowSizeInState();
  // A window not yet on screen is not resized here. The sum above is still right in that case,
  // because isVisibleTo(this) asks whether a panel would show once the window does.
  if (isVisible()) FormResize(TResizeSender::CmpButton);
  SyncControlsFromState();
}

// Enters or leaves the CMP mode according to the button's state. A click has already flipped the
// button when this runs, whereas the menu item has not touched it, so fromMenu flips it first;
// from there both take the same path.
void TDataAnalysis::SpeedCMPProcessingClick(bool fromMenu) {
  if (fromMenu) SpeedCMPProcessing->setChecked(!SpeedCMPProcessing->isChecked());
  // Used by the refusals below, which come before anything has been changed. They only need the
  // button up again, not the whole leaving branch.
  const auto release = [this] {
    const QSignalBlocker quiet(SpeedCMPProcessing);
    SpeedCMPProcessing->setChecked(false);
  };
  if (!SpeedCMPProcessing->isChecked()) {
    // Leaving: the line as it was, the arrays given back.
    SetHelpContext(this, 10000);
    // The steps of leaving depend on their order. ResetCMPBoxes puts the unsorted file names back
    // and closes an open geometry view while the arrays still exist; only then are the arrays
    // freed, and the replot comes last so that it draws the original line with its own distance
    // setting.
    PlotSettings.UseTraceHeaderDistances = CmpPanel.SavedUseTraceHeaderDistances;
    ResetCMPBoxes();
    CMPProcessingPanel->hide();
    CursorCoordinates.SpeedCMPProcessing = false;
    SetCmpModePanelsHeight();
    FreeGeometryArrays(CmpGeometry);
    Reset1Click(TDataAnalysisSender::Reset1);
    return;
  }
  if (PlotSettings.Rotate90Degree) {
    platform::ShowInformation("CMP-processing not supported with Rotate90Degree display");
    release();
    return;
  }
  const std::string line = Header.DataFileNames[1];
  if (line.empty()) {
    platform::ShowError("no file loaded");
    release();
    return;
  }
  CMPProcessingPanel->show();
  SetHelpContext(this, 16000);
  SetCMPBoxes();
  SetCmpModePanelsHeight();
  // Remembered while slot 1 still names the line itself. From now on ShowCMPClick may point the
  // slot to the sorted file, and RestoreUnsortedLine relies on these two names to come back.
  CmpPanel.CmpUnsortedDataFileName = line;
  CmpPanel.CmpUnsortedParameterFileName = ParameterFileNameOf(line);
  LoadFileHeaderOfSlot(1);
  // The arrays are sized by the trace count of the header loaded just above, so the two calls
  // cannot change places.
  AllocGeometryArrays(CmpGeometry, Header.TraceCount);
  CMPEnableOrDisableOptions();
  // Saved before the index is loaded, because a failure there runs the leaving branch, which
  // writes this value back. Trace header distances stay switched off as long as the mode is on.
  CmpPanel.SavedUseTraceHeaderDistances = PlotSettings.UseTraceHeaderDistances;
  PlotSettings.UseTraceHeaderDistances = false;
  CmpPanel.SavedTraceIncrement = Header.TraceIncrement;
  const bool indexed = LoadCmpIndexFile(line, CmpGeometry, true);
  LoadFileHeaderOfSlot(1);
  // A loaded index without allocated arrays counts as a failure as well, since the sorting works
  // on these arrays. The nested call finds the button down, flips it up and takes the leaving
  // branch, so it goes one level deep and undoes everything set since the panel was shown.
  if (!indexed || !CmpGeometry.Allocated()) {
    // As from the menu item: the button goes up and the mode is left.
    SpeedCMPProcessingClick(true);
    return;
  }
  // Set only once the geometry is there, so the cursor read-outs do not switch to CMP mode for a
  // line that failed to load.
  CursorCoordinates.SpeedCMPProcessing = true;
  // Called a second time on purpose: the stack offset boxes take their limits from CmpGeometry,
  // which the index has filled since the first call.
  CMPEnableOrDisableOptions();
  if (TabControl2->currentIndex() == 0) {
    CMPSortingPanel->show();
    StackGroup1Click();
  }
}

// Turns off the modes that cannot run beside the CMP mode and resets the panel's globals for a new
// line. Each mode is ended by click() or trigger() so that its own handler cleans up, and is
// disabled only afterwards: a disabled button or action ignores such a call, and its mode would
// stay on.
void TDataAnalysis::SetCMPBoxes() {
  DisplayWindows.VerticalSplit = DisplayWindows.HorizontalSplit = false;
  PlotSettings.ShowSecondLine = false;
  if (SpeedVelAdaptation->isChecked()) SpeedVelAdaptation->click();
  SpeedVelAdaptation->setEnabled(false);
  Velocityadaptation1->setEnabled(false);
  HyperbelPanel->setEnabled(false);
  if (SpeedLayerShow->isChecked()) SpeedLayerShow->click();
  SpeedLayerShow->setEnabled(false);
  LayerShow1->setEnabled(false);
  LayerShowPanel->hide();
  if (Speed3Comp->isChecked()) Speed3Comp->click();
  Speed3Comp->setEnabled(false);
  ThreeCompPanel->hide();
  if (editcommentmarker1->isChecked()) editcommentmarker1->trigger();
  CommentMarkerPanel->hide();
  editcommentmarker1->setEnabled(false);
  File1->menuAction()->setEnabled(false);
  if (auto* processing = findChild<QMenu*>("Processing1")) processing->menuAction()->setEnabled(false);
  TCmpPanelGlobals& p = CmpPanel;
  // The range 1 to 0 is empty and stays so until the limits are set again. A last ensemble of 20
  // read from the edit at this point exceeds the high limit and is cut to 0 by
  // CMPConvertTextToInput.
  p.CmpFirstEnsemble = 1;
  p.CmpLastEnsemble = 0;
  p.CmpEnsembleLow = 1;
  p.CmpEnsembleHigh = 0;
  p.Sorting = kNoSorting;
  p.SlantMinVelocity = p.SlantMaxVelocity = p.SlantVelocityStep = 0;
  NmoStack.NmoModelFileName.clear();
  // Kind 0 means that no model is loaded; the kinds 1 to 3 follow the file filters of
  // NMOStackLoad2dModelClick.
  NmoStack.NmoModelKind = 0;
  {
    const QSignalBlocker quiet(TabControl2);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // buttons go up and is then restored.
    CMPSortingGroup->setExclusive(false);
    for (QAbstractButton* b : CMPSortingGroup->buttons())
      b->setChecked(false);
    CMPSortingGroup->setExclusive(true);
    TabControl2->setCurrentIndex(0);
  }
  // Has to be cleared before TabControl2Change, which on tab 0 would otherwise ask whether to save
  // a changed geometry although the line has just been opened. The direct call is needed because
  // the tab signal was blocked above, and would not come at all if tab 0 was already selected.
  CmpGeometry.GeometryChanged = false;
  TabControl2Change();
  CMPVelocityEnsembleListGroupBox->setVisible(CMPVelocityUseEnsembleList->isChecked());
  CMPEnableOrDisableOptions();
}

// Points slot 1 back to the line the mode was entered with. Only the names change: the header
// globals still describe the previous file until LoadFileHeaderOfSlot(1) is called. An empty name
// means that the mode was not entered yet, and the slot is left alone.
void TDataAnalysis::RestoreUnsortedLine() {
  const TCmpPanelGlobals& p = CmpPanel;
  if (p.CmpUnsortedDataFileName.empty()) return;
  Header.DataFileNames[1] = p.CmpUnsortedDataFileName;
  Header.ParameterFileName = p.CmpUnsortedParameterFileName;
}

// Undoes SetCMPBoxes and ends whatever the CMP mode has open. It does not replot;
// SpeedCMPProcessingClick does so after it has freed the arrays.
void TDataAnalysis::ResetCMPBoxes() {
  RestoreUnsortedLine();
  CmpPanel.CmpSortedShown = CursorCoordinates.CmpSortedShown = false;
  HideCmpSortedPicks();
  LoadFileHeaderOfSlot(1);
  // The list type is spelled out because the pointers are of different widget classes, from which
  // the compiler could not deduce a common type.
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedVelAdaptation, HyperbelPanel, SpeedPick, Speed3Comp,
                                                    PickPanel, SpeedLayerShow, LayerShowPanel, CommentMarkerPanel,
                                                    ThreeCompPanel})
    w->setEnabled(true);
  for (QAction* a : {Velocityadaptation1, Pick1, LayerShow1, N3componentanalysis1, editcommentmarker1})
    a->setEnabled(true);
  File1->menuAction()->setEnabled(true);
  if (auto* processing = findChild<QMenu*>("Processing1")) processing->menuAction()->setEnabled(true);
  // The view button is connected through toggled, so unchecking it here runs
  // ViewCompleteGeometryClick(false), which closes the map and hides the coverage chart.
  if (ViewCompleteGeometry->isChecked()) ViewCompleteGeometry->setChecked(false);
  EditStringGrid1->hide();
  StandardGeometryBox->hide();
  {
    // Blocked because TabControl2Change could ask to save the geometry and would run the chosen
    // sorting again in the middle of leaving. The panels belonging to tab 0 are therefore shown
    // and hidden by hand below.
    const QSignalBlocker quiet(TabControl2);
    TabControl2->setCurrentIndex(0);
  }
  GeometryPanel->hide();
  CMPSortingPanel->show();
  CMPVelocityEnsembleListGroupBox->hide();
  // click() instead of setChecked(), so that CMPVelocityAnalysisClick runs and enables the menu
  // item of the main window again.
  if (CMPVelocityAnalysis->isChecked()) CMPVelocityAnalysis->click();
}

// Tab 0 saves a changed geometry if the user agrees and returns to the sorting; tab 1 goes back to
// the unsorted line and reads the geometry afresh from its trace headers. The sorted display and
// the geometry table are not kept side by side, since the table refers to the traces of the
// unsorted line.
void TDataAnalysis::TabControl2Change() {
  TCmpGeometry& g = CmpGeometry;
  if (TabControl2->currentIndex() == 0) {
    SetHelpContext(this, 16000);
    if (g.GeometryChanged &&
        platform::MessageDlg("geometry has been changed - save geometry?", platform::TMsgDlgType::Warning,
                             platform::mbYesNo) == platform::mrYes) {
      // The geometry is saved to the line, not to a sorted file, so slot 1 and its header are set
      // to the line first. The flag true addresses the line itself, where
      // ViewCompleteGeometryClick passes false for its copy. The header is loaded again after the
      // writing.
      RestoreUnsortedLine();
      LoadFileHeaderOfSlot(1);
      WriteCmpIndexFile(CmpIndexFileNameOf(g.DataFile), g);
      SaveGeometryToTraceHeaders(g, true);
      LoadFileHeaderOfSlot(1);
    }
    // The result is not used: a wrong text brings up its message, but the tab still changes.
    CMPConvertTextToInput();
    if (ViewCompleteGeometry->isChecked()) ViewCompleteGeometry->setChecked(false);
    EditStringGrid1->hide();
    StandardGeometryBox->hide();
    GeometryPanel->hide();
    CMPSortingPanel->show();
    // The geometry may have been altered on the other tab, so a sorting chosen earlier is applied
    // again to the present ensemble numbers. Without a choice the id is -1 and nothing is sorted.
    if (CMPSortingGroup->checkedId() >= 0) CMPSortingGroupClick();
    return;
  }
  SetHelpContext(this, 16100);
  RestoreUnsortedLine();
  // Box 1 still shows the sorted ensembles here. The flags are cleared and the picks hidden before
  // the replot, which draws the unsorted line because its name was put back just above.
  if (CmpPanel.CmpSortedShown) {
    CmpPanel.CmpSortedShown = CursorCoordinates.CmpSortedShown = false;
    HideCmpSortedPicks();
    Reset1Click(TDataAnalysisSender::Reset1);
  }
  LoadFileHeaderOfSlot(1);
  CMPConvertTextToInput();
  // No index file is written merely for looking at the geometry; that happens when the user leaves
  // the tab and agrees to save.
  ReadGeometryAndNumber(false);
  GeometryPanel->show();
  CMPSortingPanel->hide();
  PlaceCmpOverlays();
  StandardGeometryBox->show();
  StandardGeometryBox->raise();
  CMPResetCompleteStringGrid();
}

// Reads the coordinates of the line in slot 1 and numbers its traces by them. On failure it
// returns false but leaves arrays for every trace and the line's name in CmpGeometry, so the
// tables that are filled next have entries to show.
bool TDataAnalysis::ReadGeometryAndNumber(bool writeIndex) {
  const std::string line = Header.DataFileNames[1];
  bool handled = false;
  const bool read = ReadGeometryFromTraceHeaders(line, CmpGeometry, &handled);
  // Loaded before the result is tested, as the failure branch sizes the arrays by
  // Header.TraceCount.
  LoadFileHeaderOfSlot(1);
  if (!read) {
    // A Cancel or a geometry beyond the memory was answered already.
    if (!handled) platform::ShowError("error during opening inputfile " + line);
    AllocGeometryArrays(CmpGeometry, Header.TraceCount);
    CmpGeometry.DataFile = line;
    return false;
  }
  // The numbers follow the coordinates just read, so that the tables and
  // the sorting never show those of an earlier geometry.
  const bool numbered = CreateCmpSortNumbersAndIndex(CmpGeometry, writeIndex);
  LoadFileHeaderOfSlot(1);
  return numbered;
}

// Moves the edits of both tabs into the globals, and returns false after showing the message if
// one holds no number. Reading stops at that field: those before it are already stored, those
// after it keep their old values. Actions therefore call this first and give up when it fails.
bool TDataAnalysis::CMPConvertTextToInput() {
  TCmpPanelGlobals& p = CmpPanel;
  TStandardGeometrySettings& s = p.Std;
  bool corrected = false;
  try {
    ReadInteger(MinEnsembleEdit, p.CmpFirstEnsemble);
    ReadInteger(MaxEnsembleEdit, p.CmpLastEnsemble);
    ReadInteger(DeltaEnsembleEdit, p.CmpEnsembleStep);
    // The ensemble numbers are held within the limits of the current sorting. With limits 1 and
    // 120, an entry of 0 to 200 becomes 1 to 120, and the flag has the edits show it.
    if (p.CmpFirstEnsemble < p.CmpEnsembleLow) {
      p.CmpFirstEnsemble = p.CmpEnsembleLow;
      corrected = true;
    }
    if (p.CmpLastEnsemble > p.CmpEnsembleHigh) {
      p.CmpLastEnsemble = p.CmpEnsembleHigh;
      corrected = true;
    }
    ReadReal(SlantMinVelEdit, p.SlantMinVelocity);
    ReadReal(SlantMaxVelEdit, p.SlantMaxVelocity);
    ReadReal(SlantDeltaVelEdit, p.SlantVelocityStep);
    ReadReal(NMOCorrResRangeEdit, p.NmoResidualRange);
    ReadInteger(StdChannelNrEdit, s.Channels);
    ReadInteger(StdFirstTraceEdit, s.FirstTrace);
    ReadInteger(StdLastTraceEdit, s.LastTrace);
    ReadReal(StdShotStartEdit, s.ShotStart);
    ReadReal(StdShotIncEdit, s.ShotIncrement);
    ReadReal(StdShotOffsetEdit, s.ShotOffset);
    ReadReal(StdRecIncEdit, s.ReceiverIncrement);
    ReadReal(StdRecOffsetEdit, s.ReceiverOffset);
    ReadReal(StdFirstRecEdit, s.FirstReceiver);
    ReadReal(StdLeftRecEdit, s.LeftShotReceiver);
    ReadReal(StdRightRecEdit, s.RightShotReceiver);
    ReadReal(StdLastRecEdit, s.LastReceiver);
    ReadTolerant(CMPBinEdit, Header.CmpBinSize);
    ReadTolerant(OffsetBinEdit, Header.OffsetBinSize);
  } catch (const EConvertError& e) {
    // The corrected ensemble numbers are shown even after an error. This refresh rewrites every
    // edit, so the rejected text gives way to the last valid value; without a correction it stays
    // in its edit for the user to change.
    if (corrected) CMPEnableOrDisableOptions();
    platform::ShowError(e.what());
    return false;
  }
  // The buttons and check boxes are taken over only if all texts were valid. Direction 4 makes
  // DrawStandardGeometrySketch count the receiver positions from the shot start, and with no
  // direction checked the id -1 becomes 0.
  s.GeometryMode = StdGeometryBox->checkedId();
  s.LineDirection = std::max(StdXOrYLineDirection->checkedId(), 0);
  s.NonEquidistant = StdNoEquidistantReceivers->isChecked();
  s.Meandering = StdMeandering->isChecked();
  // Written back after everything was read: the corrected ensemble shows,
  // and nothing typed into a later field is lost.
  if (corrected) CMPEnableOrDisableOptions();
  return true;
}

// The counterpart of CMPConvertTextToInput: it writes the globals into the edits and enables or
// disables nothing. Text that was typed but not yet read is lost, so a handler has to convert
// first and refresh afterwards.
void TDataAnalysis::CMPEnableOrDisableOptions() {
  const TCmpPanelGlobals& p = CmpPanel;
  const TStandardGeometrySettings& s = p.Std;
  Show(MinEnsembleEdit, G7(p.CmpFirstEnsemble));
  Show(MaxEnsembleEdit, G7(p.CmpLastEnsemble));
  Show(DeltaEnsembleEdit, G7(p.CmpEnsembleStep));
  Show(SlantMinVelEdit, G7(p.SlantMinVelocity));
  Show(SlantMaxVelEdit, G7(p.SlantMaxVelocity));
  Show(SlantDeltaVelEdit, G7(p.SlantVelocityStep));
  Show(NMOCorrResRangeEdit, G7(p.NmoResidualRange));
  Show(StdChannelNrEdit, G7(s.Channels));
  Show(StdFirstTraceEdit, G7(s.FirstTrace));
  Show(StdLastTraceEdit, G7(s.LastTrace));
  Show(StdShotStartEdit, G7(s.ShotStart));
  Show(StdShotIncEdit, G7(s.ShotIncrement));
  Show(StdShotOffsetEdit, G7(s.ShotOffset));
  Show(StdRecIncEdit, G7(s.ReceiverIncrement));
  Show(StdRecOffsetEdit, G7(s.ReceiverOffset));
  Show(StdFirstRecEdit, G7(s.FirstReceiver));
  Show(StdLeftRecEdit, G7(s.LeftShotReceiver));
  Show(StdRightRecEdit, G7(s.RightShotReceiver));
  Show(StdLastRecEdit, G7(s.LastReceiver));
  Show(CMPBinEdit, G7(Header.CmpBinSize));
  Show(OffsetBinEdit, G7(Header.OffsetBinSize));
  std::string model = platform::ExtractFileName(NmoStack.NmoModelFileName);
  // The cast to unsigned char matters for names with accented letters: their bytes are negative
  // where char is signed, and toupper is undefined for negative values other than EOF.
  for (char& c : model)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  NMO2Dmodel->setText(AnsiToQString(model));
  // Each refresh sets the two boxes to the full offset range of the geometry, so a narrower choice
  // made by the user lasts only until the next call of this method.
  const QSignalBlocker quietMin(MinStackOffsetEdit), quietMax(MaxStackOffsetEdit);
  MinStackOffsetEdit->setValue(CmpGeometry.OffsetRange.Lowest);
  MaxStackOffsetEdit->setValue(CmpGeometry.OffsetRange.Highest);
}

// Applies the chosen sorting to the numbers and labels; the data are not sorted until "show". The
// edits are read first because the refresh at the end would overwrite them, and a wrong text stops
// the method before the sorting has changed.
void TDataAnalysis::CMPSortingGroupClick() {
  if (!CMPConvertTextToInput()) return;
  const std::int32_t sorting = CMPSortingGroup->checkedId();
  ChooseCmpSorting(sorting, CmpGeometry);
  CursorCoordinates.CMPSortingGroup = std::max(sorting, 0);
  // The second axis follows the sorting, item by item. The test for sorting >= 0 comes first
  // because -1 would turn into a huge index in the cast.
  if (sorting >= 0 && static_cast<std::size_t>(sorting) < SecondAxisItems.size()) {
    SecondAxisItems[static_cast<std::size_t>(sorting)]->setChecked(true);
    ShowSecondAxisClick(sorting);
  }
  // The mean increments belong to the ensembles sorted last, so they are hidden until ShowCMPClick
  // has new ones.
  CMPMeanIncrementLabel->hide();
  CMPMeanTraceIncrementLabel->hide();
  const auto [first, last] = CmpSortingLabels(sorting, CmpPanel.CmpEnsembleLow, CmpPanel.CmpEnsembleHigh);
  MinEnsembleLabel->setText(AnsiToQString(first));
  MaxEnsembleLabel->setText(AnsiToQString(last));
  // An open ensemble list is built anew, as its numbers are those of the previous sorting; a
  // closed one is left alone.
  if (CMPVelocityEnsembleListGroupBox->isVisibleTo(this)) {
    PlaceCmpOverlays();
    GenerateCMPVelocityEnsembleList();
  }
  CMPEnableOrDisableOptions();
}

void TDataAnalysis::StackGroup1Click() {
  const int id = StackGroup1->checkedId();
  NMOStackGroupBox->setVisible(id <= 0);
  SlantStackPanel->setVisible(id >= 1);
  // With a constant velocity (id 1) the slant panel is used as well, but the minimum edit then
  // holds the single velocity. The maximum and the step have no meaning there and are shown only
  // for the slant stack (id 2).
  const bool slant = id == 2;
  for (QWidget* w : std::initializer_list<QWidget*>{SlantMaxVelEdit, SlantMaxVelLabel, SlantDeltaVelEdit,
                                                    SlantDeltaVelLabel})
    w->setVisible(slant);
  if (id == 1) {
    SlantMinVelLabel->setText("velocity");
    SlantMinVelEdit->setToolTip("enter the min.velocity for the slant stack");
    SlantStackStart->setToolTip("start nmo stack with the given constant velocity");
  } else if (slant) {
    SlantMinVelLabel->setText("min.vel.");
    SlantStackStart->setToolTip("start slant stack with the given velocity parameters");
  }
  CMPEnableOrDisableOptions();
}

// Sorts the line into ensembles and shows the result in box 1. It starts by going back to the
// unsorted line, since slot 1 may still name the previous sorted file, and sorting that again
// would mix up the trace numbers.
void TDataAnalysis::ShowCMPClick(bool fromEnsembleList) {
  RestoreUnsortedLine();
  if (!CMPConvertTextToInput()) return;
  LoadFileHeaderOfSlot(1);
  TCmpPanelGlobals& p = CmpPanel;
  const TEnsembleChoice choice = CmpEnsembleChoice(fromEnsembleList);
  const bool sorted =
      p.Sorting != kNoSorting &&
      SortDataIntoEnsembles(choice, EnsembleKindOf(p.Sorting), std::max(CMPOffsetGroupBox->checkedId(), 0),
                            CmpGeometry);
  if (!sorted) {
    // Only the missing choice is reported here; the sorting is not even started in that case. Slot
    // 1 and its header return to the line on any failure.
    if (p.Sorting == kNoSorting) platform::ShowError("no sorting choosen");
    RestoreUnsortedLine();
    LoadFileHeaderOfSlot(1);
    return;
  }
  p.CmpSortedShown = CursorCoordinates.CmpSortedShown = true;
  // The picks of box 1 follow the sorting: each on the sorted trace that
  // came from its trace.
  ShowCmpSortedPicks(CmpGeometry.SortedTraceMap, Header.TraceCount, CmpGeometry.Positions,
                     ProfileRange.ProfileStart, Header.TraceIncrement);
  // From here on box 1 reads the sorted file. The line's own names remain in CmpPanel, from where
  // RestoreUnsortedLine takes them back.
  Header.DataFileNames[1] = DummyDataFile();
  Header.ParameterFileName = ParameterFileNameOf(Header.DataFileNames[1]);
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[1], 1);
  // Every sorting is shown under the same file name, so the name cannot tell a new result from the
  // previous one; the kept plot is dropped explicitly to have the new traces drawn.
  DataAnalysisState.CachedPlotBitmap.reset();
  DataAnalysisState.CachedPlotValid = false;
  HideZoomTrackBar();
  Reset1Click(TDataAnalysisSender::Reset1);
  LoadTraceDistancesOfPrimaryLine();
  if (ImageInfo1->isChecked()) {
    DataAnalysisBox(1).Info.Caption = CmpFileInfoLabel(Header.DataFileNames[1], Header.SamplesPerTrace);
    DataAnalysisBox(1).Info.Visible = true;
  }
  const auto [ensemble, trace] = CmpMeanIncrementLabels(p.Sorting);
  // An empty text means that this sorting has no mean increment to show, and both labels are
  // hidden together.
  const bool means = !ensemble.empty();
  CMPMeanIncrementLabel->setVisible(means);
  CMPMeanTraceIncrementLabel->setVisible(means);
  CMPMeanIncrementLabel->setText(AnsiToQString(ensemble));
  CMPMeanTraceIncrementLabel->setText(AnsiToQString(trace));
  SyncControlsFromState();
}

// Moves the ensemble range on by one step for direction 1 and back for -1, then shows it as "show"
// would.
void TDataAnalysis::CMPNextClick(int direction) {
  if (!CMPConvertTextToInput()) return;
  StepCmpEnsembles(direction);
  // The new range must be in the edits before ShowCMPClick runs, because that method reads the
  // edits again: without these two lines the old numbers would overwrite the step.
  Show(MinEnsembleEdit, G7(CmpPanel.CmpFirstEnsemble));
  Show(MaxEnsembleEdit, G7(CmpPanel.CmpLastEnsemble));
  // The replot of "show" shows the ensembles at full extent and releases
  // "keep"; stepping with "keep" down holds it and the kept zoom.
  const bool keep = DataAnalysisState.Controls.SpeedButton20;
  ShowCMPClick(false);
  if (!keep || !CmpPanel.CmpSortedShown) return;
  DataAnalysisState.Controls.SpeedButton20 = true;
  getzoomvalues1Click();
}

// Sorts once more before saving, so that the file matches what the panel says now and not an older
// display. Cancelling the name or leaving it empty saves nothing, but the new display remains.
void TDataAnalysis::SaveCMPOnFileClick() {
  ShowCMPClick(false);
  if (!CmpPanel.CmpSortedShown) return;
  std::string name;
  if (!InputQueryAnsi("outpufile filename", "enter the filename for the outputfile", name) || name.empty()) return;
  SaveSortedEnsemblesAs(name);
  LoadFileHeaderOfSlot(1);
}

void TDataAnalysis::NMOStackLoad2dModelClick() {
  std::vector<std::string> files;
  const std::string folder = Settings.ProjectDirectory + "/" + platform::CanonicalFolderName("rohdata");
  if (!RunOpenFileDialog(folder,
                         "2D-models(*.2DM)|*.2DM|Korvexw rasterfile layer|*.dat|Korvexw rasterfile mean|*.dat",
                         false, files))
    return;
  NmoStack.NmoModelFileName = files.front();
  // The filter index is the only thing that tells the two raster kinds apart, as both have the
  // extension .dat: 1 is a 2D model, 2 a raster layer and 3 a raster mean. The clamp keeps an
  // index outside the three filters from becoming an unknown kind.
  NmoStack.NmoModelKind = std::clamp(DataAnalysisState.OpenFileDialog1.FilterIndex, 1, 3);
  if (NmoStack.NmoModelKind == 1) {
    TVelocityFunctionGlobals& v = VelocityFunctions;
    bool failed = false;
    ReadModelListFile2D(v.TwoDModelFileNames, v.TwoDModelFileCount, NmoStack.NmoModelFileName, failed);
    // A list that cannot be read leaves no model at all: name, kind and count are cleared
    // together, so a later stack does not meet a name without its data.
    if (failed) {
      NmoStack.NmoModelFileName.clear();
      NmoStack.NmoModelKind = 0;
      v.TwoDModelFileCount = 0;
    } else {
      float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      GetModel2DExtent(v.TwoDModelFileNames, v.TwoDModelFileCount, x1, x2, y1, y2);
    }
  }
  CMPEnableOrDisableOptions();
}

// Serves all five start buttons: it collects the panel's settings into one request, runs it on the
// unsorted line and shows the result file in the image window. The button arrives as an integer
// and is turned back into a TNmoButton.
void TDataAnalysis::NMOStackStartClick(int button) {
  RestoreUnsortedLine();
  if (!CMPConvertTextToInput()) return;
  LoadFileHeaderOfSlot(1);
  const TCmpPanelGlobals& p = CmpPanel;
  const auto which = static_cast<TNmoButton>(button);
  TNmoStackRequest q;
  q.Mode = NmoOperationOf(which, NMOCorrectResiduals->isChecked(), p.Sorting);
  q.MinVelocity = p.SlantMinVelocity;
  q.MaxVelocity = p.SlantMaxVelocity;
  q.VelocityStep = p.SlantVelocityStep;
  q.ResidualRange = p.NmoResidualRange;
  q.MinOffsetNumber = MinStackOffsetEdit->value();
  q.MaxOffsetNumber = MaxStackOffsetEdit->value();
  q.Kind = EnsembleKindOf(p.Sorting);
  q.FirstEnsemble = p.CmpFirstEnsemble;
  // Without a sorting the range ends at 0, whatever the edit holds, in keeping with the empty
  // range set by SetCMPBoxes.
  q.LastEnsemble = p.Sorting == kNoSorting ? 0 : p.CmpLastEnsemble;
  q.EnsembleStep = p.CmpEnsembleStep;
  q.FromList = CMPVelocityUseEnsembleList->isChecked();
  // The ticks are handed over only if the list is to be used; otherwise the request leaves them
  // empty and the range above counts.
  if (q.FromList) q.Checked = p.EnsembleTicks;
  q.LinearDecrease = MaxOffsetLinearIncrease->isChecked();
  q.DecreaseFactor = MaxOffsetLinearIncreaseValue->value();
  // Passed on as text, so an empty or wrong entry is not caught by CMPConvertTextToInput.
  q.DecreaseMaxTime = QStringToAnsi(MaxOffsetLinearIncreaseMaxTime->text());
  const bool done = NmoCorrectAndStack(q, CmpGeometry);
  // The image window is made at start-up; a 2D window opened on its own
  // makes its own.
  if (done && !Windows.ShowImageForm) Windows.ShowImageForm = new TShowImageForm(this);
  if (done) {
    TShowImageForm* form = Windows.ShowImageForm;
    const std::string result = NmoStack.OutputFileName;
    form->setWindowTitle(which == TNmoButton::Correct ? "NMO-correction result" : "stack result");
    // A corrected section opens with the zoom in use, while the other results start unzoomed.
    if (which != TNmoButton::Correct) {
      PlotSettings.ZoomX = 1;
      PlotSettings.ZoomY = 1;
    }
    // The result gets the slot of the image window, so box 1 and its file name stay as they are.
    Header.DataFileNames[kShowImageWindow] = result;
    bool failed = false;
    CheckPlotParameters(failed, Header.DataFileNames[kShowImageWindow], kShowImageWindow);
    ShowImage.ShowImageKind = 6;
    form->show();
    form->raise();
    form->FormResize(form->PlotscaleEdit);
    form->Label1->setText(AnsiToQString(result + " / traces: " + std::to_string(Header.TraceCount) +
                                        " / samples: " + std::to_string(Header.SamplesPerTrace)));
  }
  // Up to here the header globals describe the result, whose trace and sample counts the label
  // above quotes. Loading slot 1 makes them describe the line again for the rest of the window.
  LoadFileHeaderOfSlot(1);
}

// Pressing the button extracts the chosen ensembles from the unsorted line and opens the velocity
// window on them. Releasing it only updates the main menu; the velocity window is not closed here.
void TDataAnalysis::CMPVelocityAnalysisClick(bool down) {
  // The menu item of the main window is available only while the button is up. This runs at the
  // very end so that it also sees a button released after a failed extraction, and it does nothing
  // if there is no main window.
  const auto menuFollows = [this] {
    if (Windows.KorvexWin) Windows.KorvexWin->CMPvelocityanalysis1->setEnabled(!CMPVelocityAnalysis->isChecked());
  };
  if (down) {
    RestoreUnsortedLine();
    LoadFileHeaderOfSlot(1);
    // Kept apart from the extraction result because a wrong text has already brought up its own
    // message; the one about the missing sorting follows only if the edits were read.
    const bool read = CMPConvertTextToInput();
    const bool extracted =
        read && CmpPanel.Sorting != kNoSorting &&
        ExtractEnsembleForVelocityAnalysis(CmpEnsembleChoice(CMPVelocityUseEnsembleList->isChecked()),
                                           EnsembleKindOf(CmpPanel.Sorting), CmpGeometry);
    // Done before the result is tested, so the header globals belong to slot 1 again whether or
    // not the extraction succeeded.
    LoadFileHeaderOfSlot(1);
    if (!extracted) {
      if (read && CmpPanel.Sorting == kNoSorting) platform::ShowError("no sorting choosen");
      const QSignalBlocker quiet(CMPVelocityAnalysis);
      CMPVelocityAnalysis->setChecked(false);
    } else {
      // A window of its own, freed when closed (as from the main window).
      if (!Windows.KorNmoForm) Windows.KorNmoForm = new TKorNmoForm();
      Windows.KorNmoForm->show();
      Windows.KorNmoForm->raise();
      Windows.KorNmoForm->FormShow(true);
    }
  }
  menuFollows();
}
