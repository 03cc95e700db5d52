// The pick mode of the fixed-array viewer: the "pick" button and menu item,
// the pick panel (kinds, set/remove/change, codes and colours, files,
// secondary picks, undo, sort, control, flip, correct, nudge, interpolate,
// 3D picks), the clicks and drags that set picks on the current line, and
// the phase follower carried along the line by the autoscroll. The pick
// routines are the shared ones; the viewer's own drawing of 3D picks is
// fixedarray/FixedArrayPicks.
#include "analysis2d/AutoPicking.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/PickTools.h"
#include "analysis2d/Picks3D.h"
#include "base/NumberText.h"
#include "datafile/ProfileRange.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayState.h"
#include "geometry/TraceHeaderOperations.h"
#include "graphics/ImageCopy.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/AutoPickForm.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/interpretation/PickSaveForm.h"
#include "windows/shell/GlobalSettingsForm.h"
#include "windows/shell/HelpContext.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Lets the user set, change and remove picks on the current line by click, by drag or with a
// follower that runs along the line. SpeedPickClick enters and leaves the mode and resets its
// values. PickMouseDown takes a press, arms the drag for PickMouseMove until PickMouseUp, and
// edits through EditPickOnCurrentLine; for the follower it calls StartPhaseFollower, which
// ContinuePhaseFollowerAfterScroll resumes while the view scrolls. The picks and most settings are
// shared globals that other windows use as well, so ReadPickControls copies the panel into them
// before the pick work starts.
constexpr int kPickHelpContext = 13000;
// Help topic put back when SpeedPickClick leaves the mode.
constexpr int kWindowHelpContext = 10000;

// The pick state and the settings keep ANSI std::string, the controls QString; Q and A convert at
// the border between them.
QString Q(const std::string& s) { return platform::AnsiToQString(s); }
std::string A(const QString& s) { return platform::QStringToAnsi(s); }

QToolButton* PanelTool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption,
                       bool checkable = false) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

QCheckBox* PanelCheck(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QCheckBox(caption, parent), name);
  row->addWidget(b);
  return b;
}

// Radio buttons with the same parent exclude each other, so the parent passed in decides the
// group. The pick kinds and the set/remove/change actions therefore get separate holders.
QRadioButton* PanelRadio(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QRadioButton(caption, parent), name);
  row->addWidget(b);
  return b;
}

// An empty label adds no label widget; the text field beside the automatic load box is made that
// way.
QLineEdit* PanelEdit(QWidget* parent, QBoxLayout* row, const char* name, const char* label, const char* hint) {
  if (*label) row->addWidget(new QLabel(label, parent));
  auto* e = Named(new QLineEdit(parent), name);
  e->setToolTip(hint);
  e->setMaximumWidth(60);
  row->addWidget(e);
  return e;
}

// The follower's run may be carried on by the autoscroll.
bool FollowerGoesOn(const TPhaseFollowerRun& r) {
  // Goes on only while traces remain, the run reports that it was not stopped, is complete and has
  // something left ahead, the active flag still stands and the window has a scroll step. A step of
  // 0 would leave the view where it is.
  return r.Trace < Header.TraceCount && !r.Stopped && r.Completed && r.LeftAhead &&
         FixedArrayPicks.PhaseFollowerActiveEnabled &&
         DisplayWindows.WindowHorScrollStep[static_cast<std::size_t>(kCurrentLineWindow)] != 0;
}

} // namespace

// ---------------------------------------------------------------- the panel

void TFixedArray3D_Form::BuildPickControls() {
  // Builds the tool button and menu item, then the panel with its additional options, and connects
  // everything at the end. Panel1 with a box layout and MainMenu must be there first.
  auto* panel1 = findChild<QWidget*>("Panel1");
  auto* toolRow = static_cast<QBoxLayout*>(panel1->layout());
  SpeedPick = Named(new QToolButton(panel1), "SpeedPick");
  SpeedPick->setText("pick");
  SpeedPick->setToolTip("enable picking");
  SpeedPick->setCheckable(true);
  toolRow->insertWidget(toolRow->count() - 1, SpeedPick);
  // Starts with the first menu found and changes to the one named Plot1 if there is one, so the
  // pick item also finds a place in a menu bar without that name.
  if (QMenu* plot = findChild<QMenuBar*>("MainMenu")->findChild<QMenu*>()) {
    for (QMenu* m : findChild<QMenuBar*>("MainMenu")->findChildren<QMenu*>())
      if (m->menuAction()->objectName() == "Plot1") plot = m;
    Pick1 = Item(plot, "Pick1", "&Pick");
  }

  PickPanel = Named(new QWidget(this), "PickPanel");
  auto* row = new platform::TWrappingRowLayout(PickPanel);
  row->setContentsMargins(2, 2, 2, 2);
  auto* kinds = new QWidget(PickPanel);
  auto* kindRow = new QHBoxLayout(kinds);
  kindRow->setContentsMargins(0, 0, 0, 0);
  ManualPick = PanelRadio(kinds, kindRow, "ManualPick", "manual");
  ContinuousPick = PanelRadio(kinds, kindRow, "ContinuousPick", "continuous");
  PhaseFollower = PanelRadio(kinds, kindRow, "PhaseFollower", "phase follower");
  DifferencePick = PanelRadio(kinds, kindRow, "DifferencePick", "difference");
  ManualPick->setChecked(true);
  row->addWidget(kinds);
  // The set/remove/change buttons sit in a holder of their own: the
  // adaptation panel borrows them while it is shown.
  PickEditModeSlot = new QWidget(PickPanel);
  new QHBoxLayout(PickEditModeSlot);
  PickEditModeSlot->layout()->setContentsMargins(0, 0, 0, 0);
  // This inner widget carries the three buttons, so they can be lent out in one piece and remain
  // one exclusive group.
  auto* actions = new QWidget(PickEditModeSlot);
  PickEditModeSlot->layout()->addWidget(actions);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  SetButton = PanelRadio(actions, actionRow, "SetButton", "set");
  RemoveButton = PanelRadio(actions, actionRow, "RemoveButton", "remove");
  ChangeButton = PanelRadio(actions, actionRow, "ChangeButton", "change");
  SetButton->setChecked(true);
  row->addWidget(PickEditModeSlot);
  PhaseFollowerActive = PanelTool(PickPanel, row, "PhaseFollowerActive", "active", true);
  PhaseFollowerActive->setToolTip("the phase follower runs; press to stop it");
  // There is nothing to stop before a run; StartPhaseFollower enables and presses the button.
  PhaseFollowerActive->setEnabled(false);
  AutoStart = PanelCheck(PickPanel, row, "AutoStart", "autostart");
  AutoStop = PanelCheck(PickPanel, row, "AutoStop", "autostop");
  LastPickStop = PanelCheck(PickPanel, row, "LastPickStop", "last pick stop");
  PickCodeEdit = Named(new QSpinBox(PickPanel), "PickCodeEdit");
  PickCodeEdit->setToolTip("enter the pick code of the actual picks");
  // Negative codes are allowed. The colour handling further down maps them to an entry of its
  // table.
  PickCodeEdit->setRange(-2147483647, 2147483647);
  row->addWidget(PickCodeEdit);
  PickUseCodeBox = PanelCheck(PickPanel, row, "PickUseCodeBox", "use code");
  PickUseLayerShowColorsBox = PanelCheck(PickPanel, row, "PickUseLayerShowColorsBox", "use layershow-col.");
  PickColorPanel = PanelTool(PickPanel, row, "PickColorPanel", "color");
  LoadPick = PanelTool(PickPanel, row, "LoadPick", "load");
  SavePick = PanelTool(PickPanel, row, "SavePick", "save");
  ResetPick = PanelTool(PickPanel, row, "ResetPick", "reset");
  PickAutoLoad = PanelCheck(PickPanel, row, "PickAutoLoad", "autom.load");
  PickAutoLoad->setToolTip("load the pick file of each line shown");
  PickAutoLoadPostPosition = PanelEdit(PickPanel, row, "PickAutoLoadPostPosition", "", "text after the line name");
  PickUse3DPicks = PanelCheck(PickPanel, row, "PickUse3DPicks", "3D-picks");
  PickViewAll = Named(new QComboBox(PickPanel), "PickViewAll");
  // PickView passes the index on as it is: 0 for no, 1 for all, 2 for slices. The order of the
  // items is therefore part of the drawing's input.
  PickViewAll->addItems({"no", "all", "slices"});
  PickViewAll->setToolTip("view all");
  // Follows the "3D-picks" box through PickUse3DPicksClick.
  PickViewAll->setEnabled(false);
  row->addWidget(PickViewAll);
  AutoPick = PanelCheck(PickPanel, row, "AutoPick", "auto pick");
  PickOptions = PanelTool(PickPanel, row, "PickOptions", "add. options", true);

  PickGroupBox = Named(new QWidget(PickPanel), "PickGroupBox");
  auto* more = new platform::TWrappingRowLayout(PickGroupBox);
  more->setContentsMargins(0, 0, 0, 0);
  NthPickEdit = PanelEdit(PickGroupBox, more, "NthPickEdit", "n:",
                          "enter the value n - every n. pick will be detected by the phase follower and for "
                          "the manual interpolation");
  PickDiffEdit = PanelEdit(PickGroupBox, more, "PickDiffEdit", "diff:",
                           "enter a max. difference beween successive picks for the phase follower in samples");
  PickVelEdit = PanelEdit(PickGroupBox, more, "PickVelEdit", "v:", "enter a velocity stored with each pick");
  IncreasePickCode = PanelCheck(PickGroupBox, more, "IncreasePickCode", "code auto-increase");
  ChangePickCode = PanelTool(PickGroupBox, more, "ChangePickCode", "change pick code");
  // Changing codes makes sense only with "use code" ticked, and the button is enabled along with
  // that box.
  ChangePickCode->setEnabled(false);
  more->addWidget(new QLabel("other codes:", PickGroupBox));
  NotActivePickColorPanel = PanelTool(PickGroupBox, more, "NotActivePickColorPanel", "color");
  PickCodeTransparent = PanelCheck(PickGroupBox, more, "PickCodeTransparent", "transparent");
  ChangePickPosition = PanelCheck(PickGroupBox, more, "ChangePickPosition", "change position");
  CheckUndoPicks = PanelCheck(PickGroupBox, more, "CheckUndoPicks", "undo");
  UndoPicksButton = PanelTool(PickGroupBox, more, "UndoPicksButton", "undo");
  UndoPicksButton->setEnabled(false);
  SortPicksButton = PanelTool(PickGroupBox, more, "SortPicksButton", "sort");
  RemoveDoublePicksButton = PanelTool(PickGroupBox, more, "RemoveDoublePicksButton", "control");
  LoadSecPicks = PanelTool(PickGroupBox, more, "LoadSecPicks", "sec.picks", true);
  XFlipPicks = PanelTool(PickGroupBox, more, "XFlipPicks", "x-flip");
  CorrectPicks = Named(new QComboBox(PickGroupBox), "CorrectPicks");
  // The index is what CorrectActualPicks receives, from 0 for "correct to max." to 6 for "refresh
  // amplitudes", so the order must not change on its own.
  CorrectPicks->addItems({"correct to max.", "correct to zero", "corr.max/min.time", "corr.max/dist.range",
                          "correct for header elevations", "set pick velocities", "refresh amplitudes"});
  more->addWidget(CorrectPicks);
  PickCorrectButton = PanelTool(PickGroupBox, more, "PickCorrectButton", "correct");
  AllUpDown = PanelCheck(PickGroupBox, more, "AllUpDown", "all");
  SpeedPickUp = PanelTool(PickGroupBox, more, "SpeedPickUp", "up");
  SpeedPickDown = PanelTool(PickGroupBox, more, "SpeedPickDown", "down");
  SpeedPickLeft = PanelTool(PickGroupBox, more, "SpeedPickLeft", "left");
  SpeedPickRight = PanelTool(PickGroupBox, more, "SpeedPickRight", "right");
  SpeedPickChangeValue = Named(new QSpinBox(PickGroupBox), "SpeedPickChangeValue");
  SpeedPickChangeValue->setRange(1, 10000);
  more->addWidget(SpeedPickChangeValue);
  PickInterpolate = PanelTool(PickGroupBox, more, "PickInterpolate", "interpolate");
  PickGroupBox->hide();
  row->addWidget(PickGroupBox);
  PickPanel->hide();
  PickPanel->setEnabled(false);
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(box->indexOf(panel1) + 1, PickPanel);
  // The three stop and start rules belong to the phase follower and are enabled when that kind is
  // chosen.
  for (QCheckBox* b : {AutoStart, AutoStop, LastPickStop}) b->setEnabled(false);
  // Connected last, so that the values set while building run no handlers.
  ConnectPickControls();
}

