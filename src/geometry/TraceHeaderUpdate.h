// The trace-header window's computation: the trace it shows, which option
// panels each update type needs, and the update itself, which hands the
// chosen source file (or nothing) to the routine of the type. The window
// asks for the file and the confirmation; everything here runs without it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the window keeps between openings; every named operation receives
// the four operation values.
struct TTraceHeaderWindowGlobals {
  std::int32_t TraceHeaderFormTraceNumber = 1;
  // 0 the trace headers of InputDataFileName; 1 "edit single traces".
  std::int32_t TraceHeaderEditMode = 0;
  bool TraceHeaderEditsChanged = false;
  float TraceHeaderOperationValue1 = 0; // radius; smoothing trace count
  float TraceHeaderOperationValue2 = 0; // x-mid; offset; x constant; borehole 1
  float TraceHeaderOperationValue3 = 0; // y-mid; lateral offset; y constant; borehole 2
  float TraceHeaderOperationValue4 = 0; // smoothing direction 0 back, 1 middle, 2 forward
  std::string InputDataFileName;
};

inline TTraceHeaderWindowGlobals TraceHeaderWindow;

// The update types of the window's list, in their order.
const std::vector<std::string>& TraceHeaderUpdateTypes();

// h:m:s of a time of collection in seconds (723.5 gives "0:12:3.5").
std::string TimeCollectHoursText(double seconds);

// A typed trace number brought into 1 .. traceCount.
std::int32_t ClampTraceNumber(std::int32_t n, std::int32_t traceCount);

// The parameter file of the data file as ParameterFileName and
// FourthParameterFileName, read into the header globals (slot 1).
void ReadParameterFileOfDataFile(const std::string& dataFile);

// Trace n of the data file into TraceIo.TraceHeader(); nothing for an empty
// name; false with "error during opening input file " when it cannot be
// opened.
bool LoadTraceHeaderForDisplay(const std::string& dataFile, std::int32_t n);

// Which option controls the type shows, with the captions and hints that
// depend on it.
struct TTraceHeaderPanels {
  bool Circle = false, Utm = false, Latitude = false, CalculateDistances = false, CorrectOffset = false,
       Interpolation0Data = false, Topography = false, GpsTimes = false, NationalConversion = false,
       AsciiInterpolUseDistances = false, TraceDelay = false, NoDegree = false, ConsiderBlank = false;
  bool RadiusEnabled = false, MidEnabled = false;
  // "UTM-DEGREE-conversion": the zone is always a distinct one.
  bool ForceDistinctZone = false;
  // "subtract constant value" hides the smoothing count.
  bool SmoothTraces = true;
  std::string ConsiderBlankCaption = "consider blank lines";
  std::string ConsiderBlankHint = "if activated blank lines within the gps-file will be considered to be "
                                  "associated with a GPS-mark within the radar datafile";
  std::string LatitudeHint;
  std::string XMidLabel = "x-mid:", YMidLabel = "y-mid:";
  std::string XMidHint = "enter the midpoint coordinates of the circle the profile is acquired";
  std::string YMidHint = "enter the midpoint coordinates of the circle the profile is acquired";
  std::string OffsetLabel = "offset:", LatOffsetLabel = "lateral offset:";
};

// gpsTimesFormat: 0 NMEA, 1 ASCII1, 2 MapSource, 3 GPX.
TTraceHeaderPanels PanelsForUpdateType(const std::string& type, bool considerBlankChecked,
                                       int gpsTimesFormat);

// The update types that work on the coordinates already in the headers and
// so need a line within the xy-plane.
bool UpdateNeedsXYPlane(const std::string& type);
// True (with the message shown) when the loaded profile refuses the type.
bool RefuseOutsideXYPlane(const std::string& type);

// How the window asks before the update: a file dialog with its filter
// and folder, or a confirmation, or nothing.
struct TTraceHeaderUpdateQuestion {
  std::string Filter;       // a file dialog when not empty
  std::string Folder;       // where the file dialog starts
  std::string Confirmation; // an OK/Cancel question when not empty
};
TTraceHeaderUpdateQuestion QuestionOfUpdateType(const std::string& type, int gpsTimesFormat);

// The option controls as the update reads them.
struct TTraceHeaderUpdateOptions {
  std::string Type;
  std::string File; // the file chosen for the type
  bool AsciiInterpolUseDistances = false;
  bool TopographyShot = true, TopographyReceiver = true, TopographyUseX = true, ApplyXZTopography = false;
  std::int32_t GpsTraceDelay = 0;
  bool NoDegreeConversion = false;
  bool ConsiderBlankGpsLines = false;
  int LatitudeIndex = 0;
  int GpsTimesFormat = 0;
  bool GpsTimesLinear = false, GpsTimesCheckAccelerations = false, GpsTimesUseLineParts = false,
       GpsTimesCheckDeviation = false;
  std::string NationalConversion = "RD-conversion (netherlands)";
  std::string UtmZoneChoice = "zone";
};

// What the update did, for the window's refresh.
enum class TTraceHeaderUpdateResult {
  Done,              // headers rewritten (or the source reported its own failure)
  Refused,           // a message was shown, nothing changed
  DoneWithoutReload, // refresh the shown trace only
  OpenTable,         // "tabella": the window opens the trace-header table
};

// Runs the source or operation of options.Type on the data file whose
// parameter file is loaded. The caller has asked its question already.
TTraceHeaderUpdateResult RunTraceHeaderUpdate(const std::string& dataFile,
                                              const TTraceHeaderUpdateOptions& options, bool& failed);

// Gives the marked traces of the profile the headers of the marked traces
// of the second profile, in their order; a marked trace without a partner
// keeps its own header with the marker cleared.
void ApplySecondProfileMarkerPositions(const std::string& dataFile, const std::string& secondFile,
                                       bool& failed);
