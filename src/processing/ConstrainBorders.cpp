/*
 * Blanks a margin around zero samples in a section held wholly in memory. The exact zeros are
 * flagged before the first sample is changed; the processing pass then reads only these flags and
 * writes only the section, so its result does not feed back into itself. The margins come from
 * filter value 1 (traces) and filter value 2 (samples). A failure or cancel up to the flagging
 * discards the output, while a later cancel still writes and commits the traces that were kept.
 */
#include "processing/ConstrainBorders.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "platform/Rounding.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Zero, negative and NaN values all fail the comparison and give margin 0, which blanks nothing
// beyond the zero sample itself.
std::int32_t MarginOf(float value) { return value > 0 ? std::max(platform::Round32(value), 0) : 0; }

// Flags of the input's exact zeros: they alone set margins, so a zeroed
// sample does not spread further.
std::vector<std::uint8_t> ZeroFlags(const TSection& a) {
  std::vector<std::uint8_t> z(a.Values.size(), 0);
  for (std::size_t k = 0; k < a.Values.size(); ++k)
    z[k] = a.Values[k] == 0.0f ? 1 : 0;
  return z;
}

// Traces and samples count from 1 and the window is cut at the section's edges: s = 2 with hy = 3
// clears samples 1 to 5.
void ZeroAround(TSection& a, std::int32_t k, std::int32_t s, std::int32_t hx, std::int32_t hy) {
  const std::int32_t t0 = std::max(s - hy, 1), t1 = std::min(s + hy, a.Samples);
  for (std::int32_t j = std::max(k - hx, 1); j <= std::min(k + hx, a.Traces); ++j)
    std::fill(a.Trace(j) + t0, a.Trace(j) + t1 + 1, 0.0f);
}

// The processing pass; a cancel keeps the first k traces.
void ConstrainSection(TSection& a, const std::vector<std::uint8_t>& z, std::int32_t hx, std::int32_t hy,
                      bool& stop, TStatusMemo& memo) {
  const std::int32_t n = a.Traces;
  for (std::int32_t k = 1; k <= n; ++k) {
    // Flags are numbered from 0 without gaps: with 500 samples per trace, trace 3 starts at flag
    // 1000 and its sample s is flag 1000 + s - 1.
    const std::uint8_t* flags =
        z.data() + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(a.Samples);
    for (std::int32_t s = 1; s <= a.Samples; ++s)
      if (flags[s - 1]) ZeroAround(a, k, s, hx, hy);
    ReportPassProgress("processing trace no: ", k, n, stop, memo);
    if (stop) {
      a.Traces = k;
      return;
    }
  }
}

void WriteTraces(TTwoDStepArgs& args, TSection& a, TTwoDStepFiles& files) {
  bool& stop = args.Cancel;
  for (std::int32_t k = 1; k <= a.Traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return;
    }
    WriteStepOutputTrace(files, a.Trace(k), stop);
    ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, a.Samples,
                        a.Samples, a.Trace(k));
    if (stop) return;
  }
}

// A cancel of the processing pass stays set: the shortened output is no
// complete result.
void WriteSection(TTwoDStepArgs& args, TSection& a, TTwoDStepFiles& files) {
  bool& stop = args.Cancel;
  const bool cancelled = stop;
  // WriteTraces returns as soon as it sees the flag, so a cancel left set here would end the
  // output after one trace.
  stop = false;
  WriteTraces(args, a, files);
  stop = stop || cancelled;
}

} // namespace

void ConstrainBorders(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  stop = false;
  if (RefuseOutputOverInput(stop)) return;
  const std::int32_t hx = MarginOf(args.FilterValue1), hy = MarginOf(args.FilterValue2);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TSection a;
  // One flag byte per sample. Negative counts are raised to 0 before the conversion, as they would
  // otherwise become huge unsigned numbers.
  const std::uint64_t flagBytes = static_cast<std::uint64_t>(std::max(Header.TraceCount, 0)) *
                                  static_cast<std::uint64_t>(std::max(files.InputSamples, 0));
  bool complete = ReadSectionIntoMemory(files, a, stop, args.Memo, "read data trace no: ", flagBytes);
  std::vector<std::uint8_t> z;
  if (complete && !stop) {
    try {
      z = ZeroFlags(a);
    } catch (const std::bad_alloc&) {
      ReportWorkAllocationFailure(stop);
      complete = false;
    }
  }
  if (!complete || stop) {
    // Refused, out of memory or cancelled before anything was computed: no output.
    DiscardStepOutput(files);
    return;
  }
  ConstrainSection(a, z, hx, hy, stop, args.Memo);
  WriteSection(args, a, files);
  EditValueTable.EditValueCount = 0;
  RecordAppliedStep(args);
  CommitStepOutput(files);
}

void AddConstrainBordersRoutines(TTwoDRoutineTable& table) {
  table.Routines["ConstrainBorders"] = ConstrainBorders;
}
