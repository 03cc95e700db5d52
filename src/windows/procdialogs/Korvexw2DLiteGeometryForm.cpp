/*
 * Builds the widgets of the compact geometry and processing panel and ties each bound one to its
 * control in CompactPanelControls, which holds the real state. A user action runs through Act,
 * which calls a Compact... handler on that state and then shows the state in the widgets again;
 * apply also runs the processing and replots the 2D window. The constructor fixes the order:
 * groups first, then events and hooks, then FormCreate to fill in the initial state. File dialogs
 * and the busy cursor reach the panel logic through function hooks, which are installed on
 * construction and cleared on destruction.
 */
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include "analysis2d/SlotLoading.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"
#include "procdialogs/CompactPanel.h"
#include "windows/graphics/PlotOptionsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Answers the panel logic's request for a file name. FileName in the request is written only when
// the user accepts, so after mrCancel the caller still finds the value it passed in.
int ExecuteFileDialog(TCompactFileDialog& dialog) {
  QFileDialog fileDialog(nullptr, dialog.Save ? "save" : "open", platform::PathToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  fileDialog.setDefaultSuffix(AnsiToQString(dialog.DefaultExt));
  if (dialog.Save) {
    // Accepting for save lets the user type a new name. The ExistingFile mode belongs to the open
    // branch only, since it would refuse a file that does not exist yet.
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
  } else {
    fileDialog.setFileMode(QFileDialog::ExistingFile);
  }
  // The list is tested as well as the result code, because front() on an empty list is undefined.
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return platform::mrCancel;
  dialog.FileName = platform::QStringToPath(fileDialog.selectedFiles().front());
  return platform::mrOk;
}

// Qt keeps override cursors on a stack, so every call with true needs exactly one later call with
// false; a missing one leaves the wait cursor on for the whole application.
void SetBusyCursor(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Redraws the 2D window through its own reset routine; the None sender means that no control of
// that window asked for it.
void ReplotDataAnalysis() { Reset1Click(TDataAnalysisSender::None); }

} // namespace

// ---------------------------------------------------------------------------

TKorvexw2DLiteGeometry_Processing::TKorvexw2DLiteGeometry_Processing(QWidget* parent)
    : TShellForm("Korvexw2DLiteGeometry_Processing", "Korvex2DLite_Geometry_Processing", parent),
      bindings_(this, [this] { PlaceStaticCorrectionPanel(); }) {
  // The group pointers are null until their Build method has run, so all four groups are built
  // before the layouts take them. The left column stacks three groups, with a stretch that keeps
  // them at the top; the filter steps fill the right column.
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  BuildGeometryGroup();
  BuildFileInformation();
  BuildControlPanel();
  BuildFilterSpecification();
  left->addWidget(Geometry);
  left->addWidget(FileInformation);
  left->addWidget(ControlPanel);
  left->addStretch();
  top->addLayout(left);
  top->addWidget(FilterSpecification);
  // Connecting uses the widget pointers directly, so it has to follow the Build calls. FormCreate
  // comes last, so that the hooks are already in place when CompactPanelCreate runs.
  ConnectEvents();
  ConnectHooks();
  FormCreate();
}

// CompactPanelHooks is not part of the form and outlives it, so the entries are taken back here.
TKorvexw2DLiteGeometry_Processing::~TKorvexw2DLiteGeometry_Processing() { DisconnectHooks(); }

void TKorvexw2DLiteGeometry_Processing::BuildGeometryGroup() {
  auto& c = CompactPanelControls;
  TGroupGrid g = bindings_.BindGroup(Geometry, this, "Geometry", c.Geometry);
  // Adds one row, label in column 0 and field in column 1. Only the second addWidget advances
  // g.Row, which keeps both on the same row. The label is created without text and handed to the
  // binding together with the field.
  auto edit = [&](QLineEdit*& member, TImportControl& model, const char* name) {
    member = MakeNamed<QLineEdit>(Geometry, name);
    auto* label = new QLabel(Geometry);
    g.Layout->addWidget(label, g.Row, 0);
    g.Layout->addWidget(member, g.Row++, 1);
    bindings_.Bind(model, member, label);
  };
  edit(StartEdit, c.StartEdit, "StartEdit");
  edit(EndEdit, c.EndEdit, "EndEdit");
  edit(TraceIncEdit, c.TraceIncEdit, "TraceIncEdit");
  edit(ShotPosEdit, c.ShotPosEdit, "ShotPosEdit");
  edit(LatOffsetEdit, c.LatOffsetEdit, "LatOffsetEdit");
  edit(StartTimeEdit, c.StartTimeEdit, "StartTimeEdit");
  TimeDimBox = MakeNamed<QComboBox>(Geometry, "TimeDimBox");
  g.Layout->addWidget(TimeDimBox, g.Row++, 1);
  bindings_.Bind(c.TimeDimBox, TimeDimBox);
  ResetGeom = MakeNamed<QPushButton>(Geometry, "ResetGeom");
  ShowTraceHeaderTabella = MakeNamed<QPushButton>(Geometry, "ShowTraceHeaderTabella");
  // The two buttons share a row, so the row counter moves on only with the second one.
  g.Layout->addWidget(ResetGeom, g.Row, 0);
  g.Layout->addWidget(ShowTraceHeaderTabella, g.Row++, 1);
  bindings_.Bind(c.ResetGeom, ResetGeom);
  bindings_.Bind(c.ShowTraceHeaderTabella, ShowTraceHeaderTabella);
  edit(PlotscaleEdit, c.PlotscaleEdit, "PlotscaleEdit");
  // The pair of buttons sits in a plain container, so that one binding covers both halves and the
  // grid places them as a single cell.
  SpinButton1 = MakeNamed<QWidget>(Geometry, "SpinButton1");
  auto* spin = new QVBoxLayout(SpinButton1);
  spin->setContentsMargins(0, 0, 0, 0);
  spin->setSpacing(0);
  SpinButton1Up = MakeNamed<QPushButton>(SpinButton1, "SpinButton1Up");
  SpinButton1Down = MakeNamed<QPushButton>(SpinButton1, "SpinButton1Down");
  SpinButton1Up->setText("+");
  SpinButton1Down->setText("-");
  spin->addWidget(SpinButton1Up);
  spin->addWidget(SpinButton1Down);
  // The edit helper has already moved past the plot scale row, hence the minus one. If the first
  // row is r, the six edits take r to r+5, the combo box r+6, the buttons r+7 and the plot scale
  // r+8; g.Row is then r+9, and r+9-1 puts the spin button beside its field.
  g.Layout->addWidget(SpinButton1, g.Row - 1, 2);
  bindings_.Bind(c.SpinButton1, SpinButton1);
  Options1SpeedButton = MakeNamed<QPushButton>(Geometry, "Options1SpeedButton");
  g.Layout->addWidget(Options1SpeedButton, g.Row++, 0, 1, 2);
  bindings_.Bind(c.Options1SpeedButton, Options1SpeedButton);
}

void TKorvexw2DLiteGeometry_Processing::BuildFileInformation() {
  auto& c = CompactPanelControls;
  TGroupGrid g = bindings_.BindGroup(FileInformation, this, "FileInformation", c.FileInformation);
  // These are read-only lines without a caption, so each label spans both columns and is itself
  // the bound widget.
  auto label = [&](QLabel*& member, TImportControl& model, const char* name) {
    member = MakeNamed<QLabel>(FileInformation, name);
    g.Layout->addWidget(member, g.Row++, 0, 1, 2);
    bindings_.Bind(model, member);
  };
  label(FileName, c.FileName, "FileName");
  label(TraceNumber, c.TraceNumber, "TraceNumber");
  label(SampleNumber, c.SampleNumber, "SampleNumber");
  NominalFrequencyEdit = MakeNamed<QLineEdit>(FileInformation, "NominalFrequencyEdit");
  auto* frequencyLabel = new QLabel(FileInformation);
  g.Layout->addWidget(frequencyLabel, g.Row, 0);
  g.Layout->addWidget(NominalFrequencyEdit, g.Row++, 1);
  bindings_.Bind(c.NominalFrequencyEdit, NominalFrequencyEdit, frequencyLabel);
  GeometryFileCheck = MakeNamed<QCheckBox>(FileInformation, "GeometryFileCheck");
  ShowWarningMessage = MakeNamed<QCheckBox>(FileInformation, "ShowWarningMessage");
  g.Layout->addWidget(GeometryFileCheck, g.Row++, 0, 1, 2);
  g.Layout->addWidget(ShowWarningMessage, g.Row++, 0, 1, 2);
  bindings_.Bind(c.GeometryFileCheck, GeometryFileCheck);
  bindings_.Bind(c.ShowWarningMessage, ShowWarningMessage);
}

void TKorvexw2DLiteGeometry_Processing::BuildControlPanel() {
  auto& c = CompactPanelControls;
  TGroupGrid g = bindings_.BindGroup(ControlPanel, this, "ControlPanel", c.ControlPanel);
  // Cells are given explicitly here and g.Row is neither read nor advanced. A control added to
  // this group must pick a free row itself; 0 to 3 are taken.
  auto button = [&](QPushButton*& member, TImportControl& model, const char* name, int row, int col) {
    member = MakeNamed<QPushButton>(ControlPanel, name);
    g.Layout->addWidget(member, row, col);
    bindings_.Bind(model, member);
  };
  button(ApplyButton, c.ApplyButton, "ApplyButton", 0, 0);
  button(CloseButton, c.CloseButton, "CloseButton", 0, 1);
  button(ResetProc, c.ResetProc, "ResetProc", 1, 0);
  button(SaveProc, c.SaveProc, "SaveProc", 1, 1);
  ProjectProcessing = MakeNamed<QCheckBox>(ControlPanel, "ProjectProcessing");
  ProjectProcessingLabel = MakeNamed<QLabel>(ControlPanel, "ProjectProcessingLabel");
  g.Layout->addWidget(ProjectProcessing, 2, 0);
  g.Layout->addWidget(ProjectProcessingLabel, 2, 1);
  bindings_.Bind(c.ProjectProcessing, ProjectProcessing);
  bindings_.Bind(c.ProjectProcessingLabel, ProjectProcessingLabel);
  WorkingDirectory = MakeNamed<TImportRadioGroup>(ControlPanel, "WorkingDirectory");
  g.Layout->addWidget(WorkingDirectory, 3, 0, 1, 2);
  bindings_.Bind(c.WorkingDirectory, WorkingDirectory);
}

// Appends its panel to stepLayout_ and parents it to FilterSpecification, so both must exist
// before the call; BuildFilterSpecification creates them first.
void TKorvexw2DLiteGeometry_Processing::BuildStaticCorrectionPanel() {
  auto& c = CompactPanelControls;
  StaticCorrectionPanel = MakeNamed<QFrame>(FilterSpecification, "StaticCorrectionPanel");
  auto* grid = new QGridLayout(StaticCorrectionPanel);
  StaticCorrection = MakeNamed<QCheckBox>(StaticCorrectionPanel, "StaticCorrection");
  SpeedPickDown = MakeNamed<QPushButton>(StaticCorrectionPanel, "SpeedPickDown");
  SpeedPickUp = MakeNamed<QPushButton>(StaticCorrectionPanel, "SpeedPickUp");
  StaticCorrectionGroup = MakeNamed<TImportRadioGroup>(StaticCorrectionPanel, "StaticCorrectionGroup");
  StaticCorrectionUseMean = MakeNamed<QCheckBox>(StaticCorrectionPanel, "StaticCorrectionUseMean");
  grid->addWidget(StaticCorrection, 0, 0);
  grid->addWidget(SpeedPickDown, 0, 1);
  grid->addWidget(SpeedPickUp, 0, 2);
  grid->addWidget(StaticCorrectionGroup, 1, 0);
  grid->addWidget(StaticCorrectionUseMean, 1, 1);
  bindings_.Bind(c.StaticCorrection, StaticCorrection);
  bindings_.Bind(c.SpeedPickDown, SpeedPickDown);
  bindings_.Bind(c.SpeedPickUp, SpeedPickUp);
  bindings_.Bind(c.StaticCorrectionGroup, StaticCorrectionGroup);
  bindings_.Bind(c.StaticCorrectionUseMean, StaticCorrectionUseMean);

  // The phase options live in a widget of their own that is bound as one control. Qt passes hiding
  // and disabling on to children, so the state of MaxPhasePanel covers the two time fields and the
  // polarity together.
  MaxPhasePanel = MakeNamed<QWidget>(StaticCorrectionPanel, "MaxPhasePanel");
  auto* maxPhase = new QGridLayout(MaxPhasePanel);
  maxPhase->setContentsMargins(0, 0, 0, 0);
  auto edit = [&](QLineEdit*& member, TImportControl& model, const char* name, int row) {
    member = MakeNamed<QLineEdit>(MaxPhasePanel, name);
    auto* label = new QLabel(MaxPhasePanel);
    maxPhase->addWidget(label, row, 0);
    maxPhase->addWidget(member, row, 1);
    bindings_.Bind(model, member, label);
  };
  edit(StaticCorrectionStartTimeEdit, c.StaticCorrectionStartTimeEdit, "StaticCorrectionStartTimeEdit", 0);
  edit(StaticCorrectionEndTimeEdit, c.StaticCorrectionEndTimeEdit, "StaticCorrectionEndTimeEdit", 1);
  StaticCorrectionPolarity = MakeNamed<TImportRadioGroup>(MaxPhasePanel, "StaticCorrectionPolarity");
  // Spans rows 0 and 1 in column 2, beside both time fields.
  maxPhase->addWidget(StaticCorrectionPolarity, 0, 2, 2, 1);
  bindings_.Bind(c.StaticCorrectionPolarity, StaticCorrectionPolarity);
  grid->addWidget(MaxPhasePanel, 2, 0, 1, 3);
  bindings_.Bind(c.MaxPhasePanel, MaxPhasePanel);
  stepLayout_->addWidget(StaticCorrectionPanel);
}

// Builds one framed panel per processing step. The order of the calls is the order on screen,
// because every panel is appended to stepLayout_.
void TKorvexw2DLiteGeometry_Processing::BuildFilterSpecification() {
  auto& c = CompactPanelControls;
  FilterSpecification = MakeNamed<QGroupBox>(this, "FilterSpecification");
  bindings_.Bind(c.FilterSpecification, FilterSpecification);
  stepLayout_ = new QVBoxLayout(FilterSpecification);
  stepLayout_->setSpacing(2);

  // Shared by the helpers below: step() starts a new panel and sets all three, and edit() and
  // spin() add to whichever panel was started last. Calling either before the first step() would
  // use a null grid.
  QGridLayout* grid = nullptr;
  QFrame* panel = nullptr;
  int column = 0;
  auto step = [&](QCheckBox*& box, TImportControl& model, const char* name, const char* panelName) {
    panel = MakeNamed<QFrame>(FilterSpecification, panelName);
    grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 1, 2, 1);
    box = MakeNamed<QCheckBox>(panel, name);
    grid->addWidget(box, 0, 0);
    bindings_.Bind(model, box);
    stepLayout_->addWidget(panel);
    // Column 0 holds the step's check box, so its fields begin at column 1.
    column = 1;
  };
  auto edit = [&](QLineEdit*& member, TImportControl& model, const char* name) {
    member = MakeNamed<QLineEdit>(panel, name);
    // Wide enough for the values the steps take ("10000", "0.0125"): a row
    // of four fields must not cut them to their last digits.
    member->setMinimumWidth(member->fontMetrics().horizontalAdvance("000000") + 10);
    auto* label = new QLabel(panel);
    // Each field uses two columns. The four gain fields, for example, put their labels in columns
    // 1, 3, 5 and 7 and their edits in 2, 4, 6 and 8.
    grid->addWidget(label, 0, column++);
    grid->addWidget(member, 0, column++);
    bindings_.Bind(model, member, label);
  };
  step(XFlipProfile, c.XFlipProfile, "XFlipProfile", "XFlipProfilePanel");
  step(SubtractDCShift, c.SubtractDCShift, "SubtractDCShift", "SubtractDCShiftPanel");
  edit(SubtractDCShiftEdit1, c.SubtractDCShiftEdit1, "SubtractDCShiftEdit1");
  step(StackTraces, c.StackTraces, "StackTraces", "StackTracesPanel");
  edit(StackTracesEdit1, c.StackTracesEdit1, "StackTracesEdit1");
  // Called at this point so that the panel lands directly above the dewow panel, its default
  // place. It has its own grid and leaves the shared variables on the stack traces panel, so a
  // step() must follow before any further edit().
  BuildStaticCorrectionPanel();
  step(SubtractMean, c.SubtractMean, "SubtractMean", "SubtractMeanPanel");
  // Kept now because the next step() overwrites panel; PlaceStaticCorrectionPanel needs it as its
  // reference point.
  SubtractMeanPanel = panel;
  edit(SubtractMeanEdit1, c.SubtractMeanEdit1, "SubtractMeanEdit1");
  step(TimeCut, c.TimeCut, "TimeCut", "TimeCutPanel");
  edit(TimeCutEdit, c.TimeCutEdit, "TimeCutEdit");
  step(Compress, c.Compress, "Compress", "CompressPanel");
  edit(CompressEdit1, c.CompressEdit1, "CompressEdit1");
  edit(CompressEdit2, c.CompressEdit2, "CompressEdit2");
  step(GainFunction, c.GainFunction, "GainFunction", "GainFunctionPanel");
  edit(GainFunctionEdit1, c.GainFunctionEdit1, "GainFunctionEdit1");
  edit(GainFunctionEdit2, c.GainFunctionEdit2, "GainFunctionEdit2");
  edit(GainFunctionEdit3, c.GainFunctionEdit3, "GainFunctionEdit3");
  edit(GainFunctionEdit4, c.GainFunctionEdit4, "GainFunctionEdit4");
  step(Bandpassbutterworth, c.Bandpassbutterworth, "Bandpassbutterworth", "BandpassbutterworthPanel");
  edit(BandpassbutterworthEdit1, c.BandpassbutterworthEdit1, "BandpassbutterworthEdit1");
  edit(BandpassbutterworthEdit2, c.BandpassbutterworthEdit2, "BandpassbutterworthEdit2");
  step(BackgroundRemoval, c.BackgroundRemoval, "BackgroundRemoval", "BackgroundRemovalPanel");
  step(RunAverage, c.RunAverage, "RunAverage", "RunAveragePanel");
  edit(RunAverageEdit1, c.RunAverageEdit1, "RunAverageEdit1");
  step(SubAverage, c.SubAverage, "SubAverage", "SubAveragePanel");
  edit(SubAverageEdit1, c.SubAverageEdit1, "SubAverageEdit1");
  step(FKMigration, c.FKMigration, "FKMigration", "FKMigrationPanel");
  edit(FKMigrationEdit1, c.FKMigrationEdit1, "FKMigrationEdit1");
  step(CorrectTopography, c.CorrectTopography, "CorrectTopography", "CorrectTopographyPanel");
  edit(CorrectTopographyEdit1, c.CorrectTopographyEdit1, "CorrectTopographyEdit1");
  step(ExtractDataPart, c.ExtractDataPart, "ExtractDataPart", "ExtractDataPartPanel");
  auto spin = [&](QSpinBox*& member, TImportControl& model, const char* name) {
    member = MakeNamed<QSpinBox>(panel, name);
    // A QSpinBox stops at 99 by default and clamps larger values, so the range has to be widened
    // before the control shows trace or sample numbers from the state.
    member->setRange(1, 1048576);
    auto* label = new QLabel(panel);
    grid->addWidget(label, 0, column++);
    grid->addWidget(member, 0, column++);
    bindings_.Bind(model, member, label);
  };
  spin(ExtractDataPartEdit1, c.ExtractDataPartEdit1, "ExtractDataPartEdit1");
  spin(ExtractDataPartEdit2, c.ExtractDataPartEdit2, "ExtractDataPartEdit2");
  ExtractDataUpdateCoordinates = MakeNamed<QCheckBox>(panel, "ExtractDataUpdateCoordinates");
  grid->addWidget(ExtractDataUpdateCoordinates, 0, column++);
  bindings_.Bind(c.ExtractDataUpdateCoordinates, ExtractDataUpdateCoordinates);
  // The stretch stays the last item, since the static correction panel only ever moves around the
  // dewow panel further up.
  stepLayout_->addStretch();
}

