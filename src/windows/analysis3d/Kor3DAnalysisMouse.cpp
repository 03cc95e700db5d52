// The 3D window's mouse and keys: every press, move and release over the
// three image boxes is first turned into the cut coordinates under the
// cursor (analysis3d/Cursor3D) and the read-outs; then the zoom rectangle,
// the cut positions of the xyz view, the magnifiers, the large cross, the
// web-map marker and the hand-over to picking; the function keys and the
// velocity keys of the core adaptation.
#include "windows/analysis3d/Kor3DAnalysisForm.h"

#include "analysis3d/CutPicks.h"
#include "analysis3d/Interaction3D.h"
#include "analysis3d/Layout3D.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "volume3d/CutViewHelpers.h"
#include "datafile/RectRoutines.h"
#include "graphics/ImageCopy.h"
#include "graphics/PlotOptionsState.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "volume3d/Volume3DState.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/graphics/ShowImageForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Box and window numbers here start at 1 and are signed; the cast makes them array indexes. A
// negative number would turn into a huge index, so it has to be in range before it gets here.
std::size_t U(std::int32_t i) { return static_cast<std::size_t>(i); }

// Routes the mouse events of the image boxes and the keys of the window to
// the window's handlers.
class T3DWindowEventRouter : public QObject {
public:
  // The window is the QObject parent, so the router is deleted with it and window_ stays valid as
  // long as the router lives.
  T3DWindowEventRouter(TKor3DAnalysis* window) : QObject(window), window_(window) {}

  // Returning true ends the event here; false lets Qt deliver it to the watched widget as usual.
  // The branches run from keys to drags to mouse events, and anything else passes through.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && watched == window_) {
      auto* k = static_cast<QKeyEvent*>(event);
      // The key code is tried first, then the typed character. Function keys carry no text, so the
      // size test keeps them away from FormKeyPress when FormKeyDown did not take them.
      if (window_->FormKeyDown(k->key())) return true;
      const QString text = k->text();
      return text.size() == 1 && window_->FormKeyPress(text.at(0).unicode());
    }
    // Something dragged over a scroll box scrolls the window as a click does;
    // nothing can be dropped there.
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
      for (std::int32_t b = 1; b <= 3; ++b)
        if (watched == window_->ScrollBoxes[U(b)]->viewport()) {
          // QDragEnterEvent derives from QDragMoveEvent, so this one cast fits both event types.
          auto* drag = static_cast<QDragMoveEvent*>(event);
          if (type == QEvent::DragEnter) {
            // Qt sends move events to a widget only after it has accepted the enter event, so the
            // enter must be accepted although a drop is refused later.
            drag->acceptProposedAction();
          } else {
            window_->ScrollBox1Click();
            drag->ignore();
          }
          return true;
        }
      return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
      return false;
    // A click on a scroll box beside its image.
    for (std::int32_t b = 1; b <= 3; ++b)
      if (watched == window_->ScrollBoxes[U(b)]->viewport()) {
        // The release counts as the click, and with the left button only. The event is still
        // passed on, so the scroll box keeps its own mouse handling.
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
          window_->ScrollBox1Click();
        return false;
      }
    // 0 stands for "not one of the images"; the boxes themselves count from 1.
    std::int32_t box = 0;
    for (std::int32_t b = 1; b <= 3; ++b)
      if (watched == window_->ImageViews[U(b)]) box = b;
    if (box == 0) return false;
    auto* m = static_cast<QMouseEvent*>(event);
    const QPoint p = m->position().toPoint();
    // Press and release report the one button that changed. A move has no such button, so it
    // passes the set of buttons held down, which the drag tests in Image1MouseMove check bit by
    // bit.
    if (type == QEvent::MouseButtonPress) window_->Image1MouseDown(box, p.x(), p.y(), m->button());
    else if (type == QEvent::MouseMove) window_->Image1MouseMove(box, p.x(), p.y(), m->buttons());
    else window_->Image1MouseUp(box, p.x(), p.y(), m->button());
    return true;
  }

private:
  TKor3DAnalysis* window_;
};

// Joins the first n strings with line breaks between them and none at the end; n = 0 gives an
// empty text. The array must hold at least n strings.
QString Lines(const std::string* lines, int n) {
  QString out;
  for (int i = 0; i < n; ++i) out += (i ? "\n" : "") + QString::fromStdString(lines[i]);
  return out;
}

} // namespace

// Both the image views and the viewports behind them are watched, because a click beside an image
// arrives at the viewport. The viewports must accept drops, or Qt would send them no drag events
// at all. The window itself is watched for the keys.
void TKor3DAnalysis::InstallMouseHandlers() {
  auto* router = new T3DWindowEventRouter(this);
  for (std::int32_t b = 1; b <= 3; ++b) {
    ImageViews[U(b)]->installEventFilter(router);
    ScrollBoxes[U(b)]->viewport()->installEventFilter(router);
    ScrollBoxes[U(b)]->viewport()->setAcceptDrops(true);
  }
  installEventFilter(router);
}

