// The layer-show report: a layer-show file turned into fixed-width text
// lines (or CSV), one line per output position with, per chosen layer
// number, its depth or thickness and on request its velocity, amplitude
// and two-way time. Every line is exactly W + 2 bytes so that line k sits
// at (k - 1) x (W + 2) and the data lines can be reversed in place. The
// report goes to a file (written through a scratch file and renamed when
// complete) or to one of the devices "LPT1", "LPT2", "COM1", "COM2", whose
// paths come from the settings only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TLayerShowReportOptions {
  std::string LayerShowFileName;
  // A file path, or one of the device names (any case).
  std::string OutputName;
  float LayerShowStart = 0;
  float LayerShowEnd = 0;
  float LayerShowIncrement = 1;
  float LayerShowAverage = 0;
  std::int32_t ReportDigits = 9;
  std::int32_t ReportDecimals = 3;
  std::int32_t Separator = 0; // 0 Tab, 1 blank, 2 comma
  std::string ReportLayerText;
  std::string ReportCodeText;
  bool ReportComments = false;
  std::vector<std::string> CommentLines;
  bool ReportThickness = false;
  bool ReportVelocity = false;
  bool ReportAmplitudes = false;
  std::int32_t AmplitudeOutput = 3; // 0 low, 1 mean, 2 high, 3 unnorm.
  bool CheckForAmplitudes = false;
  bool ReportTravelTimes = false;
  bool DepthThicknessInMM = false;
  bool ReverseChainage = false;
  bool CorrectGainCurve = false;
  bool CorrectTransmissionLoss = false;
  bool CorrectSpreading = false;
  // One line per stretch between comment markers.
  bool SummaryConstructionData = false;
  // "xyz-coordinates": the receiver coordinates of the trace at each row,
  // read from DataFileName (with the current header) at ProfileStart +
  // (trace - 1) x TraceIncrement.
  bool XYZCoordinates = false;
  std::string DataFileName;
  double ProfileStart = 0;
  float TraceIncrement = 0;
  // "core data" (with the cores shown over the line): per row the
  // thicknesses of the first core since the previous row whose layer
  // classes are the report layers.
  bool ReportCoreData = false;
  bool CoreUseXYTraceHeaderCoordinates = false;
  // "marker comments": the comment of the first marker since the previous
  // row ends the row; "only construction data": only rows whose marker
  // comment begins with ConstructionChangeMarker are written.
  bool ReportMarkerComments = false;
  bool ReportConstructionData = false;
  std::string ConstructionChangeMarker;
  struct TCommentMarker {
    double Position = 0;
    std::string Text;
  };
  std::vector<TCommentMarker> CommentMarkers;
  // "summary over": 0 the mean, 1 the median ("med"), 2 the most frequent
  // value ("mode") of each stretch.
  std::int32_t SummaryAverage = 0;
  // "rezero at comment" (summary mode): start and end of a stretch counted
  // from the marker that opened it, unless its comment is a construction
  // change.
  bool SummaryConstructionRezero = false;
  // "check single values" (summary mode): a layer met only in the first
  // and last record of a stretch reports 0 there.
  bool SummaryConstructionCheckForSingleValues = false;
  // "calculate thicknesses from average depths" (summary mode): a layer's
  // thickness is its stretch depth less that of the nearest report layer
  // above, rather than the mean of the thicknesses met.
  bool SummaryConstructionCalculateThicknesses = false;
  // "statistic summary": a table per section (at every marker comment and
  // at the end) and, in summary mode, a "std.dev." column per layer.
  bool ReportStatisticSummary = false;
  // "layer codes": a line with each report layer's name (variant 1 of the
  // code table) under the layer headings; index = layer number - 1.
  bool ReportLayerCodes = false;
  std::vector<std::string> LayerCodeTexts;
  std::int32_t AxisLanguage = 0; // 0 English, 1 German
  std::string DistanceDimension;
  std::string VelocityDimension;
  std::string TimeDimension;
  // Distance units per metre of the profile (0 unknown): depths in mm.
  float DistanceUnitsPerMeter = 0;
};

// What a run leaves for the dialog: the increment and averaging written
// back as whole multiples of the file's increment, the line width, and
// whether the output is a file to be shown.
struct TLayerShowReportResult {
  float LayerShowStart = 0;
  float LayerShowIncrement = 0;
  float LayerShowAverage = 0;
  std::int32_t LineWidth = 0;
  std::int32_t HeaderLines = 0;
  std::int32_t DataLines = 0;
  bool ToDevice = false;
  bool Written = false;
};

// What the report asks of the geometry above it.
struct TLayerShowReportHooks {
  // The positions of the comment markers of dataFile in trace order; with
  // onlyConstruction only those of construction changes.
  std::function<std::vector<double>(const std::string& dataFile, bool onlyConstruction)>
      CollectCommentMarkerPositions;
};
inline TLayerShowReportHooks LayerShowReportHooks;

// "1-3,5" -> 1, 2, 3, 5: ascending, each 1..100 once, at most 100.
std::vector<int> ParseReportLayerList(const std::string& text);

// Blanks up to width - 1 characters, then the separator; a longer text
// keeps its length and gets the separator.
void PadReportField(std::string& text, int width, char separator);

// The device path the settings hold for "LPT1", "LPT2", "COM1", "COM2"
// (any case); empty for every other name.
std::string ReportDevicePath(const std::string& name);

// Median ("med", kind 1) or most frequent value ("mode", kind 2) of the
// depths, the thicknesses always by the median rule: element count div 2
// (1-based) of the ascending values. Nothing for fewer than two values.
// The tables are as long as the contributions, however many there are.
void SummarizeBlockValues(const std::vector<float>& depths, const std::vector<float>& thicknesses,
                          float& depthResult, float& thicknessResult, int kind);

// Reverses the data lines of a finished report (the first headerLines stay
// in place) through a scratch file beside it; the report is replaced only
// when the scratch file is complete.
void ReverseReportLines(const std::string& report, std::int32_t lineBytes, std::int32_t headerLines,
                        bool& error);

// Writes the report; error is set when the layer-show file cannot be
// opened or positioned. Messages go through the dialog facade.
TLayerShowReportResult WriteLayerShowReport(const TLayerShowReportOptions& options, bool& error);
