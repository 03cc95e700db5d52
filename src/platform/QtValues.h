// Values as Qt holds them: the system's Windows-1252 text as a QString and
// back (characters outside Windows-1252 become '?'), and colours held as
// 0x00BBGGRR as a QColor and back. Used wherever text or colours meet Qt,
// the drawing canvas as well as the windows.
#pragma once
#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

namespace platform {

QString AnsiToQString(const std::string& ansi);
std::string QStringToAnsi(const QString& text);

QColor ToQColor(std::uint32_t color);
std::uint32_t FromQColor(const QColor& color);

} // namespace platform