// ---------------------------------------------------------------------------
// Model -> widgets.

// The static-correction panel sits above the dewow panel, or below it
// after "move down".
void TKorvexw2DLiteGeometry_Processing::PlaceStaticCorrectionPanel() {
  // After building, the static correction panel has index 3 and the dewow panel index 4, so
  // "above" means at == dewow - 1 and "below" means at == dewow + 1.
  const int dewow = stepLayout_->indexOf(SubtractMeanPanel);
  const int at = stepLayout_->indexOf(StaticCorrectionPanel);
  const bool below = CompactPanel.StaticCorrectionBelowDewow;
  // Already in the wanted place: returning here spares the layout a needless remove and insert
  // when the order has not changed.
  if ((below && at == dewow + 1) || (!below && at == dewow - 1)) return;
  stepLayout_->removeWidget(StaticCorrectionPanel);
  // The index is read again because removing a panel above shifts the dewow panel. Moving down
  // from 3 and 4, the dewow panel becomes 3 and the insert goes to 4; with the old index it would
  // go to 5, below the time cut. Moving back up, the dewow panel is at 3 and the insert at 3
  // pushes it to 4.
  const int target = stepLayout_->indexOf(SubtractMeanPanel);
  stepLayout_->insertWidget(below ? target + 1 : target, StaticCorrectionPanel);
}

