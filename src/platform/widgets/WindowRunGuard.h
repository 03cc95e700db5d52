// A window's own run (a load, a filter, a transform) lets pending events
// through so that its progress stays painted and its Cancel acts. While it
// runs, the window takes no command of its own: clicks, keys, wheel turns
// and shortcuts aimed at it, at its controls or at the menus opened from it
// are refused, so that a second run cannot start inside the first. Other
// windows (the status window with its Cancel, a message box) take input as
// before. Guards nest; the window is open to commands again when the last
// guard of it ends.
//
// A window closed while its run goes on (its close box, "Exit", a close()
// from elsewhere, the end of a modal run) is not taken away under the run:
// the close is carried out once the run has returned, so that nothing the
// run touches afterwards is gone; the close box also asks the run to stop
// (the run-stop request, as the status window's Cancel).
#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class QAbstractButton;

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

// A command of w's window as its run: refused (nothing done, false) while
// another run of that window is in progress, else done under a guard of it.
// Start buttons and start items connect through it, so that a second press
// starts nothing and a close waits for the run.
template <typename F> bool RunOfWindow(QWidget* w, F&& run) {
  if (WindowRunInProgress(w)) return false;
  const TWindowRunGuard guard(w);
  std::forward<F>(run)();
  return true;
}

// A start button whose click is the command of window's window as its run
// (RunOfWindow); a refused click leaves a checkable button (a busy mark) in
// the state the running run gave it.
void ConnectRunButton(QAbstractButton* button, QWidget* window, std::function<void()> command);

// While a run of w's window is in progress: keeps `close` to be done when
// the window's last guard ends (the run has returned; only while the window
// still exists), with stopRun asks the run to stop, and returns true.
// Otherwise false, and the caller closes now. A close event of a running
// window goes this way by itself; the window system's own (the close box)
// stops the run.
bool DeferCloseWhileRunning(QWidget* w, std::function<void()> close, bool stopRun);

// Does `then` now when no window's run is in progress, else when the last
// run of any window has ended: the program ends only after the runs, so
// that none is left inside windows that are being taken down.
void AfterAllRuns(std::function<void()> then);

// What asks a run to stop when its window is closed (set by the program
// where the stop channel lives; none: the close only waits for the run).
void SetRunStopRequest(std::function<void()> request);

} // namespace platform
