/*
 * Builds one dialog whose panels lie hidden on top of each other, and reports the user's answer
 * through shared state instead of a return value. The constructor creates the panels, connects
 * their buttons and enters the dialog in the global InputQuery. ShowModal compares the volume size
 * in InputQuery and the sample count in Header with the limit, adjusts labels and size, and blocks
 * until the dialog closes. The answer is left in InputQuery flags, in controls that stay readable
 * while the object lives, or in a panel hidden by cancel.
 */
#include "windows/shell/InputQueryForm.h"

#include "datafile/FileHeader.h"
#include "interpretation/PickTraceNumbers.h"
#include "model/PickSets.h"
#include "platform/Dialogs.h"
#include "platform/widgets/FormHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The place all panels share.
constexpr QRect kPanelPlace(8, 8, 360, 230);

using platform::AnsiToQString;

// Puts the limit between two texts, as in "max. traces of 2048 reached in line direction", so the
// wording follows kMax3DPoints.
QString LimitText(const char* before, const char* after) {
  return AnsiToQString(before) + QString::number(kMax3DPoints) + AnsiToQString(after);
}

} // namespace

// A null group gives -1 too, the value checkedId() returns when no button is checked. Groups made
// by RadioGroup otherwise give the item's position, counted from 0.
int RadioItemIndex(const QButtonGroup* group) { return group ? group->checkedId() : -1; }

// An index without a button, such as -1, leaves the selection as it is and does not clear it.
// Checking from code emits no idClicked, so a caller that changes PickFileNames this way has to
// run PickFileNamesClick to adjust the scaling field.
void SetRadioItemIndex(QButtonGroup* group, int index) {
  if (QAbstractButton* b = group ? group->button(index) : nullptr) b->setChecked(true);
}

TInputQueryForm::TInputQueryForm(QWidget* parent) : QDialog(parent) {
  setObjectName("InputQueryForm");
  setWindowTitle("InputQueryForm");
  resize(600, 400);
  CreatePickTraceCheck();
  CreateMarkerPanels();
  CreateMax3DPanel();
  CreateExportLayerShow();
  CreateGenerateSinglePickFiles();
  ConnectHandlers();
  InputQuery.InputQueryForm = this;
}

TInputQueryForm::~TInputQueryForm() {
  // A newer dialog may have taken the global place meanwhile; the comparison keeps its entry when
  // this older one is freed.
  if (InputQuery.InputQueryForm == this) InputQuery.InputQueryForm = nullptr;
}

// The explicit hide keeps the panel out of sight when the dialog is shown. The panels have the
// same geometry, so two visible at once would cover each other.
QGroupBox* TInputQueryForm::Panel(const char* name, const char* caption) {
  auto* panel = new QGroupBox(AnsiToQString(caption), this);
  panel->setObjectName(name);
  panel->setGeometry(kPanelPlace);
  panel->hide();
  return panel;
}

QPushButton* TInputQueryForm::Button(QGroupBox* panel, const char* name, const char* caption, int x, int y) {
  auto* b = new QPushButton(AnsiToQString(caption), panel);
  b->setObjectName(name);
  b->setGeometry(x, y, 150, 26);
  return b;
}

// Ids count up from 0 in list order and also set the row: with y = 20 the third item has id 2 and
// stands at 20 + 24 * 2 = 68. Reordering the items therefore changes what RadioItemIndex returns.
// The first item starts out checked.
QButtonGroup* TInputQueryForm::RadioGroup(QGroupBox* panel, const char* name,
                                          std::initializer_list<const char*> items, int y) {
  auto* group = new QButtonGroup(panel);
  group->setObjectName(name);
  int id = 0;
  for (const char* item : items) {
    auto* r = new QRadioButton(AnsiToQString(item), panel);
    r->setGeometry(12, y + 24 * id, 320, 22);
    group->addButton(r, id++);
  }
  SetRadioItemIndex(group, 0);
  return group;
}