void TKorvexw2DLiteGeometry_Processing::SyncControls() { bindings_.Sync(); }

// ---------------------------------------------------------------------------
// Widgets -> model and handlers.

void TKorvexw2DLiteGeometry_Processing::ConnectEvents() {
  // Text fields and options are registered with the binding, by control; the push buttons further
  // down are connected straight to the form's methods.
  auto& c = CompactPanelControls;
  bindings_.OnText(c.TraceIncEdit, CompactTraceIncEditChange);
  bindings_.OnText(c.StartEdit, CompactStartEditChange);
  bindings_.OnText(c.EndEdit, CompactEndEditChange);
  bindings_.OnText(c.LatOffsetEdit, CompactLatOffsetEditChange);
  bindings_.OnText(c.ShotPosEdit, CompactShotPosEditChange);
  bindings_.OnText(c.StartTimeEdit, CompactStartTimeEditChange);
  bindings_.OnText(c.NominalFrequencyEdit, CompactNominalFrequencyEditChange);
  bindings_.OnText(c.PlotscaleEdit, CompactPlotscaleEditChange);
  // The check box callbacks ignore the number and read the box in their handler, while the radio
  // groups pass on the number of the chosen item.
  bindings_.OnClick(c.ProjectProcessing, [this](int) { ProjectProcessingClick(); });
  bindings_.OnClick(c.ShowWarningMessage, [this](int) { ShowWarningMessageClick(); });
  bindings_.OnClick(c.WorkingDirectory, [this](int item) { WorkingDirectoryClick(item); });
  bindings_.OnClick(c.StaticCorrectionGroup, [this](int item) { StaticCorrectionGroupClick(item); });
  // The replot after an untick comes once the panel shows the new state.
  bindings_.OnClick(c.ExtractDataPart, [this, &c](int on) {
    // The new state is stored first because ExtractDataPartClick reads it from the control, not
    // from the widget. In the reverse order an untick would still find Checked true and skip the
    // replot.
    Act([&c, on] { c.ExtractDataPart.Checked = on != 0; });
    ExtractDataPartClick();
  });
  bindings_.ConnectInput();
  // The lambdas drop the checked argument of clicked. Connected directly, CloseButtonClick would
  // take that argument as its close flag.
  connect(ApplyButton, &QPushButton::clicked, this, [this] { CloseButtonClick(false); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(true); });
  connect(ResetProc, &QPushButton::clicked, this, [this] { ResetProcClick(); });
  connect(ResetGeom, &QPushButton::clicked, this, [this] { ResetGeomClick(); });
  connect(SaveProc, &QPushButton::clicked, this, [this] { SaveProcClick(); });
  connect(ShowTraceHeaderTabella, &QPushButton::clicked, this, [this] { ShowTraceHeaderTabellaClick(); });
  connect(Options1SpeedButton, &QPushButton::clicked, this, [this] { Options1SpeedButtonClick(); });
  connect(SpinButton1Up, &QPushButton::clicked, this, [this] { SpinButton1UpClick(); });
  connect(SpinButton1Down, &QPushButton::clicked, this, [this] { SpinButton1DownClick(); });
  connect(SpeedPickDown, &QPushButton::clicked, this, [this] { SpeedPickDownClick(); });
  connect(SpeedPickUp, &QPushButton::clicked, this, [this] { SpeedPickUpClick(); });
}

