/*
 * Refines a 3D data file by holding the whole finer grid in memory, interpolating it there and
 * writing it out trace by trace. Expand3DFile sizes the grid from the factors and the lines found
 * in the file; FillVolume places the input traces, InterpolateVolume fills the gaps and
 * WriteVolume writes the result. These steps share one TExpandedVolume and the caller's cancel
 * flag, and must run in that order, since each works on cells set by the one before.
 */
#include "processing/Expand3DFile.h"

#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/Fk3DArray.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"
#include "processing/Volume3DLines.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kReportInterval = 50;

// The refined volume: G line positions of H trace positions of ns samples,
// trace by trace.
struct TExpandedVolume {
  // R1 is the factor along a line, R2 the one across lines. Input traces sit at e = R2 · (l - 1) +
  // 1 and m = R1 · (p - 1) + 1, so G and H both end on such a known position.
  std::int32_t R1 = 1, R2 = 1, G = 0, H = 0, Samples = 0;
  std::vector<float> Cells;
  // Both positions count from 1: with H = 19, Trace(3, 5) starts 2 · 19 + 4 = 42 traces into
  // Cells.
  float* Trace(std::int32_t e, std::int32_t m) {
    return Cells.data() + (static_cast<std::size_t>(e - 1) * static_cast<std::size_t>(H) + static_cast<std::size_t>(m - 1)) *
                              static_cast<std::size_t>(Samples);
  }
};

// Each input trace at its refined position.
bool FillVolume(TTwoDStepFiles& files, const TVolume3DLines& lines, TExpandedVolume& v, bool& stop, TStatusMemo& memo) {
  for (std::int32_t l = 1; l <= lines.Lines(); ++l)
    for (std::int32_t p = 1; p <= lines.Length(l); ++p) {
      const std::int32_t k = lines.Start[l - 1] + p - 1;
      if (!ReadStepInputTrace(files, k)) {
        TraceReadCutShort(Header.DataFileNames[1], k);
        stop = true;
        return false;
      }
      // Samples count from 1 in TraceSamples but from 0 in the volume. A line shorter than the
      // longest leaves its remaining positions untouched.
      std::copy_n(TraceIo.TraceSamples.begin() + 1, v.Samples, v.Trace(v.R2 * (l - 1) + 1, v.R1 * (p - 1) + 1));
      if (k % kReportInterval == 0)
        memo.ReplaceLastLine("read trace no: " + std::to_string(k) + " of " + std::to_string(Header.TraceCount) +
                             " traces");
    }
  return true;
}

// The progress of one interpolated position; false when stopped.
bool CellProgress(std::int32_t& count, std::int32_t g, bool& stop, TStatusMemo& memo) {
  ++count;
  memo.ReplaceLastLine("processing cell no: " + std::to_string(count) + " of " + std::to_string(g) + " cells");
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  return !stop;
}

// a := a + (b - a) · (e - g) / r, sample by sample.
void Interpolate(float* out, const float* a, const float* b, std::int32_t samples, std::int32_t e, std::int32_t g,
                 std::int32_t r) {
  // The weight of b: position 7 between known positions 5 and 9, with r = 4, gives (7 - 5) / 4 =
  // 0.5.
  const float f = static_cast<float>(e - g) / static_cast<float>(r);
  for (std::int32_t s = 0; s < samples; ++s) out[s] = a[s] + (b[s] - a[s]) * f;
}

// Along the lines, then across them; false when stopped.
bool InterpolateVolume(TExpandedVolume& v, bool& stop, TStatusMemo& memo) {
  ProcessingStatus.ProgressBar1.SetMax(v.G);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  std::int32_t count = 0;
  if (v.R1 > 1)
    for (std::int32_t m = 1; m <= v.H; ++m) {
      // The last known position at or before m, by integer division: with R1 = 4, m = 7 gives 6 /
      // 4 · 4 + 1 = 5. The neighbour g + R1 exists for every m in a gap because H is itself a
      // known position.
      const std::int32_t g = (m - 1) / v.R1 * v.R1 + 1;
      // Only the line positions of input lines hold data yet.
      if (m != g)
        for (std::int32_t e = 1; e <= v.G; e += v.R2)
          Interpolate(v.Trace(e, m), v.Trace(e, g), v.Trace(e, g + v.R1), v.Samples, m, g, v.R1);
      // Called for known positions too, so a cancel is noticed at every position, even where
      // nothing is interpolated.
      if (!CellProgress(count, v.G, stop, memo)) return false;
    }
  // Needs the pass above finished: lines g and g + R2 must already be filled at every m, or their
  // gaps would be mixed into the new lines.
  for (std::int32_t e = 1; e <= v.G; ++e) {
    const std::int32_t g = (e - 1) / v.R2 * v.R2 + 1;
    if (e != g)
      for (std::int32_t m = 1; m <= v.H; ++m)
        Interpolate(v.Trace(e, m), v.Trace(g, m), v.Trace(g + v.R2, m), v.Samples, e, g, v.R2);
    if (!CellProgress(count, v.G, stop, memo)) return false;
  }
  return true;
}

