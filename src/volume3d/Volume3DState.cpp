/*
 * Derives two descriptions from the loaded volume and the header globals: the axis ranges in
 * profile coordinates and the CubeVolume picture for the cube view. Both are snapshots of
 * Volume3DState, so they go stale when a new file is read until they are made again. The
 * horizontal extent is answered from the axis snapshot and is only as current as that. CubeVolume
 * points into the samples of the primary volume and holds no copy.
 */
#include "volume3d/Volume3DState.h"

#include "cube3d/CubeVolume.h"
#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"

#include <algorithm>
#include <cctype>

namespace {

bool FirstLetterIs(const std::string& text, char letter) {
  return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == letter;
}

} // namespace

void ResetVolume3DState() {
  Volume3DState = TVolume3DGlobals{};
  // The assignment has released the volumes, so CubeVolume is refreshed at once; its sample
  // pointer would otherwise outlive the memory.
  UpdateCubeVolumeState();
}

bool TracesRunAlongX(const std::string& profileDirection, const std::string& constantDirection) {
  return FirstLetterIs(profileDirection, 'X') && FirstLetterIs(constantDirection, 'Y');
}

void Actualize3DAxisRanges() {
  auto& s = Volume3DState;
  const bool alongX = TracesRunAlongX(Header.ProfileDirection, Header.ProfileConstantDirection);
  const double profileStart = ProfileRange.ProfileStart, crossStart = ProfileRange.ProfileCrossStart;
  if (alongX) {
    s.Volume3DAxisXStart = profileStart;
    s.Volume3DAxisCountX = s.Volume3DSizeX;
    s.Volume3DAxisIncrementX = Header.TraceIncrement;
    s.Volume3DAxisYStart = crossStart;
    s.Volume3DAxisCountY = s.Volume3DSizeY;
    s.Volume3DAxisIncrementY = Header.LineIncrement;
  } else {
    // The sizes belong to the file, traces per line and lines, and change axes here: 200 traces on
    // 50 lines give X 50 points at the line increment and Y 200 at the trace increment.
    s.Volume3DAxisXStart = crossStart;
    s.Volume3DAxisCountX = s.Volume3DSizeY;
    s.Volume3DAxisIncrementX = Header.LineIncrement;
    s.Volume3DAxisYStart = profileStart;
    s.Volume3DAxisCountY = s.Volume3DSizeX;
    s.Volume3DAxisIncrementY = Header.TraceIncrement;
  }
  s.Volume3DAxisZStart = Header.StartTime;
  s.Volume3DAxisCountZ = Header.SamplesPerTrace;
  s.Volume3DAxisIncrementZ = Header.TimeIncrement;
  // The last point lies count - 1 increments from the first: start 10, 5 points and increment 0.5
  // end at 12.
  s.Volume3DAxisXEnd = s.Volume3DAxisXStart + (s.Volume3DAxisCountX - 1.0) * s.Volume3DAxisIncrementX;
  s.Volume3DAxisYEnd = s.Volume3DAxisYStart + (s.Volume3DAxisCountY - 1.0) * s.Volume3DAxisIncrementY;
  s.Volume3DAxisZEnd = s.Volume3DAxisZStart + (s.Volume3DAxisCountZ - 1.0) * s.Volume3DAxisIncrementZ;
}

bool Volume3DHorizontalExtent(T3DHorizontalExtent& extent) {
  const auto& s = Volume3DState;
  if (!s.Volume3DInRam[0] || s.Volume3D.Empty() || s.Volume3DAxisCountX < 1 || s.Volume3DAxisCountY < 1) return false;
  // A negative increment puts the end below the start, hence the sorting.
  extent.XMin = std::min(s.Volume3DAxisXStart, s.Volume3DAxisXEnd);
  extent.XMax = std::max(s.Volume3DAxisXStart, s.Volume3DAxisXEnd);
  extent.YMin = std::min(s.Volume3DAxisYStart, s.Volume3DAxisYEnd);
  extent.YMax = std::max(s.Volume3DAxisYStart, s.Volume3DAxisYEnd);
  return true;
}

void UpdateCubeVolumeState() {
  const auto& s = Volume3DState;
  CubeVolume.SizeX = s.Volume3DSizeX;
  CubeVolume.SizeY = s.Volume3DSizeY;
  CubeVolume.InRam = s.Volume3DInRam[0] && !s.Volume3D.Empty();
  CubeVolume.FileFormat = s.Volume3DFileFormat[1];
  CubeVolume.ZStart = s.Volume3DZStart[1];
  CubeVolume.Samples = nullptr;
  CubeVolume.N1 = CubeVolume.N2 = CubeVolume.N3 = 0;
  if (s.Volume3D.Empty()) {
    CubeVolume.Value = nullptr;
    return;
  }
  const T3DSmallIntArray& v = s.Volume3D;
  CubeVolume.Samples = v.Data();
  CubeVolume.Stride2 = v.Length3();
  // Widened before multiplying, as the product can exceed 32 bits.
  CubeVolume.Stride1 = static_cast<std::int64_t>(v.Length2()) * v.Length3();
  CubeVolume.N1 = v.N1(), CubeVolume.N2 = v.N2(), CubeVolume.N3 = v.Ns();
  // Captures nothing and looks the volume up at each call; indices start at 1 and anything outside
  // reads as 0.
  CubeVolume.Value = [](std::int32_t a, std::int32_t b, std::int32_t c) -> float {
    const T3DSmallIntArray& v = Volume3DState.Volume3D;
    if (a < 1 || b < 1 || c < 1 || a > v.N1() || b > v.N2() || c > v.Ns()) return 0.0f;
    return v.At(a, b, c);
  };
}
