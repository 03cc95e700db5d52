// RADAN recordings on tape: one tape file per profile, each a run of
// 1024-byte blocks holding the channel headers (the RADAN channel-header
// layout, one block each) and then the scans of all channels interleaved.
// The reader reads the file at which the tape stands, block by block, fills
// the header globals, decodes the scans (markers, sample conversion, trace
// header), hands picture columns and listing lines to the window and, when
// saving, writes every channel as a raw-data profile of the project.
//
// A saved file is written under scratch names and put in place channel by
// channel as a whole pair only when the tape file was read to its end; a
// header found damaged, a layout the reader cannot decode, or a refused
// overwrite leaves the project as it was.
#pragma once
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/TapeTransport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kTapeBlockBytes = 1024;
inline constexpr int kTapeMaxChannels = 8;
inline constexpr const char* kTapeHeaderDamagedMessage = "No Radan Header or Radan Header damaged";

// One entry of the tape's directory table: byte 0 file number, 1..8 name,
// 11..14 packed creation date and time, 15 file position.
using TTapeDirectoryEntry = std::array<unsigned char, 16>;
struct TTapeDirectory {
  std::array<TTapeDirectoryEntry, 256> Entries{};
};
inline TTapeDirectory TapeDirectory;

// What the reader shows through the window.
struct TRadanTapeHooks {
  // The memo cleared and these lines written.
  std::function<void(const std::vector<std::string>& lines)> ShowLines;
  // The memo's last line replaced (the trace counter).
  std::function<void(const std::string& line)> Progress;
  // A new picture for groups of totalSamples samples.
  std::function<void(int totalSamples)> PrepareDisplay;
  // Picture column (from 1) of one scan group.
  std::function<void(int column, const std::vector<float>& samples)> DrawColumn;
  std::function<void()> ProcessMessages;
};

struct TRadanTapeOptions {
  // "single header": one header for all channels.
  bool SingleHeader = false;
  // The pause of the tape while a file is read.
  int FastScsiWait = 5;
};

class TRadanTapeReader {
public:
  TRadanTapeReader(platform::TTapeTransport& tape, TRadanTapeHooks hooks, TRadanTapeOptions options);

  // The first block of the tape file at filePosition as channel header 1;
  // fills the directory entry of filePosition. True when a block was read.
  bool ReadTapeHeader(int filePosition);
  // The whole tape file: headers, listing, picture and, with save, the
  // channel profiles. headerRead: a block was read; failed: a header failed
  // its checks, the layout is not decodable or the output was refused.
  void ReadTapeFile(int filePosition, bool save, bool& headerRead, bool& failed);

  // The listing of the last header read.
  std::vector<std::string> HeaderListing(int filePosition) const;
  std::string StatusText() const { return status_; }
  int ChannelCount() const { return channels_; }
  int ScanCount() const { return scans_; }
  std::string TapeFileName() const { return fileName_; }
  // The profiles the last save put in place.
  const std::vector<std::string>& SavedFiles() const { return saved_; }

private:
  bool ParseTapeHeader(const unsigned char* block, int headerNumber, bool takeName, bool fillDirectory,
                       int filePosition);
  bool CreateChannelFiles();
  void DecodeTapeScan(const unsigned char* block, bool save, bool& writeFailed);
  bool FinishChannelFiles();
  void DiscardChannelFiles();
  void DrawMarker(std::vector<std::uint32_t>& raw, int sign, bool words) const;
  int ReadBlockOf(unsigned char* block);

  platform::TTapeTransport& tape_;
  TRadanTapeHooks hooks_;
  TRadanTapeOptions options_;
  std::string status_, fileName_;
  int channels_ = 1, bits_ = 16, scanBytes_ = 0, dataOffset_ = 0, blockSize_ = kTapeBlockBytes;
  int blockPosition_ = 0, scans_ = 0;
  std::array<int, kTapeMaxChannels + 1> channelSamples_{};
  bool markerPending_ = false, markerUp_ = true, incrementMissing_ = false;
  // What each channel's own header said; its profile is saved with these
  // values, not with those of whichever header was read last.
  struct TChannelHeader {
    float TraceIncrement = 1, DistancePerTick = 0, TimeRange = 0, TimeIncrement = 0, PlotScale = 1;
    double StartTime = 0;
    bool IncrementMissing = false;
    decltype(THeaderGlobals::HeaderCommentLines) HeaderCommentLines{};
  };
  std::array<TChannelHeader, kTapeMaxChannels + 1> channelHeaders_{};
  void KeepChannelHeader(int headerNumber);
  void RestoreChannelHeader(int channel);
  std::int16_t groupMarker_ = 0;
  std::vector<float> group_;
  // Channel c (1..) writes to scratch_[c-1], destined for targets_[c-1].
  std::vector<std::string> scratch_, targets_;
  std::vector<std::unique_ptr<platform::TBinaryFile>> files_;
  std::vector<std::string> saved_;
  int recordLength_ = 0;
};

// The file numbers of the "save files" list: "3-5,7" -> 3, 4, 5, 7; "5-3"
// -> none; "4;5" -> 5 (a number followed by another character is dropped).
std::vector<int> ParseTapeFileList(const std::string& text);
// A packed date and time (time word b0 b1, date word b2 b3):
// "YYYY-MM-DD HH:MM:SS".
std::string FormatTapeDate(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
// The listing line of an entry and its heading.
inline constexpr const char* kTapeDirectoryHeading = "file-nr.  file-pos.  file-name  date: ";
std::string TapeDirectoryLine(const TTapeDirectoryEntry& entry);
