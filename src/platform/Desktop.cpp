/*
 * Reads the screen's size and depth, keeps the program's cursor, and opens local help pages
 * through Qt. The cursor functions share one map, in which number 1 is the program's cursor.
 * Registration has to follow creation of the Qt application, while the screen query falls back to
 * default values without one.
 */
#include "platform/Desktop.h"

#include "platform/Paths.h"

#include <QCursor>
#include <QFile>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

#include <map>
#include <memory>

namespace platform {
namespace {

// The registered cursors by number; they live as long as the program.
std::map<int, std::unique_ptr<QCursor>>& Cursors() {
  static std::map<int, std::unique_ptr<QCursor>> cursors;
  return cursors;
}

QPixmap CrossCursorPicture() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(Qt::white);
  // White lines beside black ones keep the cross visible on light and dark backgrounds. Pixels 13
  // to 19 stay empty along both axes, which leaves the centre open.
  painter.drawLine(16, 0, 16, 12), painter.drawLine(16, 20, 16, 31);
  painter.drawLine(0, 16, 12, 16), painter.drawLine(20, 16, 31, 16);
  painter.setPen(Qt::black);
  painter.drawLine(15, 0, 15, 12), painter.drawLine(15, 20, 15, 31);
  painter.drawLine(0, 15, 12, 15), painter.drawLine(20, 15, 31, 15);
  return picture;
}

} // namespace

TDisplayCapabilities ReadScreenCapabilities() {
  TDisplayCapabilities caps;
  QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return caps;
  caps.BitsPerPixel = screen->depth() > 0 ? screen->depth() : 32;
  caps.WidthPixels = screen->geometry().width();
  caps.HeightPixels = screen->geometry().height();
  // 8 bits per pixel give 256 colours, while 24 or 32 give -1.
  caps.ColorCount = caps.BitsPerPixel <= 8 ? (1 << caps.BitsPerPixel) : -1;
  return caps;
}

void RegisterProgramCursor() {
  // A pixmap needs the Qt application. A repeated call changes nothing, so pointers handed out by
  // ProgramCursor stay valid.
  if (!qGuiApp || Cursors().count(1)) return;
  // The hot spot 15, 15 is where the black lines would cross.
  Cursors()[1] = std::make_unique<QCursor>(CrossCursorPicture(), 15, 15);
}

bool ProgramCursorRegistered() { return Cursors().count(1) != 0; }

const QCursor* ProgramCursor() {
  const auto it = Cursors().find(1);
  return it == Cursors().end() ? nullptr : it->second.get();
}

std::string HelpPagePath(const std::string& programDirectory, const std::string& helpFile, int context) {
  std::string book = ChangeFileExt(ExtractFileName(helpFile), "");
  return JoinPath(JoinPath(JoinPath(programDirectory, "help"), book), std::to_string(context) + ".html");
}

bool OpenHelpPage(const std::string& programDirectory, const std::string& helpFile, int context) {
  const std::string page = HelpPagePath(programDirectory, helpFile, context);
  if (!FileExists(page)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(page))));
}

} // namespace platform
