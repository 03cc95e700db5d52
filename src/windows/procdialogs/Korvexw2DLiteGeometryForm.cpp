#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "procdialogs/CompactPanel.h"
#include "windows/exchange/DataImportForm.h"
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
#include <QStringList>
#include <QVBoxLayout>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

template <typename T> T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

int ExecuteFileDialog(TCompactFileDialog& dialog) {
  QFileDialog fileDialog(nullptr, dialog.Save ? "save" : "open", AnsiToQString(dialog.InitialDir));
  fileDialog.setNameFilters(platform::FileDialogNameFilters(dialog.Filter));
  fileDialog.setDefaultSuffix(AnsiToQString(dialog.DefaultExt));
  if (dialog.Save) {
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
  } else {
    fileDialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
    return platform::mrCancel;
  dialog.FileName = QStringToAnsi(fileDialog.selectedFiles().front());
  return platform::mrOk;
}

void SetBusyCursor(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void ReplotDataAnalysis() { Reset1Click(TDataAnalysisSender::None); }

struct TGrid {
  QGroupBox* Group;
  QGridLayout* Layout;
};

TGrid MakeGroup(QWidget* parent, const char* name) {
  auto* g = Make<QGroupBox>(parent, name);
  return {g, new QGridLayout(g)};
}

} // namespace

// ---------------------------------------------------------------------------

TKorvexw2DLiteGeometry_Processing::TKorvexw2DLiteGeometry_Processing(QWidget* parent)
    : TShellForm("Korvexw2DLiteGeometry_Processing", "Korvex2DLite_Geometry_Processing", parent) {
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
  ConnectEvents();
  ConnectHooks();
  FormCreate();
}

TKorvexw2DLiteGeometry_Processing::~TKorvexw2DLiteGeometry_Processing() { DisconnectHooks(); }

void TKorvexw2DLiteGeometry_Processing::Bind(TImportControl& model, QWidget* widget, QLabel* label) {
  bindings_.push_back({&model, widget, label});
}

void TKorvexw2DLiteGeometry_Processing::BuildGeometryGroup() {
  auto& c = CompactPanelControls;
  TGrid g = MakeGroup(this, "Geometry");
  Geometry = g.Group;
  Bind(c.Geometry, Geometry);
  int row = 0;
  auto edit = [&](QLineEdit*& member, TImportControl& model, const char* name) {
    member = Make<QLineEdit>(Geometry, name);
    auto* label = new QLabel(Geometry);
    g.Layout->addWidget(label, row, 0);
    g.Layout->addWidget(member, row++, 1);
    Bind(model, member, label);
  };
  edit(StartEdit, c.StartEdit, "StartEdit");
  edit(EndEdit, c.EndEdit, "EndEdit");
  edit(TraceIncEdit, c.TraceIncEdit, "TraceIncEdit");
  edit(ShotPosEdit, c.ShotPosEdit, "ShotPosEdit");
  edit(LatOffsetEdit, c.LatOffsetEdit, "LatOffsetEdit");
  edit(StartTimeEdit, c.StartTimeEdit, "StartTimeEdit");
  TimeDimBox = Make<QComboBox>(Geometry, "TimeDimBox");
  g.Layout->addWidget(TimeDimBox, row++, 1);
  Bind(c.TimeDimBox, TimeDimBox);
  ResetGeom = Make<QPushButton>(Geometry, "ResetGeom");
  ShowTraceHeaderTabella = Make<QPushButton>(Geometry, "ShowTraceHeaderTabella");
  g.Layout->addWidget(ResetGeom, row, 0);
  g.Layout->addWidget(ShowTraceHeaderTabella, row++, 1);
  Bind(c.ResetGeom, ResetGeom);
  Bind(c.ShowTraceHeaderTabella, ShowTraceHeaderTabella);
  edit(PlotscaleEdit, c.PlotscaleEdit, "PlotscaleEdit");
  SpinButton1 = Make<QWidget>(Geometry, "SpinButton1");
  auto* spin = new QVBoxLayout(SpinButton1);
  spin->setContentsMargins(0, 0, 0, 0);
  spin->setSpacing(0);
  SpinButton1Up = Make<QPushButton>(SpinButton1, "SpinButton1Up");
  SpinButton1Down = Make<QPushButton>(SpinButton1, "SpinButton1Down");
  SpinButton1Up->setText("+");
  SpinButton1Down->setText("-");
  spin->addWidget(SpinButton1Up);
  spin->addWidget(SpinButton1Down);
  g.Layout->addWidget(SpinButton1, row - 1, 2);
  Bind(c.SpinButton1, SpinButton1);
  Options1SpeedButton = Make<QPushButton>(Geometry, "Options1SpeedButton");
  g.Layout->addWidget(Options1SpeedButton, row++, 0, 1, 2);
  Bind(c.Options1SpeedButton, Options1SpeedButton);
}

void TKorvexw2DLiteGeometry_Processing::BuildFileInformation() {
  auto& c = CompactPanelControls;
  TGrid g = MakeGroup(this, "FileInformation");
  FileInformation = g.Group;
  Bind(c.FileInformation, FileInformation);
  int row = 0;
  auto label = [&](QLabel*& member, TImportControl& model, const char* name) {
    member = Make<QLabel>(FileInformation, name);
    g.Layout->addWidget(member, row++, 0, 1, 2);
    Bind(model, member);
  };
  label(FileName, c.FileName, "FileName");
  label(TraceNumber, c.TraceNumber, "TraceNumber");
  label(SampleNumber, c.SampleNumber, "SampleNumber");
  NominalFrequencyEdit = Make<QLineEdit>(FileInformation, "NominalFrequencyEdit");
  auto* frequencyLabel = new QLabel(FileInformation);
  g.Layout->addWidget(frequencyLabel, row, 0);
  g.Layout->addWidget(NominalFrequencyEdit, row++, 1);
  Bind(c.NominalFrequencyEdit, NominalFrequencyEdit, frequencyLabel);
  GeometryFileCheck = Make<QCheckBox>(FileInformation, "GeometryFileCheck");
  ShowWarningMessage = Make<QCheckBox>(FileInformation, "ShowWarningMessage");
  g.Layout->addWidget(GeometryFileCheck, row++, 0, 1, 2);
  g.Layout->addWidget(ShowWarningMessage, row++, 0, 1, 2);
  Bind(c.GeometryFileCheck, GeometryFileCheck);
  Bind(c.ShowWarningMessage, ShowWarningMessage);
}

void TKorvexw2DLiteGeometry_Processing::BuildControlPanel() {
  auto& c = CompactPanelControls;
  TGrid g = MakeGroup(this, "ControlPanel");
  ControlPanel = g.Group;
  Bind(c.ControlPanel, ControlPanel);
  auto button = [&](QPushButton*& member, TImportControl& model, const char* name, int row, int col) {
    member = Make<QPushButton>(ControlPanel, name);
    g.Layout->addWidget(member, row, col);
    Bind(model, member);
  };
  button(ApplyButton, c.ApplyButton, "ApplyButton", 0, 0);
  button(CloseButton, c.CloseButton, "CloseButton", 0, 1);
  button(ResetProc, c.ResetProc, "ResetProc", 1, 0);
  button(SaveProc, c.SaveProc, "SaveProc", 1, 1);
  ProjectProcessing = Make<QCheckBox>(ControlPanel, "ProjectProcessing");
  ProjectProcessingLabel = Make<QLabel>(ControlPanel, "ProjectProcessingLabel");
  g.Layout->addWidget(ProjectProcessing, 2, 0);
  g.Layout->addWidget(ProjectProcessingLabel, 2, 1);
  Bind(c.ProjectProcessing, ProjectProcessing);
  Bind(c.ProjectProcessingLabel, ProjectProcessingLabel);
  WorkingDirectory = Make<TImportRadioGroup>(ControlPanel, "WorkingDirectory");
  g.Layout->addWidget(WorkingDirectory, 3, 0, 1, 2);
  Bind(c.WorkingDirectory, WorkingDirectory);
}

void TKorvexw2DLiteGeometry_Processing::BuildStaticCorrectionPanel() {
  auto& c = CompactPanelControls;
  StaticCorrectionPanel = Make<QFrame>(FilterSpecification, "StaticCorrectionPanel");
  auto* grid = new QGridLayout(StaticCorrectionPanel);
  StaticCorrection = Make<QCheckBox>(StaticCorrectionPanel, "StaticCorrection");
  SpeedPickDown = Make<QPushButton>(StaticCorrectionPanel, "SpeedPickDown");
  SpeedPickUp = Make<QPushButton>(StaticCorrectionPanel, "SpeedPickUp");
  StaticCorrectionGroup = Make<TImportRadioGroup>(StaticCorrectionPanel, "StaticCorrectionGroup");
  StaticCorrectionUseMean = Make<QCheckBox>(StaticCorrectionPanel, "StaticCorrectionUseMean");
  grid->addWidget(StaticCorrection, 0, 0);
  grid->addWidget(SpeedPickDown, 0, 1);
  grid->addWidget(SpeedPickUp, 0, 2);
  grid->addWidget(StaticCorrectionGroup, 1, 0);
  grid->addWidget(StaticCorrectionUseMean, 1, 1);
  Bind(c.StaticCorrection, StaticCorrection);
  Bind(c.SpeedPickDown, SpeedPickDown);
  Bind(c.SpeedPickUp, SpeedPickUp);
  Bind(c.StaticCorrectionGroup, StaticCorrectionGroup);
  Bind(c.StaticCorrectionUseMean, StaticCorrectionUseMean);

  MaxPhasePanel = Make<QWidget>(StaticCorrectionPanel, "MaxPhasePanel");
  auto* maxPhase = new QGridLayout(MaxPhasePanel);
  maxPhase->setContentsMargins(0, 0, 0, 0);
  auto edit = [&](QLineEdit*& member, TImportControl& model, const char* name, int row) {
    member = Make<QLineEdit>(MaxPhasePanel, name);
    auto* label = new QLabel(MaxPhasePanel);
    maxPhase->addWidget(label, row, 0);
    maxPhase->addWidget(member, row, 1);
    Bind(model, member, label);
  };
  edit(StaticCorrectionStartTimeEdit, c.StaticCorrectionStartTimeEdit, "StaticCorrectionStartTimeEdit", 0);
  edit(StaticCorrectionEndTimeEdit, c.StaticCorrectionEndTimeEdit, "StaticCorrectionEndTimeEdit", 1);
  StaticCorrectionPolarity = Make<TImportRadioGroup>(MaxPhasePanel, "StaticCorrectionPolarity");
  maxPhase->addWidget(StaticCorrectionPolarity, 0, 2, 2, 1);
  Bind(c.StaticCorrectionPolarity, StaticCorrectionPolarity);
  grid->addWidget(MaxPhasePanel, 2, 0, 1, 3);
  Bind(c.MaxPhasePanel, MaxPhasePanel);
  stepLayout_->addWidget(StaticCorrectionPanel);
}

void TKorvexw2DLiteGeometry_Processing::BuildFilterSpecification() {
  auto& c = CompactPanelControls;
  FilterSpecification = Make<QGroupBox>(this, "FilterSpecification");
  Bind(c.FilterSpecification, FilterSpecification);
  stepLayout_ = new QVBoxLayout(FilterSpecification);
  stepLayout_->setSpacing(2);

  QGridLayout* grid = nullptr;
  QFrame* panel = nullptr;
  int column = 0;
  auto step = [&](QCheckBox*& box, TImportControl& model, const char* name, const char* panelName) {
    panel = Make<QFrame>(FilterSpecification, panelName);
    grid = new QGridLayout(panel);
    grid->setContentsMargins(2, 1, 2, 1);
    box = Make<QCheckBox>(panel, name);
    grid->addWidget(box, 0, 0);
    Bind(model, box);
    stepLayout_->addWidget(panel);
    column = 1;
  };
  auto edit = [&](QLineEdit*& member, TImportControl& model, const char* name) {
    member = Make<QLineEdit>(panel, name);
    auto* label = new QLabel(panel);
    grid->addWidget(label, 0, column++);
    grid->addWidget(member, 0, column++);
    Bind(model, member, label);
  };
  step(XFlipProfile, c.XFlipProfile, "XFlipProfile", "XFlipProfilePanel");
  step(SubtractDCShift, c.SubtractDCShift, "SubtractDCShift", "SubtractDCShiftPanel");
  edit(SubtractDCShiftEdit1, c.SubtractDCShiftEdit1, "SubtractDCShiftEdit1");
  step(StackTraces, c.StackTraces, "StackTraces", "StackTracesPanel");
  edit(StackTracesEdit1, c.StackTracesEdit1, "StackTracesEdit1");
  BuildStaticCorrectionPanel();
  step(SubtractMean, c.SubtractMean, "SubtractMean", "SubtractMeanPanel");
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
    member = Make<QSpinBox>(panel, name);
    member->setRange(1, 1048576);
    auto* label = new QLabel(panel);
    grid->addWidget(label, 0, column++);
    grid->addWidget(member, 0, column++);
    Bind(model, member, label);
  };
  spin(ExtractDataPartEdit1, c.ExtractDataPartEdit1, "ExtractDataPartEdit1");
  spin(ExtractDataPartEdit2, c.ExtractDataPartEdit2, "ExtractDataPartEdit2");
  ExtractDataUpdateCoordinates = Make<QCheckBox>(panel, "ExtractDataUpdateCoordinates");
  grid->addWidget(ExtractDataUpdateCoordinates, 0, column++);
  Bind(c.ExtractDataUpdateCoordinates, ExtractDataUpdateCoordinates);
  stepLayout_->addStretch();
}

