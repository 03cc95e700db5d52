// The comment and distance markers of the 2D window: Analysis > "&edit
// comment markers" opens the marker panel and shows the marker table in
// the grid over box 1; the panel loads, creates, moves, sorts, resets and
// saves the markers, a press in box 1 sets or removes one.
#include "analysis2d/AdaptationMode.h"
#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/MarkerTable.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/SlotLoading.h"
#include "base/NumberText.h"
#include "datafile/ProjectTree.h"
#include "datafile/SlotHeader.h"
#include "exchange/ImportReport.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "platform/widgets/WrappingRowLayout.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

// The panel is the button's parent and deletes it; the row only places it. The object name is set
// apart from the caption, so a caption can change without breaking a lookup by name.
QToolButton* MarkerButton(QWidget* panel, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(caption);
  row->addWidget(b);
  return b;
}

// The handler keeps a reference to the flag, not a copy, so the flag has to outlive the panel. The
// callers pass fields of MarkerTable. The connection comes after the box is built, and toggled
// fires on a change alone, so building the panel does not write to the flag.
QCheckBox* MarkerCheck(QWidget* panel, QBoxLayout* row, const char* name, const char* caption, bool& flag) {
  auto* b = new QCheckBox(caption, panel);
  b->setObjectName(name);
  row->addWidget(b);
  QObject::connect(b, &QCheckBox::toggled, panel, [&flag](bool on) { flag = on; });
  return b;
}

// The project directory is read at each call, so a dialog opened after a change of project starts
// in the new project's folder.
std::string AsciiFolder() { return ProjectSubdirectory(Settings.ProjectDirectory, "ASCII") + "/"; }

} // namespace

