/*
 * Builds the tomography panel of the modelling window and carries a travel-time inversion from the
 * chosen data files to the displayed result. Loading settles which file TomographyDataFileName
 * points at, turns altitudes into depths, filters steep rays if wanted and hands the picks to the
 * ray panel. A start copies the edits into TomographyParameters, derives the raster from the
 * display range, rasters the start model, reads its surface rows and runs the 2D or 3D inversion.
 * ModelParameters is borrowed for the tomography raster, so the methods that overwrite it put the
 * saved copy back. Data must be loaded before a start, and the panel must be in the record before
 * the raster is set.
 */
#include "windows/modelling/ModellingTomographyPanel.h"

#include "base/ShortString.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/ModelParameters.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRasterizer.h"
#include "modelling/ModelRecord.h"
#include "modelling/RasterConversions.h"
#include "modelling/TomographyParameterChecks.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/ScrollingRows.h"
#include "platform/widgets/WindowRunGuard.h"
#include "processing/TraceLoopWorkers.h"
#include "refraction/TravelTimeSets.h"
#include "traveltimes/TomographyRun.h"
#include "traveltimes/TomographyStart.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingRayPanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kMaxRestrictAngle = 90;

// Sets the object name and hands the widget back, so creation and naming fit in one expression.
// The names are lookup keys: TomographyButtonClick finds its scroll area by "TomographyScrollBox",
// so renaming one here means changing its searches too.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

std::string Project(const std::string& tail) { return platform::JoinPath(Settings.ProjectDirectory, tail); }

// Works byte by byte. The unsigned char parameter matters: a byte above 127 would be negative as a
// plain signed char, for which toupper is undefined.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Leaves v untouched when the text does not parse, so a caller can put its default there first, as
// the angle limit of 45 in LoadTomographyTravelTimes does.
bool EditNumber(const QLineEdit* e, double& v) {
  long double x = 0;
  if (!platform::ParseFloat(platform::EditText(e), x, true)) return false;
  v = static_cast<double>(x);
  return true;
}

// General format with the 7 digits a single holds, so that a value shown
// and taken over again stays what it was.
void SetValue(QLineEdit* e, double v) { platform::SetEditText(e, platform::FormatGeneral(v, 7)); }

// File name without folder and without its last extension: "LINE.2.FDP" gives "LINE.2", and a name
// without a dot comes back whole.
std::string Stem(const std::string& path) {
  std::string n = platform::ExtractFileName(path);
  const std::size_t dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

} // namespace

