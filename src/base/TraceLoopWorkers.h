// Worker threads for the trace loops: a pool that runs the items of one
// batch on several cores, so that the run can read a batch in order, filter
// it in parallel and write it in order; between Start and Finish the run's
// thread is free to write the batch before and read the batch after. The
// worker count follows the cores the process may run on; tests and benchmarks may force
// it (1 runs everything on the run's thread, which is the plain path).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// 0 (the default): one worker per core the process may run on (its CPU
// affinity).
void SetTraceLoopWorkerCount(std::int32_t count);
std::int32_t TraceLoopWorkerCount();

// Run on the run's own thread between the items it takes of a batch, so
// that a long batch keeps the status window painted and its Cancel heard
// (set by the status channel; nothing when unset).
inline void (*TraceLoopBatchPoll)() = nullptr;

// The poll between the items of a batch held back while the object lives:
// for a run whose workers write into data a pending message may free or
// replace; its messages then run between the batches only.
struct THeldTraceLoopBatchPoll {
  void (*Poll)() = TraceLoopBatchPoll;
  THeldTraceLoopBatchPoll() { TraceLoopBatchPoll = nullptr; }
  ~THeldTraceLoopBatchPoll() { TraceLoopBatchPoll = Poll; }
  THeldTraceLoopBatchPoll(const THeldTraceLoopBatchPoll&) = delete;
  THeldTraceLoopBatchPoll& operator=(const THeldTraceLoopBatchPoll&) = delete;
};

class TTraceLoopWorkers {
public:
  // item(index, worker): worker is 0..Count()-1, 0 the run's own thread.
  using TItem = std::function<void(std::int32_t index, std::int32_t worker)>;

  explicit TTraceLoopWorkers(std::int32_t count);
  ~TTraceLoopWorkers();
  TTraceLoopWorkers(const TTraceLoopWorkers&) = delete;
  TTraceLoopWorkers& operator=(const TTraceLoopWorkers&) = delete;

  std::int32_t Count() const { return static_cast<std::int32_t>(threads_.size()) + 1; }
  // Runs item for the indexes 0..items-1 in two halves: Start hands the
  // items to the pool threads and returns at once; Finish takes the items
  // left on the calling thread too and returns when all are done. item must
  // live until Finish returns; every Start is followed by its Finish before
  // the next Start.
  void Start(std::int32_t items, const TItem& item);
  void Finish();

  // Start on construction, Finish on destruction: the pool is done with a
  // batch before what its items use goes away, also when the run's thread
  // leaves by an exception. Declare it after the item.
  class TStarted {
  public:
    TStarted(TTraceLoopWorkers& workers, std::int32_t items, const TItem& item) : workers_(workers) {
      workers_.Start(items, item);
    }
    ~TStarted() { workers_.Finish(); }
    TStarted(const TStarted&) = delete;
    TStarted& operator=(const TStarted&) = delete;

  private:
    TTraceLoopWorkers& workers_;
  };

private:
  void Serve(std::int32_t worker);
  // Takes items until none is left: an atomic count, so that the threads do
  // not meet at a lock per item.
  void Drain(std::int32_t worker);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  // Stable while a batch is open or a worker is still in it.
  const TItem* item_ = nullptr;
  std::int32_t items_ = 0;
  std::atomic<std::int32_t> next_{0};
  // Workers inside the current batch; one that wakes after the batch was
  // closed stays out, so a batch never waits for a thread the machine has
  // not scheduled yet.
  std::int32_t active_ = 0;
  bool open_ = false;
  std::uint64_t batch_ = 0;
  bool stop_ = false;
};
