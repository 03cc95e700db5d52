/*
 * Turns picks and ray files into lists of pixel polylines and crosses. Rays pass through two
 * stages: reading the files plans their lines and fills a point cache, and later redraws work from
 * that cache, at a new scale or coloured by the measured minus computed time of the pick pair at
 * each ray's ends. A cache not marked complete draws nothing. Pick sets and tomography files are
 * planned directly on each call. A scale of zero or less yields an empty plan.
 */
#include "traveltimes/TravelTimeDisplay.h"

#include "base/Tokenizers.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// green, blue, fuchsia, red, purple, olive, aqua, maroon, lime, black
constexpr std::array<std::uint32_t, 10> kShotColors{0x008000, 0xFF0000, 0xFF00FF, 0x0000FF, 0x800080,
                                                    0x008080, 0xFFFF00, 0x000080, 0x00FF00, 0x000000};

// The division is unchecked, so callers first test that perPixel is above 0. Value 250 with start
// 50 and scale 2 gives 100 before the margin.
int PixelOf(double value, double start, double perPixel, int margin) {
  return platform::Round32Plus((value - start) / perPixel, margin);
}

double Projected(const TPickRecord& p, int project) {
  return project == 1 ? p.RecY : project == 2 ? p.RecZ : p.RecX;
}

// The first token of a line as a number.
bool FirstNumbers(const std::string& line, double& a, double& b) {
  std::int32_t pos = 1;
  std::string first, second;
  ExtractNextToken(line, pos, first);
  long double v = 0;
  if (first.empty() || !platform::ParseFloat(first, v)) return false;
  a = static_cast<double>(v);
  ExtractNextToken(line, pos, second);
  // A missing or unreadable second token gives 0 and the line still counts as numeric; only the
  // first token decides.
  b = 0;
  if (!second.empty() && platform::ParseFloat(second, v)) b = static_cast<double>(v);
  return true;
}

std::string Trimmed(const std::string& s) {
  // The ray files are opened in binary mode, so a carriage return can remain and would spoil the
  // comparison with "/".
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool RayMatches(const TPickRecord& p, float receiverZ, float receiverX, float sourceZ, float sourceX, float t,
                bool secondIsZ) {
  const double shotC = secondIsZ ? p.ShotZ : p.ShotY, recC = secondIsZ ? p.RecZ : p.RecY;
  return std::fabs(p.ShotX - sourceX) <= t && std::fabs(p.RecX - receiverX) <= t &&
         std::fabs(shotC - sourceZ) <= t && std::fabs(recC - receiverZ) <= t;
}

} // namespace

std::uint32_t RayShotColor(std::int32_t shot) {
  std::int32_t k = shot % 10;
  // The remainder keeps the sign of shot, so -3 is lifted to 7. Shot 1 takes entry 0 and shot 10
  // entry 9.
  if (k < 0) k += 10;
  return kShotColors[static_cast<std::size_t>(k == 0 ? 9 : k - 1)];
}

std::int32_t TRayPenRule::Width(bool highlighted, std::int32_t width) const {
  if (BoldFont && HighlightedShot <= 0) return highlighted ? 1 : 2;
  return highlighted ? width : 1;
}

std::pair<std::pair<int, int>, std::pair<int, int>> TDisplayCross::Stroke(int k) const {
  // Ext lengthens only the end point. At X 10, Y 20, Half 2 and Ext 1 the strokes run from (8, 18)
  // to (13, 23) and from (8, 22) to (13, 17).
  if (k == 0) return {{X - Half, Y - Half}, {X + Half + Ext, Y + Half + Ext}};
  return {{X - Half, Y + Half}, {X + Half + Ext, Y - Half - Ext}};
}

double ShownPickTime(const TPickRecord& p, bool reduction, float velocity) {
  double t = p.Time;
  // Depth is left out of the offset, and a negative velocity reduces the time too. Offsets of 300
  // in x and 400 in y at velocity 5 take off 100.
  if (reduction && velocity != 0) {
    const double dx = p.ShotX - p.RecX, dy = p.ShotY - p.RecY;
    t -= std::fabs(std::sqrt(dx * dx + dy * dy) / velocity);
  }
  return t;
}

