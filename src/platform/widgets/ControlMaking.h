// The small steps with which the windows build their controls in code: a
// control named for the tests and the dead-control check, a menu item.
#pragma once
#include <QAction>
#include <QMenu>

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