// Must run once the controls exist. Plain options are written straight into the shared state here,
// while the others go through a handler that also refreshes the panel or the picture.
void TFixedArray3D_Form::ConnectPickControls() {
  connect(SpeedPick, &QToolButton::clicked, this, [this] { SpeedPickClick(); });
  if (Pick1)
    connect(Pick1, &QAction::triggered, this, [this] {
      // As setChecked emits no clicked signal, the menu item flips the button and then runs the
      // handler itself.
      SpeedPick->setChecked(!SpeedPick->isChecked());
      SpeedPickClick();
    });
  // clicked comes from the user and not from setChecked, so the code can switch the kind without
  // going through ManualPickClick again.
  for (QRadioButton* b : {ManualPick, ContinuousPick, PhaseFollower, DifferencePick})
    connect(b, &QRadioButton::clicked, this, [this, b] { ManualPickClick(b); });
  for (QRadioButton* b : {SetButton, RemoveButton, ChangeButton})
    connect(b, &QRadioButton::clicked, this, [this, b] { SetButtonClick(b); });
  connect(ResetPick, &QToolButton::clicked, this, [this] { ResetPickClick(); });
  connect(LoadPick, &QToolButton::clicked, this, [this] { LoadPickClick(); });
  connect(SavePick, &QToolButton::clicked, this, [this] { SavePickClick(); });
  connect(PickUseCodeBox, &QCheckBox::clicked, this, [this] { PickUseCodeBoxClick(); });
  // valueChanged also fires when the code sets the value. ShowPickControls blocks it for that
  // reason, while the automatic increase in PickMouseDown lets it through and gets the new colour
  // that way.
  connect(PickCodeEdit, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { PickCodeEditChange(); });
  connect(PickUseLayerShowColorsBox, &QCheckBox::clicked, this, [this] { PickUseLayerShowColorsBoxClick(); });
  connect(PickColorPanel, &QToolButton::clicked, this, [this] { PickColorPanelClick(); });
  connect(NotActivePickColorPanel, &QToolButton::clicked, this, [this] {
    std::uint32_t color = Settings.InactivePicksColor;
    // A cancelled dialog leaves the setting, the button and the picks as they are.
    if (!platform::RunColorDialog(this, color)) return;
    Settings.InactivePicksColor = color;
    platform::SetFontColor(NotActivePickColorPanel, color);
    RedrawPicks();
  });
  connect(ChangePickCode, &QToolButton::clicked, this, [this] {
    ChangePickCodeClick();
    SpeedButton6Click();
  });
  connect(AutoPick, &QCheckBox::clicked, this, [this] { AutoPickClick(); });
  connect(PickOptions, &QToolButton::clicked, this, [this] { PickOptionsClick(); });
  connect(PhaseFollowerActive, &QToolButton::clicked, this, [this] { PhaseFollowerActiveClick(); });
  connect(CheckUndoPicks, &QCheckBox::clicked, this, [this] { CheckUndoPicksClick(); });
  connect(UndoPicksButton, &QToolButton::clicked, this, [this] { UndoPicksButtonClick(); });
  connect(SortPicksButton, &QToolButton::clicked, this, [this] { SortPicksButtonClick(); });
  connect(LoadSecPicks, &QToolButton::clicked, this, [this] { LoadSecPicksClick(); });
  connect(XFlipPicks, &QToolButton::clicked, this, [this] { XFlipPicksClick(); });
  connect(PickVelEdit, &QLineEdit::textEdited, this, [this] { PickVelEditChange(); });
  connect(PickCorrectButton, &QToolButton::clicked, this, [this] { PickCorrectButtonClick(); });
  connect(RemoveDoublePicksButton, &QToolButton::clicked, this, [this] { RemoveDoublePicksButtonClick(); });
  for (QToolButton* b : {SpeedPickUp, SpeedPickDown, SpeedPickLeft, SpeedPickRight})
    connect(b, &QToolButton::clicked, this, [this, b] { SpeedPickUpClick(b); });
  connect(PickCodeTransparent, &QCheckBox::clicked, this, [this] { PickCodeTransparentClick(); });
  connect(PickInterpolate, &QToolButton::clicked, this, [this] { PickInterpolateClick(); });
  connect(PickUse3DPicks, &QCheckBox::clicked, this, [this] { PickUse3DPicksClick(); });
  connect(ChangePickPosition, &QCheckBox::clicked, this, [this] { ChangePickPositionClick(); });
  connect(PickViewAll, &QComboBox::activated, this, [this] { PickViewAllClick(); });
  // The follower's stop rules are read when a run starts.
  for (QCheckBox* b : {AutoStart, AutoStop, LastPickStop})
    connect(b, &QCheckBox::clicked, this, [this] {
      PhaseFollowerOptions.AutoStart = AutoStart->isChecked();
      PhaseFollowerOptions.AutoStop = AutoStop->isChecked();
      PhaseFollowerOptions.LastPickStop = LastPickStop->isChecked();
    });
  connect(PickAutoLoad, &QCheckBox::clicked, this, [](bool on) { FixedArrayPicks.PickAutoLoad = on; });
  connect(PickAutoLoadPostPosition, &QLineEdit::textEdited, this,
          [](const QString& text) { FixedArrayPicks.PickAutoLoadPostPosition = A(text); });
  connect(AllUpDown, &QCheckBox::clicked, this, [](bool on) { PickToolPanel.AllUpDown = on; });
  connect(IncreasePickCode, &QCheckBox::clicked, this, [](bool on) { FixedArrayPicks.IncreasePickCode = on; });
  connect(SpeedPickChangeValue, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [](int v) { PickToolPanel.SpeedPickChangeValue = v; });
  connect(CorrectPicks, &QComboBox::activated, this, [](int i) { PickToolPanel.CorrectPicksIndex = i; });
  // Difference picking suppresses the sorts of the shared pick routines.
  // The window may go before the hook: it is asked through a guard.
  const auto before = PickOperationHooks.DifferencePick;
  QPointer<TFixedArray3D_Form> self(this);
  PickOperationHooks.DifferencePick = [self, before] {
    return (self && self->PickModeOn() && self->DifferencePick->isChecked()) || (before && before());
  };
}

