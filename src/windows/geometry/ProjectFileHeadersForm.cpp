/*
 * Edits the file headers of several data files as one table and writes them back, together with a
 * trace header update if one is chosen. Loading fills `Grid`, whose row 0 holds the captions;
 * ShowGrid copies it into the widget and CellTyped copies typed cells back. The buttons that work
 * on the table run through Guard, which reports a failed number conversion and redraws.
 * SaveOptions and UpdateOptions turn the controls into plain structs at the moment of a click.
 * File count, common data type and the interpolation start live in the shared
 * `ProjectHeaderTable`, which FormShow resets before anything reads it.
 */
#include "windows/geometry/ProjectFileHeadersForm.h"

#include "graphics/printing/PrintSetupState.h"
#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "geometry/FileHeaderEditing.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/shell/HelpContext.h"
#include "platform/widgets/OwnedModalRun.h"
#include "platform/widgets/SystemPrinter.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/ControlBinding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using platform::AnsiToQString;
using platform::EditText;
using platform::QStringToAnsi;

namespace {

// One pixel width per table column, in column order. If kHeaderTableColumns grows without a new
// entry here, the array still compiles and the extra columns ask for width 0; if it shrinks, the
// surplus entries stop the build.
constexpr int kDesignWidths[kHeaderTableColumns] = {100, 28, 30, 58, 60, 61, 61, 62,
                                                    31,  55, 56, 53, 48, 47, 46, 34};

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
  auto* c = MakeNamed<QCheckBox>(parent, name);
  c->setText(caption);
  if (hint) c->setToolTip(hint);
  return c;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
  auto* b = MakeNamed<QPushButton>(parent, name);
  b->setText(caption);
  if (hint) b->setToolTip(hint);
  return b;
}

// Adding items to an empty combo box selects the first one, so a box filled here starts with its
// first entry as the current text. An editable box may later hold typed text that matches no item.
QComboBox* Box(QWidget* parent, const char* name, const QStringList& items, bool editable = true) {
  auto* b = MakeNamed<QComboBox>(parent, name);
  b->setEditable(editable);
  b->addItems(items);
  return b;
}

// The button ids follow the order of the captions: 0 for "x-coord", 1 for "y-coord". FormShow
// looks the buttons up by these ids, and the id of the UTM group is what goes into the settings
// and the update options, so the order must stay. The group is a child of the box and is deleted
// with it; the caller just gets the pointer.
QGroupBox* LatitudeGroup(QWidget* parent, const char* name, const char* caption, const char* hint,
                         QButtonGroup*& group) {
  auto* box = MakeNamed<QGroupBox>(parent, name);
  box->setTitle(caption);
  box->setToolTip(hint);
  auto* l = new QHBoxLayout(box);
  group = new QButtonGroup(box);
  int id = 0;
  for (const char* item : {"x-coord", "y-coord"}) {
    auto* r = new QRadioButton(item, box);
    r->setObjectName(QString(name) + "_" + item);
    l->addWidget(r);
    group->addButton(r, id++);
  }
  return box;
}

// The result is 0 if TextToSingle leaves `v` as it is.
float EditNumber(const QLineEdit* e) {
  float v = 0;
  TextToSingle(EditText(e), v);
  return v;
}

// Takes what the box shows, whether picked from the list or typed, not the text of the selected
// item.
std::string Text(const QComboBox* b) { return QStringToAnsi(b->currentText()); }

} // namespace

