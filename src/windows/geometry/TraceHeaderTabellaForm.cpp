/*
 * Shows the trace header coordinates of the current data file as a table and lets the user type,
 * interpolate, import and save them. Table holds the data with the titles in row 0, and the grid
 * is a picture of it: typed cells go into Table through CellTyped, while bulk operations change
 * Table and then call ShowTable. TraceHeaderTableState carries the mode and the mark for unsaved
 * edits, which FormClose asks about before it compares the table with the file header.
 * OpenTraceHeaderTable sets the mode and the button visibility before FormShow, because that order
 * decides what is shown.
 */
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "geometry/GeometryFileImport.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/OwnedModalRun.h"
#include "windows/shell/ControlBinding.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = MakeNamed<QPushButton>(parent, name);
  b->setText(caption);
  return b;
}

// The starting folder of ChooseFile when the caller names none.
std::string AsciiFolder() { return Settings.ProjectDirectory + "/ASCII/"; }

} // namespace

TTraceHeaderTabellaForm::TTraceHeaderTabellaForm(QWidget* parent)
    : TShellForm("TraceHeaderTabellaForm", "edit trace header coordinates", parent) {
  auto* layout = new QVBoxLayout(this);
  StringGrid1 = MakeNamed<QTableWidget>(this, "StringGrid1");
  StringGrid1->verticalHeader()->hide();
  // Mouse presses on the cells go to the viewport of a scroll area and not to the table widget
  // itself, so the filter has to sit there.
  StringGrid1->viewport()->installEventFilter(this);
  // The rows stay in sight beside the operation groups.
  StringGrid1->setMinimumHeight(260);
  layout->addWidget(StringGrid1);

  auto* update = MakeNamed<QWidget>(this, "UpdateGroup");
  auto* u = new QHBoxLayout(update);
  ActualizeFileHeader = Button(update, "ActualizeFileHeader", "update fileheader");
  ActualizeFromFileheader = Button(update, "ActualizeFromFileheader", "update from fileheader");
  UpdateOnlyShotCoordinates = MakeNamed<QCheckBox>(update, "UpdateOnlyShotCoordinates");
  UpdateOnlyShotCoordinates->setText("update only shot coord.");
  Interpolate = MakeNamed<QToolButton>(update, "Interpolate");
  Interpolate->setText("interpolate");
  Interpolate->setCheckable(true);
  InterpolateAll = MakeNamed<QCheckBox>(update, "InterpolateAll");
  InterpolateAll->setText("interpolate all");
  SmoothShotCoordinates = MakeNamed<QCheckBox>(update, "SmoothShotCoordinates");
  SmoothShotCoordinates->setText("smooth shot coord.");
  for (QWidget* w : std::initializer_list<QWidget*>{ActualizeFileHeader, ActualizeFromFileheader,
                                                    UpdateOnlyShotCoordinates, Interpolate, InterpolateAll,
                                                    SmoothShotCoordinates})
    u->addWidget(w);
  layout->addWidget(update);

  auto* control = MakeNamed<QWidget>(this, "ControlPanel");
  auto* c = new QHBoxLayout(control);
  SaveButton = Button(control, "SaveButton", "save changes");
  CloseButton = Button(control, "CloseButton", "close");
  ReloadButton = Button(control, "ReloadButton", "reload from file");
  LoadFromAsciiFile = Button(control, "LoadFromAsciiFile", "load from AsciiFile");
  SaveOnAsciiFile = Button(control, "SaveOnAsciiFile", "save on AsciiFile");
  for (QWidget* w : std::initializer_list<QWidget*>{SaveButton, CloseButton, ReloadButton, LoadFromAsciiFile,
                                                    SaveOnAsciiFile})
    c->addWidget(w);
  layout->addWidget(control);

  Edit2Colums = MakeNamed<QGroupBox>(this, "Edit2Colums");
  auto* e = new QGridLayout(Edit2Colums);
  AddConstantValue = Button(Edit2Colums, "AddConstantValue", "add const.value");
  MultiplyByValue = Button(Edit2Colums, "MultiplyByValue", "multiply by value");
  TakeOverForAll = Button(Edit2Colums, "TakeOverForAll", "take over for all");
  Close2Colums = Button(Edit2Colums, "Close2Colums", "close");
  ViewColumn = MakeNamed<QToolButton>(Edit2Colums, "ViewColumn");
  ViewColumn->setText("view graph");
  ViewColumn->setCheckable(true);
  ReadFromFile2Colums = Button(Edit2Colums, "ReadFromFile2Colums", "read from file");
  ReverseOrder = Button(Edit2Colums, "ReverseOrder", "reverse order");
  e->addWidget(AddConstantValue, 0, 0);
  e->addWidget(MultiplyByValue, 0, 1);
  e->addWidget(TakeOverForAll, 1, 0);
  e->addWidget(ViewColumn, 1, 1);
  e->addWidget(ReadFromFile2Colums, 2, 0);
  e->addWidget(ReverseOrder, 2, 1);
  e->addWidget(Close2Colums, 3, 0, 1, 2);
  // The box floats over the grid; the cells must not show through it.
  Edit2Colums->setAutoFillBackground(true);
  // The box is in no layout of the form, which lets eventFilter move it to the place of the click.
  Edit2Colums->hide();
  Edit2Colums->raise();

  connect(SaveButton, &QPushButton::clicked, this, [this] { Guard([this] { SaveButtonClick(); }); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
  connect(ReloadButton, &QPushButton::clicked, this, [this] { Guard([this] { ReloadButtonClick(); }); });
  connect(LoadFromAsciiFile, &QPushButton::clicked, this,
          [this] { Guard([this] { LoadFromAsciiFileClick(); }); });
  connect(SaveOnAsciiFile, &QPushButton::clicked, this,
          [this] { Guard([this] { SaveOnAsciiFileClick(); }); });
  connect(ActualizeFileHeader, &QPushButton::clicked, this,
          [this] { Guard([this] { ActualizeFileHeaderClick(); }); });
  connect(ActualizeFromFileheader, &QPushButton::clicked, this,
          [this] { Guard([this] { ActualizeFromFileheaderClick(); }); });
  // toggled also fires on setChecked, so when InterpolationCellSelected releases the button, the
  // pending state and the start row are reset here as well.
  connect(Interpolate, &QToolButton::toggled, this, [this](bool on) {
    interpolationStartPending_ = on;
    interpolationRow_ = 0;
  });
  // cellChanged is emitted for items set by the program too; CellTyped tells these apart by
  // syncing_.
  connect(StringGrid1, &QTableWidget::cellChanged, this,
          [this](int r, int c) { Guard([=, this] { CellTyped(r, c); }); });
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int r, int c) { Guard([=, this] { CellSelected(r, c); }); });
  connect(StringGrid1, &QTableWidget::cellClicked, this,
          [] { TraceHeaderTableState.TraceHeaderTableChanged = true; });
  connect(Close2Colums, &QPushButton::clicked, Edit2Colums, &QWidget::hide);
  connect(AddConstantValue, &QPushButton::clicked, this,
          [this] { Guard([this] { ColumnByValue("enter constant value for addition", false); }); });
  connect(MultiplyByValue, &QPushButton::clicked, this,
          [this] { Guard([this] { ColumnByValue("enter constant value for multiplication", true); }); });
  connect(TakeOverForAll, &QPushButton::clicked, this, [this] {
    // The column and row are those of the right-click that opened the box, as kept by eventFilter.
    TakeOverForAllRows(Table, EditColumnIndex, EditColumnRow);
    TraceHeaderTableState.TraceHeaderTableChanged = true;
    ShowTable();
  });
  connect(ViewColumn, &QToolButton::toggled, this,
          [this](bool down) { Guard([=, this] { ViewColumnClick(down); }); });
  connect(ReadFromFile2Colums, &QPushButton::clicked, this,
          [this] { Guard([this] { ReadFromFile2ColumsClick(); }); });
  connect(ReverseOrder, &QPushButton::clicked, this, [this] { Guard([this] { ReverseOrderClick(); }); });
  // These come last because they add to what exists above: both shown groups insert themselves
  // below the grid, and the file header group connects to UpdateOnlyShotCoordinates.
  BuildFileHeaderGroup();
  BuildOperationControls();
  BuildCrossholeGroup();
  BuildGeometryView();
}

