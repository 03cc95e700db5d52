// The sections of a layer-show report and their statistic blocks: each
// section's mean thicknesses, gathered before the rows are written, and
// per report layer what a block tells of the rows since the last one.
#pragma once
#include "interpretation/LayerShowFiles.h"
#include "interpretation/LayerShowReportRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace layershowreport {

inline constexpr int kMaxSections = 200;

// What the statistic blocks gather per report layer between two blocks.
struct TLayerStatistics {
  int rows = 0;
  double absAmplitude = 0, amplitude = 0, thickness = 0, squares = 0, depthStep = 0, coreDeviation = 0;
};

// The sections of a run: their mean thicknesses per report layer, the
// section at hand, and the statistics gathered since the last block.
struct TSections {
  std::vector<std::vector<double>> means; // [section 0..199][report layer]
  int F = 0;                              // the section at hand, 0-based
  std::string text;                       // the comment that opened it
  double blockStart = 0;                  // where the last block ended
  int cores = 0;
  std::vector<TLayerStatistics> stats;
  std::vector<double> previousDepth;

  TSections(std::size_t layers, double start)
      : means(kMaxSections, std::vector<double>(layers, 0.0)), blockStart(start), stats(layers),
        previousDepth(layers, 0.0) {}
  double Mean(std::size_t i) const { return means[static_cast<std::size_t>(F)][i]; }
  void Next() { F = std::min(F + 1, kMaxSections - 1); }
  bool Full() const { return F >= kMaxSections - 1; }

  // The part of a row's bookkeeping that both modes share.
  void CountRow(std::size_t i, const TLayerSums& s) {
    TLayerStatistics& t = stats[i];
    ++t.rows;
    t.absAmplitude += std::fabs(s.amplitude);
    t.amplitude += s.amplitude;
    if (s.depth > 0 && previousDepth[i] > 0)
      t.depthStep = std::max(t.depthStep, std::fabs(s.depth - previousDepth[i]));
  }
  void CountCore(const std::vector<double>& core, const std::vector<TLayerSums>& sums) {
    ++cores;
    for (std::size_t i = 0; i < core.size(); ++i)
      if (sums[i].thickness > 0 && core[i] > 0)
        stats[i].coreDeviation =
            std::max(stats[i].coreDeviation, std::fabs(core[i] - sums[i].thickness) * 100 / core[i]);
  }
};

// The mean depth per report layer of every section over the records
// f..e - 1, made mean thicknesses by taking off the nearest lower report
// layer's mean. With split, a section ends at the first record at or after
// each comment marker; stretchEnds (summary mode, the 1-based records that
// end the stretches) end them there instead, so that each stretch is
// measured against its own mean.
void GatherSectionMeans(const TReportRun& r, TLayerShowReader& reader, std::int64_t f, std::int64_t e,
                        double s0, double h, bool split, const std::vector<std::int64_t>& stretchEnds,
                        TSections& sections);

// Writes the block of the section ending at position and opens the next.
void WriteStatisticSummary(TReportRun& r, TSections& sections, double position);

} // namespace layershowreport
