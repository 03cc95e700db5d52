/*
 * Takes the modelling window's model through an FD calculation: the panel values go into the
 * global ModelParameters record, the model is rasterized to files under MODEL, a parameter and a
 * communication file are written, and the separate FD program is started without arguments. A
 * start prepares and checks the record, then writes the parameter file, then makes or checks the
 * rasters, and branches on the output type into one run, a shot file or a series. ModelParameters
 * is shared by these steps and changed between runs, so runs in a sequence are waited for one by
 * one. ProcessingStatus.CancelRequested carries both the user's cancel and a failed run to the
 * loops. DoRaster's checked state serves as the busy mark and is taken back at the end.
 */
#include "windows/modelling/ModellingFDRun.h"

#include "datafile/FileHeader.h"
#include "datafile/KeptHeaderGlobals.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "fdsim/DigitizedWavelet.h"
#include "fdsim/FdSimulation.h"
#include "fdsim/FdStartPlan.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "model/StepGlobals.h"
#include "modelling/FDParameterChecks.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRasterizer.h"
#include "modelling/RasterConversions.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/widgets/ControlMaking.h"
#include "platform/widgets/FormHelpers.h"
#include "platform/widgets/WindowRunGuard.h"
#include "processing/CmpGather.h"
#include "processing/RoutineTable.h"
#include "processing/SecondaryFiles.h"
#include "processing/TwoDStepFrame.h"
#include "shell/SystemRoutines.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/exchange/DataImportForm.h"
#include "windows/shell/WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

std::string Project(const std::string& tail) { return platform::JoinPath(Settings.ProjectDirectory, tail); }

// The order matters: RasterModel picks one of the first three by RasterParameterIndex, while the
// deletion after a run goes through all five.
const char* const kRasterExtensions[5] = {".FDP", ".FDS", ".FDD", ".FDQ", ".FDI"};

// "step N of M" of the FD program; false for any other line.
bool ParseStepLine(const std::string& line, int& step, int& steps) {
  // Both numbers must be read and the count must be positive, as it becomes the progress bar's
  // maximum. "step 30 of 120" gives 30 and 120; "step 30" converts one number only and is refused.
  return std::sscanf(line.c_str(), "step %d of %d", &step, &steps) == 2 && steps > 0;
}

std::string ProgramMessageName(const std::string& program) { return "/" + platform::ExtractFileName(program); }

} // namespace

