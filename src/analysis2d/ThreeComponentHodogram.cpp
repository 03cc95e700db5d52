/*
 * Cuts the same time window out of two component traces of one station, hands both series to the
 * two-component polarisation and scales the sample pairs into picture points. ComputeHodogram
 * points the header globals at the data file, turns the window into a sample count, lets
 * ReadSeries fill the series through the shared trace buffer and loads slot 1 again before it
 * returns. HodogramPoints works from the finished THodogram alone, so a new picture size needs no
 * new reading.
 */
#include "analysis2d/ThreeComponentHodogram.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "model/PlotWindowState.h"
#include "platform/Rounding.h"
#include "signal/Polarization.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;

// Component numbers count from 1 within a station, so component 2 is the station's second trace.
// Outside is the one the plane leaves out.
struct TPlaneAxes {
  int Horizontal, Vertical, Outside;
  const char *HorizontalLabel, *VerticalLabel;
};

bool AxesOfPlane(TPlaneAxes& axes) {
  switch (PlotWindowState.ThreeCompPlanes) {
  case 0:
    axes = {2, 1, 3, "y (East)", "x (North)"};
    return true;
  case 1:
    axes = {1, 3, 2, "x (North)", "z"};
    return true;
  case 2:
    axes = {2, 3, 1, "y (East)", "z"};
    return true;
  default:
    return false;
  }
}

// Samples of the window starting at sample f (shifted by the start choice).
std::vector<float> WindowSeries(std::int64_t f, std::int64_t g) {
  std::vector<float> series(static_cast<std::size_t>(g), 0.0f);
  // With f = 101 and g = 20, start choice 0 takes samples 101..120, choice 1 takes 91..110 around
  // f, and choice 2 takes 81..100, ending just before f.
  std::int64_t shift = 0;
  if (PlotWindowState.ThreeCompAnalysisStart == 1) shift = g / 2;
  if (PlotWindowState.ThreeCompAnalysisStart == 2) shift = g;
  for (std::int64_t k = 1; k <= g; ++k) {
    const std::int64_t s = f + k - 1 - shift;
    // Samples beyond either end of the trace stay zero, so the series keeps its length g.
    if (s >= 1 && s <= Header.SamplesPerTrace && s <= kMaxSamples)
      series[static_cast<std::size_t>(k - 1)] = TraceIo.TraceSamples[static_cast<std::size_t>(s)];
  }
  return series;
}

bool ReadSeries(const std::string& dataFile, std::int32_t first, const TPlaneAxes& axes, std::int64_t f,
                std::int64_t g, THodogram& h) {
  platform::TBinaryFile file(dataFile);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return false;
  }
  for (const int component : {axes.Horizontal, axes.Vertical}) {
    const std::int64_t trace = static_cast<std::int64_t>(first) + component - 1;
    std::vector<float> series(static_cast<std::size_t>(g), 0.0f);
    // A component trace before the start of the file, or one read short, gives a series of zeros;
    // ReadSeries still returns true.
    if (trace >= 1) {
      Seek64(file, trace - 1);
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
      if (!TraceIo.TraceReadShort) series = WindowSeries(f, g);
    }
    (component == axes.Horizontal ? h.Horizontal : h.Vertical) = std::move(series);
  }
  file.Close();
  file.IOResult();
  return true;
}

} // namespace

THodogram ComputeHodogram(const std::string& dataFile, double window, double actTime, std::int32_t& actTrace,
                          std::int32_t box, std::int32_t actComp) {
  THodogram h;
  if (dataFile.empty() || !(window > 0)) return h;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
  const std::int64_t g =
      Header.TimeIncrement > 0 ? platform::Round(static_cast<long double>(window) / Header.TimeIncrement) : 0;
  TPlaneAxes axes{};
  const bool byBox = PlotWindowState.ThreeComponentMode && PlotWindowState.ThreeCompSortBox == 1;
  const std::int32_t c = byBox ? box : actComp;
  // Nothing is drawn for a cursor on the component outside the plane, which is told by the box
  // when each component has its own.
  if (g > 0 && g <= kMaxSamples && AxesOfPlane(axes) && c != axes.Outside) {
    h.HorizontalLabel = axes.HorizontalLabel;
    h.VerticalLabel = axes.VerticalLabel;
    // Trace 8 with component 2 gives 7, the station's first trace.
    actTrace -= actComp - 1;
    const std::int64_t f = platform::Round(static_cast<long double>(actTime) / Header.TimeIncrement) + 1;
    if (ReadSeries(dataFile, actTrace, axes, f, g, h)) {
      for (std::size_t k = 0; k < h.Horizontal.size(); ++k)
        h.Maximum = std::max({h.Maximum, std::fabs(h.Horizontal[k]), std::fabs(h.Vertical[k])});
      float azimuth = 0;
      // The polarisation gets its series from index 1, hence the extra element in front.
      std::vector<float> x(h.Horizontal.size() + 1), y(x.size());
      std::copy(h.Horizontal.begin(), h.Horizontal.end(), x.begin() + 1);
      std::copy(h.Vertical.begin(), h.Vertical.end(), y.begin() + 1);
      ComputePolarization2C(x, y, 1, azimuth, h.Linearity, static_cast<std::int32_t>(g));
      h.Angle = static_cast<float>(azimuth * kDegreesPerRadian);
      h.Drawn = true;
    }
  }
  LoadFileHeaderOfSlot(1);
  return h;
}

std::vector<THodogramPoint> HodogramPoints(const THodogram& h, int width, int height, int th) {
  const int cx = width / 2, cy = height / 2;
  // A 200 x 100 picture with text height 10 gives r = 50 - 10 - 2 = 38.
  const int r = std::min(width, height) / 2 - th - 2;
  const double scale = h.Maximum > 0 ? r / static_cast<double>(h.Maximum) : 0.0;
  std::vector<THodogramPoint> points;
  points.reserve(h.Horizontal.size());
  // Picture rows grow downwards, so the vertical value is subtracted from the centre.
  for (std::size_t k = 0; k < h.Horizontal.size(); ++k)
    points.push_back({static_cast<int>(platform::Round(h.Horizontal[k] * scale)) + cx,
                      cy - static_cast<int>(platform::Round(h.Vertical[k] * scale))});
  return points;
}