void TInputQueryForm::CreatePickTraceCheck() {
  PickTraceCheck = Panel("PickTraceCheck", "");
  auto* label =
      new QLabel(AnsiToQString("pick tracenos do not match tracenumbers of the profile"), PickTraceCheck);
  label->setGeometry(12, 20, 340, 22);
  PickTraceCheckUpdateTraceNo =
      Button(PickTraceCheck, "PickTraceCheckUpdateTraceNo", "update trace numbers", 12, 60);
  PickTraceCheckUpdateDistance =
      Button(PickTraceCheck, "PickTraceCheckUpdateDistance", "update distancies", 12, 92);
  PickTraceCheckCancel = Button(PickTraceCheck, "PickTraceCheckCancel", "cancel", 12, 124);
}

void TInputQueryForm::CreateMarkerPanels() {
  CreateMarkerCommentsFileType = Panel("CreateMarkerCommentsFileType", "");
  CreateMarkerCommentsFileTypeBox =
      RadioGroup(CreateMarkerCommentsFileType, "CreateMarkerCommentsFileTypeBox",
                 {"XY-coord. files", "Hypack files"}, 20);
  CreateMarkerCommentsFileTypeClose =
      Button(CreateMarkerCommentsFileType, "CreateMarkerCommentsFileTypeClose", "close", 12, 80);
  markerinterpolation = Panel("markerinterpolation", "");
  Markerincrements =
      RadioGroup(markerinterpolation, "Markerincrements",
                 {"equidistant", "read from one markerfile", "read from profile markerfile"}, 20);
  ClosetMarkerinterpolation = Button(markerinterpolation, "ClosetMarkerinterpolation", "close", 12, 100);
  ModellingDataPicksTimeDimension = Panel("ModellingDataPicksTimeDimension", "time dimension");
  // \xB5 is the micro sign in Latin-1; the escape stops there because s is not a hexadecimal
  // digit.
  RadioModellingDataPicksTimeDimension = RadioGroup(
      ModellingDataPicksTimeDimension, "RadioModellingDataPicksTimeDimension", {"ms", "\xB5s"}, 20);
  CloseModellingDataPicksTimeDimension =
      Button(ModellingDataPicksTimeDimension, "CloseModellingDataPicksTimeDimension", "close", 12, 80);
}

void TInputQueryForm::CreateMax3DPanel() {
  Max3DDataPointsGroupBox = Panel("Max3DDataPointsGroupBox", "max. 3D-datapoints reached");
  Max3DXLabel = new QLabel(Max3DDataPointsGroupBox);
  Max3DYLabel = new QLabel(Max3DDataPointsGroupBox);
  Max3DZLabel = new QLabel(Max3DDataPointsGroupBox);
  Max3DXLabel->setGeometry(12, 20, 340, 20);
  Max3DYLabel->setGeometry(12, 42, 340, 20);
  Max3DZLabel->setGeometry(12, 64, 340, 20);
  Max3DRescale = Button(Max3DDataPointsGroupBox, "Max3DRescale", "rescale", 12, 100);
  Max3DSubdivide = Button(Max3DDataPointsGroupBox, "Max3DSubdivide", "subdivide", 12, 132);
  Max3DCancel = Button(Max3DDataPointsGroupBox, "Max3DCancel", "cancel", 12, 164);
}

