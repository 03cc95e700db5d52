// A window shown without being modal while a modal window runs takes input
// and comes to the front. Qt blocks every window that does not belong to the
// running modal window; the system's windows are shown modeless from the
// modal 2D window (and from other modal windows) and must stay usable, so
// each such window is handed to the modal window as its transient child the
// moment it is shown. Ownership and the window's own flags stay as they were.
#pragma once

class QWidget;

namespace platform {

// A second rule, for the module windows (velocity analysis, 3D
// interpretation, modelling, travel times, the fixed-array viewer, the 3D
// scan and the 2D window of the full layout): opened from a window that is
// not modal, such a window is a window of its own on the desktop, of the
// window system's normal kind, not kept above its owner and raised, lowered
// and minimised alone. Its owner still frees it. Opened while a modal window
// runs, it belongs to the modal window as above.

// Installs the rules on the running application, once; every later show of a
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

// Makes window a module window (the second rule) for the show that follows:
// a normal window of its own when no modal window runs, else a dialog of the
// modal window. Call it before each show; a hidden window only changes kind.
void PrepareModuleWindow(QWidget* window);

// Shows window modally (application-modal) above owner, whatever kind of
// window it was: the way a module window is opened from a modal command.
// The caller waits for it to close and then calls EndModalShow.
void ShowModalAbove(QWidget* window, QWidget* owner);
void EndModalShow(QWidget* window);

// True when window is, on the window system, a window of its own: normal
// kind, no window it is kept above.
bool IsOwnWindow(QWidget* window);

} // namespace platform