TDisplayPlan PlanTravelTimes(const TPickRecord* picks, std::int32_t count, const TTravelTimePlotView& v) {
  TDisplayPlan plan;
  if (!(v.XPerPixel > 0) || !(v.TimeViewPerPixel > 0) || count < 1) return plan;
  const bool xProject = v.Project == 0;
  if (!xProject && !(v.ZPerPixel > 0)) return plan;
  const std::int32_t limit = std::min(v.MaxLinePoints, kMaxRayLinePoints);
  TDisplayLine line;
  line.Color = v.PickColor;
  line.Width = v.Pen.Width(false, 3);
  bool hidden = false;
  // Must run before hidden, colour and width change, because it judges and stores the finished
  // line by its own settings.
  const auto flush = [&] {
    if (!hidden && v.Lines && !line.Points.empty()) plan.Lines.push_back(line);
    line.Points.clear();
  };
  std::int32_t lastShot = -1;
  double lastP = Projected(picks[0], v.Project), lastX = picks[0].RecX, lastY = picks[0].RecY;
  for (std::int32_t i = 0; i < count; ++i) {
    const TPickRecord& pk = picks[i];
    const double p = Projected(pk, v.Project);
    const double gap = std::hypot(pk.RecX - lastX, pk.RecY - lastY);
    // A line goes on only within one shot, without a wide receiver gap and without a step back
    // along the projected axis.
    if (!(pk.ShotNo == lastShot && gap <= v.MaxPickGap && p >= lastP)) {
      flush();
      if (v.Computed) line.Color = RayShotColor(pk.ShotNo);
      hidden = false;
      if (pk.ShotNo == v.Pen.HighlightedShot) {
        line.Width = v.Pen.Width(true, 3);
      } else if (v.HideOtherShots) {
        hidden = true;
      } else {
        line.Width = v.Pen.Width(false, 3);
      }
    }
    // Updated before the visibility test, so gaps are measured between neighbouring picks of the
    // set, even those outside the image.
    lastShot = pk.ShotNo, lastP = p, lastX = pk.RecX, lastY = pk.RecY;
    const double t = ShownPickTime(pk, v.Reduction, v.ReductionVelocity);
    int px, py;
    if (xProject) {
      px = PixelOf(p, v.ZoomXMin, v.XPerPixel, v.Left);
      py = PixelOf(t, v.TimeViewStart, v.TimeViewPerPixel, v.Top);
    } else {
      px = PixelOf(t, v.TimeViewStart, v.TimeViewPerPixel, v.Left);
      py = PixelOf(p, v.ZoomZMin, v.ZPerPixel, v.Top);
    }
    px = std::min(px, 32000);
    if (hidden || px < v.Left || px > v.ImageWidth - v.Right || py < v.Top || py > v.ImageHeight) continue;
    if (v.Points)
      plan.Crosses.push_back(TDisplayCross{px, py, v.CrossHalf, line.Width == 1 ? 1 : 0, line.Color, line.Width});
    if (static_cast<std::int32_t>(line.Points.size()) < limit) line.Points.emplace_back(px, py);
  }
  flush();
  return plan;
}

void TravelTimeViewRange(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                         std::int32_t calcCount, bool reduction, float velocity, float& start, float& end) {
  // Starting from 0 keeps zero in the range: times 10 to 40 give 0 to 42, and only times below 0
  // move start.
  start = 0, end = 0;
  for (const auto& [set, n] : {std::pair{data, dataCount}, std::pair{calc, calcCount}})
    for (std::int32_t i = 0; set && i < n; ++i) {
      const float t = static_cast<float>(ShownPickTime(set[i], reduction, velocity));
      end = std::max(end, t);
      start = std::min(start, t);
    }
  end *= 1.05f;
}

