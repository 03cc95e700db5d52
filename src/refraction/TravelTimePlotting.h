// The travel-time picture: time over receiver distance, one polyline and a
// number label per shot, the second travel times as red squares and the
// combined curves as black (forward) and fuchsia (reverse) squares; the
// pixel mapping both ways and the read-outs of the mouse position.
#pragma once
#include "graphics/Canvas.h"
#include "refraction/TravelTimeSets.h"

#include <cstdint>

// Pixel of a receiver distance and of a shown time (margins included; x
// clipped to 32000).
std::int32_t TravelTimePixelX(float distance);
std::int32_t TravelTimePixelY(float shownTime);
// Distance and time of a mouse position.
float TravelTimeDistanceAt(int x);
float TravelTimeTimeAt(int y);

// Margins and scales from the image's size, the whole picture drawn into
// it and copied into work. An image without area keeps the scales and is
// not drawn.
void ReplotTravelTimes(TImage& image, TBitmap& work);
void DrawTravelTimes(TCanvas& canvas, TotalLineGraphRecord& set, std::int32_t count, int imageHeight,
                     int imageWidth);

// The reduction velocity of the plot options in the distance unit per time
// unit of the picks (the plot velocity times the velocity unit's factor).
void UpdateTravelTimeReductionVelocity();

// The read-outs of a mouse position (lines 0, 1 and, with "shot number",
// 2); returns distance and time.
void ShowTravelTimeMousePosition(int x, int y, float& time, float& distance);
// The fixed-point text of a read-out value.
std::string TravelTimeReadoutText(float value);

// The colour of a layer-show entry (1-based, 1..100).
TColor TravelTimeLayerColor(std::int32_t entry);

// The printed axis lengths (cm) of the range shown, where the print scales
// apply: range / scale x 100 / (distance units per metre).
void TravelTimePrintAxisLengths();
