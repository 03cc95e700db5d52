// The "geometry" tab of the 2D window's CMP panel: the shot or index table
// in the edit grid, "apply std.geometry", "save geometry", "reload
// geometry", "read from ascii-file", "save on AsciiFile", and the box
// "standard geometry" with its edits, line choices, non-equidistant
// receivers and its *.STD file.
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/SlotHeader.h"
#include "geometry/CmpGeometry.h"
#include "geometry/GeometryFileImport.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/LineChart.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "velocity/LineGeometry.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// The receiver distances of "non equidist.rec." share the size of the
// trace work buffer.
constexpr std::size_t kTraceWorkBufferSize = 65000;
// A table with more than this many data rows is filled with the status window open; one of exactly
// 500 rows is still filled without it.
constexpr int kTableStatusRows = 500;

QToolButton* GeometryButton(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  row->addWidget(b);
  return b;
}

// Start folder of the file dialogs below. It is put together at each call, so a changed project
// directory takes effect at once.
std::string AsciiFolder() { return Settings.ProjectDirectory + "/" + platform::CanonicalFolderName("ascii"); }

} // namespace

void TDataAnalysis::BuildCmpGeometryPanel(QBoxLayout* rows) {
  GeometryPanel = new QWidget(CMPProcessingPanel);
  GeometryPanel->setObjectName("GeometryPanel");
  auto* row = new platform::TWrappingRowLayout(GeometryPanel);
  row->setContentsMargins(0, 0, 0, 0);
  QWidget* p = GeometryPanel;
  row->addWidget(new QLabel("show geometry", p));
  ShowCMPGeometry = new QButtonGroup(p);
  ShowCMPGeometry->setObjectName("ShowCMPGeometry");
  // The position in this array becomes the button's id, and CMPResetCompleteStringGrid passes that
  // id to CmpGeometryTableRows as the kind of table. Reordering the captions would therefore
  // change which table a button shows.
  const char* const kinds[] = {"geometry", "index file", "no"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(kinds[i], p);
    r->setObjectName(QString("ShowCMPGeometry_%1").arg(i));
    ShowCMPGeometry->addButton(r, i);
    row->addWidget(r);
  }
  ShowCMPGeometry->button(0)->setChecked(true);
  ApplyStdGeometry = GeometryButton(p, row, "ApplyStdGeometry", "apply std.geometry");
  SaveGeometry = GeometryButton(p, row, "SaveGeometry", "save geometry");
  ReloadGeometry = GeometryButton(p, row, "ReloadGeometry", "reload geometry");
  ReadGeometryFromAsciiFile = GeometryButton(p, row, "ReadGeometryFromAsciiFile", "read from ascii-file");
  SaveOnAsciiFile = GeometryButton(p, row, "SaveOnAsciiFile", "save on AsciiFile");
  ViewCompleteGeometry = GeometryButton(p, row, "ViewCompleteGeometry", "view geomety");
  ViewCompleteGeometry->setCheckable(true);
  ViewGeometryWithinGPSMap = new QCheckBox("use GPS Map", p);
  ViewGeometryWithinGPSMap->setObjectName("ViewGeometryWithinGPSMap");
  row->addWidget(ViewGeometryWithinGPSMap);
  row->addStretch(1);
  GeometryPanel->hide();
  rows->addWidget(GeometryPanel);

  // idClicked reports clicks by the user. Code that checks a button with setChecked has to refill
  // the table itself.
  connect(ShowCMPGeometry, &QButtonGroup::idClicked, this, [this](int) { CMPResetCompleteStringGrid(); });
  connect(ApplyStdGeometry, &QToolButton::clicked, this, [this] { ApplyStdGeometryClick(); });
  connect(SaveGeometry, &QToolButton::clicked, this, [this] { SaveGeometryClick(); });
  connect(ReloadGeometry, &QToolButton::clicked, this, [this] { ReloadGeometryClick(); });
  connect(ReadGeometryFromAsciiFile, &QToolButton::clicked, this, [this] { ReadGeometryFromAsciiFileClick(); });
  connect(SaveOnAsciiFile, &QToolButton::clicked, this, [this] { SaveOnAsciiFileClick(); });
}

