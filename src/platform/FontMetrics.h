// The system's font values as Qt fonts for the controls that show text
// (lists, labels, the font dialog): "Arial" is "Liberation Sans", "Small" a
// small sans; sizes in points on the 96-dpi screen, as the drawing canvas
// takes them.
#pragma once
#include "platform/FontValue.h"

class QFont;

namespace platform {

QFont ToQFont(const TFontValue& font);
// Name, size and style from a Qt font (the colour is kept from `base`).
TFontValue FromQFont(const QFont& font, const TFontValue& base);

} // namespace platform
