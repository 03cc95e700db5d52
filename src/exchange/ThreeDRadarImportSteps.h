// The steps both 3D-Radar imports (".vol" scans and ".3dr" HDF5 files)
// share: the run start (buffers, meandering warning, report, progress), the
// progress lines, one output profile under a scratch name with the
// overwrite question, its commit together with its parameter file, the
// shift of each next channel's line and the display of the result.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <string>

// One output profile being written.
struct T3DRadarOutput {
  std::string DataFileName;
  std::string ScratchFileName;
  platform::TBinaryFile File;
  std::int32_t RecordLength = 0;
  std::int32_t TraceCount = 0;
  bool WriteFailed = false;
};

// Reads key="number" from a header or navigation line (first occurrence of
// the key followed by =" ; the number is the run of +-.0-9Ee behind it,
// commas taken as points). False: no such item, or it does not convert.
bool Read3DRadarKeyValue(const std::string& line, const std::string& key, double& value);

// Sequences that write one profile per channel.
bool ThreeDRadarPerChannelSequence();
bool ThreeDRadarParallelSequence();

// Steps 6 to 8 of a run: cleared buffers and gain points, the meandering
// warning, IMPORT.REP started, the progress bar set. False: the user
// cancelled the warning.
bool Begin3DRadarRun();
// "data-import", "file 1 of n files", the input and output names.
void Show3DRadarImportProgress(std::int32_t fileIndex);
// Adds lineIncrement to the start and end of the constant direction.
void AdvanceImportLineGeometry(float lineIncrement);
// The overwrite question and the scratch file of ImportDataFileName; the
// record length is TraceRecordLength(). False: refused or not creatable
// (message shown). The write buffer is sized for the traces the profile
// will hold, so a volume of many short channels does not allocate a large
// buffer per channel.
bool Open3DRadarOutput(T3DRadarOutput& out, std::int64_t traces);
// Writes the current TraceSamples/TraceHeader as the next trace.
void Write3DRadarTrace(T3DRadarOutput& out, std::int32_t samples);
// Closes the output and puts it in place with its parameter file (the
// header globals, TraceCount := out.TraceCount). False: message shown,
// the earlier files are kept.
bool Commit3DRadarOutput(T3DRadarOutput& out);
// Closes and removes a scratch output that is not to be kept.
void Discard3DRadarOutput(T3DRadarOutput& out);
// "plotting data" and the 2D window on the last profile.
void Show3DRadarResult();
// Every 10th trace: the counter line and pending messages; true when the
// user asked to cancel.
bool Report3DRadarProgress(std::int32_t traceCount);
