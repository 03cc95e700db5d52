// Finishing an imported profile: the flip of a profile recorded against its
// coordinates, the header completion (trace increment or end coordinate,
// time increment) with the parameter file of the output and the copy
// ROHDATA/MESSROH.PAR, and the trace increments of split files.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

inline constexpr const char* kMessrohFileName = "MESSROH.PAR";
// The project's flow applied to every imported profile when "apply
// processing flow" is ticked.
inline constexpr const char* kImportFlowFileName = "importprocessingflow.pfl";

// The whole-profile rewrite that flips the written data file
// (ProjectTree.ImportDataFileName): step "XFlipProfile", or "XFlip-3DFile"
// with optionValue 1 or 2. Unset, the trace-header rewrite of the processing
// library runs; a test may put its own rewrite here.
using TImportFlipRewrite = std::function<void(const std::string& stepName, int optionValue, bool& failed)>;

struct TImportCompletionHooks {
  TImportFlipRewrite RewriteWithTraceHeaders;
};

inline TImportCompletionHooks ImportCompletionHooks;

// Flips a reversed profile, runs the fixed steps of the formats that need
// them and, with "apply processing flow", the project's import flow; each
// flow's result replaces the imported profile (ImportFlowApplied set for a
// flow that ran whole). lineStart/lineEnd receive the profile-direction
// range before the flip. flipped mirrors ConversionRun.ImportFileFlipped.
void ApplyImportPostProcessing(bool caller, bool& flipped, double& lineStart, double& lineEnd);

// Completes the header of the profile just written and, with writeHeader,
// writes its parameter file (and MESSROH.PAR for channel 0). False when the
// parameter file could not be written (message shown by the writer).
bool CompleteImportHeader(bool writeHeader, bool skipWrite, bool keepDirection, int channelIndex);

// The trace increment from the header's span over scanCount scans.
void TraceIncrementFromSpan(std::int32_t scanCount);
// A split file without trace increment: from the scans estimated from the
// file size (ConversionRun.ScanCount), else from the traces read.
void EstimateTraceIncrement(std::int32_t traceCount);
