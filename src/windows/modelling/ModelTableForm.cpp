/*
 * Builds the window for editing one layer's points and settings, and carries values between its
 * widgets, the shared ModelTable state and the current model. Most actions make the same round
 * trip: ReadControls copies the widgets into the state, a free function of the same or a similar
 * name changes state and model, and ShowControls writes the result back. The order matters,
 * because ShowControls overwrites both grids and most settings, so typed text not read beforehand
 * is lost. While it writes, blocked signals and syncing_ keep the handlers from answering. File
 * import and export also pass through RunFileDialog, which leaves the chosen path and filter
 * number in two public fields.
 */
#include "windows/modelling/ModelTableForm.h"

#include "model/Settings.h"
#include "modelling/ModelTable.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/modelling/ModellingForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the widget itself, so that creating, naming and storing it fit in one expression. The
// object name is what findChild searches for, in the way NetworkRayTracingChosen finds its combo
// box.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The caption goes to Qt directly, which reads a char pointer as UTF-8, so it has to stay plain
// ASCII. Edit converts its caption instead.
QCheckBox* Check(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QCheckBox(caption, parent), name);
  row->addWidget(b);
  return b;
}

QPushButton* Button(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QPushButton(caption, parent), name);
  row->addWidget(b);
  return b;
}

// Places a label at (row, col) and its edit field at col + 1, so one entry takes two grid columns:
// with col 2 the field lands in column 3. Pass label only where the caption is changed or disabled
// later. The caption is converted from ANSI because "slope\xB0" holds a single byte above 127,
// which is not valid UTF-8.
QLineEdit* Edit(QWidget* parent, QGridLayout* grid, int row, int col, const char* name, const char* caption,
                QLabel** label = nullptr) {
  auto* l = new QLabel(platform::AnsiToQString(caption), parent);
  grid->addWidget(l, row, col);
  if (label) *label = l;
  auto* e = Named(new QLineEdit(parent), name);
  grid->addWidget(e, row, col + 1);
  return e;
}

// The box spans both columns of the label and edit pairs below it. ReadControls stores the
// position of the chosen item, not its text, so reordering the items changes the meaning of stored
// values.
QComboBox* Combo(QWidget* parent, QGridLayout* grid, int row, const char* name, QStringList items) {
  auto* c = Named(new QComboBox(parent), name);
  c->addItems(items);
  grid->addWidget(c, row, 0, 1, 2);
  return c;
}

TModelTableGlobals& T() { return ModelTable; }

// Null while no model exists, so callers test it before dereferencing. It is fetched anew at each
// use rather than kept, as the model can be replaced while the window lives.
TModelRecord* Model() { return Modelling.ModelData.get(); }

std::string Text(const QLineEdit* e) { return platform::EditText(e); }

// Prefers the existing folder found for "ascii" and otherwise falls back to the "ASCII" spelling
// without checking that it exists. The result ends in "/", so it names a folder and not a file.
std::string AsciiFolder() {
  const std::string found = platform::ResolveExisting(platform::JoinPath(Settings.ProjectDirectory, "ascii"));
  return (platform::DirectoryExists(found) ? found : platform::JoinPath(Settings.ProjectDirectory, "ASCII")) + "/";
}

// Small parameters become 0 instead of their defaults while network ray
// tracing is the chosen ray tracing and the ray panel is shown (its menu
// twin "&ray-Parameter" stands for the same): the network tracer takes a
// parameter of 0 as no medium.
bool NetworkRayTracingChosen() {
  const TModellingForm* f = Windows.ModellingForm;
  // The modelling window or its button may not exist yet; that counts as not chosen. The item text
  // below must match "network" exactly.
  if (!f || !f->RayButton || !f->RayButton->isChecked()) return false;
  const auto* type = f->findChild<QComboBox*>("RayTracingType");
  return type && type->currentText() == "network";
}

} // namespace

