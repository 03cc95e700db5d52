// A 3D data file built from parallel 2D lines, and the two routines the
// time-slice generation shares with it: where a trace of a line lies
// (ComputeTraceXYPosition) and the inverse-distance weight of the
// interpolation (InterpolationWeight).
//
// The 3D file is an ordinary profile whose traces run line after line, every
// line of equal length, each trace carrying its line index as ensemble
// number; trace increment = x spacing, line increment = y spacing.
// Construction types: 0 the lines padded to a common length and stacked;
// 1 every trace at its nearest raster node, the raster filled by
// distance-weighted interpolation; 2 as 1 in two passes, lines along x
// interpolated only across y and lines along y only across x.
//
// The raster comes from TimeSliceParameters. A build writes under a scratch
// name and puts data and parameter file in place together only when whole:
// a failed or cancelled run leaves no new file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a generation takes from the generate panel besides the raster.
struct TGenerate3DRun {
  // The chosen lines (file names in LineDirectory), in list order.
  std::vector<std::string> Lines;
  std::string LineDirectory;
  // <project>/ROHDATA/<name>.DAT
  std::string OutputDataFile;
  // 0, 1 or 2 (above).
  std::int32_t ConstructionType = 1;
  // Every f-th sample is taken (TimeIncrementSpinEdit, at least 1).
  std::int32_t TimeFactor = 1;
  // InputScalingEdit; a value not above 0 counts as 1.
  std::string InputScalingText = "1";
  // "add x-y-scans by choosing the max. abs. value".
  bool AddByMaxAbs = false;
  // "apply mean filter in time direction" (type 2) and its half size.
  bool MeanFilter = false;
  std::int32_t MeanFilterSize = 1;
  // The panel's sorting box is not at "fileheader coordinates" (type 2
  // then tests the scan directions of the trace headers).
  bool TraceHeaderSorting = false;
  // The panel's line increment (type 0).
  float LineIncrement = 0;
};

// Position of trace traceIndex + 1 (traceIndex from 0) of the line whose
// header is current, from the header's start and end coordinates of the
// axes named by the letters ("X", "Y", "Z"), or by TimeSliceParameters.Sorting
// from the current trace header (1 receiver, 2 midpoint, 3 CMP).
void ComputeTraceXYPosition(std::int32_t traceIndex, const std::string& profileLetter,
                            const std::string& crossLetter, double& y, double& x);

// w := 1 / max(1, r) with r the node distance (squared with
// TimeSliceParameters.InterpolationType 1).
void InterpolationWeight(float& w, std::int32_t dx, std::int32_t dy);

// The weights of a half-width window: tabulated (81 x 81) below 40 nodes,
// computed on use beyond; both give the same values.
class TInterpolationWeights {
public:
  TInterpolationWeights(std::int32_t hx, std::int32_t hy);
  float operator()(std::int32_t dx, std::int32_t dy) const;

private:
  bool tabulated_ = false;
  std::vector<float> table_;
};

// Half width of an interpolation range in nodes: Round(range / increment) div 2.
std::int32_t InterpolationHalfWidth(float range, float increment);

// The list order of the lines: by the cross coordinate of their headers
// (exchange sort, equal keys keep their order), or by name.
void SortLineFileList(std::vector<std::string>& entries, const std::string& directory, bool byCoordinates);

// The smallest and largest trace positions ("X", "Y") over every trace of
// the lines, the first trace of the first line starting them. False (the
// extent not to be used) when a header could not be read or a data file
// could not be opened ("error during reading file <name>").
struct TLinesExtent {
  bool Found = false;
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
};
bool LinesXYExtent(const std::vector<std::string>& entries, const std::string& directory, TLinesExtent& extent);

// Type 0. The lines after the list window's first line, for each line
// "<entry> / profiledir.-start:<p> / profile-const.:<c>".
struct TEquidistantResult {
  bool Done = false;
  std::vector<std::string> ListLines;
};
TEquidistantResult BuildEquidistant3DFile(const TGenerate3DRun& run);

// Types 1 and 2 into Volume3DState.Volume3D and the file; failed when the
// run stopped (Volume3DFileName[1] cleared, the volume released).
void BuildInterpolated3DFile(const TGenerate3DRun& run, bool& failed);

inline constexpr const char* kEquidistantListCaption = "3D-files consists of the following files:";
