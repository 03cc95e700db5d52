#include "shell/ProgramEntry.h"

#include <QApplication>
#include <QLabel>

// The windows and the start-up sequence arrive with the application shell;
// until then the program opens a window that names itself.
int RunProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Korvex2DLite");
  QLabel label("Korvex2DLite");
  label.setWindowTitle("Korvex2DLite");
  label.resize(400, 120);
  label.show();
  return QApplication::exec();
}
