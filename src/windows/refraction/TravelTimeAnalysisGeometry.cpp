// The travel-time window's commands that rebuild the working set shot by
// shot (zero times, CMP sort, single-shot pick files) and its geometry
// corrections (x-z topography, projection on x, lateral offset, time shift,
// source-receiver exchange).
#include "windows/refraction/TravelTimeAnalysisForm.h"

#include "base/NumberText.h"
#include "graphics/WindowRoutines.h"
#include "interpretation/PickOperations.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/QtValues.h"
#include "refraction/TravelTimeGeometry.h"
#include "refraction/TravelTimeSets.h"
#include "refraction/TravelTimeShotFiles.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/shell/InputQueryForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <type_traits>

namespace {

// Creates the menu items, rows and boxes for reshaping the travel-time picks, and carries out the
// commands behind them. A command first reads its inputs, reporting a bad number before any pick
// is touched, then passes WorkingSet() and WorkingCount() to the refraction routines that do the
// calculation. The seismic-line and elevation choices reach the commands through
// TravelTimeAnalysis.Options, which the controls keep up to date. The topography and projection
// boxes are opened by checkable menu items, and their start and cancel buttons close them by
// triggering the same item again.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The parent widget owns the button and the layout only places it, so callers just store the
// pointer and connect it later.
QPushButton* Button(QWidget* parent, QBoxLayout* row, const char* name, const char* caption) {
  auto* b = Named(new QPushButton(caption, parent), name);
  row->addWidget(b);
  return b;
}

QLineEdit* Edit(QWidget* parent, QBoxLayout* row, const char* name, const char* text) {
  auto* e = Named(new QLineEdit(text, parent), name);
  row->addWidget(e);
  return e;
}

// The number of an edit box; false with the conversion message shown.
template <typename T> bool ReadNumber(QLineEdit* edit, T& value) {
  try {
    // The branch is chosen at compile time from the caller's variable: a double goes through
    // TextToDouble, any other type through TextToSingle. Both report bad text by throwing
    // EConvertError.
    if constexpr (std::is_same_v<T, double>)
      TextToDouble(platform::QStringToAnsi(edit->text()), value);
    else
      TextToSingle(platform::QStringToAnsi(edit->text()), value);
    return true;
  } catch (const EConvertError& e) {
    // The message is shown here, so a caller that gets false only has to stop and must not report
    // again.
    platform::ShowError(e.what());
    return false;
  }
}

// Takes the search settings from the options and not from the controls, so it relies on the mirror
// lambda in BuildGeometryControls having copied them.
TShotFileSearch ShotSearch() {
  const auto& o = TravelTimeAnalysis.Options;
  return {o.SeismicRaw, o.SeismicFileFilter};
}

} // namespace

