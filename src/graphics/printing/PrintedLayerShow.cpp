/*
 * Walks the columns of a layer show file from left to right and joins each boundary to its place
 * in the column drawn before. The column loop reads a record, passes it to the depth and time
 * drawing and gathers the legend texts. Both drawing functions keep the last pixel y of each layer
 * in a shared state, where 0 means there is no point to join to. With filling on, the depth
 * drawing runs twice per column, bands first, and only its second run may change that state. The
 * legend comes last, from the gathered texts.
 */
#include "graphics/printing/PrintedLayerShow.h"

#include "interpretation/LayerShowFiles.h"
#include "model/LayerCodeTable.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

int PixelAt(int edge, double offset) {
  // Clamped before rounding so that the result fits an int: edge 100 with offset 5e12 gives
  // 1000000000.
  return platform::Round32(std::clamp(static_cast<double>(edge) + offset, -1.0e9, 1.0e9));
}

// P and Pd start at 0, which the drawing takes as no column yet, so the first column leaves points
// but no lines.
struct TColumn {
  int N = 0, P = 0;   // pixel column of line 1's panel and the one before
  int Nd = 0, Pd = 0; // the same in the depth panel
};

// Indexed by the 1-based layer number; element 0 stays unused.
struct TShowState {
  std::array<int, kLayerShowLayers + 1> TimeY{}, DepthY{};
  std::array<std::string, kLayerShowLayers + 1> Legend{};
};

TColor LayerColour(int k) { return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k - 1)]; }

void TimeLines(TCanvas& c, const TPrintedLayerShow& s, const TLayerShowRecord& r, const TPrintPanel& line,
               const TColumn& col, TShowState& st) {
  for (int k = 1; k <= kLayerShowLayers; ++k) {
    const float t = r.Items[k - 1].Time;
    int& previous = st.TimeY[static_cast<std::size_t>(k)];
    if (t == 0) {
      // A zero time breaks the line: times 10, 0, 12 in three columns join nothing, and the third
      // starts a new piece.
      previous = 0;
      continue;
    }
    const int y = PixelAt(line.Rect.Top, (t - line.YMin) / line.YPerPixel);
    if (col.N != col.P && col.P > 0 && previous > 0 && previous < line.Rect.Bottom && y < line.Rect.Bottom) {
      c.Pen = {s.Options.UseLayerColors ? LayerColour(k) : Settings.SymbolFont.Color, s.ThickLine,
               TPenStyle::Solid, TPenMode::Copy};
      c.MoveTo(col.P, previous);
      c.LineTo(col.N, y);
    }
    // Kept even when no segment was drawn, so the next column can join from here.
    previous = y;
  }
}

// The boundaries by depth of one column; the fill pass paints each layer's
// band from the boundary above it down to its own.
void DepthBoundaries(TCanvas& c, const TPrintedLayerShow& s, const TLayerShowRecord& r, const TPrintPanel& d,
                     const TColumn& col, TShowState& st, bool fillPass) {
  // The first layer with a depth fills from the panel's top. With top 100 and boundaries at 150,
  // none and 220, layer 1 fills 100 to 150 and layer 3 fills 150 to 220.
  int band = d.Rect.Top;
  for (int k = 1; k <= kLayerShowLayers; ++k) {
    const float z = r.Items[k - 1].Depth;
    int& previous = st.DepthY[static_cast<std::size_t>(k)];
    if (z == 0) {
      // The fill pass leaves the earlier points alone, because the line pass of the same column
      // still needs them.
      if (!fillPass) previous = 0;
      continue;
    }
    const int y = PixelAt(d.Rect.Top, (z - d.YMin) / d.YPerPixel);
    const auto i = static_cast<std::size_t>(k - 1);
    const bool drawn =
        col.Nd != col.Pd && col.Pd > 0 && previous > 0 && previous < d.Rect.Bottom && y < d.Rect.Bottom;
    if (drawn && fillPass) {
      c.Pen = {LayerColour(k), 1, TPenStyle::Solid, TPenMode::Copy};
      c.Brush = {LayerColour(k), TBrushStyle::Solid};
      // The lower edge slopes from the previous point to this one; the upper edge is level at this
      // column's boundary above.
      c.Polygon({{col.Pd, previous}, {col.Nd, y}, {col.Nd, band}, {col.Pd, band}});
      c.Brush.Style = TBrushStyle::Clear;
    }
    if (drawn) {
      // ThickLine 2 with PenFactor 4 gives 8 pixels for a thick boundary and 4 for a thin one.
      const int width = (LayerCodeTable.LayerShowThickness[i] ? s.ThickLine : 1) * std::max(1, s.PenFactor);
      // A boundary in its layer's own colour would not show against its band, so filling makes the
      // lines black.
      c.Pen = {s.Options.Fill ? clBlack : LayerColour(k), width,
               LayerCodeTable.LayerShowDash[i] ? TPenStyle::Dash : TPenStyle::Solid, TPenMode::Copy};
      c.MoveTo(col.Pd, previous);
      c.LineTo(col.Nd, y);
    }
    if (!fillPass) previous = y;
    band = y;
  }
}

