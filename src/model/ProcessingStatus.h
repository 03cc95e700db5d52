// The progress and cancel channel of every long operation: the status memo
// with its fixed lines and running counter line, the progress bar, the
// shown/closed state and the cancel request. Everything runs on the GUI
// thread; a long routine lets pending window messages run between items
// (that is when a Cancel click arrives) and then tests `CancelRequested`.
//
// The processing-status window attaches to the channel through its hooks
// (`On...`): it is told of every change and supplies the message pump. Without a
// window attached the channel works alone (tests, batch runs).
// One instance, `ProcessingStatus`; a test resets it with
// `ProcessingStatus = TProcessingStatusChannel{}`.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The status memo: lines of 8-bit text, counted from 0.
class TStatusMemo {
public:
  // Runs after every change of the text (a line added, deleted, rewritten,
  // cleared); the window raises itself above the dialog that started the work.
  std::function<void()> OnChange;

  int Count() const { return static_cast<int>(lines_.size()); }
  // Line i, "" for an index that does not exist.
  std::string Strings(int index) const;
  const std::vector<std::string>& Lines() const { return lines_; }

  void Clear();
  void Add(const std::string& text);
  // Deletes line index; an index beyond the last line (or below 0) is ignored.
  void Delete(int index);
  // The running counter line: deletes line index (when it exists) and
  // appends text. With every fixed line above index the counter keeps its
  // place at index however often it is rewritten.
  void RewriteCounterLine(int index, const std::string& text);
  // Replaces the last line (appends when the memo is empty).
  void ReplaceLastLine(const std::string& text);
  // Rewrites line index where it stands; an index that does not exist is ignored.
  void SetStrings(int index, const std::string& text);

private:
  void Changed() const;

  std::vector<std::string> lines_{"Memo", "1"};
};

// The progress bar (0..100 in steps of 1 until a routine sets its own).
class TStatusProgressBar {
public:
  // Runs after the range, position or step changed.
  std::function<void()> OnChange;

  std::int32_t Min() const { return min_; }
  std::int32_t Max() const { return max_; }
  std::int32_t Position() const { return position_; }
  std::int32_t Step() const { return step_; }

  // A new maximum below the minimum is raised to it; the position is kept
  // inside the range.
  void SetMax(std::int32_t max);
  void SetMin(std::int32_t min);
  // Clamped into min..max.
  void SetPosition(std::int32_t position);
  void SetStep(std::int32_t step);
  // Advances by one step; beyond the maximum the bar starts over from the
  // minimum, as the system's progress bars always did.
  void StepIt();

private:
  void Changed() const;

  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
  std::int32_t position_ = 0;
  std::int32_t step_ = 1;
};

struct TProcessingStatusChannel {
  // Set by the Cancel button, cleared by whoever starts a long operation,
  // tested by long loops between items. A failed external program sets it
  // too, so its caller behaves as after a cancel.
  bool CancelRequested = false;
  // Index (from 0) of the memo line that holds the running counter: the
  // number of fixed lines above it.
  std::int32_t StatusMemoLine = 0;

  TStatusMemo Memo1;
  TStatusProgressBar ProgressBar1;

  // Set by the window when it attaches: told when the channel is shown or
  // closed, and the pump that lets the window system run pending messages.
  std::function<void(bool visible)> OnVisibilityChange;
  std::function<void()> OnProcessMessages;
  // The window's pump between the reports (Poll): pending paints and clicks.
  std::function<void()> OnPoll;

  bool Visible() const { return visible_; }
  void Show();
  void Close();

  // The Cancel button: records the request, and that it was pressed while
  // the window is shown: a routine that clears CancelRequested when it opens
  // its files (a stop flag of its own being CancelRequested) finds it set
  // again at its next Poll, ProcessMessages or ReportProgress, until the
  // window is closed or shown for the next run.
  void CancelButtonClick() {
    CancelRequested = true;
    cancelPressed_ = true;
  }
  // True from a Cancel press until the window is closed or shown again.
  bool CancelPressed() const { return cancelPressed_; }
  // Lets pending window messages run (nothing without a window).
  void ProcessMessages();
  // Between the reports: lets the window's pending messages run (OnPoll)
  // when kPollInterval has passed since they last ran, so that a loop may
  // call it at every trace or row of its work for the price of a clock read:
  // the status window stays painted and a Cancel click is recorded however
  // slow the items are. Nothing without a window. Returns
  // `CancelRequested`.
  bool Poll();
  static constexpr std::chrono::milliseconds kPollInterval{50};

  // Rewrites the counter line at `StatusMemoLine`.
  void WriteCounterLine(const std::string& text) { Memo1.RewriteCounterLine(StatusMemoLine, text); }
  // One progress report of a long loop: counter line, one step of the bar,
  // pending messages; returns `CancelRequested`.
  bool ReportProgress(const std::string& counterText);

private:
  // A Cancel pressed in this showing sets CancelRequested again.
  void HoldPressedCancel() {
    if (cancelPressed_ && visible_) CancelRequested = true;
  }

  bool visible_ = false;
  bool cancelPressed_ = false;
  std::chrono::steady_clock::time_point lastPump_{};
};

inline TProcessingStatusChannel ProcessingStatus;
