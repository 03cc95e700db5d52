#include "exchange/SegyReader.h"

#include "base/NumberText.h"
#include "base/RawValues.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportReport.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr unsigned char kEbcdicToAscii[256] = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, //
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F, //
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07, //
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A, //
    0x20, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xD5, 0x2E, 0x3C, 0x28, 0x2B, 0x7C, //
    0x26, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0x7E, //
    0x2D, 0x2F, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xCB, 0x2C, 0x25, 0x5F, 0x3E, 0x3F, //
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22, //
    0xC3, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, //
    0xCA, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x5E, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, //
    0xD1, 0xE5, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xD2, 0xD3, 0xD4, 0x5B, 0xD6, 0xD7, //
    0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0x5D, 0xE6, 0xE7, //
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, //
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, //
    0x5C, 0x9F, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, //
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, //
};

constexpr int kTextLineLength = 80;
constexpr int kTextLineCount = 40;
constexpr int kBinaryHeaderStart = 3201;
constexpr int kFileHeadersSize = kSegyTextHeaderSize + kSegyBinaryHeaderSize;
constexpr const char* kTraceIntervalKey = "TRACE INTERVAL";
const double kLn16 = std::log(16.0);

// Values of a header block, pos counted from 1 at the block's first byte;
// bigEndian follows "swap header".
std::uint32_t UInt32At(const unsigned char* b, int pos, bool bigEndian) {
  const unsigned char* p = b + pos - 1;
  if (bigEndian)
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}
std::int32_t Int32At(const unsigned char* b, int pos, bool bigEndian) {
  return static_cast<std::int32_t>(UInt32At(b, pos, bigEndian));
}
std::uint16_t UInt16At(const unsigned char* b, int pos, bool bigEndian) {
  const unsigned char* p = b + pos - 1;
  return bigEndian ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                   : static_cast<std::uint16_t>((p[1] << 8) | p[0]);
}
std::int16_t Int16At(const unsigned char* b, int pos, bool bigEndian) {
  return static_cast<std::int16_t>(UInt16At(b, pos, bigEndian));
}
// IEEE values stored in the machine's (little-endian) order, never swapped.
float NativeFloatAt(const unsigned char* b, int pos) {
  float v;
  std::memcpy(&v, b + pos - 1, 4);
  return v;
}
double NativeDoubleAt(const unsigned char* b, int pos) {
  double v;
  std::memcpy(&v, b + pos - 1, 8);
  return v;
}

// Factor that turns a SEG-Y time in milliseconds (or a sample interval in
// microseconds times 0.001) into the profile's time unit.
double TimeUnitFactor() {
  const std::string& unit = Header.TimeDimension;
  const bool ps = ConversionRun.Dialog.TimeIncrementInPs;
  if (unit == "ns" && !ps) return 1000000.0;
  if (unit == "\xB5s" && !ps) return 1000.0;
  if (unit == "ps") return 1000.0;
  if (unit == "ms" && ps) return 0.001;
  return 1.0;
}

// A scalar of the trace header: positive multiplies, negative divides.
double ScalarFactor(std::int16_t v) {
  if (v > 0) return v;
  if (v < 0) return 1.0 / std::fabs(static_cast<double>(v));
  return 1.0;
}