// The null test makes the answer false as long as there is no button.
bool TFixedArray3D_Form::PickModeOn() const { return SpeedPick && SpeedPick->isChecked(); }

// Collects what the fixed-array drawing needs to know from the panel. The colour comes from the
// member PickColorPanelColor, since the tool button merely displays it.
TFixedArrayPickView TFixedArray3D_Form::PickView() const {
  TFixedArrayPickView v;
  v.PickViewAll = PickViewAll->currentIndex();
  v.UseCodeColours = PickUseCodeBox->isChecked();
  v.PanelColour = PickColorPanelColor;
  return v;
}

// Copies the panel into the shared state that the pick routines read; ShowPickControls goes the
// other way. PickConvertTextToInput has to come last, because it works on the texts stored just
// before it.
void TFixedArray3D_Form::ReadPickControls() {
  PickSets.PickCode = PickCodeEdit->value();
  TPickToolPanel& p = PickToolPanel;
  p.NthPickEdit = A(NthPickEdit->text());
  p.PickDiffEdit = A(PickDiffEdit->text());
  p.PickVelEdit = A(PickVelEdit->text());
  PickConvertTextToInput();
}

void TFixedArray3D_Form::ShowPickControls() {
  {
    // Without the blocker, setValue would run PickCodeEditChange, which redraws the picks. It ends
    // with this block.
    const QSignalBlocker quiet(PickCodeEdit);
    PickCodeEdit->setValue(PickSets.PickCode);
  }
  NthPickEdit->setText(Q(platform::FormatGeneral(PickMode.PhaseFollowerNthTrace, 7)));
  PickDiffEdit->setText(Q(platform::FormatGeneral(PickMode.PhaseFollowerMaxDiff, 7)));
  PickVelEdit->setText(Q(platform::FormatGeneral(PickMode.PickVelocity, 7)));
  // The undo button follows the undo box; CheckUndoPicksClick calls this method for that purpose.
  UndoPicksButton->setEnabled(CheckUndoPicks->isChecked());
}

// Hands over this window's pick colour first, as the 2D window draws with the same PickDrawing
// state. Without a line there is nothing to draw on and it returns.
void TFixedArray3D_Form::RedrawPicks() {
  if (FixedArray.FixedArrayLineCount == 0) return;
  PickDrawing.PickColorPanel = PickColorPanelColor;
  RedrawFixedArrayPicks(Images, Controls(), PickView());
  for (TImageMouseView* v : {ProfileImage1View, TimeSliceImageView}) v->update();
}

void TFixedArray3D_Form::DrawPickOverlaysAfterReplot() {
  // PickModeInitialised is set late in SpeedPickClick, so a replot caused by the layout change
  // while the mode is being set up draws no picks yet.
  if (!PickModeOn() || PickSets.ActualPickCount <= 0 || !FixedArrayPicks.PickModeInitialised) return;
  PickDrawing.PickColorPanel = PickColorPanelColor;
  const TFixedArrayViewControls controls = Controls();
  DrawFixedArrayPickOverlays(Images, controls, PickView(), false);
  // Drawn after the picks, so that the cross lines lie on top of them.
  DrawCrossLines(Images, controls);
}

// ---------------------------------------------------------------- pick mode

void TFixedArray3D_Form::SpeedPickClick() {
  // The button has already toggled when this runs. Leaving saves the picks, closes the panel,
  // clears the picks and replots. Entering checks the line's geometry, takes over from the
  // adaptation, shows the panel and gives the follower, code and velocity their start values.
  auto& f = FixedArray;
  const bool on = SpeedPick->isChecked();
  // Both directions need these steps but at different points: after the automatic save when
  // leaving, and after the shared drawing state is set when entering.
  const auto common = [this, on] {
    PickPanel->setVisible(on);
    PickPanel->setEnabled(on);
    ViewCrossLines->setChecked(true);
    // Reset before FormResize, since the panel's appearance changes the height left for the plots.
    LastPlotAreaHeight = 0;
    PickGroupBox->setVisible(on && PickOptions->isChecked());
    FormResize(nullptr);
  };
  if (!on) {
    SetHelpContext(this, kWindowHelpContext);
    // The automatic save names the current line's file.
    PickSaveControls.PickSaveMode = 10;
    // Has to come before ClearPickSet further down, or there would be nothing left to save.
    AutoSavePicks();
    common();
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    FixedArrayPicks.PickModeInitialised = false;
    ReplotFixedArrayViews(true, true, false, true);
    return;
  }
  // The zero-geometry check and the update both look at the line shown.
  if (f.FixedArrayLineCount > 0) {
    // A copy, because the header is loaded again before the name is used for the update.
    const std::string line = Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
    const bool zero = ReceiverGeometryAllZeroOf(line);
    const std::int32_t type = Header.DataType;
    // The question comes only if the receiver geometry is zero and the data type is 1, 2, 5 or 6.
    // For other types the mode starts without asking.
    if (zero && (type == 1 || type == 2 || type == 5 || type == 6) &&
        platform::MessageDlg("traceheader receiver geometries are all 0 - automatic acutalizing based on the "
                             "fileheader coordinates??",
                             platform::TMsgDlgType::Information, platform::mbYesNo) == platform::mrYes) {
      LoadFileHeaderOfSlot(kCurrentLineWindow);
      Header.FourthParameterFileName = Header.ParameterFileName;
      bool failed = false;
      ApplyTraceHeaderOperation(line, "fileheader", failed);
    }
    // Loaded whatever the answer was, since the check and the update may have left other values in
    // Header.
    LoadFileHeaderOfSlot(kCurrentLineWindow);
  }
  SetHelpContext(this, kPickHelpContext);
  SwitchAdaptationOff();
  // The shared pick routines draw in this window's colour; the 2D window
  // takes the layer-show colour state and leaves its own 3D picks.
  PickDrawing.PickColorPanel = PickColorPanelColor;
  PlotWindowState.PickUse3DPicks = false;
  if (Windows.DataAnalysis) {
    if (auto* box = Windows.DataAnalysis->findChild<QCheckBox*>("PickUseLayerShowColorsBox")) {
      // Blocked so that the 2D window does not react to a tick that is merely copied to it.
      const QSignalBlocker quiet(box);
      box->setChecked(PickUseLayerShowColorsBox->isChecked());
    }
    if (Windows.DataAnalysis->PickUse3DPicks) {
      const QSignalBlocker quiet(Windows.DataAnalysis->PickUse3DPicks);
      Windows.DataAnalysis->PickUse3DPicks->setChecked(false);
    }
  }
  common();
  WorkingInfo->setText("");
  // Each entry into the mode starts from these values: the plot velocity, code 0, every trace and
  // a largest difference of 5. They are written to the shared state first, and ShowPickControls
  // then brings them into the fields.
  PickMode.PickVelocity = Settings.PlotVelocity;
  PickSets.PickCode = 0;
  PickMode.PhaseFollowerNthTrace = 1;
  PickMode.PhaseFollowerMaxDiff = 5;
  // The flags and the button are reset together. PhaseFollowerActiveEnabled is what a running
  // follower watches, the button is what the user sees.
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = false;
  PhaseFollowerActive->setEnabled(false);
  PhaseFollowerActive->setChecked(false);
  FixedArrayPicks.PickModeInitialised = true;
  for (QCheckBox* b : {AutoStop, AutoStart, LastPickStop}) b->setEnabled(PhaseFollower->isChecked());
  // setChecked does not run PickUseCodeBoxClick, so the copies in PickMode and the state of
  // ChangePickCode are set by hand below.
  PickUseCodeBox->setChecked(Settings.PickUseCode);
  PickUseLayerShowColorsBox->setChecked(Settings.PickUseLayerShowColors);
  PickMode.PickUseCodeBox = Settings.PickUseCode;
  PickMode.PickUseLayerShowColorsBox = Settings.PickUseLayerShowColors;
  ChangePickCode->setEnabled(PickUseCodeBox->isChecked());
  ShowPickControls();
  // PickMouseMove takes the trace and sample from the cursor read-out, so the read-out is switched
  // on together with the mode.
  ShowAmplitudes->setChecked(true);
  ShowAmplitudesClick();
  CopyImageToImage(Images.TimeSliceImageWork, Images.TimeSliceImagePick, SRCCOPY);
}

