// Layer assignment and editing of travel times with the mouse on the
// travel-time picture: the nearest pick, assigning and freeing picks of a
// shot, filling the gap between two assigned picks, moving and deleting
// picks, the two-point velocity line, the zoom rectangle and (in manual
// combine) dragging a branch of the combined curves. The gestures draw on
// the image they are given and restore it from its work copy.
#pragma once
#include "graphics/Canvas.h"
#include "refraction/TravelTimeSets.h"

#include <cstdint>

// Index (1-based) of the pick nearest to (distance, time) in pixels, 0 when
// none is eligible; with canvas an "O" marks it.
void FindNearestTravelTime(float distance, float time, bool draw, bool ignoreFilters, bool tieRule,
                           std::int32_t& index, TotalLineGraphRecord& set, std::int32_t count,
                           TCanvas* canvas = nullptr);

// The mouse on the picture (pixel positions).
void TravelTimeMouseDown(int x, int y, TImage& image, TBitmap& work);
void TravelTimeMouseMove(int x, int y, TImage& image, TBitmap& work);
void TravelTimeMouseUp(int x, int y, TImage& image, TBitmap& work);

// Assign panel and layer commands (replot afterwards through the hook).
void InterpolateAssignedTravelTimes();
void AssignAllUnassignedTravelTimes();
// Every pick of code LayerNumber gets newLayer.
void ChangeAssignedLayerNumber(std::int32_t newLayer);
// "do you want to reset all assigned picks?"; Yes frees every pick.
void ResetAssignedTravelTimes();

// Scrolling: the shown range at a scroll-bar position.
void ScrollTravelTimesHorizontally(std::int32_t position);
void ScrollTravelTimesVertically(std::int32_t position);
// The whole range again (scroll bars to 0).
void ResetTravelTimeZoom();
