/*
 * Turns mouse presses, moves and releases on the travel-time picture into edits of the working
 * pick set, and carries out the layer commands, scrolling and zoom ranges. A press takes an undo
 * copy, converts the pixel position to distance and time and stores the start in the shared
 * gesture record; moves read that record to draw rubber shapes or shift picks, and the release
 * closes the gesture. Zoom mode takes precedence over the selected tool. Pick indices count from
 * 1, with 0 standing for no pick.
 */
#include "refraction/TravelTimeEditing.h"

#include "base/NumberText.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "refraction/TravelTimeCombine.h"
#include "refraction/TravelTimePlotting.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>

namespace {

TTravelTimeAnalysisState& A() { return TravelTimeAnalysis; }
TTravelTimeGesture& G() { return TravelTimeAnalysis.Gesture; }

void Replot() {
  if (A().Replot) A().Replot();
}

bool Scaled() { return A().Plot.DistancePerPixel != 0 && A().Plot.TimePerPixel != 0; }

// An index outside the usable picks is ignored, so callers need not check it. Clearing writes code
// 0, which marks a pick as unassigned whatever layer it had.
void SetCode(std::int32_t index, bool set) {
  if (index < 1 || index > UsablePickCount(WorkingSet(), WorkingCount())) return;
  PickAt(WorkingSet(), index).Code = set ? A().LayerNumber : 0;
}

void FreeWholeShot(std::int32_t shot) {
  const std::int32_t n = UsablePickCount(WorkingSet(), WorkingCount());
  for (std::int32_t i = 1; i <= n; ++i)
    if (PickAt(WorkingSet(), i).ShotNo == shot) PickAt(WorkingSet(), i).Code = 0;
}

// The index must be a valid 1-based one, since it isn't checked here. The records are first cut to
// the usable count, so that vector length and working count agree again after the erase; index 3
// removes element 2 of the vector.
void DeletePicks(std::int32_t index, bool wholeShot) {
  auto& v = WorkingSet().LineGraphValues;
  std::int32_t& count = WorkingCount();
  count = UsablePickCount(WorkingSet(), count);
  v.resize(static_cast<std::size_t>(count));
  if (wholeShot) {
    const std::int32_t shot = v[static_cast<std::size_t>(index - 1)].ShotNo;
    v.erase(std::remove_if(v.begin(), v.end(), [shot](const TPickRecord& p) { return p.ShotNo == shot; }), v.end());
  } else {
    v.erase(v.begin() + (index - 1));
  }
  count = static_cast<std::int32_t>(v.size());
}

// In this mode drawing the same shape a second time restores the pixels beneath it, which is how
// the rubber shapes are erased. The clear brush leaves the rectangle's interior untouched.
void NotXorPen(TCanvas& c) {
  c.Pen.Mode = TPenMode::NotXor;
  c.Pen.Width = 2;
  c.Pen.Color = clBlack;
  c.Brush.Style = TBrushStyle::Clear;
}

void RubberRectangle(TCanvas& c, int x1, int y1, int x2, int y2) {
  NotXorPen(c);
  c.Rectangle(x1, y1, x2, y2);
  c.Pen = TPen{};
}

void RubberLine(TCanvas& c, int x1, int y1, int x2, int y2) {
  NotXorPen(c);
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
  c.Pen = TPen{};
}

void Repaint(TImage& image) {
  if (image.OnRepaint) image.OnRepaint();
}

void RestoreFromWork(TImage& image, TBitmap& work) {
  if (work.Width() != image.Width() || work.Height() != image.Height()) return;
  image.Canvas().CopyRect(TRect{0, 0, image.Width(), image.Height()}, work.Canvas(),
                          TRect{0, 0, image.Width(), image.Height()});
}

// The nearest eligible pick of the last assigned shot (KeepLastShot on for
// the call).
void NearestOfLastShot(float distance, float time, bool draw, std::int32_t& index, TCanvas* canvas) {
  // A reference into the shared options: the search reads KeepLastShot from there, not from an
  // argument, so the user's setting has to be put back afterwards.
  bool& keep = A().Options.KeepLastShot;
  const bool saved = keep;
  keep = true;
  FindNearestTravelTime(distance, time, draw, false, true, index, WorkingSet(), WorkingCount(), canvas);
  keep = saved;
}

// The bar's range grows with the zoom factor. With a ScrollSize of 10, a full range of 100 and 25
// shown, max is 40 and step 75 / 40 = 1.875; a start 37.5 past the full start gives position 20. A
// max of 0 gives step and position 0 instead of a division by zero.
void SetScroll(float full, float shown, float start, float fullStart, std::int32_t& max, float& step,
               std::int32_t& position) {
  const float c = shown > 0 ? full / shown : 1;
  max = static_cast<std::int32_t>(platform::Round32(static_cast<long double>(Settings.ScrollSize) * c));
  step = max > 0 ? (full - shown) / static_cast<float>(max) : 0;
  position = step != 0 ? platform::Round32((start - fullStart) / step) : 0;
}

void FinishZoom(int x, int y) {
  auto& g = G();
  auto& p = A().Plot;
  if (x == g.DragStartX || y == g.DragStartY) return;
  const int left = std::min(x, g.DragStartX), right = std::max(x, g.DragStartX);
  const int top = std::min(y, g.DragStartY), bottom = std::max(y, g.DragStartY);
  const float x1 = TravelTimeDistanceAt(left), x2 = TravelTimeDistanceAt(right);
  const float t1 = TravelTimeTimeAt(top), t2 = TravelTimeTimeAt(bottom);
  p.XMin = x1;
  p.XMax = x2;
  // Ordered again after the conversion, so TMin stays the smaller one whichever way the time axis
  // runs.
  p.TMin = std::min(t1, t2);
  p.TMax = std::max(t1, t2);
  SetScroll(p.FullXMax - p.FullXMin, p.XMax - p.XMin, p.XMin, p.FullXMin, p.HorScrollMax, p.HorScrollStep,
            p.HorScrollPosition);
  SetScroll(p.FullTMax - p.FullTMin, p.TMax - p.TMin, p.TMin, p.FullTMin, p.VerScrollMax, p.VerScrollStep,
            p.VerScrollPosition);
  Replot();
}

} // namespace

