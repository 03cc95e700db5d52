/*
 * Writes the velocity-analysis model to files: as a velocity file, as depth or time tables, and as
 * core blocks for a list of models. The tables and core blocks share one path: ModelLayers reduces
 * the node pairs to layers, Accumulated gives the velocity down to each layer, and Fixed and Right
 * set the columns. File names pass through FileStem, and an empty stem ends the call before
 * anything is written. ModelCoreBlock loads each file into the same globals that hold the window's
 * model, so its caller has to save and restore them.
 */
#include "velocity/ModelFiles.h"

#include "base/TextRoutines.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "signal/VelocityFile1D.h"
#include "velocity/AnalysisModel.h"

#include <algorithm>
#include <cstdio>

namespace {

TAnalysisModelGlobals& M() { return AnalysisModel; }

// Pads on the left to width; a longer number is not cut to the width but pushes the rest of its
// line to the right.
std::string Fixed(double x, int width, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", width, decimals, x);
  return b;
}

std::string Right(long n, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%*ld", width, n);
  return b;
}

// A project folder, made when the project lacks it.
std::string ProjectFolder(const char* folder) {
  const std::string path = platform::JoinPath(Settings.ProjectDirectory, folder);
  if (!platform::DirectoryExists(path)) platform::CreateDirectories(path);
  return path;
}

std::string FileStem(std::string name) {
  RemoveFileExtension(name);
  return platform::SafeFileNameComponent(name);
}

// Layer s of the model (nodes 2s - 1 and 2s): its velocity and thickness.
struct TLayer {
  double Velocity, Thickness, Bottom;
};

std::vector<TLayer> ModelLayers() {
  std::vector<TLayer> layers;
  const std::int32_t N = M().ModelNodeCount;
  // Stops before node N, so the half-space gives no layer and a model of two nodes or fewer gives
  // an empty list. Depths 0, 100, 100, 300, 300, 500 give two layers, 100 and 200 thick. The first
  // thickness counts from depth zero, whatever the depth of node 1.
  for (std::int32_t s = 1, r = 2; r < N && s <= 100; ++s, r += 2) {
    const double v = (static_cast<double>(NodeVelocity(r - 1)) + NodeVelocity(r)) / 2;
    const double h = s == 1 ? NodeDepth(r) : static_cast<double>(NodeDepth(r)) - NodeDepth(r - 1);
    layers.push_back({v, h, NodeDepth(r)});
  }
  return layers;
}

// The RMS (mode 0) or mean (mode 1) velocity down to layer s (0-based),
// accumulated afresh; thicknesses of the layers above converted by fd.
double Accumulated(const std::vector<TLayer>& layers, std::size_t s, std::int32_t mode) {
  double T = 0, dt = 0, V = 0, S = 0;
  for (std::size_t k = 0; k <= s; ++k) AccumulateVelocity(T, dt, V, layers[k].Velocity, layers[k].Thickness, S, mode);
  return V;
}

} // namespace

// The format's number is the index here and in ModelExportExtension, so a new format needs an
// entry at the same place in both tables.
const char* ModelExportCaption(TModelExportFormat f) {
  static const char* const k[] = {"depth-vrms", "depth-mean", "time-vrms", "time-mean", "time-interval"};
  return k[static_cast<int>(f)];
}

const char* ModelExportExtension(TModelExportFormat f) {
  static const char* const k[] = {".DEPTH_VRMS", ".DEPTH_MEAN", ".TIME_VRMS", ".TIME_MEAN", ".TIME_VEL"};
  return k[static_cast<int>(f)];
}

