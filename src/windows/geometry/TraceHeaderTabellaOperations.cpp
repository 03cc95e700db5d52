// The trace-header table's coordinate operations: the breakout check,
// smoothing, the column exchanges, "project on x", "update distancies",
// topography and the coordinate transformations; and the single-column
// commands that work through other windows or files ("view graph", "read
// from file", "reverse order"). Operations on the rows work on a copy, so
// a cell that is no number leaves the table as it was; operations on the
// profile save the rows first and reload them afterwards.
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "analysis2d/SingleChart.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "geometry/TopographyImport.h"
#include "geometry/TraceHeaderOperations.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TraceHeaderTableOperations.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/widgets/FormHelpers.h"
#include "processing/TraceHeaderRewrites.h"
#include "windows/analysis2d/SingleChartForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

using platform::AnsiToQString;
using platform::QStringToAnsi;

namespace {

// Column numbers of the coordinates in a table row, which the smoothing buttons hand to
// SmoothColumns. They have to follow the column order of TTraceHeaderTable.
enum : int { kShotX = 2, kShotY = 3, kShotZ = 4, kRecX = 5, kRecY = 6, kRecZ = 7 };

QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char* caption) {
  auto* b = MakeNamed<QPushButton>(parent, name);
  b->setText(caption);
  layout->addWidget(b);
  return b;
}

QCheckBox* Check(QWidget* parent, QLayout* layout, const char* name, const char* caption, bool on) {
  auto* b = MakeNamed<QCheckBox>(parent, name);
  b->setText(caption);
  b->setChecked(on);
  layout->addWidget(b);
  return b;
}

// The label and the box share one row of their own. The cast is unchecked, so the layout passed in
// must be a QBoxLayout; the callers here pass vertical ones, and a grid layout would be undefined
// behaviour.
QSpinBox* Spin(QWidget* parent, QLayout* layout, const char* name, const char* caption, int low, int high,
               int value) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(caption, parent));
  auto* s = MakeNamed<QSpinBox>(parent, name);
  // The range has to come before the value: a new QSpinBox ends at 99 and would clamp a larger
  // start value.
  s->setRange(low, high);
  s->setValue(value);
  row->addWidget(s);
  static_cast<QBoxLayout*>(layout)->addLayout(row);
  return s;
}

// The ids count up from 0 in the order of the captions, and the handlers compare against them: in
// the transformation group, "plane projective transformation" is id 2. Inserting or reordering
// captions therefore changes what the handlers do. The list must not be empty, because button 0
// gets checked.
QButtonGroup* Radios(QWidget* parent, QLayout* layout, const char* name,
                     std::initializer_list<const char*> items) {
  auto* group = new QButtonGroup(parent);
  group->setObjectName(name);
  int id = 0;
  for (const char* item : items) {
    // The button group makes the choice exclusive among its own buttons, so two groups can share
    // one parent, as the zone and latitude choices do in UTMPanel.
    auto* b = new QRadioButton(item, parent);
    b->setObjectName(QString(name) + QString::number(id));
    group->addButton(b, id++);
    layout->addWidget(b);
  }
  group->button(0)->setChecked(true);
  return group;
}

// The caption itself is the value handed to the coordinate operations, so rewording a radio button
// in BuildOperationControls also changes the option they receive. Without a checked button the
// result is empty.
std::string CheckedText(const QButtonGroup* g) {
  return g->checkedButton() ? QStringToAnsi(g->checkedButton()->text()) : std::string();
}

} // namespace

