// Pick sets: a header that describes the set as a whole followed by its pick
// records, held in memory exactly as a binary pick file (*.PCK, *.TRV)
// stores them. The records are byte images of the stored form (145 and 84
// bytes, little-endian, packed). The number of picks of a set is kept in its
// own count variable beside it; picks are addressed from 1 (pick i is
// element i - 1 of the record block).
// One instance, `PickSets`; a test resets it with `PickSets = TPickSetGlobals{}`.
#pragma once
#include "base/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A reader stops increasing a set's count here.
inline constexpr std::int32_t kMaxPicksPerSet = 1048576;

#pragma pack(push, 1)
struct __attribute__((packed)) LineGraphHeaderRecord {
  unsigned char Code1[41];             // short string of at most 40 characters
  unsigned char DistanceDimension[21]; // short strings of at most 20 characters
  unsigned char TimeDimension[21];
  unsigned char CorrDataFileName[21];
  std::uint8_t HelpByte;
  std::int32_t NoOfPoints;
  std::int32_t LayerNumber;
  std::int32_t LineGraphCode;
  std::int32_t PickColor;
  std::int32_t VelocityCode;
  float LayerVelocity;
  float SRDistance;
  float DummySingle[3];
};

struct __attribute__((packed)) TPickRecord {
  double ShotX;
  double ShotY;
  double ShotZ;
  double RecX;
  double RecY;
  double RecZ;
  double Distance;
  double Time;
  float Amplitude;
  float Velocity;
  std::int32_t TraceNo;
  std::int32_t Code;
  std::int32_t ShotNo;
};
#pragma pack(pop)
static_assert(sizeof(LineGraphHeaderRecord) == 145, "pick-set header is 145 bytes");
static_assert(offsetof(LineGraphHeaderRecord, TimeDimension) == 62 &&
                  offsetof(LineGraphHeaderRecord, NoOfPoints) == 105 &&
                  offsetof(LineGraphHeaderRecord, LayerNumber) == 109 &&
                  offsetof(LineGraphHeaderRecord, PickColor) == 117 &&
                  offsetof(LineGraphHeaderRecord, LayerVelocity) == 125 &&
                  offsetof(LineGraphHeaderRecord, DummySingle) == 133,
              "pick-set header fields sit at their stored offsets");
static_assert(sizeof(TPickRecord) == 84, "pick record is 84 bytes");
static_assert(offsetof(TPickRecord, Distance) == 48 && offsetof(TPickRecord, Time) == 56 &&
                  offsetof(TPickRecord, Amplitude) == 64 && offsetof(TPickRecord, TraceNo) == 72 &&
                  offsetof(TPickRecord, Code) == 76 && offsetof(TPickRecord, ShotNo) == 80,
              "pick record fields sit at their stored offsets");

// A pick set in memory: the header and one contiguous block of records.
// The block holds (at least) the set's count of records.
struct TotalLineGraphRecord {
  LineGraphHeaderRecord LineGraphHeader{};
  std::vector<TPickRecord> LineGraphValues;
};

struct TPickSetGlobals {
  // The current picks of the primary line.
  TotalLineGraphRecord ActualPicks;
  std::int32_t ActualPickCount = 0;
  // The picks of the second line, shown beside the current ones; the
  // trace-editing steps also build a new set of current picks in it.
  TotalLineGraphRecord SecondaryPicks;
  std::int32_t SecondaryPickCount = 0;
  // A scratch set of the same layout: the smoothed pick times of the
  // trace-editing step "correct picked phase".
  TotalLineGraphRecord TemporaryPicks;
  std::int32_t TemporaryPickCount = 0;
  // The pick code given to new picks.
  std::int32_t PickCode = 1;
};

inline TPickSetGlobals PickSets;

// Pick i (1-based) of a set; the caller keeps i within the set's count.
inline TPickRecord& PickAt(TotalLineGraphRecord& set, std::int32_t i) {
  return set.LineGraphValues[static_cast<std::size_t>(i - 1)];
}
inline const TPickRecord& PickAt(const TotalLineGraphRecord& set, std::int32_t i) {
  return set.LineGraphValues[static_cast<std::size_t>(i - 1)];
}

// The number of picks of a set that its block really holds: the count,
// limited to 0..block size.
std::int32_t UsablePickCount(const TotalLineGraphRecord& set, std::int32_t count);

// Appends a copy of pick to the set (block and count grow by one); false,
// adding nothing, when the set already holds kMaxPicksPerSet picks.
bool AppendPick(TotalLineGraphRecord& set, std::int32_t& count, const TPickRecord& pick);

// Empties a set: count 0, block released; the header is kept.
void ClearPickSet(TotalLineGraphRecord& set, std::int32_t& count);

// The texts of the header.
inline std::string PickSetTimeDimension(const LineGraphHeaderRecord& h) {
  return LoadShortString(h.TimeDimension, 20);
}
inline std::string PickSetDistanceDimension(const LineGraphHeaderRecord& h) {
  return LoadShortString(h.DistanceDimension, 20);
}