TModelTableForm::TModelTableForm(QWidget* parent) : TShellForm("ModelTableForm", "input of model parameters", parent) {
  // A widget with a parent would otherwise be embedded in it. With this flag it is a separate
  // window that is still owned by the parent, which the import handler relies on through
  // parentWidget().
  setWindowFlag(Qt::Window);
  auto* layout = new QHBoxLayout(this);
  // The table has no cells for titles: they sit in the headers, so table row 0 is layer point 1.
  StringGrid1 = Named(new QTableWidget(kLayerPoints, 5, this), "StringGrid1");
  layout->addWidget(StringGrid1, 1);
  auto* side = new QVBoxLayout;
  layout->addLayout(side);

  ControlBox = Named(new QGroupBox("act.layer no.: 0", this), "ControlBox");
  auto* cb = new QVBoxLayout(ControlBox);
  auto* r1 = new QHBoxLayout;
  auto* r2 = new QHBoxLayout;
  cb->addLayout(r1);
  cb->addLayout(r2);
  TakeOverButton = Button(ControlBox, r1, "TakeOverButton", "take over");
  UpdateButton = Button(ControlBox, r1, "UpdateButton", "update model");
  LoadFromAscii = Button(ControlBox, r1, "LoadFromAscii", "import (x,z)");
  StoreToAscii = Button(ControlBox, r1, "StoreToAscii", "export (x,z)");
  EditGradients = Check(ControlBox, r2, "EditGradients", "gradients");
  TakeOverAll = Check(ControlBox, r2, "TakeOverAll", "take over all");
  TakeOverAll->setToolTip("if activated the actual layer parameters are taken over for all layer points when "
                          "pressing the button take over");
  RandomLayer = Check(ControlBox, r2, "RandomLayer", "random layer");
  TransitionZoneBoolean = Check(ControlBox, r2, "TransitionZoneBoolean", "transition zone");
  side->addWidget(ControlBox);

  auto* panel2 = Named(new QWidget(this), "Panel2");
  // Four columns, two label and field pairs side by side: labels in 0 and 2, fields in 1 and 3.
  // The parameter grid spans all four.
  auto* p2 = new QGridLayout(panel2);
  StringGrid2 = Named(new QTableWidget(1, 3, panel2), "StringGrid2");
  StringGrid2->setMinimumHeight(100);
  p2->addWidget(StringGrid2, 0, 0, 1, 4);
  LengthEdit = Edit(panel2, p2, 1, 0, "LengthEdit", "length[m]", &LengthLabel);
  WidthEdit = Edit(panel2, p2, 1, 2, "WidthEdit", "width");
  SlopeEdit = Edit(panel2, p2, 2, 0, "SlopeEdit", "slope\xB0", &SlopeLabel);
  CenterXEdit = Edit(panel2, p2, 3, 0, "CenterXEdit", "center x");
  CenterZEdit = Edit(panel2, p2, 3, 2, "CenterZEdit", "center z");
  CenterXEdit->setText("0");
  CenterZEdit->setText("0");
  PlaceObject = Named(new QPushButton("place object", panel2), "PlaceObject");
  p2->addWidget(PlaceObject, 2, 2, 1, 2);
  TransitionZoneEdit = Edit(panel2, p2, 4, 0, "TransitionZoneEdit", "size of transition zone [m]:");
  side->addWidget(panel2);

  RandomGroupBox = Named(new QGroupBox("Random layer", this), "RandomGroupBox");
  auto* rg = new QGridLayout(RandomGroupBox);
  RandomType = Combo(RandomGroupBox, rg, 0, "RandomType", {"fluctuations", "discontinuous"});
  RandomSpatial = Combo(RandomGroupBox, rg, 1, "RandomSpatial", {"white", "normal", "exponential", "self-similar"});
  RandomVelocity = Combo(RandomGroupBox, rg, 2, "RandomVelocity", {"white", "normal"});
  RandomCorrX = Edit(RandomGroupBox, rg, 3, 0, "RandomCorrX", "corr.length(x):");
  RandomCorrZ = Edit(RandomGroupBox, rg, 4, 0, "RandomCorrZ", "corr.length(z):");
  RandomCorrY = Edit(RandomGroupBox, rg, 5, 0, "RandomCorrY", "corr.length(y):", &RandomCorrYLabel);
  RandomPar1 = Edit(RandomGroupBox, rg, 6, 0, "RandomPar1", "variance:");
  RandomPar2 = Edit(RandomGroupBox, rg, 7, 0, "RandomPar2", "var. par.2");
  RandomPar3 = Edit(RandomGroupBox, rg, 8, 0, "RandomPar3", "var. par.3");
  RandomDensity = Edit(RandomGroupBox, rg, 9, 0, "RandomDensity", "density(%):");
  RandomAverage = Edit(RandomGroupBox, rg, 10, 0, "RandomAverage", "mean value:");
  RandomStart = Named(new QCheckBox("random start", RandomGroupBox), "RandomStart");
  rg->addWidget(RandomStart, 11, 0, 1, 2);
  RandomGroupBox->hide();
  side->addWidget(RandomGroupBox);
  side->addStretch();

  // The common frame for actions that change the model. Reading first hands over what was typed,
  // and ZeroSmall is set on every run because the ray tracing choice in the other window may have
  // changed since the last one. Without a model nothing happens, not even the reading.
  const auto act = [this](const std::function<void(TModelRecord&)>& action) {
    if (!Model()) return;
    ReadControls();
    T().ZeroSmall = NetworkRayTracingChosen();
    action(*Model());
    ShowControls();
  };
  connect(TakeOverButton, &QPushButton::clicked, this, [act] { act(::TakeOverButtonClick); });
  connect(UpdateButton, &QPushButton::clicked, this, [act] { act(::UpdateButtonClick); });
  connect(PlaceObject, &QPushButton::clicked, this, [act] { act(::PlaceObjectClick); });
  // The state is set before the refresh because ActualizeStringGrid1 does not read the check boxes
  // but ends in ShowControls, which would otherwise put the old setting back. Passing false leaves
  // the take-over marks without a reset.
  connect(EditGradients, &QCheckBox::toggled, this, [this] {
    T().EditGradients = EditGradients->isChecked();
    ActualizeStringGrid1(false);
    ActualizeStringGrid2();
  });
  platform::MirrorCheck(TakeOverAll, T().TakeOverAll);
  // Uses clicked and not toggled: clicked comes only from the user, so the setChecked in
  // ShowControls cannot start another update.
  connect(RandomLayer, &QCheckBox::clicked, this, [this, act] {
    RandomGroupBox->setVisible(RandomLayer->isChecked());
    if (T().TableEventsEnabled) act(::UpdateButtonClick);
  });
  connect(TransitionZoneBoolean, &QCheckBox::clicked, this, [act] {
    if (T().TableEventsEnabled) act(::UpdateButtonClick);
  });
  // textEdited, like activated and clicked below, reports user input only, so text set by
  // ShowControls does not come back here as a change.
  connect(TransitionZoneEdit, &QLineEdit::textEdited, this, [this] { RandomControlChange(); });
  for (QComboBox* c : {RandomType, RandomSpatial, RandomVelocity})
    connect(c, &QComboBox::activated, this, [this] { RandomControlChange(); });
  for (QLineEdit* e : {RandomCorrX, RandomCorrZ, RandomCorrY, RandomPar1, RandomPar2, RandomPar3, RandomDensity,
                       RandomAverage})
    connect(e, &QLineEdit::textEdited, this, [this] { RandomControlChange(); });
  connect(RandomStart, &QCheckBox::clicked, this, [this] { RandomControlChange(); });
  // A click on a row title marks or unmarks the row for "take over".
  connect(StringGrid1->verticalHeader(), &QHeaderView::sectionClicked, this, [this, act](int section) {
    // Header sections count from 0 and layer points from 1, so a click on the first title, section
    // 0, toggles point 1.
    act([section](TModelRecord& m) { ToggleTakeOverMark(m, section + 1); });
  });
  // A click on a parameter title of the parameter grid selects it.
  connect(StringGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    // Parameters are numbered 0 to 2, matching the three columns the grid is created with; a
    // further column selects nothing.
    if (section > 2) return;
    ReadControls();
    Modelling.SelectedParameter = section;
    ActualizeStringGrid2();
    // The hook is a callback that may be unset, hence the test before the call.
    if (ModellingHooks.RedrawModel) ModellingHooks.RedrawModel(false);
  });
  connect(LoadFromAscii, &QPushButton::clicked, this, [this] {
    if (!Model()) return;
    ReadControls();
    // The first parameter row must be readable before a file is asked for; otherwise the import
    // ends here without a dialog.
    if (!::ReadParameterRow(1)) return;
    if (!RunFileDialog("ModelTableOpenDialog", false, "import ASCII x-z data for one layer",
                       "ascii xz(*.*)|*.*|ascii xyz(*.*)|*.*"))
      return;
    // Filled in the order x minimum, x maximum, z minimum, z maximum, as the four fields below
    // take it.
    float range[4] = {};
    const bool read = LoadLayerFromAscii(*Model(), DialogFile, DialogFilterIndex, range);
    // Shown whether or not the read succeeded, so the widgets follow the state either way. Only
    // the plot range below depends on success.
    ShowControls();
    // Gives null when the parent is not the modelling window; the layer is then imported without
    // adjusting the plot range.
    auto* form = qobject_cast<TModellingForm*>(parentWidget());
    if (read && form) {
      form->XMinEdit->setText(platform::AnsiToQString(platform::FormatGeneral(range[0], 7)));
      form->XMaxEdit->setText(platform::AnsiToQString(platform::FormatGeneral(range[1], 7)));
      form->ZMinEdit->setText(platform::AnsiToQString(platform::FormatGeneral(range[2], 7)));
      form->ZMaxEdit->setText(platform::AnsiToQString(platform::FormatGeneral(range[3], 7)));
      // Comes after all four limits are entered, so that the reset finds the complete new range.
      form->ResetPlotButtonClick();
    }
  });
  connect(StoreToAscii, &QPushButton::clicked, this, [this] {
    if (!Model()) return;
    ReadControls();
    // Writes the table into the layer first, so the export contains the values on screen. If that
    // fails, no file is asked for.
    if (!::GetParametersFromStringGrid1(*Model(), true)) return;
    if (!RunFileDialog("ModelTableSaveDialog", true, "export x-z data for one layer",
                       "model x-z data(*.*)|*.*|top xyz data(top*.*)|top*.*"))
      return;
    StoreLayerToAscii(*Model(), DialogFile, DialogFilterIndex);
    ShowControls();
  });
  StringGrid1->setColumnWidth(0, 70);
  resize(760, 600);
}

