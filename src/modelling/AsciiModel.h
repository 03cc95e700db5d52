// The layer model as text: the ASCII model file (one point a line: layer,
// x, z, three parameters, three gradients; "." as decimal separator
// whatever the setting) that other windows hand layer shows over in, and
// the CSV table of the boundaries' depths and velocities sampled along x.
#pragma once
#include "modelling/ModelRecord.h"

#include <string>
#include <vector>

struct TAsciiModelRead {
  bool AnyPoint = false;
  // A layer held more than 250 points; the further ones were dropped.
  bool PointsDropped = false;
  float XMin = 0, XMax = 0, ZMin = 0, ZMax = 0;
};

// The lines of an ASCII model file into m (the caller has emptied its
// layers). Lines without a layer number in 1..500 are passed over; a run of
// lines of one layer fills it from point 1, so a layer that comes again
// after another one is written anew. With an electromagnetic wave code
// (below 5) a parameter 1 in (0, 0.3] is a radar velocity and becomes the
// permittivity (lightVelocity / v)^2.
TAsciiModelRead ParseAsciiModelLines(const std::vector<std::string>& lines, TModelRecord& m, float lightVelocity);

// After reading: points sorted by x without repeated x, and the header's
// range widened to the points read (all of it when the range was empty;
// the depth range gets 10 % below the deepest point).
void FitAsciiModelRange(TModelRecord& m, const TAsciiModelRead& read);

// Every point of the used layers 1..500 as one line.
std::vector<std::string> AsciiModelLines(const TModelRecord& m);

// The CSV table over the header's x range with the given increment, for the
// boundaries 1..lastLayer; numbers right-aligned in `places` with
// `decimals` decimals. False (nothing made) when the increment is not
// positive or would give more than maxRows positions.
bool ModelTableCsvLines(const TModelRecord& m, double increment, int lastLayer, int places, int decimals,
                        std::vector<std::string>& lines, long maxRows = 10'000'000);