// Builds the controls first, connects them next and calls FormShow last. Values set while building
// therefore reach no handler that is connected later, and FormShow finds the controls it touches
// already there.
TProjectFileHeadersForm::TProjectFileHeadersForm(QWidget* parent)
    : TShellForm("ProjectFileHeadersForm", "ProjectFileHeadersForm", parent) {
  setWindowFlag(Qt::Tool);
  SetHelpContext(this, 5200);
  setSizeGripEnabled(true);
  auto* g = new QGridLayout(this);
  StringGrid1 = MakeNamed<QTableWidget>(this, "StringGrid1");
  StringGrid1->setColumnCount(kHeaderTableColumns);
  for (int c = 0; c < kHeaderTableColumns; ++c)
    StringGrid1->setColumnWidth(c, kDesignWidths[c]);
  StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  g->addWidget(StringGrid1, 0, 0, 1, 3);
  // The rows are what the window is for: the grid takes the room.
  StringGrid1->setMinimumHeight(220);
  g->setRowStretch(0, 1);

  auto* choice = MakeNamed<QGroupBox>(this, "FileChoice");
  choice->setTitle("FileChoice");
  auto* cl = new QGridLayout(choice);
  FileFilterEdit = MakeNamed<QLineEdit>(choice, "FileFilterEdit");
  FileFilterEdit->setToolTip("enter a filter for the multi file choice");
  // LoadASCIIButtonClick compares this text with "rawdata" letter by letter, so the entry can't be
  // reworded here alone.
  Filepath = Box(choice, "Filepath", {"rawdata", "procdata"});
  Filepath->setToolTip("enter the path for loading the files to be processed");
  LoadData = Button(choice, "LoadData", "OpenFiles",
                    "opens the files for which the file header coordinates shall be edited");
  LoadASCIIButton = Button(choice, "LoadASCIIButton", "LoadTable");
  SaveASCIITable = Button(choice, "SaveASCIITable", "SaveTable");
  cl->addWidget(new QLabel("filefilter", choice), 0, 0);
  cl->addWidget(FileFilterEdit, 0, 1);
  cl->addWidget(new QLabel("filepath", choice), 1, 0);
  cl->addWidget(Filepath, 1, 1);
  cl->addWidget(LoadData, 2, 0);
  cl->addWidget(LoadASCIIButton, 2, 1);
  cl->addWidget(SaveASCIITable, 3, 0);
  g->addWidget(choice, 1, 0);

  auto* control = MakeNamed<QGroupBox>(this, "ControlPanel");
  control->setTitle("ControlPanel");
  auto* pl = new QGridLayout(control);
  Options1SpeedButton = MakeNamed<QToolButton>(control, "Options1SpeedButton");
  Options1SpeedButton->setText("...");
  Options1SpeedButton->setToolTip("enter plot options");
  SaveButton = MakeNamed<QToolButton>(control, "SaveButton");
  SaveButton->setText("save");
  // Checkable so that it stays down while the save runs; the click handler below lifts it again.
  SaveButton->setCheckable(true);
  CloseButton = Button(control, "CloseButton", "close");
  UpdateButton = Button(control, "UpdateButton", "update table", "update the table shown above");
  PrintButton = Button(control, "PrintButton", "print", "print the actual table");
  ParameterFileOldFormat = Check(control, "ParameterFileOldFormat", "old format",
                                 "if activated the parameter files will be saved using the old format");
  pl->addWidget(Options1SpeedButton, 0, 0);
  pl->addWidget(new QLabel("enter plotoptions", control), 0, 1);
  pl->addWidget(SaveButton, 1, 0);
  pl->addWidget(CloseButton, 1, 1);
  pl->addWidget(UpdateButton, 2, 0);
  pl->addWidget(PrintButton, 2, 1);
  pl->addWidget(ParameterFileOldFormat, 3, 0, 1, 2);
  g->addWidget(control, 1, 1);

  auto* update = MakeNamed<QGroupBox>(this, "UpdateGroupBox");
  update->setTitle("UpdateGroupBox");
  auto* ul = new QGridLayout(update);
  Interpolate = MakeNamed<QToolButton>(update, "Interpolate");
  Interpolate->setText("interpolate");
  Interpolate->setCheckable(true);
  UpdatePlotSettings = Check(update, "UpdatePlotSettings", "UpdatePlotSettings",
                             "if true the actual plot settings are stored within each fileheader");
  UpdateAxisNames = Check(update, "UpdateAxisNames", "UpdateAxisNames",
                          "if true the manual set axis names are stored within the fileheader");
  FixTraceIncrement = Check(update, "FixTraceIncrement", "FixTraceIncrement",
                            "if activated the traceincrement will remain fixed");
  // Ticked before the toggled handler is connected, so that handler doesn't run for it. FormShow
  // sets the matching state of FixEndCoordinate instead.
  FixTraceIncrement->setChecked(true);
  FixEndCoordinate = Check(update, "FixEndCoordinate", "fix endcoordinates");
  UpdateDistanceDimension = Check(update, "UpdateDistanceDimension", "UpdateDistanceDimen.");
  UpdateTimeDimension = Check(update, "UpdateTimeDimension", "UpdateTimeDimension");
  UpdateDataType = Check(update, "UpdateDataType", "UpdateDataType");
  UpdateValueDimension = Check(update, "UpdateValueDimension", "UpdateValueDimension");
  UpdateUtmZone = Check(update, "UpdateUtmZone", "UpdateUTMZone");
  InsertMarkers = Check(update, "InsertMarkers", "insert markers", "insert markers at first and last trace");
  int row = 0;
  ul->addWidget(Interpolate, row++, 0);
  for (QCheckBox* c :
       {UpdatePlotSettings, UpdateAxisNames, FixTraceIncrement, FixEndCoordinate, UpdateDistanceDimension,
        UpdateTimeDimension, UpdateDataType, UpdateValueDimension, UpdateUtmZone, InsertMarkers})
    ul->addWidget(c, row++, 0);
  g->addWidget(update, 1, 2);

  auto* marker = MakeNamed<QGroupBox>(this, "MarkerRelocateBox");
  marker->setTitle("MarkerRelocate/Dimensions");
  auto* ml = new QGridLayout(marker);
  MarkerRelocateEdit = MakeNamed<QLineEdit>(marker, "MarkerRelocateEdit");
  MarkerRelocateEdit->setText("0");
  MarkerRelocateNumber = MakeNamed<QLineEdit>(marker, "MarkerRelocateNumber");
  MarkerRelocateNumber->setText("1");
  CommentMarker = Check(marker, "CommentMarker", "comment marker");
  MarkerRelocate = Button(marker, "MarkerRelocate", "MarkerRelocate");
  DistDimBox = Box(marker, "DistDimBox", {"MM", "CM", "METER", "INCH", "FOOT", "TRACENR."});
  // The escape keeps the micro sign independent of this file's encoding; fromUtf8 then needs the
  // compiler to store narrow strings as UTF-8.
  TimeDimBox = Box(marker, "TimeDimBox", {"ns", QString::fromUtf8("\u00b5s"), "ms", "distance-dim."});
  DataTypeBox = Box(marker, "DataTypeBox", {}, false);
  // Items go in by ascending type number, so the list index equals the data type: type 3 sits at
  // index 3. LoadDataClick relies on this when it selects the entry, and its range check must
  // follow if the upper bound 7 changes.
  for (std::int32_t t = 0; t <= 7; ++t)
    DataTypeBox->addItem(DataTypeName(t));
  ColorBarSign = MakeNamed<QLineEdit>(marker, "ColorBarSign");
  TimeDim = MakeNamed<QLabel>(marker, "TimeDim");
  TimeDim->setText("TimeDimension");
  ml->addWidget(new QLabel("position", marker), 0, 0);
  ml->addWidget(MarkerRelocateEdit, 0, 1);
  ml->addWidget(new QLabel("number", marker), 1, 0);
  ml->addWidget(MarkerRelocateNumber, 1, 1);
  ml->addWidget(CommentMarker, 2, 0);
  ml->addWidget(MarkerRelocate, 2, 1);
  ml->addWidget(new QLabel("DistanceDimen.", marker), 3, 0);
  ml->addWidget(DistDimBox, 3, 1);
  ml->addWidget(TimeDim, 4, 0);
  ml->addWidget(TimeDimBox, 4, 1);
  ml->addWidget(new QLabel("data type", marker), 5, 0);
  ml->addWidget(DataTypeBox, 5, 1);
  ml->addWidget(new QLabel("value dim:", marker), 6, 0);
  ml->addWidget(ColorBarSign, 6, 1);
  g->addWidget(marker, 2, 0);

  // Has to come before FormShow, which uses the radio groups and the source list made in there.
  BuildUpdateGroup(g);

  // These two stay out of the grid layout on purpose: they lie over the other controls, and
  // MarkerRelocateClick places them by hand when it has files to list.
  ListBox1 = MakeNamed<QListWidget>(this, "ListBox1");
  ExitListBox1 = Button(this, "ExitListBox1", "close");
  ListBox1->hide();
  ExitListBox1->hide();

  // Every change of the text goes straight into the settings. FormShow setting the edit from the
  // settings passes through here as well and stores the text it came from.
  connect(FileFilterEdit, &QLineEdit::textChanged, this,
          [this] { Settings.FileNameFilter = EditText(FileFilterEdit); });
  // Nothing to do on a change: the load handlers read the path when they run.
  connect(Filepath, &QComboBox::currentTextChanged, this, [] {});
  // The inner lambda is the action and Guard the frame around it, so a conversion error ends the
  // action with a message and the table is redrawn either way.
  connect(LoadData, &QPushButton::clicked, this, [this] { Guard([this] { LoadDataClick(); }); });
  connect(LoadASCIIButton, &QPushButton::clicked, this,
          [this] { Guard([this] { LoadASCIIButtonClick(); }); });
  connect(SaveASCIITable, &QPushButton::clicked, this, [this] { Guard([this] { SaveASCIITableClick(); }); });
  connect(UpdateButton, &QPushButton::clicked, this, [this] { Guard([this] { UpdateButtonClick(); }); });
  // The click has already pressed the button down. Because Guard swallows conversion errors, the
  // button also comes up after a save that stopped on a bad number or was declined.
  connect(SaveButton, &QToolButton::clicked, this, [this] {
    Guard([this] { SaveButtonClick(); });
    SaveButton->setChecked(false);
  });
  connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { Guard([this] { PrintButtonClick(); }); });
  connect(MarkerRelocate, &QPushButton::clicked, this, [this] { Guard([this] { MarkerRelocateClick(); }); });
  // Pressing the button arms the choice of a start cell, releasing it disarms. This also runs when
  // CellSelected releases the button from code.
  connect(Interpolate, &QToolButton::toggled, this,
          [](bool down) { ProjectHeaderTable.HeaderTableInterpolationArmed = down; });
  // Disabling the box leaves its tick unchanged, so the earlier choice is back when the trace
  // increment is fixed again.
  connect(FixTraceIncrement, &QCheckBox::toggled, this,
          [this](bool on) { FixEndCoordinate->setEnabled(on); });
  // Clearing matters because MarkerRelocateClick appends to the list: while it stays open the
  // names of several runs add up, and after closing the next run starts a fresh list.
  connect(ExitListBox1, &QPushButton::clicked, this, [this] {
    ListBox1->clear();
    ListBox1->hide();
    ExitListBox1->hide();
  });
  // The options window may not exist, in which case the click does nothing. The sender value tells
  // the window that this table asked for it.
  connect(Options1SpeedButton, &QToolButton::clicked, this, [] {
    if (!Windows.PlotOptions) return;
    Windows.PlotOptions->show();
    Windows.PlotOptions->FormShow(TPlotOptionsSender::MultiFileHeader);
  });
  // The remaining check boxes and lists are read when a button acts.
  for (QCheckBox* c : {ParameterFileOldFormat, UpdatePlotSettings, UpdateAxisNames, FixEndCoordinate,
                       UpdateDistanceDimension, UpdateTimeDimension, UpdateDataType, UpdateValueDimension,
                       UpdateUtmZone, InsertMarkers, CommentMarker})
    connect(c, &QCheckBox::toggled, this, [] {});
  for (QComboBox* b : {DistDimBox, TimeDimBox, DataTypeBox})
    connect(b, &QComboBox::activated, this, [] {});
  // The signal carries the new cell first and the old one after it; just the new one is taken. Row
  // and column are -1 when no cell is current, which CellSelected turns away.
  connect(StringGrid1, &QTableWidget::currentCellChanged, this,
          [this](int row, int column) { CellSelected(row, column); });
  // Fires for items set from code as well as for typing, which is why ShowGrid raises `syncing_`
  // while it fills the table.
  connect(StringGrid1, &QTableWidget::cellChanged, this,
          [this](int row, int column) { CellTyped(row, column); });
  // Last, because it reads and sets controls from all groups and relies on the connections above.
  FormShow();
}

