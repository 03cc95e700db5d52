/*
 * Hands out one lazily built thread pool; a stale pool is destroyed before its successor starts
 * its threads.
 */
#include "velocity/VelocityWorkers.h"

#include <memory>

TTraceLoopWorkers* VelocityWorkers() {
  static std::unique_ptr<TTraceLoopWorkers> pool;
  const std::int32_t count = TraceLoopWorkerCount();
  if (count <= 1) return nullptr;
  if (!pool || pool->Count() != count) {
    pool.reset();
    pool = std::make_unique<TTraceLoopWorkers>(count);
  }
  return pool.get();
}