// True only when the dialog was accepted with a file. The path is cleared first, so after a cancel
// the caller's string is empty and does not hold the earlier choice.
bool ChooseFDShotFile(QWidget* parent, const std::string& dialogName, std::string& chosen) {
  chosen.clear();
  const int result = platform::Dialogs::RunModal(dialogName, [&] {
    QFileDialog dialog(parent, "open", platform::PathToQString(Project("model") + "/"));
    dialog.setNameFilters(platform::FileDialogNameFilters("fd-shotfiles(fdshots.*)|fdshots.*"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return static_cast<int>(platform::mrCancel);
    chosen = platform::QStringToPath(dialog.selectedFiles().front());
    return static_cast<int>(platform::mrOk);
  });
  return result == platform::mrOk && !chosen.empty();
}

// One program serves both choices: it is built for the machine it runs on.
std::string TModellingFDRun::FDProgramFile(bool /*sixtyFourBit*/) {
  return platform::JoinPath(Settings.ProgramDirectory, "korvexfd");
}

TModellingFDRun::TModellingFDRun(TModellingForm* form) : QObject(form), form_(form) {
  setObjectName("FDRun");
  // The editor's FD panel and the window's File menu must exist before this object is made: the
  // group box becomes the parent of the start controls, and loadmodel1 is dereferenced further
  // down.
  TModellingEditor* editor = ModellingEditor(form);
  auto* host = Named(new QWidget(editor->FDGroupBox), "FDStartControls");
  auto* g = new QGridLayout(host);
  g->setContentsMargins(0, 0, 0, 0);
  DoRaster = Named(new QToolButton(host), "DoRaster");
  DoRaster->setText("DoRaster");
  DoRaster->setCheckable(true);
  StartFD = Named(new QToolButton(host), "StartFD");
  StartFD->setText("StartFD");
  BatchStartFD = Named(new QToolButton(host), "BatchStartFD");
  BatchStartFD->setText("BatchStartFD");
  BatchStartFD->setCheckable(true);
  g->addWidget(DoRaster, 0, 0);
  g->addWidget(StartFD, 0, 1);
  g->addWidget(BatchStartFD, 0, 2);
  StartFD64Bit = Named(new QCheckBox("64Bit_mode", host), "StartFD64Bit");
  BackgroundProcess = Named(new QCheckBox("background", host), "BackgroundProcess");
  DeleteFDRasterFiles = Named(new QCheckBox("del. rasterfiles after FD", host), "DeleteFDRasterFiles");
  g->addWidget(StartFD64Bit, 1, 0);
  g->addWidget(BackgroundProcess, 1, 1);
  g->addWidget(DeleteFDRasterFiles, 2, 0, 1, 2);
  // The run's report lies over the window's left half, in sight whatever
  // panels are open (PlaceReport).
  Memo1 = Named(new QPlainTextEdit(form), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->hide();
  ExitMemo1 = Named(new QToolButton(form), "ExitMemo1");
  ExitMemo1->setText("close");
  ExitMemo1->hide();
  // Both filters serve PlaceReport: the report is not in a layout, so it has to be placed again
  // when the window is resized and when the memo is shown.
  form->installEventFilter(this);
  Memo1->installEventFilter(this);
  editor->AddToFDPanel(host);
  ElectricGroupBox = Named(new QGroupBox("raster-parameter", form), "ElectricGroupBox");
  ElectricGroupBox->hide();

  // "convert to Korvex" in the File menu, before the project folder item.
  if (auto* file = qobject_cast<QMenu*>(form->loadmodel1->parent())) {
    convertFDtoKorvex1 = Named(new QAction("convert to Korvex", file), "convertFDtoKorvex1");
    file->insertAction(form->ProjectDir1, convertFDtoKorvex1);
    connect(convertFDtoKorvex1, &QAction::triggered, this, [this] { convertFDtoKorvex1Click(); });
  }

  // The raster and the runs let events through: while one goes on, a press
  // of these starts nothing (its busy mark stays as it was) and the window
  // stays until it has ended.
  platform::ConnectRunButton(DoRaster, form_, [this] { DoRasterClick(); });
  platform::ConnectRunButton(StartFD, form_, [this] { StartFDClick(); });
  platform::ConnectRunButton(BatchStartFD, form_, [this] { BatchStartFDClick(); });
  connect(ExitMemo1, &QToolButton::clicked, this, [this] { ExitMemo1Click(); });
  // A background run may still read the rasters: they stay.
  connect(BackgroundProcess, &QCheckBox::toggled, this, [this](bool on) { DeleteFDRasterFiles->setEnabled(!on); });
  connect(StartFD64Bit, &QCheckBox::toggled, this, [this](bool on) { Use64BitProgram = on; });
  // Disabling the box for a background run leaves its check mark and this flag as they were.
  // ReportAndStartFDProgram therefore asks for the flag and for the enabled state.
  connect(DeleteFDRasterFiles, &QCheckBox::toggled, this, [this](bool on) { DeleteRastersAfterRun = on; });
}

// Read afresh from the name field on each call and reduced to a usable file name. The result can
// be empty, which PrepareRecord refuses before rasters or parameter files are named after it.
std::string TModellingFDRun::ModelName() const {
  return platform::SafeFileNameComponent(platform::EditPath(form_->FileNameEdit));
}

// Half the window's width and height, a quarter of its height from the
// top, at the left edge; "close" at two thirds of the memo's height, from
// its middle; both above the panels.
void TModellingFDRun::PlaceReport() {
  // In whole pixels, a window of 1200 x 800 puts the memo at (0, 200) with a size of 600 x 400,
  // and "close" at x = 300 and y = 400 / 3 * 2 + 200 = 466.
  const int w = form_->width(), h = form_->height();
  Memo1->setGeometry(0, h / 4, w / 2, h / 2);
  ExitMemo1->adjustSize();
  ExitMemo1->move(Memo1->x() + Memo1->width() / 2, Memo1->height() / 3 * 2 + Memo1->y());
  Memo1->raise();
  ExitMemo1->raise();
}

bool TModellingFDRun::eventFilter(QObject* watched, QEvent* event) {
  // The filter only looks on: the base class returns false, so the window and the memo still
  // handle the event themselves.
  if ((watched == form_ && event->type() == QEvent::Resize) || (watched == Memo1 && event->type() == QEvent::Show))
    PlaceReport();
  return QObject::eventFilter(watched, event);
}

void TModellingFDRun::AddLine(const std::string& line) { Memo1->appendPlainText(platform::AnsiToQString(line)); }

void TModellingFDRun::ExitMemo1Click() {
  Memo1->hide();
  ExitMemo1->hide();
}

// setChecked emits toggled but not clicked, so taking back the mark is not a press of the button.
void TModellingFDRun::Release() { DoRaster->setChecked(false); }

// Fills and checks ModelParameters for a raster alone (full false) or for a run (full true), which
// also needs the output type and a maximum time. The panel is taken over first, because the later
// steps work on the record. False means that nothing may be rasterized or started; changes made to
// the record up to then stay in it.
bool TModellingFDRun::PrepareRecord(bool full) {
  if (!form_->TakeOverPanelValues()) return false;
  // Comes before the Zoom values are read below, so the raster gets the range as it stands after
  // this call.
  form_->ResetPlotButtonClick();
  if (ModelName().empty()) {
    platform::ShowError("no original modelname entered");
    return false;
  }
  const TModelRecord& model = EnsureModelData();
  const TModelImageGlobals& v = ModelImage;
  TFDParameterRecord& rec = ModelParameters;
  const bool threeD = form_->RasterCommands->FD3DCheckBox->isChecked();
  // The raster covers the shown range.
  rec.DimensionCode = threeD ? 11 : 1;
  SetFDRasterFromDisplayRange(rec, model.WaveCode, v.ZoomXMin, v.ZoomXMax, v.ZoomZMin, v.ZoomZMax, threeD);
  // The list begins at code 2: its first item gives 2, its third gives 4, the shot file. RunSeries
  // uses the same offset when it sets the type again.
  if (full) rec.OutputType = ModellingEditor(form_)->OutputType->currentIndex() + 2;
  bool signalReset = false;
  const TFDCheckContext context{form_->TopographyBox->isChecked(), Settings.Dialog.ModDefDistDim == 1};
  const bool failed = CheckFDParameters(rec, full, context, signalReset);
  // The check may have reset the signal in the record. The panel is shown anew before a failure
  // returns, so that it agrees with the record in that case too.
  if (signalReset) ModellingEditor(form_)->ShowFDPanel();
  if (failed) return false;
  if (rec.Nx < 1 || rec.Nz < 1) {
    platform::ShowError("the model range holds no raster cell - enlarge the range or reduce the space increment");
    return false;
  }
  // Written as a negation so that a value that is not a number is refused like zero and negative
  // times.
  if (full && !(rec.TMax > 0)) {
    platform::ShowError("maximum time <= 0");
    return false;
  }
  return true;
}

// Only signal type 3 takes its wavelet from a file; the other types succeed with an empty one. The
// dialog opens only while WaveletFile is empty, so the repeated parameter files of a shot file,
// series or batch use one choice. False means the dialog was cancelled or the profile could not be
// used.
bool TModellingFDRun::DigitizedWavelet(std::vector<float>& wavelet) {
  wavelet.clear();
  const TFDParameterRecord& rec = ModelParameters;
  if (rec.SignalType != 3) return true;
  if (WaveletFile.empty()) {
    std::string chosen;
    const int result = platform::Dialogs::RunModal("ModellingWaveletDialog", [&] {
      QFileDialog dialog(form_, "open", platform::PathToQString(Settings.ProjectDirectory));
      dialog.setNameFilters(platform::FileDialogNameFilters("Korvexw files(*.??t)|*.??T"));
      dialog.setFileMode(QFileDialog::ExistingFile);
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return static_cast<int>(platform::mrCancel);
      WaveletFile = platform::QStringToPath(dialog.selectedFiles().front());
      return static_cast<int>(platform::mrOk);
    });
    if (result != platform::mrOk || WaveletFile.empty()) {
      WaveletFile.clear();
      return false;
    }
  }
  // Converted anew on each call, since the source type and time step of the record can differ from
  // one model of a batch to the next.
  return DigitizedWaveletFromProfile(WaveletFile, rec.SourceType, rec.DeltaT, wavelet);
}

// Has to be called again whenever ModelParameters changes before a start, as the file holds the
// values of the moment. A cancelled wavelet choice counts as a failure and leaves the file
// unwritten.
bool TModellingFDRun::WriteParameterFile() {
  std::vector<float> wavelet;
  if (!DigitizedWavelet(wavelet)) return false;
  bool failed = false;
  WriteFDParameterFile(ModelParameters, ModelName(), form_->RasterCommands->FD3DCheckBox->isChecked(), wavelet,
                       failed);
  return !failed;
}

// Builds a 3D raster from 2D models lying at different y. The cuts are loaded first; then for each
// raster row in y a slice is interpolated between its two neighbouring cuts and passed to one
// common rasterize session. False when a cut cannot be loaded or a slice fails.
bool RasterModelCuts(QWidget* window, const std::vector<std::string>& files, const std::string& name,
                     TFDParameterRecord& rec, TRasterizeOptions o, float yMin, float dy) {
  // Only the file name of each list entry counts: the cuts are looked for in the folder of the
  // window's model file.
  const std::string folder = platform::ExtractFileDir(Modelling.ModelFileName);
  // The cuts with their y coordinates.
  std::vector<std::pair<float, std::unique_ptr<TModelRecord>>> cuts;
  for (const std::string& f : files) {
    auto cut = NewModelRecord();
    const std::string file = platform::JoinPath(folder, platform::ExtractFileName(f));
    // The parameters are put back whether or not the load succeeds, so that the cut files cannot
    // alter the run. When RasterModel calls, rec is this same global record, and Ny and the other
    // values must hold for all slices.
    const TFDParameterRecord keep = ModelParameters;
    const bool loaded = LoadModelFile(file, false, *cut, false);
    ModelParameters = keep;
    if (!loaded) return false;
    const float y = cut->YCoord;
    cuts.emplace_back(y, std::move(cut));
  }
  TRasterizeSession session;
  auto slice = NewModelRecord();
  bool ok = true;
  // Ny counts intervals, so Ny + 1 slices are made: with Ny = 4, yMin = 0 and dy = 2.5 they lie at
  // 0, 2.5, 5, 7.5 and 10.
  for (std::int32_t i = 0; i <= rec.Ny && ok && !cuts.empty(); ++i) {
    const float y = static_cast<float>(i) * dy + yMin;
    const TModelRecord* below = nullptr;
    const TModelRecord* above = nullptr;
    float yBelow = 0, yAbove = 0;
    for (const auto& [cy, m] : cuts) {
      // Finds the nearest cut on either side; a cut exactly at y counts as below. With cuts at 0,
      // 10 and 20, y = 10 gives 10 and 20. The list need not be sorted, and of two cuts with the
      // same y the first one is used.
      if (cy <= y && (!below || cy > yBelow)) below = m.get(), yBelow = cy;
      if (cy > y && (!above || cy < yAbove)) above = m.get(), yAbove = cy;
    }
    // Outside the range of the cuts the nearest one stands for both sides: with cuts at 5 and 10,
    // y = 0 uses 5 twice and y = 12 uses 10 twice.
    if (!below) below = above;
    if (!above) above = below;
    InterpolateModelAtY(*slice, *below, *above, y);
    // The session has to see its first and last slice marked. With Ny = 0 the single slice is
    // both.
    o.FirstCall = i == 0, o.LastCall = i == rec.Ny, o.SliceIndex = i;
    ok = !RasterWindowModel(window, *slice, name, rec, o, session).Failed;
  }
  if (!Modelling.ModelFileName.empty()) {
    const TFDParameterRecord keep = ModelParameters;
    LoadModelFile(Modelling.ModelFileName, false, EnsureModelData(), false);
    ModelParameters = keep;
  }
  return ok;
}

// Writes the raster files of the current model, in 2D from the window's model record and in 3D
// from the listed cuts, and on request turns one raster into a data file. ModelParameters must
// have passed PrepareRecord, and the result tells only whether the rasters were made.
bool TModellingFDRun::RasterModel() {
  const std::string name = ModelName();
  TModellingRasterCommands& rc = *form_->RasterCommands;
  TRasterizeOptions o;
  o.Frequency = ModellingEditor(form_)->ModelNominalFrequency;
  // Each start writes the communication file of its own output name.
  o.WriteCommunicationFile = false;
  TRasterizeSession session;
  TFDParameterRecord& rec = ModelParameters;
  bool ok = true;
  if (rc.FD3DCheckBox->isChecked()) {
    QListWidget* list = rc.FD3DListBox;
    // Without chosen cuts the window's own model file is the only one, so the same section is
    // repeated at each y.
    if (list->count() == 0) list->addItem(platform::PathToQString(Modelling.ModelFileName));
    std::vector<std::string> files;
    for (int i = 0; i < list->count(); ++i) files.push_back(platform::QStringToPath(list->item(i)->text()));
    // The space increment of x is also the step in y.
    ok = RasterModelCuts(form_, files, name, rec, o, rec.YMin, rec.DeltaX);
  } else {
    ok = !RasterWindowModel(form_, EnsureModelData(), name, rec, o, session).Failed;
  }
  if (ok && rc.FDKorvexFile->isChecked()) {
    // The index picks both the raster file and the naming of its values, so it is held to the
    // three parameters: index 1 reads MODEL/name.FDS and writes ROHDATA/name.DAT.
    const int p = std::clamp(rc.RasterParameterIndex, 0, 2);
    TRasterValueNaming naming{p, EnsureModelData().WaveCode, "m"};
    ConvertRasterFileToDataFile(Project("MODEL/" + name + kRasterExtensions[p]), Project("ROHDATA/" + name + ".DAT"),
                                1, rc.FD3DCheckBox->isChecked(), naming);
  }
  return ok;
}

void TModellingFDRun::DoRasterClick() {
  WaveletFile.clear();
  if (!PrepareRecord(false)) {
    Release();
    return;
  }
  // The parameter file is written whatever the state of the button; the raster follows only if the
  // button is still down.
  if (!WriteParameterFile() || !DoRaster->isChecked()) {
    Release();
    return;
  }
  RasterModel();
  Release();
}

// With batch true there are no overwrite or start questions, the report is added to and not
// cleared, and a shot file is found by its name. Nothing is returned: a start that fails simply
// ends, and a batch goes on with its next model.
void TModellingFDRun::StartFDClick(bool batch) {
  // A batch chooses its signal once for all its models.
  if (!batch) WaveletFile.clear();
  if (!PrepareRecord(true)) return;
  if (!WriteParameterFile()) return;
  // Turns the button over as the busy mark: if it was up, it goes down and the start goes on; if
  // it was down, it goes up and the start ends here. From here on each way out must call Release,
  // or the next start would end at this point.
  DoRaster->setChecked(!DoRaster->isChecked());
  if (!DoRaster->isChecked()) return;
  TModellingRasterCommands& rc = *form_->RasterCommands;
  // Either the rasters are made now, or those already on disk are checked against the current
  // parameters before the program may use them.
  if (rc.CheckDoRaster->isChecked()) {
    if (!RasterModel()) return Release();
  } else {
    TRasterCheckContext ctx;
    ctx.FD3D = rc.FD3DCheckBox->isChecked();
    bool failed = false;
    CheckFDRasterFiles(ModelName(), ModelParameters, ctx, failed);
    if (failed) return Release();
  }
  // Type 4 runs the lines of a shot file, 5 and 6 a series; both do their single runs as type 3.
  // Type 2 needs the size rules first, and what remains is one run.
  const std::int32_t code = ModelParameters.OutputType;
  if (code == 4) {
    RunShotFile(batch);
    return Release();
  }
  if (code == 5 || code == 6) {
    RunSeries(batch);
    return Release();
  }
  if (code == 2) {
    // The rules may change the scalings in the record after the parameter file was written. The
    // panel's fields then follow, and the file is written again so that the program reads the
    // changed values. If there are still too many traces, nothing is started.
    const TFdSizeCheck size = ApplyTotalWavefieldSizeRules(ModelParameters);
    if (size.Changed) {
      TModellingEditor* e = ModellingEditor(form_);
      platform::SetEditText(e->XZScaleEdit, std::to_string(ModelParameters.XZScaling));
      platform::SetEditText(e->TimeScaleEdit, std::to_string(ModelParameters.TimeScaling));
      if (!WriteParameterFile()) return Release();
    }
    if (size.TooMany) {
      platform::ShowError(FdTooManyTracesMessage(size.Traces));
      return Release();
    }
  }
  ReportAndStartFDProgram(ModelName(), false, true, batch);
  Release();
}

void TModellingFDRun::BatchStartFDClick() {
  // The button is checkable: the press that puts it down begins the batch, the one that raises it
  // does nothing.
  if (!BatchStartFD->isChecked()) return;
  WaveletFile.clear();
  DialogFiles.clear();
  const std::string folder = Project("model") + "/";
  const int result = platform::Dialogs::RunModal("ModellingBatchFDDialog", [&] {
    QFileDialog dialog(form_, "open", platform::PathToQString(folder));
    dialog.setNameFilters(platform::FileDialogNameFilters("model datafiles(*.dat,*.MOD)|*.dat;*.mod"));
    dialog.setDefaultSuffix("DAT");
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return static_cast<int>(platform::mrCancel);
    for (const QString& f : dialog.selectedFiles()) DialogFiles.push_back(platform::QStringToPath(f));
    return static_cast<int>(platform::mrOk);
  });
  if (result == platform::mrOk && !DialogFiles.empty()) {
    // Each run must have ended before the next model is opened, because opening replaces the
    // record and the panel.
    BackgroundProcess->setChecked(false);
    Memo1->clear();
    // Each model is opened as "load" opens it, so that its own range and FD
    // parameters (not the panel of the one before) make its run.
    for (const std::string& f : DialogFiles)
      if (form_->OpenModelFile(f)) StartFDClick(true);
  }
  BatchStartFD->setChecked(false);
}

// Writes the report and the communication file of one run and starts the program. With
// severalShots the caller has already shown the memo and put its question, so neither happens
// here; lastShot then marks the run that closes the report and may delete the rasters. True means
// that a waited run ended well, or that a background run was started, which says nothing about its
// result.
bool TModellingFDRun::ReportAndStartFDProgram(const std::string& outputName, bool severalShots, bool lastShot,
                                              bool batch) {
  const TFDParameterRecord& rec = ModelParameters;
  const std::string name = ModelName();
  if (!severalShots) {
    Memo1->show();
    if (!batch) Memo1->clear();
    ExitMemo1->show();
  }
  AddLine("");
  if (!severalShots) AddLine("fd-program is automatically started");
  AddLine("the data are stored under the following files:");
  // Only for these two types are the output files looked for, so only they get the "already
  // exists" note and the overwrite question.
  const bool profiles = rec.OutputType == 2 || rec.OutputType == 3;
  bool exists = false;
  for (const std::string& f : FdOutputFiles(Settings.ProjectDirectory, outputName, rec)) {
    const bool here = profiles && platform::FileExists(f);
    exists = exists || here;
    AddLine(here ? f + " file already exists" : f);
  }
  const bool background = BackgroundProcess->isChecked();
  if (background) {
    AddLine("please do not make any changes to the model " + outputName + " and to the FD-parameters");
    AddLine("until the FD-program has finished");
    AddLine("");
  }
  if (!severalShots || lastShot)
    for (const std::string& l : FdReportClosingLines(rec.OutputType)) AddLine(l);
  if (!severalShots && profiles && exists && !batch &&
      !platform::AskYesNo("output file(s) already exists - overwrite?"))
    return false;
  // Must be on disk before the program starts, as no output name is passed on a command line.
  bool failed = false;
  WriteFDCommunicationFile(name, outputName, rec, false, failed);
  if (failed) return false;
  const std::string program = FDProgramFile(Use64BitProgram);
  if (background) {
    // On its own: no arguments, the program directory as working folder, its
    // progress lines go nowhere.
    QProcess detached;
    detached.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
    detached.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(Settings.ProgramDirectory)));
    detached.setStandardOutputFile(QProcess::nullDevice());
    if (!detached.startDetached()) {
      platform::ShowWarning("error during executing FD-program " + ProgramMessageName(program));
      return false;
    }
    return true;
  }
  const bool ran = RunAndWait(program);
  // A program error is turned into a cancel request, since the loops of shot files and series look
  // at that flag before each further run.
  if (!ran) ProcessingStatus.CancelRequested = true;
  // Later runs of a shot file or series read the same rasters: they go
  // after the last one.
  if (DeleteRastersAfterRun && DeleteFDRasterFiles->isEnabled() && (!severalShots || lastShot))
    for (const char* ext : kRasterExtensions) platform::DeleteFile(Project("MODEL/" + name + ext));
  return ran;
}

// Starts the program and stays here until it has ended, passing its step lines to the status
// window. True only for a normal end with exit code 0; cancel, crash, error code and failed start
// give false.
bool TModellingFDRun::RunAndWait(const std::string& program) {
  QProcess process;
  process.setProgram(QFile::decodeName(QByteArray::fromStdString(program)));
  process.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(Settings.ProgramDirectory)));
  process.start();
  if (!process.waitForStarted(10000)) {
    // As every program the system starts and waits for: the command line.
    platform::ShowMessage(kExecuteErrorPrefix + CommandLineText(program, {}));
    return false;
  }
  TProcessingStatusChannel& status = ProcessingStatus;
  // A request left from before would stop this run at once. It is put aside here and joined with
  // this run's own at the end, so that it is not lost to the caller.
  const bool wasCancelled = status.CancelRequested;
  status.CancelRequested = false;
  status.Memo1.Clear();
  status.Memo1.Add("FD-calculation running");
  status.StatusMemoLine = 1;
  status.ProgressBar1.SetMin(0);
  status.ProgressBar1.SetMax(100);
  status.ProgressBar1.SetPosition(0);
  status.Show();
  // The window waits for the program; only the status window's Cancel acts.
  form_->setEnabled(false);
  bool cancelled = false;
  while (process.state() != QProcess::NotRunning) {
    // Waits at most 50 ms, so that window events, and with them Cancel, are handled about twenty
    // times a second even while the program prints nothing.
    process.waitForReadyRead(50);
    // Only whole lines are taken; the beginning of a line stays in the buffer until its end has
    // arrived.
    while (process.canReadLine()) {
      const std::string line = process.readLine().trimmed().toStdString();
      int step = 0, steps = 0;
      if (ParseStepLine(line, step, steps)) {
        status.ProgressBar1.SetMax(steps);
        status.ProgressBar1.SetPosition(step);
        status.WriteCounterLine(line);
      }
    }
    // Needed for the status window to repaint and for its Cancel button to set the flag tested
    // next.
    QApplication::processEvents();
    if (status.CancelRequested && !cancelled) {
      cancelled = true;
      // The program ends on SIGTERM with its scratch files removed and the
      // earlier output kept.
      process.terminate();
      // The program has ten seconds to end by itself before it is killed.
      if (!process.waitForFinished(10000)) process.kill();
    }
  }
  process.waitForFinished(1000);
  form_->setEnabled(true);
  status.Close();
  const std::string error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().toStdString();
  status.CancelRequested = wasCancelled || cancelled;
  // Comes before the test of the exit status: a program ended by the cancel may not exit normally
  // and would otherwise be reported as an error.
  if (cancelled) {
    AddLine("FD-calculation cancelled - no output written");
    return false;
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    platform::ShowWarning("error during executing FD-program " + ProgramMessageName(program) +
                          (error.empty() ? std::string() : ": " + error));
    return false;
  }
  return true;
}