// First lifts the limits that difference picking and the follower put on other buttons, then
// applies those of the new kind. The chosen kind is passed to the shared gesture and drawing state
// at the end.
void TFixedArray3D_Form::ManualPickClick(QRadioButton* sender) {
  RemoveDoublePicksButton->setEnabled(true);
  RemoveButton->setEnabled(true);
  for (QCheckBox* b : {AutoStop, AutoStart, LastPickStop}) b->setEnabled(false);
  if (sender == DifferencePick) {
    if (platform::MessageDlg("you want to perform a difference picking? - all picks will be reset and no sorting "
                             "will be done",
                             platform::TMsgDlgType::Warning, platform::mbYesNo) == platform::mrYes) {
      // The user has just agreed to the reset in the question above, so the question in
      // ResetPickClick is muted for this one call and the setting is put back.
      const bool confirm = ConfirmPickReset;
      ConfirmPickReset = false;
      ResetPickClick();
      ConfirmPickReset = confirm;
      DifferencePick->setChecked(true);
      RemoveButton->setChecked(false);
      // A difference consists of a reference pick and an investigation pick that follow each
      // other, so removal is not offered for this kind.
      RemoveButton->setEnabled(false);
      // Qt ignores setChecked(false) on the checked button of an exclusive group, so its state is
      // asked again. Checking SetButton is what really releases it; a chosen "change" is left
      // alone.
      if (RemoveButton->isChecked() || !ChangeButton->isChecked()) SetButton->setChecked(true);
      // The control button sorts the picks by trace, which would break the order that difference
      // picking depends on.
      RemoveDoublePicksButton->setEnabled(false);
      WorkingInfo->setText("pick first the reference pick and then the investigation pick");
    } else {
      // The picks and the kind before stay.
      (PickKindBefore ? PickKindBefore : ManualPick)->setChecked(true);
    }
  } else if (sender == ContinuousPick) {
    // Brings the existing picks into trace order before the drags add to them.
    SortPicksByTraceNumber(false, PickSets.ActualPickCount, PickSets.ActualPicks);
  } else if (sender == PhaseFollower) {
    WorkingInfo->setText("mark the wanted phase by the left mouse key - stop phase follower using escape key");
    for (QCheckBox* b : {AutoStop, AutoStart, LastPickStop}) b->setEnabled(true);
  }
  // Read from the buttons and not from the sender, because a declined difference picking has by
  // now gone back to the kind before.
  PickGestures.Kind = ManualPick->isChecked()       ? TPickKind::Manual
                      : ContinuousPick->isChecked() ? TPickKind::Continuous
                      : PhaseFollower->isChecked()  ? TPickKind::PhaseFollower
                                                    : TPickKind::Difference;
  PickDrawing.DifferencePick = DifferencePick->isChecked();
  // Noted after a possible fallback, so it holds the kind really in force, which is the one to
  // return to if the next question is declined.
  for (QRadioButton* b : {ManualPick, ContinuousPick, PhaseFollower, DifferencePick})
    if (b->isChecked()) PickKindBefore = b;
  // A new kind ends what the follower was doing, so the flags and the button go back together.
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = false;
  PhaseFollowerActive->setEnabled(false);
  PhaseFollowerActive->setChecked(false);
}

// Also called from code, for instance when the follower turns "set" into "change". Whatever the
// order of the loop, checking the sender releases the other two, as they are in one exclusive
// group.
void TFixedArray3D_Form::SetButtonClick(QRadioButton* sender) {
  for (QRadioButton* b : {SetButton, RemoveButton, ChangeButton}) b->setChecked(b == sender);
}

// A declined question changes nothing. Otherwise the picks are cleared, the follower is marked
// inactive, the image comes back from its work copy and the action returns to "set", so that the
// next click begins a new set.
void TFixedArray3D_Form::ResetPickClick() {
  if (ConfirmPickReset && !platform::AskYesNo("you want to reset all picks ?")) return;
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = false;
  PhaseFollowerActive->setEnabled(false);
  PhaseFollowerActive->setChecked(false);
  CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
  ProfileImage1View->update();
  SetButtonClick(SetButton);
  SpeedButton6Click();
  if (AutoPick->isChecked() && AutoPickForm) AutoPickForm->raise();
}

