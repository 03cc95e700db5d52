/*
 * Edits the AutoPickParameters record in a modeless form and starts picking runs with it.
 * ReadAutoPickControls takes the controls into the record, ShowValues puts the record into the
 * controls, and LayoutForType then captions and shows the fields by pick type. Because a redisplay
 * overwrites what was typed, handlers such as TypeChange and DefaultValuesClick read the controls
 * before they change the record and show it again. StartOnLine, NominalFrequency and Closed are
 * optional callbacks and are tested before use.
 */
#include "windows/analysis2d/AutoPickForm.h"

#include "analysis2d/AutoPickRuns.h"
#include "analysis2d/AutoPicking.h"
#include "base/NumberText.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/widgets/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using platform::AnsiToQString;
using platform::QStringToAnsi;

constexpr const char* kApiFilter = "auto-pick parameters(*.api)|*.api";
constexpr const char* kAmpScaleHint = "enter a scaling factor for determining the amplitude threshold";
constexpr const char* kContrastHint =
    "enter a scaling factor for determining the amplitude contrast threshold";
constexpr const char* kXSizeHint = "enter the expected size in x-direction of the objects";
constexpr const char* kYSizeHint = "enter the max. expected size in y-(time-)direction of the objects";

// Returns the control so that creating and naming it fit in one expression. The panel style sheets
// below select by these names, so a renamed panel loses its colour.
template <class T> T* Named(T* control, const char* name) {
  control->setObjectName(name);
  return control;
}

// Seven digits are about what a float holds; more would show 0.2 as 0.200000003.
QString General7(float value) { return AnsiToQString(platform::FormatGeneral(value, 7)); }

// A text that is not a number keeps the field's value; the first such text
// of a read is kept in bad for its message.
void Take(const QLineEdit* edit, float& field, std::string* bad = nullptr) {
  // Only a conversion error is caught here. Without bad the message is dropped, which suits a
  // field that is read while it is still being typed.
  try {
    TextToSingle(QStringToAnsi(edit->text()), field);
  } catch (const EConvertError& e) {
    if (bad && bad->empty()) *bad = e.what();
  }
}

// The blocker keeps filling the form from looking like input to anything connected to the edit's
// change signal.
void Put(QLineEdit* edit, float value) {
  const QSignalBlocker quiet(edit);
  edit->setText(General7(value));
}

// A label and its edit in one row of a grid.
QLineEdit* Row(QGridLayout* grid, int row, QLabel*& label, const char* labelName, const char* caption,
               const char* editName) {
  // The label goes back by reference because LayoutForType retitles, hides or disables some of
  // them later. Adding both widgets to the grid also gives them the panel as parent, which then
  // owns them.
  label = Named(new QLabel(caption), labelName);
  auto* edit = Named(new QLineEdit("0"), editName);
  edit->setFixedWidth(70);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

void SetChecked(QCheckBox* box, bool on) {
  const QSignalBlocker quiet(box);
  box->setChecked(on);
}

} // namespace

TAutoPickForm::TAutoPickForm(QWidget* parent) : TShellForm("AutoPickForm", "auto pick", parent) {
  setModal(false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 2);
  BuildFirstPanel();
  BuildSecondPanel();
  BuildControlPanel();
  column->addWidget(AutoPickPanel1);
  column->addWidget(AutoPickPanel2);
  column->addWidget(ControlPanel);
  // Connecting and the first display use the controls, so all three panels have to be built by
  // now.
  Connect();
  // The record gets its initial values before it is shown; until then the edits hold only the "0"
  // from Row.
  InitAutoPickParameters(AutoPickParameters);
  AutoPickEnableOrDisableOptions(0);
}