// Creates the widgets first and connects them afterwards, so the initial setChecked calls reach
// none of the handlers. The rows appear in the order of the calls, because the helpers below share
// the counter row by reference.
TModellingTomographyPanel::TModellingTomographyPanel(TModellingForm* form) : QObject(form), form_(form) {
  setObjectName("TomographyPanel");
  TomographyGroupBox = Named(new QGroupBox("tomography-parameters", form), "TomographyGroupBox");
  TomographyGroupBox->hide();
  // The panel is taller than most windows: its rows scroll.
  QScrollArea* scroll = nullptr;
  QWidget* inner = platform::ScrollingRows(TomographyGroupBox, "TomographyScrollBox", &scroll);
  auto* g = new QGridLayout(inner);
  int row = 0;
  // The caption is added directly before its edit. StartCurvedRayLabel is found further down
  // through this order, so nothing may be put between the two calls.
  const auto edit = [&](const char* name, const char* caption, const char* text) {
    g->addWidget(new QLabel(caption, inner), row, 0);
    auto* e = Named(new QLineEdit(text, inner), name);
    g->addWidget(e, row++, 1);
    return e;
  };
  const auto check = [&](const char* name, const char* caption, bool on) {
    auto* b = Named(new QCheckBox(caption, inner), name);
    b->setChecked(on);
    g->addWidget(b, row++, 0, 1, 2);
    return b;
  };
  const auto tool = [&](const char* name, const char* caption, bool checkable) {
    auto* b = Named(new QToolButton(inner), name);
    b->setText(caption);
    b->setCheckable(checkable);
    g->addWidget(b, row++, 0, 1, 2);
    return b;
  };
  LoadTomographyData = Named(new QPushButton("load data", inner), "LoadTomographyData");
  g->addWidget(LoadTomographyData, row++, 0, 1, 2);
  TomographyDataLabel = Named(new QLabel("", inner), "TomographyDataLabel");
  g->addWidget(TomographyDataLabel, row++, 0, 1, 2);
  MinMaxValues = Named(new QPushButton("min/max xz(y)", inner), "MinMaxValues");
  g->addWidget(MinMaxValues, row++, 0, 1, 2);
  BuildCheckRaysControls(inner, g, row);
  CreateTopographyFromInputData = check("CreateTopographyFromInputData", "create topography from data", false);
  ViewTomoDataTraveltimes = check("ViewTomoDataTraveltimes", "view data", false);
  RestrictToMaxAngle = check("RestrictToMaxAngle", "restrict to max. angle \u00B0", false);
  RestrictToMaxAngleEdit = edit("RestrictToMaxAngleEdit", "max. angle:", "45");
  FinalModelEdit = edit("FinalModelEdit", "final model:", "");
  TomoSpaceIncEdit = edit("TomoSpaceIncEdit", "space increment:", "1");
  MaxIterationsEdit = edit("MaxIterationsEdit", "max.iterations:", "10");
  MaxTimeEdit = edit("MaxTimeEdit", "max.time (s):", "1000");
  ThresholdEdit = edit("ThresholdEdit", "threshold:", "0.001");
  ModelChangeAEdit = edit("ModelChangeAEdit", "changeA:", "1");
  ModelChangeBEdit = edit("ModelChangeBEdit", "changeB:", "0.1");
  ConvergenceSearchEdit = edit("ConvergenceSearchEdit", "conv.search:", "5");
  DefaultModelChangeEdit = edit("DefaultModelChangeEdit", "def.change (%):", "50");
  DefaultDataVarEdit = edit("DefaultDataVarEdit", "def.data var.:", "0.01");
  MaxBeamWidthEdit = edit("MaxBeamWidthEdit", "max.beam:", "10");
  TomoAverageXEdit = edit("TomoAverageXEdit", "average x:", "0");
  TomoAverageZEdit = edit("TomoAverageZEdit", "average z:", "0");
  StartCurvedRayEdit = edit("StartCurvedRayEdit", "curved from iter.:", "1");
  TomoMinVelocityEdit = edit("TomoMinVelocityEdit", "min.velocity:", "0");
  TomoMaxVelocityEdit = edit("TomoMaxVelocityEdit", "max.velocity:", "0");
  YMinEdit = edit("YMinEdit", "3D y min:", "0");
  YMaxEdit = edit("YMaxEdit", "3D y max:", "0");
  ShowRayMinVelEdit = edit("ShowRayMinVelEdit", "min.vel:", "0");
  ShowRayMaxVelEdit = edit("ShowRayMaxVelEdit", "max.vel:", "0");
  ShowNRayEdit = edit("ShowNRayEdit", "n.ray: ", "1");
  CurvedRayCheck = check("CurvedRay", "curved ray", true);
  StatCriteriumCheck = check("StatCriterium", "statistical criterium", true);
  CheckNoRayAreaCheck = check("CheckNoRayArea", "check no ray area", true);
  BeamBox = check("BeamBox", "beam", false);
  BeamWeightBox = check("BeamWeightBox", "weighted beam", false);
  ForceIterationCheck = check("ForceIterationCheck", "force 1.iter.", false);
  BasedOnIterModelCheck = check("MaxChangeForNewBestModel", "based on iter.model", false);
  FixFirstLayerCheck = check("FixFirstLayer", "fix first layer", false);
  Tomo3DCheck = check("Tomo3DCheck", "3D-tomography", false);
  TomographyGenerateConfidenceKorvexFile = check("TomographyGenerateConfidenceKorvexFile", "confidencefile", false);
  RestrictToCoveredArea = check("RestrictToCoveredArea", "restrict to covered area", false);
  UpdateAdditionalRasterfile = check("UpdateAdditionalRasterfile", "show result", false);
  TomoRaster = tool("TomoRaster", "DoRaster", true);
  StartTomoButton = tool("StartTomoButton", "start tomography", true);
  BatchStartTomoButton = tool("BatchStartTomoButton", "BatchStartTomo", true);
  GenerateBachFile = Named(new QPushButton("create several lines file", inner), "GenerateBachFile");
  g->addWidget(GenerateBachFile, row++, 0, 1, 2);

  // The several-lines panel, shown beside the tomography panel.
  BatchGroupBox = Named(new QGroupBox("create SeveralLines file", inner), "BatchGroupBox");
  BatchGroupBox->hide();
  auto* b = new QGridLayout(BatchGroupBox);
  int brow = 0;
  // Counterpart of edit for the several-lines panel, with its own grid and row counter. Each field
  // starts with "0"; the name field is overwritten with "shot" right after it is made.
  const auto bedit = [&](const char* name, const char* caption) {
    b->addWidget(new QLabel(caption, BatchGroupBox), brow, 0);
    auto* e = Named(new QLineEdit("0", BatchGroupBox), name);
    b->addWidget(e, brow++, 1);
    return e;
  };
  BatchShotXStartEdit = bedit("BatchShotXStartEdit", "shot x start:");
  BatchShotXEndEdit = bedit("BatchShotXEndEdit", "shot x end:");
  BatchShotZStartEdit = bedit("BatchShotZStartEdit", "shot z start:");
  BatchShotZEndEdit = bedit("BatchShotZEndEdit", "shot z end:");
  BatchShotIncrementEdit = bedit("BatchShotIncrementEdit", "shot increment:");
  BatchRecXStartEdit = bedit("BatchRecXStartEdit", "receiver x start:");
  BatchRecXEndEdit = bedit("BatchRecXEndEdit", "receiver x end:");
  BatchRecZStartEdit = bedit("BatchRecZStartEdit", "receiver z start:");
  BatchRecZEndEdit = bedit("BatchRecZEndEdit", "receiver z end:");
  BatchFixedLine = Named(new QRadioButton("fixed line", BatchGroupBox), "BatchFixedLine");
  BatchMovingLine = Named(new QRadioButton("moving line", BatchGroupBox), "BatchMovingLine");
  BatchFixedLine->setChecked(true);
  auto* lineType = Named(new QButtonGroup(BatchGroupBox), "BatchLineType");
  lineType->addButton(BatchFixedLine, 0);
  lineType->addButton(BatchMovingLine, 1);
  // A change of line type signals twice, once for the button going off and once for the one going
  // on; just the latter sets the flag. The ids given above decide its value: 0 for the fixed line,
  // 1 for the moving line.
  connect(lineType, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) movingLine_ = id == 1;
  });
  b->addWidget(BatchFixedLine, brow, 0);
  b->addWidget(BatchMovingLine, brow++, 1);
  BatchFileNameEdit = bedit("BatchFileNameEdit", "name:");
  platform::SetEditPath(BatchFileNameEdit, "shot");
  b->addWidget(new QLabel("file number:", BatchGroupBox), brow, 0);
  BatchFileNameExt = Named(new QSpinBox(BatchGroupBox), "BatchFileNameExt");
  BatchFileNameExt->setRange(0, 9999);
  b->addWidget(BatchFileNameExt, brow++, 1);
  BatchGenerate = Named(new QPushButton("generate", BatchGroupBox), "BatchGenerate");
  BatchClose = Named(new QPushButton("close", BatchGroupBox), "BatchClose");
  b->addWidget(BatchGenerate, brow, 0);
  b->addWidget(BatchClose, brow++, 1);
  g->addWidget(BatchGroupBox, row++, 0, 1, 2);
  // As wide as its rows need: the model image keeps the rest of the window.
  TomographyGroupBox->setFixedWidth(
      std::max(280, inner->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4));

  connect(form->TomographyButton, &QPushButton::toggled, this, [this] { TomographyButtonClick(); });
  connect(LoadTomographyData, &QPushButton::clicked, this, [this] { LoadTomographyDataClick(); });
  connect(MinMaxValues, &QPushButton::clicked, this, [this] { MinMaxValuesClick(); });
  // A start or raster pressed while a run of the window goes on starts
  // nothing and touches none of the running run's files: the buttons (the
  // busy mark among them) keep the state the run gave them.
  platform::ConnectRunButton(StartTomoButton, form_, [this] { StartTomoButtonClick(StartTomoButton); });
  platform::ConnectRunButton(TomoRaster, form_, [this] { TomoRasterClick(); });
  platform::ConnectRunButton(BatchStartTomoButton, form_, [this] { BatchStartTomoButtonClick(); });
  connect(GenerateBachFile, &QPushButton::clicked, this, [this] { GenerateBachFileClick(); });
  connect(BatchGenerate, &QPushButton::clicked, this, [this] { BatchGenerateClick(); });
  connect(BatchClose, &QPushButton::clicked, this, [this] { BatchCloseClick(); });
  // The record's switches follow their boxes at once, so that a save of the
  // model stores what the panel shows.
  for (QCheckBox* box : {CurvedRayCheck, StatCriteriumCheck, CheckNoRayAreaCheck, BeamBox, BeamWeightBox,
                         ForceIterationCheck, BasedOnIterModelCheck, FixFirstLayerCheck, Tomo3DCheck})
    connect(box, &QCheckBox::toggled, this, [this] { ChecksIntoRecord(); });
  // Curved rays and beams are of the 2D tomography only; the iteration
  // from which rays are curved only means something with curved rays.
  StartCurvedRayLabel = g->itemAt(g->indexOf(StartCurvedRayEdit) - 1)->widget();
  StartCurvedRayLabel->setObjectName("StartCurvedRayLabel");
  connect(Tomo3DCheck, &QCheckBox::toggled, this, [this](bool threeD) {
    for (QWidget* w : {static_cast<QWidget*>(CurvedRayCheck), static_cast<QWidget*>(BeamBox),
                       static_cast<QWidget*>(BeamWeightBox)})
      w->setEnabled(!threeD);
    EnableStartCurvedRay();
  });
  connect(CurvedRayCheck, &QCheckBox::toggled, this, [this] { EnableStartCurvedRay(); });
  // A click takes the whole window's panel over, as every choice of a ray
  // option does.
  connect(CurvedRayCheck, &QCheckBox::clicked, this, [this] {
    if (form_->TakeOverPanelValues()) form_->ShowParametersInPanel();
  });
  connect(RestrictToMaxAngle, &QCheckBox::toggled, RestrictToMaxAngleEdit, &QLineEdit::setEnabled);
  // The loaded data follow the restriction: read again from the chosen files.
  connect(RestrictToMaxAngle, &QCheckBox::clicked, this, [this] {
    if (!chosenFiles_.empty()) ChooseTomographyDataFiles(chosenFiles_, false);
  });
  RestrictToMaxAngleEdit->setEnabled(false);
  // The angle to the nearest axis: a typed value beyond 0..90 degrees
  // becomes the nearer limit.
  connect(RestrictToMaxAngleEdit, &QLineEdit::textEdited, this, [this] {
    // textEdited is raised by typing and not by setText, so the correction does not call this
    // handler again. Typing 95 gives 90 and -3 gives 0; a text that does not parse yet is left
    // alone so that typing can go on.
    double angle = 0;
    if (!EditNumber(RestrictToMaxAngleEdit, angle)) return;
    if (angle > kMaxRestrictAngle) RestrictToMaxAngleEdit->setText(QString::number(kMaxRestrictAngle));
    else if (angle < 0) RestrictToMaxAngleEdit->setText("0");
  });
  connect(ViewTomoDataTraveltimes, &QCheckBox::toggled, this, [this](bool on) {
    if (TModellingRayPanel* ray = RayPanel()) ray->datatraveltimes1->setChecked(on);
  });
  platform::MirrorCheck(CreateTopographyFromInputData, topographyFromData_);
  platform::MirrorCheck(TomographyGenerateConfidenceKorvexFile, confidenceFile_);
  platform::MirrorCheck(RestrictToCoveredArea, restrictToCovered_);
  platform::MirrorCheck(UpdateAdditionalRasterfile, showResult_);
  // Comes last because it needs the widgets, the label pointer and the connections above: boxes
  // that change now pass through their toggle handlers and set the enabled states that go with
  // them.
  ShowRecordInPanel();
}

