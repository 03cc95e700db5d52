// PulseEkko header texts and .DT1 traces built byte by byte for the reader
// tests and the fuzz seeds.
#pragma once
#include "ImportBytes.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace importtest {

// A key line: the label padded to 20 characters, then the value.
inline std::string Key(const std::string& label, const std::string& value) {
  std::string l = label;
  l.resize(20, ' ');
  return l + value;
}

// The classic header: three text lines, then the ten key lines. The
// instrument ends its lines with CR CR LF.
inline std::string ClassicHd(const std::string& points = "500", const std::string& step = "0.1",
                             const std::string& separator = "") {
  const std::vector<std::string> lines = {
      "1234",
      "Data Collected with pE PRO (2011-00114-00) ",
      "2017-04-10",
      Key("NUMBER OF TRACES   =", " 120"),
      Key("NUMBER OF PTS/TRC  =", " " + points),
      Key("TIMEZERO AT POINT  =", " 20"),
      Key("TOTAL TIME WINDOW  =", " 250"),
      Key("STARTING POSITION  =", " 0.0000"),
      Key("FINAL POSITION     =", " 11.9000"),
      Key("STEP SIZE USED     =", " " + step),
      Key("POSITION UNITS     =", " m"),
      Key("NOMINAL FREQUENCY  =", " 100.00"),
      Key("ANTENNA SEPARATION =", " 1.0000"),
      Key("PULSER VOLTAGE (V) =", " 400"),
  };
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i] + "\r\r\n";
    if (!separator.empty() && i + 1 < lines.size()) text += separator + "\r\n";
  }
  return text;
}

struct Dt1Trace {
  float number = 1, position = 0, points = 0, topography = 0, window = 0, window2 = 0, timeOfDay = 0,
        commentFlag = 0;
  std::string comment;
  std::vector<float> samples;
  bool words = true;

  Bytes Build() const {
    Bytes b(128, 0);
    PutFloat(b, 0, number);
    PutFloat(b, 4, position);
    PutFloat(b, 8, points);
    PutFloat(b, 12, topography);
    PutFloat(b, 24, window);
    PutFloat(b, 32, window2);
    PutFloat(b, 92, timeOfDay);
    PutFloat(b, 96, commentFlag);
    for (std::size_t i = 0; i < comment.size() && i < 28; ++i)
      b[100 + i] = static_cast<unsigned char>(comment[i]);
    for (float v : samples) {
      if (words) {
        const auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        b.push_back(static_cast<unsigned char>(w));
        b.push_back(static_cast<unsigned char>(w >> 8));
      } else {
        unsigned char p[4];
        std::memcpy(p, &v, 4);
        b.insert(b.end(), p, p + 4);
      }
    }
    return b;
  }
};

} // namespace importtest