void TAutoPickForm::BuildFirstPanel() {
  AutoPickPanel1 = Named(new QWidget(this), "AutoPickPanel1");
  auto* grid = new QGridLayout(AutoPickPanel1);
  grid->addWidget(new QLabel("object type: "), 0, 0);
  AutoPickTypeBox = Named(new QComboBox, "AutoPickTypeBox");
  // The item index is stored as AutoPickType and compared with the kAutoPick constants, so the
  // order of the items must not change without them.
  AutoPickTypeBox->addItems({"single objects", "first arrivals", "continuous reflector", "phase follower"});
  grid->addWidget(AutoPickTypeBox, 0, 1);
  // Takes the labels that are not needed again; each Row call overwrites it.
  QLabel* label = nullptr;
  FirstTimeEdit = Row(grid, 1, label, "FirstTimeLabel", "start time:", "FirstTimeEdit");
  EndTimeEdit = Row(grid, 2, label, "EndTimeLabel", "end time:", "EndTimeEdit");
  FirstDistanceEdit =
      Row(grid, 3, FirstDistanceLabel, "FirstDistanceLabel", "start dist.: ", "FirstDistanceEdit");
  EndDistanceEdit = Row(grid, 4, EndDistanceLabel, "EndDistanceLabel", "end dist.: ", "EndDistanceEdit");
  SlopeEdit = Row(grid, 5, label, "SlopeLabel", "slope °: ", "SlopeEdit");
  PolarityRadioGroup = Named(new QWidget, "PolarityRadioGroup");
  auto* polarity = new QHBoxLayout(PolarityRadioGroup);
  polarity->setContentsMargins(0, 0, 0, 0);
  polarity->addWidget(new QLabel("Polarity"));
  // Qt makes radio buttons with the same parent exclusive, so this group widget is what lets one
  // button clear the other.
  PositivePolarity = Named(new QRadioButton("pos."), "PositivePolarity");
  NegativePolarity = Named(new QRadioButton("neg."), "NegativePolarity");
  polarity->addWidget(PositivePolarity);
  polarity->addWidget(NegativePolarity);
  grid->addWidget(PolarityRadioGroup, 6, 0, 1, 2);
  CorrectBox = Named(new QComboBox, "CorrectBox");
  // The index is stored as CorrectMode, with 0 for "no"; new entries belong at the end if stored
  // modes are to keep their meaning.
  CorrectBox->addItems({"no", "max.", "zero", "max/min.time", "max/dist.range"});
  grid->addWidget(new QLabel("correct"), 7, 0);
  grid->addWidget(CorrectBox, 7, 1);
  TotalDistanceCheckBox = Named(new QCheckBox("total distance range"), "TotalDistanceCheckBox");
  InterpolationCheckBox = Named(new QCheckBox("interpolate"), "InterpolationCheckBox");
  grid->addWidget(TotalDistanceCheckBox, 8, 0, 1, 2);
  grid->addWidget(InterpolationCheckBox, 9, 0, 1, 2);
  // The name in the selector limits the colour to the panel itself; a bare rule would also colour
  // the controls in it.
  AutoPickPanel1->setStyleSheet("QWidget#AutoPickPanel1 { background-color: palette(inactive-highlight); }");
}

void TAutoPickForm::BuildSecondPanel() {
  AutoPickPanel2 = Named(new QWidget(this), "AutoPickPanel2");
  auto* grid = new QGridLayout(AutoPickPanel2);
  AmpScaleEdit = Row(grid, 0, AmpScaleLabel, "AmpScaleLabel", "amp.scale: ", "AmpScaleEdit");
  AmpDiffScaleEdit =
      Row(grid, 1, AmpDiffScaleLabel, "AmpDiffScaleLabel", "contrast scale: ", "AmpDiffScaleEdit");
  XSizeEdit = Row(grid, 2, XSizeLabel, "XSizeLabel", "xsize: ", "XSizeEdit");
  YsizeEdit = Row(grid, 3, YsizeLabel, "YsizeLabel", "ysize: ", "YsizeEdit");
  XRestrictionEdit = Row(grid, 4, XRestrictionLabel, "XRestrictionLabel", "xinterval:", "XRestrictionEdit");
  XRestrictionEdit->setToolTip(
      "enter the x-range after a detected pick where no pick detection will be done");
  ControlPreviousPick = Named(new QCheckBox("control previous pick"), "ControlPreviousPick");
  ControlPhase = Named(new QCheckBox("control phase"), "ControlPhase");
  CheckForUpDownTendency = Named(new QCheckBox("up down tendency"), "CheckForUpDownTendency");
  UseOveralMaxValue = Named(new QCheckBox("use overall max.value"), "UseOveralMaxValue");
  UseOveralMaxValue->setToolTip(
      "if activated the overall max. value will be used for the first pick discrimination");
  grid->addWidget(ControlPreviousPick, 5, 0, 1, 2);
  grid->addWidget(ControlPhase, 6, 0, 1, 2);
  grid->addWidget(CheckForUpDownTendency, 7, 0, 1, 2);
  grid->addWidget(UseOveralMaxValue, 8, 0, 1, 2);
}

