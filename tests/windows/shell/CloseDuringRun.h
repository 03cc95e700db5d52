// A window closed while its own run goes on, the ways a user closes it:
// the window system's close (the close box: a close event sent to the
// window's QWindow, which reaches the widget as a spontaneous one) or a
// close the program asks for (QWidget::close(), as "Exit" does). The close
// is sent once, from a timer, as soon as `when` holds while the run lets
// events through.
#pragma once
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace windowtest {

enum class TCloseWay { CloseBox, CloseCall };

inline const char* CloseWayName(TCloseWay way) { return way == TCloseWay::CloseBox ? "close box" : "close()"; }

// Closes window the given way (now).
inline void CloseWindow(QWidget* window, TCloseWay way) {
  if (way == TCloseWay::CloseCall) {
    window->close();
    return;
  }
  QWindow* handle = window->windowHandle();
  if (!handle) return;
  QCloseEvent event;
  QCoreApplication::sendEvent(handle, &event);
}

class TCloseDuringRun {
public:
  TCloseDuringRun(QWidget* window, TCloseWay way, std::function<bool()> when, int intervalMs = 5)
      : window_(window), way_(way), when_(std::move(when)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (sent_ || !window_ || !when_()) return;
      sent_ = true;
      CloseWindow(window_, way_);
      // What the close did at once: the window still there and shown.
      stayed_ = window_ && window_->isVisible();
    });
    poll_.start(intervalMs);
  }
  // Stops polling; true when the close was sent.
  bool Stop() {
    poll_.stop();
    return sent_;
  }
  // The window was still there, shown, right after the close was sent.
  bool StayedWhileRunning() const { return stayed_; }

private:
  QPointer<QWidget> window_;
  TCloseWay way_;
  std::function<bool()> when_;
  QTimer poll_;
  bool sent_ = false, stayed_ = false;
};

// Lets the queued and deferred work run (a close carried out after the run,
// the deletion of a closed window).
inline void SettleEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

} // namespace windowtest