// Creates the controls first and connects them at the end, so the initial states set on the way
// trigger no handler. SmoothShotCoordinates and the form's box layout must already exist, since
// the one is moved and the other is inserted into.
void TTraceHeaderTabellaForm::BuildOperationControls() {
  auto* panel = MakeNamed<QWidget>(this, "OperationsPanel");
  auto* row = new QHBoxLayout(panel);
  static_cast<QBoxLayout*>(layout())->insertWidget(1, panel);

  CheckGroup = MakeNamed<QGroupBox>(panel, "CheckGroup");
  auto* check = new QVBoxLayout(CheckGroup);
  CheckRecCoordinates = Button(CheckGroup, check, "CheckRecCoordinates", "check rec.coordinates");
  CheckRecCoordinatesFactor =
      Spin(CheckGroup, check, "CheckRecCoordinatesFactor", "factor f.check: ", 1, 1000, 10);
  platform::FillBackground(CheckGroup, QColor(0xc0, 0xdc, 0xc0));
  row->addWidget(CheckGroup);

  EditGroup = MakeNamed<QGroupBox>(panel, "EditGroup");
  auto* edit = new QGridLayout(EditGroup);
  auto* smooth = new QVBoxLayout;
  SmoothReceiverCoordinates = Button(EditGroup, smooth, "SmoothReceiverCoordinates", "smooth rec. xy-coord.");
  SmoothReceiverZCoordinates =
      Button(EditGroup, smooth, "SmoothReceiverZCoordinates", "smooth rec. z-coord.");
  SmoothReceiverCoordinatesEdit =
      Spin(EditGroup, smooth, "SmoothReceiverCoordinatesEdit", "factor f.smooth:", 0, 1000, 4);
  // The check box of the shots sits with the smoothing it widens.
  SmoothShotCoordinates->setParent(EditGroup);
  smooth->addWidget(SmoothShotCoordinates);
  edit->addLayout(smooth, 0, 0);
  auto* exchange = new QVBoxLayout;
  ExchangeSourceReceiver = Button(EditGroup, exchange, "ExchangeSourceReceiver", "source <-> rec.");
  ExchangeXandYCoordinates = Button(EditGroup, exchange, "ExchangeXandYCoordinates", "x <-> y");
  ExchangeYandZCoordinates = Button(EditGroup, exchange, "ExchangeYandZCoordinates", "y <-> z");
  CopyReceiverToSource = Button(EditGroup, exchange, "CopyReceiverToSource", "rec. -> source ");
  CorrectForLateralOffset = Button(EditGroup, exchange, "CorrectForLateralOffset", "correct lat.offset");
  ProjectOnXCoord = Button(EditGroup, exchange, "ProjectOnXCoord", "project on x");
  edit->addLayout(exchange, 0, 1);
  auto* distances = new QVBoxLayout;
  UpdateDistancies = Button(EditGroup, distances, "UpdateDistancies", "update distancies");
  CalculateDistanciesUseZCoordinate =
      Check(EditGroup, distances, "CalculateDistanciesUseZCoordinate", "use z-coordinates", false);
  CoordinateTransformation = MakeNamed<QToolButton>(EditGroup, "CoordinateTransformation");
  CoordinateTransformation->setText("coordinate transformation");
  CoordinateTransformation->setCheckable(true);
  distances->addWidget(CoordinateTransformation);
  edit->addLayout(distances, 0, 2);
  row->addWidget(EditGroup);

  TopographyGroup = MakeNamed<QGroupBox>(panel, "TopographyGroup");
  auto* top = new QVBoxLayout(TopographyGroup);
  TopographyXZValues = Button(TopographyGroup, top, "TopographyXZValues", "topography (x,z values)");
  TopographyShot = Check(TopographyGroup, top, "TopographyShot", "update shot z-pos.", true);
  TopographyReceiver = Check(TopographyGroup, top, "TopographyReceiver", "update receiver z-pos.", true);
  TopographyUseXReceiverCoordinates =
      Check(TopographyGroup, top, "TopographyUseXReceiverCoordinates", "use x-traceheadercoord.", true);
  ApplyXZTopography = Check(TopographyGroup, top, "ApplyXZTopography", "apply x-z topography", false);
  GetDistanceAlongTopography =
      Check(TopographyGroup, top, "GetDistanceAlongTopography", "get distance along topography", false);
  platform::FillBackground(TopographyGroup, QColor(0xbf, 0xcd, 0xdb));
  row->addWidget(TopographyGroup);

  // This group goes into the form's layout right below the operations panel and stays hidden until
  // the "coordinate transformation" button is pressed down.
  CoordinateTransformationGroup = MakeNamed<QGroupBox>(this, "CoordinateTransformationGroup");
  CoordinateTransformationGroup->setTitle("coordinate transformation");
  auto* transform = new QHBoxLayout(CoordinateTransformationGroup);
  auto* kinds = new QVBoxLayout;
  TransformationRadioGroup1 =
      Radios(CoordinateTransformationGroup, kinds, "TransformationRadioGroup1",
             {"UTM-conversion", "UTM degree conversion", "plane projective transformation"});
  StartCoordinateTransformation =
      Button(CoordinateTransformationGroup, kinds, "StartCoordinateTransformation", "start");
  transform->addLayout(kinds);
  UTMPanel = MakeNamed<QWidget>(CoordinateTransformationGroup, "UTMPanel");
  auto* utm = new QVBoxLayout(UTMPanel);
  UTMConversionZone = Radios(UTMPanel, utm, "UTMConversionZone", {"automatic", "distinct zone"});
  UTMComboBox = MakeNamed<QComboBox>(UTMPanel, "UTMComboBox");
  // Each zone gives two entries, north before south: zone 32 becomes "utm32n" at index 62 and
  // "utm32s" at index 63. The zone of the file header is looked up by this exact text, so the
  // two-digit form matters.
  for (int zone = 1; zone <= 60; ++zone) {
    char text[8];
    std::snprintf(text, sizeof text, "utm%02d", zone);
    UTMComboBox->addItem(QString(text) + "n");
    UTMComboBox->addItem(QString(text) + "s");
  }
  // Matches the initial choice "automatic"; the list becomes usable with "distinct zone".
  UTMComboBox->setEnabled(false);
  utm->addWidget(UTMComboBox);
  UTMActZone = MakeNamed<QLabel>(UTMPanel, "UTMActZone");
  utm->addWidget(UTMActZone);
  utm->addWidget(new QLabel("latitude", UTMPanel));
  UTMLatitudeCoordinate = Radios(UTMPanel, utm, "UTMLatitudeCoordinate", {"x-coord", "y-coord"});
  transform->addWidget(UTMPanel);
  ProjectiveTransformationGroup =
      MakeNamed<QGroupBox>(CoordinateTransformationGroup, "ProjectiveTransformationGroup");
  auto* projective = new QVBoxLayout(ProjectiveTransformationGroup);
  ProjectiveTransformationStringGrid =
      MakeNamed<QTableWidget>(ProjectiveTransformationGroup, "ProjectiveTransformationStringGrid");
  ProjectiveTransformationStringGrid->setRowCount(4);
  ProjectiveTransformationStringGrid->setColumnCount(4);
  ProjectiveTransformationStringGrid->setHorizontalHeaderLabels({"x-in", "y-in", "x-out", "y-out"});
  projective->addWidget(ProjectiveTransformationStringGrid);
  ProjectiveTransformationLoadPoints = Button(ProjectiveTransformationGroup, projective,
                                              "ProjectiveTransformationLoadPoints", "load 4 pairs of points");
  transform->addWidget(ProjectiveTransformationGroup);
  // Matches the initial kind, id 0, for which TransformationRadioGroup1Click would hide this group
  // as well.
  ProjectiveTransformationGroup->hide();
  static_cast<QBoxLayout*>(layout())->insertWidget(2, CoordinateTransformationGroup);
  CoordinateTransformationGroup->hide();

  // The list belongs to no layout: it floats over the form, and CheckRecCoordinatesClick places it
  // by hand. Its close button is a child of the list and so appears and disappears with it.
  ListBox1 = MakeNamed<QListWidget>(this, "ListBox1");
  ExitListBox1 = MakeNamed<QPushButton>(ListBox1, "ExitListBox1");
  ExitListBox1->setText("close");
  ListBox1->hide();

  connect(CheckRecCoordinates, &QPushButton::clicked, this,
          [this] { Guard([this] { CheckRecCoordinatesClick(); }); });
  connect(ExitListBox1, &QPushButton::clicked, ListBox1, &QWidget::hide);
  connect(SmoothReceiverCoordinates, &QPushButton::clicked, this, [this] {
    Guard([this] { SmoothColumns({kRecX, kRecY}, {kShotX, kShotY}); });
  });
  connect(SmoothReceiverZCoordinates, &QPushButton::clicked, this,
          [this] { Guard([this] { SmoothColumns({kRecZ}, {kShotZ}); }); });
  // These commands need nothing but the rows, so one loop connects them all through RunOnRows. A
  // further command of this kind needs just another pair here.
  const std::pair<QPushButton*, void (*)(TTraceHeaderTable&)> rowCommands[] = {
      {ExchangeSourceReceiver, ExchangeShotAndReceiver}, {ExchangeXandYCoordinates, ExchangeXAndY},
      {ExchangeYandZCoordinates, ExchangeYAndZ},         {CopyReceiverToSource, CopyReceiverToShot},
      {CorrectForLateralOffset, CorrectLateralOffset},
  };
  // The function pointer is copied into the handler, because the array and the loop variables are
  // gone by the time a button is clicked.
  for (const auto& [button, command] : rowCommands)
    connect(button, &QPushButton::clicked, this, [this, c = command] { Guard([this, c] { RunOnRows(c); }); });
  connect(ProjectOnXCoord, &QPushButton::clicked, this,
          [this] { Guard([this] { ProjectOnXCoordClick(); }); });
  connect(UpdateDistancies, &QPushButton::clicked, this,
          [this] { Guard([this] { UpdateDistanciesClick(); }); });
  connect(TopographyXZValues, &QPushButton::clicked, this,
          [this] { Guard([this] { TopographyXZValuesClick(); }); });
  // The two topography layouts exclude each other.
  connect(ApplyXZTopography, &QCheckBox::clicked, this, [this](bool on) {
    // setChecked does not emit clicked, so the two handlers do not set each other off. Both boxes
    // may be off at the same time.
    if (on) GetDistanceAlongTopography->setChecked(false);
  });
  connect(GetDistanceAlongTopography, &QCheckBox::clicked, this, [this](bool on) {
    if (on) ApplyXZTopography->setChecked(false);
  });
  connect(CoordinateTransformation, &QToolButton::toggled, this, [this](bool down) {
    // Opening the panel preselects the zone stored in the file header. An empty or unlisted zone
    // leaves the current selection alone.
    if (down && !Header.UtmZone.empty()) {
      const int at = UTMComboBox->findText(AnsiToQString(Header.UtmZone));
      if (at >= 0) UTMComboBox->setCurrentIndex(at);
    }
    CoordinateTransformationGroup->setVisible(down);
  });
  connect(TransformationRadioGroup1, &QButtonGroup::idClicked, this,
          [this] { TransformationRadioGroup1Click(); });
  connect(UTMConversionZone, &QButtonGroup::idClicked, this,
          [this](int id) { UTMComboBox->setEnabled(id == 1); });
  // The choice goes into the settings at the click, without waiting for "start": 0 for the
  // x-coordinate, 1 for the y-coordinate.
  connect(UTMLatitudeCoordinate, &QButtonGroup::idClicked, this,
          [](int id) { Settings.LatLongStoreCode = id; });
  connect(ProjectiveTransformationLoadPoints, &QPushButton::clicked, this,
          [this] { Guard([this] { ProjectiveTransformationLoadPointsClick(); }); });
  connect(StartCoordinateTransformation, &QPushButton::clicked, this,
          [this] { Guard([this] { StartCoordinateTransformationClick(); }); });
}

