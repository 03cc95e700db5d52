/*
 * Turns a profile into a texture section. Two passes over the input quantise the amplitudes into a
 * grey image held in memory, two because the scale depends on the largest magnitude of the whole
 * profile. Each sample is then replaced by one measure of the level pairs found in a window around
 * it. The step itself uses the sparse counter, while the dense functions count and measure over a
 * full matrix that the caller supplies; both share the same cell layout and term formula. A
 * failure while the grey image is built discards the output.
 */
#include "processing/TextureAttribute.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/SectionWork.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Levels above 255 never occur in the grey image.
std::int32_t MatrixLevels(std::int32_t g) { return std::clamp(g, 0, 255); }

// Level a runs fastest. With 4 levels a row has 5 cells, so a = 2, b = 3 lies at 3 * 5 + 2 = 17.
// Level 0 has its row and column too, so levels index directly.
std::size_t Cell(std::int32_t a, std::int32_t b, std::int32_t levels) {
  return static_cast<std::size_t>(b) * static_cast<std::size_t>(levels + 1) + static_cast<std::size_t>(a);
}

double Log10Safe(double x) { return x > 0 ? std::log10(x) : 0.0; }

// The share of one matrix cell with probability p. Measure 2 favours pairs near the diagonal:
// levels 3 and 5 give p / 5, equal levels the full p. An unknown measure gives 0 for every cell.
double TermOf(double p, std::int32_t a, std::int32_t b, std::int32_t measure) {
  switch (measure) {
  case 0:
    return p * p;
  case 1:
    return p > 0 ? -p * Log10Safe(p) : 0.0;
  case 2:
    return p / ((a - b) * (a - b) + 1.0);
  case 3:
    return std::abs(a - b) * p;
  default:
    return 0.0;
  }
}

// With no direction enabled the list is empty, which makes the norm and so the measure 0 at every
// sample.
TPairDirections DirectionsOf(const TTwoDStepArgs&) {
  const TStepGlobals& g = StepGlobals;
  TPairDirections d;
  if (g.StepOption5 == 1) d.emplace_back(1, 0);
  if (g.StepOption6 == 1) d.emplace_back(0, 1);
  if (g.StepOption7 == 1) d.emplace_back(1, 1);
  if (g.StepOption8 == 1) d.emplace_back(-1, -1);
  return d;
}

// Pass 1: the largest magnitude; pass 2: the grey levels (x + A) / 2A x G.
bool BuildGreyImage(TTwoDStepFiles& files, std::int32_t g, TGreyImage& grey, bool& stop, TStatusMemo& memo) {
  const std::int32_t n = Header.TraceCount, ns = files.InputSamples;
  double largest = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    if (!ReadStepInputTrace(files, k)) {
      TraceReadCutShort(Header.DataFileNames[1], k);
      stop = true;
      return false;
    }
    for (std::int32_t i = 1; i <= ns; ++i)
      largest = std::max(largest,
                         static_cast<double>(std::fabs(TraceIo.TraceSamples[static_cast<std::size_t>(i)])));
    ReportPassProgress("read data trace no: ", k, n, stop, memo);
    if (stop) return false;
  }
  grey.Traces = n;
  grey.Samples = ns;
  // One byte per level, with a spare row and column because traces and samples count from 1.
  const std::uint64_t bytes = static_cast<std::uint64_t>(n + 1) * static_cast<std::uint64_t>(ns + 1);
  if (!ConfirmWorkMemory(bytes, stop) || !AllocateWork(grey.Levels, static_cast<std::size_t>(bytes), stop))
    return false;
  // An all-zero profile has no scale: every level stays 0 and so does the output.
  if (!(largest > 0)) return true;
  for (std::int32_t k = 1; k <= n; ++k) {
    if (!ReadStepInputTrace(files, k)) return false;
    for (std::int32_t i = 1; i <= ns; ++i) {
      // With a largest magnitude of 10 and g = 16, amplitude -10 becomes level 0, 0 becomes 8 and
      // 10 becomes 16. Amplitudes that round to 0 drop out of the pair counts. A level above 255
      // would not fit the byte and is stored as 0.
      const double v = (TraceIo.TraceSamples[static_cast<std::size_t>(i)] + largest) / (2 * largest) * g;
      grey.At(k, i) = v <= 255 ? static_cast<std::uint8_t>(platform::Round32(v)) : 0;
    }
    ReportPassProgress("generate greyscale trace no: ", k, n, stop, memo);
    if (stop) return false;
  }
  return true;
}

