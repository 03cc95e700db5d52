// GPS logs of the radar instruments, NMEA sentences arranged each in the
// instrument's own way, into the trace headers: latitude, longitude,
// altitude and time of day at the traces the log names, the traces between
// them interpolated.
#pragma once
#include <cstdint>
#include <string>

// The instrument kinds of a log.
enum TGpsLogKind : int {
  kGpsIds = 0,         // *.gps, trace numbers in the companion *.gpt or at "GPS" markers
  kGpsPulseEkko = 1,   // *.gps, "Trace #n" lines before their sentences
  kGpsGeode = 2,       // *.log, the field record number on the line after a sentence
  kGpsGssi = 3,        // *.dzg, "$GSSIS,n" lines before their sentences
  kGpsUtsi = 4,        // *.gps, companion *.gpt or the trace number first on the line
  kGpsMarker = 5,      // each position at the next trace with a marker
  kGpsPulseEkko2 = 10, // *.gp2, six header lines, trace number and quoted sentence
};

// traceOffset is subtracted from every trace number the log gives;
// latitudeAxis 1 stores the latitude in y. Always followed by the
// interpolation between the positioned traces.
void ImportGpsAscii(bool& failed, const std::string& dataFile, const std::string& gpsFile,
                    std::int32_t traceOffset, int latitudeAxis, int kind, bool considerBlankLines,
                    bool noDegreeConversion);