// If the operation throws, the function is left before the assignment, so the rows, the changed
// flag and the grid all keep their state. On success the new rows exist in memory alone and are
// marked as changed; the profile is not written here.
void TTraceHeaderTabellaForm::RunOnRows(const std::function<void(TTraceHeaderTable&)>& operation) {
  TTraceHeaderTable copy = Table;
  operation(copy);
  Table = std::move(copy);
  TraceHeaderTableState.TraceHeaderTableChanged = true;
  ShowTable();
}

// The callers' operations work on the profile file and not on the grid, so edits must reach the
// file first and the results come back by loading it again. The rewrite returns no result: a
// failure inside it ends its own steps, while the reload still follows.
void TTraceHeaderTabellaForm::SaveRewriteReload(const std::function<void(const std::string&)>& rewrite) {
  const std::string file = Header.DataFileNames[1];
  // When the save fails nothing has been rewritten, and the rows stay on the screen with their
  // changed flag as it was.
  if (!SaveTraceHeaderTable(file, Table)) return;
  // From here on the file holds the rows, so they no longer count as unsaved, even if the rewrite
  // throws.
  TraceHeaderTableState.TraceHeaderTableChanged = false;
  ReadParameterFileOfDataFile(file);
  rewrite(file);
  // Whatever the rewrite left, the rows show the profile as it now stands.
  LoadTraceHeaderTable(file, Table);
  ShowTable();
  // Cleared once more after the reload and the refill of the grid, so that rows just read from the
  // profile do not count as edited.
  TraceHeaderTableState.TraceHeaderTableChanged = false;
}

