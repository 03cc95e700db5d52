#include "windows/interpretation/PickSaveForm.h"

#include "interpretation/PickFiles.h"
#include "interpretation/PickSaveDialog.h"
#include "model/Settings.h"
#include "platform/QtValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

QCheckBox* Check(QWidget* parent, QLayout* layout, const char* name, const char* caption, bool on = false) {
  auto* c = new QCheckBox(AnsiToQString(caption), parent);
  c->setObjectName(name);
  c->setChecked(on);
  layout->addWidget(c);
  return c;
}

QLineEdit* Edit(QWidget* parent, QGridLayout* grid, int row, const char* name, const char* caption) {
  grid->addWidget(new QLabel(AnsiToQString(caption), parent), row, 0);
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  grid->addWidget(e, row, 1);
  return e;
}

} // namespace

TPickSave::TPickSave(QWidget* parent) : TShellForm("PickSave", "save picks", parent) {
  BuildControls();
  ConnectControls();
  PickSaveLink.Exists = true;
  PickSaveControls.CloseAfterSaving = Settings.PickSave.PickSaveClose != 0;
  SyncControls();
}

TPickSave::~TPickSave() { PickSaveLink.Exists = false; }

void TPickSave::BuildControls() {
  auto* main = new QHBoxLayout(this);
  auto* formats = new QGroupBox("format", this);
  formats->setObjectName("FormatGroupBox");
  auto* formatColumn = new QVBoxLayout(formats);
  FormatGroup = new QButtonGroup(this);
  FormatGroup->setObjectName("FormatGroup");
  for (int i = 0; i < kPickSaveFormatCount; ++i) {
    FormatItems[i] = new QRadioButton(AnsiToQString(kPickSaveFormats[i]), formats);
    FormatItems[i]->setObjectName(QString("FormatGroupItem%1").arg(i));
    // A format whose writer the program lacks cannot be chosen.
    FormatItems[i]->setEnabled(PickSaveFormatAvailable(i));
    FormatGroup->addButton(FormatItems[i], i);
    formatColumn->addWidget(FormatItems[i]);
  }
  main->addWidget(formats);

  auto* control = new QWidget(this);
  control->setObjectName("ControlPanel");
  auto* column = new QVBoxLayout(control);
  FileNameLabel = new QLabel("filename: ", control);
  FileNameLabel->setObjectName("FileNameLabel");
  column->addWidget(FileNameLabel);
  FileNameEdit = new QLineEdit(control);
  FileNameEdit->setObjectName("FileNameEdit");
  column->addWidget(FileNameEdit);
  AutomaticName = Check(control, column, "AutomaticName", "automatic name");
  BackupFile = Check(control, column, "BackupFile", "backup file");
  AutoSaveCheck = Check(control, column, "AutoSaveCheck", "automatic save");
  AutoSavePanel = new QWidget(control);
  AutoSavePanel->setObjectName("AutoSavePanel");
  auto* autoRow = new QHBoxLayout(AutoSavePanel);
  AutoSaveKorvexWin = Check(AutoSavePanel, autoRow, "AutoSaveKorvexWin", "Korvex Win");
  AutoSaveAsciiColumns = Check(AutoSavePanel, autoRow, "AutoSaveAsciiColumns", "ASCII-columns");
  // The column export is not part of the program yet.
  AutoSaveAsciiColumns->setEnabled(PickSaveFormatAvailable(3));
  column->addWidget(AutoSavePanel);
  CloseAfterSaving = Check(control, column, "CloseAfterSaving", "close after save");

  KorvexGroupBox = new QGroupBox("KorvexWin/KorvexDos", control);
  KorvexGroupBox->setObjectName("KorvexGroupBox");
  auto* grid = new QGridLayout(KorvexGroupBox);
  GlobalCodeEdit = Edit(KorvexGroupBox, grid, 0, "GlobalCodeEdit", "code:");
  LayerNumberEdit = Edit(KorvexGroupBox, grid, 1, "LayerNumberEdit", "layer number:");
  MeanVelocityEdit = Edit(KorvexGroupBox, grid, 2, "MeanVelocityEdit", "mean (layer) velocity:");
  auto* checks = new QVBoxLayout;
  grid->addLayout(checks, 3, 0, 1, 2);
  CheckForShotReceiversPositions = Check(KorvexGroupBox, checks, "CheckForShotReceiversPositions",
                                         "check source/receivers positions", true);
  SaveOnlyPicksWithActualCode =
      Check(KorvexGroupBox, checks, "SaveOnlyPicksWithActualCode", "save only picks with actual code");
  OldFormat = Check(KorvexGroupBox, checks, "OldFormat", "old format (up to ver. 7.5)");
  column->addWidget(KorvexGroupBox);

  auto* buttons = new QHBoxLayout;
  SaveButton = new QPushButton("save", control);
  SaveButton->setObjectName("SaveButton");
  CancelButton = new QPushButton("cancel/close", control);
  CancelButton->setObjectName("CancelButton");
  buttons->addWidget(SaveButton);
  buttons->addWidget(CancelButton);
  column->addLayout(buttons);
  main->addWidget(control);
}

