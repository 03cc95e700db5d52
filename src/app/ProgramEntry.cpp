#include "app/ProgramEntry.h"

#include "geometry/TraceHeaderOperations.h"

#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/SystemPrinter.h"
#include "platform/widgets/WidgetDialogs.h"
#include "shell/StartupState.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace {

std::string BaseTitle(const char* programTitle) {
  const char* title = std::getenv("KORVEX_TITLE");
  if (title && *title) return title;
  return programTitle ? programTitle : kProgramName;
}

// Closes what a user would close: the modal window on top, else the main
// window, repeated until the program has ended.
void CloseLikeAUser() {
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    return;
  }
  if (Windows.KorvexWin && Windows.KorvexWin->isVisible()) {
    Windows.KorvexWin->close();
    return;
  }
  QCoreApplication::exit(Windows.ExitCode);
}

void StartAutoQuit(QApplication& app) {
  const char* text = std::getenv("KORVEX_AUTOQUIT_MS");
  if (!text || !*text) return;
  const int ms = std::atoi(text);
  auto* timer = new QTimer(&app);
  QObject::connect(timer, &QTimer::timeout, timer, [timer] {
    timer->setInterval(100);
    CloseLikeAUser();
  });
  timer->start(ms > 0 ? ms : 1);
}

void TakeCommandLine() {
  StartupState.ProgramFilePath = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  StartupState.CommandLineArguments.clear();
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i)
    StartupState.CommandLineArguments.push_back(QFile::encodeName(arguments[i]).toStdString());
}

} // namespace

int RunProgram(int argc, char** argv, const char* title) {
  platform::TApplication app(argc, argv);
  QApplication::setApplicationName(kProgramName);
  platform::InstallWidgetDialogs();
  platform::InstallSystemPrinter();
  ConnectTraceHeaderOperationHooks();
  StartAutoQuit(app);
  platform::TInstanceLock instanceLock;
  const int instance = instanceLock.Acquire();
  if (instance == 0) {
    platform::ShowMessage(kSecondStartOnlyMessage);
    return kExitThirdStartRefused;
  }
  const std::string base = BaseTitle(title);
  StartupState.ApplicationTitle = instance == 1 ? base : base + "_";
  QApplication::setApplicationDisplayName(QString::fromStdString(StartupState.ApplicationTitle));
  // The program ends when its main window or, in the compact layout, the
  // 2D window closes, never because some window was the last to close.
  QApplication::setQuitOnLastWindowClosed(false);
  TakeCommandLine();
  CreateStartupWindows();
  int exitCode = Windows.ExitCode;
  if (!Windows.Terminating) {
    Windows.KorvexWin->show();
    // The first activation, also on desktops that never activate a window
    // on their own; a later activation event finds it done.
    QTimer::singleShot(0, Windows.KorvexWin, [] {
      if (Windows.KorvexWin) Windows.KorvexWin->FormActivate();
    });
    exitCode = QApplication::exec();
    if (Windows.Terminating) exitCode = Windows.ExitCode;
  }
  DestroyStartupWindows();
  instanceLock.Release();
  return exitCode;
}
