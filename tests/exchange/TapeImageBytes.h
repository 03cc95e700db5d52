// Tape images of RADAN recordings built byte by byte: channel-header blocks,
// data blocks of scans, and the image written through the image transport.
#pragma once
#include "exchange/RadanTapeReader.h"
#include "platform/TapeTransport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tapetest {

using Block = std::vector<unsigned char>;
// A tape file is its blocks; a tape is its files.
using TapeFile = std::vector<Block>;

struct TTapeHeader {
  int DataOffset = 1024, Samples = 256, Bits = 16, Channels = 1;
  float ScansPerMetre = 0, Range = 50;
  std::string Name = "PROFIL01";
  std::uint8_t Date[4] = {0x60, 0x95, 0xA5, 0x1E};
  std::string Text;
};

inline void PutWord(Block& b, int at, int v) {
  b[static_cast<std::size_t>(at)] = static_cast<unsigned char>(v);
  b[static_cast<std::size_t>(at + 1)] = static_cast<unsigned char>(v >> 8);
}
inline void PutFloat(Block& b, int at, float v) { std::memcpy(&b[static_cast<std::size_t>(at)], &v, 4); }

inline Block HeaderBlock(const TTapeHeader& h) {
  Block b(kTapeBlockBytes, 0);
  PutWord(b, 0, 0x00FF);
  PutWord(b, 2, h.DataOffset);
  PutWord(b, 4, h.Samples);
  PutWord(b, 6, h.Bits);
  PutFloat(b, 14, h.ScansPerMetre);
  PutFloat(b, 26, h.Range);
  std::memcpy(&b[32], h.Date, 4);
  if (!h.Text.empty()) {
    PutWord(b, 44, 128);
    PutWord(b, 46, static_cast<int>(h.Text.size()));
    std::memcpy(&b[128], h.Text.data(), h.Text.size());
  }
  PutWord(b, 52, h.Channels);
  std::memcpy(&b[114], h.Name.data(), std::min<std::size_t>(h.Name.size(), 12));
  return b;
}

// 16-bit scans of samples words each, value(scan, sample) unsigned.
template <class F> Block WordScans(int scans, int samples, F value, int firstScan = 1) {
  Block b(kTapeBlockBytes, 0);
  for (int s = 0; s < scans; ++s)
    for (int i = 0; i < samples; ++i)
      PutWord(b, (s * samples + i) * 2, value(firstScan + s, i + 1));
  return b;
}

inline void WriteTapeImage(const std::string& path, const std::vector<TapeFile>& files) {
  platform::TTapeImageTransport tape(path, true);
  tape.Open();
  tape.SetBlockSize(kTapeBlockBytes);
  for (const TapeFile& f : files) {
    for (const Block& b : f)
      tape.WriteBlock(b.data(), static_cast<int>(b.size()));
    tape.WriteFileMark();
  }
}

} // namespace tapetest