// Fills its lists and default values before it connects anything, so no handler sees a half-built
// group. The caller's grid receives the finished box at row 2, across columns 1 and 2.
void TProjectFileHeadersForm::BuildUpdateGroup(QGridLayout* g) {
  auto* box = MakeNamed<QGroupBox>(this, "UpdateTraceHeadersBox");
  box->setTitle("UpdateTraceHeadersBox");
  auto* l = new QGridLayout(box);
  UpdateTraceHeaders = Box(box, "UpdateTraceHeaders", {});
  // The entries serve as keys too: UpdateTraceHeadersChange and UpdateOptions pass the current
  // text on, not its index.
  for (const std::string& s : ProjectUpdateSources())
    UpdateTraceHeaders->addItem(AnsiToQString(s));
  UTMLatitudeCoordinate = LatitudeGroup(
      box, "UTMLatitudeCoordinate", "latitude",
      "specifies where the latitude has been stored during importing gps coordinates", UTMLatitudeGroup);
  GPSLatitudeCoordinate = LatitudeGroup(
      box, "GPSLatitudeCoordinate", "1.orig.coord",
      "specifies where the original 1.coordinate shall be stored (x or y-position)", GPSLatitudeGroup);
  GPSReadFromoneSingleFile = Check(box, "GPSReadFromoneSingleFile", "read from one file");
  NoDegreeConversion =
      Check(box, "NoDegreeConversion", "NMEA-string no degree",
            "if activated the $GP Strings do not contain degree values but the string will be "
            "interpreteted as it is");
  ConsiderBlankGPSLines = Check(box, "ConsiderBlankGPSLines", "consider blank lines");
  AsciiInterpolUseDistancies = Check(box, "AsciiInterpolUseDistancies", "distancies instead of tracenos");
  OffsetOnXPostition = Check(box, "OffsetOnXPostition", "offset -> x",
                             "if activated the shot and receivers offsets are written to the corresponding "
                             "x-traceheadercoordinates");
  UTMConversion = Box(box, "UTMConversion", {});
  for (const std::string& c : ProjectUpdateConversions())
    UTMConversion->addItem(AnsiToQString(c));
  UtmToDegreeZoneCombo = Box(box, "UtmToDegreeZoneCombo", {});
  // Gives 120 entries in the order utm01n, utm01s, utm02n up to utm60s. The two-digit format keeps
  // them equally long, and "utm60" with its terminator takes 6 of the 8 bytes.
  for (int zone = 1; zone <= 60; ++zone) {
    char text[8];
    std::snprintf(text, sizeof text, "utm%02d", zone);
    UtmToDegreeZoneCombo->addItem(QString(text) + "n");
    UtmToDegreeZoneCombo->addItem(QString(text) + "s");
  }
  // Replaces the shown "utm01n", which became current when it was added. The text stays until the
  // user picks a zone or LoadDataClick finds one in the first file's header.
  UtmToDegreeZoneCombo->setEditText("zone");
  UtmToDegreeZoneCombo->setToolTip("choose the wanted utm zone from the list");
  UtmToDegreeZoneLabel = new QLabel("utm-zone", box);

  auto* correct = MakeNamed<QGroupBox>(box, "GPSCorrectBox");
  auto* cl = new QGridLayout(correct);
  UpdateCorrectOffsetLabel = new QLabel("offset: ", correct);
  UpdateCorrectOffsetEdit = MakeNamed<QLineEdit>(correct, "UpdateCorrectOffsetEdit");
  UpdateCorrectOffsetEdit->setText("0");
  UpdateCorrectLatOffsetLabel = new QLabel("lat. offset: ", correct);
  UpdateCorrectLatOffsetEdit = MakeNamed<QLineEdit>(correct, "UpdateCorrectLatOffsetEdit");
  UpdateCorrectLatOffsetEdit->setText("0");
  UpdateCorrectOffsetSmoothLabel = new QLabel("smooth:", correct);
  UpdateCorrectOffsetSmooth = MakeNamed<QSpinBox>(correct, "UpdateCorrectOffsetSmooth");
  UpdateCorrectOffsetSmooth->setRange(1, 1000);
  UpdateCorrectOffsetSmooth->setValue(10);
  UpdateCorrectOffsetSmoothDirection =
      Box(correct, "UpdateCorrectOffsetSmoothDirection", {"back", "middle", "forward"}, false);
  // Index 1 is "middle". UpdateOptions hands over the index, so the order back, middle, forward is
  // part of the meaning.
  UpdateCorrectOffsetSmoothDirection->setCurrentIndex(1);
  UpdateCorrectReadFromAsciiFile = Check(correct, "UpdateCorrectReadFromAsciiFile", "offsets from file");
  UpdateCorrectReadFromFileHeader = Check(correct, "UpdateCorrectReadFromFileHeader", "offsets from header");
  CorrectForOffset = Check(correct, "CorrectForOffset", "correct for offset ");
  cl->addWidget(UpdateCorrectOffsetLabel, 0, 0);
  cl->addWidget(UpdateCorrectOffsetEdit, 0, 1);
  cl->addWidget(UpdateCorrectLatOffsetLabel, 1, 0);
  cl->addWidget(UpdateCorrectLatOffsetEdit, 1, 1);
  cl->addWidget(UpdateCorrectOffsetSmoothLabel, 2, 0);
  cl->addWidget(UpdateCorrectOffsetSmooth, 2, 1);
  UpdateCorrectOffsetSmoothDirectionLabel = new QLabel("smooth dir.", correct);
  cl->addWidget(UpdateCorrectOffsetSmoothDirectionLabel, 3, 0);
  cl->addWidget(UpdateCorrectOffsetSmoothDirection, 3, 1);
  cl->addWidget(UpdateCorrectReadFromAsciiFile, 4, 0, 1, 2);
  cl->addWidget(UpdateCorrectReadFromFileHeader, 5, 0, 1, 2);
  cl->addWidget(CorrectForOffset, 6, 0, 1, 2);

  SmoothCoordinatesEdit = MakeNamed<QSpinBox>(box, "SmoothCoordinatesEdit");
  SmoothCoordinatesEdit->setRange(0, 1000);
  SmoothCoordinatesEdit->setValue(4);
  SmoothCoordinatesEdit->setToolTip("enter the factor for the rec.coordinates check");
  SmoothXYCoordinates = Check(box, "SmoothXYCoordinates", "smooth xy-coord.");
  SmoothZCoordinates = Check(box, "SmoothZCoordinates", "smooth z-coord.");
  CalculateDistancies = Check(
      box, "CalculateDistancies", "calculate distancies",
      "if activated the traceheader distancies will be calculated based on the xy-traceheader coordinates");

  // `row` moves on with the last widget of each line: a label placed at `row` and its edit at
  // `row++` share a line, and the next widget starts a new one.
  int row = 0;
  l->addWidget(UpdateTraceHeaders, row++, 0, 1, 2);
  l->addWidget(UTMLatitudeCoordinate, row, 0);
  l->addWidget(GPSLatitudeCoordinate, row++, 1);
  for (QCheckBox* c : {GPSReadFromoneSingleFile, NoDegreeConversion, ConsiderBlankGPSLines,
                       AsciiInterpolUseDistancies, OffsetOnXPostition})
    l->addWidget(c, row++, 0, 1, 2);
  l->addWidget(new QLabel("utm-conversion:", box), row, 0);
  l->addWidget(UTMConversion, row++, 1);
  l->addWidget(UtmToDegreeZoneLabel, row, 0);
  l->addWidget(UtmToDegreeZoneCombo, row++, 1);
  l->addWidget(correct, row++, 0, 1, 2);
  l->addWidget(new QLabel("smooth", box), row, 0);
  l->addWidget(SmoothCoordinatesEdit, row++, 1);
  for (QCheckBox* c : {SmoothXYCoordinates, SmoothZCoordinates, CalculateDistancies})
    l->addWidget(c, row++, 0, 1, 2);
  g->addWidget(box, 2, 1, 1, 2);

  // Reacts to the text rather than to a pick from the list, so a typed source changes the panels
  // too.
  connect(UpdateTraceHeaders, &QComboBox::currentTextChanged, this, [this] { UpdateTraceHeadersChange(); });
  connect(CorrectForOffset, &QCheckBox::clicked, this, [this] { CorrectForOffsetClick(); });
  // The two offset sources exclude each other, and the edits are open just when neither is ticked.
  // Ticking the file while the header is ticked clears the header and keeps the edits disabled;
  // unticking the file then leaves both off and enables them. Using clicked instead of toggled
  // matters: setChecked from code doesn't emit it, so the two handlers don't set each other off.
  connect(UpdateCorrectReadFromAsciiFile, &QCheckBox::clicked, this, [this](bool on) {
    if (on) UpdateCorrectReadFromFileHeader->setChecked(false);
    const bool edits =
        !UpdateCorrectReadFromAsciiFile->isChecked() && !UpdateCorrectReadFromFileHeader->isChecked();
    UpdateCorrectOffsetEdit->setEnabled(edits);
    UpdateCorrectLatOffsetEdit->setEnabled(edits);
  });
  // Mirror of the handler above with the roles swapped; a change to the rule for the edits has to
  // be made in both.
  connect(UpdateCorrectReadFromFileHeader, &QCheckBox::clicked, this, [this](bool on) {
    if (on) UpdateCorrectReadFromAsciiFile->setChecked(false);
    const bool edits =
        !UpdateCorrectReadFromAsciiFile->isChecked() && !UpdateCorrectReadFromFileHeader->isChecked();
    UpdateCorrectOffsetEdit->setEnabled(edits);
    UpdateCorrectLatOffsetEdit->setEnabled(edits);
  });
  // Stored at once, so FormShow can restore the choice the next time. FormShow's own setChecked
  // doesn't emit idClicked and so writes nothing back.
  connect(UTMLatitudeGroup, &QButtonGroup::idClicked, this, [](int id) { Settings.LatLongStoreCode = id; });
  connect(GPSLatitudeGroup, &QButtonGroup::idClicked, this, [] {});
  // The zone is open for this one conversion, recognised by its exact text. A renamed entry in the
  // conversion list would leave the zone box disabled.
  connect(UTMConversion, &QComboBox::currentTextChanged, this, [this] {
    const bool zone = UTMConversion->currentText() == "UTM-DEGREE-conversion";
    UtmToDegreeZoneCombo->setEnabled(zone);
    UtmToDegreeZoneLabel->setEnabled(zone);
  });
  connect(UtmToDegreeZoneCombo, &QComboBox::activated, this, [] {});
  connect(UpdateCorrectOffsetSmoothDirection, &QComboBox::activated, this, [] {});
  for (QCheckBox* c :
       {GPSReadFromoneSingleFile, NoDegreeConversion, ConsiderBlankGPSLines, AsciiInterpolUseDistancies,
        OffsetOnXPostition, SmoothXYCoordinates, SmoothZCoordinates, CalculateDistancies})
    connect(c, &QCheckBox::toggled, this, [] {});
  // The first conversion became current before the handler above was connected, so the starting
  // state has to be set here.
  UtmToDegreeZoneCombo->setEnabled(false);
  UtmToDegreeZoneLabel->setEnabled(false);
}

