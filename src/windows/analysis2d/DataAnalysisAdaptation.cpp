// The velocity adaptation mode of the 2D window: the tool button and the
// Analysis menu item that switch it, the adaptation panel (mode buttons,
// parameter edits, mouse actions, check boxes, the track bar, the file
// buttons and "2D") and the intercept-time table over box 1.
#include "analysis2d/AdaptationMode.h"
#include "analysis2d/BoxLayout.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/InterceptTimeTable.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/WindowCommands.h"
#include "base/NumberText.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;
using M = TAdaptationMode;
using P = TAdaptationParameter;

// Tells the mode which parameter edit got the focus.
class TFocusFilter : public QObject {
public:
  // The parent passed in is the watched edit itself, so Qt deletes the filter together with that
  // edit and no member has to keep it.
  TFocusFilter(QObject* parent, P parameter, std::function<void(P)> entered)
      : QObject(parent), parameter_(parameter), entered_(std::move(entered)) {}
  // Returning false lets the event go on to the edit, which still takes the focus and shows its
  // cursor as usual; the filter only listens.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) entered_(parameter_);
    return false;
  }

private:
  P parameter_;
  std::function<void(P)> entered_;
};

// The button becomes a child of the panel and is appended to the row, so the order of calls is the
// order on screen. Pass checkable as true only for buttons that show a state; the command buttons
// pass false.
QToolButton* Button(QWidget* panel, QBoxLayout* row, const char* name, const char* caption, const char* hint,
                    bool checkable) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  row->addWidget(b);
  return b;
}

// Reports a velocity text that is no number as the window's error handler
// does, and stops the command.
template <class F> void Guarded(const F& command) {
  // Only EConvertError ends here. The command stops at the point where it threw, and the caller
  // goes on after Guarded as if it had returned normally.
  try {
    command();
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
  }
}

} // namespace

