/*
 * Gives the filters that hold many traces at once a common memory question, failure message and
 * progress line. Input arrives trace by trace through the TraceIo buffer and is copied either into
 * a TSection, which keeps the whole profile, or into a TTraceRing, which keeps a moving window of
 * it. A ring must be allocated before its first Read. UseHeaderOf overwrites the shared header in
 * TraceIo, as does reading a trace, so call it after the reads and just before writing.
 */
#include "processing/SectionWork.h"

#include "datafile/ProfileUtilities.h"
#include "model/HeaderGlobals.h"
#include "model/HeaderState.h"
#include "platform/Dialogs.h"
#include "platform/SystemMemory.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::uint64_t AvailableVirtualBytes() {
  if (WorkMemoryHooks.AvailableVirtualBytes) return WorkMemoryHooks.AvailableVirtualBytes();
  return platform::MemoryStatus().AvailableVirtual;
}

} // namespace

bool ConfirmWorkMemory(std::uint64_t bytes, bool& stop) {
  const std::uint64_t neededKb = bytes / 1024;
  // The test uses bytes; the kilobyte figure is rounded down and only serves the message.
  if (bytes <= AvailableVirtualBytes()) return true;
  if (platform::AskYesNo("needed memory of " + std::to_string(neededKb) +
                         " kybte exceeds virtual availabe memory - do you want to proceed nevertheless?"))
    return true;
  stop = true;
  return false;
}

std::int32_t InputSampleCount() {
  return HeaderState.SavedSamples > 0 ? HeaderState.SavedSamples : Header.SamplesPerTrace;
}

void DiscardStepOutput(TTwoDStepFiles& files) {
  files.Input.Close();
  files.Input.IOResult();
  files.Output.Close();
  files.Output.IOResult();
  // With the error code overload a file that is missing or cannot be removed does not throw; the
  // result is ignored.
  std::error_code ec;
  std::filesystem::remove(files.OutputScratchName, ec);
}

void ReportWorkAllocationFailure(bool& stop) {
  platform::ShowError("out of memory");
  stop = true;
}

void ReportPassProgress(const std::string& text, std::int32_t k, std::int32_t n, bool& stop,
                        TStatusMemo& memo) {
  if (k % 50 != 0 && !stop) return;
  memo.ReplaceLastLine(text + std::to_string(k) + " of " + std::to_string(n) + " traces");
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
}

// A cancelled read returns true with stop set, so callers must test both.
bool ReadSectionIntoMemory(TTwoDStepFiles& files, TSection& section, bool& stop, TStatusMemo& memo,
                           const std::string& progressText, std::uint64_t extraBytes) {
  section.Traces = std::max<std::int32_t>(Header.TraceCount, 0);
  section.Samples = std::max<std::int32_t>(files.InputSamples, 0);
  const std::uint64_t count = static_cast<std::uint64_t>(section.Traces) * section.Samples;
  if (!ConfirmWorkMemory(count * sizeof(float) + extraBytes, stop)) return false;
  if (!AllocateWork(section.Values, static_cast<std::size_t>(count), stop)) return false;
  for (std::int32_t k = 1; k <= section.Traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + 1 + section.Samples,
              section.Trace(k) + 1);
    ReportPassProgress(progressText, k, section.Traces, stop, memo);
    if (stop) {
      // Trace k is already copied, so it counts. At stays valid after Traces shrinks because its
      // stride is Samples.
      section.Traces = k;
      break;
    }
  }
  return true;
}

bool TTraceRing::Allocate(bool& stop) {
  // Each slot has one extra value so that sample n sits at index n.
  const std::size_t count = static_cast<std::size_t>(slots_) * static_cast<std::size_t>(samples_ + 1);
  if (!ConfirmWorkMemory(count * sizeof(float), stop)) return false;
  if (!AllocateWork(values_, count, stop)) return false;
  headers_.resize(static_cast<std::size_t>(slots_));
  zeros_.assign(static_cast<std::size_t>(samples_) + 1, 0.0f);
  return true;
}

bool TTraceRing::Read(TTwoDStepFiles& files, std::int32_t t, bool& stop) {
  if (!ReadStepInputTrace(files, t)) {
    TraceReadCutShort(Header.DataFileNames[1], t);
    stop = true;
    return false;
  }
  // With g = 2 there are 5 slots, so reading trace 6 overwrites trace 1, and Trace(1) would then
  // return the samples of trace 6.
  float* slot = values_.data() + Slot(t) * static_cast<std::size_t>(samples_ + 1);
  std::copy(TraceIo.TraceSamples.begin() + 1, TraceIo.TraceSamples.begin() + samples_ + 1, slot + 1);
  headers_[Slot(t)] = TraceIo.TraceHeader();
  return true;
}

void TTraceRing::UseHeaderOf(std::int32_t t, std::int32_t number) const {
  TTraceHeaderRecord h = headers_[Slot(t)];
  h.TraceNumber = number;
  h.SampleCount = Header.SamplesPerTrace;
  std::memset(h.Spare, 0, sizeof h.Spare);
  TraceIo.TraceHeader() = h;
}
