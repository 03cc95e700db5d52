// A window's own run (a load, a filter, a transform) lets pending events
// through so that its progress stays painted and its Cancel acts. While it
// runs, the window takes no command of its own: clicks, keys, wheel turns
// and shortcuts aimed at it, at its controls or at the menus opened from it
// are refused, so that a second run cannot start inside the first. Other
// windows (the status window with its Cancel, a message box) take input as
// before. Guards nest; the window is open to commands again when the last
// guard of it ends.
#pragma once
#include <QPointer>
#include <QWidget>

namespace platform {

class TWindowRunGuard {
public:
  explicit TWindowRunGuard(QWidget* window);
  ~TWindowRunGuard();
  TWindowRunGuard(const TWindowRunGuard&) = delete;
  TWindowRunGuard& operator=(const TWindowRunGuard&) = delete;

private:
  QPointer<QWidget> window_;
};

// True while a run of the window (the top-level window of w) is in progress.
bool WindowRunInProgress(const QWidget* w);

} // namespace platform
