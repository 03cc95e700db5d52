/*
 * Moves cores between text files and the global CoreTables. ReadCoreFile clears the table and
 * fills it slot by slot; WriteCoreFile, WriteCoreVelocityFileVla and WriteCoreVelocityModel2D walk
 * the same table and pass over slots without layers, so cores must be loaded first.
 * MergeSelectedCoreFiles works on files alone and returns a path that ReadCoreFile can take.
 * Failures are shown to the user at once and reported as false or as an empty string.
 */
#include "interpretation/CoreFiles.h"

#include "base/Tokenizers.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "platform/TextFile.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr const char* kBlockHeadMessage =
    "each layerblock must start with the identifier CORE plus any additional identification";

// The result is false in every case, so a caller can append it to a write with || and get the
// message and the return value in one expression.
bool AssignmentError(const std::string& name) {
  platform::ShowError("error during assignment of file " + name);
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Up to n numbers of a line; converted[k] tells which did.
std::vector<double> Numbers(const std::string& line, std::size_t n, std::vector<bool>& converted) {
  std::vector<double> values(n, 0.0);
  converted.assign(n, false);
  std::int32_t pos = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::string token;
    const std::int32_t before = pos;
    ExtractNextToken(line, pos, token);
    // An empty token at an unmoved position means the line is used up; the remaining values stay 0
    // and unconverted. A token that is not a number also leaves 0 but uses up its column, so later
    // numbers keep their places.
    if (token.empty() && pos == before) break;
    long double v = 0;
    if (platform::ParseFloat(token, v)) {
      values[k] = static_cast<double>(v);
      converted[k] = true;
    }
  }
  return values;
}

std::string Format(const char* format, double a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a);
  return buffer;
}

// The column order must match the one ReadCoreFile assigns from: class, thickness, quality, mean
// velocity, layer velocity.
std::string LayerLine(const TCoreRecord& c, std::size_t j) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%2d %10.6f %2d %10.3f %10.3f", c.LayerClass[j],
                static_cast<double>(c.LayerThickness[j]), c.QualityClass[j],
                static_cast<double>(c.LayerMeanVelocity[j]), static_cast<double>(c.LayerVelocity[j]));
  return buffer;
}

std::string StemOf(const std::string& name) {
  std::string stem = name;
  RemoveFileExtension(stem);
  return stem;
}

std::string ProjectFolder(const char* folder) {
  return ProjectSubdirectory(Settings.ProjectDirectory, folder);
}

// Builds a stepped profile by giving each layer's velocity twice, at its top and at its bottom.
// Layers of thickness 2 and 3 with velocities 1000 and 1500 give the depths 0, 2 (1000) and 2, 5
// (1500), then 5 and 5.5 with 1500, so the last velocity reaches 10 % below the core.
std::vector<std::string> CoreVelocityLines(const TCoreRecord& c) {
  std::vector<std::string> lines{"velocity file generated from core data", " ",
                                 Format("%10.2f", c.CorePosition) + " 0.0"};
  double depth = 0;
  const auto pair = [&lines](double d, float v) {
    lines.push_back(Format("%10.6f", d) + Format(" %10.3f", v));
  };
  for (std::int32_t i = 0; i < c.CoreLayerCount; ++i) {
    const auto j = static_cast<std::size_t>(i);
    pair(depth, c.LayerVelocity[j]);
    depth += c.LayerThickness[j];
    pair(depth, c.LayerVelocity[j]);
  }
  // Needs at least one layer, otherwise the index would be -1; WriteCoreVelocityModel2D skips
  // empty cores before it calls this.
  const float last = c.LayerVelocity[static_cast<std::size_t>(c.CoreLayerCount - 1)];
  pair(depth, last);
  pair(1.1 * depth, last);
  return lines;
}

} // namespace

bool ReadCoreFile(const std::string& coreFile, const std::string& dataFile) {
  // Cleared before the file is opened, so a file that cannot be read leaves an empty table, not
  // the previous cores.
  ClearCoreTable();
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(coreFile, lines)) return AssignmentError(coreFile);
  std::int32_t cores = 0, layer = 0;
  bool ok = true;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // Upper case lets a block head in any spelling of "core" match; the stored name is therefore
    // upper case too.
    const std::string line = Upper(lines[n]);
    if (line.rfind("CORE", 0) == 0) {
      if (cores >= kMaxCores) {
        platform::ShowError("max. number " + std::to_string(kMaxCores) + " of cores reached");
        // Unlike the missing block head below, this leaves ok true: the cores read so far count as
        // a successful read and still get their nearest traces.
        break;
      }
      TCoreRecord& c = CoreTables.CoreTable[static_cast<std::size_t>(cores++)];
      c.CoreName = line.substr(0, 20);
      layer = 0;
      if (n + 1 < lines.size()) {
        std::vector<bool> converted;
        // The line after a block head is consumed as the position line whatever it holds; missing
        // numbers become 0.
        const auto v = Numbers(lines[++n], 3, converted);
        c.CorePosition = v[0];
        c.CoreY = v[1];
        c.CoreElevation = v[2];
      }
      continue;
    }
    if (cores == 0) {
      platform::ShowError(kBlockHeadMessage);
      ok = false;
      break;
    }
    // Layer lines past the array size are ignored until the next block head resets the counter.
    if (layer >= kMaxCoreLayers) continue;
    TCoreRecord& c = CoreTables.CoreTable[static_cast<std::size_t>(cores - 1)];
    const auto j = static_cast<std::size_t>(layer++);
    std::vector<bool> converted;
    const auto v = Numbers(line, 5, converted);
    c.LayerClass[j] = static_cast<std::int16_t>(std::lround(v[0]));
    c.LayerThickness[j] = static_cast<float>(v[1]);
    c.QualityClass[j] = static_cast<std::int16_t>(std::lround(v[2]));
    c.LayerMeanVelocity[j] = static_cast<float>(v[3]);
    c.LayerVelocity[j] = static_cast<float>(v[4]);
    // The count moves up to this slot only when some number was read, so blank lines at the end of
    // a block add no layers.
    if (std::find(converted.begin(), converted.end(), true) != converted.end()) c.CoreLayerCount = layer;
  }
  if (ok && Settings.Dialog.CoreUseXYTraceHeaderCoordinates && !dataFile.empty())
    AssignCorePositionsFromTraceHeaders(dataFile);
  return ok;
}