// Keeps the scale of a cut just drawn, so that pixels can later be turned back into data units. A
// negative box marks a cut of the xyz view: -2 is box 2 with xyz set. In the window display the
// scale is filed under the current window instead, so box 2 with window 5 current writes entry 5.
void TKor3DAnalysis::NoteCutGeometry(std::int32_t box, const TRect& dataRect, double unitsPerPixelX,
                                     double unitsPerPixelY) {
  auto& g = Cursor3DGeometry;
  const bool xyz = box < 0;
  box = std::clamp(std::abs(box), 1, 3);
  const std::int32_t index =
      View3D.ThreeDDisplayMode1 && !xyz ? std::clamp(View3D.CurrentWindowIndex, 1, kMax3DWindows) : box;
  g.WindowUnitsPerPixelX[U(index)] = unitsPerPixelX;
  g.WindowUnitsPerPixelY[U(index)] = unitsPerPixelY;
  // The data edges are kept per box, so they are stored only when a cut has the box to itself. In
  // the window display several windows share one box and the entries stay untouched.
  if (!(View3D.ThreeDDisplayMode1 && !xyz)) {
    g.BoxDataLeft[U(box)] = dataRect.Left;
    g.BoxDataTop[U(box)] = dataRect.Top;
  }
}

// Turns a pixel into cut coordinates and refreshes the read-outs. The cube has its own path
// through its pixel map; the other views gather the state of the controls into one input and leave
// the calculation to the free function.
T3DCursorResult TKor3DAnalysis::CursorToCutCoordinates(std::int32_t& x, std::int32_t& y, bool nthColumn,
                                                       std::int32_t box) {
  if (View3D.ThreeDCubeMode) {
    // The cube: the point drawn under the cursor, from the cube's pixel map.
    T3DCursorResult out;
    std::int32_t i = 0, j = 0;
    // With no cube cell under the pixel the result keeps its defaults, and both Cursor3D and the
    // read-out keep their last values.
    if (!CubeCellUnderPixel(CubePickInputOfWindow(), x, y, i, j)) return out;
    // The cell holds x, y and z in entries 0 to 2 and the amplitudes in 3 and 4; entry 4 is the
    // one read for box 2.
    const double* cell = CubeDisplay.CubePixelCoordinates.Trace(i, j);
    const auto& s = Volume3DState;
    // With file format code 1 the depth is counted back from the start value: a start of 10 and a
    // cell value of 4 give 6.
    const double t = s.Volume3DFileFormat[1] == 1 ? s.Volume3DZStart[1] - cell[2] : cell[2];
    out.PixelXValue = cell[0], out.PixelYValue = cell[1];
    Cursor3D.Cursor3DX = cell[0], Cursor3D.Cursor3DY = cell[1], Cursor3D.Cursor3DTime = t;
    const std::string lines[4] = {"x: " + Format3DCursorValue(cell[0]), "y: " + Format3DCursorValue(cell[1]),
                                  "z: " + Format3DCursorValue(t),
                                  "A: " + Format3DCursorValue(cell[box == 2 ? 4 : 3])};
    ShowCoordinates->setPlainText(Lines(lines, 4));
    return out;
  }
  T3DCursorInput in;
  in.Box = box;
  in.NthColumn = nthColumn;
  in.XYZ = XYZActive();
  in.XYZGrouping = XYZCutsGrouping->checkedId();
  in.ShowAmplitudes = ShowAmplitudes->isChecked();
  in.TrackPosition = TrackBar2->value();
  in.XYZTracks = {XTrackEdit->value(), YTrackEdit->value(), ZTrackEdit->value()};
  in.XYZTrackMax = {XTrackEdit->maximum(), YTrackEdit->maximum(), ZTrackEdit->maximum()};
  in.Primary = &Volume3DState.Volume3D;
  in.Secondary = &Volume3DState.Volume3DWork;
  in.ChosenFiles = &ChosenLineFileNames;
  // The leading colons are needed because this method has the same name as the free function and
  // would hide it.
  const T3DCursorResult out = ::CursorToCutCoordinates(x, y, in);
  // When the calculation wrote no read-outs, the texts of the previous position stay on display.
  if (out.ReadoutsWritten) {
    ShowCoordinates->setPlainText(Lines(out.Coordinates.data(), 4));
    ShowCuts->setPlainText(Lines(out.Cuts.data(), 2));
  }
  return out;
}

namespace {

// In the xyz view each box shows its own cut kind.
void SetXYZCutKindOfBox(std::int32_t box) {
  // The cut kind is shared state, so the mouse handlers set it for the box under the cursor before
  // they ask for the coordinates there.
  Set3DCutKind(box == 1 ? T3DCutKind::YCuts : box == 2 ? T3DCutKind::Slices : T3DCutKind::XCuts);
}

} // namespace

