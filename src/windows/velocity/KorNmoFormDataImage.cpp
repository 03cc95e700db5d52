// The ensemble image's scroll bars over a zoomed range, the travel-time
// lines that refraction mode draws on it with "intercept time" (the model
// is rebuilt from them: one layer a line), and the tables that the right
// mouse button drags out of the way.
#include "windows/velocity/KorNmoForm.h"

#include "analysis2d/AdaptationCurves.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/InterceptTimeTable.h"
#include "graphics/AdaptationShapes.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/AdaptationFiles.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "signal/VelocityFile1D.h"
#include "velocity/AnalysisModel.h"
#include "velocity/ModelEditing.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Scroll bars act on steps, pages and a released thumb; while the thumb is
// dragged nothing is replotted.
QScrollBar* DataScrollBarWidget(Qt::Orientation o, QWidget* parent, const char* name) {
  auto* bar = new QScrollBar(o, parent);
  bar->setObjectName(name);
  bar->setTracking(false);
  bar->setRange(0, 0);
  return bar;
}

// Presses store the position; moves with the right button held move the
// table by the offset and store the new position.
class TTableDragFilter : public QObject {
public:
  TTableDragFilter(QTableWidget* table, QPoint& position) : QObject(table), table_(table), position_(position) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      position_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
      const auto* m = static_cast<QMouseEvent*>(event);
      if (!(m->buttons() & Qt::RightButton)) return false;
      const QPoint p = m->position().toPoint();
      if (p == position_) return false;
      // The table moves under the mouse: the position in its own
      // coordinates stays where it was pressed.
      table_->move(table_->pos() + (p - position_));
      return true;
    }
    return false;
  }

private:
  QTableWidget* table_;
  QPoint& position_;
};

} // namespace

void TKorNmoForm::BuildDataScrollBars() {
  HorScrollBar1 = DataScrollBarWidget(Qt::Horizontal, ImageArea, "HorScrollBar1");
  HorScrollBar2 = DataScrollBarWidget(Qt::Horizontal, ImageArea, "HorScrollBar2");
  VerScrollBar2 = DataScrollBarWidget(Qt::Vertical, ImageArea, "VerScrollBar2");
  connect(HorScrollBar2, &QScrollBar::valueChanged, this, [this] { HorScrollBar2Scroll(); });
  connect(VerScrollBar2, &QScrollBar::valueChanged, this, [this] { VerScrollBar2Scroll(); });
}

void TKorNmoForm::PlaceDataScrollBars() {
  const auto place = [](QScrollBar* bar, const TBox& b) {
    bar->setVisible(b.Visible && b.Width > 0 && b.Height > 0);
    bar->setGeometry(b.Left, b.Top, std::max(b.Width, 1), std::max(b.Height, 1));
  };
  place(HorScrollBar1, Layout.HorScroll1);
  place(HorScrollBar2, Layout.HorScroll2);
  place(VerScrollBar2, Layout.VerScroll2);
}

void TKorNmoForm::SetDataScrollBarsToZoom() {
  const auto& d = DisplayWindows;
  const auto set = [](QScrollBar* bar, const TDataScrollBar& b, float& step) {
    const QSignalBlocker block(bar);
    bar->setMaximum(std::max(b.Maximum, bar->minimum()));
    step = b.Step;
    bar->setValue(b.Position);
  };
  set(HorScrollBar2,
      DataScrollBar(DataDistanceStart, DataDistanceEnd, d.PlotXMin[8], d.PlotXMax[8], Settings.ScrollSize,
                    HorScrollBar2->minimum(), HorScrollBar2->value()),
      HorScrollStep);
  set(VerScrollBar2,
      DataScrollBar(DataTimeStart, DataTimeEnd, d.PlotYMin[8], d.PlotYMax[8], Settings.ScrollSize,
                    VerScrollBar2->minimum(), VerScrollBar2->value()),
      VerScrollStep);
}

namespace {

// The shown range of one axis starts at start and keeps its size; false
// when it already did.
bool MoveShownRange(float& min, float& max, float& range, float start) {
  if (start == min) return false;
  const float size = max - min;
  min = start;
  max = start + size;
  range = size;
  return true;
}

float BarStart(const QScrollBar* bar, float step, float sectionStart) {
  return static_cast<float>(bar->value() - bar->minimum()) * step + sectionStart;
}

} // namespace

void TKorNmoForm::HorScrollBar2Scroll() {
  auto& d = DisplayWindows;
  if (MoveShownRange(d.PlotXMin[8], d.PlotXMax[8], d.PlotXRange[8],
                     BarStart(HorScrollBar2, HorScrollStep, DataDistanceStart)))
    ReplotShownRange(false);
}

void TKorNmoForm::VerScrollBar2Scroll() {
  auto& d = DisplayWindows;
  if (MoveShownRange(d.PlotYMin[8], d.PlotYMax[8], d.PlotYRange[8], BarStart(VerScrollBar2, VerScrollStep, DataTimeStart)))
    ReplotShownRange(true);
}