// A factor typed in the dialog; a text that is no number leaves the value
// unscaled rather than stopping the import.
double TypedFactor(const std::string& text) {
  if (IsNoNumberText(text)) return 1.0;
  try {
    return static_cast<double>(TextToExtended(text));
  } catch (const EConvertError&) {
    return 1.0;
  }
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// The number after "TRACE INTERVAL": a ":" or "=" and blanks before it are
// passed over and only its first word is taken, so that "TRACE INTERVAL: 0.05 M"
// gives 0.05; a remainder that is no number gives no interval.
bool TraceIntervalAfterKey(const std::string& line, std::size_t keyPos, float& interval) {
  std::string rest = Trim(line.substr(keyPos + std::strlen(kTraceIntervalKey)));
  while (!rest.empty() && (rest[0] == ':' || rest[0] == '=' || rest[0] == ' ' || rest[0] == '\t'))
    rest.erase(0, 1);
  rest = rest.substr(0, rest.find_first_of(" \t"));
  if (rest.empty() || IsNoNumberText(rest)) return false;
  try {
    interval = static_cast<float>(TextToExtended(rest));
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

int SampleWidth(std::int32_t formatCode) {
  switch (formatCode) {
  case 3:
    return 2;
  case 8:
    return 1;
  default:
    return 4;
  }
}

// SEG-Y code of the entries of the "SEGYDataFormat" list.
std::int32_t ListedFormatCode(std::int32_t item) {
  static constexpr std::int32_t kCodes[6] = {1, 2, 3, 4, 5, 8};
  return item >= 0 && item < 6 ? kCodes[item] : 1;
}

// A value of a sample read one by one: out of range or not a number is 0,
// a tiny value is 0.
float CleanSample(double v, double scaling) {
  const double magnitude = std::fabs(v);
  if (!(magnitude < 1e20)) return 0.0f;
  if (magnitude < 1e-20) v = 0.0;
  return static_cast<float>(v * scaling);
}

float FloatFromBytes(const unsigned char* p, bool bigEndian) {
  std::uint32_t raw = bigEndian ? UInt32At(p, 1, true) : UInt32At(p, 1, false);
  float v;
  std::memcpy(&v, &raw, 4);
  return v;
}

// out[1..count] from the samples of Width bytes each, one format's rule
// chosen once per trace rather than at every sample.
template <int Width, class TRule>
void DecodeEach(const unsigned char* raw, int count, float* out, TRule rule) {
  for (int i = 0; i < count; ++i)
    out[i + 1] = rule(raw + static_cast<std::size_t>(i) * Width);
}

void DecodeWords(const unsigned char* raw, int count, float* out, const TSampleDecoding& d) {
  const bool swap = d.Swap;
  if (d.FileSampleCountFits && !swap)
    DecodeEach<2>(raw, count, out, [](const unsigned char* p) {
      return static_cast<float>(static_cast<std::int16_t>(UInt16At(p, 1, false)));
    });
  else if (d.FileSampleCountFits && d.UnsignedWords)
    DecodeEach<2>(raw, count, out,
                  [](const unsigned char* p) { return static_cast<float>(UInt16At(p, 1, true)) - 32768.0f; });
  else if (d.FileSampleCountFits)
    DecodeEach<2>(raw, count, out, [](const unsigned char* p) {
      return static_cast<float>(static_cast<std::int16_t>(UInt16At(p, 1, true)));
    });
  else
    DecodeEach<2>(raw, count, out, [&](const unsigned char* p) {
      const std::uint16_t word = UInt16At(p, 1, swap);
      return CleanSample(d.UnsignedWords ? word - 32768.0 : static_cast<std::int16_t>(word), d.Scaling);
    });
}

// The conversion of the IBM samples, formed on first use for all threads.
const TIbmFloatTable& IbmTable() {
  static const TIbmFloatTable table(kLn16);
  return table;
}

// The IBM samples four at a time, as two pairs of the conversion's lanes: a
// block of four that the lanes cannot settle, with a sample for the exact
// conversion or outside CleanSample's [1e-20, 1e20), goes one by one, as do
// the last samples of the trace.
template <bool BigEndian>
void DecodeIbmFloats(const unsigned char* raw, int count, float* out, double scaling) {
  typedef TIbmFloatTable::TPair TPair;
  typedef TIbmFloatTable::TPairMask TMask;
  typedef float TFloats __attribute__((vector_size(8)));
  const TIbmFloatTable& ibm = IbmTable();
  const TPair scale = {scaling, scaling};
  const auto plain = [](TPair v) {
    const auto magnitude = reinterpret_cast<TPair>(reinterpret_cast<TMask>(v) & INT64_MAX);
    return (magnitude < TPair{1e20, 1e20}) & (magnitude >= TPair{1e-20, 1e-20});
  };
  int i = 0;
  for (; i + 3 < count; i += 4) {
    const unsigned char* p = raw + static_cast<std::size_t>(i) * 4;
    const std::uint32_t words[4] = {UInt32At(p, 1, BigEndian), UInt32At(p, 5, BigEndian),
                                    UInt32At(p, 9, BigEndian), UInt32At(p, 13, BigEndian)};
    TPair v0, v1;
    const TMask settled = ibm.FromWords(words[0], words[1], v0) & ibm.FromWords(words[2], words[3], v1) &
                          plain(v0) & plain(v1);
    if ((settled[0] & settled[1]) != 0) {
      const TFloats f0 = __builtin_convertvector(v0 * scale, TFloats);
      const TFloats f1 = __builtin_convertvector(v1 * scale, TFloats);
      std::memcpy(out + i + 1, &f0, sizeof f0);
      std::memcpy(out + i + 3, &f1, sizeof f1);
    } else {
      for (int k = 0; k < 4; ++k)
        out[i + k + 1] = CleanSample(ibm.FromWord(words[k]), scaling);
    }
  }
  for (; i < count; ++i)
    out[i + 1] = CleanSample(ibm.FromWord(UInt32At(raw + static_cast<std::size_t>(i) * 4, 1, BigEndian)), scaling);
}

// The IBM samples unscaled, a vector at a time in integer and float lanes, with
// the bytes DecodeIbmFloats gives. An IBM value is f 16^(e-64) 2^-24 with a
// 24-bit fraction f: it has at most 24 significant bits, so where its
// magnitude lies in CleanSample's [1e-20, 1e20) (all normal floats) it is a
// float exactly, f as a float times the power of two that the exponent bits
// form. The conversion above multiplies by a power of 16 formed as an
// exponential, within 1e-13 of the exact power, and rounds to a float: it
// gives that float too, and 0 outside the range. Only a value within 2^-20
// of a bound of the range, where that small difference could put the two
// on either side, takes the conversion above (its block of lanes with it).
// The lanes' types, four and eight of 32 bits.
struct TLanes4 {
  typedef std::uint32_t TWords __attribute__((vector_size(16)));
  typedef std::int32_t TInts __attribute__((vector_size(16)));
  typedef float TFloats __attribute__((vector_size(16)));
};
struct TLanes8 {
  typedef std::uint32_t TWords __attribute__((vector_size(32)));
  typedef std::int32_t TInts __attribute__((vector_size(32)));
  typedef float TFloats __attribute__((vector_size(32)));
};

template <class TLanes, bool BigEndian>
__attribute__((always_inline)) inline void DecodeUnscaledIbmLanes(const unsigned char* raw, int count,
                                                                   float* out) {
  typedef typename TLanes::TWords TWords;
  typedef typename TLanes::TInts TInts;
  typedef typename TLanes::TFloats TFloats;
  constexpr int Lanes = static_cast<int>(sizeof(TWords) / 4);
  const double band = 1.0 / (1 << 20);
  const TFloats lowBelow = TFloats{} + static_cast<float>(1e-20 * (1 - band));
  const TFloats lowAbove = TFloats{} + static_cast<float>(1e-20 * (1 + band));
  const TFloats highBelow = TFloats{} + static_cast<float>(1e20 * (1 - band));
  const TFloats highAbove = TFloats{} + static_cast<float>(1e20 * (1 + band));
  int i = 0;
  for (; i + Lanes <= count; i += Lanes) {
    const unsigned char* p = raw + static_cast<std::size_t>(i) * 4;
    TWords w;
    std::memcpy(&w, p, sizeof w);
    if (BigEndian)
      w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    const TInts fraction = reinterpret_cast<TInts>(w & 0xFFFFFFu);
    // The exponent bits of 2^(4 (e - 64) - 24) as a float; outside 1..254
    // the magnitude is below 2^-104 or from 2^128 on, 0 either way.
    const TInts exponent = reinterpret_cast<TInts>((w >> 24) & 0x7Fu) * 4 - 153;
    const TInts formed = (exponent >= 1) & (exponent <= 254);
    const TFloats power = reinterpret_cast<TFloats>(exponent << 23);
    const TFloats magnitude = __builtin_convertvector(fraction, TFloats) * power;
    const TInts kept = formed & (magnitude >= lowAbove) & (magnitude < highBelow);
    const TInts near = formed & ~kept & (magnitude >= lowBelow) & (magnitude < highAbove);
    TInts any = near;
    for (int half = Lanes / 2; half >= 1; half /= 2)
      for (int k = 0; k < half; ++k) any[k] |= any[k + half];
    if (any[0] != 0) {
      for (int k = 0; k < Lanes; ++k)
        out[i + k + 1] = CleanSample(IbmTable().FromWord(UInt32At(p + 4 * k, 1, BigEndian)), 1.0);
      continue;
    }
    const TWords bits =
        reinterpret_cast<TWords>(kept) & (reinterpret_cast<TWords>(magnitude) | (w & 0x80000000u));
    std::memcpy(out + i + 1, &bits, sizeof bits);
  }
  for (; i < count; ++i)
    out[i + 1] =
        CleanSample(IbmTable().FromWord(UInt32At(raw + static_cast<std::size_t>(i) * 4, 1, BigEndian)), 1.0);
}

template <bool BigEndian>
void DecodeUnscaledIbmFloatsSse2(const unsigned char* raw, int count, float* out) {
  DecodeUnscaledIbmLanes<TLanes4, BigEndian>(raw, count, out);
}

#if defined(__x86_64__)
// The same in the eight lanes of AVX2, where the processor has them.
template <bool BigEndian>
__attribute__((target("avx2"))) void DecodeUnscaledIbmFloatsAvx2(const unsigned char* raw, int count,
                                                                  float* out) {
  DecodeUnscaledIbmLanes<TLanes8, BigEndian>(raw, count, out);
}
#endif

template <bool BigEndian>
void DecodeUnscaledIbmFloats(const unsigned char* raw, int count, float* out) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return DecodeUnscaledIbmFloatsAvx2<BigEndian>(raw, count, out);
#endif
  DecodeUnscaledIbmFloatsSse2<BigEndian>(raw, count, out);
}

// The 4-byte floating-point samples: IBM, or IEEE in either byte order.
void DecodeFloats(const unsigned char* raw, int count, float* out, const TSampleDecoding& d) {
  const float scaling = d.Scaling;
  if (d.Ibm && scaling == 1.0f && d.Swap)
    DecodeUnscaledIbmFloats<true>(raw, count, out);
  else if (d.Ibm && scaling == 1.0f)
    DecodeUnscaledIbmFloats<false>(raw, count, out);
  else if (d.Ibm && d.Swap)
    DecodeIbmFloats<true>(raw, count, out, scaling);
  else if (d.Ibm)
    DecodeIbmFloats<false>(raw, count, out, scaling);
  else if (d.FastFloat)
    DecodeEach<4>(raw, count, out, [&](const unsigned char* p) { return FloatFromBytes(p, false) * scaling; });
  else if (!d.Swap)
    DecodeEach<4>(raw, count, out,
                  [&](const unsigned char* p) { return CleanSample(FloatFromBytes(p, false), scaling); });
  else
    DecodeEach<4>(raw, count, out,
                  [&](const unsigned char* p) { return CleanSample(ConvertSwappedFloat(p), scaling); });
}

} // namespace

// "IBM" ticked: code 1 holds IBM floats in the byte order the file is read
// in; unticked, little-endian code-1 samples are IEEE floats as the system's
// own little-endian export writes them. SEGY-PRISM files carry IEEE floats
// under code 1 in either case. The one-block reads (16-bit and little-endian
// float samples of at most 65000 values) take the values as they are, as
// they always did; samples read one by one are range-checked.
TSampleDecoding SegySampleDecoding(std::int32_t formatCode, bool fileSampleCountFits, bool prism) {
  TSampleDecoding d;
  d.FormatCode = formatCode;
  d.FileSampleCountFits = fileSampleCountFits;
  d.Swap = ConversionRun.SwapBytesFlag;
  d.UnsignedWords = ConversionRun.Dialog.UnsignedBoolean;
  d.Scaling = Header.InputScaling;
  d.Ibm = ConversionRun.Dialog.IEEEBoolean && (d.Swap || !prism);
  d.FastFloat = fileSampleCountFits && !d.Swap && ((formatCode == 1 && !d.Ibm) || (formatCode == 5 && !prism));
  return d;
}

bool SegySamplesDecodeAtCopySpeed(bool prism) {
  const TSampleDecoding d =
      SegySampleDecoding(ConversionRun.SampleBits, ConversionRun.SampleCount <= kMaxSamples, prism);
  switch (d.FormatCode) {
  case 2:
  case 3:
  case 8:
    return false;
  case 5:
    return d.FastFloat;
  default:
    return d.FastFloat || (d.Ibm && d.Scaling == 1.0f);
  }
}

void DecodeSegySamples(const unsigned char* raw, int count, const TSampleDecoding& d, float* out) {
  const float scaling = d.Scaling;
  switch (d.FormatCode) {
  case 3:
    return DecodeWords(raw, count, out, d);
  case 2:
    return DecodeEach<4>(raw, count, out,
                         [&](const unsigned char* p) { return CleanSample(Int32At(p, 1, d.Swap), scaling); });
  case 8:
    return DecodeEach<1>(raw, count, out, [&](const unsigned char* p) {
      return CleanSample(static_cast<std::int8_t>(p[0]), scaling);
    });
  case 5:
    if (d.FastFloat)
      return DecodeEach<4>(raw, count, out,
                           [&](const unsigned char* p) { return FloatFromBytes(p, false) * scaling; });
    return DecodeEach<4>(raw, count, out,
                         [&](const unsigned char* p) { return CleanSample(FloatFromBytes(p, d.Swap), scaling); });
  default:
    return DecodeFloats(raw, count, out, d);
  }
}

namespace {

// Positions the file at its end so that the engine's trace loop stops.
void SeekToEnd(platform::TBinaryFile& file) { file.SeekBytes(file.SizeBytes()); }

// A trace cut short by the end of the file is reported and not imported.
void WarnIncompleteTrace(platform::TBinaryFile& file) {
  platform::ShowWarning("SEGY-file ends within trace " + std::to_string(ConversionRun.TraceIndex) +
                        " - the incomplete trace is not imported");
  SeekToEnd(file);
}

// Reads the samples of the trace whose header was just read; samples beyond
// 65000 are passed over, samples the trace lacks up to SamplesPerTrace are 0.
// With deferred, the bytes are left there undecoded, with their decoding;
// the zeros are then the caller's.
bool ReadSegySamples(platform::TBinaryFile& file, bool prism, TRawTraceSamples* deferred) {
  const std::int32_t code = ConversionRun.SampleBits;
  const std::int64_t n = std::max<std::int32_t>(ConversionRun.SampleCount, 0);
  const int width = SampleWidth(code);
  const std::int64_t kept = std::min<std::int64_t>(n, kMaxSamples);
  const std::int64_t available = file.SizeBytes() - file.PositionBytes();
  if (available < n * width) {
    WarnIncompleteTrace(file);
    return false;
  }
  // Decoded where the input's block holds them, else from a copy.
  const unsigned char* bytes = deferred ? nullptr : file.TakeFromBlock(kept * width);
  auto& raw = deferred ? deferred->Bytes : ConversionRun.RawTrace;
  if (!bytes) {
    raw.resize(static_cast<std::size_t>(kept * width));
    if (file.ReadBytes(raw.data(), kept * width) != kept * width) {
      SeekToEnd(file);
      return false;
    }
    bytes = raw.data();
  }
  const TSampleDecoding decoding = SegySampleDecoding(code, n <= kMaxSamples, prism);
  // Before the file moves on, while the bytes are where they were taken.
  if (!deferred) DecodeSegySamples(bytes, static_cast<int>(kept), decoding, TraceIo.TraceSamples.data());
  if (n > kept) file.SeekBytes(file.PositionBytes() + (n - kept) * width);
  if (deferred) {
    deferred->Count = static_cast<std::int32_t>(kept);
    deferred->Decoding = decoding;
    return true;
  }
  auto& samples = TraceIo.TraceSamples;
  for (std::int64_t i = kept + 1; i <= std::min<std::int32_t>(Header.SamplesPerTrace, kMaxSamples); ++i)
    samples[static_cast<std::size_t>(i)] = 0.0f;
  return true;
}

// The first trace (or a header-only read) gives what the file header left
// open; later traces may carry their own sample count with "read traceheader".
// A count of 0 in a trace header means "not given" (the binary header holds it).
bool ApplySampleCountRules(const unsigned char* h, bool firstTrace, bool prism) {
  const bool sw = ConversionRun.SwapHeaderFlag;
  const std::int32_t traceSamples = UInt16At(h, 115, sw);
  const bool readTraceHeader = ConversionRun.Dialog.ReadTraceHeader;
  const double u = TimeUnitFactor();
  const bool takeTraceCount = traceSamples > 0 && !ConversionRun.SegyBinarySampleCountKept;
  if (!firstTrace) {
    if ((readTraceHeader || prism) && takeTraceCount) ConversionRun.SampleCount = traceSamples;
    return true;
  }
  if ((ConversionRun.SampleCount <= 0 || readTraceHeader) && takeTraceCount)
    ConversionRun.SampleCount = traceSamples;
  if (Header.SamplesPerTrace < 1 && ConversionRun.SampleCount > 0)
    Header.SamplesPerTrace = std::min<std::int32_t>(ConversionRun.SampleCount, kMaxSamples);
  const std::int16_t interval = Int16At(h, 117, sw);
  if (Header.TimeIncrement <= 0 && interval > 0)
    Header.TimeIncrement = static_cast<float>(interval * 0.001 * u);
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  if (ConversionRun.ReadStartTimeFlag) {
    const std::int16_t delay = Int16At(h, 109, sw);
    Header.StartTime = prism ? -delay * 0.001 * u : delay * u;
  }
  if (ConversionRun.SampleCount < 1) {
    platform::ShowError(kSegyNoSamplesMessage);
    return false;
  }
  return true;
}

void SetTimeOfCollection(const unsigned char* h, TTraceHeaderRecord& th) {
  const bool sw = ConversionRun.SwapHeaderFlag;
  auto clock = [&](int pos) {
    const std::int16_t v = Int16At(h, pos, sw);
    return v >= 0 && v < 255 ? std::int32_t{v} : 0;
  };
  const std::int16_t dayValue = Int16At(h, 159, sw);
  const std::int32_t day = std::abs(dayValue) < 32000 ? dayValue : 0;
  const std::int32_t hour = clock(161), minute = clock(163), second = clock(165);
  std::int32_t micro = Int32At(h, 214, sw);
  if (micro < 0 || micro >= 1000000) micro = 0;
  std::int32_t centiseconds = 0; // the packed record field cannot be bound to a reference
  JoinCentiseconds(centiseconds, day, hour, minute, second, micro / 10000);
  th.TimeOfDayCentiseconds = centiseconds;
  th.TimeCollect = 3600.0 * hour + 60.0 * minute + second + micro / 1000000.0;
}

void SetSegyCoordinates(const unsigned char* h, TTraceHeaderRecord& th) {
  const bool sw = ConversionRun.SwapHeaderFlag;
  const TImportDialogControls& d = ConversionRun.Dialog;
  double coordFactor = ScalarFactor(Int16At(h, 71, sw));
  double elevFactor = ScalarFactor(Int16At(h, 69, sw));
  if (d.CoordSecInDegree) coordFactor /= 3600.0;
  if (d.IgnoreCoordinateScaler) {
    coordFactor = TypedFactor(d.MinMarkerEdit);
    elevFactor = TypedFactor(d.MaxMarkerEdit);
  }
  // The coordinate scalar of bytes 71-72 scales the coordinates of bytes
  // 73-88 only: the offset stands in the file as it is meant.
  th.Distance = Int32At(h, 37, sw);
  th.ReceiverZ = Int32At(h, 41, sw) * elevFactor;
  th.ShotZ = Int32At(h, 45, sw) * elevFactor;
  if (th.ReceiverZ == 0 && th.ShotZ == 0) {
    th.ReceiverZ = Int32At(h, 53, sw) * elevFactor;
    th.ShotZ = Int32At(h, 57, sw) * elevFactor;
  }
  if (th.ReceiverZ == 0 && th.ShotZ != 0) th.ReceiverZ = th.ShotZ;
  auto coordinate = [&](int pos) {
    const double v = d.UnsignedCoordinates ? static_cast<double>(UInt32At(h, pos, sw)) : Int32At(h, pos, sw);
    return v * coordFactor;
  };
  th.ShotX = coordinate(73);
  th.ShotY = coordinate(77);
  th.ReceiverX = d.SEGYIgnoreGroupCoord ? th.ShotX : coordinate(81);
  th.ReceiverY = d.SEGYIgnoreGroupCoord ? th.ShotY : coordinate(85);
}

// Degrees and minutes DDDMM.mmmm as degrees.
double DegreesFromDegMin(double v) {
  const double d = static_cast<double>(platform::Trunc(v / 100.0));
  return d + (v - 100.0 * d) / 60.0;
}

void SetPrismCoordinates(const unsigned char* h, TTraceHeaderRecord& th) {
  const bool sw = ConversionRun.SwapHeaderFlag;
  const double coordFactor = ScalarFactor(Int16At(h, 71, sw));
  th.ShotZ = NativeFloatAt(h, 41);
  th.ReceiverZ = th.ShotZ;
  th.ShotX = Int32At(h, 73, sw) * coordFactor;
  th.ShotY = Int32At(h, 77, sw) * coordFactor;
  th.ReceiverX = Int32At(h, 81, sw) * coordFactor;
  th.ReceiverY = Int32At(h, 85, sw) * coordFactor;
  if (Int16At(h, 89, sw) == 2) {
    th.ShotX = DegreesFromDegMin(th.ShotX);
    th.ShotY = DegreesFromDegMin(th.ShotY);
  }
  if (ConversionRun.Dialog.ReadTraceHeader) {
    th.ShotX = NativeDoubleAt(h, 183);
    th.ShotY = NativeDoubleAt(h, 191);
  }
  if (ConversionRun.Dialog.ReadMarkerEvent) {
    const std::int32_t marker = std::abs(std::int32_t{Int16At(h, 237, sw)});
    if (marker != 0) th.Marker = static_cast<std::int16_t>(std::min(marker, 32767));
    th.Distance = th.ReceiverX;
    th.ReceiverX = th.ShotX;
    th.ReceiverY = th.ShotY;
  }
}

void SetSegyMarker(const unsigned char* h, TTraceHeaderRecord& th) {
  if (!ConversionRun.Dialog.ReadMarkerEvent) return;
  const std::int32_t value = Int32At(h, 193, ConversionRun.SwapHeaderFlag);
  if (value == 0 || value == ConversionRun.LastMarkerValue) return;
  std::string text = std::to_string(value);
  const std::int32_t code = LookupImportMarkerCode(text, "");
  th.Marker = static_cast<std::int16_t>(std::clamp<std::int32_t>(code, -32768, 32767));
  ConversionRun.LastMarkerValue = value;
}

// "calculate tracincr.": the distance is the receiver path from the first trace.
void AccumulatePathLength(TTraceHeaderRecord& th) {
  if (!ConversionRun.Dialog.ReadCoordinates) return;
  TConversionRun& run = ConversionRun;
  if (run.TraceIndex <= 1) {
    run.PathLength = 0;
    th.Distance = 0;
  } else {
    run.PathLength += std::hypot(th.ReceiverX - run.PreviousReceiverX, th.ReceiverY - run.PreviousReceiverY);
    if (run.PathLength > 0) {
      Header.TraceIncrement = static_cast<float>(run.PathLength / (run.TraceIndex - 1));
      run.TraceIncrementMissing = false;
    }
    th.Distance = run.PathLength;
  }
  run.PreviousReceiverX = th.ReceiverX;
  run.PreviousReceiverY = th.ReceiverY;
}

void SetTraceHeaderFields(const unsigned char* h, bool prism) {
  const bool sw = ConversionRun.SwapHeaderFlag;
  TTraceHeaderRecord& th = TraceIo.TraceHeader();
  th.TraceNumber = ConversionRun.TraceIndex;
  th.SampleCount = Header.SamplesPerTrace;
  const std::int32_t fieldRecord = Int32At(h, 9, sw);
  if (std::abs(fieldRecord) < 32000) th.FieldRecordNumber = fieldRecord;
  th.FieldTraceNumber = Int32At(h, 13, sw);
  if (prism) {
    th.EnsembleNumber = Header.DataType == 2 ? th.FieldRecordNumber : 0;
  } else {
    const std::int32_t ensemble = Header.DataType == 2 ? fieldRecord : Int32At(h, 193, sw);
    if (std::abs(ensemble) < 32000) th.EnsembleNumber = ensemble;
  }
  SetTimeOfCollection(h, th);
  const double u = TimeUnitFactor();
  const std::int16_t delay = Int16At(h, 109, sw);
  th.TimeDelay = static_cast<float>(delay * u);
  if (ConversionRun.ReadStartTimeFlag) {
    const double start = prism ? -delay * 0.001 * u : static_cast<double>(th.TimeDelay);
    if (start < Header.StartTime) Header.StartTime = start;
  }
  if (prism) {
    SetPrismCoordinates(h, th);
  } else {
    SetSegyCoordinates(h, th);
    SetSegyMarker(h, th);
  }
  th.CmpX = (th.ShotX + th.ReceiverX) / 2;
  th.CmpY = (th.ShotY + th.ReceiverY) / 2;
  AccumulatePathLength(th);
}

bool ReadTrace(platform::TBinaryFile& file, bool headerOnly, bool prism, TRawTraceSamples* deferred = nullptr) {
  unsigned char h[kSegyTraceHeaderSize];
  const std::int64_t got = file.ReadBytes(h, kSegyTraceHeaderSize);
  if (got == 0) return false;
  if (got < kSegyTraceHeaderSize) {
    WarnIncompleteTrace(file);
    return false;
  }
  const bool firstTrace = ConversionRun.TraceIndex == 1 || headerOnly;
  if (!ApplySampleCountRules(h, firstTrace, prism)) {
    SeekToEnd(file);
    return false;
  }
  if (headerOnly) return true;
  if (!prism && !ConversionRun.Dialog.ReadFileHeader)
    ConversionRun.SampleBits = ListedFormatCode(ConversionRun.Dialog.SEGYDataFormat);
  if (!ReadSegySamples(file, prism, deferred)) return false;
  SetTraceHeaderFields(h, prism);
  // Bytes behind the last trace that are fewer than a trace header are a
  // trace cut inside its header: the next read says so, as for a trace cut
  // inside its samples.
  return true;
}

// Extended text headers (their count at bytes 3505-3506) stand between the
// binary header and the first trace; they are passed over when the count
// fits the file, so that their text is not taken for traces.
void SkipExtendedTextHeaders(platform::TBinaryFile& file, const unsigned char* binary) {
  const std::int16_t count = Int16At(binary, 3505 - kBinaryHeaderStart + 1, ConversionRun.SwapHeaderFlag);
  if (count <= 0) return;
  const std::int64_t firstTrace = kFileHeadersSize + std::int64_t{count} * kSegyTextHeaderSize;
  if (firstTrace + kSegyTraceHeaderSize <= file.SizeBytes()) file.SeekBytes(firstTrace);
}

// Where the sample counts of the trace headers lead trace by trace: the
// position after the last trace they give (or where a count of 0 stops the
// walk), and the first count that differs from the binary header's.
struct TTraceLengthWalk {
  std::int64_t End = 0;
  std::int32_t DifferingCount = 0;
};

TTraceLengthWalk WalkTraceLengths(platform::TBinaryFile& file, std::int64_t start, bool prism) {
  const TConversionRun& run = ConversionRun;
  const bool sw = run.SwapHeaderFlag;
  const bool eachTrace = run.Dialog.ReadTraceHeader || prism;
  const std::int64_t size = file.SizeBytes();
  const int width = SampleWidth(run.SampleBits);
  TTraceLengthWalk walk{start, 0};
  std::int32_t n = run.SampleCount;
  for (bool first = true; walk.End + kSegyTraceHeaderSize <= size; first = false) {
    if (!first && !eachTrace) {
      // Only the first header's count is taken: the rest of the walk is
      // arithmetic, and the file is not read a second time.
      const std::int64_t step = kSegyTraceHeaderSize + std::int64_t{n} * width;
      walk.End += ((size - kSegyTraceHeaderSize - walk.End) / step + 1) * step;
      break;
    }
    unsigned char h[kSegyTraceHeaderSize];
    file.SeekBytes(walk.End);
    if (file.ReadBytes(h, kSegyTraceHeaderSize) != kSegyTraceHeaderSize) break;
    const std::int32_t traceSamples = UInt16At(h, 115, sw);
    if (traceSamples > 0 && (first ? (n <= 0 || run.Dialog.ReadTraceHeader) : eachTrace)) n = traceSamples;
    if (n < 1) break;
    if (n != run.SampleCount && walk.DifferingCount == 0) walk.DifferingCount = n;
    walk.End += kSegyTraceHeaderSize + std::int64_t{n} * width;
  }
  file.SeekBytes(start);
  return walk;
}

// Sample counts of the trace headers that do not lead to the end of the file
// would take trace headers from inside the samples: when the binary header's
// count lays the data area out exactly, it is used for every trace and the
// report names the disagreement.
void KeepBinarySampleCountWhereTracesDoNotFit(platform::TBinaryFile& file, bool prism) {
  TConversionRun& run = ConversionRun;
  run.SegyBinarySampleCountKept = false;
  const std::int64_t start = file.PositionBytes();
  const std::int64_t size = file.SizeBytes();
  const TTraceLengthWalk walk = WalkTraceLengths(file, start, prism);
  if (walk.End == size || walk.DifferingCount == 0 || run.SampleCount < 1) return;
  const std::int64_t traceBytes =
      kSegyTraceHeaderSize + std::int64_t{run.SampleCount} * SampleWidth(run.SampleBits);
  if ((size - start) % traceBytes != 0) return;
  run.SegyBinarySampleCountKept = true;
  WriteImportReportLine("samples per trace of the traceheaders " + std::to_string(walk.DifferingCount) +
                        " do not fit the file - " + std::to_string(run.SampleCount) +
                        " of the fileheader used");
}

} // namespace

double SegyTimeUnitFactor() { return TimeUnitFactor(); }

void EbcdicToAscii(unsigned char* buffer, int length) {
  for (int i = 0; i < length; ++i)
    buffer[i] = kEbcdicToAscii[buffer[i]];
}

void ReadSegyTextHeader(platform::TBinaryFile& file, std::string& lastLine, bool& traceIntervalFound) {
  traceIntervalFound = false;
  for (int line = 0; line < kTextLineCount; ++line) {
    unsigned char buffer[kTextLineLength];
    const std::int64_t got = std::max<std::int64_t>(file.ReadBytes(buffer, kTextLineLength), 0);
    EbcdicToAscii(buffer, static_cast<int>(got));
    lastLine = UpperAscii(std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got)));
    if (!ConversionRun.ReadTraceIncFlag) continue;
    const std::size_t key = lastLine.find(kTraceIntervalKey);
    float interval = 0;
    if (key == std::string::npos || !TraceIntervalAfterKey(lastLine, key, interval)) continue;
    Header.TraceIncrement = interval;
    ConversionRun.TraceIncrementMissing = false;
    traceIntervalFound = true;
  }
  ConversionRun.TextHeaderTraceInterval = traceIntervalFound;
}