// The other two cuts of the xyz view through the pressed point.
static void PositionXYZCuts(TKor3DAnalysis& w, std::int32_t box, const T3DCursorResult& c) {
  // Picks the two axes that lie in the pressed box, converts the point to cut indexes, sets both
  // controls and redraws once. The axis across the box keeps its cut.
  QSpinBox *a = nullptr, *b = nullptr;
  std::int32_t ia = 0, ib = 0;
  const auto x = [](double value) { return XYZCutIndex(value, View3D.XYZAxisStartX, View3D.XYZAxisIncrementX); };
  const auto y = [](double value) { return XYZCutIndex(value, View3D.XYZAxisStartY, View3D.XYZAxisIncrementY); };
  const auto z = [](double value) { return XYZCutIndex(value, View3D.XYZAxisStartZ, View3D.XYZAxisIncrementZ); };
  if (box == 1) {
    a = w.XTrackEdit, ia = x(c.PixelXValue), b = w.ZTrackEdit, ib = z(c.PixelYValue);
  } else if (box == 2) {
    // A slice has x across and y down, so a press here moves the x-cut and the y-cut.
    a = w.XTrackEdit, ia = x(c.PixelXValue), b = w.YTrackEdit, ib = y(c.PixelYValue);
  } else if (w.XYZCutsGrouping->checkedId() == 0) {
    // With grouping 0 the x-cut is drawn with z across and y down; the other groupings swap the
    // two, so the same pixel direction feeds the other control.
    a = w.ZTrackEdit, ia = z(c.PixelXValue), b = w.YTrackEdit, ib = y(c.PixelYValue);
  } else {
    a = w.YTrackEdit, ia = y(c.PixelXValue), b = w.ZTrackEdit, ib = z(c.PixelYValue);
  }
  // A drag calls this on every mouse move. Leaving when neither index has changed spares a full
  // redraw for moves within the same cut.
  if (ia == a->value() && ib == b->value()) return;
  for (auto [edit, value] : {std::pair{a, ia}, std::pair{b, ib}}) {
    QSlider* bar = edit == w.XTrackEdit ? w.XTrackBar : edit == w.YTrackEdit ? w.YTrackBar : w.ZTrackBar;
    // Edit and slider are both silenced while they are set, so their change handlers do not redraw
    // with only one of the two cuts in place.
    const QSignalBlocker quietEdit(edit), quietBar(bar);
    edit->setValue(value);
    // The slider takes the value back from the edit, which has limited it to its range: 130 in an
    // edit that ends at 100 puts both at 100.
    bar->setValue(edit->value());
  }
  w.PlotButtonClick(a);
}

// The uses of a press are tried in order: an armed zoom, then a pick, then the step of the time
// slice or the move of the xyz cuts. Zoom and pick end the press, so no cut moves and no core is
// hit-tested along with them.
void TKor3DAnalysis::Image1MouseDown(std::int32_t box, std::int32_t x, std::int32_t y, int button) {
  auto& v = View3D;
  const auto& s = Volume3DState;
  if (XYZActive()) {
    // The cut kind must be set before the coordinates are read below. The focus goes to the slider
    // of the cut shown in this box, so that keys and wheel then step that cut.
    SetXYZCutKindOfBox(box);
    (box == 1 ? YTrackBar : box == 2 ? ZTrackBar : XTrackBar)->setFocus();
  }
  const bool picking = PickingActive();
  const T3DCursorResult c = CursorToCutCoordinates(x, y, false, box);
  if (v.ManualZoomArmed) {
    // The cube has no zoom rectangle, and in the window display the press must lie in a window.
    // The zoom stays armed for the next press.
    if (v.ThreeDCubeMode || (v.ThreeDDisplayMode1 && c.Window < 1)) return;
    const auto& g = Cursor3DGeometry;
    if (Scroll()) {
      // Pixels from the data edge, times units per pixel, plus the start of the range: pixel 150
      // with the edge at 50, a scale of 0.5 and a start of 10 gives 60.
      Zoom3DStartX = (x - g.BoxDataLeft[1]) * g.WindowUnitsPerPixelX[1] + v.BoxXStart[1];
      Zoom3DStartY = (y - g.BoxDataTop[1]) * g.WindowUnitsPerPixelY[1] + v.BoxYStart[1];
    } else {
      Zoom3DStartX = c.PixelXValue;
      Zoom3DStartY = c.PixelYValue;
      Zoom3DStartWindow = c.Window;
      const auto w = U(c.Window);
      // With the volume not in memory the anchor is also kept as a fraction of its window's range,
      // since the release applies it to the other windows too. A point at 30 in a range from 10 to
      // 50 gives 0.5. The span tests keep the division away from zero.
      if (!s.Volume3DInRam[0] && v.BoxXEnd[w] > v.BoxXStart[w] && v.BoxYEnd[w] != v.BoxYStart[w]) {
        v.ZoomFractionXStart = static_cast<float>((c.PixelXValue - v.BoxXStart[w]) / (v.BoxXEnd[w] - v.BoxXStart[w]));
        v.ZoomFractionYStart = static_cast<float>((c.PixelYValue - v.BoxYStart[w]) / (v.BoxYEnd[w] - v.BoxYStart[w]));
        v.ZoomFractionXEnd = v.ZoomFractionYEnd = 0;
      }
    }
    // The last pixel starts at the anchor, so the rectangle that the first move draws again to
    // erase has no extent yet.
    Zoom3DAnchorPixelX = Cursor3DLastPixelX = x;
    Zoom3DAnchorPixelY = Cursor3DLastPixelY = y;
    Zoom3DRectangleStarted = true;
    return;
  }
  if (picking && s.Volume3DInRam[0]) {
    bool picks = true;
    // In the xyz view and the cube the left button already moves the cuts or turns the cube, so
    // picks there need the right button.
    if ((XYZActive() || v.ThreeDCubeMode) && button != Qt::RightButton) picks = false;
    // The cube's pixels belong to no cut window: its picks are its own.
    if (c.Window != 1 && !(XYZActive() || v.ThreeDDisplayMode1 || v.ThreeDCubeMode)) picks = false;
    if (picks) {
      ++PickPressCount;
      HandlePickMouseDown(box, x, y, static_cast<Qt::MouseButton>(button));
      return;
    }
  }
  if (ShowTimeSliceInAddition->isChecked() && s.Volume3DInRam[0] && Scroll() && Second3DFile->isChecked()) {
    {
      // The right button steps back, any other forward. The signal is blocked and the handler
      // called directly afterwards, so it runs exactly once, even at the end of the range where
      // the value does not change.
      const QSignalBlocker quiet(TrackBar2);
      TrackBar2->setValue(TrackBar2->value() + (button == Qt::RightButton ? -1 : 1));
    }
    TrackBar2Change();
  } else if (XYZActive()) {
    PositionXYZCuts(*this, box, c);
  }
  // Cores are hit-tested in box 1 only, and after a time slice step, so the test comes after the
  // new cut is drawn.
  if (box == 1) HitTestCores(x, y);
}

