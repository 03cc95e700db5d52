/*
 * Draws a trace as a curve into a small pixel image, fills the header record of an output trace
 * and writes the heading lines of a run. DrawProcessingTrace works out the amplitude and time
 * scales, records their inverses for the dialog that owns the slot, and joins the samples with
 * LineTo, which clips each segment before setting pixels. OnChange runs once, after the whole
 * curve is drawn.
 */
#include "processing/OutputTraceHeader.h"

#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

// --- image ---

void TTraceImage::SetSize(std::int32_t width, std::int32_t height) {
  // Negative sizes become 0. The earlier picture is lost, and OnChange is not called.
  Width = std::max(0, width);
  Height = std::max(0, height);
  Pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), kColorAqua);
}

std::uint32_t TTraceImage::Pixel(std::int32_t x, std::int32_t y) const {
  // Outside the image the result is 0, which differs from kColorBlack because its alpha byte is 0
  // too.
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
  return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
}

void TTraceImage::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t color) {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return;
  Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)] = color;
}

void TTraceImage::Fill(std::uint32_t color) { std::fill(Pixels.begin(), Pixels.end(), color); }

namespace {

// Cohen-Sutherland outcodes against the image rectangle.
int OutCode(double x, double y, double w, double h) {
  // Bits 1 and 2 mean left and right, 4 and 8 above and below. The last inside position is w - 1
  // or h - 1, so x = -3 with y = h gives 1 + 8 = 9.
  int code = 0;
  if (x < 0)
    code |= 1;
  else if (x > w - 1)
    code |= 2;
  if (y < 0)
    code |= 4;
  else if (y > h - 1)
    code |= 8;
  return code;
}

// Clips the segment to the image; false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double w, double h) {
  int c0 = OutCode(x0, y0, w, h), c1 = OutCode(x1, y1, w, h);
  while (true) {
    if ((c0 | c1) == 0) return true;
    // A shared bit means both ends lie beyond the same edge, so no part can be visible. Past this
    // test the ends differ in the coordinate being clipped, which keeps the divisors below from
    // being zero.
    if ((c0 & c1) != 0) return false;
    const int c = c0 ? c0 : c1;
    double x = 0, y = 0;
    if (c & 8) {
      x = x0 + (x1 - x0) * (h - 1 - y0) / (y1 - y0);
      y = h - 1;
    } else if (c & 4) {
      x = x0 + (x1 - x0) * (0 - y0) / (y1 - y0);
      y = 0;
    } else if (c & 2) {
      y = y0 + (y1 - y0) * (w - 1 - x0) / (x1 - x0);
      x = w - 1;
    } else {
      y = y0 + (y1 - y0) * (0 - x0) / (x1 - x0);
      x = 0;
    }
    // Replaces the end that was outside and computes its code again, because the new point may
    // still lie beyond another edge.
    if (c == c0) {
      x0 = x;
      y0 = y;
      c0 = OutCode(x0, y0, w, h);
    } else {
      x1 = x;
      y1 = y;
      c1 = OutCode(x1, y1, w, h);
    }
  }
}

} // namespace

void TTraceImage::LineTo(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                         std::uint32_t color) {
  if (Width <= 0 || Height <= 0) return;
  // Tested on the unclipped end. If clipping moved the end, the pixel at the border is part of the
  // line's interior and has to be set.
  const bool endInside = x1 >= 0 && y1 >= 0 && x1 < Width && y1 < Height;
  double fx0 = static_cast<double>(x0), fy0 = static_cast<double>(y0);
  double fx1 = static_cast<double>(x1), fy1 = static_cast<double>(y1);
  if (!ClipSegment(fx0, fy0, fx1, fy1, Width, Height)) return;
  std::int64_t ax = std::llround(fx0), ay = std::llround(fy0);
  const std::int64_t bx = std::llround(fx1), by = std::llround(fy1);
  // Integer line stepping with dy held negative and err as the running balance. From (0,0) to
  // (3,1), dx = 3, dy = -1 and err = 2; the pixels set are (0,0), (1,0) and (2,1), and the end
  // (3,1) is left out.
  const std::int64_t dx = std::llabs(bx - ax), dy = -std::llabs(by - ay);
  const std::int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  std::int64_t err = dx + dy;
  while (true) {
    const bool atEnd = ax == bx && ay == by;
    // The canvas leaves the end pixel of a line; a clipped end is no end.
    if (atEnd && endInside) break;
    SetPixel(static_cast<std::int32_t>(ax), static_cast<std::int32_t>(ay), color);
    if (atEnd) break;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      ax += sx;
    }
    if (e2 <= dx) {
      err += dx;
      ay += sy;
    }
  }
}

// --- preview drawing ---

namespace {

float MaxAbsSample(const float* samples, std::int32_t count) {
  float m = 0;
  for (std::int32_t i = 1; i <= count; ++i)
    m = std::max(m, std::fabs(samples[i]));
  return m;
}

double Reciprocal(double scale) { return scale != 0 ? 1.0 / scale : 0.0; }

} // namespace

