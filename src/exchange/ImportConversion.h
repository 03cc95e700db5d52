// The import conversion engine: turns the chosen instrument files into raw
// profiles <project>/ROHDATA/<name>.DAT with <name>.PAR, writes the import
// report IMPORT.REP and shows the last profile. The import dialog fills
// `ImportSettings` (and `ConversionRun.Dialog`, the header globals and
// `Settings.ImportDirectory`) and calls `ConvertInputFiles`.
//
// Each input format is a reader registered under its format code: the
// engine opens the instrument file, lets the reader's header phase fill the
// header globals and `ConversionRun`, then asks the reader for one trace at a
// time (samples in `TraceIo.TraceSamples[1..]`, header in `TraceHeader()`),
// and lays the traces out over output profiles by the conversion sequence
// (`StartupState.ConversionSequence`).
#pragma once
#include "exchange/ImportReaderState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

inline constexpr std::int32_t kImportMaxTraces = 1048576;
inline constexpr int kImportReportLineLength = 160;
inline constexpr int kMaxImportFiles = 5000;
inline constexpr int kMaxImportFileNameLength = 80;
// Free binary formats keep room for their own trace header in a record.
inline constexpr std::int32_t kFreeBinaryMaxSamples = 64990;
inline constexpr std::int32_t kImportMaxSamples = 65000;

// The conversion sequences (the dialog's item order).
inline constexpr const char* kSequenceNo = "no";
inline constexpr const char* kSequenceCombine = "combine lines/shots";
inline constexpr const char* kSequenceParallel = "parallel lines";
inline constexpr const char* kSequenceInline = "inline lines";
inline constexpr const char* kSequenceSeveral = "several lines";
inline constexpr const char* kSequenceGeometryFile = "geometry file";
inline constexpr const char* kSequenceGeometryFileList = "geometry filelist";
inline constexpr const char* kSequence3DEquidistant = "3D-file equidistant";
inline constexpr const char* kSequenceMultichannel = "multichannel";
inline constexpr const char* kSequenceMultiComponents = "multi components";

// What the import dialog hands to the engine besides the header globals.
// `StartupState.ConversionSequence` and `StartupState.ImportCaller` hold the
// sequence and the caller; `Settings.ImportDirectory` the input folder.
struct TImportSettings {
  // Chosen input names relative to the import directory (entries 1..n at
  // [0..n-1]); MultiFileCount of them are converted.
  std::vector<std::string> MultiFileList;
  std::int32_t MultiFileCount = 0;

  std::int32_t MaxTracesPerFile = kImportMaxTraces; // "max.traces/file"
  std::int32_t TracesPer2DLine = 1;                 // "tracenr./2D-line"
  float TraceIncrementPer2DLine = 0;                // "trace incr." of a 3D file / channel distance

  // Option flags of the dialog.
  bool ReadStartTime = false;
  bool ReadTraceIncrement = false;
  bool SwapDataBytes = false;
  bool SwapHeaderBytes = false;
  bool ControlFormat = false;
  bool FormatOptionA = false;
  bool FormatOptionB = false;
  bool CheckExistingFiles = true;

  // Geometry file, geometry file list or multi-component file of the run.
  std::string ImportGeometryFileName;
  // Display slot of the 2D window that shows the result (1 or 2).
  std::int32_t ImportedFileSlot = 1;
  // Set by a direct import (1, 5, 8, 10, 14, 19, 20, 21, 48), else 0.
  std::int32_t DirectImportFormatCode = 0;

  // Check boxes and edits of the dialog that the engine reads directly.
  bool Meandering = false;
  bool CheckTraceLength = false;
  bool MoveReceivers = false;
  bool MoveShots = false;
  bool CheckDataForNANValues = false;
  bool CorrectForOffset = false;
  bool FixEndCoordinate = false;    // "fix endcoord."
  bool ApplyProcessingFlow = false; // "apply processing flow"
  std::string UpdateTraceHeaders;   // chosen trace-header update source ("" none)
  std::string TimeResamplingEdit = "1";
  // A copy of the global setting "read exist.par-files"; the engine reads
  // Settings.ReadExistingParFiles itself.
  bool KeepExistingParFiles = false;
};

inline TImportSettings ImportSettings;

// How one format reads: what the engine opens, and the two phases.
enum class TImportTraceResult {
  Read,      // a whole trace is in the buffers
  End,       // no further trace: the file ends here
  Truncated, // the last trace was cut short by the end of the file (not written)
  Failed,    // the reader showed its message: the run stops with ImportFailed
};

