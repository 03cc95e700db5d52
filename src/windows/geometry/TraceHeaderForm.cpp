/*
 * Lets the user view one trace's header at a time and run bulk updates on the header data of a
 * file. A trace is loaded into the shared record TraceIo.TraceHeader(), copied from there into the
 * edits, and read back from the edits when the user types in single-trace mode or starts an update
 * that needs them. TraceHeaderWindow holds the mode, the trace number and the operation values,
 * while TraceHeaderOptions mirrors the option controls. The chosen update type decides which
 * option panels are visible and which inputs an update takes. FormShow sets the mode and loads
 * trace 1, so it has to run before the handlers have a meaningful trace to work on.
 */
#include "windows/geometry/TraceHeaderForm.h"

#include "base/NumberText.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceHeaderArrays.h"
#include "exchange/ImportRun.h"
#include "procdialogs/CompactPanel.h"
#include "geometry/CmpGeometry.h"
#include "geometry/EnsemblesAndPlanes.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "windows/shell/HelpContext.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/TraceHeaderAsciiSaveForm.h"
#include "windows/geometry/TraceHeaderTabellaForm.h"
#include "windows/shell/ControlBinding.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cstdio>

using platform::AnsiToQString;
using platform::EditText;
using platform::QStringToAnsi;
using platform::SetEditText;

namespace {

// Puts a caption in the given column and its edit in the next one, so a grid filled this way needs
// two columns per field. Neither widget gets a parent here; adding them to the grid hands them to
// the widget that owns the layout. The label stays unnamed, and callers that need it later fetch
// it by its grid position.
QLineEdit* Field(QGridLayout* grid, int row, int column, const char* caption, const char* name,
                 const char* hint = nullptr) {
  auto* label = new QLabel(caption);
  auto* edit = MakeNamed<QLineEdit>(nullptr, name);
  if (hint) edit->setToolTip(hint);
  grid->addWidget(label, row, column);
  grid->addWidget(edit, row, column + 1);
  return edit;
}

// The button ids are the indices of the items, and the handlers rely on that: a check such as id
// == 3 means the fourth caption. Reordering the items therefore changes behaviour elsewhere, not
// just the look.
QButtonGroup* RadioGroup(QWidget* owner, QGroupBox* box, const char* name,
                         const std::vector<const char*>& items, int columns = 1) {
  auto* group = new QButtonGroup(owner);
  group->setObjectName(name);
  auto* grid = new QGridLayout(box);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    auto* b = new QRadioButton(items[static_cast<std::size_t>(i)], box);
    b->setObjectName(QString(name) + QString::number(i));
    group->addButton(b, i);
    // Fills row by row. With two columns, item 3 lands in row 3 / 2 = 1 and column 3 % 2 = 1, the
    // lower right corner of a group of four.
    grid->addWidget(b, i / columns, i % columns);
  }
  // One button is checked from the start, so checkedId() is 0 rather than -1 before the first
  // click. This needs at least one item, because button(0) is null for an empty list.
  group->button(0)->setChecked(true);
  return group;
}

// A plain QSpinBox allows 0 to 99 and would silently clamp larger trace numbers and negative
// values, so the range is opened to the full int.
QSpinBox* Unbounded(QWidget* parent, const char* name) {
  auto* s = MakeNamed<QSpinBox>(parent, name);
  s->setRange(INT_MIN, INT_MAX);
  return s;
}

std::string General(double v, int digits) { return platform::FormatGeneral(v, digits); }

// A decimal edit into value unless it is empty or a lone "-"; a text that
// is no number throws the conversion error.
void TakeDecimal(const QLineEdit* edit, double& value) {
  const std::string text = EditText(edit);
  // Edits are read on each keystroke in single-trace mode, where a field is briefly empty or holds
  // just the "-" of a number such as -12.5. Keeping the old value then avoids an error message in
  // the middle of typing.
  if (text.empty() || text == "-") return;
  value = static_cast<double>(TextToExtended(text));
}

// Goes through the double version so that the rule for empty texts exists once. If the text is
// skipped, the old float comes back unchanged, since float to double and back is exact.
void TakeDecimal(const QLineEdit* edit, float& value) {
  double v = value;
  TakeDecimal(edit, v);
  value = static_cast<float>(v);
}

// Also read as a decimal, so a text such as 12.7 is rounded by Round32 instead of being refused.
// An int32 fits a double exactly, which means a skipped text returns the old number unaltered.
void TakeInteger(const QLineEdit* edit, std::int32_t& value) {
  double v = value;
  TakeDecimal(edit, v);
  value = platform::Round32(v);
}

// The same for the fields of the packed trace header, which are read and
// written by value.
double DecimalOr(const QLineEdit* edit, double old) {
  // The parameter is a local copy that TakeDecimal can bind a reference to; a member of a packed
  // struct cannot be bound that way. The caller assigns the result back to the field.
  TakeDecimal(edit, old);
  return old;
}

std::int32_t IntegerOr(const QLineEdit* edit, std::int32_t old) {
  TakeInteger(edit, old);
  return old;
}

// Returns the caption of the checked button, which makes the captions part of the data:
// TakeOptions and UpdateOptions pass them on as option values. Rewording a radio button changes
// what the operations receive.
std::string CheckedText(const QButtonGroup* g) {
  return g->checkedButton() ? QStringToAnsi(g->checkedButton()->text()) : std::string();
}

} // namespace

// The order of the steps matters. Both groups must be built before they go into the layout and
// before ConnectControls uses their pointers, and ShowOptionPanels runs last because it touches
// widgets from the option panels.
TTraceHeaderForm::TTraceHeaderForm(QWidget* parent) : TShellForm("TraceHeaderForm", "trace header", parent) {
  setWindowFlag(Qt::Tool);
  SetHelpContext(this, 5100);
  auto* layout = new QHBoxLayout(this);
  BuildHeaderFields();
  BuildUpdateGroup();
  layout->addWidget(Coordinates);
  layout->addWidget(Actualize);
  ConnectControls();
  ShowOptionPanels();
  // The trace-header table of the import (after shots) and of the compact
  // panel's "trace coordinates" opens on the 2D window's primary profile.
  ImportRunHooks.ShowTraceHeaderTable = [] { OpenTraceHeaderTable(Windows.DataAnalysis, 0, true, true); };
  CompactPanelHooks.ShowTraceCoordinateTable = [] {
    OpenTraceHeaderTable(Windows.DataAnalysis, 3, true, true);
  };
}

// Empties the two hooks that the constructor filled. Each hook is a single slot, so a second form
// would replace the entries of the first, and destroying either one would clear them for both.
TTraceHeaderForm::~TTraceHeaderForm() {
  ImportRunHooks.ShowTraceHeaderTable = nullptr;
  CompactPanelHooks.ShowTraceCoordinateTable = nullptr;
}

