// A window shown without being modal while a modal window runs takes input
// and comes to the front. Qt blocks every window that does not belong to the
// running modal window; the system's windows are shown modeless from the
// modal 2D window (and from other modal windows) and must stay usable, so
// each such window is handed to the modal window as its transient child the
// moment it is shown. Ownership and the window's own flags stay as they were.
#pragma once

class QWidget;

namespace platform {

// Installs the rule on the running application, once; every later show of a
// top-level window follows it. InstallWidgetDialogs installs it.
void InstallModelessWindowRule();

// The rule for one window that is being shown: when a modal window other than
// window runs, window becomes its transient child (unless window is the modal
// window's own owner). True when window now belongs to the modal window.
bool AttachToActiveModal(QWidget* window);

// window becomes the transient child of owner's window: it takes input
// whenever owner does and the window system keeps it above owner. Nothing
// happens when window owns owner (the link would make a loop). True when
// window belongs to owner afterwards.
bool KeepAbove(QWidget* window, QWidget* owner);

} // namespace platform
