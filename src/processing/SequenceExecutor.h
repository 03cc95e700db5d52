// The sequence executor: runs the steps of SequenceProcessingFlow one after
// another on the current input profile through the two step dispatchers and
// leaves one output profile (or, in single-processing mode, one output per
// step). Before each step it loads the flow entry into the current step and
// prepares what the step needs besides its parameters (edit values from the
// step file, trace ranges, the marker table, resampled wavelets).
//
// The steps of one run write their results into two intermediate profiles
// of the run's own in the project directory, each step reading the other's
// result. Only a run whose steps all succeeded gives the final output
// <project>/PROCDATA/<name>.<nn>T / .<nn>R; a failed or cancelled run leaves
// the final names as they were, and the intermediates are removed either
// way. The names are the run's own so that a step that runs an inner flow
// of its own, or a second instance of the program, never writes over the
// profile a running step reads.
//
// Callers in other units fill SequenceProcessingFlow (and the step files),
// set ProcessingFlowStepCount and call RunProcessingSequence; it may be
// called from inside a running step.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <functional>
#include <string>

struct TSequenceExecutorGlobals {
  // The sequence window's check boxes "single processing" and "plot data".
  bool SingleProcessing = false;
  bool PlotProcData = false;
  // Marker increments of "markerinterpol": 0 equidistant, 1 read from one
  // marker file (the step file), 2 read from the profile's own marker file.
  std::int32_t MarkerIncrementMode = 0;
  // True while a run's steps run; step routines then take the line name of
  // pick and marker files from InputDataFileName, the run's input.
  bool SequenceRunActive = false;
  std::string InputDataFileName;
  // The parameter file of the input that the fk part filters return to
  // (its data file is ProjectNameInputs.SavedInputDataFileName).
  std::string SavedInputHeaderFileName;
  // Sample intervals of the shaping wavelets as their files gave them
  // (Shaping holds the samples and lengths).
  float DesiredWaveletInterval = 0;
  float InputWaveletInterval = 0;
};

inline TSequenceExecutorGlobals SequenceExecutor;

// What the sequence window provides; unset hooks draw nothing.
struct TSequenceExecutorHooks {
  // Draws a profile as plot slot 1 (the input, into Image1) or 2 (a step's
  // result, into Image2); sets stop when the profile cannot be drawn.
  std::function<void(int slot, const std::string& dataFile, bool& stop)> PlotSequenceProfile;
};

inline TSequenceExecutorHooks SequenceExecutorHooks;

// Width of a line of the sequence report.
inline constexpr std::int32_t kSequenceReportLineWidth = 80;

inline constexpr const char* kMaxLabelReachedMessage = "max. processing label 99 reached";
inline constexpr const char* kInputEqualsOutputQuestion =
    "inputdatafile = outputdatafile - cancel sequence processing?";
// Followed by the step name, when neither dispatcher knows a step of a flow
// (a foreign or damaged flow file).
inline constexpr const char* kSequenceStepNotFoundMessage = "processing step not found: ";

// excluded := the step may not be part of a flow: "combine files f.CMP",
// "merge files", "attach 3D-files", "Yo-Yo section", "split file", and with
// inSequence also "replace", "duplicate", "insert profile", "mix profile",
// "suppress multiples" (exact comparison).
void IsStepExcludedFromSequence(const std::string& name, bool& excluded, bool inSequence);

// Runs the flow on DataFileNames[1], whose parameter file is
// FourthParameterFileName and whose header is in the header globals.
//   firstStep: in single-processing mode the first step run keeps the
//     output names and label current at the call; cleared after each step.
//   unused: not read.
//   stop: set by every refusal and failure (also by the dispatchers).
//   cancel: the sequence window passes CancelRequested; tested after each step.
//   makeNames: build the final output names first (MakeProcessedFileName).
//   fileIndex, fileCount: the line within a multi-line run (status line,
//     marker report).
//   reportFile: the open sequence report, written only with
//     writeMarkerReport (the marker lines of "markerinterpol").
//   lineWidth: width of a report line.
// Afterwards DataFileNames[1], FourthParameterFileName, the input's header
// and ProcessingLabel are as they were at the call.
void RunProcessingSequence(bool& firstStep, bool& unused, bool& stop, bool& cancel, bool makeNames,
                           std::int32_t fileIndex, std::int32_t fileCount, platform::TBinaryFile& reportFile,
                           bool writeMarkerReport, std::int32_t& lineWidth);
