// The velocity adaptation of the fixed-array viewer: the "v-adapt" button
// and menu item, the adaptation panel (parameter edits, the four kinds,
// options, the track bar, reset, load, save and the 2D velocity file), the
// core data menu item, the font and settings items, and the clicks, drags
// and moves that fit curves, lines and two-point lines on the lines or pick
// a core layer. The items, cores and files are the shared ones; their
// drawing over the viewer's lines is fixedarray/FixedArrayAdaptation.
#include "analysis2d/AdaptationMode.h"
#include "analysis2d/InteractionModes.h"
#include "base/NumberText.h"
#include "datafile/SlotHeader.h"
#include "datafile/UnitFactors.h"
#include "fixedarray/FixedArrayAdaptation.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/ImageCopy.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "interpretation/AdaptationFiles.h"
#include "interpretation/CoreAdaptations.h"
#include "interpretation/CoreFiles.h"
#include "interpretation/CoreTable.h"
#include "datafile/ProjectTree.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "processing/VelocityFile2D.h"
#include "signal/VelocityFile1D.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/shell/GlobalSettingsForm.h"
#include "windows/shell/HelpContext.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kAdaptationHelpContext = 15000;
constexpr int kWindowHelpContext = 10000;
// The bar runs from 0 to 20 and rests at 10, which leaves ten single steps in either direction
// before it has to be centred again.
constexpr int kTrackBarMaximum = 20;

QString Q(const std::string& s) { return platform::AnsiToQString(s); }
std::string A(const QString& s) { return platform::QStringToAnsi(s); }

// Looks a menu up by its object name, not by its caption, so translated or changed captions do no
// harm. The menu bar must already exist under the name "MainMenu", since the result of findChild
// is used unchecked. Gives null when no entry has the name.
QMenu* MenuNamed(QWidget* form, const char* name) {
  for (QAction* a : form->findChild<QMenuBar*>("MainMenu")->actions())
    if (a->objectName() == name) return a->menu();
  return nullptr;
}

QToolButton* Tool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption, const char* hint,
                  bool checkable = false) {
  // The leading :: calls the shared helper of the same name; this overload adds the hint to what
  // that one makes.
  QToolButton* b = ::Tool(parent, row, name, caption, checkable);
  b->setToolTip(hint);
  return b;
}

QCheckBox* Box(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QCheckBox(caption, parent), name);
  row->addWidget(b);
  return b;
}

// The label comes back through the reference so that the caller can rename or rewrite it later. No
// validator is set here: the text is taken as typed and turned into numbers in
// ReadAdaptationControls.
QLineEdit* HypEdit(QWidget* parent, QBoxLayout* row, const char* name, QLabel*& label, const char* caption,
                   const char* hint) {
  label = new QLabel(caption, parent);
  row->addWidget(label);
  auto* e = Named(new QLineEdit(parent), name);
  e->setToolTip(hint);
  e->setMaximumWidth(70);
  row->addWidget(e);
  return e;
}

// An empty colour takes the style sheet away again, which gives the edit back its normal look
// instead of painting it in some fixed colour.
void Paint(QLineEdit* edit, const char* colour) {
  edit->setStyleSheet(*colour ? QString("QLineEdit { background-color: %1; }").arg(colour) : QString());
}

// Remove is what is left when neither set nor change is checked, so the remove button itself need
// not be passed in.
TAdaptationEditAction EditAction(const QRadioButton* set, const QRadioButton* change) {
  if (set->isChecked()) return TAdaptationEditAction::Add;
  if (change->isChecked()) return TAdaptationEditAction::Change;
  return TAdaptationEditAction::Remove;
}

} // namespace

// ---------------------------------------------------------------- the panel

