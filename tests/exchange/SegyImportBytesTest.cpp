// The SEG-Y import's files keep their bytes: every file the import leaves in
// ROHDATA (the profile's data and parameter file, the message profile) has
// the digest it had before the reading and writing path was made faster,
// with one worker and with three, for IBM and IEEE samples in both byte
// orders, every profile format, traces with and without distances (without
// them the distances are written afterwards), coordinates, NaN cleaning and
// a split into continuation profiles; so do the distances the run leaves
// for the windows and the last trace in the trace buffer.
#include "ImportFixture.h"
#include "SegyBytes.h"

#include "base/RawValues.h"
#include "datafile/TraceHeaderArrays.h"
#include "processing/TraceLoopWorkers.h"
#include "support/Fnv1a.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

using namespace importtest;
using platform::Dialogs;
using segytest::Put32;
using segytest::SegyFile;

namespace {

// Compares imports of generated SEG-Y files with stored digests, and a block decoder of IBM floats
// with the conversion of single samples. A TCase describes both the file to build and the import
// settings; SegyBytes makes the file from it, and Import runs it with a given number of workers
// and returns the written files plus two results left in memory. The test hashes each entry and
// compares the whole map with the one in the case. A change to SampleValue, SegyBytes or the
// settings changes the input and so makes the stored digests useless.
struct TCase {
  const char* Name;
  int SegyFormat; // 1 IBM, 5 IEEE
  bool Big;
  int Samples;
  int Traces;
  // Goes into Header.DataFormatCode, the sample format of the profile written, independent of the
  // SEG-Y format that is read.
  int ProfileFormat;
  // Decides both whether the trace headers carry offsets and coordinates and whether the import is
  // told to read coordinates.
  bool Distances;
  bool CleanNan;
  int MaxTracesPerFile;
  const char* TextLine;
  // File name -> FNV-1a digest of its bytes, as the earlier code wrote them.
  std::map<std::string, std::uint64_t> Digests;
};

std::uint64_t DigestOf(const Bytes& b) { return testsupport::Fnv1a(b.data(), b.size()); }

// Mixes special values into a smooth signal: zero, one too small and one too large for the
// decoder's range of 1e-20 to 1e20, and a NaN. The factor 5 moves them from trace to trace: in
// trace 1 they are at i = 26 to 29, in trace 2 at i = 21 to 24.
double SampleValue(int trace, int i) {
  switch ((trace * 5 + i) % 31) {
  case 0:
    return 0.0;
  case 1:
    return 1e-24;
  case 2:
    return -7e23;
  case 3:
    return std::numeric_limits<double>::quiet_NaN();
  default:
    return 1200 * std::sin(i * 0.21 + trace * 0.7) - 310.25 * std::cos(i * 0.9) + (i % 7) * 1e-2;
  }
}

Bytes SegyBytes(const TCase& c) {
  SegyFile f(c.Big);
  f.Text({"C 1 CLIENT BYTES TEST", c.TextLine});
  f.Binary(2000, c.Samples, c.SegyFormat);
  for (int t = 1; t <= c.Traces; ++t) {
    Bytes s(static_cast<std::size_t>(4 * c.Samples));
    for (int i = 0; i < c.Samples; ++i) {
      unsigned char* p = s.data() + 4 * i;
      const double v = SampleValue(t, i);
      if (c.SegyFormat == 1) {
        EncodeIbmFloat(p, v);
        // EncodeIbmFloat is used as giving the high byte first, so only the little-endian file
        // needs the bytes turned round.
        if (!c.Big) std::reverse(p, p + 4);
      } else {
        const float x = static_cast<float>(v);
        std::uint32_t u;
        std::memcpy(&u, &x, 4);
        // Put32 counts positions from 1, so 1 means the four bytes at p itself.
        Put32(p, 1, u, c.Big);
      }
    }
    // The keys are byte positions in the trace header, counted from 1. The integer divisions make
    // values that step: position 9 goes from 1 to 2 at trace 12, position 21 at trace 24.
    std::map<int, std::int64_t> h32{{1, t}, {9, 1 + t / 12}, {13, t}, {21, 1 + t / 24}};
    if (c.Distances) {
      h32[37] = 125 * t;
      h32[73] = 2000 + 41 * t;
      h32[77] = 9000 - 5 * t;
      h32[81] = 2100 + 41 * t;
      h32[85] = 9010 - 5 * t;
    }
    // The scalar -10 at position 71 divides the coordinates: x 2041 of the first trace's source
    // means 204.1.
    f.Trace({{69, -100},
             {71, -10},
             {109, t % 4},
             {115, c.Samples},
             {117, 2000},
             {159, 40 + t},
             {161, 9},
             {163, t % 60}},
            h32, s);
  }
  return f.bytes;
}

using TFiles = std::map<std::string, Bytes>;

class SegyImportBytesTest : public ImportTest {
protected:
  void TearDown() override {
    // The worker count outlives the test, so the 0 takes back the 1 or 3 set by Import.
    SetTraceLoopWorkerCount(0);
    ImportTest::TearDown();
  }
  TFiles Import(const TCase& c, int workers) {
    // One test runs many imports in a row, so the project and the raw files start anew for each; a
    // file left from the previous case would appear in the map and break the comparison.
    ResetImportProject(dir.path());
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    testsupport::WriteAllBytes(Original("LINE.SGY"), SegyBytes(c));
    Dialogs::Reset();
    Settings.ImportFormatName = "SEGY";
    Header.TimeDimension = "ms";
    Header.SamplesPerTrace = 0;
    Header.DataFormatCode = c.ProfileFormat;
    ConversionRun.Dialog.ReadFileHeader = true;
    ConversionRun.Dialog.IEEEBoolean = c.SegyFormat == 1;
    ConversionRun.Dialog.ReadCoordinates = c.Distances;
    ImportSettings.SwapDataBytes = ImportSettings.SwapHeaderBytes = c.Big;
    ImportSettings.CheckDataForNANValues = c.CleanNan;
    ImportSettings.MaxTracesPerFile = c.MaxTracesPerFile;
    ImportSettings.ReadTraceIncrement = true;
    Choose({"LINE.SGY"});
    // Has to come before Run, which does the work that the count is for.
    SetTraceLoopWorkerCount(workers);
    EXPECT_TRUE(Run(20)) << c.Name << ": " << Dialogs::LastText();
    TFiles files;
    for (const std::string& f : RawFiles())
      files[f] = testsupport::ReadAllBytes(Raw(f));
    // What the run leaves for the windows: the distances of the first
    // slot's profile and the last trace in the trace buffer.
    // (those of its traces: the entries after them are an earlier
    // profile's).
    const auto& distances = TraceHeaderArrays.PrimaryTraceDistances;
    // The max keeps a negative count from turning into a huge unsigned number, and the min keeps
    // the range within the array.
    const std::size_t traces =
        std::min(distances.size(), static_cast<std::size_t>(std::max(Header.TraceCount, 0)));
    files["(distances)"] = Bytes(reinterpret_cast<const unsigned char*>(distances.data()),
                                 reinterpret_cast<const unsigned char*>(distances.data() + traces));
    const auto& samples = TraceIo.TraceSamples;
    // Samples start at element 1 of the buffer, so 301 samples end before element 302, and the
    // copy below leaves out element 0.
    const std::size_t kept = std::min(samples.size(), static_cast<std::size_t>(c.Samples) + 1);
    files["(trace buffer)"] = Bytes(reinterpret_cast<const unsigned char*>(samples.data() + 1),
                                    reinterpret_cast<const unsigned char*>(samples.data() + kept));
    return files;
  }
};

// One set of digests serves both worker counts, so the result must not depend on how the work is
// divided. In the split case 60 traces at 25 a file give profiles of 25, 25 and 10, hence three
// data files, and MESSROH.PAR has the digest of the last one's parameter file.
TEST_F(SegyImportBytesTest, EveryFileKeepsTheBytesOfTheEarlierImport) {
  // clang-format off
  const TCase cases[] = {
      {"IBM big-endian, no distances", 1, true, 301, 130, 3, false, false, kImportMaxTraces, "C 2 NOTHING",
       {{"(distances)", 0x8e601162c06369e3ull},
        {"(trace buffer)", 0x3060eedbaa190d10ull},
        {"LINE____.DAT", 0xdb87751462a1c21full},
        {"LINE____.PAR", 0x902e57447388bcdbull},
        {"MESSROH.PAR", 0x902e57447388bcdbull}}},
      {"IBM big-endian, 2.4 MB, more than a block of the writer", 1, true, 1001, 600, 3, true, false, kImportMaxTraces, "C 2 NOTHING",
       {{"(distances)", 0x6237dc2e4b4c5494ull},
        {"(trace buffer)", 0xf05d3a300849e9a2ull},
        {"LINE____.DAT", 0xb75974ab46db8f01ull},
        {"LINE____.PAR", 0x803743b85112fb38ull},
        {"MESSROH.PAR", 0x803743b85112fb38ull}}},
      {"IBM big-endian, distances and coordinates", 1, true, 257, 96, 3, true, false, kImportMaxTraces, "C 2 NOTHING",
       {{"(distances)", 0x9086f97dd7c69606ull},
        {"(trace buffer)", 0xc2eba630c84d5b84ull},
        {"LINE____.DAT", 0xcb64da444db9c399ull},
        {"LINE____.PAR", 0xd1e02970ad98924aull},
        {"MESSROH.PAR", 0xd1e02970ad98924aull}}},
      {"IBM little-endian, trace interval in the text", 1, false, 64, 77, 3, false, false, kImportMaxTraces, "C 2 TRACE INTERVAL: 0.25 M",
       {{"(distances)", 0x367ed7777a44f0e2ull},
        {"(trace buffer)", 0xf3afa910a6c49100ull},
        {"LINE____.DAT", 0xdc04d9620135baefull},
        {"LINE____.PAR", 0x017a6643830fed7cull},
        {"MESSROH.PAR", 0x017a6643830fed7cull}}},
      {"IBM into 16-bit", 1, true, 45, 50, 2, true, false, kImportMaxTraces, "C 2 NOTHING",
       {{"(distances)", 0x84b5a5d77a9e51d5ull},
        {"(trace buffer)", 0x7cd0540978487548ull},
        {"LINE____.DAT", 0xcaa2b163e4498531ull},
        {"LINE____.PAR", 0x8f3b602bcd04d641ull},
        {"MESSROH.PAR", 0x8f3b602bcd04d641ull}}},
      {"IEEE big-endian, NaN cleaned", 5, true, 99, 61, 3, false, true, kImportMaxTraces, "C 2 NOTHING",
       {{"(distances)", 0x7365031597021873ull},
        {"(trace buffer)", 0x9365c120a60527eaull},
        {"LINE____.DAT", 0xf1d733862da6e360ull},
        {"LINE____.PAR", 0xf8e26d395577d243ull},
        {"MESSROH.PAR", 0xf8e26d395577d243ull}}},
      {"IEEE little-endian into the short format", 5, false, 33, 40, 1, true, true, kImportMaxTraces, "C 2 NOTHING",
       {{"(distances)", 0xb5edde74053c3250ull},
        {"(trace buffer)", 0xcd4dd3aab9eb3409ull},
        {"LINE____.DAT", 0x01c4ce7999fd9940ull},
        {"LINE____.PAR", 0x8c566d80b5405d6dull},
        {"MESSROH.PAR", 0x8c566d80b5405d6dull}}},
      {"IBM split every 25 traces", 1, true, 21, 60, 3, true, false, 25, "C 2 NOTHING",
       {{"(distances)", 0x3f217f17bda98c12ull},
        {"(trace buffer)", 0xc84cd72d42f3d575ull},
        {"LINE__10.DAT", 0x6729452580e071bcull},
        {"LINE__10.PAR", 0x864a998ac6b7964bull},
        {"LINE__20.DAT", 0xc5916a8d3fd872f9ull},
        {"LINE__20.PAR", 0xdb741d78eb07426bull},
        {"LINE____.DAT", 0x63a4623588af336bull},
        {"LINE____.PAR", 0x3920759fc70a39a5ull},
        {"MESSROH.PAR", 0xdb741d78eb07426bull}}},
  };
  // clang-format on
  for (const TCase& c : cases)
    for (const int workers : {1, 3}) {
      const TFiles files = Import(c, workers);
      ASSERT_FALSE(files.empty()) << c.Name;
      // Comparing whole maps also catches a file that is missing or one too many, not only changed
      // bytes.
      std::map<std::string, std::uint64_t> digests;
      for (const auto& [name, bytes] : files)
        digests[name] = DigestOf(bytes);
      EXPECT_TRUE(digests == c.Digests) << c.Name << ", " << workers << " worker(s)";
      // On a difference the new digests are printed in the form of the table above, one line for
      // each entry.
      if (digests != c.Digests)
        for (const auto& [name, digest] : digests)
          std::printf("  {\"%s\", 0x%016" PRIx64 "ull},\n", name.c_str(), digest);
    }
}

// The sample decoding alone, beside the single conversion of each sample
// (out of range or tiny is 0): every exponent and sign with fractions across
// their range, and the fractions whose values lie next to the range's
// bounds 1e-20 and 1e20, in both byte orders and in runs whose lengths leave
// samples after the last full vector.
TEST(SegyIbmDecoding, EverySampleIsTheSingleConversion) {
  std::vector<std::uint32_t> words;
  for (std::uint32_t first = 0; first < 256; ++first) {
    // The step is odd, so the low bits of the fraction vary too; it gives 2049 fractions for each
    // first byte.
    for (std::uint32_t f = 0; f < 0x1000000; f += 8191)
      words.push_back(first << 24 | f);
    // Fractions below 0x100000 have a zero leading hex digit, so these words take in unnormalised
    // numbers as well as the smallest and largest fractions.
    for (std::uint32_t f : {1u, 2u, 15u, 16u, 17u, 0xFFFFFu, 0x100000u, 0xFFFFFFu})
      words.push_back(first << 24 | f);
    // The value of one unit of the fraction: 16 to the power of the exponent less 64, divided by
    // 2^24. The mask drops the sign bit, so both signs get the same bounds.
    const double power = std::ldexp(1.0, 4 * (static_cast<int>(first & 127) - 64) - 24);
    for (const double bound : {1e-20, 1e20}) {
      const double f0 = std::round(bound / power);
      // Only exponents that can reach the bound pass, with room for three fractions on either
      // side. For 1e20 and exponent 81 one unit is 2^44, f0 is 5684342, and the words from 5684339
      // to 5684345 lie on both sides of the bound.
      if (f0 > 3 && f0 < 0x1000000 - 3)
        for (std::uint32_t f = static_cast<std::uint32_t>(f0) - 3; f <= static_cast<std::uint32_t>(f0) + 3;
             ++f)
          words.push_back(first << 24 | f);
    }
  }
  const double ln16 = std::log(16.0);
  for (const bool big : {true, false}) {
    Bytes raw(4 * words.size());
    std::vector<float> expected(words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
      // The single conversion gets the high byte first in both rounds; the bytes are turned only
      // afterwards, for the raw input of the block decoder.
      unsigned char be[4] = {static_cast<unsigned char>(words[k] >> 24),
                             static_cast<unsigned char>(words[k] >> 16),
                             static_cast<unsigned char>(words[k] >> 8), static_cast<unsigned char>(words[k])};
      double v = IbmFloatToDouble(be, ln16);
      // The first comparison is negated so that a NaN, for which every comparison is false, would
      // also become 0.
      if (!(std::fabs(v) < 1e20) || std::fabs(v) < 1e-20) v = 0.0;
      expected[k] = static_cast<float>(v);
      if (!big) std::reverse(be, be + 4);
      std::memcpy(raw.data() + 4 * k, be, 4);
    }
    TSampleDecoding decoding;
    decoding.FormatCode = 1;
    decoding.Ibm = true;
    decoding.Swap = big;
    // 1021 leaves a remainder after vectors of four or eight, 8 leaves none, and 3 is shorter than
    // either.
    for (const int run : {1021, 8, 3}) {
      std::vector<float> out(static_cast<std::size_t>(run) + 1);
      for (std::size_t start = 0; start < words.size(); start += static_cast<std::size_t>(run)) {
        // The last run takes what is left of the words, which may be fewer than a full run.
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(run), words.size() - start));
        DecodeSegySamples(raw.data() + 4 * start, n, decoding, out.data());
        // Decoded samples start at element 1 of out. The bits are compared, not the values, so a
        // negative zero in place of a positive one would count as a difference.
        for (int k = 0; k < n; ++k)
          ASSERT_EQ(std::memcmp(&out[static_cast<std::size_t>(k) + 1],
                                &expected[start + static_cast<std::size_t>(k)], 4),
                    0)
              << std::hex << "word " << words[start + static_cast<std::size_t>(k)]
              << (big ? " big" : " little") << "-endian: " << out[static_cast<std::size_t>(k) + 1] << " for "
              << expected[start + static_cast<std::size_t>(k)];
      }
    }
  }
}

} // namespace