// Puts the form into its starting state. The shared table state is replaced first because
// UpdateTraceHeadersChange at the end asks AllSingleShots, which would otherwise judge by the
// files of an earlier run.
void TProjectFileHeadersForm::FormShow() {
  ProjectHeaderTable = TProjectHeaderTableGlobals{};
  // Values other than 1 count as 0, so a stored 5 selects "x-coord". Without this, button() would
  // return null for an id the group doesn't have and the next lines would dereference it.
  const int latitude = Settings.LatLongStoreCode == 1 ? 1 : 0;
  for (QButtonGroup* group : {UTMLatitudeGroup, GPSLatitudeGroup})
    group->button(latitude)->setChecked(true);
  // Comes before ShowGrid, which takes the column headings from row 0 of `Grid`.
  SetUpHeaderTableCaptions(Grid, false);
  FileFilterEdit->setText(AnsiToQString(Settings.FileNameFilter));
  // Repeats the rule of the toggled handler, which has not run for the tick set while building.
  FixEndCoordinate->setEnabled(FixTraceIncrement->isChecked());
  ShowGrid();
  UpdateTraceHeadersChange();
}

// The same step RunProjectFileHeaders takes at its end, needed because LoadDataClick works with
// the shared `Header`.
void TProjectFileHeadersForm::FormClose() { ReadHeaderOfDataFileKeepDisplay(1); }