// The chosen files are left in PickDialogFiles. The list is emptied first, so a cancelled dialog
// does not leave the files of an earlier one, and the answer is true only with at least one file.
bool TFixedArray3D_Form::RunPickOpenDialog() {
  PickDialogFiles.clear();
  const std::int32_t f = PickDialogFilterIndex;
  // The folder follows the filter used last: filters 2 to 6 open in the project's ASCII folder,
  // the others in LINEDATA.
  PickDialogFolder = platform::JoinPath(Settings.ProjectDirectory, f >= 2 && f <= 6 ? "ASCII" : "LINEDATA");
  const int result = platform::Dialogs::RunModal("FixedArrayPickOpenDialog", [this] {
    QFileDialog dialog(this, "pick files", platform::PathToQString(PickDialogFolder));
    const QStringList filters = platform::FileDialogNameFilters(kPickFileFilter);
    dialog.setNameFilters(filters);
    // The filter index counts from 1 and Qt's list from 0, so index 3 selects filters[2]. An index
    // outside the list leaves the dialog's own choice.
    if (PickDialogFilterIndex >= 1 && PickDialogFilterIndex <= filters.size())
      dialog.selectNameFilter(filters[PickDialogFilterIndex - 1]);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    // indexOf counts from 0, or gives -1 for a filter it does not find. After adding one that
    // becomes 0, which the range test above skips next time.
    PickDialogFilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    for (const QString& file : dialog.selectedFiles()) PickDialogFiles.push_back(platform::QStringToPath(file));
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !PickDialogFiles.empty();
}

void TFixedArray3D_Form::LoadPickClick() {
  if (!RunPickOpenDialog()) return;
  PickMode.PickUseCodeBox = PickUseCodeBox->isChecked();
  PickMode.PickUseLayerShowColorsBox = PickUseLayerShowColorsBox->isChecked();
  PickDrawing.PickColorPanel = PickColorPanelColor;
  // Passed to the reader, which may put another colour into PickDrawing. The member must take it
  // over before RedrawPicks runs, because RedrawPicks writes the member back into PickDrawing and
  // would undo the change.
  const auto redraw = [this] {
    PickColorPanelColor = PickDrawing.PickColorPanel;
    RedrawPicks();
  };
  ReadActualPickFiles(PickDialogFiles, PickKindOfFilterIndex(PickDialogFilterIndex), false, redraw);
  // Taken over once more after the reading, so that the member and the button agree with the
  // shared colour even if the callback did not run.
  PickColorPanelColor = PickDrawing.PickColorPanel;
  platform::SetFontColor(PickColorPanel, PickColorPanelColor);
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = false;
  PhaseFollowerActive->setEnabled(false);
  PhaseFollowerActive->setChecked(false);
  ShowPickControls();
}

// The button is a toggle and each click first empties the secondary picks. Releasing it ends
// there; pressing it goes on to ask for files.
void TFixedArray3D_Form::LoadSecPicksClick() {
  ClearPickSet(PickSets.SecondaryPicks, PickSets.SecondaryPickCount);
  if (!LoadSecPicks->isChecked()) return;
  if (!RunPickOpenDialog()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ReadSecondaryPickFiles(PickDialogFiles, PickKindOfFilterIndex(PickDialogFilterIndex), false);
  QApplication::restoreOverrideCursor();
  SpeedButton10Click();
}

void TFixedArray3D_Form::SavePickClick() {
  // The colour travels in the header of the pick set, so it has to be stored before the saving
  // starts.
  PickSets.ActualPicks.LineGraphHeader.PickColor = static_cast<std::int32_t>(PickColorPanelColor);
  PickSaveControls.PickSaveMode = 10;
  PickSaveControls.PickUse3DPicks = PickUse3DPicks->isChecked();
  // The save form is not made here; without one the click just leaves the save options set.
  if (!Windows.PickSave) return;
  if (PickUse3DPicks->isChecked()) {
    // With 3D picks the shot and receiver check is switched off both in the shared options and on
    // the form, so that the two agree.
    PickSaveControls.CheckForShotReceiversPositions = false;
    Windows.PickSave->CheckForShotReceiversPositions->setChecked(false);
  }
  // show does not wait for the user, so whatever the form needs has to be in the shared state by
  // now.
  Windows.PickSave->show();
  Windows.PickSave->raise();
}

// ---------------------------------------------------------------- codes and colours

void TFixedArray3D_Form::PickUseCodeBoxClick() {
  // The tick is kept in Settings, from where SpeedPickClick restores it, and in PickMode for the
  // shared pick routines.
  Settings.PickUseCode = PickMode.PickUseCodeBox = PickUseCodeBox->isChecked();
  ChangePickCode->setEnabled(PickUseCodeBox->isChecked());
  PickMode.ChangePickCodeEnabled = PickUseCodeBox->isChecked();
  PickCodeEditChange();
  // When both boxes are ticked the codes have colours of their own in the layer table, so the
  // single colour for other codes is disabled.
  NotActivePickColorPanel->setEnabled(!(PickUseLayerShowColorsBox->isChecked() && PickUseCodeBox->isChecked()));
}

// Common end of the code field and both colour boxes: the code and the two ticks decide the panel
// colour, which goes to the button and the drawing. The picks are redrawn only in pick mode, as
// the field can change outside it.
void TFixedArray3D_Form::PickCodeEditChange() {
  PickSets.PickCode = PickCodeEdit->value();
  PickColorPanelColor = FixedArrayPickColour(PickSets.PickCode, PickUseCodeBox->isChecked(),
                                             PickUseLayerShowColorsBox->isChecked());
  platform::SetFontColor(PickColorPanel, PickColorPanelColor);
  PickDrawing.UseLayerShowColors = PickUseLayerShowColorsBox->isChecked();
  if (PickModeOn()) RedrawPicks();
}

void TFixedArray3D_Form::PickUseLayerShowColorsBoxClick() {
  Settings.PickUseLayerShowColors = PickMode.PickUseLayerShowColorsBox = PickUseLayerShowColorsBox->isChecked();
  PickCodeEditChange();
  NotActivePickColorPanel->setEnabled(!(PickUseLayerShowColorsBox->isChecked() && PickUseCodeBox->isChecked()));
  if (Windows.DataAnalysis)
    if (auto* box = Windows.DataAnalysis->findChild<QCheckBox*>("PickUseLayerShowColorsBox")) {
      // The tick is mirrored in the 2D window with its signals blocked, so that the two windows do
      // not answer each other.
      const QSignalBlocker quiet(box);
      box->setChecked(PickUseLayerShowColorsBox->isChecked());
    }
}

// The boxes decide where the colour is kept. With code and layer colours it goes into the layer
// table, without codes into Settings, and with codes alone it stays in this window's panel colour
// and the shared drawing state.
void TFixedArray3D_Form::PickColorPanelClick() {
  std::uint32_t color = PickColorPanelColor;
  if (!platform::RunColorDialog(this, color)) return;
  if (PickUseLayerShowColorsBox->isChecked() && PickUseCodeBox->isChecked()) {
    // The table entries repeat every 100 codes: code 3 and code 103 both give entry 2. Code 100
    // leaves 0, and a negative code leaves 0 or less, so these use entry 99, as does code 0.
    std::int32_t k = PickCodeEdit->value() % 100;
    if (k < 1) k = 100;
    LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k - 1)] = color;
  } else if (!PickUseCodeBox->isChecked()) {
    Settings.PicksColor = color;
    // The global settings window shows the same colour, so its button is updated if that window
    // exists.
    if (Windows.GlobalSettingsForm) platform::SetFontColor(Windows.GlobalSettingsForm->PickColorPanel, color);
  }
  PickColorPanelColor = color;
  PickDrawing.PickColorPanel = color;
  platform::SetFontColor(PickColorPanel, color);
  RedrawPicks();
}

// Sets the flag without a redraw of its own; the picture changes with a later drawing of the
// picks.
void TFixedArray3D_Form::PickCodeTransparentClick() { PickDrawing.PickCodeTransparent = PickCodeTransparent->isChecked(); }

void TFixedArray3D_Form::ChangePickPositionClick() {
  // The shared gestures and the 2D window's box both take over the tick, the box with its signals
  // blocked.
  PickGestures.ChangePickPosition = ChangePickPosition->isChecked();
  if (Windows.DataAnalysis)
    if (auto* box = Windows.DataAnalysis->findChild<QCheckBox*>("ChangePickPosition")) {
      const QSignalBlocker quiet(box);
      box->setChecked(ChangePickPosition->isChecked());
    }
}

// ---------------------------------------------------------------- tools

void TFixedArray3D_Form::AutoPickClick() {
  if (AutoPick->isChecked()) {
    // Made at the first tick and kept for later ones. Other methods test AutoPickForm because it
    // may not have been made yet.
    if (!AutoPickForm) AutoPickForm = new TAutoPickForm(this);
    AutoPickForm->show();
    AutoPickForm->FormShow(true);
    return;
  }
  if (AutoPickForm) AutoPickForm->close();
}

void TFixedArray3D_Form::PickOptionsClick() {
  PickGroupBox->setVisible(PickOptions->isChecked());
  // The additional options change the height of the panel, so the plot height is reset before the
  // layout runs again.
  LastPlotAreaHeight = 0;
  FormResize(nullptr);
}

// Stops the follower from outside its loop. The run sees the cleared flag through the pointer in
// its run record, and clearing AutoScrollForward keeps ContinuePhaseFollowerAfterScroll from
// resuming it. The right mouse button in PickMouseDown comes here as well.
void TFixedArray3D_Form::PhaseFollowerActiveClick() {
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = false;
  PhaseFollowerActive->setEnabled(false);
  PhaseFollowerActive->setChecked(false);
  FixedArray.AutoScrollForward = false;
}

void TFixedArray3D_Form::CheckUndoPicksClick() {
  PickToolPanel.CheckUndoPicks = CheckUndoPicks->isChecked();
  ShowPickControls();
}

// Counterpart of TakeUndoPicks, which PickMouseDown calls before a press changes anything.
void TFixedArray3D_Form::UndoPicksButtonClick() {
  RestoreUndoPicks();
  SpeedButton6Click();
}

void TFixedArray3D_Form::SortPicksButtonClick() {
  if (Settings.PickUseCode)
    SortPicksByCode(false, PickSets.ActualPickCount, PickSets.ActualPicks);
  else
    SortPicksByTraceNumber(true, PickSets.ActualPickCount, PickSets.ActualPicks);
}

void TFixedArray3D_Form::XFlipPicksClick() {
  if (FixedArray.FixedArrayLineCount == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The flip uses the profile range and the trace count, which must be those of the current line.
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  FlipPicksInX(PickSets.ActualPickCount, PickSets.ActualPicks, ProfileRange.ProfileStart, ProfileRange.ProfileEnd,
               Header.TraceCount);
  RedrawPicks();
  QApplication::restoreOverrideCursor();
}

void TFixedArray3D_Form::PickVelEditChange() {
  // A text that is no number leaves the velocity as it was.
  const std::string text = A(PickVelEdit->text());
  if (text.empty() || text == "-") return;
  // Parsed into a local variable, so a failed conversion cannot touch the velocity in use.
  float v = 0;
  try {
    TextToSingle(text, v);
  } catch (const EConvertError&) {
    return;
  }
  PickMode.PickVelocity = v;
}

void TFixedArray3D_Form::PickCorrectButtonClick() {
  if (FixedArray.FixedArrayLineCount == 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Read first because the largest difference passed to the correction comes from the panel's
  // "diff" field.
  ReadPickControls();
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  CorrectActualPicks(Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)], CorrectPicks->currentIndex(),
                     PickMode.PhaseFollowerMaxDiff, 1);
  RedrawPicks();
  QApplication::restoreOverrideCursor();
}

// The sort puts the picks of one trace side by side before the double ones are looked for.
// ManualPickClick disables this button for difference picking, where the order has to stay.
void TFixedArray3D_Form::RemoveDoublePicksButtonClick() {
  SortPicksByTraceNumber(false, PickSets.ActualPickCount, PickSets.ActualPicks);
  RemoveDoublePicks(PickSets.ActualPickCount, PickSets.ActualPicks, false, 0, PickSets.PickCode);
  RedrawPicks();
}

// One handler for four arrows, with the sender giving the direction. The step, the "all" tick and
// the code are read from the controls at each press, and the picks are redrawn only if
// NudgeActualPicks answers true.
void TFixedArray3D_Form::SpeedPickUpClick(QToolButton* sender) {
  if (FixedArray.FixedArrayLineCount == 0) return;
  PickToolPanel.AllUpDown = AllUpDown->isChecked();
  PickToolPanel.SpeedPickChangeValue = SpeedPickChangeValue->value();
  PickSets.PickCode = PickCodeEdit->value();
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  const TPickArrow arrow = sender == SpeedPickUp     ? TPickArrow::Up
                           : sender == SpeedPickDown ? TPickArrow::Down
                           : sender == SpeedPickLeft ? TPickArrow::Left
                                                     : TPickArrow::Right;
  if (NudgeActualPicks(arrow)) RedrawPicks();
}

// Also reached by a right click in manual mode. It needs a line and at least one pick, and reads
// the panel first because the "n" field applies to the interpolation.
void TFixedArray3D_Form::PickInterpolateClick() {
  if (FixedArray.FixedArrayLineCount == 0 || PickSets.ActualPickCount < 1) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ReadPickControls();
  PickToolPanel.AllUpDown = AllUpDown->isChecked();
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  InterpolateActualPicks(Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)],
                         NumberOfProfiles->value());
  RedrawPicks();
  QApplication::restoreOverrideCursor();
}