// The check result decides how a repair is made. With SeveralRows the listed rows are interpolated
// and written to the profile at once; otherwise they are repaired in the table and wait for a
// save. Answering no changes nothing, and a check without findings ends without a message.
void TTraceHeaderTabellaForm::CheckRecCoordinatesClick() {
  const TBreakoutCheck found = CheckReceiverBreakouts(Table, CheckRecCoordinatesFactor->value());
  if (found.Rows.empty()) return;
  ListBox1->clear();
  ListBox1->addItem(
      AnsiToQString(std::to_string(found.Rows.size()) + " wrong coordinates found for tracenumber: "));
  // Row 0 of the table holds the column titles, so a row index is also the trace number shown to
  // the user.
  for (int r : found.Rows)
    ListBox1->addItem(QString::number(r));
  // Computed at every check, so the list follows the current window size: a window of 800 by 640
  // gives a list of 400 by 320 at 50, 40, with the close button in its centre.
  ListBox1->setGeometry(width() / 16, height() / 16, width() / 2, height() / 2);
  ExitListBox1->adjustSize();
  ExitListBox1->move((ListBox1->width() - ExitListBox1->width()) / 2,
                     (ListBox1->height() - ExitListBox1->height()) / 2);
  ListBox1->show();
  ListBox1->raise();
  if (found.SeveralRows) {
    if (platform::MessageDlg("do you wish to interpolate and save the found coordinates",
                             platform::TMsgDlgType::Information, platform::mbYesNo) == platform::mrYes) {
      // The zero-data interpolation of the profile would keep the rows
      // as supports (their distances are set), so they are interpolated
      // here and saved.
      TTraceHeaderTable copy = Table;
      InterpolateListedRows(copy, found.Rows);
      // The repaired rows must be in Table before the next call, because SaveRewriteReload saves
      // Table. Its rewrite is empty here, which leaves the save and the reload.
      Table = std::move(copy);
      SaveRewriteReload([](const std::string&) {});
    }
  } else if (platform::MessageDlg("do you wish to interpolate the found coordinates",
                                  platform::TMsgDlgType::Information, platform::mbYesNo) == platform::mrYes) {
    // Capturing by reference is fine here, as RunOnRows calls the operation before it returns.
    RunOnRows([&](TTraceHeaderTable& t) { RepairSingleBreakouts(t, found.Rows); });
  }
  ListBox1->hide();
}

