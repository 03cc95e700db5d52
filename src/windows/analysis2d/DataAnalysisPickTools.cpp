// The pick panel's second row: the pick kinds beyond manual and continuous
// picking (difference picking, the phase follower with its stop button and
// stop rules), the phase correction, interpolation, marker picks, the arrow
// buttons, the undo copy and the edits of the follower. While the phase
// follower runs, the window takes only what stops it (a right press on a
// box, Escape, its button); a close waits until it has returned.
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PhaseFollower.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/PickTools.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickOperations.h"
#include "model/PickSets.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Swallows the user's input while the phase follower runs, except what
// stops it; the window's own disabling stays as it is.
class TPhaseFollowerGuard : public QObject {
public:
  // The window is the parent, so the guard is destroyed with it, and Qt then drops the event
  // filter by itself.
  explicit TPhaseFollowerGuard(TDataAnalysis* form) : QObject(form), form_(form) {}
  // Returning true swallows the event, false passes it on to its receiver. The filter sits on the
  // application, so it sees the events of other windows and dialogs too.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Outside a follower run nothing is filtered.
    if (!PhaseFollowerSessionActive()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return !Stops(watched, static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      // Escape passes whatever object it is sent to; the receiver is not looked at for keys.
      return static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape;
    case QEvent::Shortcut:
      // A shortcut that got through would start its command in the middle of the follower's loop.
      return true;
    default:
      // Everything else passes, among it paint and timer events, which the window needs to show
      // the progress of the run and to carry out a delayed close.
      return false;
    }
  }

private:
  // Press, release and double click are judged alike. For the follower button any mouse button
  // counts, because a click needs both its press and its release; for the boxes only the right one
  // does.
  bool Stops(QObject* watched, const QMouseEvent* event) const {
    if (watched == form_->PhaseFollowerActive) return true;
    if (event->button() != Qt::RightButton) return false;
    // The boxes are numbered from 1 to 4, so index 0 is not a box to compare with.
    for (int n = 1; n <= 4; ++n)
      if (watched == form_->Images[n]) return true;
    return false;
  }
  TDataAnalysis* form_;
};

QToolButton* ToolButton(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  row->addWidget(b);
  return b;
}

QCheckBox* ToolCheck(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QCheckBox(caption, parent);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

QLineEdit* ToolEdit(QWidget* parent, QBoxLayout* row, const char* name, const char* caption,
                    const char* hint) {
  row->addWidget(new QLabel(caption, parent));
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setToolTip(hint);
  e->setFixedWidth(44);
  row->addWidget(e);
  return e;
}

// The range has to be set before the value, because a spin box clamps the value to its current
// range, which is 0 to 99 by default: a start value of 500 would end up as 99.
QSpinBox* ToolSpin(QWidget* parent, QBoxLayout* row, const char* name, int low, int high, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(low, high);
  s->setValue(value);
  row->addWidget(s);
  return s;
}

} // namespace