void TFixedArray3D_Form::PickUse3DPicksClick() {
  PickViewAll->setEnabled(PickUse3DPicks->isChecked());
  FixedArrayPicks.UsePicks3D = PickUse3DPicks->isChecked();
  CopyImageToImage(Images.TimeSliceImage, Images.TimeSliceImagePick, SRCCOPY);
}

void TFixedArray3D_Form::PickViewAllClick() { ReplotFixedArrayViews(true, true, true, true); }

// Lines count from 1. A number outside the loaded lines is ignored, as is any call outside pick
// mode or with the automatic load off.
void TFixedArray3D_Form::AutoLoadPicksOfLine(std::int32_t line) {
  if (!PickModeOn() || !FixedArrayPicks.PickAutoLoad) return;
  const auto& f = FixedArray;
  if (line < 1 || line > f.FixedArrayLineCount) return;
  AutoLoadFixedArrayLinePicks(f.FixedArrayLineFiles[static_cast<std::size_t>(line)],
                              FixedArrayPicks.PickAutoLoadPostPosition);
}

// ---------------------------------------------------------------- the mouse

bool TFixedArray3D_Form::PickMouseDown(int window, Qt::MouseButton button, int x, int y) {
  // Answers true when picking has used the press and false when other mouse handling may have it.
  // A right press acts according to the pick kind. A left press is converted to distance and time,
  // checked against the shown range, and then starts the follower or edits one pick.
  auto& f = FixedArray;
  if (!PickModeOn()) return false;
  // Taken before the button is looked at, so the undo state is the one before this press, whatever
  // the press does.
  TakeUndoPicks();
  // While the cross lines are shown a right press skips this block and is handed back with false
  // by the test further down.
  if (button == Qt::RightButton && !ViewCrossLines->isChecked()) {
    if (AutoPick->isChecked() && AutoPickForm) {
      // A right press during the drag of the search region tilts the search line; without a drag
      // it just brings the dialog to the front.
      if (f.AdaptationDragActive) TiltAutoPickRegion(window, x, y);
      else AutoPickForm->raise();
    } else if (ContinuousPick->isChecked()) {
      // Switches "set" to "change", and either of the other two actions to "set".
      SetButtonClick(SetButton->isChecked() ? ChangeButton : SetButton);
    } else if (ManualPick->isChecked()) {
      PickInterpolateClick();
    } else if (PhaseFollower->isChecked() && FixedArrayPicks.PhaseFollowerActiveEnabled) {
      // The request breaks off the work in progress; the call after it releases the flags, the
      // button and the autoscroll.
      ProcessingStatus.CancelRequested = true;
      PhaseFollowerActiveClick();
    }
    return true;
  }
  // In these cases the press begins a zoom or a search region, so it is left to that drag.
  const bool dragArmed = f.ManualZoomActive || (AutoPick->isChecked() && window != kTimeSliceWindow);
  if (button != Qt::LeftButton || dragArmed || (window != kCurrentLineWindow && window != kSecondLineWindow))
    return false;
  ReadPickControls();
  double time = 0;
  TFixedArrayReadoutOptions lookup;
  // The lookup brings the cursor's trace and sample numbers up to this press; they are used below.
  lookup.TraceLookup = true;
  lookup.ShowAmplitudes = true;
  const TFixedArrayPixelData at = FixedArrayPixelToData(x, y, window, time, lookup);
  const auto& d = DisplayWindows;
  const auto w = static_cast<std::size_t>(window);
  // With a reduction velocity in an unrotated display the time is not held against the window's
  // range, so it passes unchecked.
  const bool timeOk = (PlotSettings.UseReductionVelocity && !PlotSettings.Rotate90Degree) ||
                      (time >= d.WindowTimeStart[w] && time <= d.WindowTimeEnd[w]);
  // A press beyond the last distance or outside the time range is used up without a pick.
  if (at.Distance > d.WindowDistanceEnd[w] || !timeOk) return true;
  if (PhaseFollower->isChecked()) {
    StartPhaseFollower(at.Distance, time, f.CursorTraceNumber, f.CursorSampleNumber);
    return true;
  }
  if (window == kSecondLineWindow && ContinuousPick->isChecked()) {
    // The drag sets picks through the current line's traces: the second
    // line must share its trace spacing and start.
    LoadFileHeaderOfSlot(kSecondLineWindow);
    const double secondIncrement = Header.TraceIncrement;
    LoadFileHeaderOfSlot(kCurrentLineWindow);
    // The start positions belong to the lines' own numbers, so the indices of the two shown lines
    // are needed and not the window numbers.
    const double startDiff = f.FixedArrayLineStartPositions[static_cast<std::size_t>(f.SecondLineIndex)] -
                             f.FixedArrayLineStartPositions[static_cast<std::size_t>(f.CurrentLineIndex)];
    // Compared with a tolerance because the values are floating point. Equal spacings and starts
    // of 0 and 0 pass; a second line starting at 0.5 is refused.
    if (std::fabs(secondIncrement - Header.TraceIncrement) > 1e-6 || std::fabs(startDiff) > 1e-6) {
      platform::ShowError("continuous picking within secondary file only allowed if traceincrement and "
                          "profilestart equal the parameters of the primary file");
      return true;
    }
  }
  if (ManualPick->isChecked() && FixedArrayPicks.IncreasePickCode && SetButton->isChecked()) {
    // Raised before the pick is set, so with code 0 in the field the first click stores code 1.
    // Setting the field also runs PickCodeEditChange, which gives the new code its colour.
    PickCodeEdit->setValue(PickCodeEdit->value() + 1);
    PickSets.PickCode = PickCodeEdit->value();
  }
  // The pick is set on the current line: its header and trace.
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  TPickAtMouse pick;
  pick.Distance = at.Distance;
  pick.Time = time;
  pick.Amplitude = at.Amplitude;
  pick.Trace = f.CursorTraceNumber;
  const std::string file = Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
  double distance = 0;
  float amplitude = 0;
  // Sample 1 will do, since the read is for the trace header; the amplitude was found by the
  // lookup above. If the read fails, the pick goes on without that header.
  if (ReadTraceSampleAndDistance(file, std::max(1, f.CursorTraceNumber), 1, distance, amplitude))
    pick.TraceHeader = TraceIo.TraceHeader();
  EditPickOnCurrentLine(pick, file, ContinuousPick->isChecked(), false);
  // The order matters: draw the picks, copy the image into the work copy, then add the cross lines
  // to the display. That way the work copy has the picks but no cross lines.
  if (PickUse3DPicks->isChecked() || ViewCrossLines->isChecked()) {
    RedrawPicks();
    CopyImageToImage(Images.ProfileImage1, Images.ProfileImage1Work, SRCCOPY);
    DrawCrossLines(Images, Controls());
  }
  // From here PickMouseMove sets further picks until PickMouseUp clears the flag.
  if (ContinuousPick->isChecked()) FixedArrayPicks.PickDragActive = true;
  ProfileImage1View->update();
  return true;
}