// Runs the program once for each line of a shot file, with the line's geometry put into
// ModelParameters. The rasters are the same for all shots, so only the parameter and communication
// files are written anew.
void TModellingFDRun::RunShotFile(bool batch) {
  BackgroundProcess->setChecked(false);
  const std::string model = ModelName();
  std::string file;
  if (batch) {
    // A batch asks nothing: for a model "line1" it reads MODEL/fdshots.line1.
    file = Project("MODEL/fdshots." + model);
  } else {
    if (!ChooseFDShotFile(form_, "ModellingFDShotDialog", DialogFile)) return;
    file = DialogFile;
  }
  std::vector<TFdShotLine> lines;
  if (!ReadFdShotFile(file, lines)) {
    platform::ShowError("error during assing shotfile " + file);
    return;
  }
  Memo1->show();
  if (!batch) Memo1->clear();
  ExitMemo1->show();
  for (const char* l : {"", "FD-program is automatically started", "for the following shot-geometry: ",
                        "SourceXPos,SourceZPos,RecxStart,RecXEnd,RecZStart,RecZEnd,ModelOutputName"})
    AddLine(l);
  for (const TFdShotLine& l : lines) AddLine(l.Text);
  // A request left from earlier work would keep the loop below from starting.
  ProcessingStatus.CancelRequested = false;
  if (!batch && !platform::AskYesNo("start the FD-calculations?")) {
    ExitMemo1Click();
    return;
  }
  // The file is read again: it may have been edited while the question stood.
  if (!ReadFdShotFile(file, lines)) {
    platform::ShowError("error during assing shotfile " + file);
    return;
  }
  const std::int32_t code = ModelParameters.OutputType;
  for (std::size_t i = 0; i < lines.size() && !ProcessingStatus.CancelRequested; ++i) {
    // The line's values go into the shared record, and the type becomes 3 so that the program sees
    // a single shot. The parameter file must follow both changes.
    ApplyFdShotLine(lines[i], ModelParameters);
    ModelParameters.OutputType = 3;
    if (!WriteParameterFile()) break;
    // A line whose name reduces to nothing gets a name of the model.
    const std::string out = lines[i].OutputName.empty() ? FdSeriesRunName(model, static_cast<std::int32_t>(i + 1))
                                                        : lines[i].OutputName;
    ReportAndStartFDProgram(out, true, i + 1 == lines.size(), batch);
  }
  // The flag has done its work of ending the loop and must not stop later processing; the type
  // goes back to the one chosen in the panel.
  ProcessingStatus.CancelRequested = false;
  ModelParameters.OutputType = code;
}

