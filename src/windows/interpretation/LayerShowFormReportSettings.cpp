// The report settings buttons of the layer-show dialog: the report options
// written to and read back from the program's report settings file.
#include "windows/interpretation/LayerShowForm.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The button is checkable, so a click leaves it pressed until its handler releases it with
// setChecked(false). That call emits no clicked signal and so does not start the handler again.
QToolButton* SettingsButton(QWidget* parent, QGridLayout* grid, int column, const char* name,
                            const char* caption, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setCheckable(true);
  grid->addWidget(b, 16, column);
  return b;
}

} // namespace

void TLayerShowForm::BuildReportSettingsButtons(QGridLayout* grid) {
  SaveLayerShowReportSettings = SettingsButton(ReportGroupBox, grid, 0, "SaveLayerShowReportSettings", "save",
                                               "save the report settings");
  GetLayerShowReportSettings = SettingsButton(ReportGroupBox, grid, 1, "GetLayerShowReportSettings", "get",
                                              "get the saved report settings");
  connect(SaveLayerShowReportSettings, &QToolButton::clicked, this,
          [this] { SaveLayerShowReportSettingsClick(); });
  connect(GetLayerShowReportSettings, &QToolButton::clicked, this,
          [this] { GetLayerShowReportSettingsClick(); });
}

namespace {

// Ties a line of the settings file to a box through a pointer to member, so one constant table
// serves both saving and reading. The place in the file comes from the enum value, so the order of
// the table is free; a box without an entry is neither saved nor restored.
struct TCheckPlace {
  TReportSettingsCheck line;
  QCheckBox* TLayerShowForm::*box;
};

// The boxes of this dialog by their line of the settings file.
constexpr TCheckPlace kCheckPlaces[] = {
    {kReportThickness, &TLayerShowForm::ReportThickness},
    {kReportAmplitudes, &TLayerShowForm::ReportAmplitudes},
    {kReportVelocity, &TLayerShowForm::ReportVelocity},
    {kReportTravelTimes, &TLayerShowForm::ReportTravelTimes},
    {kReportCoreData, &TLayerShowForm::ReportCoreData},
    {kReportMarkerComments, &TLayerShowForm::ReportMarkerComments},
    {kReverseChainage, &TLayerShowForm::ReverseChainage},
    {kReportConstructionData, &TLayerShowForm::ReportConstructionData},
    {kSummaryConstructionData, &TLayerShowForm::SummaryConstructionData},
    {kDepthThicknessInMM, &TLayerShowForm::DepthThicknessInMM},
    {kCheckForAmplitudes, &TLayerShowForm::CheckForAmplitudes},
    {kXYZCoordinates, &TLayerShowForm::XYZCoordinates},
    {kSummaryConstructionRezero, &TLayerShowForm::SummaryConstructionRezero},
    {kSummaryConstructionCheckForSingleValues, &TLayerShowForm::SummaryConstructionCheckForSingleValues},
    {kReportStatisticSummary, &TLayerShowForm::ReportStatisticSummary},
    {kReportComments, &TLayerShowForm::ReportComments},
    {kSummaryConstructionCalculateThicknesses, &TLayerShowForm::SummaryConstructionCalculateThicknesses},
    {kQualityControl, &TLayerShowForm::QualityControl},
    {kReportLayerCodes, &TLayerShowForm::ReportLayerCodes},
};

} // namespace

// Stores the plain check marks, including those of hidden or disabled boxes. Whether a box may
// affect a report is decided later, in CollectReportOptions.
void TLayerShowForm::SaveLayerShowReportSettingsClick() {
  TLayerShowReportSettings s;
  for (const TCheckPlace& p : kCheckPlaces)
    s.Checks[static_cast<std::size_t>(p.line)] = (this->*p.box)->isChecked();
  s.Digits = ReportDigitsEdit->value();
  s.Decimals = ReportDecimalsEdit->value();
  s.AmplitudeOutput = AmplitudeOutput->currentIndex();
  s.Separator = std::max(0, SeparatorGroupBox->checkedId());
  s.SummaryAverage = std::max(0, SummaryAverageBox->checkedId());
  const std::string file = LayerShowReportSettingsFile();
  // The leading :: is needed: inside the class the bare name means the button.
  if (!::SaveLayerShowReportSettings(file, s)) platform::ShowError("error during opening outputfile " + file);
  SaveLayerShowReportSettings->setChecked(false);
}

// Reads into a local object first, so a missing or foreign file leaves the dialog as it was.
void TLayerShowForm::GetLayerShowReportSettingsClick() {
  // Released before anything else because the method can return early.
  GetLayerShowReportSettings->setChecked(false);
  const std::string file = LayerShowReportSettingsFile();
  TLayerShowReportSettings s;
  if (!ReadLayerShowReportSettings(file, s)) {
    // No settings saved yet is no fault; a file that is not ours is.
    if (platform::FileExists(file)) platform::ShowErrorOk("wrong fileformat " + file);
    return;
  }
  // setChecked emits no clicked signal, so the boxes' handlers do not run here; they are called at
  // the end, once everything is set. If the file has both the summary and the marker comments on
  // and the summary is offered, that call clears the marker comments again.
  for (const TCheckPlace& p : kCheckPlaces)
    (this->*p.box)->setChecked(s.Checks[static_cast<std::size_t>(p.line)]);
  // The spin boxes clamp to their ranges: 50 digits would become 40.
  ReportDigitsEdit->setValue(s.Digits);
  ReportDecimalsEdit->setValue(s.Decimals);
  // An index outside the list keeps the present choice, as setCurrentIndex could otherwise leave
  // the combo without one.
  if (s.AmplitudeOutput >= 0 && s.AmplitudeOutput < AmplitudeOutput->count())
    AmplitudeOutput->setCurrentIndex(s.AmplitudeOutput);
  // button() gives null for an unknown id, such as 3, and the present separator then stays.
  if (QAbstractButton* b = SeparatorGroupBox->button(s.Separator)) b->setChecked(true);
  if (QAbstractButton* b = SummaryAverageBox->button(s.SummaryAverage)) {
    b->setChecked(true);
    // Set by hand because checking the button from code emits no idClicked; the report would go on
    // using the earlier choice.
    summaryAverage_ = s.SummaryAverage;
  }
  // The boxes that depend on the summary follow it, the memo the comments.
  SummaryConstructionDataClick();
  // With the comments offered, this reloads the memo from the project's comment file and replaces
  // text typed there.
  ReportCommentsClick();
  // The restored separator may change the extension of the report name.
  FileNameEditChange();
}
