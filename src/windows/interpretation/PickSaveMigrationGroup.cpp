// The migration group of the pick-save dialog ("Velmor Migration"): the
// velocity, the angle grid with "load", "save", "reset" and "mark", and the
// options the run reads.
#include "windows/interpretation/PickSaveForm.h"

#include "interpretation/BoreholeMigration.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickSaveDialog.h"
#include "interpretation/PickSaveMigration.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Takes two grid columns, the label in the given one and the spin box in the next, so callers
// place neighbours at columns 0 and 2. An empty caption leaves out the label but does not shift
// the box. Later setValue calls are clamped to min and max, so a state value outside the range is
// shown as the nearest limit.
QSpinBox* Spin(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* caption,
               int min, int max) {
  if (caption[0] != '\0') grid->addWidget(new QLabel(caption, parent), row, column);
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(min, max);
  grid->addWidget(s, row, column + 1);
  return s;
}

// Spans two columns, which lines a check box up with a label and spin box pair from Spin.
QCheckBox* Box(QWidget* parent, QGridLayout* grid, int row, int column, const char* name,
               const char* caption) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  grid->addWidget(c, row, column, 1, 2);
  return c;
}

QPushButton* Button(QWidget* parent, QHBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

} // namespace

// Builds the group without values or grid items; SyncMigrationControls supplies both. The
// connections must be made after this, since they use the pointers directly.
void TPickSave::BuildMigrationControls(QLayout* column) {
  VMMigGroupBox = new QGroupBox("Velmor Migration", this);
  VMMigGroupBox->setObjectName("VMMigGroupBox");
  auto* box = new QVBoxLayout(VMMigGroupBox);
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  grid->addWidget(new QLabel("v[m/ns]:", VMMigGroupBox), 0, 0);
  VM2VelocityEdit = new QLineEdit(VMMigGroupBox);
  VM2VelocityEdit->setObjectName("VM2VelocityEdit");
  grid->addWidget(VM2VelocityEdit, 0, 1);
  SpinEdit1 = Spin(VMMigGroupBox, grid, 1, 0, "SpinEdit1", "resolution", 1, 10);
  SpinEdit5 = Spin(VMMigGroupBox, grid, 1, 2, "SpinEdit5", "extrapol.:", 0, 1000000);
  SpinEdit2 = Spin(VMMigGroupBox, grid, 2, 0, "SpinEdit2", "stop.crit.1", 0, 500);
  SpinEdit6 = Spin(VMMigGroupBox, grid, 2, 2, "SpinEdit6", "stop.crit.2", 1, 1000);
  SpinEdit3 = Spin(VMMigGroupBox, grid, 3, 0, "SpinEdit3", "min.code", 0, 10000);
  SpinEdit4 = Spin(VMMigGroupBox, grid, 3, 2, "SpinEdit4", "max.code", 0, 9999);
  SpinEdit8 = Spin(VMMigGroupBox, grid, 4, 0, "SpinEdit8", "edge picks", 1, 100);
  VMProjection = Box(VMMigGroupBox, grid, 5, 0, "VMProjection", "projection");
  VMAllcode = Box(VMMigGroupBox, grid, 5, 2, "VMAllcode", "all codes");
  VMSwitchAngles = Box(VMMigGroupBox, grid, 6, 0, "VMSwitchAngles", "switch angles");
  VMUseRotationAroundZ = Box(VMMigGroupBox, grid, 6, 2, "VMUseRotationAroundZ", "use z-rotation");
  CheckBox1 = Box(VMMigGroupBox, grid, 7, 0, "CheckBox1", "spread filter");
  VM3DView = Box(VMMigGroupBox, grid, 7, 2, "VM3DView", "3DView");
  // The 400 rows are matched by the fixed loops in StoreMigrationControls and
  // SyncMigrationControls, so the three numbers have to change together.
  VM2AngleStringGrid = new QTableWidget(400, 2, VMMigGroupBox);
  VM2AngleStringGrid->setObjectName("VM2AngleStringGrid");
  VM2AngleStringGrid->setHorizontalHeaderLabels({"code", QString::fromUtf8("angle \u00b0")});
  VM2AngleStringGrid->verticalHeader()->hide();
  VM2AngleStringGrid->setMinimumHeight(120);
  box->addWidget(VM2AngleStringGrid);
  auto* buttons = new QHBoxLayout;
  box->addLayout(buttons);
  VM2LoadAngles = Button(VMMigGroupBox, buttons, "VM2LoadAngles", "load");
  VM2SaveAngles = Button(VMMigGroupBox, buttons, "VM2SaveAngles", "save");
  VM2ResetAngles = Button(VMMigGroupBox, buttons, "VM2ResetAngles", "reset");
  VM2ActualizeAngleColors = Button(VMMigGroupBox, buttons, "VM2ActualizeAngleColors", "mark");
  column->addWidget(VMMigGroupBox);
}

