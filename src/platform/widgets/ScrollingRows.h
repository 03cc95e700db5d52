// The rows of a panel taller than most windows scroll rather than being
// squeezed into the window's height.
#pragma once
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

// Fills box with a scroll area (named scrollName when given, no horizontal
// bar); the rows go into the returned widget inside it.
inline QWidget* ScrollingRows(QWidget* box, const char* scrollName, QScrollArea** area = nullptr) {
  auto* frame = new QVBoxLayout(box);
  frame->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(box);
  if (scrollName) scroll->setObjectName(scrollName);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frame->addWidget(scroll);
  auto* inner = new QWidget(scroll);
  scroll->setWidget(inner);
  if (area) *area = scroll;
  return inner;
}

// The width box needs to show the whole width of the rows of area (built by
// ScrollingRows) beside its vertical scroll bar.
inline int WidthForRows(const QWidget* box, const QScrollArea* area) {
  const QMargins m = box->contentsMargins();
  return area->widget()->minimumSizeHint().width() + area->verticalScrollBar()->sizeHint().width() +
         2 * area->frameWidth() + m.left() + m.right() + 4;
}

} // namespace platform
