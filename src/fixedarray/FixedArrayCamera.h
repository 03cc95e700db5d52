// The camera image that belongs to the cursor trace: by trace number, the
// chosen picture whose name carries the nearest number; by marker, the
// picture of the nearest comment marker, in the folder of the chosen file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The trace number of a picture named "<...><8 digits>.<3 letters>": the
// eight characters that end four before the end of the file name (folder
// left out). False for a name too short for them or not a number there.
bool CameraImageTraceNumber(const std::string& fileName, std::int32_t& number);
// The index of the value nearest to trace (the first of equal distance);
// -1 for none.
int NearestCameraTrace(const std::vector<std::int32_t>& traces, std::int32_t trace);
// The picture of a marker text in folder: the text reduced to one name
// component, so that it never names a file outside the folder; "" when
// nothing is left of it.
std::string CameraMarkerImageFile(const std::string& folder, const std::string& markerText);
