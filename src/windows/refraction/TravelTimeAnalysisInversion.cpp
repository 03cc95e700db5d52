// The travel-time window's hand-over to the modelling window: layer 1 (the
// direct waves) becomes the first layer of a new model; any other layer
// opens the modelling window for the ray-based inversion there.
#include "windows/refraction/TravelTimeAnalysisForm.h"

#include "base/NumberText.h"
#include "datafile/UnitFactors.h"
#include "model/StartupGlobals.h"
#include "modelling/ModelRecord.h"
#include "platform/Dialogs.h"
#include "platform/QtValues.h"
#include "refraction/TravelTimeFirstLayer.h"
#include "refraction/TravelTimeSets.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/shell/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace {

// Returns the widget or action it was given, so that making it, naming it and storing it in a
// member fit in one expression.
template <typename T> T* Named(T* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The modelling window made when missing and shown with the start mode.
void OpenModellingWindow(std::int32_t startMode) {
  // Set before the window is made or shown, so that code run by either step already finds the new
  // start mode.
  StartupState.ModellingCaller = startMode;
  if (!Windows.ModellingForm) Windows.ModellingForm = new TModellingForm(Windows.KorvexWin);
  TModellingForm* form = Windows.ModellingForm;
  if (Windows.KorvexWin && Windows.KorvexWin->ButtonModelling) Windows.KorvexWin->ButtonModelling->setChecked(true);
  // In Qt, show() on a window that is already visible sends no new show event, so FormShow is
  // called directly in that case.
  if (form->isVisible())
    form->FormShow();
  else
    form->show();
  form->raise();
}

} // namespace

// InterpretationMenu and CombinePanelLayer1, with its layout, must exist before this runs. The
// tool button goes into the given row and the options for layer 1 into the panel. Menu entry and
// button share one handler.
void TTravelTimeAnalysisForm::BuildInversionControls(QBoxLayout* row) {
  wavefrontinversion1 = Named(InterpretationMenu->addAction("&wavefront inversion"), "wavefrontinversion1");
  SpeedWavefrontInversion = Named(new QToolButton(this), "SpeedWavefrontInversion");
  SpeedWavefrontInversion->setText("wavefront-inversion");
  SpeedWavefrontInversion->setToolTip(
      "enteres the modelling module in order to perform a wavefront inversion of the actual combined "
      "traveltimecurve");
  row->addWidget(SpeedWavefrontInversion);

  QLayout* panel = CombinePanelLayer1->layout();
  TopographyBox = Named(new QCheckBox("topography", CombinePanelLayer1), "TopographyBox");
  AltitudeBox = Named(new QCheckBox("altitude", CombinePanelLayer1), "AltitudeBox");
  AltitudeReferenceEdit = Named(new QLineEdit("0", CombinePanelLayer1), "AltitudeReferenceEdit");
  AltitudeReferenceEdit->setToolTip(
      "enter the reference level for the altitude = depth 0, should be set to the max. topographic altitude");
  MeanTopographyBox = Named(new QCheckBox("average topography", CombinePanelLayer1), "MeanTopographyBox");
  MeanTopographyValue = Named(new QSpinBox(CombinePanelLayer1), "MeanTopographyValue");
  MeanTopographyValue->setRange(0, 65000);
  SmoothInversion = Named(new QCheckBox("smooth inversion", CombinePanelLayer1), "SmoothInversion");
  OneVelocityPerShot = Named(new QCheckBox("1 velocity/shot", CombinePanelLayer1), "OneVelocityPerShot");
  // The element type is spelled out because the list mixes check boxes, a line edit and a spin
  // box, from which no common type could be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{TopographyBox, AltitudeBox, AltitudeReferenceEdit,
                                                     MeanTopographyBox, MeanTopographyValue, SmoothInversion,
                                                     OneVelocityPerShot})
    panel->addWidget(w);
  // Called once by hand so that the dependent boxes start out disabled, matching the unticked
  // topography box. The clicked signal answers to the user only; code that calls setChecked on
  // TopographyBox has to call this method too.
  TopographyBoxClick();

  connect(wavefrontinversion1, &QAction::triggered, this, [this] { SpeedWavefrontInversionClick(); });
  connect(SpeedWavefrontInversion, &QToolButton::clicked, this, [this] { SpeedWavefrontInversionClick(); });
  connect(TopographyBox, &QCheckBox::clicked, this, [this] { TopographyBoxClick(); });
}