void TInputQueryForm::CreateExportLayerShow() {
  ExportLayerShow = Panel("ExportLayerShow", "");
  auto* nameLabel = new QLabel(AnsiToQString("filename: "), ExportLayerShow);
  nameLabel->setGeometry(12, 18, 70, 22);
  ExportLayerShowFileNameEdit = new QLineEdit(ExportLayerShow);
  ExportLayerShowFileNameEdit->setGeometry(84, 18, 260, 22);
  ExportLayerShowKorvexwFile = new QCheckBox(AnsiToQString("generate Korvexw rasterfile"), ExportLayerShow);
  ExportLayerShowKorvexwFile->setGeometry(12, 44, 330, 22);
  ExportLayerShowXRasterLabel = new QLabel(AnsiToQString("x-points:"), ExportLayerShow);
  ExportLayerShowXRasterLabel->setGeometry(12, 70, 70, 22);
  ExportLayerShowXRasterEdit = new QSpinBox(ExportLayerShow);
  ExportLayerShowXRasterEdit->setGeometry(84, 70, 80, 22);
  ExportLayerShowYRasterLabel = new QLabel(AnsiToQString("y-points:"), ExportLayerShow);
  ExportLayerShowYRasterLabel->setGeometry(180, 70, 70, 22);
  ExportLayerShowYRasterEdit = new QSpinBox(ExportLayerShow);
  ExportLayerShowYRasterEdit->setGeometry(252, 70, 80, 22);
  // The range has to be set first: a new QSpinBox ends at 99 and would cut the value 100 down to
  // 99.
  for (QSpinBox* s : {ExportLayerShowXRasterEdit, ExportLayerShowYRasterEdit})
    s->setRange(1, 100000), s->setValue(100);
  ExportLayerShowHorizontalExtrapolation =
      new QCheckBox(AnsiToQString("horizontal extrapolation"), ExportLayerShow);
  ExportLayerShowHorizontalExtrapolation->setGeometry(12, 96, 330, 22);
  ExportLayerShowPinchedOutLayers = new QCheckBox(AnsiToQString("pinching out layers"), ExportLayerShow);
  ExportLayerShowPinchedOutLayers->setGeometry(12, 120, 330, 22);
  ExportLayerUseDefaultVelocity =
      new QCheckBox(AnsiToQString("default velocity f. last layer"), ExportLayerShow);
  ExportLayerUseDefaultVelocity->setGeometry(12, 144, 330, 22);
  ExportLayerShowStart = Button(ExportLayerShow, "ExportLayerShowStart", "start", 12, 180);
  ExportLayerShowCancel = Button(ExportLayerShow, "ExportLayerShowCancel", "cancel", 180, 180);
}

void TInputQueryForm::CreateGenerateSinglePickFiles() {
  GenerateSinglePickFiles = Panel("GenerateSinglePickFiles", "");
  PickFileNames =
      RadioGroup(GenerateSinglePickFiles, "PickFileNames", {"automatic naming", "from original data"}, 20);
  PickFileNameScalingLabel = new QLabel(AnsiToQString("name-scaling:"), GenerateSinglePickFiles);
  PickFileNameScalingLabel->setGeometry(12, 76, 100, 22);
  PickFileNameScaling = new QLineEdit("1", GenerateSinglePickFiles);
  PickFileNameScaling->setGeometry(114, 76, 100, 22);
  PickFileIgnoreZeroTraveltimes =
      new QCheckBox(AnsiToQString("ignore zero traveltimes"), GenerateSinglePickFiles);
  PickFileIgnoreZeroTraveltimes->setGeometry(12, 104, 330, 22);
  StartGeneratePickfile = Button(GenerateSinglePickFiles, "StartGeneratePickfile", "start", 12, 140);
  CancelGeneratePickfile = Button(GenerateSinglePickFiles, "CancelGeneratePickfile", "cancel", 180, 140);
}