// Builds the box once and leaves it hidden; PlaceCmpOverlays gives it its place later. The edits
// fill the grid in the order of the calls, and the rows below them are counted on in "row", so a
// new control has to be inserted with that counter in mind.
void TDataAnalysis::BuildStandardGeometryBox() {
  auto* box = new QGroupBox("standard geometry", this);
  box->setObjectName("StandardGeometryBox");
  StandardGeometryBox = box;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  int line = 0;
  const auto edit = [&](const char* name, const char* caption, QLabel** label = nullptr) {
    auto* l = new QLabel(caption, box);
    if (label) *label = l;
    auto* e = new QLineEdit(box);
    e->setObjectName(name);
    e->setFixedWidth(64);
    grid->addWidget(l, line / 2, (line % 2) * 2);
    grid->addWidget(e, line / 2, (line % 2) * 2 + 1);
    ++line;
    return e;
  };
  StdChannelNrEdit = edit("StdChannelNrEdit", "nr. of channels");
  StdFirstTraceEdit = edit("StdFirstTraceEdit", "first trace");
  StdLastTraceEdit = edit("StdLastTraceEdit", "last trace");
  StdFirstRecordEdit = edit("StdFirstRecordEdit", "first record");
  StdLastRecordEdit = edit("StdLastRecordEdit", "last record");
  StdShotStartEdit = edit("StdShotStartEdit", "shot start");
  StdShotIncEdit = edit("StdShotIncEdit", "shot increment", &Label10);
  StdShotIncEdit->setToolTip("enter the increment between succesive shots");
  StdShotOffsetEdit = edit("StdShotOffsetEdit", "shot offset");
  StdRecIncEdit = edit("StdRecIncEdit", "receiver increment");
  StdRecOffsetEdit = edit("StdRecOffsetEdit", "receiver offset");
  StdFirstRecEdit = edit("StdFirstRecEdit", "first receiver", &StdFirstRecLabel);
  StdLeftRecEdit = edit("StdLeftRecEdit", "left shot receiver", &StdLeftRecLabel);
  StdRightRecEdit = edit("StdRightRecEdit", "right shot receiver", &StdRightRecLabel);
  StdLastRecEdit = edit("StdLastRecEdit", "last receiver", &StdLastRecLabel);
  // First free grid row below the edits: 14 edits fill rows 0 to 6, so this gives 7. Rounding up
  // keeps the row of a single last edit from being used twice if their number becomes odd.
  int row = (line + 1) / 2;
  GetAllRecords = new QToolButton(box);
  GetAllRecords->setObjectName("GetAllRecords");
  GetAllRecords->setText("get all");
  grid->addWidget(GetAllRecords, row++, 0);
  // Makes one group of radio buttons on a strip across the four columns and checks the first. The
  // group is taken as a reference to the pointer because the member itself is set here. Each
  // button's id is its position in the list.
  const auto radios = [&](QButtonGroup*& group, const char* name, const QStringList& items) {
    group = new QButtonGroup(box);
    group->setObjectName(name);
    auto* strip = new QWidget(box);
    auto* r = new platform::TWrappingRowLayout(strip);
    r->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < items.size(); ++i) {
      auto* b = new QRadioButton(items[i], strip);
      b->setObjectName(QString("%1_%2").arg(name).arg(i));
      group->addButton(b, i);
      r->addWidget(b);
    }
    group->button(0)->setChecked(true);
    grid->addWidget(strip, row++, 0, 1, 4);
  };
  radios(StdGeometryBox, "StdGeometryBox", {"moving line", "fixed line"});
  // These ids are stored as CmpPanel.Std.LineDirection and select the button again after a *.STD
  // file is loaded, so the order of the captions must stay: 0 is the x-direction and 4 the GPS
  // positions.
  radios(StdXOrYLineDirection, "StdXOrYLineDirection",
         {"x-direction", "y-direction shots/rec.", "y-direction shots", "y-direction rec.", "GPS-positions"});
  StdNoEquidistantReceivers = new QCheckBox("non equidist.rec.", box);
  StdNoEquidistantReceivers->setObjectName("StdNoEquidistantReceivers");
  grid->addWidget(StdNoEquidistantReceivers, row, 0);
  StdLoadNonEquidistantReceivers = new QToolButton(box);
  StdLoadNonEquidistantReceivers->setObjectName("StdLoadNonEquidistantReceivers");
  StdLoadNonEquidistantReceivers->setText("load from ASCII-file");
  StdLoadNonEquidistantReceivers->setEnabled(false);
  grid->addWidget(StdLoadNonEquidistantReceivers, row, 1);
  StdMeandering = new QCheckBox("meandering", box);
  StdMeandering->setObjectName("StdMeandering");
  grid->addWidget(StdMeandering, row++, 2);
  StdNonEquidistantReceiverRichEdit = new QPlainTextEdit(box);
  StdNonEquidistantReceiverRichEdit->setObjectName("StdNonEquidistantReceiverRichEdit");
  StdNonEquidistantReceiverRichEdit->setReadOnly(true);
  StdNonEquidistantReceiverRichEdit->setEnabled(false);
  StdNonEquidistantReceiverRichEdit->setFixedHeight(48);
  grid->addWidget(StdNonEquidistantReceiverRichEdit, row++, 0, 1, 4);
  SaveStdGeometry = new QToolButton(box);
  SaveStdGeometry->setObjectName("SaveStdGeometry");
  SaveStdGeometry->setText("save");
  grid->addWidget(SaveStdGeometry, row, 0);
  LoadStandardGeometry = new QToolButton(box);
  LoadStandardGeometry->setObjectName("LoadStandardGeometry");
  LoadStandardGeometry->setText("load");
  grid->addWidget(LoadStandardGeometry, row, 1);
  ShowStandardGeometry = new QToolButton(box);
  ShowStandardGeometry->setObjectName("ShowStandardGeometry");
  ShowStandardGeometry->setText("show stand.geometry");
  grid->addWidget(ShowStandardGeometry, row++, 2, 1, 2);
  StandardGeometryImage = new QLabel(box);
  StandardGeometryImage->setObjectName("StandardGeometryImage");
  StandardGeometryImage->setFixedSize(240, 60);
  grid->addWidget(StandardGeometryImage, row, 0, 1, 4);
  box->adjustSize();
  box->hide();

  connect(GetAllRecords, &QToolButton::clicked, this, [this] { GetAllRecordsClick(); });
  connect(StdGeometryBox, &QButtonGroup::idClicked, this, [this](int) { StdGeometryBoxClick(); });
  connect(StdXOrYLineDirection, &QButtonGroup::idClicked, this, [this](int) { StdXOrYLineDirectionClick(); });
  // The load button and the listing are of use just for non-equidistant receivers, so they follow
  // the check box. StdGeometryBoxClick then updates the receiver edits and
  // CmpPanel.Std.NonEquidistant.
  connect(StdNoEquidistantReceivers, &QCheckBox::clicked, this, [this](bool on) {
    StdLoadNonEquidistantReceivers->setEnabled(on);
    StdNonEquidistantReceiverRichEdit->setEnabled(on);
    StdGeometryBoxClick();
  });
  connect(StdMeandering, &QCheckBox::clicked, this, [](bool on) { CmpPanel.Std.Meandering = on; });
  connect(StdLoadNonEquidistantReceivers, &QToolButton::clicked, this,
          [this] { StdLoadNonEquidistantReceiversClick(); });
  connect(SaveStdGeometry, &QToolButton::clicked, this, [this] { SaveStdGeometryClick(); });
  connect(LoadStandardGeometry, &QToolButton::clicked, this, [this] { LoadStandardGeometryClick(); });
  // The trace and record edits fill each other. textEdited is emitted for typing but not for
  // setText, so a number written by one handler does not start the opposite one; textChanged would
  // do so.
  connect(StdFirstTraceEdit, &QLineEdit::textEdited, this, [this] { StdTraceEditChange(true); });
  connect(StdLastTraceEdit, &QLineEdit::textEdited, this, [this] { StdTraceEditChange(false); });
  connect(StdFirstRecordEdit, &QLineEdit::textEdited, this, [this] { StdRecordEditChange(true); });
  connect(StdLastRecordEdit, &QLineEdit::textEdited, this, [this] { StdRecordEditChange(false); });
}