// EditMenu and ViewMenu must exist before this runs, because the items are added to them at once.
// The layout receives one row of permanent controls and below it a row with the two boxes that
// start hidden.
void TTravelTimeAnalysisForm::BuildGeometryControls(QVBoxLayout* layout) {
  const auto item = [](QMenu* menu, const char* name, const char* caption, bool checkable = false) {
    QAction* a = Named(menu->addAction(caption), name);
    // Qt flips a checkable item before it emits triggered, so the handlers of these items read
    // isChecked() as the new state.
    a->setCheckable(checkable);
    return a;
  };
  EditMenu->addSeparator();
  InsertZero1 = item(EditMenu, "InsertZero1", "Insert shot &Zerotraveltime");
  CMPsort1 = item(EditMenu, "CMPsort1", "&CMP sort");
  generatesingleshottraveltimes1 =
      item(EditMenu, "generatesingleshottraveltimes1", "&generate single shot(CMP)-traveltimes");
  EditMenu->addSeparator();
  applytopography1 = item(EditMenu, "applytopography1", "apply x-z &topography", true);
  projectonx1 = item(EditMenu, "projectonx1", "project on x-coord.", true);
  correctlateraloffset1 = item(EditMenu, "correctlateraloffset1", "correct lateral &offset");
  exchangesourcereceiver1 = item(EditMenu, "exchangesourcereceiver1", "exchange source receiver");
  PickShowXYProjection = item(ViewMenu, "PickShowXYProjection", "showxyprojection", true);

  auto* row = new QHBoxLayout;
  ShiftShotTopography = Named(new QCheckBox("shift shot elev.", this), "ShiftShotTopography");
  row->addWidget(ShiftShotTopography);
  ShiftShotTopographyEdit = Edit(this, row, "ShiftShotTopographyEdit", "0");
  ShowSeismicData = Named(new QCheckBox("seismic line", this), "ShowSeismicData");
  row->addWidget(ShowSeismicData);
  SeisFilepath = Named(new QComboBox(this), "SeisFilepath");
  SeisFilepath->addItems({"raw", "proc"});
  row->addWidget(SeisFilepath);
  SeisFileFilter = Edit(this, row, "SeisFileFilter", "*.??t");
  MovePanel = Named(new QGroupBox(this), "MovePanel");
  auto* mr = new QHBoxLayout(MovePanel);
  mr->addWidget(new QLabel("move size", MovePanel));
  MoveEdit = Edit(MovePanel, mr, "MoveEdit", "0");
  mr->addWidget(new QLabel("start shot", MovePanel));
  MoveStartShot = Named(new QSpinBox(MovePanel), "MoveStartShot");
  mr->addWidget(MoveStartShot);
  mr->addWidget(new QLabel("end shot", MovePanel));
  MoveEndShot = Named(new QSpinBox(MovePanel), "MoveEndShot");
  mr->addWidget(MoveEndShot);
  // A spin box is limited to 0 to 99 by default and would clamp larger shot numbers; 150 would
  // become 99. The full int range lets any shot number through.
  for (QSpinBox* b : {MoveStartShot, MoveEndShot}) b->setRange(INT_MIN, INT_MAX);
  MoveShots = Button(MovePanel, mr, "MoveShots", "move all traveltimes");
  row->addWidget(MovePanel);
  // Called in the middle of the row so that the wavefront-inversion controls stand between the
  // move panel and the closing stretch.
  BuildInversionControls(row);
  row->addStretch();
  layout->addLayout(row);

  auto* boxes = new QHBoxLayout;
  ApplyXZTopographyGroupBox = Named(new QGroupBox(this), "ApplyXZTopographyGroupBox");
  auto* xr = new QHBoxLayout(ApplyXZTopographyGroupBox);
  ApplyXZ_ConvertAltitudesToDepths = Named(new QCheckBox("convert altitudes to depths", ApplyXZTopographyGroupBox),
                                           "ApplyXZ_ConvertAltitudesToDepths");
  xr->addWidget(ApplyXZ_ConvertAltitudesToDepths);
  ApplyXZ_Reflevel_label = Named(new QLabel("reference level", ApplyXZTopographyGroupBox), "ApplyXZ_Reflevel_label");
  xr->addWidget(ApplyXZ_Reflevel_label);
  ApplyXZ_Reflevel_Edit = Edit(ApplyXZTopographyGroupBox, xr, "ApplyXZ_Reflevel_Edit", "0");
  ApplyXZ_Reflevel_Edit->setToolTip("enter the reference level for the altitude axis");
  ApplyXZ_Start = Button(ApplyXZTopographyGroupBox, xr, "ApplyXZ_Start", "start");
  ApplyXZ_Cancel = Button(ApplyXZTopographyGroupBox, xr, "ApplyXZ_Cancel", "cancel");
  boxes->addWidget(ApplyXZTopographyGroupBox);
  // Hidden explicitly, to match the unchecked menu item; otherwise the box would appear together
  // with the window.
  ApplyXZTopographyGroupBox->hide();
  // The clicked signal comes only from the user, so the handler is called once by hand to grey out
  // the reference level while the check box is still off.
  ApplyXZ_ConvertAltitudesToDepthsClick();

  ProjectOnXGroupBox = Named(new QGroupBox("project on x-axis", this), "ProjectOnXGroupBox");
  auto* pr = new QHBoxLayout(ProjectOnXGroupBox);
  auto* origin = Named(new QGroupBox("starting point", ProjectOnXGroupBox), "ProjectOnXOriginalBox");
  auto* ol = new QVBoxLayout(origin);
  ProjectOnXOriginal = new QButtonGroup(origin);
  // The ids run from 0 to 4 in the order of the captions and are later cast to TProjectionOrigin.
  // "origin min. y-coord." gets id 2, for example, so reordering the captions would select another
  // origin unless the enumeration changes with them.
  int id = 0;
  for (const char* caption : {"first receiver", "origin min. x-coord.", "origin min. y-coord.",
                              "origin max. x-coord.", "origin max. y-coord."}) {
    auto* b = Named(new QRadioButton(caption, origin), ("ProjectOnXOriginal" + std::to_string(id)).c_str());
    ProjectOnXOriginal->addButton(b, id++);
    ol->addWidget(b);
  }
  // Gives the group a checked button from the start, so checkedId() does not return -1.
  ProjectOnXOriginal->button(0)->setChecked(true);
  pr->addWidget(origin);
  pr->addWidget(new QLabel("enter start distance", ProjectOnXGroupBox));
  ProjectOnXStartDistanceEdit = Edit(ProjectOnXGroupBox, pr, "ProjectOnXStartDistanceEdit", "0");
  ProjectOnXCreateDSTFile = Named(new QCheckBox("create dst file", ProjectOnXGroupBox), "ProjectOnXCreateDSTFile");
  pr->addWidget(ProjectOnXCreateDSTFile);
  ProjectOnXCreateDSTFileName = Edit(ProjectOnXGroupBox, pr, "ProjectOnXCreateDSTFileName", "");
  ProjectOnXReloadPicksWithoutSorting =
      Named(new QCheckBox("reload picks without sorting", ProjectOnXGroupBox), "ProjectOnXReloadPicksWithoutSorting");
  pr->addWidget(ProjectOnXReloadPicksWithoutSorting);
  projectonx_start = Button(ProjectOnXGroupBox, pr, "projectonx_start", "start");
  projectonx_cancel = Button(ProjectOnXGroupBox, pr, "projectonx_cancel", "cancel");
  boxes->addWidget(ProjectOnXGroupBox);
  ProjectOnXGroupBox->hide();
  layout->addLayout(boxes);

  connect(InsertZero1, &QAction::triggered, this, [this] { InsertZero1Click(); });
  connect(CMPsort1, &QAction::triggered, this, [this] { CMPsort1Click(); });
  connect(generatesingleshottraveltimes1, &QAction::triggered, this, [this] { generatesingleshottraveltimes1Click(); });
  connect(applytopography1, &QAction::triggered, this, [this] { applytopography1Click(); });
  connect(ApplyXZ_ConvertAltitudesToDepths, &QCheckBox::clicked, this,
          [this] { ApplyXZ_ConvertAltitudesToDepthsClick(); });
  connect(ApplyXZ_Start, &QPushButton::clicked, this, [this] { ApplyXZ_StartClick(); });
  // Cancel triggers the menu item instead of hiding the box itself. That unchecks the item and
  // runs its handler, so the check mark and the box cannot drift apart.
  connect(ApplyXZ_Cancel, &QPushButton::clicked, this, [this] { applytopography1->trigger(); });
  connect(projectonx1, &QAction::triggered, this, [this] { projectonx1Click(); });
  connect(projectonx_start, &QPushButton::clicked, this, [this] { projectonx_startClick(); });
  connect(projectonx_cancel, &QPushButton::clicked, this, [this] { projectonx1->trigger(); });
  connect(correctlateraloffset1, &QAction::triggered, this, [this] { correctlateraloffset1Click(); });
  connect(exchangesourcereceiver1, &QAction::triggered, this, [this] { exchangesourcereceiver1Click(); });
  connect(MoveShots, &QPushButton::clicked, this, [this] { MoveShotsClick(); });
  connect(PickShowXYProjection, &QAction::triggered, this, [this] { PickShowXYProjectionClick(); });
  // The choices that the commands read.
  const auto mirror = [this] {
    // Each change copies all four choices, so one lambda serves every control. Any path entry
    // other than "raw" counts as processed data.
    auto& o = TravelTimeAnalysis.Options;
    o.ShiftShotElevation = ShiftShotTopography->isChecked();
    o.ShowSeismicData = ShowSeismicData->isChecked();
    o.SeismicRaw = SeisFilepath->currentText() == "raw";
    o.SeismicFileFilter = platform::QStringToAnsi(SeisFileFilter->text());
  };
  // The signals fire only on a change, so without this first call the options would not match the
  // controls until the user touched one of them.
  mirror();
  connect(ShiftShotTopography, &QCheckBox::toggled, this, mirror);
  connect(ShowSeismicData, &QCheckBox::toggled, this, mirror);
  connect(SeisFilepath, &QComboBox::currentTextChanged, this, mirror);
  connect(SeisFileFilter, &QLineEdit::textChanged, this, mirror);
}

