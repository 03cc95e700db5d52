/*
 * Converts text and colours between the program's own forms and Qt's, one call at a time with no
 * state; Windows-1252 text passes through UTF-8 on the way, while file names are taken as UTF-8
 * already.
 */
#include "platform/QtValues.h"

#include "platform/Ansi.h"

namespace platform {

QString AnsiToQString(const std::string& ansi) { return QString::fromStdString(AnsiToUtf8(ansi)); }

std::string QStringToAnsi(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

QString PathToQString(const std::string& path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }

std::string QStringToPath(const QString& text) { return text.toUtf8().toStdString(); }

std::string AnsiTextToPath(const std::string& ansi) { return AnsiToUtf8(ansi); }

std::string PathToAnsiText(const std::string& path) { return Utf8ToAnsi(path); }

QString MessageTextToQString(const std::string& text) { return QString::fromStdString(MixedTextToUtf8(text)); }

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor ToQColor(std::uint32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::uint32_t FromQColor(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | static_cast<std::uint32_t>(color.green()) << 8 |
         static_cast<std::uint32_t>(color.blue()) << 16;
}

} // namespace platform