// Reads both boxes instead of taking a state as argument, so the handlers of either box can call
// it in any order. Caption and edit are switched together.
void TModellingTomographyPanel::EnableStartCurvedRay() {
  const bool on = CurvedRayCheck->isChecked() && !Tomo3DCheck->isChecked();
  StartCurvedRayEdit->setEnabled(on);
  StartCurvedRayLabel->setEnabled(on);
}

// Looked up by object name at each call and null when the window has no such child; the callers
// test the pointer before they use it.
TModellingRayPanel* TModellingTomographyPanel::RayPanel() const {
  return form_->findChild<TModellingRayPanel*>("RayPanel");
}

// The width can grow but not shrink: it becomes the larger of the present width and what the rows
// need, and is set before the panel is shown so that it appears at its final size.
void TModellingTomographyPanel::TomographyButtonClick() {
  const bool shown = form_->TomographyButton->isChecked();
  // As wide as its rows are now (their captions are measured once the
  // window has its fonts).
  if (shown)
    if (const auto* scroll = TomographyGroupBox->findChild<QScrollArea*>("TomographyScrollBox"))
      TomographyGroupBox->setFixedWidth(std::max(TomographyGroupBox->width(),
                                                 platform::WidthForRows(TomographyGroupBox, scroll)));
  TomographyGroupBox->setVisible(shown);
}

// Copies the edits into TomographyParameters through tables that pair each edit with its field. It
// stops at the first text that is no number and returns false; fields earlier in the tables then
// already hold their new values, and the boxes have not been copied by this call.
bool TModellingTomographyPanel::TakePanelIntoRecord() {
  TTomographyParameterRecord& p = TomographyParameters;
  struct Real {
    QLineEdit* edit;
    float* field;
  };
  const Real reals[] = {{TomoSpaceIncEdit, &p.SpaceIncrement},        {MaxTimeEdit, &p.MaxTime},
                        {ThresholdEdit, &p.Threshold},          {ModelChangeAEdit, &p.ModelChangeA},
                        {ModelChangeBEdit, &p.ModelChangeB},    {DefaultModelChangeEdit, &p.DefaultModelChange},
                        {DefaultDataVarEdit, &p.DefaultDataVariance}, {TomoMinVelocityEdit, &p.MinVelocity},
                        {TomoMaxVelocityEdit, &p.MaxVelocity},      {YMinEdit, &p.YMin},
                        {YMaxEdit, &p.YMax},                    {ShowRayMinVelEdit, &p.ShowRayMinVelocity},
                        {ShowRayMaxVelEdit, &p.ShowRayMaxVelocity}};
  struct Integer {
    QLineEdit* edit;
    std::int32_t* field;
  };
  const Integer integers[] = {{MaxIterationsEdit, &p.MaxIterations}, {ConvergenceSearchEdit, &p.ConvergenceSearch},
                              {MaxBeamWidthEdit, &p.MaxBeamWidth},   {TomoAverageXEdit, &p.AverageX},
                              {TomoAverageZEdit, &p.AverageZ},       {StartCurvedRayEdit, &p.StartCurvedRay},
                              {ShowNRayEdit, &p.ShowRayStep}};
  // An empty edit, or one holding only a sign or a separator, keeps its value.
  const auto blank = [](const QLineEdit* e) {
    const std::string s = platform::EditText(e);
    return s.empty() || s == "-" || s == "." || s == ",";
  };
  for (const Real& r : reals) {
    if (blank(r.edit)) continue;
    double v = 0;
    if (!EditNumber(r.edit, v)) {
      platform::ShowError("'" + platform::EditText(r.edit) + "' is not a valid floating point value");
      return false;
    }
    *r.field = static_cast<float>(v);
  }
  // Whole numbers are read as reals and rounded, so a text such as 9.7 is accepted and not
  // refused.
  for (const Integer& r : integers) {
    if (blank(r.edit)) continue;
    double v = 0;
    if (!EditNumber(r.edit, v)) {
      platform::ShowError("'" + platform::EditText(r.edit) + "' is not a valid integer value");
      return false;
    }
    *r.field = platform::Round32(v);
  }
  ChecksIntoRecord();
  p.SpareFlag = 0;
  return true;
}

// Writes all nine switches whichever box has changed, so it can serve as the handler of each of
// them. The boxes have to exist and show their intended state, which is why ShowRecordInPanel
// works from a copy.
void TModellingTomographyPanel::ChecksIntoRecord() {
  TTomographyParameterRecord& p = TomographyParameters;
  p.CurvedRay = CurvedRayCheck->isChecked(), p.StatCriterium = StatCriteriumCheck->isChecked();
  p.CheckNoRayArea = CheckNoRayAreaCheck->isChecked(), p.Beam = BeamBox->isChecked();
  p.BeamWeight = BeamWeightBox->isChecked(), p.ForceIteration = ForceIterationCheck->isChecked();
  p.MaxChangeForNewBestModel = BasedOnIterModelCheck->isChecked(), p.FixFirstLayer = FixFirstLayerCheck->isChecked();
  p.Tomography3D = Tomo3DCheck->isChecked();
}

