/*
 * Shares the indexed items of a batch between pool threads and the calling thread. Start publishes
 * the batch under the mutex and wakes the pool; the threads claim indexes from one atomic counter.
 * Finish claims too, as worker 0, then waits for the pool threads still inside and closes the
 * batch.
 */
#include "base/TraceLoopWorkers.h"

#include "platform/ProcessorCores.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<std::int32_t> gForcedWorkerCount{0};

} // namespace

void SetTraceLoopWorkerCount(std::int32_t count) { gForcedWorkerCount = std::max(count, 0); }

std::int32_t TraceLoopWorkerCount() {
  const std::int32_t forced = gForcedWorkerCount;
  if (forced > 0) return forced;
  return platform::UsableProcessorCores();
}

TTraceLoopWorkers::TTraceLoopWorkers(std::int32_t count) {
  for (std::int32_t w = 1; w < count; ++w)
    threads_.emplace_back([this, w] { Serve(w); });
}

TTraceLoopWorkers::~TTraceLoopWorkers() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a worker about to sleep cannot miss the wake-up.
    stop_ = true;
  }
  start_.notify_all();
  for (std::thread& t : threads_)
    t.join();
}

void TTraceLoopWorkers::Drain(std::int32_t worker) {
  for (std::int32_t i = next_.fetch_add(1); i < items_; i = next_.fetch_add(1)) {
    (*item_)(i, worker);
    // The run's thread keeps the status window painted and its Cancel
    // recorded while it takes its share of a long batch.
    if (worker == 0 && TraceLoopBatchPoll) TraceLoopBatchPoll();
  }
}

void TTraceLoopWorkers::Start(std::int32_t items, const TItem& item) {
  // The batch stays closed, so the matching Finish returns at once.
  if (items <= 0) return;
  {
    std::lock_guard lock(mutex_);
    item_ = &item;
    items_ = items;
    next_ = 0;
    open_ = true;
    ++batch_;
  }
  start_.notify_all();
}

void TTraceLoopWorkers::Finish() {
  if (!open_) return;
  Drain(0);
  std::unique_lock lock(mutex_);
  // After the own Drain every index is claimed, and a pool thread still running one is counted in
  // active_, so zero means all items are done.
  done_.wait(lock, [this] { return active_ == 0; });
  open_ = false;
  item_ = nullptr;
}

void TTraceLoopWorkers::Serve(std::int32_t worker) {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      start_.wait(lock, [&] { return stop_ || batch_ != seen; });
      if (stop_) return;
      seen = batch_;
      if (!open_) continue;
      ++active_;
    }
    Drain(worker);
    std::lock_guard lock(mutex_);
    if (--active_ == 0) done_.notify_one();
  }
}
