// The pieces of NMEA 0183 sentences the GPS imports read: the kind of a
// sentence, its fields, degree-minute numbers and times of day.
#pragma once
#include <string>
#include <vector>

// 1 GGA, 2 GLL, 3 RMC, 4 VTG or GSA (a GPS line without a position), 0 any
// other line; once a GGA sentence was seen the other kinds count as 0.
int ClassifyNmeaSentence(const std::string& line, bool& ggaSeen);

// The fields after the sentence name, split at commas, blanks and tabs; a run
// of separators counts as one, so empty fields are left out.
std::vector<std::string> NmeaFields(const std::string& sentence);

// ddmm.mmmm (or dddmm.mmmm) to decimal degrees; plain takes the number as it
// is. error for an empty text or, unless plain, one that is no number.
void ParseDegreesMinutesText(const std::string& text, double& value, bool plain, bool& error);

// hhmmss.ss to seconds of the day; an hour or minute part that is no number
// adds nothing, a seconds part that is none sets error.
void ParseNmeaTimeOfDay(const std::string& text, double& seconds, bool& error);

// A number with "." as decimal point, the whole text.
bool ParseGpsNumber(const std::string& text, double& value);

struct TNmeaFix {
  double Latitude = 0, Longitude = 0, Altitude = 0, Time = 0;
  bool HasAltitude = false; // a GGA sentence with a readable altitude
  bool HasTime = false;     // a GGA sentence
};

// The position of a GGA (kind 1), GLL (2) or RMC (3) sentence; false when a
// field it needs is missing or unreadable. A GGA sentence whose altitude is
// unreadable keeps its position without an altitude.
bool ParseNmeaFix(const std::string& sentence, int kind, bool plainDegrees, TNmeaFix& fix);
