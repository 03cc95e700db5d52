// The layout of a conversion over output profiles: the run state of the
// engine (outputs per channel, counters, the dialog values saved for the
// run), the placement of each next file by the conversion sequence, the
// opening of single and channel outputs with the overwrite question, the
// header entries a sequence fills per trace, the finishing of channel
// profiles and the split of long files into continuation profiles.
#pragma once
#include "datafile/FileHeader.h"
#include "exchange/ImportConversion.h"
#include "platform/BinaryFile.h"
#include "platform/TextFile.h"

#include <array>
#include <cstdint>
#include <string>

struct TImportChannelOutput {
  // Final name of the data file and the scratch file it is written under
  // until the profile is complete.
  std::string DataFileName;
  std::string ScratchFileName;
  platform::TBinaryFile File;
  // The header of the channel's profile as opened (restored at its end).
  THeaderGlobals Header;
  double KeptStart = 0;
  double KeptEnd = 0;
};

struct TImportEngineState {
  bool WriteOutput = true;
  std::int32_t MaxTraces = kImportMaxTraces;
  std::int32_t FormatCode = 0;
  const TImportFormatReader* Reader = nullptr;
  std::string InputFileName;

  // Input file i (1-based) and the trace counters: traces since the output
  // was opened, of the current input since its last split, of the input in
  // total, and the traces written.
  std::int32_t FileIndex = 0;
  std::int32_t Traces = 0;
  std::int32_t FileTraces = 0;
  std::int32_t FileTracesTotal = 0;
  std::int32_t WrittenCount = 0;
  std::int32_t Channels = 1;
  // Channel outputs ([0] is the output of a one-channel file).
  std::array<TImportChannelOutput, kMaxImportChannels> Outputs;
  std::int32_t OpenOutputs = 0;
  std::int32_t RecordLength = 0;
  // The RADAN channel shown and reported.
  std::int32_t ChosenChannel = 0;
  // Some output became a complete profile.
  bool DataWritten = false;
  // The run stops (after a failure or refusal).
  bool Stop = false;
  // The last finished profile passed the plot check (it may be shown).
  bool LastProfileShowable = false;
  // Meandering is on for this run (off after the equal-coordinates warning).
  bool MeanderingActive = false;

  // Saved for the run and restored at its end.
  std::int32_t SavedLineNumber = 0;
  float SavedLineIncrement = 0;
  float SavedTraceIncrementPer2DLine = 0;
  std::int32_t DialogSamples = 0;
  // The (possibly swapped, shifted) coordinate ranges of the next line.
  double SavedProfileStart = 0, SavedProfileEnd = 0;
  double SavedConstantStart = 0, SavedConstantEnd = 0;
  // Sign of the channel-array offset of meandering multichannel lines.
  std::int32_t MeanderSign = 1;
  std::int32_t PreviousChannels = 1;
  std::int32_t ScanDirection = 0;
  // SEG-Y: distances of the first and the last trace read.
  double FirstDistance = 0;
  double LastDistance = 0;
  // The list of "geometry filelist" and its next line.
  platform::TTextReader GeometryList;
};

inline TImportEngineState ImportEngine;

bool OneProfilePerFile(const std::string& sequence);
// Meandering: every second line runs the other way (file i >= 2).
void AdjustForMeandering(std::int32_t fileIndex);
// Places the next line by the sequence (before its outputs are opened).
void ReadImportGeometryFile(const std::string& sequence, const std::string& geometryFileName,
                            const std::string& currentFileName, std::string& line, bool& failed,
                            float lineDistance);
// Opens the output of a one-channel file under ProjectTree.ImportDataFileName:
// progress lines, the overwrite question, the scratch file. False: the run stops.
bool OpenSingleOutput(bool& importFailed);
// Opens the outputs of the channels of a multichannel file.
bool OpenChannelOutputs(bool& importFailed);
// Sequence entries of the trace header before a trace is written.
void FillSequenceTraceHeader();
// The output a trace goes to.
TImportChannelOutput& OutputOfTrace(std::int32_t t);
// Closes and abandons every open output (nothing of them remains).
void AbandonOutputs();
// Finishes the open outputs as profiles (post-processing, header, report).
// False when a parameter file could not be written.
bool FinishOutputs(std::int32_t reportNumber);
// The split of a long file: finishes the current profiles and opens the
// continuation. False: the run stops.
bool SplitOutputs(bool& importFailed);
// The memo lines at the start of an output file.
void ShowImportProgress(std::int32_t fileIndex, const std::string& inputFileName);
