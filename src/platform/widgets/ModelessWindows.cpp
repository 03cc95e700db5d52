#include "platform/widgets/ModelessWindows.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

// Marks the windows of the second rule.
constexpr const char* kModuleWindowProperty = "korvexModuleWindow";

// Changes only the kind of window; a shown window is hidden by the change.
void SetWindowKind(QWidget* window, Qt::WindowType kind) {
  if (window->windowType() == kind) return;
  window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | kind);
}

bool ModalRunsBeside(const QWidget* window) {
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != window;
}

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
    if (!TakesTheRule(window)) return false;
    // A module window shown while no modal window runs keeps no link to its
    // owner (Qt gives a window with a parent one when it is made).
    if (window->property(kModuleWindowProperty).toBool() && !ModalRunsBeside(window)) {
      if (QWindow* handle = window->windowHandle()) handle->setTransientParent(nullptr);
      return false;
    }
    if (!AttachToActiveModal(window)) return false;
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

void PrepareModuleWindow(QWidget* window) {
  if (!window || !window->isWindow()) return;
  window->setProperty(kModuleWindowProperty, true);
  if (window->isModal()) return;
  SetWindowKind(window, ModalRunsBeside(window) ? Qt::Dialog : Qt::Window);
}

void ShowModalAbove(QWidget* window, QWidget* owner) {
  if (!window) return;
  // Kind and modality take effect at the next show.
  window->hide();
  // A dialog kind: the window system keeps it above its owner.
  SetWindowKind(window, Qt::Dialog);
  window->setWindowModality(Qt::ApplicationModal);
  KeepAbove(window, owner);
  window->show();
}

void EndModalShow(QWidget* window) {
  if (!window) return;
  window->setWindowModality(Qt::NonModal);
}

bool IsOwnWindow(QWidget* window) {
  if (!window || !window->isWindow() || window->windowType() != Qt::Window) return false;
  const QWindow* handle = window->windowHandle();
  return !handle || !handle->transientParent();
}

void InstallModelessWindowRule() {
  static QPointer<QObject> installed;
  if (installed || !qApp) return;
  installed = new TModelessWindowRule(qApp);
  qApp->installEventFilter(installed);
}

} // namespace platform