// The receiver columns are always smoothed and the shot columns join them when the box is checked:
// the xy button then passes columns 5, 6, 2, 3 instead of 5, 6, and the z button 7, 4 instead of
// 7.
void TTraceHeaderTabellaForm::SmoothColumns(const std::vector<int>& receiverColumns,
                                            const std::vector<int>& shotColumns) {
  std::vector<int> columns = receiverColumns;
  if (SmoothShotCoordinates->isChecked())
    columns.insert(columns.end(), shotColumns.begin(), shotColumns.end());
  RunOnRows(
      [&](TTraceHeaderTable& t) { SmoothTableColumns(t, columns, SmoothReceiverCoordinatesEdit->value()); });
  // The open geometry view shows the smoothed rows beside the profile.
  if (ViewGeometry->isChecked()) ViewGeometryClick(true, true);
}

// A profile whose rows run backwards is flipped before the projection. Both steps work on the file
// inside one save and reload, so the grid shows the final state and not the one in between.
void TTraceHeaderTabellaForm::ProjectOnXCoordClick() {
  // The direction is taken from the rows as they stand before the save and captured by value for
  // the rewrite.
  const bool flip = TableRunsBackwards(Table);
  SaveRewriteReload([flip](const std::string& file) {
    bool failed = false;
    if (flip) {
      // The flip replaces the profile in place.
      TraceIo.OutputDataFileName = file;
      // RewriteWithTraceHeaders gets no file names as arguments, so the output names have to be
      // set in the globals before the call.
      Header.OutputParameterFileName = Header.FourthParameterFileName;
      ProcessingStatus.Memo1.Clear();
      // The flip is called with zero for all eight numeric arguments.
      std::int32_t o1 = 0, o2 = 0, o3 = 0, o4 = 0;
      float v1 = 0, v2 = 0, v3 = 0, v4 = 0;
      RewriteWithTraceHeaders(failed, "XFlipProfile", o1, o2, o3, o4, v1, v2, v3, v4, false,
                              ProcessingStatus.Memo1);
      // A failed flip skips the projection, which would otherwise be applied to a profile that has
      // not been turned round.
      if (failed) return;
      // The flip has rewritten the profile, so its header is read again before the next operation
      // uses it.
      ReadParameterFileOfDataFile(file);
    }
    ApplyTraceHeaderOperation(file, "project on x-coord.", failed);
  });
}