void WriteVolume(TTwoDStepArgs& args, TTwoDStepFiles& files, TExpandedVolume& v) {
  bool& stop = args.Cancel;
  ProcessingStatus.ProgressBar1.SetMax(v.G * v.H);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(kReportInterval);
  stop = false;
  // Copied before the loop, which overwrites TraceIo's header for each output trace.
  const TTraceHeaderRecord last = TraceIo.TraceHeader();
  std::vector<float> out(static_cast<std::size_t>(v.Samples) + 1, 0.0f);
  for (std::int32_t e = 1; e <= v.G; ++e)
    for (std::int32_t m = 1; m <= v.H; ++m) {
      // Every trace keeps the last input trace's header, with its line and
      // a trace number of its own.
      TTraceHeaderRecord h = last;
      h.EnsembleNumber = e;
      h.TraceNumber = files.Written + 1;
      TraceIo.TraceHeader() = h;
      std::copy_n(v.Trace(e, m), v.Samples, out.begin() + 1);
      WriteStepOutputTrace(files, out.data(), stop);
      const bool tick = files.Written % kReportInterval == 0 || stop;
      ReportTraceProgress(files.Written, stop, args.Memo, args.InputImage, args.OutputImage, v.Samples, v.Samples,
                          out.data());
      if (tick) args.Memo.ReplaceLastLine("writing trace no: " + std::to_string(files.Written));
      if (stop) return;
    }
}

} // namespace

void Expand3DFile(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  if (!(Header.TimeIncrement > 0)) return;
  if (RefuseOutputOverInput(stop)) return;
  TStepGlobals& sg = StepGlobals;
  sg.StepFilterValue1 = std::max(sg.StepFilterValue1, 1.0f);
  sg.StepFilterValue2 = std::max(sg.StepFilterValue2, 1.0f);
  TExpandedVolume v;
  v.R1 = std::max(platform::Round32(sg.StepFilterValue1), 1);
  v.R2 = std::max(platform::Round32(sg.StepFilterValue2), 1);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  v.Samples = std::max(files.InputSamples, 0);
  TVolume3DLines lines;
  if (!ReadVolume3DLines(files, std::max(Header.TraceCount, 0), lines, stop) || lines.Lines() < 1) {
    DiscardStepOutput(files);
    return;
  }
  // Computed in 64 bits so that large factors do not wrap before the limit below is tested. Five
  // lines with R2 = 3 give 3 · 4 + 1 = 13 line positions.
  const std::int64_t g64 = static_cast<std::int64_t>(v.R2) * (lines.Lines() - 1) + 1;
  const std::int64_t h64 = static_cast<std::int64_t>(v.R1) * (lines.MaxLength() - 1) + 1;
  const std::uint64_t cells = static_cast<std::uint64_t>(g64) * static_cast<std::uint64_t>(h64) *
                              static_cast<std::uint64_t>(v.Samples);
  const std::uint64_t kilobytes = cells * sizeof(float) / 1024;
  args.Memo.Add("needed memory: " + std::to_string(kilobytes) + " kybte");
  ++ProcessingStatus.StatusMemoLine;
  // The limit keeps G, H and the product G · H used for the progress bar within 32 bits. It is
  // tested first, so a grid beyond it is neither asked about nor allocated.
  if (g64 * h64 > INT32_MAX || !ConfirmFkArrayMemory(kilobytes) ||
      !AllocateWork(v.Cells, static_cast<std::size_t>(cells), stop)) {
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  v.G = static_cast<std::int32_t>(g64);
  v.H = static_cast<std::int32_t>(h64);
  // Gives the progress texts a last line of their own to replace, so the memory line stays.
  args.Memo.Add("");
  if (!FillVolume(files, lines, v, stop, args.Memo) || !InterpolateVolume(v, stop, args.Memo)) {
    // No output of a volume not read or not interpolated whole.
    stop = true;
    DiscardStepOutput(files);
    return;
  }
  WriteVolume(args, files, v);
  // The finer grid spans the same distances, so the spacings shrink by the factors: 0.5 with R2 =
  // 2 becomes 0.25.
  Header.LineIncrement /= static_cast<float>(v.R2);
  Header.TraceIncrement /= static_cast<float>(v.R1);
  RecordAppliedStep(args);
  CommitStepOutput(files);
}

void AddExpand3DFileRoutines(TTwoDRoutineTable& table) { table.Routines["Expand3DFile"] = Expand3DFile; }