TRayReading ReadRayFiles(const std::vector<std::string>& files, const TRayPlotView& v, TRayPointCache& cache) {
  TRayReading out;
  cache.Count = 0;
  cache.Cached = false;
  // Entries are 1-based and slot 0 stays unused, so the highest index held is kRayCacheLimit - 1.
  cache.Points.assign(kRayCacheLimit, TRayPoint{});
  const std::int32_t limit = std::min(v.MaxLinePoints, kMaxRayLinePoints);
  const bool scaled = v.XPerPixel > 0 && v.ZPerPixel > 0;
  // Numbers the shots across all files for the cache, while colour and highlight of the lines
  // planned here follow the file number.
  std::int32_t s = 0;
  const bool singleFile = files.size() == 1;
  for (std::size_t k = 1; k <= files.size(); ++k) {
    ++s;
    std::ifstream in(files[k - 1], std::ios::binary);
    if (!in) {
      out.Stopped = true;
      return out;
    }
    const auto fileShot = static_cast<std::int32_t>(k);
    TDisplayLine line;
    line.Color = RayShotColor(fileShot);
    const auto endRay = [&] {
      if (!line.Points.empty()) {
        if (fileShot == v.Pen.HighlightedShot) {
          line.Width = v.Pen.Width(true, 2);
          out.Plan.Lines.push_back(line);
        } else if (!v.HideOtherShots) {
          line.Width = v.Pen.Width(false, 2);
          out.Plan.Lines.push_back(line);
        }
      }
      line.Points.clear();
    };
    std::string text;
    std::getline(in, text);
    std::int32_t r = 0;
    bool inRay = false, newShot = false;
    std::string before2, before1 = Trimmed(text);
    while (std::getline(in, text)) {
      const std::string trimmed = Trimmed(text);
      double z = 0, x = 0;
      if (FirstNumbers(text, z, x)) {
        if (!inRay) {
          if (newShot) {
            // Raised only when the next ray begins, so a longer run of "/" lines still counts as
            // one change of shot.
            ++s;
            r = 0;
            newShot = false;
          }
          ++r;
          inRay = true;
        }
        // With Decimation 3, rays 3, 6 and 9 of a shot are kept. Points beyond the line limit are
        // missing from the cache as well.
        if (scaled && v.Decimation > 0 && r % v.Decimation == 0 &&
            static_cast<std::int32_t>(line.Points.size()) < limit) {
          const int px = PixelOf(x, v.ZoomXMin, v.XPerPixel, v.Left);
          const int pz = PixelOf(z, v.ZoomZMin, v.ZPerPixel, v.Top);
          if (px >= v.Left && px <= v.ImageWidth && pz >= v.Top && pz <= v.ImageHeight) {
            line.Points.emplace_back(px, pz);
            ++cache.Count;
            if (cache.Count < kRayCacheLimit)
              cache.Points[static_cast<std::size_t>(cache.Count)] =
                  TRayPoint{static_cast<float>(x), static_cast<float>(z), static_cast<std::int16_t>(s),
                            static_cast<std::int16_t>(r)};
          }
        }
      } else {
        if (inRay) endRay();
        inRay = false;
        // In a single result file the shots follow each other, each closed by
        // further "/" lines.
        if (singleFile && trimmed == "/" && before2 == "/") newShot = true;
      }
      before2 = before1;
      before1 = trimmed;
    }
    if (inRay) endRay();
  }
  // Three points leave four entries because of the unused slot 0. An overfull cache is emptied,
  // not kept in part.
  if (cache.Count < kRayCacheLimit) {
    cache.Cached = true;
    cache.Points.resize(static_cast<std::size_t>(cache.Count) + 1);
  } else {
    cache.Points.clear();
  }
  return out;
}

bool FindRayTravelTimeDifference(const TPickRecord* data, std::int32_t dataCount, const TPickRecord* calc,
                                 std::int32_t calcCount, float receiverZ, float receiverX, float sourceZ,
                                 float sourceX, float tolerance, bool secondIsZ, double& difference) {
  // A measured pick without a computed partner does not end the search; the next match is tried.
  // The difference is written only on success.
  for (std::int32_t i = 0; i < dataCount; ++i) {
    if (!RayMatches(data[i], receiverZ, receiverX, sourceZ, sourceX, tolerance, secondIsZ)) continue;
    for (std::int32_t j = 0; j < calcCount; ++j)
      if (RayMatches(calc[j], receiverZ, receiverX, sourceZ, sourceX, tolerance, secondIsZ)) {
        difference = data[i].Time - calc[j].Time;
        return true;
      }
  }
  return false;
}

TRayDrawing DrawCachedRays(const TRayPointCache& cache, const TRayPlotView& v, bool highlightedOnly,
                           const TRayColouring& colouring) {
  TRayDrawing out;
  if (!cache.Cached || !(v.XPerPixel > 0) || !(v.ZPerPixel > 0)) return out;
  const std::int32_t limit = std::min(v.MaxLinePoints, kMaxRayLinePoints);
  // Serves only as a test: with equal Largest and Smallest it is 0, and coloured rays turn black
  // and set Unmatched.
  const float step = (colouring.Largest - colouring.Smallest) / 255.0f;
  TDisplayLine line;
  std::int32_t first = 1;
  for (std::int32_t i = 1; i <= cache.Count; ++i) {
    const TRayPoint& p = cache.Points[static_cast<std::size_t>(i)];
    line.Color = RayShotColor(p.Shot);
    if (static_cast<std::int32_t>(line.Points.size()) < limit)
      line.Points.emplace_back(PixelOf(p.X, v.ZoomXMin, v.XPerPixel, v.Left),
                               PixelOf(p.Z, v.ZoomZMin, v.ZPerPixel, v.Top));
    const bool last = i == cache.Count;
    // The points of a ray are adjacent in the cache, so it ends where the next point has another
    // shot or ray number, or at the last point.
    if (!last) {
      const TRayPoint& n = cache.Points[static_cast<std::size_t>(i + 1)];
      if (n.Shot == p.Shot && n.Ray == p.Ray) continue;
    }
    if (colouring.On) {
      // The first cached point of a ray stands for the receiver and the last one, p, for the
      // source.
      const TRayPoint& receiver = cache.Points[static_cast<std::size_t>(first)];
      double d = 0;
      const bool found = FindRayTravelTimeDifference(colouring.Data, colouring.DataCount, colouring.Calc,
                                                     colouring.CalcCount, receiver.Z, receiver.X, p.Z, p.X,
                                                     colouring.Tolerance, colouring.SecondIsZ, d);
      if (found && step != 0) {
        // Factor is a percentage of Rms: 50 with Rms 4 gives 2, so 1.5 is lime, 2 blue and -3 red.
        // The counts include rays that the shot filter below leaves undrawn.
        if (static_cast<float>(colouring.Factor) / 100.0f * colouring.Rms > std::fabs(d)) {
          line.Color = kRayLime;
          ++out.Green;
        } else if (d >= 0) {
          line.Color = kRayBlue;
          ++out.Blue;
        } else {
          line.Color = kRayRed;
          ++out.Red;
        }
      } else {
        line.Color = kRayBlack;
        out.Unmatched = true;
      }
    }
    if (p.Shot == v.Pen.HighlightedShot) {
      line.Width = v.Pen.Width(true, 2);
      out.Plan.Lines.push_back(line);
    } else if (!highlightedOnly && !v.HideOtherShots) {
      line.Width = v.Pen.Width(false, 2);
      out.Plan.Lines.push_back(line);
    }
    line.Points.clear();
    first = i + 1;
  }
  return out;
}

