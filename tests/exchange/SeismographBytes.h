// Byte images of the seismograph formats SES, ABEM, BISON-2, CSP and NWF for
// the reader tests and the fuzz seeds.
#pragma once
#include "ImportBytes.h"

#include <string>
#include <vector>

namespace importtest {

inline void PutSeismographText(Bytes& b, std::size_t at, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    b[at + i] = static_cast<unsigned char>(text[i]);
}

// SES: one record per entry; a record of two channels holds sample words
// ch1[i] and ch2[i].
struct TSesRecord {
  std::string X = "12.5";
  std::string Y = "-3";
  unsigned Channels = 1;
  std::int32_t Delay = 0;
  std::int32_t Window = 240;
  unsigned Divisor = 0;
  std::vector<unsigned> Channel1; // up to 480 words, the rest 0
  std::vector<unsigned> Channel2;
};
inline Bytes SesFile(const std::vector<TSesRecord>& records) {
  Bytes b(128, 0);
  for (const TSesRecord& r : records) {
    Bytes h(256, 0);
    PutSeismographText(h, 92, r.X);
    PutSeismographText(h, 104, r.Y);
    h[116] = static_cast<unsigned char>(r.Channels);
    Put32(h, 125, static_cast<std::uint32_t>(r.Delay));
    Put32(h, 129, static_cast<std::uint32_t>(r.Window));
    Put16(h, 238, r.Divisor);
    Append(b, h);
    for (unsigned c = 0; c < (r.Channels == 2 ? 2u : 1u); ++c) {
      Bytes block(2 + 960, 0);
      const std::vector<unsigned>& words = c == 0 ? r.Channel1 : r.Channel2;
      for (std::size_t i = 0; i < words.size() && i < 480; ++i)
        Put16(block, 2 + 2 * i, words[i]);
      Append(b, block);
    }
  }
  return b;
}

// ABEM: the 21 text lines in the first 2048 bytes (item h on line h + 1),
// then traces of 1024 words, word i of trace t being 10 * t + i (1-based).
inline Bytes AbemFile(const std::vector<std::string>& items, int traces) {
  std::string text = "ABEM header\r\n";
  for (int h = 1; h <= 20; ++h)
    text += (h <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(h - 1)] : "") + "\r\n";
  Bytes b(2048, 0);
  PutSeismographText(b, 0, text);
  for (int t = 1; t <= traces; ++t) {
    Bytes trace(2048, 0);
    for (int i = 1; i <= 1024; ++i)
      Put16(trace, static_cast<std::size_t>(2 * (i - 1)), static_cast<unsigned>(10 * t + i));
    Append(b, trace);
  }
  return b;
}
// Items 1..14 of an ABEM header with the values that matter.
inline std::vector<std::string> AbemItems(const std::string& shot, const std::string& first,
                                          const std::string& last, const std::string& window,
                                          const std::string& start) {
  return {"survey", "site", "date", shot, first, last, "", "", "", window, start, "", "", ""};
}

// BISON-2: 25 header lines (line 8 the format letter, 15 the trace count,
// 17 samples, 18 time increment, 19 start time), 8 lines per trace, 2
// bytes, then the data bytes as given. etx: the trace blocks end with two
// ETX bytes instead of their lines and the 2 bytes.
inline Bytes BisonFile(const std::string& format, const std::string& traces, const std::string& samples,
                       const std::string& increment, const std::string& start, int blockTraces,
                       const Bytes& data, bool etx = false) {
  std::string text;
  for (int n = 1; n <= 25; ++n) {
    std::string line = "line " + std::to_string(n);
    if (n == 8) line = format;
    if (n == 15) line = traces;
    if (n == 17) line = samples;
    if (n == 18) line = increment;
    if (n == 19) line = start;
    text += line + (n % 2 ? "\r\n" : "\n");
  }
  if (etx) {
    text += "trace 1\r\n";
    text += "\x03\x03";
  } else {
    for (int t = 0; t < blockTraces * 8; ++t)
      text += "t" + std::to_string(t) + "\r\n";
    text += "\r\n";
  }
  Bytes b(text.begin(), text.end());
  Append(b, data);
  return b;
}

// CSP: the 512-byte header and traces of 32-bit integers.
inline Bytes CspFile(float seconds, unsigned samples, int startSample,
                     const std::vector<std::int32_t>& values) {
  Bytes b(512, 0);
  PutFloat(b, 14, seconds);
  Put16(b, 26, samples);
  Put16(b, 28, static_cast<unsigned>(startSample) & 0xFFFF);
  for (std::int32_t v : values) {
    Bytes w(4);
    Put32(w, 0, static_cast<std::uint32_t>(v));
    Append(b, w);
  }
  return b;
}

// NWF: the 16-byte header and traces of 16-bit integers.
inline Bytes NwfFile(std::int32_t traces, unsigned samples, std::int32_t frequency, std::int32_t start,
                     const std::vector<int>& values) {
  Bytes b(16, 0);
  Put32(b, 0, static_cast<std::uint32_t>(traces));
  Put16(b, 4, samples);
  Put32(b, 8, static_cast<std::uint32_t>(frequency));
  Put32(b, 12, static_cast<std::uint32_t>(start));
  for (int v : values) {
    Bytes w(2);
    Put16(w, 0, static_cast<unsigned>(v) & 0xFFFF);
    Append(b, w);
  }
  return b;
}

// A few valid files of a format code (3, 4, 9, 11, 36) for the fuzz seeds.
inline std::vector<Bytes> SeismographSeeds(int code) {
  switch (code) {
  case 36: {
    TSesRecord two{"1", "2", 2, 4, 240, 0, {0xFFFF, 2}, {4, 6}};
    return {SesFile({TSesRecord{}, TSesRecord{}}), SesFile({two, two})};
  }
  case 9:
    return {AbemFile(AbemItems("0", "1", "23", "3", "0"), 2)};
  case 4: {
    Bytes packed(10, 0);
    Put16(packed, 0, 1);
    packed[8] = 0x12;
    packed[9] = 0x34;
    return {BisonFile("16 bit W", "2", "4", "0.5", "0", 2, Bytes(16, 1)),
            BisonFile("F", "1", "4", "0.5", "0", 1, packed, true),
            BisonFile("l", "1", "2", "1", "0", 1, Bytes(8, 2))};
  }
  case 3:
    return {CspFile(0.00025f, 3, 2, {1, -2, 3, 4, 5, 6})};
  case 11:
    return {NwfFile(2, 3, 4000, 0, {1, -2, 3, 4, 5, 6})};
  default:
    return {};
  }
}

} // namespace importtest
