// The travel-time window's quality checks (reciprocal times, differences to
// the second travel times) and its time-term analysis.
#include "windows/refraction/TravelTimeAnalysisForm.h"

#include "base/NumberText.h"
#include "cube3d/CubeVolume.h"
#include "datafile/ProfileRange.h"
#include "graphics/WindowRoutines.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/QtValues.h"
#include "platform/SafeRewrite.h"
#include "refraction/TravelTimePlotting.h"
#include "refraction/TravelTimeQualityChecks.h"
#include "refraction/TravelTimeSets.h"
#include "refraction/TravelTimeTimeTerms.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/shell/ReportList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {

// Gives back the pointer it got, with its own type, so that a control can be created, named and
// stored in its member in one statement.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The box must already have a layout, because box->layout() is used unchecked; the callers put a
// QVBoxLayout on the box just before its first radio button. The handlers ask isChecked() of the
// buttons and do not use the id.
QRadioButton* Radio(QGroupBox* box, QButtonGroup* group, int id, const char* name, const char* caption) {
  auto* b = Named(new QRadioButton(caption, box), name);
  group->addButton(b, id);
  box->layout()->addWidget(b);
  return b;
}

// Parent and row are separate arguments because a row is only a layout: the box owns the edit and
// the row places it.
QLineEdit* Edit(QWidget* parent, QBoxLayout* row, const char* name, const char* text) {
  auto* e = Named(new QLineEdit(text, parent), name);
  row->addWidget(e);
  return e;
}

// A number of an edit box; false (the conversion message shown) when the
// text is not a number; empty texts keep value.
bool ReadNumber(QLineEdit* edit, float& value) {
  try {
    TextToSingle(platform::QStringToAnsi(edit->text()), value);
    return true;
  } catch (const EConvertError& e) {
    // The message is shown here, so a caller only has to stop on false.
    platform::ShowError(e.what());
    return false;
  }
}

} // namespace