// Analysis1, Panel1 and EditStringGrid1 have to exist before this runs: the menu item goes into
// the first, the panel is placed behind the second and the grid's signals are connected here.
void TDataAnalysis::BuildMarkerCommands() {
  editcommentmarker1 = AddAction(Analysis1, "editcommentmarker1", "&edit comment markers");
  editcommentmarker1->setCheckable(true);
  CommentMarkerPanel = new QWidget(this);
  CommentMarkerPanel->setObjectName("CommentMarkerPanel");
  // ShowMarkerPanel passes this height on to the box layout, so it is fixed and does not depend on
  // the contents. Of the 64 pixels, 4 go to the margins and 2 to the spacing, which leaves 58, or
  // 29 for each of the two rows.
  CommentMarkerPanel->setFixedHeight(64);
  auto* rows = new QVBoxLayout(CommentMarkerPanel);
  rows->setContentsMargins(2, 2, 2, 2);
  rows->setSpacing(2);
  auto* row = new platform::TWrappingRowLayout;
  auto* second = new platform::TWrappingRowLayout;
  rows->addLayout(row);
  rows->addLayout(second);
  QWidget* p = CommentMarkerPanel;
  CloseMarkers = MarkerButton(p, row, "CloseMarkers", "close");
  // Radio buttons exclude each other within one parent widget. Giving "set" and "remove" a widget
  // of their own keeps them a pair, and the wrapping row places them as one piece.
  auto* actions = new QWidget(p);
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  const auto radio = [&](const char* name, const char* caption, TPickEditAction a) {
    auto* b = new QRadioButton(caption, actions);
    b->setObjectName(name);
    actionRow->addWidget(b);
    // A switch from one button to the other fires toggled twice, once for the button going off.
    // The test for on keeps that one from writing its own action over the new choice.
    connect(b, &QRadioButton::toggled, this, [a](bool on) {
      if (on) PickGestures.Action = a;
    });
    return b;
  };
  MarkerSetButton = radio("MarkerSetButton", "set", TPickEditAction::Set);
  MarkerRemoveButton = radio("MarkerRemoveButton", "remove", TPickEditAction::Remove);
  row->addWidget(actions);
  LoadCommentMarkers = MarkerButton(p, row, "LoadCommentMarkers", "load comm.marker");
  LoadDistanceMarkers = MarkerButton(p, row, "LoadDistanceMarkers", "load dist. marker");
  CreateCommentMarkersRadioBox = new QComboBox(p);
  CreateCommentMarkersRadioBox->setObjectName("CreateCommentMarkersRadioBox");
  // These captions are also the keys that CreateMarkersKindChosen and CreateMarkersClick compare
  // with. A caption changed here but not there falls through to the last branch of each, which for
  // creating means the ASCII distance file.
  CreateCommentMarkersRadioBox->addItems(
      {"equidistant", "ASCII dist.", "ASCII XY", "cur. picks", "filenames", "start/end"});
  row->addWidget(CreateCommentMarkersRadioBox);
  CreateCommentMarkers = MarkerButton(p, row, "CreateCommentMarkers", "create");
  CreateCommentMarkersKeepExisting =
      MarkerCheck(p, row, "CreateCommentMarkersKeepExisting", "keep exist.", MarkerTable.KeepExisting);
  CreateCommentMarkersLabel = new QLabel("increm.:", p);
  CreateCommentMarkersLabel->setObjectName("CreateCommentMarkersLabel");
  row->addWidget(CreateCommentMarkersLabel);
  CreateCommentMarkersEdit = new QLineEdit(p);
  CreateCommentMarkersEdit->setObjectName("CreateCommentMarkersEdit");
  CreateCommentMarkersEdit->setFixedWidth(60);
  row->addWidget(CreateCommentMarkersEdit);
  MoveCommentMarkers = MarkerButton(p, row, "MoveCommentMarkers", "move");
  row->addStretch(1);
  // From here on the same variable stands for the lower row, so the controls that follow land in
  // the second line of the panel.
  row = second;
  SortMarkersButton = MarkerButton(p, row, "SortMarkers", "sort table");
  ResetMarkersString = new QLineEdit(p);
  ResetMarkersString->setObjectName("ResetMarkersString");
  ResetMarkersString->setFixedWidth(80);
  row->addWidget(ResetMarkersString);
  ResetMarkersButton = MarkerButton(p, row, "ResetMarkers", "reset");
  UpdateMarkers = MarkerButton(p, row, "UpdateMarkers", "update profile");
  SaveMarkerTableButton = MarkerButton(p, row, "SaveMarkerTable", "save table");
  SetCCComment = MarkerButton(p, row, "SetCCComment", "set CC comment");
  SetCCComment->setToolTip("comment markers without a comment get the construction-change text");
  UpdateAllMarkers =
      MarkerCheck(p, row, "UpdateAllMarkers", "replace all exist.", MarkerTable.ReplaceAllExisting);
  SaveMarkersOn2ProfilebasedOnDistancies = MarkerCheck(p, row, "SaveMarkersOn2ProfilebasedOnDistancies",
                                                       "distance based", MarkerTable.DistanceBased);
  SaveMarkers = MarkerButton(p, row, "SaveMarkers", "save");
  SaveMarkersOn2Profile = MarkerButton(p, row, "SaveMarkersOn2Profile", "save 2.lines");
  row->addStretch(1);
  CommentMarkerPanel->hide();
  // The panel goes directly below Panel1. If Panel1 were not in this layout, indexOf would give -1
  // and the panel would land at index 0, at the top.
  if (auto* box = qobject_cast<QBoxLayout*>(layout()))
    box->insertWidget(box->indexOf(Panel1) + 1, CommentMarkerPanel);

  // The code starts at 1, so 1 is the answer when the lookup leaves it as it is. The lookup works
  // on a copy of the comment, which keeps the caller's text unchanged.
  MarkerTableHooks.CommentCode = [](const std::string& comment) {
    std::string text = comment;
    std::int32_t code = 1;
    LookupMarkerCommentCode(text, code, "");
    return code;
  };
  // The marker code can refresh the grid through this hook without knowing the window. The hook
  // holds the window's pointer, so it may be called only while the window lives.
  MarkerTableHooks.ShowRows = [this] { ShowMarkerRows(); };
  // Connected after the items were added, since adding the first item already changes the index
  // from -1 to 0. The label was built with "increm.:", which fits that first kind, so no call is
  // needed at the start.
  connect(CreateCommentMarkersRadioBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { CreateMarkersKindChosen(index); });
  connect(SaveMarkersOn2Profile, &QToolButton::clicked, this, [this] { SaveMarkersOnOtherProfiles(); });
  connect(EditStringGrid1, &QTableWidget::cellPressed, this,
          [this](int row, int column) { MarkerGridPressed(row, column); });
  // Typed text counts as an unsaved change while the panel is open. ShowMarkerRows blocks the
  // grid's signals while it fills the cells, so a redraw alone does not set the flag.
  connect(EditStringGrid1, &QTableWidget::cellChanged, this, [](int, int) {
    if (MarkerTable.PanelOpen) MarkerTable.CommentMarkersChanged = true;
  });
  // The signal is triggered, not toggled: ShowMarkerPanel itself calls setChecked on this item,
  // and with toggled that would call it again from within.
  connect(editcommentmarker1, &QAction::triggered, this, [this](bool on) { ShowMarkerPanel(on); });
  connect(CloseMarkers, &QToolButton::clicked, this, [this] { ShowMarkerPanel(false); });
  // The header of slot 1 is read before the markers, and the grid is filled last. The buttons
  // below capture this helper by value because it is gone when the function returns.
  const auto load = [this](TMarkerLoad which) {
    LoadFileHeaderOfSlot(1);
    LoadMarkers(Header.DataFileNames[1], which);
    ShowMarkerRows();
  };
  connect(LoadCommentMarkers, &QToolButton::clicked, this, [load] { load(TMarkerLoad::Comments); });
  connect(LoadDistanceMarkers, &QToolButton::clicked, this, [load] { load(TMarkerLoad::Distances); });
  connect(CreateCommentMarkers, &QToolButton::clicked, this, [this] { CreateMarkersClick(); });
  connect(SetCCComment, &QToolButton::clicked, this, [this] {
    // Text typed in the grid reaches the table only through this call. Without it a freshly typed
    // comment would still count as missing, and the redraw would wipe it from the grid.
    TakeMarkerComments();
    if (SetConstructionChangeComments()) ShowMarkerRows();
  });
  // The text is parsed before the batch flag is looked at, so a bad increment such as "abc" stops
  // the batch move as well as the move of the shown table, and nothing is shifted.
  connect(MoveCommentMarkers, &QToolButton::clicked, this, [this] {
    float increment = 0;
    try {
      TextToSingle(QStringToAnsi(CreateCommentMarkersEdit->text()), increment);
    } catch (const EConvertError&) {
      platform::ShowError("\"" + QStringToAnsi(CreateCommentMarkersEdit->text()) + "\" is no increment");
      return;
    }
    if (MarkerTable.Batch) {
      BatchMoveMarkers(increment);
      return;
    }
    ShiftMarkers(increment);
    ShowMarkerRows();
  });
  connect(SortMarkersButton, &QToolButton::clicked, this, [this] {
    SortMarkers();
    ShowMarkerRows();
  });
  // An empty text stands for all comment markers, and the question is worded to match. The same
  // text that the user confirms is handed to ResetMarkers. Any answer other than yes, including a
  // closed dialog, leaves the table alone.
  connect(ResetMarkersButton, &QToolButton::clicked, this, [this] {
    const std::string filter = QStringToAnsi(ResetMarkersString->text());
    const std::string question = filter.empty()
                                     ? "you want to reset all comment markers ?"
                                     : "you want to reset all comment markers with text " + filter + "?";
    if (platform::MessageDlg(question, platform::TMsgDlgType::Confirmation, platform::mbYesNo) !=
        platform::mrYes)
      return;
    ResetMarkers(filter);
    ShowMarkerRows();
  });
  connect(UpdateMarkers, &QToolButton::clicked, this, [] { DrawMarkerBoxes(); });
  connect(SaveMarkerTableButton, &QToolButton::clicked, this, [this] {
    TakeMarkerComments();
    auto& d = AdaptationMode.SaveDialog1;
    d.InitialDir = AsciiFolder();
    d.Filter = "comment marker table (*.tab)|*.tab";
    d.DefaultExt = "TAB";
    // The name is cleared first so that a name from an earlier save cannot pass the test below.
    // With no save dialog hooked in, the result counts as cancel and no table is written.
    d.FileName.clear();
    const int result = platform::Dialogs::RunModal("SaveDialog1", [] {
      return AdaptationModeHooks.ExecuteSaveDialog ? AdaptationModeHooks.ExecuteSaveDialog()
                                                   : static_cast<int>(platform::mrCancel);
    });
    if (result == platform::mrOk && !d.FileName.empty()) SaveMarkerTable(d.FileName);
  });
  connect(SaveMarkers, &QToolButton::clicked, this, [this] {
    TakeMarkerComments();
    // Slot 1 holds the primary file. An empty name means no profile is loaded, and the handler
    // ends before asking or writing.
    const std::string file = Header.DataFileNames[1];
    if (file.empty()) return;
    if (platform::MessageDlg("save comment markers for file " + file + "?", platform::TMsgDlgType::Warning,
                             platform::mbYesNo) != platform::mrYes)
      return;
    LoadFileHeaderOfSlot(1);
    WriteMarkersIntoProfile(file);
  });
  BuildMarkerBatchCommands();
}