// One pick edit on the current line through the shared routine: the request the panel sets.
void TFixedArray3D_Form::EditPickOnCurrentLine(const TPickAtMouse& pick, const std::string& file,
                                               bool continuous, bool dragging) {
  // Click and drag both come through here, so the panel's settings reach the shared edit routine
  // in one way. The caller must have loaded the current line's header and passes its file name.
  TPickEditRequest q;
  // "Remove" is what remains when neither of the other two buttons is checked.
  q.Action = SetButton->isChecked()    ? TPickEditAction::Set
             : ChangeButton->isChecked() ? TPickEditAction::Change
                                         : TPickEditAction::Remove;
  q.ContinuousMode = continuous;
  q.Dragging = dragging;
  q.RemoveDoublePicksAuto = PickGestures.RemoveDoublePicksAuto;
  q.ChangePickPosition = ChangePickPosition->isChecked();
  q.UseCode = Settings.PickUseCode;
  q.Code = PickSets.PickCode;
  q.Velocity = PickMode.PickVelocity;
  // The shared routine gets the addresses of this viewer's images and can draw the edit on them
  // directly.
  q.Display = &Images.ProfileImage1;
  q.Work = &Images.ProfileImage1Work;
  q.Window = kCurrentLineWindow;
  q.DataFileName = file;
  q.LineTag = NumberOfProfiles->value();
  PickDrawing.PickColorPanel = PickColorPanelColor;
  SetFixedArrayAxisMargins();
  EditPickAtMouse(pick, q, PickSets.ActualPickCount, PickSets.ActualPicks);
}

// Works from the cursor position kept in FixedArray and does no pixel conversion of its own. Moves
// outside a continuous pick drag or over another window are ignored.
void TFixedArray3D_Form::PickMouseMove(int window) {
  auto& f = FixedArray;
  if (!PickModeOn() || !ContinuousPick->isChecked() || !FixedArrayPicks.PickDragActive) return;
  if (window != kCurrentLineWindow && window != kSecondLineWindow) return;
  // With a delay of 4 the moves 4, 8 and 12 set a pick and those between are skipped. A delay of 0
  // or 1 lets each move through, and testing it first avoids a division by 0.
  if (Settings.PlotDelay > 1 && MouseMoveCounter % Settings.PlotDelay != 0) return;
  ReadPickControls();
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  TPickAtMouse pick;
  pick.Distance = f.CursorDistance;
  pick.Time = f.CursorTime;
  pick.Trace = f.CursorTraceNumber;
  const std::string file = Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
  double distance = 0;
  float amplitude = 0;
  // Unlike the press, a move has no lookup of its own, so the amplitude is read here at the
  // cursor's sample together with the trace header. Both numbers are held at 1 or more.
  if (ReadTraceSampleAndDistance(file, std::max(1, f.CursorTraceNumber), std::max(1, f.CursorSampleNumber),
                                 distance, amplitude)) {
    pick.TraceHeader = TraceIo.TraceHeader();
    pick.Amplitude = amplitude;
  }
  EditPickOnCurrentLine(pick, file, true, true);
  if (PickUse3DPicks->isChecked() || ViewCrossLines->isChecked()) {
    RedrawPicks();
    CopyImageToImage(Images.ProfileImage1, Images.ProfileImage1Work, SRCCOPY);
  }
}

// Answers true only if it ended a pick drag, so other releases go on to the rest of the mouse
// handling.
bool TFixedArray3D_Form::PickMouseUp() {
  if (!PickModeOn() || !FixedArrayPicks.PickDragActive) return false;
  FixedArrayPicks.PickDragActive = false;
  // After changes the view is refreshed once, at the end of the drag.
  if (ChangeButton->isChecked()) SpeedButton6Click();
  return true;
}

// Answers true when it has taken the press as the start of a search region. The time slice and an
// active zoom are left to other handling.
bool TFixedArray3D_Form::AutoPickRegionStart(int window, int x, int y) {
  auto& f = FixedArray;
  if (!AutoPick->isChecked() || f.ManualZoomActive || window == kTimeSliceWindow) return false;
  StartDragAt(window, x, y);
  // A new region starts untilted, and the dialog's field is brought in line if the dialog exists.
  AutoPickParameters.Slope = 0;
  if (AutoPickForm)
    if (auto* slope = AutoPickForm->findChild<QLineEdit*>("SlopeEdit")) slope->setText("0");
  return true;
}

// A right press during the region's drag: the search line's slope from the
// drag start to the cursor (degrees, the time axis down), shown in the dialog.
void TFixedArray3D_Form::TiltAutoPickRegion(int window, int x, int y) {
  const auto& f = FixedArray;
  double time = 0;
  const TFixedArrayPixelData at = FixedArrayPixelToData(x, y, window, time, TFixedArrayReadoutOptions{});
  const double dx = at.Distance - f.MouseDataX;
  // A drag without a distance has no slope and would divide by 0, so the slope stays as it was.
  if (dx == 0) return;
  // A drag from distance 10 and time 20 to distance 14 and time 24 gives atan(4 / 4), which is 45
  // degrees. Ending at time 16 instead gives -45.
  AutoPickParameters.Slope = static_cast<float>(std::atan((time - f.MouseDataY) / dx) * 180.0 / std::numbers::pi);
  if (auto* slope = AutoPickForm->findChild<QLineEdit*>("SlopeEdit"))
    slope->setText(QString::number(AutoPickParameters.Slope, 'f', 2));
}

