// The two-point velocity of the modelling window: while the speed button
// "v-line" (`Line2PointsAdaptation`, twin of the menu item "&velocity
// adaptation") is down, a line dragged on the travel-time image (`Image2`)
// shows its velocity in the read-out's line "v: " and, when released,
// beside the line. The computation is modelling/TwoPointVelocity.
#pragma once
#include "modelling/TwoPointVelocity.h"

#include <QObject>

#include <string>

class TModellingForm;

class TModellingTwoPointVelocity : public QObject {
  Q_OBJECT
public:
  // The button, the menu item and the travel-time image are the form's;
  // this connects them (the image's read-out stays as it is).
  explicit TModellingTwoPointVelocity(TModellingForm* form);

  // The menu item toggles the button (fromMenu); either way the item's
  // check then follows the button.
  void velocityadaptation1Click(bool fromMenu);
  void Line2PointsAdaptationClick();
  void Image2MouseDown(int x, int y);
  void Image2MouseMove(int x, int y);
  void Image2MouseUp(int x, int y);

  TTwoPointLine Line;
  TTwoPointReading Reading;
  // The velocity written beside the last released line.
  std::string VelocityText;

private:
  void PointAt(int x, int y, float& position, float& time) const;
  TModellingForm* form_;
};