struct TImportFormatReader {
  // The engine opens ImportDirectory/<name> as ConversionRun.InputFile
  // (record size 1) before the header phase; readers with separate header
  // and data files open them themselves and leave the data file there.
  bool EngineOpensInput = true;
  // Header phase, once per input file: fills the header globals and
  // ConversionRun (SampleCount, ChannelCount, ...) and leaves the input at
  // its first trace. failed: the message is shown, nothing is written.
  std::function<void(const std::string& inputFileName, bool& failed)> ReadHeader;
  // One trace (ConversionRun.TraceIndex / TraceCounter already advanced).
  std::function<TImportTraceResult()> ReadTrace;
  // True when no trace is left; unset: the end of ConversionRun.InputFile.
  std::function<bool()> AtEnd;
  // Optional, for the trace loop on worker threads: ReadTrace with the
  // samples left undecoded in raw, and their decoding into out[1..raw.Count],
  // which touches nothing shared and runs on any thread.
  std::function<TImportTraceResult(TRawTraceSamples& raw)> ReadTraceRaw;
  std::function<void(const TRawTraceSamples& raw, float* out)> DecodeRawSamples;
  // Optional: true when the samples of the file being read (its first trace
  // read) decode about as fast as they are copied. The trace loop then stays
  // on the run's thread: handing such traces to workers and their records
  // back costs more than their decoding.
  std::function<bool()> DecodesAtCopySpeed;
};

struct TImportReaderTable {
  std::map<std::int32_t, TImportFormatReader> Readers;
  bool BuiltInsRegistered = false;
};

inline TImportReaderTable ImportReaderTable;

// The reader table. On first use it is filled with the engine's own readers
// (RADAN, PULSEEKKO, SEG-Y, the free binary formats) and those of the ASCII
// and special formats; a reader registered later replaces the one of its code.
void RegisterImportFormatReader(std::int32_t formatCode, TImportFormatReader reader);
const TImportFormatReader* FindImportFormatReader(std::int32_t formatCode);
void RegisterBuiltInImportReaders();

// What the engine needs of the windows; the import dialog connects them.
// Unset hooks do nothing (tests, batch runs).
struct TImportEngineHooks {
  // Loads and shows the data file of DataFileNames[slot] in the 2D window.
  std::function<void(int slot)> ShowImportedProfile;
  // The channel chooser of multichannel RADAN files: the 0-based channel to
  // show; unset: channel 0. Any other value (the chooser closed without a
  // choice) stops the import at that file.
  std::function<int(int channelCount)> ChooseRadanChannel;
  // The trace-header update from GPS and geometry files after a profile's
  // parameter file is written (data file in ImportDataFileName).
  std::function<void(bool& failed)> UpdateTraceHeadersFromGps;
  // Side files: the RADAN marker file <name>.DZX (with "use DZX markers")
  // and the SEG-Y settings file <name>.CSV (with "read fileheader" and "read
  // traceincr."); unset, the side-file readers of the special formats run.
  std::function<void(const std::string& inputFileName)> ReadDzxMarkers;
  std::function<void(const std::string& inputFileName)> ReadCsvSidecarSettings;
  // The array-geometry view, shown after a conversion with "correct for
  // offset" so the user can check the offsets the correction applied.
  std::function<void()> ShowArrayGeometry;
};

inline TImportEngineHooks ImportEngineHooks;

// Converts the chosen files. WriteOutput false only reads (headers, traces,
// trace count) and writes nothing. MaxTraces: traces per channel of one
// input file (callers pass kImportMaxTraces). ImportFailed is cleared first
// and set on the refusals and failures; the last written data file is left
// in ProjectTree.ImportDataFileName.
void ConvertInputFiles(bool WriteOutput, std::int32_t MaxTraces, bool& ImportFailed, std::int32_t FormatCode);

// Geometry files of the sequences "geometry file" and "geometry filelist"
// (one entry per line: name, profile letter, constant letter, profile start
// and end, constant start and end, optional output name and comment).
struct TGeometryLine {
  std::string FileName;
  std::string ProfileLetter;
  std::string ConstantLetter;
  double ProfileStart = 0, ProfileEnd = 0, ConstantStart = 0, ConstantEnd = 0;
  std::string OutputName;
  std::string Comment;
};
// failed is false only when tokens 1 to 7 were read.
void ParseGeometryLine(const std::string& line, TGeometryLine& entry, bool& failed);
// The name of a list line ("" for an unusable line) with its values.
std::string ParseGeometryListLine(const std::string& line, TGeometryLine& entry);
// Before a "geometry filelist" conversion: every chosen file must be listed.
void CheckGeometryFileList(bool& failed, const std::string& listFileName);
// Before a "geometry file" conversion: the file must open and parse.
void CheckGeometryFile(bool& failed, const std::string& geometryFileName);

// A line of a multi-component file: name, azimuth, tilt, count (1..128),
// the component angles.
struct TMultiComponentLine {
  std::string FileName;
  double Azimuth = 0;
  double Tilt = 0;
  std::vector<double> Angles;
};
void ParseMultiComponentLine(const std::string& line, TMultiComponentLine& entry, bool& failed);
