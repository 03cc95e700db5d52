#include "platform/widgets/ModelessWindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

bool TakesTheRule(const QWidget* window) {
  if (!window->isWindow() || window->isModal()) return false;
  switch (window->windowType()) {
  case Qt::Popup:
  case Qt::ToolTip:
  case Qt::SplashScreen:
  case Qt::Desktop:
    return false;
  default:
    return true;
  }
}

class TModelessWindowRule : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!TakesTheRule(window) || !AttachToActiveModal(window)) return false;
    // Without a window system (the offscreen tests) there is no stacking.
    if (QGuiApplication::platformName() == "offscreen") return false;
    // The window is not on the screen yet while its show event runs; it
    // comes to the front once the window system has it.
    QPointer<QWidget> shown(window);
    QMetaObject::invokeMethod(
        window,
        [shown] {
          if (!shown || !shown->isVisible()) return;
          shown->raise();
          shown->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
  }
};

} // namespace

bool KeepAbove(QWidget* window, QWidget* owner) {
  if (!window || !owner) return false;
  owner = owner->window();
  window = window->window();
  // A window that owns the other one (a main window and its own dialog)
  // keeps its place: the reverse link would make a loop.
  if (window == owner || window->isAncestorOf(owner)) return false;
  // The window system's windows, so that the link can be set before the
  // window is on the screen.
  owner->winId();
  window->winId();
  QWindow* ownerHandle = owner->windowHandle();
  QWindow* handle = window->windowHandle();
  if (!ownerHandle || !handle || handle->isAncestorOf(ownerHandle, QWindow::IncludeTransients)) return false;
  if (!ownerHandle->isAncestorOf(handle, QWindow::IncludeTransients)) handle->setTransientParent(ownerHandle);
  return true;
}

bool AttachToActiveModal(QWidget* window) {
  if (!window || !TakesTheRule(window)) return false;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == window) return false;
  return KeepAbove(window, modal);
}

void InstallModelessWindowRule() {
  static QPointer<QObject> installed;
  if (installed || !qApp) return;
  installed = new TModelessWindowRule(qApp);
  qApp->installEventFilter(installed);
}

} // namespace platform
