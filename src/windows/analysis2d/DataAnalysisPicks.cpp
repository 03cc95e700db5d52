// The pick mode of the 2D window: the "pick" button and menu item, the pick
// panel's commands, and the dialogs the pick files need (the trace-number
// check, the pick-save dialog).
#include "analysis2d/BoxLayout.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/SlotLoading.h"
#include "geometry/GeoConversions.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickExportsKml.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/interpretation/PickSaveForm.h"
#include "windows/shell/GlobalSettingsForm.h"
#include "windows/shell/InputQueryForm.h"
#include "windows/shell/WindowRegistry.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QMenu>
#include <QToolButton>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;
using platform::SetFontColor;

// Builds the pick button, the pick panel and their connections, and passes the user's clicks on to
// free command functions that work on shared state such as PickPanelState, PickGestures, PickMode
// and PickSets. In the other direction the commands reach the window through PickCommandHooks,
// whose SyncPickPanel entry runs SyncPickControls to copy that state back into the widgets.
// BuildPickLayer has to run before the other methods here, since it creates the panel and calls
// BuildPickMouseControls for the gesture and code controls. ShowPickPanel is the way to show or
// hide the panel, because it also recomputes the plot layout.
QToolButton* PanelButton(QWidget* panel, QBoxLayout* row, const char* name, const char* caption,
                         bool checkable = false) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