void FindNearestTravelTime(float distance, float time, bool draw, bool ignoreFilters, bool tieRule,
                           std::int32_t& index, TotalLineGraphRecord& set, std::int32_t count, TCanvas* canvas) {
  const auto& a = A();
  const auto& o = a.Options;
  index = 0;
  count = UsablePickCount(set, count);
  if (!Scaled()) return;
  double best = 1e20;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    // Negative when the receiver lies beyond the shot: shot x 10 and receiver x 25 give -15, a
    // forward pick. A side of 0 passes both direction filters.
    const double side = (p.ShotX - p.RecX) + (p.ShotY - p.RecY);
    if (!ignoreFilters) {
      if (side < 0 && !o.ForwardTimes) continue;
      if (side > 0 && !o.ReverseTimes) continue;
      // While assigning, picks held by another layer are out of reach; free ones and those of the
      // current layer stay eligible.
      if (o.KeepAssignedPicks && o.SetRemoveItem == 0 && p.Code != 0 && p.Code != a.LayerNumber) continue;
      if (o.KeepLastShot && p.ShotNo != a.Gesture.LastAssignedShot) continue;
    }
    // The highlighted shot restricts the search even when the other filters are ignored.
    if (o.HighlightedShot > 0 && p.ShotNo != o.HighlightedShot) continue;
    // Dividing by the units per pixel makes distance and time comparable. With 0.5 per pixel in
    // distance and 1 in time, a pick 2 away in distance and 3 in time is 4 and 3 pixels off, so d
    // is 5.
    const double dx = (ReceiverDistance(p) - distance) / a.Plot.DistancePerPixel;
    const double dt = (ShownTime(p) - time) / a.Plot.TimePerPixel;
    const double d = std::sqrt(dx * dx + dt * dt);
    // On an exact tie the tie rule prefers a pick not yet of the current
    // layer, so that clicks on coincident picks reach the free one.
    if (d < best || (tieRule && d == best && std::abs(p.Code) != a.LayerNumber)) {
      best = d;
      index = i;
    }
  }
  if (draw && index > 0 && canvas) {
    const TPickRecord& p = PickAt(set, index);
    canvas->Brush.Style = TBrushStyle::Clear;
    canvas->TextOut(TravelTimePixelX(ReceiverDistance(p)) - canvas->TextWidth("O") / 2,
                    TravelTimePixelY(ShownTime(p)) - canvas->TextHeight("O") / 2, "O");
  }
}