// Example of what the copy prevents: the record has curved rays and beam on and both boxes are
// off. Setting the curved-ray box runs ChecksIntoRecord, which stores beam as off in the global
// record; the copy still says on, sets the beam box next, and that toggle puts the record right
// again.
void TModellingTomographyPanel::ShowRecordInPanel() {
  // A copy: every box that changes writes all boxes into the record, the
  // ones not yet shown with their old state.
  const TTomographyParameterRecord p = TomographyParameters;
  SetValue(TomoSpaceIncEdit, p.SpaceIncrement), SetValue(MaxTimeEdit, p.MaxTime), SetValue(ThresholdEdit, p.Threshold);
  SetValue(ModelChangeAEdit, p.ModelChangeA), SetValue(ModelChangeBEdit, p.ModelChangeB);
  SetValue(DefaultModelChangeEdit, p.DefaultModelChange), SetValue(DefaultDataVarEdit, p.DefaultDataVariance);
  SetValue(TomoMinVelocityEdit, p.MinVelocity), SetValue(TomoMaxVelocityEdit, p.MaxVelocity);
  SetValue(YMinEdit, p.YMin), SetValue(YMaxEdit, p.YMax);
  SetValue(ShowRayMinVelEdit, p.ShowRayMinVelocity), SetValue(ShowRayMaxVelEdit, p.ShowRayMaxVelocity);
  SetValue(ShowNRayEdit, p.ShowRayStep);
  SetValue(MaxIterationsEdit, p.MaxIterations), SetValue(ConvergenceSearchEdit, p.ConvergenceSearch);
  SetValue(MaxBeamWidthEdit, p.MaxBeamWidth), SetValue(TomoAverageXEdit, p.AverageX);
  SetValue(TomoAverageZEdit, p.AverageZ), SetValue(StartCurvedRayEdit, p.StartCurvedRay);
  CurvedRayCheck->setChecked(p.CurvedRay), StatCriteriumCheck->setChecked(p.StatCriterium);
  CheckNoRayAreaCheck->setChecked(p.CheckNoRayArea), BeamBox->setChecked(p.Beam);
  BeamWeightBox->setChecked(p.BeamWeight), ForceIterationCheck->setChecked(p.ForceIteration);
  BasedOnIterModelCheck->setChecked(p.MaxChangeForNewBestModel), FixFirstLayerCheck->setChecked(p.FixFirstLayer);
  Tomo3DCheck->setChecked(p.Tomography3D);
  // Needed even though the toggle handlers call it too: toggled is not raised when a box already
  // had the wanted state.
  EnableStartCurvedRay();
}

// Clears DialogFiles, fills it from the dialog and returns a copy; an empty list means cancelled.
// The list is emptied again for a result other than mrOk, so no names survive a dialog that was
// not accepted.
std::vector<std::string> TModellingTomographyPanel::ChooseFiles(const std::string& dialogName, const std::string& folder,
                                                                const std::string& filter, bool several) {
  DialogFiles.clear();
  const int result = platform::Dialogs::RunModal(dialogName, [&] {
    QFileDialog dialog(form_, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters(filter));
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) DialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result != platform::mrOk) DialogFiles.clear();
  return DialogFiles;
}

// The files chosen become the data file: one as it is, several merged.
bool TModellingTomographyPanel::ChooseTomographyDataFiles(const std::vector<std::string>& files, bool filesOnly) {
  if (files.empty()) return false;
  // Several files are joined in ASCII/DUMMY.TOM, after a question when that file exists. Answering
  // no, or a failed merge, returns before TomographyDataFileName is touched, so the former data
  // file stays chosen.
  if (files.size() > 1) {
    const std::string merged = Project("ASCII/DUMMY.TOM");
    if (platform::FileExists(merged) &&
        platform::MessageDlg("dummy output file already exists - overwrite?", platform::TMsgDlgType::Confirmation,
                             platform::mbYesNo) != platform::mrYes)
      return false;
    if (!MergeTomographyDataFiles(files, merged)) return false;
    TomographyDataFileName = merged;
  } else {
    TomographyDataFileName = files.front();
  }
  TomographyDataLabel->setText(platform::MessageTextToQString(Upper(platform::ExtractFileName(TomographyDataFileName))));
  bool shortLines = false;
  if (!CheckTomographyDataFormat(shortLines)) return false;
  // LoadTomographyTravelTimes calls back into this method with filesOnly set when it needs the
  // unfiltered data again. Returning here ends that inner call before it would load once more,
  // which would otherwise go round without end.
  if (filesOnly) return true;
  if (!LoadTomographyTravelTimes(shortLines, true)) return false;
  TModellingRayPanel* ray = RayPanel();
  if (!ray) return true;
  // Read only after the load above, since that may have pointed TomographyDataFileName at the
  // filtered ASCII/DUMMY.TOM. The ray panel then shows the same picks the inversion uses.
  bool error = false;
  ReadPickFile(ray->DataTravelTimeCount, ray->DataTravelTimes, error, TomographyDataFileName, true, false, false,
               shortLines ? kPickKindTomo2D : kPickKindTomo3D, false);
  // Large map coordinates get an offset of whole millions, judged by the first pick's receiver:
  // 4512300 / 1000000 is cut to 4, so the offset is 4000000. Up to one million it stays 0.
  // RunAndShow takes it off the x range again.
  TomographyCoordinateOffsetX = 0;
  if (UsablePickCount(ray->DataTravelTimes, ray->DataTravelTimeCount) >= 1) {
    const double x = PickAt(ray->DataTravelTimes, 1).RecX;
    if (std::fabs(x) > 1000000) TomographyCoordinateOffsetX = std::trunc(x / 1000000) * 1000000;
  }
  SortTravelTimesByShotAndReceiver(ray->DataTravelTimes, ray->DataTravelTimeCount,
                                   Settings.Dialog.ModUseShotForTravelTimeDiscrimation,
                                   ray->SecCoordBox->currentIndex() == 1,
                                   Settings.Dialog.ModUseCodeForTravelTimeDiscrimation);
  return true;
}

// Reports through shortLines which of the two line formats the file has and returns false when it
// is neither or does not fit the run. Short lines are refused for 3D and set the second-coordinate
// box to its first entry. Long lines in a 2D run leave a choice of depth coordinate, so that
// choice is checked against the data.
bool TModellingTomographyPanel::CheckTomographyDataFormat(bool& shortLines) {
  bool ok = false;
  shortLines = IsTomo2DFile(TomographyDataFileName, ok);
  if (!ok) return false;
  if (shortLines && Tomo3DCheck->isChecked()) {
    platform::ShowError("3D-tomography - wrong dataformat for " + TomographyDataFileName);
    return false;
  }
  TModellingRayPanel* ray = RayPanel();
  if (shortLines && ray && ray->SecCoordBox->currentIndex() == 1) ray->SecCoordBox->setCurrentIndex(0);
  if (!shortLines && !Tomo3DCheck->isChecked()) CheckSecondCoordinate();
  return true;
}