// ApplyTraceHeaderOperation receives just the file and the name of the operation. The offset and
// the use of z travel through the global TraceHeaderOptions and must be set before the rewrite
// runs.
void TTraceHeaderTabellaForm::UpdateDistanciesClick() {
  TraceHeaderOptions.DistanceOffset = static_cast<float>(ProfileRange.ProfileStart);
  TraceHeaderOptions.CalculateDistanciesUseZCoordinate = CalculateDistanciesUseZCoordinate->isChecked();
  SaveRewriteReload([](const std::string& file) {
    bool failed = false;
    ApplyTraceHeaderOperation(file, "calculate distancies", failed);
  });
}

// The import works on the profile file, so its changes reach the grid through the reload at the
// end, which takes place whether or not the import reports a failure. Cancelling the file dialog
// leaves everything as it was.
void TTraceHeaderTabellaForm::TopographyXZValuesClick() {
  if (!ChooseFile("OpenDialog1", false, "Topography-data(*.TOP)|*.TOP|all files|*.*")) return;
  const std::string top = ChosenFiles.front();
  TTopographyOptions o;
  o.UpdateShotZ = TopographyShot->isChecked();
  o.UpdateReceiverZ = TopographyReceiver->isChecked();
  o.UseHeaderX = TopographyUseXReceiverCoordinates->isChecked();
  o.ApplyXZTopography = ApplyXZTopography->isChecked();
  o.DistanceAlongTopography = GetDistanceAlongTopography->isChecked();
  const std::string file = Header.DataFileNames[1];
  ReadParameterFileOfDataFile(file);
  bool failed = false;
  ImportTopography(failed, file, top, o);
  LoadTraceHeaderTable(file, Table);
  ShowTable();
  TraceHeaderTableState.TraceHeaderTableChanged = false;
}

// Fits the panel to the kind: 0 and 1 show the UTM settings, 2 shows the point pairs. Kind 1 runs
// with a distinct zone, so both zone buttons are locked and the zone list is opened.
void TTraceHeaderTabellaForm::TransformationRadioGroup1Click() {
  const int kind = TransformationRadioGroup1->checkedId();
  ProjectiveTransformationGroup->setVisible(kind == 2);
  UTMPanel->setVisible(kind != 2);
  for (QAbstractButton* b : UTMConversionZone->buttons())
    b->setEnabled(kind != 1);
  if (kind == 1) {
    // Checking a button from code emits no idClicked, so the handler that enables the zone list
    // does not run and the list has to be enabled here.
    UTMConversionZone->button(1)->setChecked(true);
    UTMComboBox->setEnabled(true);
    UTMPanel->setToolTip("specifies where the latitude coordinate has been stored (x or y-position)");
  } else {
    // Switching back from kind 1 leaves "distinct zone" checked, so the list follows the checked
    // button instead of being switched off.
    UTMComboBox->setEnabled(UTMConversionZone->checkedId() == 1);
  }
}

