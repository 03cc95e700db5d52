// The small steps with which the windows build their controls in code: a
// control named for the tests and the dead-control check, a menu item, a
// tool button of a button row.
#pragma once
#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

template <typename T> T* Named(T* control, const char* name) {
  control->setObjectName(name);
  return control;
}

// A menu item with its object name, checkable when asked.
inline QAction* Item(QMenu* menu, const char* name, const char* caption, bool checkable = false) {
  QAction* a = Named(menu->addAction(caption), name);
  a->setCheckable(checkable);
  return a;
}

// A tool button with its object name and caption, checkable when asked,
// added to row when one is given.
inline QToolButton* Tool(QWidget* parent, QBoxLayout* row, const char* name, const char* caption,
                         bool checkable = false) {
  auto* b = Named(new QToolButton(parent), name);
  b->setText(caption);
  b->setCheckable(checkable);
  if (row) row->addWidget(b);
  return b;
}