// Panel1 must already have a box layout, since the cast is not checked, and the menu Analysis1
// must exist. The widgets are built first and the hooks installed last, because the hooks use the
// panel, the track bar and the table without testing them for null.
void TDataAnalysis::BuildAdaptationCommands() {
  auto* toolRow = static_cast<QBoxLayout*>(Panel1->layout());
  SpeedVelAdaptation = new QToolButton(Panel1);
  SpeedVelAdaptation->setObjectName("SpeedVelAdaptation");
  SpeedVelAdaptation->setText("v-adapt.");
  SpeedVelAdaptation->setToolTip("enable velocity adaptation");
  SpeedVelAdaptation->setCheckable(true);
  // Inserting at count - 1 keeps the row's last item last: with 5 items the button takes index 4
  // and the old last item moves to 5.
  toolRow->insertWidget(toolRow->count() - 1, SpeedVelAdaptation);
  Velocityadaptation1 = AddAction(Analysis1, "Velocityadaptation1", "&Velocity adaptation");

  HyperbelPanel = new QWidget(this);
  HyperbelPanel->setObjectName("HyperbelPanel");
  // Two rows: the curve and its parameters, then the mouse, the track bar
  // and the file buttons; one row would run off narrower screens.
  HyperbelPanel->setFixedHeight(64);
  auto* rows = new QVBoxLayout(HyperbelPanel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(2);
  auto* row = new platform::TWrappingRowLayout;
  auto* second = new platform::TWrappingRowLayout;
  rows->addLayout(row);
  rows->addLayout(second);
  BuildAdaptationModeButtons(row);
  BuildAdaptationEdits(row);
  BuildAdaptationChecks(second);
  row->addStretch(1);
  second->addStretch(1);
  // The panel starts hidden and disabled; the ShowPanel hook switches both states together.
  HyperbelPanel->hide();
  HyperbelPanel->setEnabled(false);
  if (auto* box = qobject_cast<QBoxLayout*>(layout()))
    box->insertWidget(box->indexOf(Panel1) + 1, HyperbelPanel);

  // The table belongs to the window and not to a layout or to HyperbelPanel. ShowInterceptTable
  // places it by hand over box 1, and it has to be hidden separately from the panel.
  EditStringGrid1 = new QTableWidget(this);
  EditStringGrid1->setObjectName("EditStringGrid1");
  EditStringGrid1->hide();

  // The marker editor and the adaptations share the mouse and the grid.
  const auto switchMode = [this](bool down) {
    // Only switching the adaptation on closes the marker editor. The pointer is tested first
    // because the marker action need not exist.
    if (down && editcommentmarker1 && editcommentmarker1->isChecked()) ShowMarkerPanel(false);
    SpeedVelAdaptationClick(down);
  };
  // The signal is clicked and not toggled, so the setChecked in SyncAdaptationPanel can update the
  // button without switching the mode again.
  connect(SpeedVelAdaptation, &QToolButton::clicked, this, switchMode);
  connect(Velocityadaptation1, &QAction::triggered, this, [this, switchMode] {
    // The menu item carries no state of its own; it flips the tool button. setChecked does not
    // emit clicked, so switchMode has to be called here explicitly.
    SpeedVelAdaptation->setChecked(!SpeedVelAdaptation->isChecked());
    switchMode(SpeedVelAdaptation->isChecked());
  });
  InstallAdaptationHooks();
}

// Builds the mode buttons from one table. Each entry holds the address of the member that receives
// the button, so a new mode needs a line here and one in the two parallel arrays of
// SyncAdaptationPanel.
void TDataAnalysis::BuildAdaptationModeButtons(QBoxLayout* row) {
  auto* group = new QButtonGroup(HyperbelPanel);
  // Exclusive means that checking one button releases the others. SyncAdaptationPanel relies on
  // this: it only checks the button of the current mode.
  group->setExclusive(true);
  struct TModeButton {
    QToolButton** Target;
    const char* Name;
    const char* Caption;
    const char* Hint;
    M Mode;
  };
  const TModeButton buttons[] = {
      {&DiffractionAdaptation, "DiffractionAdaptation", "diffr.", "diffraction hyperbolas", M::Diffraction},
      {&ReflectionAdaptation, "ReflectionAdaptation", "refl.", "reflection hyperbolas (CMP)", M::Reflection},
      {&LineAdaptation, "LineAdaptation", "line", "straight lines", M::Line},
      {&Line2PointsAdaptation, "Line2PointsAdaptation", "2 points", "lines through two points",
       M::Line2Points},
      {&InterceptAdaptation, "InterceptAdaptation", "intercept", "intercept-time analysis", M::Intercept},
      {&VSPAdaptation, "VSPAdaptation", "VSP", "direct wave of a VSP", M::Vsp},
      {&CoreAdaptation, "CoreAdaptation", "core", "layer velocities of cores", M::Core},
  };
  for (const TModeButton& b : buttons) {
    *b.Target = Button(HyperbelPanel, row, b.Name, b.Caption, b.Hint, true);
    group->addButton(*b.Target);
    // The mode is copied for the lambda, since the table and the reference b are gone by the time
    // a button is clicked.
    const M mode = b.Mode;
    connect(*b.Target, &QToolButton::clicked, this, [mode] { DiffractionAdaptationClick(mode); });
  }
  // One button is down from the start. This emits no clicked, so no mode change is run here.
  DiffractionAdaptation->setChecked(true);
}

// Builds the labels and edits from one table and ties each edit to its text in
// AdaptationMode.EditTexts.
void TDataAnalysis::BuildAdaptationEdits(QBoxLayout* row) {
  struct TEdit {
    QLineEdit** Target;
    QLabel** Label;
    int Index;
    const char* Name;
    const char* LabelName;
    const char* Caption;
    const char* Hint;
    P Parameter;
  };
  // Index is the place in EditTexts and follows the number in the widget's name, so 5 is left out.
  // The x-weight has P::None: it gets no focus filter and cannot become the active parameter
  // through focus.
  const TEdit edits[] = {
      {&HypEdit1, &HypLabel1, 1, "HypEdit1", "HypLabel1", "v", "enter the velocity for the adaptation",
       P::Velocity},
      {&HypEdit2, &HypLabel2, 2, "HypEdit2", "HypLabel2", "width", "enter the onesided width in traces",
       P::Width},
      {&HypEdit3, &HypLabel3, 3, "HypEdit3", "HypLabel3", "radius", "enter the radius of the target",
       P::Radius},
      {&HypEdit4, &HypLabel4, 4, "HypEdit4", "HypLabel4", "angle(0-90)",
       "enter the angle in degrees of the target", P::Angle},
      {&HypEdit6, &HypLabel6, 6, "HypEdit6", "HypLabel6", "change(%)",
       "enter the percentage value for interactively changing the actual adaptation parameter",
       P::ChangePercent},
      {&HypEdit7, &HypLabel7, 7, "HypEdit7", "HypLabel7", "x-weight",
       "enter a weighting factor in x-direction for creating the 2D-velocity model", P::None},
  };
  const auto entered = [this](P parameter) {
    // The mode hears of the focus first, because the colours are then taken from
    // AdaptationMode.Active.
    HypEdit1Enter(parameter);
    ColourAdaptationEdits();
  };
  for (const TEdit& e : edits) {
    *e.Label = new QLabel(e.Caption, HyperbelPanel);
    (*e.Label)->setObjectName(e.LabelName);
    row->addWidget(*e.Label);
    *e.Target = new QLineEdit(HyperbelPanel);
    QLineEdit* edit = *e.Target;
    edit->setObjectName(e.Name);
    edit->setToolTip(e.Hint);
    edit->setFixedWidth(60);
    row->addWidget(edit);
    const int index = e.Index;
    if (e.Parameter != P::None) edit->installEventFilter(new TFocusFilter(edit, e.Parameter, entered));
    // textEdited comes only from typing by the user. Texts written by SyncAdaptationPanel do not
    // arrive here, so the two cannot call each other in a circle.
    connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
      // The text is stored before the handlers run, since they take no argument. It also keeps the
      // sync below from putting an older text back over what was just typed.
      AdaptationMode.EditTexts[static_cast<std::size_t>(index)] = QStringToAnsi(text);
      // This runs at each keystroke, so a half-typed velocity that cannot be converted is reported
      // at once.
      if (index == 1) Guarded([] { HypEdit1Change(); });
      if (index == 4) HypEdit4Change();
      SyncAdaptationPanel();
    });
  }
}