// Lays out the edits as caption and edit pairs, one per row, with the buttons spanning both
// columns below. The edits stay empty here; ShowTraceHeaderAndOptions fills them.
void TTraceHeaderForm::BuildHeaderFields() {
  Coordinates = MakeNamed<QGroupBox>(this, "Coordinates");
  Coordinates->setTitle("coordinates");
  platform::FillBackground(Coordinates, QColor(0xbf, 0xcd, 0xdb));
  auto* g = new QGridLayout(Coordinates);
  g->addWidget(new QLabel("trace:"), 0, 0);
  TraceNumberSpinEdit = Unbounded(Coordinates, "TraceNumberSpinEdit");
  g->addWidget(TraceNumberSpinEdit, 0, 1);
  DistanceEdit = Field(g, 1, 0, "distance:", "DistanceEdit", "enter the distance along the profile");
  ShotXEdit = Field(g, 2, 0, "shot x-pos:", "ShotXEdit", "enter the shot position in x-direction");
  ShotYEdit = Field(g, 3, 0, "shot y-pos:", "ShotYEdit", "enter the shot position in y-direction");
  RecXEdit = Field(g, 4, 0, "rec. x-pos.:", "RecXEdit", "enter the receiver position in x-direction");
  RecYEdit = Field(g, 5, 0, "rec. y-pos.:", "RecYEdit", "enter the receiver position in y-direction");
  CMPXEdit = Field(g, 6, 0, "CMP x-pos.:", "CMPXEdit", "enter the CMP position in x-direction");
  CMPYEdit = Field(g, 7, 0, "CMP y-pos.:", "CMPYEdit", "enter CMP position in y-direction");
  RecZEdit = Field(g, 8, 0, "rec z-pos:", "RecZEdit", "enter the elevation of the receiver");
  ShotZEdit = Field(g, 9, 0, "shot z-pos:", "ShotZEdit");
  EnsembleNoEdit = Field(g, 10, 0, "Ensemble-nr.:", "EnsembleNoEdit");
  RecordNoEdit = Field(g, 11, 0, "field record nr.: ", "RecordNoEdit");
  TimeCollectEdit = Field(g, 12, 0, "TimeCollect:", "TimeCollectEdit");
  TimeCollectHours = MakeNamed<QLabel>(Coordinates, "TimeCollectHours");
  // Row 13 has no caption: the label sits directly under the TimeCollect edit and shows the same
  // value as text. That is why the field rows jump from 12 to 14.
  g->addWidget(TimeCollectHours, 13, 1);
  TimeDelayEdit = Field(g, 14, 0, "time delay:", "TimeDelayEdit");
  ScanDirectionEdit = Field(g, 15, 0, "scan direction:", "ScanDirectionEdit");
  SaveOnAscii = MakeNamed<QPushButton>(Coordinates, "SaveOnAscii");
  SaveOnAscii->setText("SaveOnAscii");
  SaveOnAscii->setToolTip("saves the traceheader coordinates on an ASCII-file");
  g->addWidget(SaveOnAscii, 16, 0, 1, 2);
  auto* control = MakeNamed<QWidget>(Coordinates, "ControlPanel");
  auto* row = new QHBoxLayout(control);
  ApplyButton = MakeNamed<QPushButton>(control, "ApplyButton");
  ApplyButton->setText("apply");
  CloseButton = MakeNamed<QPushButton>(control, "CloseButton");
  CloseButton->setText("close");
  row->addWidget(ApplyButton);
  row->addWidget(CloseButton);
  g->addWidget(control, 17, 0, 1, 2);
}

void TTraceHeaderForm::BuildUpdateGroup() {
  Actualize = MakeNamed<QGroupBox>(this, "Actualize");
  Actualize->setTitle("Update");
  platform::FillBackground(Actualize, QColor(0xc0, 0xdc, 0xc0));
  auto* v = new QVBoxLayout(Actualize);
  TypeEdit = MakeNamed<QComboBox>(Actualize, "TypeEdit");
  // The entries serve as keys as well as captions. ActualizeButtonClick compares the selected text
  // with literals such as "circle", and PanelsForUpdateType is handed the same text. Filling the
  // list here, before ConnectControls, also means that the first entry becoming current triggers
  // no handler.
  for (const std::string& t : TraceHeaderUpdateTypes())
    TypeEdit->addItem(AnsiToQString(t));
  TypeEdit->setMaxVisibleItems(11);
  v->addWidget(TypeEdit);
  ActualizeButton = MakeNamed<QPushButton>(Actualize, "ActualizeButton");
  ActualizeButton->setText("update");
  v->addWidget(ActualizeButton);
  ProjectYToXZ = MakeNamed<QPushButton>(Actualize, "ProjectYToXZ");
  ProjectYToXZ->setText("project y to xz-plane");
  ProjectYToXZ->setToolTip("project the actual y-coordinates onto the xz-plane");
  ProjectZToXY = MakeNamed<QPushButton>(Actualize, "ProjectZToXY");
  ProjectZToXY->setText("project z to xy-plane");
  ProjectZToXY->setToolTip("project the actual z-coordinates onto the xy-plane");
  v->addWidget(ProjectYToXZ);
  v->addWidget(ProjectZToXY);
  Create3DEnsembles = MakeNamed<QGroupBox>(Actualize, "Create3DEnsembles");
  Create3DEnsembles->setTitle("Create(3D)Ensembles");
  auto* e = new QGridLayout(Create3DEnsembles);
  Create3DTracesLabel = new QLabel("nr. traces", Create3DEnsembles);
  Create3DTraces = Unbounded(Create3DEnsembles, "Create3DTraces");
  e->addWidget(Create3DTracesLabel, 0, 0);
  e->addWidget(Create3DTraces, 0, 1);
  auto* rules = MakeNamed<QGroupBox>(Create3DEnsembles, "Create3DEnsemblesRadioGroupBox");
  // The order of these captions has to match the values of TEnsembleRule, because the create
  // button casts the checked id straight to that enum.
  Create3DEnsemblesRadioGroup =
      RadioGroup(this, rules, "Create3DEnsemblesRadioGroup",
                 {"equidistant", "distance markers", "comment markers", "constr.change markers"});
  e->addWidget(rules, 1, 0, 1, 2);
  Create3DButton = MakeNamed<QPushButton>(Create3DEnsembles, "Create3DButton");
  Create3DButton->setText("create");
  e->addWidget(Create3DButton, 2, 0, 1, 2);
  v->addWidget(Create3DEnsembles);
  v->addWidget(BuildOptionPanels());
  v->addStretch();
}