void TKorNmoForm::ReplotShownRange(bool spectrumTakesTimes) {
  auto& d = DisplayWindows;
  if (spectrumTakesTimes && AnalysisChecked()) {
    // The spectrum shares the ensemble's times.
    d.PlotYMin[5] = d.PlotYMin[8];
    d.PlotYMax[5] = d.PlotYMax[8];
    d.PlotYRange[5] = d.PlotYRange[8];
  }
  Header.ManualPlotRange = true;
  Replot();
  Header.ManualPlotRange = false;
}

// ---------------------------------------------------------------- intercept lines

void TKorNmoForm::BeginInterceptLine(int& x, int& y) {
  // The travel-time branches join: a line starts where the last one ended,
  // the first one at the shot at time 0.
  const auto& items = VelocityFunctions.AdaptationItems;
  if (!items.empty()) {
    MouseDataX = items.back().X;
    MouseDataY = items.back().T;
  } else {
    MouseDataX = AnalysisModel.AnalysisShotPosition;
    MouseDataY = 0;
  }
  std::int32_t px = x, py = y;
  DataToPixel(px, py, 8, MouseDataX, MouseDataY);
  x = px;
  y = py;
  InterceptLineActive = true;
}

void TKorNmoForm::DragInterceptLine(int x, int y) {
  DataImage1View->SetRubber(QRect(QPoint(MouseDownX, MouseDownY), QPoint(x, y)), true);
  const TDataCoordinates c = ImageToDataCoordinates(x, y, 8);
  float length = 0, slope = 0;
  ComputeDistanceAndSlope(length, slope, static_cast<float>(MouseDataX), static_cast<float>(MouseDataY),
                          static_cast<float>(c.Distance), static_cast<float>(c.Time));
  AdaptationLength = length;
  if (slope != 0) PlotOptionsGlobals.AdaptationVelocity = std::fabs(slope);
}

void TKorNmoForm::EndInterceptLine(int x, int y) {
  DataImage1View->SetRubber(QRect(), true);
  MouseDragActive = InterceptLineActive = false;
  const TDataCoordinates c = ImageToDataCoordinates(x, y, 8);
  float length = 0, slope = 0;
  ComputeDistanceAndSlope(length, slope, static_cast<float>(MouseDataX), static_cast<float>(MouseDataY),
                          static_cast<float>(c.Distance), static_cast<float>(c.Time));
  AdaptationLength = length;
  // A click without a drag draws no line.
  if (slope == 0) return;
  PlotOptionsGlobals.AdaptationVelocity = std::fabs(slope);
  TAdaptationEdit edit;
  edit.Action = TAdaptationEditAction::Add;
  edit.Kind = kInterceptItem;
  edit.Window = 8;
  edit.Velocity = PlotOptionsGlobals.AdaptationVelocity;
  edit.X = static_cast<float>(c.Distance);
  edit.T = static_cast<float>(c.Time);
  edit.Radius = static_cast<float>(MouseDataX);
  edit.Angle = static_cast<float>(MouseDataY);
  const std::size_t before = VelocityFunctions.AdaptationItems.size();
  EditAdaptationItem(edit);
  if (VelocityFunctions.AdaptationItems.size() == before) return;
  UpdateInterceptTimes(false);
  // One layer a line: velocities 2i-1 and 2i are line i's, the layer runs
  // from the depth of line i-1 to that of line i; below the last line the
  // half-space reaches 1.2 times the depth above it.
  const auto& items = VelocityFunctions.AdaptationItems;
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(items.size(), kMaxVelocityNodes / 2 - 1));
  for (std::int32_t i = 1; i <= n; ++i) {
    const TAdaptationItemRecord& item = items[static_cast<std::size_t>(i - 1)];
    NodeVelocity(2 * i - 1) = NodeVelocity(2 * i) = item.Velocity;
    NodeDepth(2 * i - 1) = i == 1 ? 0 : items[static_cast<std::size_t>(i - 2)].T2;
    NodeDepth(2 * i) = i == n && n > 1 ? 1.2f * items[static_cast<std::size_t>(n - 2)].T2 : item.T2;
  }
  AnalysisModel.ModelNodeCount = 2 * n - 1;
  ModelEditing.ActiveModelNode = 2 * n - 1;
  RedrawAfterModelEdit(true);
}

void TKorNmoForm::DrawInterceptItems() {
  if (!RefractionPanel->isVisible() || DataImage1.Width() <= 0 || DataImage1.Height() <= 0) return;
  const auto& items = VelocityFunctions.AdaptationItems;
  bool drawn = false;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (items[k].ItemType != kInterceptItem || items[k].WindowNumber != 8) continue;
    PlotAdaptationShape(AdaptationItemShape(items[k]), DataImage1, 8, static_cast<std::int32_t>(k + 1));
    drawn = true;
  }
  if (drawn) DataImage1.Repaint();
}

void TKorNmoForm::InstallTableDrags() {
  for (QTableWidget* t : {StringGrid1, ModelSpreadsheet})
    t->viewport()->installEventFilter(new TTableDragFilter(t, TableDragPosition));
}
