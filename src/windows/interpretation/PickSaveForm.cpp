/*
 * Builds the dialog for saving picks and keeps its widgets in step with two shared objects,
 * PickSaveControls and PickSaveLink, which hold the real state. User input flows one way through
 * StoreControls, which copies the widgets into that state, and comes back through SyncControls,
 * which writes the state into the widgets and shows the groups that belong to the chosen format.
 * The flag syncing_ keeps the second path from setting off the first. Handlers therefore store
 * first, then change the state, then sync. Saving itself is done by PickSaveRun, which works from
 * the shared state and not from the widgets.
 */
#include "windows/interpretation/PickSaveForm.h"

#include "datafile/FileNameRoutines.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"
#include "interpretation/PickSaveMigration.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QScrollArea>
#include <QSizePolicy>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Height of the format groups' place (they scroll within it).
constexpr int kFormatPanelsHeight = 420;

using platform::AnsiToQString;
using platform::QStringToAnsi;

// Takes the base class QLayout so that vertical and horizontal layouts both fit. The parent widget
// owns the box. The start state given by "on" lasts only until the constructor's SyncControls for
// boxes whose value is kept in the shared state, so a lasting default belongs there and not here.
QCheckBox* Check(QWidget* parent, QLayout* layout, const char* name, const char* caption, bool on = false) {
  auto* c = new QCheckBox(AnsiToQString(caption), parent);
  c->setObjectName(name);
  c->setChecked(on);
  layout->addWidget(c);
  return c;
}

// Puts the caption in column 0 and the field in column 1 of the same row. Only the field is
// returned; the label is owned by the parent and needs no further handling. The caller must pick a
// free row, since a grid accepts two widgets in one cell and would draw them over each other.
QLineEdit* Edit(QWidget* parent, QGridLayout* grid, int row, const char* name, const char* caption) {
  grid->addWidget(new QLabel(AnsiToQString(caption), parent), row, 0);
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  grid->addWidget(e, row, 1);
  return e;
}

} // namespace

// The order matters: ConnectControls and SyncControls dereference the widget pointers that
// BuildControls fills, and SyncControls comes last because it displays the state set by the lines
// before it.
TPickSave::TPickSave(QWidget* parent) : TShellForm("PickSave", "save picks", parent) {
  BuildControls();
  ConnectControls();
  PickSaveLink.Exists = true;
  // The setting is a number and any nonzero value counts as on. The click handler of
  // CloseAfterSaving writes it back as 1 or 0, so the choice carries over to the next form that is
  // constructed.
  PickSaveControls.CloseAfterSaving = Settings.PickSave.PickSaveClose != 0;
  RefreshAngleCells();
  SyncControls();
}

// The hooks outlive the form. ChoosePickFiles holds a lambda that captured this form's pointer, so
// it has to be emptied here, or a later call would reach a destroyed object. Exists is reset for
// the same reason: it tells other code whether there is a form.
TPickSave::~TPickSave() {
  PickSaveLink.Exists = false;
  PickReadingHooks.FreeFormatLoaded = nullptr;
  PickSaveHooks.ChoosePickFiles = nullptr;
  PickSaveHooks.ShowVelocityDepth = nullptr;
}