// Unlike clicked and textEdited, valueChanged and itemChanged are also raised when the program
// sets a value. StoreMigrationControls relies on syncing_ to ignore those.
void TPickSave::ConnectMigrationControls() {
  connect(VM2VelocityEdit, &QLineEdit::textEdited, this, [this] { StoreMigrationControls(); });
  for (QSpinBox* s : {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6, SpinEdit8})
    connect(s, &QSpinBox::valueChanged, this, [this] { StoreMigrationControls(); });
  for (QCheckBox* c : {VMProjection, VMAllcode, VMSwitchAngles, VMUseRotationAroundZ, CheckBox1})
    connect(c, &QCheckBox::clicked, this, [this] { StoreMigrationControls(); });
  connect(VM2AngleStringGrid, &QTableWidget::itemChanged, this, [this] { StoreMigrationControls(); });
  // The controls are stored first so that the file gets what the dialog shows at this moment.
  connect(VM2SaveAngles, &QPushButton::clicked, this, [this] {
    StoreControls();
    SaveMigrationAngles(MigrationAnglesFile());
    SyncMigrationControls();
  });
  connect(VM2LoadAngles, &QPushButton::clicked, this, [this] { VM2LoadAnglesClick(); });
  connect(VM2ResetAngles, &QPushButton::clicked, this, [this] {
    ResetMigrationAngles();
    SyncMigrationControls();
  });
  // The marks become visible only through the sync, which rebuilds the code cells from MarkedRows.
  connect(VM2ActualizeAngleColors, &QPushButton::clicked, this, [this] {
    MarkAngleRows();
    SyncMigrationControls();
  });
}

