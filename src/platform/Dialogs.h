// The dialog facade: every message box and modal dialog of the system goes
// through here. The program shows them as Qt dialogs (the backend installed
// at start-up); tests switch to test mode, queue the answers and read back
// what was shown, so no test ever blocks.
// Texts are passed as the system's 8-bit ANSI text.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Button sets are bit masks of these.
enum TMsgDlgButton : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
};
inline constexpr unsigned mbYesNo = mbYes | mbNo;
inline constexpr unsigned mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr unsigned mbOKCancel = mbOK | mbCancel;
inline constexpr unsigned mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrNoToAll = 9,
  mrYesToAll = 10,
};

struct TShownMessage {
  std::string Text;
  TMsgDlgType Type;
  unsigned Buttons;
  int Result;
};

// A modal dialog other than a message box, as a test sees it: its name and
// the function that fills in what the user would have entered.
using TModalHandler = std::function<int()>;

// What shows the boxes outside test mode (platform/widgets/WidgetDialogs.h
// installs the Qt widget form). Without one, a box takes its default button
// and an input query is cancelled.
struct TDialogBackend {
  std::function<int(const std::string& text, TMsgDlgType type, unsigned buttons)> Message;
  std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt,
                                           const std::string& initial)>
      Input;
};

class Dialogs {
public:
  // Shows a message box and returns the button pressed.
  static int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons);
  // A plain notice with an OK button.
  static void ShowMessage(const std::string& text);

  // Asks for one line of text; nullopt when cancelled.
  static std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                               const std::string& initial);

  // Runs a modal dialog: in production `show` runs it; in test mode the next
  // queued handler for `name` runs instead (or the dialog is answered with
  // mrCancel when none is queued). Every call is recorded by name.
  static int RunModal(const std::string& name, const TModalHandler& show);

  // --- test support ---
  static void InstallBackend(TDialogBackend backend);
  static void EnableTestMode();
  static bool TestMode();
  // Queues the answer of the next message box (FIFO).
  static void QueueAnswer(int modalResult);
  // Queues the answer of the next input query (nullopt = cancel).
  static void QueueInput(std::optional<std::string> text);
  // Queues OK pressed on the next input query: the text it offers is the answer.
  static void QueueInputOk();
  // Queues what the next modal dialog of that name does.
  static void QueueModal(const std::string& name, TModalHandler handler);
  // What answers a box, an input query or a modal dialog in test mode when
  // nothing is queued for it (a random-use run answers them at random);
  // unset, a box takes its default button and the others are cancelled.
  // The modal answerer gets the dialog's name and what would show it.
  struct TTestAnswerer {
    std::function<int(const std::string& text, TMsgDlgType type, unsigned buttons)> Message;
    std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt)> Input;
    std::function<int(const std::string& name)> Modal;
    // In place of Modal when set: it may run the dialog itself through show
    // (the soak closes it as a user would, with Escape or its title bar).
    std::function<int(const std::string& name, const TModalHandler& show)> ModalWindow;
  };
  static void SetTestAnswerer(TTestAnswerer answerer);
  static const std::vector<TShownMessage>& Shown();
  static const std::vector<std::string>& ModalsRun();
  // The text of the last message shown, "" when none.
  static std::string LastText();
  // Forgets the record and every queued answer.
  static void Reset();
};

// Short forms used throughout the routines.
inline int MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) {
  return Dialogs::MessageDlg(text, type, buttons);
}
inline void ShowMessage(const std::string& text) { Dialogs::ShowMessage(text); }
inline void ShowError(const std::string& text) { Dialogs::MessageDlg(text, TMsgDlgType::Error, mbAbort); }
inline void ShowErrorOk(const std::string& text) { Dialogs::MessageDlg(text, TMsgDlgType::Error, mbOK); }
inline void ShowInformation(const std::string& text) {
  Dialogs::MessageDlg(text, TMsgDlgType::Information, mbOK);
}
inline void ShowWarning(const std::string& text) { Dialogs::MessageDlg(text, TMsgDlgType::Warning, mbOK); }
inline bool AskYesNo(const std::string& text) {
  return Dialogs::MessageDlg(text, TMsgDlgType::Confirmation, mbYesNo) == mrYes;
}

} // namespace platform
