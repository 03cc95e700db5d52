/*
 * Converts stored font values to Qt fonts and back, exchanging points for pixels at 96 dpi and
 * replacing family names on the way to Qt only.
 */
#include "platform/FontMetrics.h"

#include "platform/Ansi.h"
#include "platform/Rounding.h"

#include <QFont>

#include <algorithm>

namespace platform {
namespace {

QString FontFamily(const std::string& name) {
  if (name == "Arial" || name.empty()) return QStringLiteral("Liberation Sans");
  if (name == "Small" || name == "Small Fonts") return QStringLiteral("DejaVu Sans");
  return QString::fromStdString(AnsiToUtf8(name));
}

} // namespace

QFont ToQFont(const TFontValue& f) {
  QFont font(FontFamily(f.Name));
  // 7 points are 9.33 pixels, so 9. Qt ignores a pixel size of 0 or less, hence the minimum of 1.
  font.setPixelSize(std::max<int>(1, static_cast<int>(Round(f.Size * 96.0L / 72.0L))));
  font.setBold((f.Style & fsBold) != 0);
  font.setItalic((f.Style & fsItalic) != 0);
  font.setUnderline((f.Style & fsUnderline) != 0);
  font.setStrikeOut((f.Style & fsStrikeOut) != 0);
  return font;
}

TFontValue FromQFont(const QFont& font, const TFontValue& base) {
  TFontValue f = base;
  f.Name = Utf8ToAnsi(font.family().toStdString());
  // pointSize is -1 for a font sized in pixels, as ToQFont makes them; 9 pixels give 6.75 and so 7
  // points again.
  if (font.pointSize() > 0)
    f.Size = font.pointSize();
  else if (font.pixelSize() > 0)
    f.Size = static_cast<int>(Round(font.pixelSize() * 72.0L / 96.0L));
  f.Style = (font.bold() ? fsBold : 0u) | (font.italic() ? fsItalic : 0u) |
            (font.underline() ? fsUnderline : 0u) | (font.strikeOut() ? fsStrikeOut : 0u);
  return f;
}

} // namespace platform