// Stores the current entries, asks for a file, loads it into MigrationControls and shows the
// result. A cancelled choice returns before loading, so the angles in the state stay as they were
// stored.
void TPickSave::VM2LoadAnglesClick() {
  StoreControls();
  // This is a reference into the shared state, not a local copy. Clearing it first keeps the file
  // of an earlier load from being taken as the answer when the dialog is cancelled.
  std::string& chosen = MigrationControls.ChosenAnglesFile;
  chosen.clear();
  const std::string folder = PickSaveControls.Columns.OutputPath;
  // The lambda hands back two things, the modal result as its return value and the path through
  // the captured reference. Capturing locals by reference works because the call is modal and they
  // outlive it.
  const int result = platform::Dialogs::RunModal("PickSaveLoadAngles", [this, &chosen, &folder] {
    QFileDialog dialog(this, "load", platform::PathToQString(folder), "Migrationsrichtung (*.vma)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Folder and name are joined without a separator, so OutputPath has to end with its own.
    dialog.selectFile(platform::PathToQString(folder + PickSaveLink.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    chosen = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  // Both tests are needed, as an accepted result with no path gives nothing to load.
  if (result != platform::mrOk || chosen.empty()) return;
  LoadMigrationAngles(chosen);
  SyncMigrationControls();
}

// Copies every control of the group, whichever one changed. During a sync this must not happen:
// the first setValue would raise valueChanged, and the store would overwrite the state with old
// values of the controls not yet updated.
void TPickSave::StoreMigrationControls() {
  if (syncing_) return;
  TMigrationControls& m = MigrationControls;
  m.VM2VelocityEdit = QStringToAnsi(VM2VelocityEdit->text());
  m.SpinEdit1 = SpinEdit1->value();
  m.SpinEdit2 = SpinEdit2->value();
  m.SpinEdit3 = SpinEdit3->value();
  m.SpinEdit4 = SpinEdit4->value();
  m.SpinEdit5 = SpinEdit5->value();
  m.SpinEdit6 = SpinEdit6->value();
  m.SpinEdit8 = SpinEdit8->value();
  m.VMProjection = VMProjection->isChecked();
  m.VMAllcode = VMAllcode->isChecked();
  m.VMSwitchAngles = VMSwitchAngles->isChecked();
  m.VMUseRotationAroundZ = VMUseRotationAroundZ->isChecked();
  m.CheckBox1 = CheckBox1->isChecked();
  m.VM3DView = VM3DView->isChecked();
  // AngleCells counts from 1 while grid rows count from 0, so cell g sits in row g - 1. A row
  // without an item, as before the first sync, leaves its state entry alone. The code column is
  // not read because it is derived from the row.
  for (int g = 1; g <= 400; ++g)
    if (const QTableWidgetItem* item = VM2AngleStringGrid->item(g - 1, 1))
      m.AngleCells[static_cast<std::size_t>(g)] = QStringToAnsi(item->text());
}

// Saves the former flag and restores it at the end, so a call made inside a wider sync does not
// lift that sync's protection early.
void TPickSave::SyncMigrationControls() {
  const bool was = syncing_;
  syncing_ = true;
  const TMigrationControls& m = MigrationControls;
  VM2VelocityEdit->setText(AnsiToQString(m.VM2VelocityEdit));
  SpinEdit1->setValue(m.SpinEdit1);
  SpinEdit2->setValue(m.SpinEdit2);
  SpinEdit3->setValue(m.SpinEdit3);
  SpinEdit4->setValue(m.SpinEdit4);
  SpinEdit5->setValue(m.SpinEdit5);
  SpinEdit6->setValue(m.SpinEdit6);
  SpinEdit8->setValue(m.SpinEdit8);
  VMProjection->setChecked(m.VMProjection);
  VMAllcode->setChecked(m.VMAllcode);
  VMSwitchAngles->setChecked(m.VMSwitchAngles);
  VMUseRotationAroundZ->setChecked(m.VMUseRotationAroundZ);
  CheckBox1->setChecked(m.CheckBox1);
  VM3DView->setChecked(m.VM3DView);
  // Each setItem would raise itemChanged. Blocking the grid's signals spares two calls per row
  // that the guard would only turn away.
  VM2AngleStringGrid->blockSignals(true);
  for (int g = 1; g <= 400; ++g) {
    const auto u = static_cast<std::size_t>(g);
    // Rows stand for codes in steps of 25: g = 1 is code 0, g = 5 is code 100 and g = 400 is code
    // 9975. A marked row 5 reads "! 100".
    const QString code = QString::number(25 * (g - 1));
    auto* c = new QTableWidgetItem(m.MarkedRows[u] ? "! " + code : code);
    // The code cell is read-only because an edit there would reach no state and vanish at the next
    // sync.
    c->setFlags(c->flags() & ~Qt::ItemIsEditable);
    // The table owns its items and deletes the one it replaces, so an item pointer must not be
    // kept across a sync.
    VM2AngleStringGrid->setItem(g - 1, 0, c);
    VM2AngleStringGrid->setItem(g - 1, 1, new QTableWidgetItem(AnsiToQString(m.AngleCells[u])));
  }
  VM2AngleStringGrid->blockSignals(false);
  VMMigGroupBox->setVisible(PickSaveControls.FormatIndex == 10);
  syncing_ = was;
}
