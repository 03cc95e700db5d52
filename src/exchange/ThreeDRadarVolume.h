// The import of 3D-Radar array recordings: a volume file (".vol": a
// big-endian integer header, a text header, then little-endian float traces
// channel after channel) with its navigation text (".nav": the array's
// channel offsets and one position per scan). The result is one profile of
// all channels or, for "parallel lines" and "multichannel", one profile per
// channel, the channel offsets in ASCII/CorrectOffset.txt and the positions
// in the trace headers.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kMax3DRadarNavigationChannels = 1024;

struct T3DRadarVolumeHeader {
  std::int32_t HeaderLength = 0;
  std::int32_t Samples = 0;
  std::int32_t Channels = 0;
  std::int32_t Scans = 0;
  std::int32_t LayoutCode = 0;
  // "DeltaZ" of the text header in seconds, when there is one.
  bool HasDeltaZ = false;
  double DeltaZ = 0;
  std::int32_t ValuesPerSample() const { return LayoutCode == 32 ? 1 : 2; }
};

// What the first pass over the navigation text finds.
struct T3DRadarNavigation {
  std::vector<double> TransverseOffset; // [i-1] is channel entry i
  std::vector<double> RelativeScanTime;
  double MeanVelocity = 0;
  bool HasSampleSpacing = false;
  double SampleSpacing = 0;
};

// The navigation file paired with a volume file: its path with the last
// five characters replaced by ".nav" (SCAN001.vol -> SCAN00.nav).
std::string NavigationFileNameOf(const std::string& volumeFileName);

// Reads the header and leaves the file at the first sample. False: the
// header is impossible for this file (message text in error).
bool Read3DRadarVolumeHeader(platform::TBinaryFile& file, T3DRadarVolumeHeader& header, std::string& error);

// Splits a text into its lines ending in a line feed.
std::vector<std::string> SplitNavigationLines(const std::string& text);
// The first pass (at most 1024 channel entries).
T3DRadarNavigation Scan3DRadarNavigation(const std::vector<std::string>& lines);
// The lines of CorrectOffset.txt: "i <-time*velocity> <transverse offset>",
// the reals in the runtime's default text of width 23.
std::vector<std::string> CorrectOffsetLines(const T3DRadarNavigation& navigation);

// The navigation positions of one channel's scans: the next line with
// "Lat" from the cursor on (SampleSpacingX lines on the way set the trace
// increment). False: no position line is left.
bool NextNavigationPosition(const std::vector<std::string>& lines, std::size_t& cursor, double& lat,
                            double& lon);

// The import of the first chosen file. failed: nothing or only part was
// done because of an error or a refusal (messages shown).
void Import3DRadarScanFiles(bool& failed);

// What the import asks of the windows.
struct T3DRadarImportHooks {
  // The array-geometry view (after an import with "correct for offset").
  std::function<void()> ShowArrayGeometry;
};

inline T3DRadarImportHooks ThreeDRadarImportHooks;

// Connects the 3D-Radar importers to the import run.
void ConnectThreeDRadarImport();