// Data whose chosen depth coordinate is 0 on every ray while the other one
// is not were most likely measured with the other one as depth: the user
// is asked whether to switch.
void TModellingTomographyPanel::CheckSecondCoordinate() {
  TModellingRayPanel* ray = RayPanel();
  if (!ray) return;
  // Entry 0 of the box takes y as the depth coordinate, entry 1 takes z; the same reading is used
  // throughout this panel.
  const bool chosenY = ray->SecCoordBox->currentIndex() == 0;
  if (!ChosenSecondCoordinateAlwaysZero(ScanSecondCoordinate(TomographyDataFileName), chosenY)) return;
  // The rays' report as the data read now lies behind the question, and is
  // made again after a switch, so the user compares both readings.
  CheckRaysButtonClick();
  if (platform::MessageDlg("chosen sec.coordinate always 0 - Change sec.coord.?", platform::TMsgDlgType::Warning,
                           platform::mbYesNo) != platform::mrYes)
    return;
  // Flips the entry, 0 to 1 or 1 to 0, and stores it in the settings too, so that both agree
  // before the report is made a second time.
  ray->SecCoordBox->setCurrentIndex(chosenY ? 1 : 0);
  Settings.Modelling.ModellingSecCoord = ray->SecCoordBox->currentIndex();
  CheckRaysButtonClick();
}

// The data as picks: altitudes turned into depths, sorted, restricted to
// the maximum angle and written back as ASCII/DUMMY.TOM when filtered.
bool TModellingTomographyPanel::LoadTomographyTravelTimes(bool shortLines, bool convertAltitudes) {
  TModellingRayPanel* ray = RayPanel();
  if (!ray || TomographyDataFileName.empty()) return false;
  // A restriction starts again from the files the user chose, because the current data file may be
  // an ASCII/DUMMY.TOM that was filtered with another angle. Those files still hold the original
  // altitudes, so the conversion is switched on whatever the caller asked for.
  const bool restrict = RestrictToMaxAngle->isChecked();
  if (restrict) {
    if (!ChooseTomographyDataFiles(chosenFiles_, true)) return false;
    convertAltitudes = true;
  }
  TotalLineGraphRecord picks;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, picks, error, TomographyDataFileName, true, false, false,
               shortLines ? kPickKindTomo2D : kPickKindTomo3D, false);
  if (error) return false;
  // True when the depths are in z; short lines have them in y whatever the box says.
  const bool z = !shortLines && ray->SecCoordBox->currentIndex() == 1;
  bool changed = false;
  if (convertAltitudes && EnsureModelData().Altitude) {
    // If the chosen depth coordinate is 0 on every pick, it is left alone: converting would move
    // all shots and receivers to the reference value instead of keeping them at 0.
    bool any = false;
    for (std::int32_t i = 1; i <= UsablePickCount(picks, count); ++i) {
      const TPickRecord& p = PickAt(picks, i);
      any |= z ? (p.ShotZ != 0 || p.RecZ != 0) : (p.ShotY != 0 || p.RecY != 0);
    }
    const double ref = EnsureModelData().AltitudeReference;
    if (any)
      for (std::int32_t i = 1; i <= UsablePickCount(picks, count); ++i) {
        // Depth is reference minus altitude: with a reference of 350, a shot at altitude 342 gets
        // depth 8. The operation is its own inverse, so running it twice would give the altitude
        // back.
        TPickRecord& p = PickAt(picks, i);
        (z ? p.ShotZ : p.ShotY) = ref - (z ? p.ShotZ : p.ShotY);
        (z ? p.RecZ : p.RecY) = ref - (z ? p.RecZ : p.RecY);
      }
    changed = any;
  }
  SortTravelTimesByShotAndReceiver(picks, count, false, z, false);
  if (restrict) {
    // The default stands when the edit does not hold a number.
    double angle = 45;
    EditNumber(RestrictToMaxAngleEdit, angle);
    RemoveObliqueRayPicks(count, picks, static_cast<float>(angle));
    changed = true;
  }
  // Without a conversion or a filter the file on disk already says what the picks say, so it stays
  // the data file and nothing is written.
  if (!changed) return true;
  // The export has to be told which coordinate holds the depth, or the file would not match the
  // way the box has it read afterwards.
  TAsciiColumnOptions o;
  o.TomoUseYAsZ = !z;
  ExportPicksAscii(count, picks, error, "DUMMY", "", o, kTomography3DFormat);
  if (error) return false;
  // From here on the run, the range scans and the pick reader work on the filtered copy;
  // chosenFiles_ still names the originals.
  TomographyDataFileName = Project("ASCII/DUMMY.TOM");
  return true;
}

// Remembers the choice in chosenFiles_, since a later change of the restriction reads the same
// files again. The scans that follow need ChooseTomographyDataFiles to have finished: it settles
// both the final file name and the coordinate offset they are given.
void TModellingTomographyPanel::LoadTomographyDataClick() {
  if (!form_->TakeOverPanelValues()) return;
  chosenFiles_ = ChooseFiles("ModellingTomographyDataDialog", Project("ASCII") + "/",
                             "tomography data files(*.tom)|*.tom", true);
  if (chosenFiles_.empty()) return;
  if (!ChooseTomographyDataFiles(chosenFiles_, false)) return;
  TModellingRayPanel* ray = RayPanel();
  ScanTomographyVelocityRange(TomographyDataFileName, Tomo3DCheck->isChecked(),
                              ray && ray->SecCoordBox->currentIndex() == 0, TomographyCoordinateOffsetX,
                              EnsureModelData().WaveCode, TomographyParameters);
  const TTomographyDataRange range =
      MeanTomographyDataVelocity(TomographyDataFileName, Tomo3DCheck->isChecked(),
                                 ray && ray->SecCoordBox->currentIndex() == 0, EnsureModelData().WaveCode);
  TomographyParameters.YMin = static_cast<float>(range.YMin), TomographyParameters.YMax = static_cast<float>(range.YMax);
  if (ray) {
    ray->datatraveltimes1->setChecked(ViewTomoDataTraveltimes->isChecked());
    // Times in a sub-unit become the main unit.
    const std::string unit = PickSetTimeDimension(ray->DataTravelTimes.LineGraphHeader);
    // Picks in \xB5s become ms and picks in ps become ns, both by a factor of 0.001: 2500 \xB5s
    // turns into 2.5 ms. The header's unit is changed in the next step; scaling the times without
    // it would leave them labelled wrongly.
    const float f = unit == "\xB5s" || unit == "ps" ? 0.001f : 1.0f;
    for (std::int32_t i = 1; i <= UsablePickCount(ray->DataTravelTimes, ray->DataTravelTimeCount); ++i)
      PickAt(ray->DataTravelTimes, i).Time *= f;
    Header.TimeDimension = unit == "\xB5s" ? "ms" : unit == "ps" ? "ns" : unit;
  }
  if (topographyFromData_) CreateTopographyFromTomographyData();
  // Comes after the scans and the topography, so that the panel shows the velocity range and y
  // range that were just written to the record.
  form_->ShowParametersInPanel();
  form_->ResetPlotButtonClick();
}