// Computes the places in window coordinates from the present place and size of box 1, so it has to
// run again before the overlays are shown after a change of the layout. With a box 1000 wide and a
// geometry box that wants 300, the table gets 700 and the coverage display covers the table's last
// 110 pixels.
void TDataAnalysis::PlaceCmpOverlays() {
  // The table over the left part of box 1, the standard-geometry box at
  // its right, the ensemble list at its top-left corner.
  QWidget* box = Images[1];
  const QPoint origin = box->mapTo(this, QPoint(0, 0));
  // The lower bounds keep the overlays usable while box 1 is very small. A box 150 wide counts as
  // 200, and the geometry box then gets at most 100 of it.
  const int boxWidth = std::max(box->width(), 200);
  const int boxHeight = std::max(box->height(), 120);
  const int side = std::min(StandardGeometryBox->sizeHint().width(), boxWidth / 2);
  StandardGeometryBox->setGeometry(origin.x() + boxWidth - side, origin.y(), side,
                                   std::min(StandardGeometryBox->sizeHint().height(), boxHeight));
  EditStringGrid1->setGeometry(origin.x(), origin.y(), boxWidth - side, boxHeight);
  CMPCoverage->setGeometry(origin.x() + boxWidth - side - 110, origin.y(), 110, std::min(boxHeight, 150));
  CMPVelocityEnsembleListGroupBox->move(origin);
}