void TKor3DAnalysis::Image1MouseMove(std::int32_t box, std::int32_t x, std::int32_t y, int buttons) {
  auto& v = View3D;
  TImageMouseView* view = ImageViews[U(box)];
  if (!view->isEnabled()) return;
  // This counter thins out the costly updates below: with a delay of 3, the large cross, the
  // companion cut and the map marker follow every third move.
  ++Image3DMouseMoveCount;
  if (XYZActive()) {
    SetXYZCutKindOfBox(box);
    if (XYZCutsMouseWheel->isChecked()) (box == 1 ? YTrackBar : box == 2 ? ZTrackBar : XTrackBar)->setFocus();
  }
  const T3DCursorResult c = CursorToCutCoordinates(x, y, false, box);
  // Continuous picking and pick drags follow the mouse.
  if (PickingActive()) HandlePickMouseMove(box, x, y);
  // At least 1, because the delay is used as a divisor in the remainder tests.
  const std::int32_t delay = std::max(1, Settings.PlotDelay);
  TDataZoomForm* zoom = Windows.DataZoomForm;
  const float zoomSize = StartupState.ZoomWindowSize > 0 ? StartupState.ZoomWindowSize : 1;
  // The clear brush keeps the text from painting a background box over the magnified image; the
  // solid brush is put back for later drawing.
  const auto markCentre = [](TImage& image, int cx, int cy) {
    TCanvas& canvas = image.Canvas();
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.TextOut(cx - canvas.TextWidth("x") / 2, cy - canvas.TextHeight("x") / 2, "x");
    canvas.Brush.Style = TBrushStyle::Solid;
  };
  if (StatGlassButton->isChecked() && zoom && zoom->isVisible()) {
    TImage& target = zoom->Image1->Image();
    TImage& source = box == 2 ? Images[2] : Images[1];
    // The zoom size is the part of the target size that is taken from the source, so smaller
    // values enlarge more: a target 200 pixels wide with 0.5 takes 100 pixels and stretches them
    // to double size.
    const int sw = platform::Round32(target.Width() * zoomSize), sh = platform::Round32(target.Height() * zoomSize);
    int left = x - sw / 2, top = y - sh / 2;
    // The cut-out is pushed back inside the image at the right and bottom first and at the left
    // and top last, so a source smaller than the cut-out starts at 0.
    if (left + sw > source.Width()) left = source.Width() - sw;
    if (top + sh > source.Height()) top = source.Height() - sh;
    left = std::max(0, left), top = std::max(0, top);
    target.Canvas().CopyMode = SRCCOPY;
    target.Canvas().CopyRect(TRect{0, 0, target.Width(), target.Height()}, source.Canvas(),
                             TRect{left, top, left + sw, top + sh});
    markCentre(target, target.Width() / 2, target.Height() / 2);
    zoom->Image1->update();
  } else if (StatGlassWinButton->isChecked() && zoom && v.ThreeDDisplayMode1 && c.Window >= 1 &&
             c.Window <= kMax3DWindows) {
    // A zoom size that differs from the one in WindowMagnifierZoom has the button's handler run
    // again before anything is copied.
    if (WindowMagnifierZoom != StartupState.ZoomWindowSize) StatGlassWinButtonClick();
    const TRect& r = v.WindowRects[U(c.Window)];
    TImage& target = zoom->Image1->Image();
    const int w = std::min(r.Right - r.Left - 1, Images[1].Width()), h = std::min(r.Bottom - r.Top - 1, Images[1].Height());
    target.Canvas().CopyMode = SRCCOPY;
    target.Canvas().CopyRect(TRect{0, 0, target.Width(), target.Height()}, Images[1].Canvas(),
                             TRect{r.Left, r.Top, r.Left + w, r.Top + h});
    // Here the whole window is copied and the mark moves instead: a cursor 40 pixels from the
    // window's left edge is marked at 80 for a zoom size of 0.5.
    markCentre(target, platform::Round32((x - r.Left) / zoomSize), platform::Round32((y - r.Top) / zoomSize));
    zoom->Image1->update();
  }
  if (v.ManualZoomArmed && Zoom3DRectangleStarted) {
    // The rubber band in not-xor: drawing the last one again erases it.
    TCanvas& canvas = Images[1].Canvas();
    // The clear brush draws outlines only; a filled rectangle would invert the whole image area
    // inside it.
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Pen.Color = 0;
    canvas.Pen.Mode = TPenMode::NotXor;
    canvas.Pen.Width = 2;
    canvas.Rectangle(Zoom3DAnchorPixelX, Zoom3DAnchorPixelY, Cursor3DLastPixelX, Cursor3DLastPixelY);
    canvas.Rectangle(Zoom3DAnchorPixelX, Zoom3DAnchorPixelY, x, y);
    // Pen and brush belong to the image's canvas, so the plain settings are restored for whoever
    // draws on it next.
    canvas.Pen.Mode = TPenMode::Copy;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::Solid;
    Images[1].Repaint();
  } else if (XYZActive() && (buttons & Qt::LeftButton)) {
    PositionXYZCuts(*this, box, c);
  } else if (v.ThreeDCubeMode && (buttons & Qt::LeftButton)) {
    CubeRotationDrag(x, y);
  } else if (LargeCross->isChecked() && Image3DMouseMoveCount % delay == 0) {
    // With the counter back at 0, the remainder tests further down also hold, so the companion cut
    // and the map marker are updated on the same move as the cross.
    Image3DMouseMoveCount = 0;
    TImage& image = Images[U(box)];
    // Copying the working image back removes the previous cross before the new one is drawn.
    CopyImageToImage(WorkImages[U(box)], image, SRCCOPY);
    TCanvas& canvas = image.Canvas();
    canvas.Pen.Color = 0;
    canvas.Pen.Mode = TPenMode::Copy;
    canvas.Pen.Width = 1;
    canvas.MoveTo(0, y);
    canvas.LineTo(image.Width(), y);
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, image.Height());
    image.Repaint();
    ++LargeCrossDrawCount;
  }
  // The companion of "show timeslice in add.": box 2 follows the cursor of box 1.
  const bool moved = x != Cursor3DLastPixelX || y != Cursor3DLastPixelY;
  // A change that comes from the track bar skips both the delay and the test for movement, because
  // the cut is new although the mouse may stand still.
  if (box == 1 && CompanionCutShown() && ((Image3DMouseMoveCount % delay == 0 && moved) || CompanionFromTrackBar))
    ShowCompanionCut();
  // The last position may change only here: the rubber band above needs the old one to erase
  // itself, and the movement test compares against it.
  Cursor3DLastPixelX = x;
  Cursor3DLastPixelY = y;
  if (Image3DMouseMoveCount % delay == 0 && gpsmap3D->isChecked() && !PlotSettings.Rotate90Degree &&
      Windows.GPSMapForm) {
    const auto& k = Cursor3D;
    // The coordinate of the cut itself. A y-cut or x-cut shows just one map direction along its
    // horizontal axis; the other one comes from where the cut lies.
    const double across = v.WindowCutCoordinate[U(std::clamp(v.CurrentWindowIndex, 1, kMax3DWindows))];
    double mx = k.Cursor3DX, my = k.Cursor3DY;
    if (v.ThreeDSlicesMode) mx = c.PixelXValue, my = c.PixelYValue;
    else if (v.ThreeDYCutsMode) mx = c.PixelXValue, my = across;
    else mx = across, my = c.PixelXValue;
    // The map call takes the y value before the x value.
    Windows.GPSMapForm->ActualizeActPosition(true, 255, 1, 5, my, mx);
  }
}