TTextureWindow WindowAround(std::int32_t k, std::int32_t j, std::int32_t ht, std::int32_t hs,
                            const TGreyImage& g) {
  // The outermost traces and samples are left out so that a neighbour one step away still lies on
  // the image; the counters read neighbours without a bounds check. Near an edge the window
  // shrinks: k = 1 with ht = 2 gives traces 2..3, and with ht = 0 an empty window 2..1.
  return {std::max(k - ht, 2), std::min(k + ht, g.Traces - 1), std::max(j - hs, 2),
          std::min(j + hs, g.Samples - 1)};
}

// The sparse form of the count and the measure: only the cells a window
// touches are visited and cleared again.
class TTextureCounter {
public:
  // Cell(0, levels + 1, levels) is the first index behind the last row, hence (levels + 1)^2
  // cells. They must all be 0 between calls of Measure.
  TTextureCounter(std::int32_t levels) : levels_(levels), counts_(Cell(0, levels + 1, levels), 0) {}

  double Measure(const TGreyImage& grey, const TTextureWindow& w, const TPairDirections& d,
                 std::int32_t measure) {
    touched_.clear();
    for (std::int32_t t = w.T0; t <= w.T1; ++t)
      for (std::int32_t s = w.S0; s <= w.S1; ++s) {
        const std::int32_t a = grey.At(t, s);
        if (a == 0 || a > levels_) continue;
        for (const auto& [dt, ds] : d) {
          const std::int32_t b = grey.At(t + dt, s + ds);
          if (b == 0 || b > levels_) continue;
          std::int32_t& c = counts_[Cell(a, b, levels_)];
          // Only the first hit lists the cell, so the sum below meets it once.
          if (c++ == 0) touched_.push_back(Cell(a, b, levels_));
        }
      }
    // The 2 accounts for the transpose, which counts each pair a second time. A 3 x 3 window with
    // one direction gives 18. Positions skipped for their level still count in the area, so the
    // probabilities may add up to less than 1.
    const double norm =
        2.0 * static_cast<double>(d.size()) * std::max(w.T1 - w.T0 + 1, 0) * std::max(w.S1 - w.S0 + 1, 0);
    double sum = 0;
    if (norm > 0)
      for (std::size_t cell : touched_) {
        // Reverses Cell: with 4 levels, 17 gives a = 17 % 5 = 2 and b = 17 / 5 = 3.
        const std::int32_t a = static_cast<std::int32_t>(cell % static_cast<std::size_t>(levels_ + 1));
        const std::int32_t b = static_cast<std::int32_t>(cell / static_cast<std::size_t>(levels_ + 1));
        const std::size_t mirror = Cell(b, a, levels_);
        // S = C + C^T: each unordered pair of cells once, the diagonal alone.
        if (a != b && counts_[mirror] != 0 && mirror < cell) continue;
        const double p = (counts_[cell] + counts_[mirror]) / norm;
        // An off-diagonal term stands for both (a, b) and (b, a), which have the same p and the
        // same weight, so it counts twice.
        sum += TermOf(p, a, b, measure) * (a == b ? 1 : 2);
      }
    // Restores the all-zero matrix for the next window without passing all its cells.
    for (std::size_t cell : touched_)
      counts_[cell] = 0;
    return sum;
  }

private:
  std::int32_t levels_;
  std::vector<std::int32_t> counts_;
  std::vector<std::size_t> touched_;
};

// Centres the display on the value range: values from 2 to 6 give zero level 4 and scale 4096 / 4
// = 1024. A constant positive section keeps its zero level and is scaled by its value alone.
void SetDisplayScale(double vmin, double vmax) {
  Header.PlotMode = "Pointmode";
  Header.ShowWiggleInPointMode = false;
  if (vmax > 0) Header.PlotScale = static_cast<float>(2048 / vmax);
  if (vmax > vmin) {
    Header.AmplitudeZeroLevel = static_cast<float>((vmax + vmin) / 2);
    Header.PlotScale = static_cast<float>(4096 / (vmax - vmin));
  }
}

} // namespace