void TTravelTimeAnalysisForm::PickShowXYProjectionClick() {
  if (!PickShowXYProjection->isChecked()) {
    // Unchecking the item only closes the map, if one is open; the picks copied for it stay in
    // ActualPicks.
    if (Windows.IntChoiceForm) Windows.IntChoiceForm->close();
    return;
  }
  // A map shown in another mode is closed first; its close must not
  // uncheck the item.
  if (Windows.IntChoiceForm) Windows.IntChoiceForm->OnPickProjectionClosed = nullptr;
  auto& actual = PickSets.ActualPicks;
  // The shared ActualPicks set is emptied and refilled with a copy of the working picks, so
  // whatever it held before is lost. Picks are counted from 1, and with no usable picks the loop
  // does not run and the set stays empty.
  ClearPickSet(actual, PickSets.ActualPickCount);
  actual.LineGraphHeader = WorkingSet().LineGraphHeader;
  const std::int32_t n = UsablePickCount(WorkingSet(), WorkingCount());
  for (std::int32_t i = 1; i <= n; ++i) AppendPick(actual, PickSets.ActualPickCount, PickAt(WorkingSet(), i));
  // The map can outlive this window, which is freed when closed. The QPointer then turns null and
  // the callback does nothing instead of using a deleted form.
  const QPointer<TTravelTimeAnalysisForm> self(this);
  TIntChoiceForm::OpenPickProjection(6, [self] {
    if (self) self->PickShowXYProjection->setChecked(false);
  });
  // Sets the check mark again after the map has been opened. setChecked does not emit triggered,
  // so this handler is not entered a second time.
  PickShowXYProjection->setChecked(true);
}