// ---------------------------------------------------------------------------
// Model -> widgets.

void TKorvexw2DLiteGeometry_Processing::SyncControl(const TBinding& b) {
  const TImportControl& m = *b.Model;
  QWidget* w = b.Widget;
  w->setVisible(m.Visible);
  w->setEnabled(m.Enabled);
  if (w->toolTip() != AnsiToQString(m.Hint)) w->setToolTip(AnsiToQString(m.Hint));
  if (b.Label) {
    b.Label->setText(AnsiToQString(m.Caption));
    b.Label->setVisible(m.Visible);
  }
  if (auto* radioGroup = qobject_cast<TImportRadioGroup*>(w)) {
    radioGroup->setTitle(AnsiToQString(m.Caption));
    radioGroup->SetItems(m.Items);
    radioGroup->SetItemIndex(m.ItemIndex);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(AnsiToQString(m.Caption));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    if (!m.Caption.empty() || qobject_cast<QCheckBox*>(w)) button->setText(AnsiToQString(m.Caption));
    if (button->isCheckable()) button->setChecked(m.Checked);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(AnsiToQString(m.Caption));
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStringList items;
    for (const auto& i : m.Items)
      items << AnsiToQString(i);
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
      current << combo->itemText(i);
    if (current != items) {
      combo->clear();
      combo->addItems(items);
    }
    combo->setCurrentIndex(combo->findText(AnsiToQString(m.Text)));
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text() != AnsiToQString(m.Text)) edit->setText(AnsiToQString(m.Text));
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    std::int32_t value = spin->value();
    try {
      TextToInteger(m.Text, value);
    } catch (const EConvertError&) {
    }
    spin->setValue(value);
  }
}