// Sources and receivers of the data span x, z (the second coordinate) and,
// in 3D, y; a file that cannot be read changes nothing.
void TModellingTomographyPanel::MinMaxValuesClick() {
  if (!platform::FileExists(TomographyDataFileName)) return;
  const TModellingRayPanel* ray = RayPanel();
  const bool threeD = Tomo3DCheck->isChecked();
  const TTomographyDataRange r = MeanTomographyDataVelocity(
      TomographyDataFileName, threeD, ray && ray->SecCoordBox->currentIndex() == 0, EnsureModelData().WaveCode);
  // A file without usable lines would otherwise fill the edits with a range that comes from no
  // data.
  if (r.Lines < 1) return;
  const auto show = [](QLineEdit* e, double v) { platform::SetEditText(e, platform::FormatGeneral(v, 7)); };
  show(form_->XMinEdit, r.XMin), show(form_->XMaxEdit, r.XMax);
  show(form_->ZMinEdit, r.ZMin), show(form_->ZMaxEdit, r.ZMax);
  // The y range is put into the edits alone here and reaches the record through
  // TakePanelIntoRecord.
  if (threeD) show(YMinEdit, r.YMin), show(YMaxEdit, r.YMax);
}

// A homogeneous start model over the range of the data, at the mean
// apparent velocity.
void TModellingTomographyPanel::CreateTomographyStartModel() {
  // Called by a start when the display range has no x or z end. It replaces layer 1 and sets the
  // model's range, and it fills the view's ranges as well, because the raster of the run is
  // derived from those.
  TModelRecord& model = EnsureModelData();
  PushModelUndo(model, true);
  if (platform::EditPath(form_->FileNameEdit).empty()) platform::SetEditPath(form_->FileNameEdit, "dummy");
  TModellingRayPanel* ray = RayPanel();
  const bool depthFromY = ray && ray->SecCoordBox->currentIndex() == 0;
  TTomographyDataRange r = MeanTomographyDataVelocity(TomographyDataFileName, Tomo3DCheck->isChecked(), depthFromY,
                                                      model.WaveCode);
  double v = r.MeanVelocity;
  // Example: a mean of 2.5 under a radar wave code cannot be m/ns, as light travels about 0.3
  // m/ns. It is read as 2.5 m/ms, the wave code becomes 11 and the value 2500 m/s.
  if (model.WaveCode < 10 && v > 1) {
    // Times in ms: the data are seismic.
    model.WaveCode = 11;
    v *= 1000;
    const int index = form_->WaveTypeBox->findText("acoustic");
    if (index >= 0) form_->WaveTypeBox->setCurrentIndex(index);
  }
  // Turns a velocity into a relative permittivity: a third of the light velocity gives 3 * 3 = 9.
  // A model just switched to seismic has wave code 11 and keeps its velocity.
  if (model.WaveCode < 5 && v > 0) v = (Settings.LightVelocity / v) * (Settings.LightVelocity / v);
  model.XMin = static_cast<float>(r.XMin), model.XMax = static_cast<float>(r.XMax);
  model.ZMin = static_cast<float>(r.ZMin), model.ZMax = static_cast<float>(r.ZMax);
  TModelImageGlobals& view = ModelImage;
  view.ModelXMin = view.ZoomXMin = model.XMin, view.ModelXMax = view.ZoomXMax = model.XMax;
  view.ModelZMin = view.ZoomZMin = model.ZMin, view.ModelZMax = view.ZoomZMax = model.ZMax;
  TomographyParameters.YMin = static_cast<float>(r.YMin), TomographyParameters.YMax = static_cast<float>(r.YMax);
  // Two points span the range from its upper left to its lower right corner. Both carry the same
  // value, so interpolating between them gives a constant.
  TModelLayerRecord& layer = model.Layers[1];
  ClearModelLayer(layer);
  layer.Count = 2;
  Pt(layer, 1).X = model.XMin, Pt(layer, 1).Z = model.ZMin, Pt(layer, 1).Par[0] = static_cast<float>(v);
  Pt(layer, 2).X = model.XMax, Pt(layer, 2).Z = model.ZMax, Pt(layer, 2).Par[0] = static_cast<float>(v);
  form_->ShowParametersInPanel();
}

// Layer 1 follows the receivers of the data (the surface), its parameters
// interpolated from the layer as it was.
void TModellingTomographyPanel::CreateTopographyFromTomographyData() {
  TModellingRayPanel* ray = RayPanel();
  std::vector<std::string> probe;
  if (!platform::FileExists(TomographyDataFileName)) return;
  TModelRecord& model = EnsureModelData();
  // The flag is down just while the box is set from code and goes up again at once, before the
  // first return that follows.
  Modelling.AskBeforeTopographyRemoval = false;
  form_->TopographyBox->setChecked(true);
  Modelling.AskBeforeTopographyRemoval = true;
  model.Topography = 1;
  if (ray) {
    ray->RaySourceZType->setCurrentIndex(1);
    ray->RayRecZType->setCurrentIndex(1);
  }
  const auto points = TomographyTopographyPoints(TomographyDataFileName, ray && ray->SecCoordBox->currentIndex() == 0);
  if (points.empty()) return;
  TakeModelUndoCopy(model);
  Modelling.ActualLayer = 1;
  // A copy and not a reference: the loop below overwrites layer 1 point by point while it still
  // interpolates from the old points.
  const TModelLayerRecord before = model.Layers[1];
  TModelLayerRecord& layer = model.Layers[1];
  // Surface points beyond kLayerPoints are dropped, as the layer has no room for more.
  layer.Count = static_cast<std::int16_t>(std::min<std::size_t>(points.size(), kLayerPoints));
  for (int i = 1; i <= layer.Count; ++i) {
    const auto [x, z] = points[static_cast<std::size_t>(i - 1)];
    // The template supplies the parameters first. They remain in force when the old layer had no
    // points; otherwise the interpolated values replace them.
    TModelPointRecord p = Modelling.ParameterTemplate;
    p.X = static_cast<float>(x), p.Z = static_cast<float>(z);
    // The old layer's parameters at x: between its neighbours by distance.
    int left = 0, right = 0;
    // Finds the nearest old point at or before x and the nearest one after it by comparing all of
    // them, so the old layer need not be sorted by x. An index of 0 means there is none on that
    // side, as points count from 1.
    for (int k = 1; k <= before.Count; ++k) {
      if (Pt(before, k).X <= x && (left == 0 || Pt(before, k).X >= Pt(before, left).X)) left = k;
      if (Pt(before, k).X > x && (right == 0 || Pt(before, k).X < Pt(before, right).X)) right = k;
    }
    if (left || right) {
      const TModelPointRecord& a = Pt(before, left ? left : right);
      const TModelPointRecord& b = Pt(before, right ? right : left);
      // Example: old points at x = 10 and 20 with values 300 and 500 give, at x = 15, a weight of
      // 0.5 and the value 400. Beyond either end a and b are the same point and the weight is 0,
      // so the end value is carried on unchanged.
      const double w = left && right && b.X != a.X ? (x - a.X) / (b.X - a.X) : 0.0;
      for (int q = 0; q < 3; ++q) {
        p.Par[q] = static_cast<float>(a.Par[q] + w * (b.Par[q] - a.Par[q]));
        p.Grad[q] = static_cast<float>(a.Grad[q] + w * (b.Grad[q] - a.Grad[q]));
      }
    }
    Pt(layer, i) = p;
  }
  if (ModellingHooks.RefreshTable) ModellingHooks.RefreshTable(true);
  if (TModellingEditor* e = ModellingEditor(form_)) e->ExtrapolateButtonClick(0);
}