// Runs one button action and then redraws, even after a conversion error, since the action may
// have changed part of `Grid` before it stopped. Exceptions of other types pass through and skip
// the redraw.
void TProjectFileHeadersForm::Guard(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
  ShowGrid();
}

// Rebuilds the widget from `Grid`; the direction from widget to `Grid` is CellTyped's.
void TProjectFileHeadersForm::ShowGrid() {
  // Setting the row count and the items emits the signals CellTyped and CellSelected listen to.
  // The flag makes both return at once; otherwise each filled cell would be written back and could
  // count as a chosen interpolation cell.
  syncing_ = true;
  // Row 0 is the caption row and isn't counted: 5 rows in `Grid` give 4 in the widget. The cast to
  // int comes before the subtraction, so an empty `Grid` gives -1, raised to one row, and not a
  // huge unsigned number.
  const int rows = std::max(1, static_cast<int>(Grid.Rows.size()) - 1);
  StringGrid1->setRowCount(rows);
  QStringList captions;
  // With no rows at all a default row stands in for the captions, as Rows[0] wouldn't exist.
  for (const std::string& c : Grid.Rows.empty() ? THeaderTableRow{} : Grid.Rows[0])
    captions << AnsiToQString(c);
  StringGrid1->setHorizontalHeaderLabels(captions);
  // `r` counts rows of `Grid` from 1, the widget counts from 0, hence `r - 1` when the item is
  // set.
  for (int r = 1; r <= rows; ++r)
    for (int c = 0; c < kHeaderTableColumns; ++c) {
      auto* item = new QTableWidgetItem(AnsiToQString(Grid.Cell(r, c)));
      // The first column can be selected but not typed into.
      if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      // The table takes ownership of the item and deletes the one that was in the cell.
      StringGrid1->setItem(r - 1, c, item);
    }
  TimeDim->setEnabled(Grid.TimeDimensionEnabled);
  TimeDimBox->setEnabled(Grid.TimeDimensionEnabled);
  syncing_ = false;
}