void TAutoPickForm::BuildControlPanel() {
  ControlPanel = Named(new QWidget(this), "ControlPanel");
  auto* grid = new QGridLayout(ControlPanel);
  DefaultValues = Named(new QPushButton("default"), "DefaultValues");
  StartButton = Named(new QPushButton("start"), "StartButton");
  StartSeveralLinesButton = Named(new QPushButton("batch start"), "StartSeveralLinesButton");
  SaveButton = Named(new QPushButton("save par."), "SaveButton");
  loadbutton = Named(new QPushButton("load par."), "loadbutton");
  Closebutton = Named(new QPushButton("close"), "Closebutton");
  grid->addWidget(DefaultValues, 0, 0);
  grid->addWidget(StartButton, 0, 1);
  grid->addWidget(StartSeveralLinesButton, 0, 2);
  grid->addWidget(SaveButton, 1, 0);
  grid->addWidget(loadbutton, 1, 1);
  grid->addWidget(Closebutton, 1, 2);
  ControlPanel->setStyleSheet("QWidget#ControlPanel { background-color: aqua; }");
}

void TAutoPickForm::Connect() {
  connect(DefaultValues, &QPushButton::clicked, this, [this] { DefaultValuesClick(); });
  // activated, like clicked on the check boxes, comes only from the user and not from
  // setCurrentIndex, so ShowValues cannot set off TypeChange and loop.
  connect(AutoPickTypeBox, QOverload<int>::of(&QComboBox::activated), this, [this] { TypeChange(); });
  connect(ControlPhase, &QCheckBox::clicked, this, [this] { ControlPhaseClick(); });
  // The "start search" field of the continuous reflector is visible only with this box on, so the
  // layout is made again.
  connect(ControlPreviousPick, &QCheckBox::clicked, this, [this] {
    ReadAutoPickControls();
    LayoutForType();
  });
  connect(TotalDistanceCheckBox, &QCheckBox::clicked, this, [this] { TotalDistanceClick(); });
  // The slope reaches the record with each edit, not just at the next full read. A text that is
  // not yet a number, such as a lone minus sign, leaves the last valid slope.
  connect(SlopeEdit, &QLineEdit::textEdited, this, [this] { Take(SlopeEdit, AutoPickParameters.Slope); });
  // A bad number stops the start after its message, so no run begins with a value the user did not
  // see accepted.
  connect(StartButton, &QPushButton::clicked, this, [this] {
    if (ReadAutoPickControls() && StartOnLine) StartOnLine();
  });
  connect(StartSeveralLinesButton, &QPushButton::clicked, this, [this] {
    if (ReadAutoPickControls()) AutoPickSeveralLines(AutoPickParameters, AutoPickServesFixedArray);
  });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(loadbutton, &QPushButton::clicked, this, [this] { LoadClick(); });
  connect(Closebutton, &QPushButton::clicked, this, [this] { close(); });
}