// There is one slot per hook, so the form connected last supplies the functions, and destroying
// any form empties the slots. This relies on a single panel existing at a time.
void TKorvexw2DLiteGeometry_Processing::ConnectHooks() {
  CompactPanelHooks.ExecuteFileDialog = ExecuteFileDialog;
  CompactPanelHooks.SetBusyCursor = SetBusyCursor;
}

void TKorvexw2DLiteGeometry_Processing::DisconnectHooks() {
  CompactPanelHooks.ExecuteFileDialog = nullptr;
  CompactPanelHooks.SetBusyCursor = nullptr;
}

// ---------------------------------------------------------------------------
// Window events and handlers.

void TKorvexw2DLiteGeometry_Processing::FormCreate() {
  // Sets up the state, then copies it to the widgets; adjustSize measures the widgets as they
  // stand, so it has to come after the sync.
  CompactPanelCreate();
  SyncControls();
  adjustSize();
}

// Tints three of the groups; the file information group keeps its normal background. Repeating
// this on a later show only sets the same colours again.
void TKorvexw2DLiteGeometry_Processing::FormShow() {
  platform::FillBackground(Geometry, QColor(0xD7, 0xE4, 0xF2));
  platform::FillBackground(ControlPanel, QColor(0x00, 0xFF, 0xFF));
  platform::FillBackground(FilterSpecification, QColor(0xC0, 0xDC, 0xC0));
}