// The leading :: picks the free function of the same name; without it the call would resolve to
// this member. The free function returns true for a failure, and the negation makes true mean
// success for the callers here.
bool TModellingTomographyPanel::SetTomographyRasterFromDisplayRange() {
  const TModelImageGlobals& v = ModelImage;
  return !::SetTomographyRasterFromDisplayRange(
      TomographyParameters, platform::SafeFileNameComponent(platform::EditPath(form_->FileNameEdit)),
      platform::SafeFileNameComponent(platform::EditPath(FinalModelEdit)), v.ZoomXMin, v.ZoomXMax, v.ZoomZMin,
      v.ZoomZMax, Tomo3DCheck->isChecked(), EnsureModelData().WaveCode);
}

// The start model into MODEL/<model>.FDP with the model classes in
// MODEL/<final>.FDI (3D: every slice).
bool TModellingTomographyPanel::RasterStartModel() {
  const TTomographyParameterRecord& p = TomographyParameters;
  const std::string start = TomographyStartModelName(p);
  TRasterizeOptions o;
  o.WriteCommunicationFile = false;
  o.LayerIndexName = TomographyFinalModelName(p);
  // Counts intervals and not slices: 4 intervals in y give the slices 0 to 4, so five passes. In
  // 2D it is 0 and the single pass is both the first and the last call.
  const std::int32_t slices = p.Tomography3D ? std::max(p.IntervalsY, 0) : 0;
  // One session serves all slices, so it has to live outside the loop; the first and last flags
  // mark where the series begins and ends.
  TRasterizeSession session;
  for (std::int32_t s = 0; s <= slices; ++s) {
    o.SliceIndex = s, o.FirstCall = s == 0, o.LastCall = s == slices;
    // Ny is set in a copy, so ModelParameters keeps its own value. The first slice that fails ends
    // the work, and the slices after it are not rastered.
    TFDParameterRecord rec = ModelParameters;
    rec.Ny = slices;
    if (RasterWindowModel(form_, EnsureModelData(), start, rec, o, session).Failed) return false;
  }
  return true;
}

// Prepares the run step by step: parameters, raster, parameter files, data, start raster, surface
// rows. Once ModelParameters has been saved, each way out has to call restore as well as release,
// or the window would go on with the tomography's raster settings.
void TModellingTomographyPanel::StartTomoButtonClick(QObject* sender) {
  const auto release = [this] {
    StartTomoButton->setChecked(false);
    TomoRaster->setChecked(false);
  };
  if (TomographyDataFileName.empty()) {
    platform::ShowError("no datafile choosen");
    release();
    return;
  }
  if (!form_->TakeOverPanelValues() || !TakePanelIntoRecord()) {
    release();
    return;
  }
  const std::string model = platform::SafeFileNameComponent(platform::EditPath(form_->FileNameEdit));
  WriteTomographyParameterFile(TomographyParameters, model);
  // The saved record is put back in memory and also written again to the model's parameter file,
  // because that file is overwritten for the run further down.
  const TFDParameterRecord saved = ModelParameters;
  const auto restore = [&] {
    ModelParameters = saved;
    bool f = false;
    WriteFDParameterFile(ModelParameters, model, false, {}, f);
  };
  // Has to come before the raster is set, since that reads the zoom range which the start model
  // fills. A display range that ends at 0 in x or z counts as not set.
  if (ModelImage.ZoomXMax == 0 || ModelImage.ZoomZMax == 0) CreateTomographyStartModel();
  form_->ResetPlotButtonClick();
  if (!SetTomographyRasterFromDisplayRange()) {
    release();
    restore();
    return;
  }
  InitFDParameterRecord(ModelParameters);
  CopyTomographyParametersToFDRecord(TomographyParameters, ModelParameters, EnsureModelData().WaveCode);
  bool failed = false;
  // The same settings are written under two names, the start model's and the final model's, so
  // that the raster files of both have a parameter file beside them.
  WriteFDParameterFile(ModelParameters, model, false, {}, failed);
  WriteFDParameterFile(ModelParameters, platform::SafeFileNameComponent(platform::EditPath(FinalModelEdit)), false, {},
                       failed);
  // The start runs while the raster mark is down.
  StartTomoButton->setChecked(true);
  TomoRaster->setChecked(true);
  TModellingRayPanel* ray = RayPanel();
  // Altitudes were turned into depths when the data were loaded, so the conversion is off: a
  // second one would turn depth 8 at a reference of 350 back into 342. With a restriction the
  // method reads the chosen files afresh and converts them itself.
  LoadTomographyTravelTimes(false, false);
  TomographyError = CheckTomographyStart(TomographyParameters, !TomographyDataFileName.empty());
  TModellingRasterCommands* raster = form_->RasterCommands;
  if (!TomographyError) {
    // The model is rastered unless this is a 2D run with the raster box unticked; a 3D run rasters
    // it whatever the box says.
    if (Tomo3DCheck->isChecked() || !raster || !raster->TomoCheckRaster || raster->TomoCheckRaster->isChecked()) {
      TomographyError = !RasterStartModel();
    } else {
      // An existing raster in place of the model's.
      const std::vector<std::string> f = ChooseFiles("ModellingTomographyRasterDialog", Project("model") + "/",
                                                     "raster files(*.fdp)|*.fdp", false);
      if (f.empty()) {
        TomographyError = true;
      } else {
        // The chosen raster becomes the start model under its upper-case name, cut to
        // kTomographyNameLength. The final model's name is kept, so results go to the same place
        // as with the window's own model.
        const std::string name = Upper(Stem(f.front())).substr(0, kTomographyNameLength);
        CheckFDRasterFiles(name, ModelParameters, {}, failed);
        TomographyError = failed;
        SetTomographyModelNames(TomographyParameters, name, TomographyFinalModelName(TomographyParameters));
      }
    }
  }
  const std::string startRaster =
      platform::JoinPath(Settings.ProjectDirectory, "MODEL/" + TomographyStartModelName(TomographyParameters) + ".FDP");
  // Read after either branch, from the raster the start name now refers to: both rastering and
  // choosing a file can change which rows are the first below the surface.
  ColumnTops = ReadStartRasterTopIndices(startRaster, TomographyParameters.IntervalsX, TomographyParameters.IntervalsZ,
                                         EnsureModelData().WaveCode >= 10);
  if (!TomographyError) RunAndShow(sender);
  release();
  restore();
  (void)ray;
}

