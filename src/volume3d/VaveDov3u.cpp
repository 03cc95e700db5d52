/*
 * Reads a grid or a cloud of x, y, z, value points into header globals and samples. The calls
 * build on each other: the description fills the source and the header, the statistics pass uses
 * both to set the value scale, the samples are then opened, and nodes are fetched one at a time
 * with that scale. The source carries the file name, counts and points between the calls, while
 * scale, offset and z start lie in Volume3DState under the window's index. In grid order the open
 * stream is itself the position, so nodes must be fetched in ascending order without gaps.
 */
#include "volume3d/VaveDov3u.h"

#include "datafile/FileHeader.h"
#include "datafile/FileNameRoutines.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "volume3d/Volume3DState.h"

#include <cmath>
#include <filesystem>
#include <sstream>

namespace {

std::string TrimLine(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
    line.pop_back();
  std::size_t first = 0;
  while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
  return line.substr(first);
}

// Stops at the first token that is no number, so "0 10 m 5" gives two values; callers check the
// count they need.
std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> values;
  double v = 0;
  while (in >> v) values.push_back(v);
  return values;
}

// A relative data-file name is taken beside the description.
std::string ResolveBeside(const std::string& description, const std::string& name) {
  if (name.empty()) return name;
  const std::filesystem::path p(name);
  // A relative name that exists from the current directory wins over one beside the description.
  if (p.is_absolute() || std::filesystem::exists(p)) return name;
  return (std::filesystem::path(description).parent_path() / p).string();
}

// The next point of a data file; false at its end.
bool NextPoint(std::istream& in, double& x, double& y, double& z, double& v) {
  return static_cast<bool>(in >> x >> y >> z >> v);
}

} // namespace

std::string VaveDov3uParameterFileName(const std::string& dataFile) {
  // "line.dat" gives "line.PAR"; a name too short to cut gets the ending appended.
  if (dataFile.size() < 3) return dataFile + "PAR";
  return dataFile.substr(0, dataFile.size() - 3) + "PAR";
}

bool ReadVaveDov3uDescription(std::string& inputDataFile, TVaveDov3uSource& source, std::int32_t actWindow) {
  std::string description = inputDataFile;
  RemoveFileExtension(description);
  description += ".hd";
  std::ifstream in(description);
  std::string lines[5];
  for (auto& line : lines)
    if (!std::getline(in, line)) line.clear();
  // A last line without a line end still counts, since reaching the end of the file alone does not
  // make the stream fail.
  if (!in && lines[4].empty()) {
    inputDataFile.clear();
    return false;
  }
  const std::string marker = TrimLine(lines[0]);
  source.Scattered = marker == "2" || marker == "3";
  source.DataFile = ResolveBeside(description, TrimLine(lines[1]));
  inputDataFile = source.DataFile;
  const std::vector<double> extent = Numbers(lines[2]);
  const std::vector<double> counts = Numbers(lines[3]);
  const std::vector<double> spacing = Numbers(lines[4]);
  // Needed are x start, x end, y start, y end and z start, then three counts and three spacings.
  // Up to here no header field has been set, but inputDataFile already carries the new name.
  if (extent.size() < 5 || counts.size() < 3 || spacing.size() < 3) return false;
  source.Nx = static_cast<std::int32_t>(counts[0]);
  source.Ny = static_cast<std::int32_t>(counts[1]);
  source.Ns = static_cast<std::int32_t>(counts[2]);
  if (source.Nx < 1 || source.Ny < 1 || source.Ns < 1) return false;

  ResetFileHeaderGlobals();
  Header.XStart = extent[0];
  Header.XEnd = extent[1];
  Header.YStart = extent[2];
  Header.YEnd = extent[3];
  Volume3DState.Volume3DZStart[actWindow] = static_cast<float>(extent[4]);
  Header.TraceIncrement = static_cast<float>(spacing[0]);
  Header.LineIncrement = static_cast<float>(spacing[1]);
  Header.TimeIncrement = static_cast<float>(spacing[2]);
  Header.TraceCount = source.Nx * source.Ny;
  Header.HeaderTraceCount = Header.TraceCount;
  Header.SamplesPerTrace = source.Ns;
  Header.DataTypeName = "xyz-data";
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.DistanceDimension = "METER";
  // The samples run along z, so the time axis is given the unit of length.
  Header.TimeDimension = Header.DistanceDimension;
  Header.StartTime = 0;
  if (Settings.AxisLanguage == 1) {
    Header.XAxisName = "Entfernung [m]";
    Header.YAxisName = "Z-Entfernung [m]";
  } else {
    Header.XAxisName = "distance [m]";
    Header.YAxisName = "Z-distance [m]";
  }
  return true;
}

