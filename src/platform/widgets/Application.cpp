/*
 * Delivers events through Qt and catches a std::exception that leaves a handler: normally it ends
 * in an error dialog, but with the process-wide switch set it is reported on standard error and
 * rethrown.
 */
#include "platform/widgets/Application.h"

#include "platform/Dialogs.h"

#include <QEvent>

#include <cstdio>
#include <exception>
#include <string>

namespace platform {

namespace {
bool passEscapesOn = false;
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TApplication::PassEscapesOn(bool on) { passEscapesOn = on; }

std::string ReceiverPath(const QObject* receiver) {
  std::string path;
  for (const QObject* o = receiver; o; o = o->parent()) {
    std::string name = o->objectName().toStdString();
    // An unnamed object appears under its class name, so no level of the path is blank.
    if (name.empty()) name = o->metaObject()->className();
    path = path.empty() ? name : name + "/" + path;
  }
  return path;
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (passEscapesOn) {
      std::fprintf(stderr, "an exception left the handler of event %d on %s: %s\n",
                   event ? static_cast<int>(event->type()) : -1, ReceiverPath(receiver).c_str(), e.what());
      throw;
    }
    ShowErrorOk(e.what());
    // Qt's sender sees the event as not handled.
    return false;
  }
}

} // namespace platform
