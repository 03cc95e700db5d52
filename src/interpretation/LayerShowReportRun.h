// What the passes of one layer-show report run share: the options, the
// output, the report layers and the format of its cells and lines.
#pragma once
#include "interpretation/LayerShowReport.h"

#include <string>
#include <vector>

namespace layershowreport {

class TReportOutput;

// Right-aligned in width with decimals, point as decimal separator.
std::string Fixed(double v, int width, int decimals);

struct TReportRun {
  const TLayerShowReportOptions& o;
  TReportOutput& out;
  std::vector<int> layers;
  char sep = '\t';
  int D = 9;
  int W = 50;
  double U = 1;
  std::string unitText;
  float q = 0;
  bool tooLong = false;
  int headerLines = 0;
  int dataLines = 0;

  // A header cell of width D + 1 / a value cell of width D, each with the
  // separator.
  std::string Head(std::string text) const;
  std::string Value(double v) const;
  bool German() const { return o.AxisLanguage == 1; }
  const char* Say(const char* english, const char* german) const { return German() ? german : english; }
  // One line of W characters and CR LF; a longer one is cut to W + 2.
  void Line(std::string text, bool header);
};

// The sums (and then the means) of one layer over a row's records.
struct TLayerSums {
  int count = 0;
  double depth = 0, velocity = 0, amplitude = 0, thickness = 0;
};

} // namespace layershowreport
