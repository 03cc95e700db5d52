// A window a command makes, runs modally and owns: the command deletes it,
// once, when its run has ended, whichever way it was closed (Escape, the
// close box, its buttons, a close from elsewhere). Its owner window is not
// closed under the run (its close waits for the run's end), and a window
// deleted during its run by other means is not deleted a second time.
#pragma once
#include <functional>
#include <string>

class QDialog;

namespace platform {

// Runs window modally through the dialog facade under name (as
// Dialogs::RunModal does) and deletes it afterwards. `after` reads what the
// window holds before it goes; it is skipped when the window is gone
// already. A window shown before its run is hidden first, so that its run
// is modal (exec() of a shown window blocks no other window). The result of
// the run; mrCancel when the window went during it.
int RunOwnedModal(const std::string& name, QDialog* window, const std::function<void()>& after = {});

// The same for a window whose own modal run is `run` (its ShowModal).
int RunOwnedModal(QDialog* window, const std::function<int()>& run, const std::function<void()>& after = {});

} // namespace platform
