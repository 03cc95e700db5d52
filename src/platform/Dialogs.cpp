/*
 * Decides who answers a dialog and records what was asked. Outside test mode the installed backend
 * answers, or for a modal dialog the caller's own function. In test mode a queued answer comes
 * first, then the test answerer, then a fixed default. Queues, records and hooks live in one
 * shared state without locking, so calls are expected from one thread.
 */
#include "platform/Dialogs.h"

#include <deque>
#include <map>

namespace platform {
namespace {

struct State {
  bool testMode = false;
  std::deque<int> answers;
  // A queued answer of an input query: a text (nullopt = cancel), or OK on
  // whatever the query offers.
  struct TQueuedInput {
    std::optional<std::string> Text;
    bool TakesInitial = false;
  };
  std::deque<TQueuedInput> inputs;
  std::map<std::string, std::deque<TModalHandler>> modals;
  std::vector<TShownMessage> shown;
  std::vector<std::string> modalsRun;
  TDialogBackend backend;
  Dialogs::TTestAnswerer answerer;
};

// Built on first use, so it is ready even for calls made during static initialisation.
State& S() {
  static State s;
  return s;
}

// The answer an untouched dialog would give: its default button.
int DefaultAnswer(unsigned buttons) {
  // The order of the tests decides: Yes, No and Cancel together give mrYes, OK with Cancel gives
  // mrOk. A mask with none of the tested buttons also gives mrOk.
  if (buttons & mbOK) return mrOk;
  if (buttons & mbYes) return mrYes;
  if (buttons & mbAbort) return mrAbort;
  if (buttons & mbRetry) return mrRetry;
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return mrOk;
}

} // namespace

int Dialogs::MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
  State& s = S();
  int result;
  if (s.testMode) {
    if (!s.answers.empty()) {
      // A queued answer is returned as it is, without a check that its button was offered.
      result = s.answers.front();
      s.answers.pop_front();
    } else {
      result = s.answerer.Message ? s.answerer.Message(text, type, buttons) : DefaultAnswer(buttons);
    }
  } else {
    result = s.backend.Message ? s.backend.Message(text, type, buttons) : DefaultAnswer(buttons);
  }
  // Recorded after the answer is known, so a box opened while this one is being answered comes
  // earlier in the list.
  s.shown.push_back({text, type, buttons, result});
  return result;
}

void Dialogs::ShowMessage(const std::string& text) { MessageDlg(text, TMsgDlgType::Custom, mbOK); }

std::optional<std::string> Dialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                               const std::string& initial) {
  State& s = S();
  // The prefix tells input queries from modal dialogs, which share this list.
  s.modalsRun.push_back("InputQuery:" + caption);
  if (s.testMode) {
    if (s.inputs.empty()) return s.answerer.Input ? s.answerer.Input(caption, prompt) : std::nullopt;
    auto v = s.inputs.front();
    s.inputs.pop_front();
    return v.TakesInitial ? std::optional<std::string>(initial) : v.Text;
  }
  return s.backend.Input ? s.backend.Input(caption, prompt, initial) : std::nullopt;
}

int Dialogs::RunModal(const std::string& name, const TModalHandler& show) {
  State& s = S();
  s.modalsRun.push_back(name);
  if (!s.testMode) return show ? show() : mrCancel;
  auto it = s.modals.find(name);
  if (it == s.modals.end() || it->second.empty()) {
    // ModalWindow takes precedence over Modal because it also receives show and can run the real
    // dialog.
    if (s.answerer.ModalWindow) return s.answerer.ModalWindow(name, show);
    return s.answerer.Modal ? s.answerer.Modal(name) : mrCancel;
  }
  // The handler leaves the queue before it runs, so it may itself open a dialog of the same name
  // or call Reset.
  TModalHandler h = std::move(it->second.front());
  it->second.pop_front();
  return h ? h() : mrCancel;
}

void Dialogs::InstallBackend(TDialogBackend backend) { S().backend = std::move(backend); }
void Dialogs::EnableTestMode() { S().testMode = true; }
void Dialogs::SetTestAnswerer(TTestAnswerer answerer) { S().answerer = std::move(answerer); }
bool Dialogs::TestMode() { return S().testMode; }
void Dialogs::QueueAnswer(int modalResult) { S().answers.push_back(modalResult); }
void Dialogs::QueueInput(std::optional<std::string> text) { S().inputs.push_back({std::move(text), false}); }
// The nullopt here does not mean cancel, as InputQuery tests TakesInitial before it looks at the
// text.
void Dialogs::QueueInputOk() { S().inputs.push_back({std::nullopt, true}); }
void Dialogs::QueueModal(const std::string& name, TModalHandler handler) {
  S().modals[name].push_back(std::move(handler));
}
const std::vector<TShownMessage>& Dialogs::Shown() { return S().shown; }
const std::vector<std::string>& Dialogs::ModalsRun() { return S().modalsRun; }
std::string Dialogs::LastText() { return S().shown.empty() ? std::string() : S().shown.back().Text; }

// Test mode and the installed backend survive a reset; the test answerer does not.
void Dialogs::Reset() {
  State& s = S();
  s.answers.clear();
  s.inputs.clear();
  s.modals.clear();
  s.shown.clear();
  s.modalsRun.clear();
  s.answerer = {};
}

} // namespace platform
