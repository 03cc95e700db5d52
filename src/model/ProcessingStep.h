// One processing step as a profile's history and the flow files store it,
// and the flow of up to 40 steps. The records are byte images of the stored
// form (61 and 2440 bytes, little-endian, packed).
#pragma once
#include "base/ShortString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct __attribute__((packed)) TProcessingStepRecord {
  unsigned char Name[21];  // short string of at most 20 characters
  std::int16_t Options[9]; // options 1..9 at [0..8]
  std::int16_t DialogCode; // 0 one-dimensional dialog, 10 trace-interpolation dialog
  float FilterValues[4];   // values 1..4 at [0..3]
  std::uint8_t FilterValueShown[4];
};
#pragma pack(pop)
static_assert(sizeof(TProcessingStepRecord) == 61, "step record is 61 bytes");
static_assert(offsetof(TProcessingStepRecord, Options) == 21 &&
                  offsetof(TProcessingStepRecord, DialogCode) == 39 &&
                  offsetof(TProcessingStepRecord, FilterValues) == 41 &&
                  offsetof(TProcessingStepRecord, FilterValueShown) == 57,
              "step record fields sit at their stored offsets");

// Entries 1..40 are held at [0..39].
using TProcessingFlow = std::array<TProcessingStepRecord, 40>;
static_assert(sizeof(TProcessingFlow) == 2440, "flow is 2440 bytes");

inline std::string StepRecordName(const TProcessingStepRecord& r) { return LoadShortString(r.Name, 20); }
inline void SetStepRecordName(TProcessingStepRecord& r, const std::string& name) {
  StoreShortString(r.Name, 20, name);
}
// An entry is used when its name is not empty.
inline bool StepRecordUsed(const TProcessingStepRecord& r) { return r.Name[0] != 0; }
inline TProcessingStepRecord EmptyStepRecord() { return TProcessingStepRecord{}; }
inline TProcessingFlow EmptyProcessingFlow() { return TProcessingFlow{}; }