// The panel argument also decides the exclusive group: Qt lets radio buttons with the same parent
// switch each other off.
QRadioButton* Radio(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QRadioButton(caption, panel);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

// The object name matters for PickUseCodeBox and PickUseLayerShowColorsBox, which are held only in
// local variables: SyncPickControls finds them again by that name.
QCheckBox* Check(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QCheckBox(caption, panel);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

// The field starts with "0", so a range command started before anything was typed gets a number
// and not an empty text.
QLineEdit* RangeEdit(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  row->addWidget(new QLabel(caption, panel));
  auto* e = new QLineEdit("0", panel);
  e->setObjectName(name);
  e->setFixedWidth(60);
  row->addWidget(e);
  return e;
}

// The query panel "pick tracenos do not match tracenumbers of the profile".
void ShowPickTraceCheck(QWidget* owner) {
  auto* form = new TInputQueryForm(owner);
  form->PickTraceCheck->show();
  platform::RunOwnedModal(form, [form] { return form->ShowModal(); });
}

} // namespace

// Needs Panel1 with its box layout and the Analysis1 menu. Several of the global hooks set here
// capture this window, so they may only be called while it exists.
void TDataAnalysis::BuildPickLayer() {
  auto* toolRow = static_cast<QBoxLayout*>(Panel1->layout());
  SpeedPick = new QToolButton(Panel1);
  SpeedPick->setObjectName("SpeedPick");
  SpeedPick->setText("pick");
  SpeedPick->setToolTip("enable picking");
  SpeedPick->setCheckable(true);
  // The index count() - 1 lies before the row's last item, which therefore stays last: in a row of
  // 8 items the button goes in at index 7.
  toolRow->insertWidget(toolRow->count() - 1, SpeedPick);
  Pick1 = AddAction(Analysis1, "Pick1", "&Pick");

  PickPanel = new QWidget(this);
  PickPanel->setObjectName("PickPanel");
  PickPanel->setFixedHeight(34);
  auto* row = new platform::TWrappingRowLayout(PickPanel);
  row->setContentsMargins(2, 2, 2, 2);
  LoadPick = PanelButton(PickPanel, row, "LoadPick", "load");
  LoadSecPicks = PanelButton(PickPanel, row, "LoadSecPicks", "sec.picks", true);
  PickAutoLoadSecFiles = new QCheckBox("sec.files", PickPanel);
  PickAutoLoadSecFiles->setObjectName("PickAutoLoadSecFiles");
  row->addWidget(PickAutoLoadSecFiles);
  PickAutoLoad = new QCheckBox("autom.load", PickPanel);
  PickAutoLoad->setObjectName("PickAutoLoad");
  PickAutoLoad->setToolTip("load the pick file of a newly opened line");
  row->addWidget(PickAutoLoad);
  PickAutoLoadPostPosition = new QLineEdit(PickPanel);
  PickAutoLoadPostPosition->setObjectName("PickAutoLoadPostPosition");
  PickAutoLoadPostPosition->setToolTip("text after the line name in its pick file name");
  PickAutoLoadPostPosition->setMaximumWidth(60);
  row->addWidget(PickAutoLoadPostPosition);
  SavePick = PanelButton(PickPanel, row, "SavePick", "save");
  ResetPick = PanelButton(PickPanel, row, "ResetPick", "reset");
  SortPicksButton = PanelButton(PickPanel, row, "SortPicksButton", "sort");
  RemoveDoublePicksButton = PanelButton(PickPanel, row, "RemoveDoublePicksButton", "control");
  RefreshPick = PanelButton(PickPanel, row, "RefreshPick", "refresh");
  XFlipPicks = PanelButton(PickPanel, row, "XFlipPicks", "x-flip");
  PickCodeApplyOnAll = PanelButton(PickPanel, row, "PickCodeApplyOnAll", "set pick code to all");
  PickCodeApplyOnRange = PanelButton(PickPanel, row, "PickCodeApplyOnRange", "set pick code to range");
  MinRangeEdit = RangeEdit(PickPanel, row, "MinRangeEdit", "min.dist.");
  MaxRangeEdit = RangeEdit(PickPanel, row, "MaxRangeEdit", "max.dist.");
  // Called at this point because the row is filled in order: the gesture controls follow the range
  // fields and come before the closing stretch.
  BuildPickMouseControls(row);
  row->addStretch(1);
  // The panel starts hidden and disabled; ShowPickPanel switches both together.
  PickPanel->hide();
  PickPanel->setEnabled(false);
  // Places the panel directly below the tool row. If Panel1 were not in the layout, indexOf would
  // give -1 and the panel would land at index 0, the top.
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(box->indexOf(Panel1) + 1, PickPanel);

  // The clicked signal comes from the user and not from setChecked, so SyncPickControls can set
  // these buttons and boxes without running their commands again.
  connect(SpeedPick, &QToolButton::clicked, this, [](bool down) { SpeedPickClick(down); });
  // The menu item has no state of its own: it flips the button and then calls the command itself,
  // because setChecked emits no clicked signal.
  connect(Pick1, &QAction::triggered, this, [this] {
    SpeedPick->setChecked(!SpeedPick->isChecked());
    SpeedPickClick(SpeedPick->isChecked());
  });
  connect(LoadPick, &QToolButton::clicked, this, [] { LoadPickClick(); });
  connect(LoadSecPicks, &QToolButton::clicked, this, [](bool down) { LoadSecPicksClick(down); });
  connect(PickAutoLoadSecFiles, &QCheckBox::clicked, this, [](bool on) { PickAutoLoadSecFilesClick(on); });
  connect(PickAutoLoad, &QCheckBox::clicked, this, [](bool on) { PickPanelState.PickAutoLoad = on; });
  // textEdited reports typing only, so a text set by the program would not reach PickPanelState
  // this way.
  connect(PickAutoLoadPostPosition, &QLineEdit::textEdited, this, [](const QString& text) {
    PickPanelState.PickAutoLoadPostPosition = platform::QStringToAnsi(text);
  });
  connect(SavePick, &QToolButton::clicked, this, [] { SavePickClick(); });
  connect(ResetPick, &QToolButton::clicked, this, [] { ResetPickClick(); });
  connect(SortPicksButton, &QToolButton::clicked, this, [] { SortPicksButtonClick(); });
  connect(RemoveDoublePicksButton, &QToolButton::clicked, this, [] { RemoveDoublePicksButtonClick(); });
  connect(RefreshPick, &QToolButton::clicked, this, [] { RefreshPickClick(); });
  connect(XFlipPicks, &QToolButton::clicked, this, [] { XFlipPicksClick(); });
  connect(PickCodeApplyOnAll, &QToolButton::clicked, this, [] { PickCodeApplyOnAllClick(); });
  // The two distances are copied as plain text just before the command runs. Typing in the fields
  // alone changes no state.
  connect(PickCodeApplyOnRange, &QToolButton::clicked, this, [this] {
    PickPanelState.MinRangeEdit = QStringToAnsi(MinRangeEdit->text());
    PickPanelState.MaxRangeEdit = QStringToAnsi(MaxRangeEdit->text());
    PickCodeApplyOnRangeClick();
  });

  PickCommandHooks.ShowPickPanel = [this](bool shown) { ShowPickPanel(shown); };
  PickCommandHooks.SyncPickPanel = [this] { SyncPickControls(); };
  PickCommandHooks.Replot = [] { SpeedButton6Click(); };
  PickCommandHooks.ShowPickSave = [] {
    // The pick-save window is optional here: without one the request is dropped quietly.
    if (!Windows.PickSave) return;
    Windows.PickSave->show();
    Windows.PickSave->raise();
  };
  PickCommandHooks.SyncPickSave = [] {
    if (Windows.PickSave) Windows.PickSave->SyncControls();
  };
  PickReadingHooks.ShowPickTraceCheck = [this] { ShowPickTraceCheck(this); };
  InstallPickOverlayHooks();
  PickExportHooks.UtmToLatLon = [](const std::string& zone, double easting, double northing, double& lat,
                                   double& lon) { UtmToLatLon(zone, easting, northing, lat, lon); };
  PickExportHooks.LatLonToUtm = [](double lat, double lon, double& easting, double& northing) {
    std::string zone;
    bool failed = false;
    LatLonToUtm(lat, lon, easting, northing, zone, failed);
  };
}

// Adds the gesture, code and colour controls to the pick panel's row. Start values are set before
// the signals are connected, so building the panel runs none of the handlers below and changes no
// pick state.
void TDataAnalysis::BuildPickMouseControls(QBoxLayout* row) {
  // The kinds and the actions are two exclusive groups of one panel.
  auto* kinds = new QWidget(PickPanel);
  auto* kindRow = new QHBoxLayout(kinds);
  kindRow->setContentsMargins(0, 0, 0, 0);
  ManualPick = Radio(kinds, kindRow, "ManualPick", "&manual pick");
  ContinuousPick = Radio(kinds, kindRow, "ContinuousPick", "&continuous pick");
  ManualPick->setChecked(true);
  row->addWidget(kinds);
  auto* actions = new QWidget(PickPanel);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  SetButton = Radio(actions, actionRow, "SetButton", "set");
  ChangeButton = Radio(actions, actionRow, "ChangeButton", "change");
  RemoveButton = Radio(actions, actionRow, "RemoveButton", "remove");
  SetButton->setChecked(true);
  row->addWidget(actions);
  IncreasePickCode = Check(PickPanel, row, "IncreasePickCode", "code auto-increase");
  RemoveDoublePicksAuto = Check(PickPanel, row, "RemoveDoublePicksAuto", "auto control");
  RemoveDoublePicksAuto->setToolTip("double picks are removed automatically");
  PickCodeEdit = new QSpinBox(PickPanel);
  PickCodeEdit->setObjectName("PickCodeEdit");
  PickCodeEdit->setToolTip("enter the pick code of the actual picks");
  // Must come before setValue: a QSpinBox starts with the range 0 to 99 and would clamp a code
  // such as 150 to 99.
  PickCodeEdit->setRange(-2147483647, 2147483647);
  PickCodeEdit->setValue(PickSets.PickCode);
  row->addWidget(PickCodeEdit);
  auto* PickUseCodeBox = Check(PickPanel, row, "PickUseCodeBox", "use code");
  PickUseCodeBox->setToolTip("only picks of the actual pick code are changed, removed and corrected");
  auto* PickUseLayerShowColorsBox = Check(PickPanel, row, "PickUseLayerShowColorsBox", "use layershow-col.");
  PickUseLayerShowColorsBox->setToolTip("picks are drawn in the layershow color of their code");
  PickOptions = PanelButton(PickPanel, row, "PickOptions", "add. options", true);
  PickGroupBox = new QWidget(PickPanel);
  PickGroupBox->setObjectName("PickGroupBox");
  auto* more = new QHBoxLayout(PickGroupBox);
  more->setContentsMargins(0, 0, 0, 0);
  // The code's steps of 25 and the colours sit with the further options, so
  // that the panel's first rows keep their width.
  PickCodeEditKS = new QWidget(PickGroupBox);
  PickCodeEditKS->setObjectName("PickCodeEditKS");
  auto* spin = new QVBoxLayout(PickCodeEditKS);
  spin->setContentsMargins(0, 0, 0, 0);
  spin->setSpacing(0);
  PickCodeEditKSUp = PanelButton(PickCodeEditKS, spin, "PickCodeEditKSUp", "+25");
  PickCodeEditKSDown = PanelButton(PickCodeEditKS, spin, "PickCodeEditKSDown", "-25");
  more->addWidget(PickCodeEditKS);
  PickColorPanel = PanelButton(PickGroupBox, more, "PickColorPanel", "color");
  PickColorPanel->setToolTip("colour of the actual picks");
  ChangePickCode = PanelButton(PickGroupBox, more, "ChangePickCode", "change pick code");
  // Stays off until PickMode.ChangePickCodeEnabled says otherwise; both the "use code" handler and
  // SyncPickControls copy that flag.
  ChangePickCode->setEnabled(false);
  PickRemoveNonDoublePicks = PanelButton(PickGroupBox, more, "PickRemoveNonDoublePicks", "remove non double picks");
  more->addWidget(new QLabel("other codes:", PickGroupBox));
  NotActivePickColorPanel = PanelButton(PickGroupBox, more, "NotActivePickColorPanel", "color");
  NotActivePickColorPanel->setToolTip("colour of the picks of the other codes");
  more->addWidget(new QLabel("sec.picks:", PickGroupBox));
  SecPicksColor = PanelButton(PickGroupBox, more, "SecPicksColor", "color", true);
  SecPicksColor->setToolTip("colour of the secondary picks");
  // Hidden until "add. options" is pressed, whose toggled handler shows it and has the layout
  // measured again.
  PickGroupBox->hide();
  row->addWidget(PickGroupBox);

  // Makes the handler for one radio button. A change emits toggled twice, once for each button:
  // going from manual to continuous, the manual handler gets false and returns, and the continuous
  // one gets true, stores its kind and sorts the picks.
  const auto kind = [](TPickKind k) {
    return [k](bool on) {
      if (!on) return;
      PickGestures.Kind = k;
      // Continuous picking walks the line forward: the picks go in trace order.
      if (k == TPickKind::Continuous)
        SortPicksByTraceNumber(false, PickSets.ActualPickCount, PickSets.ActualPicks);
    };
  };
  connect(ManualPick, &QRadioButton::toggled, this, kind(TPickKind::Manual));
  connect(ContinuousPick, &QRadioButton::toggled, this, kind(TPickKind::Continuous));
  // Same pattern as for the kinds: only the button that was switched on writes its action.
  // SyncPickControls triggers this too, but then the value written is the one already in
  // PickGestures.
  const auto action = [](TPickEditAction a) {
    return [a](bool on) {
      if (on) PickGestures.Action = a;
    };
  };
  connect(SetButton, &QRadioButton::toggled, this, action(TPickEditAction::Set));
  connect(ChangeButton, &QRadioButton::toggled, this, action(TPickEditAction::Change));
  connect(RemoveButton, &QRadioButton::toggled, this, action(TPickEditAction::Remove));
  connect(IncreasePickCode, &QCheckBox::toggled, this, [](bool on) { PickGestures.IncreasePickCode = on; });
  connect(RemoveDoublePicksAuto, &QCheckBox::toggled, this,
          [](bool on) { PickGestures.RemoveDoublePicksAuto = on; });
  // Also fires for the +25 and -25 buttons, which go through setValue. SyncPickControls blocks it,
  // so a code that comes from PickSets is not sent back as an edit.
  connect(PickCodeEdit, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [](int code) { PickCodeEditChange(code); });
  // Set from the program too (3D picks switch both on): the options follow
  // the boxes however they change.
  connect(PickUseCodeBox, &QCheckBox::toggled, this, [this](bool on) {
    // The command runs first, so that the two lines after it read PickMode as the command leaves
    // it.
    PickUseCodeBoxClick(on);
    ChangePickCode->setEnabled(PickMode.ChangePickCodeEnabled);
    // The colour for other codes is disabled only when both boxes are on. With "use code" on and
    // the layershow colours off, for example, it can still be chosen.
    NotActivePickColorPanel->setEnabled(!(PickMode.PickUseCodeBox && PickMode.PickUseLayerShowColorsBox));
  });
  connect(PickUseLayerShowColorsBox, &QCheckBox::toggled, this, [this](bool on) {
    PickUseLayerShowColorsBoxClick(on);
    NotActivePickColorPanel->setEnabled(!(PickMode.PickUseCodeBox && PickMode.PickUseLayerShowColorsBox));
  });
  // Going through the spin box keeps the shown code and the pick state together: from 100 it shows
  // 125, and valueChanged passes 125 to PickCodeEditChange.
  connect(PickCodeEditKSUp, &QToolButton::clicked, this, [this] { PickCodeEdit->setValue(PickCodeEdit->value() + 25); });
  connect(PickCodeEditKSDown, &QToolButton::clicked, this,
          [this] { PickCodeEdit->setValue(PickCodeEdit->value() - 25); });
  connect(PickColorPanel, &QToolButton::clicked, this, [this] {
    // The dialog works on a local copy, so cancelling leaves the stored colour as it was.
    std::uint32_t color = PickDrawing.PickColorPanel;
    if (!platform::RunColorDialog(this, color)) return;
    // What is kept and shown on the button is the colour the command returns, not the dialog's
    // value. The leading :: selects the free function.
    PickColorPanelColor = ::PickColorChosen(color);
    SetFontColor(PickColorPanel, PickColorPanelColor);
    // With "use code" off, the colour button in the global settings form is brought up to date as
    // well, if that form exists.
    if (!PickMode.PickUseCodeBox && Windows.GlobalSettingsForm)
      SetFontColor(Windows.GlobalSettingsForm->PickColorPanel, Settings.PicksColor);
  });
  connect(NotActivePickColorPanel, &QToolButton::clicked, this, [this] {
    std::uint32_t color = Settings.InactivePicksColor;
    if (!platform::RunColorDialog(this, color)) return;
    Settings.InactivePicksColor = color;
    SetFontColor(NotActivePickColorPanel, color);
    // Reached only after a confirmed choice; the new colour has to be in Settings before the picks
    // are drawn again.
    RedrawActualPicks();
  });
  connect(SecPicksColor, &QToolButton::clicked, this, [this] {
    std::uint32_t color = Settings.SecPicksColor;
    if (platform::RunColorDialog(this, color)) {
      Settings.SecPicksColor = color;
      SetFontColor(SecPicksColor, color);
    }
    // The button is checkable, so the click has left it pressed. It is released after OK and after
    // cancel alike, which is why this handler has no early return.
    SecPicksColor->setChecked(false);
  });
  connect(ChangePickCode, &QToolButton::clicked, this, [] { ChangePickCodeClick(); });
  connect(PickRemoveNonDoublePicks, &QToolButton::clicked, this, [] { PickRemoveNonDoublePicksClick(); });
  connect(PickOptions, &QToolButton::toggled, this, [this](bool down) {
    PickGroupBox->setVisible(down);
    // The options may change the panel's height, so ShowPickPanel is run again with the current
    // visibility. In a hidden window PickPanel->isVisible() is false as well, and the call would
    // switch the panel off; hence the guard.
    if (isVisible()) ShowPickPanel(PickPanel->isVisible());
  });
}

// Shows or hides the panel and gives its height to the plot layout. The order counts: the mode
// height goes in first, then the tool panels' height is computed, and the resize comes last. A
// panel still at its fixed height of 34 gives 34 when shown and 0 when hidden.
void TDataAnalysis::ShowPickPanel(bool shown) {
  PickPanel->setVisible(shown);
  PickPanel->setEnabled(shown);
  BoxLayout.ModePanelsHeight = shown ? PickPanel->height() : 0;
  SyncMultiOffsetPanel();
  GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
  // Cleared before the resize, so that no plot height from before the change is left in the state.
  DataAnalysisState.LastPlotAreaHeight = 0;
  // A window that is not visible gets only its stored heights updated; no resize is run for it
  // here.
  if (isVisible()) FormResize(TResizeSender::Window);
}

// Copies the shared state into the widgets. The choice between manual and continuous, the text for
// the file name and the two distances are not touched, so a command that changes those in the
// state must update the widgets elsewhere.
void TDataAnalysis::SyncPickControls() {
  SpeedPick->setChecked(PickPanelState.SpeedPickDown);
  LoadSecPicks->setChecked(PickPanelState.LoadSecPicksDown);
  PickAutoLoadSecFiles->setChecked(PickPanelState.PickAutoLoadSecFiles);
  PickAutoLoad->setChecked(PickPanelState.PickAutoLoad);
  const TPickGestureGlobals& g = PickGestures;
  // Any action other than Set and Change ends up at the remove button.
  QRadioButton* action = g.Action == TPickEditAction::Set      ? SetButton
                         : g.Action == TPickEditAction::Change ? ChangeButton
                                                               : RemoveButton;
  // Checking one button is enough, since the three share a parent and the others go off by
  // themselves.
  action->setChecked(true);
  // The code options follow the pick mode (switching picking on, 3D picks).
  if (auto* box = PickPanel->findChild<QCheckBox*>("PickUseCodeBox"))
    box->setChecked(PickMode.PickUseCodeBox);
  // If the value differs, setChecked emits toggled and the box's handler runs its command with the
  // value just read from PickMode.
  if (auto* box = PickPanel->findChild<QCheckBox*>("PickUseLayerShowColorsBox"))
    box->setChecked(PickMode.PickUseLayerShowColorsBox);
  // Repeated here because the toggled handlers do not run when both boxes already had the right
  // value.
  ChangePickCode->setEnabled(PickMode.ChangePickCodeEnabled);
  NotActivePickColorPanel->setEnabled(!(PickMode.PickUseCodeBox && PickMode.PickUseLayerShowColorsBox));
  SetFontColor(PickColorPanel, PickDrawing.PickColorPanel);
  if (PickCodeEdit->value() != PickSets.PickCode) {
    // Without the blocker, setValue would call PickCodeEditChange and treat a code set by the
    // program as one entered by the user.
    const QSignalBlocker quiet(PickCodeEdit);
    PickCodeEdit->setValue(PickSets.PickCode);
  }
}
