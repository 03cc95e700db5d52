// The ray method "network" of the ray panel: one shot on the model raster by
// the network tracer (traveltimes/NetworkRayTracer), from its control,
// source and receiver files to the shot's pick file.
#include "windows/modelling/ModellingRayPanel.h"

#include "model/Settings.h"
#include "model/TomographyParameters.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "traveltimes/NetworkRayFiles.h"
#include "traveltimes/NetworkRayTracer.h"
#include "traveltimes/RayRasterColumns.h"

#include <QComboBox>

#include <algorithm>

#include <filesystem>

bool TModellingRayPanel::CheckRayGeometry() {
  const TRayParameterRecord& r = RayParameters;
  RayError = false;
  const auto outside = [](double v, double lo, double hi) { return v < lo || v > hi; };
  const auto fault = [this](const char* text) {
    platform::ShowErrorOk(text);
    RayError = true;
  };
  // The limits themselves count as inside; every fault gets its own box.
  if (outside(r.SourceX, r.XMin, r.XMax)) fault("source outside x-borders");
  if (outside(r.SourceZ, r.ZMin, r.ZMax)) fault("source outside z-borders");
  if (Ray3D() && outside(r.SourceY, r.YMin, r.YMax)) fault("source outside y-borders");
  if (outside(r.ReceiverXStart, r.XMin, r.XMax) || outside(r.ReceiverXEnd, r.XMin, r.XMax))
    fault("receivers outside x-borders");
  if (outside(r.ReceiverZStart, r.ZMin, r.ZMax) || outside(r.ReceiverZEnd, r.ZMin, r.ZMax))
    fault("receivers outside z-borders");
  if (Ray3D() && (outside(r.ReceiverYStart, r.YMin, r.YMax) || outside(r.ReceiverYEnd, r.YMin, r.YMax)))
    fault("receivers outside y-borders");
  return !RayError;
}

bool TModellingRayPanel::RunNetworkRayTracing(TRasterColumnRows& rows, std::int32_t shotNumber) {
  TRayParameterRecord& r = RayParameters;
  const bool threeD = Ray3D();
  const std::string model = platform::JoinPath(Settings.ProjectDirectory, "MODEL/" + r.ModelName);
  // A radar model's permittivities become velocities for the tracer; a
  // seismic raster holds velocities already.
  bool converted = false;
  if (r.WaveCode < 10 && !ConvertPermittivityRaster(model + ".FDP", model + ".FDP1", r.Nx, r.Nz, threeD ? r.Ny : 0,
                                                    r.WaveCode < 5, converted))
    return false;
  const TNetworkFileNames names = NetworkFileNames(r, converted);
  if (!CheckRayGeometry()) return false;
  bool failed = false;
  WriteNetworkRaytracingControlFile(names, "", r, threeD, failed);
  if (failed) return false;
  rows = ScanRasterColumns(r.ModelName, r, RaySourceZType->currentIndex(), RayRecZType->currentIndex(), false);
  WriteNetworkSourceFile(names.Source, r, threeD, rows.Source, failed);
  if (failed) return false;
  // In 3D the receivers of a data shot are its picks.
  const bool dataShot = RayOutputType->currentIndex() == 2;
  TotalLineGraphRecord shotPicks;
  shotPicks.LineGraphHeader = DataTravelTimes.LineGraphHeader;
  if (dataShot)
    for (std::int32_t i = std::max(dataFirst_, 1); i <= std::min(dataLast_, UsablePickCount(DataTravelTimes, DataTravelTimeCount)); ++i)
      shotPicks.LineGraphValues.push_back(PickAt(DataTravelTimes, i));
  WriteNetworkReceiverFile(names.Receivers, r, threeD, dataShot, rows.Receiver, shotPicks,
                           static_cast<std::int32_t>(shotPicks.LineGraphValues.size()), failed);
  if (failed) return false;
  // The output of an earlier run of this name must never become this
  // shot's picks: it goes before the tracer runs.
  std::error_code ec;
  std::filesystem::remove(names.TravelTimes, ec);
  std::filesystem::remove(names.Rays, ec);
  RunNetworkRayTracer(names.Control, failed);
  if (failed || !platform::FileExists(names.Rays)) return false;
  return ConvertNetworkTraveltimesToPickFile(names.Rays, names.PickFile, !threeD, r, rows.Source, shotNumber,
                                            SecCoordBox->currentIndex(), r.WaveCode);
}