// InterpretationMenu must exist before this call. All controls are made before the first connect,
// so none of the settings below runs a handler; the two handlers that enable and disable fields
// are called directly to get a matching start state.
void TTravelTimeAnalysisForm::BuildCheckControls(QVBoxLayout* layout) {
  calculatereciprocaltimes1 =
      Named(InterpretationMenu->addAction("calculate &reverse traveltimes"), "calculatereciprocaltimes1");
  calculatetraveltimedifferences1 = Named(InterpretationMenu->addAction("calculate traveltime &differences"),
                                          "calculatetraveltimedifferences1");
  N3Dtimeterminterpretation1 =
      Named(InterpretationMenu->addAction("Time Term interpretation"), "N3Dtimeterminterpretation1");

  auto* boxes = new QHBoxLayout;
  ShowReciprocalTimesBox = Named(new QGroupBox("show reverse traveltimes", this), "ShowReciprocalTimesBox");
  auto* rr = new QHBoxLayout(ShowReciprocalTimesBox);
  ReciprocalOutput = Named(new QGroupBox("output", ShowReciprocalTimesBox), "ReciprocalOutput");
  new QVBoxLayout(ReciprocalOutput);
  // The group is a child of its box and goes with it, so it needs no member.
  auto* outputGroup = new QButtonGroup(ReciprocalOutput);
  ReciprocalOutputFile = Radio(ReciprocalOutput, outputGroup, 0, "ReciprocalOutputFile", "file");
  ReciprocalOutputScreen = Radio(ReciprocalOutput, outputGroup, 1, "ReciprocalOutputScreen", "screen");
  ReciprocalOutputFile->setChecked(true);
  rr->addWidget(ReciprocalOutput);
  ReciprocalTypes = Named(new QGroupBox("traveltimes choice", ShowReciprocalTimesBox), "ReciprocalTypes");
  new QVBoxLayout(ReciprocalTypes);
  auto* typeGroup = new QButtonGroup(ReciprocalTypes);
  ReciprocalTypesAll = Radio(ReciprocalTypes, typeGroup, 0, "ReciprocalTypesAll", "all");
  ReciprocalTypesShot = Radio(ReciprocalTypes, typeGroup, 1, "ReciprocalTypesShot", "one shot");
  ReciprocalTypesLayer = Radio(ReciprocalTypes, typeGroup, 2, "ReciprocalTypesLayer", "one layer");
  ReciprocalTypesAll->setChecked(true);
  rr->addWidget(ReciprocalTypes);
  ReciprocalShot = Named(new QSpinBox(ShowReciprocalTimesBox), "ReciprocalShot");
  // A spin box stops at 99 by default, so a shot number such as 120 could not be entered without
  // this range.
  ReciprocalShot->setRange(INT_MIN, INT_MAX);
  ReciprocalLayer = Named(new QSpinBox(ShowReciprocalTimesBox), "ReciprocalLayer");
  ReciprocalLayer->setRange(INT_MIN, INT_MAX);
  rr->addWidget(ReciprocalShot);
  rr->addWidget(ReciprocalLayer);
  StartReciprocalTimes = Named(new QPushButton("start", ShowReciprocalTimesBox), "StartReciprocalTimes");
  ReciprocalCancel = Named(new QPushButton("cancel", ShowReciprocalTimesBox), "ReciprocalCancel");
  rr->addWidget(StartReciprocalTimes);
  rr->addWidget(ReciprocalCancel);
  boxes->addWidget(ShowReciprocalTimesBox);
  ShowReciprocalTimesBox->hide();
  // The handler uses both radio buttons and both spin boxes, so it can only run after they exist.
  // As "all" is checked, both spin boxes start disabled.
  ReciprocalTypesClick();

  TimeTermBox = Named(new QGroupBox("time term analysis", this), "TimeTermBox");
  auto* tr = new QHBoxLayout(TimeTermBox);
  tr->addWidget(new QLabel("min. traveltime: ", TimeTermBox));
  TimeTermMinTravelTime = Edit(TimeTermBox, tr, "TimeTermMinTravelTime", "0");
  TimeTermRecsShots = Named(new QGroupBox("time terms", TimeTermBox), "TimeTermRecsShots");
  new QVBoxLayout(TimeTermRecsShots);
  auto* recsShots = new QButtonGroup(TimeTermRecsShots);
  TimeTermRecsShotsReceiver = Radio(TimeTermRecsShots, recsShots, 0, "TimeTermRecsShotsReceiver", "receiver");
  TimeTermRecsShotsShots = Radio(TimeTermRecsShots, recsShots, 1, "TimeTermRecsShotsShots", "shots");
  TimeTermRecsShotsReceiver->setChecked(true);
  tr->addWidget(TimeTermRecsShots);
  TimeTermConvertToDepths = Named(new QCheckBox("convert to depths", TimeTermBox), "TimeTermConvertToDepths");
  tr->addWidget(TimeTermConvertToDepths);
  TimeTermAutoVelocityAnalyse =
      Named(new QCheckBox("autoanalyse 1. layer velocities", TimeTermBox), "TimeTermAutoVelocityAnalyse");
  tr->addWidget(TimeTermAutoVelocityAnalyse);
  TimeTermFirstLayerVelocityLabel =
      Named(new QLabel("1. layer velocity ", TimeTermBox), "TimeTermFirstLayerVelocityLabel");
  tr->addWidget(TimeTermFirstLayerVelocityLabel);
  TimeTermFirstLayerVelocity = Edit(TimeTermBox, tr, "TimeTermFirstLayerVelocity", "0");
  TimeTermMaxTimeForFirstVelLabel =
      Named(new QLabel("max.traveltime: ", TimeTermBox), "TimeTermMaxTimeForFirstVelLabel");
  tr->addWidget(TimeTermMaxTimeForFirstVelLabel);
  TimeTermMaxTimeForFirstVel = Edit(TimeTermBox, tr, "TimeTermMaxTimeForFirstVel", "0");
  TimeTermStart = Named(new QPushButton("start", TimeTermBox), "TimeTermStart");
  TimeTermCancel = Named(new QPushButton("cancel", TimeTermBox), "TimeTermCancel");
  tr->addWidget(TimeTermStart);
  tr->addWidget(TimeTermCancel);
  boxes->addWidget(TimeTermBox);
  TimeTermBox->hide();
  // Needs all fields of the box. The check box starts unchecked, so the layer velocity starts
  // enabled and the maximum time disabled.
  TimeTermAutoVelocityAnalyseClick();
  layout->addLayout(boxes);

  // One list serves both the reciprocal report and the time-term report; a new report takes the
  // place of the other kind as well.
  ListBox1 = Named(new QListWidget(this), "ListBox1");
  ExitListBox1 = Named(new QPushButton("close", this), "ExitListBox1");
  layout->addWidget(ListBox1);
  layout->addWidget(ExitListBox1);
  ListBox1->hide();
  ExitListBox1->hide();

  connect(calculatereciprocaltimes1, &QAction::triggered, this, [this] { calculatereciprocaltimes1Click(); });
  connect(calculatetraveltimedifferences1, &QAction::triggered, this,
          [this] { calculatetraveltimedifferences1Click(); });
  // idClicked comes from clicks of the user and not from setChecked, hence the direct call above
  // for the start state.
  connect(typeGroup, &QButtonGroup::idClicked, this, [this] { ReciprocalTypesClick(); });
  connect(StartReciprocalTimes, &QPushButton::clicked, this, [this] { StartReciprocalTimesClick(); });
  connect(ReciprocalCancel, &QPushButton::clicked, this, [this] { ReciprocalCancelClick(); });
  connect(ExitListBox1, &QPushButton::clicked, this, [this] { ExitListBox1Click(); });
  connect(N3Dtimeterminterpretation1, &QAction::triggered, this, [this] { N3Dtimeterminterpretation1Click(); });
  connect(TimeTermAutoVelocityAnalyse, &QCheckBox::clicked, this, [this] { TimeTermAutoVelocityAnalyseClick(); });
  connect(TimeTermStart, &QPushButton::clicked, this, [this] { TimeTermStartClick(); });
  connect(TimeTermCancel, &QPushButton::clicked, this, [this] { TimeTermCancelClick(); });
}

