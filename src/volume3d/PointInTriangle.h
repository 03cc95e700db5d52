// Whether a projected point lies in a projected triangle (bounds included),
// for the perspective cube display: the triangle's edges are crossed with
// the vertical and the horizontal line through the point, and the point is
// inside when crossings lie on both sides along both lines. All in Single.
#pragma once

void PointInTriangle(float& x1, float& y1, float& x2, float& y2, float& x3, float& y3, float& px, float& py,
                     bool& inside);
bool IsPointInTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float px, float py);