// Ends a pick drag first, then refreshes the read-outs, and goes on only when a zoom rectangle was
// started. Depending on the view, the rectangle becomes a zoom factor with a scroll position or a
// narrower data range.
void TKor3DAnalysis::Image1MouseUp(std::int32_t box, std::int32_t x, std::int32_t y, int button) {
  (void)button;
  auto& v = View3D;
  const auto& s = Volume3DState;
  HandlePickMouseUp();
  if (XYZActive()) SetXYZCutKindOfBox(box);
  const T3DCursorResult c = CursorToCutCoordinates(x, y, false, box);
  if (!(v.ManualZoomArmed && Zoom3DRectangleStarted)) return;
  {
    // Drawing the last band once more in not-xor erases it. It ends at the last moved position,
    // not at the release, because that is where it was drawn.
    TCanvas& canvas = Images[1].Canvas();
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Pen.Color = 0;
    canvas.Pen.Mode = TPenMode::NotXor;
    canvas.Pen.Width = 2;
    canvas.Rectangle(Zoom3DAnchorPixelX, Zoom3DAnchorPixelY, Cursor3DLastPixelX, Cursor3DLastPixelY);
    canvas.Pen.Mode = TPenMode::Copy;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::Solid;
  }
  // One arming serves one rectangle, and the state is cleared before the redraws below.
  v.ManualZoomArmed = false;
  Zoom3DRectangleStarted = false;
  const auto& g = Cursor3DGeometry;
  if (Scroll()) {
    const T3DZoomRectangle z = Zoom3DRectangle(Zoom3DAnchorPixelX, Zoom3DAnchorPixelY, Cursor3DLastPixelX,
                                               Cursor3DLastPixelY, Images[1].Width(), Images[1].Height());
    if (z.Applies) {
      // The corner is turned into data units before ReplotBoxes, while the old scale still holds.
      // Since g is a reference, the lines after the replot read the scale as it stands then and
      // find the pixel of the same data point: 60 with start 10, edge 50 and a new scale of 0.25
      // lies at pixel 250.
      const double cornerX = (z.CornerX - g.BoxDataLeft[1]) * g.WindowUnitsPerPixelX[1] + v.BoxXStart[1];
      const double cornerY = (z.CornerY - g.BoxDataTop[1]) * g.WindowUnitsPerPixelY[1] + v.BoxYStart[1];
      if (z.Enlarged) platform::ShowInformation(kZoomRangeTooSmallMessage);
      PlotSettings.ZoomX = static_cast<float>(z.ZoomX);
      PlotSettings.ZoomY = static_cast<float>(z.ZoomY);
      ReplotBoxes();
      // Despite its name, h is the horizontal scroll position and w below is the vertical one.
      // With a scale of 0 the position falls back to the data edge.
      const int h = g.BoxDataLeft[1] + (g.WindowUnitsPerPixelX[1] != 0
                                            ? platform::Round32((cornerX - v.BoxXStart[1]) / g.WindowUnitsPerPixelX[1])
                                            : 0);
      const int w = g.BoxDataTop[1] + (g.WindowUnitsPerPixelY[1] != 0
                                           ? platform::Round32((cornerY - v.BoxYStart[1]) / g.WindowUnitsPerPixelY[1])
                                           : 0);
      for (int b : {1, 2}) {
        if (b == 2 && !s.Second3DFile) continue;
        ScrollBoxes[U(b)]->horizontalScrollBar()->setValue(h);
        ScrollBoxes[U(b)]->verticalScrollBar()->setValue(w);
      }
    }
  } else if (v.ThreeDDisplayMode1) {
    if (s.Volume3DInRam[0]) {
      // The shown range from the anchor to the release, in either direction.
      double x0 = Zoom3DStartX, y0 = Zoom3DStartY, x1 = v.BoxXEnd[1], y1 = v.BoxYEnd[1];
      // A release outside the windows leaves the end of the range at the current end of the box.
      if (c.Window >= 1) x1 = c.PixelXValue, y1 = c.PixelYValue;
      // Sorting the ends allows a drag in any direction: from 80 back to 20 gives 20 to 80.
      v.BoxXStart[1] = std::min(x0, x1), v.BoxXEnd[1] = std::max(x0, x1);
      v.BoxYStart[1] = std::min(y0, y1), v.BoxYEnd[1] = std::max(y0, y1);
    } else {
      const auto a = U(std::clamp(Zoom3DStartWindow, 1, kMax3DWindows));
      double h = c.PixelXValue, vv = c.PixelYValue;
      // A release outside the window of the anchor counts as the far end of that window, which
      // makes the end fraction 1.
      if (c.Window != Zoom3DStartWindow) h = v.BoxXEnd[a], vv = v.BoxYEnd[a];
      if (v.BoxXEnd[a] > v.BoxXStart[a] && v.BoxYEnd[a] != v.BoxYStart[a]) {
        v.ZoomFractionXEnd = static_cast<float>((h - v.BoxXStart[a]) / (v.BoxXEnd[a] - v.BoxXStart[a]));
        v.ZoomFractionYEnd = static_cast<float>((vv - v.BoxYStart[a]) / (v.BoxYEnd[a] - v.BoxYStart[a]));
        for (std::int32_t i = 1; i <= kMax3DWindows; ++i) {
          const double W = v.BoxXEnd[U(i)] - v.BoxXStart[U(i)], H = v.BoxYEnd[U(i)] - v.BoxYStart[U(i)];
          if (!(W > 0 && H > 0)) continue;
          // The end is set before the start because both are measured from the old start. A range
          // from 10 to 50 with fractions 0.25 and 0.75 gets the end 40 and then the start 20.
          v.BoxXEnd[U(i)] = v.BoxXStart[U(i)] + W * v.ZoomFractionXEnd;
          v.BoxXStart[U(i)] = v.BoxXStart[U(i)] + W * v.ZoomFractionXStart;
          v.BoxYEnd[U(i)] = v.BoxYStart[U(i)] + H * v.ZoomFractionYEnd;
          v.BoxYStart[U(i)] = v.BoxYStart[U(i)] + H * v.ZoomFractionYStart;
        }
      }
    }
    Show3DViewState();
    // The narrowed range does the zooming now, so the scale factors go back to 1.
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    Set3DView(SpeedButton11, false, 1, false, false);
    PlotButtonClick(SpeedButton11);
  }
  Cursor3DLastPixelX = Cursor3DLastPixelY = 0;
  SpeedButton11->setChecked(false);
}