// Refills the edit grid from CmpGeometry for the kind of table chosen by the radio buttons.
// CmpGeometryTableRows delivers text rows, of which row 0 holds the column titles and the rest the
// data. Callers must have brought CmpGeometry up to date before, since nothing is read from the
// data file here.
void TDataAnalysis::CMPResetCompleteStringGrid() {
  // checkedId is -1 when no button is checked; that case is shown as kind 0.
  const int show = std::max(ShowCMPGeometry->checkedId(), 0);
  const std::vector<std::vector<std::string>> rows = CmpGeometryTableRows(show, CmpGeometry);
  // The title row is not counted, and an empty result gives 0 instead of -1.
  const int count = rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
  TProcessingStatusChannel& status = ProcessingStatus;
  const bool withStatus = count > kTableStatusRows;
  if (withStatus) {
    status.Memo1.Clear();
    for (const char* line : {"creating table", "please wait", "", ""})
      status.Memo1.Add(line);
    status.StatusMemoLine = 4;
    status.ProgressBar1.SetMax(count);
    // The bar runs up to the number of rows and is moved once per 100 rows, so one step has to be
    // worth 100. With 1250 rows it makes 12 steps and ends at 1200.
    status.ProgressBar1.SetStep(100);
    status.CancelRequested = false;
    status.Show();
  }
  QTableWidget* grid = EditStringGrid1;
  // clear() removes the cells and the header texts but keeps the numbers of rows and columns;
  // these are set anew below.
  grid->clear();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid->setShowGrid(true);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setDefaultSectionSize(48);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->setColumnCount(rows.empty() ? 0 : static_cast<int>(rows.front().size()));
  // Starting from two rows cuts off the rows of an earlier, longer table. The loop adds further
  // rows as they are filled, so a cancelled fill has no long empty tail.
  grid->setRowCount(2);
  if (!rows.empty()) {
    QStringList titles;
    for (const std::string& t : rows.front())
      titles << AnsiToQString(t);
    grid->setHorizontalHeaderLabels(titles);
  }
  // Used just for the text of the counter line, not as a limit of the loop.
  const std::string total = std::to_string(CmpSorting.SortNumberCount > 0 ? CmpSorting.SortNumberCount
                                                                          : CmpGeometry.Count());
  for (int r = 1; r <= count; ++r) {
    // Data row r goes to grid row r - 1. At r = 3 the grid still has two rows and grows to three;
    // rows 1 and 2 fit without growing.
    if (r - 1 >= grid->rowCount()) grid->setRowCount(r);
    // The grid takes ownership of the items, and the next clear() deletes them.
    for (std::size_t c = 0; c < rows[static_cast<std::size_t>(r)].size(); ++c)
      grid->setItem(r - 1, static_cast<int>(c), new QTableWidgetItem(AnsiToQString(rows[static_cast<std::size_t>(r)][c])));
    // Handling the messages here is what lets a click on cancel arrive while the loop runs. Doing
    // it once per 100 rows keeps the cost low.
    if (withStatus && r % 100 == 0) {
      status.WriteCounterLine("loading cell no: " + std::to_string(r) + " of " + total + " ensembles");
      status.ProgressBar1.StepIt();
      status.ProcessMessages();
      // The rows filled so far stay in the table: a cancel noticed at row 300 leaves 300 of them.
      if (status.CancelRequested) break;
    }
  }
  if (withStatus) status.Close();
  // The status channel is shared, so a cancel meant for this table must not stay set for the next
  // job.
  status.CancelRequested = false;
  PlaceCmpOverlays();
  grid->show();
  // The order matters: the table is raised first, then the geometry box and the coverage display,
  // because the latter lies over the table's right end and would otherwise be hidden.
  grid->raise();
  StandardGeometryBox->raise();
  CMPCoverage->raise();
}