void TravelTimeMouseDown(int x, int y, TImage& image, TBitmap&) {
  auto& a = A();
  auto& g = G();
  const auto& o = a.Options;
  TakeTravelTimeUndoCopy();
  float time = 0, distance = 0;
  ShowTravelTimeMousePosition(x, y, time, distance);
  g.MouseDistance = distance;
  g.MouseTime = time;
  if (o.ZoomMode || o.Tool == TTravelTimeTool::VelocityLine) {
    g.DragStartX = g.DragLastX = x;
    g.DragStartY = g.DragLastY = y;
    g.DragStartDistance = distance;
    g.DragStartTime = time;
    g.MouseDragging = true;
    return;
  }
  if (o.Tool == TTravelTimeTool::Assign) {
    std::int32_t index = 0;
    FindNearestTravelTime(distance, time, false, false, true, index, WorkingSet(), WorkingCount());
    if (index > 0) {
      // The last two hits form the pair that InterpolateAssignedTravelTimes fills, and the shot
      // number confines the following drag to this shot.
      ++g.AssignClickCount;
      g.PreviousAssignedIndex = g.LastAssignedIndex;
      g.LastAssignedIndex = index;
      g.LastAssignedShot = PickAt(WorkingSet(), index).ShotNo;
      if (o.SetRemoveItem == 0) {
        SetCode(index, true);
      } else {
        SetCode(index, false);
        if (o.RemoveCompleteShot) FreeWholeShot(g.LastAssignedShot);
      }
      Replot();
    }
    g.MouseDragging = true;
    // Every second hit fills the gap between the last two: hits on picks 12 and 17 assign 12 to
    // 17. The filling resets the click count, so the next hit starts a new pair.
    if (o.AutoInterpolation && g.AssignClickCount > 0 && g.AssignClickCount % 2 == 0 &&
        (o.HighlightedShot > 0 || o.KeepAssignedPicks))
      InterpolateAssignedTravelTimes();
    return;
  }
  if (o.Tool == TTravelTimeTool::Change) {
    std::int32_t index = 0;
    FindNearestTravelTime(distance, time, false, true, true, index, WorkingSet(), WorkingCount());
    if (index == 0) return;
    if (o.SetRemoveItem == 0) {
      // The first click marks one end of the range, the second marks the other and starts the
      // drag. The ends are swapped if needed, because the move loop runs upwards.
      if (!g.MoveRangeChosen) {
        g.MoveFirstIndex = index;
        g.MoveRangeChosen = true;
      } else {
        g.MoveLastIndex = index;
        g.MouseDragging = true;
        g.MoveLastTime = time;
        if (g.MoveFirstIndex > g.MoveLastIndex) std::swap(g.MoveFirstIndex, g.MoveLastIndex);
      }
    } else {
      DeletePicks(index, o.RemoveCompleteShot);
    }
    Replot();
    return;
  }
  if (o.Tool == TTravelTimeTool::Combine && o.ManualCombine) StartCombineBranchMove(distance, time);
  (void)image;
}