// True tells the router that the key is used up; for other keys the typed character is tried next.
bool TKor3DAnalysis::FormKeyDown(int key) {
  switch (key) {
  case Qt::Key_F2:
    Options1Click();
    return true;
  case Qt::Key_F4:
  case Qt::Key_F5:
    // The pick code belongs to picking; it steps when its edit is there.
    if (auto* code = findChild<QSpinBox*>("PickCodeEdit")) code->stepBy(key == Qt::Key_F4 ? 1 : -1);
    return true;
  case Qt::Key_F6:
    SpeedButton5->setChecked(true);
    SpeedButton5Click();
    return true;
  default:
    return false;
  }
}

// Steps the shared adaptation velocity down or up and applies it through the edit. While
// CoreAdaptations is hidden, '>' is used up without a step.
bool TKor3DAnalysis::FormKeyPress(int key) {
  float& velocity = PlotOptionsGlobals.AdaptationVelocity;
  if (key == '<') {
    velocity = static_cast<float>(StepAdaptationVelocity(velocity, false));
  } else if (key == '>') {
    if (CoreAdaptations->isHidden()) return true;
    velocity = static_cast<float>(StepAdaptationVelocity(velocity, true));
  } else {
    return false;
  }
  // The shown velocity adapts the hit core as a typed one does.
  HypEdit1->setText(QString::fromStdString(platform::FormatGeneral(velocity, 7)));
  HypEdit1Change();
  return true;
}

