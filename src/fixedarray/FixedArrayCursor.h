// Pixels of the fixed-array viewer's images and the data under them: the
// axis margins, data to pixel and back for each of its windows (window 12,
// the time slice, may be flipped alone), and the read-outs of the position,
// depth, amplitude, sample and trace under the mouse.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// The menu items and controls the read-outs look at; the window keeps them
// in step with its controls.
struct TFixedArrayReadoutOptions {
  // "&Amplitudes".
  bool ShowAmplitudes = false;
  // Any other item that needs the trace under the cursor (trace window,
  // trace-header distances, camera images).
  bool TraceLookup = false;
  // The trace-header distance read-out ("dist: ").
  bool TraceHeaderDistances = false;
  // The receiver-coordinate read-out is visible.
  bool ShowTraceHeaderXYZ = false;
};

// The read-out texts (three lines each) and the status text.
struct TFixedArrayReadouts {
  std::array<std::string, 3> ShowCoordinates{{"x:", "y:", "z:"}};
  std::array<std::string, 3> ShowDepthAmplitude{{"A:", "d:", "code"}};
  std::array<std::string, 3> ShowTraceHeaderXYZCoordinates{{"xc:", "yc:", "zc:"}};
  std::string WorkingInfo = "sample:     trace:    ";
};

// What a pixel converts to.
struct TFixedArrayPixelData {
  double ScreenX = 0;
  double ScreenY = 0;
  double Depth = 0;
  float Amplitude = 0;
  // The distance output (the cursor distance).
  double Distance = 0;
};

// The four margins from the plot options; flipYAxis in place of FlipYAxis.
void SetFixedArrayAxisMargins(bool flipYAxis);
void SetFixedArrayAxisMargins();
// Pixel of a time and distance in window w.
void FixedArrayDataToPixel(int w, double time, double distance, std::int32_t& x, std::int32_t& y);
// Data under pixel (x, y) of window w: sets CursorDistance, the time into
// timeVariable, CursorTraceNumber and CursorSampleNumber (with a trace look-up).
TFixedArrayPixelData FixedArrayPixelToData(int x, int y, int w, double& timeVariable,
                                           const TFixedArrayReadoutOptions& options);
// The read-outs of pixel (x, y) in window w (10, 11 or 12); a point outside
// the window's data range leaves them as they were. For the slice the cursor
// time stays the slice's time.
TFixedArrayPixelData ShowFixedArrayCursorReadouts(int w, int x, int y, const TFixedArrayReadoutOptions& options,
                                                  TFixedArrayReadouts& readouts);