// Does the planned runs one after another and, if all succeeded, joins their profiles into one. At
// the end the panel is taken over again, because the runs have changed the geometry in the record.
void TModellingFDRun::RunSeries(bool batch) {
  BackgroundProcess->setChecked(false);
  TFDParameterRecord& rec = ModelParameters;
  // Planned once before the loop, as the runs overwrite fields of the record it is made from.
  const TFdSeries series = PlanFdSeries(rec);
  Memo1->show();
  if (!batch) Memo1->clear();
  ExitMemo1->show();
  for (const char* l : {"", "FD-program is automatically started", "for the following shot-geometry: "}) AddLine(l);
  AddLine(FdSeriesReportLine(series));
  ProcessingStatus.CancelRequested = false;
  if (!batch && !platform::AskYesNo("start the FD-calculations?")) {
    ExitMemo1Click();
    return;
  }
  const std::string model = ModelName();
  const std::int32_t code = rec.OutputType;
  TModellingEditor* e = ModellingEditor(form_);
  std::int32_t done = 0;
  for (std::int32_t k = 1; k <= series.Runs && !ProcessingStatus.CancelRequested; ++k) {
    float across = 0;
    ApplyFdSeriesRun(series, k, rec, across);
    platform::SetEditText(series.Vertical ? e->RecXEndEdit : e->RecZEndEdit, platform::FormatGeneral(across, 7));
    rec.OutputType = 3;
    if (!WriteParameterFile()) break;
    if (ReportAndStartFDProgram(FdSeriesRunName(model, k), true, k == series.Runs, batch)) ++done;
    // Back to the series' own type before the next run is set up; the assignment after the loop
    // covers the early break.
    rec.OutputType = code;
  }
  // Has to be worked out before the flag is cleared. With 10 runs planned and the seventh failing,
  // done is 6 and nothing is combined.
  const bool complete = done == series.Runs && !ProcessingStatus.CancelRequested;
  ProcessingStatus.CancelRequested = false;
  rec.OutputType = code;
  StepGlobals.StepFilterValue1 = 1;
  // Only a whole series is combined; the single runs stay otherwise.
  if (complete && series.Runs > 0) CombineSeries(series);
  form_->TakeOverPanelValues();
  rec.OutputType = e->OutputType->currentIndex() + 2;
}

