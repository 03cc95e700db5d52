// Small pieces that the windows share: text of controls in the system's
// Windows-1252 bytes, colours held as 0x00BBGGRR, the colour buttons that
// show their colour as their caption colour, filled panel backgrounds, the
// colour and font dialogs run through the dialog facade, the name filters of
// the file dialogs, the layout of the windows that show one picture under a
// panel, the windows kept on their screen, and the activation event.
#pragma once
#include <vector>
#include "platform/FontValue.h"
#include "platform/QtValues.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class QAbstractButton;
class QEvent;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace platform {

// The text of an edit as Windows-1252, and the edit given a text, the same
// way as AnsiToQString/QStringToAnsi (platform/QtValues.h).
std::string EditText(const QLineEdit* edit);
void SetEditText(QLineEdit* edit, const std::string& ansi);
// The same for an edit that holds a file or folder name: its text passes in
// the file system's encoding (UTF-8, PathToQString/QStringToPath), so that
// the file gets the name as typed and a name on disk is shown as it is.
std::string EditPath(const QLineEdit* edit);
void SetEditPath(QLineEdit* edit, const std::string& path);

// The colour buttons and panels show their colour as the colour of their
// caption. The colour is kept with the control as well, because the caption
// colour that a style resolves may differ from the colour that was set;
// FontColor gives the colour that was set.
void SetFontColor(QWidget* control, std::uint32_t color);
std::uint32_t FontColor(const QWidget* control);

// The control paints its whole background in the colour.
void FillBackground(QWidget* control, const QColor& color);

// A top-level window moved into the free area of its screen, so that no
// part of it lies off the screen, and made no larger than that area unless
// it was given a size; moved again whenever it grows while it is shown.
void KeepWindowOnScreen(QWidget* window);
// The largest size a window can take within the free area of its screen
// with its frame (the frame of a shown window while it has none yet).
QSize ScreenRoomOf(const QWidget* window);
// A window larger than the free area of its screen (a module window's
// designed size on a small screen) made as large as that area, whatever size
// it was given, and moved onto it.
void ShrinkOntoScreen(QWidget* window);
// A control placed by hand stays inside its parent: whenever it is moved or
// the parent is resized it is moved back inside (as far as it fits).
void KeepInsideParent(QWidget* control);
// Side panels of a window whose layout lets it be narrower than its content:
// whenever one of them is shown, a window too narrow for the shown panels is
// widened to its layout's least width, as far as its screen allows.
void WidenForShownPanels(QWidget* window, const std::vector<QWidget*>& panels);

// The setting follows the control from now on: the check state of a check
// box or button, the text of an edit (as Windows-1252). The setting must
// outlive the control.
void MirrorCheck(QAbstractButton* button, bool& setting);
void MirrorEdit(QLineEdit* edit, std::string& setting);

// The modal colour dialog "ColorDialog1" opened on color; on OK color takes
// the choice and the result is true. A cancel leaves color as it was.
bool RunColorDialog(QWidget* parent, std::uint32_t& color);
// The modal font dialog "FontDialog1" opened on font, the same way.
bool RunFontDialog(QWidget* parent, TFontValue& font);

// A filter of the form "label|pattern;pattern|label|pattern" as the name
// filters of a file dialog ("label (pattern pattern)", ...).
QStringList FileDialogNameFilters(const std::string& filter);

// The layout of a window that shows one picture: panel (of fixed height) on
// top, below it a scroll box named scrollBoxName that holds content and
// takes the rest of the window; no margins and no spacing.
QScrollArea* PlacePanelOverScrollBox(QWidget* window, QWidget* panel, QWidget* content,
                                     const char* scrollBoxName);

// The window became the active window (the moment a form's activate handler
// runs).
bool BecameActive(const QEvent* event, const QWidget* window);

} // namespace platform