bool SaveAnalysisModel(const std::string& name) {
  auto& m = M();
  const std::string stem = FileStem(name);
  if (stem.empty()) return false;
  // The path is stored in the model before the write, so it is the new one even when the write
  // fails.
  m.VelocityModelFileName = platform::JoinPath(ProjectFolder("ROHDATA"), stem + ".VEL");
  std::int32_t N = m.ModelNodeCount;
  // A last node above the maximum depth gets a successor at that depth with the same velocity:
  // with the last node at 300 and a maximum of 500, node N + 1 lies at 500. Neither the count
  // passed on nor ModelNodeCount is raised, so the editing code still sees N nodes.
  if (N >= 1 && N + 1 <= kMaxVelocityNodes && NodeDepth(N) < m.ModelMaxDepth) {
    NodeDepth(N + 1) = m.ModelMaxDepth;
    NodeVelocity(N + 1) = NodeVelocity(N);
  }
  return WriteVelocityFile1D(m.VelocityModelFileName, m.VelocityModelName, VelocityFunctions.ModelNodeVelocity,
                             m.ModelNodeDepth, m.VelocityModelLabel, N, m.ModelPosition, m.ModelSecondValue, true);
}

std::string ModelExportText(TModelExportFormat format) {
  const auto& m = M();
  // The interval format also gets mode 0, but does not use the accumulated velocity.
  const std::int32_t mode =
      format == TModelExportFormat::DepthMean || format == TModelExportFormat::TimeMean ? 1 : 0;
  const double fd = GetDistanceUnitsPerBaseUnit();
  std::string text = std::string(ModelExportCaption(format)) + "\r\n \r\n";
  text += Fixed(m.ModelPosition, 12, 4) + " " + Fixed(m.ModelSecondValue, 12, 4) + "\r\n";
  std::vector<TLayer> layers = ModelLayers();
  double before = 0;
  for (std::size_t s = 0; s < layers.size(); ++s) {
    const double a = Accumulated(layers, s, mode);
    layers[s].Thickness *= fd;
    const TLayer& l = layers[s];
    const auto line = [&](double x, double y) { text += Fixed(x, 12, 4) + " " + Fixed(y, 12, 4) + "\r\n"; };
    switch (format) {
    case TModelExportFormat::DepthVrms:
    case TModelExportFormat::DepthMean: line(l.Bottom, a); break;
    case TModelExportFormat::TimeVrms:
    // A velocity that is not positive gives time 0 instead of a division by zero.
    case TModelExportFormat::TimeMean: line(a > 0 ? 2 * l.Bottom / a : 0.0, a); break;
    // Two lines per layer, its top and bottom time with one velocity, make the table a step curve.
    // Thicknesses 100 and 200 at velocities 2000 and 4000 give the times 0 and 0.1, then 0.1 and
    // 0.2. A layer without a positive velocity adds no time.
    case TModelExportFormat::TimeInterval: {
      const double after = before + (l.Velocity > 0 ? 2 * l.Thickness / l.Velocity : 0.0);
      line(before, l.Velocity);
      line(after, l.Velocity);
      before = after;
      break;
    }
    }
  }
  return text;
}

// Returns the path written, or an empty string on failure; only a failed write shows a message, an
// unusable name does not.
std::string ExportAnalysisModel(TModelExportFormat format, const std::string& name) {
  const std::string stem = FileStem(name);
  if (stem.empty()) return {};
  const std::string file = platform::JoinPath(ProjectFolder("ASCII"), stem + ModelExportExtension(format));
  if (!platform::WriteFileSafely(file, ModelExportText(format))) {
    platform::ShowError("error during opening outputfile " + file);
    return {};
  }
  return file;
}

// Replaces the model in the globals by the one read. The node count goes through a local variable
// and is taken over only after a successful read; on failure text stays as it was.
bool ModelCoreBlock(const std::string& velocityFile, std::int32_t index, std::string& text) {
  auto& m = M();
  bool failed = false;
  std::int32_t count = 0;
  ReadVelocityFile1D(velocityFile, m.VelocityModelName, VelocityFunctions.ModelNodeVelocity, m.ModelNodeDepth,
                     m.VelocityModelLabel, count, m.ModelPosition, m.ModelSecondValue, failed, false);
  if (failed) return false;
  m.ModelNodeCount = count;
  const double fd = GetDistanceUnitsPerBaseUnit();
  text += "CORE " + Right(index, 3) + " - dist.dim: " + Header.DistanceDimension + "\r\n";
  text += Fixed(m.ModelPosition, 10, 2) + "\r\n";
  std::vector<TLayer> layers = ModelLayers();
  for (std::size_t s = 0; s < layers.size(); ++s) {
    const double a = Accumulated(layers, s, 1);
    layers[s].Thickness *= fd;
    text += Right(static_cast<long>(s) + 1, 2) + " " + Fixed(layers[s].Thickness, 10, 6) + " " + Right(1, 2) + " " +
            Fixed(a, 10, 3) + " " + Fixed(layers[s].Velocity, 10, 3) + "\r\n";
  }
  return true;
}