void TTravelTimeAnalysisForm::InsertZero1Click() {
  float shift = 0;
  // The elevation box is read only when the shift is switched on; otherwise the shift stays 0 and
  // text in the box cannot block the command. A bad number returns before the undo copy, leaving
  // the earlier undo state in place.
  if (TravelTimeAnalysis.Options.ShiftShotElevation && !ReadNumber(ShiftShotTopographyEdit, shift)) return;
  TakeTravelTimeUndoCopy();
  InsertShotZeroTimes(WorkingSet(), WorkingCount(), shift);
  // The picks have changed, so the plot range is set anew from the working set.
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
}

void TTravelTimeAnalysisForm::CMPsort1Click() {
  std::string text;
  // Cancelling the query leaves both the picks and the undo copy as they were, and so does a bin
  // that is not a number.
  if (!InputQueryAnsi("CMP-sort", "enter CMP-bin", text)) return;
  float bin = 0;
  try {
    TextToSingle(text, bin);
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return;
  }
  TakeTravelTimeUndoCopy();
  SortTravelTimesToCmp(WorkingSet(), WorkingCount(), bin);
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
}

void TTravelTimeAnalysisForm::generatesingleshottraveltimes1Click() {
  // Uses the query form that is already registered, or makes one with this window as its parent.
  // Either way this method deletes it after the run.
  TInputQueryForm* form = InputQuery.InputQueryForm ? InputQuery.InputQueryForm.data() : new TInputQueryForm(this);
  form->PickFileNameScaling->setText("1");
  // Showing this group also arms the start flag: whether it is still unhidden after the modal run
  // tells if the files are to be written.
  form->GenerateSinglePickFiles->show();
  // Deleted once below; a query taken away with its owner during its run
  // leaves nothing to read.
  const QPointer<TInputQueryForm> alive(form);
  form->ShowModal();
  if (!alive) {
    InputQuery.InputQueryForm = nullptr;
    return;
  }
  float scaling = 0;
  bool scalingRead = true;
  try {
    TextToSingle(platform::QStringToAnsi(form->PickFileNameScaling->text()), scaling);
  } catch (const EConvertError& e) {
    // The failure is only noted here, because the form must still be deleted and its pointer
    // cleared before the method may return.
    scalingRead = false;
    platform::ShowError(e.what());
  }
  // isHidden() is true only when the group itself was hidden. isVisible() would not do, since it
  // is also false for a child of a form that has closed.
  const bool started = !form->GenerateSinglePickFiles->isHidden();
  // Only item 1 takes the names from the original data; any other index, including no selection,
  // means automatic naming.
  const auto naming = RadioItemIndex(form->PickFileNames) == 1 ? TShotFileNaming::FromOriginalData
                                                                 : TShotFileNaming::Automatic;
  const bool ignoreZero = form->PickFileIgnoreZeroTraveltimes->isChecked();
  // All choices have been copied into locals by now, as nothing of the form can be read after
  // this.
  delete form;
  InputQuery.InputQueryForm = nullptr;
  if (!started || !scalingRead) return;
  TakeTravelTimeUndoCopy();
  WriteSingleShotPickFiles(WorkingSet(), WorkingCount(), naming, ignoreZero, scaling,
                           platform::QStringToAnsi(FileNameEdit->text()), ShotSearch());
}

