// The ".obm" baseline file of MALA lines: a baseline from (x1, y1) to
// (x2, y2) and per recorded line its distance B from the profile start to
// the baseline, its angle to the baseline and its position A along it.
// "correct for baseline" places every converted line by it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMaxObmEntries = 5000;
inline constexpr const char* kObmMeanderingMessage =
    "meandering not necessary for baseline correction - the flipping is done based on the angles within the "
    "baseline file";
inline constexpr const char* kObmMissingFileQuestion =
    "at least one choosen datafile not found within the obm baseline file - cancel baseline correction?";

struct TObmEntry {
  std::string Name; // with ".rd3" (".rd7") appended
  double B = 0;
  double AngleDegrees = 0;
  double A = 0;
};

struct TObmBaseline {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::vector<TObmEntry> Entries;
};

// The baseline and entries of the file's lines; a missing angle takes
// defaultAngle, a missing A or B 0; an entry whose distance line holds no
// number ends the list.
TObmBaseline ParseObmLines(const std::vector<std::string>& lines, const std::string& extension,
                           double defaultAngle);

// What the baseline gives one chosen file.
struct TObmPlacement {
  bool Found = false;
  double B = 0, AngleRadians = 0, A = 0;
};

struct TObmBaselineState {
  bool Active = false; // a baseline was read and not cancelled
  double Theta = 0;    // the baseline's angle
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::vector<TObmPlacement> Files; // per chosen file, in list order
};
inline TObmBaselineState ObmBaseline;

// Asks for the baseline file ("baseline datafile|*.obm") and reads it for
// the chosen files (MultiFileList). False when the user cancelled the
// baseline (also by the question for a chosen file the file lacks).
bool ReadObmBaselineFile(const std::string& extension);

// The line of chosen file fileIndex (1-based) with trace count n and trace
// increment d placed by the baseline: XStart, YStart, XEnd, YEnd.
void PlaceLineByBaseline(std::int32_t fileIndex, std::int32_t n, double d);