// Rebuilds the layout of the finished pick panel and fills in the tool row. PickPanel must already
// have its layout, and ManualPick and the other controls of the first row must exist.
void TDataAnalysis::BuildPickToolCommands() {
  // The panel gets a second row below the one it was built with.
  QLayout* first = PickPanel->layout();
  auto* firstRow = new QWidget(PickPanel);
  auto* firstLayout = new platform::TWrappingRowLayout(firstRow);
  firstLayout->setContentsMargins(0, 0, 0, 0);
  // takeAt removes the item from the old layout and hands it to the caller, so asking for index 0
  // again and again empties the layout in its original order.
  while (QLayoutItem* item = first->takeAt(0)) {
    if (item->widget())
      firstLayout->addWidget(item->widget());
    else if (item->spacerItem())
      firstLayout->addStretch(1);
    else
      firstLayout->addItem(item);
    // For widgets and spacers the new layout has made an item of its own, so the old one is
    // deleted; this does not delete the widget inside. An item handed over by addItem now belongs
    // to the new layout and must not be deleted.
    if (item->widget() || item->spacerItem()) delete item;
  }
  // A widget can carry only one layout. Without this delete the QVBoxLayout below would not be
  // installed on the panel.
  delete first;
  auto* rows = new QVBoxLayout(PickPanel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(0);
  rows->addWidget(firstRow);
  auto* toolRow = new QWidget(PickPanel);
  toolRow->setObjectName("PickToolRow");
  auto* row = new platform::TWrappingRowLayout(toolRow);
  row->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(toolRow);
  // SyncMultiOffsetPanel adds this height to that of the velocity row when it reserves room for
  // the panels.
  PickPanel->setFixedHeight(64);

  // The further kinds join the exclusive group of the first two.
  QWidget* kinds = ManualPick->parentWidget();
  // Radio buttons exclude each other among the children of one parent, so the new kinds must be
  // created in the parent of ManualPick. The cast is unchecked and relies on that parent having a
  // box layout.
  auto* kindRow = static_cast<QBoxLayout*>(kinds->layout());
  DifferencePick = new QRadioButton("difference pick", kinds);
  DifferencePick->setObjectName("DifferencePick");
  kindRow->addWidget(DifferencePick);
  PhaseFollower = new QRadioButton("phase &follower", kinds);
  PhaseFollower->setObjectName("PhaseFollower");
  kindRow->addWidget(PhaseFollower);

  PhaseFollowerActive = ToolButton(toolRow, row, "PhaseFollowerActive", "follower");
  PhaseFollowerActive->setCheckable(true);
  PhaseFollowerActive->setToolTip("the phase follower runs - press to stop it");
  AutoStart = ToolCheck(toolRow, row, "AutoStart", "autostart");
  AutoStop = ToolCheck(toolRow, row, "AutoStop", "autostop");
  LastPickStop = ToolCheck(toolRow, row, "LastPickStop", "last pick stop");
  row->addWidget(new QLabel("delay", toolRow));
  // Going by the tool tip, a value of 50 means a pause of 500 ms and the upper limit of 1000 means
  // 10 seconds.
  PhaseFollowerDelay = ToolSpin(toolRow, row, "PhaseFollowerDelay", 0, 1000, 0);
  PhaseFollowerDelay->setToolTip("pause of the phase follower in 10 ms steps");
  NthPickEdit =
      ToolEdit(toolRow, row, "NthPickEdit", "n.trace",
               "enter the value n - every n. pick will be detected by the phase follower and for the "
               "manual interpolation");
  PickDiffEdit =
      ToolEdit(toolRow, row, "PickDiffEdit", "max.diff",
               "enter a max. difference beween successive picks for the phase follower in samples");
  // The position in this list is what PickToolPanel.CorrectPicksIndex stores: "correct to max." is
  // 0 and "refresh amplitudes" is 6. Reordering or inserting entries changes the meaning of that
  // number for its readers.
  CorrectPicks = new QComboBox(toolRow);
  CorrectPicks->setObjectName("CorrectPicks");
  CorrectPicks->addItems({"correct to max.", "correct to zero", "corr.max/min.time", "corr.max/dist.range",
                          "correct for header elevations", "set pick velocities", "refresh amplitudes"});
  row->addWidget(CorrectPicks);
  PickCorrectButton = ToolButton(toolRow, row, "PickCorrectButton", "correct");
  PickAutoCorrect = ToolCheck(toolRow, row, "PickAutoCorrect", "auto correct");
  CorrectForSecPicks = ToolButton(toolRow, row, "CorrectForSecPicks", "move based on sec. picks");
  PickInterpolate = ToolButton(toolRow, row, "PickInterpolate", "interpolate");
  AllUpDown = ToolCheck(toolRow, row, "AllUpDown", "all");
  PickCreateMarker = ToolButton(toolRow, row, "PickCreateMarker", "marker picks");
  PickCreateMarker->setToolTip("set picks at the marker positions");
  LoadPerpendicularPicks = ToolButton(toolRow, row, "LoadPerpendicularPicks", "load perpendicular picks");
  // The table holds the addresses of the members, because the buttons themselves are created only
  // in the loop below.
  const std::pair<QToolButton**, std::pair<const char*, Qt::ArrowType>> arrows[] = {
      {&SpeedPickUp, {"SpeedPickUp", Qt::UpArrow}},
      {&SpeedPickDown, {"SpeedPickDown", Qt::DownArrow}},
      {&SpeedPickLeft, {"SpeedPickLeft", Qt::LeftArrow}},
      {&SpeedPickRight, {"SpeedPickRight", Qt::RightArrow}},
  };
  for (const auto& [button, spec] : arrows) {
    *button = ToolButton(toolRow, row, spec.first, "");
    (*button)->setArrowType(spec.second);
  }
  SpeedPickChangeValue = ToolSpin(toolRow, row, "SpeedPickChangeValue", 1, 10000, 1);
  CheckUndoPicks = ToolCheck(toolRow, row, "CheckUndoPicks", "undo");
  CheckUndoPicks->setToolTip("if activated the undo pick button will be enabled");
  UndoPicksButton = ToolButton(toolRow, row, "UndoPicksButton", "undo");
  row->addStretch(1);
  // The signals are connected last, so filling the combo box and setting the spin boxes above does
  // not write to the shared option records.
  ConnectPickToolCommands();
}

// Ties the controls to the shared records and commands. Values flow from the controls into
// PhaseFollowerOptions and PickToolPanel through the signals, and back from the records through
// SyncPickToolControls.
void TDataAnalysis::ConnectPickToolCommands() {
  // The kinds listen to clicked, which setChecked does not emit, so PickKindClick can tick a radio
  // button itself without being called again.
  connect(DifferencePick, &QRadioButton::clicked, this, [this] { PickKindClick(DifferencePick); });
  connect(PhaseFollower, &QRadioButton::clicked, this, [this] { PickKindClick(PhaseFollower); });
  connect(ManualPick, &QRadioButton::clicked, this, [this] { PickKindClick(ManualPick); });
  connect(ContinuousPick, &QRadioButton::clicked, this, [this] { PickKindClick(ContinuousPick); });
  connect(PhaseFollowerActive, &QToolButton::clicked, this, [] { StopPhaseFollower(); });
  // "autostop" and "last pick stop" exclude each other.
  connect(AutoStop, &QCheckBox::toggled, this, [this](bool on) {
    PhaseFollowerOptions.AutoStop = on;
    if (on) LastPickStop->setChecked(false);
  });
  connect(LastPickStop, &QCheckBox::toggled, this, [this](bool on) {
    PhaseFollowerOptions.LastPickStop = on;
    if (on) AutoStop->setChecked(false);
  });
  connect(AutoStart, &QCheckBox::toggled, this, [](bool on) { PhaseFollowerOptions.AutoStart = on; });
  connect(PhaseFollowerDelay, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [](int v) { PhaseFollowerOptions.PhaseFollowerDelay = v; });
  // textChanged also fires for a setText from code, which is why SyncPickToolControls blocks the
  // signals of an edit while it writes to it.
  for (QLineEdit* e : {NthPickEdit, PickDiffEdit})
    connect(e, &QLineEdit::textChanged, this, [this] {
      ReadPickToolEdits();
      PickConvertTextToInput();
    });
  connect(CorrectPicks, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          [](int i) { PickToolPanel.CorrectPicksIndex = i; });
  connect(PickAutoCorrect, &QCheckBox::toggled, this, [](bool on) { PickToolPanel.PickAutoCorrect = on; });
  // Wraps a command so that the edits are read first and it works with the texts as they stand at
  // the click. That includes the pick velocity, whose edit is not among the two forwarded on every
  // change above. The function pointer is captured by value, as the parameter is gone by the time
  // of the click.
  const auto run = [this](void (*command)()) {
    return [this, command] {
      ReadPickToolEdits();
      command();
    };
  };
  connect(PickCorrectButton, &QToolButton::clicked, this, run(PickCorrectButtonClick));
  connect(CorrectForSecPicks, &QToolButton::clicked, this, run(CorrectForSecPicksClick));
  connect(PickInterpolate, &QToolButton::clicked, this, run(PickInterpolateClick));
  connect(PickCreateMarker, &QToolButton::clicked, this, run(PickCreateMarkerClick));
  connect(LoadPerpendicularPicks, &QToolButton::clicked, this, run(LoadPerpendicularPicksClick));
  connect(AllUpDown, &QCheckBox::toggled, this, [](bool on) { PickToolPanel.AllUpDown = on; });
  connect(SpeedPickChangeValue, QOverload<int>::of(&QSpinBox::valueChanged), this,
          [](int v) { PickToolPanel.SpeedPickChangeValue = v; });
  const std::pair<QToolButton*, TPickArrow> arrows[] = {{SpeedPickUp, TPickArrow::Up},
                                                        {SpeedPickDown, TPickArrow::Down},
                                                        {SpeedPickLeft, TPickArrow::Left},
                                                        {SpeedPickRight, TPickArrow::Right}};
  // The arrow is copied into a capture of its own, because a structured binding cannot be captured
  // directly before C++20.
  for (const auto& [button, arrow] : arrows)
    connect(button, &QToolButton::clicked, this, [a = arrow] { SpeedPickUpClick(a); });
  // clicked and not toggled, so that the synchronisation can set the box without running the
  // command.
  connect(CheckUndoPicks, &QCheckBox::clicked, this, [](bool on) { CheckUndoPicksClick(on); });
  connect(UndoPicksButton, &QToolButton::clicked, this, [] { UndoPicksButtonClick(); });

  PickToolHooks.SyncPickTools = [this] { SyncPickToolControls(); };
  // The hook installed before is kept and called first, so this one extends it. An assignment to
  // SyncPickPanel made later has to chain in the same way, or the tool row is no longer refreshed.
  const auto panel = PickCommandHooks.SyncPickPanel;
  PickCommandHooks.SyncPickPanel = [this, panel] {
    if (panel) panel();
    SyncPickToolControls();
  };
  // Handles the events that are pending and returns without waiting for more. User input is among
  // them, so commands could start inside the follower's loop if the guard did not hold them back.
  PhaseFollowerHooks.ProcessMessages = [] { QApplication::processEvents(QEventLoop::AllEvents); };
  PhaseFollowerHooks.BringToFront = [this] { raise(); };
  qApp->installEventFilter(new TPhaseFollowerGuard(this));
  PickEnableOrDisablePlotOptions();
  // Brings the enabled states and the flags of PickMode into line with manual picking at the
  // start.
  PickKindClick(ManualPick);
}

// Copies the texts unchanged, without converting them, so an empty or half-typed number gets into
// PickToolPanel as it stands.
void TDataAnalysis::ReadPickToolEdits() {
  PickToolPanel.NthPickEdit = QStringToAnsi(NthPickEdit->text());
  PickToolPanel.PickDiffEdit = QStringToAnsi(PickDiffEdit->text());
  // The velocity edit sits on the pick-velocity row of the window.
  if (PickVelEdit) PickToolPanel.PickVelEdit = QStringToAnsi(PickVelEdit->text());
}

// Carries out the choice of a pick kind: first the states common to the kinds, then what the
// chosen one changes. PickGestures.Kind is written here only for difference picking and the
// follower; for the other two the flags at the end follow the value it already holds.
void TDataAnalysis::PickKindClick(QRadioButton* kind) {
  // The states of the plain kinds come first, so that leaving difference picking or the follower
  // undoes the settings made in their branches.
  RemoveDoublePicksButton->setEnabled(true);
  RemoveButton->setEnabled(true);
  AutoStop->setEnabled(false);
  AutoStart->setEnabled(false);
  LastPickStop->setEnabled(false);
  if (kind == DifferencePick) {
    if (PickPanelState.ConfirmPickActions &&
        platform::MessageDlg("you want to perform a difference picking? - all picks will be reset and no "
                             "sorting will be done",
                             platform::TMsgDlgType::Warning, platform::mbYesNo) != platform::mrYes) {
      // The kind chosen before stays.
      QRadioButton* before = PickGestures.Kind == TPickKind::Continuous      ? ContinuousPick
                             : PickGestures.Kind == TPickKind::PhaseFollower ? PhaseFollower
                                                                             : ManualPick;
      // Clicking has already moved the mark to difference picking, so the old button is ticked
      // again. The call below then restores its states: after a refusal during follower picking,
      // the follower's stop boxes are enabled again. That call cannot ask again, since the button
      // passed is not DifferencePick.
      before->setChecked(true);
      PickKindClick(before);
      return;
    }
    // The reset runs with the confirm flag lowered and before Kind changes, so it still finds the
    // previous pick kind.
    PickPanelState.ConfirmPickActions = false;
    ResetPickClick();
    PickPanelState.ConfirmPickActions = true;
    PickGestures.Kind = TPickKind::Difference;
    DifferencePick->setChecked(true);
    // Difference picking has no remove mode. The choice must move to SetButton before RemoveButton
    // is disabled, or a disabled button would stay the chosen one.
    if (RemoveButton->isChecked()) SetButton->setChecked(true);
    RemoveButton->setEnabled(false);
    RemoveDoublePicksButton->setEnabled(false);
    DataAnalysisState.Controls.WorkingInfo = "pick first the reference pick and then the investigation pick";
  } else if (kind == PhaseFollower) {
    PickGestures.Kind = TPickKind::PhaseFollower;
    DataAnalysisState.Controls.WorkingInfo =
        "mark the wanted phase by the left mouse key - stop phase follower using escape key";
    // The stop and start options apply to the follower alone, so this is the only branch that
    // enables them.
    AutoStop->setEnabled(true);
    AutoStart->setEnabled(true);
    LastPickStop->setEnabled(true);
  }
  // These flags are copies of PickGestures.Kind for the panel, the drawing and the pick mode. They
  // are set in one place after the branches so that they cannot disagree.
  PickPanelState.DifferencePick = PickGestures.Kind == TPickKind::Difference;
  PickDrawing.DifferencePick = PickPanelState.DifferencePick;
  PickMode.PhaseFollowerChosen = PickGestures.Kind == TPickKind::PhaseFollower;
  // Choosing a kind leaves the follower button up and disabled, as no run has begun yet.
  PickMode.PhaseFollowerActiveEnabled = PickMode.PhaseFollowerActiveDown = false;
  SyncPickToolControls();
}

// Writes the shared records back to the controls. It must not trigger the handlers that write in
// the other direction, hence the comparison and the signal blocker.
void TDataAnalysis::SyncPickToolControls() {
  const TPickToolPanel& p = PickToolPanel;
  const auto show = [](QLineEdit* e, const std::string& text) {
    // setText would move the cursor to the end, which disturbs typing when the text is already the
    // same.
    if (QStringToAnsi(e->text()) == text) return;
    const QSignalBlocker quiet(e);
    e->setText(AnsiToQString(text));
  };
  show(NthPickEdit, p.NthPickEdit);
  show(PickDiffEdit, p.PickDiffEdit);
  // The velocity edit is created by another build method, so it may not exist yet when this is
  // called.
  if (PickVelEdit) show(PickVelEdit, p.PickVelEdit);
  UndoPicksButton->setEnabled(p.UndoPicksButtonEnabled);
  CheckUndoPicks->setChecked(p.CheckUndoPicks);
  PhaseFollowerActive->setEnabled(PickMode.PhaseFollowerActiveEnabled);
  PhaseFollowerActive->setChecked(PickMode.PhaseFollowerActiveDown);
}

// QDialog brings accept, reject and the close button here, so this one place can hold back the
// closing.
void TDataAnalysis::done(int result) {
  // The follower's loop runs inside a handler of this window: it stops
  // first, and the window closes once the loop has returned.
  if (PhaseFollowerSessionActive()) {
    StopPhaseFollower();
    // If the loop is still running after 10 ms, the repeated call finds the session active and
    // sets the timer again, until a call gets past the test. The pointer turns null if the window
    // is destroyed in between.
    QPointer<TDataAnalysis> self(this);
    QTimer::singleShot(10, this, [self, result] {
      if (self) self->done(result);
    });
    return;
  }
  // Reached only when no follower runs, so the undo copy is not taken away during a run.
  ClearUndoPicks();
  TLanguageMenuForm::done(result);
}