// Carries one typed cell into `Grid` as plain text; no number is checked here, so a bad one shows
// up when an action converts it.
void TProjectFileHeadersForm::CellTyped(int row, int column) {
  if (syncing_ || row < 0 || column < 0) return;
  const QTableWidgetItem* item = StringGrid1->item(row, column);
  // Shifts past the caption row: widget row 2 is `Grid` row 3. A cell without an item counts as
  // empty text.
  Grid.Row(row + 1)[static_cast<std::size_t>(column)] = item ? QStringToAnsi(item->text()) : std::string();
  const auto& t = ProjectHeaderTable;
  // Typing into the chosen start cell gives the start its new value.
  if (Interpolate->isChecked() && !t.HeaderTableInterpolationArmed &&
      t.HeaderTableInterpolationRow == row + 1 && t.HeaderTableInterpolationColumn == column) {
    // Arming again makes the CellSelected call below offer this cell as the start once more. For
    // example, with the start at `Grid` row 3, column 5, typing into widget row 2, column 5
    // matches and restarts from the new value; typing elsewhere leaves the start alone.
    ProjectHeaderTable.HeaderTableInterpolationArmed = true;
  }
  // Must follow the write to `Grid`, since the interpolation reads the cell from there. With the
  // interpolate button up the call returns at once.
  CellSelected(row, column);
}

// Feeds cells to the interpolation while its button is down. InterpolationCellChosen answers true
// when the button is to be released; until then the form waits for a further cell.
void TProjectFileHeadersForm::CellSelected(int row, int column) {
  if (syncing_ || row < 0 || column < 0 || !Interpolate->isChecked()) return;
  bool release = false;
  // This runs from table signals and not through Guard, so it has to catch the conversion error
  // itself. The button stays down afterwards and another cell can be chosen.
  try {
    release = InterpolationCellChosen(Grid, row + 1, column);
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
    return;
  }
  if (!release) return;
  // Released before the redraw; the toggled handler clears the armed flag, and ShowGrid then
  // brings the changed cells of `Grid` into view.
  Interpolate->setChecked(false);
  ShowGrid();
}

// Leaves its result in `ChosenFiles` and returns whether there is one. `name` tells the dialog
// facade which dialog is meant, and `several` allows more than one file.
bool TProjectFileHeadersForm::ChooseFiles(const char* name, const QString& folder, const std::string& filter,
                                          bool several) {
  // Emptied first, so a cancelled dialog can't leave the files of an earlier one behind.
  ChosenFiles.clear();
  const int result = platform::Dialogs::RunModal(name, [this, folder, filter, several] {
    QFileDialog dialog(this, "open", folder);
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles())
      ChosenFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  // Anything but OK counts as no choice; callers can go by the list alone.
  if (result != platform::mrOk) ChosenFiles.clear();
  return !ChosenFiles.empty();
}

// The dialog's return value isn't used: an empty list goes on to ChooseHeaderTableFiles as well,
// and the file count afterwards decides whether there is a first file to read.
void TProjectFileHeadersForm::LoadDataClick() {
  const THeaderTableFileChoice choice = HeaderTableFileChoice(Text(Filepath));
  ChooseFiles("OpenDialog1", AnsiToQString(choice.Folder), choice.Filter, true);
  ChooseHeaderTableFiles(Grid, ChosenFiles);
  if (ProjectHeaderTable.MultiFileCount < 1) return;
  // The units and choices of the first file.
  ReadHeaderTableFile(1, 1);
  DistDimBox->setEditText(AnsiToQString(Header.DistanceDimension));
  TimeDimBox->setEditText(AnsiToQString(Header.TimeDimension));
  // The box has items 0 to 7, so a header with type 9, or a negative one, selects item 0.
  DataTypeBox->setCurrentIndex(Header.DataType >= 0 && Header.DataType <= 7 ? Header.DataType : 0);
  platform::SetEditText(ColorBarSign, Header.ValueDimension);
  // A header without a zone leaves the box as it was, including a zone the user has chosen.
  if (!Header.UtmZone.empty()) UtmToDegreeZoneCombo->setEditText(AnsiToQString(Header.UtmZone));
  // The loaded files may all be of one type now, which AllSingleShots feeds into the choice of
  // panels.
  UpdateTraceHeadersChange();
}

void TProjectFileHeadersForm::LoadASCIIButtonClick() {
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "ASCII");
  // After this line `ChosenFiles` holds at least one entry, so front() below is valid.
  if (!ChooseFiles("OpenDialog2", platform::PathToQString(folder), "file table|*.TAB", false)) return;
  LoadGeometryTable(Grid, ChosenFiles.front(), Text(Filepath) == "rawdata");
  UpdateTraceHeadersChange();
}

