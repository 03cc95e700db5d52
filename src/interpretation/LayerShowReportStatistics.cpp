/*
 * Gathers the mean layer thicknesses of the report's sections in one pass over the records, and
 * later prints one statistic table per section. The gathering counts sections in its own index and
 * leaves sections.F alone; WriteStatisticSummary moves sections.F on after each table. Both
 * indexes stop at kMaxSections - 1, so they must advance at the same places for a table to meet
 * its own means.
 */
#include "interpretation/LayerShowReportStatistics.h"

#include <cstdio>

namespace layershowreport {

void GatherSectionMeans(const TReportRun& r, TLayerShowReader& reader, std::int64_t f, std::int64_t e,
                        double s0, double h, bool split, const std::vector<std::int64_t>& stretchEnds,
                        TSections& sections) {
  const TLayerShowReportOptions& o = r.o;
  const std::size_t n = r.layers.size();
  std::vector<int> counts(n, 0);
  int F = 0;
  double previous = -1.0e20;
  std::size_t stretch = 0;
  // In the last section the early return leaves sums and counts untouched; dividing here would
  // make the final division after the loop a second one.
  const auto close = [&] {
    if (F == kMaxSections - 1) return; // the last section takes the rest
    for (std::size_t i = 0; i < n; ++i)
      if (counts[i] > 0) sections.means[static_cast<std::size_t>(F)][i] /= counts[i];
    std::fill(counts.begin(), counts.end(), 0);
    F = std::min(F + 1, kMaxSections - 1);
  };
  TLayerShowRecord rec{};
  for (std::int64_t k = f; k < e && reader.Read(k, rec); ++k) {
    const double x = s0 + static_cast<double>(k) * h;
    if (!stretchEnds.empty()) {
      // stretchEnds holds 1-based records while k is 0-based: with ends 10 and 25, k = 10 is
      // record 11 and opens section 1.
      while (stretch < stretchEnds.size() && k + 1 > stretchEnds[stretch]) {
        ++stretch;
        close();
      }
    } else if (split) {
      // previous is the record that closed the last section, so several markers between two
      // records close just one.
      for (const auto& m : o.CommentMarkers)
        if ((previous < m.Position && m.Position < x) || m.Position == x) {
          close();
          previous = x;
          break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
      const TLayerShowItem& item = rec.Items[r.layers[i] - 1];
      if (!(item.Amplitude != 0 || (!o.CheckForAmplitudes && item.Depth != 0))) continue;
      ++counts[i];
      sections.means[static_cast<std::size_t>(F)][i] += item.Depth;
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    if (counts[i] > 0) sections.means[static_cast<std::size_t>(F)][i] /= counts[i];
  for (int section = 0; section <= F; ++section) {
    auto& m = sections.means[static_cast<std::size_t>(section)];
    // Works from the deepest layer up, so that the value subtracted is still a depth: 0.10, 0.25,
    // 0.45 become 0.10, 0.15, 0.20.
    for (std::size_t i = n; i-- > 1;)
      for (std::size_t j = i; j-- > 0;)
        if (m[j] > 0) {
          m[i] -= m[j];
          break;
        }
  }
}

// The table of one section: its length and, per report layer with rows,
// the mean absolute and mean amplitude, the mean thickness, its standard
// deviation, the largest depth step, the cores and their largest deviation.
void WriteStatisticSummary(TReportRun& r, TSections& sections, double position) {
  r.Line("statistics for " + sections.text, false);
  r.Line("Length of section: " + Fixed(position - sections.blockStart, r.D, r.o.ReportDecimals), false);
  std::string heads;
  for (const char* head :
       {"abs.ampl.", "av.ampl.", "av.thick.", "std.dev.", "max.dev.", "nr.cores", "dev.(%)"})
    heads += r.Head(head);
  r.Line(heads, false);
  for (const TLayerStatistics& t : sections.stats) {
    if (t.rows <= 0) continue;
    // Divides by rows - 1, and a single row keeps its square undivided to avoid a division by
    // zero.
    const double deviation = std::sqrt(t.rows > 1 ? t.squares / (t.rows - 1) : t.squares);
    char cores[32];
    std::snprintf(cores, sizeof cores, "%*d", r.D, sections.cores);
    r.Line(r.Value(t.absAmplitude / t.rows) + r.Value(t.amplitude / t.rows) +
               r.Value(t.thickness / t.rows * r.U) + r.Value(deviation * r.U) + r.Value(t.depthStep * r.U) +
               cores + r.sep + r.Value(t.coreDeviation),
           false);
  }
  std::fill(sections.stats.begin(), sections.stats.end(), TLayerStatistics{});
  sections.cores = 0;
  sections.blockStart = position;
  sections.Next();
}

} // namespace layershowreport