// Stacks the panels of the various update types in one column. ShowOptionPanels then hides those
// that the selected type does not use, so at run time only a part of this column takes up space.
QWidget* TTraceHeaderForm::BuildOptionPanels() {
  auto* host = new QWidget(Actualize);
  auto* v = new QVBoxLayout(host);
  v->setContentsMargins(0, 0, 0, 0);

  CirclePanel = MakeNamed<QWidget>(host, "CirclePanel");
  auto* c = new QGridLayout(CirclePanel);
  RadiusEdit = Field(c, 0, 0, "radius: ", "RadiusEdit", "enter the radius of the profile circle");
  XMidEdit = Field(c, 1, 0, "x-mid:", "XMidEdit");
  YMidEdit = Field(c, 2, 0, "y-mid:", "YMidEdit");
  // Field does not return its label, so it is taken back from column 0 of the same row. The
  // static_cast is valid only as long as Field puts a QLabel there. The labels are kept because
  // ShowOptionPanels rewrites or disables them for each type.
  RadiusLabel = static_cast<QLabel*>(c->itemAtPosition(0, 0)->widget());
  XMidLabel = static_cast<QLabel*>(c->itemAtPosition(1, 0)->widget());
  YMidLabel = static_cast<QLabel*>(c->itemAtPosition(2, 0)->widget());
  v->addWidget(CirclePanel);

  CalculateDistanciesPanel = MakeNamed<QWidget>(host, "CalculateDistanciesPanel");
  auto* d = new QGridLayout(CalculateDistanciesPanel);
  StartDistanceEdit = Field(d, 0, 0, "start distance: ", "StartDistanceEdit",
                            "enter the start distance for the calculation of the traceheader distancies");
  CalculateDistanciesUseZCoordinate =
      MakeNamed<QCheckBox>(CalculateDistanciesPanel, "CalculateDistanciesUseZCoordinate");
  CalculateDistanciesUseZCoordinate->setText("use z-coordinates");
  CalculateDistanciesUseZCoordinate->setToolTip(
      "if activated the z-coordinates are taken into account for calculating the distancies");
  d->addWidget(CalculateDistanciesUseZCoordinate, 1, 0, 1, 2);
  v->addWidget(CalculateDistanciesPanel);

  CorrectOffsetPanel = MakeNamed<QWidget>(host, "CorrectOffsetPanel");
  auto* o = new QGridLayout(CorrectOffsetPanel);
  CorrectOffsetEdit = Field(o, 0, 0, "offset:", "CorrectOffsetEdit", "enter the offset in profile direction");
  CorrectLatOffsetEdit = Field(o, 1, 0, "lateral offset:", "CorrectLatOffsetEdit",
                               "enter the offset perpendicular to the profile direction");
  CorrectOffsetLabel = static_cast<QLabel*>(o->itemAtPosition(0, 0)->widget());
  CorrectLatOffsetLabel = static_cast<QLabel*>(o->itemAtPosition(1, 0)->widget());
  CorrectOffsetSmoothLabel = new QLabel("smooth traces:", CorrectOffsetPanel);
  CorrectOffsetSmoothTraces = MakeNamed<QSpinBox>(CorrectOffsetPanel, "CorrectOffsetSmoothTraces");
  CorrectOffsetSmoothTraces->setRange(1, 1000);
  CorrectOffsetSmoothTraces->setValue(10);
  o->addWidget(CorrectOffsetSmoothLabel, 2, 0);
  o->addWidget(CorrectOffsetSmoothTraces, 2, 1);
  o->addWidget(new QLabel("smooth dir.", CorrectOffsetPanel), 3, 0);
  CorrectOffsetSmoothDirection = MakeNamed<QComboBox>(CorrectOffsetPanel, "CorrectOffsetSmoothDirection");
  // The index is what the offset correction gets, as TraceHeaderOperationValue4: 0 for back, 1 for
  // middle, 2 for forward. Inserting an entry would shift these codes.
  CorrectOffsetSmoothDirection->addItems({"back", "middle", "forward"});
  o->addWidget(CorrectOffsetSmoothDirection, 3, 1);
  CorrectOffsetReadFromFile = MakeNamed<QCheckBox>(CorrectOffsetPanel, "CorrectOffsetReadFromFile");
  CorrectOffsetReadFromFile->setText("offsets from file");
  CorrectOffsetReadFromFile->setToolTip(
      "if activated the offsets are read from an ASCII-file named CorrectOffset.txt");
  o->addWidget(CorrectOffsetReadFromFile, 4, 0, 1, 2);
  v->addWidget(CorrectOffsetPanel);

  AsciiInterpolUseDistancies = MakeNamed<QCheckBox>(host, "AsciiInterpolUseDistancies");
  AsciiInterpolUseDistancies->setText("distancies instead of tracenos");
  v->addWidget(AsciiInterpolUseDistancies);

  NationalConversionBox = MakeNamed<QGroupBox>(host, "NationalConversionBox");
  NationalConversionBox->setTitle("national conversion");
  NationalConversion =
      RadioGroup(this, NationalConversionBox, "NationalConversion",
                 {"RD-conversion (netherlands)", "Swiss CH1903", "Swiss CH1903+_LV95", "Swiss CH1903+_LV03"});
  v->addWidget(NationalConversionBox);

  Interpolation0DataPanel = MakeNamed<QWidget>(host, "Interpolation0DataPanel");
  auto* z = new QVBoxLayout(Interpolation0DataPanel);
  IgnoreTimeCollect = MakeNamed<QCheckBox>(Interpolation0DataPanel, "IgnoreTimeCollect");
  IgnoreTimeCollect->setText("ignore time collect");
  z->addWidget(IgnoreTimeCollect);
  v->addWidget(Interpolation0DataPanel);

  UTMLatitudeCoordinateBox = MakeNamed<QGroupBox>(host, "UTMLatitudeCoordinateBox");
  UTMLatitudeCoordinateBox->setTitle("latitude");
  UTMLatitudeCoordinate =
      RadioGroup(this, UTMLatitudeCoordinateBox, "UTMLatitudeCoordinate", {"x-coord", "y-coord"}, 2);
  v->addWidget(UTMLatitudeCoordinateBox);

  TopographyPanel = MakeNamed<QWidget>(host, "TopographyPanel");
  auto* t = new QVBoxLayout(TopographyPanel);
  // Shared by the topography and GPS times panels: creates a named check box, sets its starting
  // state and appends it to the given layout. No signals are connected yet, so setting the state
  // runs no handler.
  const auto check = [](QWidget* p, QBoxLayout* l, const char* name, const char* caption, bool on) {
    auto* b = MakeNamed<QCheckBox>(p, name);
    b->setText(caption);
    b->setChecked(on);
    l->addWidget(b);
    return b;
  };
  TopographyShot = check(TopographyPanel, t, "TopographyShot", "update shot z-pos.", true);
  TopographyReceiver = check(TopographyPanel, t, "TopographyReceiver", "update receiver z-pos.", true);
  TopographyUseXReceiverCoordinates =
      check(TopographyPanel, t, "TopographyUseXReceiverCoordinates", "use x-traceheadercoord.", true);
  ApplyXZTopography = check(TopographyPanel, t, "ApplyXZTopography", "apply x-z topography", false);
  v->addWidget(TopographyPanel);

  GPSTraceDelayBox = MakeNamed<QGroupBox>(host, "GPSTraceDelayBox");
  GPSTraceDelayBox->setTitle("trace delay");
  auto* gd = new QVBoxLayout(GPSTraceDelayBox);
  GPSTraceDelay = Unbounded(GPSTraceDelayBox, "GPSTraceDelay");
  gd->addWidget(GPSTraceDelay);
  v->addWidget(GPSTraceDelayBox);

  UTMPanel = MakeNamed<QWidget>(host, "UTMPanel");
  auto* u = new QGridLayout(UTMPanel);
  u->addWidget(new QLabel("UtmZone", UTMPanel), 0, 0);
  UTMActZone = MakeNamed<QLabel>(UTMPanel, "UTMActZone");
  u->addWidget(UTMActZone, 0, 1);
  auto* zoneBox = MakeNamed<QGroupBox>(UTMPanel, "UTMConversionZoneBox");
  UTMConversionZone = RadioGroup(this, zoneBox, "UTMConversionZone", {"automatic", "distinct zone"});
  zoneBox->setToolTip(
      "choose if the UTM-zone will be determined automatically or manually from the list on the left side");
  auto* degreeBox = MakeNamed<QGroupBox>(UTMPanel, "UTMConversionDegreeBox");
  UTMConversionDegree = RadioGroup(this, degreeBox, "UTMConversionDegree", {"degree", "arcsec"});
  degreeBox->setToolTip("specifies whether the orignal coordinates are given in degrees or in arcsecs");
  u->addWidget(zoneBox, 1, 0);
  u->addWidget(degreeBox, 1, 1);
  UTMComboBox = MakeNamed<QComboBox>(UTMPanel, "UTMComboBox");
  UTMComboBox->setToolTip("choose the wanted utm zone from the list");
  UTMComboBox->setPlaceholderText("zone");
  // Gives 120 entries, a north and a south one for each zone: utm01n, utm01s, utm02n and so on up
  // to utm60s. The two-digit form matters because UTMConversionZoneClick looks up Header.UtmZone
  // by its exact text. "utm60" plus the terminator takes 6 of the 8 bytes.
  for (int zone = 1; zone <= 60; ++zone) {
    char text[8];
    std::snprintf(text, sizeof text, "utm%02d", zone);
    UTMComboBox->addItem(QString(text) + "n");
    UTMComboBox->addItem(QString(text) + "s");
  }
  // Index -1 means that no zone has been picked. ZoneChoice turns it into the text "zone", and
  // TakeOptions then leaves the stored zone alone.
  UTMComboBox->setCurrentIndex(-1);
  UTMComboBox->setEnabled(false);
  u->addWidget(UTMComboBox, 2, 0, 1, 2);
  v->addWidget(UTMPanel);

  NoDegreeConversion = MakeNamed<QCheckBox>(host, "NoDegreeConversion");
  NoDegreeConversion->setText("NMEA-string no degree");
  NoDegreeConversion->setToolTip("if activated the $GP Strings do not contain degree values but the string "
                                 "will be interpreted as it is");
  // Created without a caption, since its text and tooltip depend on the update type and are set in
  // ShowOptionPanels.
  ConsiderBlankGPSLines = MakeNamed<QCheckBox>(host, "ConsiderBlankGPSLines");
  v->addWidget(NoDegreeConversion);
  v->addWidget(ConsiderBlankGPSLines);

  GPSTimesPanel = MakeNamed<QWidget>(host, "GPSTimesPanel");
  auto* gt = new QVBoxLayout(GPSTimesPanel);
  auto* formatBox = MakeNamed<QGroupBox>(GPSTimesPanel, "GPSTimesFormatBox");
  GPSTimesFormat = RadioGroup(this, formatBox, "GPSTimesFormat", {"NMEA", "ASCII1", "MapSource", "GPX"}, 2);
  gt->addWidget(formatBox);
  GPSTimesLinearInterpolation =
      check(GPSTimesPanel, gt, "GPSTimesLinearInterpolation", "pure linear interpolation", false);
  GPSTimesCheckAccelerations =
      check(GPSTimesPanel, gt, "GPSTimesCheckAccelerations", "check accelerations", false);
  GPSTimesCheckUseLineParts = check(GPSTimesPanel, gt, "GPSTimesCheckUseLineParts", "use lineparts", false);
  CheckDeviation = check(GPSTimesPanel, gt, "CheckDeviation", "max.dev.time 1s", false);
  CheckDeviation->setToolTip(
      "if activated acquisition times and GPS times are not synchronized if the deviation "
      "between them is more than 1 sec");
  // The acceleration check can be chosen only together with pure linear interpolation, which
  // starts unticked. The click handler of that box enables and disables it from then on.
  GPSTimesCheckAccelerations->setEnabled(false);
  v->addWidget(GPSTimesPanel);
  return host;
}