// Both a cancelled query, which gives no value, and an empty name end here without a file being
// written.
void TProjectFileHeadersForm::SaveASCIITableClick() {
  const auto name = platform::Dialogs::InputQuery("ASCII-geometry table",
                                                  "enter name of ASCII geometry table without extension", "");
  if (!name || name->empty()) return;
  SaveGeometryTable(Grid, platform::AnsiTextToPath(*name)); // the query's text as the file's name
}

// Read afresh for each click and used by both UpdateButtonClick and SaveButtonClick, so updating
// the table and saving it go by the same choices. Dimensions, data type and zone are passed as the
// shown text.
THeaderTableSaveOptions TProjectFileHeadersForm::SaveOptions() const {
  THeaderTableSaveOptions o;
  o.UpdatePlotSettings = UpdatePlotSettings->isChecked();
  o.UpdateAxisNames = UpdateAxisNames->isChecked();
  o.FixTraceIncrement = FixTraceIncrement->isChecked();
  o.FixEndCoordinate = FixEndCoordinate->isChecked();
  o.UpdateDistanceDimension = UpdateDistanceDimension->isChecked();
  o.UpdateTimeDimension = UpdateTimeDimension->isChecked();
  o.UpdateDataType = UpdateDataType->isChecked();
  o.UpdateValueDimension = UpdateValueDimension->isChecked();
  o.UpdateUtmZone = UpdateUtmZone->isChecked();
  o.ParameterFileOldFormat = ParameterFileOldFormat->isChecked();
  o.DistanceDimension = Text(DistDimBox);
  o.TimeDimension = Text(TimeDimBox);
  o.DataType = Text(DataTypeBox);
  o.ValueDimension = EditText(ColorBarSign);
  o.UtmZone = Text(UtmToDegreeZoneCombo);
  return o;
}

// Collects the trace header choices for SaveButtonClick. Hidden controls are read too, because
// UpdateTraceHeadersChange hides them without resetting their values; which ones count depends on
// `Source`.
TProjectUpdateOptions TProjectFileHeadersForm::UpdateOptions() const {
  TProjectUpdateOptions o;
  o.Source = Text(UpdateTraceHeaders);
  // checkedId() is -1 when no button is down, which becomes 0 here.
  o.LatitudeIndex = UTMLatitudeGroup->checkedId() == 1 ? 1 : 0;
  o.ReadFromOneFile = GPSReadFromoneSingleFile->isChecked();
  o.NoDegreeConversion = NoDegreeConversion->isChecked();
  o.ConsiderBlankGpsLines = ConsiderBlankGPSLines->isChecked();
  o.AsciiInterpolUseDistances = AsciiInterpolUseDistancies->isChecked();
  o.OffsetOnXPosition = OffsetOnXPostition->isChecked();
  o.Conversion = Text(UTMConversion);
  // The enabled state travels along because a disabled box keeps its text, and the receiver
  // couldn't tell from `Conversion` alone. CalculateDistances below is handled the same way.
  o.ConversionEnabled = UTMConversion->isEnabled();
  o.ConversionZone = Text(UtmToDegreeZoneCombo);
  // Both values are read before anything is saved.
  o.Offset = EditNumber(UpdateCorrectOffsetEdit);
  o.LateralOffset = EditNumber(UpdateCorrectLatOffsetEdit);
  o.OffsetSmooth = UpdateCorrectOffsetSmooth->value();
  o.OffsetSmoothDirection = UpdateCorrectOffsetSmoothDirection->currentIndex();
  o.OffsetsFromFile = UpdateCorrectReadFromAsciiFile->isChecked();
  o.OffsetsFromHeader = UpdateCorrectReadFromFileHeader->isChecked();
  o.CorrectForOffset = CorrectForOffset->isChecked();
  o.SmoothCoordinates = static_cast<float>(SmoothCoordinatesEdit->value());
  o.SmoothXY = SmoothXYCoordinates->isChecked();
  o.SmoothZ = SmoothZCoordinates->isChecked();
  o.CalculateDistances = CalculateDistancies->isChecked();
  o.CalculateDistancesEnabled = CalculateDistancies->isEnabled();
  o.InsertMarkers = InsertMarkers->isChecked();
  return o;
}

// The file count comes first so that an empty table answers false whatever the other two fields
// hold. All files must share one data type and that type must be 1.
bool TProjectFileHeadersForm::AllSingleShots() const {
  return ProjectHeaderTable.MultiFileCount > 0 && ProjectHeaderTable.HeaderTableCommonDataType &&
         ProjectHeaderTable.HeaderTableDataType == 1;
}

// Works on `Grid` alone from here; Guard's redraw then shows the result.
void TProjectFileHeadersForm::UpdateButtonClick() { UpdateHeaderTable(Grid, SaveOptions()); }

// After the confirmation the options are read, the trace header update is prepared, and then the
// table is saved with the update called back for each file SaveHeaderTable passes to it. A bad
// number in the offset edits throws in UpdateOptions, before this last step.
void TProjectFileHeadersForm::SaveButtonClick() {
  if (platform::MessageDlg("you want to save the file header changes?", platform::TMsgDlgType::Confirmation,
                           platform::mbYesNo) != platform::mrYes)
    return;
  TProjectUpdateOptions options = UpdateOptions();
  TProjectTraceHeaderUpdate update(options);
  // Lets the update ask for a file without knowing the form. An empty string means that nothing
  // was chosen. The callback has to be in place before Prepare.
  update.ChooseFile = [this](const std::string& filter, const std::string& folder) {
    return ChooseFiles("OpenDialog3", platform::PathToQString(folder), filter, false) ? ChosenFiles.front()
                                                                            : std::string();
  };
  update.Prepare(AllSingleShots());
  // Read back after Prepare so that the box shows the value left in `options`. Setting it from
  // code doesn't trigger the clicked handler.
  UpdateCorrectReadFromAsciiFile->setChecked(options.OffsetsFromFile);
  // The lambda refers to the local `update`, so it is valid during this call and must not be kept
  // beyond it.
  SaveHeaderTable(Grid, SaveOptions(),
                  [&update](const std::string& file, bool first) { return update.UpdateFile(file, first); });
}