// Fills the grid from the file, one point pair per row. With fewer than four pairs, for example
// three, rows 0 to 2 are replaced and the last row keeps its earlier content.
void TTraceHeaderTabellaForm::ProjectiveTransformationLoadPointsClick() {
  if (!ChooseFile("OpenDialog1", false, "transformation point pairs (*.*)|*.*")) return;
  TFourPointPairs pairs{};
  int count = 0;
  if (!ReadPointPairs(ChosenFiles.front(), pairs, count)) return;
  for (int r = 0; r < count; ++r) {
    const TPointPair& p = pairs[static_cast<std::size_t>(r)];
    const double values[] = {p.XIn, p.YIn, p.XOut, p.YOut};
    // The grid owns the new items and deletes those they replace.
    // StartCoordinateTransformationClick reads the numbers back from these texts, so digits
    // dropped by the formatting do not enter the transformation.
    for (int c = 0; c < 4; ++c)
      ProjectiveTransformationStringGrid->setItem(
          r, c, new QTableWidgetItem(AnsiToQString(platform::FormatGeneral(values[c], 12))));
  }
}

// The projective kind changes the rows in memory and leaves them to be saved; the two UTM kinds
// save the rows, convert the profile itself and reload it.
void TTraceHeaderTabellaForm::StartCoordinateTransformationClick() {
  const int kind = TransformationRadioGroup1->checkedId();
  if (kind == 2) {
    TFourPointPairs pairs{};
    const auto cell = [this](int r, int c) {
      // A cell that was never filled has no item and counts as 0.
      const QTableWidgetItem* item = ProjectiveTransformationStringGrid->item(r, c);
      return item ? static_cast<double>(TextToExtended(QStringToAnsi(item->text()))) : 0.0;
    };
    for (int r = 0; r < 4; ++r)
      pairs[static_cast<std::size_t>(r)] = {cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3)};
    // Done without RunOnRows because the transformation can refuse the points by returning false.
    // In that case the rows and the changed flag stay as they are and the panel remains open for
    // corrections.
    TTraceHeaderTable copy = Table;
    if (!ProjectiveTransformTable(copy, pairs)) return;
    Table = std::move(copy);
    TraceHeaderTableState.TraceHeaderTableChanged = true;
    ShowTable();
  } else {
    // The operations read the trace-header window's options.
    auto& o = TraceHeaderOptions;
    // Kind 1 passes the fixed zone constant; kind 0 passes the caption of the checked button,
    // "automatic" or "distinct zone".
    o.UTMConversionZone = kind == 1 ? std::string(kZoneDistinct) : CheckedText(UTMConversionZone);
    o.UTMComboBox = QStringToAnsi(UTMComboBox->currentText());
    o.UTMLatitudeCoordinate = CheckedText(UTMLatitudeCoordinate);
    const char* operation = kind == 1 ? "UTM-DEGREE-conversion" : "UTM-conversion";
    o.TypeEdit = operation;
    // The captured pointer refers to a string literal, which lives as long as the program.
    SaveRewriteReload([operation](const std::string& file) {
      bool failed = false;
      ApplyTraceHeaderOperation(file, operation, failed);
    });
    // o refers to the global options, so whatever the conversion stored there is shown now: the
    // zone in the list and the label beneath it. If the zone text is unchanged, the selection
    // stays the same.
    if (kind == 0) {
      const int at = UTMComboBox->findText(AnsiToQString(o.UTMComboBox));
      if (at >= 0) UTMComboBox->setCurrentIndex(at);
      UTMActZone->setText(AnsiToQString(o.UTMActZone));
    }
  }
  // Releasing the button hides the panel through its toggled handler.
  CoordinateTransformation->setChecked(false);
}