// Only opens the options; StartReciprocalTimesClick does the work.
void TTravelTimeAnalysisForm::calculatereciprocaltimes1Click() { ShowReciprocalTimesBox->show(); }

// At most one of the two spin boxes is enabled. A disabled one keeps its number, but
// StartReciprocalTimesClick passes 0 in its place.
void TTravelTimeAnalysisForm::ReciprocalTypesClick() {
  ReciprocalShot->setEnabled(ReciprocalTypesShot->isChecked());
  ReciprocalLayer->setEnabled(ReciprocalTypesLayer->isChecked());
}

void TTravelTimeAnalysisForm::ReciprocalCancelClick() { ShowReciprocalTimesBox->hide(); }

// Takes the options from the box, asks for the bin, finds the pairs and then either draws them on
// the plot or writes and lists the report. Each failure or cancel returns early, with the option
// box already hidden.
void TTravelTimeAnalysisForm::StartReciprocalTimesClick() {
  ShowReciprocalTimesBox->hide();
  Replot();
  const bool toFile = ReciprocalOutputFile->isChecked();
  // "one shot" with 12 gives shot 12 and layer 0, "one layer" with 2 gives shot 0 and layer 2, and
  // "all" gives 0 for both. Entering 0 for one shot therefore makes the same call as "all".
  const std::int32_t shot = ReciprocalTypesShot->isChecked() ? ReciprocalShot->value() : 0;
  const std::int32_t layer = ReciprocalTypesLayer->isChecked() ? ReciprocalLayer->value() : 0;
  const std::string file = ReciprocalReportFileName();
  // The report is begun with its heading: a check that is cancelled leaves
  // just that, as one that cannot write ends before any computation.
  if (toFile && !platform::WriteFileSafely(file, std::string(kReciprocalReportHeading) + "\r\n")) {
    platform::ShowError("error during opening outputfile " + file);
    return;
  }
  // The preset is derived from the picks themselves and offered as text, so the user can accept it
  // or type another bin.
  float bin = DefaultReciprocalBin(WorkingSet(), WorkingCount());
  std::string text = platform::FormatGeneral(bin, 7);
  if (!InputQueryAnsi("geophone mean", "enter a bin value for the geophone coordinates", text)) return;
  try {
    TextToSingle(text, bin);
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return;
  }
  const std::vector<TReciprocalPair> pairs = FindReciprocalPairs(WorkingSet(), WorkingCount(), shot, layer, bin);
  // The screen branch draws over the plot that Replot refreshed at the start, so the marks of an
  // earlier run do not pile up. It leaves before any report is written.
  if (!toFile) {
    DrawReciprocalTimes(Image1.Canvas(), WorkingSet(), pairs);
    Image1.Repaint();
    return;
  }
  // Second write to the same file: the first put in the heading alone, this one the report with
  // the pairs.
  if (!platform::WriteFileSafely(file, ReciprocalReport(WorkingSet(), pairs))) {
    platform::ShowError("error during writing outputfile " + file);
    return;
  }
  ShowAsciiFileInList(file, ListBox1, ExitListBox1);
}

