// The 2D velocity file: a profile with the traces and samples of the current
// input whose samples are velocities, from the 2D model list or from the
// velocity adaptations of the profile, made before the steps that need a
// velocity at every sample (2D-velocity migrations, time-depth conversion,
// FD and prestack migration), and shown in the image window.
#pragma once
#include "model/ProcessingStatus.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the migrations and the dialogs find the velocities of the profile.
std::string DefaultVelocityFile2DName();

// Source 0: the model list TwoDModelFileNames; 1: the adaptation items.
// readInput takes positions and trace headers from the input DataFileNames[1]
// (refused when it is the velocity file itself); timeAxis puts the samples on
// two-way time; meanVelocity stores mean velocities, else interval ones.
// Cancel and failure are reported through CancelRequested. The header
// globals are left as they were, except TraceCount (the traces written).
void GenerateVelocityFile2D(const std::string& velocityFile, std::int32_t source, TStatusMemo& memo,
                            bool show, std::int32_t showMode, bool readInput, bool timeAxis,
                            bool meanVelocity);

// Shows a 2D velocity file in the image window (caption "2D-velocity file"):
// mode 0 modal while the window is hidden, 2 modal after hiding it, any
// other value non-modal. The image window sets the hook when it is made.
struct TVelocityFile2DHooks {
  std::function<void(std::int32_t showMode, const std::string& fileName)> ShowInImageWindow;
};
inline TVelocityFile2DHooks VelocityFile2DHooks;
void ShowVelocityFile2D(std::int32_t showMode, const std::string& fileName);

// Resamples a velocity profile (velocities or, for ns/ps grids, relative
// permittivities) onto the grid of the profile to be processed and writes it
// as outputFile with its parameter file: one trace per grid position (the
// nearest input trace), the interval velocity of every grid sample on the
// time axis, in distance per data time unit. Nothing happens when both
// names are equal. False, with CancelRequested set, on a failure; a write
// failure keeps the traces written and says so in the parameter file. The
// header globals then describe the written file.
bool ConvertVelocityModel2DToDataGrid(const std::string& inputFile, const std::string& outputFile,
                                      std::int32_t traces, double profileStart, double startTime,
                                      float traceIncrement, float timeIncrement, std::int32_t samples,
                                      const std::string& timeDimension);

// The 2D RMS-velocity raster of a model list on a depth axis: Traces x
// Samples points over [MinPosition, MaxPosition] x [MinDepth, MaxDepth],
// written as <project>/ROHDATA/<RasterName>.DAT (or <project>/DUMMYDAT.DAT
// without a name) with its parameter file, in point mode scaled to the
// velocity range found. A layer with a vertical gradient gets one warning
// (layers are taken as constant). The header globals then describe the
// raster. False, with CancelRequested set, when it could not be written
// whole; the parameter file then counts the traces written.
bool BuildVelocityRaster2D(const std::vector<std::string>& Names, std::int32_t Count, float MinPosition,
                           float MaxPosition, float MinDepth, float MaxDepth, float& MinVelocity,
                           float& MaxVelocity, const std::string& RasterName, std::int32_t Traces,
                           std::int32_t Samples);