// Takes the edits into CmpPanel.Std, lays that standard geometry on the line and shows the result.
// Texts that cannot be converted end it before the geometry is touched. GeometryChanged is set
// just after success; the trace headers are written later by "save geometry".
void TDataAnalysis::ApplyStdGeometryClick() {
  if (!CMPConvertTextToInput()) return;
  LoadFileHeaderOfSlot(1);
  if (!ApplyLineGeometry(CmpPanel.Std, CmpGeometry)) {
    CMPEnableOrDisableOptions();
    return;
  }
  CMPEnableOrDisableOptions();
  // The sort numbers and the index follow from the coordinates, so they are made after the
  // geometry is applied and before the table is filled from CmpGeometry.
  CreateCmpSortNumbersAndIndex(CmpGeometry, false);
  CMPResetCompleteStringGrid();
  CmpGeometry.GeometryChanged = true;
}

void TDataAnalysis::StdGeometryBoxClick() {
  const bool equidistant = !StdNoEquidistantReceivers->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{StdLeftRecEdit, StdLeftRecLabel, StdRightRecEdit,
                                                    StdRightRecLabel, StdFirstRecEdit, StdFirstRecLabel,
                                                    StdLastRecEdit, StdLastRecLabel})
    w->setEnabled(equidistant);
  const bool moving = StdGeometryBox->checkedId() == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{StdLeftRecEdit, StdLeftRecLabel, StdRightRecEdit,
                                                    StdRightRecLabel})
    w->setEnabled(moving);
  // The rest of the panel works with CmpPanel.Std and not with the buttons, so both choices are
  // copied there on each call.
  CmpPanel.Std.GeometryMode = StdGeometryBox->checkedId();
  CmpPanel.Std.NonEquidistant = !equidistant;
}

// Writes the geometry to the index file and into the trace headers, then reads it back, so that
// the arrays and the table show what was really stored. The line is put back into its unsorted
// state first. The index file is written before the headers and remains even if writing these
// fails.
void TDataAnalysis::SaveGeometryClick() {
  RestoreUnsortedLine();
  LoadFileHeaderOfSlot(1);
  TCmpGeometry& g = CmpGeometry;
  WriteCmpIndexFile(CmpIndexFileNameOf(g.DataFile), g);
  const bool saved = SaveGeometryToTraceHeaders(g, true);
  // Loaded again before the result is tested, so this happens after a failed save as well.
  LoadFileHeaderOfSlot(1);
  if (!saved) return;
  ReadGeometryAndNumber(true);
  CMPResetCompleteStringGrid();
}

// Replaces the geometry in memory by that of the trace headers, after a question because changes
// not yet saved are lost. Any answer but yes leaves everything as it is.
void TDataAnalysis::ReloadGeometryClick() {
  if (platform::MessageDlg("you want to load the geometry from the traceheaders - okay?",
                           platform::TMsgDlgType::Information, platform::mbYesNo) != platform::mrYes)
    return;
  RestoreUnsortedLine();
  LoadFileHeaderOfSlot(1);
  ReadGeometryAndNumber(true);
  // setChecked does not emit idClicked, so the handler is called by hand to update the edits and
  // CmpPanel.Std.
  StdGeometryBox->button(0)->setChecked(true);
  StdGeometryBoxClick();
  CMPResetCompleteStringGrid();
  CMPEnableOrDisableOptions();
}