// Legend entry e (1-based) of layer n in the depth panel.
void LegendEntry(TCanvas& c, const TPrintedLayerShow& s, const TPrintPanel& d, int e, int n,
                 const std::string& text) {
  const int rows = s.Options.LegendRows < 1 ? 3 : s.Options.LegendRows;
  const int h = c.TextHeight("X"), w = c.TextWidth("X") * std::max(1, s.Options.LegendSize);
  // Entries run down a column before the next begins: with 3 rows, entry 5 goes to column 1, row
  // 1, both counted from 0.
  const int column = (e - 1) / rows, row = (e - 1) % rows;
  int x = column * w + d.Rect.Left + 10, y = row * h + d.Rect.Top + 2;
  // Position 0 stacks the rows above the panel with one text height left free below them; position
  // 2 ends the last row on the bottom edge.
  if (s.Options.LegendPosition == 0)
    x = column * w + d.Rect.Left + 5, y = d.Rect.Top - h * (rows - row + 1);
  else if (s.Options.LegendPosition == 2)
    y = d.Rect.Bottom - h * (rows - row);
  const std::string entry = s.Options.LegendPrefix + std::to_string(n) + "  ";
  c.Font = Settings.NumberFont;
  c.Font.Color = LayerColour(n);
  c.TextOut(x, y, entry);
  c.Font.Color = clBlack;
  c.TextOut(x + c.TextWidth(entry) + 10, y, text);
}

void Legend(TCanvas& c, const TPrintedLayerShow& s, const TPrintPanel& d, const TShowState& st) {
  if (s.Options.LegendPrefix.empty() || !s.DepthPanel) return;
  c.Brush.Style = TBrushStyle::Clear;
  int e = 0;
  // Only layers with a text advance e, so the entries close up over the others.
  for (int n = 1; n <= kLayerShowLayers && e < 100; ++n)
    if (!st.Legend[static_cast<std::size_t>(n)].empty())
      LegendEntry(c, s, d, ++e, n, st.Legend[static_cast<std::size_t>(n)]);
}

} // namespace

bool PrintLayerShowOverlay(TCanvas& printer, const TPrintedLayerShow& show, const TPrintPanel& line,
                           const TPrintPanel& depth) {
  if (show.FileName.empty()) return true;
  if (line.XPerPixel == 0 || line.YPerPixel == 0 || depth.YPerPixel == 0) return true;
  auto codes = std::make_unique<TLayerCodeTableFile>();
  ReadLayerCodeFile(LayerCodeFileName(show.FileName), *codes); // without names the legend stays empty
  TLayerShowReader reader;
  if (!reader.Open(show.FileName)) return false;
  const float inc = reader.Header().Increment, start = reader.Header().Start;
  // Written as a negation so that a NaN increment is refused too.
  if (!(inc > 0)) return false;
  // With start 0, increment 0.5 and a range of 10 to 20, first is 20 and stop is 41, so record 40
  // at x = 20 is still drawn if the file has it.
  const std::int64_t first = std::max<std::int64_t>(0, platform::Trunc((line.XStart - start) / inc));
  const std::int64_t stop =
      std::min<std::int64_t>(platform::Round((line.XEnd - start) / inc) + 1, reader.RecordCount());
  const bool fill = show.Options.Fill && !show.Options.FillWithVelocities;
  TShowState st;
  TColumn col;
  TLayerShowRecord r{};
  for (std::int64_t k = first; k < stop; ++k) {
    const float x = start + static_cast<float>(k) * inc;
    col.N = PixelAt(line.Rect.Left, (x - line.XStart) / line.XPerPixel);
    col.Nd = PixelAt(depth.Rect.Left, (x - depth.XStart) / depth.XPerPixel);
    // Tested before the read, so records falling on a pixel column already drawn cost no file
    // access.
    if (col.N < line.Rect.Left || col.N > line.Rect.Right || col.N == col.P) continue;
    // A failed read ends the columns only; what is drawn stays, and the legend still follows.
    if (!reader.Read(k, r)) break;
    if (show.DepthPanel && fill) DepthBoundaries(printer, show, r, depth, col, st, true);
    if (show.DepthPanel) DepthBoundaries(printer, show, r, depth, col, st, false);
    if (show.Options.ShowPicks && show.TimeLines) TimeLines(printer, show, r, line, col, st);
    for (int n = 1; n <= kLayerShowLayers; ++n) {
      const TLayerShowItem& it = r.Items[n - 1];
      // A layer that is absent from all the columns drawn is never looked up, so it gets no legend
      // entry.
      if (it.Time != 0 || (show.DepthPanel && it.Depth != 0))
        LayerCodeTextAt(n, st.Legend[static_cast<std::size_t>(n)], *codes, x);
    }
    // Skipped columns don't get here, so the next segment starts from the last column really
    // drawn.
    col.P = col.N, col.Pd = col.Nd;
  }
  Legend(printer, show, depth, st);
  printer.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  printer.Brush = {clWhite, TBrushStyle::Solid};
  return true;
}
