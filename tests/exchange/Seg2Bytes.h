// SEG-2 files built byte by byte: a file descriptor with its strings, then
// per trace a descriptor with its strings and the data block, in either
// byte order.
#pragma once
#include "ImportBytes.h"

#include <optional>
#include <string>
#include <vector>

namespace importtest {

// Assembles SEG-2 files in memory for reader tests, including files whose stated counts differ
// from their contents. Build writes the file descriptor, a pointer table and the file strings,
// then appends a block per trace, for which Trace joins the descriptor, the strings and the output
// of Data. Word and Long place every multi-byte number, so the byte order chosen in the
// constructor applies throughout. A trace carries its strings, samples and format code, and can
// declare a sample count of its own.
struct TSeg2Trace {
  std::vector<std::string> Strings;
  std::vector<double> Samples;
  unsigned Format = 2;
  // Sample count written in the descriptor (none: Samples.size()).
  std::optional<std::int64_t> DeclaredSamples;
};

class TSeg2Builder {
public:
  explicit TSeg2Builder(bool bigEndian = false) : big_(bigEndian) {}
  // The announced count is separate from traces.size(), so a file can promise more or fewer traces
  // than it holds. It sizes the pointer table, whose entries stay zero; the traces simply follow
  // one another after the strings.
  Bytes Build(const std::vector<std::string>& fileStrings, const std::vector<TSeg2Trace>& traces,
              unsigned announced) const {
    Bytes b(32, 0);
    Word(b, 0, 0x3a55);
    Word(b, 2, 1);
    Word(b, 4, 4 * announced);
    Word(b, 6, announced);
    b[8] = 1; // one zero byte ends each string
    b.resize(32 + 4 * announced, 0);
    for (const std::string& s : fileStrings)
      Append(b, String(s));
    b.resize(b.size() + 4, 0); // the strings end with a zero length
    for (const TSeg2Trace& t : traces)
      Append(b, Trace(t));
    return b;
  }

private:
  // Keeps the low 16 bits of v. 0x3a55 becomes 55 3a in little-endian order and 3a 55 in
  // big-endian order.
  void Word(Bytes& b, std::size_t at, unsigned v) const {
    b[at + (big_ ? 1 : 0)] = static_cast<unsigned char>(v);
    b[at + (big_ ? 0 : 1)] = static_cast<unsigned char>(v >> 8);
  }
  void Long(Bytes& b, std::size_t at, std::uint64_t v, int bytes = 4) const {
    for (int i = 0; i < bytes; ++i)
      b[at + (big_ ? bytes - 1 - i : i)] = static_cast<unsigned char>(v >> (8 * i));
  }
  Bytes String(const std::string& text) const {
    Bytes s(2, 0);
    // The length counts its own two bytes and the closing zero as well as the text, so "AB" is
    // stored with length 5.
    Word(s, 0, static_cast<unsigned>(text.size() + 3));
    s.insert(s.end(), text.begin(), text.end());
    s.push_back(0);
    return s;
  }
  Bytes Data(const TSeg2Trace& t) const {
    const std::size_t n = t.Samples.size();
    Bytes d;
    if (t.Format == 3) {
      // Four samples share ten bytes: two of exponents and four 16-bit mantissas. The sample count
      // should be a multiple of four, as n / 4 drops the rest.
      d.assign(10 * (n / 4), 0);
      for (std::size_t g = 0; g < n / 4; ++g) {
        // exponent 1 for every sample: value = mantissa * 2
        d[10 * g] = 0x11;
        d[10 * g + 1] = 0x11;
        for (std::size_t k = 0; k < 4; ++k) {
          // one's complement mantissas
          const int m = static_cast<int>(t.Samples[4 * g + k] / 2);
          Word(d, 10 * g + 2 + 2 * k, static_cast<unsigned>(m < 0 ? ~(-m) : m));
        }
      }
      return d;
    }
    // Format 1 takes two bytes per sample, 5 takes eight, 2 and 4 take four. The last branch below
    // writes eight bytes and is meant for format 5.
    const std::size_t width = t.Format == 1 ? 2 : t.Format == 5 ? 8 : 4;
    d.assign(n * width, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const double v = t.Samples[i];
      if (t.Format == 1) {
        Word(d, 2 * i, static_cast<unsigned>(static_cast<int>(v)));
      } else if (t.Format == 2) {
        Long(d, 4 * i, static_cast<std::uint32_t>(static_cast<std::int32_t>(v)));
      } else if (t.Format == 4) {
        float f = static_cast<float>(v);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        Long(d, 4 * i, u);
      } else {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        Long(d, 8 * i, u, 8);
      }
    }
    return d;
  }
  Bytes Trace(const TSeg2Trace& t) const {
    Bytes strings;
    for (const std::string& s : t.Strings)
      Append(strings, String(s));
    // Rounds the string block up to a multiple of four, so 5 bytes become 8 and 8 stay 8. The
    // descriptor size below includes this padding, and the data follow directly.
    strings.resize((strings.size() + 3) / 4 * 4, 0);
    const Bytes data = Data(t);
    Bytes b(32, 0);
    // Writes 0x4422 in the byte order of the file.
    b[big_ ? 1 : 0] = 0x22;
    b[big_ ? 0 : 1] = 0x44;
    Word(b, 2, static_cast<unsigned>(32 + strings.size()));
    Long(b, 4, data.size());
    // A declared count replaces the real one here only, while the data size before it stays true.
    // A negative count wraps to a large unsigned number.
    Long(b, 8,
         static_cast<std::uint32_t>(t.DeclaredSamples.value_or(static_cast<std::int64_t>(t.Samples.size()))));
    b[12] = static_cast<unsigned char>(t.Format);
    Append(b, strings);
    Append(b, data);
    return b;
  }
  bool big_;
};

} // namespace importtest