// Adds to what counts already holds. The window must stay far enough inside the image for every
// offset in d.
void CountCooccurrences(const TGreyImage& grey, const TTextureWindow& w, const TPairDirections& d,
                        std::int32_t levels, std::vector<std::int32_t>& counts) {
  for (std::int32_t t = w.T0; t <= w.T1; ++t)
    for (std::int32_t s = w.S0; s <= w.S1; ++s) {
      const std::int32_t a = grey.At(t, s);
      if (a == 0 || a > levels) continue;
      for (const auto& [dt, ds] : d) {
        const std::int32_t b = grey.At(t + dt, s + ds);
        if (b != 0 && b <= levels) ++counts[Cell(a, b, levels)];
      }
    }
}

// Passes the window once for each pair of levels, 65025 times at 255 levels. It overwrites the
// cells instead of adding to them.
void CountCooccurrencesByScan(const TGreyImage& grey, const TTextureWindow& w, const TPairDirections& d,
                              std::int32_t levels, std::vector<std::int32_t>& counts) {
  for (std::int32_t a = 1; a <= levels; ++a)
    for (std::int32_t b = 1; b <= levels; ++b) {
      std::int32_t c = 0;
      for (std::int32_t t = w.T0; t <= w.T1; ++t)
        for (std::int32_t s = w.S0; s <= w.S1; ++s)
          for (const auto& [dt, ds] : d)
            if (grey.At(t, s) == a && grey.At(t + dt, s + ds) == b) ++c;
      counts[Cell(a, b, levels)] = c;
    }
}

// Both (a, b) and (b, a) are visited here, so unlike in the sparse counter no term is doubled.
double TextureMeasureOf(const std::vector<std::int32_t>& counts, std::int32_t levels, std::int32_t measure,
                        std::int32_t directions, const TTextureWindow& w) {
  const double norm = 2.0 * directions * std::max(w.T1 - w.T0 + 1, 0) * std::max(w.S1 - w.S0 + 1, 0);
  if (!(norm > 0)) return 0;
  double sum = 0;
  for (std::int32_t a = 1; a <= levels; ++a)
    for (std::int32_t b = 1; b <= levels; ++b)
      sum += TermOf((counts[Cell(a, b, levels)] + counts[Cell(b, a, levels)]) / norm, a, b, measure);
  return sum;
}

void TextureAttribute(TTwoDStepArgs& a) {
  bool& stop = a.Cancel;
  stop = false;
  if (RefuseOutputOverInput(stop)) return;
  const std::int32_t g = platform::Round32(a.FilterValue1);
  // The window lengths are halved in whole numbers and the centre is added, so lengths 4 and 5
  // both reach 2 to each side and cover 5 positions.
  const std::int32_t hs = platform::Round32(a.FilterValue2) / 2, ht = platform::Round32(a.FilterValue3) / 2;
  const TPairDirections directions = DirectionsOf(a);
  SetOutputDriveNumber();
  Header.DataFormatCode = 3;
  TTwoDStepFiles files;
  if (!OpenStepFiles(files, stop)) return;
  TGreyImage grey;
  if (!BuildGreyImage(files, g, grey, stop, a.Memo)) {
    DiscardStepOutput(files);
    return;
  }
  TTextureCounter counter(MatrixLevels(g));
  TSampleArray out{};
  // Start values beyond any measure, so the first sample replaces both.
  double vmin = 1e20, vmax = -1e20;
  for (std::int32_t k = 1; k <= grey.Traces; ++k) {
    for (std::int32_t j = 1; j <= grey.Samples; ++j) {
      const double v = counter.Measure(grey, WindowAround(k, j, ht, hs, grey), directions, a.Option1);
      out[static_cast<std::size_t>(j)] = static_cast<float>(v);
      vmin = std::min(vmin, v);
      vmax = std::max(vmax, v);
    }
    // The measures come from the grey image alone; the input trace is read again only in step with
    // the output trace written next.
    if (!ReadStepInputTrace(files, k)) break;
    WriteStepOutputTrace(files, out.data(), stop);
    ReportTraceProgress(files.Written, stop, a.Memo, a.InputImage, a.OutputImage, grey.Samples, grey.Samples,
                        out.data());
    if (stop) break;
  }
  EditValueTable.EditValueCount = 0;
  RecordAppliedStep(a);
  SetDisplayScale(vmin, vmax);
  CommitStepOutput(files);
}

void AddTextureAttributeRoutines(TTwoDRoutineTable& table) {
  table.Routines["TextureAttribute"] = TextureAttribute;
}