// Pressing the button hands the edited column to the chart through the global SingleChartTable:
// title, values and two hooks, one for writing a value back into the table and one for releasing
// the button. The table must be complete before the chart's FormShow. Releasing the button closes
// the chart.
void TTraceHeaderTabellaForm::ViewColumnClick(bool down) {
  TSingleChartForm* chart = SingleChartForm(this);
  if (!down) {
    chart->close();
    return;
  }
  // The chart takes mouse input while this window is modal only as its child.
  if (chart->parentWidget() != this) chart->setParent(this, chart->windowFlags());
  auto& t = SingleChartTable;
  t.Column = EditColumnIndex;
  t.ColumnTitle = Table.Cells[0][static_cast<std::size_t>(EditColumnIndex)];
  t.SmoothShotCoordinates = SmoothShotCoordinates->isChecked();
  t.Values.clear();
  // Row 0 holds titles and a short profile has blank rows after its last trace, which the strict
  // conversion could not read. With 3 traces in a table of 11 rows, last is min(3, 10) = 3.
  const int last = std::min(Header.TraceCount, Table.RowCount() - 1);
  try {
    // Values counts from 0 and rows from 1, so the value of row r is at index r - 1.
    for (int r = 1; r <= last; ++r)
      t.Values.push_back(StrictTableCell(Table, r, EditColumnIndex));
  } catch (const EConvertError&) {
    // A cell that is no number ends the command before the chart is shown. The button is released
    // with its signals blocked, so that this does not count as a click to close the chart, and the
    // error is passed on to the caller.
    const QSignalBlocker block(ViewColumn);
    ViewColumn->setChecked(false);
    throw;
  }
  // The chart outlives no window it serves, but the hooks are global: a
  // chart of another window finds this one gone.
  t.SetCell = [form = QPointer<TTraceHeaderTabellaForm>(this)](int row, int column, const std::string& text) {
    // The QPointer turns null when the form is destroyed, which makes a late call harmless. Row 0
    // is refused because it holds the column titles.
    if (!form || row < 1 || row >= form->Table.RowCount()) return;
    form->Table.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    TraceHeaderTableState.TraceHeaderTableChanged = true;
    form->ShowTable();
  };
  t.ReleaseViewColumn = [form = QPointer<TTraceHeaderTabellaForm>(this)] {
    if (!form) return;
    // Here the chart tells the button that it is no longer down; with the signals blocked, the
    // button does not answer by closing the chart again.
    const QSignalBlocker block(form->ViewColumn);
    form->ViewColumn->setChecked(false);
  };
  chart->FormShow(TSingleChartSender::Other);
  chart->show();
  chart->ShowSingleChart(true);
  chart->raise();
}

// The column panel is put away whether a file was chosen or not. The file is read into a copy, so
// an unsuccessful read leaves the rows and the changed flag alone.
void TTraceHeaderTabellaForm::ReadFromFile2ColumsClick() {
  const bool chosen = ChooseFile("OpenDialog2", false, "all files (*.*)|*.*");
  Edit2Colums->hide();
  if (!chosen) return;
  TTraceHeaderTable copy = Table;
  if (!ReadTableColumnFromFile(copy, EditColumnIndex, ChosenFiles.front())) return;
  Table = std::move(copy);
  TraceHeaderTableState.TraceHeaderTableChanged = true;
  ShowTable();
}

void TTraceHeaderTabellaForm::ReverseOrderClick() {
  const auto text = platform::Dialogs::InputQuery("channels to be reversed",
                                                  "enter the channels - e.g 1-12 or 1,2,3,4", "");
  // A cancelled query gives no text and ends silently, while text that cannot be read as a list is
  // answered with an error; neither touches the rows.
  if (!text) return;
  std::vector<int> rows;
  if (!ParseRowList(*text, rows)) {
    platform::ShowError("'" + *text + "' is not a valid list of channels");
    return;
  }
  RunOnRows([&](TTraceHeaderTable& t) { ReverseTableRows(t, EditColumnIndex, rows); });
}
