// The model exported from a layer show, rastered in the modelling window:
// shared by the 2D window and the fixed-array viewer, which differ only in
// the display window whose range the model spans and in how their line's
// header comes back afterwards.
#pragma once

#include <functional>
#include <string>

class QObject;
class QWidget;

// What the export dialog of a layer show was answered with.
struct TLayerShowExportAnswer {
  bool Started = false;
  std::string ModelName;
  bool Raster = false, Extrapolate = false, PinchingOut = false, DefaultVelocity = false;
};

// The export dialog with the layer show's file name in capitals (plus
// suffix) as the model name and the line's size as the raster; started,
// the raster size asked for is kept in HeaderState.SavedTraces/SavedSamples.
TLayerShowExportAnswer AskLayerShowExport(QWidget* parent, const std::string& layerShowFile,
                                          const std::string& suffix);

// Opens a new modelling window (closing one that is open), loads modelFile,
// sets its range to what display window w shows, extrapolates the layers to
// the sides when asked, and rasters the model at the size kept in
// HeaderState.SavedTraces/SavedSamples. The raster of a radar line (time in
// "ns") gets a header with its depth axis in the distance unit and
// velocities as values. restoreHeader puts the caller's line header back
// before the modelling window closes.
void RasterLayerShowModelInModelling(const QObject* sender, const std::string& modelFile, bool extrapolate, int w,
                                     const std::function<void()>& restoreHeader);