// Only direct children are moved, since deeper ones travel with their parents, and child windows
// are left where they are. The shifts add up: three calls move the controls by 30 pixels.
void TKor3DAnalysis::ScrollBox1Click() {
  // The window's contents scroll: every control moves 10 pixels to the
  // right; the menu bar stays where it is.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !qobject_cast<QMenuBar*>(child)) child->move(child->pos() + QPoint(10, 0));
}

void TKor3DAnalysis::Autoscroll1Click() {
  QScrollBar* bar = ScrollBoxes[1]->horizontalScrollBar();
  QWidget* image = ImageViews[1];
  // processEvents may run a handler that closes and deletes the window. The guarded pointer turns
  // null then, so it is tested before any member, including closing_, is touched.
  QPointer<TKor3DAnalysis> alive(this);
  while (alive && !closing_) {
    // Stops once the image's right edge lies more than 32 pixels inside the visible area.
    if (image->x() + image->width() < ScrollBoxes[1]->viewport()->width() - 32) break;
    const int before = bar->value();
    bar->setValue(before + bar->singleStep());
    Images[1].Repaint();
    QCoreApplication::processEvents();
    // An unchanged value means the bar has reached its end; without this test the loop would not
    // finish there.
    if (!alive || bar->value() == before) break;
  }
}

bool TKor3DAnalysis::CompanionCutShown() const {
  return ShowTimeSliceInAddition->isChecked() && Volume3DState.Volume3DInRam[0] && Scroll() &&
         Second3DFile->isChecked() && !Volume3DState.Volume3DWork.Empty();
}

// Borrows the shared view state to draw into box 2 and then puts it back, so box 1 and the mouse
// go on as before. The companion is either a single cut of the second volume with a cross at the
// cursor, or a pair of cuts from the first volume.
void TKor3DAnalysis::ShowCompanionCut() {
  auto& v = View3D;
  auto& k = Cursor3D;
  const T3DCutKind kind = Current3DCutKind();
  // A search from position 0 that must succeed at 0 tests whether the name begins with this text.
  const bool fd = Header.DataTypeName.rfind("FD-Snapshots", 0) == 0;
  // Beside x- and y-cuts the time slice at the cursor's sample (beside FD
  // snapshots the y-cut); beside a slice (an FD snapshot's y-cut) the pair
  // of cuts through the cursor across it.
  const bool perpendicular = fd ? kind == T3DCutKind::YCuts : kind == T3DCutKind::Slices;
  const T3DCutKind companion = fd ? T3DCutKind::YCuts : T3DCutKind::Slices;
  // The view of box 1 (ranges, scroll axis, step) comes back whole.
  const TView3DState kept = v;
  const std::array<float, 2> keptZoom{PlotSettings.ZoomX, PlotSettings.ZoomY};
  const int position = TrackBar2->value();
  // While the companion is computed, the track bar is not to act as if the user had moved it.
  v.TrackBar2ChangeEnabled = false;
  v.TimeSliceInAdditionActive = true;
  CompanionCutPerpendicular = perpendicular;
  if (perpendicular) {
    k.Current3DSampleNumber = fd ? k.CursorColumnIndex : k.CursorRowIndex;
    RenderCrossCutCompanion(fd);
  } else {
    Set3DCutKind(companion);
    // The geometry depends on the cut kind, so the kind is set first; the replot and the
    // conversion of the cursor to a pixel then build on this geometry.
    Compute3DCutGeometry(2);
    Replot3DView(0, true, 2, Volume3DState.Volume3DWork);
    // The cursor's point in the companion.
    const TCutAxesPoint at = MapVolumeAxesToCutAxes(companion == T3DCutKind::Slices ? TCutView::Slice : TCutView::YCut,
                                                    k.Cursor3DX, k.Cursor3DY, k.Cursor3DTime, Volume3DPickGrid(), 1);
    std::int32_t px = 0, py = 0;
    CutAxesToPixel(2, at.Horizontal, at.Vertical, px, py);
    DrawCrossMarker(Images[2].Canvas(), px, py);
    CompanionCrossPixel = {px, py};
    Images[2].Repaint();
  }
  ++CompanionCutCount;
  // Carries over the ranges and origins of box 2 and nothing else, so that box 2 stays readable
  // while the rest of the view is restored.
  const auto box2 = [](const TView3DState& from, TView3DState& to) {
    to.BoxXStart[2] = from.BoxXStart[2], to.BoxXEnd[2] = from.BoxXEnd[2];
    to.BoxYStart[2] = from.BoxYStart[2], to.BoxYEnd[2] = from.BoxYEnd[2];
    to.BoxXOrigin[2] = from.BoxXOrigin[2], to.BoxYOrigin[2] = from.BoxYOrigin[2];
  };
  // The state after drawing has to be copied before it is overwritten. A pair of cuts has no
  // single range for box 2, so the old values stay in that case.
  TView3DState shown = v;
  v = kept;
  if (!perpendicular) box2(shown, v);
  PlotSettings.ZoomX = keptZoom[0], PlotSettings.ZoomY = keptZoom[1];
  {
    const QSignalBlocker quiet(TrackBar2);
    TrackBar2->setValue(position);
  }
  v.TrackBar2ChangeEnabled = true;
  v.TimeSliceInAdditionActive = false;
  CompanionCutPerpendicular = false;
  // Box 1 drawn again: its cut is the one in the cut buffer and its
  // geometry the one the mouse reads.
  Replot3DView(0, false, 1, VolumeOfBox(1));
}