void ReadSegyBinaryHeader(platform::TBinaryFile& file, bool& failed, bool& swapHeader, bool firstAttempt,
                          std::int32_t& formatCode, std::int32_t& sampleCount) {
  failed = false;
  unsigned char b[kSegyBinaryHeaderSize];
  if (file.ReadBytes(b, kSegyBinaryHeaderSize) != kSegyBinaryHeaderSize) {
    platform::ShowError(kSegyTooShortMessage);
    failed = true;
    return;
  }
  auto at = [](int pos) { return pos - kBinaryHeaderStart + 1; };
  const std::int16_t interval = Int16At(b, at(3217), swapHeader);
  const std::int32_t samples = UInt16At(b, at(3221), swapHeader);
  const std::int16_t format = Int16At(b, at(3225), swapHeader);
  const std::int16_t sweepLength = Int16At(b, at(3237), swapHeader);
  const TImportDialogControls& d = ConversionRun.Dialog;
  double timeIncrement = interval * 0.001;
  std::int64_t count = samples;
  if (d.UseSweepLengthInsteadSampleNumber && timeIncrement > 0)
    count = platform::Round(sweepLength / timeIncrement);
  if (d.ManualSampleNumber) count = Header.SamplesPerTrace;
  count = std::clamp<std::int64_t>(count, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
  Header.TimeIncrement = static_cast<float>(timeIncrement * TimeUnitFactor());
  Header.SamplesPerTrace = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, kMaxSamples));
  Header.TimeRange = static_cast<float>(Header.SamplesPerTrace * static_cast<double>(Header.TimeIncrement));
  formatCode = format;
  sampleCount = static_cast<std::int32_t>(count);
  if (!ConversionRun.ControlFormatFlag) return;
  if (count >= 1 && count <= 160000 && format >= 0 && format <= 100) return;
  failed = true;
  if (firstAttempt)
    swapHeader = !swapHeader;
  else
    platform::ShowError(kSegyFileHeaderCheckMessage);
}