// Goes on after a bad text, so the other fields still reach the record; false tells the caller not
// to start or save. With "abc" as both start and end time, one message appears, for the start
// time, and both times keep their old values. Fields hidden by the layout are read as well.
bool TAutoPickForm::ReadAutoPickControls() {
  TAutoPickParameterRecord& p = AutoPickParameters;
  std::string bad;
  Take(FirstTimeEdit, p.SearchStartTime, &bad);
  Take(EndTimeEdit, p.SearchEndTime, &bad);
  Take(FirstDistanceEdit, p.SearchStartDistance, &bad);
  Take(EndDistanceEdit, p.SearchEndDistance, &bad);
  Take(SlopeEdit, p.Slope, &bad);
  Take(AmpScaleEdit, p.AmpScale, &bad);
  Take(AmpDiffScaleEdit, p.AmpDiffScale, &bad);
  Take(XSizeEdit, p.XSize, &bad);
  Take(YsizeEdit, p.YSize, &bad);
  Take(XRestrictionEdit, p.XInterval, &bad);
  // Anything but a checked negative button counts as positive, including no button checked.
  p.Polarity = NegativePolarity->isChecked() ? -1 : 1;
  p.CorrectMode = CorrectBox->currentIndex();
  p.AutoPickType = AutoPickTypeBox->currentIndex();
  p.TotalDistanceRange = TotalDistanceCheckBox->isChecked();
  p.Interpolate = InterpolationCheckBox->isChecked();
  p.ControlPreviousPick = ControlPreviousPick->isChecked();
  p.ControlPhase = ControlPhase->isChecked();
  p.UpDownTendency = CheckForUpDownTendency->isChecked();
  p.UseOverallMaxValue = UseOveralMaxValue->isChecked();
  if (bad.empty()) return true;
  platform::ShowErrorOk(bad);
  return false;
}

// Without all, only the search window and the slope are refreshed, and the other controls keep
// entries not yet read.
void TAutoPickForm::ShowValues(bool all) {
  TAutoPickParameterRecord& p = AutoPickParameters;
  Put(FirstTimeEdit, p.SearchStartTime);
  Put(EndTimeEdit, p.SearchEndTime);
  Put(FirstDistanceEdit, p.SearchStartDistance);
  Put(EndDistanceEdit, p.SearchEndDistance);
  Put(SlopeEdit, p.Slope);
  if (!all) return;
  Put(AmpScaleEdit, p.AmpScale);
  Put(AmpDiffScaleEdit, p.AmpDiffScale);
  Put(XSizeEdit, p.XSize);
  Put(YsizeEdit, p.YSize);
  Put(XRestrictionEdit, p.XInterval);
  (p.Polarity == -1 ? NegativePolarity : PositivePolarity)->setChecked(true);
  // -1 is Qt's index for no selection, which a read can have stored; it becomes "no" in the record
  // too.
  if (p.CorrectMode == -1) p.CorrectMode = 0;
  {
    const QSignalBlocker a(CorrectBox), b(AutoPickTypeBox);
    // An index outside the list is shown as the first entry. The record itself is left alone here
    // and takes the shown entry at the next read.
    CorrectBox->setCurrentIndex(p.CorrectMode >= 0 && p.CorrectMode < CorrectBox->count() ? p.CorrectMode
                                                                                          : 0);
    AutoPickTypeBox->setCurrentIndex(p.AutoPickType >= 0 && p.AutoPickType < 4 ? p.AutoPickType : 0);
  }
  SetChecked(TotalDistanceCheckBox, p.TotalDistanceRange != 0);
  SetChecked(InterpolationCheckBox, p.Interpolate != 0);
  SetChecked(ControlPreviousPick, p.ControlPreviousPick != 0);
  SetChecked(ControlPhase, p.ControlPhase != 0);
  SetChecked(CheckForUpDownTendency, p.UpDownTendency != 0);
  SetChecked(UseOveralMaxValue, p.UseOverallMaxValue != 0);
}

