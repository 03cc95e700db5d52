/*
 * Carries the progress of a long operation to hooks that may be unset, and a Cancel click back to
 * it. ReportProgress rewrites the counter line, steps the bar and pumps messages; Poll only pumps,
 * at most once per kPollInterval. Both reapply a held Cancel press after pumping, so their result
 * includes a click that arrived meanwhile.
 */
#include "model/ProcessingStatus.h"

#include "base/TraceLoopWorkers.h"

#include <algorithm>

// --- memo ---

std::string TStatusMemo::Strings(int index) const {
  if (index < 0 || index >= Count()) return "";
  return lines_[static_cast<std::size_t>(index)];
}

void TStatusMemo::Changed() const {
  if (OnChange) OnChange();
}

void TStatusMemo::Clear() {
  lines_.clear();
  Changed();
}

void TStatusMemo::Add(const std::string& text) {
  lines_.push_back(text);
  Changed();
}

void TStatusMemo::Delete(int index) {
  // The first counter report deletes a line that does not exist yet.
  if (index < 0 || index >= Count()) return;
  lines_.erase(lines_.begin() + index);
  Changed();
}

void TStatusMemo::RewriteCounterLine(int index, const std::string& text) {
  Delete(index);
  Add(text);
}

void TStatusMemo::ReplaceLastLine(const std::string& text) {
  if (lines_.empty()) {
    Add(text);
    return;
  }
  lines_.back() = text;
  Changed();
}

void TStatusMemo::SetStrings(int index, const std::string& text) {
  if (index < 0 || index >= Count()) return;
  lines_[static_cast<std::size_t>(index)] = text;
  Changed();
}

// --- progress bar ---

void TStatusProgressBar::Changed() const {
  if (OnChange) OnChange();
}

void TStatusProgressBar::SetMax(std::int32_t max) {
  // The limit is settled before the clamp, because std::clamp needs min_ <= max_.
  max_ = std::max(max, min_);
  position_ = std::clamp(position_, min_, max_);
  Changed();
}

void TStatusProgressBar::SetMin(std::int32_t min) {
  min_ = std::min(min, max_);
  position_ = std::clamp(position_, min_, max_);
  Changed();
}

void TStatusProgressBar::SetPosition(std::int32_t position) {
  position_ = std::clamp(position, min_, max_);
  Changed();
}

void TStatusProgressBar::SetStep(std::int32_t step) {
  step_ = step;
  Changed();
}

void TStatusProgressBar::StepIt() {
  const std::int64_t range = static_cast<std::int64_t>(max_) - min_;
  std::int64_t p = static_cast<std::int64_t>(position_) + step_;
  // An empty range would make the remainders below divide by zero.
  if (range == 0) {
    p = min_;
  } else if (p > max_) {
    // In 0..100, position 95 with step 10 gives 105 and wraps to 5.
    p = (p - min_) % range + min_;
  } else if (p < min_) {
    // A negative step wraps from the top: 3 with step -10 gives -7, then 93.
    p = max_ - (min_ - p) % range;
  }
  position_ = static_cast<std::int32_t>(p);
  Changed();
}

// --- channel ---

void TProcessingStatusChannel::Show() {
  visible_ = true;
  // Drops a press from an earlier showing; CancelRequested itself is left to the caller.
  cancelPressed_ = false;
  if (OnVisibilityChange) OnVisibilityChange(true);
}

void TProcessingStatusChannel::Close() {
  visible_ = false;
  cancelPressed_ = false;
  if (OnVisibilityChange) OnVisibilityChange(false);
}

void TProcessingStatusChannel::ProcessMessages() {
  lastPump_ = std::chrono::steady_clock::now();
  if (OnProcessMessages) OnProcessMessages();
  HoldPressedCancel();
}

bool TProcessingStatusChannel::Poll() {
  if (OnPoll) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ >= kPollInterval) {
      // Stamped before the call, so that a Poll made from inside OnPoll does not pump again at
      // once.
      lastPump_ = now;
      OnPoll();
    }
  }
  HoldPressedCancel();
  return CancelRequested;
}

bool TProcessingStatusChannel::ReportProgress(const std::string& counterText) {
  WriteCounterLine(counterText);
  ProgressBar1.StepIt();
  ProcessMessages();
  return CancelRequested;
}

namespace {

// The worker pool's batches poll the status channel between their items.
[[maybe_unused]] const bool kBatchPollSet = [] {
  // The result is dropped here; a cancel stays readable in CancelRequested.
  TraceLoopBatchPoll = [] { ProcessingStatus.Poll(); };
  return true;
}();

} // namespace