// The run with what the window holds, then the confidence file, the
// masking and the result under the model.
void TModellingTomographyPanel::RunAndShow(QObject* sender) {
  TModellingRayPanel* ray = RayPanel();
  if (ray) ray->Memo1->clear();
  // Works on copies of both records, so the shift by the coordinate offset and whatever the run
  // changes stay out of the window's settings.
  TTomographyParameterRecord p = TomographyParameters;
  // The run gets its x range without the offset, and ModelXOrigin below passes the offset on.
  // Smaller numbers suit single precision: near 4512300 neighbouring singles are 0.5 apart, near
  // 512300 about 0.03.
  p.XMin = static_cast<float>(p.XMin - TomographyCoordinateOffsetX);
  p.XMax = static_cast<float>(ModelImage.ZoomXMax - TomographyCoordinateOffsetX);
  TRayParameterRecord rays = RayParameters;
  // The context holds plain pointers to p and rays and functions that refer to the worker pool;
  // all of them are locals of this method, so the context must not be used after it returns.
  TTomographyRunContext c;
  c.Parameters = &p;
  c.RayParameters = &rays;
  c.ShotNumber = 1;
  c.SurfaceRows = ColumnTops;
  c.DepthIntoZ = ray ? ray->SecCoordBox->currentIndex() : 1;
  c.DataFileName = TomographyDataFileName;
  c.ModelXOrigin = TomographyCoordinateOffsetX;
  c.Topography = form_->TopographyBox->isChecked();
  const std::string fin = platform::SafeFileNameComponent(platform::EditPath(FinalModelEdit));
  c.FinalModelField = fin;
  c.DistanceUnit = kDefaultDistanceDimensionItems[Settings.Dialog.ModDefDistDim == 1 ? 1 : 0];
  c.ModelDistanceUnit = Settings.Dialog.ModDefDistDim == 1 ? "ft" : "m";
  c.AddMemoLine = [ray](const std::string& s) {
    if (ray) ray->Memo1->appendPlainText(platform::AnsiToQString(s));
  };
  c.ShowProfile = [this](const std::string& file) {
    // The image window is made on first use and kept for later iterations. Zoom and display modes
    // are reset before the file is shown, so settings left from another profile do not carry over.
    if (!Windows.ShowImageForm) Windows.ShowImageForm = new TShowImageForm(form_);
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    PlotSettings.PixelsPerTraceMode = false;
    PlotSettings.TraceNormalize = false;
    ShowImage.ShowImageKind = 4;
    Windows.ShowImageForm->ShowVelocityFile(1, file);
    Header.AmplitudeZeroLevel = 0;
  };
  // The rays of an iteration are traced on the worker pool.
  TTraceLoopWorkers workers(TraceLoopWorkerCount());
  c.Workers = workers.Count();
  c.ForEach = [&workers](std::int32_t items, const std::function<void(std::int32_t)>& item) {
    // Adapts the pool's callback, which has a second argument, to the run's one-argument item. It
    // is declared before started, so it is destroyed after it and is still valid while started is
    // being torn down.
    const TTraceLoopWorkers::TItem each = [&item](std::int32_t index, std::int32_t) { item(index); };
    TTraceLoopWorkers::TStarted started(workers, items, each);
  };
  bool error = false;
  if (p.Tomography3D)
    RunTomography3D(c, error);
  else
    RunTomography(c, error);
  TomographyError = error;
  // What follows needs a 2D result; a 3D run and a failed one end here with TomographyError
  // already set.
  if (error || p.Tomography3D) return;
  const std::string result = Project("ROHDATA/" + fin + ".DAT");
  const std::string coverage = Project("MODEL/" + fin + ".CON");
  // Drops entry 0 of ColumnTops. With one entry or none the list stays empty; the size test is
  // needed because begin() + 1 on an empty vector is undefined.
  std::vector<std::int32_t> tops(ColumnTops.size() > 1 ? ColumnTops.begin() + 1 : ColumnTops.end(), ColumnTops.end());
  TRasterValueNaming naming{0, EnsureModelData().WaveCode, c.ModelDistanceUnit};
  std::string mask;
  if (confidenceFile_) {
    std::string name = fin + "_con";
    // A batch run takes the name with "_con" without asking, so it does not stop at a dialog for
    // each line. Cancelling the dialog gives an empty name: no confidence file is written, mask
    // stays empty and the restriction below is skipped.
    if (sender != BatchStartTomoButton) {
      const auto typed = platform::Dialogs::InputQuery("confidence filename",
                                                       "enter confidence filename (without path and extension)",
                                                       platform::PathToAnsiText(name));
      name = typed ? platform::SafeFileNameComponent(platform::AnsiTextToPath(*typed)) : std::string();
    }
    if (!name.empty() && ConvertRasterFileToDataFile(coverage, Project("ROHDATA/" + name + ".DAT"), 0, false, naming))
      mask = Project("ROHDATA/" + name + ".DAT");
  } else if (restrictToCovered_) {
    // When the coverage is needed for masking alone, it goes to a scratch file in the project
    // folder and no name is asked for.
    if (ConvertRasterFileToDataFile(coverage, Project("dummy.DAT"), 0, false, naming)) mask = Project("dummy.DAT");
  }
  // Runs after the conversion, as the masking reads the coverage from the data file and not from
  // the .CON raster, and before the display, so that the picture shows the masked result.
  if (restrictToCovered_ && !mask.empty())
    RestrictTomographyModelToCoveredArea(mask, result, tops, TomographyParameters);
  if (showResult_ && form_->RasterCommands) {
    TModellingRasterCommands* r = form_->RasterCommands;
    r->AdditionalRasterFileName = result;
    // Signals are blocked while the menu entry is ticked, so its toggle handlers do not run. The
    // file name has been set just before, and the redraw below shows the result once.
    r->showadditionalrasterfile1->blockSignals(true);
    r->showadditionalrasterfile1->setChecked(true);
    r->showadditionalrasterfile1->blockSignals(false);
    form_->RedrawModel(false);
  }
}

// Reads the button's state first, before the calls that may change it. A press writes the
// parameter file and rasters the start model; a release writes the parameter file alone.
void TModellingTomographyPanel::TomoRasterClick() {
  const bool down = TomoRaster->isChecked();
  if (!form_->TakeOverPanelValues() || !TakePanelIntoRecord()) {
    TomoRaster->setChecked(false);
    return;
  }
  // Taken before the record is initialised for the tomography and put back on the last line. The
  // early return in between needs no restore, since ModelParameters has not been written by this
  // method at that point.
  const TFDParameterRecord saved = ModelParameters;
  form_->ResetPlotButtonClick();
  if (!SetTomographyRasterFromDisplayRange()) {
    TomoRaster->setChecked(false);
    return;
  }
  InitFDParameterRecord(ModelParameters);
  CopyTomographyParametersToFDRecord(TomographyParameters, ModelParameters, EnsureModelData().WaveCode);
  const std::string model = platform::SafeFileNameComponent(platform::EditPath(form_->FileNameEdit));
  bool failed = false;
  WriteFDParameterFile(ModelParameters, model, false, {}, failed);
  if (down && !failed) {
    // Without a model name there would be no file name for the raster, so a box is shown instead
    // of rastering. The button goes up and the saved record comes back in either case.
    if (model.empty())
      platform::ShowError("no original modelname entered");
    else
      RasterStartModel();
  }
  TomoRaster->setChecked(false);
  ModelParameters = saved;
}