// The static-correction panel sits above the dewow panel, or below it
// after "move down".
void TKorvexw2DLiteGeometry_Processing::PlaceStaticCorrectionPanel() {
  const int dewow = stepLayout_->indexOf(SubtractMeanPanel);
  const int at = stepLayout_->indexOf(StaticCorrectionPanel);
  const bool below = CompactPanel.StaticCorrectionBelowDewow;
  if ((below && at == dewow + 1) || (!below && at == dewow - 1)) return;
  stepLayout_->removeWidget(StaticCorrectionPanel);
  const int target = stepLayout_->indexOf(SubtractMeanPanel);
  stepLayout_->insertWidget(below ? target + 1 : target, StaticCorrectionPanel);
}

void TKorvexw2DLiteGeometry_Processing::SyncControls() {
  syncing_ = true;
  for (const TBinding& b : bindings_) {
    const QSignalBlocker block(b.Widget);
    SyncControl(b);
  }
  PlaceStaticCorrectionPanel();
  syncing_ = false;
}

bool TKorvexw2DLiteGeometry_Processing::Act(const std::function<void()>& action) {
  if (syncing_) return false;
  bool done = true;
  try {
    action();
  } catch (const EConvertError& e) {
    // A text that is no number ends the action with the error box, as the
    // window system reports any error in a handler; the panel stays.
    platform::ShowErrorOk(e.what());
    done = false;
  }
  SyncControls();
  return done;
}

