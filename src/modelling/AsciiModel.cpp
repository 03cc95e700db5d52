/*
 * Converts a layer model to and from plain text lines and samples it into a comma-separated table.
 * Parsing fills the layers of the model and gathers the range of the points; FitAsciiModelRange
 * then has to run with that result to sort the points and widen the model's range. AsciiModelLines
 * writes the same nine columns that the parser reads: layer, X, Z, three parameters and three
 * gradients. The table instead interpolates each layer at evenly spaced positions. Parsing and
 * line export switch the global decimal separator while they run.
 */
#include "modelling/AsciiModel.h"

#include "base/Tokenizers.h"
#include "modelling/LayerGeometry.h"
#include "platform/FloatText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Model files hold "." whatever the decimal separator of the user is.
struct TDotSeparator {
  // Initialised before the constructor body runs, so it holds the user's separator, which the
  // destructor restores on every way out.
  char saved = platform::DecimalSeparator();
  TDotSeparator() { platform::SetDecimalSeparator('.'); }
  ~TDotSeparator() { platform::SetDecimalSeparator(saved); }
  TDotSeparator(const TDotSeparator&) = delete;
  TDotSeparator& operator=(const TDotSeparator&) = delete;
};

// A field that does not parse stays 0.
float Field(const std::string& token) {
  long double v = 0;
  if (!platform::ParseFloat(token, v) || !std::isfinite(static_cast<double>(v))) return 0;
  return static_cast<float>(v);
}

// Fixed point, right-aligned in width.
std::string Fixed(double v, int width, int decimals) {
  // Large enough for the longest double in fixed notation: a sign, 309 digits, the point and 30
  // decimals.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed,
                               std::clamp(decimals, 0, 30));
  std::string s = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
  // Width is a minimum: 2.5 with width 6 and 2 decimals gives two spaces and "2.50", while a
  // longer number is kept whole.
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

} // namespace

TAsciiModelRead ParseAsciiModelLines(const std::vector<std::string>& lines, TModelRecord& m, float lightVelocity) {
  const TDotSeparator dot;
  TAsciiModelRead r;
  int previous = 0, counter = 0;
  for (const std::string& line : lines) {
    std::int32_t pos = 1, layer = 0;
    std::string token;
    ExtractNextToken(line, pos, token);
    // Headings, blank lines and layer numbers out of range are skipped without touching the
    // counter, so they may stand between the points of a layer.
    if (token.empty() || !platform::ParseInteger(token, layer) || layer < 1 || layer > kModelLayers) continue;
    // Each run of lines with the same layer number fills that layer from point 1, so a layer's
    // points must stand together. With layers 1, 1, 2, 1 the last line replaces point 1 and leaves
    // layer 1 with a count of 1. Layers that the lines don't name keep their points.
    if (layer != previous) counter = 0;
    previous = layer;
    if (++counter > kLayerPoints) {
      r.PointsDropped = true;
      continue;
    }
    float v[8] = {};
    for (float& f : v) {
      ExtractNextToken(line, pos, token);
      f = Field(token);
    }
    TModelLayerRecord& l = m.Layers[layer];
    TModelPointRecord& p = Pt(l, counter);
    ClearModelPoint(p);
    p.X = v[0], p.Z = v[1];
    for (int k = 0; k < 3; ++k) p.Par[k] = v[2 + k], p.Grad[k] = v[5 + k];
    // For wave codes below 5 a first parameter up to 0.3 is taken as a velocity and stored as
    // (lightVelocity / v) squared: with 0.3 as light velocity, 0.1 becomes 9. Larger values are
    // stored as they are.
    if (m.WaveCode < 5 && p.Par[0] > 0 && p.Par[0] <= 0.3f)
      p.Par[0] = (lightVelocity / p.Par[0]) * (lightVelocity / p.Par[0]);
    l.Count = static_cast<std::int16_t>(counter);
    l.LayerNumber = static_cast<std::int16_t>(layer);
    // The first point seeds the range; starting from 0 would pull the origin into it.
    if (!r.AnyPoint) r.XMin = r.XMax = p.X, r.ZMin = r.ZMax = p.Z;
    r.AnyPoint = true;
    r.XMin = std::min(r.XMin, p.X), r.XMax = std::max(r.XMax, p.X);
    r.ZMin = std::min(r.ZMin, p.Z), r.ZMax = std::max(r.ZMax, p.Z);
  }
  return r;
}

void FitAsciiModelRange(TModelRecord& m, const TAsciiModelRead& read) {
  SortAndDeduplicateLayerPoints(m);
  if (!read.AnyPoint) return;
  // Decided once before any limit changes, because setting XMin and XMax below would alter the
  // answer for the Z limits. A valid range is only widened, never shrunk.
  const bool invalid = !(m.XMax > m.XMin);
  if (invalid || read.XMin < m.XMin) m.XMin = read.XMin;
  if (invalid || read.XMax > m.XMax) m.XMax = read.XMax;
  if (invalid || read.ZMin < m.ZMin) m.ZMin = read.ZMin;
  // Leaves a tenth of the depth range below the deepest point: depths 10 to 20 give 21.
  const float deepest = read.ZMax + 0.1f * (read.ZMax - read.ZMin);
  if (invalid || deepest > m.ZMax) m.ZMax = deepest;
}

