// The rows of a panel taller than most windows scroll rather than being
// squeezed into the window's height.
#pragma once
#include <QScrollArea>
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

} // namespace platform