// First sets up the fields as single objects need them, then changes what the type requires. Each
// caption, hint and visibility altered in a branch must be set back at the top; otherwise going
// from first arrivals to single objects would leave "max. timediff" beside the x size. Type and
// boxes are taken from the controls, not from the record.
void TAutoPickForm::LayoutForType() {
  const bool distances = !TotalDistanceCheckBox->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(FirstDistanceLabel), static_cast<QWidget*>(FirstDistanceEdit),
                     static_cast<QWidget*>(EndDistanceLabel), static_cast<QWidget*>(EndDistanceEdit)})
    w->setEnabled(distances);
  for (QWidget* w : {static_cast<QWidget*>(XSizeEdit), static_cast<QWidget*>(YsizeEdit),
                     static_cast<QWidget*>(XSizeLabel), static_cast<QWidget*>(YsizeLabel),
                     static_cast<QWidget*>(XRestrictionEdit), static_cast<QWidget*>(XRestrictionLabel)})
    w->setVisible(true);
  XSizeEdit->setToolTip(kXSizeHint);
  YsizeEdit->setToolTip(kYSizeHint);
  AmpScaleEdit->setToolTip(kAmpScaleHint);
  AmpDiffScaleEdit->setToolTip(kContrastHint);
  AmpScaleLabel->setText("amp.scale: ");
  XSizeLabel->setText("xsize: ");
  YsizeLabel->setText("ysize: ");
  AmpDiffScaleLabel->setText("contrast scale");
  // Hidden boxes keep their state, so a tick set for one type is there again when that type
  // returns.
  for (QCheckBox* b : {ControlPreviousPick, ControlPhase, CheckForUpDownTendency, UseOveralMaxValue})
    b->setVisible(false);
  CorrectBox->setVisible(true);
  const int type = AutoPickTypeBox->currentIndex();
  // For the phase follower the whole panel disappears, so the settings made inside it for that
  // type do not show.
  AutoPickPanel2->setVisible(type != kAutoPickPhaseFollower);
  // The same record fields serve other purposes here: XSize, an object size for single objects, is
  // now the largest time shift from the median, and YSize the search size for that median.
  if (type == kAutoPickFirstArrivals) {
    AmpDiffScaleLabel->setText("frequency scale");
    AmpDiffScaleEdit->setToolTip("");
    XSizeLabel->setText("max. timediff");
    XSizeEdit->setToolTip("enter the max.timeshift between median value and actual pick value");
    YsizeLabel->setText("search size");
    YsizeEdit->setToolTip("enter the search size for defining the median value");
    XRestrictionEdit->setVisible(false);
    XRestrictionLabel->setVisible(false);
    CheckForUpDownTendency->setVisible(true);
    UseOveralMaxValue->setVisible(true);
  } else if (type == kAutoPickContinuousReflector) {
    AmpScaleLabel->setText("max. timediff");
    AmpDiffScaleLabel->setText("search size");
    AmpScaleEdit->setToolTip("");
    AmpDiffScaleEdit->setToolTip("");
    // Two of the fields belong to check boxes for this type: XSize shows only with "control
    // previous pick" on, YSize only with "control phase" on.
    const bool previous = ControlPreviousPick->isChecked(), phase = ControlPhase->isChecked();
    XSizeEdit->setVisible(previous);
    XSizeLabel->setVisible(previous);
    XSizeLabel->setText("start search");
    YsizeEdit->setVisible(phase);
    YsizeLabel->setVisible(phase);
    YsizeLabel->setText("search timerange");
    XRestrictionEdit->setVisible(false);
    XRestrictionLabel->setVisible(false);
    ControlPhase->setVisible(true);
    CheckForUpDownTendency->setVisible(true);
  }
}

// Option 1 refreshes just the search window and slope and needs no new layout; other values show
// everything. The values go first because LayoutForType reads the type and the boxes from the
// controls.
void TAutoPickForm::AutoPickEnableOrDisableOptions(int inputOption) {
  ShowValues(inputOption != 1);
  if (inputOption != 1) LayoutForType();
}

// Reading first keeps the entries that have no default here and finds the chosen type. Single
// objects get scales 1 and 3, first arrivals 0.2 and 1; the other two types keep theirs. A bad
// text brings its message but does not stop the defaults.
void TAutoPickForm::DefaultValuesClick() {
  ReadAutoPickControls();
  TAutoPickParameterRecord& p = AutoPickParameters;
  if (p.AutoPickType == kAutoPickSingleObjects) {
    p.AmpScale = 1;
    p.AmpDiffScale = 3;
  } else if (p.AutoPickType == kAutoPickFirstArrivals) {
    p.AmpScale = 0.2f;
    p.AmpDiffScale = 1;
  }
  AutoPickEnableOrDisableOptions(0);
}

