/*
 * Turns the time-slice parameter set into lines of text and back, with the position of a line as
 * its sole key. TimeSliceParameterLines() fixes the order and ReadTimeSliceParameterFile() follows
 * the same order through pointers into the set, so the two have to change together. Reading stores
 * value by value and stops without a message at the first line it can't use, while writing reports
 * a failure. Both work directly on the shared TimeSliceParameters, ProjectNameInputs and
 * TimeSliceFileHooks.
 */
#include "volume3d/TimeSliceFile.h"

#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "model/TimeSliceParameters.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "processing/EditValueFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string FileOf(const std::string& name, bool useProjectFile) {
  return useProjectFile ? ProjectTimeSliceParameterFile() : name;
}

std::string Trimmed(const std::string& line) {
  std::size_t a = 0, b = line.size();
  while (a < b && (line[a] == ' ' || line[a] == '\t')) ++a;
  while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t' || line[b - 1] == '\r')) --b;
  return line.substr(a, b - a);
}

// A number of the file: "." as separator whatever the settings say.
bool ParseReal(const std::string& line, double& value) {
  // The end-of-text test below refuses trailing characters, so blanks and the CR of a binary read
  // have to go first: "2.5" with a CR gives 2.5, while "2.5x" is refused and value keeps its old
  // content.
  const std::string t = Trimmed(line);
  if (t.empty()) return false;
  std::istringstream in(t);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  if (in.fail() || !in.eof()) return false;
  value = v;
  return true;
}

bool ParseInteger(const std::string& line, std::int32_t& value) {
  const std::string t = Trimmed(line);
  if (t.empty()) return false;
  // strtoll sets errno on overflow but doesn't clear it, so a stale error would otherwise refuse a
  // good number. The wide result is range-checked before it is narrowed: 3000000000 is refused, as
  // is "12.5", where end stops at the point.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

} // namespace

std::string ProjectTimeSliceParameterFile() { return platform::JoinPath(Settings.ProjectDirectory, "PARM.TSL"); }

std::vector<std::string> TimeSliceParameterLines() {
  const TTimeSliceParameters& p = TimeSliceParameters;
  std::vector<std::string> lines;
  for (double v : {p.XStart, p.XEnd, p.YStart, p.YEnd, static_cast<double>(p.XRaster),
                   static_cast<double>(p.YRaster), static_cast<double>(p.TimeBegin), static_cast<double>(p.TimeEnd),
                   static_cast<double>(p.XInterpolation), static_cast<double>(p.YInterpolation)})
    lines.push_back(FormatEditFileReal(v));
  for (std::int32_t v : {p.SliceCount, p.FileNumber, p.Sorting, p.Summing, p.InterpolationType})
    lines.push_back(std::to_string(v));
  lines.push_back(ProjectNameInputs.OutputNameInput);
  if (TimeSliceFileHooks.ReadIndividualCut) {
    for (std::int32_t v : TimeSliceFileHooks.ReadIndividualCut()) lines.push_back(std::to_string(v));
    lines.push_back(FormatEditFileReal(p.InputScaling));
  }
  return lines;
}

bool WriteTimeSliceParameterFile(const std::string& name, bool useProjectFile) {
  const std::string file = FileOf(name, useProjectFile);
  if (file.empty() || !platform::WriteTextLines(file, TimeSliceParameterLines())) {
    platform::ShowError("error during writing file " + file);
    return false;
  }
  return true;
}

void ReadTimeSliceParameterFile(const std::string& name, bool useProjectFile) {
  std::ifstream in(FileOf(name, useProjectFile), std::ios::binary);
  if (!in) return;
  TTimeSliceParameters& p = TimeSliceParameters;
  std::string line;
  const auto next = [&] { return static_cast<bool>(std::getline(in, line)); };
  double* doubles[] = {&p.XStart, &p.XEnd, &p.YStart, &p.YEnd};
  for (double* d : doubles)
    if (!next() || !ParseReal(line, *d)) return;
  float* floats[] = {&p.XRaster, &p.YRaster, &p.TimeBegin, &p.TimeEnd, &p.XInterpolation, &p.YInterpolation};
  for (float* f : floats) {
    double v = 0;
    if (!next() || !ParseReal(line, v)) return;
    *f = static_cast<float>(v);
  }
  std::int32_t* integers[] = {&p.SliceCount, &p.FileNumber, &p.Sorting, &p.Summing, &p.InterpolationType};
  for (std::int32_t* i : integers)
    if (!next() || !ParseInteger(line, *i)) return;
  if (!next()) return;
  // Unlike the numbers, the name keeps its blanks; just the CR left by the binary read is cut off.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ProjectNameInputs.OutputNameInput = line;
  if (!TimeSliceFileHooks.SetIndividualCut) return;
  // Starting from the current spin-edit values lets a file that ends early leave the rest alone:
  // with four readable lines, count is 4 and entries 4 to 9 still hold the window's own values.
  std::array<std::int32_t, 10> cut = TimeSliceFileHooks.ReadIndividualCut ? TimeSliceFileHooks.ReadIndividualCut()
                                                                          : std::array<std::int32_t, 10>{};
  std::size_t count = 0;
  while (count < cut.size() && next() && ParseInteger(line, cut[count])) ++count;
  if (count > 0) TimeSliceFileHooks.SetIndividualCut(cut, count);
  // The scaling follows the tenth cut value, so after a shorter cut the reading position no longer
  // fits it.
  if (count < cut.size()) return;
  double scaling = 0;
  if (next() && ParseReal(line, scaling)) p.InputScaling = static_cast<float>(scaling);
}