// Passes a changed random or transition-zone setting on to the layer at once, with the showModel
// argument off. Unlike the buttons it does not call ShowControls, so the field being typed in is
// not rewritten under the cursor.
void TModelTableForm::RandomControlChange() {
  if (syncing_ || !T().TableEventsEnabled || !Model()) return;
  ReadControls();
  ::GetParametersFromStringGrid1(*Model(), false);
}

bool TModelTableForm::RunFileDialog(const char* name, bool save, const char* caption, const std::string& filter) {
  // Cleared first, so a cancelled dialog cannot leave the path of an earlier run behind.
  DialogFile.clear();
  const int result = platform::Dialogs::RunModal(name, [&] {
    QFileDialog dialog(this, platform::AnsiToQString(caption), platform::PathToQString(AsciiFolder()));
    const QStringList filters = platform::FileDialogNameFilters(filter);
    dialog.setNameFilters(filters);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    DialogFile = platform::QStringToPath(dialog.selectedFiles().front());
    // Counts from 1: the second filter gives 1 + 1 = 2. A name that is not in the list gives -1 +
    // 1 = 0, which is raised to 1 below.
    DialogFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return static_cast<int>(platform::mrOk);
  });
  if (DialogFilterIndex < 1) DialogFilterIndex = 1;
  return result == platform::mrOk && !DialogFile.empty();
}