// Opens or closes the panel. Closing settles unsaved edits first, opening discards the table and
// reads the primary file's comment markers again. The steps between, for flags, visibility and
// heights, are shared by both ways.
void TDataAnalysis::ShowMarkerPanel(bool open) {
  if (!open && MarkerTable.CommentMarkersChanged) {
    TakeMarkerComments();
    if (platform::MessageDlg("comment markers have been change but not saved - save comment markers?",
                             platform::TMsgDlgType::Warning, platform::mbYesNo) == platform::mrYes) {
      LoadFileHeaderOfSlot(1);
      WriteMarkersIntoProfile(Header.DataFileNames[1]);
    }
    // Cleared after either answer: a "no" gives the edits up, and the next opening reloads the
    // table from the file anyway.
    MarkerTable.CommentMarkersChanged = false;
  }
  // An active adaptation is switched off before the marker panel takes its place, so the two modes
  // do not run side by side.
  if (open && Adaptation.AdaptationActive) SpeedVelAdaptationClick(false);
  MarkerTable.PanelOpen = open;
  editcommentmarker1->setChecked(open);
  CommentMarkerPanel->setVisible(open);
  // The order matters: the panel's height, 64 when open and 0 when closed, is stored before the
  // tool panels' height is fetched, and the resize comes last so that it works with the new
  // values. A window not yet shown skips the resize.
  BoxLayout.ModePanelsHeight = open ? CommentMarkerPanel->height() : 0;
  GetToolPanelsHeight(DataAnalysisState.ToolPanelsHeight);
  DataAnalysisState.LastPlotAreaHeight = 0;
  if (isVisible()) FormResize(TResizeSender::Window);
  if (!open) {
    EditStringGrid1->hide();
    return;
  }
  (PickGestures.Action == TPickEditAction::Remove ? MarkerRemoveButton : MarkerSetButton)->setChecked(true);
  // Starting from an empty table keeps markers of an earlier opening from mixing with those of the
  // file. With no primary file the grid then shows its one blank row.
  ClearMarkerTable();
  if (!Header.DataFileNames[1].empty()) {
    LoadFileHeaderOfSlot(1);
    LoadMarkers(Header.DataFileNames[1], TMarkerLoad::Comments);
  }
  ShowMarkerRows();
}

