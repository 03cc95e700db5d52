#include "platform/widgets/WindowRunGuard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <vector>

namespace platform {
namespace {

// The windows with a run in progress (a window once a guard).
std::vector<QPointer<QWidget>>& RunningWindows() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

// The closes asked for while a window ran, done when its run has ended.
struct TPendingClose {
  QPointer<QWidget> Window;
  std::function<void()> Close;
};

std::vector<TPendingClose>& PendingCloses() {
  static std::vector<TPendingClose> closes;
  return closes;
}

std::vector<std::function<void()>>& AfterRuns() {
  static std::vector<std::function<void()>> after;
  return after;
}

std::function<void()>& StopRequest() {
  static std::function<void()> request;
  return request;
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
    if (RunningWindows().empty()) return false;
    // The close box, "Exit" or a close() of a running window: the window
    // stays until its run has returned.
    if (event->type() == QEvent::Close) {
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || !w->isWindow() || !Running(w)) return false;
      QPointer<QWidget> window(w);
      // Only the user's own close (the window system's) stops the run; a
      // close the program asks for waits for it.
      DeferCloseWhileRunning(
          w,
          [window] {
            if (window) window->close();
          },
          event->spontaneous());
      event->ignore();
      return true;
    }
    if (!IsCommandInput(event->type())) return false;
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
  if (windows.empty() && !AfterRuns().empty()) {
    std::vector<std::function<void()>> after;
    after.swap(AfterRuns());
    for (const auto& then : after) QTimer::singleShot(0, qApp, then);
  }
  if (!window_ || Running(window_)) return;
  // The run of the window is over: a close asked for meanwhile is done now,
  // as it would have been without the run (a window goes by deleteLater, so
  // the rest of the handler still finds it). Left by an exception, the
  // close waits for the handler to have returned.
  auto& closes = PendingCloses();
  std::function<void()> close;
  for (auto c = closes.begin(); c != closes.end();) {
    if (c->Window == window_) close = std::move(c->Close);
    if (!c->Window || c->Window == window_)
      c = closes.erase(c);
    else
      ++c;
  }
  if (!close) return;
  if (std::uncaught_exceptions() > 0)
    QTimer::singleShot(0, window_.data(), std::move(close));
  else
    close();
}

bool WindowRunInProgress(const QWidget* w) { return w && Running(w->window()); }

void ConnectRunButton(QAbstractButton* button, QWidget* window, std::function<void()> command) {
  QObject::connect(button, &QAbstractButton::clicked, button, [button, target = QPointer<QWidget>(window), command] {
    if (!RunOfWindow(target, command)) button->toggle();
  });
}

bool DeferCloseWhileRunning(QWidget* w, std::function<void()> close, bool stopRun) {
  QWidget* window = w ? w->window() : nullptr;
  if (!Running(window)) return false;
  auto& closes = PendingCloses();
  // One close is enough: a second one asked for meanwhile replaces it.
  const auto same = std::find_if(closes.begin(), closes.end(), [window](const TPendingClose& c) { return c.Window == window; });
  if (same != closes.end()) {
    same->Close = std::move(close);
  } else {
    closes.push_back({window, std::move(close)});
  }
  if (stopRun && StopRequest()) StopRequest()();
  return true;
}

void AfterAllRuns(std::function<void()> then) {
  if (RunningWindows().empty())
    then();
  else
    AfterRuns().push_back(std::move(then));
}

void SetRunStopRequest(std::function<void()> request) { StopRequest() = std::move(request); }

} // namespace platform