void TTravelTimeAnalysisForm::applytopography1Click() {
  ApplyXZTopographyGroupBox->setVisible(applytopography1->isChecked());
}

void TTravelTimeAnalysisForm::ApplyXZ_ConvertAltitudesToDepthsClick() {
  const bool on = ApplyXZ_ConvertAltitudesToDepths->isChecked();
  ApplyXZ_Reflevel_label->setEnabled(on);
  ApplyXZ_Reflevel_Edit->setEnabled(on);
}

void TTravelTimeAnalysisForm::ApplyXZ_StartClick() {
  float reference = 0;
  const bool convert = ApplyXZ_ConvertAltitudesToDepths->isChecked();
  // The line is checked first, and the reference level is read only when altitudes are to be
  // converted. Without conversion, unreadable text in that disabled box does no harm and the
  // reference stays 0.
  if (CheckXZTopographyLine() && (!convert || ReadNumber(ApplyXZ_Reflevel_Edit, reference))) {
    std::int32_t index = 1;
    const std::string folder = platform::JoinPath(Settings.ProjectDirectory, "ASCII") + "/";
    // DialogFiles[0] is read only after the dialog has returned true, as it is the dialog that
    // fills the list.
    if (RunOpenDialog("XZTopographyDialog", "ascii(*.*)|*.*", false, index,
                      "apply ASCII x-z topography on actual traveltime data", folder))
      ApplyXZTopography(DialogFiles[0], convert, reference);
  }
  // Reached on success, cancel and error alike. The item is checked while the box is open, so
  // triggering it unchecks it and hides the box.
  applytopography1->trigger();
}

void TTravelTimeAnalysisForm::projectonx1Click() {
  ProjectOnXGroupBox->setVisible(projectonx1->isChecked());
  // Suggests the current file name only when the field is empty, so a name typed earlier survives
  // closing and reopening the box.
  if (ProjectOnXCreateDSTFileName->text().isEmpty()) ProjectOnXCreateDSTFileName->setText(FileNameEdit->text());
}

void TTravelTimeAnalysisForm::projectonx_startClick() {
  double start = 0;
  if (ReadNumber(ProjectOnXStartDistanceEdit, start)) {
    // The undo copy comes before the optional reload, so that undo leads back to the picks as they
    // were before both steps.
    TakeTravelTimeUndoCopy();
    if (ProjectOnXReloadPicksWithoutSorting->isChecked() && !ReloadTravelTimeFilesUnsorted()) return;
    const std::string table =
        ProjectOnXCreateDSTFile->isChecked() ? platform::QStringToAnsi(ProjectOnXCreateDSTFileName->text()) : "";
    // With no button checked, checkedId() is -1 and is raised to 0, the first receiver. Id 3
    // stands for "origin max. x-coord.".
    const auto origin = static_cast<TProjectionOrigin>(std::max(0, ProjectOnXOriginal->checkedId()));
    // When a table is wanted but its name has no usable part, the whole projection is skipped and
    // not just the table. An empty table name is passed on only when no file was asked for.
    if (ProjectOnXCreateDSTFile->isChecked() && platform::SafeFileNameComponent(table).empty())
      platform::ShowError("please enter a file name");
    else
      ProjectTravelTimesOnX(WorkingSet(), WorkingCount(), origin, start, table);
    ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  }
  projectonx1->trigger();
}

void TTravelTimeAnalysisForm::correctlateraloffset1Click() {
  CorrectLateralOffset(WorkingSet(), WorkingCount());
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
}

void TTravelTimeAnalysisForm::MoveShotsClick() {
  float shift = 0;
  if (!ReadNumber(MoveEdit, shift)) return;
  // The shot limits are passed on as entered, without ordering them here; both boxes start at 0,
  // so the user has to set the range first.
  MoveShotTimes(WorkingSet(), WorkingCount(), shift, MoveStartShot->value(), MoveEndShot->value());
  ResetPlotButtonClick();
}

void TTravelTimeAnalysisForm::exchangesourcereceiver1Click() {
  // Only the usable picks are handed over, counted the same way as for the xy-projection.
  ExchangeSourceReceiver(UsablePickCount(WorkingSet(), WorkingCount()), WorkingSet());
}
