// The program's QApplication: an exception that a handler lets out (a
// conversion error of a typed value, an allocation that failed) is caught
// where the event was delivered and its message shown through the dialog
// facade, and the program goes on, as the event loop of the program's
// windows always did. Qt itself gives no guarantee for an exception that
// passes through its event loop.
#pragma once

#include <QApplication>

namespace platform {

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // Tests let the exception pass on after naming the receiver and the event
  // on standard error, so that it fails the test in which it escaped.
  static void PassEscapesOn(bool on);
};

// The object names from the receiver's window down to the receiver
// ("TWindow/Panel/Button"), for the report of an escaped exception.
std::string ReceiverPath(const QObject* receiver);

} // namespace platform
