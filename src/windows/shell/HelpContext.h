// The help page of a window: F1 anywhere in it opens its context of the
// program's help book (platform/Desktop.h); without that page nothing opens.
#pragma once

class QWidget;

void SetHelpContext(QWidget* window, int context);
// The context F1 opens for the window, 0 when it has none.
int HelpContextOf(const QWidget* window);