// ---------------------------------------------------------------------------
// Widgets -> model and handlers.

void TKorvexw2DLiteGeometry_Processing::ConnectEdit(QLineEdit* edit, TImportControl* m) {
  auto& c = CompactPanelControls;
  connect(edit, &QLineEdit::textEdited, this, [this, m, &c](const QString& text) {
    Act([m, text, &c] {
      const std::string t = QStringToAnsi(text);
      const std::pair<TImportControl*, void (*)(const std::string&)> handlers[] = {
          {&c.TraceIncEdit, CompactTraceIncEditChange},
          {&c.StartEdit, CompactStartEditChange},
          {&c.EndEdit, CompactEndEditChange},
          {&c.LatOffsetEdit, CompactLatOffsetEditChange},
          {&c.ShotPosEdit, CompactShotPosEditChange},
          {&c.StartTimeEdit, CompactStartTimeEditChange},
          {&c.NominalFrequencyEdit, CompactNominalFrequencyEditChange},
          {&c.PlotscaleEdit, CompactPlotscaleEditChange},
      };
      for (const auto& [model, handler] : handlers)
        if (model == m) return handler(t);
      m->Text = t;
    });
  });
}

void TKorvexw2DLiteGeometry_Processing::ConnectEvents() {
  auto& c = CompactPanelControls;
  for (const TBinding& b : bindings_) {
    TImportControl* m = b.Model;
    if (auto* box = qobject_cast<QCheckBox*>(b.Widget)) {
      connect(box, &QCheckBox::clicked, this, [this, m, &c](bool on) {
        if (m == &c.ProjectProcessing) return ProjectProcessingClick();
        if (m == &c.ShowWarningMessage) return ShowWarningMessageClick();
        Act([m, on] { m->Checked = on; });
        if (m == &c.ExtractDataPart) ExtractDataPartClick();
      });
    } else if (auto* edit = qobject_cast<QLineEdit*>(b.Widget)) {
      ConnectEdit(edit, m);
    } else if (auto* spin = qobject_cast<QSpinBox*>(b.Widget)) {
      connect(spin, &QSpinBox::valueChanged, this, [this, m](int value) {
        if (!syncing_) m->Text = std::to_string(value);
      });
    }
  }
  connect(TimeDimBox, &QComboBox::currentTextChanged, this,
          [this, &c](const QString& text) { Act([&c, text] { c.TimeDimBox.Text = QStringToAnsi(text); }); });
  WorkingDirectory->OnClick = [this](int index) { WorkingDirectoryClick(index); };
  StaticCorrectionGroup->OnClick = [this](int index) { StaticCorrectionGroupClick(index); };
  StaticCorrectionPolarity->OnClick = [this, &c](int index) {
    Act([&c, index] {
      c.StaticCorrectionPolarity.ItemIndex = index;
      c.StaticCorrectionPolarity.Text = c.StaticCorrectionPolarity.Items.at(static_cast<std::size_t>(index));
    });
  };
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
  CompactPanelCreate();
  SyncControls();
  adjustSize();
}

