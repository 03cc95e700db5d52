// Readers of the MALA/RAMAC family and of ImpulseRadar: a text header
// (".RAD", ".iprh", for RD6 grids also ".RHD") beside a data file of raw
// traces without trace headers (".RD3" 16-bit, ".RD7" 32-bit, ".iprb" 16 or
// 32 bits, ".RD6" 16-bit grid lines with a 4-byte value before each trace),
// and the marker side files ".MKR", ".MRK" and ".MKN". Import format codes
// 8 ("RAMAC", "MALA RD3", "MALA RD7"), 33 ("MALA RD6") and 48
// ("IMPULSERADAR"). Header values of the files are checked against the file
// sizes and the sample and channel limits before they are used.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kMalaRd6ChoiceMessage = "the rd6 file must be chosen";

// What a .RAD or .iprh header gives besides the header globals.
struct TMalaHeaderValues {
  std::int32_t Samples = 0;   // samples per trace of the file
  std::int32_t RawOffset = 0; // level subtracted from 16-bit samples
  std::int32_t ChannelCount = 1;
  std::int32_t SampleBits = 16; // .iprh "DATA VERSION"
  std::int32_t XOffsetCount = 0;
  std::array<float, 32> XOffsets{};
  std::array<float, 32> YOffsets{};
};

// The antenna entry of a header as MHz: "500 MHz", "500_shielded", "1,6"
// (values below 5 are GHz).
float MalaAntennaFrequency(const std::string& value, const std::string& wholeValue);

// The header readers over the lines of the file (already split). They set
// the header globals as the instrument files give them.
void ReadMalaRadLines(const std::vector<std::string>& lines, TMalaHeaderValues& values, bool readCoordinates,
                      bool readTraceIncrement);
void ReadImpulseRadarLines(const std::vector<std::string>& lines, TMalaHeaderValues& values,
                           bool readCoordinates, bool readTraceIncrement);
// Lines 2..8 of an RD6 grid file (1-based): integers 2, 7, 8, reals 3..6.
struct TMalaGridValues {
  std::int32_t Line2 = 0;
  double Line3 = 0, Line4 = 0, TraceIncrement = 0, LineIncrement = 0;
  std::int32_t TracesDirection2 = 0, TracesDirection1 = 0;
};
void ReadMalaRhdLines(const std::vector<std::string>& lines, TMalaGridValues& grid);

// Marker side files: trace numbers into the marker list 0 of
// ConversionRun.TraceWorkBuffer (compacted), named markers into
// MalaNamedMarkers; sets Header.MarkerFlag. base: path without extension.
void ReadMalaMarkerFiles(const std::string& base, bool impulseRadar);

struct TMalaNamedMarker {
  std::int32_t Trace = 0;
  std::string Name;
};
struct TMalaReaderState {
  std::vector<TMalaNamedMarker> NamedMarkers;
  std::size_t NextNamedMarker = 0;
  std::int32_t RawOffset = 0;
  std::int32_t TracesPer2DLine = 1;
  // Bytes of one trace in the file (all samples, RD6 with its 4-byte value).
  std::int64_t TraceBytes = 0;
};
inline TMalaReaderState MalaReader;

// The 3D scan tool, while it is open, follows an RD6 import: every trace
// that starts a grid line (and the first) gives the line's direction (1 for
// y), the traces per line and the line number so far, and the first trace
// the scan increment. Unset while the tool is closed.
struct TMalaScanToolHooks {
  std::function<void(int direction, std::int32_t tracesPerLine, std::int32_t lineNumber, bool firstTrace,
                     float lineIncrement)>
      GridLine;
};
inline TMalaScanToolHooks MalaScanToolHooks;

// The header phase of codes 8, 33 and 48 for a chosen file (path in the
// import directory): pairs the files, reads markers and header, opens the
// data file as ConversionRun.InputFile. failed with the message shown.
void ReadMalaHeaders(std::int32_t formatCode, const std::string& chosenFile, bool& failed);
// One trace of the open data file into TraceIo.TraceSamples[1..]; false at
// the end of the file or for a trace cut short (nothing of it is kept).
bool ReadMalaTrace(std::int32_t formatCode);

// Registers codes 8, 33 and 48 in the engine's reader table.
void RegisterMalaImportReaders();
