// The processing-status window: the window of the progress and cancel
// channel (ProcessingStatus.h). It shows the channel's memo lines and
// progress bar, raises itself above the dialog that started the work on
// every memo change, and its Cancel button records the cancel request.
// While attached it is the channel's message pump: a long routine's
// ProcessMessages runs the pending window events (a Cancel click among them).
// Created once at start-up and kept for the whole run; shown and hidden by
// the channel.
#pragma once
#include <QWidget>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TProcessingStatusForm : public QWidget {
  Q_OBJECT
public:
  explicit TProcessingStatusForm(QWidget* parent = nullptr);
  ~TProcessingStatusForm() override;

  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* CancelButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

  // Fits the window around its controls: the client area ends 2 pixels to
  // the right of the memo and 2 pixels below the Cancel button.
  void FormCreate();
  // Shows the channel's lines and brings the window to the front.
  void Memo1Change();
  // Only records the request; nothing is closed or stopped here.
  void CancelButtonClick();

private:
  void AttachToChannel();
  void DetachFromChannel();
  void ShowProgress();
  void SetShown(bool visible);

  bool placed_ = false;
};

struct TProcessingStatusFormGlobals {
  TProcessingStatusForm* ProcessingStatusForm = nullptr;
};

inline TProcessingStatusFormGlobals ProcessingStatusFormGlobals;