// Creates the widgets and their layouts without connecting the signals of the controls made here,
// so the start values set on the way do not reach StoreControls. Left is the list of formats, and
// next to it a column with name, options, format groups and buttons.
void TPickSave::BuildControls() {
  auto* main = new QHBoxLayout(this);
  auto* formats = new QGroupBox("format", this);
  formats->setObjectName("FormatGroupBox");
  FormatGroupBox = formats;
  auto* formatColumn = new QVBoxLayout(formats);
  FormatGroup = new QButtonGroup(this);
  FormatGroup->setObjectName("FormatGroup");
  for (int i = 0; i < kPickSaveFormatCount; ++i) {
    FormatItems[i] = new QRadioButton(AnsiToQString(kPickSaveFormats[i]), formats);
    FormatItems[i]->setObjectName(QString("FormatGroupItem%1").arg(i));
    // A format whose writer the program lacks cannot be chosen.
    FormatItems[i]->setEnabled(PickSaveFormatAvailable(i));
    // The button id is the index into kPickSaveFormats, and the same number is stored as
    // FormatIndex. The visibility rules in SyncControls compare against it, for example 0 for the
    // Korvex group, 2 for kml and 8 for dxf, so inserting a format in the middle of the table
    // would shift them all.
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
  auto* pathRow = new QHBoxLayout;
  VmMigOutputPath = new QLabel("outputpath", control);
  VmMigOutputPath->setObjectName("VmMigOutputPath");
  SetOutputPath = new QPushButton("path", control);
  SetOutputPath->setObjectName("SetOutputPath");
  pathRow->addWidget(VmMigOutputPath);
  pathRow->addWidget(SetOutputPath);
  column->addLayout(pathRow);
  // The output path shows for two formats only; its row keeps its height
  // for the others, so that nothing below it moves.
  for (QWidget* w : std::initializer_list<QWidget*>{VmMigOutputPath, SetOutputPath}) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget to take
    // effect.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  BackupFile = Check(control, column, "BackupFile", "backup file");
  AutoSaveCheck = Check(control, column, "AutoSaveCheck", "automatic save");
  // Both boxes sit in a panel of their own so that one setVisible call shows or hides them
  // together with the state of AutoSaveCheck.
  AutoSavePanel = new QWidget(control);
  AutoSavePanel->setObjectName("AutoSavePanel");
  auto* autoRow = new QHBoxLayout(AutoSavePanel);
  AutoSaveKorvexWin = Check(AutoSavePanel, autoRow, "AutoSaveKorvexWin", "Korvex Win");
  AutoSaveAsciiColumns = Check(AutoSavePanel, autoRow, "AutoSaveAsciiColumns", "ASCII-columns");
  column->addWidget(AutoSavePanel);
  CloseAfterSaving = Check(control, column, "CloseAfterSaving", "close after save");
  BuildCrossholeControls(main, column);

  // The groups of the formats, in one place below the name and above the
  // buttons: they scroll there, so that choosing a format neither re-flows
  // the dialog nor moves what the user returns to.
  FormatPanels = new QScrollArea(control);
  FormatPanels->setObjectName("FormatPanels");
  FormatPanels->setFrameShape(QFrame::NoFrame);
  // With a resizable widget the host follows the viewport's width and adapts its height when
  // groups are shown or hidden. Without it the host would keep its own size and not fill the area.
  FormatPanels->setWidgetResizable(true);
  FormatPanels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The vertical policy Ignored leaves the content's height out of the dialog's size, so a format
  // with long groups does not stretch the window. The height comes from the minimum set below and
  // from the stretch factor.
  FormatPanels->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* panelHost = new QWidget(FormatPanels);
  auto* panels = new QVBoxLayout(panelHost);
  panels->setContentsMargins(0, 0, 0, 0);
  FormatPanels->setWidget(panelHost);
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
  // Adding the box to this layout makes panelHost its parent in place of the one given at
  // construction. The same happens to the groups that the build methods below create with the form
  // as parent, and the width search further down depends on it.
  panels->addWidget(KorvexGroupBox);
  BuildAsciiControls(panels);
  BuildFreeFormatControls(panels);
  BuildKmlControls(panels);
  BuildVelmorControls(panels);
  BuildMigrationControls(panels);
  // The stretch at the end takes the spare height, so a short group stays at the top of the area
  // instead of being spread over it.
  panels->addStretch();
  int width = 0;
  // Looks for the widest group box among all formats, not just the current one, so the width stays
  // the same when the format changes. It has to run after the groups were added, because
  // findChildren searches below panelHost, and before SyncControls hides parts of them, because
  // hidden widgets drop out of a layout's size hint.
  for (QGroupBox* g : panelHost->findChildren<QGroupBox*>()) width = std::max(width, g->sizeHint().width());
  // Room for the vertical scroll bar is added because the horizontal one is switched off and
  // covered content could not be scrolled into view. With a widest group of 300 pixels and a bar
  // of 16 the area becomes 316 wide.
  FormatPanels->setFixedWidth(width + FormatPanels->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  FormatPanels->setMinimumHeight(kFormatPanelsHeight);
  // Stretch factor 1 gives the extra height of a taller window to this area.
  column->addWidget(FormatPanels, 1);

  auto* buttons = new QHBoxLayout;
  SaveButton = new QPushButton("save", control);
  SaveButton->setObjectName("SaveButton");
  CancelButton = new QPushButton("cancel/close", control);
  CancelButton->setObjectName("CancelButton");
  buttons->addWidget(SaveButton);
  buttons->addWidget(CancelButton);
  column->addLayout(buttons);
  main->addWidget(control, 0);
  main->addStretch();
  // The labels above keep their height in a taller window.
  FileNameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Builds three blocks that SyncControls shows separately: the panel with velocity and pick step
// for formats 1, 3 and 7, the column choice for 3 and 7, and the tomography group for 4 to 6.
void TPickSave::BuildAsciiControls(QLayout* column) {
  AsciiPanel = new QWidget(this);
  AsciiPanel->setObjectName("AsciiPanel");
  auto* grid = new QGridLayout(AsciiPanel);
  VelocityEdit = Edit(AsciiPanel, grid, 0, "VelocityEdit", "v:");
  grid->addWidget(new QLabel("n. pick", AsciiPanel), 1, 0);
  NThPickEdit = new QSpinBox(AsciiPanel);
  NThPickEdit->setObjectName("NThPickEdit");
  // The smallest step is 1, which takes every pick. SyncControls raises a smaller stored value to
  // 1 before it is shown, which matches this range.
  NThPickEdit->setRange(1, 999);
  grid->addWidget(NThPickEdit, 1, 1);
  ExportSeveralPickFiles = new QCheckBox("export several exist.picks into 1 ASCII-file", AsciiPanel);
  ExportSeveralPickFiles->setObjectName("ExportSeveralPickFiles");
  // Spans both grid columns, so that the long caption does not widen the column of the captions
  // above.
  grid->addWidget(ExportSeveralPickFiles, 2, 0, 1, 2);
  column->addWidget(AsciiPanel);
  ColumsGroupBox = new QGroupBox("columns", this);
  ColumsGroupBox->setObjectName("ColumsGroupBox");
  auto* checks = new QVBoxLayout(ColumsGroupBox);
  CheckTraceNumber = Check(ColumsGroupBox, checks, "CheckTraceNumber", "trace number");
  CheckDepths = Check(ColumsGroupBox, checks, "CheckDepths", "depths");
  CheckAmplitudes = Check(ColumsGroupBox, checks, "CheckAmplitudes", "amplitudes");
  CheckXYZReccoordinates = Check(ColumsGroupBox, checks, "CheckXYZReccoordinates", "xyz-rec.coordinates");
  CheckXYZShotReccoordinates =
      Check(ColumsGroupBox, checks, "CheckXYZShotReccoordinates", "xyz-shot/rec.coord.");
  CheckPickCodes = Check(ColumsGroupBox, checks, "CheckPickCodes", "pick codes");
  CheckDataFileName = Check(ColumsGroupBox, checks, "CheckDataFileName", "original datafilename");
  CheckTimes = Check(ColumsGroupBox, checks, "CheckTimes", "acquisition times");
  CheckAngles = Check(ColumsGroupBox, checks, "CheckAngles", "angles");
  ExchangeDirAndConst = Check(ColumsGroupBox, checks, "ExchangeDirAndConst", "profileconst. - > 1.column");
  UsePickVelocitiesAsciiColums =
      Check(ColumsGroupBox, checks, "UsePickVelocitiesAsciiColums", "use pick velocities");
  auto* stripe = new QHBoxLayout;
  checks->addItem(stripe);
  AddMeridianStripes = Check(ColumsGroupBox, stripe, "AddMeridianStripes", "add meridian stripe");
  AddMeridianStripesValue = new QSpinBox(ColumsGroupBox);
  AddMeridianStripesValue->setObjectName("AddMeridianStripesValue");
  // A spin box clamps what it is given, so a stored width outside 1 to 119 appears as the nearest
  // limit. The 3 is replaced by the stored value at the first SyncControls.
  AddMeridianStripesValue->setRange(1, 119);
  AddMeridianStripesValue->setValue(3);
  stripe->addWidget(AddMeridianStripesValue);
  column->addWidget(ColumsGroupBox);
  TomographyGroupBox = new QGroupBox("tomography", this);
  TomographyGroupBox->setObjectName("TomographyGroupBox");
  auto* tomo = new QVBoxLayout(TomographyGroupBox);
  TomographyGroup = new QButtonGroup(this);
  TomographyGroup->setObjectName("TomographyGroup");
  TomographyTravelTimes = new QRadioButton("traveltimes", TomographyGroupBox);
  TomographyTravelTimes->setObjectName("TomographyTravelTimes");
  TomographyAmplitudes = new QRadioButton("amplitudes", TomographyGroupBox);
  TomographyAmplitudes->setObjectName("TomographyAmplitudes");
  // The ids are the stored values: StoreControls turns id 1 into TomographyValue 1 and everything
  // else, including no choice, into 0.
  TomographyGroup->addButton(TomographyTravelTimes, 0);
  TomographyGroup->addButton(TomographyAmplitudes, 1);
  tomo->addWidget(TomographyTravelTimes);
  tomo->addWidget(TomographyAmplitudes);
  TomoUseYAsZCoord = Check(TomographyGroupBox, tomo, "TomoUseYAsZCoord", "store y on z-coord");
  // A separate box with its own stored flag, not a second view of ExportSeveralPickFiles: ticking
  // one leaves the other as it is. This one appears for formats 4 and 5.
  ExportSeveralPickFiles1 = Check(TomographyGroupBox, tomo, "ExportSeveralPickFiles1",
                                  "export several existing picks into 1 ASCII-file");
  column->addWidget(TomographyGroupBox);
}

namespace {

// Numbers the buttons from 0 in the order of the captions. These ids are what StoreControls saves,
// so changing the order of a list changes the meaning of stored values. The object name is the
// group's name plus the id, so "elevations" in KMLDepths is "KMLDepths2". The button group also
// keeps the choices apart: several sets share one parent box, and without it all radio buttons of
// that box would exclude each other. No button is checked at first, so checkedId() gives -1 until
// one is set.
QButtonGroup* Radios(QWidget* parent, QLayout* layout, const char* name,
                     std::initializer_list<const char*> items) {
  auto* group = new QButtonGroup(parent);
  group->setObjectName(name);
  int id = 0;
  for (const char* caption : items) {
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString(name) + QString::number(id));
    group->addButton(b, id++);
    layout->addWidget(b);
  }
  return group;
}

} // namespace

// Builds the kml, depth output and dxf boxes. The depth box stands on its own because both kml
// (format 2) and dxf (format 8) use it.
void TPickSave::BuildKmlControls(QLayout* column) {
  KMLGroupBox = new QGroupBox("kml", this);
  KMLGroupBox->setObjectName("KMLGroupBox");
  auto* kml = new QVBoxLayout(KMLGroupBox);
  kml->addWidget(new QLabel("latitude:", KMLGroupBox));
  KMLLatitudeCoordinate = Radios(KMLGroupBox, kml, "KMLLatitudeCoordinate", {"x-coord", "y-coord"});
  KMLUtmToDegreeConversion = Check(KMLGroupBox, kml, "KMLUtmToDegreeConversion", "UtmToDegree");
  KMLUtmToDegreeZoneCombo = new QComboBox(KMLGroupBox);
  KMLUtmToDegreeZoneCombo->setObjectName("KMLUtmToDegreeZoneCombo");
  // Entry 0 means that no zone is chosen. SyncControls falls back to it when the stored text
  // matches none of the entries.
  KMLUtmToDegreeZoneCombo->addItem("zone");
  // Adds 120 entries with the number padded to two digits, north before south. Zone 5 gives
  // "utm05n" and "utm05s"; "utm32n" stands at index 2 * 32 - 1 = 63. The text and not the index is
  // stored, so the format of these strings must stay in step with whatever is kept in Kml.Zone.
  for (int z = 1; z <= 60; ++z)
    for (const char* h : {"n", "s"})
      KMLUtmToDegreeZoneCombo->addItem(QString("utm%1%2").arg(z, 2, 10, QChar('0')).arg(h));
  kml->addWidget(KMLUtmToDegreeZoneCombo);
  auto* grid = new QGridLayout;
  kml->addLayout(grid);
  grid->addWidget(new QLabel("icon size", KMLGroupBox), 0, 0);
  KLMIconSize = new QSpinBox(KMLGroupBox);
  KLMIconSize->setObjectName("KLMIconSize");
  KLMIconSize->setRange(1, 10);
  KLMIconSize->setValue(5);
  grid->addWidget(KLMIconSize, 0, 1);
  KMLNthPick = Edit(KMLGroupBox, grid, 1, "KMLNthPick", "n. pick");
  KMLMinMaxMedValue = Check(KMLGroupBox, kml, "KMLMinMaxMedValue", "min/max/mean value");
  kml->addWidget(new QLabel("waypoints:", KMLGroupBox));
  KMLCoordinateWaypoints =
      Radios(KMLGroupBox, kml, "KMLCoordinateWaypoints", {"no", "distancies", "traceno's"});
  KMLCoordinateWaypoints->button(0)->setChecked(true);
  kml->addWidget(new QLabel("style", KMLGroupBox));
  KMLCoordinateWaypointsStyle =
      Radios(KMLGroupBox, kml, "KMLCoordinateWaypointsStyle", {"pushbins", "only value"});
  KMLCoordinateWaypointsStyle->button(0)->setChecked(true);
  KMLViewPicksWithCoordinates = Check(KMLGroupBox, kml, "KMLViewPicksWithCoordinates", "view picks", true);
  auto* waypoints = new QGridLayout;
  kml->addLayout(waypoints);
  waypoints->addWidget(new QLabel("n. KML pick: ", KMLGroupBox), 0, 0);
  KMLNthKMLPickEdit = new QSpinBox(KMLGroupBox);
  KMLNthKMLPickEdit->setObjectName("KMLNthKMLPickEdit");
  KMLNthKMLPickEdit->setRange(1, 1000);
  waypoints->addWidget(KMLNthKMLPickEdit, 0, 1);
  waypoints->addWidget(new QLabel("decimals", KMLGroupBox), 1, 0);
  KMLWaypointsDecimalPlaces = new QSpinBox(KMLGroupBox);
  KMLWaypointsDecimalPlaces->setObjectName("KMLWaypointsDecimalPlaces");
  KMLWaypointsDecimalPlaces->setRange(0, 10);
  waypoints->addWidget(KMLWaypointsDecimalPlaces, 1, 1);
  column->addWidget(KMLGroupBox);

  KMLDepthGroupBox = new QGroupBox("depth output", this);
  KMLDepthGroupBox->setObjectName("KMLDepthGroupBox");
  auto* depth = new QVBoxLayout(KMLDepthGroupBox);
  // The position of "elevations" matters: KMLDepthsClick tests for id 2.
  KMLDepths = Radios(KMLDepthGroupBox, depth, "KMLDepths", {"times", "depths", "elevations"});
  auto* edits = new QGridLayout;
  depth->addLayout(edits);
  KMLVelocity = Edit(KMLDepthGroupBox, edits, 0, "KMLVelocity", "v:");
  KMLElevationReferenceEdit =
      Edit(KMLDepthGroupBox, edits, 1, "KMLElevationReferenceEdit", "overall reference level:");
  UsePickVelocitiesAsciiKml =
      Check(KMLDepthGroupBox, depth, "UsePickVelocitiesAsciiKml", "use pick velocities");
  KMLUseTraceHeaderElevations =
      Check(KMLDepthGroupBox, depth, "KMLUseTraceHeaderElevations", "apply individual pick elevations", true);
  column->addWidget(KMLDepthGroupBox);

  DXFGroupBox = new QGroupBox("dxf", this);
  DXFGroupBox->setObjectName("DXFGroupBox");
  auto* dxf = new QVBoxLayout(DXFGroupBox);
  DXFOutputType = Radios(DXFGroupBox, dxf, "DXFOutputType", {"point", "line", "circle"});
  DXFUsePickCode = Check(DXFGroupBox, dxf, "DXFUsePickCode", "use pick code", true);
  DXFUtmConversion = Check(DXFGroupBox, dxf, "DXFUtmConversion", "DegreeToUtm");
  DXFSeveralPickFiles = Check(DXFGroupBox, dxf, "DXFSeveralPickFiles", "export several pick files");
  dxf->addWidget(new QLabel("latitude:", DXFGroupBox));
  DXFLatitudeCoordinate = Radios(DXFGroupBox, dxf, "DXFLatitudeCoordinate", {"x-coord", "y-coord"});
  auto* dxfEdits = new QGridLayout;
  dxf->addLayout(dxfEdits);
  DXFNthPick = Edit(DXFGroupBox, dxfEdits, 0, "DXFNthPick", "n. pick");
  DXFRadius = Edit(DXFGroupBox, dxfEdits, 1, "DXFRadius", "radius");
  column->addWidget(DXFGroupBox);
}

// The five fields take rows 0 to 4 of the grid, so the check box starts in row 5 and spans both
// columns. SyncControls shows the box for format 9.
void TPickSave::BuildVelmorControls(QLayout* column) {
  VelmorGroupBox = new QGroupBox("Velmor", this);
  VelmorGroupBox->setObjectName("VelmorGroupBox");
  auto* grid = new QGridLayout(VelmorGroupBox);
  VM1ONREdit = Edit(VelmorGroupBox, grid, 0, "VM1ONREdit", "ONR:");
  VM1VelocityEdit = Edit(VelmorGroupBox, grid, 1, "VM1VelocityEdit", "v[m/ns]:");
  VM1RichtungEdit = Edit(VelmorGroupBox, grid, 2, "VM1RichtungEdit", "Richt.,Pos.");
  AmplitudeClassEdit = Edit(VelmorGroupBox, grid, 3, "AmplitudeClassEdit", "Amplitudenklasse");
  ReferenceAmpEdit = Edit(VelmorGroupBox, grid, 4, "ReferenceAmpEdit", "Referenzampliude");
  auto* checks = new QVBoxLayout;
  grid->addLayout(checks, 5, 0, 1, 2);
  LuftTriggerung = Check(VelmorGroupBox, checks, "LuftTriggerung", "Lufttriggerung");
  column->addWidget(VelmorGroupBox);
}

// With "elevations" the pick elevations can be chosen, and without them the
// overall reference level.
void TPickSave::KMLDepthsClick() {
  // Reads the widgets and not the stored state, so it serves a click as well as SyncControls,
  // provided the widgets were set before. With nothing chosen checkedId() is -1 and both controls
  // are disabled.
  const bool elevations = KMLDepths->checkedId() == 2;
  KMLUseTraceHeaderElevations->setEnabled(elevations);
  // The level is a substitute for the individual elevations, so it can be typed only while
  // "elevations" is chosen and the individual ones are switched off. With id 2 and the box ticked
  // the field is disabled; with id 2 and the box clear it is enabled; with id 0 or 1 it is
  // disabled either way.
  KMLElevationReferenceEdit->setEnabled(elevations && !KMLUseTraceHeaderElevations->isChecked());
}

// Needs all widgets to exist. Most connections use clicked, idClicked, textEdited or activated,
// which Qt does not emit when code calls setChecked, setText or setCurrentIndex. The spin boxes'
// valueChanged and the name field's textChanged do fire then, and for these the handlers rely on
// syncing_. A new control whose value is kept must be added here, in StoreControls and in
// SyncControls.
void TPickSave::ConnectControls() {
  connect(FormatGroup, &QButtonGroup::idClicked, this, [this](int id) { FormatGroupClick(id); });
  connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
  connect(AutomaticName, &QCheckBox::clicked, this, [this] { AutomaticNameClick(); });
  connect(AutoSaveCheck, &QCheckBox::clicked, this, [this] {
    // The panel is switched directly, as nothing else in the dialog depends on this box and a full
    // SyncControls is not needed.
    StoreControls();
    AutoSavePanel->setVisible(AutoSaveCheck->isChecked());
  });
  connect(CloseAfterSaving, &QCheckBox::clicked, this, [this] {
    StoreControls();
    // Also written to the settings, because the constructor takes its start value from there.
    Settings.PickSave.PickSaveClose = CloseAfterSaving->isChecked() ? 1 : 0;
  });
  for (QCheckBox* c : {BackupFile, AutoSaveKorvexWin, AutoSaveAsciiColumns, CheckForShotReceiversPositions,
                       SaveOnlyPicksWithActualCode, OldFormat})
    connect(c, &QCheckBox::clicked, this, [this] { StoreControls(); });
  // The two coordinate choices exclude each other.
  connect(CheckXYZReccoordinates, &QCheckBox::clicked, this, [this](bool on) {
    // setChecked does not emit clicked, so clearing the other box does not run that box's handler
    // and the two cannot call each other in a loop.
    if (on) CheckXYZShotReccoordinates->setChecked(false);
    StoreControls();
  });
  connect(CheckXYZShotReccoordinates, &QCheckBox::clicked, this, [this](bool on) {
    // While acquisition times are on, the shot and receiver coordinates must stay on, so a click
    // that clears the box is undone. The next line then asks the box again instead of using "on",
    // which still holds the clicked state: with times on, a click gives on = false, the box is
    // ticked again, and the receiver coordinates are cleared.
    if (!on && CheckTimes->isChecked()) CheckXYZShotReccoordinates->setChecked(true);
    if (CheckXYZShotReccoordinates->isChecked()) CheckXYZReccoordinates->setChecked(false);
    StoreControls();
  });
  for (QCheckBox* c :
       {CheckTraceNumber, CheckDepths, CheckAmplitudes, CheckPickCodes, CheckDataFileName, CheckAngles,
        ExchangeDirAndConst, UsePickVelocitiesAsciiColums, AddMeridianStripes, DXFSeveralPickFiles})
    connect(c, &QCheckBox::clicked, this, [this] { StoreControls(); });
  connect(AddMeridianStripesValue, &QSpinBox::valueChanged, this, [this] { StoreControls(); });
  // Acquisition times come with the shot and receiver coordinates.
  connect(CheckTimes, &QCheckBox::clicked, this, [this](bool on) {
    if (on) {
      CheckXYZShotReccoordinates->setChecked(true);
      CheckXYZReccoordinates->setChecked(false);
    }
    StoreControls();
  });
  for (QCheckBox* c : {ExportSeveralPickFiles, ExportSeveralPickFiles1})
    connect(c, &QCheckBox::clicked, this, [this] {
      // EnablingRules reads the flag from PickSaveControls, so it must be stored first, or the
      // rules would follow the state before the click.
      StoreControls();
      EnablingRules();
    });
  connect(NThPickEdit, &QSpinBox::valueChanged, this, [this] { StoreControls(); });
  connect(TomographyGroup, &QButtonGroup::idClicked, this, [this] { StoreControls(); });
  connect(TomoUseYAsZCoord, &QCheckBox::clicked, this, [this] { StoreControls(); });
  for (QButtonGroup* g : {KMLLatitudeCoordinate, KMLDepths})
    connect(g, &QButtonGroup::idClicked, this, [this] {
      // Stored before the dependent controls are switched; KMLDepthsClick changes only what is
      // enabled and no values, so nothing has to be stored after it.
      StoreControls();
      KMLDepthsClick();
    });
  for (QCheckBox* c :
       {KMLUtmToDegreeConversion, KMLMinMaxMedValue, UsePickVelocitiesAsciiKml, KMLUseTraceHeaderElevations})
    connect(c, &QCheckBox::clicked, this, [this] {
      StoreControls();
      KMLDepthsClick();
    });
  for (QButtonGroup* g : {KMLCoordinateWaypoints, KMLCoordinateWaypointsStyle})
    connect(g, &QButtonGroup::idClicked, this, [this] {
      // SyncControls enables or disables the waypoint options. The click has to be stored before
      // it, because SyncControls writes the stored state back into the buttons and would otherwise
      // undo the choice.
      StoreControls();
      SyncControls();
    });
  connect(KMLViewPicksWithCoordinates, &QCheckBox::clicked, this, [this] { StoreControls(); });
  for (QSpinBox* b : {KMLNthKMLPickEdit, KMLWaypointsDecimalPlaces})
    connect(b, &QSpinBox::valueChanged, this, [this] { StoreControls(); });
  for (QButtonGroup* g : {DXFOutputType, DXFLatitudeCoordinate})
    connect(g, &QButtonGroup::idClicked, this, [this] { StoreControls(); });
  for (QCheckBox* c : {DXFUsePickCode, DXFUtmConversion})
    connect(c, &QCheckBox::clicked, this, [this] { StoreControls(); });
  for (QLineEdit* e : {DXFNthPick, DXFRadius})
    connect(e, &QLineEdit::textEdited, this, [this] { StoreControls(); });
  connect(KMLUtmToDegreeZoneCombo, &QComboBox::activated, this, [this] { StoreControls(); });
  connect(KLMIconSize, &QSpinBox::valueChanged, this, [this] { StoreControls(); });
  for (QLineEdit* e : {KMLNthPick, KMLVelocity, KMLElevationReferenceEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { StoreControls(); });
  for (QLineEdit* e : {GlobalCodeEdit, LayerNumberEdit, MeanVelocityEdit, VelocityEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { StoreControls(); });
  for (QLineEdit* e : {VM1ONREdit, VM1VelocityEdit, VM1RichtungEdit, AmplitudeClassEdit, ReferenceAmpEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { StoreControls(); });
  connect(LuftTriggerung, &QCheckBox::clicked, this, [this] { StoreControls(); });
  connect(SetOutputPath, &QPushButton::clicked, this, [this] { SetOutputPathClick(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });
  ConnectMigrationControls();
  ConnectFreeFormatControls();
  ConnectCrossholeControls();
  // Lets the saving code ask for several pick files without knowing the dialog classes. The chosen
  // paths are appended to ChosenPickFiles, which is not emptied here; on cancel nothing is
  // appended. The caller gets true when the modal result is mrOk.
  PickSaveHooks.ChoosePickFiles = [this](const std::string& title, const std::string& folder) {
    return platform::Dialogs::RunModal("PickSaveSeveralFiles", [this, &title, &folder] {
             QFileDialog dialog(this, AnsiToQString(title), platform::PathToQString(folder), "pick files (*.PCK)");
             // ExistingFiles allows a multiple selection and refuses names that do not exist.
             dialog.setFileMode(QFileDialog::ExistingFiles);
             if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
             for (const QString& f : dialog.selectedFiles())
               PickSaveControls.ChosenPickFiles.push_back(platform::QStringToPath(f));
             return static_cast<int>(platform::mrOk);
           }) == platform::mrOk;
  };
}

// Copies the widgets into the shared state. It must do nothing while SyncControls runs: setting
// NThPickEdit there fires valueChanged and leads here, at a moment when the widgets further down
// still show their old values, and these would overwrite the state not yet displayed.
void TPickSave::StoreControls() {
  if (syncing_) return;
  auto& c = PickSaveControls;
  // checkedId() is -1 when no format is checked; this is stored as format 0, so that FormatIndex
  // is not negative.
  c.FormatIndex = FormatGroup->checkedId() < 0 ? 0 : FormatGroup->checkedId();
  // The file name and OldFormat are kept in PickSaveLink, the other values here in
  // PickSaveControls.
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
  c.VelocityEdit = QStringToAnsi(VelocityEdit->text());
  c.Columns.EveryNth = NThPickEdit->value();
  c.Columns.CheckTraceNumber = CheckTraceNumber->isChecked();
  c.Columns.CheckDepths = CheckDepths->isChecked();
  c.Columns.CheckAmplitudes = CheckAmplitudes->isChecked();
  c.Columns.CheckXYZReccoordinates = CheckXYZReccoordinates->isChecked();
  c.Columns.CheckXYZShotReccoordinates = CheckXYZShotReccoordinates->isChecked();
  c.Columns.CheckPickCodes = CheckPickCodes->isChecked();
  c.Columns.CheckDataFileName = CheckDataFileName->isChecked();
  c.Columns.CheckTimes = CheckTimes->isChecked();
  c.Columns.CheckAngles = CheckAngles->isChecked();
  c.Columns.ExchangeDirAndConst = ExchangeDirAndConst->isChecked();
  c.Columns.UsePickVelocities = UsePickVelocitiesAsciiColums->isChecked();
  c.Columns.AddMeridianStripes = AddMeridianStripes->isChecked();
  c.Columns.MeridianStripe = AddMeridianStripesValue->value();
  c.ExportSeveralPickFiles = ExportSeveralPickFiles->isChecked();
  c.ExportSeveralPickFiles1 = ExportSeveralPickFiles1->isChecked();
  c.DXFSeveralPickFiles = DXFSeveralPickFiles->isChecked();
  c.Columns.TomographyValue = TomographyGroup->checkedId() == 1 ? 1 : 0;
  c.Columns.TomoUseYAsZ = TomoUseYAsZCoord->isChecked();
  // Here and for the groups below, std::max turns the -1 of a group without a choice into 0, its
  // first button.
  c.Kml.LatitudeCoordinate = std::max(KMLLatitudeCoordinate->checkedId(), 0);
  c.Kml.UtmToDegree = KMLUtmToDegreeConversion->isChecked();
  // Holds the caption "zone" when no zone was chosen, not an empty string.
  c.Kml.Zone = QStringToAnsi(KMLUtmToDegreeZoneCombo->currentText());
  c.Kml.IconSize = KLMIconSize->value();
  c.Kml.MinMaxMedValue = KMLMinMaxMedValue->isChecked();
  c.Kml.Waypoints = std::max(KMLCoordinateWaypoints->checkedId(), 0);
  c.Kml.WaypointsStyle = std::max(KMLCoordinateWaypointsStyle->checkedId(), 0);
  c.Kml.ViewPicksWithCoordinates = KMLViewPicksWithCoordinates->isChecked();
  c.Kml.NthKmlPick = KMLNthKMLPickEdit->value();
  c.Kml.WaypointDecimals = KMLWaypointsDecimalPlaces->value();
  c.Kml.Depths = std::max(KMLDepths->checkedId(), 0);
  c.Kml.UsePickVelocities = UsePickVelocitiesAsciiKml->isChecked();
  c.Kml.UseTraceHeaderElevations = KMLUseTraceHeaderElevations->isChecked();
  c.KMLNthPick = QStringToAnsi(KMLNthPick->text());
  c.KMLVelocity = QStringToAnsi(KMLVelocity->text());
  c.KMLElevationReferenceEdit = QStringToAnsi(KMLElevationReferenceEdit->text());
  c.Dxf.OutputType = std::max(DXFOutputType->checkedId(), 0);
  c.Dxf.UsePickCode = DXFUsePickCode->isChecked();
  c.Dxf.UtmConversion = DXFUtmConversion->isChecked();
  c.Dxf.LatitudeCoordinate = std::max(DXFLatitudeCoordinate->checkedId(), 0);
  c.DXFNthPick = QStringToAnsi(DXFNthPick->text());
  c.DXFRadius = QStringToAnsi(DXFRadius->text());
  c.VM1ONREdit = QStringToAnsi(VM1ONREdit->text());
  c.VM1VelocityEdit = QStringToAnsi(VM1VelocityEdit->text());
  c.VM1RichtungEdit = QStringToAnsi(VM1RichtungEdit->text());
  c.AmplitudeClassEdit = QStringToAnsi(AmplitudeClassEdit->text());
  c.ReferenceAmpEdit = QStringToAnsi(ReferenceAmpEdit->text());
  c.LuftTriggerung = LuftTriggerung->isChecked();
  StoreMigrationControls();
}

// Writes the shared state into the widgets and then derives from FormatIndex what is visible and
// what is enabled. The flag is a plain bool without a count, so SyncControls must not be called
// from within itself: the inner call would clear the flag while the outer one is still setting
// widgets.
void TPickSave::SyncControls() {
  syncing_ = true;
  const auto& c = PickSaveControls;
  // button() returns null for an id that the group does not have; the selection then stays as it
  // was. The other groups below are treated in the same way.
  if (QAbstractButton* b = FormatGroup->button(c.FormatIndex)) b->setChecked(true);
  // setText moves the cursor to the end and drops the undo history, so the field is left alone
  // when it already shows the stored name.
  if (QStringToAnsi(FileNameEdit->text()) != PickSaveLink.FileName)
    FileNameEdit->setText(AnsiToQString(PickSaveLink.FileName));
  FileNameLabel->setText(platform::MessageTextToQString(c.FileNameLabel));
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
  // In mode 1 the check is not offered; FormShow also clears its flag, so the box appears clear as
  // well as disabled.
  CheckForShotReceiversPositions->setEnabled(c.PickSaveMode != 1);
  SaveOnlyPicksWithActualCode->setChecked(c.SaveOnlyPicksWithActualCode);
  OldFormat->setChecked(PickSaveLink.OldFormat);
  VelocityEdit->setText(AnsiToQString(c.VelocityEdit));
  NThPickEdit->setValue(std::max(c.Columns.EveryNth, 1));
  CheckTraceNumber->setChecked(c.Columns.CheckTraceNumber);
  CheckDepths->setChecked(c.Columns.CheckDepths);
  CheckAmplitudes->setChecked(c.Columns.CheckAmplitudes);
  CheckXYZReccoordinates->setChecked(c.Columns.CheckXYZReccoordinates);
  CheckXYZShotReccoordinates->setChecked(c.Columns.CheckXYZShotReccoordinates);
  CheckPickCodes->setChecked(c.Columns.CheckPickCodes);
  CheckDataFileName->setChecked(c.Columns.CheckDataFileName);
  CheckTimes->setChecked(c.Columns.CheckTimes);
  CheckAngles->setChecked(c.Columns.CheckAngles);
  ExchangeDirAndConst->setChecked(c.Columns.ExchangeDirAndConst);
  UsePickVelocitiesAsciiColums->setChecked(c.Columns.UsePickVelocities);
  AddMeridianStripes->setChecked(c.Columns.AddMeridianStripes);
  AddMeridianStripesValue->setValue(c.Columns.MeridianStripe);
  ExportSeveralPickFiles->setChecked(c.ExportSeveralPickFiles);
  ExportSeveralPickFiles1->setChecked(c.ExportSeveralPickFiles1);
  DXFSeveralPickFiles->setChecked(c.DXFSeveralPickFiles);
  // Formats 4 and 5 offer only the merge; GeoTomCG only the value choice.
  ExportSeveralPickFiles1->setVisible(c.FormatIndex == 4 || c.FormatIndex == 5);
  (c.Columns.TomographyValue == 1 ? TomographyAmplitudes : TomographyTravelTimes)->setChecked(true);
  TomoUseYAsZCoord->setChecked(c.Columns.TomoUseYAsZ);
  // 4 and 5 show the group without the value choice and "store y on
  // z-coord"; GeoTomCG shows both.
  const bool tomography = c.FormatIndex >= 4 && c.FormatIndex <= 6;
  TomographyGroupBox->setVisible(tomography);
  TomographyTravelTimes->setVisible(c.FormatIndex == 6);
  TomographyAmplitudes->setVisible(c.FormatIndex == 6);
  TomoUseYAsZCoord->setVisible(c.FormatIndex == 6);
  if (QAbstractButton* b = KMLLatitudeCoordinate->button(c.Kml.LatitudeCoordinate)) b->setChecked(true);
  KMLUtmToDegreeConversion->setChecked(c.Kml.UtmToDegree);
  // findText gives -1 for an unknown or empty zone, and index 0, the "zone" entry, is shown
  // instead.
  const int zone = KMLUtmToDegreeZoneCombo->findText(AnsiToQString(c.Kml.Zone));
  KMLUtmToDegreeZoneCombo->setCurrentIndex(zone < 0 ? 0 : zone);
  KLMIconSize->setValue(c.Kml.IconSize);
  KMLMinMaxMedValue->setChecked(c.Kml.MinMaxMedValue);
  if (QAbstractButton* b = KMLCoordinateWaypoints->button(c.Kml.Waypoints)) b->setChecked(true);
  if (QAbstractButton* b = KMLCoordinateWaypointsStyle->button(c.Kml.WaypointsStyle)) b->setChecked(true);
  KMLViewPicksWithCoordinates->setChecked(c.Kml.ViewPicksWithCoordinates);
  KMLNthKMLPickEdit->setValue(c.Kml.NthKmlPick);
  KMLWaypointsDecimalPlaces->setValue(c.Kml.WaypointDecimals);
  // The waypoint options count only with waypoints.
  const bool waypoints = c.Kml.Waypoints > 0;
  KMLViewPicksWithCoordinates->setEnabled(waypoints);
  KMLNthKMLPickEdit->setEnabled(waypoints);
  for (QAbstractButton* b : KMLCoordinateWaypointsStyle->buttons())
    b->setEnabled(waypoints);
  if (QAbstractButton* b = KMLDepths->button(c.Kml.Depths)) b->setChecked(true);
  UsePickVelocitiesAsciiKml->setChecked(c.Kml.UsePickVelocities);
  KMLUseTraceHeaderElevations->setChecked(c.Kml.UseTraceHeaderElevations);
  KMLNthPick->setText(AnsiToQString(c.KMLNthPick));
  KMLVelocity->setText(AnsiToQString(c.KMLVelocity));
  KMLElevationReferenceEdit->setText(AnsiToQString(c.KMLElevationReferenceEdit));
  KMLGroupBox->setVisible(c.FormatIndex == 2);
  // Shared by kml and dxf, which is why it has a rule of its own next to the kml box.
  KMLDepthGroupBox->setVisible(c.FormatIndex == 2 || c.FormatIndex == 8);
  if (QAbstractButton* b = DXFOutputType->button(c.Dxf.OutputType)) b->setChecked(true);
  DXFUsePickCode->setChecked(c.Dxf.UsePickCode);
  DXFUtmConversion->setChecked(c.Dxf.UtmConversion);
  if (QAbstractButton* b = DXFLatitudeCoordinate->button(c.Dxf.LatitudeCoordinate)) b->setChecked(true);
  DXFNthPick->setText(AnsiToQString(c.DXFNthPick));
  DXFRadius->setText(AnsiToQString(c.DXFRadius));
  DXFGroupBox->setVisible(c.FormatIndex == 8);
  VM1ONREdit->setText(AnsiToQString(c.VM1ONREdit));
  VM1VelocityEdit->setText(AnsiToQString(c.VM1VelocityEdit));
  VM1RichtungEdit->setText(AnsiToQString(c.VM1RichtungEdit));
  AmplitudeClassEdit->setText(AnsiToQString(c.AmplitudeClassEdit));
  ReferenceAmpEdit->setText(AnsiToQString(c.ReferenceAmpEdit));
  LuftTriggerung->setChecked(c.LuftTriggerung);
  VelmorGroupBox->setVisible(c.FormatIndex == 9);
  // Placed after the depth choice and the elevation box have been set, because it reads these two
  // widgets.
  KMLDepthsClick();
  AsciiPanel->setVisible(c.FormatIndex == 1 || c.FormatIndex == 3 || c.FormatIndex == 7);
  ColumsGroupBox->setVisible(c.FormatIndex == 3 || c.FormatIndex == 7);
  KorvexGroupBox->setVisible(c.FormatIndex == 0);
  // An empty path shows a placeholder caption, so the label does not vanish beside its button. The
  // placeholder is not written into OutputPath.
  VmMigOutputPath->setText(AnsiToQString(c.Columns.OutputPath.empty() ? "outputpath" : c.Columns.OutputPath));
  // These are the two formats for which FormatGroupClick sets an output folder.
  VmMigOutputPath->setVisible(c.FormatIndex == 7 || c.FormatIndex == 10);
  SetOutputPath->setVisible(c.FormatIndex == 7 || c.FormatIndex == 10);
  EnablingRules();
  BackupFile->setVisible(c.FormatIndex == 0);
  SyncMigrationControls();
  SyncFreeFormatControls();
  SyncCrossholeControls();
  // Cleared only after the migration, free format and crosshole groups are set too, so that
  // signals from their widgets do not store a half-updated dialog.
  syncing_ = false;
}

// Enables or disables controls from the stored state and leaves their values alone, so a disabled
// box can still be ticked and its flag still be set. Call it after StoreControls, or from
// SyncControls.
void TPickSave::EnablingRules() {
  const auto& c = PickSaveControls;
  // A merge of "ASCII-colums" takes the picks' own coordinates.
  const bool one = !(c.FormatIndex == 3 && c.ExportSeveralPickFiles);
  CheckXYZReccoordinates->setEnabled(one);
  CheckXYZShotReccoordinates->setEnabled(one);
  AutomaticName->setEnabled(one);
  // Two conditions meet here: the times go with the coordinates, which a merge takes from the
  // picks, and format 7 has no choice of them.
  CheckTimes->setEnabled(one && c.FormatIndex != 7);
  // The difference lines have fixed time, depth, amplitude and code columns.
  for (QWidget* w : std::initializer_list<QWidget*>{CheckDepths, CheckAmplitudes, CheckPickCodes, NThPickEdit,
                                                    ExportSeveralPickFiles})
    w->setEnabled(c.FormatIndex != 7);
  CheckAngles->setEnabled(PickSaveAnglesEnabled());
}

// Qt's show() and hide() both go through setVisible, so this override covers them too.
// JoinActiveModalWindow is called first, before the base class changes the visibility.
void TPickSave::setVisible(bool visible) {
  JoinActiveModalWindow(visible);
  TShellForm::setVisible(visible);
}

// Refreshes the form whenever it is shown, not just once after construction, since the picks may
// have changed while it was hidden. Show events from the window system, as when a minimised window
// is restored, pass through here too.
void TPickSave::showEvent(QShowEvent* event) {
  TShellForm::showEvent(event);
  FormShow();
}

// Changes the shared state first and displays it at the end. The label is updated after the fields
// are filled, and SyncControls must stay last, because it alone brings these changes into the
// widgets.
void TPickSave::FormShow() {
  if (PickSaveControls.PickSaveMode == 1) PickSaveControls.CheckForShotReceiversPositions = false;
  FillPickSaveEditsFromPicks();
  FillMigrationEditsFromPicks();
  UpdatePickSaveFileLabel();
  SyncControls();
}

// Stores just the new format; the other controls have already been stored by their own handlers.
// FormatIndex is set first because the label update and SyncControls work with the new state.
void TPickSave::FormatGroupClick(int index) {
  PickSaveControls.FormatIndex = index;
  // Choosing one of these formats sets the folder to "ASCII" in the project directory again, with
  // a slash at the end, so a folder picked earlier with the path button is replaced.
  if (index == 7 || index == 10)
    PickSaveControls.Columns.OutputPath = platform::JoinPath(Settings.ProjectDirectory, "ASCII") + "/";
  // Done before SyncControls, so that the dialog is brought up to date after the cells have been
  // refreshed.
  if (index == 10) RefreshAngleCells();
  UpdatePickSaveFileLabel();
  SyncControls();
}

// Runs at each keystroke, and also when code sets the text. During SyncControls the text comes
// from PickSaveLink itself, so there is nothing to take over. Otherwise just the name and its
// label are updated; a full SyncControls for each letter is not needed.
void TPickSave::FileNameEditChange() {
  if (syncing_) return;
  PickSaveLink.FileName = QStringToAnsi(FileNameEdit->text());
  UpdatePickSaveFileLabel();
  FileNameLabel->setText(platform::MessageTextToQString(PickSaveControls.FileNameLabel));
}

// The box is stored first because the next line tests the stored flag. Switching it on replaces
// the typed name by the generated one, which SyncControls then puts into the field; switching it
// off keeps the current name for editing.
void TPickSave::AutomaticNameClick() {
  StoreControls();
  if (PickSaveControls.AutomaticName) PickSaveLink.FileName = PickSaveAutomaticName();
  UpdatePickSaveFileLabel();
  SyncControls();
}

// The output folder is the folder of the file chosen in a save dialog; the
// file's name (upper case, without extension) becomes the name.
void TPickSave::SetOutputPathClick() {
  auto& c = PickSaveControls;
  // Emptied first, so that the test after the dialog cannot take a file left from an earlier call
  // for a new choice.
  c.ChosenOutputFile.clear();
  const int result = platform::Dialogs::RunModal("PickSaveOutputPath", [this, &c] {
    QFileDialog dialog(this, "path", platform::PathToQString(c.Columns.OutputPath));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!PickSaveLink.FileName.empty()) dialog.selectFile(platform::PathToQString(PickSaveLink.FileName));
    // The test for an empty list comes before front() is used below, which is undefined on an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    c.ChosenOutputFile = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  // Both tests are needed: a result of mrOk alone does not prove that a file name was set. On
  // return the folder and the name are unchanged.
  if (result != platform::mrOk || c.ChosenOutputFile.empty()) return;
  // Nothing is written to disk here; the chosen file only supplies two parts. Choosing "line1.dat"
  // in some folder makes that folder the output path and "LINE1" the name.
  c.Columns.OutputPath = platform::ExtractFilePath(c.ChosenOutputFile);
  std::string name = ExtractFileNameUpper(c.ChosenOutputFile);
  RemoveFileExtension(name);
  PickSaveLink.FileName = name;
  UpdatePickSaveFileLabel();
  SyncControls();
}

// A click first takes over what the widgets show. An automatic save skips this and uses the shared
// state as it stands, so values set there by other code are not overwritten by the widgets.
// SyncControls then displays what the run may have changed, and closing comes last, when
// PickSaveRun asked for it.
void TPickSave::SaveButtonClick(bool automatic) {
  if (!automatic) StoreControls();
  const bool close = PickSaveRun(automatic);
  SyncControls();
  // The local variable hides the member function of the same name, so the call needs this->.
  if (close) this->close();
}