// Joins the runs of a series, separately for each output component. Run 1 is the primary file
// whose header is read, and the others are the secondary files: with three runs, runs 2 and 3 are
// added to run 1. The combining step takes its input from globals, so the step settings, the
// secondary list and the output name are saved here and put back at the end.
void TModellingFDRun::CombineSeries(const TFdSeries& series) {
  const std::string model = ModelName();
  const TStepGlobals steps = StepGlobals;
  const std::vector<std::string> secondary = SecondaryFileList;
  const std::string output = TraceIo.OutputDataFileName;
  const auto run = [&](std::int32_t k, const std::string& c) {
    return Project("ROHDATA/" + FdSeriesRunName(model, k) + c + ".DAT");
  };
  for (const std::string& c : FdOutputComponents(ModelParameters)) {
    TKeptHeaderGlobals keep;
    Header.DataFileNames[1] = run(1, c);
    // The reader reports a failure only through this flag, so an old one must be cleared first. A
    // component whose first run cannot be read is passed over and its files stay.
    Header.HeaderReadFailed = false;
    ReadHeaderOfDataFile(1);
    if (Header.HeaderReadFailed) continue;
    SaveHeaderState();
    SecondaryFileList.clear();
    for (std::int32_t k = 2; k <= series.Runs; ++k) SecondaryFileList.push_back(run(k, c));
    TraceIo.OutputDataFileName = Project("ROHDATA/" + model + c + ".DAT");
    Header.OutputParameterFileName = ParameterFileNameOf(TraceIo.OutputDataFileName);
    StepGlobals.StepOption1 = StepGlobals.StepOption2 = 1;
    StepGlobals.StepFilterValue1 = StepGlobals.StepFilterValue2 = 1;
    bool cancel = false;
    TTwoDStepArgs args = CurrentStepArgs(cancel);
    CombineFilesForCmp(args);
    if (cancel || !platform::FileExists(TraceIo.OutputDataFileName)) continue;
    SetFdSeriesProfileHeader(series);
    // The single runs are deleted only after the combined data file exists and its parameter file
    // has been written; at each earlier exit they are kept.
    if (!WriteStepParameterFile()) continue;
    for (std::int32_t k = 1; k <= series.Runs; ++k) {
      platform::DeleteFile(run(k, c));
      platform::DeleteFile(ParameterFileNameOf(run(k, c)));
    }
  }
  StepGlobals = steps;
  SecondaryFileList = secondary;
  TraceIo.OutputDataFileName = output;
}

// Sets up the import dialog for the simulator's text output and opens it. The settings are globals
// and must be made before the dialog runs; they stay set even when there is no import window to
// open.
void TModellingFDRun::convertFDtoKorvex1Click() {
  StartupState.ConversionSequence.clear();
  StartupState.ImportCaller = 2;
  if (ModelParameters.OutputType != 0)
    platform::ShowError("import format for single line (ASCII-SYNTH) not supported until now-please use DOS-version");
  else
    Settings.ImportFormatName = "FD-total wavefield";
  Header.DataFormatCode = 1;
  Header.FileNameSpecification = "original name";
  ImportSettings.MultiFileCount = 1;
  // The import reads the simulator's text files from ASCII and writes the
  // profiles into the project's ROHDATA.
  Settings.ImportDirectory = Project("ASCII");
  // Wave codes from 10 on count time in ms, those below in ns.
  Header.TimeDimension = EnsureModelData().WaveCode >= 10 ? "ms" : "ns";
  if (!Windows.DataImport) return;
  TShellForm* dialog = Windows.DataImport;
  platform::Dialogs::RunModal("DataImport", [dialog] { return dialog->exec(); });
}
