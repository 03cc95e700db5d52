#include "platform/Dialogs.h"

#include "platform/Ansi.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <map>

namespace platform {
namespace {

struct State {
  bool testMode = false;
  std::deque<int> answers;
  std::deque<std::optional<std::string>> inputs;
  std::map<std::string, std::deque<TModalHandler>> modals;
  std::vector<TShownMessage> shown;
  std::vector<std::string> modalsRun;
};

State& S() {
  static State s;
  return s;
}

// The answer an untouched dialog would give: its default button.
int DefaultAnswer(unsigned buttons) {
  if (buttons & mbOK) return mrOk;
  if (buttons & mbYes) return mrYes;
  if (buttons & mbAbort) return mrAbort;
  if (buttons & mbRetry) return mrRetry;
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

int ShowQtMessage(const std::string& text, TMsgDlgType type, unsigned buttons) {
  if (!qApp) return DefaultAnswer(buttons);
  QMessageBox box;
  box.setText(QString::fromStdString(AnsiToUtf8(text)));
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
  if (!set) set = QMessageBox::Ok;
  box.setStandardButtons(set);
  auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& m : kMap)
    if ((buttons & m.bit) && m.qt == pressed) return m.result;
  return (buttons & mbCancel) ? mrCancel : mrNone;
}

} // namespace

int Dialogs::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
  State& s = S();
  int result;
  if (s.testMode) {
    if (!s.answers.empty()) {
      result = s.answers.front();
      s.answers.pop_front();
    } else {
      result = DefaultAnswer(buttons);
    }
  } else {
    result = ShowQtMessage(text, type, buttons);
  }
  s.shown.push_back({text, type, buttons, result});
  return result;
}

void Dialogs::ShowMessage(const std::string& text) { MessageDlg(text, TMsgDlgType::Custom, mbOK); }

std::optional<std::string> Dialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                               const std::string& initial) {
  State& s = S();
  s.modalsRun.push_back("InputQuery:" + caption);
  if (s.testMode) {
    if (s.inputs.empty()) return std::nullopt;
    auto v = s.inputs.front();
    s.inputs.pop_front();
    return v;
  }
  if (!qApp) return std::nullopt;
  bool ok = false;
  QString text = QInputDialog::getText(nullptr, QString::fromStdString(AnsiToUtf8(caption)),
                                       QString::fromStdString(AnsiToUtf8(prompt)), QLineEdit::Normal,
                                       QString::fromStdString(AnsiToUtf8(initial)), &ok);
  if (!ok) return std::nullopt;
  return Utf8ToAnsi(text.toStdString());
}

int Dialogs::RunModal(const std::string& name, const TModalHandler& show) {
  State& s = S();
  s.modalsRun.push_back(name);
  if (!s.testMode) return show ? show() : mrCancel;
  auto it = s.modals.find(name);
  if (it == s.modals.end() || it->second.empty()) return mrCancel;
  TModalHandler h = std::move(it->second.front());
  it->second.pop_front();
  return h ? h() : mrCancel;
}

void Dialogs::EnableTestMode() { S().testMode = true; }
bool Dialogs::TestMode() { return S().testMode; }
void Dialogs::QueueAnswer(int modalResult) { S().answers.push_back(modalResult); }
void Dialogs::QueueInput(std::optional<std::string> text) { S().inputs.push_back(std::move(text)); }
void Dialogs::QueueModal(const std::string& name, TModalHandler handler) {
  S().modals[name].push_back(std::move(handler));
}
const std::vector<TShownMessage>& Dialogs::Shown() { return S().shown; }
const std::vector<std::string>& Dialogs::ModalsRun() { return S().modalsRun; }
std::string Dialogs::LastText() { return S().shown.empty() ? std::string() : S().shown.back().Text; }

void Dialogs::Reset() {
  State& s = S();
  s.answers.clear();
  s.inputs.clear();
  s.modals.clear();
  s.shown.clear();
  s.modalsRun.clear();
}

} // namespace platform
