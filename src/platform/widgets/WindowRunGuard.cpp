#include "platform/widgets/WindowRunGuard.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QShortcut>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

// The windows with a run in progress (a window once a guard).
std::vector<QPointer<QWidget>>& RunningWindows() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

bool Running(const QWidget* window) {
  if (!window) return false;
  for (const QPointer<QWidget>& w : RunningWindows())
    if (w.data() == window) return true;
  return false;
}

// The window a widget's input goes to: its own top-level window, or for a
// menu popup the window the menu was opened from.
const QWidget* CommandWindow(const QWidget* w) {
  while (w) {
    if (Running(w)) return w;
    if (w->isWindow() && !qobject_cast<const QMenu*>(w)) return w;
    w = w->parentWidget();
  }
  return nullptr;
}

bool IsCommandInput(QEvent::Type type) {
  switch (type) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
  case QEvent::Shortcut:
  case QEvent::ShortcutOverride:
  case QEvent::TouchBegin:
  case QEvent::TabletPress:
    return true;
  default:
    return false;
  }
}

class TRunInputFilter : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (RunningWindows().empty() || !IsCommandInput(event->type())) return false;
    if (const auto* w = qobject_cast<const QWidget*>(watched)) return Running(CommandWindow(w));
    // A shortcut goes to its action or shortcut object: refused while the
    // window it would act in runs.
    if (event->type() == QEvent::Shortcut || event->type() == QEvent::ShortcutOverride) {
      if (const auto* s = qobject_cast<const QShortcut*>(watched)) return Running(CommandWindow(s->parentWidget()));
      if (qobject_cast<const QAction*>(watched)) return Running(CommandWindow(QApplication::activeWindow()));
    }
    return false;
  }
};

TRunInputFilter* Filter() {
  static TRunInputFilter* filter = nullptr;
  if (!filter && qApp) {
    filter = new TRunInputFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
  }
  return filter;
}

} // namespace

TWindowRunGuard::TWindowRunGuard(QWidget* window) : window_(window ? window->window() : nullptr) {
  if (!window_) return;
  Filter();
  RunningWindows().emplace_back(window_);
}

TWindowRunGuard::~TWindowRunGuard() {
  auto& windows = RunningWindows();
  // One entry of this guard goes (another guard of the same window stays).
  const auto it = std::find(windows.begin(), windows.end(), window_);
  if (it != windows.end()) windows.erase(it);
  windows.erase(std::remove(windows.begin(), windows.end(), QPointer<QWidget>()), windows.end());
}

bool WindowRunInProgress(const QWidget* w) { return w && Running(w->window()); }

} // namespace platform