// A nominal frequency of 500 gives 2. The result 0 stands for no callback or no positive
// frequency, and callers must test for it before using the period.
float TAutoPickForm::OnePeriod() const {
  const float f = NominalFrequency ? NominalFrequency() : 0.0f;
  return f > 0 ? 1000.0f / f : 0.0f;
}

// The period has to go into the edit as well as the record: the read that follows takes YSize from
// the edit and would bring the old text back. Picking the continuous reflector again also sets one
// period, as activated fires even for an unchanged choice.
void TAutoPickForm::TypeChange() {
  if (AutoPickTypeBox->currentIndex() == kAutoPickContinuousReflector && OnePeriod() > 0) {
    AutoPickParameters.YSize = OnePeriod();
    Put(YsizeEdit, AutoPickParameters.YSize);
  }
  ReadAutoPickControls();
  AutoPickEnableOrDisableOptions(0);
}

void TAutoPickForm::ControlPhaseClick() {
  YsizeEdit->setVisible(ControlPhase->isChecked());
  YsizeLabel->setVisible(ControlPhase->isChecked());
  ReadAutoPickControls();
  TAutoPickParameterRecord& p = AutoPickParameters;
  // Unlike TypeChange, this fills YSize only when it is 0, so a time range already entered
  // survives switching the box off and on.
  if (p.AutoPickType == kAutoPickContinuousReflector && ControlPhase->isChecked() && p.YSize == 0 &&
      OnePeriod() > 0) {
    p.YSize = OnePeriod();
    Put(YsizeEdit, p.YSize);
  }
}

// Only enables or disables the distance fields, whose texts stay; the record learns of the box at
// the next read.
void TAutoPickForm::TotalDistanceClick() {
  const bool distances = !TotalDistanceCheckBox->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(FirstDistanceLabel), static_cast<QWidget*>(FirstDistanceEdit),
                     static_cast<QWidget*>(EndDistanceLabel), static_cast<QWidget*>(EndDistanceEdit)})
    w->setEnabled(distances);
}

// Clearing the name first keeps one from an earlier dialog from passing as a new choice. True
// needs both the OK result and a name, so callers can use DialogFileName without a further test.
bool TAutoPickForm::RunFileDialog(const char* name, bool save) {
  DialogFileName.clear();
  const int result = platform::Dialogs::RunModal(name, [this, save] {
    QFileDialog dialog(this);
    dialog.setNameFilters(platform::FileDialogNameFilters(kApiFilter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without a suffix gets this one: "line1" becomes "line1.api".
    dialog.setDefaultSuffix("api");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    DialogFileName = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !DialogFileName.empty();
}

// A bad number ends the save before the dialog opens. The redisplay runs in either case and puts
// the last valid value back into the bad field.
void TAutoPickForm::SaveClick() {
  if (ReadAutoPickControls() && RunFileDialog("SaveDialog1", true))
    SaveAutoPickParameterFile(DialogFileName, AutoPickParameters);
  AutoPickEnableOrDisableOptions(0);
}

// The controls are not read first, since the file is to replace their values; after a cancel the
// fields show the record again.
void TAutoPickForm::LoadClick() {
  if (RunFileDialog("OpenDialog1", false)) LoadAutoPickParameterFile(DialogFileName, AutoPickParameters);
  AutoPickEnableOrDisableOptions(0);
}

// The flag is kept because the batch start passes it on later. raise brings forward a form that is
// already open behind others.
void TAutoPickForm::FormShow(bool servesFixedArray) {
  AutoPickServesFixedArray = servesFixedArray;
  show();
  raise();
}

// The last entries go into the record before Closed runs, so the callback finds it up to date. The
// result of the read is ignored: a bad text is reported, but Closed is still called.
void TAutoPickForm::FormClose() {
  ReadAutoPickControls();
  if (Closed) Closed();
}
