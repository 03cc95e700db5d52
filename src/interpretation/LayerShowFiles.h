// Layer shows on disk: a layer-show file `<name>.LAY` (a 155-byte header and
// one record per position along the profile, 2808 bytes, or 168 bytes in the
// older form), its layer code file `<name>.COD` (the names of the boundaries
// per layer number and the distance range each name covers, 50,000 bytes or
// the older 5,000) and the layer colour file `*.lco` (colour, thick and
// dash flags per layer number, 600 bytes or the older 500). All packed and
// little-endian; a record's size is chosen by the header's format flag and a
// code or colour file's form by its size alone.
#pragma once
#include "platform/BinaryFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kLayerShowLayers = 100;
inline constexpr int kLayerShowOldLayers = 10;
inline constexpr int kLayerCodeVariants = 10;
inline constexpr std::int64_t kLayerShowHeaderBytes = 155;
inline constexpr std::int64_t kLayerShowRecordBytes = 2808;
inline constexpr std::int64_t kLayerShowOldRecordBytes = 168;
inline constexpr std::int64_t kLayerCodeFileBytes = 50000;
inline constexpr std::int64_t kLayerCodeOldFileBytes = 5000;
inline constexpr std::int64_t kLayerColorFileBytes = 600;
inline constexpr std::int64_t kLayerColorOldFileBytes = 500;

#pragma pack(push, 1)
struct __attribute__((packed)) TLayerShowFileHeader {
  std::int16_t LayerCount;   // written as 100
  std::int16_t VelocityKind; // 0 mean, 1 layer (interval), 3 the picks' own (mean)
  std::int16_t FormatFlag;   // 1 = 2808-byte records, 0 = 168-byte records
  std::int16_t Reserved1;
  std::int16_t Reserved2;
  float Increment;
  float Start;
  float SRDistance;
  std::int32_t Reserved3[7];
  unsigned char DistanceDimension[21];
  unsigned char TimeDimension[21];
  unsigned char VelocityDimension[21];
  unsigned char Reserved4[21];
  unsigned char Reserved5[21];
};

struct __attribute__((packed)) TLayerShowItem {
  float Time; // two-way time of the boundary; 0 = no boundary here
  float Depth;
  float Velocity; // of the layer above the boundary
  float Amplitude;
  std::int32_t Reserved[3];
};

struct __attribute__((packed)) TLayerShowRecord {
  float Position; // relative to the header's start
  std::int32_t Spare;
  TLayerShowItem Items[kLayerShowLayers]; // item n - 1 is layer number n
};

struct __attribute__((packed)) TLayerShowItemOld {
  float Time, Depth, Velocity, Amplitude;
};

struct __attribute__((packed)) TLayerShowRecordOld {
  float Position;
  std::int32_t Spare;
  TLayerShowItemOld Items[kLayerShowOldLayers];
};

struct __attribute__((packed)) TLayerCodeEntry {
  unsigned char Text[41]; // short string: the name of the pick set
  std::uint8_t Used;
  float From; // smallest pick distance of this name; 1e10 when empty
  float To;   // largest; -1e10 when empty
};
#pragma pack(pop)

static_assert(sizeof(TLayerShowFileHeader) == kLayerShowHeaderBytes, "layer-show header is 155 bytes");
static_assert(offsetof(TLayerShowFileHeader, Increment) == 10 &&
                  offsetof(TLayerShowFileHeader, SRDistance) == 18 &&
                  offsetof(TLayerShowFileHeader, DistanceDimension) == 50 &&
                  offsetof(TLayerShowFileHeader, Reserved5) == 134,
              "layer-show header fields sit at their stored offsets");
static_assert(sizeof(TLayerShowItem) == 28 && sizeof(TLayerShowRecord) == kLayerShowRecordBytes,
              "layer-show record is 2808 bytes");
static_assert(sizeof(TLayerShowRecordOld) == kLayerShowOldRecordBytes, "old layer-show record is 168 bytes");
static_assert(sizeof(TLayerCodeEntry) == 50, "layer code entry is 50 bytes");

// The code table: 10 variants of 100 layer numbers, variant-major, as the
// code file stores it. Entry (v, n), both 1-based, is At(v, n).
struct TLayerCodeTableFile {
  std::array<TLayerCodeEntry, kLayerCodeVariants * kLayerShowLayers> Entries{};
  TLayerCodeEntry& At(int v, int n) {
    return Entries[static_cast<std::size_t>((v - 1) * kLayerShowLayers + n - 1)];
  }
  const TLayerCodeEntry& At(int v, int n) const {
    return Entries[static_cast<std::size_t>((v - 1) * kLayerShowLayers + n - 1)];
  }
};
static_assert(sizeof(TLayerCodeTableFile) == kLayerCodeFileBytes, "code table is 50,000 bytes");