bool VaveDov3uStatistics(TVaveDov3uSource& source, std::int32_t actWindow) {
  std::ifstream in(source.DataFile);
  if (!in) return false;
  const std::int64_t points = static_cast<std::int64_t>(Header.TraceCount) * source.Ns;
  double largestMagnitude = 0, largest = 0, smallest = 0, sum = 0;
  std::int64_t count = 0;
  double x = 0, y = 0, z = 0, v = 0;
  for (std::int64_t p = 0; p < points && NextPoint(in, x, y, z, v); ++p) {
    // The first value seeds both limits; starting from 0 would give an all-negative file a false
    // maximum of 0.
    if (count == 0) largest = smallest = v;
    largestMagnitude = std::max(largestMagnitude, std::fabs(v));
    largest = std::max(largest, v);
    smallest = std::min(smallest, v);
    sum += v;
    ++count;
  }
  // A file without a single value has the mean 0.
  const double mean = count > 0 ? sum / static_cast<double>(count) : 0.0;
  // Both limits move outward by a tenth of their size: 10 becomes 11, while -10 as the largest
  // value becomes -9.
  largest *= largest >= 0 ? 1.1 : 0.9;
  smallest *= smallest >= 0 ? 0.9 : 1.1;
  const float scale = largestMagnitude < 10 ? 1000.0f : 1.0f;
  auto& s = Volume3DState;
  s.Volume3DValueScale[actWindow] = scale;
  largest *= scale;
  smallest *= scale;
  s.Volume3DValueOffset[actWindow] = static_cast<float>(mean * scale);
  // Equal limits remain only when every value is 0 or none was read, and would divide by zero.
  // Values from 0 to 10 give limits 0 and 11, a zero level of 5.5 and a plot scale of about 372.
  if (largest > smallest) {
    Header.AmplitudeZeroLevel = static_cast<float>((smallest + largest) / 2);
    Header.PlotScale = static_cast<float>(4096.0 / (largest - smallest));
  }
  const std::string parameterFile = VaveDov3uParameterFileName(source.DataFile);
  Header.ParameterFileName = parameterFile;
  Header.OutputParameterFileName = parameterFile;
  if (!WriteFileHeaderRecord(false)) return false;
  Header.FourthParameterFileName = parameterFile;
  // Reading the record back refills the header, so the trace count is held over it.
  const std::int32_t traces = Header.TraceCount;
  ReadFileHeaderRecord(1, 0, 0);
  Header.TraceCount = traces;
  return !Header.HeaderReadFailed;
}

bool OpenVaveDov3uSamples(TVaveDov3uSource& source) {
  source.Stream = std::ifstream(source.DataFile);
  if (!source.Stream) return false;
  if (!source.Scattered) return true;
  // Element 0 is a filler, so that points count from 1; a file without points leaves a size of 1.
  source.X.assign(1, 0.0f);
  source.Y.assign(1, 0.0f);
  source.Z.assign(1, 0.0f);
  source.Value.assign(1, 0.0f);
  double x = 0, y = 0, z = 0, v = 0;
  while (NextPoint(source.Stream, x, y, z, v)) {
    source.X.push_back(static_cast<float>(x));
    source.Y.push_back(static_cast<float>(y));
    source.Z.push_back(static_cast<float>(z));
    source.Value.push_back(static_cast<float>(v));
  }
  source.Stream.close();
  return true;
}

void VaveDov3uNodeSamples(TVaveDov3uSource& source, std::int32_t j, float* samples, std::int32_t actWindow) {
  const auto& s = Volume3DState;
  const float scale = s.Volume3DValueScale[actWindow];
  if (!source.Scattered) {
    double x = 0, y = 0, z = 0, v = 0;
    // In grid order j is not looked at: the next Ns points of the stream are taken, and a file
    // that ends early leaves zeros.
    for (std::int32_t k = 1; k <= source.Ns; ++k)
      samples[k] = NextPoint(source.Stream, x, y, z, v) ? static_cast<float>(v) * scale : 0.0f;
    return;
  }
  const std::int32_t nx = std::max<std::int32_t>(1, s.Volume3DAxisCountX);
  const std::int32_t column = (j - 1) % nx + 1, line = (j - 1) / nx + 1;
  const double nodeX = s.Volume3DAxisXStart + (column - 1.0) * s.Volume3DAxisIncrementX;
  const double nodeY = s.Volume3DAxisYStart + (line - 1.0) * s.Volume3DAxisIncrementY;
  const std::size_t points = source.Value.size();
  for (std::int32_t k = 1; k <= source.Ns; ++k) {
    const double nodeZ = s.Volume3DZStart[actWindow] + (k - 1.0) * s.Volume3DAxisIncrementZ;
    double weightSum = 0, valueSum = 0, result = 0;
    bool onPoint = false;
    for (std::size_t p = 1; p < points; ++p) {
      const double dx = std::fabs(source.X[p] - nodeX), dy = std::fabs(source.Y[p] - nodeY),
                   dz = std::fabs(source.Z[p] - nodeZ);
      // The sum of the cubed axis distances, not the cube of the straight distance: offsets 1, 2
      // and 0 give 9 and a weight of 1/9.
      const double d = dx * dx * dx + dy * dy * dy + dz * dz * dz;
      // A point on the node gives its own value, as its weight would be infinite; of several such
      // points the first in the file counts.
      if (d == 0) {
        result = source.Value[p];
        onPoint = true;
        break;
      }
      weightSum += 1.0 / d;
      valueSum += source.Value[p] / d;
    }
    // Values 10 at d = 1 and 28 at d = 8 give 13.5 / 1.125 = 12. Without points the node is 0.
    if (!onPoint) result = weightSum > 0 ? valueSum / weightSum : 0.0;
    samples[k] = static_cast<float>(result) * scale;
  }
}