void TModelTableForm::FormShow() {
  ActualizeStringGrid1(true);
  ActualizeStringGrid2();
  platform::FillBackground(ControlBox, QColor(0xF7, 0xEB, 0xD7));
  platform::FillBackground(RandomGroupBox, QColor(0xC0, 0xDC, 0xC0));
}

void TModelTableForm::FormActivate() {
  // The y correlation length matters only for a 3D raster, which this
  // window's model is not rastered for yet.
  RandomCorrY->setEnabled(false);
  RandomCorrYLabel->setEnabled(false);
}

// Copies a grid whose row 0 and column 0 are titles into a table that keeps titles in its headers,
// so At(c, r) goes to item(r - 1, c - 1). A grid of 6 columns gives a table of 5.
void TModelTableForm::ShowGrid(QTableWidget* table, const TGridCells& grid) {
  // Without even a title row and column the counts below would become negative; the table is then
  // left as it is.
  if (grid.ColCount < 1 || grid.RowCount < 1) return;
  table->setColumnCount(grid.ColCount - 1);
  table->setRowCount(grid.RowCount - 1);
  QStringList columns, rows;
  for (int c = 1; c < grid.ColCount; ++c) columns << platform::AnsiToQString(grid.At(c, 0));
  for (int r = 1; r < grid.RowCount; ++r) rows << platform::AnsiToQString(grid.At(0, r));
  table->setHorizontalHeaderLabels(columns);
  table->setVerticalHeaderLabels(rows);
  for (int r = 1; r < grid.RowCount; ++r)
    for (int c = 1; c < grid.ColCount; ++c) {
      const QString text = platform::AnsiToQString(grid.At(c, r));
      // An existing item is reused and only its text changed. A new one passes into the ownership
      // of the table.
      if (QTableWidgetItem* item = table->item(r - 1, c - 1))
        item->setText(text);
      else
        table->setItem(r - 1, c - 1, new QTableWidgetItem(text));
    }
  // 70 pixels a column, wider where a title ("den.[g/cm³]") or a value of
  // seven digits needs it: a cut title or value is misread.
  for (int c = 0; c < table->columnCount(); ++c) {
    table->resizeColumnToContents(c);
    // For example, a column that needs 55 pixels gets 70, and one that needs 92 keeps 92.
    table->setColumnWidth(c, std::max(70, table->columnWidth(c)));
  }
}