// Reached from showing, from window activation and after an apply, so CompactPanelActivate can run
// more than once for one opening of the panel.
void TKorvexw2DLiteGeometry_Processing::FormActivate() { Act(CompactPanelActivate); }

void TKorvexw2DLiteGeometry_Processing::CloseButtonClick(bool close) {
  // The processing lets events through: a second apply is refused, and
  // neither the panel nor the 2D window whose line it processes goes under
  // it (a close asked for meanwhile follows the run).
  platform::RunOfWindow(this, [this, close] {
    // Held until the lambda ends, so the 2D window is covered during the replot as well as during
    // the processing.
    const platform::TWindowRunGuard analysis(Windows.DataAnalysis);
    // When the action ends with a conversion error there is no replot, and the panel stays open
    // even for "apply/close", so the user can correct the field.
    if (!Act(CompactApplyClick)) return;
    ReplotDataAnalysis();
    if (close) {
      // Ends the exec() started in ShowCompactPanelModal. The replot has been done by then, so the
      // 2D window is up to date when the caller continues.
      accept();
      return;
    }
    // The panel stays open and gets no new show event, so the activation step is run by hand to
    // bring it in line with the processed data.
    FormActivate();
  });
}

void TKorvexw2DLiteGeometry_Processing::ResetProcClick() { Act(CompactResetProcClick); }
void TKorvexw2DLiteGeometry_Processing::ResetGeomClick() { Act(CompactResetGeomClick); }