// An ASCII file names its own distances; the other kinds read the edit.
void TDataAnalysis::CreateMarkersKindChosen(int index) {
  const QString kind = CreateCommentMarkersRadioBox->itemText(index);
  const bool ascii = kind == "ASCII dist." || kind == "ASCII XY";
  CreateCommentMarkersEdit->setEnabled(!ascii);
  CreateCommentMarkersLabel->setEnabled(!ascii);
  if (ascii) return;
  // The edit means something else for each kind, so the old entry must go: an increment of 5 left
  // standing would otherwise be taken as start number 5 for the current picks. The ASCII kinds
  // return above and keep the text, merely disabled.
  CreateCommentMarkersEdit->clear();
  if (kind == "equidistant") {
    CreateCommentMarkersLabel->setText("increm.:");
  } else if (kind == "filenames") {
    CreateCommentMarkersLabel->setText("comment:");
    CreateCommentMarkersEdit->setText("camera_");
  } else {
    CreateCommentMarkersLabel->setText("start no.:");
  }
}

// Each kind collects its input first and reads the header of slot 1 after that, so a cancelled
// dialog or a bad number returns with header and table as they were. In batch mode the whole click
// is handed on instead.
void TDataAnalysis::CreateMarkersClick() {
  if (MarkerTable.Batch) {
    BatchCreateMarkers();
    return;
  }
  const QString kind = CreateCommentMarkersRadioBox->currentText();
  const std::string edit = QStringToAnsi(CreateCommentMarkersEdit->text());
  const std::string primary = Header.DataFileNames[1];
  std::vector<std::string> files;
  bool created = false;
  if (kind == "start/end") {
    LoadFileHeaderOfSlot(1);
    CreateStartEndMarkers(Header.TraceCount);
    created = true;
  } else if (kind == "equidistant") {
    float increment = 0;
    if (!ReadEquidistantMarkerIncrement(edit, increment)) return;
    LoadFileHeaderOfSlot(1);
    created = CreateEquidistantMarkers(primary, increment);
  } else if (kind == "cur. picks") {
    // An empty edit is allowed and starts at 0. Text that is no integer is reported and ends the
    // click before any marker is made.
    std::int32_t start = 0;
    if (!edit.empty()) {
      try {
        TextToInteger(edit, start);
      } catch (const EConvertError&) {
        platform::ShowError("\"" + edit + "\" is no start number");
        return;
      }
    }
    LoadFileHeaderOfSlot(1);
    CreateMarkersFromPicks(start);
    created = true;
  } else if (kind == "filenames") {
    if (!RunOpenFileDialog(Settings.ProjectDirectory, "", true, files, 1)) return;
    LoadFileHeaderOfSlot(1);
    created = CreateMarkersFromFileNames(files);
  } else if (kind == "ASCII XY") {
    if (!RunOpenFileDialog(AsciiFolder(),
                           "comment markers XY-coord. files (*.*)|*.*|comment markers Hypack files (*.*)|*.*",
                           false, files, 1))
      return;
    LoadFileHeaderOfSlot(1);
    // Both filter entries show all files, so the extension says nothing about the format. The
    // entry chosen in the dialog decides: the index counts from 1, and 2 is the second entry.
    const auto type =
        DataAnalysisState.OpenFileDialog1.FilterIndex == 2 ? TMarkerPointFile::Hypack : TMarkerPointFile::XY;
    created = CreateMarkersFromXYFile(files.front(), type, primary);
  } else {
    if (!RunOpenFileDialog(AsciiFolder(), "comment markers distance files (*.*)|*.*", false, files, 1))
      return;
    LoadFileHeaderOfSlot(1);
    created = CreateMarkersFromAsciiFile(files.front());
  }
  // A creation that failed leaves the changed flag and the grid untouched.
  if (!created) return;
  MarkerTable.CommentMarkersChanged = true;
  ShowMarkerRows();
  if (kind == "equidistant" || kind == "cur. picks" || kind == "filenames" || kind == "start/end")
    CheckDuplicateMarkers();
}