bool WriteCoreFile(const std::string& fileName) {
  std::vector<std::string> lines;
  for (const TCoreRecord& c : CoreTables.CoreTable) {
    // Empty slots are not written, so the cores close up and may get other slot numbers when the
    // file is read again.
    if (c.CoreLayerCount <= 0) continue;
    lines.push_back(c.CoreName);
    lines.push_back(Format("%14.4f", c.CorePosition) + Format(" %14.4f", c.CoreY) +
                    Format(" %14.4f", c.CoreElevation));
    for (std::int32_t i = 0; i < c.CoreLayerCount; ++i)
      lines.push_back(LayerLine(c, static_cast<std::size_t>(i)));
  }
  return platform::WriteTextLines(fileName, lines) || AssignmentError(fileName);
}

bool WriteCoreVelocityFileVla(const std::string& name) {
  const std::string file = platform::JoinPath(ProjectFolder("ASCII"), StemOf(name) + ".VLA");
  std::vector<std::string> lines{"velocity file generated from core data", " "};
  for (const TCoreRecord& c : CoreTables.CoreTable) {
    if (c.CoreLayerCount <= 0) continue;
    std::string line = Format("%10.2f", c.CorePosition);
    // One column per class number, 0 where the core lacks the class. Layers of class 2, 1, 2 with
    // velocities 900, 1200, 1100 give the columns 1200, 900, 0 and so on: the upper of the two
    // class 2 layers wins.
    for (int cls = 1; cls <= kMaxCoreLayers; ++cls) {
      float v = 0;
      for (std::int32_t i = 0; i < c.CoreLayerCount; ++i)
        if (c.LayerClass[static_cast<std::size_t>(i)] == cls) {
          v = c.LayerVelocity[static_cast<std::size_t>(i)];
          break;
        }
      line += Format("%10.3f", v);
    }
    lines.push_back(line);
  }
  return platform::WriteTextLines(file, lines) || AssignmentError(file);
}

bool WriteCoreVelocityModel2D(const std::string& name) {
  TVelocityFunctionGlobals& f = VelocityFunctions;
  // The old model list is dropped before anything is written, so a failure at the first core
  // leaves it empty.
  std::fill(f.TwoDModelFileNames.begin(), f.TwoDModelFileNames.end(), std::string());
  f.TwoDModelFileCount = 0;
  const std::string stem = StemOf(name);
  const std::string folder = ProjectFolder("ROHDATA");
  std::vector<std::string> names;
  bool ok = true;
  for (std::size_t k = 0; k < CoreTables.CoreTable.size(); ++k) {
    const TCoreRecord& c = CoreTables.CoreTable[k];
    if (c.CoreLayerCount <= 0) continue;
    char number[8];
    // The file number is the slot number, not a running count, so an empty slot leaves a gap in
    // the numbering.
    std::snprintf(number, sizeof number, "%03zu", k + 1);
    const std::string file = stem + "_" + number + ".VEL";
    if (!platform::WriteTextLines(platform::JoinPath(folder, file), CoreVelocityLines(c))) {
      ok = AssignmentError(platform::JoinPath(folder, file));
      // The files written before the failure are still listed below, while the result stays false.
      break;
    }
    names.push_back(file);
  }
  if (names.empty()) return ok;
  std::vector<std::string> list{Format("%4.0f", static_cast<double>(names.size()))};
  list.insert(list.end(), names.begin(), names.end());
  const std::string listFile = platform::JoinPath(folder, stem + ".2DM");
  if (!platform::WriteTextLines(listFile, list)) return AssignmentError(listFile);
  // The names start at index 1; entry 0 stays empty.
  for (std::size_t k = 0; k < names.size() && k < static_cast<std::size_t>(kMaxModelListNames); ++k)
    f.TwoDModelFileNames[k + 1] = names[k];
  f.TwoDModelFileCount = static_cast<std::int32_t>(names.size());
  return ok;
}

bool CoreHasLayerClasses(const TCoreRecord& core) {
  // Looks at the whole array rather than at CoreLayerCount entries; unfilled layers hold class 0
  // and cannot match.
  return std::any_of(core.LayerClass.begin(), core.LayerClass.end(), [](std::int16_t c) { return c != 0; });
}

std::string MergeSelectedCoreFiles(const std::vector<std::string>& files) {
  // All inputs are read before the output is created, so one unreadable file leaves no merge file
  // behind.
  std::vector<std::string> merged;
  for (const std::string& file : files) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(file, lines)) {
      platform::ShowError("error during assigning core-file " + file);
      return {};
    }
    merged.insert(merged.end(), lines.begin(), lines.end());
  }
  // Two windows (or two runs) merging at once must not share one scratch
  // name: each run writes a merge file of its own.
  static int run = 0;
  const std::string target =
      platform::JoinPath(Settings.ProjectDirectory,
                         "dummy-" + std::to_string(::getpid()) + "-" + std::to_string(++run) + ".cor");
  if (!platform::WriteTextLines(target, merged)) {
    platform::ShowError("error during assigning dummy core-file");
    return {};
  }
  return target;
}