void TKorvexw2DLiteGeometry_Processing::ProjectProcessingClick() {
  // Read from the widget before Act starts, because Act ends by writing the state back into the
  // widgets.
  const bool checked = ProjectProcessing->isChecked();
  Act([checked] { CompactProjectProcessingClick(checked); });
}

void TKorvexw2DLiteGeometry_Processing::SaveProcClick() { Act(CompactSaveProcClick); }
void TKorvexw2DLiteGeometry_Processing::ShowTraceHeaderTabellaClick() {
  Act(CompactShowTraceHeaderTabellaClick);
}
void TKorvexw2DLiteGeometry_Processing::WorkingDirectoryClick(int item) {
  Act([item] { CompactWorkingDirectoryClick(item); });
}

void TKorvexw2DLiteGeometry_Processing::Options1SpeedButtonClick() {
  // The plot options window is shared through the registry and may be absent, in which case the
  // button does nothing. If it is already visible it is left as it is and the user only gets a
  // message; otherwise it opens with this panel named as the sender.
  TPlotOptions* options = Windows.PlotOptions;
  if (!options) return;
  if (options->isVisible()) {
    platform::ShowInformation(kPlotOptionsOpenMessage);
    return;
  }
  options->ShowFor(TPlotOptionsSender::GeometryProcessing);
}

