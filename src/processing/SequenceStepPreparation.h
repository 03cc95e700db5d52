// What the sequence executor prepares for a flow step besides its
// parameters, after the entry was loaded into the current step and before
// the step is dispatched: the step file (edit values or a velocity source),
// the trace ranges some steps take from the input, the marker table of
// "markerinterpol" with its report lines, and the shaping wavelets at the
// input's sample interval.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct TSequenceStepContext {
  // The line within a multi-line run (marker report).
  std::int32_t FileIndex = 0;
  platform::TBinaryFile* ReportFile = nullptr;
  bool WriteMarkerReport = false;
  std::int32_t LineWidth = 80;
};

// The input files of a multi-line run, line fileIndex at [fileIndex - 1];
// the marker report names its line by them. Whoever runs a sequence over
// several lines sets them (the import: its chosen files).
struct TSequenceRunFiles {
  std::vector<std::string> FileNames;
};
inline TSequenceRunFiles SequenceRunFiles;

// Prepares step i (1..40) of SequenceProcessingFlow, loaded into the
// current step. stop: the step cannot run (message shown); endRun: no
// further step runs.
void PrepareSequenceStep(std::int32_t i, const TSequenceStepContext& context, bool& stop, bool& endRun);

// True when the current step needs a 2D velocity file; StepOption2 is then
// its velocity source.
bool StepNeedsVelocityFile();

// The marker table of "markerinterpol" for step i (see the executor).
void PrepareMarkerTable(std::int32_t i, const TSequenceStepContext& context);

// A profile position of the marker report: a blank or "-", one digit, ".",
// one digit, "E", the exponent's sign and four digits (" 1.5E+0002").
std::string FormatMarkerReportPosition(double value);

// The shaping wavelets resampled to the input's TimeIncrement. For
// "shaping" a desired wavelet that does not fit beside the trace ends the
// run (stop set, message shown).
void ResampleShapingWavelets(bool& stop, bool& endRun);