// Builds the second row: mouse actions, check boxes, track bar, then the file and 2D buttons.
void TDataAnalysis::BuildAdaptationChecks(QBoxLayout* row) {
  // The radio buttons get a parent widget of their own. Qt makes radio buttons with the same
  // parent exclusive, so these form one group apart from anything else on the panel.
  auto* actions = new QWidget(HyperbelPanel);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  const auto radio = [&](const char* name, const char* caption, TPickEditAction a) {
    auto* b = new QRadioButton(caption, actions);
    b->setObjectName(name);
    actionRow->addWidget(b);
    connect(b, &QRadioButton::toggled, this, [this, a](bool on) {
      // A change of choice emits toggled twice, once for the button released and once for the one
      // pressed; only the pressed one sets the action.
      if (!on) return;
      PickGestures.Action = a;
      SyncPickControls();
    });
    return b;
  };
  HypSetButton = radio("HypSetButton", "set", TPickEditAction::Set);
  HypRemoveButton = radio("HypRemoveButton", "remove", TPickEditAction::Remove);
  HypChangeButton = radio("HypChangeButton", "change", TPickEditAction::Change);
  // This already goes through the toggled handler, so PickGestures.Action becomes Set and
  // SyncPickControls runs while the panel is still being built.
  HypSetButton->setChecked(true);
  row->addWidget(actions);
  const auto check = [&](const char* name, const char* caption, bool TAdaptationModeGlobals::*flag) {
    auto* b = new QCheckBox(caption, HyperbelPanel);
    b->setObjectName(name);
    row->addWidget(b);
    // The pointer to member lets one lambda serve all three boxes. With toggled, a change made by
    // code reaches the flag as well.
    connect(b, &QCheckBox::toggled, this, [flag](bool on) { AdaptationMode.*flag = on; });
    return b;
  };
  CoreAdaptationChangeAll =
      check("CoreAdaptationChangeAll", "change all", &TAdaptationModeGlobals::CoreAdaptationChangeAll);
  UseSRDistance = check("UseSRDistance", "use S/R-dist.", &TAdaptationModeGlobals::UseSRDistance);
  ShowAdaptationOnSecondLine = check("ShowAdaptationOnSecondLine", "view on 2. line",
                                     &TAdaptationModeGlobals::ShowAdaptationOnSecondLine);

  VelocityAdaptationTrackBarActive =
      Button(HyperbelPanel, row, "VelocityAdaptationTrackBarActive", "tb",
             "the track bar (and the mouse wheel) changes the actual parameter", false);
  VelocityAdaptationTrackBar = new QSlider(Qt::Horizontal, HyperbelPanel);
  VelocityAdaptationTrackBar->setObjectName("VelocityAdaptationTrackBar");
  VelocityAdaptationTrackBar->setRange(0, AdaptationMode.TrackBarMaximum);
  // The slider starts in the middle, leaving room both ways; a maximum of 100 would give 50. Range
  // and value are set before the connect, so they do not count as a parameter change.
  VelocityAdaptationTrackBar->setValue(AdaptationMode.TrackBarMaximum / 2);
  VelocityAdaptationTrackBar->setFixedWidth(100);
  row->addWidget(VelocityAdaptationTrackBar);
  connect(VelocityAdaptationTrackBar, &QSlider::valueChanged, this, [this](int position) {
    // A movement made while the window is updating its own controls is not a user's change and
    // must not alter the parameter.
    if (syncing_) return;
    VelocityAdaptationTrackBarChange(position);
    SyncAdaptationPanel();
  });
  // The button holds no state. A click only gives the slider the keyboard focus.
  connect(VelocityAdaptationTrackBarActive, &QToolButton::clicked, this,
          [this] { VelocityAdaptationTrackBar->setFocus(Qt::OtherFocusReason); });

  ResetAdaptation = Button(HyperbelPanel, row, "ResetAdaptation", "reset", "resets all adaptations", false);
  LoadAdaptation = Button(HyperbelPanel, row, "LoadAdaptation", "load", "loads adaptations from file", false);
  SaveAdaptation = Button(HyperbelPanel, row, "SaveAdaptation", "save", "saves adaptations on file", false);
  SpeedButton7 = Button(HyperbelPanel, row, "SpeedButton7", "2D",
                        "shows the 2D-model based on the actual velocity adaptations", true);
  connect(ResetAdaptation, &QToolButton::clicked, this, [] { ResetAdaptationClick(); });
  connect(LoadAdaptation, &QToolButton::clicked, this, [this] {
    LoadAdaptationClick();
    SyncAdaptationPanel();
  });
  connect(SaveAdaptation, &QToolButton::clicked, this, [] { SaveAdaptationClick(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] {
    // A click toggles a checkable button, so its state is set explicitly: down while
    // SpeedButton7Click runs, up again afterwards. Neither call emits clicked, so the command runs
    // once.
    SpeedButton7->setChecked(true);
    SpeedButton7Click();
    SpeedButton7->setChecked(false);
  });
}

// Gives the mode code its way back to this window. The lambdas keep the window's pointer and may
// be called only while the window lives.
void TDataAnalysis::InstallAdaptationHooks() {
  TAdaptationModeHooks& h = AdaptationModeHooks;
  h.ShowPanel = [this](bool shown) {
    HyperbelPanel->setVisible(shown);
    HyperbelPanel->setEnabled(shown);
    // The table is no child of the panel and would otherwise stay over box 1. Showing the panel
    // does not bring it back; the table hooks do that.
    if (!shown) EditStringGrid1->hide();
    // The height is the fixed 64 while the panel is shown and 0 otherwise. It is set before the
    // tool panel heights are worked out again and the window is laid out.
    BoxLayout.ModePanelsHeight = shown ? HyperbelPanel->height() : 0;
    GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
    DataAnalysisState.LastPlotAreaHeight = 0;
    // Before the window is visible only the heights are stored; the layout is left to a later
    // resize.
    if (isVisible()) FormResize(TResizeSender::Window);
  };
  h.SyncPanel = [this] { SyncAdaptationPanel(); };
  h.SetTrackBarPosition = [this](std::int32_t position) {
    // Without the blocker the new position would come back through valueChanged and change the
    // parameter as if the user had moved the slider.
    const QSignalBlocker quiet(VelocityAdaptationTrackBar);
    VelocityAdaptationTrackBar->setValue(position);
  };
  // The dialog's settings come from AdaptationMode.SaveDialog1 and the choice goes back there. On
  // cancel, FilterIndex and FileName keep their former values.
  h.ExecuteSaveDialog = [this] {
    auto& d = AdaptationMode.SaveDialog1;
    QFileDialog dialog(this, QString(), platform::PathToQString(d.InitialDir));
    const QStringList filters = platform::FileDialogNameFilters(d.Filter);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(AnsiToQString(d.DefaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    // FilterIndex counts from 1: the first filter has list index 0 and gives 1. A filter not found
    // gives -1 + 1 = 0.
    d.FilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    d.FileName = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  };
  // Only draws the rows again; unlike the update hook below it computes no new intercept times.
  h.ResetInterceptTable = [this] { ShowInterceptTable(); };
  h.UpdateInterceptTable = [this] {
    // The table follows "set" only; any other choice is turned back to it.
    if (PickGestures.Action != TPickEditAction::Set) {
      // This call ends without computing times or drawing the table itself.
      SetButtonClick();
      return;
    }
    // The times are computed before the table is filled from them. The argument is true for VSP
    // and false for the other modes.
    UpdateInterceptTimes(AdaptationMode.Mode == M::Vsp);
    ShowInterceptTable();
  };
  h.EnableWindow = [this](bool enabled) { setEnabled(enabled); };
  // Guarded swallows a conversion error, so the panel is synchronised even when the change failed.
  WindowCommandHooks.ChangeAdaptationParameter = [this](float fraction) {
    Guarded([fraction] { ChangeAdaptationParameter(fraction); });
    SyncAdaptationPanel();
  };
}

// Fills the table anew and lays it over box 1. Row 0 of InterceptTableRows holds the headings, so
// at least that row must be there.
void TDataAnalysis::ShowInterceptTable() {
  const bool vsp = AdaptationMode.Mode == M::Vsp;
  const auto rows = InterceptTableRows(vsp);
  QTableWidget* grid = EditStringGrid1;
  grid->clear();
  grid->setColumnCount(static_cast<int>(rows.front().size()));
  // The heading row is not counted: 5 rows give 4 table rows. Headings alone still give one empty
  // row.
  grid->setRowCount(std::max<int>(1, static_cast<int>(rows.size()) - 1));
  QStringList titles;
  for (const std::string& t : rows.front())
    titles << AnsiToQString(t);
  grid->setHorizontalHeaderLabels(titles);
  grid->verticalHeader()->hide();
  grid->setColumnWidth(0, 35);
  for (int c = 1; c < grid->columnCount(); ++c)
    grid->setColumnWidth(c, 70);
  // Data row r goes to table row r - 1. The table owns the new items, and clear() above has
  // deleted the old ones.
  for (std::size_t r = 1; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      grid->setItem(static_cast<int>(r - 1), static_cast<int>(c),
                    new QTableWidgetItem(AnsiToQString(rows[r][c])));
  // Half the width of box 1, a quarter of its height (half with the
  // vertical split), at its bottom (its top when the time axis is flipped).
  QWidget* box = Images[1];
  // A box 400 high gives a table height of 100, or 200 with the vertical split.
  const int height = DisplayWindows.VerticalSplit ? box->height() / 2 : box->height() / 4;
  const int width = box->width() / 2;
  // The box may lie inside other widgets, while the table is placed in window coordinates; mapTo
  // converts between the two.
  const QPoint origin = box->mapTo(this, QPoint(0, 0));
  // With the box at y = 50, 400 high and a table height of 100, the top is 50 + 400 - 100 - 1 =
  // 349; with a flipped axis it is 50.
  const int top = PlotSettings.FlipYAxis ? origin.y() : origin.y() + box->height() - height - 1;
  grid->setGeometry(origin.x() + width - 1, top, width, std::max(height, 60));
  grid->show();
  grid->raise();
}

void TDataAnalysis::ColourAdaptationEdits() {
  const P active = AdaptationMode.Active;
  const std::pair<QLineEdit*, P> edits[] = {{HypEdit1, P::Velocity},
                                            {HypEdit2, P::Width},
                                            {HypEdit3, P::Radius},
                                            {HypEdit4, P::Angle},
                                            {HypEdit6, P::ChangePercent}};
  for (const auto& [edit, parameter] : edits) {
    // Only the active parameter is coloured, yellow for the percentage and aqua for the others. An
    // empty style sheet returns an edit to its normal look.
    const char* colour = parameter != active ? "" : parameter == P::ChangePercent ? "yellow" : "aqua";
    edit->setStyleSheet(*colour ? QString("QLineEdit { background: %1; }").arg(colour) : QString());
  }
}

// Copies the state into the widgets, never the other way, so it can be called after any command.
// Handlers change the globals first and then call this.
void TDataAnalysis::SyncAdaptationPanel() {
  const TAdaptationModeGlobals& m = AdaptationMode;
  SpeedVelAdaptation->setChecked(Adaptation.AdaptationActive);
  const std::pair<QLineEdit*, int> edits[] = {{HypEdit1, 1}, {HypEdit2, 2}, {HypEdit3, 3},
                                              {HypEdit4, 4}, {HypEdit6, 6}, {HypEdit7, 7}};
  for (const auto& [edit, index] : edits) {
    const QString text = AnsiToQString(m.EditTexts[static_cast<std::size_t>(index)]);
    // Equal texts are left alone, because setText moves the cursor to the end and would disturb
    // typing in the middle of a number.
    if (edit->text() != text) {
      const QSignalBlocker quiet(edit);
      edit->setText(text);
    }
  }
  HypLabel1->setText(AnsiToQString(m.VelocityLabel));
  HypLabel4->setText(AnsiToQString(m.AngleLabel));
  HypEdit4->setToolTip(AnsiToQString(m.AngleHint));
  HypEdit2->setEnabled(m.Edit2Enabled);
  HypLabel2->setEnabled(m.Edit2Enabled);
  HypEdit3->setEnabled(m.Edit3Enabled);
  HypLabel3->setEnabled(m.Label3Enabled);
  HypEdit4->setEnabled(m.Edit4Enabled);
  HypLabel4->setEnabled(m.Label4Enabled);
  CoreAdaptationChangeAll->setEnabled(m.ChangeAllEnabled);
  UseSRDistance->setEnabled(m.UseSRDistanceEnabled);
  // The two arrays run in parallel: button i belongs to mode i, so they must be kept in the same
  // order.
  QToolButton* down[] = {DiffractionAdaptation, ReflectionAdaptation,  LineAdaptation, CoreAdaptation,
                         InterceptAdaptation,   Line2PointsAdaptation, VSPAdaptation};
  const M modes[] = {M::Diffraction, M::Reflection, M::Line, M::Core, M::Intercept, M::Line2Points, M::Vsp};
  for (int i = 0; i < 7; ++i)
    if (modes[i] == m.Mode) down[i]->setChecked(true);
  // Any action other than Set and Change is shown as "remove".
  QRadioButton* action = PickGestures.Action == TPickEditAction::Set      ? HypSetButton
                         : PickGestures.Action == TPickEditAction::Change ? HypChangeButton
                                                                          : HypRemoveButton;
  if (!action->isChecked()) {
    // The blocker keeps the pressed button from setting the action and calling SyncPickControls
    // again. The released button still emits, but its handler returns at once when off.
    const QSignalBlocker quiet(action);
    action->setChecked(true);
  }
  // Only the intercept and VSP modes have a table. It is hidden here when it does not apply, but
  // not shown here.
  const bool table = Adaptation.AdaptationActive && (m.Mode == M::Intercept || m.Mode == M::Vsp);
  if (!table) EditStringGrid1->hide();
  WorkingInfo->setText(AnsiToQString(DataAnalysisState.Controls.WorkingInfo));
  ColourAdaptationEdits();
}