bool TakeTwoDModelChoice(std::vector<std::string> paths) {
  auto& f = VelocityFunctions;
  // The cut comes before the sort, so the names dropped are the last in the order passed in, not
  // the last in the alphabet.
  if (static_cast<int>(paths.size()) > kMaxModelListNames) {
    platform::ShowWarning(std::string(kTwoDModelTruncated) + std::to_string(kMaxModelListNames));
    paths.resize(kMaxModelListNames);
  }
  // Compares whole paths without regard to case, so files from different folders are grouped by
  // folder although only the bare names are stored.
  std::sort(paths.begin(), paths.end(),
            [](const std::string& a, const std::string& b) { return UpperCaseAnsi(a) < UpperCaseAnsi(b); });
  // All names are checked before the first is stored, so a refusal leaves the previous list
  // intact.
  for (const std::string& p : paths)
    if (ExtractFileNameUpper(p).size() > kMaxModelNameLength) {
      platform::ShowError("file name longer than 80 characters: " + ExtractFileNameUpper(p));
      return false;
    }
  f.TwoDModelFileCount = static_cast<std::int32_t>(paths.size());
  // The list counts from 1, so path 0 goes to element 1.
  for (std::size_t i = 0; i < paths.size(); ++i) f.TwoDModelFileNames[i + 1] = ExtractFileNameUpper(paths[i]);
  return true;
}

bool WriteTwoDModel(const std::string& name, bool coreFile) {
  const auto& f = VelocityFunctions;
  const std::string stem = FileStem(name);
  if (stem.empty()) return false;
  std::string list = Right(f.TwoDModelFileCount, 4) + "\r\n";
  for (std::int32_t i = 1; i <= f.TwoDModelFileCount; ++i) list += f.TwoDModelFileNames[static_cast<std::size_t>(i)] + "\r\n";
  if (!platform::WriteFileSafely(platform::JoinPath(ProjectFolder("ROHDATA"), stem + ".2DM"), list)) {
    platform::ShowWarning(kTwoDModelSaveError);
    return false;
  }
  // The list file is already on disk here; a false result from the core file does not take it
  // back.
  if (!coreFile) return true;
  std::vector<std::string> files;
  for (std::int32_t i = 1; i <= f.TwoDModelFileCount; ++i)
    files.push_back(ModelListFilePath(f.TwoDModelFileNames[static_cast<std::size_t>(i)]));
  return WriteModelCoreFile(stem, files);
}

bool WriteModelCoreFile(const std::string& name, const std::vector<std::string>& velocityFiles) {
  const std::string stem = FileStem(name);
  if (stem.empty()) return false;
  // The blocks read every model into the globals: the window's own model
  // comes back afterwards.
  const TAnalysisModelGlobals model = M();
  // The node velocities live outside AnalysisModel and need a copy of their own; without it the
  // window would keep the velocities of the last file read.
  const TVelocityNodes velocities = VelocityFunctions.ModelNodeVelocity;
  std::string cores;
  std::int32_t index = 0;
  // A file that cannot be read adds no block but still uses up its number: if the second of three
  // fails, the blocks are numbered 1 and 3.
  for (const std::string& file : velocityFiles) ModelCoreBlock(file, ++index, cores);
  // Restored before the write, so the window's model is back even when writing fails.
  M() = model;
  VelocityFunctions.ModelNodeVelocity = velocities;
  if (!platform::WriteFileSafely(platform::JoinPath(ProjectFolder("ASCII"), stem + ".COR"), cores)) {
    platform::ShowWarning(kCoreFileSaveError);
    return false;
  }
  return true;
}
