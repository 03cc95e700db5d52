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

// File and folder names pass between the file system and the windows in
// the file system's encoding (UTF-8), not through the Windows-1252 table of
// the stored texts: "Mein Projekt äöü ß" is shown as it is named. Bytes that
// are no UTF-8 are shown as the replacement character.
QString PathToQString(const std::string& path);
std::string QStringToPath(const QString& text);
// A message or status line that may name files (MixedTextToUtf8).
QString MessageTextToQString(const std::string& text);
// A name typed as the system's Windows-1252 text (an input query's answer)
// as the file system's name.
std::string AnsiTextToPath(const std::string& ansi);
// A file name offered as the system's Windows-1252 text (an input query's
// default); characters outside Windows-1252 become '?'.
std::string PathToAnsiText(const std::string& path);

QColor ToQColor(std::uint32_t color);
std::uint32_t FromQColor(const QColor& color);

} // namespace platform