// The reverse of ShowGrid for the cells only: titles are not read from the headers. The grid is
// sized one larger each way to leave room for them.
void TModelTableForm::ReadGrid(const QTableWidget* table, TGridCells& grid) {
  grid.Resize(table->columnCount() + 1, table->rowCount() + 1);
  for (int r = 1; r < grid.RowCount; ++r)
    for (int c = 1; c < grid.ColCount; ++c) {
      // Qt returns null for a cell that was never given an item; it is read as an empty string.
      const QTableWidgetItem* item = table->item(r - 1, c - 1);
      grid.At(c, r) = item ? platform::QStringToAnsi(item->text().trimmed()) : std::string();
    }
}

// Takes everything over as text or index, without checking numbers, and works without a model too.
void TModelTableForm::ReadControls() {
  auto& t = T();
  ReadGrid(StringGrid1, t.Grid1);
  ReadGrid(StringGrid2, t.Grid2);
  t.EditGradients = EditGradients->isChecked();
  t.TakeOverAll = TakeOverAll->isChecked();
  t.RandomLayer = RandomLayer->isChecked();
  t.TransitionZoneBoolean = TransitionZoneBoolean->isChecked();
  t.RandomStart = RandomStart->isChecked();
  t.RandomType = RandomType->currentIndex();
  t.RandomSpatial = RandomSpatial->currentIndex();
  t.RandomVelocity = RandomVelocity->currentIndex();
  t.RandomCorrX = Text(RandomCorrX), t.RandomCorrZ = Text(RandomCorrZ), t.RandomCorrY = Text(RandomCorrY);
  t.RandomPar1 = Text(RandomPar1), t.RandomPar2 = Text(RandomPar2), t.RandomPar3 = Text(RandomPar3);
  t.RandomDensity = Text(RandomDensity), t.RandomAverage = Text(RandomAverage);
  t.TransitionZoneEdit = Text(TransitionZoneEdit);
  t.LengthEdit = Text(LengthEdit), t.WidthEdit = Text(WidthEdit), t.SlopeEdit = Text(SlopeEdit);
  t.CenterXEdit = Text(CenterXEdit), t.CenterZEdit = Text(CenterZEdit);
}