void TFixedArray3D_Form::BuildAdaptationControls() {
  auto* panel1 = findChild<QWidget*>("Panel1");
  // The cast is unchecked: the layout of Panel1 has to be a box layout, because insertWidget below
  // needs one.
  auto* toolRow = static_cast<QBoxLayout*>(panel1->layout());
  SpeedVelAdaptation = Named(new QToolButton(panel1), "SpeedVelAdaptation");
  SpeedVelAdaptation->setText("v-adapt");
  SpeedVelAdaptation->setToolTip("enable velocity adaptation");
  SpeedVelAdaptation->setCheckable(true);
  // Inserting at count - 1 puts the button before the last entry of the row, which keeps its place
  // at the end. With five entries the button goes in at index 4 and the old last one moves to 5.
  toolRow->insertWidget(toolRow->count() - 1, SpeedVelAdaptation);
  QMenu* plot = MenuNamed(this, "Plot1");
  Velocityadaptation1 = Item(plot, "Velocityadaptation1", "&Velocity adaptation");
  Coredata1 = Item(plot, "Coredata1", "&Core data/1D models", true);
  QMenu* global = findChild<QMenuBar*>("MainMenu")->addMenu("&Global");
  global->menuAction()->setObjectName("Global1");
  QMenu* fonts = global->addMenu("&fonts");
  fonts->menuAction()->setObjectName("fonts1");
  Textfont1 = Item(fonts, "Textfont1", "&Text font");
  Numberfont1 = Item(fonts, "Numberfont1", "&Number font");
  Symbolfont1 = Item(fonts, "Symbolfont1", "&Symbol font");
  ReportFont1 = Item(fonts, "ReportFont1", "&Report font");
  globalsettings1 = Item(global, "globalsettings1", "global settings");

  HyperbelPanel = Named(new QWidget(this), "HyperbelPanel");
  auto* row = new platform::TWrappingRowLayout(HyperbelPanel);
  row->setContentsMargins(2, 2, 2, 2);
  // The four kind buttons get a widget of their own so that the panel's row layout places them as
  // one block. The edits below are grouped the same way.
  auto* kinds = new QWidget(HyperbelPanel);
  auto* kindRow = new QHBoxLayout(kinds);
  kindRow->setContentsMargins(0, 0, 0, 0);
  DiffractionAdaptation =
      Tool(kinds, kindRow, "DiffractionAdaptation", "diffr.", "diffraction hyperboales are adapted", true);
  LineAdaptation = Tool(kinds, kindRow, "LineAdaptation", "line", "straight lines are adapted (CMP data)", true);
  CoreAdaptation = Tool(kinds, kindRow, "CoreAdaptation", "core", "core", true);
  Line2PointsAdaptation =
      Tool(kinds, kindRow, "Line2PointsAdaptation", "2 points", "a line from two mouse points", true);
  auto* group = new QButtonGroup(HyperbelPanel);
  for (QToolButton* b : {DiffractionAdaptation, LineAdaptation, CoreAdaptation, Line2PointsAdaptation})
    group->addButton(b);
  // Exclusive means that checking one kind unchecks the other three. The rest of the form relies
  // on this when it calls setChecked on DiffractionAdaptation alone to leave another kind.
  group->setExclusive(true);
  DiffractionAdaptation->setChecked(true);
  // The core kind needs core data; Coredata1Click enables the button once a core file has been
  // chosen.
  CoreAdaptation->setEnabled(false);
  row->addWidget(kinds);
  // The edit mode shares the pick panel's set/remove/change buttons: they
  // come over while the panel is shown (MoveEditModeButtons).
  EditModeSlot = new QWidget(HyperbelPanel);
  // The slot needs a layout from the start, because MoveEditModeButtons adds the buttons through
  // target->layout() without a check.
  new QHBoxLayout(EditModeSlot);
  EditModeSlot->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(EditModeSlot);
  auto* edits = new QWidget(HyperbelPanel);
  auto* editRow = new QHBoxLayout(edits);
  editRow->setContentsMargins(0, 0, 0, 0);
  // Takes the labels that are never changed afterwards. The ones kept as members are rewritten
  // later or belong to an edit whose meaning depends on the kind.
  QLabel* label = nullptr;
  HypEdit1 = HypEdit(edits, editRow, "HypEdit1", HypLabel1, "v", "enter the velocity for the adaptation");
  HypEdit2 = HypEdit(edits, editRow, "HypEdit2", label, "width", "enter the onesided width in traces");
  HypEdit3 = HypEdit(edits, editRow, "HypEdit3", HypLabel3, "radius", "enter the radius of the target");
  HypEdit4 = HypEdit(edits, editRow, "HypEdit4", HypLabel4, "angle(0-90)", "enter the angle in degrees of the target");
  HypEdit6 = HypEdit(edits, editRow, "HypEdit6", label, "change(%)",
                     "enter the percentage value for interactively changing the actual adaptation parameter");
  HypEdit7 = HypEdit(edits, editRow, "HypEdit7", label, "x-weight",
                     "enter a weighting factor in x-direction for creating the 2D-velocity model");
  row->addWidget(edits);
  VelocityAdaptationTrackBar = Named(new QSlider(Qt::Horizontal, HyperbelPanel), "VelocityAdaptationTrackBar");
  VelocityAdaptationTrackBar->setRange(0, kTrackBarMaximum);
  // Set before valueChanged is connected further down, so this first value does not count as a
  // step of a parameter.
  VelocityAdaptationTrackBar->setValue(kTrackBarMaximum / 2);
  VelocityAdaptationTrackBar->setFixedWidth(120);
  row->addWidget(VelocityAdaptationTrackBar);
  VelocityAdaptationTrackBarActive = Tool(HyperbelPanel, row, "VelocityAdaptationTrackBarActive", "wheel",
                                          "the mouse wheel changes the actual (aqua) parameter", true);
  UseSRDistance = Box(HyperbelPanel, row, "UseSRDistance", "use S/R-dist.");
  ShowAdaptationOnSecondLine = Box(HyperbelPanel, row, "ShowAdaptationOnSecondLine", "view on 2. line");
  CoreAdaptationChangeAll = Box(HyperbelPanel, row, "CoreAdaptationChangeAll", "change all");
  CoreAdaptationChangeAll->setEnabled(false);
  ResetAdaptation = Tool(HyperbelPanel, row, "ResetAdaptation", "reset", "resets all adaptations");
  LoadAdaptation = Tool(HyperbelPanel, row, "LoadAdaptation", "load", "loads adaptations from file");
  SaveAdaptation = Tool(HyperbelPanel, row, "SaveAdaptation", "save", "saves adaptations on file");
  SpeedButton7 = Tool(HyperbelPanel, row, "SpeedButton7", "2D",
                      "shows the 2D-model based on the actual velocity adaptations", true);
  HyperbelPanel->hide();
  HyperbelPanel->setEnabled(false);
  // The panel goes directly after Panel1 in the form's own layout. It is already hidden here, so
  // it takes no room until the mode is switched on.
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(box->indexOf(panel1) + 1, HyperbelPanel);
  // These are the five edits that HypEdit1Enter knows how to mark. HypEdit7, the x-weight, is left
  // out, so it never becomes the parameter that is stepped.
  for (QLineEdit* e : {HypEdit1, HypEdit2, HypEdit3, HypEdit4, HypEdit6}) e->installEventFilter(this);

  connect(SpeedVelAdaptation, &QToolButton::clicked, this, [this] { SpeedVelAdaptationClick(); });
  // The menu item works through the button, whose checked state is the mode. setChecked does not
  // emit clicked, so the click handler has to be called by hand after the state has been flipped.
  connect(Velocityadaptation1, &QAction::triggered, this, [this] {
    SpeedVelAdaptation->setChecked(!SpeedVelAdaptation->isChecked());
    SpeedVelAdaptationClick();
  });
  // clicked comes from the user alone. Code that checks a kind itself must also call
  // AdaptationKindClick, or the mode and the enabled edits stay those of the former kind.
  for (QToolButton* b : {DiffractionAdaptation, LineAdaptation, CoreAdaptation, Line2PointsAdaptation})
    connect(b, &QToolButton::clicked, this, [this, b] { AdaptationKindClick(b); });
  // valueChanged also fires when code moves the bar. The places that centre it therefore block its
  // signals first.
  connect(VelocityAdaptationTrackBar, &QSlider::valueChanged, this, [this] { VelocityAdaptationTrackBarChange(); });
  connect(VelocityAdaptationTrackBarActive, &QToolButton::clicked, this, [this] {
    if (VelocityAdaptationTrackBarActive->isChecked()) VelocityAdaptationTrackBar->setFocus();
  });
  connect(UseSRDistance, &QCheckBox::clicked, this, [](bool on) { AdaptationMode.UseSRDistance = on; });
  // Redraws at once, since the box decides whether the items also appear over the second line.
  connect(ShowAdaptationOnSecondLine, &QCheckBox::clicked, this, [this](bool on) {
    AdaptationMode.ShowAdaptationOnSecondLine = on;
    RedrawAdaptations();
  });
  connect(CoreAdaptationChangeAll, &QCheckBox::clicked, this,
          [](bool on) { AdaptationMode.CoreAdaptationChangeAll = on; });
  connect(ResetAdaptation, &QToolButton::clicked, this, [this] { ResetAdaptationClick(); });
  connect(LoadAdaptation, &QToolButton::clicked, this, [this] { LoadAdaptationClick(); });
  connect(SaveAdaptation, &QToolButton::clicked, this, [this] { SaveAdaptationClick(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(Coredata1, &QAction::triggered, this, [this] { Coredata1Click(); });
  // The action is captured by value, so each connection keeps its own item and one handler can
  // serve all four fonts.
  for (QAction* f : {Textfont1, Numberfont1, Symbolfont1, ReportFont1})
    connect(f, &QAction::triggered, this, [this, f] { FontMenuClick(f); });
  connect(globalsettings1, &QAction::triggered, this, [] {
    if (Windows.GlobalSettingsForm) Windows.GlobalSettingsForm->show();
  });
}

// The button's checked state is the one record of the mode; there is no separate flag to keep in
// step. The null test lets the form ask before the button has been made.
bool TFixedArray3D_Form::AdaptationModeOn() const { return SpeedVelAdaptation && SpeedVelAdaptation->isChecked(); }

// Moves the parent widget of the set/remove/change buttons between the pick panel and the
// adaptation panel. The buttons stay the same objects, so the chosen edit mode carries over from
// one panel to the other.
void TFixedArray3D_Form::MoveEditModeButtons(bool toAdaptation) {
  QWidget* buttons = SetButton->parentWidget();
  QWidget* target = toAdaptation ? EditModeSlot : PickEditModeSlot;
  // Leaves early when the buttons are already in the wanted slot, so the call can be repeated
  // without harm.
  if (!buttons || !target || buttons->parentWidget() == target) return;
  buttons->setParent(target);
  target->layout()->addWidget(buttons);
  // setParent hides a widget in Qt, so it has to be shown again explicitly after the move.
  buttons->show();
}

// Hands the typed texts to the shared state and has them converted there. The indexes follow the
// names of the edits, so slot 5 is not written. Call this before using width, radius, angle,
// percentage or x-weight, or the values may be older than what the user sees.
void TFixedArray3D_Form::ReadAdaptationControls() {
  auto& t = AdaptationMode.EditTexts;
  t[1] = A(HypEdit1->text());
  t[2] = A(HypEdit2->text());
  t[3] = A(HypEdit3->text());
  t[4] = A(HypEdit4->text());
  t[6] = A(HypEdit6->text());
  t[7] = A(HypEdit7->text());
  ReadFixedArrayAdaptationTexts();
}

// The way back from the shared state into the edits, over the same slots that
// ReadAdaptationControls fills. The texts are copied after the call on the first line, not before
// it.
void TFixedArray3D_Form::ShowAdaptationControls() {
  HypEnableOrDisablePlotOptions();
  const auto& t = AdaptationMode.EditTexts;
  const std::array<std::pair<QLineEdit*, int>, 6> edits{
      {{HypEdit1, 1}, {HypEdit2, 2}, {HypEdit3, 3}, {HypEdit4, 4}, {HypEdit6, 6}, {HypEdit7, 7}}};
  for (const auto& [edit, k] : edits) {
    // Keeps setText from looking like typing to anything that listens to the edit.
    const QSignalBlocker quiet(edit);
    edit->setText(Q(t[static_cast<std::size_t>(k)]));
  }
}

// Leaves the mode without the rest of what the button's click does: no resize, no redraw, and the
// help context and cross line setting stay as they are. A caller that needs those has to see to
// them. Does nothing when the mode is already off.
void TFixedArray3D_Form::SwitchAdaptationOff() {
  if (!AdaptationModeOn()) return;
  SpeedVelAdaptation->setChecked(false);
  HyperbelPanel->hide();
  HyperbelPanel->setEnabled(false);
  MoveEditModeButtons(false);
}

// Runs after the button has changed, so AdaptationModeOn already tells the new state. The first
// branch leaves the mode, the rest enters it.
void TFixedArray3D_Form::SpeedVelAdaptationClick() {
  if (!AdaptationModeOn()) {
    SetHelpContext(this, kWindowHelpContext);
    HyperbelPanel->hide();
    MoveEditModeButtons(false);
    // Hiding the panel changes the room left for the plot, so the remembered height is cleared
    // before the resize. Showing the panel below does the same.
    LastPlotAreaHeight = 0;
    FormResize(nullptr);
    HyperbelPanel->setEnabled(false);
    ViewCrossLines->setChecked(true);
    if (FixedArray.FixedArrayLineCount > 0) DrawCrossLines(Images, Controls());
    return;
  }
  AdaptationMode.TrackBarMaximum = VelocityAdaptationTrackBar->maximum();
  // The middle is stored as the known position together with moving the bar, so the next movement
  // is compared with the middle and not with where the bar stood when the mode was last left.
  AdaptationMode.TrackBarPosition = VelocityAdaptationTrackBar->maximum() / 2;
  {
    const QSignalBlocker quiet(VelocityAdaptationTrackBar);
    VelocityAdaptationTrackBar->setValue(AdaptationMode.TrackBarPosition);
  }
  SetHelpContext(this, kAdaptationHelpContext);
  // Radar profiles count in metres per nanosecond.
  if (Header.TimeDimension == "ns" && PlotOptionsGlobals.AdaptationVelocity > 1)
    PlotOptionsGlobals.AdaptationVelocity = 0.1f;
  if (LayerShowModeOn()) SwitchLayerShowOff();
  PlotSettings.ShowSecondLine = false;
  DisplayWindows.VerticalSplit = DisplayWindows.HorizontalSplit = false;
  CoreAdaptationChangeAll->setEnabled(CoreAdaptation->isChecked());
  UseSRDistance->setEnabled(DiffractionAdaptation->isChecked());
  // The buttons move over before the panel is shown and the form resized, so that the new layout
  // already counts them in.
  MoveEditModeButtons(true);
  HyperbelPanel->show();
  LastPlotAreaHeight = 0;
  FormResize(nullptr);
  HyperbelPanel->setEnabled(true);
  ViewCrossLines->setChecked(false);
  float factor = 1, perBase = 1;
  std::string unit;
  // Called for the unit text; the two factors it also returns are not used here.
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // The label is cut to 24 characters so that a long unit cannot stretch the row. A unit of "m/ns"
  // gives "v [m/ns]", which is well within it.
  HypLabel1->setText(Q(("v [" + unit + "]").substr(0, 24)));
  ShowAdaptationControls();
  // Each start begins with diffractions, whichever kind was in use before. The handler is called
  // as well because setChecked does not emit clicked.
  DiffractionAdaptation->setChecked(true);
  AdaptationKindClick(DiffractionAdaptation);
  WorkingInfo->setText("velocity-adaptation - use key \"<\" or \">\" for changing the actual (aqua) parameter - fix "
                       "the adaptation or choose the watned core-layer by mouse click");
  // The list starts empty each time the mode is entered. Items from an earlier session that are
  // still wanted have to be saved before and loaded again.
  VelocityFunctions.AdaptationItems.clear();
  if (FixedArray.FixedArrayLineCount > 0) DrawCrossLines(Images, Controls());
}

// Any sender other than the three that are tested counts as diffraction. Besides the user's clicks
// this is called from code, each time after the matching button has been checked.
void TFixedArray3D_Form::AdaptationKindClick(QToolButton* sender) {
  using M = TAdaptationMode;
  AdaptationMode.Mode = sender == LineAdaptation          ? M::Line
                        : sender == CoreAdaptation        ? M::Core
                        : sender == Line2PointsAdaptation ? M::Line2Points
                                                          : M::Diffraction;
  // The picked core layer is dropped with each change of kind, so a later step cannot act on a
  // layer that was chosen earlier.
  AdaptationMode.HitCoreIndex = AdaptationMode.HitCoreLayer = 0;
  CoreAdaptationChangeAll->setEnabled(sender == CoreAdaptation);
  UseSRDistance->setEnabled(sender == DiffractionAdaptation);
  const bool lines = sender == LineAdaptation || sender == Line2PointsAdaptation;
  // Diffractions use all four values. Lines and two-point lines have neither radius nor angle, and
  // cores have neither width nor radius; for cores the fourth edit stands for the thickness, which
  // is why its label changes below.
  HypEdit3->setEnabled(!lines && sender != CoreAdaptation);
  HypEdit4->setEnabled(!lines);
  HypEdit2->setEnabled(sender != CoreAdaptation);
  HypLabel4->setText(sender == CoreAdaptation ? "thickness" : "angle(0-90)");
  // The cores show what the items are built from.
  if (sender == CoreAdaptation && Coredata1->isChecked() && FixedArray.FixedArrayLineCount > 0) {
    // True puts the bare lines back first, so fitted curves of the former kind disappear before
    // the cores are drawn.
    DrawCoresOverLines(true);
    CoresToAdaptationItems(Adaptation.AdaptationValue7, Adaptation.AdaptationRadius);
  }
}

void TFixedArray3D_Form::HypEdit1Enter(QLineEdit* edit) {
  using P = TAdaptationParameter;
  // The marks are wiped from all five edits first, so that one at most is coloured.
  for (QLineEdit* e : {HypEdit1, HypEdit2, HypEdit3, HypEdit4, HypEdit6}) Paint(e, "");
  // Aqua marks the parameter that the bar and the keys change. The percentage gets yellow because
  // it sets the size of a step.
  Paint(edit, edit == HypEdit6 ? "yellow" : "aqua");
  AdaptationMode.Active = edit == HypEdit1   ? P::Velocity
                          : edit == HypEdit2 ? P::Width
                          : edit == HypEdit3 ? P::Radius
                          : edit == HypEdit4 ? P::Angle
                                             : P::ChangePercent;
  // Entering the percentage leaves the bar where it is, since no new parameter has been chosen to
  // step.
  if (edit == HypEdit6) return;
  // A newly chosen parameter starts with the bar in the middle. The position is stored first and
  // the signals are blocked, so that centring is not taken for a step.
  AdaptationMode.TrackBarPosition = VelocityAdaptationTrackBar->maximum() / 2;
  const QSignalBlocker quiet(VelocityAdaptationTrackBar);
  VelocityAdaptationTrackBar->setValue(AdaptationMode.TrackBarPosition);
}

// Turns a movement of the bar into a signed fraction. With a percentage of 5, going from 10 to 13
// gives +0.05 and going from 10 to 7 gives -0.05.
void TFixedArray3D_Form::VelocityAdaptationTrackBarChange() {
  const int position = VelocityAdaptationTrackBar->value();
  // An unchanged position has no direction, and with the mode off the bar has nothing to step.
  if (!AdaptationModeOn() || position == AdaptationMode.TrackBarPosition) return;
  ReadAdaptationControls();
  // However far the bar moved, one step of the change percentage.
  const float step = Adaptation.AdaptationChangePercent * (position < AdaptationMode.TrackBarPosition ? -0.01f : 0.01f);
  // Stored before the change is made, so the next movement takes its direction from here.
  AdaptationMode.TrackBarPosition = position;
  ChangeActiveAdaptationParameter(step);
}

// Takes the step as a signed fraction, for example 0.05 for five percent up. After stepping it
// redraws the last curve or the picked core layer, so the effect shows without moving the mouse.
void TFixedArray3D_Form::ChangeActiveAdaptationParameter(float step) {
  ReadAdaptationControls();
  if (!StepAdaptationParameter(step)) return;
  // The new value goes out to the edits and is read back from them, so the number used from here
  // on is the one the user sees, with the digits that are shown.
  ShowAdaptationControls();
  ReadAdaptationControls();
  if (FixedArray.FixedArrayLineCount == 0) return;
  auto& m = AdaptationMode;
  // Any other window number falls back to the current line, so the image lookups below get one of
  // the two they know.
  const int w = m.AdaptationWindowNumber == kSecondLineWindow ? kSecondLineWindow : kCurrentLineWindow;
  SetFixedArrayAxisMargins();
  // The work image holds the lines without overlays. Copying it over the shown image removes the
  // old curve; without it the curves of successive steps would pile up.
  CopyImageToImage(FixedArrayLineWork(Images, w), FixedArrayLineImage(Images, w), SRCCOPY);
  if (!CoreAdaptation->isChecked()) {
    // A two-point line has no curve that follows the mouse. The other kinds are drawn again at the
    // point stored by the last move or click.
    if (!Line2PointsAdaptation->isChecked())
      PlotFixedArrayAdaptationCurve(Images, w, m.AdaptationPointX, m.AdaptationPointTime);
    PlotFixedArrayAdaptationItems(Images, ShowAdaptationOnSecondLine->isChecked(), false);
  } else if (m.Active == TAdaptationParameter::Velocity) {
    // The pointer leads to the velocity of the picked layer itself, so writing through it changes
    // the core data. Null means that there is no layer to change.
    if (float* v = FixedArrayHitCoreVelocity()) {
      *v = PlotOptionsGlobals.AdaptationVelocity;
      // The header has to be that of the current line before its TimeAxisIsTime is read for the
      // drawing.
      LoadFileHeaderOfSlot(kCurrentLineWindow);
      DrawFixedArrayCores(Images, w, Header.TimeAxisIsTime, DisplayWindows.AxisMarginTop);
      // The items are derived from the cores, so they are built again after a layer's velocity has
      // changed.
      CoresToAdaptationItems(Adaptation.AdaptationValue7, Adaptation.AdaptationRadius);
    }
  }
  ProfileImage1View->update();
  ProfileImage2View->update();
}

// Puts both windows back to the bare lines and draws the items afresh. Drawing without the copies
// would leave deleted or changed items standing.
void TFixedArray3D_Form::RedrawAdaptations() {
  if (FixedArray.FixedArrayLineCount == 0) return;
  SetFixedArrayAxisMargins();
  CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
  CopyImageToImage(Images.ProfileImage2Work, Images.ProfileImage2, SRCCOPY);
  // The second line needs both boxes: the wish to see the items there and a second profile that is
  // shown at all.
  PlotFixedArrayAdaptationItems(Images, ShowAdaptationOnSecondLine->isChecked() && ShowSecondProfile->isChecked(),
                                false);
  ProfileImage1View->update();
  ProfileImage2View->update();
}

void TFixedArray3D_Form::ResetAdaptationClick() {
  ResetAdaptationItems();
  RedrawAdaptations();
}

// Returns true when a file was chosen. The answer is left in AdaptationDialogFile and
// AdaptationDialogFilterIndex, which the callers read afterwards.
bool TFixedArray3D_Form::RunAdaptationFileDialog(bool save, const std::string& folder, const std::string& filter,
                                                 const std::string& defaultExtension) {
  // Emptied first, so that after a cancel no name from an earlier dialog is left to be used.
  AdaptationDialogFile.clear();
  AdaptationDialogFolder = folder;
  AdaptationDialogFilter = filter;
  AdaptationDialogFilterIndex = 1;
  const char* name = save ? "SaveDialog1" : "FixedArrayAdaptationOpenDialog";
  const int result = platform::Dialogs::RunModal(name, [&] {
    QFileDialog dialog(this, save ? "save adaptations" : "open", platform::PathToQString(folder));
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(Q(defaultExtension));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return static_cast<int>(platform::mrCancel);
    // The filter index counts from 1. Choosing the second filter gives indexOf 1 and so an index
    // of 2, which is what LoadAdaptationClick compares with.
    AdaptationDialogFilterIndex = static_cast<std::int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    AdaptationDialogFile = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  // An accepted dialog that left no name counts as a cancel too.
  return result == platform::mrOk && !AdaptationDialogFile.empty();
}

void TFixedArray3D_Form::LoadAdaptationClick() {
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") + "/";
  if (!RunAdaptationFileDialog(false, folder, "adaptations(*.hyp)|*.hyp|ASCII-file(*.txt)|*.txt", "HYP")) return;
  // Width and x-weight are read from the edits first, because both are handed to the readers.
  ReadAdaptationControls();
  bool failed = false;
  // The weight travels through a local that is stored back after reading, so whatever the reader
  // leaves in it becomes the current x-weight and then shows in the edit.
  float xWeight = Adaptation.AdaptationValue7;
  if (AdaptationDialogFilterIndex == 2)
    ReadAdaptationAsciiFile(AdaptationDialogFile, failed, xWeight, Adaptation.AdaptationWidth, false);
  else
    ReadAdaptationFile(AdaptationDialogFile, failed, xWeight, false);
  Adaptation.AdaptationValue7 = xWeight;
  ShowAdaptationControls();
  RedrawAdaptations();
}

void TFixedArray3D_Form::SaveAdaptationClick() {
  ReadAdaptationControls();
  // The core files go first, whatever the dialog then answers.
  if (CoreAdaptation->isChecked()) {
    // The core files are written for the current line, so its header is loaded first. Without a
    // line there is no slot to load from.
    if (FixedArray.FixedArrayLineCount > 0) LoadFileHeaderOfSlot(kCurrentLineWindow);
    SaveFixedArrayCoreFiles();
  }
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA") + "/";
  if (!RunAdaptationFileDialog(true, folder, "adaptations(*.hyp)|*.hyp|ASCII-Colums (*.asc)|*.asc", "HYP")) return;
  // The final name depends on the chosen filter as well as on the file picked, and the same filter
  // index then goes to the writer to select the format.
  const std::string name = AdaptationSaveName(AdaptationDialogFile, AdaptationDialogFilterIndex);
  bool failed = false;
  SaveAdaptationFile(failed, name, AdaptationDialogFilterIndex, TAdaptationColumns::Standard,
                     Adaptation.AdaptationValue7);
}

void TFixedArray3D_Form::SpeedButton7Click() {
  // Cores are turned into a 2D file from model files that saving has produced, so without any the
  // click is refused. The button has already gone down by then and is released again.
  if (CoreAdaptation->isChecked() && VelocityFunctions.TwoDModelFileCount <= 0) {
    platform::ShowError("the core adaptation must be saved first before creating a 2D-file");
    SpeedButton7->setChecked(false);
    return;
  }
  // The button stays down while the file is made and is released at the end, so it shows work in
  // progress and not a lasting state.
  SpeedButton7->setChecked(true);
  ReadAdaptationControls();
  // The generator takes the x-weight from this shared field, so it has to be set before the call
  // below.
  VelocityFunctions.AdaptationTimeScale = Adaptation.AdaptationValue7;
  TProcessingStatusChannel& status = ProcessingStatus;
  status.Show();
  status.Memo1.Clear();
  status.Memo1.Add("generate 2D-velocity file");
  status.StatusMemoLine = 1;
  // The form is locked so that no click or edit can change the items while they are being read.
  setEnabled(false);
  // The source is 0 when cores are being adapted and the setting for saving model files is on. In
  // every other case it is 1.
  const std::int32_t source = CoreAdaptation->isChecked() && Settings.Dialog.SaveVel2DMFiles ? 0 : 1;
  GenerateVelocityFile2D(DefaultVelocityFile2DName(), source, status.Memo1, true, 1, true, true, true);
  setEnabled(true);
  status.Close();
  SpeedButton7->setChecked(false);
}

void TFixedArray3D_Form::Coredata1Click() {
  // The item has toggled itself.
  if (Coredata1->isChecked()) {
    const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "ASCII") + "/";
    if (!RunAdaptationFileDialog(false, folder, "core-files(*.cor)|*.cor", "COR")) {
      // A cancelled dialog takes the tick back. setChecked does not emit triggered, so this
      // handler does not run a second time.
      Coredata1->setChecked(false);
    } else {
      // The name is kept so that DrawAdaptationOverlaysAfterReplot can read the same file again
      // for the line shown then.
      CoreTables.CoreFileName = AdaptationDialogFile;
      // The cores are placed and drawn on the line shown.
      const std::string line = Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)];
      ReadCoreFile(AdaptationDialogFile, line);
      // A newly read file may have other cores and layers, so an earlier pick no longer points at
      // anything meaningful.
      AdaptationMode.HitCoreIndex = AdaptationMode.HitCoreLayer = 0;
      if (FixedArray.FixedArrayLineCount > 0) {
        DrawCoresOverLines(false);
        ProfileImage1View->update();
        ProfileImage2View->update();
      }
    }
  }
  // This covers all ways through the handler: loaded, cancelled and switched off.
  CoreAdaptation->setEnabled(Coredata1->isChecked());
  // If the cores go away while their kind is active, the panel falls back to diffractions, so that
  // it is never left on a disabled kind.
  if (!Coredata1->isChecked() && CoreAdaptation->isChecked()) {
    DiffractionAdaptation->setChecked(true);
    AdaptationKindClick(DiffractionAdaptation);
  }
}

// Draws the cores over the current line and, if shown, over the second one. With restore the bare
// lines are put back first; without it the cores go on top of what is there. The views are not
// refreshed here, so callers do that where it is needed.
void TFixedArray3D_Form::DrawCoresOverLines(bool restore) {
  SetFixedArrayAxisMargins();
  if (restore) {
    CopyImageToImage(Images.ProfileImage1Work, Images.ProfileImage1, SRCCOPY);
    CopyImageToImage(Images.ProfileImage2Work, Images.ProfileImage2, SRCCOPY);
  }
  // The drawing depends on the header's time axis, so the current line's header is loaded before
  // it is read.
  LoadFileHeaderOfSlot(kCurrentLineWindow);
  const auto& d = DisplayWindows;
  DrawFixedArrayCores(Images, kCurrentLineWindow, Header.TimeAxisIsTime, d.AxisMarginTop);
  if (ShowSecondProfile->isChecked()) {
    // In layer show mode the second window holds the layer image, which has its own top margin and
    // is drawn with the time flag off. Otherwise both windows share the same axis settings.
    if (LayerShowModeOn())
      DrawFixedArrayCores(Images, kSecondLineWindow, false, LayerShowDrawing.LayerTopMargin);
    else
      DrawFixedArrayCores(Images, kSecondLineWindow, Header.TimeAxisIsTime, d.AxisMarginTop);
  }
}

void TFixedArray3D_Form::FontMenuClick(QAction* item) {
  // A reference, so the dialog changes the font in the settings directly. An item that is none of
  // the first three is the report font.
  platform::TFontValue& font = item == Textfont1     ? Settings.TextFont
                               : item == Numberfont1 ? Settings.NumberFont
                               : item == Symbolfont1 ? Settings.SymbolFont
                                                     : Settings.ReportFont;
  platform::RunFontDialog(this, font);
  // The axis labels' fonts set the margins of the line windows.
  if (item == Textfont1 || item == Numberfont1)
    ComputeAxisMargins(Images.ProfileImage1, PlotSettings.AxisLabelWidth, PlotSettings.AxisLabelHeight);
}

// A replot wipes everything drawn over the lines, so the items and then the cores are put back.
// The order matters where they overlap: the cores end up on top.
void TFixedArray3D_Form::DrawAdaptationOverlaysAfterReplot(bool lineReplotted) {
  if (AdaptationModeOn()) {
    SetFixedArrayAxisMargins();
    PlotFixedArrayAdaptationItems(Images, ShowAdaptationOnSecondLine->isChecked() && ShowSecondProfile->isChecked(),
                                  true);
  }
  // The file name is tested too, because the menu item is already ticked while its file dialog is
  // still open.
  if (Coredata1->isChecked() && !CoreTables.CoreFileName.empty()) {
    // The line shown may have changed, so the cores are placed anew for its name. In adaptation
    // mode the core data is left alone, since stepped velocities are written straight into the
    // picked layer.
    if (!AdaptationModeOn() && !LayerShowModeOn())
      ReadCoreFile(CoreTables.CoreFileName, Header.DataFileNames[static_cast<std::size_t>(kCurrentLineWindow)]);
    DrawCoresOverLines(false);
  }
  static_cast<void>(lineReplotted);
}

// ---------------------------------------------------------------- the mouse

bool TFixedArray3D_Form::AdaptationMouseDown(int window, Qt::MouseButton button, int x, int y) {
  auto& f = FixedArray;
  auto& m = AdaptationMode;
  if (!AdaptationModeOn() || button != Qt::LeftButton) return false;
  if (window != kCurrentLineWindow && window != kSecondLineWindow) return false;
  // For a two-point line the press just marks the first point. The item is made in
  // AdaptationMouseUp when the second one is known.
  if (Line2PointsAdaptation->isChecked()) {
    StartDragAt(window, x, y);
    // In a rotated plot the two data coordinates change places. The swap makes MouseDataX the
    // distance and MouseDataY the time again, as the slope calculation expects them.
    if (PlotSettings.Rotate90Degree) std::swap(f.MouseDataX, f.MouseDataY);
    m.AdaptationWindowNumber = window;
    return true;
  }
  ReadAdaptationControls();
  double time = 0;
  const TFixedArrayPixelData at = FixedArrayPixelToData(x, y, window, time, TFixedArrayReadoutOptions{});
  // The point is stored in the shared state as well, so that a later step of a parameter can
  // redraw the curve at the same place.
  m.AdaptationPointX = static_cast<float>(at.Distance);
  m.AdaptationPointTime = static_cast<float>(time);
  m.AdaptationWindowNumber = window;
  f.MouseDataX = at.Distance;
  f.MouseDataY = time;
  CopyImageToImage(FixedArrayLineWork(Images, window), FixedArrayLineImage(Images, window), SRCCOPY);
  if (CoreAdaptation->isChecked()) {
    // The header has to match the clicked window while its cores are drawn. It goes back to the
    // current line's header further down.
    LoadFileHeaderOfSlot(window);
    const bool layerImage = window == kSecondLineWindow && LayerShowModeOn();
    // Drawing and picking are one pass: given the mouse position, it also finds the layer hit.
    // FixedArrayHitCoreVelocity gives its result, so it must be asked after this call.
    DrawFixedArrayCores(Images, window, layerImage ? false : Header.TimeAxisIsTime,
                        layerImage ? LayerShowDrawing.LayerTopMargin : DisplayWindows.AxisMarginTop, true, x, y);
    LoadFileHeaderOfSlot(kCurrentLineWindow);
    CoresToAdaptationItems(Adaptation.AdaptationValue7, Adaptation.AdaptationRadius);
    // A layer without a velocity leaves the current one.
    if (const float* v = FixedArrayHitCoreVelocity(); v && *v > 0) PlotOptionsGlobals.AdaptationVelocity = *v;
    // Shows the velocity taken from the layer and reads it back, so that the next step starts from
    // the displayed number.
    ShowAdaptationControls();
    ReadAdaptationControls();
  } else {
    // All values are gathered in one record, and the chosen button decides whether it adds,
    // changes or removes. The bare lines were restored above, so the full item list is drawn again
    // afterwards.
    TAdaptationEdit e;
    e.Action = EditAction(SetButton, ChangeButton);
    e.Kind = AdaptationItemKind();
    e.Window = window;
    e.Width = Adaptation.AdaptationWidth;
    e.Velocity = PlotOptionsGlobals.AdaptationVelocity;
    e.X = m.AdaptationPointX;
    e.T = m.AdaptationPointTime;
    e.Radius = Adaptation.AdaptationRadius;
    e.Angle = Adaptation.AdaptationAngle;
    EditAdaptationItem(e);
    PlotFixedArrayAdaptationItems(Images, ShowAdaptationOnSecondLine->isChecked() && ShowSecondProfile->isChecked(),
                                  false);
  }
  ProfileImage1View->update();
  ProfileImage2View->update();
  return true;
}

// Draws from the pressed point to the given one in NotXor mode, in which a second pass over the
// same pixels restores them. The same call thus both draws and erases the line.
void TFixedArray3D_Form::DrawTwoPointRubberLine(int x, int y) {
  const auto& f = FixedArray;
  const int w = AdaptationMode.AdaptationWindowNumber == kSecondLineWindow ? kSecondLineWindow : kCurrentLineWindow;
  TCanvas& c = FixedArrayLineImage(Images, w).Canvas();
  const TPen kept = c.Pen;
  c.Pen.Mode = TPenMode::NotXor;
  c.Pen.Color = clBlack;
  c.Pen.Width = 2;
  c.MoveTo(f.MouseDownX, f.MouseDownY);
  c.LineTo(x, y);
  // The kept pen brings the colour back; mode and width are then set outright, so that later
  // drawing starts with a plain one-pixel pen.
  c.Pen = kept;
  c.Pen.Mode = TPenMode::Copy;
  c.Pen.Width = 1;
}

void TFixedArray3D_Form::AdaptationMouseMove(int window, int x, int y, bool costly) {
  auto& f = FixedArray;
  auto& m = AdaptationMode;
  if (!AdaptationModeOn()) return;
  if (Line2PointsAdaptation->isChecked()) {
    // While a manual zoom is under way the drag belongs to that, so no line is drawn.
    if (!f.AdaptationDragActive || f.ManualZoomActive) return;
    // The first call erases the line to the previous position and the second draws the new one.
    // MouseMoveX and MouseMoveY must therefore still hold the old position when this runs.
    DrawTwoPointRubberLine(f.MouseMoveX, f.MouseMoveY);
    DrawTwoPointRubberLine(x, y);
    float length = 0, slope = 0;
    ComputeDistanceAndSlope(length, slope, static_cast<float>(f.MouseDataX), static_cast<float>(f.MouseDataY),
                            static_cast<float>(f.CursorDistance), static_cast<float>(f.CursorTime));
    m.AdaptationLength = length;
    // The direction of the drag does not matter: a slope of -0.1 gives a velocity of 0.1. A slope
    // of zero leaves the velocity as it was, and so do remove and change.
    if (SetButton->isChecked() && slope != 0) PlotOptionsGlobals.AdaptationVelocity = std::fabs(slope);
    ShowAdaptationControls();
    return;
  }
  // Cores have no curve that follows the mouse, and the redraw below copies whole images, so it
  // waits for a move that the caller marks as costly.
  if (CoreAdaptation->isChecked() || !costly) return;
  if (window != kCurrentLineWindow && window != kSecondLineWindow) return;
  MouseMoveCounter = 0;
  ReadAdaptationControls();
  m.AdaptationPointX = static_cast<float>(f.CursorDistance);
  m.AdaptationPointTime = static_cast<float>(f.CursorTime);
  m.AdaptationWindowNumber = window;
  CopyImageToImage(FixedArrayLineWork(Images, window), FixedArrayLineImage(Images, window), SRCCOPY);
  // The curve leaves nothing behind in the window it came from.
  if (m.LastAdaptationWindow != window) {
    const int last = m.LastAdaptationWindow == kSecondLineWindow ? kSecondLineWindow : kCurrentLineWindow;
    CopyImageToImage(FixedArrayLineWork(Images, last), FixedArrayLineImage(Images, last), SRCCOPY);
  }
  // The curve under the mouse is drawn first and the fitted items after it, both on the freshly
  // restored lines.
  PlotFixedArrayAdaptationCurve(Images, window, m.AdaptationPointX, m.AdaptationPointTime);
  PlotFixedArrayAdaptationItems(Images, ShowAdaptationOnSecondLine->isChecked() && ShowSecondProfile->isChecked(),
                                false);
  m.LastAdaptationWindow = window;
}

bool TFixedArray3D_Form::AdaptationMouseUp(int window, int x, int y) {
  auto& f = FixedArray;
  auto& m = AdaptationMode;
  // Without a drag started in two-point mode there is nothing to finish, and the release is left
  // to the caller.
  if (!AdaptationModeOn() || !Line2PointsAdaptation->isChecked() || !f.AdaptationDragActive) return false;
  // A release outside the second window counts for the current line, so the window number is valid
  // for the image lookups below.
  m.AdaptationWindowNumber = window == kSecondLineWindow ? kSecondLineWindow : kCurrentLineWindow;
  SetFixedArrayAxisMargins();
  double time = 0;
  const TFixedArrayPixelData end =
      FixedArrayPixelToData(x, y, m.AdaptationWindowNumber, time, TFixedArrayReadoutOptions{});
  // Erases the line last drawn, which ended at the last move position and not at the point of
  // release. It has to come before that position is cleared.
  DrawTwoPointRubberLine(f.MouseMoveX, f.MouseMoveY);
  f.AdaptationDragActive = false;
  f.MouseMoveX = f.MouseMoveY = 0;
  ReadAdaptationControls();
  // The first point was stored by the press in data units, so it can be used here without
  // converting pixels again.
  m.FirstPointX = static_cast<float>(f.MouseDataX);
  m.FirstPointTime = static_cast<float>(f.MouseDataY);
  m.AdaptationPointX = static_cast<float>(end.Distance);
  m.AdaptationPointTime = static_cast<float>(time);
  float length = 0, slope = 0;
  ComputeDistanceAndSlope(length, slope, m.FirstPointX, m.FirstPointTime, m.AdaptationPointX, m.AdaptationPointTime);
  m.AdaptationLength = length;
  const bool isSet = SetButton->isChecked();
  CopyImageToImage(FixedArrayLineWork(Images, m.AdaptationWindowNumber),
                   FixedArrayLineImage(Images, m.AdaptationWindowNumber), SRCCOPY);
  // A click without a drag sets no line; remove and change need only the point.
  if (!(isSet && slope == 0)) {
    // The velocity is set before the item is filled, because the item takes it from this shared
    // value.
    if (isSet) PlotOptionsGlobals.AdaptationVelocity = std::fabs(slope);
    TAdaptationEdit e;
    e.Action = EditAction(SetButton, ChangeButton);
    e.Kind = kTwoPointItem;
    e.Window = m.AdaptationWindowNumber;
    e.Width = Adaptation.AdaptationWidth;
    e.Velocity = PlotOptionsGlobals.AdaptationVelocity;
    e.X = m.AdaptationPointX;
    e.T = m.AdaptationPointTime;
    // A two-point item has no radius or angle, so these fields carry its first point. Pressing at
    // distance 10 and time 20 and releasing at 14 and 60 gives X 14, T 60, Radius 10 and Angle 20.
    e.Radius = m.FirstPointX;
    e.Angle = m.FirstPointTime;
    EditAdaptationItem(e);
    ShowAdaptationControls();
  }
  // Drawn in every case, because the restored image has lost the items even when the click made no
  // new line.
  PlotFixedArrayAdaptationItems(Images, ShowAdaptationOnSecondLine->isChecked() && ShowSecondProfile->isChecked(),
                                false);
  ProfileImage1View->update();
  ProfileImage2View->update();
  return true;
}