// Compares the working set with the second travel times, which loadsecondtraveltimes1Click keeps
// in slot 3 of the sets. The result is drawn on the plot as it stands, without a Replot before it.
void TTravelTimeAnalysisForm::calculatetraveltimedifferences1Click() {
  std::string text = platform::FormatGeneral(0.001, 7);
  if (!InputQueryAnsi("calculate traveltime differences", "enter position-bin", text)) return;
  // The same number as the preset of the prompt, so bin is defined before the conversion runs.
  float bin = 0.001f;
  try {
    TextToSingle(text, bin);
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return;
  }
  const auto& a = TravelTimeAnalysis;
  const TTimeDifferences d =
      CompareWithSecondTravelTimes(WorkingSet(), WorkingCount(), a.TravelTimeSets[3], a.TravelTimeSetCounts[3], bin);
  DrawTimeDifferences(Image1.Canvas(), d);
  Image1.Repaint();
}

void TTravelTimeAnalysisForm::ExitListBox1Click() {
  ListBox1->clear();
  ListBox1->hide();
  ExitListBox1->hide();
}

// Order matters: the layer is checked first, so a negative one is refused before the user has to
// choose files. Layer 0 is allowed.
void TTravelTimeAnalysisForm::N3Dtimeterminterpretation1Click() {
  ReadCombineEdits();
  if (TravelTimeAnalysis.LayerNumber < 0) {
    platform::ShowError("layer number must be greater/equal 0 for timeterm analysis");
    return;
  }
  TimeTermAutoVelocityAnalyseClick();
  loadtraveltimes1Click();
  // The load reports no result, so the pick count decides. After a cancelled file dialog, picks
  // that were already there are enough to open the box.
  if (WorkingCount() > 0) TimeTermBox->show();
}

// The automatic analysis works with shot terms, so it checks "shots" and locks the choice. It
// swaps the usable field too: the maximum time instead of the layer velocity. Switching it off
// unlocks the choice but leaves "shots" checked.
void TTravelTimeAnalysisForm::TimeTermAutoVelocityAnalyseClick() {
  const bool automatic = TimeTermAutoVelocityAnalyse->isChecked();
  if (automatic) TimeTermRecsShotsShots->setChecked(true);
  TimeTermRecsShots->setEnabled(!automatic);
  TimeTermFirstLayerVelocity->setEnabled(!automatic);
  TimeTermFirstLayerVelocityLabel->setEnabled(!automatic);
  TimeTermMaxTimeForFirstVel->setEnabled(automatic);
  TimeTermMaxTimeForFirstVelLabel->setEnabled(automatic);
}