void TTravelTimeAnalysisForm::TopographyBoxClick() {
  AltitudeBox->setEnabled(TopographyBox->isChecked());
  MeanTopographyBox->setEnabled(TopographyBox->isChecked());
}

// Layer 1 is turned into a model here and shown with start mode 2; other layers only open the
// modelling window with mode 1. The order matters: everything that can end the hand-over early
// comes before the model is touched.
void TTravelTimeAnalysisForm::SpeedWavefrontInversionClick() {
  ReadCombineEdits();
  const TotalLineGraphRecord& set = WorkingSet();
  const std::int32_t count = UsablePickCount(set, WorkingCount());
  // Picks count from 1 and each is compared with the first, so a set of none or one is never read
  // here. A difference of 0.001 warns, one of 0.000001 does not. The break leaves the loop alone:
  // one warning appears however many picks differ, and the hand-over goes on.
  for (std::int32_t i = 2; i <= count; ++i)
    if (std::fabs(PickAt(set, i).RecY - PickAt(set, 1).RecY) >= 1e-5) {
      platform::ShowWarning(
          "rec y-coordinates must be identical - please use option project on x-coord. (under Edit)");
      break;
    }
  // Of the three results only q is used further down, by BuildFirstLayerModel.
  float factor = 1, q = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, q, unit, true);
  if (TravelTimeAnalysis.LayerNumber != 1) {
    OpenModellingWindow(1);
    return;
  }
  TFirstLayerOptions o;
  o.Topography = TopographyBox->isChecked();
  o.Altitude = AltitudeBox->isChecked();
  o.MeanTopography = MeanTopographyBox->isChecked();
  o.MeanTopographyWidth = MeanTopographyValue->value();
  o.SmoothInversion = SmoothInversion->isChecked();
  // A reference level that is not a number ends the hand-over here, with neither the model nor its
  // undo history changed.
  try {
    TextToSingle(platform::QStringToAnsi(AltitudeReferenceEdit->text()), o.AltitudeReference);
  } catch (const EConvertError& e) {
    platform::ShowError(e.what());
    return;
  }
  TModelRecord& model = EnsureModelData();
  // Has to come before BuildFirstLayerModel, or the undo entry would hold the new model instead of
  // the old one.
  PushModelUndo(model, true);
  const std::int32_t shots = TravelTimeAnalysis.LastPlottedShotNumber;
  std::int32_t step = FirstLayerShotStep(shots, OneVelocityPerShot->isChecked());
  // A step above 1 means the shots do not all fit as layer points. Yes ticks the box and works the
  // step out again for one velocity per shot; No keeps the wider step.
  if (step > 1 && !OneVelocityPerShot->isChecked() &&
      platform::MessageDlg("total number of shots exceeds max. number of layerpoints - do you want to activate "
                           "the option 1 velocity/shot?",
                           platform::TMsgDlgType::Information, platform::mbYesNo) == platform::mrYes) {
    OneVelocityPerShot->setChecked(true);
    step = FirstLayerShotStep(shots, true);
  }
  // Read only now, since the answer to the question above may have ticked the box.
  o.OneVelocityPerShot = OneVelocityPerShot->isChecked();
  BuildFirstLayerModel(model, o, q, step);
  // Made here, ahead of OpenModellingWindow, because its wave type and altitude reference are
  // filled in before it is shown.
  if (!Windows.ModellingForm) Windows.ModellingForm = new TModellingForm(Windows.KorvexWin);
  TModellingForm* form = Windows.ModellingForm;
  {
    // Keeps the box's change signals from running handlers while its text is only being matched to
    // the model's WaveCode. The block ends with this scope.
    const QSignalBlocker block(form->WaveTypeBox);
    form->WaveTypeBox->setCurrentText(model.WaveCode == 0 ? "electromagnetic" : "seismic(elastic)");
  }
  form->AltitudeReferenceEdit->setText(AltitudeReferenceEdit->text());
  OpenModellingWindow(2);
}