// Sets the view up as a display of two windows inside box 2 and draws both cuts there with a cross
// at the cursor. It leaves the view in one-cut mode with zoom 1; ShowCompanionCut restores the
// caller's own settings.
void TKor3DAnalysis::RenderCrossCutCompanion(bool fdSnapshots) {
  auto& v = View3D;
  const auto& k = Cursor3D;
  // A horizontal split puts the windows one above the other, otherwise they stand side by side.
  const std::int32_t rows = DisplayWindows.HorizontalSplit ? 2 : 1, columns = DisplayWindows.HorizontalSplit ? 1 : 2;
  // Window 1: the y-cut through the cursor's row, window 2 the x-cut through
  // its column (FD snapshots: the x-cut, then the slice through the row).
  const struct {
    T3DCutKind Kind;
    std::int32_t Cut;
  } windows[2] = {
      {fdSnapshots ? T3DCutKind::XCuts : T3DCutKind::YCuts, fdSnapshots ? k.CursorColumnIndex : k.CursorRowIndex},
      {fdSnapshots ? T3DCutKind::Slices : T3DCutKind::XCuts, fdSnapshots ? k.CursorRowIndex : k.CursorColumnIndex}};
  v.ThreeDDisplayMode1 = true;
  v.ThreeDDisplayMode2 = false;
  v.WindowRows = rows, v.WindowColumns = columns;
  v.ImageHoldsWindows = false;
  for (std::int32_t n = 1; n <= 2; ++n) {
    const auto& w = windows[n - 1];
    Set3DCutKind(w.Kind);
    Compute3DCutGeometry(2);
    T3DWindowRectInput in = PrepareWindowRects(2);
    // False for the first window and true for the second, when the image already has a cut in it.
    const bool holds = n > 1;
    v.ImageHoldsWindows = holds;
    const T3DWindowRect r = Compute3DWindowRect(in, DisplayWindows.HorizontalSplit ? n : 1,
                                                DisplayWindows.HorizontalSplit ? 1 : n);
    // When there is no room for a window the loop ends, but the reset below still runs.
    if (r.Empty()) break;
    v.WindowRects[static_cast<std::size_t>(n)] = r.Rect;
    v.WindowOffsetX = r.OffsetX, v.WindowOffsetY = r.OffsetY;
    v.WindowWidth = r.Width, v.WindowHeight = r.Height;
    PlotSettings.ZoomX = r.ZoomX, PlotSettings.ZoomY = 1.0f / static_cast<float>(rows);
    // NoteCutGeometry files the scale under this index during the window display, so it must be
    // set before the replot.
    v.CurrentWindowIndex = n;
    Replot3DView(w.Cut, true, 2, Volume3DState.Volume3D);
    // The cursor in the window.
    const TCutView view = w.Kind == T3DCutKind::XCuts ? TCutView::XCut
                          : w.Kind == T3DCutKind::YCuts ? TCutView::YCut
                                                        : TCutView::Slice;
    const TCutAxesPoint at =
        MapVolumeAxesToCutAxes(view, k.Cursor3DX, k.Cursor3DY, k.Cursor3DTime, Volume3DPickGrid(), 1);
    std::int32_t px = 0, py = 0;
    // The window number is passed here, not the box number, because each window has its own scale.
    CutAxesToPixel(n, at.Horizontal, at.Vertical, px, py);
    DrawCrossMarker(Images[2].Canvas(), px, py);
    CompanionCrossPixels[static_cast<std::size_t>(n - 1)] = {px, py};
    Images[2].Repaint();
  }
  // Back to one scrolled cut.
  v.ThreeDDisplayMode2 = true;
  v.ThreeDDisplayMode1 = false;
  v.WindowRows = v.WindowColumns = 1;
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  v.WindowOffsetX = v.WindowOffsetY = 0;
  v.ImageHoldsWindows = false;
}