void TPickSave::ConnectControls() {
  connect(FormatGroup, &QButtonGroup::idClicked, this, [this](int id) { FormatGroupClick(id); });
  connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
  connect(AutomaticName, &QCheckBox::clicked, this, [this] { AutomaticNameClick(); });
  connect(AutoSaveCheck, &QCheckBox::clicked, this, [this] {
    StoreControls();
    AutoSavePanel->setVisible(AutoSaveCheck->isChecked());
  });
  connect(CloseAfterSaving, &QCheckBox::clicked, this, [this] {
    StoreControls();
    Settings.PickSave.PickSaveClose = CloseAfterSaving->isChecked() ? 1 : 0;
  });
  for (QCheckBox* c : {BackupFile, AutoSaveKorvexWin, AutoSaveAsciiColumns, CheckForShotReceiversPositions,
                       SaveOnlyPicksWithActualCode, OldFormat})
    connect(c, &QCheckBox::clicked, this, [this] { StoreControls(); });
  for (QLineEdit* e : {GlobalCodeEdit, LayerNumberEdit, MeanVelocityEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { StoreControls(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
}

void TPickSave::StoreControls() {
  if (syncing_) return;
  auto& c = PickSaveControls;
  c.FormatIndex = FormatGroup->checkedId() < 0 ? 0 : FormatGroup->checkedId();
  PickSaveLink.FileName = QStringToAnsi(FileNameEdit->text());
  c.AutomaticName = AutomaticName->isChecked();
  c.BackupFile = BackupFile->isChecked();
  c.AutoSaveCheck = AutoSaveCheck->isChecked();
  c.AutoSaveKorvexWin = AutoSaveKorvexWin->isChecked();
  c.AutoSaveAsciiColumns = AutoSaveAsciiColumns->isChecked();
  c.CloseAfterSaving = CloseAfterSaving->isChecked();
  c.GlobalCodeEdit = QStringToAnsi(GlobalCodeEdit->text());
  c.LayerNumberEdit = QStringToAnsi(LayerNumberEdit->text());
  c.MeanVelocityEdit = QStringToAnsi(MeanVelocityEdit->text());
  c.CheckForShotReceiversPositions = CheckForShotReceiversPositions->isChecked();
  c.SaveOnlyPicksWithActualCode = SaveOnlyPicksWithActualCode->isChecked();
  PickSaveLink.OldFormat = OldFormat->isChecked();
}

void TPickSave::SyncControls() {
  syncing_ = true;
  const auto& c = PickSaveControls;
  if (QAbstractButton* b = FormatGroup->button(c.FormatIndex)) b->setChecked(true);
  if (QStringToAnsi(FileNameEdit->text()) != PickSaveLink.FileName)
    FileNameEdit->setText(AnsiToQString(PickSaveLink.FileName));
  FileNameLabel->setText(AnsiToQString(c.FileNameLabel));
  AutomaticName->setChecked(c.AutomaticName);
  BackupFile->setChecked(c.BackupFile);
  AutoSaveCheck->setChecked(c.AutoSaveCheck);
  AutoSavePanel->setVisible(c.AutoSaveCheck);
  AutoSaveKorvexWin->setChecked(c.AutoSaveKorvexWin);
  AutoSaveAsciiColumns->setChecked(c.AutoSaveAsciiColumns);
  CloseAfterSaving->setChecked(c.CloseAfterSaving);
  GlobalCodeEdit->setText(AnsiToQString(c.GlobalCodeEdit));
  LayerNumberEdit->setText(AnsiToQString(c.LayerNumberEdit));
  MeanVelocityEdit->setText(AnsiToQString(c.MeanVelocityEdit));
  CheckForShotReceiversPositions->setChecked(c.CheckForShotReceiversPositions);
  CheckForShotReceiversPositions->setEnabled(c.PickSaveMode != 1);
  SaveOnlyPicksWithActualCode->setChecked(c.SaveOnlyPicksWithActualCode);
  OldFormat->setChecked(PickSaveLink.OldFormat);
  KorvexGroupBox->setVisible(c.FormatIndex == 0);
  BackupFile->setVisible(c.FormatIndex == 0);
  syncing_ = false;
}

void TPickSave::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

void TPickSave::FormShow() {
  if (PickSaveControls.PickSaveMode == 1) PickSaveControls.CheckForShotReceiversPositions = false;
  FillPickSaveEditsFromPicks();
  UpdatePickSaveFileLabel();
  SyncControls();
}

void TPickSave::FormatGroupClick(int index) {
  PickSaveControls.FormatIndex = index;
  UpdatePickSaveFileLabel();
  SyncControls();
}

void TPickSave::FileNameEditChange() {
  if (syncing_) return;
  PickSaveLink.FileName = QStringToAnsi(FileNameEdit->text());
  UpdatePickSaveFileLabel();
  FileNameLabel->setText(AnsiToQString(PickSaveControls.FileNameLabel));
}

void TPickSave::AutomaticNameClick() {
  StoreControls();
  if (PickSaveControls.AutomaticName) PickSaveLink.FileName = PickSaveAutomaticName();
  UpdatePickSaveFileLabel();
  SyncControls();
}

void TPickSave::SaveButtonClick(bool automatic) {
  if (!automatic) StoreControls();
  const bool close = PickSaveRun(automatic);
  SyncControls();
  if (close) this->close();
}
