// The CMP panel's "standard geometry": source, receiver and midpoint
// coordinates of a run of traces from a dozen numbers of a regular spread
// (moving with the shot or fixed, along x or y, shots and receivers on
// different axes, or placed around each trace's recorded GPS position),
// and the small text file *.STD that keeps those numbers.
#pragma once
#include "geometry/CmpGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

struct TStandardGeometrySettings {
  std::int32_t Channels = 0, FirstTrace = 1, LastTrace = 1;
  float ShotStart = 0, ShotIncrement = 0, ShotOffset = 0;
  float ReceiverIncrement = 0, ReceiverOffset = 0;
  float FirstReceiver = 0, LeftShotReceiver = 0, RightShotReceiver = 0, LastReceiver = 0;
  // 0 "moving line", 1 "fixed line" (-1: none chosen).
  std::int32_t GeometryMode = 0;
  // 0 "x-direction", 1 "y-direction shots/rec.", 2 "y-direction shots",
  // 3 "y-direction rec.", 4 "GPS-positions".
  std::int32_t LineDirection = 0;
  bool NonEquidistant = false;
  bool Meandering = false;
};

struct TLineGeometryGlobals {
  // Receiver positions per channel (from 0) of "non equidist.rec.":
  // distances from the shot (moving line) or positions (fixed line).
  std::vector<float> NonEquidistantReceiverOffsets;
};
inline TLineGeometryGlobals LineGeometry;

// Checks and corrects the settings (messages for each correction), then
// gives traces FirstTrace .. LastTrace of g (traceCount traces, the
// profile's) their coordinates; line direction 4 also their offsets and
// positions. False on the error or a Cancel, with no coordinate changed.
bool ApplyLineGeometry(TStandardGeometrySettings& s, TCmpGeometry& g);

// Asks for a name and writes <project>/ASCII/<name>.STD (14 lines); a
// cancelled or empty name writes nothing and is no failure. False when the
// file could not be written.
bool SaveStandardGeometryFile(const TStandardGeometrySettings& s);
// Reads a *.STD file into s; values whose lines are missing stay. False
// (nothing changed) when it cannot be opened.
bool LoadStandardGeometryFile(TStandardGeometrySettings& s, const std::string& fileName);

// The 14 lines of a *.STD file.
std::vector<std::string> StandardGeometryLines(const TStandardGeometrySettings& s);