void TInputQueryForm::ConnectHandlers() {
  auto onClick = [this](QPushButton* b, void (TInputQueryForm::*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  onClick(PickTraceCheckUpdateTraceNo, &TInputQueryForm::PickTraceCheckUpdateTraceNoClick);
  onClick(PickTraceCheckUpdateDistance, &TInputQueryForm::PickTraceCheckUpdateDistanceClick);
  onClick(Max3DRescale, &TInputQueryForm::Max3DRescaleClick);
  onClick(Max3DSubdivide, &TInputQueryForm::Max3DSubdivideClick);
  onClick(ExportLayerShowStart, &TInputQueryForm::ExportLayerShowStartClick);
  onClick(ExportLayerShowCancel, &TInputQueryForm::ExportLayerShowCancelClick);
  onClick(CancelGeneratePickfile, &TInputQueryForm::CancelGeneratePickfileClick);
  // These buttons only close and set no flag. StartGeneratePickfile is told from its cancel button
  // by the panel, which cancel hides explicitly and start does not.
  for (QPushButton* b :
       {PickTraceCheckCancel, Max3DCancel, CreateMarkerCommentsFileTypeClose, ClosetMarkerinterpolation,
        CloseModellingDataPicksTimeDimension, StartGeneratePickfile})
    connect(b, &QPushButton::clicked, this, [this] { close(); });
  connect(ExportLayerShowKorvexwFile, &QCheckBox::clicked, this,
          [this] { ExportLayerShowKorvexwFileClick(); });
  connect(PickFileNames, &QButtonGroup::idClicked, this, [this] { PickFileNamesClick(); });
}

// FormShow is called here and not by a show event, so a bare exec() would leave the 3D labels
// without text. Closing a QDialog ends exec() with Rejected whichever button was used, so the
// flags and panels carry the answer, not that result.
int TInputQueryForm::ShowModal() {
  FormShow();
  FormActivate();
  return platform::Dialogs::RunModal("InputQueryForm", [this] { return exec(); });
}

void TInputQueryForm::FormShow() {
  Max3DXLabel->setVisible(InputQuery.Volume3DSizeX > kMax3DPoints);
  Max3DYLabel->setVisible(InputQuery.Volume3DSizeY > kMax3DPoints);
  Max3DZLabel->setVisible(Header.SamplesPerTrace > kMax3DPoints);
  Max3DXLabel->setText(LimitText("max. traces of ", " reached in line direction"));
  Max3DYLabel->setText(LimitText("max. traces of ", " reached perpendicular to line drection"));
  Max3DZLabel->setText(LimitText("max. sample points of ", " reached in time direction"));
  // isHidden() tells the explicit state even before the dialog is shown, when isVisible() would be
  // false for all three labels. Sizes 3000 x 1000 with 1024 samples leave only the X label and
  // enable subdividing; 3000 x 2500 leaves two and disables it. Exactly 2048 is within the limit.
  Max3DSubdivide->setEnabled(!Max3DXLabel->isHidden() && Max3DYLabel->isHidden() && Max3DZLabel->isHidden());
}

void TInputQueryForm::FormActivate() {
  const QRect place = Max3DDataPointsGroupBox->geometry();
  // QRect::right() is left + width - 1, hence the + 1; the 2 is a margin. A panel of 360 x 230 at
  // 8, 8 makes the dialog 370 x 240.
  resize(place.right() + 1 + 2, place.bottom() + 1 + 2);
  // The caller may have set the box from code, which emits no clicked signal, so the dependent
  // controls are brought in line here.
  ExportLayerShowKorvexwFileClick();
}

void TInputQueryForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (platform::BecameActive(event, this)) FormActivate();
}

void TInputQueryForm::PickTraceCheckUpdateTraceNoClick() {
  UpdatePickTraceNumbers(PickSets.ActualPicks, PickSets.ActualPickCount);
  close();
}

void TInputQueryForm::PickTraceCheckUpdateDistanceClick() {
  UpdatePickDistances(PickSets.ActualPicks, PickSets.ActualPickCount);
  close();
}

// Sets its own flag and leaves the subdivide flag alone, so both must be false before the dialog
// runs for the answer to be clear.
void TInputQueryForm::Max3DRescaleClick() {
  InputQuery.Max3DRescaleChosen = true;
  close();
}

void TInputQueryForm::Max3DSubdivideClick() {
  InputQuery.Max3DSubdivideChosen = true;
  close();
}

void TInputQueryForm::ExportLayerShowStartClick() {
  InputQuery.ExportLayerShowStarted = true;
  close();
}

// The explicit hide outlives the close: isHidden() is then true for this panel, but false for one
// closed by start.
void TInputQueryForm::ExportLayerShowCancelClick() {
  ExportLayerShow->hide();
  close();
}

void TInputQueryForm::CancelGeneratePickfileClick() {
  GenerateSinglePickFiles->hide();
  close();
}

void TInputQueryForm::ExportLayerShowKorvexwFileClick() {
  const bool raster = ExportLayerShowKorvexwFile->isChecked();
  // The list type is spelled out because labels, spin boxes and a check box give no common type to
  // deduce. Disabling keeps the values; file name, pinched-out layers and default velocity stay
  // available without a raster file.
  for (QWidget* w : std::initializer_list<QWidget*>{ExportLayerShowXRasterLabel, ExportLayerShowYRasterLabel,
                                                    ExportLayerShowXRasterEdit, ExportLayerShowYRasterEdit,
                                                    ExportLayerShowHorizontalExtrapolation})
    w->setEnabled(raster);
}

// The scaling can be edited only while item 0 is selected; its text survives a change to item 1
// and back.
void TInputQueryForm::PickFileNamesClick() {
  const bool automatic = RadioItemIndex(PickFileNames) == 0;
  PickFileNameScalingLabel->setEnabled(automatic);
  PickFileNameScaling->setEnabled(automatic);
}