void DrawProcessingTrace(const float* samples, TTraceImage& image, std::int32_t count, float& maxAbs,
                         bool normalize, bool fromEdge, std::int32_t slot, bool horizontal,
                         double timeIncrement, double startTime) {
  // Drawing without a valid slot uses the default zoom 1 and first sample 1 of this scratch scale.
  TTraceImageScale scratch;
  TTraceImageScale& r = slot >= 1 && slot <= kTraceImageSlots
                            ? TracePreview.TraceImageScales[static_cast<std::size_t>(slot - 1)]
                            : scratch;
  count = std::clamp(count, 0, kMaxSamples);
  if (normalize) {
    maxAbs = MaxAbsSample(samples, count);
    // Halving cancels the factor 2 in the amplitude scale. For height 110 and peak 50, a centred
    // curve gets 1 pixel per unit and reaches 50 pixels from the middle; from the edge it gets 2
    // and reaches 100.
    if (fromEdge) maxAbs /= 2;
  }
  const std::int32_t first = r.FirstSample;
  // The time of FirstSample, which falls on the 5-pixel margin. Earlier samples get positions
  // before the margin, where LineTo clips what leaves the image.
  const double t0 = (first - 1) * timeIncrement + startTime;
  const double w = image.Width, h = image.Height;
  const double span = timeIncrement * count;
  double a = 0, c = 0; // y and x scale in pixels per unit
  if (horizontal) {
    if (maxAbs > 1e-20) a = (h - 10) / (2.0 * maxAbs);
    if ((w - 10) / span > 0) c = (w - 10) / span * r.TimeZoom;
  } else {
    if (maxAbs > 1e-20) c = (w - 10) / (2.0 * maxAbs);
    if (span != 0 && (h - 10) / span != 0) a = (h - 10) / span * r.TimeZoom;
  }
  // A scale left at 0, as for a flat trace, gives 0 units per pixel, so the dialog reads the
  // origin value at any position.
  r.XUnitsPerPixel = Reciprocal(c);
  r.YUnitsPerPixel = Reciprocal(a);
  if (horizontal) {
    r.XOriginValue = t0;
    r.YOriginValue = 0;
    // Rows count downwards while amplitude grows upwards, hence the negative sign.
    r.YUnitsPerPixel = -r.YUnitsPerPixel;
    r.XOriginPixel = 5;
    r.YOriginPixel = fromEdge ? image.Height - 5 : image.Height / 2;
  } else {
    r.YOriginValue = t0;
    r.XOriginValue = 0;
    r.YOriginPixel = 5;
    r.XOriginPixel = fromEdge ? 5 : image.Width / 2;
  }

  image.Fill(kColorAqua);
  const std::int32_t limit = std::min<std::int32_t>(kMaxSamples, PlotSettings.MaxWiggleSamples);
  std::int64_t px = 0, py = 0;
  std::int32_t points = 0;
  for (std::int32_t i = 1; i <= count && points < limit; ++i) {
    const std::int64_t along = platform::Round32(timeIncrement * (i - first) * (horizontal ? c : a));
    const std::int64_t amp = platform::Round32(static_cast<double>(samples[i]) * (horizontal ? a : c));
    // 64-bit positions leave room to add the margin or the image size to a rounded 32-bit value
    // without overflow.
    std::int64_t x, y;
    if (horizontal) {
      x = along + 5;
      y = fromEdge ? image.Height - amp - 5 : image.Height / 2 - amp;
    } else {
      y = along + 5;
      x = fromEdge ? amp + 5 : amp + image.Width / 2;
    }
    // The first point has no predecessor and just sets the start of the first segment.
    if (points > 0) image.LineTo(px, py, x, y, kColorBlack);
    px = x;
    py = y;
    ++points;
  }
  image.Changed();
}

// --- output trace header ---

void FillOutputHeaderRecord(TTraceHeaderRecord& record, std::int32_t traceNumber, std::int16_t marker) {
  std::memcpy(&record, &TraceIo.TraceHeader(), offsetof(TTraceHeaderRecord, Spare));
  // These fields are set after the copy, which would otherwise put the values of the current
  // header back.
  record.TraceNumber = traceNumber;
  record.SampleCount = Header.SamplesPerTrace;
  record.Marker = marker;
}

// --- status heading ---

void WriteStatusHeaderLines(bool clear) {
  TProcessingStatusChannel& s = ProcessingStatus;
  if (clear) {
    s.Memo1.Clear();
    s.StatusMemoLine = 0;
  }
  s.Memo1.Add("data-processing: " + StepGlobals.StepName);
  s.Memo1.Add("input file: " + Header.DataFileNames[1]);
  s.Memo1.Add("output file: " + TraceIo.OutputDataFileName);
  // Moves by the three lines just added, so that without clear the position carries on from the
  // earlier lines.
  s.StatusMemoLine += 3;
}