void TFixedArray3D_Form::AutoPickRegionEnd(int x, int y) {
  auto& f = FixedArray;
  double time = 0;
  const TFixedArrayPixelData end = FixedArrayPixelToData(x, y, kCurrentLineWindow, time, TFixedArrayReadoutOptions{});
  TAutoPickParameterRecord& p = AutoPickParameters;
  // Taking the smaller and the larger value lets the region be dragged in any direction: from 30
  // back to 10 gives a start of 10 and an end of 30.
  p.SearchStartDistance = static_cast<float>(std::min(f.MouseDataX, end.Distance));
  p.SearchEndDistance = static_cast<float>(std::max(f.MouseDataX, end.Distance));
  p.SearchStartTime = static_cast<float>(std::min(f.MouseDataY, time));
  p.SearchEndTime = static_cast<float>(std::max(f.MouseDataY, time));
  if (AutoPickForm) {
    AutoPickForm->AutoPickEnableOrDisableOptions(1);
    AutoPickForm->raise();
  }
  SetFixedArrayAxisMargins();
  std::vector<TPoint> corners;
  for (int corner = 1; corner <= 5; ++corner) {
    double distance = 0, at = 0;
    // The fifth step asks for corner 1 again, which closes the outline.
    GetAutoPickStartLine(p, corner == 5 ? 1 : corner, distance, at);
    TPoint pixel;
    // The pixel conversion takes the time before the distance, the other way round from the call
    // above.
    FixedArrayDataToPixel(kCurrentLineWindow, at, distance, pixel.x, pixel.y);
    corners.push_back(pixel);
  }
  // The outline goes onto a fresh copy of the work image, so that of an earlier region disappears.
  CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
  TCanvas& c = Images.ProfileImage1.Canvas();
  c.Pen.Color = clRed;
  c.Pen.Mode = TPenMode::Copy;
  c.Pen.Width = 1;
  c.Polyline(corners);
  // The canvas keeps its pen, so black is put back for whatever is drawn on it next.
  c.Pen.Color = clBlack;
}

// ---------------------------------------------------------------- the phase follower

void TFixedArray3D_Form::StartPhaseFollower(double distance, double time, std::int32_t trace,
                                            std::int32_t sample) {
  // The follower and the scrolling can let events through, and a press arriving then must not
  // start a second run inside the first.
  if (FollowerSession) return;
  auto& f = FixedArray;
  QPointer<TFixedArray3D_Form> alive(this);
  // Set before the events are processed, so that a request to close which arrives there is put off
  // by done.
  FollowerSession = true;
  QCoreApplication::processEvents();
  // Processing events can destroy this form. From that point no member may be touched, so the
  // guard is asked first.
  if (!alive) return;
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = true;
  PhaseFollowerActive->setEnabled(true);
  PhaseFollowerActive->setChecked(true);
  // Takes the cross lines off, so the follower draws on the plain image.
  if (ViewCrossLines->isChecked()) CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
  PhaseFollowerOptions.AutoStart = AutoStart->isChecked();
  PhaseFollowerOptions.AutoStop = AutoStop->isChecked();
  PhaseFollowerOptions.LastPickStop = LastPickStop->isChecked();
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  SetFixedArrayAxisMargins();
  TPhaseFollowerRun run;
  run.DataFileName = Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
  run.Distance = distance;
  run.Time = time;
  run.Trace = trace;
  run.Sample = sample;
  run.EveryNth = PickMode.PhaseFollowerNthTrace;
  run.MaxDiff = PickMode.PhaseFollowerMaxDiff;
  run.Action = SetButton->isChecked()      ? TPickEditAction::Set
               : ChangeButton->isChecked() ? TPickEditAction::Change
                                           : TPickEditAction::Remove;
  run.DelayEvery = Settings.PlotDelay;
  run.StartedByMouse = true;
  run.Window = kCurrentLineWindow;
  run.Display = &Images.ProfileImage1;
  run.Work = &Images.ProfileImage1Work;
  // A pointer and not a copy: releasing the "active" button while the follower runs is thus seen
  // by the run itself.
  run.ActiveEnabled = &FixedArrayPicks.PhaseFollowerActiveEnabled;
  run.LineTag = NumberOfProfiles->value();
  PickDrawing.PickColorPanel = PickColorPanelColor;
  // The record carries the request in and the result out. Its trace, sample and end flags are read
  // afterwards.
  FollowPhase(run);
  // ContinuePhaseFollowerAfterScroll picks up from this copy.
  LastFollowerRun = run;
  f.MouseDataX = distance;
  f.MouseDataY = time;
  // These two fields receive the trace and sample where the run ended, not a pixel position.
  f.MouseDownX = run.Trace;
  f.MouseDownY = run.Sample;
  // Further runs change the picks this one set.
  if (SetButton->isChecked() && run.FirstPickSet && run.Action == TPickEditAction::Set) SetButtonClick(ChangeButton);
  if (PickUse3DPicks->isChecked() || ViewCrossLines->isChecked()) {
    RedrawPicks();
    CopyImageToImage(Images.ProfileImage1, Images.ProfileImage1Work, SRCCOPY);
  }
  ProfileImage1View->update();
  if (FollowerGoesOn(run)) {
    // The scroll loop runs inside this call, with ContinuePhaseFollowerAfterScroll carrying the
    // follower along. The form may be gone when it returns, hence the guard before anything else.
    SpeedButton1Click(1);
    if (!alive) return;
    ProcessingStatus.CancelRequested = false;
  }
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = false;
  PhaseFollowerActive->setEnabled(false);
  PhaseFollowerActive->setChecked(false);
  f.AutoScrollForward = false;
  if (ChangeButton->isChecked()) SpeedButton6Click();
  // The request flag is shared, so one left standing could break off the next piece of work.
  ProcessingStatus.CancelRequested = false;
  // Cleared last: until here a new run is refused and done keeps postponing the close.
  FollowerSession = false;
}

// Carries the follower on in the newly shown part of the line. True means the autoscroll may take
// another step; false means there is no follower to carry on or that it has just ended.
bool TFixedArray3D_Form::ContinuePhaseFollowerAfterScroll() {
  auto& f = FixedArray;
  if (!PickModeOn() || !PhaseFollower->isChecked() || !FixedArrayPicks.PhaseFollowerActiveEnabled ||
      !f.AutoScrollForward || PhaseFollowerBusy())
    return false;
  // The panel is read again, so a new "n", difference or action applies from this part of the line
  // onward.
  ReadPickControls();
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  SetFixedArrayAxisMargins();
  // The copy keeps the position reached, the images and the pointer to the active flag. What may
  // have changed since is replaced below.
  TPhaseFollowerRun run = LastFollowerRun;
  run.StartedByMouse = false;
  run.EveryNth = PickMode.PhaseFollowerNthTrace;
  run.MaxDiff = PickMode.PhaseFollowerMaxDiff;
  run.Action = SetButton->isChecked()      ? TPickEditAction::Set
               : ChangeButton->isChecked() ? TPickEditAction::Change
                                           : TPickEditAction::Remove;
  run.DataFileName = Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
  FollowPhase(run);
  LastFollowerRun = run;
  f.MouseDownX = run.Trace;
  f.MouseDownY = run.Sample;
  if (PickUse3DPicks->isChecked() || ViewCrossLines->isChecked()) {
    RedrawPicks();
    CopyImageToImage(Images.ProfileImage1, Images.ProfileImage1Work, SRCCOPY);
  }
  ProfileImage1View->update();
  if (FollowerGoesOn(run)) return true;
  // The run has ended, so the flags, the button and the autoscroll are all reset;
  // StartPhaseFollower does the same once the scroll loop returns.
  FixedArrayPicks.PhaseFollowerActiveEnabled = FixedArrayPicks.PhaseFollowerActiveDown = false;
  PhaseFollowerActive->setEnabled(false);
  PhaseFollowerActive->setChecked(false);
  f.AutoScrollForward = false;
  return false;
}

void TFixedArray3D_Form::done(int result) {
  // The follower's loop runs inside a handler of this window: it stops
  // first, and the window closes once the loop has returned.
  if (FollowerSession) {
    // The request breaks off the follower, the cleared flag keeps it from being resumed, and the
    // last line stops the scrolling.
    ProcessingStatus.CancelRequested = true;
    FixedArrayPicks.PhaseFollowerActiveEnabled = false;
    FixedArray.AutoScrollForward = false;
    QPointer<TFixedArray3D_Form> self(this);
    // Calls done again after 10 ms. That repeats as long as FollowerSession is set and gives the
    // running handler time to return; the guard covers a form destroyed in the meantime.
    QTimer::singleShot(10, this, [self, result] {
      if (self) self->done(result);
    });
    return;
  }
  // Reached only when no follower session is open, so no loop of this window is still on the call
  // stack.
  TShellForm::done(result);
}