void TTravelTimeAnalysisForm::TimeTermCancelClick() { TimeTermBox->hide(); }

// Collects the options, has them checked, runs the analysis and passes its coordinate and time
// ranges to the cube window through the shared header and cube values. Every early return leaves
// the option box open, so the input can be corrected and started again.
void TTravelTimeAnalysisForm::TimeTermStartClick() {
  ReadCombineEdits();
  TTimeTermOptions o;
  // The layer was checked when the box was opened, but its spin box can have changed since, so it
  // is read again.
  o.Layer = TravelTimeAnalysis.LayerNumber;
  o.ShotTerms = TimeTermRecsShotsShots->isChecked();
  o.ConvertToDepths = TimeTermConvertToDepths->isChecked();
  o.AutoVelocities = TimeTermAutoVelocityAnalyse->isChecked();
  if (!ReadNumber(TimeTermMinTravelTime, o.MinTravelTime) ||
      !ReadNumber(TimeTermMaxTimeForFirstVel, o.MaxTimeForFirstVelocity))
    return;
  // The velocity is only read for a conversion to depths; without one, its text cannot stop the
  // run.
  if (o.ConvertToDepths && !ReadNumber(TimeTermFirstLayerVelocity, o.FirstLayerVelocity)) return;
  // Values the analysis cannot use are refused before anything is written.
  if (const std::string problem = TimeTermInputProblem(o); !problem.empty()) {
    platform::ShowError(problem);
    return;
  }
  const std::string file = TimeTermFileName(platform::QStringToAnsi(FileNameEdit->text()));
  TTimeTermRange r;
  // r is used only after a successful run, as the cube's axes below are all derived from it.
  if (!RunTimeTermAnalysis(o, file, r)) return;
  if (!file.empty()) ShowAsciiFileInList(file, ListBox1, ExitListBox1);
  // The cube window shows the terms over the x-y range of their positions.
  Header.ProfileDirection = "X" + (Header.ProfileDirection.size() > 1 ? Header.ProfileDirection.substr(1) : "");
  // Only the first letter is exchanged: "XZ" becomes "YZ". The size test keeps substr(1) away from
  // an empty string, where it would throw.
  Header.ProfileConstantDirection =
      "Y" + (Header.ProfileConstantDirection.size() > 1 ? Header.ProfileConstantDirection.substr(1) : "");
  ProfileRange.ProfileStart = r.XMin;
  ProfileRange.ProfileCrossStart = r.YMin;
  Header.StartTime = r.TMin;
  // 200 points along an axis span 199 steps, which is why the step below divides by 199; change
  // both together.
  CubeVolume.SizeX = CubeVolume.SizeY = 200;
  Header.SamplesPerTrace = 200;
  // A range without extent (the receivers of one line at one y, equal
  // terms) keeps a step of its own, so that the cube still marks the terms.
  const auto step = [](double lo, double hi) { return static_cast<float>(hi > lo ? (hi - lo) / 199 : 1.0 / 199); };
  // For x from 0 to 398 the step is 398 / 199 = 2, so the last of the 200 points falls on 398.
  // With equal limits the step is 1 / 199, about 0.005, and not 0.
  Header.TraceIncrement = step(r.XMin, r.XMax);
  Header.LineIncrement = step(r.YMin, r.YMax);
  Header.TimeIncrement = step(r.TMin, r.TMax);
  CubeVolume.InRam = true;
  // Comes after all the header and cube values are set, as the window is opened on them.
  TCube3DForm::Open(3, this);
  TimeTermBox->hide();
}
