// The corrections an amplitude calibration applies to the picked
// amplitudes before they are compared with the reference: the report's
// amplitudes and the velocity file's calibrated layers take the same ones.
#include "windows/interpretation/LayerShowForm.h"

#include "interpretation/LayerShowReport.h"
#include "interpretation/LayerShowVelocities.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

void TLayerShowForm::BuildCorrectGroup() {
  CorrectGroupBox = new QGroupBox("correction for amplitude calibration", this);
  CorrectGroupBox->setObjectName("CorrectGroupBox");
  auto* v = new QVBoxLayout(CorrectGroupBox);
  const auto box = [this, v](const char* name, const char* caption) {
    auto* b = new QCheckBox(caption, CorrectGroupBox);
    b->setObjectName(name);
    v->addWidget(b);
    return b;
  };
  CorrectGainCurve = box("CorrectGainCurve", "correct gain curve");
  CorrectTransmissionLoss = box("CorrectTransmissionLoss", "correct transmission loss");
  CorrectSpreading = box("CorrectSpreading", "correct geom.spreading");
  // The velocity controls follow the boxes as the dip boxes' do; the start
  // takes them once more as the layout offers them.
  for (QCheckBox* b : {CorrectGainCurve, CorrectTransmissionLoss, CorrectSpreading})
    connect(b, &QCheckBox::toggled, this, [this] { TakeCorrections(LayerVelocityControls); });
  // Shown by the tasks that correct amplitudes only.
  CorrectGroupBox->setVisible(false);
}

void TLayerShowForm::TakeCorrections(TLayerShowReportOptions& o) const {
  // A group the layout hides corrects nothing the user cannot see.
  o.CorrectGainCurve = Offered(CorrectGainCurve);
  o.CorrectTransmissionLoss = Offered(CorrectTransmissionLoss);
  o.CorrectSpreading = Offered(CorrectSpreading);
}

void TLayerShowForm::TakeCorrections(TLayerVelocityControls& c) const {
  c.CorrectGainCurve = Offered(CorrectGainCurve);
  c.CorrectTransmissionLoss = Offered(CorrectTransmissionLoss);
  c.CorrectSpreading = Offered(CorrectSpreading);
}