struct TLayerCodeTableOld {
  std::array<TLayerCodeEntry, kLayerCodeVariants * kLayerShowOldLayers> Entries{};
  TLayerCodeEntry& At(int v, int n) {
    return Entries[static_cast<std::size_t>((v - 1) * kLayerShowOldLayers + n - 1)];
  }
};
static_assert(sizeof(TLayerCodeTableOld) == kLayerCodeOldFileBytes, "old code table is 5,000 bytes");

struct TLayerShowGlobals {
  // The header of the layer-show file read last.
  TLayerShowFileHeader LayerShowFileHeader{};
  // The code table of the layer show built or drawn last.
  TLayerCodeTableFile LayerNames{};
  // 0: the 2D window hosts the layer show, 1: the fixed-array viewer.
  std::int32_t ActiveLayerShowWindow = 0;
  // The I/O result of the last extent read (0 = none).
  int IOStatus = 0;
};
inline TLayerShowGlobals LayerShows;

// An entry that holds no name: text empty, unused, from 1e10, to -1e10.
TLayerCodeEntry EmptyLayerCodeEntry();
void ClearLayerCodeTable(TLayerCodeTableFile& table);

void ConvertLayerShowRecordOld(const TLayerShowRecordOld& old, TLayerShowRecord& record);
void ConvertLayerCodesOld(const TLayerCodeTableOld& old, TLayerCodeTableFile& table);
void ConvertLayerCodesToOld(const TLayerCodeTableFile& table, TLayerCodeTableOld& old);

// The text of the first variant of layer number n whose range holds the
// position; text stays as it was when none does.
void LayerCodeTextAt(int n, std::string& text, const TLayerCodeTableFile& table, float position);

// Zeroes old item index (1-based, only up to 10).
void ClearLayerShowPoint(TLayerShowRecordOld& record, int index);
// Zeroes the index-th (1-based) 16-byte block of buffer.
void ClearLayerShowEntry(unsigned char* buffer, int index);

// `<name>.LAY` -> `<name>.COD`: the last three characters replaced.
std::string LayerCodeFileName(const std::string& layerShowFile);

// A layer-show file opened for reading: its header, its record size and
// count, and the records one at a time in the current form.
class TLayerShowReader {
public:
  // False when the file cannot be opened or holds no whole header.
  bool Open(const std::string& name);
  const TLayerShowFileHeader& Header() const { return header_; }
  std::int64_t RecordBytes() const { return recordBytes_; }
  std::int64_t RecordCount() const { return count_; }
  // Record k (0-based), old records converted; false past the end.
  bool Read(std::int64_t k, TLayerShowRecord& record);
  // The number of records read so far (what the drawing is judged by).
  std::int64_t ReadsDone() const { return reads_; }

private:
  platform::TBinaryFile file_;
  TLayerShowFileHeader header_{};
  std::int64_t recordBytes_ = kLayerShowRecordBytes;
  std::int64_t count_ = 0;
  std::int64_t reads_ = 0;
};

// Reads a code file: 5,000 bytes in the old form (converted), any other size
// as 50,000 bytes (a shorter file leaves the rest empty). False when it
// cannot be opened; oldForm tells which form was read.
bool ReadLayerCodeFile(const std::string& name, TLayerCodeTableFile& table, bool* oldForm = nullptr);

// Positions, and over every item of every record (empty ones included) the
// depths: their minima and maxima; the maximum depth gets 10 % of the span
// on top. Zeros for an unreadable file (I/O result in LayerShows.IOStatus).
// Takes the file's distance unit as the profile's.
void GetLayerShowFileExtent(const std::string& name, float& minPosition, float& maxPosition, float& minValue,
                            float& maxValue);

// Mirrors a layer show at x into output (positions p -> x - p, records kept
// ascending) with its code file (ranges mirrored, the form kept).
void RewriteLayerShowFile(const std::string& input, const std::string& output, bool& error, float x);

// The colour file of the settings arrays (LayerCodeTable); false when it
// could not be written (the previous file, if any, is kept). No message.
bool SaveLayerColorFile(const std::string& name);
// Reads 600- or 500-byte colour files into the settings arrays; anything
// else is refused with "wrong fileformat" and changes nothing.
void ReadLayerColorFile(const std::string& name);
