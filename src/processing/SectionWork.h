// What the whole-section filters share: the memory question before a large
// work array, allocation that reports failure instead of ending the program,
// and a profile held in memory as traces of samples.
#pragma once
#include "model/ProcessingStatus.h"
#include "processing/TwoDStepFrame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

// The available virtual memory in bytes; unset, the operating system's
// figure. Tests set it to see the question.
struct TWorkMemoryHooks {
  std::function<std::uint64_t()> AvailableVirtualBytes;
};
inline TWorkMemoryHooks WorkMemoryHooks;

// True when a work array of `bytes` may be allocated: at once when it fits
// the available virtual memory, otherwise when the user answers Yes to
// "needed memory of <kbyte> kybte exceeds virtual availabe memory - ...".
// No sets stop.
bool ConfirmWorkMemory(std::uint64_t bytes, bool& stop);

// "out of memory" with stop set.
void ReportWorkAllocationFailure(bool& stop);

// values := count zeros; false (with the message and stop set) when the
// memory cannot be had.
template <typename T> bool AllocateWork(std::vector<T>& values, std::size_t count, bool& stop) {
  try {
    std::vector<T> fresh(count, T{});
    values.swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    ReportWorkAllocationFailure(stop);
    return false;
  } catch (const std::length_error&) {
    ReportWorkAllocationFailure(stop);
    return false;
  }
}

// A profile in memory: Traces x Samples values, trace by trace.
struct TSection {
  std::int32_t Traces = 0;
  std::int32_t Samples = 0;
  std::vector<float> Values;

  // Sample i (from 1) of trace t (from 1).
  float& At(std::int32_t t, std::int32_t i) {
    return Values[static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(Samples) +
                  static_cast<std::size_t>(i - 1)];
  }
  float At(std::int32_t t, std::int32_t i) const {
    return Values[static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(Samples) +
                  static_cast<std::size_t>(i - 1)];
  }
  // Trace t with its samples at [1..Samples], as the trace buffers hold them.
  float* Trace(std::int32_t t) { return &At(t, 1) - 1; }
};

// Asks the memory question for extraBytes plus the section, allocates it
// and reads every input trace of the open files into it; every 50 traces
// (and when stop is set) the last memo line becomes progressText + k + " of
// " + n + " traces". False with stop set when refused, out of memory, or the
// input ends early (with its message); stop set by Cancel ends the reading
// with the traces read so far (Traces is then their count).
bool ReadSectionIntoMemory(TTwoDStepFiles& files, TSection& section, bool& stop, TStatusMemo& memo,
                           const std::string& progressText = "read data trace no: ",
                           std::uint64_t extraBytes = 0);

// Samples of an input trace: SavedSamples as the dispatcher kept them, the
// current SamplesPerTrace when nothing was saved (as OpenStepFiles has it).
std::int32_t InputSampleCount();

// Closes both files and removes the unfinished output: the step ends
// without output, an earlier profile of the output's name stays as it was.
void DiscardStepOutput(TTwoDStepFiles& files);

// The counter line of a pass every 50 traces and when stop is set, with a
// progress step and pending messages.
void ReportPassProgress(const std::string& text, std::int32_t k, std::int32_t n, bool& stop,
                        TStatusMemo& memo);

// The input traces u - g .. u + g around a centre trace u as a stream
// reads them: each stored once in a ring of 2g + 1 slots, with its header.
class TTraceRing {
public:
  TTraceRing(std::int32_t g, std::int32_t samples, std::int32_t traces)
      : samples_(samples), traces_(traces), slots_(2 * g + 1) {}

  // Asks the memory question and takes the ring's memory.
  bool Allocate(bool& stop);
  // Reads input trace t and stores it; false (with the message of a short
  // input, stop set) when the input ends before it.
  bool Read(TTwoDStepFiles& files, std::int32_t t, bool& stop);
  // Samples [1..ns] of trace t, or nullptr outside the profile.
  const float* Trace(std::int32_t t) const {
    if (t < 1 || t > traces_) return nullptr;
    return values_.data() + Slot(t) * static_cast<std::size_t>(samples_ + 1);
  }
  // Trace t, zeros outside the profile.
  const float* TraceOrZeros(std::int32_t t) const {
    const float* x = Trace(t);
    return x ? x : zeros_.data();
  }
  // TraceHeader := the header of trace t with trace number `number`, the
  // sample count SamplesPerTrace and blank spare bytes.
  void UseHeaderOf(std::int32_t t, std::int32_t number) const;

private:
  std::size_t Slot(std::int32_t t) const { return static_cast<std::size_t>((t - 1) % slots_); }

  std::int32_t samples_, traces_, slots_;
  std::vector<float> values_;
  std::vector<float> zeros_;
  std::vector<TTraceHeaderRecord> headers_;
};
