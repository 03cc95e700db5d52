/*
 * Refines a profile on a grid held whole in memory. ExpandTracesInMemory derives the grid size,
 * FillGrid spreads the input samples over it, and InterpolateTrace computes one output trace at a
 * time into a separate buffer. The grid is not changed once filled, so results rest on input
 * samples and not on cells interpolated earlier. The input is read twice, first for the samples
 * and then for the trace headers.
 */
#include "processing/ExpandInMemory.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The refined grid: T traces of S samples, known cells at every R1-th trace
// and R2-th sample.
struct TRefinedGrid {
  std::int32_t R1 = 1, R2 = 1, T = 0, S = 0;
  std::vector<float> Cells; // trace by trace
  float At(std::int32_t t, std::int32_t s) const {
    return Cells[static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(S) +
                 static_cast<std::size_t>(s - 1)];
  }
  float& At(std::int32_t t, std::int32_t s) {
    return Cells[static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(S) +
                 static_cast<std::size_t>(s - 1)];
  }
};

bool FillGrid(TTwoDStepFiles& files, TRefinedGrid& g, std::int32_t traces, std::int32_t samples, bool& stop) {
  for (std::int32_t k = 1; k <= traces; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    // With R1 = 2 and R2 = 3, sample 4 of trace 5 lands at trace 9, sample 10.
    for (std::int32_t i = 1; i <= samples; ++i)
      g.At(g.R1 * (k - 1) + 1, g.R2 * (i - 1) + 1) = TraceIo.TraceSamples[static_cast<std::size_t>(i)];
    if (k % 50 == 0)
      ProcessingStatus.WriteCounterLine("read trace no: " + std::to_string(k) + " of " +
                                        std::to_string(traces) + " traces");
  }
  return true;
}

// Inverse-distance mean of the non-zero cells within R1 traces and R2
// samples; the cell itself weighs 1000.
void InterpolateTrace(const TRefinedGrid& g, std::int32_t t, float* out) {
  for (std::int32_t s = 1; s <= g.S; ++s) {
    double weights = 0, sum = 0;
    // The window reaches a full factor each way, so a gap meets the known traces on both sides.
    // Known cells go through it too and shift slightly: a 10 whose only non-zero neighbour is a 20
    // two cells away becomes 10010 / 1000.5, about 10.005.
    for (std::int32_t dk = -g.R1; dk <= g.R1; ++dk) {
      const std::int32_t tt = t + dk;
      if (tt < 1 || tt > g.T) continue;
      for (std::int32_t di = -g.R2; di <= g.R2; ++di) {
        const std::int32_t ss = s + di;
        if (ss < 1 || ss > g.S) continue;
        const float v = g.At(tt, ss);
        if (v == 0.0f) continue;
        // The cell itself is at distance 0 and needs a fixed weight to avoid a division by zero.
        // For a gap with only a 4 one cell away and a 10 two cells away, weights 1 and 0.5 give (4
        // + 5) / 1.5 = 6.
        const double w =
            (dk == 0 && di == 0) ? 1000.0 : 1.0 / std::sqrt(static_cast<double>(dk * dk + di * di));
        weights += w;
        sum += w * v;
      }
    }
    // With nothing but zeros in reach the cell stays 0.
    out[s] = weights > 0 ? static_cast<float>(sum / weights) : 0.0f;
  }
}

} // namespace

void ExpandTracesInMemory(TTwoDStepArgs& a) {
  bool& stop = a.Cancel;
  if (!(Header.TimeIncrement > 0)) return;
  if (RefuseOutputOverInput(stop)) return;
  TStepGlobals& sg = StepGlobals;
  sg.StepFilterValue1 = std::max(sg.StepFilterValue1, 1.0f);
  sg.StepFilterValue2 = std::max(sg.StepFilterValue2, 1.0f);
  TRefinedGrid g;
  g.R1 = std::max(platform::Round32(sg.StepFilterValue1), 1);
  g.R2 = std::max(platform::Round32(sg.StepFilterValue2), 1);
  // Taken before Header.SamplesPerTrace is set to the refined count below, since FillGrid must
  // loop over the input's own count.
  const std::int32_t traces = Header.TraceCount, samples = InputSampleCount();
  const std::int64_t t64 = static_cast<std::int64_t>(g.R1) * (traces - 1) + 1;
  const std::int64_t s64 = static_cast<std::int64_t>(g.R2) * (samples - 1) + 1;
  if (s64 > kMaxSamples) {
    platform::ShowError("max. number of samples " + std::to_string(kMaxSamples) + " reached");
    stop = true;
    return;
  }
  g.T = static_cast<std::int32_t>(std::max<std::int64_t>(t64, 0));
  g.S = static_cast<std::int32_t>(std::max<std::int64_t>(s64, 0));
  const std::uint64_t cells = static_cast<std::uint64_t>(g.T) * static_cast<std::uint64_t>(g.S);
  a.Memo.Add("needed memory: " + std::to_string(cells / 1024 * 4) + " kybte");
  ++ProcessingStatus.StatusMemoLine;
  if (!ConfirmWorkMemory(cells * sizeof(float), stop)) return;
  if (!AllocateWork(g.Cells, static_cast<std::size_t>(cells), stop)) return;
  // The output's record length follows the refined sample count.
  Header.SamplesPerTrace = g.S;
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  if (FillGrid(files, g, traces, samples, stop)) {
    TSampleArray out{};
    std::int32_t next = 0;
    for (std::int32_t t = 1; t <= g.T; ++t) {
      // Reads the input trace again at each known position so that its header also serves the new
      // traces after it: with R1 = 3, output traces 1 to 3 start from the header of input trace 1,
      // and trace 4 from that of trace 2.
      if ((t - 1) % g.R1 == 0 && !ReadStepInputTrace(files, ++next)) break;
      InterpolateTrace(g, t, out.data());
      TTraceHeaderRecord h = TraceIo.TraceHeader();
      h.TraceNumber = t;
      h.SampleCount = g.S;
      TraceIo.TraceHeader() = h;
      WriteStepOutputTrace(files, out.data(), stop);
      ReportTraceProgress(files.Written, stop, a.Memo, a.InputImage, a.OutputImage, samples, g.S, out.data());
      if (stop) break;
    }
  }
  Header.TimeIncrement /= static_cast<float>(g.R2);
  Header.TraceIncrement /= static_cast<float>(g.R1);
  RecordAppliedStep(a);
  CommitStepOutput(files);
}
