// A GPS track recorded apart from the profile, matched to it by time: each
// trace takes the position of the track at its acquisition time, or, when
// the traces carry no usable times, the traces are spread evenly over the
// track's time span and moved along it segment by segment.
#pragma once
#include <string>
#include <vector>

enum TGpsTrackFormat : int { kTrackNmea = 0, kTrackAscii1 = 1, kTrackMapSource = 2, kTrackGpx = 3 };

struct TGpsTimesOptions {
  int LatitudeAxis = 0; // 1: the latitude goes to y
  bool Interactive = true;
  bool CheckDeviation = false; // "max.dev.time 1s"
  bool UseLineParts = false;
  bool CheckAccelerations = false;
  bool PureLinear = true;
  int Format = kTrackNmea;
  bool NoDegreeConversion = false;
};

struct TTrackFix {
  double Time = 0, X = 0, Y = 0, Z = 0;
};

// The usable fixes of a track file in file order; false with the message
// shown when it cannot be opened.
bool ReadGpsTrack(const std::string& file, const TGpsTimesOptions& options, std::vector<TTrackFix>& fixes);

// hh:mm:ss: hours from characters 1-2, minutes 4-5, seconds 7 to the end; a
// part that is no number adds nothing.
double ParseClockTime(const std::string& text);
// Seconds reduced to the time of day and rounded.
double ReduceToTimeOfDay(double seconds);
// True when key occurs in text and a number follows it.
bool ReadTaggedNumber(const std::string& text, const std::string& key, double& value);

void ImportGpsTimes(bool& failed, const std::string& dataFile, const std::string& gpsFile,
                    const TGpsTimesOptions& options);
