/*
 * Measures a velocity from a line dragged over the travel-time image. Pressing the mouse stores
 * the start in Line, each move during the drag replaces the drawn line and renews Reading, and the
 * release leaves the final line with its velocity in the picture. The lines are drawn into the
 * bitmap of Image2 itself, so erasing one depends on repeating exactly the pixels kept in Line.
 * The image view must exist before the object is built, as its mouse handlers are set in the
 * constructor.
 */
#include "windows/modelling/ModellingTwoPointVelocity.h"

#include "base/NumberText.h"
#include "model/PlotSettings.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelRecord.h"
#include "platform/QtValues.h"
#include "traveltimes/TravelTimeDisplay.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingTravelTimeImage.h"

#include <QAction>
#include <QListWidget>
#include <QToolButton>

namespace {

// A line that a second drawing erases: black, 2 pixels, not-xor.
void RubberLine(TCanvas& c, int x1, int y1, int x2, int y2) {
  // With a black pen, not-xor inverts the pixels below: white turns black, and a second pass over
  // the same pixels turns it white again. Pen and brush stay changed on the canvas; the release of
  // the mouse resets them.
  c.Pen = TPen{clBlack, 2, TPenStyle::Solid, TPenMode::NotXor};
  c.Brush.Style = TBrushStyle::Clear;
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

} // namespace

TModellingTwoPointVelocity::TModellingTwoPointVelocity(TModellingForm* form) : QObject(form), form_(form) {
  setObjectName("TwoPointVelocity");
  connect(form->velocityadaptation1, &QAction::triggered, this, [this] { velocityadaptation1Click(true); });
  connect(form->Line2PointsAdaptation, &QToolButton::clicked, this, [this] { Line2PointsAdaptationClick(); });
  TImageMouseView* view = form->TravelTimes->Image2View;
  view->OnMouseDown = [this](int x, int y) { Image2MouseDown(x, y); };
  // The capture copies the present handler before the assignment replaces it, so the coordinate
  // read-out keeps running, ahead of the line. Press and release handlers are replaced outright.
  view->OnMouseMove = [this, readout = view->OnMouseMove](int x, int y) {
    if (readout) readout(x, y);
    Image2MouseMove(x, y);
  };
  view->OnMouseUp = [this](int x, int y) { Image2MouseUp(x, y); };
}

void TModellingTwoPointVelocity::velocityadaptation1Click(bool fromMenu) {
  // toggle() does not emit clicked, so the button's own handler stays silent and the item is set
  // below. Taking the check from the button keeps the two in step even if the item has already
  // flipped itself.
  if (fromMenu) form_->Line2PointsAdaptation->toggle();
  form_->velocityadaptation1->setChecked(form_->Line2PointsAdaptation->isChecked());
}

void TModellingTwoPointVelocity::Line2PointsAdaptationClick() {
  form_->velocityadaptation1->setChecked(form_->Line2PointsAdaptation->isChecked());
}

// The x scale and the margins are those of the model image above; only the time scale belongs to
// the travel-time image.
void TModellingTwoPointVelocity::PointAt(int x, int y, float& position, float& time) const {
  TTravelTimeImageScale s;
  s.MarginLeft = ModelImage.AxisMarginLeft, s.MarginTop = ModelImage.AxisMarginTop;
  s.XStart = ModelImage.ZoomXMin, s.XPerPixel = ModelImage.XPerPixel;
  s.TimeStart = TravelTimeImage.TimeViewStart, s.TimePerPixel = TravelTimeImage.TimeViewPerPixel;
  TravelTimeImagePoint(s, x, y, position, time);
}

void TModellingTwoPointVelocity::Image2MouseDown(int x, int y) {
  // The button is asked only here. Move and release go by Line.Dragging, so a line under way can
  // be finished after the button was switched off.
  if (!form_->Line2PointsAdaptation->isChecked()) return;
  float position = 0, time = 0;
  PointAt(x, y, position, time);
  BeginTwoPointLine(Line, position, time, x, y);
}

void TModellingTwoPointVelocity::Image2MouseMove(int x, int y) {
  if (Line.Dragging) {
    TCanvas& c = form_->TravelTimes->Image2.Canvas();
    // The first drawing erases the line of the previous move, the second shows the new one.
    RubberLine(c, Line.StartPixelX, Line.StartPixelY, Line.LastPixelX, Line.LastPixelY);
    RubberLine(c, Line.StartPixelX, Line.StartPixelY, x, y);
    float position = 0, time = 0;
    PointAt(x, y, position, time);
    TTwoPointTimeAxis axis;
    axis.Reduced = PlotSettings.UseReductionVelocity;
    axis.ReductionVelocity = TravelTimeImage.ModelReductionVelocity;
    axis.VelocityFactor = TravelTimeVelocityFactor(EnsureModelData().WaveCode);
    ReadTwoPointLine(Line, position, time, axis, Reading);
    std::string text;
    FormatFloatShort(text, Reading.Velocity);
    QListWidget* readout = form_->ShowCoordinates;
    while (readout->count() < 4) readout->addItem("");
    // The velocity stands in the fourth row. The list is filled up to it first because item(3) is
    // null in a shorter list.
    readout->item(3)->setText(platform::AnsiToQString("v: " + text));
    form_->TravelTimes->Image2View->update();
  }
  Line.LastPixelX = x, Line.LastPixelY = y;
}

void TModellingTwoPointVelocity::Image2MouseUp(int x, int y) {
  if (!Line.Dragging) return;
  TCanvas& c = form_->TravelTimes->Image2.Canvas();
  RubberLine(c, Line.StartPixelX, Line.StartPixelY, Line.LastPixelX, Line.LastPixelY);
  // The final line is drawn once after the old one was erased, so it stays visible even when both
  // end at the same pixel.
  RubberLine(c, Line.StartPixelX, Line.StartPixelY, x, y);
  // Without the default pen, later drawing on this canvas would go on inverting.
  c.Pen = TPen{};
  Line.Dragging = false;
  Line.LastPixelX = Line.LastPixelY = 0;
  FormatFloatShort(VelocityText, Reading.Velocity);
  c.Brush.Style = TBrushStyle::Clear;
  // Halfway along the line: from 100 to 161 the text starts at 130, and from 100 to 39 at 70, as
  // the division cuts towards zero.
  c.TextOut((x - Line.StartPixelX) / 2 + Line.StartPixelX, (y - Line.StartPixelY) / 2 + Line.StartPixelY,
            VelocityText);
  c.Brush.Style = TBrushStyle::Solid;
  form_->TravelTimes->Image2View->update();
}