std::vector<std::string> AsciiModelLines(const TModelRecord& m) {
  const TDotSeparator dot;
  std::vector<std::string> lines;
  const auto g = [](float v) { return platform::FormatGeneral(v, 7); };
  for (int l = 1; l <= kModelLayers; ++l) {
    const TModelLayerRecord& layer = m.Layers[l];
    for (int i = 1; i <= std::min<int>(layer.Count, kLayerPoints); ++i) {
      const TModelPointRecord& p = Pt(layer, i);
      lines.push_back(std::to_string(l) + " " + g(p.X) + " " + g(p.Z) + " " + g(p.Par[0]) + " " + g(p.Par[1]) +
                      " " + g(p.Par[2]) + " " + g(p.Grad[0]) + " " + g(p.Grad[1]) + " " + g(p.Grad[2]));
    }
  }
  return lines;
}

bool ModelTableCsvLines(const TModelRecord& m, double increment, int lastLayer, int places, int decimals,
                        std::vector<std::string>& lines, long maxRows) {
  lines.clear();
  if (!(increment > 0) || !std::isfinite(increment)) return false;
  // Counts the positions from XMin that fit up to XMax: 0 to 10 in steps of 3 gives 4 rows, at 0,
  // 3, 6 and 9.
  const double rows = std::trunc((static_cast<double>(m.XMax) - m.XMin) / increment) + 1;
  // Tested as a double before the cast to long; the negated form also rejects a NaN from the
  // model's limits.
  if (!(rows >= 1) || rows > static_cast<double>(maxRows)) return false;
  lastLayer = std::clamp(lastLayer, 1, kModelLayers);
  const bool altitude = m.Altitude != 0;
  std::string header = "position ,depth surface";
  if (altitude) header += ",altitude surface";
  header += ",velocity layer 1";
  // The points of layer k are its upper boundary, so their depth goes under "depth layer k-1" and
  // their parameter under "velocity layer k". The row loop below must add its columns in this same
  // order.
  for (int k = 2; k <= lastLayer; ++k) {
    header += ",depth layer " + std::to_string(k - 1);
    if (altitude) header += ",altitude layer " + std::to_string(k - 1);
    header += ",velocity layer " + std::to_string(k);
  }
  lines.push_back(header);
  const auto number = [&](double v) { return Fixed(v, places, decimals); };
  for (long j = 1; j <= static_cast<long>(rows); ++j) {
    // Computed from the row number rather than summed, so rounding errors don't build up over many
    // rows.
    const double x = m.XMin + static_cast<double>(j - 1) * increment;
    std::string line = number(x);
    double surface = 0;
    for (int k = 1; k <= lastLayer; ++k) {
      const TModelLayerRecord& layer = m.Layers[k];
      const int left = FindLayerPointLeftOfX(m, x, k), right = FindLayerPointRightOfX(m, x, k);
      double z = 0, par = 0, alt = 0;
      bool found = false;
      // With a neighbour on one side only, its values count just when x lies on that point within
      // 1e-6; nothing is extrapolated past the ends of a layer.
      if (left > 0 && right == 0 && std::fabs(x - Pt(layer, left).X) <= 1e-6) {
        z = Pt(layer, left).Z, par = Pt(layer, left).Par[0], found = true;
      } else if (right > 0 && left == 0 && std::fabs(x - Pt(layer, right).X) <= 1e-6) {
        z = Pt(layer, right).Z, par = Pt(layer, right).Par[0], found = true;
      } else if (left > 0 && right > 0) {
        // Linear weights by distance: with a = 1 and b = 3 the left point counts 0.75 and the
        // right one 0.25.
        const double a = std::fabs(x - Pt(layer, left).X), b = std::fabs(x - Pt(layer, right).X), s = a + b;
        if (s > 0) {
          z = (s - a) / s * Pt(layer, left).Z + (s - b) / s * Pt(layer, right).Z;
          par = (s - a) / s * Pt(layer, left).Par[0] + (s - b) / s * Pt(layer, right).Par[0];
          found = true;
        }
      }
      if (found) alt = m.AltitudeReference - z;
      if (k == 1) surface = z;
      if (altitude) {
        // In altitude mode depths are relative to the surface. A depth of 0, as left when no point
        // was found, takes the surface value so that the column shows 0 instead of minus the
        // surface depth.
        if (z == 0) z = surface;
        line += "," + number(z - surface) + "," + number(alt);
      } else {
        line += "," + number(z);
      }
      line += "," + number(par);
    }
    lines.push_back(line);
  }
  return true;
}
