// Reader of IDS radar files (".dt", import format "IDS", code 19): a tagged
// header area with acquisition and antenna-array blocks, a data header with
// the trace and sample counts and a 160-character description, and the
// traces, each after a 4-byte tag word that carries its marker. Counts and
// positions of the file are checked against its size; a file without a data
// header is refused. With "read coordinates" the channel's in-line and
// cross-line antenna offsets go into the offset table (OffsetTable columns 3
// and 2, as CorrectOffset.txt holds them).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kIdsNoDataHeaderMessage = "no data header found within IDS-file ";

// Antenna position of the array blocks: a (across), b (along), c, d.
struct TIdsAntenna {
  double A = 0, B = 0, C = 0, D = 0;
};

struct TIdsReaderState {
  bool ReverseDirection = false; // IdsReverseDirection
  double DirectionFactor = -1;
  double LineStartX = 0; // FX00
  std::int32_t TransmitterIndex = 0, ReceiverIndex = 0;
  double AlongPosition = 0, AcrossPosition = 0;
  std::array<TIdsAntenna, 9> Transmitters{}; // 1..8
  std::array<TIdsAntenna, 9> Receivers{};
  std::int32_t TraceCount = 0; // n of the data header
  // Marker file mark????.txt: trace numbers in file order.
  std::vector<std::int32_t> MarkerTraces;
  std::size_t NextMarker = 0;
  // "gps" markers of channel 1, set again on the same traces of the other
  // channels of a multichannel run.
  std::vector<std::int32_t> GpsMarkerTraces;
  std::size_t GpsMarkerIndex = 0;
  // The last trace tag was followed by fewer samples than a trace holds.
  bool LastTraceCut = false;
};
inline TIdsReaderState IdsReader;

// The data header's description: the blank- or tab-separated token from
// the 1-based position on ("" at the end); position is left after it.
std::string NextIdsToken(const std::string& text, std::size_t& position);
// Looks for a tag ("FI00") from the current position of the input file in
// 4-byte groups (bytes 0..9 read as digits, "0" also matching a blank).
// False when it is not found before the end of the file or byte 999999.
bool FindIdsTag(const std::string& tag);

// The name of the marker file of a data file: "<dir>/<base with the four
// characters before its last four replaced by mark>.txt".
std::string IdsMarkerFileName(const std::string& dataFileName);

// The header phase on ConversionRun.InputFile (opened by the engine).
// failed (message shown) when no data header or no sample count is found.
void ReadIdsHeader(const std::string& inputFileName, bool& failed);
// The next trace; false at the end of the file or for a trace cut short.
bool ReadIdsTrace();

void RegisterIdsImportReader();