// Runs a handler and turns a number that cannot be read into a message, so the window stays open.
// Other exceptions pass through, and whatever the action changed before the error stays changed.
void TTraceHeaderTabellaForm::Guard(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

// Redraws the whole grid from Table. Table row r appears in grid row r - 1 since row 0 supplies
// the titles: 25 table rows give 24 grid rows. Code that changes Table directly has to call this
// for the change to be seen.
void TTraceHeaderTabellaForm::ShowTable() {
  if (NonEquidistantSpread && NonEquidistantSpread->isChecked()) SetIntervalColumn(Table, true);
  // Without this flag each setItem below would come back through CellTyped and mark the table as
  // changed.
  syncing_ = true;
  // clear also drops the header items, so the titles are set again each time, and after the column
  // count because labels go to existing columns.
  StringGrid1->clear();
  StringGrid1->setColumnCount(Table.Columns);
  StringGrid1->setRowCount(Table.RowCount() - 1);
  QStringList titles;
  for (const std::string& t : Table.Cells[0])
    titles << AnsiToQString(t);
  StringGrid1->setHorizontalHeaderLabels(titles);
  for (int r = 1; r < Table.RowCount(); ++r)
    for (int c = 0; c < Table.Columns; ++c)
      StringGrid1->setItem(r - 1, c, new QTableWidgetItem(AnsiToQString(Table.Cells[r][c])));
  syncing_ = false;
}

// Loads the table and chooses the group that goes with the profile. It reads TraceHeaderTableMode,
// which must be set beforehand, and clears the mark for unsaved edits since Table now comes from
// the file.
void TTraceHeaderTabellaForm::FormShow() {
  TraceHeaderTableState.TraceHeaderTableChanged = false;
  LoadTraceHeaderTable(Header.DataFileNames[1], Table);
  FileHeaderCoordinates->hide();
  // Nothing has been typed yet; in the crosshole layout ShowCrossholeGroup switches the flag on
  // once its boxes are filled.
  headerEditsLive_ = false;
  CheckGroup->show();
  UpdateOnlyShotCoordinates->setChecked(TraceHeaderTableState.UpdateOnlyShotCoordinatesSetting);
  for (QLineEdit* e : {RecStartEdit, RecEndEdit, RecOffsetEdit})
    e->setEnabled(!UpdateOnlyShotCoordinates->isChecked());
  // The button group needs buttons with the ids 0 and 1; a store code other than 1 selects 0.
  UTMLatitudeCoordinate->button(Settings.LatLongStoreCode == 1 ? 1 : 0)->setChecked(true);
  const std::int32_t type = Header.DataType;
  // The crosshole layout takes precedence over the data type. Otherwise the file header group
  // needs both mode 0 and type 1, 5 or 6: type 5 in mode 1 shows neither group.
  if (Settings.CrossholeLayout) {
    ShowCrossholeGroup();
  } else if (TraceHeaderTableState.TraceHeaderTableMode == 0 && (type == 1 || type == 5 || type == 6)) {
    FileHeaderCoordinates->show();
    CheckGroup->hide();
    ShowFileHeaderCoordinates();
  }
  ShowTable();
  setWindowTitle(platform::MessageTextToQString("edit trace header coordinates for " + Header.DataFileNames[1]));
}

// Copies a typed cell into Table, one row further down because of the titles. Changes made while
// syncing_ is set come from the program and are skipped.
void TTraceHeaderTabellaForm::CellTyped(int row, int column) {
  if (syncing_) return;
  const int r = row + 1;
  Table.Cells[r][column] = QStringToAnsi(StringGrid1->item(row, column)->text());
  // The first receiver has no interval.
  if (column == 11 && r == 1 && Table.Cells[r][column] != "0") {
    Table.Cells[r][column] = "0";
    // The correcting setText emits cellChanged again; the flag keeps that from re-entering this
    // method.
    syncing_ = true;
    StringGrid1->item(row, column)->setText("0");
    syncing_ = false;
  }
  TraceHeaderTableState.TraceHeaderTableChanged = true;
  // With interpolation switched on, the first cell typed into becomes the start, just as the first
  // cell selected does. The next selection is then taken as the end.
  if (interpolationStartPending_ && interpolationRow_ == 0) {
    interpolationColumn_ = column;
    interpolationRow_ = r;
  }
}

void TTraceHeaderTabellaForm::CellSelected(int row, int column) {
  // The row is -1 when the grid has no current cell.
  if (syncing_ || row < 0) return;
  const int r = row + 1;
  if (interpolationStartPending_) InterpolationCellSelected(r, column);
  ShowRowInMaps(r);
}

// The first call stores the start and the second one interpolates. Row 0 can stand for "no start
// yet" because it holds the titles and cannot be selected. With the start at table row 3,
// selecting grid row 9 arrives as r = 10 and the rows 3 to 10 of that column are handed over.
void TTraceHeaderTabellaForm::InterpolationCellSelected(int r, int column) {
  if (interpolationRow_ == 0) {
    interpolationColumn_ = column;
    interpolationRow_ = r;
    return;
  }
  if (column != interpolationColumn_) {
    platform::ShowError("interpolation only allowed within one column");
  } else {
    InterpolateTableColumn(Table, column, interpolationRow_, r, InterpolateAll->isChecked());
    TraceHeaderTableState.TraceHeaderTableChanged = true;
  }
  // Done after the error as well, so a wrong column ends the interpolation and the user has to
  // start it again.
  Interpolate->setChecked(false);
  ShowTable();
}

// Opens the column box on a right-click in a column and hides it on other presses. Returning true
// swallows the right-click, so the grid does not change its selection; returning false lets the
// grid handle the press as usual.
bool TTraceHeaderTabellaForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(event);
    const QPoint at = m->position().toPoint();
    const int column = StringGrid1->columnAt(at.x());
    if (m->button() != Qt::RightButton || column < 0) {
      Edit2Colums->hide();
      return false;
    }
    EditColumnIndex = column;
    // rowAt gives -1 below the last row, which max turns into the first one. A click in the third
    // grid row gives 2 + 1 = 3, a click below the rows gives 1.
    EditColumnRow = std::max(StringGrid1->rowAt(at.y()), 0) + 1;
    Edit2Colums->setTitle(AnsiToQString("edit " + Table.Cells[0][column]));
    // The click is in viewport coordinates, but the box is a child of the form and is placed in
    // the form's coordinates.
    Edit2Colums->move(StringGrid1->viewport()->mapTo(this, at));
    Edit2Colums->adjustSize();
    Edit2Colums->show();
    Edit2Colums->raise();
    return true;
  }
  return TShellForm::eventFilter(watched, event);
}

