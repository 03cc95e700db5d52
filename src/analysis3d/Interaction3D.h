// The rules of the 3D window's load commands and mouse gestures that need
// no control: the chosen 2D files kept and ordered, the base name of a 3D
// file, the zoom rectangle, the cut positions of a click into the xyz view
// and the velocity keys of the core adaptation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t kMax2DFiles = 25;
inline constexpr const char* kMax2DFilesMessage =
    "attention - max. number of 2D-files is restricted to 25 some files have not been loaded";
inline constexpr const char* kNoPrimary3DFileMessage = "no primary 3D-file loaded";
inline constexpr const char* kEnvelopeSlicesOnlyMessage =
    "option not available if the option envelope timeslice only has been chosen within the Kor3DProcessingForm menu";
inline constexpr const char* kZoomRangeTooSmallMessage =
    "choosen zoom range too small - range has been automatically enlarged";

// The chosen files in alphabetical order, at most 25; truncated tells that
// some were left out.
std::vector<std::string> Keep2DFiles(std::vector<std::string> names, bool& truncated);

// Orders names by keys (ascending) with an exchange sort that swaps only
// when the later key is strictly smaller; keys are compared as 32-bit floats.
void SortFilesByKeys(std::vector<std::string>& names, std::vector<float> keys);

// The name after the last folder separator up to its first ".".
std::string DataFileBaseNameOf3DFile(const std::string& path);

struct T3DZoomRectangle {
  bool Applies = false;        // width and height not zero
  std::int32_t CornerX = 0, CornerY = 0; // upper-left pixel of the rectangle
  double ZoomX = 1, ZoomY = 1;
  bool Enlarged = false;       // the bitmap limit reduced the zoom
};
// A rectangle dragged from the anchor to the last pixel over an image of
// the given size, in any direction.
T3DZoomRectangle Zoom3DRectangle(std::int32_t anchorX, std::int32_t anchorY, std::int32_t lastX, std::int32_t lastY,
                                 std::int32_t imageWidth, std::int32_t imageHeight);

// The 1-based cut through value on an xyz axis (the numbering of the track
// edits and of the cursor read-out); 0 for a zero increment.
std::int32_t XYZCutIndex(double value, double origin, double increment);

// "<" lowers the velocity by 2 %, ">" raises it by 2 %.
double StepAdaptationVelocity(double velocity, bool up);