// Wraps the handlers that convert typed text. An error abandons the action at the point of the
// throw, and whatever the action had changed before that stays changed.
void TTraceHeaderForm::Guard(const std::function<void()>& action) {
  // A typed value that is no number ends the handler with its message;
  // nothing else escapes into the event loop.
  try {
    action();
  } catch (const EConvertError& e) {
    platform::ShowErrorOk(e.what());
  }
}

// Must run after the widgets exist and have their starting values. Many connections use clicked,
// idClicked, activated or textEdited, which report user actions but not changes made by code.
// Handlers that set controls themselves therefore have to call the follow-up step explicitly.
void TTraceHeaderForm::ConnectControls() {
  connect(TraceNumberSpinEdit, &QSpinBox::valueChanged, this,
          [this] { Guard([this] { TraceNumberSpinEditChange(); }); });
  connect(TypeEdit, &QComboBox::currentIndexChanged, this, [this] { Guard([this] { TypeEditChange(); }); });
  connect(ActualizeButton, &QPushButton::clicked, this,
          [this] { Guard([this] { ActualizeButtonClick(); }); });
  connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
  connect(ApplyButton, &QPushButton::clicked, this, [this] { Guard([this] { ApplyButtonClick(); }); });
  // textEdited is not emitted when code sets the text, so showing another trace does not write
  // that trace back into the geometry.
  for (QLineEdit* e : {DistanceEdit, ShotXEdit, ShotYEdit, RecXEdit, RecYEdit, CMPXEdit, CMPYEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { Guard([this] { DistanceEditKeyUp(); }); });
  connect(SaveOnAscii, &QPushButton::clicked, this, [this] { SaveOnAsciiClick(); });
  connect(ProjectYToXZ, &QPushButton::clicked, this, [this] {
    // The parameter file is read again before the projection starts. The display is refreshed only
    // if ProjectProfileOntoPlane returns true, and distances are reloaded then because the
    // positions they belong to have changed.
    ReadParameterFileOfDataFile(TraceHeaderWindow.InputDataFileName);
    if (ProjectProfileOntoPlane(TraceHeaderWindow.InputDataFileName, 2)) RefreshAfterUpdate(true);
  });
  connect(ProjectZToXY, &QPushButton::clicked, this, [this] {
    ReadParameterFileOfDataFile(TraceHeaderWindow.InputDataFileName);
    if (ProjectProfileOntoPlane(TraceHeaderWindow.InputDataFileName, 1)) RefreshAfterUpdate(true);
  });
  connect(Create3DButton, &QPushButton::clicked, this, [this] {
    ReadParameterFileOfDataFile(TraceHeaderWindow.InputDataFileName);
    const auto rule = static_cast<TEnsembleRule>(Create3DEnsemblesRadioGroup->checkedId());
    // Passes false to the refresh because numbering ensembles is not followed by a reload of the
    // trace distances.
    if (NumberEnsembles(TraceHeaderWindow.InputDataFileName, rule, Create3DTraces->value()))
      RefreshAfterUpdate(false);
  });
  // Rule 1, distance markers, does not use a number of traces, so the spin box and its label are
  // greyed out for it.
  connect(Create3DEnsemblesRadioGroup, &QButtonGroup::idClicked, this, [this](int id) {
    Create3DTraces->setEnabled(id != 1);
    Create3DTracesLabel->setEnabled(id != 1);
  });
  connect(UTMConversionZone, &QButtonGroup::idClicked, this, [this] { UTMConversionZoneClick(); });
  connect(UTMLatitudeCoordinate, &QButtonGroup::idClicked, this,
          [](int id) { Settings.LatLongStoreCode = id; });
  connect(GPSTimesLinearInterpolation, &QCheckBox::clicked, this,
          [this](bool on) { GPSTimesCheckAccelerations->setEnabled(on); });
  // The latitude choice is offered for NMEA (0) and GPX (3). ShowOptionPanels sets the visibility
  // of the same box from PanelsForUpdateType, which also receives this id, so both places have to
  // agree.
  connect(GPSTimesFormat, &QButtonGroup::idClicked, this,
          [this](int id) { UTMLatitudeCoordinateBox->setVisible(id == 0 || id == 3); });
  connect(ConsiderBlankGPSLines, &QCheckBox::clicked, this, [this] {
    // For this type the set of visible panels depends on the check box itself, so they are worked
    // out again after a click.
    if (TypeEdit->currentText() == "Marker-GPS") ShowOptionPanels();
  });
  // Offsets come either from the file or from the two edits, so the edits are locked while the
  // file is selected.
  connect(CorrectOffsetReadFromFile, &QCheckBox::clicked, this, [this](bool on) {
    CorrectOffsetEdit->setEnabled(!on);
    CorrectLatOffsetEdit->setEnabled(!on);
  });
  // The options that the operations read as they run.
  for (QCheckBox* b :
       {CalculateDistanciesUseZCoordinate, IgnoreTimeCollect, AsciiInterpolUseDistancies, TopographyShot,
        TopographyReceiver, TopographyUseXReceiverCoordinates, ApplyXZTopography, NoDegreeConversion,
        GPSTimesCheckAccelerations, GPSTimesCheckUseLineParts, CheckDeviation})
    connect(b, &QCheckBox::clicked, this, [this] { TakeOptions(); });
  for (QButtonGroup* g : {UTMConversionDegree, NationalConversion})
    connect(g, &QButtonGroup::idClicked, this, [this] { TakeOptions(); });
  connect(UTMComboBox, &QComboBox::activated, this, [this] { TakeOptions(); });
  connect(CorrectOffsetSmoothDirection, &QComboBox::activated, this, [this] { TakeOptions(); });
}

// Returns the same word that the combo box shows as its placeholder when nothing is selected, so
// the caller gets a non-empty text in that case too.
std::string TTraceHeaderForm::ZoneChoice() const {
  return UTMComboBox->currentIndex() < 0 ? std::string("zone") : QStringToAnsi(UTMComboBox->currentText());
}

// Copies the controls into the shared TraceHeaderOptions. It is called after option clicks, after
// a change of type and once more right before an update, so a control that lacks its own
// connection is still picked up in time.
void TTraceHeaderForm::TakeOptions() {
  auto& o = TraceHeaderOptions;
  o.UTMConversionZone = CheckedText(UTMConversionZone);
  // Without a selection the zone stored earlier is kept. UpdateOptions differs here: it passes the
  // word "zone" in that case.
  if (UTMComboBox->currentIndex() >= 0) o.UTMComboBox = ZoneChoice();
  o.UTMConversionDegree = CheckedText(UTMConversionDegree);
  o.UTMLatitudeCoordinate = CheckedText(UTMLatitudeCoordinate);
  o.TypeEdit = QStringToAnsi(TypeEdit->currentText());
  o.CalculateDistanciesUseZCoordinate = CalculateDistanciesUseZCoordinate->isChecked();
  o.IgnoreTimeCollect = IgnoreTimeCollect->isChecked();
  o.CorrectOffsetReadFromFile = CorrectOffsetReadFromFile->isChecked();
}

// Runs on a user click and also directly from ShowOptionPanels when a type forces the distinct
// zone, because checking a button from code does not emit idClicked.
void TTraceHeaderForm::UTMConversionZoneClick() {
  const bool distinct = UTMConversionZone->checkedId() == 1;
  UTMComboBox->setEnabled(distinct);
  // Suggests the zone of the current file. If the header has none, or its text is not in the list,
  // the previous selection stays.
  if (distinct && !Header.UtmZone.empty()) {
    const int at = UTMComboBox->findText(AnsiToQString(Header.UtmZone));
    if (at >= 0) UTMComboBox->setCurrentIndex(at);
  }
  // Selecting an entry from code does not emit activated, so the options are taken here
  // explicitly.
  TakeOptions();
}

// Prepares the form for one of two modes. With editSingleTraces the edits become writable and work
// on CmpGeometry, and the update group is hidden; otherwise the position edits are read-only and
// the update group works on the input file. Each opening starts again at trace 1 with the first
// update type.
void TTraceHeaderForm::FormShow(bool fromFileHeaderEditor, bool editSingleTraces) {
  (void)fromFileHeaderEditor;
  auto& w = TraceHeaderWindow;
  w.TraceHeaderEditMode = editSingleTraces ? 1 : 0;
  // Another opener takes the window out of "edit single traces".
  if (!editSingleTraces && Windows.DataAnalysis && Windows.DataAnalysis->ShowSingleTrace) {
    // The box is only brought in line with the new mode. Its signals are blocked so that whatever
    // is connected to it does not react as if the user had clicked.
    const QSignalBlocker block(Windows.DataAnalysis->ShowSingleTrace);
    Windows.DataAnalysis->ShowSingleTrace->setChecked(false);
  }
  // Anything but 1 in the settings selects the x-coordinate, so an unexpected stored code still
  // leaves a valid button checked.
  UTMLatitudeCoordinate->button(Settings.LatLongStoreCode == 1 ? 1 : 0)->setChecked(true);
  for (QLineEdit* e :
       {DistanceEdit, ShotXEdit, ShotYEdit, ShotZEdit, RecXEdit, RecYEdit, RecZEdit, CMPXEdit, CMPYEdit})
    e->setReadOnly(!editSingleTraces);
  ApplyButton->setEnabled(editSingleTraces);
  ApplyButton->setVisible(!Settings.CompactLayout);
  Actualize->setVisible(!editSingleTraces);
  w.TraceHeaderFormTraceNumber = 1;
  w.TraceHeaderEditsChanged = false;
  {
    // Without the block, the change of type would run TypeEditChange, which takes the trace number
    // from the spin box. That would replace the 1 set just above with the number left from the
    // last opening.
    const QSignalBlocker block(TypeEdit);
    TypeEdit->setCurrentIndex(0);
  }
  if (editSingleTraces)
    LoadCmpGeometryTrace(CmpGeometry, 1, TraceIo.TraceHeader());
  else
    LoadTraceHeaderForDisplay(w.InputDataFileName, 1);
  // Has to be set before ShowTraceHeaderAndOptions, which copies it into the start distance edit.
  TraceHeaderOptions.DistanceOffset = static_cast<float>(ProfileRange.ProfileStart);
  TraceHeaderOptions.TraceHeaderWindowActive = true;
  ShowTraceHeaderAndOptions();
  // Comes last because showing the panels can switch the zone choice, and the shared options
  // should hold the final state of the controls.
  TakeOptions();
}

// Applies the answer of PanelsForUpdateType to the widgets. The rules for each type live in that
// function; this method adds none of its own. It depends on the type, the blank lines box and the
// GPS times format, and has to be called again when one of them changes.
void TTraceHeaderForm::ShowOptionPanels() {
  const TTraceHeaderPanels p =
      PanelsForUpdateType(QStringToAnsi(TypeEdit->currentText()), ConsiderBlankGPSLines->isChecked(),
                          GPSTimesFormat->checkedId());
  CirclePanel->setVisible(p.Circle);
  UTMPanel->setVisible(p.Utm);
  UTMLatitudeCoordinateBox->setVisible(p.Latitude);
  UTMLatitudeCoordinateBox->setToolTip(AnsiToQString(p.LatitudeHint));
  CalculateDistanciesPanel->setVisible(p.CalculateDistances);
  CorrectOffsetPanel->setVisible(p.CorrectOffset);
  Interpolation0DataPanel->setVisible(p.Interpolation0Data);
  TopographyPanel->setVisible(p.Topography);
  GPSTimesPanel->setVisible(p.GpsTimes);
  NationalConversionBox->setVisible(p.NationalConversion);
  AsciiInterpolUseDistancies->setVisible(p.AsciiInterpolUseDistances);
  GPSTraceDelayBox->setVisible(p.TraceDelay);
  NoDegreeConversion->setVisible(p.NoDegree);
  ConsiderBlankGPSLines->setVisible(p.ConsiderBlank);
  ConsiderBlankGPSLines->setText(AnsiToQString(p.ConsiderBlankCaption));
  ConsiderBlankGPSLines->setToolTip(AnsiToQString(p.ConsiderBlankHint));
  for (QAbstractButton* b : UTMConversionZone->buttons())
    b->setEnabled(!p.ForceDistinctZone);
  // The buttons are disabled above, so the user could not make this choice. Leaving such a type
  // enables them again but does not switch back to automatic.
  if (p.ForceDistinctZone) {
    UTMConversionZone->button(1)->setChecked(true);
    UTMConversionZoneClick();
  }
  XMidLabel->setText(AnsiToQString(p.XMidLabel));
  YMidLabel->setText(AnsiToQString(p.YMidLabel));
  XMidEdit->setToolTip(AnsiToQString(p.XMidHint));
  YMidEdit->setToolTip(AnsiToQString(p.YMidHint));
  RadiusEdit->setEnabled(p.RadiusEnabled);
  RadiusLabel->setEnabled(p.RadiusEnabled);
  for (QWidget* c : {static_cast<QWidget*>(XMidEdit), static_cast<QWidget*>(YMidEdit),
                     static_cast<QWidget*>(XMidLabel), static_cast<QWidget*>(YMidLabel)})
    c->setEnabled(p.MidEnabled);
  CorrectOffsetLabel->setText(AnsiToQString(p.OffsetLabel));
  CorrectLatOffsetLabel->setText(AnsiToQString(p.LatOffsetLabel));
  CorrectOffsetSmoothTraces->setVisible(p.SmoothTraces);
  CorrectOffsetSmoothLabel->setVisible(p.SmoothTraces);
}

// Refreshes the form from the shared state: trace number, operation values, panels and the loaded
// header. Text typed into the radius, midpoint or start distance edits is overwritten here unless
// ReadEditsIntoTraceHeader has taken it first.
void TTraceHeaderForm::ShowTraceHeaderAndOptions() {
  const auto& w = TraceHeaderWindow;
  {
    // The number can differ from what the user entered. If 500 was clamped to 120, writing 120
    // back would emit valueChanged and load the same trace a second time.
    const QSignalBlocker block(TraceNumberSpinEdit);
    TraceNumberSpinEdit->setValue(w.TraceHeaderFormTraceNumber);
  }
  SetEditText(RadiusEdit, General(w.TraceHeaderOperationValue1, 7));
  SetEditText(XMidEdit, General(w.TraceHeaderOperationValue2, 7));
  SetEditText(YMidEdit, General(w.TraceHeaderOperationValue3, 7));
  SetEditText(StartDistanceEdit, General(TraceHeaderOptions.DistanceOffset, 7));
  ShowOptionPanels();
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  // The unary plus makes a temporary copy of each value. The constructor of std::pair takes
  // references, and those cannot be bound to members of a packed struct; the cast on ScanDirection
  // has the same effect.
  const std::pair<QLineEdit*, double> fields[] = {{DistanceEdit, +h.Distance},
                                                  {ShotXEdit, +h.ShotX},
                                                  {ShotYEdit, +h.ShotY},
                                                  {RecXEdit, +h.ReceiverX},
                                                  {RecYEdit, +h.ReceiverY},
                                                  {CMPXEdit, +h.CmpX},
                                                  {CMPYEdit, +h.CmpY},
                                                  {RecZEdit, +h.ReceiverZ},
                                                  {ShotZEdit, +h.ShotZ},
                                                  {TimeCollectEdit, +h.TimeCollect},
                                                  {ScanDirectionEdit, static_cast<double>(h.ScanDirection)},
                                                  {TimeDelayEdit, +h.TimeDelay}};
  for (const auto& [edit, value] : fields)
    SetEditText(edit, General(value, 12));
  SetEditText(EnsembleNoEdit, General(h.EnsembleNumber, 7));
  SetEditText(RecordNoEdit, General(h.FieldRecordNumber, 7));
  TimeCollectHours->setText(AnsiToQString(TimeCollectHoursText(h.TimeCollect)));
}

// The reverse of ShowTraceHeaderAndOptions. It writes straight into the shared record field by
// field, so if a conversion throws, the fields before it already hold their new values and the
// later ones keep the old.
void TTraceHeaderForm::ReadEditsIntoTraceHeader() {
  auto& w = TraceHeaderWindow;
  TakeDecimal(RadiusEdit, w.TraceHeaderOperationValue1);
  TakeDecimal(XMidEdit, w.TraceHeaderOperationValue2);
  TakeDecimal(YMidEdit, w.TraceHeaderOperationValue3);
  TakeDecimal(StartDistanceEdit, TraceHeaderOptions.DistanceOffset);
  TTraceHeaderRecord& h = TraceIo.TraceHeader();
  h.Distance = DecimalOr(DistanceEdit, h.Distance);
  h.ShotX = DecimalOr(ShotXEdit, h.ShotX);
  h.ShotY = DecimalOr(ShotYEdit, h.ShotY);
  h.ReceiverX = DecimalOr(RecXEdit, h.ReceiverX);
  h.ReceiverY = DecimalOr(RecYEdit, h.ReceiverY);
  h.CmpX = DecimalOr(CMPXEdit, h.CmpX);
  h.CmpY = DecimalOr(CMPYEdit, h.CmpY);
  h.EnsembleNumber = IntegerOr(EnsembleNoEdit, h.EnsembleNumber);
  h.FieldRecordNumber = IntegerOr(RecordNoEdit, h.FieldRecordNumber);
  // From here on the text goes directly to the conversion, without the exception for an empty
  // field or a lone "-" that the fields above have.
  h.ReceiverZ = static_cast<double>(TextToExtended(EditText(RecZEdit)));
  h.ShotZ = static_cast<double>(TextToExtended(EditText(ShotZEdit)));
  h.TimeCollect = static_cast<double>(TextToExtended(EditText(TimeCollectEdit)));
  h.TimeDelay = static_cast<float>(TextToExtended(EditText(TimeDelayEdit)));
  h.ScanDirection = platform::Round32(static_cast<double>(TextToExtended(EditText(ScanDirectionEdit))));
}

// Reloads the trace in TraceHeaderFormTraceNumber and shows it. That number must be set first;
// this method neither checks nor limits it.
void TTraceHeaderForm::LoadShownTrace() {
  const auto& w = TraceHeaderWindow;
  // "edit single traces" shows the 2D window's geometry, not the file.
  if (w.TraceHeaderEditMode == 1)
    LoadCmpGeometryTrace(CmpGeometry, w.TraceHeaderFormTraceNumber, TraceIo.TraceHeader());
  else
    LoadTraceHeaderForDisplay(w.InputDataFileName, w.TraceHeaderFormTraceNumber);
  ShowTraceHeaderAndOptions();
}

// Writes a keystroke through to the geometry at once, so stepping to another trace needs no
// separate saving. If the text does not convert, the exception leaves before the store, and the
// geometry keeps its previous values. Outside single-trace mode nothing is taken over.
void TTraceHeaderForm::DistanceEditKeyUp() {
  auto& w = TraceHeaderWindow;
  if (w.TraceHeaderEditMode != 1) return;
  ReadEditsIntoTraceHeader();
  StoreCmpGeometryTrace(CmpGeometry, w.TraceHeaderFormTraceNumber, TraceIo.TraceHeader());
  // Tells CloseButtonClick that the positions have changed but the offsets and sort numbers
  // derived from them have not been recomputed yet.
  w.TraceHeaderEditsChanged = true;
}

// The positions are already in CmpGeometry by now, so this step only brings the values derived
// from them up to date. It runs for the whole geometry once instead of on each keystroke.
void TTraceHeaderForm::ApplyButtonClick() {
  auto& w = TraceHeaderWindow;
  if (w.TraceHeaderEditMode != 1) return;
  // The offsets follow the edited positions, so the offset numbers do too.
  ComputeGeometryOffsets(CmpGeometry);
  // Must follow the offset computation, since sort numbers made earlier would still be based on
  // the old offsets.
  CreateCmpSortNumbers(CmpGeometry, Header.CmpBinSize, Header.OffsetBinSize);
  CmpGeometry.GeometryChanged = true;
  w.TraceHeaderEditsChanged = false;
}

// Also serves TypeEditChange as a way to reload the current trace. The text of a spin box is empty
// for a moment while the user replaces the number, and nothing is loaded then.
void TTraceHeaderForm::TraceNumberSpinEditChange() {
  if (Header.TraceCount <= 0 || TraceNumberSpinEdit->text().isEmpty()) return;
  TraceHeaderWindow.TraceHeaderFormTraceNumber =
      ClampTraceNumber(TraceNumberSpinEdit->value(), Header.TraceCount);
  LoadShownTrace();
}

// The last call looks redundant, because loading a trace already updates the panels. It is needed
// when the file has no traces: TraceNumberSpinEditChange then returns early, and the panels would
// stay on the previous type.
void TTraceHeaderForm::TypeEditChange() {
  TakeOptions();
  TraceNumberSpinEditChange();
  ShowOptionPanels();
}

// Asks for one existing file and leaves its path in ChosenFiles, where UpdateOptions finds it. The
// list is emptied first, so after a cancel it holds nothing from an earlier run.
bool TTraceHeaderForm::ChooseFile(const std::string& filter, const std::string& folder) {
  ChosenFiles.clear();
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [&] {
    QFileDialog dialog(this, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The dialog lives only inside this lambda, so the path has to be copied out before it
    // returns. Both results are cast to int because a lambda with a deduced return type needs the
    // same type in each return statement.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    ChosenFiles.push_back(platform::QStringToPath(dialog.selectedFiles().front()));
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !ChosenFiles.empty();
}

// Collects the inputs of one update run into a value. They are read from the controls at this
// moment, so the run does not depend on an option click having been noticed earlier. Numeric
// inputs such as the radius or the offsets are not included; they travel in TraceHeaderWindow.
TTraceHeaderUpdateOptions TTraceHeaderForm::UpdateOptions() const {
  TTraceHeaderUpdateOptions o;
  o.Type = QStringToAnsi(TypeEdit->currentText());
  if (!ChosenFiles.empty()) o.File = ChosenFiles.front();
  o.AsciiInterpolUseDistances = AsciiInterpolUseDistancies->isChecked();
  o.TopographyShot = TopographyShot->isChecked();
  o.TopographyReceiver = TopographyReceiver->isChecked();
  o.TopographyUseX = TopographyUseXReceiverCoordinates->isChecked();
  o.ApplyXZTopography = ApplyXZTopography->isChecked();
  o.GpsTraceDelay = GPSTraceDelay->value();
  o.NoDegreeConversion = NoDegreeConversion->isChecked();
  o.ConsiderBlankGpsLines = ConsiderBlankGPSLines->isChecked();
  o.LatitudeIndex = UTMLatitudeCoordinate->checkedId();
  o.GpsTimesFormat = GPSTimesFormat->checkedId();
  o.GpsTimesLinear = GPSTimesLinearInterpolation->isChecked();
  o.GpsTimesCheckAccelerations = GPSTimesCheckAccelerations->isChecked();
  o.GpsTimesUseLineParts = GPSTimesCheckUseLineParts->isChecked();
  o.GpsTimesCheckDeviation = CheckDeviation->isChecked();
  o.NationalConversion = CheckedText(NationalConversion);
  o.UtmZoneChoice = ZoneChoice();
  return o;
}

// Runs in a fixed order: reread the parameters, check the type, ask for file and confirmation,
// read the numbers, run, refresh. The user can still back out up to the confirmation without the
// operation inputs having been read.
void TTraceHeaderForm::ActualizeButtonClick() {
  auto& w = TraceHeaderWindow;
  const std::string type = QStringToAnsi(TypeEdit->currentText());
  // The offset correction leaves its smoothing direction in this slot, so it is cleared to keep it
  // out of an update of another type.
  w.TraceHeaderOperationValue4 = 0;
  ReadParameterFileOfDataFile(w.InputDataFileName);
  if (RefuseOutsideXYPlane(type)) return;
  TakeOptions();
  // A type that asks for no file skips ChooseFile, and without this line UpdateOptions would pass
  // on the file of the previous update.
  ChosenFiles.clear();
  const TTraceHeaderUpdateQuestion q = QuestionOfUpdateType(type, GPSTimesFormat->checkedId());
  // An empty filter means that the type needs no file, and an empty confirmation below means that
  // it starts without asking. Cancelling either dialog ends the update before it has started.
  if (!q.Filter.empty() && !ChooseFile(q.Filter, q.Folder)) return;
  if (!q.Confirmation.empty() && platform::MessageDlg(q.Confirmation, platform::TMsgDlgType::Confirmation,
                                                      platform::mbOKCancel) != platform::mrOk)
    return;
  if (type == "circle" || type == "calculate distancies" || type == "RAMAC-borehole")
    ReadEditsIntoTraceHeader();
  // These types reuse the slots that otherwise carry x-mid and y-mid. The next display therefore
  // shows the two offsets in those edits, and after an offset correction the number of smoothing
  // traces appears as the radius.
  if (type == "correct for offset in profile direction" || type == "subtract constant value") {
    TextToSingle(EditText(CorrectOffsetEdit), w.TraceHeaderOperationValue2);
    TextToSingle(EditText(CorrectLatOffsetEdit), w.TraceHeaderOperationValue3);
  }
  if (type == "correct for offset in profile direction") {
    w.TraceHeaderOperationValue1 = static_cast<float>(CorrectOffsetSmoothTraces->value());
    w.TraceHeaderOperationValue4 = static_cast<float>(CorrectOffsetSmoothDirection->currentIndex());
  }
  // A substring test, so "Marker-GPS" and any type with "Times" in its name count as well. The
  // wait cursor is set only after the edits have been converted, because a conversion error there
  // leaves this method without passing restoreOverrideCursor.
  const bool gps = type.find("GPS") != std::string::npos || type.find("Times") != std::string::npos;
  if (gps) QApplication::setOverrideCursor(Qt::WaitCursor);
  bool failed = false;
  const TTraceHeaderUpdateResult r = RunTraceHeaderUpdate(w.InputDataFileName, UpdateOptions(), failed);
  if (gps) QApplication::restoreOverrideCursor();
  // Done reloads the distances and then the trace, DoneWithoutReload shows just the trace again,
  // and Refused leaves the display as it was. OpenTable hands over to the table window instead of
  // refreshing here.
  switch (r) {
  case TTraceHeaderUpdateResult::OpenTable:
    OpenTraceHeaderTable(this, 2, false, false);
    return;
  case TTraceHeaderUpdateResult::Refused:
    return;
  case TTraceHeaderUpdateResult::DoneWithoutReload:
    LoadShownTrace();
    return;
  case TTraceHeaderUpdateResult::Done:
    RefreshAfterUpdate(true);
    return;
  }
}

// Brings the form back in line with the file after an operation. Pass true when the operation may
// have changed the distances of the primary profile, which are held separately from the trace
// shown here.
void TTraceHeaderForm::RefreshAfterUpdate(bool reloadDistances) {
  // With no file name in this slot there is nothing to reload distances for. The record length is
  // an output that the call requires and that is not used here.
  if (reloadDistances && !Header.DataFileNames[1].empty()) {
    std::int32_t recordLength = 0;
    LoadPrimaryTraceDistances(recordLength);
  }
  // The spin box already holds the limited number, because ShowTraceHeaderAndOptions writes it
  // back after each load, so the user stays on the same trace.
  TraceHeaderWindow.TraceHeaderFormTraceNumber = TraceNumberSpinEdit->value();
  LoadShownTrace();
}

void TTraceHeaderForm::CloseButtonClick() {
  // Catches up on offsets and sort numbers when edits are pending. Guard absorbs a conversion
  // error, so the window closes in that case too.
  if (TraceHeaderWindow.TraceHeaderEditsChanged) Guard([this] { ApplyButtonClick(); });
  close();
}

void TTraceHeaderForm::SaveOnAsciiClick() {
  // The save window is created on the first click and found again as a child later, so repeated
  // clicks do not pile up windows. Being a child, it is deleted together with this form.
  auto* form = findChild<TTraceHeaderAsciiSaveForm*>();
  if (!form) form = new TTraceHeaderAsciiSaveForm(this);
  form->show();
  form->FormShow();
}

// Handles Escape before the base class sees it. Unlike the close button, this way out skips
// ApplyButtonClick, so offsets and sort numbers are not recomputed.
void TTraceHeaderForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    TraceHeaderWindow.TraceHeaderEditsChanged = false;
    close();
    return;
  }
  TShellForm::keyPressEvent(event);
}

// Undoes what FormShow announced to the rest of the program. With the mode back at 0, typing and
// apply have no effect until the form is opened for single traces again.
void TTraceHeaderForm::FormClose() {
  TraceHeaderOptions.TraceHeaderWindowActive = false;
  TraceHeaderWindow.TraceHeaderEditMode = 0;
  if (Windows.DataAnalysis && Windows.DataAnalysis->ShowSingleTrace) {
    // Unticks the box because single-trace editing ends with this window; the blocker keeps that
    // from being handled like a click by the user.
    const QSignalBlocker block(Windows.DataAnalysis->ShowSingleTrace);
    Windows.DataAnalysis->ShowSingleTrace->setChecked(false);
  }
}

void TTraceHeaderForm::setVisible(bool visible) {
  // Called before the base class changes the visibility, for hiding as well as showing, and told
  // which of the two is coming.
  JoinActiveModalWindow(visible);
  TShellForm::setVisible(visible);
}