// The table into the trace headers of other profiles: each chosen file is
// the primary file for its own save, the primary file comes back after.
void TDataAnalysis::SaveMarkersOnOtherProfiles() {
  TakeMarkerComments();
  std::vector<std::string> files;
  if (!RunOpenFileDialog(Settings.ProjectDirectory, "data(*.??t)|*.??t", true, files, 1)) return;
  if (platform::MessageDlg("save comment markers for all selected files?", platform::TMsgDlgType::Warning,
                           platform::mbYesNo) != platform::mrYes)
    return;
  const std::string primary = Header.DataFileNames[1];
  // Kept because the loop writes other profiles. Their saves do not store the edits in the primary
  // file, so the flag is put back at the end unless the primary was among the chosen files and all
  // writes succeeded.
  const bool changed = MarkerTable.CommentMarkersChanged;
  bool allSaved = true;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  for (const std::string& f : files) {
    Header.DataFileNames[1] = f;
    LoadFileHeaderOfSlot(1);
    // The write stands left of the && so that it runs for each file even after a failure. If the
    // first of three files fails, the other two are still written and allSaved stays false.
    allSaved = WriteMarkersIntoProfile(f) && allSaved;
  }
  QGuiApplication::restoreOverrideCursor();
  Header.DataFileNames[1] = primary;
  if (!primary.empty()) LoadFileHeaderOfSlot(1);
  // The primary profile itself still lacks the edits when it was not chosen.
  if (std::find(files.begin(), files.end(), primary) == files.end() || !allSaved)
    MarkerTable.CommentMarkersChanged = changed;
}