void TDataAnalysis::ReadGeometryFromAsciiFileClick() {
  std::vector<std::string> files;
  // Nothing has been changed up to here, so cancelling the dialog leaves even a sorted line
  // untouched.
  if (!RunOpenFileDialog(AsciiFolder(), "shot geometry files (*.DST)|*.DST", false, files)) return;
  RestoreUnsortedLine();
  LoadFileHeaderOfSlot(1);
  // The name is copied because it comes from the shared Header, which is loaded again after the
  // import.
  const std::string line = Header.DataFileNames[1];
  bool failed = false;
  ImportGeometryFile(failed, line, files.front(), false);
  // Loaded before the test for failure, so it also runs when the import was broken off.
  LoadFileHeaderOfSlot(1);
  if (failed) return;
  CMPEnableOrDisableOptions();
  // The table and the numbers show the geometry just imported: the arrays
  // come from the trace headers it was written into.
  ReadGeometryAndNumber(false);
  CMPResetCompleteStringGrid();
  CmpGeometry.GeometryChanged = true;
}

void TDataAnalysis::SaveOnAsciiFileClick() {
  // The name is kept in a member, so an old one is cleared before the dialog opens. Afterwards
  // both an okay and a name that is not empty are needed to go on.
  CmpSaveDialogFileName.clear();
  const int result = platform::Dialogs::RunModal("SaveDialog1", [this] {
    QFileDialog dialog(this, QString(), platform::PathToQString(AsciiFolder()));
    dialog.setNameFilters(platform::FileDialogNameFilters("shot geometry files (*.DST)|*.DST"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    CmpSaveDialogFileName = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk || CmpSaveDialogFileName.empty()) return;
  // Done after the dialog has been accepted, so that a cancelled save does not undo the sorting.
  RestoreUnsortedLine();
  LoadFileHeaderOfSlot(1);
  SaveGeometryAsciiFile(CmpSaveDialogFileName, CmpGeometry);
}

void TDataAnalysis::SaveStdGeometryClick() {
  // CmpPanel.Std gets the edits' present texts here; without this step the file would hold the
  // values of the last conversion. If a text cannot be converted, no file is written.
  if (!CMPConvertTextToInput()) return;
  SaveStandardGeometryFile(CmpPanel.Std);
}

void TDataAnalysis::LoadStandardGeometryClick() {
  std::vector<std::string> files;
  if (!RunOpenFileDialog(AsciiFolder(), "standard geometry files (*.STD)|*.STD", false, files)) return;
  // The file is read into a copy, so a failed load leaves the present settings untouched.
  TStandardGeometrySettings s = CmpPanel.Std;
  if (!LoadStandardGeometryFile(s, files.front())) return;
  CmpPanel.Std = s;
  // button() returns null for an id that no button has, and the earlier choice then stays checked.
  // For the geometry mode, StdGeometryBoxClick below writes the id of the checked button back, so
  // buttons and settings agree.
  if (QAbstractButton* b = StdGeometryBox->button(s.GeometryMode)) b->setChecked(true);
  if (QAbstractButton* b = StdXOrYLineDirection->button(s.LineDirection)) b->setChecked(true);
  StdNoEquidistantReceivers->setChecked(s.NonEquidistant);
  StdMeandering->setChecked(s.Meandering);
  StdGeometryBoxClick();
  CMPEnableOrDisableOptions();
}

// Stores the line direction and adapts the shot increment edit, which with GPS positions takes the
// smooth range instead. Caption and hint are first set back to normal, so leaving the GPS choice
// restores them. The warning for directions 1 to 3 does not refuse them.
void TDataAnalysis::StdXOrYLineDirectionClick() {
  const int direction = StdXOrYLineDirection->checkedId();
  Label10->setText("shot increment");
  StdShotIncEdit->setToolTip("enter the increment between succesive shots");
  if (direction >= 1 && direction <= 3)
    platform::ShowWarning("do not use any other direction than x-direction for reflection data");
  if (direction == 4) {
    Label10->setText("offset smooth");
    StdShotIncEdit->setToolTip(
        "enter the smooth range for defining the profile direction from the original GPS-data");
  }
  CmpPanel.Std.LineDirection = std::max(direction, 0);
}

// Writes the record number of the typed trace into the matching record edit. Traces count from 1
// and the array from 0, so trace 25 reads element 24.
void TDataAnalysis::StdTraceEditChange(bool first) {
  std::int32_t t = 0;
  try {
    TextToInteger(QStringToAnsi((first ? StdFirstTraceEdit : StdLastTraceEdit)->text()), t);
  } catch (const EConvertError&) {
    // An empty or half-typed number is normal while typing, so it is passed over without a message
    // and the record edit keeps its text.
    return;
  }
  const TCmpGeometry& g = CmpGeometry;
  // The trace has to lie within the line and also within the array, which can be shorter than the
  // header's trace count, for instance while no geometry has been read.
  if (t < 1 || t > Header.TraceCount || t > static_cast<std::int32_t>(g.TraceHeaderIntegers.size())) return;
  // While this is off, StdRecordEditChange returns at once, so the record written here cannot
  // replace the trace the user is typing.
  CmpPanel.StdRecordSyncEnabled = false;
  QLineEdit* record = first ? StdFirstRecordEdit : StdLastRecordEdit;
  record->setText(QString::number(g.TraceHeaderIntegers[static_cast<std::size_t>(t - 1)]));
  CmpPanel.StdRecordSyncEnabled = true;
}

// Finds the trace for a typed record. A record usually has several traces, so the first-record
// edit takes its first trace and the last-record edit its last. With the records 1, 1, 2, 2, 3,
// record 2 gives trace 3 as the first and trace 4 as the last.
void TDataAnalysis::StdRecordEditChange(bool first) {
  if (!CmpPanel.StdRecordSyncEnabled) return;
  std::int32_t r = 0;
  try {
    TextToInteger(QStringToAnsi((first ? StdFirstRecordEdit : StdLastRecordEdit)->text()), r);
  } catch (const EConvertError&) {
    return;
  }
  const std::vector<std::int32_t>& records = CmpGeometry.TraceHeaderIntegers;
  // The search covers the traces known to both the header and the array; a negative trace count
  // becomes 0 before the unsigned cast, which would otherwise make it huge.
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(records.size(), static_cast<std::size_t>(std::max(Header.TraceCount, 0))));
  std::int32_t found = 0;
  if (first) {
    // Trace numbers start at 1, so 0 can stand for "not found" and also ends the loop at the first
    // hit.
    for (std::int32_t i = 1; i <= n && found == 0; ++i)
      if (records[static_cast<std::size_t>(i - 1)] == r) found = i;
  } else {
    for (std::int32_t i = n; i >= 1 && found == 0; --i)
      if (records[static_cast<std::size_t>(i - 1)] == r) found = i;
  }
  // An unknown record, such as one typed just in part, leaves the trace edit unchanged.
  if (found == 0) return;
  (first ? StdFirstTraceEdit : StdLastTraceEdit)->setText(QString::number(found));
}

// Chooses the whole line. setText does not emit textEdited, so the handler is called by hand after
// each edit to fill in the record belonging to it.
void TDataAnalysis::GetAllRecordsClick() {
  StdFirstTraceEdit->setText("1");
  StdTraceEditChange(true);
  StdLastTraceEdit->setText(QString::number(Header.TraceCount));
  StdTraceEditChange(false);
}

// Reads the receiver distances for the number of channels in the panel, so the edits are converted
// first. With no channels the file dialog is left out.
void TDataAnalysis::StdLoadNonEquidistantReceiversClick() {
  if (!CMPConvertTextToInput()) return;
  const std::int32_t channels = CmpPanel.Std.Channels;
  std::vector<std::string> files;
  if (channels > 0 && !RunOpenFileDialog(AsciiFolder(), "receiver configuration(*.txt)|*.txt", false, files))
    return;
  std::vector<std::string> listing;
  // The file list is still empty when the dialog was left out, so front() may be called just for a
  // positive channel count. If loading fails, the listing shown before stays.
  if (!LoadNonEquidistantReceivers(channels > 0 ? files.front() : std::string(), channels, kTraceWorkBufferSize,
                                   LineGeometry.NonEquidistantReceiverOffsets, listing))
    return;
  StdNonEquidistantReceiverRichEdit->clear();
  for (const std::string& l : listing)
    StdNonEquidistantReceiverRichEdit->appendPlainText(AnsiToQString(l));
}