bool ReadSegyTrace(platform::TBinaryFile& file, int mode, bool headerOnly) {
  return ReadTrace(file, headerOnly, false);
}

bool ReadSegyPrismTrace(platform::TBinaryFile& file, int mode, bool headerOnly) {
  return ReadTrace(file, headerOnly, true);
}

bool ReadSegyTraceRaw(platform::TBinaryFile& file, bool prism, TRawTraceSamples& raw) {
  return ReadTrace(file, false, prism, &raw);
}

void ReadSegyFileHeaders(bool prism, bool& failed) {
  failed = false;
  TConversionRun& run = ConversionRun;
  run.SegyBinarySampleCountKept = false;
  platform::TBinaryFile& file = run.InputFile;
  const std::int64_t size = file.SizeBytes();
  if (!run.Dialog.ReadFileHeader) {
    run.SampleBits = 3;
    if (size < kSegyTraceHeaderSize) {
      platform::ShowError(kSegyTooShortMessage);
      failed = true;
      return;
    }
    failed = !(prism ? ReadSegyPrismTrace(file, 1, true) : ReadSegyTrace(file, 1, true));
    file.SeekBytes(0);
    return;
  }
  if (size < kFileHeadersSize + kSegyTraceHeaderSize) {
    platform::ShowError(kSegyTooShortMessage);
    failed = true;
    return;
  }
  std::string lastLine;
  bool intervalFound = false;
  const bool swapBefore = run.SwapHeaderFlag;
  ReadSegyTextHeader(file, lastLine, intervalFound);
  ReadSegyBinaryHeader(file, failed, run.SwapHeaderFlag, true, run.SampleBits, run.SampleCount);
  if (failed) {
    file.SeekBytes(0);
    ReadSegyTextHeader(file, lastLine, intervalFound);
    ReadSegyBinaryHeader(file, failed, run.SwapHeaderFlag, false, run.SampleBits, run.SampleCount);
    if (failed) return;
    if (run.SwapHeaderFlag != swapBefore) run.SwapBytesFlag = run.SwapHeaderFlag;
  }
  unsigned char binary[kSegyBinaryHeaderSize];
  file.SeekBytes(kSegyTextHeaderSize);
  file.ReadBytes(binary, kSegyBinaryHeaderSize);
  SkipExtendedTextHeaders(file, binary);
  KeepBinarySampleCountWhereTracesDoNotFit(file, prism);
}
