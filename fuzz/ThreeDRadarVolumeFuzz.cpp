// The 3D-Radar volume import: a volume file and its navigation text (the
// side part of the input) imported as one channel profile per channel.
#include "FuzzEntry.h"

#include "ImportProject.h"
#include "ThreeDRadarBytes.h"

#include "exchange/ImportConversion.h"
#include "exchange/ThreeDRadarVolume.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <filesystem>

namespace fuzzing {

std::vector<std::string> FuzzSeeds() {
  const std::string nav =
      "SampleSpacingX=\"0.05\"\nTransverseOffset=\"-0.1\" RelativeScanTime=\"0.5\"\n"
      "TransverseOffset=\"0.1\" RelativeScanTime=\"0\"\nLat=\"50.5\" Lon=\"8.2\" Velocity=\"2\"\n";
  return {JoinSide(FromBytes(importtest::VolumeBytes({60, 3, 2, 2, 32, ""})), nav),
          JoinSide(FromBytes(importtest::VolumeBytes({120, 4, 1, 3, 2, "DeltaZ=\"1E-10\"\n"})), ""),
          FromBytes(importtest::VolumeBytes({68, 2, 3, 1, 32, ""}))};
}

namespace {

// Every channel becomes a profile committed to disk, so the channel count
// sets the run time rather than the paths taken: a few channels reach every
// path of the import, many only make one input slow.
constexpr std::uint32_t kMostFuzzedChannels = 16;

bool TooManyChannels(const std::string& volume) {
  if (volume.size() < 16) return false;
  std::uint32_t channels = 0;
  for (std::size_t i = 12; i < 16; ++i)
    channels = (channels << 8) | static_cast<unsigned char>(volume[i]);
  return channels > kMostFuzzedChannels;
}

} // namespace

void FuzzOne(const std::string& bytes) {
  const auto [volume, navigation] = SplitSide(bytes);
  if (TooManyChannels(volume)) return;
  importtest::ResetImportProject(Project());
  std::filesystem::create_directories(Project() / "ASCII");
  WriteFile(Project() / "ORIGINAL" / "SCAN0001.vol", volume);
  WriteFile(Project() / "ORIGINAL" / "SCAN000.nav", navigation);
  StartupState.ConversionSequence = kSequenceMultichannel;
  ImportSettings.MultiFileList = {"SCAN0001.vol"};
  ImportSettings.MultiFileCount = 1;
  bool failed = false;
  Import3DRadarScanFiles(failed);
}

} // namespace fuzzing