void TravelTimeMouseMove(int x, int y, TImage& image, TBitmap& work) {
  auto& a = A();
  auto& g = G();
  const auto& o = a.Options;
  ++g.MouseMoveCount;
  float time = 0, distance = 0;
  ShowTravelTimeMousePosition(x, y, time, distance);
  g.MouseDistance = distance;
  g.MouseTime = time;
  const std::int32_t delay = std::max(1, Settings.PlotDelay);
  if (g.MouseDragging && o.ZoomMode) {
    // The first call erases the rectangle of the previous move, the second draws the new one; this
    // depends on DragLastX and DragLastY being updated only at the end.
    RubberRectangle(image.Canvas(), g.DragStartX, g.DragStartY, g.DragLastX, g.DragLastY);
    RubberRectangle(image.Canvas(), g.DragStartX, g.DragStartY, x, y);
    Repaint(image);
  } else if (g.MouseDragging && o.Tool == TTravelTimeTool::VelocityLine) {
    RubberLine(image.Canvas(), g.DragStartX, g.DragStartY, g.DragLastX, g.DragLastY);
    RubberLine(image.Canvas(), g.DragStartX, g.DragStartY, x, y);
    Repaint(image);
    float t = time;
    const float rv = a.Plot.ReductionVelocity;
    // Reduced times are turned back before the slope is computed. For a drag of 200 in distance at
    // reduction velocity 2 the shift is 100, so a line from time 20 to 50 counts as 20 to 150.
    if (PlotSettings.UseReductionVelocity && rv != 0) {
      const float shift = std::fabs(g.DragStartDistance - distance) / std::fabs(rv);
      t = t > g.DragStartTime ? t + shift : t - shift;
    }
    ComputeDistanceAndSlope(g.AdaptationDistance, g.AdaptationVelocity, g.DragStartDistance, g.DragStartTime,
                            distance, t);
    std::string text;
    FormatFloatShort(text, g.AdaptationVelocity);
    a.Readouts[2] = "v: " + text;
  } else if (g.MouseDragging && o.Tool == TTravelTimeTool::Change && g.MoveRangeChosen) {
    const std::int32_t n = UsablePickCount(WorkingSet(), WorkingCount());
    // Each event adds just the step since the last one: a press at time 10 and moves to 12 and 15
    // add 2 and 3. MoveLastTime therefore has to follow every event, also those without a replot.
    for (std::int32_t i = std::max(1, g.MoveFirstIndex); i <= std::min(n, g.MoveLastIndex); ++i)
      PickAt(WorkingSet(), i).Time += time - g.MoveLastTime;
    g.MoveLastTime = time;
    if (g.MouseMoveCount % delay == 0) Replot();
  } else if (g.CombineMoveActive) {
    MoveCombineBranch(time, g.MouseMoveCount % delay == 0);
  } else if (g.MouseDragging && o.Tool == TTravelTimeTool::Assign) {
    RestoreFromWork(image, work);
    std::int32_t index = 0;
    NearestOfLastShot(distance, time, true, index, &image.Canvas());
    Repaint(image);
  }
  g.DragLastX = x;
  g.DragLastY = y;
}

void TravelTimeMouseUp(int x, int y, TImage& image, TBitmap&) {
  auto& a = A();
  auto& g = G();
  auto& o = a.Options;
  float time = 0, distance = 0;
  ShowTravelTimeMousePosition(x, y, time, distance);
  if (o.ZoomMode) {
    if (g.MouseDragging) RubberRectangle(image.Canvas(), g.DragStartX, g.DragStartY, g.DragLastX, g.DragLastY);
    const bool dragged = g.MouseDragging;
    g.MouseDragging = false;
    o.ZoomMode = false;
    if (dragged) FinishZoom(x, y);
    Repaint(image);
    return;
  }
  if (o.Tool == TTravelTimeTool::VelocityLine && g.MouseDragging) {
    TCanvas& c = image.Canvas();
    RubberLine(c, g.DragStartX, g.DragStartY, g.DragLastX, g.DragLastY);
    RubberLine(c, g.DragStartX, g.DragStartY, x, y);
    g.MouseDragging = false;
    g.DragLastX = g.DragLastY = 0;
    std::string text;
    FormatFloatShort(text, g.AdaptationVelocity);
    a.VelocityLineText = text;
    c.Brush.Style = TBrushStyle::Clear;
    c.TextOut((x + g.DragStartX) / 2, (y + g.DragStartY) / 2, text);
    c.Brush.Style = TBrushStyle::Solid;
    Repaint(image);
    return;
  }
  if (o.Tool == TTravelTimeTool::Assign && g.MouseDragging) {
    std::int32_t index = 0;
    NearestOfLastShot(distance, time, false, index, nullptr);
    // Releasing on another pick of the shot makes it the second end and fills the gap. Releasing
    // on the pick just pressed changes nothing more.
    if (index > 0 && index != g.LastAssignedIndex) {
      g.PreviousAssignedIndex = g.LastAssignedIndex;
      g.LastAssignedIndex = index;
      g.LastAssignedShot = PickAt(WorkingSet(), index).ShotNo;
      SetCode(index, o.SetRemoveItem == 0);
      InterpolateAssignedTravelTimes();
    }
    g.MouseDragging = false;
    return;
  }
  // The release after the first range click does not get here, since only the second click sets
  // MouseDragging; that keeps the chosen first end alive.
  if (o.Tool == TTravelTimeTool::Change && g.MouseDragging) {
    g.MoveRangeChosen = g.MouseDragging = false;
    g.MoveFirstIndex = g.MoveLastIndex = 0;
    Replot();
    return;
  }
  if (g.CombineMoveActive) {
    g.CombineMoveActive = g.MouseDragging = false;
    Replot();
    return;
  }
  g.MouseDragging = false;
}

