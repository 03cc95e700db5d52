/*
 * Saves the canvas pen and brush, draws the outline with its own, and restores both before forcing
 * the pen's mode and width, which the restore would overwrite.
 */
#include "graphics/RubberBands.h"

void DrawRubberRectangle(TImage& image, int x1, int y1, int x2, int y2) {
  TCanvas& canvas = image.Canvas();
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 2;
  canvas.Pen.Mode = TPenMode::NotXor;
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Rectangle(x1, y1, x2, y2);
  canvas.Pen = pen;
  canvas.Pen.Mode = TPenMode::Copy;
  canvas.Pen.Width = 1;
  canvas.Brush = brush;
  image.Repaint();
}
