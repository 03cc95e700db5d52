// The files of the velocity-analysis window's 1D model: the model saved as
// a 1D velocity file, its ASCII tables of depth or time against velocity,
// its core blocks for the profile overlays, and the list of several 1D
// models (a *.2DM) with their core file. Text files are written whole
// through a scratch file; every failure is reported by the system's
// message and leaves an existing file as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// `SaveModelFormat` in the order of its items.
enum class TModelExportFormat : std::int32_t { DepthVrms = 0, DepthMean, TimeVrms, TimeMean, TimeInterval };
// The item caption and the file extension of a format.
const char* ModelExportCaption(TModelExportFormat format);
const char* ModelExportExtension(TModelExportFormat format);

inline constexpr const char* kTwoDModelTruncated = "max.number of 1D-files reached - truncated to ";
inline constexpr const char* kTwoDModelSaveError = "error occured during saving 2D-model files";
inline constexpr const char* kCoreFileSaveError = "error occured during saving core file";
inline constexpr int kMaxModelNameLength = 80;

// Saves the model as <project>/ROHDATA/<name>.VEL (extension of name
// dropped) with the bottom of the half-space at ModelMaxDepth when it
// starts above; asks before overwriting. False when nothing was written.
bool SaveAnalysisModel(const std::string& name);

// The ASCII table of the model in format (its lines, CR LF each).
std::string ModelExportText(TModelExportFormat format);
// Writes it as <project>/ASCII/<name><extension>; "" when nothing was
// written (a file that cannot be created is reported).
std::string ExportAnalysisModel(TModelExportFormat format, const std::string& name);

// The core block of one 1D velocity file (read into the model globals);
// false when it cannot be read.
bool ModelCoreBlock(const std::string& velocityFile, std::int32_t index, std::string& text);

// The chosen 1D models of a 2D model: at most 500 (a longer choice is cut
// with the warning), sorted as text, as upper-case names without folder;
// a name longer than 80 characters refuses the whole choice with a message
// (the list would name another file). False when refused.
bool TakeTwoDModelChoice(std::vector<std::string> paths);
// Writes the list <project>/ROHDATA/<name>.2DM and, with coreFile,
// <project>/ASCII/<name>.COR with one block per listed model. False after
// a reported failure.
bool WriteTwoDModel(const std::string& name, bool coreFile);
// <project>/ASCII/<name>.COR (extension of name dropped) with one core
// block per velocity file, in the given order, indices from 1. False after
// a reported failure.
bool WriteModelCoreFile(const std::string& name, const std::vector<std::string>& velocityFiles);
