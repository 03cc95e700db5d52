// What every whole-profile routine of the 2D processing library shares: the
// refusal to write over its input, opening the input and the output, the
// progress and cancel tick of the trace loop, the record of the step as it
// was applied and the output parameter file. A routine that turns each input
// trace into one output trace runs the whole frame through
// RunTraceByTraceStep and supplies only its per-trace computation.
#pragma once
#include "datafile/TraceRecord.h"
#include "model/ProcessingStatus.h"
#include "platform/BinaryFile.h"
#include "processing/RoutineTable.h"

#include <cstdint>
#include <functional>
#include <string>

struct TTraceImage;

// The open files of one run. The output is written under a scratch name
// beside OutputDataFileName and takes that name when it is closed, so that
// an earlier profile of that name stays whole until the new one is done.
struct TTwoDStepFiles {
  platform::TBinaryFile Input;
  platform::TBinaryFile Output;
  std::string OutputScratchName;
  std::int32_t InputRecordLength = 0;
  std::int32_t OutputRecordLength = 0;
  // Samples of an input trace (SavedSamples).
  std::int32_t InputSamples = 0;
  // Output traces written so far.
  std::int32_t Written = 0;
};

// True (after the error box, with stop set) when the output would be written
// over the input data file DataFileNames[1]; both names are compared as the
// files they reach, so two spellings of one file are refused too.
bool RefuseOutputOverInput(bool& stop, const char* message = nullptr);

// ProjectDriveNumber from the first letter of OutputDataFileName.
void SetOutputDriveNumber();

// Clears stop, opens DataFileNames[1] for reading with the record length of
// the saved input format and sample count, and creates the output with the
// record length of the current header globals. False (with the message
// "error during assigning inputfile " + name, and stop set) when either
// cannot be opened; nothing is left open or created then.
bool OpenStepFiles(TTwoDStepFiles& files, bool& stop);

// Reads input trace `trace` (from 1) into TraceSamples and TraceHeader at
// its position; false when the record is missing or incomplete.
bool ReadStepInputTrace(TTwoDStepFiles& files, std::int32_t trace);

// Writes one output trace with the current TraceHeader; stop reports a
// write failure (a good write leaves it as it was: a Cancel stays).
void WriteStepOutputTrace(TTwoDStepFiles& files, const float* samples, bool& stop);

// The progress tick after a trace is written: pending window messages run
// at least every kPollInterval (a Cancel read there sets stop); at every
// interval-th trace, or when stop is set, the last memo line becomes the counter line, the input trace
// (TraceSamples) and output trace are drawn into the two images (either may
// be missing), the progress bar steps and pending window messages run; when
// stop is set afterwards TraceCount := written and the caller ends its loop.
void ReportTraceProgress(std::int32_t written, bool& stop, TStatusMemo& memo, TTraceImage* inputImage,
                         TTraceImage* outputImage, std::int32_t inputSamples, std::int32_t outputSamples,
                         const float* outputTrace, std::int32_t interval = 50);

// AppliedProcessingStep := the step as applied (options 5..8, dialog code
// and shown flags from the current step, option 9 0), appended to the
// profile's ProcessingFlow.
void RecordAppliedStep(const std::string& stepName, std::int32_t option1, std::int32_t option2,
                       std::int32_t option3, std::int32_t option4, float filterValue1, float filterValue2,
                       float filterValue3, float filterValue4);
void RecordAppliedStep(const TTwoDStepArgs& args);

// Writes the header globals with their history to OutputParameterFileName.
bool WriteStepParameterFile();

// Closes both files (TraceCount := the traces written) and puts the output
// in place together with its parameter file (the header globals with their
// history): both or, with the message, neither.
bool CommitStepOutput(TTwoDStepFiles& files);

// Every field of source into destination except the 24 spare bytes, which
// keep what they held.
void CopyTraceHeaderFields(TTraceHeaderRecord& destination, const TTraceHeaderRecord& source);

// The whole frame for a routine that makes one output trace of each input
// trace: refusal, opening, the loop over TraceCount input traces with
// computeTrace(trace, input, output) filling output[1..SamplesPerTrace]
// from input[1..InputSamples] (output is args.WorkTrace, or a buffer of the
// frame), the progress tick, closing, the applied step and the parameter
// file. A routine that changes the header of its output sets the globals
// before the call. Returns false when the step was refused or could not open
// its files (nothing written then).
using TTraceComputation = std::function<void(std::int32_t trace, const float* input, float* output)>;
bool RunTraceByTraceStep(TTwoDStepArgs& args, const TTraceComputation& computeTrace);