void TKorvexw2DLiteGeometry_Processing::FormShow() {
  platform::FillBackground(Geometry, QColor(0xD7, 0xE4, 0xF2));
  platform::FillBackground(ControlPanel, QColor(0x00, 0xFF, 0xFF));
  platform::FillBackground(FilterSpecification, QColor(0xC0, 0xDC, 0xC0));
}

void TKorvexw2DLiteGeometry_Processing::FormActivate() { Act(CompactPanelActivate); }

void TKorvexw2DLiteGeometry_Processing::CloseButtonClick(bool close) {
  if (!Act(CompactApplyClick)) return;
  ReplotDataAnalysis();
  if (close) {
    accept();
    return;
  }
  FormActivate();
}

void TKorvexw2DLiteGeometry_Processing::ResetProcClick() { Act(CompactResetProcClick); }
void TKorvexw2DLiteGeometry_Processing::ResetGeomClick() { Act(CompactResetGeomClick); }

void TKorvexw2DLiteGeometry_Processing::ProjectProcessingClick() {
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
  if (!CompactPanelControls.ExtractDataPart.Checked) ReplotDataAnalysis();
}

void TKorvexw2DLiteGeometry_Processing::ShowWarningMessageClick() {
  const bool checked = ShowWarningMessage->isChecked();
  Act([checked] { CompactShowWarningMessageClick(checked); });
}

void TKorvexw2DLiteGeometry_Processing::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  if (event->spontaneous()) return;
  FormShow();
  FormActivate();
}

void TKorvexw2DLiteGeometry_Processing::changeEvent(QEvent* event) {
  TShellForm::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

void ShowCompactPanelModal() {
  platform::Dialogs::RunModal("Korvexw2DLiteGeometry_Processing", [] {
    TKorvexw2DLiteGeometry_Processing* panel = Windows.Korvexw2DLiteGeometry_Processing;
    return panel ? panel->exec() : static_cast<int>(platform::mrCancel);
  });
}