// Fills by index between the last two hits, in either order, without looking at shot numbers.
// Assigning layer 1 with KeepAssignedPicks turns codes 0, 2, 0, 0 into 1, 2, 1, 1.
void InterpolateAssignedTravelTimes() {
  auto& g = G();
  g.AssignClickCount = 0;
  const std::int32_t n = UsablePickCount(WorkingSet(), WorkingCount());
  if (g.PreviousAssignedIndex >= 1 && g.LastAssignedIndex >= 1) {
    const std::int32_t from = std::min(g.PreviousAssignedIndex, g.LastAssignedIndex);
    const std::int32_t to = std::min(n, std::max(g.PreviousAssignedIndex, g.LastAssignedIndex));
    for (std::int32_t i = from; i <= to; ++i) {
      if (A().Options.KeepAssignedPicks && PickAt(WorkingSet(), i).Code != 0) continue;
      SetCode(i, A().Options.SetRemoveItem == 0);
    }
  }
  Replot();
}

void AssignAllUnassignedTravelTimes() {
  TakeTravelTimeUndoCopy();
  const std::int32_t n = UsablePickCount(WorkingSet(), WorkingCount());
  for (std::int32_t i = 1; i <= n; ++i)
    if (PickAt(WorkingSet(), i).Code == 0) PickAt(WorkingSet(), i).Code = A().LayerNumber;
  Replot();
}

void ChangeAssignedLayerNumber(std::int32_t newLayer) {
  TakeTravelTimeUndoCopy();
  const std::int32_t n = UsablePickCount(WorkingSet(), WorkingCount());
  for (std::int32_t i = 1; i <= n; ++i)
    if (PickAt(WorkingSet(), i).Code == A().LayerNumber) PickAt(WorkingSet(), i).Code = newLayer;
  Replot();
}

// Yes frees every pick only with ResetAllAssigned; otherwise just those of the current layer. The
// undo copy is taken after the answer, so No keeps the previous one.
void ResetAssignedTravelTimes() {
  if (platform::MessageDlg("do you want to reset all assigned picks?", platform::TMsgDlgType::Information,
                           platform::mbYesNo) == platform::mrYes) {
    TakeTravelTimeUndoCopy();
    const std::int32_t n = UsablePickCount(WorkingSet(), WorkingCount());
    for (std::int32_t i = 1; i <= n; ++i)
      if (A().Options.ResetAllAssigned || PickAt(WorkingSet(), i).Code == A().LayerNumber)
        PickAt(WorkingSet(), i).Code = 0;
  }
  Replot();
}

// The inverse of SetScroll: with step 1.875, position 20 starts the view 37.5 past the full start.
// The width is read before XMin changes, so scrolling keeps the zoom.
void ScrollTravelTimesHorizontally(std::int32_t position) {
  auto& p = A().Plot;
  const float width = p.XMax - p.XMin;
  p.XMin = static_cast<float>(position) * p.HorScrollStep + p.FullXMin;
  p.XMax = p.XMin + width;
  Replot();
}

void ScrollTravelTimesVertically(std::int32_t position) {
  auto& p = A().Plot;
  const float height = p.TMax - p.TMin;
  p.TMin = static_cast<float>(position) * p.VerScrollStep + p.FullTMin;
  p.TMax = p.TMin + height;
  Replot();
}

// Nothing is replotted here, so that is left to the caller. The steps keep their old values, which
// has no effect at position 0.
void ResetTravelTimeZoom() {
  auto& p = A().Plot;
  p.XMin = p.FullXMin;
  p.XMax = p.FullXMax;
  p.TMin = p.FullTMin;
  p.TMax = p.FullTMax;
  p.HorScrollMax = p.VerScrollMax = p.HorScrollPosition = p.VerScrollPosition = 0;
}
