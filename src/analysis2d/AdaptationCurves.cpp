/*
 * Turns velocity adaptations into pixel curves over the pictures of the 2D window. Each stored
 * item becomes a shape, its points are converted with the geometry of its box, and the curve is
 * drawn on that box's image. Repainting waits until all items are drawn.
 */
#include "analysis2d/AdaptationCurves.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "graphics/Canvas.h"
#include "model/HeaderGlobals.h"

#include <vector>

void PlotAdaptationShape(const TAdaptationShape& s, TImage& image, int w, std::int32_t itemNumber) {
  const auto points = AdaptationShapePoints(s);
  std::vector<TPoint> pixels;
  for (const auto& [distance, time] : points) {
    std::int32_t x = 0, y = 0;
    DataToPixel(x, y, w, distance, time);
    // Points outside the image are left out, and the remaining neighbours are joined directly.
    if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) continue;
    pixels.push_back({x, y});
  }
  if (pixels.size() < 2) return;
  TCanvas& c = image.Canvas();
  // The canvas is shared, so its pen is put back afterwards.
  const TPen kept = c.Pen;
  c.Pen = AdaptationShapePen(s.Kind, itemNumber, 2);
  c.Polyline(pixels);
  c.Pen = kept;
}

void PlotAdaptationItems(bool secondToo) {
  const auto& items = VelocityFunctions.AdaptationItems;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const TAdaptationItemRecord& item = items[k];
    // Any window number other than 2 counts as 1.
    const int w = item.WindowNumber == 2 ? 2 : 1;
    if (w == 2 && !secondToo) continue;
    TDataAnalysisBox& box = DataAnalysisBox(w);
    // Numbers start at 1 and follow the list position, so skipped items still use one up.
    PlotAdaptationShape(AdaptationItemShape(item), *box.Image, w, static_cast<std::int32_t>(k + 1));
  }
  DataAnalysisBox(1).Image->Repaint();
  if (secondToo) DataAnalysisBox(2).Image->Repaint();
}