std::string ReadoutNumber(double v) {
  const double a = std::fabs(v);
  const int decimals = a > 1000 ? 1 : a > 10 ? 3 : 5;
  char buf[64];
  // Seven significant digits before the point at most, as a fixed format
  // of that precision shows them; beyond, the exponent form.
  if (a >= 1e7)
    std::snprintf(buf, sizeof buf, "%.6E", v);
  else
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

bool PlanTomographyDataRays(const std::string& file, const TTomographyRayView& v, TDisplayPlan& plan) {
  plan = TDisplayPlan{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // An unusable scale is not a read failure: the plan stays empty and the result is true.
  if (!(v.XPerPixel > 0) || !(v.ZPerPixel > 0)) return true;
  const std::int32_t step = std::max(v.Step, 1);
  float lo = v.VMin, hi = v.VMax;
  // An inverted range collapses to 0, which makes classStep 0 and puts the rays in class 0.
  if (lo > hi) lo = hi = 0;
  const double classStep = (static_cast<double>(hi) - lo) / 128;
  std::string text;
  std::int32_t ray = 0;
  while (std::getline(in, text)) {
    std::array<double, 8> n{};
    std::int32_t pos = 1;
    bool ok = true;
    for (double& value : n) {
      std::string token;
      ExtractNextToken(text, pos, token);
      long double parsed = 0;
      if (token.empty() || !platform::ParseFloat(token, parsed)) {
        ok = false;
        break;
      }
      value = static_cast<double>(parsed);
    }
    // Lines without eight leading numbers do not count as rays, so Step 5 draws the fifth and
    // tenth valid lines.
    if (!ok) continue;
    if (++ray % step != 0) continue;
    const double sx = n[2], sz = v.YAsDepth ? n[3] : n[4], rx = n[5], rz = v.YAsDepth ? n[6] : n[7];
    const int x1 = PixelOf(sx, v.ZoomXMin, v.XPerPixel, v.Left), z1 = PixelOf(sz, v.ZoomZMin, v.ZPerPixel, v.Top);
    const int x2 = PixelOf(rx, v.ZoomXMin, v.XPerPixel, v.Left), z2 = PixelOf(rz, v.ZoomZMin, v.ZPerPixel, v.Top);
    if (v.OnlyEnds) {
      for (const auto& [x, z] : {std::pair{x1, z1}, std::pair{x2, z2}})
        plan.Crosses.push_back(TDisplayCross{x, z, v.CrossHalf, 1, v.LineColor, 1});
      continue;
    }
    TDisplayLine line;
    line.Points = {{x1, z1}, {x2, z2}};
    line.Color = v.LineColor;
    if (v.Coloured) {
      // The length uses all three coordinates, whichever of them is drawn as depth.
      const double length = std::sqrt((n[2] - n[5]) * (n[2] - n[5]) + (n[3] - n[6]) * (n[3] - n[6]) +
                                      (n[4] - n[7]) * (n[4] - n[7]));
      double velocity = n[0] > 0 ? length / n[0] : 0;
      if (v.Seismic) velocity *= 1000;
      // With VMin 0 and VMax 6400 a class spans 50: length 100 over time 50 is 2, or 2000 when
      // Seismic, giving class 40. VMax itself comes to 128, hence the clamp to 127.
      const std::int64_t index = classStep > 0 ? platform::Round((velocity - lo) / classStep) : 0;
      line.Color = static_cast<std::uint32_t>(v.ColorIndexBase + std::clamp<std::int64_t>(index, 0, 127));
    }
    plan.Lines.push_back(line);
  }
  return true;
}