// Writes the state into the widgets without setting off their handlers. The length, width, slope
// and center fields get only their enabled state here, so their text stays as typed; "take over
// all" is not touched either.
void TModelTableForm::ShowControls() {
  auto& t = T();
  syncing_ = true;
  // The blockers last until the end of the function. EditGradients needs one most: it is connected
  // to toggled, which setChecked also emits, and its handler would call ShowControls again.
  const QSignalBlocker b1(StringGrid1), b2(StringGrid2), b3(RandomType), b4(RandomSpatial), b5(RandomVelocity),
      b6(RandomLayer), b7(TransitionZoneBoolean), b8(RandomStart), b9(EditGradients);
  ShowGrid(StringGrid1, t.Grid1);
  ShowGrid(StringGrid2, t.Grid2);
  EditGradients->setChecked(t.EditGradients);
  RandomLayer->setChecked(t.RandomLayer);
  // Set here as well as in the click handler, because setChecked does not emit clicked.
  RandomGroupBox->setVisible(t.RandomLayer);
  TransitionZoneBoolean->setChecked(t.TransitionZoneBoolean);
  RandomStart->setChecked(t.RandomStart);
  RandomType->setCurrentIndex(t.RandomType);
  RandomSpatial->setCurrentIndex(t.RandomSpatial);
  RandomVelocity->setCurrentIndex(t.RandomVelocity);
  const auto set = [](QLineEdit* e, const std::string& s) { platform::SetEditText(e, s); };
  set(RandomCorrX, t.RandomCorrX), set(RandomCorrZ, t.RandomCorrZ), set(RandomCorrY, t.RandomCorrY);
  set(RandomPar1, t.RandomPar1), set(RandomPar2, t.RandomPar2), set(RandomPar3, t.RandomPar3);
  set(RandomDensity, t.RandomDensity), set(RandomAverage, t.RandomAverage);
  set(TransitionZoneEdit, t.TransitionZoneEdit);
  ControlBox->setTitle(platform::AnsiToQString(t.ControlBoxCaption));
  LengthLabel->setText(platform::AnsiToQString(t.LengthLabel));
  SlopeLabel->setText(platform::AnsiToQString(t.SlopeLabel));
  for (QLineEdit* e : {LengthEdit, CenterXEdit, CenterZEdit}) e->setEnabled(t.ObjectControlsEnabled);
  PlaceObject->setEnabled(t.ObjectControlsEnabled);
  WidthEdit->setEnabled(t.WidthEnabled);
  SlopeEdit->setEnabled(t.SlopeEnabled);
  syncing_ = false;
}

void TModelTableForm::ActualizeStringGrid1(bool resetTakeOver) {
  // Remembered before the refresh, which may switch the table to another layer; the comparison
  // below needs the old number.
  const std::int32_t shownLayer = Modelling.TableLayer;
  // Only the parameter grid is read, so its typed values survive ShowControls. The point table is
  // not read, since its cells may belong to the layer shown before.
  ReadGrid(StringGrid2, T().Grid2);
  // The :: is required: inside the class the plain name finds the member, which takes other
  // arguments.
  if (Model()) ::ActualizeStringGrid1(*Model(), resetTakeOver);
  ShowControls();
  // Another layer in the table (a model just loaded starts from none)
  // brings its own first point into the parameter grid, so that "take over"
  // never gives one layer the values shown for another.
  if (Model() && Modelling.TableLayer != shownLayer && Modelling.TableLayer >= 1 &&
      Model()->Layers[Modelling.TableLayer].Count >= 1) {
    // Reached only with a layer number of at least 1 and at least one point, so point 1 exists.
    // The call below then rebuilds the parameter grid from this template.
    Modelling.ParameterTemplate = Pt(Model()->Layers[Modelling.TableLayer], 1);
    ActualizeStringGrid2();
  }
}

void TModelTableForm::ActualizeStringGrid2() {
  ReadControls();
  if (Model()) ::ActualizeStringGrid2(*Model());
  ShowControls();
}

// Stores the table in the layer for callers outside this window. False means there was no model or
// the free function refused the values.
bool TModelTableForm::GetParametersFromStringGrid1(bool showModel) {
  if (!Model()) return false;
  ReadControls();
  return ::GetParametersFromStringGrid1(*Model(), showModel);
}