// Works on the column of the last right-click. The text is converted before Table is touched, so a
// cancelled prompt or a conversion error leaves the column as it was.
void TTraceHeaderTabellaForm::ColumnByValue(const char* prompt, bool multiply) {
  const auto text = platform::Dialogs::InputQuery("value", prompt, "");
  if (!text) return;
  const double v = static_cast<double>(TextToExtended(*text));
  if (multiply)
    MultiplyTableColumn(Table, EditColumnIndex, v);
  else
    AddToTableColumn(Table, EditColumnIndex, v);
  // The shots follow the receivers' heights when asked to.
  if (EditColumnIndex == 7 && SmoothShotCoordinates->isChecked())
    for (int r = 1; r < Table.RowCount(); ++r)
      Table.Cells[r][4] = Table.Cells[r][7];
  TraceHeaderTableState.TraceHeaderTableChanged = true;
  ShowTable();
}

void TTraceHeaderTabellaForm::SaveButtonClick() {
  TraceHeaderTableState.TraceHeaderTableChanged = false;
  SaveTraceHeaderTable(Header.DataFileNames[1], Table);
}

void TTraceHeaderTabellaForm::ReloadButtonClick() {
  if (platform::MessageDlg(
          "do you wish to reload the coordinates from the traceheaders? - actual coordinates will "
          "be lost",
          platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes)
    return;
  // The file replaces everything typed since the last save, so the table counts as unchanged
  // afterwards.
  LoadTraceHeaderTable(Header.DataFileNames[1], Table);
  ShowTable();
  TraceHeaderTableState.TraceHeaderTableChanged = false;
}

// Returns true with the chosen file in ChosenFiles, so callers may take front() without a test of
// their own. The list is cleared first; a name needed beyond the next call must be copied.
bool TTraceHeaderTabellaForm::ChooseFile(const char* name, bool save, const char* filter,
                                         const std::string& folder) {
  ChosenFiles.clear();
  const std::string start = folder.empty() ? AsciiFolder() : folder;
  const int result = platform::Dialogs::RunModal(name, [this, save, filter, start] {
    QFileDialog dialog(this, save ? "save" : "open", platform::PathToQString(start));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    if (save)
      dialog.setAcceptMode(QFileDialog::AcceptSave);
    else
      dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    ChosenFiles.push_back(platform::QStringToPath(dialog.selectedFiles().front()));
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !ChosenFiles.empty();
}

void TTraceHeaderTabellaForm::SaveOnAsciiFileClick() {
  if (!ChooseFile("SaveDialog1", true)) return;
  std::string name = ChosenFiles.front();
  // The extension is replaced and not appended: line7.txt is saved as line7.dst.
  RemoveFileExtension(name);
  SaveTableAsDst(Table, name + ".dst");
}

void TTraceHeaderTabellaForm::LoadFromAsciiFileClick() {
  if (platform::MessageDlg(
          "do you wish to load the coordinates from dst-file? - actual coordinates will be lost",
          platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes)
    return;
  if (!ChooseFile("OpenDialog1", false)) return;
  bool failed = false;
  ReadParameterFileOfDataFile(Header.DataFileNames[1]);
  ImportGeometryFile(failed, Header.DataFileNames[1], ChosenFiles.front(), true);
  // The import is given the data file and not Table, so the result has to be read back from the
  // file to be seen.
  LoadTraceHeaderTable(Header.DataFileNames[1], Table);
  ShowTable();
  TraceHeaderTableState.TraceHeaderTableChanged = false;
}

// Takes the table into the file header and closes the window; if the update returns false, the
// window stays open and nothing further happens. Modes 1 and 2 read the parameter file first, the
// others use the header in memory.
void TTraceHeaderTabellaForm::ActualizeFileHeaderClick() {
  const std::int32_t mode = TraceHeaderTableState.TraceHeaderTableMode;
  if (mode == 1 || mode == 2) ReadParameterFileOfDataFile(Header.DataFileNames[1]);
  if (!UpdateFileHeaderFromTable(Table, mode)) return;
  if (Windows.DataAnalysis && !Header.DataFileNames[1].empty() && mode != 3) {
    Reset1Click(TDataAnalysisSender::Reset1);
    // Read again after the reset, so that the header describes this file whatever the reset has
    // left in it.
    ReadParameterFileOfDataFile(Header.DataFileNames[1]);
  }
  close();
}

void TTraceHeaderTabellaForm::ActualizeFromFileheaderClick() {
  // isHidden asks whether the group itself was hidden. isVisible would also be false when the
  // window is not on screen, which matters because this can run while closing.
  const bool boxes = !FileHeaderCoordinates->isHidden();
  // Edited boxes go into the header and the parameter file before the rows are rebuilt. Shown but
  // untouched boxes leave the header in memory as the source. Without boxes the parameter file is
  // read again, except in the compact layout.
  if (boxes && headerEditsLive_) {
    TakeFileHeaderCoordinates();
    WriteFileHeaderRecord(true);
  } else if (!boxes && !Settings.CompactLayout) {
    ReadParameterFileOfDataFile(Header.DataFileNames[1]);
  }
  // The update works on a copy, so an exception on the way leaves Table as it was.
  TTraceHeaderTable copy = Table;
  const bool spread = boxes && NonEquidistantSpread->isChecked();
  const bool endMoved = UpdateTableFromFileHeader(copy, UpdateOnlyShotCoordinates->isChecked(), spread);
  Table = std::move(copy);
  // The update has changed the receiver end in the header, so the box and the parameter file must
  // follow.
  if (endMoved) {
    ShowFileHeaderCoordinates();
    WriteFileHeaderRecord(true);
  }
  ShowTable();
}

// Brings the file header and the table together when the window closes. The crosshole layout and
// callers that do not offer "update fileheader" hide that button and so skip this, as do an empty
// table and a file without traces.
void TTraceHeaderTabellaForm::SyncFileHeaderOnClose() {
  if (ActualizeFileHeader->isHidden() || Table.RowCount() < 2 || Header.TraceCount < 1) return;
  const std::int32_t type = Header.DataType;
  if ((type == 1 || type == 5 || type == 6) && TraceHeaderTableState.AllReceiversZero) {
    // The rebuilt rows are shown, not written.
    platform::ShowInformation("receiver positions all zero - traceheaders updated from fileheader");
    ActualizeFromFileheaderClick();
    TraceHeaderTableState.TraceHeaderTableChanged = false;
    return;
  }
  TTraceHeaderRecord first{};
  ReadTraceHeaderFromRow(Table, 1, first);
  // The table value is narrowed to float before the comparison, because 12.3 as a double differs
  // from 12.3 as a float and would report a difference that is none. Type 1 compares the shot's X,
  // types 5 and 6 its Y; other types count as equal.
  const bool differs = (Header.DataType == 1 && static_cast<float>(first.ShotX) != Header.ShotPosition) ||
                       ((Header.DataType == 5 || Header.DataType == 6) &&
                        static_cast<float>(first.ShotY) != Header.ShotLateralOffset);
  if (!differs) return;
  // This calls close() while FormClose is still running; the closing flag there stops the second
  // pass.
  ActualizeFileHeaderClick();
  platform::ShowInformation(
      "shotposition in fileheader and traceheader not equal - filheader actualized from "
      "traceheader");
}

void TTraceHeaderTabellaForm::FormClose() {
  // The flag is static and therefore shared by all instances of the window.
  static bool closing = false;
  if (closing) return;
  closing = true;
  // A conversion error while saving or comparing ends in the message, and the geometry view below
  // is still closed.
  Guard([this] {
    // Cancel discards the edits and goes on closing; it does not keep the window open.
    if (TraceHeaderTableState.TraceHeaderTableChanged &&
        platform::MessageDlg("changes have not been saved yet - do you wish to save the changes?",
                             platform::TMsgDlgType::Confirmation, platform::mbOKCancel) == platform::mrOk)
      SaveTraceHeaderTable(Header.DataFileNames[1], Table);
    TraceHeaderTableState.TraceHeaderTableChanged = false;
    SyncFileHeaderOnClose();
  });
  CloseGeometryView();
  closing = false;
}

void OpenTraceHeaderTable(QWidget* owner, std::int32_t mode, bool updateFileHeader,
                          bool updateFromFileHeader) {
  TraceHeaderTableState.TraceHeaderTableMode = mode;
  auto* form = new TTraceHeaderTabellaForm(owner);
  // The visibility is set before FormShow, because the crosshole layout hides two of these
  // controls and the check box again. In the other order they would reappear, and closing would
  // compare the file header as well.
  form->ActualizeFileHeader->setVisible(updateFileHeader);
  form->ActualizeFromFileheader->setVisible(updateFromFileHeader);
  form->UpdateOnlyShotCoordinates->setVisible(updateFromFileHeader);
  form->FormShow();
  platform::RunOwnedModal("TraceHeaderTabellaForm", form);
}
