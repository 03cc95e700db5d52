// Readers of the import's special inputs: the sweep files of a network
// analyser ("HP-network", code 40, a spectrum per sweep turned into a
// trace), the marker and coordinate side file <name>.DZX of GSSI files and
// the settings side file <name>.CSV of SEG-Y files.
#pragma once
#include <cstdint>
#include <string>

inline constexpr std::int32_t kHpNetworkDataOffset = 2048;

struct TSpecialImportGlobals {
  // Sweep of the "HP-network" file: start and stop frequency, point count
  // and frequency step of its header.
  double StartFrequency = 0;
  double StopFrequency = 0;
  std::int32_t PointCount = 0;
  double FrequencyStep = 0;
  // The .CSV side file gave the trace increment.
  bool SideFileTraceIncrement = false;
};

inline TSpecialImportGlobals SpecialImport;

// The header of an "HP-network" file on ConversionRun.InputFile: the start
// and stop frequency (8-byte texts at bytes 1344 and 1408) and the point
// count (4-byte text at 1600); sets TimeIncrement, SamplesPerTrace (the
// power of two of the whole spectrum) and TimeRange and leaves the file at
// the first data block. failed (message shown) for fewer than 2 points, a
// stop frequency <= 0 or <= the start frequency, or more than 65000 samples.
void ReadHpNetworkHeader(bool& failed);
// One sweep into TraceIo.TraceSamples[1..SamplesPerTrace] through the
// inverse real FFT, scaled by InputScaling / sqrt(N); false at the end of
// the file or for a block cut short.
bool ReadHpNetworkTrace();

// Markers (and with "read coordinates" the start and end coordinates) of
// <name>.DZX beside a RADAN file: ConversionRun.DzxMarkerScans/Count and
// the marker lists 1 (traces) and 2 (codes 1 distance, 101 comment) of
// ConversionRun.TraceWorkBuffer. No side file: no markers, no message.
void ReadDzxMarkers(const std::string& inputFileName);
// "RepetitionRate[scans/cm]" and "AntennaSpacing[cm]" of <name>.CSV beside
// a SEG-Y file: TraceIncrement and SRDistance in the profile's distance unit.
void ReadCsvSidecarSettings(const std::string& inputFileName);
// ReadTagNumbers: up to three numbers following tag in line, each run of
// "-", ".", 0-9 ended by one character, stopping at "<". False when the tag
// is missing or the first number does not convert.
bool ReadTagNumbers(const std::string& line, const std::string& tag, double& a, double& b, double& c);

// Closes the inputs of the conversion (the binary input and the text
// input of the text formats) before an error exit, clearing I/O results.
void CloseImportFilesOnError();

// Registers the "HP-network" reader and connects the two side-file readers
// to the engine's hooks where nothing else is connected.
void RegisterSpecialImportReaders();
