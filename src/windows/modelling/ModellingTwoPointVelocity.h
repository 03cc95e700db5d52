// The two-point velocity of the modelling window: while the speed button
// "v-line" (`Line2PointsAdaptation`, twin of the menu item "&velocity
// adaptation") is down, a line dragged on the travel-time image shows its
// velocity in the read-out and, when released, beside the line. The
// computation is modelling/TwoPointVelocity.
#pragma once
#include "modelling/TwoPointVelocity.h"

#include <QObject>

#include <string>

class QAction;
class QToolButton;
class TModellingForm;

class TModellingTwoPointVelocity : public QObject {
  Q_OBJECT
public:
  // The button and the menu item are the form's; this connects them.
  explicit TModellingTwoPointVelocity(TModellingForm* form);

  // The menu item toggles the button (fromMenu); either way the item's
  // check then follows the button.
  void velocityadaptation1Click(bool fromMenu);
  void Line2PointsAdaptationClick();

  TTwoPointLine Line;
  TTwoPointReading Reading;
  // The velocity written beside the last released line.
  std::string VelocityText;

private:
  TModellingForm* form_;
};
