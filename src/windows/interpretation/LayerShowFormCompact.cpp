// The report options the compact layout offers: it writes plain reports of
// the loaded line, so the summary over comment stretches, the construction
// and comment options, the chainage and depth-unit switches, the amplitude
// normalisation (always unnormalised there), the amplitude corrections and
// the batch are kept out of reach. The full layout offers them again.
#include "windows/interpretation/LayerShowForm.h"

#include "model/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

void TLayerShowForm::ActivateCompactReportLayout() {
  const bool compact = Settings.CompactLayout;
  if (compact) {
    ReportComments->setChecked(false);
    AmplitudeOutput->setCurrentIndex(kUnnormalisedAmplitudes);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{
           SummaryConstructionData, ReportConstructionData, ReverseChainage, DepthThicknessInMM,
           ReportComments, SummaryConstructionRezero, SummaryConstructionCheckForSingleValues,
           ReportMarkerComments, AmplitudeOutput, BatchStart, BatchStartSeveralLines, CorrectGroupBox})
    w->setVisible(!compact);
  QualityControl->setVisible(false);
  // "summary over" and the boxes of the summary follow it as offered.
  SummaryConstructionDataClick();
}
