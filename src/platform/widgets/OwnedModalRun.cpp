#include "platform/widgets/OwnedModalRun.h"

#include "platform/Dialogs.h"
#include "platform/widgets/WindowRunGuard.h"

#include <QDialog>
#include <QPointer>

namespace platform {

int RunOwnedModal(QDialog* window, const std::function<int()>& run, const std::function<void()>& after) {
  const QPointer<QDialog> owned(window);
  int result = mrCancel;
  {
    // The window that owns it stays while it runs: a close of the owner
    // (asked for by the program; the user's input is blocked by the modal
    // run) is carried out when the run has ended, so the owner does not
    // take the window away under its run and its own code after it.
    const TWindowRunGuard ownerStays(window ? window->parentWidget() : nullptr);
    result = run();
  }
  if (owned && after) after();
  // Deleted here only: a window its owner took away meanwhile is gone.
  delete owned.data();
  return result;
}

int RunOwnedModal(const std::string& name, QDialog* window, const std::function<void()>& after) {
  const QPointer<QDialog> owned(window);
  return RunOwnedModal(
      window,
      [&name, owned] {
        return Dialogs::RunModal(name, [owned] {
          if (!owned) return static_cast<int>(mrCancel);
          if (owned->isVisible()) owned->hide();
          return owned->exec();
        });
      },
      after);
}

} // namespace platform