// A spin step applies at once: the whole flow runs again with the new scale.
void TKorvexw2DLiteGeometry_Processing::SpinButton1UpClick() {
  // The flow runs only if the step itself succeeded; after an error Act returns false and the plot
  // stays as it was. Passing false keeps the panel open, so several steps can follow one another.
  if (Act([] { CompactSpinButton1Click(true); })) CloseButtonClick(false);
}
void TKorvexw2DLiteGeometry_Processing::SpinButton1DownClick() {
  if (Act([] { CompactSpinButton1Click(false); })) CloseButtonClick(false);
}

void TKorvexw2DLiteGeometry_Processing::SpeedPickDownClick() { Act(CompactSpeedPickDownClick); }
void TKorvexw2DLiteGeometry_Processing::SpeedPickUpClick() { Act(CompactSpeedPickUpClick); }
void TKorvexw2DLiteGeometry_Processing::StaticCorrectionGroupClick(int item) {
  Act([item] { CompactStaticCorrectionGroupClick(item); });
}

// Unticking the extract shows the whole line again.
void TKorvexw2DLiteGeometry_Processing::ExtractDataPartClick() {
  // Ticking does nothing here: the extract takes effect with the next apply. The control must
  // already hold the new state, which the click callback in ConnectEvents sees to.
  if (!CompactPanelControls.ExtractDataPart.Checked) ReplotDataAnalysis();
}

void TKorvexw2DLiteGeometry_Processing::ShowWarningMessageClick() {
  const bool checked = ShowWarningMessage->isChecked();
  Act([checked] { CompactShowWarningMessageClick(checked); });
}

void TKorvexw2DLiteGeometry_Processing::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. They are not a new opening of the panel, so the set-up below is skipped for them.
  if (event->spontaneous()) return;
  FormShow();
  FormActivate();
}

void TKorvexw2DLiteGeometry_Processing::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  // Every kind of window change arrives here; only this form becoming the active window refreshes
  // the panel, for instance on return from another window.
  if (platform::BecameActive(event, this)) FormActivate();
}

void ShowCompactPanelModal() {
  platform::Dialogs::RunModal("Korvexw2DLiteGeometry_Processing", [] {
    // The registry is read when the dialog is run rather than when the lambda is created. exec()
    // blocks until the panel is closed, and its result becomes the modal answer.
    TKorvexw2DLiteGeometry_Processing* panel = Windows.Korvexw2DLiteGeometry_Processing;
    return panel ? panel->exec() : static_cast<int>(platform::mrCancel);
  });
}
