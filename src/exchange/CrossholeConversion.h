// The first two stages of the crosshole depth-file generation: the
// instrument files of the list combined by the import engine into one raw
// profile whose traces carry their file's number in the list as ensemble
// number, then the optional dewow and band-pass flow run over it. The third
// stage, the split by channel, is CrossholeFiles.h.
#pragma once
#include "exchange/CrossholeFiles.h"

#include <cstdint>
#include <string>
#include <vector>

// The filters of "load original files", by their index from 1.
inline constexpr const char* kCrossholeOriginalsFilter =
    "original SEG2 data (*.SG2,*.DAT)|*.SG2;*.DAT|original SEGY-files(*.sgy;*.seg)|*.sgy;*.seg|"
    "original Ramac-files(*.rd3)|*.rd3|original Radan-files(*.dzt)|*.dzt|"
    "original PulseEkko-files(*.dt1)|*.dt1|original Utsi-files(*.hdr)|*.hdr|original IDS-files(*.dt)|*.dt";

inline constexpr std::int32_t kMaxCrossholeFiles = 5000;

// The import format of a filter index (1..7; others count as 1): its
// number and name become the import's format, its options are set on the
// import dialog's check boxes.
struct TCrossholeFormat {
  std::int32_t Code = 21;
  const char* Name = "SEG2";
};
TCrossholeFormat CrossholeFormatOf(std::int32_t filterIndex);
void SetCrossholeImportFormat(std::int32_t filterIndex);

struct TCrossholeConversion {
  // Names in the import directory, in list order, with their depths.
  std::vector<TCrossholeEntry> Files;
  std::int32_t FormatCode = 21;
  std::string OutputName;    // "filename:"
  std::string RawDataFolder; // where the combined profile goes
};

// Stage 1. True with the combined profile in ProjectTree.ImportDataFileName;
// false when the engine refused or failed (its message has been shown).
bool ConvertCrossholeOriginals(const TCrossholeConversion& c);

struct TCrossholeFilters {
  bool Dewow = false;
  float DewowWindow = 0; // "time window"
  bool Bandpass = false;
  float LowerCutoff = 0, UpperCutoff = 0;
};

// Stage 2 on the combined profile, which becomes the primary data file.
// Without a filter nothing is run. The profile is replaced only by the
// result of a flow whose every step succeeded; false when a step failed or
// the run was cancelled (the profile is then as the conversion left it).
bool FilterCrossholeProfile(const TCrossholeFilters& f, const std::string& combinedProfile);
