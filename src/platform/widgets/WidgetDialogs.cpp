/*
 * Translates the dialog facade's message and input requests into modal Qt boxes and their answers
 * back into the facade's results. Text is converted to UTF-8 on the way in, and typed input back
 * to ANSI on the way out. InstallWidgetDialogs registers both functions and the modeless window
 * rule.
 */
#include "platform/widgets/WidgetDialogs.h"

#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/widgets/ModelessWindows.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

int ShowQtMessage(const std::string& text, TMsgDlgType type, unsigned buttons) {
  QMessageBox box;
  // Messages name files as the file system holds them.
  box.setText(QString::fromStdString(MixedTextToUtf8(text)));
  switch (type) {
  case TMsgDlgType::Warning:
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle("Warning");
    break;
  case TMsgDlgType::Error:
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle("Error");
    break;
  case TMsgDlgType::Information:
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle("Information");
    break;
  case TMsgDlgType::Confirmation:
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle("Confirm");
    break;
  case TMsgDlgType::Custom:
    box.setWindowTitle(QApplication::applicationName());
    break;
  }
  struct Map {
    unsigned bit;
    QMessageBox::StandardButton qt;
    int result;
  };
  // Read in both directions: from the requested bits to Qt buttons, then from the pressed button
  // to the result. Two rows share YesToAll.
  static const Map kMap[] = {
      {mbYes, QMessageBox::Yes, mrYes},
      {mbNo, QMessageBox::No, mrNo},
      {mbOK, QMessageBox::Ok, mrOk},
      {mbCancel, QMessageBox::Cancel, mrCancel},
      {mbAbort, QMessageBox::Abort, mrAbort},
      {mbRetry, QMessageBox::Retry, mrRetry},
      {mbIgnore, QMessageBox::Ignore, mrIgnore},
      {mbAll, QMessageBox::YesToAll, mrAll},
      {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
      {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
      {mbHelp, QMessageBox::Help, mrNone},
  };
  QMessageBox::StandardButtons set;
  for (const auto& m : kMap)
    if (buttons & m.bit) set |= m.qt;
  // A mask with no known bit still needs a button to close the box with.
  if (!set) set = QMessageBox::Ok;
  box.setStandardButtons(set);
  auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  // The bit is tested again because of the shared YesToAll: with only mbYesToAll requested, the
  // mbAll row is skipped and the answer is mrYesToAll.
  for (const auto& m : kMap)
    if ((buttons & m.bit) && m.qt == pressed) return m.result;
  return (buttons & mbCancel) ? mrCancel : mrNone;
}

std::optional<std::string> ShowQtInput(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) {
  bool ok = false;
  QString text = QInputDialog::getText(nullptr, QString::fromStdString(AnsiToUtf8(caption)),
                                       QString::fromStdString(AnsiToUtf8(prompt)), QLineEdit::Normal,
                                       QString::fromStdString(AnsiToUtf8(initial)), &ok);
  // ok separates a cancelled box from a confirmed empty text, which is returned as an empty
  // string.
  if (!ok) return std::nullopt;
  return Utf8ToAnsi(text.toStdString());
}

} // namespace

void InstallWidgetDialogs() {
  Dialogs::InstallBackend({ShowQtMessage, ShowQtInput});
  InstallModelessWindowRule();
}

} // namespace platform
