#include "windows/modelling/ModellingTwoPointVelocity.h"

#include "windows/modelling/ModellingForm.h"

#include <QAction>
#include <QToolButton>

TModellingTwoPointVelocity::TModellingTwoPointVelocity(TModellingForm* form) : QObject(form), form_(form) {
  setObjectName("TwoPointVelocity");
  connect(form->velocityadaptation1, &QAction::triggered, this, [this] { velocityadaptation1Click(true); });
  connect(form->Line2PointsAdaptation, &QToolButton::clicked, this, [this] { Line2PointsAdaptationClick(); });
}

void TModellingTwoPointVelocity::velocityadaptation1Click(bool fromMenu) {
  if (fromMenu) form_->Line2PointsAdaptation->toggle();
  form_->velocityadaptation1->setChecked(form_->Line2PointsAdaptation->isChecked());
}

void TModellingTwoPointVelocity::Line2PointsAdaptationClick() {
  form_->velocityadaptation1->setChecked(form_->Line2PointsAdaptation->isChecked());
}