void TDataAnalysis::TakeMarkerComments() {
  // Table rows count from 1, grid rows from 0: marker 3 takes its text from grid row 2, column 3.
  // Both row counts bound the loop because the grid may hold fewer rows than the table. A cell
  // without an item leaves the stored comment as it is.
  for (int r = 1; r <= MarkerRowCount() && r <= EditStringGrid1->rowCount(); ++r)
    if (MarkerKind(r) > 0)
      if (QTableWidgetItem* item = EditStringGrid1->item(r - 1, 3))
        MarkerTable.Comments[static_cast<std::size_t>(r)] = QStringToAnsi(item->text());
}

// Rebuilds the whole grid from the marker table, so comments typed but not yet fetched with
// TakeMarkerComments are lost here.
void TDataAnalysis::ShowMarkerRows() {
  QTableWidget* grid = EditStringGrid1;
  // Filling the cells would otherwise fire cellChanged and mark the table as changed. The block
  // lasts until the function returns.
  const QSignalBlocker quiet(grid);
  grid->clear();
  grid->setColumnCount(4);
  // With no markers one blank row stays visible. TakeMarkerComments and MarkerGridPressed check
  // against MarkerRowCount, so that row is not taken for a marker.
  grid->setRowCount(std::max(1, MarkerRowCount()));
  QStringList titles;
  for (const std::string& t : MarkerRowTexts(0))
    titles << AnsiToQString(t);
  grid->setHorizontalHeaderLabels(titles);
  grid->verticalHeader()->hide();
  for (int r = 1; r <= MarkerRowCount(); ++r) {
    const auto cells = MarkerRowTexts(r);
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(AnsiToQString(cells[static_cast<std::size_t>(c)]));
      // Only a comment marker's comment is typed.
      if (c < 3 || MarkerKind(r) < 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grid->setItem(r - 1, c, item);
    }
  }
  QWidget* box = Images[1];
  const QPoint origin = box->mapTo(this, QPoint(0, 0));
  // The grid covers the lower right quarter of box 1 but is at least 80 high. A box of 600 by 400
  // gives 300 by 200; a box of 600 by 120 gives 300 by 80, which reaches below the box.
  const int width = box->width() / 2, height = std::max(box->height() / 2, 80);
  grid->setGeometry(origin.x() + width - 1, origin.y() + box->height() / 2 - 1, width, height);
  grid->show();
  grid->raise();
  DrawMarkerBoxes();
}

void TDataAnalysis::MarkerGridPressed(int row, int column) {
  // The blank row of an empty table fails here too, since row 0 is not below a count of 0.
  if (!MarkerTable.PanelOpen || row < 0 || row >= MarkerRowCount()) return;
  // The redraw at the end rebuilds every cell, so typed comments are saved into the table first,
  // whichever column was pressed.
  TakeMarkerComments();
  if (column == 0 && row < 250) {
    // The sign of the trace number carries the marker's kind: 120 becomes -120 and a second press
    // turns it back. The trace numbers count from 0 but kinds and comments from 1, so grid row 4
    // changes entry 4 here and comment 5 below. A marker that turns negative loses its comment.
    EditValueTable.EditValueTraceNumbers2[static_cast<std::size_t>(row)] *= -1;
    if (MarkerKind(row + 1) < 0) MarkerTable.Comments[static_cast<std::size_t>(row + 1)].clear();
    MarkerTable.CommentMarkersChanged = true;
  }
  ShowMarkerRows();
}