// Moves the files' coordinates by a marker and lists those for which that failed. The texts of
// both edits are handed over unconverted.
void TProjectFileHeadersForm::MarkerRelocateClick() {
  if (!FixTraceIncrement->isChecked()) {
    platform::ShowInformation("markerrelocate only supported with FixTraceIncrement activated");
    return;
  }
  const std::vector<std::string> missed =
      RelocateHeaderTableByMarker(Grid, EditText(MarkerRelocateEdit), EditText(MarkerRelocateNumber),
                                  CommentMarker->isChecked(), FixEndCoordinate->isChecked());
  if (missed.empty()) return;
  // An open list keeps its place and is extended. Otherwise it is laid over the form: at 800 by
  // 640 it starts at (100, 40) with size 400 by 320, and the close button is centred on x = 300
  // with its top at y = 200, the middle of the list.
  if (!ListBox1->isVisible()) {
    ListBox1->setGeometry(width() / 8, height() / 16, width() / 2, height() / 2);
    ExitListBox1->move(width() / 8 + width() / 4 - ExitListBox1->width() / 2, height() / 16 + height() / 4);
    ListBox1->show();
    ExitListBox1->show();
    // The button lies inside the area of the list and would be covered without this.
    ExitListBox1->raise();
  }
  const QString title = "no relocation could be done for the following files";
  // The heading is added once per opening; names from later runs follow under it.
  if (ListBox1->findItems(title, Qt::MatchExactly).isEmpty()) ListBox1->addItem(title);
  for (const std::string& name : missed)
    ListBox1->addItem(platform::MessageTextToQString(name));
}

// The dialog comes first, as it settles which printer CurrentPrinter then gives; cancelling prints
// nothing.
void TProjectFileHeadersForm::PrintButtonClick() {
  if (!platform::ShowPrintDialog(PdfFileSuggestion("fileheaders"))) return;
  PrintHeaderTable(Grid, platform::CurrentPrinter());
}

// Fits the controls to the source text, the offset tick and the type of the loaded files. It has
// to run again whenever one of the three changes, hence the calls from FormShow, the load handlers
// and the two change handlers.
void TProjectFileHeadersForm::UpdateTraceHeadersChange() {
  const TProjectUpdatePanels p =
      ProjectUpdatePanelsFor(Text(UpdateTraceHeaders), CorrectForOffset->isChecked(), AllSingleShots());
  UpdateCorrectOffsetLabel->setText(AnsiToQString(p.OffsetLabel));
  UpdateCorrectLatOffsetLabel->setText(AnsiToQString(p.LatOffsetLabel));
  // Labels and edits are switched together so that no label is left standing alone. Hiding keeps
  // the entered values for when the source is chosen again.
  for (QWidget* w : std::initializer_list<QWidget*>{UpdateCorrectOffsetLabel, UpdateCorrectOffsetEdit,
                                                    UpdateCorrectLatOffsetLabel, UpdateCorrectLatOffsetEdit})
    w->setVisible(p.OffsetEdits);
  for (QWidget* w : std::initializer_list<QWidget*>{UpdateCorrectOffsetSmoothLabel, UpdateCorrectOffsetSmooth,
                                                    UpdateCorrectOffsetSmoothDirectionLabel,
                                                    UpdateCorrectOffsetSmoothDirection})
    w->setVisible(p.Smoothing);
  UpdateCorrectReadFromAsciiFile->setVisible(p.OffsetsFromFile);
  UTMLatitudeCoordinate->setVisible(p.UtmLatitude);
  GPSLatitudeCoordinate->setVisible(p.GpsLatitude);
  GPSReadFromoneSingleFile->setVisible(p.OneFile);
  AsciiInterpolUseDistancies->setVisible(p.AsciiInterpol);
  NoDegreeConversion->setVisible(p.NoDegree);
  ConsiderBlankGPSLines->setVisible(p.ConsiderBlank);
  ConsiderBlankGPSLines->setText(AnsiToQString(p.ConsiderBlankCaption));
  ConsiderBlankGPSLines->setToolTip(AnsiToQString(p.ConsiderBlankHint));
  // These two are disabled and stay visible, unlike the others; UpdateOptions passes their enabled
  // state on.
  UTMConversion->setEnabled(p.ConversionEnabled);
  CalculateDistancies->setEnabled(p.CalculateDistancesEnabled);
  OffsetOnXPostition->setVisible(p.OffsetOnXPosition);
}

// The offset correction exists both as a tick and as a source of its own. When it is ticked while
// that source is selected, the source goes back to the first entry, so the correction isn't
// requested twice.
void TProjectFileHeadersForm::CorrectForOffsetClick() {
  UpdateTraceHeadersChange();
  if (CorrectForOffset->isChecked() &&
      Text(UpdateTraceHeaders) == "correct for offset in profile direction") {
    UpdateTraceHeaders->setCurrentIndex(0);
    // Needed besides the index: if the source was typed while entry 0 was current,
    // setCurrentIndex(0) changes nothing and the typed text would remain. The change of text runs
    // UpdateTraceHeadersChange again.
    UpdateTraceHeaders->setEditText(UpdateTraceHeaders->itemText(0));
  }
}

// The global pointer is set for the length of the modal run, so other code can reach the form, and
// is cleared right after it so that nobody uses a closed one.
void RunProjectFileHeaders(QWidget* owner) {
  ProjectFileHeadersForm = new TProjectFileHeadersForm(owner);
  platform::RunOwnedModal("ProjectFileHeadersForm", ProjectFileHeadersForm);
  ProjectFileHeadersForm = nullptr;
  // The header is the current profile's again, however the table ended.
  ReadHeaderOfDataFileKeepDisplay(1);
}
